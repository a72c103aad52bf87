#pragma once

#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSize>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class KvMailInnerBrowner;
class MyRubberBand;
class QHBoxLayout;
class QMouseEvent;
class QVBoxLayout;
class QWidget;

// The frameless window of the mail windows: its form around one in-app browser, and the
// moving, border resizing and maximising of the window, which forwards its mouse events.
class MailWindowFrame
{
public:
    struct Options
    {
        QSize initialSize;
        int bodyMargin = 3;
        int innerBottomMargin = 20;
        bool rootMouseTracking = true;
    };

    MailWindowFrame(QWidget* window, const Options& options);
    ~MailWindowFrame();
    MailWindowFrame(const MailWindowFrame&) = delete;
    MailWindowFrame& operator=(const MailWindowFrame&) = delete;

    // Delete-on-close, the frameless dialog flags, mouse tracking, the icon and the
    // title-bar buttons' glyphs.
    void dressWindow();
    // Unscaled; the frame scales it when it limits a border drag.
    void setMinimumSize(const QSize& size) { m_minimumSize = size; }

    void mousePress(QMouseEvent* event);
    void mouseMove(QMouseEvent* event);
    void mouseRelease(QMouseEvent* event);
    // A left double-click in the title strip: the window then toggles maximised.
    bool isTitleDoubleClick(const QMouseEvent* event) const;
    void clearResizing() { m_resizing = false; }
    void toggleMaximised();
    bool isMaximised() const { return m_maximised; }

    // Edge code of a point in window coordinates: 1 left, 2 top, 4 right, 8 bottom.
    int edgeCode(const QPoint& point) const;
    static Qt::CursorShape cursorFor(int edgeCode);

    // form
    QVBoxLayout* verticalLayout = nullptr;
    CBaseFormEx* background = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* titleWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QHBoxLayout* horizontalLayout_18 = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnMax = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    KvMailInnerBrowner* webWidget = nullptr;

private:
    void setupForm(const Options& options);
    QRect draggedGeometry(const QPoint& global) const;

    QWidget* m_window;
    QSize m_minimumSize;
    bool m_maximised = false;
    bool m_pressed = false;
    bool m_resizing = false;
    QPoint m_pressOffset;
    int m_edgeCode = 0;
    QRect m_normalGeometry;
    QRect m_pendingGeometry;
    QPointer<MyRubberBand> m_rubberBand;
};
