/*
 * Fills a list view page by page with favorites and fetches row pictures once their rows are on
 * screen. An answer from HttpFavorite goes through a directly connected signal into m_pendingRows;
 * addPendingRows turns it into rows in turns, and addRow skips listed codes and picks the builder
 * by favorite type. A builder whose picture is not on disk shows a placeholder and registers a
 * download under a key with fetchWhenShown; fetchShownPictures hands the keys of visible rows to
 * m_rowDownloads. Answers find their rows again by favorite code through m_mapItem, so that map
 * has to stay in step with the model. Search and first load both start from resetView, which
 * clears paging, rows and downloads together.
 */
#include "favorite/FavoriteListView.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/MarkupTokens.h"
#include "common/PictureFile.h"
#include "constants/OutsideBounds.h"
#include "constants/StyleConstants.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteDelegate.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "favorite/FavoriteServicePicDownload.h"
#include "http/CHttpFunNew.h"
#include "http/HttpFavorite.h"
#include "records/HttpRequestData.h"
#include "records/HttpResponseData.h"
#include "records/MessageBody.h"
#include "records/MessageData.h"
#include "records/ServiceNumData.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QRegExp>
#include <QScreen>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTimer>

namespace {

const QString kPlaceholder = QStringLiteral("Resources/images/favorite/icon_default.png");
const QString kServiceFailed = QStringLiteral("Resources/images/favorite/") + QStringLiteral("serviceMsgPicFailed.png");
const QString kDefaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
const QString kServiceHead = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
// Goes between the full picture name and a repeated suffix, so a thumbnail and its original can
// lie in one folder without clashing.
const QString kThumbnail = QStringLiteral(".256x256_100");

// As the status of a list request this leads to stack page 5, as the status of a failed deletion
// to page 6.
constexpr int kStatusDegraded = 999;

// A relative resource path is resolved against the current directory of the process, so the result
// depends on where that points when this is called.
QString absolutePathOf(const QString& path)
{
    return QFileInfo(path).absoluteFilePath();
}

// Empty while there is no user configuration. Callers test for that before adding a subfolder,
// since an empty folder plus "/dynamic/" would name a folder at the root of the drive.
QString userDataDir()
{
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    return user ? user->m_strUserDataDir : QString();
}

// A name from a body or the server joined to its folder; empty when it would leave it.
QString childPath(const QString& folder, const QString& name)
{
    if (folder.isEmpty())
        return QString();
    return CommonFun::safeChildPath(folder, name);
}

// A dot anywhere counts as a suffix: "abc" becomes "abc.png", while "abc.jpg" stays. The lookup on
// disk and the answer to a download both name the file this way, so they have to keep using the
// same rule.
QString withPngSuffix(const QString& name)
{
    return name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".png");
}

// Without an employee code (a web page saved from a link) there is nothing to put in
// brackets; empty brackets would be shown as the name.
QString personName(const QString& nickName, const QString& employeeCode)
{
    if (employeeCode.isEmpty())
        return nickName;
    return nickName + QStringLiteral("(") + employeeCode + QStringLiteral(")");
}

} // namespace

// Sizes at a scale of 100 percent. They hold these values until initRowSizes has run, so code that
// reads them calls it first.
int FavoriteListView::ROW_WIDTH = 249;
int FavoriteListView::ROW_HEIGHT = 125;
int FavoriteListView::ROW_HEIGHT_TEXT = 127;
int FavoriteListView::ROW_HEIGHT_PICTURE = 167;
int FavoriteListView::ROW_HEIGHT_FILE = 117;

// The initializer of a function-local static runs on the first call only, so the sizes are scaled
// once per process and later calls cost next to nothing.
void FavoriteListView::initRowSizes()
{
    static const bool scaled = [] {
        ROW_WIDTH = DpiScale::scaleValue(249);
        ROW_HEIGHT = DpiScale::scaleValue(125);
        ROW_HEIGHT_TEXT = DpiScale::scaleValue(127);
        ROW_HEIGHT_PICTURE = DpiScale::scaleValue(167);
        ROW_HEIGHT_FILE = DpiScale::scaleValue(117);
        return true;
    }();
    Q_UNUSED(scaled);
}

// Rows to ask for per page: those that fit the height plus five, and at least ten. Unscaled, 1080
// gives 8 + 5 = 13; 600 gives 4 + 5 = 9 and is raised to 10; a height of 0, used when there is no
// screen, also ends at 10.
int FavoriteListView::pageCountForHeight(int availableHeight)
{
    initRowSizes();
    const int count = availableHeight / ROW_HEIGHT + 5;
    return count < 10 ? 10 : count;
}

FavoriteListView::FavoriteListView(QWidget* parent)
    : QListView(parent)
{
    initRowSizes();
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    setAutoScroll(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pFavoriteModel = new QStandardItemModel(this);
    // The delegate has no parent and a view does not own its delegate, so the destructor deletes
    // it.
    m_pFavoriteDelegate = new FavoriteDelegate();
    m_rowDownloads = new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, this);
    // A removed row moves the ones below it into view.
    connect(m_pFavoriteModel, &QStandardItemModel::rowsRemoved, this, &FavoriteListView::shownRowsChanged);
    setModel(m_pFavoriteModel);
    setItemDelegate(m_pFavoriteDelegate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setContextMenuPolicy(Qt::NoContextMenu);
    setResizeMode(QListView::Adjust);
    // The view filters its own events: eventFilter restyles the scroll bar when the mouse enters
    // or leaves.
    installEventFilter(this);
    initMenu();

    const QScreen* screen = QGuiApplication::primaryScreen();
    m_nPageCount = pageCountForHeight(screen ? screen->availableGeometry().height() : 0);
    // An answer that brings fewer new rows than this makes addPendingRows ask for the next page at
    // once.
    m_nPageFillCount = m_nPageCount - 1;
    // Two lets the scroll bar ask for further pages; the answer that reaches the last page changes
    // it to three.
    m_nSearchShow = 2;
    m_strSearch.clear();

    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &FavoriteListView::slot_ScrollBarValueChang);
    // Direct, so the rows of an answer are queued, and the first turn of them added, before the
    // emit returns.
    connect(this, &FavoriteListView::signal_showSearchServerResult, this,
            &FavoriteListView::slot_showServerSearchedResult, Qt::DirectConnection);
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_notifyDownloadServiceIconResult, this,
            &FavoriteListView::slot_notifyDownloadServiceIconResult);
}

