/*
 * Builds the grid that the theme and bubble choosers derive from, and turns mouse positions back
 * into cell ids. A subclass first calls resetGrid with the full row count, then addSection once
 * per section, passing on the row each call returns. Cell contents travel as data roles on the
 * model's items, where the delegate reads them to paint and pickedId reads them on a click.
 * picksAllowed is asked again on each enter and move, so a changed setting takes effect without a
 * rebuild.
 */
#include "mainwindow/SkinGridView.h"

#include "common/DpiScale.h"
#include "http/CHttpSubmitLog.h"
#include "records/StyledJson.h"
#include "constants/StyleConstants.h"
#include "mainwindow/SkinChangeDelegate.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

constexpr int kColumns = 3;

} // namespace

SkinGridView::SkinGridView(QWidget* parent)
    : QTableView(parent)
    , m_model(new QStandardItemModel(this))
    , m_delegate(new SkinChangeDelegate(this))
{
    setModel(m_model);
    setItemDelegate(m_delegate);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, move events arrive only while a button is held, and the cursor would not
    // follow the cells.
    setMouseTracking(true);
    setShowGrid(false);
    setStyleSheet(QStringLiteral("background-color:transparent;"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
}

void SkinGridView::resetGrid(int rows)
{
    // Clearing also drops the columns, so their count and widths have to be set again each time.
    m_model->clear();
    m_model->setColumnCount(kColumns);
    m_model->setRowCount(rows);
    for (int column = 0; column < kColumns; ++column)
        setColumnWidth(column, DpiScale::scaleValue(190));
}

int SkinGridView::addSection(int row, const QString& title, const QList<Cell>& cells)
{
    for (int column = 0; column < kColumns; ++column) {
        auto* header = new QStandardItem;
        header->setData(true, SkinCellRole::Header);
        if (column == 0)
            header->setData(title, SkinCellRole::Title);
        m_model->setItem(row, column, header);
    }
    setRowHeight(row, DpiScale::scaleValue(30));
    ++row;
    // Rounds up: 7 cells need (7 + 2) / 3 = 3 rows. An empty list gives 0 rows and leaves just the
    // header.
    const int rowsOfCells = (cells.size() + kColumns - 1) / kColumns;
    for (int r = 0; r < rowsOfCells; ++r, ++row) {
        setRowHeight(row, DpiScale::scaleValue(180));
        for (int column = 0; column < kColumns; ++column) {
            const int at = r * kColumns + column;
            auto* item = new QStandardItem;
            item->setData(false, SkinCellRole::Header);
            if (at >= cells.size()) {
                // The section ran out: one empty cell ends the row.
                m_model->setItem(row, column, item);
                break;
            }
            item->setData(cells.at(at).name, SkinCellRole::Name);
            item->setData(cells.at(at).picture, SkinCellRole::Picture);
            item->setData(cells.at(at).id, SkinCellRole::Id);
            m_model->setItem(row, column, item);
        }
    }
    return row;
}

// A filler cell also answers true, but with an empty id, so callers have to test the id before
// they use it. On false, id is left untouched.
bool SkinGridView::pickedId(QMouseEvent* event, QString* id) const
{
    const QModelIndex index = indexAt(event->pos());
    const QStandardItem* item = index.isValid() ? m_model->itemFromIndex(index) : nullptr;
    if (!item || item->data(SkinCellRole::Header).toBool())
        return false;
    *id = item->data(SkinCellRole::Id).toString();
    return true;
}

void SkinGridView::reportChoice(const QString& theme, const QString& bubble)
{
    Json::Value record(Json::objectValue);
    record["clientResource"] = "pc";
    record["pcTheme"] = theme.toStdString();
    record["mobileTheme"] = "";
    record["pcBubble"] = bubble.toStdString();
    // Releases itself after the answer.
    (new CHttpSubmitLog)->submitLog(10, StyledJson::write(record));
}

void SkinGridView::enterEvent(QEvent* event)
{
    // The delegate draws the frame only while this flag is set, so the rule for picks is copied
    // into it before the repaint.
    m_delegate->setHover(picksAllowed());
    verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
    viewport()->update();
    QTableView::enterEvent(event);
}

void SkinGridView::leaveEvent(QEvent* event)
{
    m_delegate->setHover(false);
    verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    viewport()->update();
    QTableView::leaveEvent(event);
}

void SkinGridView::mouseMoveEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && m_model->itemFromIndex(index))
        setCursor(picksAllowed() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QTableView::mouseMoveEvent(event);
}
