/*
 * Shows a local HTML page in an embedded browser and turns the page's calls into desktop actions.
 * Those calls go from the view's signals to the bridge m_messageObject and, for part of them, on
 * to slots of this dialog. In the other direction runPageScript starts the load if needed, and
 * m_pageScripts holds scripts back until the page's document is ready. The load timer, the
 * browser's load signals and the end of a render process share one retry path. File paths the page
 * hands over are compared with the user's folders before a file is copied or played.
 */
#include "favorite/FavoriteDynamicDialog.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ErrorMessage.h"
#include "favorite/CVideoWindow.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "favorite/FavoriteMainWindowLink.h"
#include "favorite/FavoritePageForm.h"
#include "http/HttpVote.h"
#include "notify/CMediaPlayer.h"
#include "platform/system/SystemProbe.h"
#include "qcef/QCefViewBrowserHandler.h"
#include "qcef/QFavorDynamicCefView.h"

#include <QAction>
#include <QCloseEvent>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Set by the constructor in its shared form and cleared by the destructor. The dialog deletes
// itself on close, so after a close this is null again and the next instance() call builds a new
// one.
FavoriteDynamicDialog* s_instance = nullptr;
// Copied into each dialog when it is constructed, so a change through setLoadTimeLimit counts only
// for dialogs built afterwards.
int s_dynamicLoadTimeLimitMs = 30000;

// Returns a reference to one function-local object, which lets setSaveNameAsker replace it for all
// dialogs. The default opens the system's file dialog and gives an empty string when the user
// cancels; a replacement has to keep that meaning, since saveImageAs stops on an empty name.
FavoriteDynamicDialog::SaveNameAsker& dynamicSaveNameAsker()
{
    static FavoriteDynamicDialog::SaveNameAsker asker =
        [](const QString& caption, const QString& proposed, const QString& filter) {
            return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter);
        };
    return asker;
}

const char kPageName[] = "favoriteDynamicIndex.html";
const char kMomentsPageMarker[] = "vembro-moments-page";

// The message root wins over the general files root. With no user loaded, or both settings empty,
// the result is empty.
QString momentsFilesRoot()
{
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    if (!user)
        return QString();
    const QString root = user->m_strMsgFileRoot.isEmpty() ? user->m_strFilesRootDir : user->m_strMsgFileRoot;
    // QDir takes an empty path for the working directory, so an empty setting has to be passed on
    // as empty and not as that folder.
    return root.isEmpty() ? QString() : QDir(root).absolutePath();
}

QString momentsUserDataFolder()
{
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    return user && !user->m_strUserDataDir.isEmpty() ? QDir(user->m_strUserDataDir).absolutePath() : QString();
}

// Looks for the marker in the first 4096 bytes only, so the tag has to stand near the top of the
// page. A tag with name="vembro-moments-page" content="3" gives 3. A file that cannot be opened
// and a file without the marker both give 0, which is why the caller tests separately whether the
// file exists.
int momentsPageVersion(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QRegularExpression marker(QStringLiteral("name=\"%1\" content=\"(\\d+)\"").arg(QLatin1String(kMomentsPageMarker)));
    const QRegularExpressionMatch match = marker.match(QString::fromUtf8(file.read(4096)));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Puts our moments page and its pictures under the files root when missing or older.
void installMomentsPage(const QString& root)
{
    const QString source = QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/Html/messageTemplate/index/");
    const QString target = root + QStringLiteral("/index/");
    const int ours = momentsPageVersion(source + QLatin1String(kPageName));
    const int present = momentsPageVersion(target + QLatin1String(kPageName));
    // Nothing is installed when the program's own page has no version. With version 3 at hand, a
    // missing page or one of version 2 is replaced, while version 3 or later stays. An existing
    // page without a marker stays too, as it is not known to be ours.
    if (ours == 0 || (QFileInfo::exists(target + QLatin1String(kPageName)) && (present == 0 || present >= ours)))
        return;
    CommonFun::makePath(target + QStringLiteral("images"));
    for (const QString& name : {QString::fromLatin1(kPageName), QStringLiteral("images/failed.png"),
                                QStringLiteral("images/loading.gif")}) {
        // QFile::copy refuses to overwrite, so without the removal an older page would stay in
        // place.
        QFile::remove(target + name);
        QFile::copy(source + name, target + name);
    }
    // The browser process does not see the program's own fonts: the page loads the icon
    // font of the praise and comment marks from beside itself.
    const QString font = QStringLiteral("images/korvelimiconfont.ttf");
    QFile::remove(target + font);
    QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/BaseConfig/korvelimiconfont.ttf"),
                target + font);
}

