/*
 * Shows one emoji packet as a scrolling page: background, name, description, a button that gives
 * way to a progress bar, and a grid of emojis. setPacketDetail stores the packet and picks the
 * look; for a packet whose status is not 1 it also fetches missing files and fills the grid once
 * the thumbnails have settled. Add and cancel go to the platform, whose signals may concern any
 * packet, so the slots compare ids before they touch a widget. The packet shown, the count of open
 * thumbnails and the id of a pending add carry the state between these calls.
 */
#include "emoticon/EmotionDetail.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "constants/StyleConstants.h"
#include "emoticon/CImageTable.h"
#include "ctrls/PictureLabelBinder.h"
#include "ctrls/PushButtonEx.h"
#include "emoticon/EmojiPacketDownloader.h"
#include "emoticon/EmojiPlatform.h"
#include "http/ViewDownloads.h"

#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Sets the grid's columns and divides the emoji count in the height calculation of showEmotions,
// so both follow a change made here.
constexpr int kColumns = 4;

// The layout that receives the item owns it. Used in pairs, above and below a widget, the springs
// share the spare height and so centre it.
QSpacerItem* verticalSpring()
{
    return new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

// The emojis a page shows: the front of the packet's list, the cut logged once.
QList<EmojiDetail> shownEmojis(const QList<EmojiDetail>& emojis)
{
    // Returns the list itself when it fits, which with Qt's implicit sharing copies no emoji.
    if (emojis.size() <= OutsideBounds::kEmojiPacketPageEmojis)
        return emojis;
    IMLOG_WARN << "emoji packet of " << emojis.size() << " emojis: the page shows the first "
               << OutsideBounds::kEmojiPacketPageEmojis << "\n";
    return emojis.mid(0, OutsideBounds::kEmojiPacketPageEmojis);
}

QBoxLayout* bareLayout(QBoxLayout* layout, const char* name, int spacing)
{
    layout->setObjectName(QLatin1String(name));
    layout->setSpacing(spacing);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

QString EmotionDetail::defaultBackgroundPath()
{
    return DpiScale::pictureFile(QStringLiteral("Resources/images/Emotion/emotionDetailBackGroup.png"));
}

EmotionDetail::EmotionDetail(QWidget* parent)
    : QWidget(parent)
{
    // Has to run first: the lines below style, scale and connect the widgets it creates.
    setupUi();
    downloads = new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, this);
    lblEmotionName->setStyleSheet(
        QStringLiteral("QLabel#lblEmotionName{font-family:Microsoft YaHei; font-size:16px; color:#444444;}"));
    lblEmotionDetail->setStyleSheet(
        QStringLiteral("QLabel#lblEmotionDetail{font-family:Microsoft YaHei; font-size:14px; color:#aaaaaa;}"));
    // Set before the scaling pass at the end of this block, like the other sizes of the contents.
    progressBar->setFixedHeight(10);
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    showBackground(defaultBackgroundPath());
    btnCancel->setIcon(QIcon(DpiScale::pictureFile(QStringLiteral("Resources/images/icon/ic_main_delete1.png"))));
    btnCancel->setIconSize(DpiScale::scaleSize(btnCancel->iconSize()));
    btnCancel->setToolTip(QObject::tr("cancel"));
    // A window's scaling pass stops at the scroll area's viewport: the contents scale here.
    DpiScale::scaleWidget(scrollAreaWidgetContents);

    listEmotionView->installEventFilter(this);
    // Mouse events of a scrolling view arrive at its viewport, so a filter on the grid alone would
    // miss the presses that eventFilter holds back.
    listEmotionView->viewport()->installEventFilter(this);
    scrollArea->installEventFilter(this);

    connect(btnOperate, &PushButtonEx::clicked, this, &EmotionDetail::slot_addEmotion);
    connect(btnCancel, &QPushButton::clicked, this, &EmotionDetail::slot_cancelAddEmotion);
    // These signals report on whichever packet the platform is working on, not just the one shown
    // here. The progress and finish slots compare the packet id; slot_addResult goes by
    // pendingAddId, because a refused add carries no id.
    EmojiPlatformInterface* platform = EmojiPlatform::instance();
    connect(platform, &EmojiPlatformInterface::signal_downloadPackageProgress, this,
            &EmotionDetail::slot_downloadProgress);
    connect(platform, &EmojiPlatformInterface::signal_downloadPackageFinish, this,
            &EmotionDetail::slot_downloadFinish);
    connect(platform, &EmojiPlatformInterface::signal_downloadPackageThumbnailsFinish, this,
            &EmotionDetail::slot_thumbnailsFinish);
    connect(platform, &EmojiPlatformInterface::signal_AddEmojiPacket, this, &EmotionDetail::slot_addResult);
}

EmotionDetail::~EmotionDetail() = default;

// Builds the widget tree from the outside in. processWidget and btnOperate share the right end of
// the operate row and both start visible; showButton and showProgressLook later show one and hide
// the other, so a packet has to be set before the row looks right.
void EmotionDetail::setupUi()
{
    setObjectName(QStringLiteral("EmotionDetail"));
    resize(524, 507);
    setWindowTitle(tr("EmotionDetail"));

    verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(18);
    verticalLayout_4->setContentsMargins(2, 0, 1, 10);

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the contents follow the width of the page, while their height grows with the grid and
    // makes this area scroll.
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 521, 497);
    scrollAreaWidgetContents->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    verticalLayout_5 = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(5);
    verticalLayout_5->setContentsMargins(5, 0, 5, 0);

    lblBackGroudImage = new QLabel(scrollAreaWidgetContents);
    lblBackGroudImage->setObjectName(QStringLiteral("lblBackGroudImage"));
    lblBackGroudImage->setFixedHeight(240);
    verticalLayout_5->addWidget(lblBackGroudImage);

    operateWidget = new QWidget(scrollAreaWidgetContents);
    operateWidget->setObjectName(QStringLiteral("operateWidget"));
    operateWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    operateWidget->setFixedHeight(30);
    horizontalLayout_2 = new QHBoxLayout(operateWidget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(10);
    horizontalLayout_2->setContentsMargins(20, 0, 20, 0);
    lblEmotionName = new QLabel(operateWidget);
    lblEmotionName->setObjectName(QStringLiteral("lblEmotionName"));
    lblEmotionName->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    lblEmotionName->setMinimumWidth(100);
    // Names and descriptions come from the server: never read as rich text.
    lblEmotionName->setTextFormat(Qt::PlainText);
    horizontalLayout_2->addWidget(lblEmotionName);

    processWidget = new QWidget(operateWidget);
    processWidget->setObjectName(QStringLiteral("processWidget"));
    processWidget->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    processWidget->setFixedWidth(100);
    verticalLayout_2 = new QVBoxLayout(processWidget);
    bareLayout(verticalLayout_2, "verticalLayout_2", 0);
    verticalLayout_2->addItem(verticalSpring());
    layWidget = new QWidget(processWidget);
    layWidget->setObjectName(QStringLiteral("layWidget"));
    horizontalLayout = new QHBoxLayout(layWidget);
    bareLayout(horizontalLayout, "horizontalLayout", 4);
    verticalLayout = new QVBoxLayout;
    bareLayout(verticalLayout, "verticalLayout", 0);
    verticalLayout->addItem(verticalSpring());
    progressBar = new QProgressBar(layWidget);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedWidth(80);
    progressBar->setTextVisible(false);
    verticalLayout->addWidget(progressBar);
    verticalLayout->addItem(verticalSpring());
    horizontalLayout->addLayout(verticalLayout);
    btnCancel = new QPushButton(layWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(20, 20);
    btnCancel->setFlat(true);
    horizontalLayout->addWidget(btnCancel);
    verticalLayout_2->addWidget(layWidget);
    verticalLayout_2->addItem(verticalSpring());
    horizontalLayout_2->addWidget(processWidget);

    btnOperate = new PushButtonEx(operateWidget);
    btnOperate->setObjectName(QStringLiteral("btnOperate"));
    btnOperate->setFixedSize(80, 28);
    horizontalLayout_2->addWidget(btnOperate);
    verticalLayout_5->addWidget(operateWidget);

    detailWidget = new QWidget(scrollAreaWidgetContents);
    detailWidget->setObjectName(QStringLiteral("detailWidget"));
    detailWidget->setMinimumHeight(16);
    // A long description is cut off at this height; setPacketDetail puts the text into the tool
    // tip as well.
    detailWidget->setMaximumHeight(64);
    horizontalLayout_3 = new QHBoxLayout(detailWidget);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(20, 0, 20, 0);
    lblEmotionDetail = new QLabel(detailWidget);
    lblEmotionDetail->setObjectName(QStringLiteral("lblEmotionDetail"));
    lblEmotionDetail->setMinimumSize(450, 16);
    lblEmotionDetail->setMaximumHeight(64);
    lblEmotionDetail->setWordWrap(true);
    lblEmotionDetail->setTextFormat(Qt::PlainText);
    horizontalLayout_3->addWidget(lblEmotionDetail);
    horizontalLayout_3->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_5->addWidget(detailWidget);

    listEmotionView = new CImageTable(scrollAreaWidgetContents);
    listEmotionView->setObjectName(QStringLiteral("listEmotionView"));
    listEmotionView->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    listEmotionView->setFrameShape(QFrame::NoFrame);
    listEmotionView->setFrameShadow(QFrame::Plain);
    listEmotionView->setLineWidth(0);
    // The grid does not scroll by itself: showEmotions makes it tall enough for its rows and the
    // outer scroll area moves the whole page.
    listEmotionView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listEmotionView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalLayout_5->addWidget(listEmotionView);

    // Takes ownership of the contents, which were created without a parent. Qt wants their layout
    // in place before this call, so it comes last.
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayout_4->addWidget(scrollArea);
}

// Used for the built-in picture as well as for packet backgrounds, so each change of the label
// goes through the same binder and a later call replaces an earlier one.
void EmotionDetail::showBackground(const QString& path)
{
    // Backgrounds come from the service: decoded elsewhere, the default one when refused.
    PictureLabelBinder::of(lblBackGroudImage)->show(path, defaultBackgroundPath(), PictureFile::Inside);
}

// Puts the bar back to 0, so it belongs at the start of a download and not in each progress
// report.
void EmotionDetail::showProgressLook()
{
    btnOperate->hide();
    progressBar->setValue(0);
    processWidget->show();
}

// key is a translation key, looked up here at run time. Callers wrap the literal in QT_TR_NOOP so
// that the translation tools find it, which they could not do from this variable.
void EmotionDetail::showButton(bool enabled, const char* key)
{
    btnOperate->setEnabled(enabled);
    btnOperate->setText(QObject::tr(key));
    btnOperate->show();
    processWidget->hide();
}

void EmotionDetail::setPacketDetail(const EmojiPacketDetail& packet)
{
    // Downloads of the former packet count down the same thumbnailsPending, so they are cleared
    // before the counter returns to 0 and before packetDetail changes.
    downloads->clear();
    thumbnailsPending = 0;
    packetDetail = packet;
    // Replaces the full list with the part the page shows, so that fetching and later refills work
    // on the same emojis.
    packetDetail.emojis = shownEmojis(packet.emojis);
    const QString background = CommonFun::getEmojiPacketBackgroundDir(packet.packetId, packet.backgroundName);
    // The background may not be on disk yet. The default stands in until slot_updateBackGroudImage
    // brings the path of the finished file.
    const bool hasBackground = !background.isEmpty() && QFile::exists(background);
    showBackground(hasBackground ? background : defaultBackgroundPath());
    lblEmotionName->setText(packet.packetName);
    lblEmotionDetail->setText(packet.description);
    lblEmotionDetail->setToolTip(InertText::toolTip(packet.description));

    // With status 1 the grid is filled at once from the packet's folder and this page fetches
    // nothing. With another status the button offers the add, and the grid waits for
    // fetchShownEmojis.
    if (packet.status == 1) {
        if (packet.downloadStatus == 1) {
            showButton(false, QT_TR_NOOP("added"));
        } else if (packet.downloadStatus == 2) {
            showButton(true, QT_TR_NOOP("retry"));
        } else {
            // Text and enabled state stay; a later progress report brings the progress look.
            btnOperate->show();
            processWidget->hide();
        }
        showEmotions(packet.emojis);
        return;
    }
    // 0 offers the add and 2 a retry; another value, such as 1, shows the progress bar although
    // the packet's status is not 1.
    if (packet.downloadStatus == 0)
        showButton(true, QT_TR_NOOP("add"));
    else if (packet.downloadStatus == 2)
        showButton(true, QT_TR_NOOP("retry"));
    else
        showProgressLook();
    // Emptied first because the new thumbnails may take a while, and an empty packet does not
    // refill the grid at all: the former packet's pictures would stay on view.
    listEmotionView->clear();
    fetchShownEmojis();
}

// Queues a download for each shown file that is missing and counts the thumbnails among them. With
// 10 emojis and 3 missing thumbnails the counter reaches 3, the grid stays empty at the end of
// this method, and the third call of thumbnailSettled fills it. Pictures are not counted, so a
// slow one does not hold the grid back.
void EmotionDetail::fetchShownEmojis()
{
    const QString folder = CommonFun::getDesignEmotionDir(packetDetail.packetId);
    if (folder.isEmpty() || packetDetail.emojis.isEmpty())
        return;
    // Thumbnails first: they are what the grid shows; the pictures play under the pointer.
    for (const bool thumbnails : {true, false}) {
        for (const EmojiDetail& emoji : qAsConst(packetDetail.emojis)) {
            const QString name = thumbnails ? emoji.thumbnailName : emoji.emojiName;
            const QString id = thumbnails ? emoji.thumbnailId : emoji.emojiId;
            const QString path = CommonFun::safeChildPath(folder, name);
            // An empty path means that the name was not accepted as a child of the folder. Such an
            // entry, one without an id and one already on disk are skipped before the counter is
            // touched, so the grid does not wait for them.
            if (path.isEmpty() || id.isEmpty() || QFileInfo::exists(path))
                continue;
            // Counted before it is added: a job may start, and even end, inside add.
            if (thumbnails)
                ++thumbnailsPending;
            // The names are captured by value because the job may run after this loop has ended.
            // It checks the file again, since the file may have arrived while the job was queued;
            // then it settles the thumbnail itself and returns null, as there is no fetch to hand
            // back.
            const bool added = downloads->add(path, [this, path, name, id, thumbnails]() -> QObject* {
                if (QFileInfo::exists(path)) {
                    if (thumbnails)
                        thumbnailSettled();
                    return nullptr;
                }
                // The error code is ignored on purpose of the count: a failed thumbnail settles
                // like a fetched one, or a single failure would keep the whole grid empty.
                return EmojiPacketDownloader::fetchFile(path, name, id, this, [this, thumbnails](Error_Code) {
                    if (thumbnails)
                        thumbnailSettled();
                });
            });
            // A refused job will not settle its thumbnail, so its count is taken back here. The
            // plain decrement, unlike thumbnailSettled, does not fill the grid in the middle of
            // the loop.
            if (!added && thumbnails)
                --thumbnailsPending;
        }
    }
    // Covers the case where no thumbnail had to be fetched or all of them were settled or refused
    // inside the loop. Otherwise the last thumbnailSettled fills the grid.
    if (thumbnailsPending == 0)
        showEmotions(packetDetail.emojis);
}

// A thumbnail that could not be fetched shows the grid's failure mark in its cell.
void EmotionDetail::thumbnailSettled()
{
    // The test for a positive count keeps a callback that comes after a reset from driving the
    // counter below 0, where it would spoil the count of the next packet.
    if (thumbnailsPending > 0 && --thumbnailsPending == 0)
        showEmotions(packetDetail.emojis);
}

// Clears pictures, pending fetches and scroll position. Texts, button and packetDetail stay until
// the next setPacketDetail, so signals for that packet still pass the id checks.
void EmotionDetail::resetDetail()
{
    downloads->clear();
    thumbnailsPending = 0;
    showBackground(defaultBackgroundPath());
    listEmotionView->clear();
    scrollArea->verticalScrollBar()->setValue(0);
}

void EmotionDetail::slot_updateBackGroudImage(QString id, QString strPictruePath)
{
    // The file is checked because a path that does not exist would replace the present background
    // with the default one or nothing useful.
    if (id == packetDetail.packetId && QFile::exists(strPictruePath))
        showBackground(strPictruePath);
}

void EmotionDetail::slot_updateEmotion(QString id)
{
    if (id == packetDetail.packetId)
        showEmotions(packetDetail.emojis);
}

void EmotionDetail::slot_addEmotion()
{
    showProgressLook();
    // Look and pending id are set before the request: if the answer came during the call,
    // slot_addResult would need the id, and a later showProgressLook would hide its retry button.
    pendingAddId = packetDetail.packetId;
    EmojiPlatform::instance()->addEmojiPacket(packetDetail.packetId);
}

void EmotionDetail::slot_cancelAddEmotion()
{
    // Changes no widget. The progress look stays until a finish signal or a refused add brings the
    // button back, or another packet is set.
    EmojiPlatform::instance()->abortDownloadEmojiPacket(packetDetail.packetId);
}

void EmotionDetail::slot_downloadProgress(QString strPackageID, qint64 iComplete, qint64 iTotal)
{
    if (strPackageID != packetDetail.packetId)
        return;
    // isVisibleTo asks whether the bar would show if the page did. With isVisible, a page that is
    // off screen would count as not showing it, and each report would set the bar back to 0 first.
    if (!processWidget->isVisibleTo(this))
        showProgressLook();
    // A packet without pictures has nothing left to fetch: a full bar.
    const qint64 percent = iTotal > 0 ? iComplete * 100 / iTotal : 100;
    // Multiplying before dividing keeps the fraction: 7 of 30 gives 700 / 30 = 23, where 7 / 30
    // would give 0. The bounds hold the bar in its range when more is reported complete than the
    // total.
    progressBar->setValue(int(qBound<qint64>(0, percent, 100)));
}

void EmotionDetail::slot_downloadFinish(QString strPackageID, bool bResult)
{
    if (strPackageID != packetDetail.packetId)
        return;
    // Touches the button only; the grid is refilled by slot_thumbnailsFinish.
    if (bResult)
        showButton(false, QT_TR_NOOP("added"));
    else
        showButton(true, QT_TR_NOOP("retry"));
}

void EmotionDetail::slot_thumbnailsFinish(QString strPackageID, bool bResult)
{
    if (bResult && strPackageID == packetDetail.packetId)
        showEmotions(packetDetail.emojis);
}

void EmotionDetail::slot_addResult(int iCode, EmojiPacketDetail packet)
{
    // Without a pending id the add was not started by this page, or its answer has already been
    // handled.
    if (pendingAddId.isEmpty())
        return;
    const QString asked = pendingAddId;
    // A success for another packet is not the awaited answer, so the pending id is kept and the
    // wait goes on.
    if (iCode == 0 && packet.packetId != asked)
        return;
    // Cleared even when the page has moved on to another packet; the button then belongs to that
    // packet and is left alone. A success changes no look here, since the download signals take
    // over from this point.
    pendingAddId.clear();
    // A refused add reports no packet id: it is the one this page asked for.
    if (iCode != 0 && asked == packetDetail.packetId)
        showButton(true, QT_TR_NOOP("retry"));
}

void EmotionDetail::showEmotions(const QList<EmojiDetail>& allEmojis)
{
    const QList<EmojiDetail> emojis = shownEmojis(allEmojis);
    // Leaves the grid as it is, with its former pictures and height; a caller that needs it empty
    // clears it beforehand, as setPacketDetail does.
    if (emojis.isEmpty())
        return;
    // Built from the id in packetDetail, not from the list passed in, so packetDetail has to be
    // set to the same packet before this is called.
    const QString folder = CommonFun::getDesignEmotionDir(packetDetail.packetId);
    QList<GIFEMOTICON> records;
    for (const EmojiDetail& emoji : emojis) {
        GIFEMOTICON record;
        record.nType = emoji.emojiIndex;
        // Server names become paths only inside the packet's folder.
        record.strImagePath = CommonFun::safeChildPath(folder, emoji.emojiName);
        record.strShowImagePath = CommonFun::safeChildPath(folder, emoji.thumbnailName);
        records << record;
    }
    listEmotionView->setColumnCount(kColumns);
    listEmotionView->setEmoticonList(records);
    // The cell width doubles as the row height. Integer division drops a part row and the + 1 adds
    // it back: 10 emojis give 10 / 4 + 1 = 3 rows.
    listEmotionView->setFixedHeight(listEmotionView->cellWidth() * (emojis.size() / kColumns + 1));
}

bool EmotionDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == listEmotionView || watched == listEmotionView->viewport()) {
        // Returning true swallows press and release before the grid sees them. Other events, such
        // as pointer moves, go on to it, so pictures can still play under the pointer.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)
            return true;
    } else if (watched == scrollArea) {
        if (event->type() == QEvent::Enter)
            scrollArea->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
        else if (event->type() == QEvent::Leave)
            scrollArea->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    }
    // Enter and leave of the scroll area only switch the style of its scroll bar; they are passed
    // on and not consumed.
    return QWidget::eventFilter(watched, event);
}
