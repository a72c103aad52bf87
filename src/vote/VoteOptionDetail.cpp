/*
 * Lists the people who chose one vote option, three to a row, and exports them to a workbook.
 * setOptionInfo() must come before showFirstPage(), which resets the list and makes the first
 * cells. Scrolling to the end adds cells from m_listVoteUser and may start a chain of server
 * requests that runs until loadingComplete(); an export that finds voters missing starts or joins
 * that chain. m_bRequesting keeps a second chain from starting, and an answer that arrives while
 * the panel is closed is dropped. Head pictures come later, cell by cell, through m_mapUserItem.
 */
#include "vote/VoteOptionDetail.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/PictureFile.h"
#include "constants/OutsideBounds.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/NoticeWidget.h"
#include "http/CHttpFunNew.h"
#include "http/HttpVote.h"
#include "vote/TableViewDelegate.h"
#include "vote/VoteOptionPicture.h"
#include "vote/VoterWorkbook.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <atomic>
#include <memory>

namespace {

// addCell() fills these roles. kHeadRole is the one that changes afterwards, from the default head
// to the voter's own, and voterHeadPath() compares it to see whether that has happened.
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kTimeRole = Qt::UserRole + 83;
constexpr int kUserIdRole = Qt::UserRole + 90;
constexpr int kHeadRole = Qt::UserRole + 94;
// The next server page is asked for when the last shown voter is this close to the end.
constexpr int kPrefetchMargin = 18;

QString endPieces()
{
    return QStringLiteral("QScrollBar::add-line:vertical{background: transparent;}"
                          "QScrollBar::sub-line:vertical{background: transparent;}"
                          "QScrollBar::up-arrow:vertical{background: transparent;}"
                          "QScrollBar::down-arrow:vertical{background: transparent;}"
                          "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical{background: transparent;}");
}

QString handleHover()
{
    return QStringLiteral("QScrollBar::handle:vertical:hover{background-color:%1;border-radius:3px;width: 6px;"
                          "min-height: 40px;}")
        .arg(QStringLiteral("#7c7c7c"));
}

} // namespace

VoteOptionDetail::VoteOptionDetail(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setParent(parent);
    // The panel lies on a vote window: when the window closes, the panel's paging ends too.
    if (parent)
        parent->window()->installEventFilter(this);

    m_pModel = new QStandardItemModel(tableView);
    m_pDelegate = new TableViewDelegate(this);
    tableView->setModel(m_pModel);
    tableView->setItemDelegate(m_pDelegate);
    tableView->horizontalHeader()->hide();
    // The three voters of a row share the view's width: the third is never cut by the edge.
    tableView->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    tableView->horizontalHeader()->setMinimumSectionSize(0);
    tableView->verticalHeader()->hide();
    tableView->setSelectionMode(QAbstractItemView::NoSelection);
    tableView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tableView->setMouseTracking(true);
    tableView->setShowGrid(false);
    initStyle();
    btnExport->setText(tr("export"));
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    macMinMaxWidget->hide();
    stackedWidget->setCurrentWidget(detailpage);
    m_pVcardTimer = new QTimer(this);
    tableView->installEventFilter(this);
    DpiScale::scaleWidget(this);
    // Fitted after the scaling, so that the picture takes the label's final size. A file that
    // cannot be read leaves the label blank.
    const QPixmap failed(QStringLiteral("Resources/images/FriendDetail/failed.png"));
    if (!failed.isNull())
        faillbl->setPixmap(failed.scaled(faillbl->size(), Qt::KeepAspectRatio));
    tableView->verticalScrollBar()->setStyleSheet(m_strHiddenScrollStyle);
    hide();

    connect(tableView->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &VoteOptionDetail::slot_ScrollBarValueChang);
    connect(m_pVcardTimer, &QTimer::timeout, this, &VoteOptionDetail::slot_getVcard);
    connect(tableView, &QTableView::clicked, this, &VoteOptionDetail::slot_showVcard);
    connect(btnClose, &CIconButtonEx::clicked, this, &VoteOptionDetail::slot_close);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &VoteOptionDetail::slot_close);
    connect(retryBtn, &QPushButton::clicked, this, &VoteOptionDetail::slot_retry);
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_UpdateFrdHead, this,
            &VoteOptionDetail::slot_UpdateFrdHead);
    connect(btnExport, &QPushButton::clicked, this, &VoteOptionDetail::slot_exportOptionDetail);
}

