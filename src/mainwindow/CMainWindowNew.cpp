/*
 * Builds the main window, a narrow navigation column beside a stack of pages, and handles its
 * showing, hiding, shaking and resizing. The constructor creates the widgets in setupForm, then
 * connects signals, then scales the tree and applies the stored left width; the later steps use
 * what the earlier ones made. From then on events and signals drive it: the tray brings it back,
 * closing hides it, the event filter watches the photo for the user card, and a resize places the
 * floating widgets again. One shared window is handed out by instance().
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/CLoadDefaultDataThread.h"
#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "db/DBNotices.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/CUserConfig.h"
#include "common/DpiScale.h"
#include "common/MyRubberBand.h"
#include "common/SettingsNotices.h"
#include "ctrls/BaseMainFormEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/TipLabel.h"
#include "ctrls/VcardHeadLabel.h"
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/ContactBtn.h"
#include "mainwindow/MainWindowGeometry.h"
#include "mainwindow/MainWindowWarn.h"
#include "mainwindow/ProgramLeaving.h"
#include "notify/SystemTrayManager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

CMainWindowNew* g_window = nullptr;

QVBoxLayout* vbox(QWidget* owner, const char* name, int spacing)
{
    // Giving the owner to the constructor installs the layout on it, so the owner must not have a
    // layout yet. Callers that need margins set them afterwards, because they are reset to 0 here.
    auto* layout = new QVBoxLayout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

QVBoxLayout* innerVBox(QBoxLayout* outer, const char* name, int spacing)
{
    // Made without a widget, because it is nested: addLayout hands it to outer, which then owns
    // it, and widgets added to it become children of the widget outer belongs to.
    auto* layout = new QVBoxLayout();
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(layout);
    return layout;
}

ContactBtn* navButton(QWidget* parent, QBoxLayout* layout, const char* name)
{
    auto* button = new ContactBtn(parent);
    button->setObjectName(QLatin1String(name));
    layout->addWidget(button);
    return button;
}

// A page of the stacked area: an outer layout holding the inner one that receives the page.
QVBoxLayout* addPage(QStackedWidget* stack, const char* pageName, bool horizontal, const char* outerName,
                     const char* innerName, int innerSpacing)
{
    // The page needs no parent here, since the stack takes ownership of it in addWidget below.
    auto* page = new QWidget();
    page->setObjectName(QLatin1String(pageName));
    // The cast gives both branches the common type QBoxLayout; two different layout pointers would
    // not compile in one conditional expression.
    QBoxLayout* outer = horizontal ? static_cast<QBoxLayout*>(new QHBoxLayout(page)) : new QVBoxLayout(page);
    outer->setObjectName(QLatin1String(outerName));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* inner = innerVBox(outer, innerName, innerSpacing);
    stack->addWidget(page);
    return inner;
}

} // namespace

namespace {

std::function<void()>& openedHook()
{
    // A static inside the function exists from its first use, so the hook can be set before any
    // window is made and regardless of the order in which files initialise their globals.
    static std::function<void()> s_hook;
    return s_hook;
}

} // namespace

void CMainWindowNew::setOpenedHook(std::function<void()> hook)
{
    // A new hook replaces the former one, and an empty function switches the call off, because
    // showEvent tests it first.
    openedHook() = std::move(hook);
}

void CMainWindowNew::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window is
    // restored, and do not count as opening. The hook runs at each show the program asks for, so
    // also when the window returns after closeEvent has hidden it.
    if (!event->spontaneous() && openedHook())
        openedHook()();
}

CMainWindowNew* CMainWindowNew::instance()
{
    // g_window is set after the constructor has returned, so code that runs inside the constructor
    // must not call instance(): it would find null and begin a second window. After the shared
    // window is destroyed, the next call builds a new one.
    if (!g_window)
        g_window = new CMainWindowNew(nullptr);
    return g_window;
}

CMainWindowNew::CMainWindowNew(QWidget* parent)
    : QMainWindow(parent)
{
    // This has to come first, because the lines below use the widget pointers it fills.
    setupForm();
    // A frameless window has no title bar from the system, so minimising and maximising rest on
    // macMinMaxWidget, whose signals are connected in connectSignalSlot.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setWindowTitle(CommonFun::getProductShowName());
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));

    setMouseTracking(true);
    lblPhoto->installEventFilter(this);
    centralWidget->setMouseTracking(true);
    widget_MacButton->setMouseTracking(true);
    macMinMaxWidget->setMouseTracking(true);
    titleWidget->installEventFilter(this);

    activateWindow();

    // The slots behind these timers come with the presence and upgrade handling.
    m_secondTimer = new QTimer(this);
    m_secondTimer->start(1000);
    m_autoUpdateTimer = new QTimer(this);
    m_delayedUpdateTimer = new QTimer(this);
    m_upgrade.setBoxOwner(this);

    setMinimumHeight(620);
    resize(sizeHint());
    connectSignalSlot();
    connectPresenceSignals();
    connectSkinSignals();
    // The timer has been running since before this connection, yet no tick is lost: timeouts are
    // delivered by the event loop, not while the constructor runs straight through.
    connect(m_secondTimer, &QTimer::timeout, this, &CMainWindowNew::slot_timeUpDate);
    connectSmallHandlerSignals();
    connectFeatureLinks();
    // The databases open during sign-in, before this window: what they had to say waits.
    connect(DBNotices::instance(), &DBNotices::signal_noticePosted, this, &CMainWindowNew::slot_showDatabaseNotices,
            Qt::QueuedConnection);
    // The zero timer collects notices posted before the connection above existed. It fires from
    // the event loop, when the window is fully built; the queued connection brings the later ones.
    // The settings notices below follow the same pattern.
    QTimer::singleShot(0, this, &CMainWindowNew::slot_showDatabaseNotices);
    connect(SettingsNotices::instance(), &SettingsNotices::signal_noticePosted, this,
            &CMainWindowNew::slot_showSettingsNotices, Qt::QueuedConnection);
    QTimer::singleShot(0, this, &CMainWindowNew::slot_showSettingsNotices);

    btnPessam->hide();
    btnHistoyMessage->hide();
    btnMail->hide();
    btnOnlineDoc->hide();
    initNavigationButtons();
    retranslateTexts();

    m_normalGeometry = frameGeometry();
    // The window also filters itself, so its own events pass through eventFilter before its normal
    // handlers see them.
    installEventFilter(this);
    lblStatus->installEventFilter(this);

    DpiScale::scaleWidget(this);

    m_leftWidth = CUserConfig::getMainRectLeftWidth();
    // A stored width outside the range falls back to the lower limit, not to the nearer one: where
    // scaling leaves the numbers as they are, 350 becomes 247 and not 320.
    if (m_leftWidth < DpiScale::scaleValue(247) || m_leftWidth > DpiScale::scaleValue(320))
        m_leftWidth = DpiScale::scaleValue(247);
    applyMinimumWidth();

    lblStatus->setFixedSize(DpiScale::scaleSize(QSize(12, 12)));
    // The dot sits in no layout, so its corner position is worked out again once the sizes are
    // final. It depends on the size set just above: a photo of 44 and a dot of 12 give 32.
    lblStatus->move(photoWidget->width() - lblStatus->width(), photoWidget->height() - lblStatus->height());

    // The thread has no parent, because a QThread destroyed while it still runs aborts the
    // program, and a parent window could do that on its way out. It deletes itself instead, and
    // the connection is made before start so that a quick finish is not missed.
    auto* loader = new CLoadDefaultDataThread(nullptr);
    connect(loader, &QThread::finished, loader, &QObject::deleteLater);
    loader->start();
    m_defaultDataLoader = loader;
}

CMainWindowNew::~CMainWindowNew()
{
    releaseFeatureLinks();
    ProgramLeaving::removeOwnExit(this);
    if (m_rubberBand)
        m_rubberBand->deleteLater();
    // The check lets a window built directly through the constructor go away without making
    // instance() forget the shared one.
    if (g_window == this)
        g_window = nullptr;
}

// The sizes in here are design values; the constructor scales the finished tree afterwards, which
// is why sizes set after that step go through DpiScale themselves. Object names are given as each
// widget is made, since the name-based connection at the end relies on them.
void CMainWindowNew::setupForm()
{
    setObjectName(QStringLiteral("CMainWindowNew"));
    resize(890, 620);
    setMinimumSize(890, 620);
    setToolButtonStyle(Qt::ToolButtonIconOnly);

    centralWidget = new BaseMainFormEx(this);
    centralWidget->setObjectName(QStringLiteral("centralWidget"));
    horizontalLayout_2 = new QHBoxLayout(centralWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    // The one pixel at the right, together with the one above and below the pages further down,
    // leaves a thin line of the central widget uncovered.
    horizontalLayout_2->setContentsMargins(0, 0, 1, 0);

    titleWidget = new QWidget(centralWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setMinimumSize(70, 0);
    // 16777215 is Qt's largest widget size, so the height stays unlimited while equal minimum and
    // maximum widths fix the column at 70.
    titleWidget->setMaximumSize(70, 16777215);
    titleWidget->setStyleSheet(QString());
    QVBoxLayout* verticalLayout_3 = vbox(titleWidget, "verticalLayout_3", 0);
    transWidget = new QWidget(titleWidget);
    transWidget->setObjectName(QStringLiteral("transWidget"));
    verticalLayout_3->addWidget(transWidget);
    QVBoxLayout* verticalLayout_9 = vbox(transWidget, "verticalLayout_9", 0);
    bgWidget = new QWidget(transWidget);
    bgWidget->setObjectName(QStringLiteral("bgWidget"));
    bgWidget->setMinimumSize(60, 0);
    bgWidget->setMaximumSize(70, 16777215);
    verticalLayout_9->addWidget(bgWidget);
    QVBoxLayout* verticalLayout_13 = vbox(bgWidget, "verticalLayout_13", 0);
    verticalLayout_13->setContentsMargins(0, 20, 0, 0);

    widget_MacButton = new QWidget(bgWidget);
    widget_MacButton->setObjectName(QStringLiteral("widget_MacButton"));
    widget_MacButton->setMinimumSize(0, 20);
    widget_MacButton->setMaximumSize(16777215, 20);
    QVBoxLayout* verticalLayout_12 = vbox(widget_MacButton, "verticalLayout_12", 0);
    verticalLayout_12->setContentsMargins(5, 0, 0, 4);
    macMinMaxWidget = new CMacMinMaxButton(widget_MacButton);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setButton(QString(), 1);
    macMinMaxWidget->setButton(QString(), 2);
    macMinMaxWidget->setButton(QString(), 3);
    verticalLayout_12->addWidget(macMinMaxWidget);
    verticalLayout_13->addWidget(widget_MacButton);
    verticalLayout_13->addItem(new QSpacerItem(0, 10, QSizePolicy::Minimum, QSizePolicy::Fixed));

    QVBoxLayout* verticalLayout_5 = innerVBox(verticalLayout_13, "verticalLayout_5", 0);
    QVBoxLayout* verticalLayout = innerVBox(verticalLayout_5, "verticalLayout", 6);
    auto* horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    verticalLayout->addLayout(horizontalLayout_4);
    // Equal expanding spacers on both sides keep the photo centred: a column of 70 less the
    // photo's 44 leaves 26, which is 13 on each side.
    horizontalLayout_4->addItem(new QSpacerItem(13, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    photoWidget = new QWidget(bgWidget);
    photoWidget->setObjectName(QStringLiteral("photoWidget"));
    photoWidget->setFixedSize(44, 44);
    horizontalLayout_4->addWidget(photoWidget);
    horizontalLayout_4->addItem(new QSpacerItem(13, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    lblPhoto = new VcardHeadLabel(photoWidget);
    lblPhoto->setObjectName(QStringLiteral("lblPhoto"));
    lblPhoto->setGeometry(0, 0, 44, 44);
    lblPhoto->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lblPhoto->setFixedSize(44, 44);
    lblPhoto->setCursor(Qt::PointingHandCursor);
    lblPhoto->setMouseTracking(true);
    lblPhoto->setFocusPolicy(Qt::ClickFocus);
    lblPhoto->setFrameShape(QFrame::NoFrame);
    lblPhoto->setFrameShadow(QFrame::Plain);
    lblPhoto->setMargin(0);
    lblStatus = new QLabel(photoWidget);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    // Placed by hand over the lower right corner of the photo: 32 + 12 reaches exactly 44. It is
    // created after lblPhoto under the same parent and therefore lies on top of it.
    lblStatus->setGeometry(32, 32, 12, 12);
    lblStatus->setMinimumSize(12, 12);
    lblStatus->setCursor(Qt::PointingHandCursor);
    lblName = new QLabel(bgWidget);
    lblName->setObjectName(QStringLiteral("lblName"));
    lblName->setAlignment(Qt::AlignCenter);
    verticalLayout->addWidget(lblName);
    verticalLayout_5->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Fixed));

    btnMessage = navButton(bgWidget, verticalLayout_5, "btnMessage");
    btnMessage->setFixedSize(70, 44);
    btnContact = navButton(bgWidget, verticalLayout_5, "btnContact");
    btnContact->setMinimumSize(0, 44);
    btnContact->setMaximumSize(16777215, 44);
    btnContact->setFont(QFont(QStringLiteral("微软雅黑")));
    btnContact->setMouseTracking(true);
    btnApplication = navButton(bgWidget, verticalLayout_5, "btnApplication");
    btnApplication->setFixedHeight(44);
    btnWorkBench = navButton(bgWidget, verticalLayout_5, "btnWorkBench");
    btnWorkBench->setFixedHeight(44);
    btnDynamic = navButton(bgWidget, verticalLayout_5, "btnDynamic");
    btnDynamic->setFixedSize(70, 44);
    verticalLayout_13->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    newYearWidget = new QWidget(bgWidget);
    newYearWidget->setObjectName(QStringLiteral("newYearWidget"));
    newYearWidget->setFixedSize(70, 80);
    auto* horizontalLayout_5 = new QHBoxLayout(newYearWidget);
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    horizontalLayout_5->setSpacing(0);
    horizontalLayout_5->setContentsMargins(0, 0, 0, 0);
    horizontalLayout_5->addItem(new QSpacerItem(17, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    newYearLab = new QLabel(newYearWidget);
    newYearLab->setObjectName(QStringLiteral("newYearLab"));
    newYearLab->setFixedSize(32, 100);
    horizontalLayout_5->addWidget(newYearLab);
    horizontalLayout_5->addItem(new QSpacerItem(17, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    verticalLayout_13->addWidget(newYearWidget);
    verticalLayout_13->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    QVBoxLayout* verticalLayout_2 = innerVBox(verticalLayout_13, "verticalLayout_2", 0);
    // The margin is asked from the current style, so it can differ between platforms. The contact
    // page below uses the same value as its top margin.
    const int defaultMargin = style()->pixelMetric(QStyle::PM_LayoutRightMargin);
    verticalLayout_2->setContentsMargins(0, 0, defaultMargin, 10);
    // The loop goes over the addresses of the member pointers so that it can fill them. The order
    // of the list is the order on screen from top to bottom, whatever the order of the names set
    // below.
    for (ContactBtn** button : {&btnMultiMeeting, &btnOnlineDoc, &btnMail, &btnPessam, &btnCaldune,
                                &btnHistoyMessage, &btnCollect, &btnSetting}) {
        *button = new ContactBtn(bgWidget);
        (*button)->setMinimumSize(0, 34);
        (*button)->setMaximumSize(16777215, 34);
        verticalLayout_2->addWidget(*button);
    }
    btnMultiMeeting->setObjectName(QStringLiteral("btnMultiMeeting"));
    btnOnlineDoc->setObjectName(QStringLiteral("btnOnlineDoc"));
    btnMail->setObjectName(QStringLiteral("btnMail"));
    btnPessam->setObjectName(QStringLiteral("btnPessam"));
    btnCaldune->setObjectName(QStringLiteral("btnCaldune"));
    btnHistoyMessage->setObjectName(QStringLiteral("btnHistoyMessage"));
    btnCollect->setObjectName(QStringLiteral("btnCollect"));
    btnSetting->setObjectName(QStringLiteral("btnSetting"));
    horizontalLayout_2->addWidget(titleWidget);

    widget = new QWidget(centralWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMouseTracking(true);
    auto* horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 1, 0, 1);
    mainStackedWidget = new QStackedWidget(widget);
    mainStackedWidget->setObjectName(QStringLiteral("mainStackedWidget"));
    horizontalLayout->addWidget(mainStackedWidget);
    // The order of these calls fixes the page indexes, from 0 for messageWidget to 6 for
    // MultiMeeingPage, and a page inserted between them shifts those behind it. The first page
    // added is also the one the stack shows at the start.
    verticalLayout_message = addPage(mainStackedWidget, "messageWidget", false, "verticalLayout_6", "verticalLayout_message", 0);
    verticalLayout_contact = addPage(mainStackedWidget, "contactWidget", false, "verticalLayout_4", "verticalLayout_contact", 0);
    verticalLayout_contact->setContentsMargins(0, defaultMargin, 0, 0);
    verticalLayout_app = addPage(mainStackedWidget, "applicationWidget", true, "horizontalLayout_3", "verticalLayout_app", 6);
    verticalLayout_Dynamice = addPage(mainStackedWidget, "dynamicWidget", false, "verticalLayout_7", "verticalLayout_Dynamice", 0);
    verticalLayout_collect = addPage(mainStackedWidget, "collectWidget", false, "verticalLayout_8", "verticalLayout_collect", 0);
    verticalLayout_appNew = addPage(mainStackedWidget, "appNewWidget", false, "verticalLayout_10", "verticalLayout_appNew", 6);
    verticalLayout_MultiMeeting = addPage(mainStackedWidget, "MultiMeeingPage", false, "verticalLayout_14",
                                          "verticalLayout_MultiMeeting", 6);
    horizontalLayout_2->addWidget(widget);
    setCentralWidget(centralWidget);

    // Connects slots whose names follow Qt's on_object_signal pattern to children with that object
    // name, so it must come after the children exist and are named. A renamed object loses such a
    // connection without a compile error.
    QMetaObject::connectSlotsByName(this);
}

void CMainWindowNew::connectSignalSlot()
{
    IMLOG_INFO << "entry fun CMainWindowNew::connectSignalSlot()" << "\n";
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(tray, &SystemTrayManager::signal_showMainWindow, this, &CMainWindowNew::slot_showMainWindow);
    connect(MainWindowWarn::instance(), &MainWindowWarn::signal_hide, this, &CMainWindowNew::slot_hideByBtnClose);
    connect(relay, &MainSignalSender::signal_noHide, this, &CMainWindowNew::slot_nohide);
    // The pop-up keeps its slot private.
    connect(this, SIGNAL(signal_showSysMsg(MessageData)), &m_sysMessage, SLOT(slot_showMessage(MessageData)));
    // The thirteen buttons made in setupForm share one slot. A new button has to be added here
    // too, or it would be drawn without its click reaching slot_buttonClicked.
    for (ContactBtn* button : {btnMessage, btnContact, btnApplication, btnDynamic, btnSetting, btnCollect,
                               btnHistoyMessage, btnCaldune, btnPessam, btnWorkBench, btnMail, btnOnlineDoc,
                               btnMultiMeeting})
        connect(button, &ContactBtn::sign_btnClicked, this, &CMainWindowNew::slot_buttonClicked);
    connect(EventManager::instance(), &EventManager::signal_featureListReady, this, &CMainWindowNew::addActivityWidget);
    connect(macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &CMainWindowNew::slot_showMini);
    connect(macMinMaxWidget, &CMacMinMaxButton::maxClicked, this, &CMainWindowNew::slot_showMax);
    connect(qApp, &QGuiApplication::screenAdded, this,
            [this] { slot_screenCountChanged(QGuiApplication::screens().size()); });
    // The screen that goes may still be listed while its signal runs.
    connect(qApp, &QGuiApplication::screenRemoved, this, [this](QScreen* gone) {
        // The count passed on leaves out the departing screen either way: with two screens, a list
        // that still holds it gives 2 - 1 = 1, and a list already shortened gives 1 - 0 = 1.
        const QList<QScreen*> screens = QGuiApplication::screens();
        slot_screenCountChanged(screens.size() - (screens.contains(gone) ? 1 : 0));
    });
    connectExitSignals();
    connectVersionSignals();
    connectQuerySignals();
    IMLOG_INFO << "exit fun CMainWindowNew::connectSignalSlot()" << "\n";
}

int CMainWindowNew::getPresenceStatus() const
{
    // While the socket error flag is set, callers get the status kept from before the relogin, so
    // a lost connection does not appear to them as a change of the user's own status.
    return m_isSocketError ? m_statusBeforeRelogin : m_statusSaved;
}

void CMainWindowNew::slot_showMainWindow()
{
    const int top = DpiScale::scaleValue(-1);
    // Corrects just the upper edge, since a frameless window above the screen could be hard to
    // reach: any y above the limit is set to the limit and x is kept. It runs again after
    // showNormal, because restoring may bring back an earlier position.
    const auto keepTopOnScreen = [this, top] {
        if (y() < top)
            move(x(), top);
    };
    keepTopOnScreen();
    if (isHidden()) {
        keepTopOnScreen();
        show();
    }
    if (isMinimized() || windowState() == Qt::WindowMinimized) {
        SystemTrayManager::getInstance()->abortAllShake();
        showNormal();
        keepTopOnScreen();
    }
    setMinimumHeight(620);
    applyMinimumWidth();
    activateWindow();
}

void CMainWindowNew::slot_showReceiveMessage()
{
    SystemTrayManager* tray = SystemTrayManager::getInstance();
    // Unread messages come first and are handled as a click on the tray icon. Without any, the
    // call works as a switch: an active window hides, and one that is hidden, minimised or behind
    // others comes forward.
    if (tray->hasUnreadMsg()) {
        tray->clickTrayIcon();
        return;
    }
    if (isActiveWindow())
        hide();
    else
        slot_showMainWindow();
}

void CMainWindowNew::closeEvent(QCloseEvent* event)
{
    hide();
    // Ignoring the event stops Qt from closing the window, so it lives on hidden and the program
    // keeps running. Ending the program therefore cannot rest on a plain close() of this window.
    event->ignore();
}

void CMainWindowNew::shakeWindow()
{
    if (!isVisible())
        setVisible(true);
    m_shakeCount = 0;
    // Each step of the shake is measured from this point, so the offsets do not add up from tick
    // to tick.
    m_shakeOrigin = pos();
    // The timer is made at the first shake and kept. Connecting it again at each shake would run
    // the slot several times per tick and end the shake too early.
    if (!m_shakeTimer) {
        m_shakeTimer = new QTimer(this);
        connect(m_shakeTimer, &QTimer::timeout, this, &CMainWindowNew::slot_shakeTimeout);
    }
    // Ten ticks of 50 ms make a shake of about half a second.
    m_shakeTimer->start(50);
}

void CMainWindowNew::slot_shakeTimeout()
{
    const int x = m_shakeOrigin.x();
    const int y = m_shakeOrigin.y();
    ++m_shakeCount;
    move(x + 4, y - 4);
    // Each tick first jumps 4 right and 4 up, then the remainder picks the second position: tick 1
    // goes to 8 above the origin, tick 2 to 4 left and 4 up, tick 3 back to the origin, and tick 4
    // begins the round again.
    switch (m_shakeCount % 3) {
    case 1:
        move(x, y - 8);
        break;
    case 2:
        move(x - 4, y - 4);
        break;
    default:
        move(x, y);
        break;
    }
    // Tick 10 has remainder 1 and has just put the window 8 pixels too high, so the origin is
    // restored before the timer stops. With another number of ticks this move is still what
    // guarantees the end position.
    if (m_shakeCount == 10) {
        move(x, y);
        m_shakeTimer->stop();
    }
}

// Reacts to events of the watched widgets without consuming them: each branch falls through to the
// base class at the end, so the widgets still get their enter, leave and press events.
bool CMainWindowNew::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    const bool leftPress = type == QEvent::MouseButtonPress
                           && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    const QList<QWidget*> pages = {m_chatPage, m_friendPage, m_dynamicPage, m_favoritePage, m_workBenchPage, m_multiMediaPage};
    if (watched && pages.contains(qobject_cast<QWidget*>(watched)) && type == QEvent::Enter) {
        // Entering a page puts back the arrow and region 0, so a cursor shape and region taken on
        // outside the page do not stay in force over it.
        setCursor(Qt::ArrowCursor);
        m_resizeRegion = 0;
    } else if (watched == lblPhoto) {
        if (type == QEvent::Enter) {
            // The position is kept from the moment of entering, because the card opens half a
            // second later and the cursor may have moved by then.
            m_signCursorPos = QCursor::pos();
            if (!m_signTimer) {
                m_signTimer = new QTimer(this);
                connect(m_signTimer, &QTimer::timeout, this, &CMainWindowNew::slot_signShow);
            }
            // The delay keeps the card from opening when the cursor merely crosses the photo: a
            // leave within 500 ms stops the timer before slot_signShow runs.
            m_signTimer->start(500);
        } else if (type == QEvent::Leave) {
            if (m_signTimer && m_signTimer->isActive())
                m_signTimer->stop();
            MainEventProcess::sendHarrelviewSignShow();
        } else if (leftPress) {
            // A click ends the pending hover, or the card would still open on top of what the
            // click brings up.
            if (m_signTimer)
                m_signTimer->stop();
            lblStatus->raise();
            MainEventProcess::sendHarrelviewSignShow();
            MainEventProcess::sendHarrelview4910();
        }
    } else if (watched == titleWidget && type == QEvent::MouseButtonPress) {
        MainEventProcess::sendWendrixSignShow();
    }
    return QMainWindow::eventFilter(watched, event);
}

void CMainWindowNew::slot_signShow()
{
    // The timer repeats by default, so it is stopped here to open the card once per hover; the
    // next enter event starts it again.
    m_signTimer->stop();
    MainEventProcess::showUserCardAt(CommonFun::getUserId(), m_signCursorPos.x(), m_signCursorPos.y(), 0, true, false);
}

void CMainWindowNew::slot_showScreenshot()
{
    MainEventProcess::startScreenshot();
}

void CMainWindowNew::leaveEvent(QEvent* event)
{
    QMainWindow::leaveEvent(event);
}

void CMainWindowNew::paintEvent(QPaintEvent* event)
{
    QMainWindow::paintEvent(event);
}

void CMainWindowNew::resizeEvent(QResizeEvent* event)
{
    // The floating widgets belong to no layout, so nothing but this call moves them when the
    // window changes size.
    placeFloatingWidgets(true);
    followFestivalWidget();
    QMainWindow::resizeEvent(event);
}

void CMainWindowNew::placeFloatingWidgets(bool withActivity)
{
    const int width = centralWidget->width();
    // Once m_skinWidgetOpened is set the dot is neither moved nor shown from here, so a later
    // resize does not bring it back.
    if (m_skinDot && !m_skinWidgetOpened) {
        m_skinDot->move(width - DpiScale::scaleValue(100), DpiScale::scaleValue(10));
        m_skinDot->show();
    }
    if (m_skinTip) {
        // Its arrow points at the skin button; a tip wider than its design stays inside.
        m_skinTip->move(qMin(width - DpiScale::scaleValue(128), width - m_skinTip->width()), DpiScale::scaleValue(26));
        m_skinTip->show();
    }
    // The icon has to move before the tip below, which takes its height on screen from the icon's
    // new lower edge. Callers that pass false leave the icon where it is and still get the tip
    // placed.
    if (withActivity && m_activityWidget)
        m_activityWidget->followParent(this);
    if (m_activityTip && m_activityWidget) {
        // The smaller value keeps a wide tip inside: in a width of 890 with an unscaled 145, a tip
        // of 120 starts at 745, while one of 200 starts at 690 and ends at the right edge.
        m_activityTip->move(qMin(width - DpiScale::scaleValue(145), width - m_activityTip->width()),
                            m_activityWidget->geometry().bottom());
        m_activityTip->show();
    }
}

void CMainWindowNew::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // Texts already set on widgets do not follow a new translator by themselves. Qt sends this
    // event when one is installed or removed, and the texts are then set again.
    if (event->type() == QEvent::LanguageChange)
        retranslateTexts();
}
