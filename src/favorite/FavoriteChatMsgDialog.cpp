/*
 * Shows one favorited message as an HTML page in a frameless dialog and answers what the user does
 * there: context menu, pictures, file buttons and links. Content is turned into script calls that
 * pass through runScript, which starts the page on first use and lets m_pageScripts hold calls
 * back while no document is ready. Opened texts can come in pieces, one per turn of the event
 * loop, and counters raised on a reset tell late thread results that they no longer belong to the
 * page. Downloads run in a shared manager whose reports are matched against m_followedFileId. Call
 * clearWeb before showing another message, because it resets the piece count, the followed file
 * and the queued scripts together.
 */
#include "favorite/FavoriteChatMsgDialog.h"

#include "appcore/MainEventProcess.h"
#include "appcore/PluginManager.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/EmoCommon.h"
#include "common/InertText.h"
#include "common/InertTextDocument.h"
#include "common/MarkupTokens.h"
#include "common/ModuleIds.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ErrorMessage.h"
#include "db/DBFavoriteFileLocalInfo.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteDownloadFiles.h"
#include "favorite/FavoritePageForm.h"
#include "favorite/FavoritePessamr.h"
#include "favorite/FavoriteServicePicDownload.h"
#include "http/HttpLiveAppoint.h"
#include "http/ViewDownloads.h"
#include "platform/system/SystemProbe.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefViewBrowserHandler.h"
#include "records/FavoriteData.h"
#include "records/MessageData.h"
#include "records/SysUIData.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMimeData>
#include <QRegExp>
#include <QSaveFile>
#include <QTextStream>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// Copied into each dialog when it is constructed, so a change reaches dialogs made later and not
// those already open.
int s_loadTimeLimitMs = 15000;

// Returns a reference to a function-local static, so setSaveNameAsker can assign a replacement
// that both save dialogs then use. The default opens the file dialog without a parent window.
FavoriteChatMsgDialog::SaveNameAsker& saveNameAsker()
{
    static FavoriteChatMsgDialog::SaveNameAsker asker = [](const QString& caption, const QString& proposed,
                                                           const QString& filter) {
        return QFileDialog::getSaveFileName(nullptr, caption, proposed, filter);
    };
    return asker;
}

// These two skins share the green success icon and a fixed link colour; every other skin gets the
// blue icon and its own theme colour.
bool isGreenOrGrey()
{
    const SysUIData skin = CommonFun::getSysUIData();
    return skin.packName == QLatin1String("ThemeGreen") || skin.packName == QLatin1String("ThemeGrey");
}

QString programFolder()
{
    return QCoreApplication::applicationDirPath();
}

QString successIconUrl()
{
    const QString name = isGreenOrGrey() ? QStringLiteral("ic_chat_success.png")
                                         : QStringLiteral("ic_chat_success_blue.png");
    return CommonFun::getFileUrl(programFolder() + QStringLiteral("/Resources/Html/messageTemplate/images/") + name);
}

// A template file of the program, read as UTF-8 once and again while it reads empty.
QString templateText(QString& cache, const char* name)
{
    // The cache belongs to the calling function, one static per template. An unreadable file
    // leaves it empty, so the next call tries again.
    if (cache.isEmpty()) {
        QFile file(programFolder() + QStringLiteral("/Resources/Html/messageTemplate/") + QLatin1String(name));
        if (file.open(QIODevice::ReadOnly))
            cache = QString::fromUtf8(file.readAll());
    }
    return cache;
}

QString messageTemplate()
{
    static QString text;
    return templateText(text, "Message_Favorite.html");
}

QString fileTemplate()
{
    static QString text;
    return templateText(text, "FavoriteFile.html");
}

// Messages up to this size are made into a page call on the GUI thread, larger ones off it.
constexpr int kPreparedInline = 64 * 1024;

// For values inside attributes of either quote style.
QString escapeAttribute(const QString& text)
{
    // toHtmlEscaped leaves the single quote alone, so it is replaced here. This has to come
    // second: done first, the & of the new entity would itself be escaped. For example, it's
    // becomes it&#39;s.
    return text.toHtmlEscaped().replace(QLatin1Char('\''), QLatin1String("&#39;"));
}

QString filesRoot()
{
    // The message file root wins over the general files root when it is set. Without a user
    // configuration the result is empty.
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    if (!user)
        return QString();
    return user->m_strMsgFileRoot.isEmpty() ? user->m_strFilesRootDir : user->m_strMsgFileRoot;
}

const char kPageMarker[] = "vembro-favorite-page";

// Version of our page in its marker; 0 when the file is no page of ours.
int pageVersion(const QString& path)
{
    // An unreadable file and a page without the marker both give 0, which installPage treats as
    // not ours.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // Only the first 4096 bytes are searched, so the marker has to stand near the top of the page.
    const QString text = QString::fromUtf8(file.read(4096));
    QRegExp marker(QStringLiteral("name=\"%1\" content=\"(\\d+)\"").arg(QLatin1String(kPageMarker)));
    // A marker with content="3" gives 3. Versions have to start at 1, since content="0" could not
    // be told from a page without a marker.
    return marker.indexIn(text) >= 0 ? marker.cap(1).toInt() : 0;
}

// Puts our chat page under the user's files root when it is missing or an older copy of
// ours; another page is left alone.
void installPage(const QString& root)
{
    const QString source = programFolder() + QStringLiteral("/Resources/Html/messageTemplate/index");
    const QString target = root + QStringLiteral("/index");
    const QString shipped = source + QStringLiteral("/index.html");
    const QString installed = target + QStringLiteral("/index.html");
    // When the program's own page is unreadable or has no marker there is nothing to compare with,
    // so the user's folder stays untouched.
    const int ours = pageVersion(shipped);
    if (ours == 0)
        return;
    if (QFileInfo::exists(installed)) {
        const int present = pageVersion(installed);
        // With version 5 shipped, an installed 4 is replaced, while 5 or 6 stays. An installed
        // page without our marker reads as 0 and stays as well.
        if (present == 0 || present >= ours)
            return;
    }
    // The whole folder is copied, not just index.html, so what the page uses beside it comes from
    // the same version.
    CommonFun::makePath(target);
    CommonFun::copyDirectory(QDir(source), QDir(target), true);
}

// The page's calls are heard only from a folder the browser layer trusts.
void trustPageFolder(const QString& root)
{
    // Built from the same root as pagePath, so the registered folder is the one the page is loaded
    // from.
    if (!root.isEmpty())
        QCefViewBrowserHandler::addTrustedPageFolder(QFileInfo(root + QStringLiteral("/index")).absoluteFilePath());
}

// Remembers the folder of the chosen file, not the file itself. Both save dialogs propose this
// folder the next time.
void storeReceiveFolder(const QString& chosen)
{
    const QString folder = QFileInfo(chosen).absolutePath();
    if (!folder.isEmpty())
        CUserConfig::setReceiveFilePath(folder);
}

QString localPathOfUrl(QString source)
{
    // Anything that does not begin with file: is taken to be a path already and is returned
    // unchanged.
    if (source.startsWith(QLatin1String("file:")))
        source = QUrl(source).toLocalFile();
    return source;
}

// A picture address of the page as a local file: thumbnail suffix cut, percent-encoding
// decoded when nothing exists under the encoded form.
QString pictureFile(const QString& address, bool cutThumbnail)
{
    QString path = localPathOfUrl(address);
    if (cutThumbnail) {
        // The suffix and everything after it go, so a.png.256x256_100 becomes a.png, the full-size
        // picture beside the thumbnail.
        const int thumbnail = path.indexOf(QLatin1String(".256x256_100"));
        if (thumbnail >= 0)
            path.truncate(thumbnail);
    }
    // The path is tried as it stands first, so a file whose real name holds a percent sign is
    // still found. When neither form exists the decoded path is returned all the same, so callers
    // check for existence themselves.
    if (!QFileInfo::exists(path))
        path = QUrl::fromPercentEncoding(path.toLatin1());
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

} // namespace

