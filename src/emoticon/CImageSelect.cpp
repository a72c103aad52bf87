/*
 * Builds and runs the emoticon picker: a bottom bar of set tabs, a stack of pages holding picture
 * tables, and a paged row of the user's own groups. Tab clicks, except on btnDefine, land in
 * slot_groupBtnClicked, which moves currentSetButton and currentGroup and opens the page; later
 * slots compare their answers with that group. Changes to groups and pictures are handed to
 * CEmoticonManager, whose signals come back to slots here that adjust the tables. A chosen picture
 * leaves through slot_selectEmoticon for the chat in jid. The form must be laid out before group
 * tabs are built, since they are measured against it.
 */
#include "emoticon/CImageSelect.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureFile.h"
#include "constants/StyleConstants.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/CPushBttonWithMenu.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/PictureLabelBinder.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CImageTable.h"
#include "emoticon/CloudEmoticonManagerWidget.h"
#include "emoticon/DeleteEmoGroupWidget.h"
#include "emoticon/EmojiPlatform.h"
#include "emoticon/EmoticonGroupName.h"
#include "emoticon/EmoticonModal.h"
#include "emoticon/LoadEmotionThread.h"
#include "http/CHttpSubmitLog.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <json/json.h>

namespace {

// Filled by the first instance() call and reset by the destructor, so a call after the picker was
// deleted builds a new one instead of returning a dangling pointer.
CImageSelect* s_instance = nullptr;

// Both limits count pictures, not table rows: with the six columns of defineTable one step of 24
// is four rows, and the 96 kept at most are sixteen.
constexpr int kWindowStep = 24;
constexpr int kWindowRows = 96;
// Counts the user's own groups only, the default group comes on top. Nothing below refuses an
// eleventh group by itself; the limit is kept by disabling the menu entries that add one.
constexpr int kMaxUserGroups = 10;

// The values are positions in stackedWidget and follow the order of the addPage calls in
// setupForm. Position 2 belongs to emptyPage, which has no name here. A page inserted or moved
// there shifts every later number, so both places have to change together.
enum Page {
    DefaultPage = 0,
    DefinePage = 1,
    ClassicPage = 3,
    TarnPage = 4,
    TnArrivePage = 5,
    TvEmojiPage = 6,
    CloudPage = 7,
    PromotionPage = 8,
    PacketPage = 9
};

// Starts with a slash because startMovie appends it to the application's directory; the picture
// path below is handed on as a relative path and has none.
const char* const kLoadingMovie = "/Resources/images/SearchFriend/kvim_Loading.gif";
const char* const kPacketDefault = "Resources/images/icon/promotiondefault.png";
// The label over a set-bar button that shows a picture from outside.
const char* const kOutsidePicture = "outsidePicture";
// The picture button's look without a border image: the picture is the label's.
const QString kPlainImageButton = QStringLiteral(
    "QPushButton{background-color:#ffffff;}"
    "QPushButton::checked{background-color:#f3f3f3;}");

void trace(const QString& text)
{
    CLogManger::instance()->writeLog(2, QStringLiteral("Emoticon\\imageselect"), text);
}

// The codes used here lie in Unicode's private use area, so they show a symbol only in a widget
// whose font is the icon font. The two tabs with a selected look switch between a pair such as
// 0xE685 and 0xF685.
QString glyph(ushort code)
{
    return QString(QChar(code));
}

// A positive width pins the table to exactly that width; 0 gives it only a minimum size and lets
// the layout stretch it. The cursor is set on the viewport because that is the widget under the
// mouse in an item view.
CImageTable* makeTable(QWidget* page, QBoxLayout* layout, const char* name, int width)
{
    auto* table = new CImageTable(page);
    table->setObjectName(QLatin1String(name));
    table->viewport()->setCursor(Qt::PointingHandCursor);
    table->setFrameShape(QFrame::NoFrame);
    table->setFrameShadow(QFrame::Plain);
    if (width > 0) {
        table->setMinimumWidth(width);
        table->setMaximumWidth(width);
    } else {
        table->setMinimumSize(429, 254);
    }
    layout->addWidget(table);
    return table;
}

// The page is created without a parent since addWidget makes the stack its owner. Its index is
// simply the number of pages added before it, which the numeric setCurrentIndex calls rely on.
QWidget* addPage(QStackedWidget* stack, const char* name)
{
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(name));
    stack->addWidget(page);
    return page;
}

// Handing the owner to the constructor installs the layout on that widget at once. A widget holds
// one layout only, so this may be called once per owner.
template <typename Layout>
Layout* layoutOf(QWidget* owner, const char* name, int left = 0, int top = 0, int right = 0, int bottom = 0)
{
    auto* layout = new Layout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    return layout;
}

