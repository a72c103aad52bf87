// Move, resize, maximise and the remembered size of the frameless window.
#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/DpiScale.h"
#include "common/MyRubberBand.h"
#include "ctrls/VcardHeadLabel.h"
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/ContactBtn.h"
#include "mainwindow/MainWindowGeometry.h"

#include <QApplication>
#include <QDesktopWidget>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

using namespace MainWindowGeometry;

// m_leftWidth is already in scaled pixels, as changeLeftWidth bounds it by scaled values, so just
// the two constants are scaled here.
int CMainWindowNew::scaledMinimumWidth() const
{
    return MainWindowGeometry::minimumWidth(m_leftWidth, DpiScale::scaleValue(890), DpiScale::scaleValue(247));
}

void CMainWindowNew::applyMinimumWidth()
{
    setMinimumWidth(scaledMinimumWidth());
}

// An index outside the list falls back to the primary screen, and with no screen at all to a fixed
// 1024 by 768 area, so callers get a usable rectangle.
QRect CMainWindowNew::availableArea(int screen) const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    QScreen* chosen = screen >= 0 && screen < screens.size() ? screens.at(screen) : QGuiApplication::primaryScreen();
    return chosen ? chosen->availableGeometry() : QRect(0, 0, 1024, 768);
}

int CMainWindowNew::screenNumber() const
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // screenAt gives null when the window's centre lies on no screen; indexOf then gives -1, which
    // becomes screen 0.
    const QScreen* own = QGuiApplication::screenAt(frameGeometry().center());
    const int index = screens.indexOf(const_cast<QScreen*>(own));
    return index < 0 ? 0 : index;
}

QRect CMainWindowNew::getGlobalGeometry() const
{
    return QRect(mapToGlobal(rect().topLeft()), rect().size());
}

void CMainWindowNew::applyMaximisedGeometry(int screen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // The screen may have been unplugged since its index was stored; the geometry then stays as it
    // is.
    if (screen < 0 || screen >= screens.size())
        return;
    const QRect available = screens.at(screen)->availableGeometry();
    const QRect whole = screens.at(screen)->geometry();
    // True when nothing, such as a taskbar, takes room from the screen.
    if (available.contains(whole))
        IMLOG_DEBUG << "fun CMainWindowNew::maxMainWindow() showRect(H):" << available.height()
                    << "  screenRect(H):" << whole.height() << "\n";
    const int margin = DpiScale::scaleValue(DpiScale::scaleValue(1));
    setGeometry(maximisedGeometry(available, whole, margin, DpiScale::scaleValue(40)));
}

// Switches between maximised and normal. Going up stores the geometry and the screen index; coming
// back uses the stored geometry and resets the index to -1.
void CMainWindowNew::maxMainWindow()
{
    if (m_isMaxWindow) {
        m_isMaxWindow = false;
        m_maxScreenIndex = -1;
        // A list that widened while maximised raised the minimum: the window restores at least
        // that wide, within its screen.
        applyMinimumWidth();
        const QSize minimum = DpiScale::scaleSize(QSize(890, 620));
        m_normalGeometry = restoredGeometry(m_normalGeometry, availableArea(screenNumber()),
                                            QSize(qMax(minimumWidth(), minimum.width()), minimum.height()));
        setGeometry(m_normalGeometry);
    } else {
        m_isMaxWindow = true;
        // Has to be read before the maximised geometry is applied, or restoring would return to
        // the maximised rectangle.
        m_normalGeometry = frameGeometry();
        m_maxScreenIndex = screenNumber();
        applyMaximisedGeometry(m_maxScreenIndex);
    }
    emit signal_notifyWindowsSize();
}

// Follows a maximised window when screens come and go. A window maximised on screen 1 fills screen
// 0 when one screen is left, but m_maxScreenIndex stays 1, so it goes back once there are two
// again.
void CMainWindowNew::slot_screenCountChanged(int newCount)
{
    if (!m_isMaxWindow)
        return;
    if (m_maxScreenIndex == 1 && newCount == 2)
        applyMaximisedGeometry(1);
    if (newCount == 1)
        applyMaximisedGeometry(0);
}