bool isWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// Without a "/" lastIndexOf gives -1 and the whole text is returned; "a/b.png" gives "b.png".
QString fileNameOf(const QString& source)
{
    return source.mid(source.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

// The new object is not stored here because the constructor puts itself into s_instance when
// shared is true. Callers should ask again instead of keeping the pointer, as closing the dialog
// deletes it.
FavoriteDynamicDialog* FavoriteDynamicDialog::instance()
{
    if (!s_instance)
        new FavoriteDynamicDialog(nullptr, true);
    return s_instance;
}

FavoriteDynamicDialog* FavoriteDynamicDialog::existing()
{
    return s_instance;
}

void FavoriteDynamicDialog::setLoadTimeLimit(int ms)
{
    s_dynamicLoadTimeLimitMs = ms;
}

void FavoriteDynamicDialog::setSaveNameAsker(SaveNameAsker asker)
{
    dynamicSaveNameAsker() = std::move(asker);
}

FavoriteDynamicDialog::FavoriteDynamicDialog(QWidget* parent)
    : FavoriteDynamicDialog(parent, false)
{
}

FavoriteDynamicDialog::FavoriteDynamicDialog(QWidget* parent, bool shared)
    : QDialog(parent)
    , m_messageObject(this)
    , m_loadTimeLimitMs(s_dynamicLoadTimeLimitMs)
{
    // The form comes first: initConnections hooks up webEngineView, which buildForm creates, and
    // m_timer, which is made a few lines below.
    buildForm();
    setWindowTitle(tr("topic"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);
    m_timer = new QTimer(this);
    DpiScale::scaleWidget(this);
    // Has no parent, so the destructor has to delete it.
    m_videoWindow = new CVideoWindow(nullptr);
    m_videoWindow->setWindowTitle(tr("video"));
    initConnections();
    if (shared) {
        s_instance = this;
        FavoriteDynamicManager::instance()->setSharedPage(this);
    }
}

// The player is stopped while the video window still exists, since it was given that window to
// play in. The manager's pointers are then dropped so that it does not go on calling a deleted
// dialog. The target page is reset only if it is this one, because another page may have taken its
// place.
FavoriteDynamicDialog::~FavoriteDynamicDialog()
{
    CMediaPlayer::getInstance()->stop(m_videoWindow);
    delete m_videoWindow;
    m_videoWindow = nullptr;
    FavoriteDynamicManager* manager = FavoriteDynamicManager::instance();
    if (manager->page() == this)
        manager->setTargetPage(nullptr);
    if (s_instance == this) {
        s_instance = nullptr;
        manager->setSharedPage(nullptr);
    }
}

void FavoriteDynamicDialog::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("FavoriteDynamicDialog"));
    resize(939, 655);
    webEngineView = buildFavoritePageForm<QFavorDynamicCefView>(this, verticalLayout, backWidget, verticalLayout_2);
}

// The actions are kept as members because the click slots tell the entries apart by comparing
// pointers. The dialog is their parent and deletes them.
void FavoriteDynamicDialog::createMenus()
{
    m_picMenu = new CMenuEx(nullptr);
    m_picMenu->setMenuStyle(2);
    m_lookupOriginalPicAction = new QAction(tr("lookupOriginalPic"), this);
    m_saveAsAction = new QAction(tr("saveas"), this);
    m_picMenu->addAction(m_lookupOriginalPicAction);
    m_picMenu->addAction(m_saveAsAction);
    m_textMenu = new CMenuEx(nullptr);
    m_textMenu->setMenuStyle(2);
    m_copyAction = new QAction(tr("copy"), this);
    m_selectAllAction = new QAction(tr("selectAll"), this);
    m_textMenu->addAction(m_copyAction);
    m_textMenu->addAction(m_selectAllAction);
}

void FavoriteDynamicDialog::initConnections()
{
    // The browser widget shows no menu of its own; the page asks for one through
    // signal_showImageMenu or signal_showTextMenu.
    webEngineView->setContextMenuPolicy(Qt::NoContextMenu);
    webEngineView->installEventFilter(this);
    // Has to run before the two connects below, which need the menu objects.
    createMenus();
    connect(m_picMenu, &QMenu::triggered, this, &FavoriteDynamicDialog::slot_picMenuClick);
    connect(m_textMenu, &QMenu::triggered, this, &FavoriteDynamicDialog::slot_textMenuClick);
    MessageObjectFavorite* bridge = &m_messageObject;
    connect(bridge, &MessageObjectFavorite::signal_showFriendDynamic, this,
            &FavoriteDynamicDialog::slot_showFriendDynamic);
    connect(bridge, &MessageObjectFavorite::signal_showVcard, this, &FavoriteDynamicDialog::slot_showVcard);
    connect(bridge, &MessageObjectFavorite::signal_showChatDialog, this, &FavoriteDynamicDialog::slot_showChatDialog);
    connect(bridge, &MessageObjectFavorite::signal_showImageMenu, this, &FavoriteDynamicDialog::slot_showImageMenu);
    connect(bridge, &MessageObjectFavorite::signal_showTextMenu, this, &FavoriteDynamicDialog::slot_showTextMenu);
    connect(bridge, &MessageObjectFavorite::signal_viewImage, this, &FavoriteDynamicDialog::slot_viewImage);
    connect(bridge, &MessageObjectFavorite::signal_showShareTopic, this, &FavoriteDynamicDialog::slot_showShareTopic);

    // The page's calls reach the view; they take effect through the bridge.
    QFavorDynamicCefView* view = webEngineView;
    // The bridge stands between view and dialog: a vCard call, for one, goes from the view's
    // signal_showVcard to the bridge's slot_showVcard, and the bridge's own signal_showVcard is
    // what reaches the dialog. Calls such as signal_showVedio are connected to the bridge but to
    // no slot of the dialog here.
    connect(view, &QFavorDynamicCefView::signal_showFriendDynamic, bridge,
            &MessageObjectFavorite::slot_showFriendDynamic);
    connect(view, &QFavorDynamicCefView::signal_showVcard, bridge, &MessageObjectFavorite::slot_showVcard);
    connect(view, &QFavorDynamicCefView::signal_showChatDialog, bridge, &MessageObjectFavorite::slot_showChatDialog);
    connect(view, &QFavorDynamicCefView::signal_showNoticePage, bridge, &MessageObjectFavorite::slot_showNoticePage);
    connect(view, &QFavorDynamicCefView::signal_viewImage, bridge, &MessageObjectFavorite::slot_viewImage);
    connect(view, &QFavorDynamicCefView::signal_showImageMenu, bridge, &MessageObjectFavorite::slot_showImageMenu);
    connect(view, &QFavorDynamicCefView::signal_showTextMenu, bridge, &MessageObjectFavorite::slot_showTextMenu);
    connect(view, &QFavorDynamicCefView::signal_showShareTopic, bridge, &MessageObjectFavorite::slot_showShareTopic);
    connect(view, &QFavorDynamicCefView::signal_showShareService, bridge,
            &MessageObjectFavorite::slot_showShareService);
    connect(view, &QFavorDynamicCefView::signal_showVedio, bridge, &MessageObjectFavorite::slot_showVedio);
    connect(view, &QFavorDynamicCefView::signal_downloadVedioPhoto, bridge,
            &MessageObjectFavorite::slot_downloadVedioPhoto);
    connect(view, &QFavorDynamicCefView::signal_showVoteDetail, bridge, &MessageObjectFavorite::slot_showVoteDetail);
    connect(view, &QFavorDynamicCefView::signal_showShareLink, bridge, &MessageObjectFavorite::slot_showShareLink);

    connect(m_timer, &QTimer::timeout, this, &FavoriteDynamicDialog::slot_timeout);
    installEventFilter(this);
    // One expiry stands for one failed try; startLoad starts the timer anew for the next. The
    // expiry takes the same way as a failure reported by the browser, so both count against the
    // same limit of tries.
    m_loadTimer.setSingleShot(true);
    connect(&m_loadTimer, &QTimer::timeout, this, [this] {
        IMLOG_WARN << "FavoriteDynamicDialog page load timed out" << "\n";
        slot_loadFinished(false);
    });
}

// Reached on each show and ahead of each script, so start() has to hold back the repeats: a second
// pass would connect the signals again, and the slots would then run twice per signal. The
// parameter is not used.
void FavoriteDynamicDialog::loadPage(bool)
{
    if (!m_pageScripts.start())
        return;
    // Connected before startLoad, so that the signals of the first load are not missed.
    connect(webEngineView, &QFavorDynamicCefView::loadFinished, this, &FavoriteDynamicDialog::slot_loadFinished);
    connect(webEngineView, &QFavorDynamicCefView::loadStart, this, &FavoriteDynamicDialog::pageDocumentGoing);
    connect(webEngineView, &QCefView::renderProcessTerminated, this, &FavoriteDynamicDialog::pageRenderEnded);
    connect(webEngineView, &QFavorDynamicCefView::signal_showHtmlImg, this, &FavoriteDynamicDialog::showHtmlImg);
    connect(webEngineView, &QCefView::linkClicked, this, &FavoriteDynamicDialog::slot_openLink);
    const QString root = momentsFilesRoot();
    if (!root.isEmpty()) {
        // The page file has to be in place, and its folder registered with the browser handler,
        // before startLoad asks for the page.
        installMomentsPage(root);
        QCefViewBrowserHandler::addTrustedPageFolder(root + QStringLiteral("/index"));
    }
    startLoad();
}

QString FavoriteDynamicDialog::pagePath() const
{
    return QFileInfo(momentsFilesRoot() + QStringLiteral("/index/") + QLatin1String(kPageName)).absoluteFilePath();
}

// Begins one try, the first as well as a repeated one. The readiness marks are reset and the timer
// is running before loadUrl is called, so an answer that comes at once already meets the state of
// the new try.
void FavoriteDynamicDialog::startLoad()
{
    m_pageLoadOk = false;
    m_pageScripts.lost();
    m_loadTimer.start(m_loadTimeLimitMs);
    webEngineView->loadUrl(true, CommonFun::getFileUrl(pagePath()));
}

// Also connected to loadStart. The document that is about to go takes its content and functions
// with it, so scripts have to wait again until the next document reports that it has finished.
void FavoriteDynamicDialog::pageDocumentGoing()
{
    m_pageLoadOk = false;
    m_pageScripts.lost();
}

// The helper gets both outcomes as callbacks: either another load is awaited under a fresh time
// limit, or the end of the process counts as a failed load and goes to pageLoadFailed.
void FavoriteDynamicDialog::pageRenderEnded()
{
    pageDocumentGoing();
    favoritePageRenderEnded(
        m_pageScripts, m_loadTries, webEngineView->url(), pagePath(), [this]() { m_loadTimer.start(m_loadTimeLimitMs); },
        [this]() { pageLoadFailed(); });
}

// Called by the browser and, with false, by the load timer. The timer is stopped first so that a
// finished load cannot be reported as timed out later.
void FavoriteDynamicDialog::slot_loadFinished(bool isFinished)
{
    m_loadTimer.stop();
    // Only the page's own address is the page: a failure page, or the blank document of a
    // restarted render process, is a failed try.
    if (isFinished && isFavoritePageAddress(webEngineView->url(), pagePath())) {
        m_loadTries.loaded();
        if (m_pageScripts.ready())
            return; // this document has what it shows
        m_pageLoadOk = true;
        // The scripts held back during the load run now, in the order of the list; sent earlier
        // they would have met a document without the functions they call.
        for (const QString& script : m_pageScripts.loaded())
            webEngineView->runJsProc(script);
        return;
    }
    pageLoadFailed();
}

// A failed try: tried again, three times in a minute at most; then scripts go to the browser
// as they come.
void FavoriteDynamicDialog::pageLoadFailed()
{
    // A call from pageRenderEnded can come while the timer is still running. Left alone, its
    // expiry would count the same failure a second time.
    m_loadTimer.stop();
    m_pageLoadOk = false;
    m_pageScripts.lost();
    IMLOG_WARN << "FavoriteDynamicDialog page load failed" << "\n";
    if (m_loadTries.allow()) {
        startLoad();
        return;
    }
    m_pageScripts.giveUp();
}

// The only way from the dialog's page calls to the browser after a load has begun. defer() keeps
// the script and returns true while the page is not ready; on false it is the caller's job to run
// it, which happens here at once.
void FavoriteDynamicDialog::runPageScript(const QString& script)
{
    loadPage(false);
    if (!m_pageScripts.defer(script))
        webEngineView->runJsProc(script);
}

void FavoriteDynamicDialog::callPage(const char* function, const QStringList& arguments)
{
    runPageScript(favoritePageCall(function, arguments));
}

QString FavoriteDynamicDialog::currentUserCardId() const
{
    return MainEventProcess::getUserInfoData().card.userId;
}

// Ends in one of three ways: the html is appended, a text for the kind of page is shown through
// showInfo, or nothing further happens. A successful answer without html, without error code and
// with kind "NOTICE" shows the nonotification text; the same answer with an error code shows none.
void FavoriteDynamicDialog::appendMessage(const QString& html, const QString& statusId, bool success,
                                          QString errorCode, bool noAccess)
{
    // Sent ahead of the branches so that it also reaches the page in the cases that return early.
    callPage("showLoading", {QStringLiteral("0")});
    // For user 42, the kind "UID@42" is the user's own page and gets its own text, while "UID@7"
    // falls through to the text for a friend's page.
    const QString myPage = QStringLiteral("UID@") + currentUserCardId();
    QString text;
    if (success && !html.isEmpty()) {
        callPage("appendMessage", {statusId, html});
        return;
    }
    if (success) {
        if (!errorCode.isEmpty())
            return;
        if (m_pageKind == QLatin1String("NOTICE"))
            text = tr("nonotification");
        else if (m_pageKind.contains(QLatin1String("TOPIC@")))
            text = tr("sharenew");
        else if (m_pageKind == myPage)
            text = tr("youout");
        else if (m_pageKind == QLatin1String("MOMENTS"))
            text = tr("nomoments");
        else if (m_pageKind == QLatin1String("HOTSQUARE"))
            text = QStringLiteral("没有热门动态");
        else
            text = tr("yourfriendout");
    } else if (noAccess) {
        text = tr("noAccessOfDynamic");
    } else {
        // The failure texts below are for answers without an error code, and the notice page gets
        // none. A missing access right was handled before this, so its text appears whatever the
        // code is.
        if (!errorCode.isEmpty() || m_pageKind == QLatin1String("NOTICE"))
            return;
        // Kinds that carry an id or fields are tested with contains, so "TOPIC@15" and
        // "DYNAMICDETAIL5&9" are both found; the fixed kinds have to be equal.
        if (m_pageKind == QLatin1String("HOTSQUARE"))
            text = QStringLiteral("热门动态加载失败");
        else if (m_pageKind == QLatin1String("SQUARE"))
            text = QStringLiteral("广场动态加载失败");
        else if (m_pageKind.contains(QLatin1String("TOPIC@")))
            text = tr("sharenew");
        else if (m_pageKind.contains(QLatin1String("DYNAMICDETAIL")))
            text = tr("newIsDeleted");
        else if (m_pageKind == myPage)
            text = tr("youout");
        else if (m_pageKind == QLatin1String("MOMENTS"))
            text = tr("nomoments");
        else
            text = tr("yourfriendout");
    }
    callPage("showInfo", {QStringLiteral("1"), text});
}

void FavoriteDynamicDialog::refreshPic(const QString& pictureId, const QString& fileUrl)
{
    callPage("refreshPic", {pictureId, fileUrl});
}

void FavoriteDynamicDialog::updatePhoto(QString name, QString fileUrl)
{
    callPage("updatePhoto", {name, fileUrl});
}

void FavoriteDynamicDialog::refreshHead(const QString& uid, const QString& fileUrl)
{
    callPage("refreshHead", {uid, fileUrl});
}

// Takes a file path and makes the URL itself, unlike refreshPic, updatePhoto and refreshHead,
// which expect a finished URL.
void FavoriteDynamicDialog::updateVedioImg(const QString& fileId, const QString& path)
{
    callPage("updateVedioImg", {fileId, CommonFun::getFileUrl(path)});
}

// Several requests can be refused at about the same time. The flag keeps a call that arrives while
// the box is open from opening another one. Codes other than "490" show nothing.
void FavoriteDynamicDialog::showNoAuthorityTip(QString errorCode)
{
    if (m_authorityTipShowing)
        return;
    m_authorityTipShowing = true;
    if (errorCode == QLatin1String("490")) {
        ErrorMessage box(QString(), QStringLiteral("确定"));
        box.setErrorMsg(tr("tip"), tr("noauthority"));
    }
    m_authorityTipShowing = false;
}

void FavoriteDynamicDialog::changeSkin()
{
    if (!m_pageLoadOk && !m_pageScripts.pending())
        return;
    const SysUIData skin = CommonFun::getSysUIData();
    // These two theme packs share one fixed colour; for the others the page gets the pack's own
    // themeColor.
    const bool greenOrGrey =
        skin.packName == QLatin1String("ThemeGreen") || skin.packName == QLatin1String("ThemeGrey");
    const QString script = favoritePageCall("changSkin", {greenOrGrey ? QStringLiteral("#34BB9C") : skin.themeColor});
    // A skin change alone does not make the browser; the page gets it once it has one.
    if (!m_pageScripts.started())
        m_pageScripts.defer(script);
    else
        runPageScript(script);
}

// Not a plain query: when offline it also shows a message box. Callers should therefore ask only
// when the action really depends on the connection, and after the tests that would drop the action
// anyway. Some callers want just the message and ignore the result.
bool FavoriteDynamicDialog::isOffline()
{
    if (MainEventProcess::isOnline())
        return false;
    ErrorMessage box(QString(), QStringLiteral("确定"));
    box.setErrorMsg(tr("offline"), tr("yourImIsOffline"));
    return true;
}

void FavoriteDynamicDialog::openTopicPage(QString topicId)
{
    FavoriteMainWindowLink::showFavoriteDynamicPage(topicId);
}

void FavoriteDynamicDialog::getVoteStatus(QString voteId)
{
    auto* request = new HttpVote(nullptr);
    // The dialog is the context object of the connection, so Qt drops an answer that comes after
    // the dialog has been deleted.
    connect(request, &HttpVote::signal_getVoteStatusFinished, this,
            [this](int status, const QString& id) { slot_getVoteStatusFinished(status, id); });
    request->getVoteStatus(voteId);
}

// ---- links ----

void FavoriteDynamicDialog::slot_openLink(QUrl url)
{
    QString link = url.toString();
    // The fields of a link are separated by "|", which can arrive in its encoded form. Without
    // this step the splitting below would find no separator and take the whole rest as one field.
    link.replace(QLatin1String("%7C"), QLatin1String("|"));
    static const QLatin1String topicLink("dynamic://topiclink//");
    static const QLatin1String friendLink("dynamic://firendlink//");
    static const QLatin1String moreComment("dynamic://morecomment//");
    static const QLatin1String webLink("dynamic://web//");
    static const QLatin1String detailLink("dynamic://dynamicdetail//");
    if (link.contains(topicLink)) {
        if (isOffline())
            return;
        link.remove(topicLink);
        // From "15|news" this takes "15". If the page already shows "TOPIC@15", the link does
        // nothing.
        const QString topicId = link.section(QLatin1Char('|'), 0, 0);
        if (!topicId.isEmpty() && m_pageKind != QStringLiteral("TOPIC@") + topicId)
            openTopicPage(topicId);
    } else if (link.contains(friendLink)) {
        link.remove(friendLink);
        // "7|bob" gives the user id "7" and the tail "bob"; without a bar both are the whole text.
        const int bar = link.indexOf(QLatin1Char('|'));
        const QString userId = bar < 0 ? link : link.left(bar);
        const QString tail = bar < 0 ? link : link.mid(bar + 1);
        // The tail is tested first, so a link dropped for its "tx" does not bring up the offline
        // box.
        if (tail.contains(QLatin1String("tx")) || isOffline())
            return;
        if (!userId.isEmpty() && m_pageKind != QStringLiteral("UID@") + userId)
            FavoriteMainWindowLink::showDynamicPage(userId);
    } else if (link.contains(moreComment)) {
        isOffline();
    } else if (link.contains(webLink)) {
        // Only http and https addresses are handed to the desktop, because openUrl would also
        // start local files or other programs for other schemes. remove() changes link itself, so
        // the warning shows the address without its prefix.
        const QUrl address(link.remove(webLink).trimmed());
        if (isWebAddress(address))
            QDesktopServices::openUrl(address);
        else
            IMLOG_WARN << "FavoriteDynamicDialog refused link " << link << "\n";
    } else if (link.contains(detailLink)) {
        if (isOffline())
            return;
        link.remove(detailLink);
        const QStringList fields = link.split(QLatin1Char('|'));
        // With fewer fields, a missing field is the whole remaining text.
        const QString second = fields.size() > 1 ? fields.at(1) : link;
        const QString third = fields.size() > 2 ? fields.at(2) : (fields.size() > 1 ? fields.at(1) : link);
        // "a|5|9" gives "DYNAMICDETAIL5&9", "a|5" gives "DYNAMICDETAIL5&5", and "a" alone gives
        // "DYNAMICDETAILa&a". appendMessage recognises the kind by its fixed word.
        m_pageKind = QStringLiteral("DYNAMICDETAIL") + second + QLatin1Char('&') + third;
    } else if (!SystemProbe::openLink(QUrl(link))) {
        IMLOG_WARN << "FavoriteDynamicDialog refused link " << link << "\n";
    }
}

// ---- pictures ----

void FavoriteDynamicDialog::slot_viewImage(QString strPicPath)
{
    // The view is asked for the page's html first; its signal_showHtmlImg then brings path and
    // html to showHtmlImg, where the list of pictures for the viewer is made.
    webEngineView->toHtmlImg(strPicPath);
}

void FavoriteDynamicDialog::showHtmlImg(QString strPicPath, QString strResultHtml)
{
    MainEventProcess::sendBrelinviewShowPicture(strPicPath, getHtmlImagePaths(strResultHtml));
}

// Collects the local files behind the page's viewable pictures, in the order of their tags, with
// repeated pictures listed repeatedly. The source in a tag is not taken as a path straight away:
// depending on its kind it is looked up by file name in a known folder or tested against one.
QStringList FavoriteDynamicDialog::getHtmlImagePaths(QString html)
{
    static const QRegularExpression imageTag(
        QStringLiteral("<img[^>]+src\\s*=\\s*['\"]([^'\"]+)['\"][^>]*>"));
    static const QRegularExpression doubleQuotedSource(QStringLiteral("src\\s*=\\s*\"([^\"]+)\""));
    QStringList paths;
    const int bodyStart = html.indexOf(QLatin1String("<body"));
    const int bodyEnd = html.lastIndexOf(QLatin1String("</body>"));
    // A missing start or end tag gives an empty list. A missing end is -1 and so lies before any
    // start.
    if (bodyStart < 0 || bodyEnd < bodyStart)
        return paths;
    const QString body = html.mid(bodyStart, bodyEnd - bodyStart);
    const QString root = momentsFilesRoot();
    const QString data = momentsUserDataFolder();
    const QString emoticons = QDir(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources")).canonicalPath();
    QRegularExpressionMatchIterator it = imageTag.globalMatch(body);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        const QString tag = match.captured();
        // Only pictures whose tag holds this hint text belong in the viewer; the page's other
        // images are passed over.
        if (!tag.contains(QStringLiteral("双击查看原图")))
            continue;
        // The general pattern stops at either kind of quote: for src="/home/o'hara/a.png" it
        // captures just "/home/o". The pattern for double quotes gives the whole path and is
        // preferred; the first capture remains for sources in single quotes.
        const QRegularExpressionMatch quoted = doubleQuotedSource.match(tag);
        const QString source = quoted.hasMatch() ? quoted.captured(1) : match.captured(1);
        QString path;
        if (source.contains(QLatin1String("failed.png"))) {
            // Just the last part of the source is used, so "x/failed.png" is looked up as
            // failed.png in the page's own images folder.
            path = root.isEmpty() ? QString() : CommonFun::safeChildPath(root + QStringLiteral("/index/images/"),
                                                                         fileNameOf(source));
        } else if (source.contains(QLatin1String("Emotion"))) {
            // Only the program's own emoticon pictures.
            const QString canonical = QFileInfo(source).canonicalFilePath();
            if (!canonical.isEmpty() && !emoticons.isEmpty() && CommonFun::isPathInside(canonical, emoticons))
                path = source;
        } else if (!data.isEmpty()) {
            // Other pictures are sought by name in the user's dynamic folder, whatever folder the
            // page gives for them.
            path = CommonFun::safeChildPath(data + QStringLiteral("/dynamic/"), fileNameOf(source));
        }
        if (!path.isEmpty() && QFileInfo(path).isFile())
            paths << path;
    }
    return paths;
}

void FavoriteDynamicDialog::slot_showImageMenu(QString picPath)
{
    if (picPath.isEmpty())
        return;
    // Kept for slot_picMenuClick, which gets only the action and not the picture it was opened
    // for.
    m_currentPicture = picPath;
    m_picMenu->show();
    m_picMenu->move(QCursor::pos());
}

void FavoriteDynamicDialog::slot_picMenuClick(QAction* action)
{
    if (action == m_saveAsAction) {
        saveImageAs(m_currentPicture);
    } else if (action == m_lookupOriginalPicAction) {
        webEngineView->toHtmlImg(m_currentPicture);
    }
}

void FavoriteDynamicDialog::saveImageAs(const QString& source)
{
    QString path = QUrl::fromPercentEncoding(source.toLatin1());
    // "file:///" leaves the path's own leading "/" in place.
    path.replace(QLatin1String("file:///"), QLatin1String("/"));
    // source can be a reference to m_currentPicture itself, as in the call from slot_picMenuClick.
    // It then changes with this assignment and must not be read below as the original text.
    if (source == m_currentPicture)
        m_currentPicture = path;
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    const QString suffix = dot < 0 ? path : path.mid(dot);
    const QString filter = CommonFun::getImageFileFilter(suffix);
    // The time stamp goes down to the millisecond, 17 digits in all, so that saves in quick
    // succession propose different names.
    const QString proposed =
        tr("pellowPhoto") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + suffix;
    const QString chosen = dynamicSaveNameAsker()(tr("saveas"), proposed, filter);
    if (chosen.isEmpty())
        return;
    // Only pictures of the user's data folder or of the page's folder are copied out.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QString root = momentsFilesRoot();
    const QStringList folders = {QDir(momentsUserDataFolder()).canonicalPath(),
                                 root.isEmpty() ? QString() : QDir(root + QStringLiteral("/index")).canonicalPath()};
    // The picture has to exist as a regular file and lie in at least one of the folders. Both
    // sides are canonical paths, so a symbolic link inside a folder that points elsewhere is
    // refused.
    const bool allowed = !canonical.isEmpty() && QFileInfo(canonical).isFile()
        && std::any_of(folders.begin(), folders.end(), [&canonical](const QString& folder) {
               return !folder.isEmpty() && CommonFun::isPathInside(canonical, folder);
           });
    if (!allowed) {
        IMLOG_WARN << "FavoriteDynamicDialog refused to copy " << path << "\n";
        return;
    }
    // Copies from the canonical path, the one that was tested, and not from the path the page
    // gave.
    if (!FavoriteDownloadFiles::copyReplacing(canonical, chosen))
        IMLOG_WARN << "FavoriteDynamicDialog copy failed " << chosen << "\n";
}

// ---- text ----

void FavoriteDynamicDialog::slot_showTextMenu(QString selectedText, QString id)
{
    // Kept for the select-all entry, which names this element to the page. With no selection
    // m_selectedText keeps its old value, but the disabled copy entry cannot put it on the
    // clipboard.
    m_textElementId = id;
    if (selectedText.isEmpty()) {
        m_copyAction->setEnabled(false);
    } else {
        m_copyAction->setEnabled(true);
        m_selectedText = selectedText;
    }
    m_textMenu->show();
    m_textMenu->move(QCursor::pos());
}

void FavoriteDynamicDialog::slot_textMenuClick(QAction* action)
{
    if (action == m_copyAction) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->ownsClipboard())
            clipboard->clear();
        // The clipboard takes ownership of the data with setMimeData, so it must not be deleted
        // here.
        auto* data = new QMimeData;
        data->setText(m_selectedText);
        clipboard->setMimeData(data);
    } else if (action == m_selectAllAction) {
        callPage("selectAll", {m_textElementId});
    }
}