FavoriteListView::~FavoriteListView()
{
    // Before the rows go: a dropped download reports nothing, a removed row asks for nothing.
    disconnect(m_pFavoriteModel, nullptr, this, nullptr);
    dropRowPictures();
    // The view lets go of the delegate before it is deleted, so it never holds a dangling pointer
    // while the base classes are torn down.
    setItemDelegate(nullptr);
    delete m_pFavoriteDelegate;
}

// ---- paging ----

void FavoriteListView::requestFavoriteList(int page, int pageSize, QString searchText)
{
    // Each request has its own object with the view as parent, so one still running when the view
    // is destroyed goes with it.
    auto* request = new HttpFavorite(this);
    connect(request, &HttpFavorite::signal_getFavoriteListFinished, this,
            &FavoriteListView::slot_httpSearchedFavoriteList);
    request->getFavoriteList(page, pageSize, searchText);
}

// m_nCurentQuryPage holds the page to ask for next, not the one shown. After a reset it is 1; this
// asks for page 1 and leaves 2. Further pages exist while m_nTotalPage is at least that number.
void FavoriteListView::requestNextPage()
{
    const int page = m_nCurentQuryPage++;
    requestFavoriteList(page, m_nPageCount, m_strSearch);
}

// Starts the list over with the current m_strSearch and asks for the first page. Clearing the
// model destroys its items, so the maps that point to them or wait for their pictures have to be
// emptied here as well.
void FavoriteListView::resetView()
{
    m_pFavoriteModel->clear();
    m_mapFavorite.clear();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    // Cleared after the scroll bar was set to 0, because that move can run
    // slot_ScrollBarValueChang, which stores a maximum here.
    m_nLastScrollMax = 0;
    m_nCurentQuryPage = 1;
    m_nTotalPage = 0;
    m_nPressedCode = 0;
    m_listCode.clear();
    m_pendingRows.clear();
    m_pendingFresh = 0;
    m_bAddingRows = false;
    // A turn of rows already scheduled by addPendingRows compares this number and gives up;
    // otherwise it would run beside the turns of the new list.
    ++m_nRowsGeneration;
    m_mapItem.clear();
    m_mapDownPic.clear();
    m_chatPictures.clear();
    dropRowPictures();
    m_nSearchShow = 2;
    requestNextPage();
}

void FavoriteListView::initData()
{
    m_strSearch.clear();
    resetView();
}

// Restarts the list for a new search text. Case and outer blanks do not count, so " ABC " after
// "abc" does nothing. An empty text is stored but leaves the rows as they are; because it is
// stored, the same word can be searched again afterwards.
void FavoriteListView::slot_searchFavorite(const QString& strSearch)
{
    IMLOG_DEBUG << "entry fun FavoriteListView::slot_startSearchingFriend(const QString& strSearched)" << "\n";
    m_type = 0;
    if (strSearch.trimmed().toLower() == m_strSearch.toLower())
        return;
    m_strSearch = strSearch.trimmed();
    if (m_strSearch.isEmpty())
        return;
    emit signal_switchStackPage(2);
    resetView();
}

// Decides between showing a stack page and adding rows. An empty answer changes to an "empty" page
// only while no row exists; with rows on screen it ends quietly, and a failed request sets the
// page counter back.
void FavoriteListView::slot_httpSearchedFavoriteList(bool bSucced, int nPageNumber, int nPageSize,
                                                     int nTotalCount, const QList<FavoriteData>& list,
                                                     int nStatusCode)
{
    // Taken from the rows built so far, not from this answer, so an empty later page does not
    // replace a filled list.
    const bool noRows = m_mapItem.isEmpty();
    if (m_type == 1) {
        IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList init bSucced:" << int(bSucced)
                    << "nPageNumber:" << nPageNumber << "nPageSize:" << nPageSize << "nTotalCount:" << nTotalCount
                    << "\n";
        // Tested before the empty list, so that this status wins over page 0 and leads to page 5
        // even when rows are shown.
        if (nStatusCode == kStatusDegraded) {
            emit signal_switchStackPage(5);
            return;
        }
        if (list.isEmpty() && noRows) {
            emit signal_switchStackPage(0);
            return;
        }
    } else if (list.isEmpty() && noRows) {
        IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList bSucced:" << int(bSucced)
                    << "nPageNumber:" << nPageNumber << "nPageSize:" << nPageSize << "nTotalCount:" << nTotalCount
                    << "\n";
        emit signal_switchStackPage(3);
        return;
    }
    if (!bSucced || list.isEmpty()) {
        IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList fail" << "\n";
        // The failed page is asked for again at the next scroll to the bottom.
        if (!bSucced && nPageNumber > 0 && nPageNumber < m_nCurentQuryPage)
            m_nCurentQuryPage = nPageNumber;
        if (nStatusCode == kStatusDegraded)
            emit signal_switchStackPage(5);
        return;
    }
    IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList m_type" << m_type << "nTotalCount" << nTotalCount
                << "m_nPageCount" << m_nPageCount << "m_nCurentQuryPage:" << m_nCurentQuryPage << "\n";
    // Rounded up: 41 favorites at 13 per page make 3 full pages and a rest of 2, so 4 pages; 39
    // make exactly 3.
    m_nTotalPage = nTotalCount / m_nPageCount + (nTotalCount % m_nPageCount ? 1 : 0);
    // The counter is already one past the page last asked for. With 3 pages in all and page 3
    // requested it stands at 4, so nothing is left and scrolling stops asking until the next
    // resetView.
    if (m_nTotalPage < m_nCurentQuryPage) {
        IMLOG_DEBUG << "FavoriteListView::slot_httpSearchedFavoriteList m_nTotalPage < m_nCurentQuryPage"
                    << m_nTotalPage << m_nCurentQuryPage << "\n";
        m_nSearchShow = 3;
    }
    emit signal_showSearchServerResult(list);
}

// While turns are still running, a new answer is only queued behind the waiting rows; the running
// turns pick it up, so rows keep their order and addPendingRows does not run twice in parallel.
void FavoriteListView::slot_showServerSearchedResult(const QList<FavoriteData>& list)
{
    m_pendingRows += list;
    if (!m_bAddingRows)
        addPendingRows();
}

// Builds the row for one favorite unless its code was listed before. Pages can overlap, above all
// after a deletion, when paging starts again at page 1. A type without its own builder gets the
// row for unsupported content.
void FavoriteListView::addRow(const FavoriteData& favorite)
{
    const qint64 code = favorite.favoriteCode;
    if (m_listCode.contains(code))
        return;
    const QString& kind = favorite.favoriteType;
    if (kind == QLatin1String("serviceMessage"))
        addServiceMessageItem(favorite);
    else if (kind == QLatin1String("serviceMixMessage"))
        addServiceMixMessageItem(favorite);
    else if (kind == QLatin1String("chatMessage"))
        addChatMessageItem(favorite);
    else if (kind == QLatin1String("dynamicMessage"))
        addDynamicMessageItem(favorite);
    else if (kind == QLatin1String("webMessage"))
        addWebMessageItem(favorite);
    else
        addInvalidItem(favorite);
    // The whole record is kept because the item carries only roles; mousePressEvent takes the
    // favorite to open from here.
    m_mapFavorite.insert(code, favorite);
    m_listCode.insert(code);
    // Counts codes that were new, not rows received; addPendingRows judges by it whether the
    // answer was worth a page.
    ++m_pendingFresh;
}

