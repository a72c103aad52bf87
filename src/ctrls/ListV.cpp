/*
 * Lets one list serve as a plain chooser or as rows with their own edit and discard spots, decided
 * by listMode. Press and move events go to QListView first and then to handlePointer, which finds
 * the row under the pointer, reads its text by dataRole and either emits a signal or shows a
 * tooltip. Items arrive through appendItem() or itemModel(); the role they are filled with has to
 * be the one set by setDataRole.
 */
#include "ctrls/ListV.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/ListvDelegate.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>

ListV::ListV(QWidget* parent)
    : QListView(parent)
    , standardModel(new QStandardItemModel(this))
    , styleTemplate(QStringLiteral("QListView{border-radius:2px;border: 1px solid %1;font-size:12px;"
                                   "font-family:Microsoft YaHei; }QListView::item{height:30px;}"))
    , delegate(new ListvDelegate(this))
{
    setModel(standardModel);
    setItemDelegateForColumn(0, delegate);
    setStyleSheet(DpiScale::scaleStyleSheet(styleTemplate.arg(QStringLiteral("#e0e0e0"))));
    // No rows yet, so no height; updateHeight() opens the list as rows come.
    setFixedHeight(0);
    standardModel->clear();
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
}

ListV::~ListV() = default;

void ListV::setDataRole(int role)
{
    dataRole = role;
}

int ListV::getDataRole() const
{
    return dataRole;
}

void ListV::setListMode(int mode)
{
    listMode = mode;
}

int ListV::getListMode() const
{
    return listMode;
}

QString ListV::pressedText() const
{
    return m_pressedText;
}

void ListV::setPressedText(const QString& text)
{
    m_pressedText = text;
}

void ListV::appendItem(const QString& text, int role)
{
    auto* item = new QStandardItem;
    item->setData(text, role);
    standardModel->appendRow(item);
    updateHeight();
}

void ListV::updateHeight()
{
    // 30 is the item height in styleTemplate, so change both together. appendItem() calls this
    // itself; rows put straight into itemModel() do not change the height until it runs.
    setFixedHeight(DpiScale::scaleValue(standardModel->rowCount() * 30));
}

QStandardItemModel* ListV::itemModel() const
{
    return standardModel;
}

void ListV::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
}

void ListV::mousePressEvent(QMouseEvent* event)
{
    // The view goes first so that currentIndex(), sent with the signals, is already the pressed
    // row.
    QListView::mousePressEvent(event);
    handlePointer(event, true);
}

void ListV::mouseReleaseEvent(QMouseEvent* event)
{
    // The press already chose and closed the list; a release reaching it anyway must not
    // choose a second time through the view's own clicked().
    if (!isVisible()) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
}

void ListV::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    handlePointer(event, false);
}

void ListV::handlePointer(QMouseEvent* event, bool press)
{
    const QPoint pos = event->pos();
    // A popup also gets the presses outside it; those are over no item.
    if (!viewport()->rect().contains(pos))
        return;
    const QModelIndex hit = indexAt(pos);
    if (!hit.isValid())
        return;
    const QString text = hit.data(dataRole).toString();
    const QPoint tipAt = event->globalPos();

    if (listMode == 0) {
        if (press) {
            // Set before the signal, so a slot can read pressedText().
            m_pressedText = text;
            emit clicked(currentIndex());
        } else {
            QToolTip::showText(tipAt, InertText::toolTip(text), this);
        }
        return;
    }
    if (listMode != 1)
        return;

    // Compared by translated text: the row has to be filled with the same translation. All of it
    // acts as the edit area.
    if (text == tr("addnewreply")) {
        if (press)
            emit signal_pressEditArea(currentIndex());
        else
            QToolTip::showText(tipAt, InertText::toolTip(text), this);
        return;
    }
    // A press here does nothing; only the tooltip explains why.
    if (text == tr("notaddnewreply")) {
        if (!press)
            QToolTip::showText(tipAt, tr("cannotadd"), this);
        return;
    }

    QFont glyphFont = CommonFun::getIconFont();
    glyphFont.setPixelSize(qMax(1, DpiScale::scaleValue(14)));
    const int g = QFontMetrics(glyphFont).height();
    const QRect r = visualRect(hit);
    const int top = r.y() + DpiScale::scaleValue(8);

    // With a row at x 0, 300 wide, g 14 and no scaling: text covers 15 to 234, edit 252 to 265,
    // discard 276 to 289.
    const QRect textArea(r.x() + 15, r.y(), r.width() - 80, r.height());
    const QRect editArea(r.x() + r.width() - 2 * g - DpiScale::scaleValue(20), top, g, g);
    const QRect throwArea(r.x() + r.width() - g - DpiScale::scaleValue(10), top, g, g);

    if (textArea.contains(pos)) {
        if (press)
            emit signal_pressTextArea(currentIndex());
        else
            QToolTip::showText(tipAt, InertText::toolTip(hit.data(REPLY_ROLE).toString()), this);
    }
    if (editArea.contains(pos)) {
        if (press)
            emit signal_pressEditArea(currentIndex());
        else
            QToolTip::showText(tipAt, tr("edit"), this);
    }
    // A row with anything under KEEP_ROLE cannot be discarded and shows no discard tooltip.
    if (hit.data(KEEP_ROLE).toString().isEmpty() && throwArea.contains(pos)) {
        if (press)
            emit signal_pressThrowArea(currentIndex());
        else
            QToolTip::showText(tipAt, tr("discard"), this);
    }
}
