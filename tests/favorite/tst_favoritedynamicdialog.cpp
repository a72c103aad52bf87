/*
 * Runs the moments page dialog against a scripted browser, a service double for the IM centre and
 * a plain HTTP storage server. One dialog is opened in initTestCase and shared by most tests, so
 * init empties what the tests look at: opened URLs, main window calls, plugin events, page scripts
 * and the download answer. A test calls the dialog or its bridge directly and then compares what
 * arrived at one of these recorders. The two load tests near the end open dialogs of their own,
 * because they script failing loads.
 */
#include "../http/ServiceDouble.h"
#include "ChatPageBench.h"
#include "FavoriteBench.h"
#include "MessageLog.h"
#include "TestFiles.h"

#include "appcore/MainEventProcess.h"
#include "common/CUserConfigCache.h"
#include "ctrls/ErrorMessage.h"
#include "favorite/CVideoWindow.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteMainWindowLink.h"
#include "qcef/QCefQuery.h"
#include "notify/CMediaPlayer.h"
#include "qcef/QFavorDynamicCefView.h"

#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// In the player's place: records its arguments and commands, ends on "quit".
const char kStandIn[] = R"(#!/bin/sh
echo "args $*" >> "$STANDIN_LOG"
while IFS= read -r cmd; do
  echo "$cmd" >> "$STANDIN_LOG"
  case "$cmd" in quit) exit 0 ;; esac
done
)";

// Answered by the IM centre's double with a redirect to m_storage; the tests also look up requests
// to this path to see which object was asked for.
const QString kDownload = QStringLiteral("/center/im/downloadObject.do");

// Takes URLs that QDesktopServices would otherwise pass to the desktop's programs. It must be a
// QObject with a slot named open, since setUrlHandler finds the method by that name.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }
};

// Takes the main window's place behind FavoriteMainWindowLink. Each page request is noted as its
// kind and its id, such as "topic t01", so one list comparison covers kind, id and order. The
// window state methods do nothing, as no test here asks about them.
class RecordingMainWindow : public IFavoriteMainWindow
{
public:
    QStringList calls;
    void showDynamicPage(const QString& userId) override { calls << "user " + userId; }
    void showFavoriteDynamicPage(const QString& topicId) override { calls << "topic " + topicId; }
    void minimizeFavoriteWindow() override {}
    bool isFavoriteWindowMaximized() const override { return false; }
    void maximizeOrRestoreFavoriteWindow() override {}
    void closeFavoriteWindow() override {}
};

// Answers modal boxes as they appear (accept or close) and counts them.
class ModalAnswerer : public QObject
{
public:
    int shown = 0;
    bool accept = false;

    // A modal box keeps its caller waiting, so a test cannot answer it in its next statement. The
    // timer goes on firing in the box's own event loop, every 20 ms, finds the box and ends it,
    // and the waiting call returns. A test that may raise a box therefore needs a ModalAnswerer
    // alive before the call.
    ModalAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            // The cast gives null both for other modal widgets and when there is no modal widget,
            // so such a tick does nothing.
            if (auto* box = qobject_cast<ErrorMessage*>(QApplication::activeModalWidget())) {
                ++shown;
                if (accept)
                    box->slot_clickedAccptBtn();
                else
                    box->close();
            }
        });
        m_timer.start(20);
    }

private:
    // Ends with the object: boxes are answered only while the test keeps its ModalAnswerer in
    // scope.
    QTimer m_timer;
};

} // namespace

// The moments page dialog on the scripted browser: its page functions, boxes, links,
// picture viewer, save-as and video start.
class TestFavoriteDynamicDialog : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Target of the redirect from kDownload. Its fallback gives the same short body for whatever
    // path is asked, so no object has to be set up first.
    LoopbackServer m_storage{LoopbackServer::Http};
    CUserConfigCache m_user;
    FavoriteBench m_bench;
    ChatPageBench m_page;
    OpenedUrls m_opened;
    RecordingMainWindow m_mainWindow;
    // Shared by the tests, so what one of them sets, such as the page kind from a detail link, is
    // still there for the next.
    std::unique_ptr<FavoriteDynamicDialog> m_dialog;

    QString dataFolder() const { return QDir(m_user.m_strUserDataDir).absolutePath(); }

    // The JSON arguments of a page call, as texts.
    static QStringList arguments(const QString& script, const QString& function)
    {
        // A call of another function gives a list that no expectation equals, with the whole
        // script in it.
        if (!script.startsWith(function + QLatin1Char('(')))
            return {QStringLiteral("<not %1: %2>").arg(function, script)};
        // Cuts the name and opening bracket from the front and the closing bracket from the end,
        // then reads the rest as a JSON array: showInfo("1","noAccessOfDynamic") gives 1 and
        // noAccessOfDynamic. Arguments that are not valid JSON give an empty list, and one that is
        // not a text gives an empty text, so these comparisons also check quoting and type.
        const QString inner = script.mid(function.size() + 1).chopped(1);
        QStringList texts;
        for (const QJsonValue& value : QJsonDocument::fromJson("[" + inner.toUtf8() + "]").array())
            texts << value.toString();
        return texts;
    }