// ---- video ----

void FavoriteDynamicDialog::playVideo(const QString& fileId, const QString& path, const QString& rotate)
{
    const QString folder = momentsUserDataFolder() + QStringLiteral("/VideoMsgRec");
    // Tested before the file is looked for, because the download offered below writes to this same
    // path.
    if (momentsUserDataFolder().isEmpty() || !CommonFun::isPathInside(QFileInfo(path).absoluteFilePath(), folder)) {
        IMLOG_WARN << "FavoriteDynamicDialog refused video " << path << "\n";
        return;
    }
    if (!QFileInfo(path).isFile()) {
        ErrorMessage box(QString(), QStringLiteral("确定"));
        box.setBtnText(tr("sure"), tr("cancel"));
        box.setConfirmMsg(tr("tips"), tr("fileDownFail") + tr("videoMsgReDownload"));
        // The call ends here with either answer; a confirmed download is not followed by playback
        // from this method.
        if (box.accepted)
            FavoriteDynamicManager::instance()->downloadMediaFile(fileId, path);
        return;
    }
    // Whole quarter turns: "90" gives 1, "270" gives 3, and "100" is cut down to 1. Text that is
    // no number gives 0.
    const int turns = rotate.toInt() / 90;
    CMediaPlayer* player = CMediaPlayer::getInstance();
    // The player is shared, so an earlier playback is finished and its pause mark cleared before
    // the new file is set; otherwise that state would carry over.
    player->slot_PlayFinish();
    player->clearPauseFlag();
    m_videoWindow->resetPlayState();
    m_videoWindow->setVideoInfo(fileId, path, turns);
    player->setPlayFile(fileId, path);
    // The window is raised and shown only if playback has started, so a failure does not bring up
    // a window with nothing playing.
    if (player->play(m_videoWindow, m_videoWindow->playWindowId(), turns)) {
        m_videoWindow->startProgressTimer();
        m_videoWindow->raise();
        m_videoWindow->show();
    }
}