// Qt deletes the children after this body, so the model still exists here. The map goes before the
// model, whose items it points to. A workbook being written is not waited for: its thread holds
// its own copies.
VoteOptionDetail::~VoteOptionDetail()
{
    m_listVoteUser.clear();
    m_mapUserItem.clear();
    m_listHeadQueue.clear();
    m_pModel->clear();
}

// Two pages share the lower area: detailpage with the count, export button and table, and failpage
// with the message or retry button. The bands of 36 and 44 and the margins of 3 leave that area
// 274 of the height of 360.
void VoteOptionDetail::setupUi()
{
    setObjectName(QStringLiteral("VoteOptionDetail"));
    setFixedSize(520, 360);
    setWindowTitle(tr("VoteOptionDetail"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    backWidget = new CBaseFormEx(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    outer->addWidget(backWidget);
    auto* backLayout = new QVBoxLayout(backWidget);
    backLayout->setContentsMargins(3, 3, 3, 3);
    backLayout->setSpacing(0);

    titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(36);
    auto* titleLayout = new QHBoxLayout(titleWidget);
    titleLayout->setContentsMargins(5, 5, 5, 5);
    titleLayout->setSpacing(5);
    auto* widget11 = new QWidget(titleWidget);
    widget11->setObjectName(QStringLiteral("widget11"));
    widget11->setFixedWidth(24);
    auto* leftLayout = new QHBoxLayout(widget11);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    macMinMaxWidget = new CMacMinMaxButton(widget11);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    leftLayout->addWidget(macMinMaxWidget);
    titleLayout->addWidget(widget11);
    titleLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    titlelabel = new QLabel(titleWidget);
    titlelabel->setObjectName(QStringLiteral("titlelabel"));
    titlelabel->setText(tr("投票选项详情"));
    titleLayout->addWidget(titlelabel);
    titleLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* widget12 = new QWidget(titleWidget);
    widget12->setObjectName(QStringLiteral("widget12"));
    widget12->setFixedWidth(24);
    auto* rightLayout = new QHBoxLayout(widget12);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    btnClose = new CIconButtonEx(widget12);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    rightLayout->addWidget(btnClose);
    titleLayout->addWidget(widget12);
    backLayout->addWidget(titleWidget);

    optionWidget = new QWidget(backWidget);
    optionWidget->setObjectName(QStringLiteral("optionWidget"));
    optionWidget->setFixedHeight(44);
    auto* optionLayout = new QHBoxLayout(optionWidget);
    optionLayout->setContentsMargins(18, 2, 9, 2);
    optionLayout->setSpacing(6);
    label = new QLabel(optionWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setText(tr("选项："));
    optionLayout->addWidget(label);
    piclbl = new QLabel(optionWidget);
    piclbl->setObjectName(QStringLiteral("piclbl"));
    piclbl->setFixedSize(40, 40);
    optionLayout->addWidget(piclbl);
    optionlbl = new QLabel(optionWidget);
    optionlbl->setObjectName(QStringLiteral("optionlbl"));
    optionlbl->setMinimumWidth(20);
    optionlbl->setTextFormat(Qt::PlainText);
    optionLayout->addWidget(optionlbl);
    optionLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    backLayout->addWidget(optionWidget);

    detailWidget = new QWidget(backWidget);
    detailWidget->setObjectName(QStringLiteral("detailWidget"));
    auto* detailLayout = new QVBoxLayout(detailWidget);
    detailLayout->setContentsMargins(18, 9, 16, 9);
    detailLayout->setSpacing(6);
    stackedWidget = new QStackedWidget(detailWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    detailLayout->addWidget(stackedWidget);

    detailpage = new QWidget;
    detailpage->setObjectName(QStringLiteral("detailpage"));
    auto* pageLayout = new QVBoxLayout(detailpage);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    auto* countRow = new QHBoxLayout;
    numlbl = new QLabel(detailpage);
    numlbl->setObjectName(QStringLiteral("numlbl"));
    countRow->addWidget(numlbl);
    countRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnExport = new QPushButton(detailpage);
    btnExport->setObjectName(QStringLiteral("btnExport"));
    btnExport->setFlat(true);
    // At least the Chinese caption's width; a longer translation gets its own.
    btnExport->setMinimumWidth(24);
    countRow->addWidget(btnExport);
    pageLayout->addLayout(countRow);
    tableView = new QTableView(detailpage);
    tableView->setObjectName(QStringLiteral("tableView"));
    // The width that is left: 520 less margins of 3 and 3, then 18 and 16, is 480. The three
    // stretched columns get about 160 each.
    tableView->setFixedWidth(480);
    tableView->setFrameShape(QFrame::NoFrame);
    tableView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tableView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pageLayout->addWidget(tableView);
    stackedWidget->addWidget(detailpage);

    failpage = new QWidget;
    failpage->setObjectName(QStringLiteral("failpage"));
    auto* failLayout = new QVBoxLayout(failpage);
    failLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    faillbl = new QLabel(failpage);
    faillbl->setObjectName(QStringLiteral("faillbl"));
    faillbl->setFixedSize(180, 140);
    failLayout->addWidget(faillbl, 0, Qt::AlignHCenter);
    label_2 = new QLabel(failpage);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setAlignment(Qt::AlignCenter);
    failLayout->addWidget(label_2, 0, Qt::AlignHCenter);
    retryBtn = new QPushButton(failpage);
    retryBtn->setObjectName(QStringLiteral("retryBtn"));
    retryBtn->setFixedHeight(30);
    retryBtn->setCursor(Qt::PointingHandCursor);
    retryBtn->setText(tr("点击重试"));
    failLayout->addWidget(retryBtn, 0, Qt::AlignHCenter);
    failLayout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget->addWidget(failpage);
    backLayout->addWidget(detailWidget);
}

void VoteOptionDetail::initStyle()
{
    optionWidget->setStyleSheet(
        QStringLiteral("QWidget{background-color: rgba(%1, %2);  font-size:14px; color: rgba(%3, %4);}")
            .arg(QStringLiteral("231,234,234")).arg(255).arg(QStringLiteral("35,35,35")).arg(255));
    titleWidget->setStyleSheet(QStringLiteral("QWidget#titleWidget{background-color: rgba(%1, %2);}")
                                   .arg(QStringLiteral("241,244,244")).arg(255));
    titlelabel->setStyleSheet(QStringLiteral("font-family:Microsoft YaHei; font-size:14px; color:#000000;"));
    detailWidget->setStyleSheet(QStringLiteral("QWidget#detailWidget{background-color: rgba(%1, %2);}")
                                    .arg(QStringLiteral("241,244,244")).arg(255));
    numlbl->setStyleSheet(
        QStringLiteral("font-size:12px; color: rgba(%1, %2);").arg(QStringLiteral("143,143,143")).arg(255));
    btnExport->setStyleSheet(
        QStringLiteral("QPushButton#btnExport{color: %1; background: transparent;font: 12px 'Microsoft YaHei'; "
                       "border-style:none;}QPushButton#btnExport::disabled{color: %2; background: transparent;"
                       "font: 12px 'Microsoft YaHei'; border-style:none;}")
            .arg(QStringLiteral("#34BB9C"), QStringLiteral("#999999")));
    label_2->setStyleSheet(QStringLiteral("QLabel#label_2{font: 12px '微软雅黑';}"));
    retryBtn->setStyleSheet(QStringLiteral("QPushButton{color: rgba(%1, %2); background: transparent;"
                                           "font: 14px 'Microsoft YaHei'; border-style:none;}")
                                .arg(QStringLiteral("36,126,255")).arg(255));
    tableView->setStyleSheet(
        QStringLiteral("QTableView{background-color: rgba(%1, %2);}").arg(QStringLiteral("241,244,244")).arg(255));
    // Each piece has its own arg() before the joining, because the pieces all number their colour
    // %1. A single arg() on the joined text would put one colour in all of them.
    m_strShownScrollStyle =
        QStringLiteral("QScrollBar:vertical{border: 0px;width: 6px;margin: 0px 0 0px 0;background: transparent;}")
        + QStringLiteral("QScrollBar:vertical:hover{width: 6px;margin: 0px 0 0px 0; background-color:%1;"
                         "border-radius:3px;}")
              .arg(QStringLiteral("#e0e0e0"))
        + QStringLiteral("QScrollBar::handle:vertical{background-color: %1; border-radius:3px;width: 6px;"
                         "min-height: 40px;}")
              .arg(QStringLiteral("#999999"))
        + handleHover() + endPieces();
    m_strHiddenScrollStyle =
        QStringLiteral("QScrollBar:vertical{ border: 0px; width: 6px; margin: 0px 0 0px 0; background: transparent; }")
        + QStringLiteral("QScrollBar:vertical:hover{width: 6px;margin: 0px 0 12px 0; background-color:%1;"
                         "border-radius:3px;}")
              .arg(QStringLiteral("#e0e0e0"))
        + QStringLiteral("QScrollBar::handle:vertical{background: transparent;border-radius:3px;width: 6px;"
                         "min-height: 40px;}")
        + handleHover() + endPieces();
}

// The host window's close is watched here because a child panel gets no close event of its own
// when its window closes. No event is held back.
bool VoteOptionDetail::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && parentWidget() && watched == parentWidget()->window())
        stopLoading();
    if (watched == tableView) {
        if (event->type() == QEvent::Enter)
            tableView->verticalScrollBar()->setStyleSheet(m_strShownScrollStyle);
        else if (event->type() == QEvent::Leave)
            tableView->verticalScrollBar()->setStyleSheet(m_strHiddenScrollStyle);
    }
    return QWidget::eventFilter(watched, event);
}

// Stores what the later requests need: the ids name the voters to ask for, and the count is what
// loadingComplete() measures the list against. The count label reads the caption with, say, (12)
// after it.
void VoteOptionDetail::setOptionInfo(const QString& strVoteId, const VoteOptionData& option, bool bPictureRow)
{
    m_strVoteId = strVoteId;
    m_optionItem = option;
    m_strOptionId = option.optionId;
    optionlbl->setText(option.title);
    numlbl->setText(tr("votetheoption") + QStringLiteral("(%1)").arg(option.selectNum));
    if (bPictureRow) {
        piclbl->show();
        setVoteItemPic(option.objectId);
    } else {
        piclbl->hide();
    }
}

// A first opening and a retry both end up here. Success with voters resets the paging state and
// makes the first cells; failure shows the fail page, with a message alone for status 999 and with
// only the retry button for any other status.
void VoteOptionDetail::showFirstPage(bool bSucced, const QList<VoteOptionSelectInfo>& datalist, int nStatusCode)
{
    m_bClosed = false;
    if (!bSucced) {
        if (nStatusCode == 999) {
            label_2->setText(tr("serviceUnavailableTryAgainLater"));
            label_2->show();
            retryBtn->hide();
        } else {
            label_2->hide();
            retryBtn->show();
        }
        stackedWidget->setCurrentWidget(failpage);
        return;
    }
    stackedWidget->setCurrentWidget(detailpage);
    if (datalist.isEmpty())
        return;
    // Cells of an earlier opening would mix with this one's.
    m_pModel->clear();
    // clear() has just deleted the items, so these pointers must go before anything looks a voter
    // up.
    m_mapUserItem.clear();
    m_listVoteUser = datalist;
    m_loadedIds.clear();
    for (const VoteOptionSelectInfo& voter : datalist)
        m_loadedIds.insert(voter.userId);
    // A page that is not full is the last: with pages of 100, say, 37 voters end the loading and
    // exactly 100 leave it open.
    m_bLoadEnded = datalist.size() < kServerPageSize;
    m_nPagesLoaded = 1;
    m_bAllShown = false;
    // Counts full batches of cells shown, not server pages: the next batch starts at index 1 *
    // m_nPageSize.
    m_nPageNo = 1;
    const int shown = qMin(m_nPageSize, m_listVoteUser.size());
    for (int i = 0; i < shown; ++i)
        addCell(i, true);
}

// Makes the cell for one entry of m_listVoteUser; nIndex must lie inside the list. Called again
// for the same index it replaces the cell: the model deletes the old item and the map takes the
// new pointer.
void VoteOptionDetail::addCell(int nIndex, bool bFirstPage)
{
    const VoteOptionSelectInfo& voter = m_listVoteUser.at(nIndex);
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(voter.subTime);
    const bool withYear = bFirstPage && time.date().year() != QDate::currentDate().year();
    auto* item = new QStandardItem;
    item->setData(voter.userName, kNameRole);
    // The cell may elide a long name.
    item->setData(InertText::toolTip(voter.userName), Qt::ToolTipRole);
    item->setData(time.toString(withYear ? QStringLiteral("yyyy-MM-dd hh:mm") : QStringLiteral("MM-dd hh:mm")),
                  kTimeRole);
    item->setData(voter.userId, kUserIdRole);
    // Gives the default head for now; the item is in the map before the worker's answer looks for
    // it.
    item->setData(voterHeadPath(voter.userId), kHeadRole);
    // Three voters to a row: index 7 is row 2, column 1.
    const int row = nIndex / 3;
    const int column = nIndex % 3;
    m_pModel->setItem(row, column, item);
    tableView->setRowHeight(row, DpiScale::scaleValue(60));
    m_mapUserItem.insert(voter.userId, item);
}

// Loading ends for one of three reasons: as many voters are held as the option counts, the server
// ran out, or kVoterPages pages have come. The last bound keeps the chain of requests finite.
bool VoteOptionDetail::loadingComplete() const
{
    return m_listVoteUser.size() >= m_optionItem.selectNum || m_bLoadEnded
        || m_nPagesLoaded >= OutsideBounds::kVoterPages;
}

// True only when the page bound alone ended the loading, so the list is known to be short. The log
// line and the export notice depend on it.
bool VoteOptionDetail::cutAtPageBound() const
{
    return m_nPagesLoaded >= OutsideBounds::kVoterPages && !m_bLoadEnded
        && m_listVoteUser.size() < m_optionItem.selectNum;
}

// Adds the next batch of cells when the bar reaches its end. With batches of 30, 100 voters held
// and m_nPageNo at 3, it covers 90 to 119, cut to 90 to 99.
void VoteOptionDetail::slot_ScrollBarValueChang(int value)
{
    if (value != tableView->verticalScrollBar()->maximum() || m_bAllShown)
        return;
    const int loaded = m_listVoteUser.size();
    if (loaded == 0)
        return;
    const int first = m_nPageNo * m_nPageSize;
    int last = first + m_nPageSize - 1;
    bool cut = false;
    if (last > loaded - 1) {
        last = loaded - 1;
        m_bAllShown = true;
        cut = true;
    }
    for (int i = first; i <= last; ++i)
        addCell(i, false);
    // A cut batch does not count as shown: once more voters are held, the next scroll to the end
    // starts at its first index again, replaces those cells and adds the missing ones.
    if (!cut)
        ++m_nPageNo;
    // With 100 held the first test is true from index 83 on. The flag must be set before the
    // request, since it is what keeps a second chain from starting.
    if (last > loaded - kPrefetchMargin && !loadingComplete() && !m_bRequesting) {
        m_bRequesting = true;
        requestNextPage();
    }
}

void VoteOptionDetail::requestNextPage()
{
    auto* request = new HttpVote;
    connect(request, &HttpVote::signal_getVoteUserFinished, this, &VoteOptionDetail::slot_getVoteUserFinished);
    // This signal must end as a failed answer too, or m_bRequesting would stay set and a waiting
    // export would never be told.
    connect(request, &HttpVote::signal_UserOverdue, this,
            [this] { slot_getVoteUserFinished(false, QList<VoteOptionSelectInfo>(), 0, 480); });
    // Pages count from 1 and follow from the voters held: 200 held in pages of 100 ask for page 3.
    request->getVoteUser(m_strVoteId, m_strOptionId, m_listVoteUser.size() / kServerPageSize + 1, kServerPageSize);
}

// Takes the pages after the first. A page is merged into the list, then the next one is asked for
// until loadingComplete(); only then is a waiting export written. New voters get no cells here:
// the scroll handler makes those.
void VoteOptionDetail::slot_getVoteUserFinished(bool bSucced, const QList<VoteOptionSelectInfo>& datalist, int,
                                                int)
{
    m_bRequesting = false;
    if (m_bClosed) {
        // Closed while the page was on its way: it is dropped, and nothing more is asked.
        btnExport->setEnabled(m_nWritesRunning == 0);
        return;
    }
    if (bSucced) {
        ++m_nPagesLoaded;
        m_bAllShown = false;
        int added = 0;
        for (const VoteOptionSelectInfo& voter : datalist) {
            // A repeated voter would be counted twice against the option's count and would share
            // one map entry with the first.
            if (m_loadedIds.contains(voter.userId))
                continue;
            m_loadedIds.insert(voter.userId);
            m_listVoteUser.append(voter);
            ++added;
        }
        // The server holds fewer voters than the option's count says.
        if (datalist.size() < kServerPageSize || added == 0)
            m_bLoadEnded = true;
        // The flag goes up again at once, so a scroll cannot start a second chain between two
        // pages. A page that brought nobody new has set m_bLoadEnded above, so the same page is
        // not asked for again and again.
        if (!loadingComplete()) {
            m_bRequesting = true;
            requestNextPage();
            return;
        }
        if (cutAtPageBound())
            IMLOG_INFO << "VoteOptionDetail stopped loading at " << m_nPagesLoaded << " pages, "
                       << m_listVoteUser.size() << " of " << m_optionItem.selectNum << " voters\n";
        if (m_bExportPending) {
            m_bExportPending = false;
            writeWorkbook(m_strExportPath);
        }
    } else if (m_bExportPending) {
        m_bExportPending = false;
        showNotice(tr("exportVotingOptionDetailsFailed"));
    }
    btnExport->setEnabled(m_nWritesRunning == 0);
}

// Returns the default head in either case and lets the real one follow: a known path is checked
// first, and a missing or refused one leads to askForHead().
QString VoteOptionDetail::voterHeadPath(const QString& strUserId)
{
    const UserInfoData self = MainEventProcess::getUserInfoData();
    const bool isSelf = !strUserId.isEmpty() && strUserId == self.getJid();
    const VcardInfo card = isSelf ? self.getVcard() : MainEventProcess::getFriendData(strUserId).getVcard();
    const QString path = card.getPhotoPath().isEmpty() ? QString() : QFileInfo(card.getPhotoPath()).absoluteFilePath();
    const QString fallback = QFileInfo(QCoreApplication::applicationDirPath()
                                       + QStringLiteral("/Resources/images/FriendDetail/defaultHead.png"))
                                 .absoluteFilePath();
    if (path.isEmpty()) {
        askForHead(strUserId, isSelf);
        return fallback;
    }
    // The header only, through the allow-list and on a worker: the cell shows the default head
    // until it is read, and the row's picture is decoded off the GUI thread.
    PictureFile::readHeaderLater(path, this, [this, strUserId, isSelf, path, fallback](const PictureFile::Header& header) {
        // Looked up anew by id: the item made at the start may since have been deleted by a new
        // opening or replaced by a later batch.
        QStandardItem* item = m_mapUserItem.value(strUserId);
        // A cell of a later page, or one a newer head reached first, is not this read's.
        if (!item || item->data(kHeadRole).toString() != fallback)
            return;
        if (header.refusal == PictureFile::Accepted)
            item->setData(path, kHeadRole);
        else
            askForHead(strUserId, isSelf);
    });
    return fallback;
}

// requestHeadImage() is tried first; an id it returns false for joins the queue, once only. The
// user's own head is never asked for here. The timer then sends one request a second.
void VoteOptionDetail::askForHead(const QString& strUserId, bool isSelf)
{
    if (!isSelf && !strUserId.isEmpty() && !MainEventProcess::requestHeadImage(strUserId)
        && !m_listHeadQueue.contains(strUserId) && !m_listHeadRequested.contains(strUserId)) {
        m_listHeadQueue.append(strUserId);
        if (!m_pVcardTimer->isActive())
            m_pVcardTimer->start(1000);
    }
}

// Five queued voters thus take about five seconds, and the tick after the last finds the queue
// empty and stops the timer.
void VoteOptionDetail::slot_getVcard()
{
    if (m_listHeadQueue.isEmpty()) {
        m_pVcardTimer->stop();
        return;
    }
    const QString userId = m_listHeadQueue.takeFirst();
    // Remembered beyond the current opening, so a head that does not come is not queued over and
    // over.
    if (!m_listHeadRequested.contains(userId))
        m_listHeadRequested.append(userId);
    const int version = MainEventProcess::getFriendData(userId).getVcard().getVersion();
    MainEventProcess::requestVcards(QStringList{userId}, QStringList{QString::number(version)}, true);
}

// A voter without a cell is passed over. A header read still running for this cell finds the
// default head gone and leaves the new one alone.
void VoteOptionDetail::slot_UpdateFrdHead(const QString& strJid, const QString& strFilePath)
{
    QStandardItem* item = m_mapUserItem.value(strJid);
    if (item)
        item->setData(strFilePath, kHeadRole);
}

void VoteOptionDetail::slot_showVcard(const QModelIndex& nIndex)
{
    if (!nIndex.isValid())
        return;
    const QString userId = nIndex.data(kUserIdRole).toString();
    // The last row may have places without a voter, as with 7 voters in rows of 3; a click there
    // gives an empty id.
    if (!userId.isEmpty())
        MainEventProcess::showUserCard(userId);
}

// The signal goes first so that the host lifts its mask; close() then reaches closeEvent(), which
// ends the loading.
void VoteOptionDetail::slot_close()
{
    emit signal_close();
    close();
}

void VoteOptionDetail::closeEvent(QCloseEvent* event)
{
    stopLoading();
    QWidget::closeEvent(event);
}

// Runs for the panel's own close and for its window's. The request on its way is not cancelled;
// m_bClosed makes its answer be dropped. A waiting export is given up without a notice, while a
// workbook already being written is finished.
void VoteOptionDetail::stopLoading()
{
    m_bClosed = true;
    if (m_bExportPending) {
        m_bExportPending = false;
        btnExport->setEnabled(m_nWritesRunning == 0);
    }
}

// Asks for page 1 with the ids from setOptionInfo() and treats the answer like a first opening.
// Status 480 keeps the retry button, as only 999 takes it away.
void VoteOptionDetail::slot_retry()
{
    auto* request = new HttpVote;
    connect(request, &HttpVote::signal_getVoteUserFinished, this,
            [this](bool bSucced, const QList<VoteOptionSelectInfo>& list, int, int nStatusCode) {
                showFirstPage(bSucced, list, nStatusCode);
            });
    connect(request, &HttpVote::signal_UserOverdue, this,
            [this] { showFirstPage(false, QList<VoteOptionSelectInfo>(), 480); });
    request->getVoteUser(m_strVoteId, m_strOptionId, 1, kServerPageSize);
}

void VoteOptionDetail::slot_exportOptionDetail()
{
    const QString fallback = QDir(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation)).absolutePath()
        + QLatin1Char('/') + tr("votingOptionDetails") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"))
        + QStringLiteral(".xlsx");
    const QString path =
        QFileDialog::getSaveFileName(nullptr, tr("votingOptionDetails"), fallback, QStringLiteral(" (*.xlsx)"));
    if (path.isEmpty())
        return;
    startExport(path);
}

// Writes at once if the list is complete, else leaves m_strExportPath and m_bExportPending for the
// last page's answer to pick up.
void VoteOptionDetail::startExport(const QString& strFilePath)
{
    const QFileInfo target(strFilePath);
    const QFileInfo folder(target.absolutePath());
    // A new file is judged by its folder, an existing one by itself as well. This only refuses
    // early: the write can still fail, and its end reports that.
    if ((target.exists() && !target.isWritable()) || !folder.isDir() || !folder.isWritable()) {
        showNotice(tr("exportVotingOptionDetailsFailed"));
        return;
    }
    btnExport->setEnabled(false);
    m_strExportPath = strFilePath;
    if (loadingComplete()) {
        writeWorkbook(strFilePath);
        return;
    }
    m_bExportPending = true;
    // A running page request carries on to the end and writes then.
    if (m_bRequesting)
        return;
    m_bRequesting = true;
    requestNextPage();
}

// Writes on a thread of its own so that the window stays usable. The thread shares only two
// atomics with the panel: done for the progress text and written for the result. Counting in
// m_nWritesRunning keeps the button disabled until the last write has ended.
void VoteOptionDetail::writeWorkbook(const QString& strFilePath)
{
    const QStringList header{tr("jobNumber"), tr("userName"), tr("votingTime")};
    const QList<VoteOptionSelectInfo> voters = m_listVoteUser;
    // The file holds what the page bound let in: the notice says so.
    const QString complete = cutAtPageBound()
        ? tr("exportVotingOptionDetailsCut").arg(voters.size())
        : tr("exportVotingOptionDetailsComplete");
    // The writer owns its copies: a panel closed meanwhile leaves it nothing to reach.
    auto done = std::make_shared<std::atomic<int>>(0);
    auto written = std::make_shared<std::atomic<bool>>(false);
    QThread* writer = QThread::create([strFilePath, voters, header, done, written] {
        *written = VoterWorkbook::write(strFilePath, voters, header, [done](int count) { *done = count; });
    });
    writer->setStackSize(s_writerStackSize);
    auto* progress = new QTimer(this);
    const int total = qMax(1, voters.size());
    // 50 of 200 gives 25%. The product is made in 64 bits, where an int would overflow past about
    // 21 million voters.
    connect(progress, &QTimer::timeout, this,
            [this, done, total] { btnExport->setText(QStringLiteral("%1%").arg(qint64(done->load()) * 100 / total)); });
    // Stopped first: a tick already due would show its share after the end.
    const auto end = [this, progress, complete](bool ok) {
        progress->stop();
        progress->deleteLater();
        // Only the last write to end resets the button, and a waiting export keeps it disabled.
        if (--m_nWritesRunning == 0) {
            btnExport->setText(tr("export"));
            btnExport->setEnabled(!m_bExportPending);
        }
        showNotice(ok ? complete : tr("exportVotingOptionDetailsFailed"));
    };
    connect(writer, &QThread::finished, writer, &QObject::deleteLater);
    // With the panel as context the lambda runs on the GUI thread and is dropped if the panel is
    // destroyed first; the thread object still deletes itself through the connection above.
    connect(writer, &QThread::finished, this, [end, written] { end(*written); });
    // Counted before the start, because end() takes one off in each outcome, a failed start
    // included.
    ++m_nWritesRunning;
    btnExport->setEnabled(false);
    progress->start(100);
    writer->start();
    // Neither running nor finished: the system gave no thread, and no end will come.
    if (!writer->isRunning() && !writer->isFinished()) {
        // finished() never comes for a thread that did not start, so neither connection would
        // clean up: both steps are done by hand.
        delete writer;
        end(false);
    }
}

void VoteOptionDetail::setWriterStackSize(uint bytes)
{
    s_writerStackSize = bytes;
}

// The notice has no parent, hence the global coordinates. adjustSize() must come before the move,
// which uses the real size: a notice 200 by 40 goes 100 left and 20 up from the centre.
void VoteOptionDetail::showNotice(const QString& strText)
{
    auto* notice = new NoticeWidget;
    notice->setNoticeText(strText, 2);
    notice->adjustSize();
    const QPoint centre = backWidget->mapToGlobal(backWidget->rect().center());
    notice->move(centre - QPoint(notice->width() / 2, notice->height() / 2));
    notice->show();
}

void VoteOptionDetail::setVoteItemPic(const QString& strObjectId)
{
    const VoteOptionPicture::Shown shown = VoteOptionPicture::show(strObjectId, "VoteOptionDetail");
    m_strPicPath = shown.path;
    if (!shown.fetch.isEmpty()) {
        VoteOptionPicture::fetchFor(this, shown.fetch);
        return;
    }
    VoteOptionPicture::showOn(piclbl, m_strPicPath);
}

void VoteOptionDetail::slot_pictureFetched(const QString& final)
{
    // Empty means the fetch failed: path and label stay as they are.
    if (final.isEmpty())
        return;
    m_strPicPath = final;
    VoteOptionPicture::showOn(piclbl, m_strPicPath);
}

void VoteOptionDetail::resizePic(QString strFilePath)
{
    VoteOptionPicture::resizePic(strFilePath, "VoteOptionDetail");
}
