/*
 * Builds the frameless window where the user browses, adds and removes emoji packets. An outer
 * stack switches between the manager page and the detail page, and an inner stack inside the
 * manager page switches between the list of all packets, the list of added ones and an empty
 * notice. Clicks in the lists become requests to the shared EmojiPlatform, and its signals come
 * back to slots here that update the lists' states, covers and rows. The inner stack also
 * remembers which list the user came from while the detail is open. Widgets must be built before
 * texts and connections, and connections made before the first request.
 */
#include "emoticon/CloudEmoticonManagerWidget.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CPushButtonIconEx.h"
#include "emoticon/CloudEmoticonManagerListView.h"
#include "emoticon/CloudEmoticonManagerListViewDelegate.h"
#include "emoticon/EmojiPlatform.h"
#include "emoticon/EmotionDetail.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Giving the owner to the constructor installs the layout on it at once. A widget takes only one
// layout, so call this once for each owner.
template <typename Layout>
Layout* layoutOf(QWidget* owner, const char* name, int spacing, const QMargins& margins)
{
    auto* layout = new Layout(owner);
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    // Explicit margins replace the style's defaults; an empty QMargins() means zero on all four
    // sides.
    layout->setContentsMargins(margins);
    return layout;
}

QWidget* namedWidget(QWidget* parent, const char* name)
{
    auto* child = new QWidget(parent);
    child->setObjectName(QLatin1String(name));
    return child;
}