// Adds waiting rows in turns and, when none is left, decides whether to ask for another page.
// m_bAddingRows stays set between turns, so answers arriving meanwhile only queue.
void FavoriteListView::addPendingRows()
{
    // A screenful and more at once, as an answer of one page always was; beyond that the
    // rows go in turns that each hold the GUI for a few milliseconds only.
    constexpr int kSynchronousRows = 50;
    constexpr qint64 kTurnMs = 8;
    m_bAddingRows = true;
    QElapsedTimer turn;
    turn.start();
    int added = 0;
    // With 120 rows waiting, 50 go in whatever the time; then the clock restarts and rows follow
    // until 8 ms have passed or the queue is empty. What remains goes to another turn through the
    // event loop.
    while (!m_pendingRows.isEmpty() && (added < kSynchronousRows || turn.elapsed() < kTurnMs)) {
        addRow(m_pendingRows.takeFirst());
        ++added;
        // The first turn of an answer counts its synchronous rows, later turns their time.
        if (added == kSynchronousRows)
            turn.restart();
    }
    if (!m_pendingRows.isEmpty()) {
        // Captured by value, so the scheduled turn can tell whether resetView ran in between and
        // its rows are gone.
        const int generation = m_nRowsGeneration;
        QTimer::singleShot(0, this, [this, generation] {
            if (generation == m_nRowsGeneration)
                addPendingRows();
        });
        if (m_pFavoriteModel->rowCount() > 0)
            show();
        return;
    }
    m_bAddingRows = false;
    // Taken and cleared before the next request, so that the following answer starts counting at
    // zero.
    const int fresh = m_pendingFresh;
    m_pendingFresh = 0;
    if (m_pFavoriteModel->rowCount() > 0)
        show();
    // An answer of mostly known rows would leave the list looking unchanged, so the next page
    // follows without a scroll. At 13 per page the limit is 12: 1 new row asks on, 12 do not. It
    // ends when the page counter passes m_nTotalPage.
    if (m_nTotalPage >= m_nCurentQuryPage && fresh < m_nPageFillCount)
        requestNextPage();
}

// Looks for newly visible pictures, holds the position when the list has grown, and asks for the
// next page at the bottom.
void FavoriteListView::slot_ScrollBarValueChang(int value)
{
    shownRowsChanged();
    QScrollBar* bar = verticalScrollBar();
    const int max = bar->maximum();
    if (m_nLastScrollMax == 0) {
        m_nLastScrollMax = max;
    } else if (m_nLastScrollMax < max) {
        // The list grew since the last scroll: the view goes to where the bottom used to be, so
        // the reader meets the first new rows. With an old maximum of 900 and a new one of 1800 it
        // goes to 900.
        const int keep = m_nLastScrollMax;
        // Stored before setValue, which calls this slot again; the inner call then finds both
        // maxima equal and does not move the bar a second time.
        m_nLastScrollMax = max;
        bar->setValue(keep);
    }
    if (value != bar->maximum())
        return;
    IMLOG_DEBUG << "FavoriteListView::slot_ScrollBarValueChang m_nSearchShow:" << m_nSearchShow
                << "m_nTotalPage:" << m_nTotalPage << "m_nCurentQuryPage:" << m_nCurentQuryPage << "\n";
    // Nothing is asked for after the last page or before an answer has told how many pages there
    // are.
    if (m_nSearchShow != 2 || m_nTotalPage < m_nCurentQuryPage)
        return;
    // Offline the page counter is left alone, so the same page is asked for once the user scrolls
    // to the bottom while online.
    if (!MainEventProcess::isOnline())
        return;
    requestNextPage();
}

// Removes the row after the server confirmed the deletion, then pages again from the start to fill
// the gap. A failure keeps the row.
void FavoriteListView::slot_deleteFavoriteResult(bool bSuccess, qint64 favoriteCode, int nStatusCode)
{
    if (!bSuccess) {
        if (nStatusCode == kStatusDegraded)
            emit signal_switchStackPage(6);
        return;
    }
    QStandardItem* item = m_mapItem.value(favoriteCode, nullptr);
    if (!item || item->model() != m_pFavoriteModel)
        return;
    const int row = item->row();
    // removeRow destroys the item, so its pointer leaves the map first and no later answer can
    // find it. The code stays in m_listCode, so an answer still under way that contains this
    // favorite does not bring the row back.
    m_mapItem.remove(favoriteCode);
    m_pFavoriteModel->removeRow(row);
    m_mapFavorite.remove(favoriteCode);
    if (m_nSearchShow == 2 && m_nTotalPage >= m_nCurentQuryPage) {
        // The deletion moves every later favorite up one place, so going on with the next page
        // would miss one. With 26 rows from two pages of 13, the old 27th now ends page 2: page 1
        // brings nothing new, page 2 brings that one, page 3 brings 13, and there the automatic
        // requests stop.
        m_nCurentQuryPage = 2;
        requestFavoriteList(1, m_nPageCount, m_strSearch);
    }
    // A search sets m_type to 0; only a list in that state passes the deletion on by signal.
    if (m_type == 0)
        emit signal_syncDelInitPageItem(favoriteCode);
    // Page 4 while rows are left, page 0 once the list is empty.
    emit signal_switchStackPage(m_pFavoriteModel->rowCount() > 0 ? 4 : 0);
}

// ---- mouse and hover ----

void FavoriteListView::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        // Remembered for any button, while only a left click opens the favorite.
        m_nPressedCode = index.data(FavoriteCodeRole).toLongLong();
        if (event->button() == Qt::LeftButton
            && index.data(FavoriteKindRole).toString() != QLatin1String("invalidMessage")) {
            // A copy, so a slot that resets the list while handling the signal does not take the
            // data away from the slots after it.
            FavoriteData favorite = m_mapFavorite.value(m_nPressedCode);
            emit signal_openFavoriteDiag(favorite);
        }
    }
    QAbstractItemView::mousePressEvent(event);
}

void FavoriteListView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
}

void FavoriteListView::mouseReleaseEvent(QMouseEvent* event)
{
    QListView::mouseReleaseEvent(event);
}

