/*
 * Builds and drives a two-panel window: a searchable list on the left, the opened item on the
 * right. An item opened in either list arrives at slot_openFavoriteDiag, which records its code,
 * chooses a content page by type and asks for its pictures. Picture requests from the page and
 * from the list rows meet in fetchChatPicture, which queues them under a key; the finish slot
 * looks that key up and passes the result to page and list. m_nListType, 1 for the full list and 0
 * for the search list, tells the shared slots which list is in use.
 */
#include "favorite/FavoriteWidget.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/OutsideBounds.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CSearchLineEditEx.h"
#include "ctrls/NoticeWidget.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteDynamicManager.h"
#include "favorite/FavoriteListView.h"
#include "favorite/FavoriteMainWindowLink.h"
#include "favorite/FavoriteUrlDialog.h"
#include "http/CHttpFunNew.h"
#include "http/ViewDownloads.h"
#include "records/FavoriteData.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"
#include "records/MessageData.h"
#include "records/SysUIData.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// These code points lie in Unicode's private use area, so they show as icons only in a font that
// maps them. They are handed to setIconText as ordinary text.
const QString kGlyphMin = QString(QChar(0xE62A));
const QString kGlyphMax = QString(QChar(0xE62B));
const QString kGlyphRestore = QString(QChar(0xE635));
const QString kGlyphClose = QString(QChar(0xE62C));
const QString kGlyphForward = QString(QChar(0xE6C4));
const QString kGlyphDelete = QString(QChar(0xE622));