// The layout that receives the item with addItem takes ownership of it.
QSpacerItem* horizontalSpring()
{
    return new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

QSpacerItem* verticalSpring()
{
    return new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// A list page: the list above a spring, so a short list keeps its rows at the top.
QWidget* listPage(QWidget* parent, const char* name, CloudEmoticonManagerListView*& list, const char* listName)
{
    // The page is only a child of the stack at this point. It becomes a page when setupUi calls
    // addWidget, and the list is handed back through the reference.
    QWidget* page = namedWidget(parent, name);
    auto* layout = layoutOf<QVBoxLayout>(page, "listPageLayout", 0, QMargins(1, 1, 1, 0));
    list = new CloudEmoticonManagerListView(page);
    list->setObjectName(QLatin1String(listName));
    list->setFrameShape(QFrame::NoFrame);
    list->setLineWidth(0);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(list);
    layout->addItem(verticalSpring());
    return page;
}

} // namespace

CloudEmoticonManagerWidget::CloudEmoticonManagerWidget(QWidget* parent)
    : QWidget(parent)
{
    // This assigns the widget members that the rest of the class uses without null checks, so it
    // has to run first.
    setupUi();
    retranslateUi();
    QMetaObject::connectSlotsByName(this);

    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // Closing deletes the window, so it must be created with new, and a plain pointer to it is
    // invalid after slot_close.
    setAttribute(Qt::WA_DeleteOnClose);
    // Without a system frame there is no title bar, so minimising, closing and dragging are
    // handled by this class's own buttons and mouse handlers.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);

    // managerWidget is a plain widget with no clicked signal, so eventFilter watches for its mouse
    // release. The lists are watched for the mouse entering and leaving.
    managerWidget->installEventFilter(this);
    addListView->installEventFilter(this);
    removeListView->installEventFilter(this);
    // The modes are fixed before any packets are requested, so no row is built under the wrong
    // one.
    addListView->setRemoveMode(false);
    removeListView->setRemoveMode(true);
    // The added packets' covers come with their downloads; the service's list fetches its own.
    addListView->setFetchesCovers(true);

    backWidget->setTitleHeight(36);
    lbltitle->setStyleSheet(QStringLiteral("QLabel#lbltitle{font: 14px '微软雅黑';color:#333333;}"));
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    lblManager->setStyleSheet(QStringLiteral("QLabel#lblManager{font: 11px '微软雅黑';color:#333333;}"));
    btnManager->setStyleSheet(
        QStringLiteral("QPushButton#btnManager{color:#333333; background-color:transparent; border:none;}"));
    // showPage brings btnBack back on the pages that need it; the other two stay hidden through
    // the page switches.
    btnBack->hide();
    widgetMacBtutton->hide();
    widget_4->hide();
    // Runs when the tree is complete, because sizes in setupUi are unscaled. applyTexts comes
    // after it: that method scales its icon font itself and fits the empty picture to the label's
    // size at that moment.
    DpiScale::scaleWidget(this);

    applyTexts();
    // Connected before the request below, so an answer cannot arrive while no slot is listening.
    makeConnections();

    EmojiPlatform::instance()->getAllEmojiPacket();
    showPage(PAGE_ALL);
}

CloudEmoticonManagerWidget::~CloudEmoticonManagerWidget() = default;

// Creates the widget tree with unscaled sizes. Parents own their children, so the members are
// plain pointers that nothing here deletes.
void CloudEmoticonManagerWidget::setupUi()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CloudEmoticonManagerWidget"));
    setFixedSize(502, 591);
    verticalLayout = layoutOf<QVBoxLayout>(this, "verticalLayout", 0, QMargins());

    backWidget = new CBaseFormEx(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    // The same size as the window, whose layout has no margins, so backWidget fills it completely.
    backWidget->setFixedSize(502, 591);
    backLayout = layoutOf<QVBoxLayout>(backWidget, "verticalLayout_2", 2, QMargins());
    verticalLayout->addWidget(backWidget);

    titleWidget = namedWidget(backWidget, "titleWidget");
    titleWidget->setFixedHeight(36);
    titleLayout = layoutOf<QHBoxLayout>(titleWidget, "horizontalLayout", 0, QMargins(12, 0, 12, 0));

    widgetMacBtutton = namedWidget(titleWidget, "widgetMacBtutton");
    widgetMacBtutton->setFixedWidth(48);
    auto* macLayout = layoutOf<QVBoxLayout>(widgetMacBtutton, "verticalLayout_3", 0, QMargins());
    macMinMaxWidget = new CMacMinMaxButton(widgetMacBtutton);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macLayout->addWidget(macMinMaxWidget);
    titleLayout->addWidget(widgetMacBtutton);

    widget = namedWidget(titleWidget, "widget");
    widget->setFixedWidth(108);
    auto* backButtonLayout = layoutOf<QHBoxLayout>(widget, "horizontalLayout_2", 0, QMargins());
    btnBack = new CPushButtonIconEx(widget);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setFixedSize(52, 18);
    btnBack->setCursor(Qt::PointingHandCursor);
    btnBack->setFlat(true);
    backButtonLayout->addWidget(btnBack);
    backButtonLayout->addItem(horizontalSpring());
    titleLayout->addWidget(widget);
    // Together with the spring after widget_4 this shares the spare width, holding the title
    // between the left and right groups.
    titleLayout->addItem(horizontalSpring());

    lbltitle = new QLabel(titleWidget);
    lbltitle->setObjectName(QStringLiteral("lbltitle"));
    lbltitle->setAlignment(Qt::AlignCenter);
    // The detail page's title is a packet name from the server.
    lbltitle->setTextFormat(Qt::PlainText);
    titleLayout->addWidget(lbltitle);

    widget_4 = namedWidget(titleWidget, "widget_4");
    widget_4->setFixedWidth(102);
    titleLayout->addWidget(widget_4);
    titleLayout->addItem(horizontalSpring());

    verticalWidget = namedWidget(titleWidget, "verticalWidget");
    verticalWidget->setMinimumWidth(40);
    auto* managerHolder = layoutOf<QVBoxLayout>(verticalWidget, "verticalLayout_4", 0, QMargins());
    // The icon button and the label act as one control. The button reports its own clicks, while a
    // release on the label is ignored by the label and passes up to managerWidget, where
    // eventFilter sees it. The button keeps its own mouse events, so one click does not open the
    // page twice.
    managerWidget = namedWidget(verticalWidget, "managerWidget");
    managerWidget->setMinimumSize(40, 18);
    managerWidget->setCursor(Qt::PointingHandCursor);
    managerWidget->setMouseTracking(true);
    auto* managerLayout = layoutOf<QHBoxLayout>(managerWidget, "horizontalLayout_3", 0, QMargins());
    btnManager = new QPushButton(managerWidget);
    btnManager->setObjectName(QStringLiteral("btnManager"));
    btnManager->setFixedSize(16, 16);
    btnManager->setCursor(Qt::PointingHandCursor);
    btnManager->setMouseTracking(true);
    btnManager->setFlat(true);
    managerLayout->addWidget(btnManager);
    widget_2 = namedWidget(managerWidget, "widget_2");
    widget_2->setMinimumWidth(24);
    auto* labelLayout = layoutOf<QVBoxLayout>(widget_2, "verticalLayout_5", 0, QMargins(0, 2, 0, 0));
    lblManager = new QLabel(widget_2);
    lblManager->setObjectName(QStringLiteral("lblManager"));
    lblManager->setMinimumWidth(24);
    lblManager->setMouseTracking(true);
    lblManager->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labelLayout->addWidget(lblManager);
    managerLayout->addWidget(widget_2);
    managerHolder->addWidget(managerWidget);
    titleLayout->addWidget(verticalWidget);
    titleLayout->addItem(new QSpacerItem(14, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    btnMin = new CIconButtonEx(titleWidget);
    btnMin->setObjectName(QStringLiteral("btnMin"));
    btnClose = new CIconButtonEx(titleWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    // The order of this array is the order in the title bar: minimise first, close last at the
    // edge.
    for (CIconButtonEx* button : {btnMin, btnClose}) {
        button->setFixedSize(24, 24);
        button->setCursor(Qt::PointingHandCursor);
        button->setFlat(true);
        titleLayout->addWidget(button);
    }
    backLayout->addWidget(titleWidget);

    stackedWidget = new QStackedWidget(backWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setLineWidth(0);
    managerPage = namedWidget(stackedWidget, "managerPage");
    auto* managerPageLayout = layoutOf<QVBoxLayout>(managerPage, "verticalLayout_6", 0, QMargins(1, 0, 1, 0));
    stackedWidget_2 = new QStackedWidget(managerPage);
    stackedWidget_2->setObjectName(QStringLiteral("stackedWidget_2"));
    stackedWidget_2->setLineWidth(0);
    addPage = listPage(stackedWidget_2, "addPage", addListView, "addListView");
    addListView->setMaximumHeight(549);
    removePage = listPage(stackedWidget_2, "removePage", removeListView, "removeListView");

    // Springs above and below keep the picture and the tip in the middle of the page.
    noEmojiePacketPage = namedWidget(stackedWidget_2, "noEmojiePacketPage");
    auto* emptyLayout = layoutOf<QVBoxLayout>(noEmojiePacketPage, "verticalLayout_7", 10, QMargins());
    emptyLayout->addItem(verticalSpring());
    widget_3 = namedWidget(noEmojiePacketPage, "widget_3");
    widget_3->setMinimumHeight(200);
    auto* pictureLayout = layoutOf<QVBoxLayout>(widget_3, "verticalLayout_8", 0, QMargins());
    noEmojiPacketImg = new QLabel(widget_3);
    noEmojiPacketImg->setObjectName(QStringLiteral("noEmojiPacketImg"));
    noEmojiPacketImg->setMinimumSize(180, 140);
    pictureLayout->addWidget(noEmojiPacketImg, 0, Qt::AlignCenter);
    emptyLayout->addWidget(widget_3);
    noEmojiPacketTip = new QLabel(noEmojiePacketPage);
    noEmojiPacketTip->setObjectName(QStringLiteral("noEmojiPacketTip"));
    noEmojiPacketTip->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(noEmojiPacketTip);
    emptyLayout->addItem(verticalSpring());

    // The first widget added to an empty stack becomes its current one. Adding addPage first, and
    // managerPage first in the outer stack, lets applyTexts pick the right title before showPage
    // has ever run.
    stackedWidget_2->addWidget(addPage);
    stackedWidget_2->addWidget(removePage);
    stackedWidget_2->addWidget(noEmojiePacketPage);
    managerPageLayout->addWidget(stackedWidget_2);

    // The detail lives in the outer stack, not beside the lists, so opening it leaves the inner
    // stack's current list untouched for slot_back.
    showDetailPage = namedWidget(stackedWidget, "showDetailPage");
    auto* detailLayout = layoutOf<QVBoxLayout>(showDetailPage, "verticalLayout_9", 0, QMargins(1, 0, 1, 0));
    detailWidget = new EmotionDetail(showDetailPage);
    detailWidget->setObjectName(QStringLiteral("detailWidget"));
    detailLayout->addWidget(detailWidget);

    stackedWidget->addWidget(managerPage);
    stackedWidget->addWidget(showDetailPage);
    backLayout->addWidget(stackedWidget);
}

// Sets fixed texts, the title among them, so a caller has to restore the real title afterwards:
// applyTexts does so on the manager page, changeEvent on the detail page.
void CloudEmoticonManagerWidget::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("CloudEmoticonManagerWidget", "CloudEmoticonManagerWidget"));
    lbltitle->setText(QStringLiteral("添加表情"));
    noEmojiPacketImg->setText(QString());
    noEmojiPacketTip->setText(QStringLiteral("当前未添加表情包哦"));
}

// Sets the texts that depend on the language. It runs at construction and again from changeEvent,
// so it may only set values, not create widgets or connections.
void CloudEmoticonManagerWidget::applyTexts()
{
    if (isManagerPageShown())
        setTitle(isAddPageCurrent() ? QObject::tr("addemotion") : QObject::tr("manageEmojisAdded"));
    btnMin->setToolTip(QObject::tr("min"));
    btnClose->setToolTip(QObject::tr("close"));
    btnBack->setToolTip(QObject::tr("return"));
    btnBack->setIconAndText(QString(QChar(0xE63A)), QObject::tr("return"), 2);
    // The text set below is a private-use character that ordinary fonts have no sign for, so the
    // icon font and the text belong together.
    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(DpiScale::scaleValue(14));
    btnManager->setFont(iconFont);
    btnManager->setText(QString(QChar(0xE605)));
    lblManager->setText(QObject::tr("manager"));
    managerWidget->setToolTip(QObject::tr("manager"));
    // The path is relative to the working directory. If the picture cannot be loaded, the pixmap
    // is null and so is its scaled copy, leaving the label blank above the tip.
    const QPixmap empty(QStringLiteral("Resources/images/FriendDetail/nocontent.png"));
    noEmojiPacketImg->setPixmap(empty.scaled(noEmojiPacketImg->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Call once only: these connections are not unique, so a second call would make each slot run
// twice for one signal.
void CloudEmoticonManagerWidget::makeConnections()
{
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CloudEmoticonManagerWidget::slot_close);
    connect(macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &CloudEmoticonManagerWidget::slot_mini);
    connect(btnMin, &CIconButtonEx::clicked, this, &CloudEmoticonManagerWidget::slot_mini);
    connect(btnClose, &CIconButtonEx::clicked, this, &CloudEmoticonManagerWidget::slot_close);
    connect(btnBack, &CPushButtonIconEx::clicked, this, &CloudEmoticonManagerWidget::slot_back);
    connect(btnManager, &QPushButton::clicked, this, &CloudEmoticonManagerWidget::slot_openRemovePage);
    connect(addListView, &CloudEmoticonManagerListView::signal_addEmoticonPacket, this,
            &CloudEmoticonManagerWidget::slot_addEmoticonPacket);
    // Both lists can open the detail, but only the list of all packets adds and only the list of
    // added ones removes.
    for (CloudEmoticonManagerListView* list : {addListView, removeListView})
        connect(list, &CloudEmoticonManagerListView::signal_detailEmotionPacket, this,
                &CloudEmoticonManagerWidget::slot_detailEmotionPacket);
    connect(removeListView, &CloudEmoticonManagerListView::signal_removeEmotionPacket, this,
            &CloudEmoticonManagerWidget::slot_removeEmotionPacket);

    // The platform is shared and does not belong to this window. With this window as receiver, Qt
    // drops the connections when it is deleted, so a late answer never calls into a dead object.
    EmojiPlatformInterface* platform = EmojiPlatform::instance();
    using Platform = EmojiPlatformInterface;
    using Self = CloudEmoticonManagerWidget;
    connect(platform, &Platform::signal_GetAllEmojiPacket, this, &Self::slot_allPackets);
    connect(platform, &Platform::signal_GetSelfEmojiPacket, this, &Self::slot_addedPackets);
    connect(platform, &Platform::signal_PacketDetail, this, &Self::slot_packetDetail);
    connect(platform, &Platform::signal_downloadPackageProgress, this, &Self::slot_downloadProgress);
    connect(platform, &Platform::signal_downloadPackageFinish, this, &Self::slot_downloadFinish);
    connect(platform, &Platform::signal_downloadPackageCoverFinish, this, &Self::slot_coverFinish);
    connect(platform, &Platform::signal_downloadPackageBackgroundFinish, this, &Self::slot_backgroundFinish);
    connect(platform, &Platform::signal_DeleteEmojiPacket, this, &Self::slot_deleteResult);
    connect(platform, &Platform::signal_AddEmojiPacket, this, &Self::slot_addResult);
}

// Both are needed: the window title is what the system shows, for example in the task bar, and the
// label is the only title inside a frameless window.
void CloudEmoticonManagerWidget::setTitle(const QString& title)
{
    setWindowTitle(title);
    lbltitle->setText(title);
}

// Also true while the empty notice is showing, since it sits inside managerPage with the two
// lists.
bool CloudEmoticonManagerWidget::isManagerPageShown() const
{
    return stackedWidget->currentWidget() == managerPage;
}

// The inner stack keeps its page while the detail covers it, so this also tells which list lies
// behind the detail.
bool CloudEmoticonManagerWidget::isAddPageCurrent() const
{
    return stackedWidget_2->currentWidget() == addPage;
}

// Switches both stacks and the title bar together. The title argument counts only for PAGE_DETAIL,
// the list pages bring their own, and an unknown page number changes nothing.
void CloudEmoticonManagerWidget::showPage(int page, const QString& title)
{
    switch (page) {
    case PAGE_ALL:
        stackedWidget->setCurrentWidget(managerPage);
        stackedWidget_2->setCurrentWidget(addPage);
        btnBack->hide();
        managerWidget->show();
        setTitle(QObject::tr("addemotion"));
        break;
    case PAGE_ADDED:
        stackedWidget->setCurrentWidget(managerPage);
        stackedWidget_2->setCurrentWidget(removePage);
        btnBack->show();
        managerWidget->hide();
        setTitle(QObject::tr("manageEmojisAdded"));
        break;
    case PAGE_DETAIL:
        stackedWidget->setCurrentWidget(showDetailPage);
        btnBack->show();
        managerWidget->hide();
        setTitle(title);
        break;
    case PAGE_EMPTY:
        // The tip depends on the list being replaced, so it is chosen before the stack moves. If
        // the notice is already up, neither test matches and the tip stays. The title, back button
        // and manager button are left as that list had them.
        if (stackedWidget_2->currentWidget() == addPage)
            noEmojiPacketTip->setText(QObject::tr("noEmojiPacket"));
        else if (stackedWidget_2->currentWidget() == removePage)
            noEmojiPacketTip->setText(QObject::tr("noEmojiPacketAdded"));
        stackedWidget->setCurrentWidget(managerPage);
        stackedWidget_2->setCurrentWidget(noEmojiePacketPage);
        break;
    default:
        break;
    }
}

void CloudEmoticonManagerWidget::showEmptyPage()
{
    showPage(PAGE_EMPTY);
}

void CloudEmoticonManagerWidget::slot_mini()
{
    showMinimized();
}

void CloudEmoticonManagerWidget::slot_close()
{
    close();
}

// Goes back one level: from the detail to the list behind it, from the added packets to all
// packets.
void CloudEmoticonManagerWidget::slot_back()
{
    if (isManagerPageShown()) {
        showPage(PAGE_ALL);
        // The list page is made current first so that the notice, if needed, picks the tip for the
        // list of all packets.
        if (allPacketsEmpty)
            showEmptyPage();
        return;
    }
    detailWidget->resetDetail();
    // The inner stack has not moved since the detail was opened, so it still names the list to
    // return to.
    showPage(isAddPageCurrent() ? PAGE_ALL : PAGE_ADDED);
}

// Reached from the icon button and from eventFilter. The page is shown before the request, so an
// empty answer finds removePage current and picks the tip for added packets. Until the answer
// comes, the list shows what it already holds.
void CloudEmoticonManagerWidget::slot_openRemovePage()
{
    showPage(PAGE_ADDED);
    EmojiPlatform::instance()->getSelfEmojiPacket();
}

void CloudEmoticonManagerWidget::slot_addEmoticonPacket(QString strPacketId)
{
    // Queued before the request, so a quick answer finds the id. The ids stay in the order they
    // were asked for, which slot_addResult depends on.
    pendingAdds << strPacketId;
    EmojiPlatform::instance()->addEmojiPacket(strPacketId);
    // The downloading state draws a bar and is no click target, so the same packet cannot be added
    // again while it is under way.
    addListView->setPacketState(strPacketId, CloudEmoticonManagerListViewDelegate::STATE_DOWNLOADING, 0.0);
}

// The row stays until slot_deleteResult reports success, so a refused removal leaves both lists as
// they were.
void CloudEmoticonManagerWidget::slot_removeEmotionPacket(QString strPacketId)
{
    EmojiPlatform::instance()->deleteEmojiPacket(strPacketId);
}

void CloudEmoticonManagerWidget::slot_detailEmotionPacket(QString strPacketId, QString strPackName)
{
    // Only the outer stack moves here, which keeps the list of origin current in the inner one.
    stackedWidget->setCurrentWidget(showDetailPage);
    btnBack->show();
    managerWidget->hide();
    setTitle(strPackName);
    // Set before the request, because slot_packetDetail accepts only an answer whose id matches
    // this one.
    detailId = strPacketId;
    EmojiPlatform::instance()->getPacketDetail(strPacketId);
}

void CloudEmoticonManagerWidget::slot_allPackets(int iCode, QList<EmojiPacketDetail> packets)
{
    // Any code but 0 is a failure and is treated like an empty answer. The result is kept because
    // slot_back needs it later, when the user returns to this list.
    allPacketsEmpty = iCode != 0 || packets.isEmpty();
    if (!allPacketsEmpty)
        addListView->setPacketList(packets);
    else if (isManagerPageShown())
        showEmptyPage();
}

// Answers the request made in slot_openRemovePage. An empty or failed answer does not clear the
// list; it brings up the notice, unless the detail is open, which is not interrupted.
void CloudEmoticonManagerWidget::slot_addedPackets(int iCode, QList<EmojiPacketDetail> packets)
{
    addedPacketsEmpty = iCode != 0 || packets.isEmpty();
    if (!addedPacketsEmpty)
        removeListView->setPacketList(packets);
    else if (isManagerPageShown())
        showEmptyPage();
}

void CloudEmoticonManagerWidget::slot_packetDetail(int iCode, EmojiPacketDetail packet)
{
    // A late answer for a packet the user has left behind would show under another title.
    if (iCode == 0 && packet.packetId == detailId)
        detailWidget->setPacketDetail(packet);
}

// Turns the counts into a share for the bar: 3 of 12 gives 0.25. Without the casts the integer
// division would give 0 until the last piece.
void CloudEmoticonManagerWidget::slot_downloadProgress(QString strPackageID, qint64 iComplete, qint64 iTotal)
{
    // A packet without pictures has nothing left to fetch: a full bar.
    const double progress = iTotal > 0 ? double(iComplete) / double(iTotal) : 1.0;
    // The state is sent again with each step, so a row that was showing a button changes to the
    // bar as well.
    addListView->setPacketState(strPackageID, CloudEmoticonManagerListViewDelegate::STATE_DOWNLOADING, progress);
}

// A finished packet gets the grey added notice, which takes no clicks in this list; a failed one
// gets a retry button, which does.
void CloudEmoticonManagerWidget::slot_downloadFinish(QString strPackageID, bool bResult)
{
    addListView->setPacketState(strPackageID, bResult ? CloudEmoticonManagerListViewDelegate::STATE_ADDED
                                                      : CloudEmoticonManagerListViewDelegate::STATE_RETRY);
}

// The packet may be in both lists, so both are told. A failed fetch leaves the covers as they are.
void CloudEmoticonManagerWidget::slot_coverFinish(QString strPackageID, bool bResult, QString strPicturePath)
{
    if (!bResult)
        return;
    addListView->setPacketCover(strPackageID, strPicturePath);
    removeListView->setPacketCover(strPackageID, strPicturePath);
}

void CloudEmoticonManagerWidget::slot_backgroundFinish(QString strPackageID, bool bResult, QString strPicturePath)
{
    if (bResult)
        detailWidget->slot_updateBackGroudImage(strPackageID, strPicturePath);
}

// Completes slot_removeEmotionPacket: the packet leaves the user's list, and the list of all
// packets offers it for adding again.
void CloudEmoticonManagerWidget::slot_deleteResult(int iCode, QString id)
{
    if (iCode != 0)
        return;
    removeListView->removePacket(id);
    addListView->setPacketState(id, CloudEmoticonManagerListViewDelegate::STATE_ADD);
    // rowCount also counts packets whose rows are still to be built, so the notice appears only
    // when the last packet is gone.
    if (removeListView->rowCount() == 0)
        showEmptyPage();
}

void CloudEmoticonManagerWidget::slot_addResult(int iCode, EmojiPacketDetail packet)
{
    // Success only takes the id out of the queue, since the row's state follows the download
    // signals. With A and B waiting, accepting A leaves B, and a refusal that follows then marks B
    // for retry. An id that was never queued here changes nothing.
    if (iCode == 0) {
        pendingAdds.removeOne(packet.packetId);
        return;
    }
    // A refused add names no packet: the oldest add still waiting is the one refused.
    if (!pendingAdds.isEmpty())
        addListView->setPacketState(pendingAdds.takeFirst(), CloudEmoticonManagerListViewDelegate::STATE_RETRY);
}

// Only observes: the base class's result is returned, so the watched widgets still receive their
// events.
bool CloudEmoticonManagerWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == managerWidget && event->type() == QEvent::MouseButtonRelease) {
        slot_openRemovePage();
    } else if (watched == addListView || watched == removeListView) {
        // The comparison just above proves the type, so a static cast is enough.
        auto* list = static_cast<CloudEmoticonManagerListView*>(watched);
        if (event->type() == QEvent::Enter)
            list->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
        else if (event->type() == QEvent::Leave)
            list->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    }
    return QWidget::eventFilter(watched, event);
}

// These three handlers stand in for dragging by a system title bar. The press, move and release
// must all reach dragOffset, and only events that the child widgets did not take arrive here.
void CloudEmoticonManagerWidget::mousePressEvent(QMouseEvent* event)
{
    dragOffset.press(this, event);
    QWidget::mousePressEvent(event);
}

// Mouse tracking is on for this window, so moves arrive with no button held too, and dragOffset
// gets them without a press before.
void CloudEmoticonManagerWidget::mouseMoveEvent(QMouseEvent* event)
{
    dragOffset.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void CloudEmoticonManagerWidget::mouseReleaseEvent(QMouseEvent* event)
{
    dragOffset.release(event);
    QWidget::mouseReleaseEvent(event);
}

void CloudEmoticonManagerWidget::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The detail page keeps its packet's name as title.
        const QString title = lbltitle->text();
        // The order matters: retranslateUi puts in the fixed title, then applyTexts replaces it
        // with the translated one if the manager page is showing.
        retranslateUi();
        applyTexts();
        if (!isManagerPageShown())
            setTitle(title);
    }
    QWidget::changeEvent(event);
}
