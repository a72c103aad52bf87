/*
 * Builds the window's widget tree in the constructor, then works as a small state machine fed by
 * the window's mouse events. A move with no press under way records the edge under the pointer in
 * m_edgeCode, and the next press and drag read that code to choose between moving and resizing.
 * Moving shifts the window at once, while resizing only redraws a rubber band and sets the real
 * geometry on release. Maximising is done by hand with a saved geometry, and while it lasts a
 * press starts nothing.
 */
#include "qcef/MailWindowFrame.h"

#include "common/DpiScale.h"
#include "common/MyRubberBand.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/FormSizing.h"
#include "qcef/KvMailInnerBrowner.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QMouseEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Width of the resize zone along each edge, before DPI scaling.
const int kBorder = 5;

CIconButtonEx* titleButton(const QString& name, QWidget* parent)
{
    auto* button = new CIconButtonEx(parent);
    button->setObjectName(name);
    FormSizing::setFixed(button, 24, 24);
    // A click on a title button must not take the keyboard focus away from the page.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Falls back to the primary screen, and with no screen at all to a huge rectangle, so the size
// limits that callers derive from it have no effect.
QRect availableGeometry(const QWidget* window)
{
    const QScreen* screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

} // namespace

MailWindowFrame::MailWindowFrame(QWidget* window, const Options& options) : m_window(window)
{
    // The initial size is also the smallest size for a border drag until setMinimumSize replaces
    // it.
    m_minimumSize = options.initialSize;
    setupForm(options);
}

// The rubber band has no parent widget, so nothing else would delete it. The form's widgets belong
// to the window and are not touched here.
MailWindowFrame::~MailWindowFrame()
{
    if (m_rubberBand)
        m_rubberBand->deleteLater();
}

void MailWindowFrame::setupForm(const Options& options)
{
    m_window->resize(options.initialSize);
    if (options.rootMouseTracking)
        m_window->setMouseTracking(true);
    verticalLayout = new QVBoxLayout(m_window);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    background = new CBaseFormEx(m_window);
    background->setObjectName(QStringLiteral("background"));
    background->setMinimumHeight(88);
    // Tracking is set per widget: without it the background would get moves only while a button is
    // held, and hovering could not update the edge code.
    background->setMouseTracking(true);
    verticalLayout_4 = new QVBoxLayout(background);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    const int m = options.bodyMargin;
    verticalLayout_4->setContentsMargins(m, m, m, m);
    verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, options.innerBottomMargin);

    titleWidget = new QWidget(background);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    FormSizing::setFixedHeightOnly(titleWidget, 35);
    titleWidget->setMouseTracking(true);
    horizontalLayout = new QHBoxLayout(titleWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(5, 0, 5, 0);
    macMinMaxWidget = new CMacMinMaxButton(titleWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setMinimumWidth(72);
    macMinMaxWidget->setMaximumWidth(72);
    horizontalLayout->addWidget(macMinMaxWidget);
    horizontalLayout->addItem(new QSpacerItem(526, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    horizontalLayout_18 = new QHBoxLayout;
    horizontalLayout_18->setObjectName(QStringLiteral("horizontalLayout_18"));
    horizontalLayout_18->setSpacing(0);
    horizontalLayout_18->setContentsMargins(0, 0, 0, 0);
    btnMin = titleButton(QStringLiteral("btnMin"), titleWidget);
    btnMax = titleButton(QStringLiteral("btnMax"), titleWidget);
    btnClose = titleButton(QStringLiteral("btnClose"), titleWidget);
    horizontalLayout_18->addWidget(btnMin);
    horizontalLayout_18->addWidget(btnMax);
    horizontalLayout_18->addWidget(btnClose);
    horizontalLayout->addLayout(horizontalLayout_18);
    verticalLayout_3->addWidget(titleWidget);

    widget = new QWidget(background);
    widget->setObjectName(QStringLiteral("widget"));
    verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    webWidget = new KvMailInnerBrowner(widget);
    webWidget->setObjectName(QStringLiteral("webWidget"));
    verticalLayout_2->addWidget(webWidget);
    verticalLayout_3->addWidget(widget);
    verticalLayout_4->addLayout(verticalLayout_3);
    verticalLayout->addWidget(background);
}

// Needs the buttons that setupForm made. Changing the window flags hides a visible window, so call
// this before showing it.
void MailWindowFrame::dressWindow()
{
    m_window->setAttribute(Qt::WA_DeleteOnClose);
    m_window->setWindowFlags(Qt::WindowFlags(0x6803));
    m_window->setMouseTracking(true);
    m_window->setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(QObject::tr("close"));
    btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    btnMin->setToolTip(QObject::tr("min"));
    btnMax->setIconText(QString(QChar(0xE62B)), 12, 2);
    btnMax->setToolTip(QObject::tr("max"));
    macMinMaxWidget->hide();
}

// Distances are absolute, so a point just outside an edge counts too. With a scaled border of 5,
// (2, 3) gives 1 | 2 = 3, the top left corner; in a window 400 wide right() is 399, so x 395 is on
// the right edge and 394 is not.
int MailWindowFrame::edgeCode(const QPoint& point) const
{
    const int border = DpiScale::scaleValue(kBorder);
    const QRect r = m_window->rect();
    int code = 0;
    if (qAbs(point.x()) < border)
        code |= 1;
    if (qAbs(point.y()) < border)
        code |= 2;
    if (qAbs(r.right() - point.x()) < border)
        code |= 4;
    if (qAbs(r.bottom() - point.y()) < border)
        code |= 8;
    return code;
}

// Codes that name no single edge or corner, such as 5 for left and right together in a very narrow
// window, get the arrow. Callers take the arrow as "no resize here".
Qt::CursorShape MailWindowFrame::cursorFor(int edgeCode)
{
    switch (edgeCode) {
    case 1:
    case 4:
        return Qt::SizeHorCursor;
    case 2:
    case 8:
        return Qt::SizeVerCursor;
    case 3:
    case 12:
        return Qt::SizeFDiagCursor;
    case 6:
    case 9:
        return Qt::SizeBDiagCursor;
    default:
        return Qt::ArrowCursor;
    }
}

void MailWindowFrame::mousePress(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_maximised) {
        m_pressed = false;
        return;
    }
    m_pressed = true;
    // Measured from the frame's corner because move() places the frame; the grabbed point then
    // stays under the pointer.
    m_pressOffset = event->globalPos() - m_window->frameGeometry().topLeft();
    m_resizing = false;
    // The code comes from the last hover move, not from this event's position.
    if (m_edgeCode != 0 && cursorFor(m_edgeCode) != Qt::ArrowCursor) {
        if (!m_rubberBand)
            m_rubberBand = new MyRubberBand(nullptr);
        m_rubberBand->setGeometry(m_window->frameGeometry());
        m_rubberBand->show();
    }
}

// Moves just the edges named in m_edgeCode to the pointer, then limits the size; the other edges
// keep their frame position.
QRect MailWindowFrame::draggedGeometry(const QPoint& global) const
{
    const QRect frame = m_window->frameGeometry();
    int left = frame.left();
    int top = frame.top();
    int right = frame.right();
    int bottom = frame.bottom();
    if (m_edgeCode & 1)
        left = global.x();
    if (m_edgeCode & 2)
        top = global.y();
    if (m_edgeCode & 4)
        right = global.x();
    if (m_edgeCode & 8)
        bottom = global.y();
    const QSize minimum(DpiScale::scaleValue(m_minimumSize.width()), DpiScale::scaleValue(m_minimumSize.height()));
    const QSize available = availableGeometry(m_window).size();
    // The screen limit is applied last, so it wins over a larger minimum. Example for a left drag:
    // frame 100 to 499, minimum width 300, pointer at 300. The raw width 200 becomes 300, and left
    // becomes 499 - 300 + 1 = 200.
    const int width = qMin(qMax(right - left + 1, minimum.width()), available.width());
    const int height = qMin(qMax(bottom - top + 1, minimum.height()), available.height());
    // The edge opposite the dragged one stays in place.
    if (m_edgeCode & 1)
        left = right - width + 1;
    if (m_edgeCode & 2)
        top = bottom - height + 1;
    return QRect(left, top, width, height);
}

void MailWindowFrame::mouseMove(QMouseEvent* event)
{
    // The edge code is refreshed only between drags, so a drag keeps its edge however far the
    // pointer travels.
    if (!m_pressed) {
        m_edgeCode = m_maximised ? 0 : edgeCode(event->pos());
        m_window->setCursor(cursorFor(m_edgeCode));
        return;
    }
    if (!(event->buttons() & Qt::LeftButton))
        return;
    if (m_edgeCode != 0 && cursorFor(m_edgeCode) != Qt::ArrowCursor) {
        m_resizing = true;
        // Kept for mouseRelease, which gives it to the window; until then only the band follows
        // the pointer.
        m_pendingGeometry = draggedGeometry(event->globalPos());
        if (m_rubberBand)
            m_rubberBand->setGeometry(m_pendingGeometry.normalized());
        return;
    }
    m_resizing = false;
    if (m_maximised)
        return;
    QPoint topLeft = event->globalPos() - m_pressOffset;
    // Keeps a strip of the window reachable at the bottom: with an available height of 1040 and a
    // scaled margin of 10, y stops at 1030.
    topLeft.setY(qMin(topLeft.y(), availableGeometry(m_window).height() - DpiScale::scaleValue(10)));
    m_window->move(topLeft);
}

void MailWindowFrame::mouseRelease(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    m_pressOffset = QPoint();
    if (m_rubberBand)
        m_rubberBand->hide();
    m_edgeCode = 0;
    // m_resizing stays set after the release; clearResizing or the next left press on a window
    // that is not maximised resets it.
    if (m_resizing) {
        // The fixed size must change first: setGeometry alone would be held to the old fixed size.
        m_window->setFixedSize(m_pendingGeometry.size());
        m_window->setGeometry(m_pendingGeometry);
    }
}

// Only y is tested, in window coordinates: with a title 35 high, 34 counts and 35 does not.
bool MailWindowFrame::isTitleDoubleClick(const QMouseEvent* event) const
{
    return event->button() == Qt::LeftButton && event->pos().y() >= 0 && event->pos().y() < titleWidget->height();
}

void MailWindowFrame::toggleMaximised()
{
    if (m_maximised) {
        m_maximised = false;
        m_window->setFixedSize(m_normalGeometry.size());
        m_window->setGeometry(m_normalGeometry);
        btnMax->setIconText(QString(QChar(0xE62B)), 12, 2);
        btnMax->setToolTip(QObject::tr("max"));
        return;
    }
    m_maximised = true;
    // Must be read before the window is enlarged, since restoring uses exactly this rectangle.
    m_normalGeometry = m_window->geometry();
    const QRect available = availableGeometry(m_window);
    const int grow = DpiScale::scaleValue(4);
    // Pushes the window's border past the screen edges: an available area of 1920 x 1040 at (0, 0)
    // with a scaled 4 becomes 1928 x 1048 at (-4, -4).
    const QRect covered = available.adjusted(-grow, -grow, grow, grow);
    m_window->setFixedSize(covered.size());
    m_window->setGeometry(covered);
    btnMax->setIconText(QString(QChar(0xE635)), 12, 2);
    btnMax->setToolTip(QObject::tr("restore"));
}