// ---- other page calls ----

void FavoriteDynamicDialog::slot_showShareTopic(QString topicId)
{
    FavoriteMainWindowLink::showFavoriteDynamicPage(topicId);
}

void FavoriteDynamicDialog::slot_showFriendDynamic(QString, QString)
{
    if (!isOffline())
        isOffline();
}

void FavoriteDynamicDialog::slot_showVcard(QString) {}

void FavoriteDynamicDialog::slot_showChatDialog(QString) {}

void FavoriteDynamicDialog::slot_timeout()
{
    m_timer->stop();
}

void FavoriteDynamicDialog::slot_voteMenuClick(QAction* action)
{
    // The null test matters because m_voteShareAction can be null itself, and a null action would
    // then count as a match. The index keeps the choice until the answer to the status request
    // arrives.
    if (action && action == m_voteShareAction) {
        m_voteActionIndex = 0;
        getVoteStatus(m_voteId);
    } else if (action && action == m_voteSecondAction) {
        m_voteActionIndex = 1;
        getVoteStatus(m_voteId);
    }
}

void FavoriteDynamicDialog::slot_getVoteStatusFinished(int, QString strVoteId)
{
    // The vote menu is not built, so nothing acts on the status.
    if (strVoteId != m_voteId)
        return;
}

void FavoriteDynamicDialog::slot_updateFrdHead(QString uid, QString path)
{
    // A file URL needs a complete path, so a relative one is first resolved against the working
    // directory.
    refreshHead(uid, CommonFun::getFileUrl(QFileInfo(path).absoluteFilePath()));
}

