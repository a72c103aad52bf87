/*
 * Builds and runs the appearance window, a frameless form with two tab buttons above a stack of
 * two pages. The constructor lays out the widgets, fills in texts and colours, scales everything,
 * loads both views and only then connects the signals. Afterwards the tab slots switch pages, a
 * skin change recolours the tabs and a language change sets the texts again. The file-level
 * pointer g_open ties instance() to the window's lifetime: it is set after construction and
 * cleared by the destructor.
 */
#include "mainwindow/CSkinChangeWidget.h"

#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "mainwindow/SkinBubbleTableView.h"
#include "mainwindow/SkinSelectTableView.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Does not own the window, which deletes itself on closing. It stays null while the constructor
// runs, so nothing called from there may use instance(), or a second window would be built.
CSkinChangeWidget* g_open = nullptr;

QPushButton* tabButton(QWidget* parent, const char* name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    // Checkable but in no exclusive group: the two tab slots keep exactly one button checked by
    // setting both.
    button->setCheckable(true);
    button->setMinimumWidth(86);
    button->setFocusPolicy(Qt::NoFocus);
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(DpiScale::scaleValue(14));
    button->setFont(font);
    return button;
}

} // namespace

CSkinChangeWidget* CSkinChangeWidget::instance()
{
    if (!g_open)
        g_open = new CSkinChangeWidget;
    return g_open;
}

CSkinChangeWidget::CSkinChangeWidget()
    : DraggableWindow<QWidget>(nullptr)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // Closing destroys the window, so its pages and their loaded data are built afresh at the next
    // instance() call.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // The order matters from here on: retranslate and applyTabStyle use widgets that setupForm
    // creates, scaling must find the finished form, and centring needs the window's final size.
    setupForm();
    retranslate();
    applyTabStyle(CommonFun::getSysUIData());
    DpiScale::scaleWidget(this);
    themeView->initData();
    bubbleView->initData();
    // Called directly so that the window opens with the theme button checked and its page in
    // front.
    slot_ThemeWidgetShow();
    FrameParts::centreOnDesktop(this);

    connect(btnClose, &CIconButtonEx::clicked, this, &CSkinChangeWidget::slot_close);
    connect(btnMin, &CIconButtonEx::clicked, this, &CSkinChangeWidget::slot_MinWidget);
    connect(btnTheme, &QPushButton::clicked, this, &CSkinChangeWidget::slot_ThemeWidgetShow);
    connect(btnBubble, &QPushButton::clicked, this, &CSkinChangeWidget::slot_BubbleWidgetShow);
    // Qt drops this connection when the window is destroyed, so the longer-lived sender does not
    // call a closed window.
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &CSkinChangeWidget::slot_skinChange);
}

CSkinChangeWidget::~CSkinChangeWidget()
{
    // Clears the pointer only if it still refers to this window, so that instance() builds a new
    // one instead of returning a deleted object.
    if (g_open == this)
        g_open = nullptr;
}

