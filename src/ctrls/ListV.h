#pragma once

#include <QListView>
#include <QString>

class QStandardItemModel;
class ListvDelegate;

// The popup list of ComboboxEx. Mode 0 chooses a row on the press; mode 1 (quick replies)
// tells the text, edit and discard areas of a row apart and reports each press.
class ListV : public QListView
{
    Q_OBJECT

public:
    // Item roles the list and its delegate read.
    static constexpr int TEXT_ROLE = Qt::UserRole + 17;    // 273: plain rows
    static constexpr int REPLY_ROLE = Qt::UserRole + 109;  // 365: quick replies
    static constexpr int KEEP_ROLE = Qt::UserRole + 13;    // 269: reply that cannot be discarded

    explicit ListV(QWidget* parent = nullptr);
    ~ListV() override;

    void setDataRole(int role);
    int getDataRole() const;
    void setListMode(int mode);
    int getListMode() const;
    QString pressedText() const;
    void setPressedText(const QString& text);
    void appendItem(const QString& text, int role);
    // Fixed height of 30 scaled pixels per row.
    void updateHeight();
    QStandardItemModel* itemModel() const;

signals:
    void signal_enterEditArea();
    void signal_enterThrowArea();
    void signal_pressTextArea(const QModelIndex& index);
    void signal_pressEditArea(const QModelIndex& index);
    void signal_pressThrowArea(const QModelIndex& index);

protected slots:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // What a press (true) or a move does at the pointer's position.
    void handlePointer(QMouseEvent* event, bool press);

    int dataRole = TEXT_ROLE;
    // Owned through Qt parenthood, so it goes with the list.
    QStandardItemModel* standardModel = nullptr;
    QString m_pressedText;
    int listMode = 0;
    QString styleTemplate;
    ListvDelegate* delegate = nullptr;
};