// NoFocus keeps a click on a tab from taking the keyboard focus to the button.
CPushBttonWithMenu* setButton(QWidget* parent, QBoxLayout* layout, const char* name, int w, int h)
{
    auto* button = new CPushBttonWithMenu(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(w, h);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(button);
    return button;
}

CIconButtonEx* iconButton(QWidget* parent, QBoxLayout* layout, const char* name, int w, int h)
{
    auto* button = new CIconButtonEx(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(w, h);
    layout->addWidget(button);
    return button;
}

// Makes the two-page stack shared by the cloud and the promotion page: index 0 has the animation
// label and the tip under it, index 1 is left empty for the table. The labels go back through the
// label and tip pointers, which are written without a check and so must not be null. The caller
// then fills index 1 with the help of showLayout.
QStackedWidget* loadingStack(QWidget* page, QBoxLayout* pageLayout, const char* stackName, const char* loadName,
                             const char* labelName, const char* tipName, QLabel** label, QLabel** tip,
                             const char* showName)
{
    auto* stack = new QStackedWidget(page);
    stack->setObjectName(QLatin1String(stackName));
    pageLayout->addWidget(stack);
    QWidget* load = addPage(stack, loadName);
    auto* loadLayout = layoutOf<QVBoxLayout>(load, "loadLayout", 0, 50, 0, 20);
    auto* row = new QWidget(load);
    row->setFixedHeight(80);
    auto* rowLayout = layoutOf<QHBoxLayout>(row, "rowLayout");
    rowLayout->addStretch();
    *label = new QLabel(row);
    (*label)->setObjectName(QLatin1String(labelName));
    (*label)->setFixedSize(60, 60);
    rowLayout->addWidget(*label);
    rowLayout->addStretch();
    loadLayout->addWidget(row);
    *tip = new QLabel(load);
    (*tip)->setObjectName(QLatin1String(tipName));
    (*tip)->setMinimumHeight(1);
    (*tip)->setMaximumHeight(110);
    (*tip)->setAlignment(Qt::AlignCenter);
    loadLayout->addWidget(*tip);
    addPage(stack, showName);
    return stack;
}

QBoxLayout* showLayout(QStackedWidget* stack)
{
    return layoutOf<QHBoxLayout>(stack->widget(1), "showLayout", 10, 10, 1, 0);
}

} // namespace

CImageSelect* CImageSelect::instance()
{
    if (!s_instance)
        s_instance = new CImageSelect;
    return s_instance;
}

// Translates in the QObject context, not in this class's own. The tables get their group names
// from here and slot_selectEmoticon compares against the same function, so switching one side to
// plain tr() could make equal groups look different.
QString CImageSelect::builtIn(const char* key)
{
    return QObject::tr(key);
}

// The order of the steps matters. setupForm creates the widgets that applySkin styles and scales,
// the menu actions must exist before disableEmoticonActions touches them, and initConnect needs
// both the tables and groupMenu. The group tabs come after the layout was activated because they
// are fitted into the real width of their row.
CImageSelect::CImageSelect(QWidget* parent)
    : QWidget(parent)
{
    registerEmoticonMetaTypes();
    setupForm();
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    // The picker watches itself, so that eventFilter sees its own WindowDeactivate.
    installEventFilter(this);
    applySkin();
    currentSetButton = btnDefault;
    btnDefault->setCheckable(true);
    btnDefault->setChecked(true);
    // setupForm leaves the stack on the packet page, while btnDefault was just made the chosen
    // tab; this brings the page in line with it.
    stackedWidget->setCurrentIndex(DefaultPage);

    groupMenu = new CMenuEx(this);
    addGroupAction = new QAction(tr("addDiscussion"), this);
    addEmoticonAction = new QAction(tr("addemotion"), this);
    importAction = new QAction(tr("inportExpressPacket"), this);
    exportAction = new QAction(tr("exportExpressPacket"), this);
    groupMenu->addAction(addGroupAction);
    groupMenu->addAction(addEmoticonAction);
    groupMenu->addAction(importAction);
    groupMenu->addAction(exportAction);
    disableEmoticonActions();

    struct TableSetup
    {
        CImageTable* table;
        const char* key;
        int columns;
    };
    for (const TableSetup& t : {TableSetup{defaultTable, "pellowemotion", 8}, TableSetup{defineTable, "default", 6},
                                TableSetup{classicTable, "dragonballemotion", 4},
                                TableSetup{tarnTable, "mowtremotion", 4},
                                TableSetup{tavikEmojiTable, "tvemojiemotion", 8},
                                TableSetup{cloudImageTable, "cloudImg", 6},
                                TableSetup{promotionImageTable, "prompImg", 4}}) {
        t.table->setGroupName(builtIn(t.key));
        t.table->setColumnCount(t.columns);
    }
    // The casts give the list one element type, as the buttons are of two classes. The two arrow
    // buttons come back through updateEmotionMenuArrows once the bar is too long for the window.
    for (QWidget* hidden : {static_cast<QWidget*>(btnTarn), static_cast<QWidget*>(btnTnArrive),
                            static_cast<QWidget*>(btnMwtr), static_cast<QWidget*>(btnClassic),
                            static_cast<QWidget*>(btnPrevious), static_cast<QWidget*>(btnNext)})
        hidden->hide();

    initConnect();
    setDefaultEmoticonData();
    // The bars are built against the room they have: lay the form out first.
    layout()->activate();
    initGroupButtons();

    loadBtn->setText(tr("emoLoadWait"));
    loadBtn->hide();
    retryButton->setText(tr("retry"));

    // Each deactivation starts it anew with 100 ms in eventFilter, and it fires once per start.
    autoHideTimer.setSingleShot(true);
    // The store keeps this pointer until the destructor passes null. It is registered as the last
    // step, when the pages and tables behind the view already exist.
    CEmoticonManager::instance()->setCloudView(this);
}

// The store is told first, so it does not go on holding a pointer to a dying view. The comparison
// matters for a picker that was constructed directly: its end must not wipe the pointer to the
// shared one.
CImageSelect::~CImageSelect()
{
    CEmoticonManager::instance()->setCloudView(nullptr);
    if (s_instance == this)
        s_instance = nullptr;
}

// Creates the whole widget tree in unscaled sizes; applySkin afterwards scales it in one pass. The
// pages must be added in the order of the Page values, and the inner stacks have fixed meanings
// for their indexes too, noted where they are made.
void CImageSelect::setupForm()
{
    setObjectName(QStringLiteral("CImageSelect"));
    setFixedSize(445, 306);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    setFocusPolicy(Qt::NoFocus);
    auto* outer = layoutOf<QVBoxLayout>(this, "horizontalLayout_8");

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    // The window is 306 high and the bottom bar takes 40 of it, which leaves 266 for the pages.
    widget->setFixedHeight(306 - 40);
    auto* frameLayout = layoutOf<QVBoxLayout>(widget, "verticalLayout_3", 1, 1, 1, 1);
    stackedWidget = new QStackedWidget(widget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setStyleSheet(QStringLiteral("background-color: rgba(255, 255, 255, 0);"));
    frameLayout->addWidget(stackedWidget);
    outer->addWidget(widget);

    QWidget* page = addPage(stackedWidget, "defaultEmoticonPage");
    defaultTable = makeTable(page, layoutOf<QVBoxLayout>(page, "verticalLayout_16", 12, 10, 1, 0), "defaultTable", 427);

    page = addPage(stackedWidget, "defineEmoticonPage");
    auto* defineLayout = layoutOf<QVBoxLayout>(page, "verticalLayout_17", 10, 3, 1, 0);
    defineLayout->setSpacing(5);
    auto* bar = new QWidget(page);
    bar->setObjectName(QStringLiteral("bottomRightWidget"));
    bar->setFixedHeight(30);
    auto* barLayout = layoutOf<QHBoxLayout>(bar, "bottomRightLayout");
    barLayout->setSpacing(6);
    pageUpBtn = iconButton(bar, barLayout, "pageUpBtn", 26, 26);
    groupWrapWidget = new QWidget(bar);
    groupWrapWidget->setObjectName(QStringLiteral("groupWrapWidget"));
    groupWrapWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // This width is the room the group tabs are fitted into. showEmoGroupButtons,
    // slot_pageUpBtnClicked and startIndexFor all take it less 2, so 328 before scaling.
    groupWrapWidget->setFixedWidth(330);
    auto* wrapLayout = layoutOf<QHBoxLayout>(groupWrapWidget, "groupWrapLayout");
    groupWidget = new QWidget(groupWrapWidget);
    groupWidget->setObjectName(QStringLiteral("groupWidget"));
    groupWidgetLayout = layoutOf<QHBoxLayout>(groupWidget, "groupWidgetLayout");
    groupWidgetLayout->setSpacing(10);
    wrapLayout->addWidget(groupWidget);
    wrapLayout->addStretch();
    barLayout->addWidget(groupWrapWidget);
    barLayout->addStretch();
    pageDownBtn = iconButton(bar, barLayout, "pageDownBtn", 26, 26);
    Set_Emo = iconButton(bar, barLayout, "Set_Emo", 26, 26);
    defineLayout->addWidget(bar);
    selfDefineStackWidget = new QStackedWidget(page);
    selfDefineStackWidget->setObjectName(QStringLiteral("selfDefineStackWidget"));
    defineLayout->addWidget(selfDefineStackWidget);
    QWidget* sub = addPage(selfDefineStackWidget, "page");
    defineTable = makeTable(sub, layoutOf<QVBoxLayout>(sub, "verticalLayout_9"), "defineTable", 429);
    defineTable->setAlternatingRowColors(true);
    // Index 1 of this stack serves two cases: addButton shows for a group without pictures, and
    // loadBtn takes its place while the user's groups are still being read. Several slots test for
    // index 1 to learn that there is nothing to export.
    sub = addPage(selfDefineStackWidget, "errorPage");
    auto* emptyLayout = layoutOf<QVBoxLayout>(sub, "verticalLayout_8");
    emptyLayout->addStretch();
    auto* emptyRow = new QHBoxLayout;
    emptyRow->addStretch();
    addButton = new CPushButtonIconEx(sub);
    addButton->setObjectName(QStringLiteral("addButton"));
    addButton->setFixedSize(160, 30);
    addButton->setCursor(Qt::PointingHandCursor);
    emptyRow->addWidget(addButton);
    loadBtn = new QLabel(sub);
    loadBtn->setObjectName(QStringLiteral("loadBtn"));
    emptyRow->addWidget(loadBtn);
    emptyRow->addStretch();
    emptyLayout->addLayout(emptyRow);
    emptyLayout->addStretch();

    // Nothing in this code opens this page by a Page value, yet it holds position 2: without it
    // the classic page would move from 3 to 2 and every page after it would be off by one.
    page = addPage(stackedWidget, "emptyPage");
    page->setStyleSheet(QStringLiteral("QWidget#page\n{\nbackground-color:rgb(255, 255, 255);\n}"));
    page = addPage(stackedWidget, "classicEmoticonPage");
    classicTable = makeTable(page, layoutOf<QVBoxLayout>(page, "classicPageLayout", 10, 10, 1, 0), "classicTable", 429);
    page = addPage(stackedWidget, "tarnEmoticonPage");
    tarnTable = makeTable(page, layoutOf<QVBoxLayout>(page, "verticalLayout_4", 10, 10, 1, 0), "tarnTable", 429);
    page = addPage(stackedWidget, "tnArriveEmoPage");
    tnArriveTable = makeTable(page, layoutOf<QVBoxLayout>(page, "verticalLayout_6", 10, 10, 1, 0), "tnArriveTable", 429);
    page = addPage(stackedWidget, "tavikEmojiPage");
    tavikEmojiTable =
        makeTable(page, layoutOf<QVBoxLayout>(page, "verticalLayout_7", 19, 10, 1, 0), "tavikEmojiTable", 420);

    page = addPage(stackedWidget, "cloudEmotionPage");
    cloudstackedWidget = loadingStack(page, layoutOf<QHBoxLayout>(page, "horizontalLayout_2"), "cloudstackedWidget",
                                      "synchroPage", "Loadlabel", "loadTipLab", &Loadlabel, &loadTipLab, "showPage");
    cloudImageTable = makeTable(cloudstackedWidget->widget(1), showLayout(cloudstackedWidget), "cloudImageTable", 0);

    page = addPage(stackedWidget, "promotionPage");
    promotionStackedWidget =
        loadingStack(page, layoutOf<QVBoxLayout>(page, "verticalLayout_11"), "promotionStackedWidget",
                     "promotionLoadPage", "promotionLoadlabel", "promotionLoadTipLab", &promotionLoadlabel,
                     &promotionLoadTipLab, "promotionShowPage");
    promotionImageTable =
        makeTable(promotionStackedWidget->widget(1), showLayout(promotionStackedWidget), "promotionImageTable", 0);

    page = addPage(stackedWidget, "customAddedEmotionPage");
    // Index 0 is the cover with progress or retry, index 1 the table of a downloaded packet.
    customAddedEmotionStackedWidget = new QStackedWidget(page);
    customAddedEmotionStackedWidget->setObjectName(QStringLiteral("customAddedEmotionStackedWidget"));
    layoutOf<QVBoxLayout>(page, "verticalLayout_13")->addWidget(customAddedEmotionStackedWidget);
    sub = addPage(customAddedEmotionStackedWidget, "downloading");
    auto* downLayout = layoutOf<QVBoxLayout>(sub, "verticalLayout_12");
    downLayout->addStretch();
    auto* box = new QWidget(sub);
    box->setObjectName(QStringLiteral("widget_5"));
    box->setFixedSize(115, 115);
    auto* boxLayout = layoutOf<QVBoxLayout>(box, "verticalLayout_14");
    packCover = new QLabel(box);
    packCover->setObjectName(QStringLiteral("packCover"));
    packCover->setFixedSize(60, 60);
    boxLayout->addWidget(packCover, 0, Qt::AlignHCenter);
    infoLabel = new QLabel(box);
    infoLabel->setObjectName(QStringLiteral("infoLabel"));
    infoLabel->setFixedHeight(20);
    infoLabel->setAlignment(Qt::AlignCenter);
    boxLayout->addWidget(infoLabel);
    // Index 0 shows the progress bar, index 1 the retry button.
    stackedWidget_8 = new QStackedWidget(box);
    stackedWidget_8->setObjectName(QStringLiteral("stackedWidget_8"));
    stackedWidget_8->setFixedHeight(26);
    boxLayout->addWidget(stackedWidget_8);
    QWidget* progressPage = addPage(stackedWidget_8, "progressWidget");
    progressBar = new QProgressBar(progressPage);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedHeight(8);
    progressBar->setValue(0);
    progressBar->setFormat(QString());
    layoutOf<QHBoxLayout>(progressPage, "horizontalLayout_14")->addWidget(progressBar);
    QWidget* buttonPage = addPage(stackedWidget_8, "buttonWidget");
    retryButton = new QPushButton(buttonPage);
    retryButton->setObjectName(QStringLiteral("retryButton"));
    retryButton->setFixedSize(48, 24);
    retryButton->setCursor(Qt::PointingHandCursor);
    layoutOf<QHBoxLayout>(buttonPage, "horizontalLayout_15")->addWidget(retryButton, 0, Qt::AlignHCenter);
    auto* centre = new QHBoxLayout;
    centre->addStretch();
    centre->addWidget(box);
    centre->addStretch();
    downLayout->addLayout(centre);
    downLayout->addStretch();
    sub = addPage(customAddedEmotionStackedWidget, "showAddedPackage");
    addedEmotionPackageTable =
        makeTable(sub, layoutOf<QHBoxLayout>(sub, "horizontalLayout_11", 10, 10, 1, 0), "addedEmotionPackageTable", 0);

    bottomWidget = new QWidget(this);
    bottomWidget->setObjectName(QStringLiteral("bottomWidget"));
    bottomWidget->setFixedHeight(40);
    bottomWidget->setStyleSheet(QStringLiteral("background-color: rgb(255, 255, 255);"));
    auto* bottomLayout = layoutOf<QHBoxLayout>(bottomWidget, "horizontalLayout_12");
    btnPrevious = iconButton(bottomWidget, bottomLayout, "btnPrevious", 20, 40);
    scrollArea = new QScrollArea(bottomWidget);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    auto* contents = new QWidget;
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* contentsLayout = layoutOf<QHBoxLayout>(contents, "horizontalLayout_9");
    contentsLayout->setSpacing(6);
    // Fixed tabs and packet tabs get a row each. Packet tabs can then be removed and appended
    // again without disturbing the fixed ones, and they stay behind them.
    emotionMenuLayout = new QHBoxLayout;
    emotionMenuLayout->setSpacing(6);
    emotionPackageMenuLayout = new QHBoxLayout;
    emotionPackageMenuLayout->setSpacing(6);
    contentsLayout->addLayout(emotionMenuLayout);
    contentsLayout->addLayout(emotionPackageMenuLayout);
    contentsLayout->addStretch();
    btnDefault = setButton(contents, emotionMenuLayout, "btnDefault", 40, 40);
    btnTvEmoji = setButton(contents, emotionMenuLayout, "btnTvEmoji", 40, 40);
    btnClassic = setButton(contents, emotionMenuLayout, "btnClassic", 40, 40);
    btnMwtr = setButton(contents, emotionMenuLayout, "btnMwtr", 40, 40);
    btnPromotion = setButton(contents, emotionMenuLayout, "btnPromotion", 40, 40);
    btnTnArrive = setButton(contents, emotionMenuLayout, "btnTnArrive", 70, 30);
    btnDefine = setButton(contents, emotionMenuLayout, "btnDefine", 40, 40);
    btnCloud = setButton(contents, emotionMenuLayout, "btnCloud", 40, 40);
    btnTarn = setButton(contents, emotionMenuLayout, "btnTarn", 42, 30);
    btnPromotion->setCheckable(true);
    btnDefine->setCheckable(true);
    // This tab is switched on and off by hand. It stays checked while a group tab on its page is
    // currentSetButton, so two buttons are checked at the same time.
    btnDefine->setAutoExclusive(false);
    btnCloud->setCheckable(true);
    scrollArea->setWidget(contents);
    bottomLayout->addWidget(scrollArea);
    btnNext = iconButton(bottomWidget, bottomLayout, "btnNext", 20, 40);
    outer->addWidget(bottomWidget);

    loadTipLab->setText(QStringLiteral("正在同步中，请稍等..."));
    promotionLoadTipLab->setText(QStringLiteral("正在获取大促表情，请稍等..."));
    stackedWidget->setCurrentIndex(PacketPage);
}

// Runs once, from the constructor. Styles and icon texts are set first and then scaled together;
// buttons created later, such as addPacketButton, the packet tabs and the group tabs, are outside
// this pass and scale their own sizes.
void CImageSelect::applySkin()
{
    const QString highlight = CommonFun::getSysUIData().getAccentTextColor();
    styleImageButton(btnTvEmoji, QStringLiteral("Resources/images/icon/01emoji.png"));
    styleImageButton(btnDefault, QStringLiteral("Resources/images/icon/05baozi.png"));
    styleImageButton(btnClassic, QStringLiteral("Resources/images/icon/04dragon.png"));
    styleImageButton(btnMwtr, QStringLiteral("Resources/images/icon/03mwtr.png"));
    styleImageButton(btnPromotion, QLatin1String(kPacketDefault));
    // Stays hidden until showPicker finds a promotion enabled and calls showPromotionButton.
    btnPromotion->hide();
    btnDefine->setStyleSheet(QSS_PICKER_SET_TAB.arg(highlight));
    btnCloud->setStyleSheet(QSS_PICKER_SET_TAB.arg(highlight));
    loadTipLab->setStyleSheet(QSS_PICKER_LABEL);
    infoLabel->setStyleSheet(QSS_PICKER_LABEL);
    retryButton->setStyleSheet(QSS_PICKER_LINK_BUTTON);
    widget->setStyleSheet(QSS_PICKER_FRAME);
    Set_Emo->setIconText(glyph(0xE605), 16, 0);
    pageUpBtn->setIconText(glyph(0xE719), 16, 0);
    btnPrevious->setIconText(glyph(0xE719), 16, 0);
    pageDownBtn->setIconText(glyph(0xE71A), 16, 0);
    btnNext->setIconText(glyph(0xE71A), 16, 0);
    addButton->setIconAndText(glyph(0xE609), tr("clickSaveFirstExpress"), 0);
    DpiScale::scaleWidget(this);
    // The set bar sits behind the scroll area's unnamed viewport, which the pass above skips.
    DpiScale::scaleWidget(scrollArea->widget());
    // The gap of 6 is also part of the width sum in updateEmotionMenuArrows; changing it in one
    // place only makes the arrows appear at the wrong moment.
    for (QHBoxLayout* row : {emotionMenuLayout, emotionPackageMenuLayout})
        row->setSpacing(DpiScale::scaleValue(6));
    // The pixel size is already a scaled value, so the font is set after the scaling pass and not
    // before it.
    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(DpiScale::scaleValue(20));
    btnDefine->setFont(iconFont);
    btnCloud->setFont(iconFont);
    setGlyph(btnDefine, 0xE685);
    setGlyph(btnCloud, 0xE630);
}

// The path goes straight into the style sheet text, so this is used for the program's own resource
// pictures; files from elsewhere go through showOutsidePicture. A label left by that method is
// emptied and hidden first, as it would otherwise cover the new look.
void CImageSelect::styleImageButton(QAbstractButton* button, const QString& path)
{
    if (auto* picture = button->findChild<QLabel*>(QLatin1String(kOutsidePicture), Qt::FindDirectChildrenOnly)) {
        PictureLabelBinder::of(picture)->show(QString(), QString(), PictureFile::Stretch);
        picture->hide();
    }
    button->setStyleSheet(QSS_PICKER_IMAGE_BUTTON.arg(path));
}

// Draws the picture on a label lying over the button, so the file's path is never part of a style
// sheet. The label and its layout are made on the first call and reused later, since the button
// can hold only one layout. kPacketDefault is passed along as the substitute picture.
void CImageSelect::showOutsidePicture(QAbstractButton* button, const QString& path)
{
    auto* picture = button->findChild<QLabel*>(QLatin1String(kOutsidePicture), Qt::FindDirectChildrenOnly);
    if (!picture) {
        picture = new QLabel(button);
        picture->setObjectName(QLatin1String(kOutsidePicture));
        // Without this the label would catch the clicks meant for the button under it.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Stretched over the button as the style sheet's border image would be.
        picture->setScaledContents(true);
        auto* fill = new QHBoxLayout(button);
        fill->setContentsMargins(0, 0, 0, 0);
        fill->addWidget(picture);
    }
    button->setStyleSheet(kPlainImageButton);
    // The new layout places the label only when it next runs, so the label gets the button's size
    // right away, before a picture is asked for.
    picture->setGeometry(button->rect());
    picture->show();
    PictureLabelBinder::of(picture)->show(path, QLatin1String(kPacketDefault), PictureFile::Stretch);
}

// Asks isHidden and not isVisible: a label in a closed picker is not visible, but it still carries
// the picture. Only the explicit hide in styleImageButton counts as having none. A null button
// gives an empty path.
QString CImageSelect::outsidePictureOf(QAbstractButton* button)
{
    auto* picture =
        button ? button->findChild<QLabel*>(QLatin1String(kOutsidePicture), Qt::FindDirectChildrenOnly) : nullptr;
    return picture && !picture->isHidden() ? PictureLabelBinder::of(picture)->path() : QString();
}

QString CImageSelect::pictureFileFilter()
{
    return tr("imageFile") + QStringLiteral("(*.png *.jpg *.jpeg *.gif *.bmp *.ico)");
}

void CImageSelect::setGlyph(QPushButton* button, ushort code)
{
    button->setText(glyph(code));
}

// Meant to run once, because connecting again would make each slot run twice per signal. The
// connections written with SIGNAL and SLOT are matched by name at run time, so renaming one of
// those slots breaks them without a compile error.
void CImageSelect::initConnect()
{
    for (CImageTable* table : {defaultTable, defineTable, classicTable, tarnTable, tnArriveTable, tavikEmojiTable,
                               cloudImageTable, promotionImageTable, addedEmotionPackageTable})
        connect(table, &CImageTable::signal_selectEmoticon, this, &CImageSelect::slot_selectEmoticon);
    CEmoticonManager* store = CEmoticonManager::instance();
    connect(addButton, &CPushButtonIconEx::clicked, this, &CImageSelect::AddEmotion);
    connect(store, &CEmoticonManager::signal_delemo, this, &CImageSelect::slot_delemo);
    connect(store, &CEmoticonManager::signal_delAllEmo, this, &CImageSelect::slot_delAllEmotion);
    connect(store, &CEmoticonManager::signal_addemo, this, &CImageSelect::slot_AddEmot);
    connect(groupMenu, &QMenu::triggered, this, &CImageSelect::menu_clicked);
    connect(Set_Emo, SIGNAL(clicked()), this, SLOT(im_export_menu()));
    connect(defineTable->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CImageSelect::slot_tableViewValueChang);
    connect(store, &CEmoticonManager::signal_AddEmoTips, this, &CImageSelect::slot_AddEmoTips);
    connect(pageUpBtn, SIGNAL(clicked()), this, SLOT(slot_pageUpBtnClicked()));
    connect(pageDownBtn, SIGNAL(clicked()), this, SLOT(slot_pageDownBtnClicked()));
    connect(store, &CEmoticonManager::signal_addEmoticonFinished, this, &CImageSelect::slot_addEmoticonFinished);
    connect(defineTable, &CImageTable::signal_deleteAllEmotion, this, &CImageSelect::slot_deleteAllEmotion);
    connect(defineTable, &CImageTable::signal_deleteSigleEmo, this, &CImageSelect::slot_deleteSigleEmo);
    connect(store, &CEmoticonManager::signal_delEmoGroupFinished, this, &CImageSelect::slot_delEmoGroupFinish);
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &CImageSelect::slot_skinChange);
    EmojiPlatformInterface* packets = EmojiPlatform::instance();
    connect(packets, &EmojiPlatformInterface::signal_GetSelfEmojiPacket, this,
            &CImageSelect::slot_GetSelfEmojiPacket);
    connect(packets, &EmojiPlatformInterface::signal_downloadPackageProgress, this,
            &CImageSelect::slot_downloadPackageProgress);
    connect(packets, &EmojiPlatformInterface::signal_downloadPackageFinish, this,
            &CImageSelect::slot_downloadPackageFinish);
    connect(retryButton, &QPushButton::clicked, this, &CImageSelect::slot_RetryDownloadEmotionPackage);
    connect(&autoHideTimer, &QTimer::timeout, this, &CImageSelect::slot_AutoHide);
    connect(btnDefine, &QPushButton::clicked, this, &CImageSelect::slot_selfDefineEmo);
    connect(store, &CEmoticonManager::signal_moveToFirst, this, &CImageSelect::slot_moveToFirst);
    connect(store, &CEmoticonManager::signal_getCloudEmotionListFinished, this,
            &CImageSelect::slot_getCloudEmotionListFinished);
    connect(store, &CEmoticonManager::signal_addCloudEmotionFinished, this,
            &CImageSelect::slot_addCloudEmotionFinished);
    connect(store, &CEmoticonManager::signal_upadteImagePath, this, &CImageSelect::slot_upadteImagePath);
    connect(store, &CEmoticonManager::signal_deleteCloudEmotionFinished, this,
            &CImageSelect::slot_deleteCloudEmotionFinished);
    connect(store, &CEmoticonManager::signal_moveCloudEmotionFinished, this,
            &CImageSelect::slot_moveCloudEmotionFinished);
    connect(store, &CEmoticonManager::signal_PromEmoLoadedFinish, this, &CImageSelect::slot_PromEmoLoadedFinish);
    connect(store, &CEmoticonManager::signal_isCloudTableMenuEnable, this,
            &CImageSelect::slot_isCloudTableMenuEnable);
    connect(scrollArea->horizontalScrollBar(), &QScrollBar::valueChanged, this,
            &CImageSelect::slot_emotionScrollChange);
    connect(btnPrevious, SIGNAL(clicked()), this, SLOT(slot_emotionMenuPrevious()));
    connect(btnNext, SIGNAL(clicked()), this, SLOT(slot_emotionMenuNext()));
}

// Reads the groups from the store and builds the tabs for the first time. The caption of the
// default group is remembered, since it is the key under which changeEvent finds that tab after
// the language has changed.
void CImageSelect::initGroupButtons()
{
    defaultCaption = QObject::tr("default");
    fixedGroups = QStringList{defaultCaption};
    userGroups = CEmoticonManager::instance()->userGroups();
    rebuildAllGroups();
    addPacketButton = new CPushBttonWithMenu;
    addPacketButton->setFixedSize(DpiScale::scaleSize(QSize(40, 40)));
    addPacketButton->setCursor(Qt::PointingHandCursor);
    styleImageButton(addPacketButton, QStringLiteral("Resources/images/Emotion/addImage.png"));
    emotionMenuLayout->insertWidget(0, addPacketButton);
    // These are the tabs of the bottom bar; their number decides in updateEmotionMenuArrows
    // whether the arrows are needed. initEmojiPacketButtons appends the packet tabs and takes them
    // out again.
    setBarButtons = {addPacketButton, btnDefault, btnTvEmoji, btnCloud, btnPromotion, btnDefine};
    for (QAbstractButton* button : setBarButtons) {
        // btnDefine has its own slot, slot_selfDefineEmo, connected in initConnect. Connecting it
        // here as well would run the general tab handling for it too.
        if (button == btnDefine)
            continue;
        static_cast<CPushBttonWithMenu*>(button)->setMenuFlag(false);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, &CImageSelect::slot_groupBtnClicked);
    }
    showEmoGroupButtons(0, allGroups);
    updateEmotionMenuArrows();
    btnDefine->setMenuFlag(false);
}