void FavoriteListView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A taller view can uncover rows whose pictures have not been asked for.
    shownRowsChanged();
}

void FavoriteListView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    // fetchShownPictures does nothing while the list is hidden, so showing it has to start the
    // look again.
    shownRowsChanged();
}

void FavoriteListView::enterEvent(QEvent* event)
{
    // The hover state lives in the delegate, which cannot repaint by itself; hence the update of
    // the viewport after each change.
    m_pFavoriteDelegate->setListHovered(true);
    viewport()->update();
    QListView::enterEvent(event);
}

void FavoriteListView::leaveEvent(QEvent* event)
{
    m_pFavoriteDelegate->setListHovered(false);
    viewport()->update();
    QListView::leaveEvent(event);
}

bool FavoriteListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && event->type() == QEvent::Leave)
        verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    else if (watched == this && event->type() == QEvent::Enter)
        verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
    // Passing the event on keeps enterEvent and leaveEvent working; the filter only adds the
    // scroll bar style.
    return QAbstractItemView::eventFilter(watched, event);
}

// ---- rows ----

QStandardItem* FavoriteListView::newRow(const FavoriteData& favorite, const QString& kind, bool withText)
{
    auto* item = withText ? new QStandardItem(tr("commonConatct")) : new QStandardItem();
    // Kind and code are set on every row: mousePressEvent decides by the kind whether the row
    // opens, and the code leads back to the favorite and its downloads.
    item->setData(kind, FavoriteKindRole);
    item->setData(favorite.favoriteCode, FavoriteCodeRole);
    return item;
}

// The last step of each builder. Map and height come before the append, so that whatever reacts to
// the insertion finds the item and its size; from the append on the model owns the item.
void FavoriteListView::appendRow(QStandardItem* item, qint64 favoriteCode, int height)
{
    m_mapItem.insert(favoriteCode, item);
    item->setSizeHint(QSize(ROW_WIDTH, height));
    m_pFavoriteModel->appendRow(item);
}

QString FavoriteListView::personAvatar(qint64 favoriteCode, const QString& photoName) const
{
    // The favorite's code is passed as the identifier, the same number updateServiceIcon uses to
    // find a row when an icon arrives later.
    return MainEventProcess::getHeadImagePath(QString::number(favoriteCode), CommonFun::getAvatarPath(photoName), 0,
                                              QString());
}

// Converts the chat message and picks layout and height by subType. Layout 1 is text, 2 a picture,
// 3 text with a picture, 4 a file. The item is created after the switch, so an unsupported subType
// can change to the invalid row without leaving an unused item behind.
void FavoriteListView::addChatMessageItem(const FavoriteData& favorite)
{
    const FavoriteChatData* chat = favorite.chatMessage();
    const qint64 code = favorite.favoriteCode;
    if (!chat || m_mapItem.contains(code))
        return;
    MessageData message;
    FavoriteMessageFields::messageType(message) = chat->subType;
    message.content = chat->body;
    message.fromJid = chat->creater;
    const QString body = chat->body;
    // A row shows a few lines of the text.
    FavoriteChatDataMgr::instance()->convertMessage(message, InertText::kShownChars);

    int layout = 0;
    int height = ROW_HEIGHT_TEXT;
    QString text;
    QString picture;
    int lines = 0;
    switch (chat->subType) {
    case 1:
    case 2:
        layout = 1;
        text = message.summaryText;
        break;
    case 3: {
        layout = 2;
        height = ROW_HEIGHT_PICTURE;
        text = message.summaryText.trimmed();
        ImageMsgData image;
        image.parseJson(body);
        // Only an image with tp 3 names an emoticon packet; for others the empty packet id makes
        // chatPicture look in the user's own emoticon folder.
        picture = chatPicture(code, message, image.tp == 3 ? image.pkid : QString());
        break;
    }
    case 4:
        layout = 3;
        text = message.summaryText.trimmed();
        lines = getTextLineCount(text);
        // Text lines add to the fixed picture height: at 100 percent, two lines give 40 + 167 =
        // 207.
        height = DpiScale::scaleValue(lines * 20) + ROW_HEIGHT_PICTURE;
        picture = chatPicture(code, message, QString());
        break;
    case 21:
    case 22:
    case 23:
    case 25: {
        layout = 4;
        height = ROW_HEIGHT_FILE;
        // Reduced to the last path component, so a name such as "a/b.txt" from the message shows
        // as "b.txt".
        const QString name = QFileInfo(message.fileName).fileName();
        // A file row packs icon path, name and size into one role, separated by "<>"; a reader of
        // TextRole has to split it in that order.
        text = CommonFun::getFileIconPath(name, 48) + QStringLiteral("<>") + name + QStringLiteral("<>")
               + CommonFun::formatFileSize(message.fileSizeText.toLongLong());
        break;
    }
    default:
        addInvalidItem(favorite);
        return;
    }

    QStandardItem* item = newRow(favorite, QStringLiteral("chatMessage"), false);
    const QString avatar = CommonFun::getImageRealSuffix(personAvatar(code, chat->photoName), kDefaultHead, true);
    item->setData(avatar, AvatarRole);
    item->setData(personName(chat->nickName, chat->employeeCode), NameRole);
    item->setData(text, TextRole);
    if (!picture.isEmpty())
        item->setData(picture, PictureRole);
    item->setData(getTimeStr(favorite.createTime), TimeRole);
    if (layout == 3)
        item->setData(lines, LineCountRole);
    item->setData(layout, LayoutRole);
    appendRow(item, code, height);
}

// Finds the file id under which the message's first picture is listed; the map runs from id to
// name, so it is searched by value. A hit also records that this row waits for the id, which
// updateMessageDataPic relies on; a caller that needs no download has to take that mark away
// again.
bool FavoriteListView::findPictureKey(qint64 favoriteCode, const MessageData& message, QString& fileId)
{
    const QString first = FavoriteMessageFields::pictureNames(const_cast<MessageData&>(message))
                              .split(QLatin1Char(','))
                              .value(0);
    const QMap<QString, QString>& pictures = FavoriteMessageFields::pictureMap(const_cast<MessageData&>(message));
    for (auto it = pictures.cbegin(); it != pictures.cend(); ++it) {
        if (it.value() == first) {
            fileId = it.key();
            m_mapDownPic.insert(favoriteCode, fileId);
            return true;
        }
    }
    return false;
}