// Sets a new list width and lets the window grow or shrink with it where leftWidthChange asks for
// that. The requested width is first brought into the scaled range 247 to 320.
void CMainWindowNew::changeLeftWidth(int mode, int requested)
{
    // The chat plugin's list gets the range a stored width gets at start.
    const int width = qBound(DpiScale::scaleValue(247), requested, DpiScale::scaleValue(320));
    const LeftWidthChange change = leftWidthChange(mode, width, m_leftWidth, this->width(), minimumWidth());
    const int newMinimum = MainWindowGeometry::minimumWidth(width, DpiScale::scaleValue(890), DpiScale::scaleValue(247));
    if (!change.resize || m_isMaxWindow) {
        // Maximised, the window keeps filling its screen: only the split moves.
        m_leftWidth = width;
        // A minimum above the current width would push a maximised window beyond its screen, so it
        // is capped here; maxMainWindow applies the full minimum on restoring.
        setMinimumWidth(m_isMaxWindow ? qMin(newMinimum, this->width()) : newMinimum);
        return;
    }
    // The window follows the list, but stays inside the available area of its screen.
    // Growing stops at the screen's width (a window already wider only keeps its width).
    const QRect available = availableArea(screenNumber());
    // With a minimum of 960, a wanted width of 1300, a window of 1200 and a screen of 1280, the
    // cap is 1280 and so is the result. The minimum wins even over the cap.
    const int newWidth = qMax(newMinimum, qMin(change.width, qMax(this->width(), available.width())));
    // A widget cannot be made narrower than its minimum, so for shrinking the minimum must drop
    // first. When growing it is raised after setGeometry, since raising it earlier would already
    // widen the window at its old place.
    if (newWidth < this->width())
        setMinimumWidth(newMinimum);
    QRect target(geometry().topLeft(), QSize(newWidth, height()));
    const QRect frame = frameGeometry();
    const int frameExtra = frame.width() - this->width();
    // Moves the window left if its right edge would leave the area. With the area ending at 1279,
    // a frame at 400 and a width of 1000 without borders, the edge would be at 1399, so the left
    // becomes 1280 - 1000 = 280. The last term turns the frame position into the client position
    // that setGeometry expects.
    if (frame.left() + newWidth + frameExtra - 1 > available.right())
        target.moveLeft(qMax(available.left(), available.right() + 1 - newWidth - frameExtra)
                        + (geometry().left() - frame.left()));
    setGeometry(target);
    setMinimumWidth(newMinimum);
    m_leftWidth = width;
}

// Applies the remembered size first, because the default position is worked out from the size the
// window then has.
void CMainWindowNew::setRememberedSize()
{
    IMLOG_INFO << "entry fun CMainWindowNew::setRememberedSize()" << "\n";
    const QRect available = availableArea();
    const QSize size = rememberedSize(CUserConfig::getMainRectSize(), available, DpiScale::scaleValue(5));
    m_normalGeometry = QRect(frameGeometry().topLeft(), size);
    setGeometry(m_normalGeometry);
    // isNull also holds for a point at 0,0, which therefore counts as no saved position.
    if (m_savedPos.isNull() || m_ignoreSavedGeometry) {
        bool noRoom = false;
        const QPoint position = rememberedPosition(available, this->size(), DpiScale::scaleValue(10), &noRoom);
        if (noRoom)
            IMLOG_WARN << "pointx is null" << "\n";
        move(position);
    } else {
        move(m_savedPos);
        // A saved width of 0 stands for no saved size, and the size set above stays.
        if (m_savedSize.width() != 0) {
            setFixedWidth(m_savedSize.width());
            setFixedHeight(m_savedSize.height());
        }
    }
    placeFloatingWidgets(false);
    IMLOG_INFO << "exit fun CMainWindowNew::setRememberedSize()" << "\n";
}

// Maps each control's rectangle into window coordinates, so controls nested in other widgets are
// compared correctly. Null entries are skipped.
bool CMainWindowNew::pressOn(const QPoint& pos, const QList<QWidget*>& controls) const
{
    for (QWidget* control : controls) {
        if (control && QRect(control->mapTo(this, QPoint(0, 0)), control->size()).contains(pos))
            return true;
    }
    return false;
}

// Prepares either a move or a resize; mouseMoveEvent picks between them by m_resizeRegion, which
// the last hover set. A maximised window takes part in neither.
void CMainWindowNew::mousePressEvent(QMouseEvent* event)
{
    QMainWindow::mousePressEvent(event);
    if (event->button() != Qt::LeftButton || m_isMaxWindow) {
        m_leftButtonPressed = false;
        return;
    }
    // A control can reach into the resize border; clearing the region keeps a press on it from
    // starting a resize.
    if (pressOn(event->pos(), {btnMessage, btnContact, btnApplication, btnDynamic, btnCollect, btnSetting, lblPhoto}))
        m_resizeRegion = 0;
    m_leftButtonPressed = true;
    // Distance from the frame's corner to the cursor: a window at 100,100 pressed at 150,120 gives
    // 50,20, which keeps the cursor on the same spot during the drag.
    m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    if (m_festivalWidget)
        m_festivalOffset = m_festivalWidget->frameGeometry().topLeft() - frameGeometry().topLeft();
    m_resizing = false;
    if (m_resizeRegion != 0 && cursor().shape() != Qt::ArrowCursor) {
        if (!m_rubberBand)
            m_rubberBand = new MyRubberBand(QApplication::desktop());
        // The band starts on the window's own outline. During a resize it alone changes, and the
        // window follows on release.
        m_rubberBand->setGeometry(frameGeometry());
        m_rubberBand->show();
    }
}