QList<QAction*> CImageSelect::groupMenuActions() const
{
    return groupMenu->actions();
}

// ---- content ----

void CImageSelect::fillSetOnce(const QString& key, CImageTable* table, bool& loaded)
{
    // The caller's flag belongs to one set and is raised even when the list comes back empty, so a
    // set is asked for once and not on each click.
    if (loaded)
        return;
    table->setEmoticonList(CEmoticonManager::instance()->getEmoticonByGroup(key));
    loaded = true;
}

void CImageSelect::setDefaultEmoticonData()
{
    const QString key = builtIn("pellowemotion");
    defaultTable->setEmoticonList(CEmoticonManager::instance()->getEmoticonByGroup(key));
}

// Index 1 offers the button for adding a first picture, index 0 is the table.
void CImageSelect::setIndex()
{
    const bool empty = CEmoticonManager::instance()->getEmoticonByGroup(currentGroup).isEmpty();
    selfDefineStackWidget->setCurrentIndex(empty ? 1 : 0);
}

// Opens one of the user's groups with only its first pictures; slot_tableViewValueChang brings
// more as the user scrolls. For a group of 50 the table starts with 24, windowEnd is 24 and
// allLoaded is false. While the groups are still being read from disk only the name is kept and
// the waiting text shown.
void CImageSelect::showEmoticonByGroup(const QString& group)
{
    trace(QStringLiteral("entry fun CImageSelect::showEmoticonByGroup(),group=") + group);
    const auto exitLine = qScopeGuard(
        [&group] { trace(QStringLiteral("exit fun CImageSelect::showEmoticonByGroup(),group=") + group); });
    // Stored before the test below, because slot_loadedDefineEmo uses it to fill this group as
    // soon as reading has ended.
    shownCustomGroup = group;
    if (!customLoaded) {
        loadBtn->show();
        addButton->hide();
        selfDefineStackWidget->setCurrentIndex(1);
        return;
    }
    defineTable->clear();
    defineTable->scrollToTop();
    defineTable->setGroupName(group);
    const QList<GIFEMOTICON> list = CEmoticonManager::instance()->getEmoticonByGroup(group);
    // The table holds the list entries from windowStart up to, but not including, windowEnd. Each
    // slot that adds or removes items has to keep these two in step with the table.
    windowStart = 0;
    windowEnd = 0;
    if (list.isEmpty()) {
        allLoaded = true;
        selfDefineStackWidget->setCurrentIndex(1);
        return;
    }
    selfDefineStackWidget->setCurrentIndex(0);
    const int count = qMin(list.size(), kWindowStep);
    for (int n = 0; n < count; ++n)
        defineTable->addEmoticon(list.at(n), true);
    windowEnd = count;
    // A list of exactly 24 is complete here, one of 25 is not.
    allLoaded = list.size() <= kWindowStep;
}