// The object name is more than a label: the style sheets below pick widgets by it, as in
// QWidget#leftWidget, so renaming one here silently drops its style. The parent owns the result.
QWidget* namedWidget(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Passing the owner to the constructor installs the layout on that widget, which can have only
// one, so call this once per widget. The margins are zeroed because Qt would otherwise add the
// style's default ones; a caller that wants margins sets them afterwards.
template <class Layout>
Layout* namedLayout(QWidget* owner, const char* name, int spacing)
{
    auto* layout = new Layout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

// NoFocus leaves the keyboard focus where it was, for example in the search field, when a button
// is clicked. The sizes are unscaled; the constructor scales the finished tree.
CIconButtonEx* windowButton(QWidget* parent, const char* name)
{
    auto* button = new CIconButtonEx(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(24, 24);
    button->setIconSize(QSize(18, 18));
    button->setMouseTracking(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(true);
    button->setFlat(true);
    return button;
}

// The label comes back through the reference and is only a child of the page so far. The caller
// still has to create the page's layout and add the label to it with the alignment it wants.
QWidget* labelPage(QWidget* parent, const char* name, QLabel*& label, const char* labelName)
{
    QWidget* page = namedWidget(parent, name);
    label = new QLabel(page);
    label->setObjectName(QLatin1String(labelName));
    return page;
}

// Both ends count: 1 and 4 are shown as text, 0 and 5 are not.
bool isShownAsText(int type)
{
    return type >= 1 && type <= 4;
}

// A set and not a range: 24 lies between members but gives false.
bool isShownAsFile(int type)
{
    return type == 21 || type == 22 || type == 23 || type == 25;
}

} // namespace

// Creates the whole widget tree with unscaled pixel sizes. It must run before anything else
// touches the pointers in this struct, and before the constructor scales the tree, since widgets
// added later would miss that scaling.
void Ui_favoriteWidget::setupUi(QWidget* favoriteWidget)
{
    favoriteWidget->setObjectName(QStringLiteral("favoriteWidget"));
    favoriteWidget->resize(917, 544);
    horizontalLayout = namedLayout<QHBoxLayout>(favoriteWidget, "horizontalLayout", 0);

    backGroundWidget = namedWidget(favoriteWidget, "backGroundWidget");
    auto* columns = namedLayout<QHBoxLayout>(backGroundWidget, "horizontalLayout_2", 0);

    // Left: the search row over the list pages.
    leftWidget = namedWidget(backGroundWidget, "leftWidget");
    // This width and the 1 pixel line are fixed, so the right panel takes up every change of the
    // window's width. At the initial 917 it gets 917 - 249 - 1 = 667 pixels.
    leftWidget->setFixedWidth(249);
    auto* left = namedLayout<QVBoxLayout>(leftWidget, "verticalLayout", 10);
    left->setContentsMargins(0, 16, 0, 0);
    left_top_widget = namedWidget(leftWidget, "left_top_widget");
    left_top_widget->setFixedHeight(24);
    auto* searchRow = namedLayout<QHBoxLayout>(left_top_widget, "horizontalLayout_3", 0);
    searchRow->setContentsMargins(12, 0, 11, 0);
    lineEdit = new CSearchLineEditEx(left_top_widget);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    searchRow->addWidget(lineEdit);
    left->addWidget(left_top_widget);

    left_bottom_widget = namedWidget(leftWidget, "left_bottom_widget");
    auto* bottom = namedLayout<QVBoxLayout>(left_bottom_widget, "verticalLayout_2", 0);
    widget = namedWidget(left_bottom_widget, "widget");
    auto* stackHolder = namedLayout<QVBoxLayout>(widget, "verticalLayout_3", 0);
    stackedWidget = new QStackedWidget(widget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    favoriteInitPage = namedWidget(stackedWidget, "favoriteInitPage");
    auto* initLayout = namedLayout<QVBoxLayout>(favoriteInitPage, "verticalLayout_4", 0);
    initListView = new FavoriteListView(favoriteInitPage);
    initListView->setObjectName(QStringLiteral("initListView"));
    initListView->setFrameShape(QFrame::NoFrame);
    initListView->setMinimumHeight(10);
    initLayout->addWidget(initListView);
    stackedWidget->addWidget(favoriteInitPage);

    emptyPage = labelPage(stackedWidget, "emptyPage", label_2, "label_2");
    auto* emptyLayout = namedLayout<QVBoxLayout>(emptyPage, "verticalLayout_5", 0);
    // The heights 48 and 278 are size hints, not fixed gaps: with the Expanding policy both
    // spacers can grow or shrink around the label as the panel's height changes.
    emptyLayout->addSpacerItem(new QSpacerItem(20, 48, QSizePolicy::Minimum, QSizePolicy::Expanding));
    emptyLayout->addWidget(label_2, 0, Qt::AlignHCenter);
    emptyLayout->addSpacerItem(new QSpacerItem(20, 278, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget->addWidget(emptyPage);

    favoriteSearchPage = namedWidget(stackedWidget, "favoriteSearchPage");
    auto* searchLayout = namedLayout<QVBoxLayout>(favoriteSearchPage, "verticalLayout_6", 0);
    searchListView = new FavoriteListView(favoriteSearchPage);
    searchListView->setObjectName(QStringLiteral("searchListView"));
    searchListView->setFrameShape(QFrame::NoFrame);
    searchLayout->addWidget(searchListView);
    stackedWidget->addWidget(favoriteSearchPage);

    noSearchPage = labelPage(stackedWidget, "noSearchPage", label_4, "label_4");
    auto* noSearchLayout = namedLayout<QVBoxLayout>(noSearchPage, "verticalLayout_7", 0);
    label_4->setFixedHeight(26);
    noSearchLayout->addWidget(label_4, 0, Qt::AlignHCenter | Qt::AlignTop);
    // The stretch takes the height left over, which keeps the label at the top of the page.
    noSearchLayout->addStretch();
    stackedWidget->addWidget(noSearchPage);

    failPage = labelPage(stackedWidget, "failPage", label_3, "label_3");
    auto* failLayout = namedLayout<QVBoxLayout>(failPage, "verticalLayout_8", 0);
    label_3->setAlignment(Qt::AlignCenter);
    failLayout->addWidget(label_3, 0, Qt::AlignCenter);
    stackedWidget->addWidget(failPage);

    stackHolder->addWidget(stackedWidget);
    bottom->addWidget(widget);
    left->addWidget(left_bottom_widget);
    columns->addWidget(leftWidget);

    // The line between the panels.
    widget_2 = namedWidget(backGroundWidget, "widget_2");
    widget_2->setFixedWidth(1);
    auto* lineLayout = namedLayout<QVBoxLayout>(widget_2, "verticalLayout_9", 0);
    favoriteSeparator = new QLabel(widget_2);
    favoriteSeparator->setObjectName(QStringLiteral("favoriteSeparator"));
    favoriteSeparator->setFixedWidth(1);
    lineLayout->addWidget(favoriteSeparator);
    columns->addWidget(widget_2);

    // Right: the top bar over the content pages.
    rightWidget = namedWidget(backGroundWidget, "rightWidget");
    auto* right = namedLayout<QVBoxLayout>(rightWidget, "verticalLayout_10", 0);
    right_top_widget = namedWidget(rightWidget, "right_top_widget");
    right_top_widget->setFixedHeight(29);
    auto* bar = namedLayout<QHBoxLayout>(right_top_widget, "horizontalLayout_4", 0);
    bar->setContentsMargins(0, 0, 5, 0);
    rightTopLeftBtnWidget = namedWidget(right_top_widget, "rightTopLeftBtnWidget");
    auto* leftButtons = namedLayout<QHBoxLayout>(rightTopLeftBtnWidget, "horizontalLayout_5", 0);
    btnForward = windowButton(rightTopLeftBtnWidget, "btnForward");
    btnDelete = windowButton(rightTopLeftBtnWidget, "btnDelete");
    btnForward->setStyleSheet(QStringLiteral("font-size:14px;"));
    btnDelete->setStyleSheet(QStringLiteral("font-size:14px;"));
    leftButtons->addWidget(btnForward);
    leftButtons->addWidget(btnDelete);
    // With a fixed horizontal policy each button group stays as wide as its visible buttons need,
    // and the stretch between the two groups takes the remaining width of the bar.
    rightTopLeftBtnWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    bar->addWidget(rightTopLeftBtnWidget);
    bar->addStretch();
    rightTopRightBtnWidget = namedWidget(right_top_widget, "rightTopRightBtnWidget");
    auto* rightButtons = namedLayout<QHBoxLayout>(rightTopRightBtnWidget, "horizontalLayout_6", 0);
    btnMin = windowButton(rightTopRightBtnWidget, "btnMin");
    btnMax = windowButton(rightTopRightBtnWidget, "btnMax");
    btnClose = windowButton(rightTopRightBtnWidget, "btnClose");
    rightButtons->addWidget(btnMin);
    rightButtons->addWidget(btnMax);
    rightButtons->addWidget(btnClose);
    rightTopRightBtnWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    bar->addWidget(rightTopRightBtnWidget);
    right->addWidget(right_top_widget);

    right_boottom_widget = namedWidget(rightWidget, "right_boottom_widget");
    auto* content = namedLayout<QVBoxLayout>(right_boottom_widget, "verticalLayout_11", 0);
    stackedWidget_2 = new QStackedWidget(right_boottom_widget);
    stackedWidget_2->setObjectName(QStringLiteral("stackedWidget_2"));
    page = labelPage(stackedWidget_2, "page", label, "label");
    auto* pictureLayout = namedLayout<QVBoxLayout>(page, "verticalLayout_12", 0);
    label->setFixedSize(240, 189);
    pictureLayout->addWidget(label, 0, Qt::AlignCenter);
    stackedWidget_2->addWidget(page);
    servicePage = new FavoriteUrlDialog(stackedWidget_2);
    servicePage->setObjectName(QStringLiteral("servicePage"));
    stackedWidget_2->addWidget(servicePage);
    // Created without a parent, but addWidget below makes the stack its parent, and with that its
    // owner. The same holds for PicMsgPage.
    dynamicPage = new FavoriteDynamicDialog(nullptr);
    dynamicPage->setObjectName(QStringLiteral("dynamicPage"));
    stackedWidget_2->addWidget(dynamicPage);
    PicMsgPage = new FavoriteChatMsgDialog(nullptr);
    PicMsgPage->setObjectName(QStringLiteral("PicMsgPage"));
    stackedWidget_2->addWidget(PicMsgPage);
    content->addWidget(stackedWidget_2);
    right->addWidget(right_boottom_widget);
    columns->addWidget(rightWidget);

    horizontalLayout->addWidget(backGroundWidget);
    // Comes after the tree is built because it writes to labels and to the search field without
    // checking the pointers.
    retranslateUi(favoriteWidget);
    // Indexes follow the order of the addWidget calls: on the left init is 0, empty 1, search 2,
    // no result 3 and fail 4, so the left side starts on failPage; on the right, index 1 is
    // servicePage. A page inserted earlier in either stack would shift these two choices. The
    // slots select pages by pointer and would not notice.
    stackedWidget->setCurrentIndex(4);
    stackedWidget_2->setCurrentIndex(1);
}

// Sets the base texts. Callers that want their own tr() texts on the same widgets must set them
// after this call, or they are overwritten.
void Ui_favoriteWidget::retranslateUi(QWidget* favoriteWidget)
{
    Q_UNUSED(favoriteWidget);
    lineEdit->setPlaceholderText(QCoreApplication::translate("favoriteWidget", "搜索收藏"));
    label_2->setText(QCoreApplication::translate("favoriteWidget", "暂无收藏内容"));
    label_3->setText(QCoreApplication::translate("favoriteWidget", "系统繁忙，该功能临时关闭"));
    label->setText(QString());
}

FavoriteWidget* FavoriteWidget::s_instance = nullptr;

// Creates the window on first use. Closing it deletes it, because of WA_DeleteOnClose, and the
// destructor resets s_instance, so the next call builds a fresh window. Callers should therefore
// ask again instead of keeping the pointer. As it creates a widget, it belongs on the GUI thread.
FavoriteWidget* FavoriteWidget::instance()
{
    if (!s_instance)
        s_instance = new FavoriteWidget();
    return s_instance;
}

// The order of the steps matters: the tree is built first, then the signals are connected, then
// everything is scaled and styled. Each of the two queues has its own limit, so list rows that
// fill theirs do not hold up the pictures of the opened item.
FavoriteWidget::FavoriteWidget()
    : QWidget(nullptr)
    , m_openedPictures(new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, this))
    , m_rowPictures(new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, this))
{
    ui.setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    ui.lineEdit->enableSearchBtnImg();
    ui.lineEdit->setToolTip(tr("searchFavorite"));

    ui.btnMin->setIconText(kGlyphMin, 12, 2);
    ui.btnMin->setToolTip(tr("min"));
    const IFavoriteMainWindow* mainWindow = FavoriteMainWindowLink::installed();
    // Holds the opposite of the real state on purpose, because updateMaxButton flips it. If the
    // main window is maximized the flag is set to false here, and the call then shows the restore
    // icon and leaves it true. Without a main window it starts true and ends false, with the
    // maximize icon.
    m_bMaximized = !(mainWindow && mainWindow->isFavoriteWindowMaximized());
    updateMaxButton();
    ui.btnClose->setIconText(kGlyphClose, 12, 3);
    ui.btnClose->setToolTip(tr("close"));
    ui.btnForward->setIconText(kGlyphForward, 16, 0);
    ui.btnForward->setToolTip(tr("transmit"));
    ui.btnDelete->setIconText(kGlyphDelete, 16, 0);
    ui.btnDelete->setToolTip(tr("delete"));

    m_strSearchText.clear();
    initConnect();
    DpiScale::scaleWidget(this);
    // After the tree is scaled: the style sheets are scaled here, once, and the picture
    // takes the label's scaled size.
    initStyle();
    connect(ui.PicMsgPage, &FavoriteChatMsgDialog::signal_downloadPicture, this,
            &FavoriteWidget::slot_downloadChatPicture);
    // The manager outlives this window and keeps a plain pointer to its page, which is why the
    // destructor has to take it back.
    FavoriteDynamicManager::instance()->setTargetPage(ui.dynamicPage);
}

FavoriteWidget::~FavoriteWidget()
{
    // Before the page goes: a dropped download reports nothing.
    m_openedPictures->clear();
    m_rowPictures->clear();
    // The pages still exist at this point, since QWidget deletes its children only after this body
    // has run. The comparison leaves the manager alone if another page has been set in the
    // meantime.
    if (FavoriteDynamicManager::instance()->page() == ui.dynamicPage)
        FavoriteDynamicManager::instance()->setTargetPage(nullptr);
    // Lets instance() build a new window instead of returning the deleted one.
    if (s_instance == this)
        s_instance = nullptr;
}

FavoriteDynamicDialog* FavoriteWidget::getDynamicDialog() const
{
    return ui.dynamicPage;
}

// Fills in the style templates and applies them. The label sheets go through DpiScale here, so
// running this before the tree is scaled, or scaling their text again later, would give wrong
// sizes.
void FavoriteWidget::initStyle()
{
    m_strInitListStyle = QStringLiteral("QWidget#initListView{background-color: transparent;}");
    m_strSearchListStyle = QStringLiteral("QWidget#searchListView{background-color: transparent;}");
    m_strLabel4Style = QStringLiteral("QLabel#label_4{font: 12px '微软雅黑'; color: rgba(%1, %2);}");
    m_strLabel2Style = QStringLiteral("QLabel#label_2{font: 14px '微软雅黑'; color: rgba(%1, %2)}");
    m_strLabelStyle = QStringLiteral("QLabel#label{font: 20px '微软雅黑';}");
    m_strSeparatorStyle = QStringLiteral("QLabel#favoriteSeparator{background-color: rgba(%1, %2);}");
    // A sheet set on the window reaches all its children, so the id selectors are what limit these
    // rules to the two list views.
    setStyleSheet(m_strInitListStyle + m_strSearchListStyle);

    const SysUIData skin = CommonFun::getSysUIData();
    ui.leftWidget->setStyleSheet(
        QStringLiteral("QWidget#leftWidget{background-color:%1;}").arg(skin.normalWidgetLeftColor));
    ui.rightWidget->setStyleSheet(
        QStringLiteral("QWidget#rightWidget{background-color: %1;}").arg(skin.normalWidgetRightColor));

    // The path is relative, so it depends on the working directory; if the file can't be read the
    // pixmap is null and the label stays blank. The picture is stretched to the label's exact size
    // without keeping its proportions.
    ui.label->setPixmap(QPixmap(QStringLiteral("Resources/image/default.png"))
                            .scaled(ui.label->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
    ui.label->setAlignment(Qt::AlignCenter);
    ui.lineEdit->setPlaceholderText(tr("searchFavorite"));
    ui.label_4->setText(tr("nosearchresult"));
    ui.label_2->setText(tr("favorieteNoContent"));

    // The first argument fills the three colour channels at once and the second the alpha, so
    // label_4 ends up with color: rgba(130,130,130, 255).
    const QString grey = QStringLiteral("130,130,130");
    const QString opaque = QStringLiteral("255");
    ui.label_4->setStyleSheet(DpiScale::scaleStyleSheet(m_strLabel4Style.arg(grey, opaque)));
    ui.label_2->setStyleSheet(DpiScale::scaleStyleSheet(m_strLabel2Style.arg(grey, opaque)));
    ui.label->setStyleSheet(DpiScale::scaleStyleSheet(m_strLabelStyle));
    ui.favoriteSeparator->setStyleSheet(
        DpiScale::scaleStyleSheet(m_strSeparatorStyle.arg(QStringLiteral("224,224,224"), opaque)));
}

// Called once, from the constructor: a second call would connect everything twice, and a single
// click would then run its slot twice.
void FavoriteWidget::initConnect()
{
    connect(ui.btnMin, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_min);
    connect(ui.btnMax, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_max);
    connect(ui.btnClose, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_close);
    connect(ui.btnDelete, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_deleteFavorite);
    connect(ui.btnForward, &CIconButtonEx::clicked, this, &FavoriteWidget::slot_forwardFavorite);
    // Both lists feed the same three slots, which do not learn the sender. Code that has to act on
    // one list consults m_nListType instead.
    for (FavoriteListView* list : {ui.initListView, ui.searchListView}) {
        connect(list, &FavoriteListView::signal_downMessageDataPic, this, &FavoriteWidget::slot_downMessageDataPic);
        connect(list, &FavoriteListView::signal_openFavoriteDiag, this, &FavoriteWidget::slot_openFavoriteDiag);
        connect(list, &FavoriteListView::signal_switchStackPage, this, &FavoriteWidget::slot_switchStackPage);
    }
    // Every change of the text starts a search, and clearing the field brings the full list back.
    connect(ui.lineEdit, &CSearchLineEditEx::textChanged, this, &FavoriteWidget::slot_searchFavorite);
    connect(ui.searchListView, &FavoriteListView::signal_syncDelInitPageItem, this,
            &FavoriteWidget::slot_syncDelInitPageItem);
    // The main window connects its size signal when it embeds the window.
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &FavoriteWidget::slot_skinChange);
}

// Flips the button instead of asking for the window's real state, so it must run exactly once for
// each change between normal and maximized. Afterwards m_bMaximized is true when the restore icon
// is showing: false becomes true with restore, true becomes false with maximize.
void FavoriteWidget::updateMaxButton()
{
    if (!m_bMaximized) {
        ui.btnMax->setToolTip(tr("restore"));
        ui.btnMax->setIconText(kGlyphRestore, 12, 2);
        m_bMaximized = true;
    } else {
        ui.btnMax->setToolTip(tr("max"));
        ui.btnMax->setIconText(kGlyphMax, 12, 2);
        m_bMaximized = false;
    }
}

// setStyleSheet replaces a panel's whole sheet, so a rule that should survive a skin change has to
// be in these strings as well as in initStyle.
void FavoriteWidget::slot_skinChange(const SysUIData& skindata)
{
    ui.leftWidget->setStyleSheet(QStringLiteral("QWidget#leftWidget{border-radius:2px;background-color: %1;}")
                                     .arg(skindata.normalWidgetLeftColor));
    ui.rightWidget->setStyleSheet(
        QStringLiteral("QWidget#rightWidget{background-color: %1;}").arg(skindata.normalWidgetRightColor));
}

void FavoriteWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::LanguageChange)
        return;
    // Runs first because it writes its own placeholder and label_3 text; the tr() texts below then
    // replace them. In the other order they would be lost.
    ui.retranslateUi(this);
    ui.lineEdit->setToolTip(tr("searchFavorite"));
    ui.lineEdit->setPlaceholderText(tr("searchFavorite"));
    ui.label_4->setText(tr("nosearchresult"));
    ui.label_3->setText(tr("serviceUnavailableTryAgainLater"));
}

// Clears the right side and loads the current list again. Unlike slot_searchFavorite, which only
// brings the full list's page to the front, it calls initData when there is no search text.
void FavoriteWidget::refreshView()
{
    ui.stackedWidget_2->setCurrentWidget(ui.page);
    ui.btnForward->hide();
    ui.btnDelete->hide();
    if (!m_strSearchText.trimmed().isEmpty()) {
        m_nListType = 0;
        ui.searchListView->setType(0);
        // The left page is not changed here; it follows when the list sends
        // signal_switchStackPage.
        ui.searchListView->slot_searchFavorite(m_strSearchText);
    } else {
        m_nListType = 1;
        ui.stackedWidget->setCurrentWidget(ui.favoriteInitPage);
        ui.initListView->setType(1);
        ui.initListView->initData();
    }
}

// Text made only of spaces counts as empty and leads back to the full list. The right panel is
// left alone, so an opened item stays visible while the user types.
void FavoriteWidget::slot_searchFavorite(const QString& text)
{
    m_strSearchText = text.trimmed();
    if (!m_strSearchText.isEmpty()) {
        m_nListType = 0;
        ui.searchListView->setType(0);
        ui.searchListView->slot_searchFavorite(text);
    } else {
        m_nListType = 1;
        ui.stackedWidget->setCurrentWidget(ui.favoriteInitPage);
        ui.initListView->setType(1);
    }
}

// The numbers are codes sent by the lists, not stack indexes: code 0 shows emptyPage, which has
// index 1, and code 5 shows failPage, which has index 4. Codes 4 and 6 leave the left page as it
// is, and unknown codes do nothing.
void FavoriteWidget::slot_switchStackPage(int page)
{
    switch (page) {
    case 0:
        ui.btnForward->hide();
        ui.btnDelete->hide();
        ui.stackedWidget->setCurrentWidget(ui.emptyPage);
        ui.stackedWidget_2->setCurrentWidget(ui.page);
        break;
    case 1:
        ui.stackedWidget->setCurrentWidget(ui.favoriteInitPage);
        break;
    case 2:
        ui.stackedWidget->setCurrentWidget(ui.favoriteSearchPage);
        break;
    case 3:
        ui.stackedWidget->setCurrentWidget(ui.noSearchPage);
        break;
    case 4:
        // Only the right side is reset: with no item open, there is nothing for the two buttons to
        // act on.
        ui.btnForward->hide();
        ui.btnDelete->hide();
        ui.stackedWidget_2->setCurrentWidget(ui.page);
        break;
    case 5:
        ui.stackedWidget->setCurrentWidget(ui.failPage);
        break;
    case 6: {
        auto* notice = new NoticeWidget;
        notice->setNoticeText(tr("serviceUnavailableTryAgainLater"), 2);
        // The size must be settled before the position is worked out from it. The notice gets no
        // parent, so move() takes screen coordinates, hence mapToGlobal. A notice of 200 by 40,
        // with scaleValue(30) giving 30, goes 100 left and 20 + 30 = 50 up from the panel's
        // centre.
        notice->adjustSize();
        const QPoint centre = ui.right_boottom_widget->mapToGlobal(ui.right_boottom_widget->rect().center());
        notice->move(centre - QPoint(notice->width() / 2, notice->height() / 2 + DpiScale::scaleValue(30)));
        notice->show();
        break;
    }
    default:
        break;
    }
}

void FavoriteWidget::slot_openFavoriteDiag(FavoriteData& favoriteData)
{
    // Set before anything is requested: picture keys are built from this code, and results that
    // arrive later are compared with it to see whether their item is still open.
    m_strCurFavoriteCode = QString::number(favoriteData.favoriteCode);
    ui.PicMsgPage->stopTurns();
    // The item shown before no longer needs its pictures; those on their way may still
    // serve its list row.
    m_openedPictures->dropWaiting();
    ui.btnDelete->show();
    // Hidden first and shown again only in the branches for service, chat and web items, so mixed
    // service messages and dynamic posts stay without it.
    ui.btnForward->hide();
    const QString& type = favoriteData.favoriteType;
    if (type == QLatin1String("serviceMessage")) {
        ui.btnForward->show();
        const FavoriteServiceData* service = favoriteData.serviceMessage();
        if (!service)
            return;
        if (service->se)
            ui.btnForward->hide();
        // The first link that isn't empty wins, in the order hlink, plink, mlink. If all three are
        // empty, loadUrl receives an empty string.
        QString link = service->hlink;
        if (link.isEmpty())
            link = service->plink;
        if (link.isEmpty())
            link = service->mlink;
        ui.servicePage->loadUrl(link);
        ui.stackedWidget_2->setCurrentWidget(ui.servicePage);
    } else if (type == QLatin1String("serviceMixMessage")) {
        if (const FavoriteServiceMixData* mix = favoriteData.serviceMixMessage()) {
            ui.PicMsgPage->clearWeb();
            ui.PicMsgPage->showServiceMixMessage(*mix);
            ui.stackedWidget_2->setCurrentWidget(ui.PicMsgPage);
        }
    } else if (type == QLatin1String("chatMessage")) {
        ui.btnForward->show();
        openChatMessage(favoriteData);
    } else if (type == QLatin1String("dynamicMessage")) {
        if (const DynamicResponseData* post = favoriteData.dynamicMessage()) {
            // Works on a copy because statusId is replaced by the favorite's code; the list's own
            // data keeps its original id.
            DynamicResponseData shown = *post;
            shown.statusId = m_strCurFavoriteCode;
            FavoriteDynamicManager::instance()->showFavoriteDynamic(shown);
            ui.stackedWidget_2->setCurrentWidget(ui.dynamicPage);
        }
    } else if (type == QLatin1String("webMessage")) {
        ui.btnForward->show();
        if (const FavoriteWebData* web = favoriteData.webMessage()) {
            ui.servicePage->loadUrl(web->hlk);
            ui.stackedWidget_2->setCurrentWidget(ui.servicePage);
        }
    }
}

// Repacks the favorite as a MessageData so that the conversion and the page's show methods can
// work on it. Text that is shown in pieces leaves early, and its pictures are requested later
// through slot_downloadChatPicture. For other types the pictures are requested here, all at once.
void FavoriteWidget::openChatMessage(const FavoriteData& favorite)
{
    const FavoriteChatData* chat = favorite.chatMessage();
    if (!chat)
        return;
    MessageData message;
    FavoriteMessageFields::messageType(message) = chat->subType;
    message.content = chat->body;
    message.fromJid = chat->creater;
    if (FavoriteChatDataMgr::TextPieces::takes(chat->subType)) {
        // A long text shows its first screen at once; its pictures are asked for piece by piece.
        ui.PicMsgPage->clearWeb();
        ui.PicMsgPage->showTextInTurns(message);
        ui.stackedWidget_2->setCurrentWidget(ui.PicMsgPage);
        return;
    }
    FavoriteChatDataMgr::instance()->convertMessage(message);
    // Maps file id to file name. The item's code is put in front of the id to form the download
    // key, so code 17 with id ab gives 17ab, the same form that slot_downloadChatPicture uses.
    const QMap<QString, QString> pictures = FavoriteMessageFields::pictureMap(message);
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it)
        fetchChatPicture(m_openedPictures, m_strCurFavoriteCode + it.key(), m_strCurFavoriteCode, it.key(),
                         it.value());

    ui.PicMsgPage->clearWeb();
    const int type = chat->subType;
    if (isShownAsText(type))
        ui.PicMsgPage->showTextMessage(message);
    else if (isShownAsFile(type))
        ui.PicMsgPage->showFileMessage(message);
    else
        return;
    ui.stackedWidget_2->setCurrentWidget(ui.PicMsgPage);
}

// The window keeps no selection of its own, so the list in use has to know which item is meant.
void FavoriteWidget::slot_deleteFavorite()
{
    if (m_nListType == 1)
        ui.initListView->slot_deleteFavorite();
    else if (m_nListType == 0)
        ui.searchListView->slot_deleteFavorite();
}

void FavoriteWidget::slot_forwardFavorite()
{
    if (m_nListType == 1)
        ui.initListView->slot_forwardFavorite();
}

// Calls the full list's result handler, not its delete slot: the search list has dealt with the
// deletion, and the full list only has to follow.
void FavoriteWidget::slot_syncDelInitPageItem(qint64 favoriteCode)
{
    ui.initListView->slot_deleteFavoriteResult(true, favoriteCode, 200);
}

// Each signal flips the button, so the main window must send it once per size change.
void FavoriteWidget::slot_notifyWindowsSize()
{
    updateMaxButton();
}

void FavoriteWidget::slot_min()
{
    if (IFavoriteMainWindow* mainWindow = FavoriteMainWindowLink::installed())
        mainWindow->minimizeFavoriteWindow();
}

// Does not touch the button itself; its icon changes when slot_notifyWindowsSize is called. The
// broadcast goes out even when no main window is installed.
void FavoriteWidget::slot_max()
{
    if (IFavoriteMainWindow* mainWindow = FavoriteMainWindowLink::installed())
        mainWindow->maximizeOrRestoreFavoriteWindow();
    MainEventProcess::broadcastMaximizeMainWindow();
}

void FavoriteWidget::slot_close()
{
    if (IFavoriteMainWindow* mainWindow = FavoriteMainWindowLink::installed())
        mainWindow->closeFavoriteWindow();
}

void FavoriteWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Covers the full height of the right panel, not just its top bar. A child widget that accepts
    // the double-click itself keeps it from getting here.
    const QRect titleArea(ui.leftWidget->width(), 0, ui.rightWidget->width(), ui.rightWidget->height());
    if (event->button() == Qt::LeftButton && titleArea.contains(event->pos()))
        slot_max();
    // Accepted in either case, so the double-click does not travel on to a parent when this window
    // is embedded.
    event->accept();
}

// ---- chat pictures ----

void FavoriteWidget::slot_downloadChatPicture(const QString& strFileId, const QString& strFileName)
{
    fetchChatPicture(m_openedPictures, m_strCurFavoriteCode + strFileId, m_strCurFavoriteCode, strFileId,
                     strFileName);
}

void FavoriteWidget::slot_downMessageDataPic(qint64 favoriteCode, QString& fileId, QString& fileName)
{
    // Keyed by the picture: rows showing one picture share its download, and its end serves
    // every row waiting for it.
    const QString code = QString::number(favoriteCode);
    // The row/ prefix keeps these keys apart from those of the opened item, which begin with its
    // numeric code, as both kinds share m_mapChatPicDownload. File ab named x.png becomes
    // row/ab/x.png.
    startChatPictureDownload(QStringLiteral("row/") + fileId + QLatin1Char('/') + fileName, code, fileId, fileName);
}

void FavoriteWidget::startChatPictureDownload(const QString& key, const QString& code, const QString& fileId,
                                              const QString& fileName)
{
    fetchChatPicture(m_rowPictures, key, code, fileId, fileName);
}

void FavoriteWidget::fetchChatPicture(ViewDownloads* downloads, const QString& key, const QString& code,
                                      const QString& fileId, const QString& fileName)
{
    // Stored before the request is queued, because the finish slot gets back only the key and
    // finds the rest here. The slot reads the list by position, so the order code, file id, file
    // name has to stay.
    m_mapChatPicDownload.insert(key, QStringList{code, fileId, fileName});
    // An empty folder leads to an empty target and is handled just like a rejected name.
    const QString folder = CommonFun::getPicFavoritePath(QString());
    // A name from a message body never leaves the picture folder.
    const QString target = folder.isEmpty() ? QString() : CommonFun::safeChildPath(QFileInfo(folder).absoluteFilePath(), fileName);
    if (target.isEmpty()) {
        // The page marks the picture failed; the list keeps its waiting picture.
        IMLOG_WARN << "FavoriteWidget::startChatPictureDownload,bad name,fileId=" << fileId << "\n";
        // A list row may belong to an item that isn't open, and then the page has nothing to mark.
        if (code == m_strCurFavoriteCode)
            ui.PicMsgPage->ReplacePic(fileName, fileId, false);
        return;
    }
    // A few at a time, the opened item's apart from the list's: each running download holds
    // a socket and a lock file; the opened item's that wait are dropped when another opens.
    downloads->add(key, [this, key, fileId, fileName, target]() -> QObject* {
        // This body runs when the queue starts the job, possibly long after the call has returned,
        // which is why the strings are captured by value. mkpath also succeeds if the folder is
        // already there.
        QDir().mkpath(QFileInfo(target).absolutePath());
        auto* request = new CHttpFunNew();
        // Connected before startRequest, so that even a request that ends at once is reported.
        connect(request, &CHttpFunNew::signal_httpRequestFinished, this,
                &FavoriteWidget::slot_downloadChatPictureFinished);
        HttpRequestData data;
        data.setRequestType(6);
        data.objectId = fileId;
        data.fileName = fileName;
        data.localPath = target;
        // Comes back as the response's id, which is how the finish slot finds the entry.
        data.resultKey = key;
        request->startRequest(data);
        return request;
    });
}

void FavoriteWidget::slot_downloadChatPictureFinished(const HttpResponseData& responseData)
{
    const QString key = responseData.id;
    const QStringList entry = m_mapChatPicDownload.value(key);
    // An unknown key yields an empty list, so a response without an entry is dropped here and the
    // at() calls below stay in range.
    if (entry.size() < 3)
        return;
    const QString& code = entry.at(0);
    const QString& fileId = entry.at(1);
    const QString& fileName = entry.at(2);
    if (!responseData.errorMsg.isEmpty()) {
        IMLOG_ERROR << "FavoriteWidget::slot_downloadChatPictureFinished,error,msg=" << responseData.errorMsg
                    << ",fileId=" << fileId << "\n";
        notifyChatPictureResult(false, key, code, fileId, fileName, responseData.filePath);
        return;
    }
    // An empty path means the file could not be completed, so a transfer without an error message
    // can still be reported as failed.
    const QString path = FavoriteDownloadFiles::finishDownload(responseData.filePath);
    notifyChatPictureResult(!path.isEmpty(), key, code, fileId, fileName, path);
}

void FavoriteWidget::notifyChatPictureResult(bool ok, const QString& key, const QString& code, const QString& fileId,
                                             const QString& fileName, const QString& path)
{
    Q_UNUSED(key);
    // Stops a late result from reaching the wrong item: if 17 was open when the download began and
    // 18 is open now, the page is left alone. The list is told separately, since its row may show
    // the same picture whether or not the item is open.
    if (code == m_strCurFavoriteCode)
        ui.PicMsgPage->ReplacePic(fileName, fileId, ok);
    if (m_nListType == 1)
        ui.initListView->updateMessageDataPic(code, fileId, path);
}