void FavoriteChatMsgDialog::setLoadTimeLimit(int ms)
{
    s_loadTimeLimitMs = ms;
}

void FavoriteChatMsgDialog::setSaveNameAsker(SaveNameAsker asker)
{
    // Replaces the asker for all dialogs at once. It is called without a check, so it has to be
    // callable, and an empty name returned by it means the user cancelled.
    saveNameAsker() = std::move(asker);
}

// Builds the window and the connections but loads no page; that waits for the first show or the
// first script (startPage).
FavoriteChatMsgDialog::FavoriteChatMsgDialog(QWidget* parent)
    : QDialog(parent)
    , m_loadTimeLimitMs(s_loadTimeLimitMs)
    , m_pictures(new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, this))
{
    IMLOG_INFO << "entry fun FavoriteChatMsgDialog::FavoriteChatMsgDialog()" << "\n";
    // Comes before the connections below, which need webEngineView to exist.
    buildForm();
    setWindowTitle(tr("topic"));
    // Closing deletes the dialog, so a pointer kept elsewhere must not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    m_turnTimer.setSingleShot(true);
    // A zero interval fires once the waiting events have been handled, so input and painting get
    // their turn between two pieces. The timer is single-shot and showNextPiece starts it again
    // while pieces remain.
    m_turnTimer.setInterval(0);
    connect(&m_turnTimer, &QTimer::timeout, this, &FavoriteChatMsgDialog::showNextPiece);
    m_loadTimer.setSingleShot(true);
    // A load that never reports back is treated just like one that reports failure, so both go
    // through the same limit on retries.
    connect(&m_loadTimer, &QTimer::timeout, this, [this] {
        IMLOG_WARN << "FavoriteChatMsgDialog page load timed out" << "\n";
        slot_loadFinished(false);
    });
    connect(webEngineView, &QCefChatView::loadFinished, this, &FavoriteChatMsgDialog::slot_loadFinished);
    // When the browser starts another document, the scripts the old one ran are gone with it, so
    // the page counts as not loaded from here on.
    connect(webEngineView, &QCefChatView::loadStart, this, &FavoriteChatMsgDialog::pageDocumentGoing);
    connect(webEngineView, &QCefView::renderProcessTerminated, this, &FavoriteChatMsgDialog::pageRenderEnded);
    connect(webEngineView, &QCefView::linkClicked, this, &FavoriteChatMsgDialog::slot_openLink);
    m_loadRetries = 0;

    chooseUnitColour();
    buildMenu();

    connect(webEngineView, &QCefChatView::signal_htmlContextMenu, this, &FavoriteChatMsgDialog::slot_htmlContextMenu);
    connect(webEngineView, &QCefChatView::signal_selectImage, this, &FavoriteChatMsgDialog::slot_selectImage);
    // The signal is overloaded, so the variant with two strings has to be named.
    connect(webEngineView, qOverload<const QString&, const QString&>(&QCefChatView::signal_showImage), this,
            &FavoriteChatMsgDialog::slot_showImage);
    connect(webEngineView, &QCefChatView::signal_showHtmlImg, this, &FavoriteChatMsgDialog::showHtmlImg);
    connect(webEngineView, &QCefChatView::signal_downloadPic, this, &FavoriteChatMsgDialog::slot_downloadPic);
    connect(webEngineView, &QCefChatView::signal_onFileOperation, this, &FavoriteChatMsgDialog::slot_onFileOperation);
    connect(webEngineView, &QCefChatView::signal_onFileCanceled, this, &FavoriteChatMsgDialog::slot_onFileCanceled);
    // The manager is shared by all dialogs and reports every download, so the two slots compare
    // the id with the followed file first.
    FavoriteFileManager* files = FavoriteFileManager::instance();
    connect(files, &FavoritePessamr::signal_favoriteFileDownloadFinished, this,
            &FavoriteChatMsgDialog::slot_favoriteFileDownlaodFinished);
    connect(files, &FavoritePessamr::signal_favoriteFileDownloadProgress, this,
            &FavoriteChatMsgDialog::slot_favoriteFileDownloadProgress);
    IMLOG_INFO << "exit fun FavoriteChatMsgDialog::FavoriteChatMsgDialog()" << "\n";
}

// m_pictures is a child object and would otherwise be destroyed by the base class, after the
// members of this class are already gone.
FavoriteChatMsgDialog::~FavoriteChatMsgDialog()
{
    // Before the page and members go: a dropped download reports nothing, even half-way.
    m_pictures->clear();
}

void FavoriteChatMsgDialog::buildForm()
{
    setObjectName(QStringLiteral("FavoriteChatMsgDialog"));
    resize(DpiScale::scaleValue(344), DpiScale::scaleValue(424));
    webEngineView = buildFavoritePageForm<QCefChatView>(this, verticalLayout, backWidget, verticalLayout_2);
}

// The actions are kept as members because WebMenuClick tells them apart by pointer and
// slot_htmlContextMenu switches them on and off for each opening.
void FavoriteChatMsgDialog::buildMenu()
{
    m_menu = new CMenuEx(this);
    m_menu->setMenuStyle(2);
    m_copyAction = m_menu->addAction(tr("copy"));
    m_selectAllAction = m_menu->addAction(tr("selectAll"));
    m_saveAsAction = m_menu->addAction(tr("saveas"));
    connect(m_menu, &QMenu::triggered, this, &FavoriteChatMsgDialog::WebMenuClick);
}

void FavoriteChatMsgDialog::startPage()
{
    // Reached on every show and before every script; the page is set up only when start() answers
    // true.
    if (!m_pageScripts.start())
        return;
    // The order matters: the page has to be on disk and its folder registered before the load
    // begins, or the first document could be missing or have its calls ignored.
    installPage(filesRoot());
    trustPageFolder(filesRoot());
    startLoad();
}

void FavoriteChatMsgDialog::showEvent(QShowEvent* event)
{
    startPage();
    QDialog::showEvent(event);
}

// The absolute path serves twice: as the address to load and as the address a finished load is
// compared with.
QString FavoriteChatMsgDialog::pagePath() const
{
    return QFileInfo(filesRoot() + QStringLiteral("/index/index.html")).absoluteFilePath();
}

void FavoriteChatMsgDialog::startLoad()
{
    m_pageLoaded = false;
    m_pageScripts.lost();
    // Armed before the load is asked for, so a load that gives no answer still ends, as a failed
    // try. Each retry starts the full limit again.
    m_loadTimer.start(m_loadTimeLimitMs);
    webEngineView->loadUrl(true, QUrl::fromLocalFile(pagePath()).toString());
}

void FavoriteChatMsgDialog::pageDocumentGoing()
{
    m_pageLoaded = false;
    m_pageScripts.lost();
}

void FavoriteChatMsgDialog::pageRenderEnded()
{
    pageDocumentGoing();
    // The helper chooses between two ways on: it can arm the time limit again for a further load,
    // or have the end counted as a failed try.
    favoritePageRenderEnded(
        m_pageScripts, m_loadTries, webEngineView->url(), pagePath(), [this]() { m_loadTimer.start(m_loadTimeLimitMs); },
        [this]() { pageLoadFailed(); });
}

