#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <Qt>

// The frameless main window's move, resize and maximise arithmetic, free of widgets so
// every case can be checked with plain rectangles. Sizes come in already scaled.
namespace MainWindowGeometry {

// Bits of the resize border under the pointer.
enum Region { RegionNone = 0, RegionLeft = 1, RegionTop = 2, RegionRight = 4, RegionBottom = 8 };

// The border bits for a point in window coordinates; `own` is the window's own rectangle.
int resizeRegion(const QPoint& pos, const QRect& own, int border);
Qt::CursorShape cursorFor(int region);

struct ResizeLimits
{
    int minWidth = 0;
    int minHeight = 0;  // 620 scaled
    int maxWidth = 0;
    int maxHeight = 0;  // the available height
};

// The rubber band's rectangle while a border drag is at `global`; `window` is the frame
// geometry at the press, `previous` what the band showed last (kept for no region).
QRect pendingGeometry(int region, const QPoint& global, const QRect& window, const QRect& previous,
                      const ResizeLimits& limits);

// Maximised rectangle: `available` and `screen` of the window's screen, `margin` the
// overlap on every side, `freeBottom` left free when no task bar takes space.
QRect maximisedGeometry(const QRect& available, const QRect& screen, int margin, int freeBottom);

// The rectangle a maximised window returns to: no larger than the available area and
// no smaller than `minimum`; moved back when it lies right of the area.
QRect restoredGeometry(const QRect& normal, const QRect& available, const QSize& minimum);

// The size taken after a login from the stored one (unscaled defaults 890 x 620).
QSize rememberedSize(const QSize& stored, const QRect& available, int tiny);

// The centred position after a login; `margin` (10 scaled) replaces a negative edge.
// `noRoom` is set when the window is exactly as wide as the area.
QPoint rememberedPosition(const QRect& available, const QSize& window, int margin, bool* noRoom);

// Where a move drag puts the window: the top stays above `available height - bottomGap`.
QPoint dragPosition(const QPoint& global, const QPoint& offset, int availableHeight, int bottomGap);

// The window's minimum width for a left list of `leftWidth` (all scaled).
int minimumWidth(int leftWidth, int base, int baseList);

// What a change of the left list's width does to the window.
struct LeftWidthChange
{
    bool resize = false;        // the window width follows the list
    int width = 0;              // new window width when it does
    bool minimumFirst = false;  // lower the minimum before the resize (the window shrinks)
};
LeftWidthChange leftWidthChange(int mode, int listWidth, int leftWidth, int windowWidth, int minimumWidth);

} // namespace MainWindowGeometry