// Slides the window over the list so the table does not grow with the group. With 130 pictures and
// 0 to 96 shown, reaching the bottom appends 24 and drops the first 24, giving 24 to 120; the next
// time the last 10 are appended and 24 dropped, giving 48 to 130.
void CImageSelect::slot_tableViewValueChang(int nValue)
{
    QScrollBar* bar = defineTable->verticalScrollBar();
    const QList<GIFEMOTICON> list = CEmoticonManager::instance()->getEmoticonByGroup(shownCustomGroup);
    if (nValue == bar->maximum() && !allLoaded) {
        // The list is read afresh on each scroll and may have shrunk since the table was filled,
        // hence the lower bound of 0.
        const int remaining = qMax(0, list.size() - windowEnd);
        const int count = qMin(remaining, kWindowStep);
        for (int n = 0; n < count; ++n)
            defineTable->addEmoticon(list.at(windowEnd + n), true);
        windowEnd += count;
        allLoaded = remaining <= kWindowStep;
        if (windowEnd - windowStart > kWindowRows) {
            defineTable->removeItems(true, kWindowStep);
            windowStart += kWindowStep;
        }
        // Moves the bar a little off its end. At the very end it could not move any further down,
        // no change of value would follow, and the next step would not be loaded. setValue runs
        // this slot again at once, with the new value.
        bar->setValue(bar->value() - DpiScale::scaleValue(20));
    } else if (nValue == 0 && windowStart > 0) {
        // Scrolling up puts the step before the window back in front. The loop runs downwards
        // because each picture is inserted at the top: from 48 it adds 47 down to 24, which leaves
        // them in list order. For a window of 48 to 130 this gives 106 pictures, so 10 are cut
        // from the end and allLoaded falls back to false.
        const int stop = qMax(windowStart - kWindowStep, 0);
        for (int n = windowStart - 1; n >= stop && n < list.size(); --n)
            defineTable->addEmoticon(list.at(n), false);
        windowStart = stop;
        const int surplus = windowEnd - windowStart - kWindowRows;
        if (surplus > 0) {
            defineTable->removeItems(false, surplus);
            windowEnd -= surplus;
            allLoaded = false;
        }
        bar->setValue(DpiScale::scaleValue(20));
    }
}

// Brings the local cloud map in line with the server's list and shows it. The server decides which
// pictures exist and what time they carry; the other fields of a known record stay. With a and b
// stored and b and c in the answer, c is added, b gets its new time if that differs, and a is
// erased. With noList the local map is shown as it is and nothing is written.
void CImageSelect::showCloudEmoticons(bool noList)
{
    CEmoticonManager* store = CEmoticonManager::instance();
    QMap<QString, GIFEMOTICON> map = store->cloudEmoticonMap();
    if (!noList) {
        QStringList ids;
        QStringList paths;
        for (const CloudEmotionData& entry : qAsConst(cloudList)) {
            ids << entry.strRequestId;
            paths << entry.strLocalPath;
            auto it = map.find(entry.strRequestId);
            if (it == map.end()) {
                GIFEMOTICON record;
                record.strImagePath = entry.strLocalPath;
                record.strTime = entry.strTime;
                record.strRequestId = entry.strRequestId;
                map.insert(entry.strRequestId, record);
            } else if (it->strTime != entry.strTime) {
                it->strTime = entry.strTime;
            }
        }
        // erase returns the following iterator, so the loop steps forward itself only for entries
        // it keeps.
        for (auto it = map.begin(); it != map.end();) {
            if (ids.contains(it.key()))
                ++it;
            else
                it = map.erase(it);
        }
        CGlobalData* context = CGlobalData::instance();
        // Only the list of paths is new at this point, so the context's present map is passed back
        // unchanged; the reconciled map follows through storeCloudEmoticonMap.
        if (context && context->getCloudEmoticonFileList() != paths)
            context->setCloudEmoticons(context->getCloudEmoticonMap(), paths);
        store->storeCloudEmoticonMap(map);
        store->saveCloudList(map.values(), cloudVersion);
        cloudVersion.clear();
    }
    cloudShown = true;
    // Deleting null is allowed, but the pointer has to be reset: showCloudEmotionPage takes a
    // non-null movie as a sign that loading is under way.
    delete cloudMovie;
    cloudMovie = nullptr;
    cloudstackedWidget->setCurrentIndex(1);
    cloudImageTable->setEmoticonList(map.values());
    cloudImageTable->sortItems(true);
    // Cleared before the store is told the page is filled, because the store then runs the changes
    // that were held back during loading.
    cloudLoading = false;
    store->cloudPageFilled();
}

// One half of a pair with slot_loadedLocalCloudEmotion: the page needs both the server's answer
// and the local list, they arrive in either order, and the second one to come calls
// showCloudEmoticons. A success with code 4 brings no list to use and is handled like a failure,
// which leaves noServerList as it was.
void CImageSelect::slot_getCloudEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                                    QString strVersion)
{
    if (bSucced && nCode != 4) {
        cloudList = dataList;
        cloudVersion = strVersion;
        noServerList = false;
    } else {
        cloudVersion.clear();
    }
    // Later answers still replace the stored list and version above, but the page is filled by the
    // first one only.
    if (serverListAnswered)
        return;
    serverListAnswered = true;
    if (localCloudLoaded)
        showCloudEmoticons(noServerList);
}

// The other half of the pair: it fills the page only if the server has answered already, and a
// second signal changes nothing.
void CImageSelect::slot_loadedLocalCloudEmotion()
{
    if (localCloudLoaded)
        return;
    localCloudLoaded = true;
    if (serverListAnswered)
        showCloudEmoticons(noServerList);
}

// Gives the user's own folder for promotion pictures, or an empty string when the data location is
// unknown or the user id yields no path below it. Callers have to test for empty before building a
// file name on it. The last part of the path is the folder's name on disk, odd spelling included.
QString CImageSelect::promotionFolder() const
{
    const QString base = CommonFun::getDataLocation();
    const QString user = CommonFun::safeChildPath(base + QStringLiteral("/designEmotion"), CommonFun::getUserId());
    if (base.isEmpty() || user.isEmpty())
        return QString();
    return QDir(user + QStringLiteral("/promption")).absolutePath();
}

// Puts the promotion's picture on its tab. A file kept from an earlier download is shown without a
// request; otherwise it is fetched to that same path and slot_downPicDone shows it. Both derive
// the file name from the picture id, so the rule of id plus ".png" must stay the same in the two
// places.
void CImageSelect::downloadEmoticonPicture(bool enabled, const QString& pictureId)
{
    // Kept before any of the returns: showPromotionButton reads the flag and showPromotionPage the
    // id later on, also when no picture could be fetched now.
    promotionId = pictureId;
    promotionEnabled = enabled;
    if (!enabled)
        return;
    const QString folder = promotionFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return;
    const QString file = CommonFun::safeChildPath(folder, pictureId + QStringLiteral(".png"));
    if (file.isEmpty())
        return;
    if (QFileInfo::exists(file)) {
        // Read by its content off the GUI thread; never renamed or checked here.
        showOutsidePicture(btnPromotion, file);
        return;
    }
    HttpRequestData request;
    request.localPath = file;
    request.fileName = QFileInfo(file).fileName();
    request.fileSha1 = CommonFun::getSha1(request.fileName);
    request.objectId = pictureId;
    request.params[7] = CommonFun::getUserId();
    request.setRequestType(6);
    auto* picture = new HttpPicFun;
    connect(picture, &HttpPicFun::signal_downloadPicDone, this, &CImageSelect::slot_downPicDone);
    picture->startRequest(request);
}

// What counts in the end is whether the file is there. The slot gives up early only if an error
// code and an error text come together; otherwise it rebuilds the path from the request id and
// shows the file if it exists.
void CImageSelect::slot_downPicDone(Error_Code nCode, const QString& errorStr, const QString& requestId)
{
    if (!errorStr.isEmpty() && nCode != Error_Success)
        return;
    const QString folder = promotionFolder();
    const QString file = folder.isEmpty() ? QString()
                                          : CommonFun::safeChildPath(folder, requestId + QStringLiteral(".png"));
    if (!file.isEmpty() && QFileInfo::exists(file))
        showOutsidePicture(btnPromotion, file);
}

// Replaces all packet tabs by the ones in the list. The old buttons go first, with the id of a
// selected one remembered, so that the same packet can be selected again on its new button.
// Without that step currentSetButton would point to a button that is about to be deleted.
void CImageSelect::initEmojiPacketButtons(const QList<EmojiPacketDetail>& packets)
{
    QScrollBar* bar = scrollArea->horizontalScrollBar();
    const int scroll = bar->value();
    QString currentPacket;
    // The map is emptied while it is walked, with erase giving the next entry. The buttons are
    // deleted later and not at once, so one whose signal is still being handled survives until
    // control is back in the event loop.
    for (auto it = packetButtons.begin(); it != packetButtons.end(); it = packetButtons.erase(it)) {
        QAbstractButton* button = it.value();
        if (button == currentSetButton)
            currentPacket = it.key();
        emotionPackageMenuLayout->removeWidget(button);
        setBarButtons.removeAll(button);
        button->deleteLater();
    }
    // These are the modes in which showPicker offers the reduced bar, so the packets get no tabs;
    // a selected packet gives way to the default tab.
    if (mode >= 2 && mode <= 4) {
        if (!currentPacket.isEmpty())
            showDefaultTab();
        updateEmotionMenuArrows();
        return;
    }
    // The emoji ids of a packet join the context's diagram map when its page opens, and all of
    // them at a reconnect, read off the GUI thread: the bar needs none.
    const QString base = CommonFun::getDataLocation() + QStringLiteral("/designEmotion");
    const QString userDir = CommonFun::safeChildPath(base, CommonFun::getUserId());
    packetSummaries.clear();
    for (const EmojiPacketDetail& packet : packets) {
        packetSummaries.insert(packet.packetId, packet);
        // A packet id listed twice replaces the stored summary but gets one tab only.
        if (packetButtons.contains(packet.packetId))
            continue;
        auto* button = new CPushBttonWithMenu;
        button->setFixedSize(DpiScale::scaleSize(QSize(40, 40)));
        button->setCursor(Qt::PointingHandCursor);
        const QString packetDir = userDir.isEmpty() ? QString() : CommonFun::safeChildPath(userDir, packet.packetId);
        const QString picture = packetDir.isEmpty() ? QString()
                                                    : CommonFun::safeChildPath(packetDir + QStringLiteral("/diagram"),
                                                                               packet.diagramName);
        if (!picture.isEmpty() && QFileInfo::exists(picture))
            showOutsidePicture(button, QFileInfo(picture).absoluteFilePath());
        else
            styleImageButton(button, QLatin1String(kPacketDefault));
        button->setMenuFlag(false);
        button->setCheckable(true);
        connect(button, &QAbstractButton::clicked, this, &CImageSelect::slot_groupBtnClicked);
        emotionPackageMenuLayout->addWidget(button);
        setBarButtons.append(button);
        packetButtons.insert(packet.packetId, button);
    }
    // If the packet is still in the list its new tab is selected and the bar scrolled back,
    // limited to the range it has now. If it is gone, the default tab takes over and the bar
    // starts at the left.
    if (!currentPacket.isEmpty()) {
        if (QAbstractButton* again = packetButtons.value(currentPacket)) {
            currentSetButton = again;
            again->setChecked(true);
            bar->setValue(qMin(scroll, bar->maximum()));
        } else {
            showDefaultTab();
            bar->setValue(0);
        }
    }
    showEmoGroupButtons(0, allGroups);
    updateEmotionMenuArrows();
}

void CImageSelect::showDefaultTab()
{
    currentSetButton = btnDefault;
    btnDefault->setChecked(true);
    stackedWidget->setCurrentIndex(DefaultPage);
}

// ---- opening and choosing ----