void FavoriteChatMsgDialog::slot_loadFinished(bool _isFinished)
{
    // Stopped first, so the time limit cannot report a second failure for a load that has already
    // ended.
    m_loadTimer.stop();
    // Only the page's own address is the page: a failure page, or the blank document of a
    // restarted render process, is a failed try.
    if (_isFinished && isFavoritePageAddress(webEngineView->url(), pagePath())) {
        m_loadTries.loaded();
        // A second finished report for the same document must not run the kept scripts again, or
        // the message would be appended twice.
        if (m_pageScripts.ready())
            return; // this document has what it shows
        m_pageLoaded = true;
        // The scripts to run in the new document, which is how a reloaded page gets its content
        // back. They are taken here and run after the bubble setting below.
        const QStringList shown = m_pageScripts.loaded();
        const CUserConfigCache* user = CommonFun::getUserConfigCache();
        // Bubbles are on when there is no user configuration.
        m_bubblesEnabled = user ? user->m_bAirBubbleMode : true;
        // Sent straight to the view rather than through runScript, so it runs ahead of the kept
        // scripts that append messages.
        webEngineView->runJsProc(m_bubblesEnabled ? QStringLiteral("setBubbleEnabled(true);")
                                                  : QStringLiteral("setBubbleEnabled(false);"));
        for (const QString& script : shown)
            webEngineView->runJsProc(script);
        return;
    }
    // Reached for a failed load, for a load that ended at another address and for one that ran out
    // of time.
    pageLoadFailed();
}

// A failed try: tried again, three times in a minute at most; then scripts go to the browser
// as they come.
void FavoriteChatMsgDialog::pageLoadFailed()
{
    // Also called straight from the end of a render process, where the time limit may still be
    // running.
    m_loadTimer.stop();
    m_pageLoaded = false;
    m_pageScripts.lost();
    IMLOG_WARN << "FavoriteChatMsgDialog page load failed, retries " << m_loadRetries << "\n";
    if (m_loadTries.allow()) {
        // This count only feeds the log line above; whether to try again is decided by allow().
        ++m_loadRetries;
        startLoad();
        return;
    }
    m_pageScripts.giveUp();
}

void FavoriteChatMsgDialog::chooseUnitColour()
{
    // Has to run again when the skin changes, before more HTML is made, because the colour is
    // written into each message's links.
    m_unitColour = isGreenOrGrey() ? QStringLiteral("#34BB9C") : CommonFun::getSysUIData().themeColor;
}

void FavoriteChatMsgDialog::runScript(const QString& script)
{
    startPage();
    // A true answer means the script is kept for later, a false one means it has to run now. The
    // page is started first, so a script sent before the dialog is ever shown is not stranded.
    if (!m_pageScripts.defer(script))
        webEngineView->runJsProc(script);
}

void FavoriteChatMsgDialog::callPage(const char* function, const QStringList& arguments)
{
    runScript(favoritePageCall(function, arguments));
}

void FavoriteChatMsgDialog::clearWeb()
{
    // A download in progress is not cancelled here. Its reports are ignored from now on, and
    // showFileMessage takes it up again if the same file is shown while it still runs.
    m_followedFileId.clear();
    m_downloadFileId.clear();
    m_downloadTargetPath.clear();
    m_downloadSpeed.clear();
    m_pictures->clear();
    // Also raises m_textsShown, so a body still being read on its thread is dropped when it
    // arrives.
    stopTurns();
    // Makes the next piece the first one again, which is what wraps it in the message template.
    m_shownPieces = 0;
    // What the page showed before is gone for good: a new document does not show it again.
    m_pageScripts.clear();
    // Tells the writer threads of appendMessageHtml that their page is gone; they compare this
    // number before handing over their script.
    ++m_clearedPages;
    m_pageChars = 0;
    // Comes after m_pageScripts.clear(), which would otherwise throw this call away too.
    runScript(QStringLiteral("clearWeb()"));
}

// Puts one block of HTML on the page. With inOrder the script is handed over before the method
// returns, as pieces need, since the next one is added to what this one placed. Without it, a
// large message is prepared on a thread and can land after a smaller one appended later.
void FavoriteChatMsgDialog::appendMessageHtml(const QString& html, bool inOrder)
{
    m_pageChars += html.size();
    // The limit is 64 * 1024 = 65536 characters: a message of exactly that size is still prepared
    // here, one of 65537 goes to a thread.
    if (inOrder || html.size() <= kPreparedInline) {
        runScript(appendScript(html, m_unitColour));
        return;
    }
    // The writer owns its copies; its result is dropped when the page was cleared meanwhile.
    const quint64 page = m_clearedPages;
    // Written by the thread and read only after its finished signal, so the two never touch it at
    // the same time and no lock is needed.
    auto script = std::make_shared<QString>();
    // Text and colour are captured by value, because a skin change may alter m_unitColour while
    // the thread runs.
    QThread* writer = QThread::create([html, colour = m_unitColour, script] { *script = appendScript(html, colour); });
    connect(writer, &QThread::finished, writer, &QObject::deleteLater);
    // With the dialog as receiver the result is handled on the GUI thread, and it is not delivered
    // once the dialog has been destroyed.
    connect(writer, &QThread::finished, this, [this, page, script] {
        if (page == m_clearedPages)
            runScript(*script);
    });
    writer->start();
}

// Works from its arguments alone and reads no dialog state, because a writer thread runs it as
// well as the GUI thread.
QString FavoriteChatMsgDialog::appendScript(const QString& html, const QString& unitColour)
{
    // The HTML goes in as a JSON string, so quotes and line breaks in it cannot end the script's
    // argument early.
    return QStringLiteral("fnAppendMessage(\"favorite\",true,true,%1)")
        .arg(CommonFun::toJsonString(recolouredLinks(html, unitColour)));
}

// Gives web links the unit colour. Each match is found in scan, changed in result and then removed
// from scan, so the search always starts from the beginning and still ends. Identical anchors are
// changed together by the first one found.
QString FavoriteChatMsgDialog::recolouredLinks(const QString& html, const QString& unitColour)
{
    QString result = html;
    QString scan = html;
    QRegExp anchor(QStringLiteral("<a\\sonfocus='this.blur(.*)>(.*)</a>"), Qt::CaseInsensitive);
    // Without minimal matching one match would run from the first anchor to the last closing tag
    // on the page and swallow the text between them.
    anchor.setMinimal(true);
    int pos = 0;
    while ((pos = anchor.indexIn(scan)) >= 0) {
        const QString text = anchor.cap(0);
        QString replacement;
        // Other anchors leave the replacement empty, and with it their markup in the result as it
        // was.
        if (text.contains(QLatin1String("web://urllink"))) {
            QDomDocument document;
            // The anchor has to be well-formed XML to be changed; one that does not parse keeps
            // its old look.
            if (document.setContent(text)) {
                QDomElement element = document.elementsByTagName(QStringLiteral("a")).item(0).toElement();
                bool changed = true;
                if (!text.contains(QLatin1String("color"))) {
                    element.setAttribute(QStringLiteral("class"), QStringLiteral("UNITECLASS"));
                    // A placeholder stands in for the colour and is filled for the whole result at
                    // the end.
                    element.setAttribute(QStringLiteral("style"), QStringLiteral("color:@UNIT_COLOR@"));
                } else if (text.contains(QLatin1String("#247eff;")) && !text.contains(QLatin1String("class"))) {
                    element.setAttribute(QStringLiteral("class"), QStringLiteral("UNITECLASS"));
                } else if (text.contains(QLatin1String("class"))) {
                    QString style = element.attribute(QStringLiteral("style"));
                    const int hash = style.indexOf(QLatin1Char('#'));
                    // Swaps the # and the six digits after it: color:#112233 becomes color:
                    // followed by the unit colour. A style without # stays as it is.
                    if (hash >= 0)
                        style.replace(style.mid(hash, 7), unitColour);
                    element.setAttribute(QStringLiteral("style"), style);
                } else {
                    changed = false;
                }
                if (changed) {
                    QTextStream stream(&replacement);
                    element.save(stream, 4);
                }
            }
        }
        if (!replacement.isEmpty()) {
            // Covers the branch above that only adds a class and leaves the old colour in the
            // style.
            replacement.replace(QLatin1String("#247eff"), unitColour);
            result.replace(text, replacement);
        }
        scan.remove(pos, text.size());
    }
    // Runs over all of the HTML, so the placeholder is filled outside the anchors too.
    result.replace(QLatin1String("@UNIT_COLOR@"), unitColour);
    return result;
}