// Empty when the message names no picture. packetId: the emoticon packet of a packet
// emoticon, else empty.
QString FavoriteListView::chatPicture(qint64 favoriteCode, const MessageData& message, const QString& packetId)
{
    // Tries in turn a picture already delivered in this session, a download by file id, the
    // favorites folder and the emoticon folder. The placeholder stands in for whatever is missing.
    const QString names = FavoriteMessageFields::pictureNames(const_cast<MessageData&>(message));
    if (names.isEmpty())
        return QString();
    QString first = names.split(QLatin1Char(',')).value(0);
    QString fileId;
    if (findPictureKey(favoriteCode, message, fileId)) {
        const auto delivered = m_chatPictures.constFind(fileId);
        if (delivered != m_chatPictures.cend()) {
            // The picture is here already, so the row must not stay marked as waiting.
            m_mapDownPic.remove(favoriteCode);
            return *delivered;
        }
        // The window fetches it, a few at a time; it is asked for once its row shows.
        // Rows showing one picture share its download.
        fetchWhenShown(favoriteCode, QStringLiteral("chat/") + fileId + QLatin1Char('/') + first,
                       [this, favoriteCode, fileId, first]() mutable -> QObject* {
                           emit signal_downMessageDataPic(favoriteCode, fileId, first);
                           // The window does the download and answers through
                           // updateMessageDataPic, so there is no object to hand to
                           // m_rowDownloads.
                           return nullptr;
                       });
        return kPlaceholder;
    }
    const QString local = childPath(CommonFun::getPicFavoritePath(QString()), first);
    QString path = local.isEmpty() ? QString() : CommonFun::getImageRealSuffix(local, QString(), true);
    if (path.isEmpty()) {
        // A packet emoticon lies in the folder of its packet, others under the current user's id.
        const QString folder = !packetId.isEmpty()
                                   ? CommonFun::getDesignEmotionDir(packetId)
                                   : QStandardPaths::writableLocation(QStandardPaths::DataLocation)
                                         + QStringLiteral("/designEmotion/") + CommonFun::getUserId()
                                         + QStringLiteral("/promption/");
        path = childPath(folder, first);
    }
    // The emoticon path is only composed so far; without this test a row could point at a file
    // that does not exist.
    if (path.isEmpty() || !QFileInfo::exists(path))
        path = kPlaceholder;
    return path;
}

QString FavoriteListView::placeholderPicture()
{
    return kPlaceholder;
}

QString FavoriteListView::failedServicePicture()
{
    return kServiceFailed;
}

QString FavoriteListView::defaultHeadPicture()
{
    return kDefaultHead;
}

// Returns the picture on disk or the "failed" picture, in which case a download is registered. It
// runs before the row is appended; that works because fetchWhenShown defers the start to a later
// turn of the event loop, when the row is in m_mapItem.
QString FavoriteListView::servicePicture(qint64 favoriteCode, const QString& img)
{
    const QString path = childPath(CommonFun::getPicFavoritePath(QString()), withPngSuffix(img));
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    downServicePic(favoriteCode, img);
    return kServiceFailed;
}

void FavoriteListView::addServiceMessageItem(const FavoriteData& favorite)
{
    const FavoriteServiceData* service = favorite.serviceMessage();
    if (!service)
        return;
    const qint64 code = favorite.favoriteCode;
    QStandardItem* item = newRow(favorite, QStringLiteral("serviceMessage"), true);
    item->setData(MainEventProcess::getHeadImagePath(QString::number(code),
                                                     CommonFun::getAvatarPath(service->serviceIcon), 0, QString()),
                  AvatarRole);
    item->setData(service->serviceName, NameRole);
    item->setData(service->title, TextRole);
    item->setData(servicePicture(code, service->img), PictureRole);
    item->setData(getTimeStr(favorite.createTime), TimeRole);
    // The hlink comes first; plink is used only when hlink is empty.
    item->setData(service->hlink.isEmpty() ? service->plink : service->hlink, UrlRole);
    item->setData(service->iServiceCode, ServiceCodeRole);
    item->setData(service->se, NoForwardRole);
    appendRow(item, code, ROW_HEIGHT);
}

void FavoriteListView::addServiceMixMessageItem(const FavoriteData& favorite)
{
    const FavoriteServiceMixData* mix = favorite.serviceMixMessage();
    if (!mix)
        return;
    const qint64 code = favorite.favoriteCode;
    QStandardItem* item = newRow(favorite, QStringLiteral("serviceMixMessage"), true);
    QString avatar;
    if (!mix->iServiceCode.isEmpty() && mix->serviceIcon.isEmpty())
        avatar = MainEventProcess::queryServiceNum(mix->iServiceCode).iconPath;
    if (avatar.isEmpty())
        avatar = absolutePathOf(kServiceHead);
    item->setData(avatar, AvatarRole);
    item->setData(mix->serviceName, NameRole);
    item->setData(mix->title, TextRole);
    if (!mix->imgs.isEmpty()) {
        // The row shows one picture, the first of the message, however many it has.
        const QString fid = mix->imgs.first().fid;
        const QString path = childPath(CommonFun::getPicFavoritePath(QString()), withPngSuffix(fid));
        if (!path.isEmpty() && QFileInfo::exists(path)) {
            // The header only, through the allow-list (a FIFO is never opened) and on a worker:
            // the row gets its picture when it is read, and the delegate has it decoded off the
            // GUI thread at the size it draws.
            PictureFile::readHeaderLater(path, this, [this, code, path](const PictureFile::Header& header) {
                // The lambda holds the code and not the item, so if the row was removed meanwhile
                // setPicture finds nothing and the answer is dropped. A refused file shows the
                // "failed" picture.
                const bool readable = header.refusal == PictureFile::Accepted;
                setPicture(code, readable ? path : absolutePathOf(kServiceFailed));
            });
        } else {
            item->setData(absolutePathOf(kServiceFailed), PictureRole);
            downServicePic(code, fid);
        }
    }
    item->setData(getTimeStr(favorite.createTime), TimeRole);
    const int lines = getTextLineCount(mix->title);
    item->setData(lines, LineCountRole);
    item->setData(3, LayoutRole);
    appendRow(item, code, DpiScale::scaleValue(lines * 20) + ROW_HEIGHT_PICTURE);
}