void CImageSelect::showPicker(const QString& target, int newMode)
{
    // Called with the mode already in use, the picker toggles: visible it hides, hidden it returns
    // with the tab it had. Another mode opens it on the default tab with the buttons that mode
    // allows, even if it was visible before.
    jid = target;
    CEmoticonManager::instance()->setChatTarget(target);
    // Modes 2, 3 and 4 leave out the user's groups, the cloud, the packet manager, the promotion
    // and the menu button. Mode 4 drops btnTvEmoji as well.
    const bool full = newMode != 2 && newMode != 3 && newMode != 4;
    if (newMode == mode) {
        if (isVisible()) {
            hidePicker();
            MainEventProcess::notifyEmoticonPickerHidden(false, newMode);
        } else {
            show();
            activateWindow();
            if (newMode == 0 || newMode == 1)
                showPromotionButton();
            MainEventProcess::notifyEmoticonPickerHidden(true, newMode);
        }
    } else {
        // The custom and cloud tabs are cleared separately because btnDefine can be checked while
        // a group tab is the current button. Their glyphs go back to the unselected form with
        // them.
        currentSetButton->setChecked(false);
        btnDefine->setChecked(false);
        btnCloud->setChecked(false);
        setGlyph(btnDefine, 0xE685);
        setGlyph(btnCloud, 0xE630);
        currentSetButton = btnDefault;
        stackedWidget->setCurrentIndex(DefaultPage);
        Set_Emo->setVisible(full);
        btnDefine->setVisible(full);
        btnCloud->setVisible(full);
        addPacketButton->setVisible(full);
        btnTvEmoji->setVisible(newMode != 4);
        if (full)
            showPromotionButton();
        else
            btnPromotion->hide();
        show();
        activateWindow();
        MainEventProcess::notifyEmoticonPickerHidden(true, newMode);
    }
    mode = newMode;
    // Holds for both branches above, so the current tab is marked each time the method ends.
    currentSetButton->setChecked(true);
}

// Hides without telling anybody. Where the outside has to know, as in showPicker and
// slot_AutoHide, the caller sends notifyEmoticonPickerHidden itself.
void CImageSelect::hidePicker()
{
    for (CImageTable* table : {defaultTable, defineTable, classicTable, tarnTable, tnArriveTable, tavikEmojiTable})
        table->resetPreview();
    hide();
}

void CImageSelect::setExtraButtonsVisible(bool visible)
{
    groupWidget->setVisible(visible);
    btnDefine->setVisible(visible);
}

void CImageSelect::showNotice(const QString& text)
{
    auto* dialog = new BaseDialogEx(nullptr, tr("tip"), text, BaseDialogEx::DIALOG_PROMPT,
                                    BaseDialogEx::BUTTON_CLOSE | BaseDialogEx::BUTTON_OK, 0);
    EmoticonModal::exec(dialog);
    delete dialog;
}

// Decides what a click on a picture means. A built-in emoticon is sent at once by its group name;
// the add tile of the cloud table starts an upload; any other picture has its header read on a
// worker first and is sent from the callback. The picker stays open during that read.
void CImageSelect::slot_selectEmoticon(QString strGroup, QString strShortCut, QString strImageName)
{
    trace(QStringLiteral("entry fun CImageSelect::slot_selectEmoticon()"));
    if (!isVisible()) {
        hidePicker();
        trace(QStringLiteral("exit fun CImageSelect::slot_selectEmoticon()"));
        return;
    }
    // Kept as keys and translated at each click, not stored as translated names that would go
    // stale when the language changes.
    static const char* const kSets[] = {"pellowemotion",   "classicemotion",    "smalltarnemotion", "dragonballemotion",
                                        "mowtremotion",    "tarnarriveemotion", "tvemojiemotion"};
    for (const char* key : kSets) {
        if (strGroup == builtIn(key)) {
            MainEventProcess::sendSelectedEmoticon(jid, strShortCut, strImageName, mode);
            hidePicker();
            trace(QStringLiteral("exit fun CImageSelect::slot_selectEmoticon()"));
            return;
        }
    }
    // The add tile is an ordinary item of the cloud table and is told apart by its picture path
    // alone, so moving or renaming that resource means changing this test.
    if (strGroup == builtIn("cloudImg") && strImageName.contains(QStringLiteral("/Resources/images/icon/addImage.png"))) {
        if (MainEventProcess::isOnline())
            addCloudEmotion();
        else
            showNotice(tr("yourImIsOffline"));
        return;
    }
    // The header of the one opened file, by its first bytes, read on a worker: what is
    // missing, no regular file (a FIFO is never opened), not on the allow-list or too large is
    // not handed to the chat, and nothing is read or decoded here.
    // A later click replaces the choice, and a picker closed meanwhile sends nothing.
    const quint64 choice = ++m_choice;
    // Chat and mode are copied into the callback. If showPicker has turned to another chat by the
    // time the header is read, the picture still goes where it was chosen for.
    PictureFile::readHeaderLater(
        strImageName, this,
        [this, choice, strShortCut, strImageName, chat = jid, chatMode = mode](const PictureFile::Header& header) {
            if (choice != m_choice || !isVisible())
                return;
            if (header.refusal != PictureFile::Accepted)
                showNotice(tr("cloudImgBeDeleted"));
            else
                sendChosenPicture(chat, strShortCut, strImageName, chatMode);
        });
    trace(QStringLiteral("exit fun CImageSelect::slot_selectEmoticon()"));
}

// Sends a picture whose header was accepted and closes the picker. For an emoji from a packet a
// usage report is prepared as well, but sending does not wait for it.
void CImageSelect::sendChosenPicture(const QString& chat, const QString& strShortCut, const QString& strImageName,
                                     int chatMode)
{
    trace(QStringLiteral("entry fun CImageSelect::sendChosenPicture()"));
    // For packet emojis strShortCut is the emoji id, and the context's map leads from it to the
    // packet. An empty result means the picture belongs to no known packet, and no report is made.
    const QString packetId =
        CGlobalData::instance() ? CGlobalData::instance()->findEmoticon(strShortCut) : QString();
    if (!packetId.isEmpty()) {
        // The packet is read off the GUI thread; the report leaves when it is.
        EmojiPlatform::instance()->readSavedEmojiPacketDetail(packetId, this, [packetId, strShortCut](const EmojiPacketDetail& packet) {
            QString name;
            for (const EmojiDetail& emoji : packet.emojis) {
                if (emoji.emojiId == strShortCut) {
                    name = emoji.emojiName;
                    break;
                }
            }
            Json::Value report(Json::objectValue);
            report["emoticonId"] = strShortCut.toStdString();
            report["emoticonName"] = name.toStdString();
            report["emoticonsId"] = packetId.toStdString();
            report["emoticonsName"] = packet.packetName.toStdString();
            auto* log = new CHttpSubmitLog;
            log->submitLog(12, QString::fromStdString(report.toStyledString()));
        });
    }
    MainEventProcess::sendSelectedEmoticonToChat(chat, strShortCut, strImageName, chatMode);
    hidePicker();
    trace(QStringLiteral("exit fun CImageSelect::sendChosenPicture()"));
}

// ---- tabs ----

void CImageSelect::disableEmoticonActions()
{
    // Import, export and adding a picture work on one of the user's groups, which a built-in tab
    // does not offer. Adding a group needs none and stays available.
    importAction->setEnabled(false);
    exportAction->setEnabled(false);
    addEmoticonAction->setEnabled(false);
}

void CImageSelect::enableEmoticonActions()
{
    importAction->setEnabled(true);
    exportAction->setEnabled(true);
    addEmoticonAction->setEnabled(true);
}

void CImageSelect::setCurrentSetButton(QAbstractButton* button)
{
    currentSetButton = button;
    button->setChecked(true);
}

void CImageSelect::slot_defaultEmotion()
{
    stackedWidget->setCurrentIndex(DefaultPage);
    disableEmoticonActions();
    // The constructor fills this table without raising the flag, so the first click that gets here
    // reads the set once more and later ones do not.
    if (!defaultLoaded) {
        setDefaultEmoticonData();
        defaultLoaded = true;
    }
}

void CImageSelect::showSet(int page, const char* key, CImageTable* table, bool& loaded)
{
    disableEmoticonActions();
    stackedWidget->setCurrentIndex(page);
    fillSetOnce(builtIn(key), table, loaded);
}

void CImageSelect::slot_classicEmotion()
{
    showSet(ClassicPage, "classicemotion", classicTable, classicLoaded);
}

void CImageSelect::slot_dragonBallEmotion()
{
    showSet(ClassicPage, "dragonballemotion", classicTable, dragonBallLoaded);
}

void CImageSelect::slot_TarnEmotion()
{
    showSet(TarnPage, "smalltarnemotion", tarnTable, tarnLoaded);
}

void CImageSelect::slot_MwtrEmotion()
{
    showSet(TarnPage, "mowtremotion", tarnTable, tarnLoaded);
}

void CImageSelect::slot_TnArriveEmotion()
{
    showSet(TnArrivePage, "tarnarriveemotion", tnArriveTable, tnArriveLoaded);
}

void CImageSelect::slot_TvEmojiEmotion()
{
    showSet(TvEmojiPage, "tvemojiemotion", tavikEmojiTable, tvEmojiLoaded);
}

// The common slot of set, packet and group tabs; it asks sender() who was clicked, so it has to be
// reached through a signal, which button->click() provides. It unmarks the old tab, marks the new
// one, sets currentGroup and opens the page. The packet manager's button only opens its window and
// never becomes the current tab.
void CImageSelect::slot_groupBtnClicked()
{
    auto* sender = qobject_cast<CPushBttonWithMenu*>(QObject::sender());
    if (!sender)
        return;
    if (sender == addPacketButton) {
        // The manager deletes itself when closed. The destroyed signal then clears the pointer, so
        // the next click creates a new window, while a click during its life brings the open one
        // forward.
        if (!packetManager) {
            auto* manager = new CloudEmoticonManagerWidget;
            manager->setAttribute(Qt::WA_DeleteOnClose);
            packetManager = manager;
            connect(manager, &QObject::destroyed, this, [this] { packetManager = nullptr; });
        }
        packetManager->showNormal();
        packetManager->activateWindow();
        sender->setChecked(false);
        hidePicker();
        return;
    }
    if (sender == currentSetButton) {
        // The click has already toggled the checkable button off, so the current tab must be
        // checked again or it would lose its mark.
        sender->setChecked(true);
        return;
    }
    if (currentSetButton) {
        currentSetButton->setChecked(false);
        if (currentSetButton == btnCloud)
            setGlyph(btnCloud, 0xE630);
    }
    setCurrentSetButton(sender);
    // key() gives an empty string for a button that is not in the map, which is why an empty id
    // means "not a packet tab" from here on.
    const QString packetId = packetButtons.key(sender);
    // True for tabs of the bottom bar and false for group tabs. Group tabs live on the custom
    // page, so btnDefine has to stay checked for them.
    const bool setBar = sender == btnTvEmoji || sender == btnDefault || sender == btnClassic || sender == btnMwtr
                        || sender == btnCloud || sender == btnPromotion || !packetId.isEmpty();
    if (btnDefine->isChecked() && setBar) {
        btnDefine->setChecked(false);
        setGlyph(btnDefine, 0xE685);
    }
    if (sender == btnTvEmoji) {
        currentGroup = builtIn("tvemojiemotion");
        slot_TvEmojiEmotion();
    } else if (sender == btnDefault) {
        currentGroup = builtIn("pellowemotion");
        slot_defaultEmotion();
    } else if (sender == btnClassic) {
        currentGroup = builtIn("dragonballemotion");
        slot_dragonBallEmotion();
    } else if (sender == btnMwtr) {
        currentGroup = builtIn("mowtremotion");
        slot_MwtrEmotion();
    } else if (sender == btnCloud) {
        currentGroup = builtIn("cloudImg");
        setGlyph(btnCloud, 0xF630);
        showCloudEmotionPage();
    } else if (sender == btnPromotion) {
        currentGroup = builtIn("prompImg");
        showPromotionPage();
    } else if (!packetId.isEmpty()) {
        // For a packet the current group is its id and not a name. The progress, finish and retry
        // slots depend on that.
        currentGroup = packetId;
        showAddedEmotionPackage(packetId);
    } else if (sender->text() != currentGroup) {
        // A group tab is recognised by its text, which is the group's name. If that group is
        // already the current one the table is left alone and keeps its scroll position.
        currentGroup = sender->text();
        enableEmoticonActions();
        showEmoticonByGroup(currentGroup);
    }
}

// Returns the user id, not a path, whatever the name suggests; both loaders started here are
// constructed with it.
QString CImageSelect::userEmoticonDir() const
{
    return CommonFun::getUserId();
}