// Shows a converted text in one go, while showTextInTurns spreads it over several turns. Both use
// the same character limit and the same limit on faces.
void FavoriteChatMsgDialog::showTextMessage(const MessageData& message)
{
    // A message too large for the page shows its beginning and says so, never a blank page.
    const int shown = FavoriteChatDataMgr::kShownMessageChars;
    // The limit is 512 * 1024 = 524288 characters. It is measured before faces become picture
    // tags, so those tags do not use up the room for text.
    const bool cut = message.content.size() > shown;
    QString text =
        CommonFun::convertFaceToHtml(cut ? InertText::cutMarkup(message.content, shown) : message.content, false, 0,
                                     OutsideBounds::kOpenedTextFaces);
    // Added after the cut and the face conversion, so the notice is neither shortened nor
    // converted.
    if (cut)
        text += QStringLiteral("<p class=\"favorite-cut\">%1</p>").arg(tr("favoriteMessageCut").toHtmlEscaped());
    QString html = messageTemplate();
    html.replace(QLatin1String("@Text@"), text);
    appendMessageHtml(html);
}

// Shows a text piece by piece. It does not set m_shownPieces back, so clearWeb has to come first;
// otherwise the first piece would be added as a continuation, without the message template.
void FavoriteChatMsgDialog::showTextInTurns(const MessageData& message)
{
    using Pieces = FavoriteChatDataMgr::TextPieces;
    stopTurns();
    // The limits on faces and characters hold for the whole text, so their counts start over here
    // and not with each piece.
    m_pieceFaces = 0;
    m_piecesChars = 0;
    if (Pieces::readsInline(message)) {
        m_pieces = std::make_unique<Pieces>(message);
        // The first piece is shown at once rather than on the timer, so a short text appears
        // without waiting for another turn.
        showNextPiece();
        return;
    }
    // A long body is cut and parsed off the GUI thread; the first piece shows when it is read,
    // unless the page has moved on meanwhile.
    m_readingBody = true;
    // A copy of the counter that stopTurns raises. If it has moved on when the reader ends,
    // another text was begun, the page was cleared or the dialog closed, and the body is dropped.
    const quint64 showing = m_textsShown;
    auto body = std::make_shared<Pieces::Body>();
    QThread* reader = QThread::create([message, body] { *body = Pieces::read(message); });
    connect(reader, &QThread::finished, reader, &QObject::deleteLater);
    connect(reader, &QThread::finished, this, [this, showing, message, body] {
        if (showing != m_textsShown)
            return;
        m_readingBody = false;
        // The reader has finished by now, so its body can be moved out instead of copied.
        m_pieces = std::make_unique<Pieces>(message, std::move(*body));
        showNextPiece();
    });
    reader->start();
}

void FavoriteChatMsgDialog::stopTurns()
{
    // A running reader thread is not interrupted; the raised count only makes its result be
    // ignored.
    ++m_textsShown;
    m_readingBody = false;
    m_turnTimer.stop();
    m_pieces.reset();
}

void FavoriteChatMsgDialog::closeEvent(QCloseEvent* event)
{
    // Closing ends the turns at once, so no timer or late reader goes on feeding pieces to a page
    // that is going away.
    stopTurns();
    QDialog::closeEvent(event);
}

// One turn: the next piece converted, its faces made pictures, and handed to the page, cut
// where the page made in one go would be cut (showTextMessage).
void FavoriteChatMsgDialog::showNextPiece()
{
    if (!m_pieces)
        return;
    // Read before the count is raised below. The first piece brings the template, later ones are
    // added to what it placed.
    const bool first = m_shownPieces == 0;
    // A copy of its own, so it stays usable after stopTurns has deleted m_pieces further down.
    const FavoriteChatDataMgr::TextPieces::Piece piece = m_pieces->next();
    for (auto it = piece.pictures.cbegin(); it != piece.pictures.cend(); ++it)
        emit signal_downloadPicture(it.key(), it.value());
    QString text = piece.html;
    // The overlap is already on the page and does not count again. With 524000 characters shown,
    // room is 288: a piece of 300 with an overlap of 20 adds 280 and fits, while one with an
    // overlap of 5 adds 295 and is cut to 293.
    const qint64 room = FavoriteChatDataMgr::kShownMessageChars - m_piecesChars;
    const bool cut = text.size() - piece.overlap > room;
    if (cut)
        text = InertText::cutMarkup(text, int(room + piece.overlap));
    // Counted before the face conversion, as showTextMessage does, so both ways cut at the same
    // measure.
    m_piecesChars += text.size() - piece.overlap;
    int faces = 0;
    // Each piece gets only what earlier ones left of the face limit, and the number it used comes
    // back in faces.
    text = EmoCommon::convertFaceToHtml(text, false, 0, OutsideBounds::kOpenedTextFaces - m_pieceFaces, &faces);
    m_pieceFaces += faces;
    if (cut)
        text += QStringLiteral("<p class=\"favorite-cut\">%1</p>").arg(tr("favoriteMessageCut").toHtmlEscaped());
    ++m_shownPieces;
    if (first) {
        QString html = messageTemplate();
        html.replace(QLatin1String("@Text@"), text);
        // In order, because a writer thread could deliver this piece after the next one, which
        // needs it on the page.
        appendMessageHtml(html, true);
    } else {
        m_pageChars += text.size();
        runScript(QStringLiteral("fnAppendPiece(%1,%2)")
                      .arg(CommonFun::toJsonString(recolouredLinks(text, m_unitColour)),
                           piece.joinsLine ? QStringLiteral("true") : QStringLiteral("false")));
    }
    // A cut ends the text even when pieces remain, since the notice has to be the last thing
    // shown.
    if (cut || m_pieces->atEnd())
        stopTurns();
    else
        m_turnTimer.start();
}

void FavoriteChatMsgDialog::showFileMessage(const MessageData& message)
{
    const QString fileId = message.fileId;
    // Lets isKnownFilePath accept the path recorded for this file when a button or link names it
    // later.
    m_shownFileIds.insert(fileId);
    bool sizeOk = false;
    // A size that is no number is shown as 0 instead of stopping the display.
    qint64 size = message.fileSizeText.toLongLong(&sizeOk);
    if (!sizeOk)
        size = 0;
    const QString recorded = DBFavoriteFileLocalInfo::getFilePath(fileId);
    // A record alone does not count: the file may have been moved or deleted since. In that case
    // the record is removed and the buttons offer the download again.
    bool downloaded = !recorded.isEmpty() && QFileInfo::exists(recorded);
    if (!recorded.isEmpty() && !downloaded)
        FavoriteFileManager::deleteFilePath(fileId);

    const QFont font(QStringLiteral("微软雅黑"), -1);
    QFont sized(font);
    // A pixel size keeps the measured width in the units of the page, whatever the screen's DPI.
    sized.setPixelSize(12);
    // CSS pixels of the page, which the browser zoom scales.
    const QString elided = InertText::elided(message.fileName, QFontMetrics(sized), 425);
    const QString success = downloaded ? successIconUrl() : QString();
    // The marks to fill in the file template. Each ends in its own @, so @FILE_SIZE@ does not
    // match inside @FILE_SIZE_SHOW@. Values taken from the message are escaped because they land
    // inside attributes.
    const QList<QPair<const char*, QString>> values = {
        {"@CONTENT1@", downloaded ? tr("open") : tr("receive")},
        {"@OPERATE_TYPE1@", downloaded ? QStringLiteral("openFile") : QStringLiteral("receive")},
        {"@CONTENT2@", downloaded ? tr("openFolder") : tr("saveas")},
        {"@OPERATE_TYPE2@", downloaded ? QStringLiteral("openFolder") : QStringLiteral("saveAs")},
        {"@DRAGFILE@", downloaded ? QStringLiteral("DRAGFILE") : QString()},
        {"@FILE_STATUS@", downloaded ? tr("alreadyDownloaded") : tr("undownloaded")},
        {"@FILE_STATUS_ICON_PATH@", escapeAttribute(success)},
        {"@IsDisplay@", downloaded ? QStringLiteral("inline") : QStringLiteral("none")},
        {"@CONTENT3@", tr("transmit")},
        {"@OPERATE_TYPE3@", QStringLiteral("transmit")},
        {"@FILE_INFO@", escapeAttribute(elided)},
        {"@FILE_ID@", escapeAttribute(fileId)},
        {"@FILE_NAME@", escapeAttribute(message.fileName)},
        {"@FILE_SIZE_SHOW@", escapeAttribute(CommonFun::formatFileSize(size))},
        {"@FILE_SIZE@", QString::number(size)},
        {"@FILE_ICON_PATH@", escapeAttribute(CommonFun::getFileUrl(CommonFun::getFileIconPath(message.fileName, 48)))},
        {"@FILE_SENDER@", escapeAttribute(message.fromJid)},
        {"@FILE_LOCALPATH@", escapeAttribute(recorded)},
        {"@UNIT_COLOR@", m_unitColour},
        // The button texts of both states, for the page to switch when a download ends.
        {"@TEXT_OPEN@", tr("open")},
        {"@TEXT_RECEIVE@", tr("receive")},
        {"@TEXT_OPEN_FOLDER@", tr("openFolder")},
        {"@TEXT_SAVE_AS@", tr("saveas")},
    };
    QString html = fileTemplate();
    for (const auto& value : values)
        html.replace(QLatin1String(value.first), value.second);
    // The file entry has to be handed over before the calls below, which change its status,
    // progress and speed.
    appendMessageHtml(html);

    FavoriteFileManager* files = FavoriteFileManager::instance();
    // The download may have been started before this page was shown. Its current state is shown
    // and the dialog follows it from here, so the finish report also finds the right target path.
    if (files->isDownloading(fileId)) {
        const FavoriteFileDownloadInfo task = files->getDownloadInfo(fileId);
        setFileStatus(QStringLiteral("downloading"), QString());
        callPage("updateFavoriteFileProgress", {QString::number(task.percent)});
        callPage("updateFavoriteFileSpeed", {task.speed});
        m_followedFileId = fileId;
        m_downloadFileId = task.fileId;
        m_downloadTargetPath = task.localPath;
        m_downloadSpeed = task.speed;
    }
}