// Chooses a picture first, since the layout depends on it: the post's first picture, or for type 3
// the cover of the video, which takes precedence. The text with its type tag follows, and the
// height comes last.
void FavoriteListView::addDynamicMessageItem(const FavoriteData& favorite)
{
    const DynamicResponseData* post = favorite.dynamicMessage();
    if (!post)
        return;
    const qint64 code = favorite.favoriteCode;
    QStandardItem* item = newRow(favorite, QStringLiteral("dynamicMessage"), false);
    item->setData(personAvatar(code, post->photoName), AvatarRole);
    item->setData(personName(post->nick, post->employeeCode), NameRole);
    item->setData(post->type, DynamicTypeRole);

    QString picture;
    if (!post->pictureIds.isEmpty()) {
        const QString name = post->pictureIds.first();
        QString path;
        // For a name without a base, such as ".jpg", this is true and leaves path empty; the row
        // then shows no picture and starts no download.
        if (isDynamicPicExist(name, path)) {
            picture = path;
        } else {
            picture = kPlaceholder;
            // The unchanged name is the key: the request carries it as resultKey, and the answer's
            // id is looked up against it.
            m_mapDownPic.insert(code, name);
            downDynamicFirstPic(code, name, true);
        }
    }
    if (post->type == QLatin1String("3")) {
        const QString dataDir = userDataDir();
        // Without a data folder the cover path stays empty, so the row keeps the placeholder and
        // no download is registered.
        const QString folder = dataDir.isEmpty() ? QString() : dataDir + QStringLiteral("/VideoMsgRec/");
        const QString cover = childPath(folder, post->video.pn);
        if (!cover.isEmpty() && QFileInfo::exists(cover)) {
            picture = cover;
        } else {
            picture = kPlaceholder;
            QString fileId = post->video.pid;
            // The suffix is cut from the id: "77.jpg" is asked for as "77".
            const int dot = fileId.lastIndexOf(QLatin1Char('.'));
            if (dot >= 0)
                fileId.truncate(dot);
            m_mapDownPic.insert(code, fileId);
            if (!cover.isEmpty()) {
                fetchWhenShown(code, QStringLiteral("cover/") + cover,
                               [this, code, folder, cover, fileId]() -> QObject* {
                                   QDir().mkpath(folder);
                                   auto* download = new ShareMediaDownload();
                                   connect(download, &ShareMediaDownload::singal_downloadFinished, this,
                                           &FavoriteListView::slot_downDynamicVedioImgFinished);
                                   // The favorite code travels as the session id;
                                   // slot_downDynamicVedioImgFinished turns it back into a number
                                   // to find the row.
                                   download->downloadFile(QString::number(code), QString(), MEDIA_FILE_PICTURE,
                                                          cover, fileId);
                                   return download;
                               });
            }
        }
    }
    if (!picture.isEmpty())
        item->setData(picture, PictureRole);

    const QString content = post->content.trimmed();
    // Judged by the post's own text, before the type tag is added: a video post without text stays
    // a picture-only row of layout 2 although its TextRole holds the tag.
    int layout = 1;
    if (!content.isEmpty() && !picture.isEmpty())
        layout = 3;
    else if (content.isEmpty() && !picture.isEmpty())
        layout = 2;
    item->setData(layout, LayoutRole);

    QString text = convertShowText(content);
    static const QMap<QString, const char*> tags{{QStringLiteral("1"), "topic"},
                                                 {QStringLiteral("2"), "service"},
                                                 {QStringLiteral("3"), "video"},
                                                 {QStringLiteral("4"), "vote"},
                                                 {QStringLiteral("5"), "webmessage"}};
    if (tags.contains(post->type))
        text += QStringLiteral("[") + tr(tags.value(post->type)) + QStringLiteral("]");
    // Counted after the tag was appended, because the tag can push the text onto another line and
    // the height follows from this number.
    const int lines = getTextLineCount(text);
    item->setData(text, TextRole);
    item->setData(lines, LineCountRole);
    item->setData(getTimeStr(favorite.createTime), TimeRole);
    int height = ROW_HEIGHT_TEXT;
    if (layout == 3)
        height = DpiScale::scaleValue(lines * 20) + ROW_HEIGHT_PICTURE;
    else if (layout == 2)
        height = ROW_HEIGHT_PICTURE;
    appendRow(item, code, height);
}

void FavoriteListView::addWebMessageItem(const FavoriteData& favorite)
{
    const FavoriteWebData* web = favorite.webMessage();
    if (!web)
        return;
    const qint64 code = favorite.favoriteCode;
    QStandardItem* item = newRow(favorite, QStringLiteral("webMessage"), true);
    item->setData(personAvatar(code, web->photoName), AvatarRole);
    item->setData(personName(web->nickName, web->employeeCode), NameRole);
    item->setData(web->t, TextRole);
    // Web pages share the folder, the naming and the "service/" download keys of service pictures.
    item->setData(servicePicture(code, web->img), PictureRole);
    item->setData(getTimeStr(favorite.createTime), TimeRole);
    item->setData(web->hlk, UrlRole);
    appendRow(item, code, ROW_HEIGHT);
}

void FavoriteListView::addInvalidItem(const FavoriteData& favorite)
{
    // For types and chat subtypes without a builder. The kind keeps a click from opening it, while
    // the code lets it be deleted like other rows.
    QStandardItem* item = newRow(favorite, QStringLiteral("invalidMessage"), false);
    item->setData(tr("favoriteNoSupport"), TextRole);
    appendRow(item, favorite.favoriteCode, ROW_HEIGHT_TEXT);
}

// ---- pictures ----

bool FavoriteListView::isDynamicPicExist(QString name, QString& path)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot >= 0 ? name.left(dot) : name;
    if (base.isEmpty())
        return true;
    const QString thumbnail = dot < 0 ? name + QStringLiteral(".jpg") + kThumbnail + QStringLiteral(".jpg")
                                      : name + kThumbnail + name.mid(dot);
    const QString dataDir = userDataDir();
    path = childPath(dataDir.isEmpty() ? QString() : dataDir + QStringLiteral("/dynamic/"), thumbnail);
    return !path.isEmpty() && QFileInfo::exists(path);
}

// Registers the download of a post picture. The file name has to follow the scheme of
// isDynamicPicExist, or the saved picture would not be found next time. The object id is the name
// without its suffix: "a.png" is requested as "a".
void FavoriteListView::downDynamicFirstPic(qint64 favoriteCode, QString name, bool thumbnail)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    QString fileName;
    QString objectId;
    if (dot < 0) {
        fileName = thumbnail ? name + QStringLiteral(".jpg") + kThumbnail + QStringLiteral(".jpg")
                             : name + QStringLiteral(".jpg");
        objectId = name;
    } else {
        fileName = thumbnail ? name + kThumbnail + name.mid(dot) : name;
        objectId = name.left(dot);
    }
    const QString dataDir = userDataDir();
    const QString target = childPath(dataDir.isEmpty() ? QString() : dataDir + QStringLiteral("/dynamic/"), fileName);
    if (target.isEmpty())
        return;
    HttpRequestData request;
    request.objectId = objectId;
    request.isThumbnail = thumbnail;
    request.fileName = fileName;
    request.setRequestType(5);
    request.localPath = target;
    // The name as the post gives it, suffix included, because m_mapDownPic holds it in that form.
    request.resultKey = name;
    // Posts that show one picture share its download.
    fetchWhenShown(favoriteCode, QStringLiteral("post/") + fileName, [this, request]() -> QObject* {
        auto* http = new CHttpFunNew();
        connect(http, &CHttpFunNew::signal_httpRequestFinished, this, &FavoriteListView::slot_downDynamicFirstPicDone);
        http->startRequest(request);
        return http;
    });
}