void CMainWindowNew::mouseMoveEvent(QMouseEvent* event)
{
    QMainWindow::mouseMoveEvent(event);
    // Hovering without a press: the region and cursor shape found here are what the next press
    // relies on.
    if (!m_leftButtonPressed) {
        if (m_isMaxWindow) {
            setCursor(Qt::ArrowCursor);
            m_resizeRegion = 0;
        } else {
            m_resizeRegion = resizeRegion(event->pos(), rect(), DpiScale::scaleValue(5));
            setCursor(cursorFor(m_resizeRegion));
        }
        MainEventProcess::notifyMainWindowResizing();
        return;
    }
    // The flag can still be set though the button is up, when the release did not arrive here; the
    // window must not stick to the cursor then.
    if (!(event->buttons() & Qt::LeftButton)) {
        MainEventProcess::notifyMainWindowResizing();
        return;
    }
    const QRect available = availableArea();
    if (m_resizeRegion == 0 || cursor().shape() == Qt::ArrowCursor) {
        m_resizing = false;
        if (m_isMaxWindow)
            return;
        move(dragPosition(event->globalPos(), m_dragOffset, available.height(), DpiScale::scaleValue(10)));
        // The festival widget is placed from the same cursor position, with the offset taken at
        // the press, so both move together.
        if (m_festivalWidget)
            m_festivalWidget->move(event->globalPos() - m_dragOffset + m_festivalOffset);
        MainEventProcess::notifyMainWindowResizing();
        return;
    }
    // Set once the mouse has really moved. A press on the border without a move thus leaves this
    // false, and the release does not apply a stale m_pendingGeometry.
    m_resizing = true;
    ResizeLimits limits;
    limits.minWidth = minimumWidth();
    limits.minHeight = DpiScale::scaleValue(620);
    // A list wider than 247 adds its surplus: at 100% scale, 1920 available and a list of 300
    // allow 1920 + 300 - 247 = 1973.
    limits.maxWidth = available.width() + m_leftWidth - DpiScale::scaleValue(247);
    limits.maxHeight = available.height();
    m_pendingGeometry = pendingGeometry(m_resizeRegion, event->globalPos(), frameGeometry(), m_pendingGeometry, limits);
    if (!m_rubberBand)
        m_rubberBand = new MyRubberBand(QApplication::desktop());
    m_rubberBand->setGeometry(m_pendingGeometry);
    MainEventProcess::notifyMainWindowResizing();
}

void CMainWindowNew::mouseReleaseEvent(QMouseEvent* event)
{
    QMainWindow::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_leftButtonPressed)
        return;
    if (m_rubberBand)
        m_rubberBand->hide();
    // A window dropped above the screen comes back to one scaled pixel over the top of the area,
    // so its upper edge stays in reach.
    const int top = availableArea().top() - DpiScale::scaleValue(1);
    if (y() < top)
        move(x(), top);
    // Applied after the correction above, so a resize ends at exactly the outline that the band
    // showed.
    if (m_resizing) {
        setGeometry(m_pendingGeometry);
        m_normalGeometry = m_pendingGeometry;
    }
    m_leftButtonPressed = false;
}

void CMainWindowNew::mouseDoubleClickEvent(QMouseEvent* event)
{
    QMainWindow::mouseDoubleClickEvent(event);
    // buttons() holds all pressed buttons, so a double click with a second button held down is
    // ignored too.
    if (event->buttons() != Qt::LeftButton)
        return;
    if (pressOn(event->pos(), {btnMessage})) {
        MainEventProcess::sendBrelinview4684();
        return;
    }
    // A double click on these controls belongs to them and must not maximise the window.
    if (pressOn(event->pos(), {photoWidget, btnContact, btnApplication, btnDynamic, btnCollect, btnHistoyMessage, btnSetting}))
        return;
    maxMainWindow();
    MainEventProcess::broadcastMaximizeMainWindow();
}