// Creates the widgets and layouts only; texts come from retranslate, tab colours from
// applyTabStyle and view contents from initData. Each widget has a parent, so destroying the
// window frees them all.
void CSkinChangeWidget::setupForm()
{
    setObjectName(QStringLiteral("CSkinChangeWidget"));
    setFixedSize(638, 492);
    QVBoxLayout* column = nullptr;
    backWidget = FrameParts::addBackWidget(this, &column);
    backWidget->setTitleHeight(72);

    titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(35);
    auto* titleRow = new QHBoxLayout(titleWidget);
    titleRow->setContentsMargins(5, 0, 5, 0);
    titleRow->setSpacing(4);
    labelTitle = new QLabel(titleWidget);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    QFont titleFont(QStringLiteral("Microsoft YaHei"));
    titleFont.setPixelSize(DpiScale::scaleValue(14));
    labelTitle->setFont(titleFont);
    titleRow->addWidget(labelTitle);
    titleRow->addStretch(1);
    btnMin = FrameParts::titleButton(titleWidget, "btnMin", 0xE62A);
    btnClose = FrameParts::titleButton(titleWidget, "btnClose", 0xE62C);
    titleRow->addWidget(btnMin);
    titleRow->addWidget(btnClose);
    column->addWidget(titleWidget);

    tabWidget = new QWidget(backWidget);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    tabWidget->setFixedHeight(35);
    // Without a border rule the platform style paints a sunken panel behind a checked tab.
    tabWidget->setStyleSheet(QStringLiteral("QPushButton{border:none;}"));
    auto* tabRow = new QHBoxLayout(tabWidget);
    tabRow->setContentsMargins(20, 0, 0, 0);
    tabRow->setSpacing(10);
    btnTheme = tabButton(tabWidget, "btnTheme");
    btnBubble = tabButton(tabWidget, "btnBubble");
    tabRow->addWidget(btnTheme);
    tabRow->addWidget(btnBubble);
    tabRow->addStretch(1);
    column->addWidget(tabWidget);

    stackedWidget = new QStackedWidget(backWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    auto* themePage = new QWidget(stackedWidget);
    themePage->setObjectName(QStringLiteral("themePage"));
    auto* themeColumn = new QVBoxLayout(themePage);
    themeColumn->setContentsMargins(30, 10, 2, 12);
    themeView = new SkinSelectTableView(themePage);
    themeView->setObjectName(QStringLiteral("themeView"));
    themeColumn->addWidget(themeView);
    // The order of adding fixes the page numbers the tab slots rely on: theme is 0, bubble is 1.
    stackedWidget->addWidget(themePage);

    auto* bubblePage = new QWidget(stackedWidget);
    bubblePage->setObjectName(QStringLiteral("bubblePage"));
    auto* bubbleColumn = new QVBoxLayout(bubblePage);
    bubbleColumn->setContentsMargins(30, 10, 2, 0);
    bubbleView = new SkinBubbleTableView(bubblePage);
    bubbleView->setObjectName(QStringLiteral("bubbleView"));
    labelBubbleTip = new QLabel(bubblePage);
    labelBubbleTip->setObjectName(QStringLiteral("labelBubbleTip"));
    labelBubbleTip->setFixedHeight(30);
    labelBubbleTip->setStyleSheet(QStringLiteral(
        "QLabel{background-color:#e5e5e5; color:#777777; font:Microsoft Yahei 14px;padding-left:10px;}"));
    bubbleColumn->addWidget(bubbleView);
    bubbleColumn->addWidget(labelBubbleTip);
    stackedWidget->addWidget(bubblePage);
    // The stretch gives the stack all height left over. Before scaling that is 492 - 20 for the
    // margins - 35 for the title - 35 for the tabs = 402 pixels.
    column->addWidget(stackedWidget, 1);
}

// Every translated text is set here, so the constructor and a language change share one path. A
// new label needs its line here, or it keeps the old language.
void CSkinChangeWidget::retranslate()
{
    setWindowTitle(tr("changeskin"));
    labelTitle->setText(tr("changeskin"));
    btnMin->setToolTip(tr("min"));
    btnClose->setToolTip(tr("close"));
    btnTheme->setText(tr("skinSet"));
    btnTheme->setToolTip(tr("skinSet"));
    btnBubble->setText(tr("bubbleSet"));
    btnBubble->setToolTip(tr("bubbleSet"));
    labelBubbleTip->setText(tr("bubbletip"));
}

void CSkinChangeWidget::applyTabStyle(const SysUIData& skin)
{
    // %1 colours the unchecked tab and %2 the checked one. Both states sit in one sheet, so
    // switching tabs needs no restyling, only a new checked state.
    m_tabStyle = QStringLiteral("QPushButton:!checked{text-align: center;color: %1;background:transparent;}"
                                "QPushButton:checked{text-align: center;color: %2;background: transparent;}")
                     .arg(skin.getSecondaryTextColor(), skin.getAccentTextColor());
    btnTheme->setStyleSheet(m_tabStyle);
    btnBubble->setStyleSheet(m_tabStyle);
}

void CSkinChangeWidget::slot_close()
{
    close();
}

void CSkinChangeWidget::slot_MinWidget()
{
    showMinimized();
}

void CSkinChangeWidget::slot_ThemeWidgetShow()
{
    // A click has already toggled the button, so clicking the active tab would leave it unchecked;
    // setting both states explicitly puts that right.
    btnTheme->setChecked(true);
    btnBubble->setChecked(false);
    stackedWidget->setCurrentIndex(0);
}

void CSkinChangeWidget::slot_BubbleWidgetShow()
{
    btnTheme->setChecked(false);
    btnBubble->setChecked(true);
    stackedWidget->setCurrentIndex(1);
}

void CSkinChangeWidget::slot_skinChange(SysUIData skin)
{
    // Only colours change, so the page in front and the checked tab stay as they are.
    applyTabStyle(skin);
    update();
}

void CSkinChangeWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

void CSkinChangeWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    update();
}

QRect CSkinChangeWidget::dragArea() const
{
    // Computed at each call from the current sizes, so it follows scaling. Unscaled, the title row
    // is 638 - 20 = 618 wide and the two rows are 35 high each, giving a 618 x 70 area that starts
    // at x = 12. It must not be null, which would make the whole window draggable.
    return QRect(12, 0, titleWidget->width(), titleWidget->height() + tabWidget->height());
}