void FavoriteListView::downServicePic(qint64 favoriteCode, QString objectId)
{
    // The picture's file is named by its object alone: rows showing it share its download.
    const QString key = QStringLiteral("service/") + objectId;
    fetchWhenShown(favoriteCode, key, [this, favoriteCode, objectId]() -> QObject* {
        auto* download = new FavoriteServicePicDownload();
        connect(download, &FavoriteServicePicDownload::signal_downloadFinished, this,
                &FavoriteListView::slot_updateServiceImage);
        download->downloadServicePicture(favoriteCode, objectId);
        return download;
    });
}

// Registers a picture for a row and keeps its start until the row shows. Two rows with one key
// store a single start, yet both are entered in the maps, so the answer reaches both. A key
// already asked for is not started again until dropRowPictures.
void FavoriteListView::fetchWhenShown(qint64 favoriteCode, const QString& key, ViewDownloads::Start start)
{
    // Entered before the early return below, so that a row joining a waiting or running download
    // still gets its picture.
    m_rowKeys.insert(favoriteCode, key);
    m_keyRows.insert(key, favoriteCode);
    if (m_rowStarts.contains(key) || m_rowDownloads->contains(key) || m_keysAsked.contains(key))
        return;
    m_rowStarts.insert(key, std::move(start));
    // A row added below a full view does not show.
    if (!m_shownRowsKnown)
        shownRowsChanged();
}

void FavoriteListView::shownRowsChanged()
{
    // Cleared even when a look is already queued, so rows added until then count as possibly
    // visible.
    m_shownRowsKnown = false;
    if (m_fetchQueued || m_rowStarts.isEmpty())
        return;
    // Once per turn, whatever moved: a turn of rows or a scroll looks at the rows once.
    m_fetchQueued = true;
    QTimer::singleShot(0, this, [this] { fetchShownPictures(); });
}

// Finds the rows between the top and bottom edge of the view and offers their keys to
// m_rowDownloads, which runs a limited number at once.
void FavoriteListView::fetchShownPictures()
{
    // Cleared first, so a change during or after this look can queue another one, also when it
    // returns early.
    m_fetchQueued = false;
    // A hidden list (the other page of the window) shows no row.
    if (m_rowStarts.isEmpty() || !isVisible())
        return;
    // The view lays out new rows lazily; without this, indexAt would answer from the old
    // positions.
    executeDelayedItemsLayout();
    const QModelIndex first = indexAt(QPoint(1, 1));
    if (!first.isValid())
        return;
    const QModelIndex last = indexAt(QPoint(1, viewport()->height() - 1));
    // A row at the bottom edge means the view is full, so rows appended later lie below it and
    // fetchWhenShown need not look again. Otherwise the rows end within the view and the loop runs
    // to the last one.
    m_shownRowsKnown = last.isValid();
    const int end = last.isValid() ? last.row() : m_pFavoriteModel->rowCount() - 1;
    // What waits for rows scrolled away waits again until they show; what runs goes on.
    m_rowDownloads->dropWaiting();
    for (int row = first.row(); row <= end; ++row) {
        const qint64 code = m_pFavoriteModel->index(row, 0).data(FavoriteCodeRole).toLongLong();
        for (auto it = m_rowKeys.constFind(code); it != m_rowKeys.cend() && it.key() == code; ++it) {
            const QString key = it.value();
            // A key whose download has begun has no start left and is skipped. The start is
            // copied, because the stored one is removed when it runs.
            const ViewDownloads::Start start = m_rowStarts.value(key);
            if (!start)
                continue;
            m_rowDownloads->add(key, [this, key, start]() -> QObject* {
                // The start leaves m_rowStarts only when the download really begins. If it is
                // dropped while waiting it is still there, and a later look can offer it again.
                m_rowStarts.remove(key);
                m_keysAsked.insert(key);
                return start();
            });
        }
    }
}

// Forgets downloads, keys and starts in one go. A look still queued finds m_rowStarts empty and
// returns.
void FavoriteListView::dropRowPictures()
{
    m_rowDownloads->clear();
    m_rowStarts.clear();
    m_rowKeys.clear();
    m_keyRows.clear();
    m_keysAsked.clear();
    m_shownRowsKnown = false;
}

// The rows that share a picture of the given kind with this one. A video post can hold both a
// "post/" and a "cover/" key, so the prefix picks the right one; without a match the answer is the
// row alone.
QList<qint64> FavoriteListView::rowsSharing(qint64 code, const QString& kind) const
{
    for (auto it = m_rowKeys.constFind(code); it != m_rowKeys.cend() && it.key() == code; ++it) {
        if (it.value().startsWith(kind))
            return m_keyRows.values(it.value());
    }
    return {code};
}

void FavoriteListView::setPicture(qint64 favoriteCode, const QString& path)
{
    // A code without a row is ignored, so answers may arrive after a deletion or a reset.
    if (QStandardItem* item = m_mapItem.value(favoriteCode, nullptr))
        item->setData(path, PictureRole);
}

// Gives a finished post picture to the rows waiting for its name. On an error they keep the
// placeholder.
void FavoriteListView::slot_downDynamicFirstPicDone(const HttpResponseData& repData)
{
    if (!repData.errorMsg.isEmpty())
        return;
    // The download names its picture only once it is whole: the name is taken as it is.
    const QString final = FavoriteDownloadFiles::finishDownload(absolutePathOf(repData.filePath));
    if (final.isEmpty())
        return;
    // keys returns a list of its own, so entries can be removed from the map inside the loop.
    const QList<qint64> waiting = m_mapDownPic.keys(repData.id);
    for (qint64 code : waiting) {
        setPicture(code, final);
        m_mapDownPic.remove(code);
    }
}

void FavoriteListView::slot_downDynamicVedioImgFinished(bool bSuccess, QString strSessionId, QString strSequenceId,
                                                        MediaFileType eType, QString strFilePath, QString strFileId)
{
    Q_UNUSED(strSequenceId);
    Q_UNUSED(eType);
    Q_UNUSED(strFileId);
    if (!bSuccess)
        return;
    bool ok = false;
    const qint64 code = strSessionId.toLongLong(&ok);
    if (!ok || !m_mapDownPic.contains(code))
        return;
    // The download names only the row that started it. If rows 11 and 12 show one cover and 11
    // started it, both are found here, and each is set only while it still waits.
    for (qint64 row : rowsSharing(code, QStringLiteral("cover/"))) {
        if (m_mapDownPic.remove(row) > 0)
            setPicture(row, strFilePath);
    }
}