// The first click starts reading the user's groups and clicks the default group's tab. Since
// customLoaded is not set yet, that click only notes the group and shows the waiting text;
// slot_loadedDefineEmo fills the table later and turns the menu button on again. Further clicks go
// back to the group shown last.
void CImageSelect::slot_selfDefineEmo()
{
    stackedWidget->setCurrentIndex(DefinePage);
    setGlyph(btnDefine, 0xF685);
    // The click toggled the button, so a second click on the open tab would leave it unchecked
    // without this.
    btnDefine->setChecked(true);
    if (!customRequested) {
        auto* loader = new LoadEmotionThread(userEmoticonDir());
        connect(loader, &LoadEmotionThread::signal_defineEmoLoadedFinish, this, &CImageSelect::slot_loadedDefineEmo);
        connect(loader, &LoadEmotionThread::signal_listFileSetAside, this, &CEmoticonManager::showListSetAside);
        loader->loadDefineEmo();
        if (QAbstractButton* button = groupButtons.value(defaultCaption))
            button->click();
        customRequested = true;
        Set_Emo->setEnabled(false);
        return;
    }
    if (!shownCustomGroup.isEmpty())
        if (QAbstractButton* button = groupButtons.value(shownCustomGroup))
            button->click();
}

void CImageSelect::slot_loadedDefineEmo()
{
    if (customLoaded)
        return;
    // Must come before showEmoticonByGroup, which would otherwise take the groups as still loading
    // and show the waiting text again.
    customLoaded = true;
    if (!shownCustomGroup.isEmpty())
        showEmoticonByGroup(shownCustomGroup);
    loadBtn->hide();
    addButton->show();
    Set_Emo->setEnabled(true);
}

// The label does not own the movie. It is a child of the picker, and the slots that end the
// waiting delete it earlier. A movie that cannot be read is not started but is returned all the
// same, because its pointer also marks a load in progress.
QMovie* CImageSelect::startMovie(QLabel* label)
{
    auto* movie = new QMovie(QCoreApplication::applicationDirPath() + QLatin1String(kLoadingMovie), QByteArray(), this);
    label->setMovie(movie);
    if (movie->isValid())
        movie->start();
    return movie;
}

// Starts two things at once the first time: reading the local list and asking the server. Their
// two slots meet in showCloudEmoticons, which sets cloudShown; from then on this only turns to the
// table.
void CImageSelect::showCloudEmotionPage()
{
    stackedWidget->setCurrentIndex(CloudPage);
    if (cloudShown) {
        cloudstackedWidget->setCurrentIndex(1);
        delete cloudMovie;
        cloudMovie = nullptr;
        return;
    }
    cloudstackedWidget->setCurrentIndex(0);
    // A movie means both requests are already out, so leaving the tab and coming back does not
    // send them twice.
    if (cloudMovie)
        return;
    auto* loader = new LoadEmotionThread(userEmoticonDir());
    connect(loader, &LoadEmotionThread::signal_cloudEmoLoadedFinish, this,
            &CImageSelect::slot_loadedLocalCloudEmotion);
    connect(loader, &LoadEmotionThread::signal_listFileSetAside, this, &CEmoticonManager::showListSetAside);
    loader->loadCloudEmo();
    cloudMovie = startMovie(Loadlabel);
    CEmoticonManager* store = CEmoticonManager::instance();
    // Asks with 1 only when the local list has been read and turned out empty. While it is still
    // being read an empty map proves nothing, so 0 is passed.
    store->requestCloudEmoticonList(localCloudLoaded && store->cloudEmoticonMap().isEmpty() ? 1 : 0);
    cloudLoading = true;
}

// The list is requested on the first visit only; promotionFirstShow is lowered at once, so quick
// repeated clicks do not ask again.
void CImageSelect::showPromotionPage()
{
    stackedWidget->setCurrentIndex(PromotionPage);
    if (promotionFirstShow) {
        promotionFirstShow = false;
        promotionStackedWidget->setCurrentIndex(0);
        if (!promotionMovie)
            promotionMovie = startMovie(promotionLoadlabel);
        CEmoticonManager::instance()->requestPromotionEmoticonList(promotionId);
    }
    // The picture file is named after the promotion id, so a shown path that does not contain the
    // id belongs to another promotion, or there is none yet, and the picture is fetched again.
    if (!promotionId.isEmpty() && !outsidePictureOf(btnPromotion).contains(promotionId))
        downloadEmoticonPicture(promotionEnabled, promotionId);
}

void CImageSelect::showPromotionButton()
{
    if (promotionEnabled)
        btnPromotion->show();
    else if (btnPromotion->isVisible())
        btnPromotion->hide();
}

// ---- group bar ----

void CImageSelect::rebuildAllGroups()
{
    // The fixed groups come first, so a user group's position here is its index in userGroups plus
    // fixedGroups.size(). deleteGroup and the menu limits in showEmoGroupButtons count on this.
    allGroups = fixedGroups + userGroups;
}

void CImageSelect::relayoutGroups()
{
    rebuildAllGroups();
    showEmoGroupButtons(firstGroupIndex, allGroups);
}

// Rebuilds the row of group tabs from index first on, with as many as fit; firstGroupIndex and
// lastGroupIndex are both shown. At scale 1 there is room for 328: with texts 40 wide each tab
// takes 40 + 13 + 10 = 63, five make 315, and a sixth would need 378, so the next page starts with
// it.
void CImageSelect::showEmoGroupButtons(int first, const QStringList& groups)
{
    first = qMax(first, 0);
    firstGroupIndex = first;
    for (QAbstractButton* button : qAsConst(groupButtons)) {
        groupWidgetLayout->removeWidget(button);
        // close() takes the tab off the screen at once, while its deletion waits for the event
        // loop: this method also runs from a tab's own menu action, when the button is still in
        // use further up the call chain.
        button->close();
        if (button == currentSetButton)
            currentSetButton = nullptr;
        button->deleteLater();
    }
    groupRowWidth = 0;
    groupButtons.clear();
    const int avail = groupWrapWidget->width() - 2;
    const SysUIData skin = CommonFun::getSysUIData();
    const QString style =
        DpiScale::scaleStyleSheet(QSS_PICKER_GROUP_TAB.arg(skin.getAccentTextColor(), skin.getSecondaryTextColor()));
    const bool full = userGroups.size() >= kMaxUserGroups;
    for (int i = first; i < groups.size(); ++i) {
        const QString name = groups.at(i);
        auto* button = new CPushBttonWithMenu(this);
        // Unchecked, only the text shows: the bar's background stays behind it.
        button->setFlat(true);
        button->setStyleSheet(style);
        button->setText(name);
        // Measured in the font the style sheet gives, already at the screen's scale; the
        // checked look's border takes its room on both sides of the text.
        button->ensurePolished();
        const int textWidth = button->fontMetrics().horizontalAdvance(name);
        button->setFixedWidth(textWidth + DpiScale::scaleValue(5 + 2 * 4));
        button->setFixedHeight(DpiScale::scaleValue(30));
        const int cell = button->width() + DpiScale::scaleValue(10);
        // The tab that does not fit is dropped, and lastGroupIndex still names the one before it,
        // so paging down begins exactly here.
        if (groupRowWidth + cell > avail) {
            delete button;
            break;
        }
        lastGroupIndex = i;
        groupRowWidth += cell;
        // Kept by name beyond the life of the button. Paging up and startIndexFor need the widths
        // of groups that have no tab at the moment; a group that was never laid out counts as 0
        // there.
        groupButtonWidths.insert(name, cell);
        groupWidgetLayout->addWidget(button, 0, Qt::AlignLeft);
        groupButtons.insert(name, button);
        initGroupButtonMenu(button);
        // The new tab stands for the group that was open before the rebuild, so it takes over the
        // selection and its pictures are loaded from the first one again.
        if (name == currentGroup) {
            if (currentSetButton)
                currentSetButton->setChecked(false);
            setCurrentSetButton(button);
            showEmoticonByGroup(currentGroup);
        }
        // Index 0 is the default group, which can be neither renamed, moved nor deleted; only the
        // entry for adding a group is left to it.
        if (i == 0) {
            for (const char* key : {"topPostion", "moveFrontGroup", "renameGroup", "moveBackGroup", "delGroup"})
                button->setItemEnabled(tr(key), false);
        }
        // The first user group cannot go further up and the last one not further down. With groups
        // A and B, A loses the two upward entries and B the downward one; a single group loses all
        // three.
        if (i == fixedGroups.size()) {
            button->setItemEnabled(tr("topPostion"), false);
            button->setItemEnabled(tr("moveFrontGroup"), false);
        }
        if (i == groups.size() - 1)
            button->setItemEnabled(tr("moveBackGroup"), false);
        button->setItemEnabled(tr("addDiscussion"), !full);
    }
    // currentSetButton was cleared above if its tab was deleted and the open group has no tab on
    // this page. showPicker uses the pointer without a check, so it must not stay null.
    if (!currentSetButton)
        currentSetButton = btnDefault;
    pageUpBtn->setEnabled(firstGroupIndex != 0);
    pageDownBtn->setEnabled(lastGroupIndex != allGroups.size() - 1);
    const bool paging = pageUpBtn->isEnabled() || pageDownBtn->isEnabled();
    pageUpBtn->setVisible(paging);
    pageDownBtn->setVisible(paging);
}

// The entries are created from translated keys, and slot_triggerGroupAction compares the chosen
// text with tr() of the same keys. A key changed in one place only leaves its entry without
// effect.
void CImageSelect::initGroupButtonMenu(CPushBttonWithMenu* button)
{
    button->setCheckable(true);
    button->setMenuFlag(true);
    for (const char* key : {"addDiscussion", "renameGroup", "delGroup", "topPostion", "moveFrontGroup", "moveBackGroup"})
        button->addMenuItem(tr(key));
    connect(button, &QAbstractButton::clicked, this, &CImageSelect::slot_groupBtnClicked);
    connect(button, &CPushBttonWithMenu::signal_triggerAction, this, &CImageSelect::slot_triggerGroupAction);
}

void CImageSelect::slot_pageDownBtnClicked()
{
    showEmoGroupButtons(lastGroupIndex + 1, allGroups);
}

// Walks back from the first shown tab and adds up stored widths until the row is full. With 328 of
// room, cells of 100 and firstGroupIndex 5, the tabs 4, 3 and 2 make 300 and tab 1 brings 400, so
// the page starts at 2. If the sum stays below the limit down to index 0 the page starts there;
// the -1 used on the first page is raised to 0 by showEmoGroupButtons.
void CImageSelect::slot_pageUpBtnClicked()
{
    const int avail = groupWrapWidget->width() - 2;
    int sum = 0;
    int start = firstGroupIndex == 0 ? -1 : 0;
    for (int k = firstGroupIndex - 1; k >= 0; --k) {
        sum += groupButtonWidths.value(allGroups.value(k), 0);
        if (sum >= avail) {
            // If the nearest tab fills the row alone the page still moves back by that one tab;
            // otherwise the tab that overflowed is left out.
            start = k == firstGroupIndex - 1 ? firstGroupIndex - 1 : k + 1;
            break;
        }
    }
    showEmoGroupButtons(start, allGroups);
}

void CImageSelect::refreshGroups()
{
    const int page = stackedWidget->currentIndex();
    // The pages of the built-in sets do not use the custom page's inner stack, so it is left as it
    // is while one of them is open.
    if (page != DefaultPage && page != ClassicPage && page != TarnPage && page != TnArrivePage && page != TvEmojiPage)
        setIndex();
    const QStringList groups = CEmoticonManager::instance()->userGroups();
    // The row is rebuilt only when the store's groups differ, since a rebuild returns to the first
    // page of tabs and reloads the open group.
    if (groups != userGroups) {
        userGroups = groups;
        rebuildAllGroups();
        showEmoGroupButtons(0, allGroups);
    }
    EmojiPlatform::instance()->getSelfEmojiPacket();
}

void CImageSelect::updateEmotionMenuArrows()
{
    const qint64 n = setBarButtons.size();
    // Gaps, tabs and a reserve of 20. At scale 1, nine tabs need 48 + 360 + 20 = 428 and fit the
    // 445 wide bar; ten need 54 + 400 + 20 = 474, so the arrows appear.
    const qint64 needed =
        qint64(DpiScale::scaleValue(6)) * (n - 1) + qint64(DpiScale::scaleValue(40)) * n + DpiScale::scaleValue(20);
    const bool arrows = needed > bottomWidget->width();
    btnNext->setVisible(arrows);
    btnPrevious->setVisible(arrows);
    scrollArea->repaint();
}

void CImageSelect::slot_emotionMenuNext()
{
    QScrollBar* bar = scrollArea->horizontalScrollBar();
    int v = bar->value();
    if (v < bar->maximum())
        v += DpiScale::scaleValue(320);
    // The step may run past the end; the scroll bar limits the value to its own range.
    bar->setValue(v);
}