private slots:
    void initTestCase()
    {
        QCefQuery::registerType();
        // Chosen before the first page is opened below.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        m_storage.setFallback([](const LoopbackRequest&, LoopbackReply& reply) {
            reply.contentType = "application/octet-stream";
            reply.body = "video";
        });
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        // The folder name u100 has to agree with the last part of the data folder, and the files
        // root with the folder above it.
        m_user.m_strUserDirName = QStringLiteral("u100");
        m_user.m_strUserDataDir = m_double.home().filePath(QStringLiteral("files/u100"));
        m_user.m_strFilesRootDir = m_double.home().filePath(QStringLiteral("files"));
        QDir().mkpath(m_user.m_strUserDataDir + QStringLiteral("/dynamic"));
        m_double.context().setUserConfigCache(&m_user);
        UserInfoData me;
        me.jid = QStringLiteral("me@im");
        me.card.userId = QStringLiteral("me");
        m_double.context().setUserInfoData(me);
        QVERIFY(m_bench.load());
        // The ftp handler is there to catch a link that must not be opened: its row in links_data
        // expects an empty list.
        for (const char* scheme : {"http", "https", "mailto", "ftp"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_opened, "open");
        FavoriteMainWindowLink::install(&m_mainWindow);
        // Set before the open below, whose load it limits.
        FavoriteDynamicDialog::setLoadTimeLimit(kPageLoadLimitMs);
        // The list scripts the outcome of each load try; here a single try that succeeds.
        m_dialog = m_page.open<FavoriteDynamicDialog>({true});
        // The unique_ptr owns the dialog. With WA_DeleteOnClose set, closing it would delete it
        // too, and the later reset() would delete it a second time.
        m_dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(m_dialog->isPageLoadOk());
    }

    void cleanupTestCase()
    {
        // The dialog goes first, while the main window link, the user settings and the service
        // double are all still in place.
        m_dialog.reset();
        FavoriteMainWindowLink::install(nullptr);
        for (const char* scheme : {"http", "https", "mailto", "ftp"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // m_user is a member of this class, so the context must not keep its address beyond the
        // tests.
        m_double.context().setUserConfigCache(nullptr);
        m_double.stop();
        CefScriptedDriver::stop();
    }

    void init()
    {
        m_double.reset();
        // A download needs both servers: the centre answers 302 with a signed-looking address and
        // the bytes come from m_storage. Set again for each test because it follows the reset.
        m_double.answerAt(kDownload, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?sig=s"}});
        // links() takes the connection away in some rows, so each test starts online again.
        CommonFun::setConnected(true);
        m_opened.urls.clear();
        m_mainWindow.calls.clear();
        FavoriteBench::clear();
        // The result is dropped on purpose: it takes away the scripts of earlier tests, so that
        // the next newScripts() holds only what the test itself caused.
        m_page.newScripts();
    }

    // QtTest calls this after each data row, also one that failed.
    void cleanup() { QVERIFY(m_double.finish()); }

    // The rows fix which condition wins. Any html is shown. Without html, missing access comes
    // before an error code, and an error code alone brings no text, whether the call succeeded or
    // not. Without a code the text depends on the page kind: newIsDeleted on a detail page,
    // yourfriendout otherwise.
    void appendMessageTexts_data()
    {
        QTest::addColumn<QString>("detailLink");
        QTest::addColumn<QString>("html");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("errorCode");
        QTest::addColumn<bool>("noAccess");
        QTest::addColumn<QStringList>("shown"); // empty: no showInfo
        QTest::newRow("card") << QString() << "<p a='1'>\"x\"</p>" << true << QString() << false << QStringList();
        QTest::newRow("empty result") << QString() << QString() << true << QString() << false
                                      << QStringList{"1", "yourfriendout"};
        QTest::newRow("empty result with a code") << QString() << QString() << true << "7" << false << QStringList();
        QTest::newRow("no access, with a code") << QString() << QString() << false << "7" << true
                                                << QStringList{"1", "noAccessOfDynamic"};
        QTest::newRow("failure") << QString() << QString() << false << QString() << false
                                 << QStringList{"1", "yourfriendout"};
        QTest::newRow("failure with a code") << QString() << QString() << false << "7" << false << QStringList();
        // The detail link changes the page kind of the dialog that all rows share, so this row
        // comes after those that expect the other text.
        QTest::newRow("failure on a detail page")
            << "dynamic://dynamicdetail//A|B|C|D" << QString() << false << QString() << false
            << QStringList{"1", "newIsDeleted"};
    }

    void appendMessageTexts()
    {
        QFETCH(QString, detailLink);
        QFETCH(QString, html);
        QFETCH(bool, success);
        QFETCH(QString, errorCode);
        QFETCH(bool, noAccess);
        QFETCH(QStringList, shown);
        // Called by name through the meta-object, so the test does not depend on the slot being
        // public.
        if (!detailLink.isEmpty())
            QMetaObject::invokeMethod(m_dialog.get(), "slot_openLink", Q_ARG(QUrl, QUrl(detailLink)));
        // The id holds an apostrophe and the card's html both kinds of quotes, so the call to the
        // page only reads back correctly if its arguments were escaped.
        m_dialog->appendMessage(html, QStringLiteral("9'1"), success, errorCode, noAccess);
        const QStringList scripts = m_page.newScripts();
        QVERIFY(!scripts.isEmpty());
        // Whatever the outcome, showLoading with "0" goes to the page first; a message or a text
        // can only be the second script.
        QCOMPARE(arguments(scripts.first(), "showLoading"), QStringList{"0"});
        if (!html.isEmpty()) {
            QCOMPARE(scripts.size(), 2);
            QCOMPARE(arguments(scripts.at(1), "appendMessage"), QStringList({"9'1", html}));
        } else if (shown.isEmpty()) {
            // An error code alone: showLoading is the only script, with no text for the user.
            QCOMPARE(scripts.size(), 1);
        } else {
            QCOMPARE(scripts.size(), 2);
            QCOMPARE(arguments(scripts.at(1), "showInfo"), shown);
        }
    }

    // Only "490" raises a box. That call waits until the answerer has closed the box, so the count
    // is final as soon as it returns and no further waiting is needed.
    void authorityBoxOnlyFor490()
    {
        ModalAnswerer boxes;
        m_dialog->showNoAuthorityTip(QStringLiteral("491"));
        m_dialog->showNoAuthorityTip(QString());
        QCOMPARE(boxes.shown, 0);
        m_dialog->showNoAuthorityTip(QStringLiteral("490"));
        QCOMPARE(boxes.shown, 1);
    }

    // A QDialog is hidden by Escape by default. Here the key must be swallowed, so the dialog is
    // still visible after it.
    void escapeConsumedOnDialog()
    {
        m_dialog->show();
        // Makes sure the window really came up before the key is sent, so the check after it is
        // about the key.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QVERIFY(m_dialog->isVisible());
        m_dialog->hide();
    }

    // A topic or user link ends in an id and a text parted by a bar, and only the id goes to the
    // main window: t01|Trip gives "topic t01". The bar may also arrive as %7C. The last three
    // columns hold all three possible effects, so each row also says what must not happen.
    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("online");
        QTest::addColumn<QStringList>("mainWindow");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("boxes");
        QTest::newRow("topic with %7C") << "dynamic://topiclink//t01%7CTrip" << true << QStringList{"topic t01"}
                                        << QStringList() << 0;
        // Offline, the topic page is not asked for and the user gets one box instead.
        QTest::newRow("topic offline") << "dynamic://topiclink//t01|Trip" << false << QStringList() << QStringList()
                                       << 1;
        QTest::newRow("user") << "dynamic://firendlink//u1|Ann" << true << QStringList{"user u1"} << QStringList()
                              << 0;
        // With tx9 behind the bar the link leads nowhere, and although offline it raises no box
        // either.
        QTest::newRow("user tx while offline") << "dynamic://firendlink//u1|tx9" << false << QStringList()
                                               << QStringList() << 0;
        QTest::newRow("web while offline") << "dynamic://web//https://example.com/a" << false << QStringList()
                                           << QStringList{"https://example.com/a"} << 0;
        QTest::newRow("web with another scheme") << "dynamic://web//file:///etc/passwd" << true << QStringList()
                                                 << QStringList() << 0;
        // The handler for ftp is installed, so an attempt to open this link would show up in the
        // opened list.
        QTest::newRow("unknown scheme refused") << "ftp://example.com/x%7Cy" << true << QStringList()
                                                << QStringList() << 0;
        QTest::newRow("other web link") << "https://example.com/b" << true << QStringList()
                                        << QStringList{"https://example.com/b"} << 0;
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, online);
        QFETCH(QStringList, mainWindow);
        QFETCH(QStringList, opened);
        QFETCH(int, boxes);
        // Set before the link is opened, since the outcome depends on it.
        CommonFun::setConnected(online);
        // Present in all rows, so an unexpected box is counted and closed instead of stopping the
        // run.
        ModalAnswerer answerer;
        QMetaObject::invokeMethod(m_dialog.get(), "slot_openLink", Q_ARG(QUrl, QUrl(link)));
        QCOMPARE(m_mainWindow.calls, mainWindow);
        QCOMPARE(m_opened.urls, opened);
        QCOMPARE(answerer.shown, boxes);
    }

    void detailLinkSetsPageKind()
    {
        // Of the four parts only the second and third enter the page kind: A|B|C|D gives
        // DYNAMICDETAILB&C.
        QMetaObject::invokeMethod(m_dialog.get(), "slot_openLink",
                                  Q_ARG(QUrl, QUrl(QStringLiteral("dynamic://dynamicdetail//A|B|C|D"))));
        QCOMPARE(m_dialog->pageKind(), QStringLiteral("DYNAMICDETAILB&C"));
        QVERIFY(m_opened.urls.isEmpty() && m_mainWindow.calls.isEmpty());
    }

    void viewImageReachesViewer()
    {
        const QString shown = dataFolder() + QStringLiteral("/dynamic/a.jpg");
        QVERIFY(TestFiles::writeFile(shown, "a"));
        const QString html = QStringLiteral(
            "<html><body><img src=\"file:///x/a.jpg\" title=\"双击查看原图\"/>"
            "<img src='file:///x/b.jpg' title='双击查看原图'/><img src=\"file:///x/a.jpg\"/>"
            "<img src=\"../../../etc/passwd\" title=\"双击查看原图\"/></body></html>");
        // One of four images is left. The second uses apostrophes for its attributes and has no
        // file, the third repeats the first without the title, and the fourth has a path that
        // climbs out with "..".
        QCOMPARE(FavoriteDynamicDialog::getHtmlImagePaths(html), QStringList{shown});
        QMetaObject::invokeMethod(m_dialog.get(), "showHtmlImg", Q_ARG(QString, QStringLiteral("file:///x/a.jpg")),
                                  Q_ARG(QString, html));
        const QList<ReceivedEvent> sent =
            FavoriteBench::received(PLUGIN_ID_BRELINVIEW, MainEventProcess::EVT_BRELINVIEW_SHOW_PICTURE);
        QCOMPARE(sent.size(), 1);
        // Pins the number itself, so a shift in the event list does not go unnoticed.
        QCOMPARE(MainEventProcess::EVT_BRELINVIEW_SHOW_PICTURE, 4494);
        // The payload has no field names, so it must be read in the order it was written: the
        // clicked picture, then the list.
        QDataStream in(sent.first().payload);
        QString current;
        QStringList pictures;
        in >> current >> pictures;
        // The clicked picture arrives as the page wrote it, while the list holds local paths.
        QCOMPARE(current, QStringLiteral("file:///x/a.jpg"));
        QCOMPARE(pictures, QStringList{shown});
    }

    void saveAs()
    {
        const QString source = dataFolder() + QStringLiteral("/dynamic/pic.png");
        const QString target = m_double.home().filePath(QStringLiteral("out.png"));
        QVERIFY(TestFiles::writeFile(source, "new"));
        // The target exists already and holds other bytes, so its content tells whether a copy
        // took place and whether it replaced the old file.
        QVERIFY(TestFiles::writeFile(target, "old"));
        QStringList proposals;
        // Answers in place of the user: notes the proposed name and gives back the same target
        // each time.
        FavoriteDynamicDialog::setSaveNameAsker([&](const QString&, const QString& proposed, const QString&) {
            proposals << proposed;
            return target;
        });
        // A source outside the user's folders is not copied: the target stays.
        m_dialog->saveImageAs(QStringLiteral("file:///etc/hostname"));
        QCOMPARE(TestFiles::readFile(target), QByteArray("old"));
        // %69 is the letter i, so p%69c.png only leads to pic.png if the address is decoded before
        // it is used as a path.
        m_dialog->saveImageAs(QStringLiteral("file://") + QString(source).replace(QLatin1String("pic"),
                                                                                  QLatin1String("p%69c")));
        QCOMPARE(TestFiles::readFile(target), QByteArray("new"));
        // The name was asked for both times, so the source that was not copied led to the question
        // as well.
        QCOMPARE(proposals.size(), 2);
        // The second proposal belongs to pic.png: the fixed word, 17 digits and the suffix of the
        // source.
        QVERIFY2(QRegularExpression(QStringLiteral("^pellowPhoto\\d{17}\\.png$")).match(proposals.at(1)).hasMatch(),
                 qPrintable(proposals.at(1)));
    }

    void missingVideoAsksThenDownloads()
    {
        const QString video = dataFolder() + QStringLiteral("/VideoMsgRec/clip.mp4");
        // The question only comes when the file is missing, so one from an earlier run must not be
        // there.
        QFile::remove(video);
        ModalAnswerer answerer;
        // Closing the box would count as a refusal; the download needs the accept button.
        answerer.accept = true;
        m_dialog->bridge()->slot_showVedio(QStringLiteral("vid"), video, QStringLiteral("90"));
        QCOMPARE(answerer.shown, 1);
        // The box is answered within the call above, but the file arrives later, through the event
        // loop that this wait keeps running.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(video), 20000);
        QCOMPARE(m_double.requestsTo(kDownload).first().params.value(QStringLiteral("objectId")), QStringLiteral("vid"));
        // Outside the video folder nothing is asked or fetched.
        m_dialog->playVideo(QStringLiteral("vid"), dataFolder() + QStringLiteral("/other.mp4"), QStringLiteral("0"));
        QCOMPARE(answerer.shown, 1);
        QCOMPARE(m_double.requestsTo(kDownload).size(), 1);
    }

    void existingVideoPlays()
    {
        QTemporaryDir standIns;
        // The script bears the name of the player program, so the player finds it in the folder
        // set below.
        const QString standIn = standIns.filePath(CMediaPlayer::playerProgramName());
        QVERIFY(TestFiles::writeFile(standIn, kStandIn));
        // A newly written file is not executable, and the player could not start it without this.
        QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QString log = standIns.filePath(QStringLiteral("standin.log"));
        // A child process inherits the environment, so the log path must be set before the player
        // starts.
        qputenv("STANDIN_LOG", log.toLocal8Bit());
        CMediaPlayer::setPlayerFolder(standIns.path());
        const QString video = dataFolder() + QStringLiteral("/VideoMsgRec/here.mp4");
        QVERIFY(TestFiles::writeFile(video, "v"));
        m_dialog->bridge()->slot_showVedio(QStringLiteral("vid"), video, QStringLiteral("180"));
        CVideoWindow* window = m_dialog->videoWindow();
        QVERIFY(window->isVisible());
        QVERIFY(CMediaPlayer::getInstance()->isPlaying());
        // isPlaying() is already true while the script may not have written yet, so the log is
        // polled for its first line.
        QTRY_VERIFY_WITH_TIMEOUT(QString::fromUtf8(TestFiles::readFile(log)).startsWith(QStringLiteral("args ")), 10000);
        // Commands sent to the player are appended to the same log; the arguments are on its first
        // line.
        const QString args = QString::fromUtf8(TestFiles::readFile(log)).section(QLatin1Char('\n'), 0, 0);
        QVERIFY2(args.contains(QStringLiteral("-wid %1").arg(window->playWindowId())), qPrintable(args));
        // The 180 passed with the video comes out as rotate=2 on the command line.
        QVERIFY2(args.contains(QStringLiteral("-vf rotate=2")), qPrintable(args));
        // The player gets the driver's own plain name for the video: a link to it.
        const QString played = args.section(QLatin1Char(' '), -1);
        QVERIFY2(QFileInfo(played).isSymLink(), qPrintable(args));
        QCOMPARE(QFileInfo(played).symLinkTarget(), QFileInfo(video).absoluteFilePath());
        // Set up before close(), because the signal is sent during that call.
        QSignalSpy closed(window, &CVideoWindow::signal_closeVideo);
        window->close();
        QCOMPARE(closed.size(), 1);
        // Checked without a wait: closing the window ends the playing within the call.
        QVERIFY(CMediaPlayer::getInstance()->isPlaying() == false);
        // The temporary folder is removed when this test returns, so the player must not go on
        // looking there.
        CMediaPlayer::setPlayerFolder(QStringLiteral("/nonexistent-player-folder"));
    }

    // A moments page comes back before its page has loaded; calls made meanwhile reach the
    // page once it has, once each and in order; a page that failed (three times tried again)
    // gets none of them, and later calls go straight to the page.
    void callsBeforeLoad_data()
    {
        QTest::addColumn<bool>("loaded");
        QTest::newRow("loaded") << true;
        QTest::newRow("failed") << false;
    }

    void callsBeforeLoad()
    {
        QFETCH(bool, loaded);
        ChatPageBench page;
        // The shared dialog still has its browser open; this bench is to look only at the page it
        // opens itself.
        page.ignoreOpenBrowsers();
        // Starts as true, so the test also fails if the callback below is never run.
        bool loadedAtOnce = true;
        // A failed page takes four outcomes: the first try and three more.
        const QList<bool> loads = loaded ? QList<bool>{true} : QList<bool>{false, false, false, false};
        // The callback runs when the dialog exists but its page has not loaded, which is the only
        // moment at which calls have to be held back.
        auto dialog = page.open<FavoriteDynamicDialog>(loads, nullptr, [&](FavoriteDynamicDialog& opened) {
            loadedAtOnce = opened.isPageLoadOk();
            opened.refreshPic(QStringLiteral("p1"), QStringLiteral("file:///a.png"));
            opened.updatePhoto(QStringLiteral("n"), QStringLiteral("file:///b.png"));
            opened.changeSkin();
        });
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(!loadedAtOnce);
        QCOMPARE(dialog->isPageLoadOk(), loaded);
        const QStringList scripts = page.scriptsOfAll();
        if (loaded) {
            QCOMPARE(scripts.size(), 3);
            QCOMPARE(scripts.mid(0, 2), QStringList({QStringLiteral("refreshPic(\"p1\",\"file:///a.png\")"),
                                                      QStringLiteral("updatePhoto(\"n\",\"file:///b.png\")")}));
            QVERIFY2(scripts.at(2).startsWith(QStringLiteral("changSkin(")), qPrintable(scripts.at(2)));
        } else {
            // Held calls are dropped when the last try fails; they are not sent to a page that did
            // not load.
            QCOMPARE(scripts, QStringList());
        }
        dialog->refreshPic(QStringLiteral("p2"), QStringLiteral("file:///c.png"));
        QCOMPARE(page.scripts().count(QStringLiteral("refreshPic(\"p2\",\"file:///c.png\")")), 1);
    }

    // Leaving the page is not a failed load: however often it is left, the page comes back
    // with what it showed, and failed tries still count in a row.
    void pageComesBackAfterEveryNavigation()
    {
        ChatPageBench page;
        page.ignoreOpenBrowsers();
        auto dialog = page.open<FavoriteDynamicDialog>({true}, nullptr, [](FavoriteDynamicDialog& opened) {
            opened.refreshPic(QStringLiteral("p1"), QStringLiteral("file:///a.png"));
        });
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        QVERIFY(dialog->isPageLoadOk());
        const QString shown = QStringLiteral("refreshPic(\"p1\",\"file:///a.png\")");
        // Each round adds one failed try before a good one. Six rounds give more failures than a
        // single load may have, so the page only survives if a good load sets the count back.
        for (int away = 1; away <= 6; ++away) {
            // The first try fails and the second loads, which makes two tries used.
            QCOMPARE(page.leavePage({false, true}), 2);
            QVERIFY2(dialog->isPageLoadOk(), qPrintable(QStringLiteral("left %1 times").arg(away)));
            // Once in each round: the call is sent again to the page that came back, without
            // piling up from round to round.
            QCOMPARE(page.scripts().count(shown), 1);
        }
        // Three failures in a row after leaving use up the tries, and the page stays unloaded.
        QCOMPARE(page.leavePage({false, false, false}), 3);
        QVERIFY(!dialog->isPageLoadOk());
    }
};

// The .moc include after this is needed because classes with Q_OBJECT are declared in this source
// file and not in a header.
QTEST_MAIN(TestFavoriteDynamicDialog)
#include "tst_favoritedynamicdialog.moc"
