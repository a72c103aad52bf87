#pragma once

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QCommCefView;
class QEvent;
class QWidget;

// The body of the small frameless windows around one web page: a skinned background that
// holds the page and, under it, a bar with a minimise and a close button (the hidden
// title-bar group beside them).
struct PageWindowFrame
{
    // Builds the tree into window (400 x 600, fixed), takes the current skin and gives the
    // buttons their glyphs and tool tips (texts in the window's own translation context).
    static PageWindowFrame build(QWidget* window, const char* translationContext);

    // A composition still in progress stays with the input method: true for an
    // input-method event with pre-edit text but nothing committed.
    static bool holdsComposition(const QEvent* event);

    CBaseFormEx* bgWidget = nullptr;
    QCommCefView* webEngineView = nullptr;
    QWidget* titleWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnClose = nullptr;
};