// Turns mention markup into plain @ text for the page. The gaps between tokens and the names are
// escaped separately, so the result can go into a div as it is. Going on from token.end takes each
// mention once.
QString FavoriteChatMsgDialog::convertMentionsToText(const QString& text)
{
    QString result;
    int from = 0;
    MarkupTokens::Token token;
    while (MarkupTokens::nextMention(text, from, &token)) {
        result += text.mid(from, token.start - from).toHtmlEscaped();
        result += QLatin1Char('@') + token.second.toHtmlEscaped();
        from = token.end;
    }
    return result + text.mid(from).toHtmlEscaped();
}

void FavoriteChatMsgDialog::showServiceMixMessage(const FavoriteServiceMixData& part)
{
    // Cut before any conversion: the page shows a bounded text and picture count.
    QString text = InertText::cut(part.content.trimmed(), OutsideBounds::kOpenedTextChars).toHtmlEscaped();
    // Escaping came first on purpose: this step and the two after it add markup of their own,
    // which a later escape would turn into visible text.
    CommonFun::blanksToNbsp(text);
    CommonFun::convertUrlToLink(text, QString());
    text = CommonFun::convertFaceToHtml(text, false, 0, OutsideBounds::kOpenedTextFaces);
    // Pictures belong between the segments: a{@img}b{@img}c gives a, b and c, shown as a, picture
    // 1, b, picture 2, c. Empty parts are kept, or a marker at the very start would shift every
    // picture by one place.
    const QStringList segments = text.split(QStringLiteral("{@img}"), Qt::KeepEmptyParts);
    const QString style = QStringLiteral("width:auto;height:auto;max-width:226px;max-height:128px;");
    const int pictures = std::min<int>(part.imgs.size(), OutsideBounds::kOpenedItemPictures);

    QString html;
    int placed = 0;
    // Ends at whichever runs out first, pictures or segments. Three pictures with no marker leave
    // a single segment, so one picture is placed after the text.
    for (; placed < pictures && placed < segments.size(); ++placed) {
        const QString key = part.imgs.at(placed).fid;
        html += segments.at(placed);
        // An empty path means the key was refused. Its text segment has already been added, so
        // only the picture is left out.
        const QString path = FavoriteDownloadFiles::servicePicturePath(key);
        if (path.isEmpty()) {
            IMLOG_WARN << "FavoriteChatMsgDialog refused picture key " << key << "\n";
            continue;
        }
        if (QFileInfo::exists(path)) {
            html += QStringLiteral("<img src=\"%1\" name=\"%2\" fileid=\"%2\" onload=\"javascript:ImgInit(this);\" "
                                   "onerror=\"javascript:replaceErrImg(this);\" style=\"%3\"/>")
                        .arg(escapeAttribute(CommonFun::getFileUrl(path)), escapeAttribute(key), style);
        } else {
            const QString loading =
                QFileInfo(programFolder() + QStringLiteral("/Resources/Image/loading.gif")).absoluteFilePath();
            // A waiting picture shows the loading animation and carries the key as its name, the
            // same key its download was started with.
            html += QStringLiteral("<img src=\"%1\" name=\"%2\" onload=\"javascript:ImgInit(this);\" style=\"%3\"/>")
                        .arg(escapeAttribute(CommonFun::getFileUrl(loading)), escapeAttribute(key), style);
            // A few at a time: each running download holds a socket and a lock file.
            m_pictures->add(key, [this, key]() -> QObject* {
                auto* download = new FavoriteServicePicDownload;
                // Connected before the download starts, so a result that comes at once is not
                // missed.
                connect(download, &FavoriteServicePicDownload::signal_downloadFinished, this,
                        &FavoriteChatMsgDialog::slot_updateServiceImage);
                download->downloadServicePicture(-1, key);
                return download;
            });
        }
    }
    // Every text segment shows, also with fewer pictures than markers.
    for (int i = placed; i < segments.size(); ++i)
        html += segments.at(i);
    const QString title = InertText::cut(part.title, OutsideBounds::kOpenedTextChars);
    // Put in front once the body is complete, so the title stands above the text and its pictures.
    html.prepend(QStringLiteral("<div>%1</div>").arg(title.toHtmlEscaped()));
    if (!part.at.isEmpty()) {
        const QString mentions = MarkupTokens::cut(part.at, OutsideBounds::kOpenedTextChars);
        html += QStringLiteral("</br><div>%1</div>").arg(convertMentionsToText(mentions));
    }
    appendMessageHtml(html);
}

void FavoriteChatMsgDialog::slot_downloadPic(QString, QString, QString picName, QString fileId, QString, QString)
{
    // The signal takes the file id first and the name second, the reverse of this slot's order.
    emit signal_downloadPicture(fileId, picName);
}

void FavoriteChatMsgDialog::ReplacePic(const QString& fileName, const QString& fileId, bool bSuccess)
{
    IMLOG_INFO << "entry fun CChatView::ReplacePic(),strFileId=" << fileId << ",bSuccess=" << bSuccess << "\n";
    const QString folder = CommonFun::getPicFavoritePath(QString());
    const QString path = folder.isEmpty() ? QString() : CommonFun::safeChildPath(folder, fileName);
    // A reported success counts only when the file is really there. Mind the argument order:
    // fnFreshPicture takes the id first, downPicFailed the name first.
    if (bSuccess && !path.isEmpty() && QFileInfo::exists(path))
        callPage("fnFreshPicture", {fileId, fileName, CommonFun::getFileUrl(QFileInfo(path).absoluteFilePath())});
    else
        callPage("downPicFailed", {fileName, fileId});
}