void CImageSelect::slot_emotionMenuPrevious()
{
    QScrollBar* bar = scrollArea->horizontalScrollBar();
    int v = bar->value();
    if (v > 0)
        v -= DpiScale::scaleValue(320);
    bar->setValue(v);
}

void CImageSelect::slot_emotionScrollChange(int iValue)
{
    if (iValue == 0) {
        btnPrevious->setEnabled(false);
        btnNext->setEnabled(true);
        return;
    }
    btnPrevious->setEnabled(true);
    btnNext->setEnabled(iValue != scrollArea->horizontalScrollBar()->maximum());
}

// ---- group menu ----

void CImageSelect::im_export_menu()
{
    if (busy) {
        groupMenu->setEnabled(false);
    } else {
        groupMenu->setEnabled(true);
        // Index 1 is the page of an empty group, which has nothing to export. The action stays off
        // until enableEmoticonActions or slot_addEmoticonFinished turns it on again.
        if (stackedWidget->currentIndex() == DefinePage && selfDefineStackWidget->currentIndex() == 1)
            exportAction->setEnabled(false);
        addGroupAction->setEnabled(userGroups.size() < kMaxUserGroups);
    }
    EmoticonModal::popup(groupMenu, Set_Emo->mapToGlobal(QPoint(0, Set_Emo->height())));
}

// Import runs as job 1 and export as job 2, adding pictures as job 0 in AddEmotion. The store
// takes a job's group and file from what was set before startJob, so the setters have to come
// first.
void CImageSelect::menu_clicked(QAction* act)
{
    const QString filter = tr("expressPacket") + QStringLiteral(" (*.zip)");
    CEmoticonManager* store = CEmoticonManager::instance();
    if (act == addGroupAction) {
        addGroup(QObject::tr("default"));
    } else if (act == importAction) {
        const QString zip =
            EmoticonModal::chooseFiles(EmoticonModal::FileKind::Open, tr("open"), QDir::currentPath(), filter).value(0);
        // The file dialog takes the focus from the picker, which may have been hidden by its own
        // timer meanwhile, so it is brought back whether or not a file was chosen.
        activateWindow();
        showNormal();
        repaint();
        if (zip.isEmpty())
            return;
        // Set before the job starts and cleared in slot_addEmoticonFinished. Until then the menu
        // is disabled, and adding pictures or deleting a filled group is refused.
        busy = true;
        defineTable->setMenuEnabled(false);
        store->setJobGroup(currentGroup);
        store->setImportSource(zip, store->groupFolder(currentGroup) + QLatin1Char('/'));
        store->startJob(1);
    } else if (act == exportAction) {
        const QString name = (currentSetButton ? currentSetButton->text() : currentGroup) + QStringLiteral(".zip");
        const QString zip = EmoticonModal::chooseFiles(EmoticonModal::FileKind::Save, tr("saveas"), name, filter).value(0);
        activateWindow();
        showNormal();
        repaint();
        if (zip.isEmpty())
            return;
        // The export needs the group's list file on disk; a group without one gets a message and
        // no job is started.
        if (QFileInfo::exists(store->groupXmlPath(currentGroup))) {
            store->setJobGroup(currentGroup);
            store->setExportTarget(zip);
            store->startJob(2);
        } else {
            CEmoticonManager::showTipMessage(tr("tip"), tr("exportExpressFail"));
        }
    } else if (act == addEmoticonAction) {
        AddEmotion();
    }
}

QStringList CImageSelect::pickFiles()
{
    const QString start = CUserConfig::getAddEmotionPath().replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QStringList files = EmoticonModal::chooseFiles(
        EmoticonModal::FileKind::OpenMany, tr("selectpic"), start,
        pictureFileFilter());
    activateWindow();
    showNormal();
    repaint();
    if (!files.isEmpty())
        rememberFolder(files, start);
    return files;
}

// Expects at least one file. The folder is stored only if the first file lies outside the start
// folder: starting in "D:/pics" and picking "E:/new/a.png" stores "E:/new", while a file from a
// subfolder of "D:/pics" leaves the setting alone.
void CImageSelect::rememberFolder(const QStringList& files, const QString& startFolder)
{
    QString first = files.first();
    first.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (first.contains(startFolder))
        return;
    const int slash = first.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        CUserConfig::setAddEmotionPath(first.left(slash));
}

// Adds pictures to the current group as job 0. The busy flag lasts from here until
// slot_addEmoticonFinished, so a second add started in between ends with a message.
void CImageSelect::AddEmotion()
{
    if (busy) {
        CEmoticonManager::showTipMessage(tr("tip"), tr("dealEmoWait"));
        return;
    }
    const QStringList files = pickFiles();
    if (files.isEmpty())
        return;
    busy = true;
    defineTable->setMenuEnabled(false);
    CEmoticonManager* store = CEmoticonManager::instance();
    store->setJobGroup(currentGroup);
    store->setAddFiles(files);
    store->startJob(0);
    setIndex();
}

void CImageSelect::addCloudEmotion()
{
    const QStringList files = pickFiles();
    if (!files.isEmpty())
        CEmoticonManager::instance()->addCloudEmoticons(files);
}

// The names in taken are those already in use. An empty answer makes both callers give up without
// a change. The picker is shown again afterwards because the dialog may have sent it away.
QString CImageSelect::askGroupName(const QString& title, const QString& preset, const QStringList& taken)
{
    const QString name = EmoticonGroupName::ask(title, preset, taken);
    activateWindow();
    show();
    return name;
}

// Inserts the new group right behind afterGroup: after A in A, B the order becomes A, new, B. The
// default group or an empty name puts it first among the user's groups, and so does an unknown
// name, for which indexOf gives -1.
void CImageSelect::addGroup(const QString& afterGroup)
{
    const QString name = askGroupName(tr("newgroup"), QString(), allGroups);
    if (name.isEmpty())
        return;
    int position = 0;
    if (!afterGroup.isEmpty() && !fixedGroups.contains(afterGroup))
        position = userGroups.indexOf(afterGroup) + 1;
    userGroups.insert(position, name);
    currentGroup = name;
    rebuildAllGroups();
    CEmoticonManager* store = CEmoticonManager::instance();
    // The store must know the group before the tabs are rebuilt, because the new group is the
    // current one and its list is asked for during the rebuild. The order goes separately, as
    // addGroup is not given the position.
    store->addGroup(name);
    store->setGroupOrder(userGroups);
    showEmoGroupButtons(firstGroupIndex, allGroups);
    enableEmoticonActions();
}

void CImageSelect::renameGroup(const QString& groupName)
{
    const QString name = askGroupName(tr("changeGroupName"), groupName, allGroups);
    if (name.isEmpty())
        return;
    const int index = userGroups.indexOf(groupName);
    if (index >= 0)
        userGroups[index] = name;
    groupButtonWidths.remove(groupName);
    if (currentGroup == groupName)
        currentGroup = name;
    relayoutGroups();
    CEmoticonManager::instance()->renameGroup(groupName, name);
}

void CImageSelect::slot_triggerGroupAction(QString strGroupName, QString strAction)
{
    CEmoticonManager* store = CEmoticonManager::instance();
    if (strAction == tr("addDiscussion")) {
        addGroup(strGroupName);
    } else if (strAction == tr("renameGroup")) {
        renameGroup(strGroupName);
    } else if (strAction == tr("delGroup")) {
        // An empty group is deleted without a question. One with pictures opens the dialog, whose
        // answer arrives in slot_delEmoGroup.
        if (store->getEmoticonByGroup(strGroupName).isEmpty()) {
            deleteGroup(strGroupName);
            return;
        }
        // Created and connected once and then reused; connecting again for each use would deliver
        // the answer several times.
        if (!deleteGroupDialog) {
            deleteGroupDialog = new DeleteEmoGroupWidget(this);
            connect(deleteGroupDialog, &DeleteEmoGroupWidget::signal_delEmoGroup, this, &CImageSelect::slot_delEmoGroup);
        }
        deleteGroupDialog->showForGroup(strGroupName, userGroups);
    } else if (strAction == tr("topPostion")) {
        userGroups.removeAll(strGroupName);
        userGroups.prepend(strGroupName);
        relayoutGroups();
        store->setGroupOrder(userGroups);
    } else if (strAction == tr("moveFrontGroup") || strAction == tr("moveBackGroup")) {
        if (strAction == tr("moveFrontGroup"))
            moveGroupFront(strGroupName);
        else
            moveGroupBack(strGroupName);
        relayoutGroups();
        store->setGroupOrder(userGroups);
    }
}

// The first group and an unknown one, with index -1, stay where they are.
void CImageSelect::moveGroupFront(const QString& groupName)
{
    const int i = userGroups.indexOf(groupName);
    if (i >= 1)
        userGroups.swapItemsAt(i - 1, i);
}

void CImageSelect::moveGroupBack(const QString& groupName)
{
    const int i = userGroups.indexOf(groupName);
    if (i >= 0 && i < userGroups.size() - 1)
        userGroups.swapItemsAt(i, i + 1);
}

// Cuts allGroups into rows with the stored widths: a tab that overflows the row opens the next
// one, and its own cell starts the new sum. With 328 of room and cells of 100, target 5 is met in
// the row that starts at 3, so 3 is returned.
int CImageSelect::startIndexFor(int target) const
{
    const int width = groupWrapWidget->width() - 2;
    int sum = 0;
    int start = 0;
    for (int i = 0; i < allGroups.size(); ++i) {
        const int cell = groupButtonWidths.value(allGroups.at(i), 0);
        sum += cell;
        if (sum > width) {
            start = i;
            sum = cell;
        } else if (i == target) {
            break;
        }
    }
    return start;
}

// Takes the group out of the bar and then out of the store. If it was the open one its left
// neighbour takes over: deleting B from A, B, C opens A, with index 0 + 1 in allGroups. Deleting
// the first user group opens the default group. The index k is taken before the removal, as it
// cannot be found afterwards.
void CImageSelect::deleteGroup(const QString& groupName)
{
    const int k = userGroups.indexOf(groupName);
    userGroups.removeAll(groupName);
    groupButtonWidths.remove(groupName);
    rebuildAllGroups();
    int target;
    if (currentGroup == groupName) {
        if (k - 1 >= 0 && k - 1 < userGroups.size()) {
            currentGroup = userGroups.at(k - 1);
            target = k - 1 + fixedGroups.size();
        } else {
            currentGroup = QObject::tr("default");
            target = fixedGroups.size() - 1;
        }
    } else {
        target = allGroups.indexOf(currentGroup);
    }
    showEmoGroupButtons(startIndexFor(target), allGroups);
    CEmoticonManager::instance()->deleteGroup(groupName);
}

// Answer of the delete dialog. Type 0 deletes the group with its pictures, type 1 has the store
// move them to the other group first, and that group is opened. A running add or import blocks
// both, since it may be working on one of these groups.
void CImageSelect::slot_delEmoGroup(int iDelType, QString strDelGroupName, QString strSaveGroupName)
{
    if (busy) {
        CEmoticonManager::showTipMessage(tr("tip"), tr("addEmoFail"));
        return;
    }
    if (iDelType == 0) {
        deleteGroup(strDelGroupName);
    } else if (iDelType == 1) {
        userGroups.removeAll(strDelGroupName);
        groupButtonWidths.remove(strDelGroupName);
        currentGroup = strSaveGroupName;
        rebuildAllGroups();
        showEmoGroupButtons(startIndexFor(allGroups.indexOf(strSaveGroupName)), allGroups);
        CEmoticonManager::instance()->deleteGroupMovingEmoticons(strDelGroupName, strSaveGroupName);
    }
}

// ---- answers of the store ----

void CImageSelect::slot_AddEmot(QString strJid, QString strGroup, QList<GIFEMOTICON> emoList, int nGrpEmoSize)
{
    trace(QStringLiteral("entry fun CImageSelect::AddEmot() strJid=") + strJid + QStringLiteral(" strGroup=") + strGroup);
    if (strJid != jid) {
        trace(QStringLiteral("CImageSelect::slot_AddEmot,直接返回,strJid != m_strJid"));
        return;
    }
    // New pictures concern the table only if their group is the open one and the table has been
    // filled; otherwise they turn up when the group is opened.
    if (!customLoaded || currentGroup.isEmpty() || currentGroup != strGroup || emoList.isEmpty())
        return;
    if (allLoaded && nGrpEmoSize > windowEnd)
        allLoaded = false;
    // Negative while the window has free places, and then its amount is their number. With 90
    // pictures shown it is -6, so of ten new ones six are appended; the rest come by scrolling,
    // for which allLoaded was lowered above.
    const int room = windowEnd - windowStart - kWindowRows;
    if (windowEnd == 0 || room < 0) {
        stackedWidget->setCurrentIndex(DefinePage);
        selfDefineStackWidget->setCurrentIndex(0);
        int n = emoList.size();
        if (room < 0)
            n = qMin(n, -room);
        for (int i = 0; i < n; ++i) {
            defineTable->addEmoticonFile(emoList.at(i).strImagePath);
            ++windowEnd;
        }
    }
    trace(QStringLiteral("exit fun CImageSelect::AddEmot(QString emopath),strGroup=") + strGroup);
}