// The file id decides which rows are served, not the code passed along, because the window fetches
// a picture once for the rows that show it.
void FavoriteListView::updateMessageDataPic(QString codeText, QString fileId, QString path)
{
    Q_UNUSED(codeText);
    const QList<qint64> waiting = m_mapDownPic.keys(fileId);
    // Kept so that a row built later with the same file id takes the picture directly in
    // chatPicture.
    if (!waiting.isEmpty() && !path.isEmpty())
        m_chatPictures.insert(fileId, path);
    for (qint64 code : waiting) {
        setPicture(code, path);
        m_mapDownPic.remove(code);
    }
}

void FavoriteListView::slot_updateServiceImage(bool bRes, qint64 favoriteCode, QString& strObjectId,
                                               QString& strPath)
{
    IMLOG_DEBUG << "enter  fun SearchListView::slot_updateServiceImage bRes " << int(bRes) << " strObjectId "
                << strObjectId << " path " << strPath << "\n";
    if (!bRes)
        return;
    // Composed by the same rule as in servicePicture, so the row points to the file that a later
    // lookup would find.
    const QString path = childPath(CommonFun::getPicFavoritePath(QString()), withPngSuffix(strObjectId));
    if (path.isEmpty())
        return;
    QList<qint64> rows = m_keyRows.values(QStringLiteral("service/") + strObjectId);
    // After the keys were dropped the map no longer knows the row that asked; it is added, and
    // setPicture ignores it if it is gone.
    if (!rows.contains(favoriteCode))
        rows << favoriteCode;
    for (qint64 row : qAsConst(rows))
        setPicture(row, path);
    viewport()->update();
}

void FavoriteListView::slot_notifyDownloadServiceIconResult(QString strServiceCode, QString strIconPath)
{
    updateServiceIcon(strServiceCode, strIconPath);
}

void FavoriteListView::updateServiceIcon(QString strFavoriteCode, QString strPath)
{
    IMLOG_DEBUG << "enter  fun FavoriteListView::updateServiceIcon strFavoriteCode " << strFavoriteCode
                << " strPath " << strPath << "\n";
    if (strFavoriteCode.isEmpty())
        return;
    bool ok = false;
    // The text has to be a number that m_mapItem knows as a favorite code; for anything else no
    // row changes.
    const qint64 code = strFavoriteCode.toLongLong(&ok);
    if (QStandardItem* item = ok ? m_mapItem.value(code, nullptr) : nullptr)
        item->setData(strPath, AvatarRole);
}

// ---- texts ----

QString FavoriteListView::getTimeStr(qint64 createTime)
{
    return getTimeStr(createTime, QDateTime::currentDateTime());
}

// Today gives the translated word, the current year month and day, an older year the full date:
// "2024-03-05" shows as "03/05" during 2024 and as "2024/03/05" later. Both times are compared in
// local time, so the day changes at local midnight.
QString FavoriteListView::getTimeStr(qint64 createTime, const QDateTime& now)
{
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(createTime).toLocalTime();
    const QString date = time.toString(QStringLiteral("yyyy-MM-dd"));
    IMLOG_DEBUG << "entry fun FavoriteListView::getTimeStr,secs" << QString::number(createTime) << "msg_date:" << date
                << "\n";
    if (date == now.toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")))
        return tr("lgToday");
    if (time.date().year() == now.toLocalTime().date().year())
        return date.right(5).replace(QLatin1Char('-'), QLatin1Char('/'));
    return QString(date).replace(QLatin1Char('-'), QLatin1Char('/'));
}

// Characters handled by the last convertShowText call; each call starts it at zero, and it is
// shared by all views.
qint64 FavoriteListView::s_showTextWork = 0;

// Shortens a post's text for a row: it is cut to the row limit first, so the later steps work on
// bounded text, then links, mentions and topics are replaced in that order.
QString FavoriteListView::convertShowText(QString text)
{
    s_showTextWork = 0;
    text = MarkupTokens::cut(text, OutsideBounds::kFavoriteRowChars);
    // Without an answer from the chat view the text stays as it is.
    const QString converted = MainEventProcess::openLinkInChat(text);
    if (!converted.isEmpty())
        text = converted;

    if (!text.isEmpty()) {
        QRegExp link(QStringLiteral("((http|https|ftp)://|(www)\\.)(\\w+)(\\.?[\\.a-z0-9/:?%&=\\-_+#;,]*)"),
                     Qt::CaseInsensitive);
        const QString networkLink = tr("networkLink");
        QString out;
        int from = 0;
        int position = link.indexIn(text, from);
        while (position >= 0 && link.matchedLength() > 0) {
            out += text.midRef(from, position - from);
            out += networkLink;
            s_showTextWork += position + link.matchedLength() - from + networkLink.size();
            from = position + link.matchedLength();
            position = link.indexIn(text, from);
        }
        if (from > 0) {
            out += text.midRef(from);
            s_showTextWork += text.size() - from;
            text = out;
        }
    }
    if (!text.isEmpty()) {
        text = MarkupTokens::replaceTokens(
            text, MarkupTokens::nextMention,
            [](const MarkupTokens::Token& mention) {
                // A mention without its first part disappears from the text; others keep "@" and
                // their second part.
                return mention.first.isEmpty() ? QString() : QStringLiteral("@") + mention.second;
            },
            &s_showTextWork);
    }
    if (!text.isEmpty()) {
        text = MarkupTokens::replaceTokens(
            text, MarkupTokens::nextTopic,
            [](const MarkupTokens::Token& topic) { return QStringLiteral("#") + topic.first + QStringLiteral("#"); },
            &s_showTextWork);
    }
    return text;
}

// Wraps the text at the row width less a margin, 249 - 24 = 225 at 100 percent, and counts the
// lines. Splitting yields at least one part, so an empty text counts as one line, and rows with
// text and picture always reserve that much height.
int FavoriteListView::getTextLineCount(const QString& text)
{
    initRowSizes();
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setWeight(50);
    font.setPixelSize(DpiScale::scaleValue(14));
    const QString wrapped =
        CommonFun::wrapTextByWidth(ROW_WIDTH - DpiScale::scaleValue(24), text, QFontMetrics(font), 3);
    return wrapped.split(QLatin1Char('\n')).size();
}