void FavoriteChatMsgDialog::slot_updateServiceImage(bool bRes, qlonglong, QString& strObjectId, QString& path)
{
    IMLOG_INFO << "enter  fun FavoriteChatMsgDialog::slot_updateServiceImage bRes " << bRes << " strObjectId "
               << strObjectId << " path " << path << "\n";
    const QString file = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    // A success without a file on disk is passed on as a failure, so the page is never pointed at
    // a missing picture.
    if (bRes && !file.isEmpty() && QFileInfo::exists(file))
        callPage("updateServiceMsgPicture", {QStringLiteral("true"), strObjectId, CommonFun::getFileUrl(file)});
    else
        callPage("updateServiceMsgPicture", {QStringLiteral("false"), strObjectId, QString()});
}

// Followed id and target are stored before the download starts, because the reports are matched
// against them and the first could come while startDownload is still running.
void FavoriteChatMsgDialog::startFileDownload(const QString& fileName, const QString& fileId, const QString& target,
                                              const QString& sizeText, const QString& sender)
{
    m_followedFileId = fileId;
    m_downloadFileId = fileId;
    m_downloadTargetPath = target;
    m_downloadSender = sender;
    FavoriteFileManager::instance()->startDownload(m_followedFileId, fileName, fileId, target, sizeText, sender);
}

void FavoriteChatMsgDialog::slot_favoriteFileDownloadProgress(QString strId, int nProgress, QString strSpeed)
{
    // The empty check is needed because clearWeb leaves m_followedFileId empty, and a report
    // without an id would then match it.
    if (strId.isEmpty() || strId != m_followedFileId)
        return;
    callPage("updateFavoriteFileProgress", {QString::number(nProgress)});
    if (strSpeed != m_downloadSpeed)
        callPage("updateFavoriteFileSpeed", {strSpeed});
}

void FavoriteChatMsgDialog::slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess, QString)
{
    if (strId.isEmpty() || strId != m_followedFileId)
        return;
    if (bSuccess) {
        setFileStatus(QStringLiteral("downloaded"), m_downloadTargetPath);
        // The record is what makes the file count as downloaded the next time it is shown, and
        // what lets its path be opened from a later page.
        FavoriteFileManager::saveFilePath(m_downloadFileId, m_downloadTargetPath);
    } else {
        setFileStatus(QStringLiteral("unDownloaded"), QString());
    }
}

void FavoriteChatMsgDialog::slot_onFileCanceled(QString strFileId)
{
    // The page goes back to the undownloaded state right away, without waiting for the manager to
    // report the end.
    setFileStatus(QStringLiteral("unDownloaded"), QString());
    FavoriteFileManager::instance()->cancelDownload(strFileId);
    m_downloadSpeed.clear();
    callPage("updateFavoriteFileProgress", {QString()});
    callPage("updateFavoriteFileSpeed", {QString()});
}

// Takes one of three status words, which the page gets along with the translated text. An unknown
// word gives an empty text, and only a finished download gets an icon.
void FavoriteChatMsgDialog::setFileStatus(const QString& status, const QString& localPath)
{
    QString text;
    if (status == QLatin1String("unDownloaded"))
        text = tr("undownloaded");
    else if (status == QLatin1String("downloaded"))
        text = tr("alreadyDownloaded");
    else if (status == QLatin1String("downloading"))
        text = tr("filedowning");
    const QString icon = status == QLatin1String("downloaded")
        ? CommonFun::getFileUrl(programFolder() + QStringLiteral("/Resources/Html/messageTemplate/images/ic_chat_success.png"))
        : QString();
    const QString path = localPath.isEmpty() ? QString() : QFileInfo(localPath).absoluteFilePath();
    callPage("updateFavoriteFileStatus", {status, text, icon, path});
}

void FavoriteChatMsgDialog::changeSkin()
{
    // Set before the early return, so messages made later use the new colour even when this page
    // takes no script.
    chooseUnitColour();
    // A page still loading gets the skin once it has loaded; one that failed gets nothing.
    if (!m_pageLoaded && !m_pageScripts.pending())
        return;
    const QString icon = QFileInfo(programFolder() + QStringLiteral("/Resources/Html/messageTemplate/images/")
                                   + (isGreenOrGrey() ? QStringLiteral("ic_chat_success.png")
                                                      : QStringLiteral("ic_chat_success_blue.png")))
                             .absoluteFilePath();
    const QString script = favoritePageCall("changSkin", {m_unitColour, CommonFun::getFileUrl(icon)});
    // A skin change alone does not make the browser; the page gets it once it has one.
    if (!m_pageScripts.started())
        m_pageScripts.defer(script);
    else
        runScript(script);
}

// ---- menu, clipboard, pictures ----

void FavoriteChatMsgDialog::slot_htmlContextMenu(QString, QString strImageUrl, QString strSelectHtml, QString,
                                                 QString, QString, int)
{
    // Everything is switched off first and each case below turns on what it can serve, so nothing
    // carries over from the last opening.
    m_copyAction->setEnabled(false);
    m_selectAllAction->setEnabled(false);
    m_saveAsAction->setEnabled(false);
    m_imagePath = strImageUrl;
    m_selectedHtml = strSelectHtml;
    if (!strImageUrl.isEmpty()) {
        QDomDocument document;
        QString source;
        // The text handed over is the markup of an img element, not an address. If it does not
        // parse, the source stays empty and copy and save stay off.
        if (document.setContent(strImageUrl))
            source = document.elementsByTagName(QStringLiteral("img")).item(0).toElement().attribute(QStringLiteral("src"));
        m_imagePath = pictureFile(source, true);
        const QFileInfo file(m_imagePath);
        // Pictures whose file name starts with burn_ can be neither copied nor saved from here.
        const bool usable = !m_imagePath.isEmpty() && file.exists() && !file.fileName().startsWith(QLatin1String("burn_"));
        m_copyAction->setEnabled(usable);
        m_saveAsAction->setEnabled(usable);
    } else if (!strSelectHtml.isEmpty()) {
        m_copyAction->setEnabled(true);
    }
    m_selectAllAction->setEnabled(true);
    m_menu->popup(QCursor::pos());
}

void FavoriteChatMsgDialog::slot_selectImage(QString strImageUrl)
{
    // The thumbnail suffix is kept here, unlike in the context menu, so this path names the very
    // file the page reported.
    m_imagePath = strImageUrl.isEmpty() ? QString() : pictureFile(strImageUrl, false);
}

void FavoriteChatMsgDialog::WebMenuClick(QAction* action)
{
    if (action == m_copyAction) {
        copyFromWebView();
    } else if (action == m_selectAllAction) {
        webEngineView->triggerPageAction(QCefView::SelectAll);
    } else if (action == m_saveAsAction) {
        // Checked again because the file may have gone while the menu was open.
        if (m_imagePath.isEmpty() || !QFileInfo::exists(m_imagePath))
            return;
        const int dot = m_imagePath.lastIndexOf(QLatin1Char('.'));
        // The dot stays in the extension: a.png gives .png, which completes the proposed name and
        // picks the filter.
        const QString extension = dot >= 0 ? m_imagePath.mid(dot) : QString();
        // The time down to the millisecond keeps proposed names from clashing.
        const QString proposed = CUserConfig::getReceiveFilePath() + QLatin1Char('/') + tr("pellowPhoto")
            + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz")) + extension;
        const QString chosen = saveNameAsker()(tr("saveas"), proposed, CommonFun::getImageFileFilter(extension));
        if (chosen.isEmpty())
            return;
        storeReceiveFolder(chosen);
        if (!FavoriteDownloadFiles::copyReplacing(m_imagePath, chosen))
            IMLOG_ERROR << "FavoriteChatMsgDialog save as failed: " << chosen << "\n";
    }
}