void CImageSelect::slot_delemo(QString strJid)
{
    if (strJid != jid)
        return;
    // Deleting shortens the window by one, and the picture following it in the list moves up to
    // fill the place. With 24 of 50 shown, windowEnd drops to 23, the entry at 23 of the shortened
    // list is appended, and 24 are shown again.
    defineTable->removePendingItem();
    --windowEnd;
    if (windowEnd <= 0) {
        selfDefineStackWidget->setCurrentIndex(1);
        return;
    }
    const QList<GIFEMOTICON> list = CEmoticonManager::instance()->getEmoticonByGroup(currentGroup);
    if (windowEnd < list.size()) {
        defineTable->addEmoticon(list.at(windowEnd), true);
        ++windowEnd;
    }
    // With the end of the list in view nothing follows, so repeated deleting would drain a table
    // whose beginning was scrolled out. Once 24 or fewer are left, up to 24 earlier pictures are
    // put back in front, counting down to keep their order.
    if (windowStart > 0 && windowEnd - windowStart <= kWindowStep) {
        const int stop = qMax(windowStart - kWindowStep, 0);
        while (windowStart > stop) {
            --windowStart;
            if (windowStart < list.size())
                defineTable->addEmoticon(list.at(windowStart), false);
        }
    }
}

void CImageSelect::slot_deleteSigleEmo()
{
    const QList<GIFEMOTICON> list = CEmoticonManager::instance()->getEmoticonByGroup(currentGroup);
    if (windowEnd >= 0 && windowEnd < list.size())
        defineTable->addEmoticon(list.at(windowEnd), true);
}

void CImageSelect::slot_deleteAllEmotion()
{
    activateWindow();
    show();
    // An empty window makes slot_AddEmot switch from the empty page back to the table when the
    // next pictures arrive.
    windowEnd = 0;
    windowStart = 0;
}

void CImageSelect::slot_delAllEmotion(QString strJid)
{
    if (strJid != jid)
        return;
    selfDefineStackWidget->setCurrentIndex(1);
}

void CImageSelect::slot_moveToFirst(QString strGrp, QString strImage)
{
    if (strGrp != currentGroup)
        return;
    // One item leaves and the same picture returns at the top, so the table keeps its size and the
    // window bounds need no change.
    defineTable->removePendingItem();
    const QList<GIFEMOTICON> list = CEmoticonManager::instance()->getEmoticonByGroup(currentGroup);
    GIFEMOTICON top = windowStart > 0 && windowStart < list.size() ? list.at(windowStart) : GIFEMOTICON();
    top.strImagePath = strImage;
    top.strExplain.clear();
    top.strShortCut.clear();
    top.strShowImagePath.clear();
    defineTable->addEmoticon(top, false);
}

void CImageSelect::slot_addEmoticonFinished(QString strJid, QString)
{
    if (strJid != jid)
        return;
    // Ends the state that AddEmotion and import entered. On the custom page import becomes
    // available again, and export only if the group is not empty.
    busy = false;
    defineTable->setMenuEnabled(true);
    if (stackedWidget->currentIndex() == DefinePage) {
        importAction->setEnabled(true);
        exportAction->setEnabled(selfDefineStackWidget->currentIndex() != 1);
    }
    if (userGroups.size() >= kMaxUserGroups)
        addGroupAction->setEnabled(false);
}

void CImageSelect::slot_delEmoGroupFinish(QString strJid)
{
    if (strJid != jid)
        return;
    show();
    activateWindow();
}

void CImageSelect::slot_AddEmoTips(QString, QString strTitle, QString strTips)
{
    if (!strTips.isEmpty())
        CEmoticonManager::showTipMessage(strTitle, strTips);
}

void CImageSelect::slot_skinChange(const SysUIData&)
{
}

// ---- emoji packets ----

void CImageSelect::slot_GetSelfEmojiPacket(int iCode, QList<EmojiPacketDetail> emotionList)
{
    // With any other code the list is ignored and the tabs of the last good answer stay.
    if (iCode == 0)
        initEmojiPacketButtons(emotionList);
}

// Shows a downloaded packet as a table and any other as its cover with a retry button, going by
// the status in packetSummaries. An id without a summary gives a default record. The table is
// emptied at once, so pictures of the packet opened before do not stand there while the new ones
// are read.
void CImageSelect::showAddedEmotionPackage(const QString& packetId)
{
    trace(QStringLiteral("entry fun CImageSelect::showAddedEmotionPackage(),package=") + packetId);
    const auto exitLine = qScopeGuard([] { trace(QStringLiteral("exit fun CImageSelect::showAddedEmotionPackage()")); });
    stackedWidget->setCurrentIndex(PacketPage);
    // Counted before the two cases part, so that opening a packet that is not downloaded also
    // voids a read still under way for another one.
    const quint64 opening = ++m_pageOpening;
    const EmojiPacketDetail detail = packetSummaries.value(packetId);
    if (detail.downloadStatus == 1) {
        addedEmotionPackageTable->setGroupName(packetId);
        addedEmotionPackageTable->setColumnCount(4);
        addedEmotionPackageTable->setMenuEnabled(false);
        addedEmotionPackageTable->clear();
        addedEmotionPackageTable->scrollToTop();
        customAddedEmotionStackedWidget->setCurrentIndex(1);
        // Only this packet's emojis, read off the GUI thread; a later opening replaces it.
        EmojiPlatform::instance()->readSavedEmojiPacketDetail(packetId, this, [this, opening, packetId](const EmojiPacketDetail& read) {
            if (opening != m_pageOpening)
                return;
            showPacketEmojis(packetId, read.emojis);
        });
        return;
    }
    customAddedEmotionStackedWidget->setCurrentIndex(0);
    infoLabel->setText(QStringLiteral("添加失败"));
    stackedWidget_8->setCurrentIndex(1);
    // A packet without a cover name gets the cover folder here, and a cover from the service
    // may be damaged or huge: whatever is refused as a picture shows the failed cover.
    PictureLabelBinder::of(packCover)->show(CommonFun::getEmojiPacketCoverDir(packetId, detail.coverName),
                                            QStringLiteral("Resources/images/Emotion/emotionFailed.png"),
                                            PictureFile::Inside);
}

void CImageSelect::slot_downloadPackageProgress(QString strPackageID, qint64 iDownload, qint64 iTotal)
{
    if (strPackageID != currentGroup)
        return;
    if (isActiveWindow()) {
        stackedWidget_8->setCurrentIndex(0);
        infoLabel->clear();
    }
    // A total of 0, or one not larger than the bytes received, gives 100 and is never divided by.
    // 300 of 1200 gives 25; the product is formed in 64 bits, so large packets do not overflow.
    progressBar->setValue(iDownload < iTotal ? int(iDownload * 100 / iTotal) : 100);
}

// Turns the packet's emojis into table records: the index goes into nType and the emoji id into
// strRequestId. A file name that yields no path below the packet's folder leaves an empty path,
// but the record stays in the list.
void CImageSelect::showPacketEmojis(const QString& packetId, const QList<EmojiDetail>& emojis)
{
    const QString folder = CommonFun::getDesignEmotionDir(packetId);
    QList<GIFEMOTICON> records;
    QStringList ids;
    for (const EmojiDetail& emoji : emojis) {
        GIFEMOTICON record;
        record.nType = emoji.emojiIndex;
        record.strImagePath = folder.isEmpty() ? QString() : CommonFun::safeChildPath(folder, emoji.emojiName);
        record.strShowImagePath = folder.isEmpty() ? QString() : CommonFun::safeChildPath(folder, emoji.thumbnailName);
        record.strRequestId = emoji.emojiId;
        records << record;
        ids << emoji.emojiId;
    }
    addedEmotionPackageTable->setEmoticonList(records);
    // What this page offers can be told apart as the packet's when chosen.
    if (CGlobalData* context = CGlobalData::instance())
        context->mergeEmoticonDiagramMap({{packetId, ids}});
}

void CImageSelect::slot_downloadPackageFinish(QString strPackageID, bool bResult)
{
    // The page shows the state the store now holds.
    auto summary = packetSummaries.find(strPackageID);
    // Updated before the page is opened again, because showAddedEmotionPackage chooses between
    // table and retry by this status.
    if (summary != packetSummaries.end())
        summary->downloadStatus = bResult ? 1 : 2;
    if (strPackageID == currentGroup)
        showAddedEmotionPackage(strPackageID);
}

void CImageSelect::slot_RetryDownloadEmotionPackage()
{
    // While a packet page is open currentGroup holds the packet's id.
    EmojiPlatform::instance()->requestPacketDetail(currentGroup);
}

// ---- cloud and promotion tables ----

void CImageSelect::slot_addCloudEmotionFinished(QList<GIFEMOTICON> list)
{
    // The whole batch is added first and sorted once, not after each picture.
    for (const GIFEMOTICON& record : list)
        cloudImageTable->addEmoticon(record, true);
    cloudImageTable->sortItems(true);
    cloudImageTable->requestPendingPictures();
}

void CImageSelect::slot_deleteCloudEmotionFinished(QStringList strReqIds)
{
    cloudImageTable->removeEmoticons(strReqIds);
}

void CImageSelect::slot_moveCloudEmotionFinished(QList<GIFEMOTICON> emoList)
{
    cloudImageTable->updateSortKeys(emoList);
}

// Type 0 means the cloud table, any other value the promotion table.
void CImageSelect::slot_upadteImagePath(QString id, QString path, int nType)
{
    (nType == 0 ? cloudImageTable : promotionImageTable)->updateImagePath(id, path);
}

void CImageSelect::slot_isCloudTableMenuEnable(bool isEnable)
{
    cloudImageTable->setMenuEnabled(isEnable);
}

void CImageSelect::slot_PromEmoLoadedFinish()
{
    promotionStackedWidget->setCurrentIndex(1);
    // The waiting animation ends here; its pointer is reset because showPromotionPage tests it
    // before starting one.
    delete promotionMovie;
    promotionMovie = nullptr;
    const QMap<QString, GIFEMOTICON> map =
        CGlobalData::instance() ? CGlobalData::instance()->getPromotionEmoticonMap() : QMap<QString, GIFEMOTICON>();
    promotionImageTable->setEmoticonList(map.values());
    promotionImageTable->sortItems(false);
}

// ---- window ----

bool CImageSelect::eventFilter(QObject* watched, QEvent* event)
{
    // The picker closes a moment after losing the focus, from the timer and not from within the
    // event. The event itself is passed on.
    if (watched == this && event->type() == QEvent::WindowDeactivate)
        autoHideTimer.start(100);
    return QWidget::eventFilter(watched, event);
}

void CImageSelect::slot_AutoHide()
{
    autoHideTimer.stop();
    // hidePicker does not report the closing, so it is announced here with the current mode.
    MainEventProcess::notifyEmoticonPickerHidden(false, mode);
    hidePicker();
}

// Handles a change of language while the picker exists. The default group is known by its
// translated name, so its tab, its key in groupButtons and the group lists all change to the new
// one; the user's groups carry their own names and stay.
void CImageSelect::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    loadTipLab->setText(QStringLiteral("正在同步中，请稍等..."));
    promotionLoadTipLab->setText(QStringLiteral("正在获取大促表情，请稍等..."));
    const QString caption = QObject::tr("default");
    // Has to be looked up by the old caption, so this comes before defaultCaption is replaced. The
    // tab is absent when the row shows a later page, and then only the lists change.
    if (QAbstractButton* button = groupButtons.value(defaultCaption)) {
        button->setText(caption);
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(caption) + DpiScale::scaleValue(12));
        groupButtons.remove(defaultCaption);
        groupButtons.insert(caption, button);
    }
    defaultCaption = caption;
    fixedGroups = QStringList{caption};
    rebuildAllGroups();
    Set_Emo->setIconText(glyph(0xE605), 16, 0);
}
