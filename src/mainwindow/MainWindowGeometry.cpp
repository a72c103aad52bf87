/*
 * Works out rectangles, sizes and positions for the main window from the values passed in, and
 * keeps no state. During a border drag, resizeRegion turns the pointer into region bits, cursorFor
 * picks a cursor for them, and pendingGeometry combines them with the pointer to give the next
 * rectangle. The other functions stand alone and cover maximising, restoring, placement after a
 * login, moving and the left list's width. QRect's right() is left + width - 1, so edge
 * comparisons here are one pixel off from sums of x and width.
 */
#include "mainwindow/MainWindowGeometry.h"

#include <QtGlobal>

namespace MainWindowGeometry {

int resizeRegion(const QPoint& pos, const QRect& own, int border)
{
    int region = RegionNone;
    // Distances are absolute, so a point just outside the window counts too. With border 5 and a
    // window 100 wide, right() is 99 and x from 94 to 104 sets RegionRight.
    if (qAbs(pos.x()) <= border)
        region |= RegionLeft;
    if (qAbs(pos.y()) <= border)
        region |= RegionTop;
    if (qAbs(own.right() - pos.x()) <= border)
        region |= RegionRight;
    if (qAbs(own.bottom() - pos.y()) <= border)
        region |= RegionBottom;
    return region;
}

Qt::CursorShape cursorFor(int region)
{
    switch (region) {
    case RegionLeft:
    case RegionRight:
        return Qt::SizeHorCursor;
    case RegionTop:
    case RegionBottom:
        return Qt::SizeVerCursor;
    case RegionTop | RegionLeft:
    case RegionBottom | RegionRight:
        return Qt::SizeFDiagCursor;
    case RegionTop | RegionRight:
    case RegionBottom | RegionLeft:
        return Qt::SizeBDiagCursor;
    // RegionNone lands here, and so do opposite bits set together, as in a window too small to
    // keep its borders apart.
    default:
        return Qt::ArrowCursor;
    }
}

QRect pendingGeometry(int region, const QPoint& global, const QRect& window, const QRect& previous,
                      const ResizeLimits& limits)
{
    int gx = global.x();
    int gy = global.y();
    const int x = window.x();
    const int y = window.y();
    const int w = window.width();
    const int h = window.height();
    QRect pending = previous;
    switch (region) {
    case RegionLeft: {
        const int nw = x + w - gx;
        // The right edge must stay put. With x = 100, w = 400, minWidth = 300 and gx = 250, nw is
        // 250: the left edge is pinned at 200, and the clamp at the end widens 250 to 300, so the
        // rectangle still ends at 500.
        pending = nw < limits.minWidth ? QRect(x + w - limits.minWidth, y, nw, h) : QRect(gx, y, nw, h);
        if (nw > limits.maxWidth)
            pending = QRect(x + w - limits.maxWidth, y, limits.maxWidth, h);
        break;
    }
    case RegionTop: {
        const int nh = y + h - gy;
        // Here the bottom edge is the fixed one; a too small nh is raised by the clamp at the end,
        // which keeps the top.
        if (nh < limits.minHeight)
            pending = QRect(x, y + h - limits.minHeight, w, nh);
        else if (nh >= limits.maxHeight)
            pending = QRect(x, y + h - limits.maxHeight, w, limits.maxHeight);
        else
            pending = QRect(x, gy, w, nh);
        break;
    }
    case RegionRight:
        pending = QRect(x, y, gx - x, h);
        break;
    case RegionBottom:
        pending = QRect(x, y, w, gy - y);
        break;
    case RegionTop | RegionLeft:
        // Capping the pointer before the rectangle is built keeps the opposite edge still once the
        // minimum is reached.
        gx = qMin(gx, x + w - limits.minWidth);
        gy = qMin(gy, y + h - limits.minHeight);
        pending = QRect(gx, gy, x + w - gx, y + h - gy);
        break;
    case RegionTop | RegionRight:
        gy = qMin(gy, y + h - limits.minHeight);
        pending = QRect(x, gy, gx - x, y + h - gy);
        break;
    case RegionBottom | RegionLeft:
        gx = qMin(gx, x + w - limits.minWidth);
        pending = QRect(gx, y, x + w - gx, gy - y);
        break;
    case RegionBottom | RegionRight:
        pending = QRect(QPoint(x, y), QPoint(gx, gy));
        break;
    default:
        break;
    }
    // Sizes from the right and bottom cases arrive unchecked, even negative when the pointer
    // passes the opposite edge, and are raised to the minimum here. The previous rectangle, kept
    // for an unmatched region, is clamped as well.
    pending.setHeight(pending.height() < limits.minHeight ? limits.minHeight : qMin(pending.height(), limits.maxHeight));
    pending.setWidth(pending.width() < limits.minWidth ? limits.minWidth : qMin(pending.width(), limits.maxWidth));
    return pending.normalized();
}

QRect maximisedGeometry(const QRect& available, const QRect& screen, int margin, int freeBottom)
{
    if (available.contains(screen))
        return QRect(available.x() - margin, available.y() - margin, screen.width(), screen.height() - freeBottom);
    return QRect(available.x() - margin, available.y() - margin, available.width() + 2 * margin,
                 available.height() + 2 * margin);
}

QRect restoredGeometry(const QRect& normal, const QRect& available, const QSize& minimum)
{
    QRect restored = normal;
    // The minimum is applied last and wins: a width of 1200 with minimum 890 becomes 1000 in an
    // area 1000 wide, but 890 in one 800 wide.
    const int width = qMax(qMin(normal.width(), available.width()), minimum.width());
    const int height = qMax(qMin(normal.height(), available.height()), minimum.height());
    restored.setSize(QSize(width, height));
    // This also catches a window too wide for the area, which the fitting step below leaves alone.
    if (restored.left() > available.right())
        restored.moveLeft(available.left());
    // A window that fits the area stays inside it (a window larger than a small screen keeps
    // its place).
    if (restored.width() <= available.width()) {
        if (restored.right() > available.right())
            restored.moveRight(available.right());
        if (restored.left() < available.left())
            restored.moveLeft(available.left());
    }
    if (restored.height() <= available.height()) {
        if (restored.bottom() > available.bottom())
            restored.moveBottom(available.bottom());
        if (restored.top() < available.top())
            restored.moveTop(available.top());
    }
    return restored;
}

QSize rememberedSize(const QSize& stored, const QRect& available, int tiny)
{
    // Each side falls back separately: 2000 x 700 stored for a 1920 x 1080 area gives 890 x 700.
    // One side below tiny resets both.
    const int width = stored.width() < available.width() ? stored.width() : 890;
    const int height = stored.height() < available.height() ? stored.height() : 620;
    if (width < tiny || height < tiny)
        return QSize(890, 620);
    return QSize(width, height);
}

QPoint rememberedPosition(const QRect& available, const QSize& window, int margin, bool* noRoom)
{
    // Integer division rounds towards zero, so a width difference of one pixel also gives cx == 0.
    const int cx = (available.width() - window.width()) / 2;
    const int cy = (available.height() - window.height()) / 2;
    if (noRoom)
        *noRoom = cx == 0;
    if (cx == 0)
        return QPoint(available.right() - window.width(), 11);
    const int lowest = available.bottom() - window.height();
    if (lowest < cy)
        return QPoint(cx, lowest < 0 ? margin : lowest);
    const int rightmost = available.right() - window.width();
    if (rightmost < cx)
        return QPoint(rightmost < 0 ? margin : rightmost, cy);
    return QPoint(cx, cy);
}

QPoint dragPosition(const QPoint& global, const QPoint& offset, int availableHeight, int bottomGap)
{
    QPoint position = global - offset;
    // Only the downward move is limited; x and the upper side follow the pointer freely.
    if (position.y() > availableHeight - bottomGap)
        position.setY(availableHeight - bottomGap);
    return position;
}

// Widths come from plugins: summed wide, then brought back into what a widget takes
// (Qt's largest widget size).
static int geometryWidthInRange(qint64 width)
{
    return int(qBound<qint64>(0, width, (1 << 24) - 1));
}

int minimumWidth(int leftWidth, int base, int baseList)
{
    // Widening the first operand makes the whole sum 64-bit, so large widths cannot overflow
    // before they are bounded.
    return geometryWidthInRange(qint64(leftWidth) + base - baseList);
}

LeftWidthChange leftWidthChange(int mode, int listWidth, int leftWidth, int windowWidth, int minimumWidth)
{
    LeftWidthChange change;
    if (mode == 0 && listWidth != leftWidth)
        return change;
    change.resize = true;
    // The window grows or shrinks by the list's difference: 890 with the list going from 240 to
    // 300 gives 950.
    change.width = geometryWidthInRange(qint64(windowWidth) + listWidth - leftWidth);
    // Qt does not resize a widget below its minimum width, so the caller has to know when the
    // minimum comes first.
    change.minimumFirst = change.width < minimumWidth;
    return change;
}

} // namespace MainWindowGeometry
