#pragma once

#include <QModelIndex>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QWidget>

class CIconButtonEx;
class ListV;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QFont;
class QHBoxLayout;
class QLineEdit;
class QListView;

// The program's drop-down: a read-only line edit with an arrow button and a popup list
// (ListV). It is no QComboBox, but offers most of its operations and signals by name.
// The popup, its model and delegate belong to the combo box and go with it.
class ComboboxEx : public QWidget
{
    Q_OBJECT

public:
    explicit ComboboxEx(QWidget* parent = nullptr);
    ~ComboboxEx() override;

    void addItem(const QString& text, const QVariant& role);
    void addItems(const QStringList& texts);
    // An index outside 0..count() is clamped, as QComboBox does.
    void insertItem(int index, const QString& text, const QVariant& role);
    void insertItems(int index, const QStringList& texts);
    void removeItem(int index);
    void setMaxCount(int max);
    int count() const;
    // The list's current row, 0 when it has none; may differ from the row shown.
    int currentIndex() const;
    QString currentText() const;
    QString itemText(int index) const;
    QVariant itemData(int index, int role = Qt::UserRole) const;
    bool setItemData(int index, const QVariant& value, int role = Qt::UserRole);
    void setItemText(int index, const QString& text);
    int findData(const QVariant& value, int role = Qt::UserRole,
                 Qt::MatchFlags flags = static_cast<Qt::MatchFlags>(Qt::MatchExactly | Qt::MatchCaseSensitive)) const;
    int findText(const QString& text,
                 Qt::MatchFlags flags = static_cast<Qt::MatchFlags>(Qt::MatchExactly | Qt::MatchCaseSensitive)) const;
    void setCurrentText(const QString& text);
    void setEditable(bool value);
    bool isEditable() const;
    // Acts on the arrow; while it is off, presses on the line edit do not open the list.
    void setEnabled(bool enabled);
    void setListMode(int mode);
    void setListHeight(int height);
    void setListScrollEnabled(bool enabled);
    void setFixedWidth(int width);
    void setFont(const QFont& font);
    void setMaxLength(int length);
    void setFrame(bool frame);
    void setModelColumn(int column);
    void setDataRole(int role);
    void setSkin();
    QAbstractItemModel* model() const;
    QAbstractItemDelegate* itemDelegate() const;
    QModelIndex rootModelIndex() const;
    QListView* view() const;

signals:
    void activated(int index);
    void activated(const QString& text);
    void currentIndexChanged(int index);
    void currentIndexChanged(const QString& text);
    void highlighted(int index);
    void highlighted(const QString& text);
    void signal_pressEditArea(int index, const QString& text);
    void signal_pressThrowArea(const QString& text, int row);

public slots:
    void clear();
    void clearEditText();
    void setCurrentIndex(int index);
    void setEditText(const QString& text);
    void slot_pressThrowArea(const QModelIndex& index);
    void slot_pressEditArea(const QModelIndex& index);
    void slot_pressTextArea(const QModelIndex& index);

private slots:
    void slot_editingFinished();
    void slot_listViewShow();
    void slot_clicked(const QModelIndex& index);
    void slot_activated(const QModelIndex& index);
    void slot_hovered(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void setupForm();
    QModelIndex rowIndex(int row) const;
    QString elidedFor(const QString& text, int width) const;
    void insertRow(int index, const QString& text, int role);

    // form
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* lineEdit = nullptr;

    ListV* listView = nullptr;
    int dataRole = Qt::UserRole + 17;
    bool editable = true;
    int currentRow = -1;
    QString normalTemplate;
    QString hoverTemplate;
    CIconButtonEx* arrowBtn = nullptr;
};