void FavoriteChatMsgDialog::copyFromWebView()
{
    // With selected content, or with no picture to copy, the browser does the copying. A lone
    // picture is put on the clipboard here as an img tag that points to its file.
    if (!m_selectedHtml.isEmpty() || m_imagePath.isEmpty()) {
        webEngineView->triggerPageAction(QCefView::Copy);
        // The browser copies on its own time, so the clipboard is reworked a little later rather
        // than right after the request.
        QTimer::singleShot(50, this, &FavoriteChatMsgDialog::slot_processClipboard);
    } else {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->ownsClipboard())
            clipboard->clear();
        auto* data = new QMimeData;
        data->setHtml(QStringLiteral("<img src=\"%1\">").arg(m_imagePath.toHtmlEscaped()));
        clipboard->setMimeData(data);
    }
    // Forgotten after use, so a later copy does not take up an old picture or selection.
    m_imagePath.clear();
    m_selectedHtml.clear();
}

void FavoriteChatMsgDialog::slot_processClipboard()
{
    static const int registered = qRegisterMetaType<QClipboard::Mode>("QClipboard::Mode");
    Q_UNUSED(registered);
    QClipboard* clipboard = QApplication::clipboard();
    const QMimeData* current = clipboard->mimeData();
    // Taken out as a string before the clipboard is cleared, because clearing it ends the life of
    // the data current points to.
    const QString html = current ? current->html() : QString();
    InertTextDocument document;
    document.setHtml(html);
    const QString plain = document.toPlainText();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    auto* data = new QMimeData;
    data->setHtml(html);
    // Plain text is set beside the HTML, so programs that take no HTML can paste as well.
    data->setText(plain);
    clipboard->setMimeData(data);
    // Read back to find out whether the clipboard took the data; a failure is only logged.
    const QMimeData* after = clipboard->mimeData();
    if (!html.isEmpty() && (!after || after->html().isEmpty()))
        IMLOG_ERROR << "CChatView::slot_processClipboard(),copy error! 复制失败！copyHtml=" << html << "\n";
}

void FavoriteChatMsgDialog::slot_showImage(QString imagePath, QString)
{
    webEngineView->toHtmlImg(imagePath);
}

void FavoriteChatMsgDialog::showHtmlImg(QString imagePath, QString strResultHtml)
{
    QStringList pictures = CommonFun::getImageListFromHtml(strResultHtml, true);
    // The list names the folder for received pictures, while favorites keep theirs in their own:
    // /picRec/a.png becomes /picFavorite/a.png.
    for (QString& picture : pictures)
        picture.replace(QLatin1String("/picRec/"), QLatin1String("/picFavorite/"));
    MainEventProcess::sendBrelinviewShowPicture(imagePath, pictures);
}

// ---- file buttons ----

void FavoriteChatMsgDialog::showOfflineNotice(const QString& text)
{
    auto* notice = new BaseDialogEx(nullptr, tr("tip"), text, BaseDialogEx::DIALOG_PROMPT, 6, 0);
    // Shown without blocking and without a parent, so the notice has to delete itself and the
    // caller goes on at once.
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setCloseOnOk(true);
    notice->show();
    notice->activateWindow();
}

// The page names paths as plain text, so only two kinds are accepted: the target of the download
// this dialog last followed, and the recorded path of a file it has shown. Everything else is
// logged and refused.
bool FavoriteChatMsgDialog::isKnownFilePath(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QString wanted = QFileInfo(path).absoluteFilePath();
    if (!m_downloadTargetPath.isEmpty() && QFileInfo(m_downloadTargetPath).absoluteFilePath() == wanted)
        return true;
    for (const QString& fileId : m_shownFileIds) {
        // Asked anew on each call, so a file recorded after it was shown is accepted, and one
        // whose record was deleted no longer is.
        const QString recorded = DBFavoriteFileLocalInfo::getFilePath(fileId);
        if (!recorded.isEmpty() && QFileInfo(recorded).absoluteFilePath() == wanted)
            return true;
    }
    IMLOG_WARN << "FavoriteChatMsgDialog refused a path the page named: " << path << "\n";
    return false;
}

// The operation names are the ones showFileMessage writes into the buttons; an unknown name does
// nothing.
void FavoriteChatMsgDialog::slot_onFileOperation(QString strOperationType, QString strFileName, QString strFileId,
                                                 QString strFilePath, QString strFileSize, QString strSender)
{
    if (strOperationType == QLatin1String("receive")) {
        receiveFile(strFileName, strFileId, strFileSize, strSender);
    } else if (strOperationType == QLatin1String("saveAs")) {
        saveFileAs(strFileName, strFileId, strFilePath, strFileSize, strSender);
    } else if (strOperationType == QLatin1String("openFile")) {
        const QString path = QUrl::fromPercentEncoding(strFilePath.toUtf8());
        if (!isKnownFilePath(path))
            return;
        if (!openLocalFile(path)) {
            // The file could not be opened, so the page offers the download again and the record
            // goes, which keeps the next display in step.
            setFileStatus(QStringLiteral("unDownloaded"), QString());
            FavoriteFileManager::deleteFilePath(strFileId);
        }
    } else if (strOperationType == QLatin1String("openFolder")) {
        if (isKnownFilePath(strFilePath))
            openLocalFolder(strFilePath);
    } else if (strOperationType == QLatin1String("transmit")) {
        if (MainEventProcess::isOnline())
            MainEventProcess::forwardFavoriteFile(QString(), strFileId, strFileName, strFileSize,
                                                  QStringLiteral("favoriteFile"));
        else
            showOfflineNotice(tr("cannotTransmitFileForSelfOffLine"));
    }
}

// Downloads into the receive folder without asking for a name. Every check that can refuse comes
// before the page is told that a download runs.
void FavoriteChatMsgDialog::receiveFile(const QString& fileName, const QString& fileId, const QString& fileSize,
                                        const QString& sender)
{
    if (!MainEventProcess::isOnline()) {
        showOfflineNotice(tr("cannotDownloadFileForSelfOffLine"));
        return;
    }
    const CUserConfigCache* user = CommonFun::getUserConfigCache();
    const QString setting = user ? user->m_strTransFilePath : QString();
    QString folder;
    // An empty setting and the text 0 both count as not set; the fileRec folder in the user's data
    // folder is used then.
    if (!setting.isEmpty() && setting != QLatin1String("0"))
        folder = QFileInfo(setting).absoluteFilePath();
    else if (user && !user->m_strUserDataDir.isEmpty())
        folder = QDir(user->m_strUserDataDir).absolutePath() + QStringLiteral("/fileRec");
    if (folder.isEmpty() || !CommonFun::makePath(folder))
        return;
    const QString name = CommonFun::plainFileName(fileName);
    // The name comes from the page, so it is first reduced to a plain file name and then joined to
    // the folder. An empty result from either step refuses the download.
    QString target = name.isEmpty() ? QString() : CommonFun::safeChildPath(folder, name);
    if (target.isEmpty()) {
        IMLOG_WARN << "FavoriteChatMsgDialog refused file name " << fileName << "\n";
        return;
    }
    if (!checkDiskSpace(target, fileSize.toLongLong()))
        return;
    const QString suffix = QFileInfo(name).suffix();
    QString base = name;
    if (!suffix.isEmpty())
        base.remove(QLatin1Char('.') + suffix);
    const int kMaxNames = 1000;
    int n = 0;
    // Looks for a free name: report.pdf, then report(1).pdf, then report(2).pdf. A name also
    // counts as taken while sendFileOperation answers true for it.
    while (QFileInfo::exists(target) || MainEventProcess::sendFileOperation(target)) {
        // The numbers 1 to 1000 are tried; at 1001 the method gives up, so the loop ends even in a
        // folder full of copies.
        if (++n > kMaxNames) {
            IMLOG_ERROR << "FavoriteChatMsgDialog found no free name for " << name << "\n";
            return;
        }
        target = folder + QLatin1Char('/') + base + QStringLiteral("(%1)").arg(n)
            + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    }
    // Set before the start, so a download that ends at once is not shown as running afterwards.
    setFileStatus(QStringLiteral("downloading"), QString());
    startFileDownload(name, fileId, target, fileSize, sender);
}