void FavoriteDynamicDialog::slot_updateFriendInfo(QString jid)
{
    FavoriteDynamicManager* manager = FavoriteDynamicManager::instance();
    // A head that is read later comes by refreshHead: the one shown stays, not the default.
    bool later = false;
    const QString head = manager->getHeadImageUrl(jid, &later);
    if (!later)
        refreshHead(jid, head);
    // Sent even when the head comes later, so the name does not wait for the picture.
    callPage("refreshFriendName", {jid, manager->getNickName(jid)});
}

void FavoriteDynamicDialog::slot_hideDynamicScroll()
{
    runPageScript(QStringLiteral("hideScrollBar()"));
}

void FavoriteDynamicDialog::slot_showShareLink(QString strLink)
{
    const QUrl url(strLink.trimmed());
    // Follows the same rule for web addresses as slot_openLink, but an address that is refused is
    // dropped without a warning in the log.
    if (!strLink.isEmpty() && isWebAddress(url))
        QDesktopServices::openUrl(url);
}

void FavoriteDynamicDialog::slot_clickMainHeadLabel()
{
    isOffline();
}

void FavoriteDynamicDialog::slot_topicListViewClicked(QString)
{
    isOffline();
}

void FavoriteDynamicDialog::slot_SkinChange(SysUIData)
{
    // Repaints the widget only; the page gets its colour through changeSkin.
    update();
}

