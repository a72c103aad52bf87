#pragma once

#include <QString>
#include <QTableView>

class QStandardItem;
class QStandardItemModel;
class SkinChangeDelegate;

// What the two chooser grids share: three 190-pixel columns of picture cells under section
// header rows, the hover frame and cursor, and the scroll-bar look while the mouse is in.
class SkinGridView : public QTableView
{
    Q_OBJECT

public:
    // One picture cell.
    struct Cell
    {
        QString name;
        QString picture;
        QString id;
    };

    explicit SkinGridView(QWidget* parent = nullptr);

    QStandardItemModel* gridModel() const { return m_model; }
    SkinChangeDelegate* delegate() const { return m_delegate; }

protected:
    // False: no hover frame, arrow cursor, clicks ignored.
    virtual bool picksAllowed() const { return true; }

    // Starts with `rows` rows; each section is then filled from `row` on.
    void resetGrid(int rows);
    // A header row with the title, then the cells three per row; returns the next free row.
    int addSection(int row, const QString& title, const QList<Cell>& cells);
    // False when the release is over no cell or a header; else the cell's id.
    bool pickedId(QMouseEvent* event, QString* id) const;
    // Tells the service's log which theme and bubble the user now has.
    static void reportChoice(const QString& theme, const QString& bubble);

    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QStandardItemModel* m_model = nullptr;
    SkinChangeDelegate* m_delegate = nullptr;
};