void FavoriteChatMsgDialog::saveFileAs(const QString& fileName, const QString& fileId, const QString& filePath,
                                       const QString& fileSize, const QString& sender)
{
    const QString source = QUrl::fromPercentEncoding(filePath.toUtf8());
    // A file already on disk is copied instead of downloaded, which also works offline. Its path
    // has to pass isKnownFilePath, because it comes from the page.
    const bool local = !source.isEmpty() && QFileInfo::exists(source) && isKnownFilePath(source);
    if (!MainEventProcess::isOnline() && !local) {
        showOfflineNotice(tr("cannotDownloadFileForSelfOffLine"));
        return;
    }
    const QString target = chooseSaveAsPath(local ? source : QString(), fileName, fileSize);
    if (target.isEmpty())
        return;
    if (local) {
        if (!FavoriteDownloadFiles::copyReplacing(source, target))
            IMLOG_ERROR << "FavoriteChatMsgDialog save as failed: " << target << "\n";
        return;
    }
    setFileStatus(QStringLiteral("downloading"), QString());
    startFileDownload(fileName, fileId, target, fileSize, sender);
}

// Returns an empty path when the user cancels, when the disk is too full or when the source itself
// was chosen. The caller then stops without a further message.
QString FavoriteChatMsgDialog::chooseSaveAsPath(const QString& sourcePath, const QString& fileName,
                                                const QString& sizeText)
{
    const QString name = CommonFun::plainFileName(fileName);
    const QString suffix = QFileInfo(name).suffix();
    const QString proposed = CUserConfig::getReceiveFilePath() + QLatin1Char('/') + name;
    // A pdf file gives the filter pdf(*.pdf).
    const QString filter = suffix + QStringLiteral("(*.") + suffix + QLatin1Char(')');
    const QString chosen = saveNameAsker()(tr("saveas"), proposed, filter);
    if (chosen.isEmpty())
        return QString();
    if (!checkDiskSpace(chosen, sizeText.toLongLong()))
        return QString();
    storeReceiveFolder(chosen);
    // Copying a file onto itself would gain nothing, so this choice counts as a cancel.
    if (!sourcePath.isEmpty() && QFileInfo(chosen).absoluteFilePath() == QFileInfo(sourcePath).absoluteFilePath())
        return QString();
    // A file already there is replaced only once the new one is complete.
    return chosen;
}

// True when the file fits. The notice does not block: false comes back while it is still open, and
// the user has to start the download again after making room.
bool FavoriteChatMsgDialog::checkDiskSpace(const QString& path, qint64 size)
{
    const quint64 free = CommonFun::getDiskFreeSpace(QFileInfo(path).absolutePath());
    // The size has to be smaller than the free space, so 100 bytes with exactly 100 free are
    // refused. A negative size passes unchecked, and a size text that was no number arrives as 0.
    if (size < 0 || quint64(size) < free)
        return true;
    auto* notice = new BaseDialogEx(nullptr, tr("tip"), tr("notsavefilewithnospace"), BaseDialogEx::DIALOG_PROMPT, 14, 0);
    notice->setAttribute(Qt::WA_DeleteOnClose);
    notice->setButtonText(4, tr("cleanAtOnce"), QSize(70, 30));
    notice->setButtonText(8, tr("cancel"), QSize(70, 30));
    connect(notice, &BaseDialogEx::signal_OkBtnClicked, this, &FavoriteChatMsgDialog::slot_openClearFileUI);
    notice->show();
    notice->activateWindow();
    return false;
}

void FavoriteChatMsgDialog::slot_openClearFileUI()
{
    MainEventProcess::openClearFileUi();
}

// Tells the user about a failure itself, so callers only need the result to put their own state
// right.
bool FavoriteChatMsgDialog::openLocalFile(const QString& path)
{
    if (CommonFun::openFile(path))
        return true;
    ErrorMessage message;
    message.setErrorMsg(tr("fileNotExist"), tr("fileDeletedOrMigrated"));
    return false;
}

bool FavoriteChatMsgDialog::openLocalFolder(const QString& path)
{
    if (CommonFun::showInExplorer(path))
        return true;
    ErrorMessage message;
    message.setErrorMsg(tr("folderNotExist"), tr("folderDeletedOrMigrated"));
    return false;
}

// ---- links ----

void FavoriteChatMsgDialog::slot_openLink(QUrl url)
{
    // Three prefixes inside the address choose the handling: a file, a web link or a folder. Files
    // and folders open only when isKnownFilePath accepts them, and links with none of the prefixes
    // are left to SystemProbe::openLink.
    QString text = url.toString();
    static const QLatin1String fileScheme("filetransfer://urllink//");
    static const QLatin1String webScheme("web://urllink//");
    static const QLatin1String dirScheme("dir://urllink//");
    if (text.contains(fileScheme)) {
        const QString path = QUrl::fromPercentEncoding(text.remove(fileScheme).toUtf8());
        if (isKnownFilePath(path))
            openLocalFile(path);
    } else if (text.contains(webScheme)) {
        openWebLink(text.remove(text.indexOf(webScheme), webScheme.size()).trimmed());
    } else if (text.contains(dirScheme)) {
        const QString path = QUrl::fromPercentEncoding(text.remove(text.indexOf(dirScheme), dirScheme.size()).toUtf8());
        if (isKnownFilePath(path))
            openLocalFolder(path);
    } else if (!SystemProbe::openLink(url)) {
        IMLOG_WARN << "FavoriteChatMsgDialog refused link " << url.toString() << "\n";
    }
}

void FavoriteChatMsgDialog::openWebLink(QString address)
{
    // An address without a web scheme gets http in front, so a link typed as a bare host name
    // still opens.
    if (!address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        address.prepend(QLatin1String("http://"));
    const QString live = CUrlConfig::liveJoinUrl();
    // Links to a live session are handled inside the program; an empty configured address switches
    // that off, since every text starts with an empty one.
    if (!live.isEmpty() && address.startsWith(live)) {
        if (!CommonFun::isFeatureEnabled(22)) {
            ErrorMessage message;
            message.setErrorMsg(tr("tip"), tr("functionclose"));
            return;
        }
        // The id is whatever follows the last slash; an address that ends in a slash has none and
        // is dropped quietly.
        const QString shareId = address.mid(address.lastIndexOf(QLatin1Char('/')) + 1);
        if (shareId.isEmpty())
            return;
        auto* request = new HttpLiveAppoint;
        connect(request, &HttpLiveAppoint::signal_getLinkInfoFinish, this,
                [this](int code, QString roomId, int status, int, int, int) {
                    slot_getLinkInfoFinish(code, roomId, status);
                });
        request->getLinkInfo(shareId);
        return;
    }
    // Checked again after parsing, so that only http and https addresses reach the desktop.
    const QUrl url(address);
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        QDesktopServices::openUrl(url);
    else
        IMLOG_WARN << "FavoriteChatMsgDialog refused link " << address << "\n";
}

void FavoriteChatMsgDialog::slot_getLinkInfoFinish(int code, QString strRoomId, int nStatus)
{
    // A failed request ends quietly, without a message.
    if (code < 0)
        return;
    if (nStatus == 4 || nStatus == 5) {
        ErrorMessage message;
        message.setErrorMsg(tr("tip"), tr("live") + tr("alreadyOver"));
        return;
    }
    PluginManager* plugins = PluginManager::getInstance();
    // The plugin is loaded on first need and before either call below, which both concern the live
    // session.
    if (plugins->isNotLoaded(QLatin1String(PLUGIN_ID_LORVICK)))
        plugins->loadPluginDllInst(QStringLiteral("Lorvick.dll"));
    // Status 0 and 3 pass the room on as a live link; any other status that gets this far joins
    // the room directly.
    if (nStatus == 0 || nStatus == 3)
        MainEventProcess::sendLiveLink(strRoomId);
    else
        MainEventProcess::joinLive(strRoomId);
}

void FavoriteChatMsgDialog::slot_scroll(bool) {}
void FavoriteChatMsgDialog::slot_scrollOnTop() {}