void FavoriteDynamicDialog::slot_reportMenuClick(QAction*) {}

void FavoriteDynamicDialog::slot_refreashMenuClick(QAction*) {}

void FavoriteDynamicDialog::slot_notifyWindowsSize() {}

void FavoriteDynamicDialog::slot_PlayAudioError() {}

void FavoriteDynamicDialog::slot_showMoments() {}

// ---- events ----

bool FavoriteDynamicDialog::eventFilter(QObject* obj, QEvent* event)
{
    // QDialog would close on Escape, so the key is swallowed before it gets there. The view's
    // events also pass through this filter, but obj differs for them and they go on unchanged.
    if (obj == this && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    return QDialog::eventFilter(obj, event);
}

void FavoriteDynamicDialog::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
}

void FavoriteDynamicDialog::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
}

void FavoriteDynamicDialog::closeEvent(QCloseEvent* event)
{
    // Accepting lets the close go ahead, and Qt::WA_DeleteOnClose then deletes the dialog together
    // with its page and any scripts still waiting.
    event->accept();
}

void FavoriteDynamicDialog::showEvent(QShowEvent* event)
{
    // Showing the dialog is one of the two ways to start the first load; the other is a script
    // that comes before the dialog is shown.
    loadPage(false);
    QDialog::showEvent(event);
    if (isVisible())
        update();
}

void FavoriteDynamicDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}
