#include "../qcef/DesktopRecorder.h"
#include "ConvertFixture.h"
#include "EngineViews.h"

#include "browser/CefLocalPages.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDynamicDialog.h"
#include "favorite/FavoriteDynamicManager.h"
#include "include/cef_app.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefQuery.h"
#include "qcef/QFavorDynamicCefView.h"
#include "records/CircleData.h"
#include "records/MessageData.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// The engine's view of the page that shows the local file, when there is one.
QWebEngineView* engineViewOf(const QString& pagePath)
{
    for (QWebEngineView* view : engineViews())
        if (view->page() && CefLocalPages::fromEngine(view->page()->url()).toLocalFile() == pagePath)
            return view;
    return nullptr;
}

QString chatPagePath(const ConvertFixture& fx)
{
    return QFileInfo(fx.settings.m_strMsgFileRoot + QStringLiteral("/index/index.html")).absoluteFilePath();
}

QString momentsPagePath(const ConvertFixture& fx)
{
    return QFileInfo(fx.settings.m_strMsgFileRoot + QStringLiteral("/index/favoriteDynamicIndex.html")).absoluteFilePath();
}

// A saved text message: a block link on top (the target of the clicks), then its text.
MessageData textMessage(const QString& text, const QString& link)
{
    MessageData message;
    message.fromJid = QStringLiteral("bob");
    message.content = QStringLiteral("<a id='go' href='%1' style='display:block;width:240px;height:80px;"
                                     "background:#36c;color:#fff'>go</a><span class='probe-text'>%2</span>")
                          .arg(link.toHtmlEscaped(), text.toHtmlEscaped());
    return message;
}

// Kills a render process of the page a dialog is about to show or shows. During the load,
// before the page has an address: VembroIMWeb at once, before the browser got anywhere; the
// engine's renderer as soon as it is there, stopped first so it commits nothing. After the
// load: the process that serves the page now. False when there was none to kill.
bool killRenderProcess(bool webProcess, bool duringLoad, const QSet<QWebEngineView*>& viewsBefore,
                       const QString& pagePath)
{
    if (webProcess) {
        const qint64 pid = CefRenderProcess::processId();
        return pid > 0 && ::kill(pid_t(pid), SIGKILL) == 0;
    }
    QWebEngineView* engine = nullptr;
    qint64 pid = 0;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 60000) {
        if (!engine) {
            const QSet<QWebEngineView*> added = engineViews() - viewsBefore;
            engine = added.isEmpty() ? nullptr : *added.cbegin();
        }
        if (engine && (pid = engine->page()->renderProcessPid()) > 0)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    if (duringLoad && CefLocalPages::fromEngine(engine->page()->url()).toLocalFile() == pagePath)
        qWarning("the page had its address before its renderer was stopped");
    return ::kill(pid_t(pid), SIGKILL) == 0;
}

// A chat-record dialog, shown, with one message for its page (which may not have loaded yet).
std::unique_ptr<FavoriteChatMsgDialog> recordDialog(const MessageData& message)
{
    auto dialog = std::make_unique<FavoriteChatMsgDialog>();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->resize(420, 360);
    dialog->show();
    dialog->clearWeb();
    dialog->showTextMessage(message);
    return dialog;
}

// The texts of the records the chat page shows, joined by "|", as the page reports them.
QString shownRecords(QCefChatView* view)
{
    QSignalSpy selected(view, &QCefChatView::signal_selectImage);
    view->runJsProc(QStringLiteral("(function () { var m = document.querySelectorAll('.message .probe-text'), t = [];"
                                   " for (var i = 0; i < m.length; ++i) t.push(m[i].textContent);"
                                   " messageObject.slot_selectImage(t.join('|')); })();"));
    return selected.wait(10000) ? selected.first().value(0).toString() : QStringLiteral("<no answer>");
}

} // namespace

// The saved chat-record and moments pages on the real engine under Xvfb, with the real
// VembroIMWeb beside the test: a link the browser refuses leaves the record as it is, and a
// render process that dies, during the page's load or after it, costs the page nothing it
// showed.
class TestCefEngineFavoritePages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void refusedLinkKeepsTheRecord_data();
    void refusedLinkKeepsTheRecord();
    void chatRecordSurvivesARenderDeath_data();
    void chatRecordSurvivesARenderDeath();
    void momentsSurvivesARenderDeath_data();
    void momentsSurvivesARenderDeath();
    void recordComesBackAfterEveryNavigation();

private:
    void renderDeathRows();

    std::unique_ptr<ConvertFixture> m_fx;
    QTemporaryDir m_files;
    // Keeps the runtime and VembroIMWeb up from the first row to the last.
    std::unique_ptr<QCefChatView> m_keeper;
};

void TestCefEngineFavoritePages::initTestCase()
{
    // The user's presses reach the page late on a starved machine.
    CefRuntime::setUserPressSpanForTesting(TestWait::bound(1000));
    QCefQuery::registerType();
    m_fx = std::make_unique<ConvertFixture>();
    m_fx->settings.m_bAirBubbleMode = true;
    QVERIFY(m_files.isValid());
    FavoriteChatMsgDialog::setLoadTimeLimit(120000);
    FavoriteDynamicDialog::setLoadTimeLimit(120000);
    m_keeper = std::make_unique<QCefChatView>();
    m_keeper->loadUrl(false, QStringLiteral("about:blank"));
    QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady(), 120000);
}

void TestCefEngineFavoritePages::cleanupTestCase()
{
    FavoriteDynamicManager::instance()->setTargetPage(nullptr);
    m_keeper.reset();
    m_fx.reset();
    CefShutdown();
}

void TestCefEngineFavoritePages::refusedLinkKeepsTheRecord_data()
{
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<QStringList>("toDesktop");
    QTest::newRow("mailto") << "mailto:a@mail.test" << true << QStringList{"mailto:a@mail.test"};
    QTest::newRow("tel") << "tel:+8613800000000" << true << QStringList{};
    QTest::newRow("qcef") << "qcef://res/open?id=7" << true << QStringList{};
    QTest::newRow("unknown scheme") << "vembro-unknown:open" << true << QStringList{};
    QTest::newRow("file link") << "@file" << false << QStringList{};
}

// A click on a link the browser does not load keeps the record's page and its message:
// the browser reports no load at all, neither started nor failed.
void TestCefEngineFavoritePages::refusedLinkKeepsTheRecord()
{
    QFETCH(QString, link);
    QFETCH(bool, reported);
    QFETCH(QStringList, toDesktop);
    if (link == QLatin1String("@file")) {
        const QString path = m_files.filePath(QStringLiteral("saved.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("saved");
        file.close();
        link = QUrl::fromLocalFile(path).toString();
    }
    const QString text = QStringLiteral("record kept %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    DesktopRecorder desktop;
    auto dialog = recordDialog(textMessage(text, link));
    auto* view = dialog->findChild<QCefChatView*>(QStringLiteral("webEngineView"));
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), 120000);
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));

    // The page answers through its bridge: its messages, and where its link is, in device pixels.
    QSignalSpy selected(view, &QCefChatView::signal_selectImage);
    const QString probe = QStringLiteral(
        "(function () { var m = document.querySelectorAll('.message'), a = document.getElementById('go');"
        " var r = a ? a.getBoundingClientRect() : null, z = window.devicePixelRatio;"
        " messageObject.slot_selectImage(JSON.stringify({count: m.length,"
        "  text: m.length ? m[0].querySelector('.probe-text').textContent : '',"
        "  x: r ? (r.left + r.width / 2) * z : 0, y: r ? (r.top + r.height / 2) * z : 0})); })();");
    QJsonObject state;
    auto pageState = [&]() {
        selected.clear();
        view->runJsProc(probe);
        state = selected.wait(30000) ? QJsonDocument::fromJson(selected.first().value(0).toString().toUtf8()).object()
                                     : QJsonObject();
        return state.value(QLatin1String("count")).toInt();
    };
    QTRY_COMPARE_WITH_TIMEOUT(pageState(), 1, 60000);
    QCOMPARE(state.value(QLatin1String("text")).toString(), text);

    QWebEngineView* engine = engineViewOf(chatPagePath(*m_fx));
    QVERIFY(engine && engine->focusProxy());
    const qreal ratio = engine->devicePixelRatioF();
    const QPoint target(qRound(state.value(QLatin1String("x")).toDouble() / ratio),
                        qRound(state.value(QLatin1String("y")).toDouble() / ratio));
    QSignalSpy started(view, &QCefChatView::loadStart);
    QSignalSpy finished(view, &QCefChatView::loadFinished);
    QSignalSpy clicked(view, &QCefView::linkClicked);
    QTest::mouseClick(engine->focusProxy(), Qt::LeftButton, {}, target);
    if (reported) {
        QTRY_COMPARE_WITH_TIMEOUT(clicked.count(), 1, 30000);
        QCOMPARE(clicked.first().first().toUrl(), QUrl(link));
    }
    // Whatever the engine makes of the refused navigation has had time to arrive.
    QTest::qWait(2000);
    QCOMPARE(clicked.count(), reported ? 1 : 0);
    QCOMPARE(started.count(), 0);
    QCOMPARE(finished.count(), 0);
    QVERIFY(dialog->isPageLoaded());
    QCOMPARE(pageState(), 1);
    QCOMPARE(state.value(QLatin1String("text")).toString(), text);
    QCOMPARE(desktop.opened, toDesktop);
}

void TestCefEngineFavoritePages::renderDeathRows()
{
    QTest::addColumn<bool>("duringLoad");
    QTest::addColumn<bool>("webProcess");
    QTest::newRow("renderer killed during the load") << true << false;
    QTest::newRow("renderer killed after the load") << false << false;
    QTest::newRow("VembroIMWeb killed during the load") << true << true;
    QTest::newRow("VembroIMWeb killed after the load") << false << true;
}

void TestCefEngineFavoritePages::chatRecordSurvivesARenderDeath_data()
{
    renderDeathRows();
}

// The record shown before a render process died is shown again once the page is back, once;
// and what is shown after the death reaches the page too.
void TestCefEngineFavoritePages::chatRecordSurvivesARenderDeath()
{
    QFETCH(bool, duringLoad);
    QFETCH(bool, webProcess);
    const QString text = QStringLiteral("record %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady(), 60000);
    const QSet<QWebEngineView*> before = engineViews();
    auto dialog = std::make_unique<FavoriteChatMsgDialog>();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->resize(420, 360);
    auto* view = dialog->findChild<QCefChatView*>(QStringLiteral("webEngineView"));
    QVERIFY(view);
    QSignalSpy ended(view, &QCefView::renderProcessTerminated);
    dialog->clearWeb();
    dialog->showTextMessage(textMessage(text, QStringLiteral("https://www.example.com/")));
    dialog->show();
    if (!duringLoad)
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), 120000);
    QVERIFY(killRenderProcess(webProcess, duringLoad, before, chatPagePath(*m_fx)));
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1, 60000);

    auto shown = [view]() { return shownRecords(view); };
    QTRY_COMPARE_WITH_TIMEOUT(shown(), text, 120000);
    // Shown after the death: it joins the record.
    const QString later = QStringLiteral("later %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    dialog->showTextMessage(textMessage(later, QStringLiteral("https://www.example.com/")));
    QTRY_COMPARE_WITH_TIMEOUT(shown(), text + QLatin1Char('|') + later, 60000);
    QVERIFY(dialog->isPageLoaded());
    // It came back as the program's own page, in the origin of the runtime's scheme.
    QWebEngineView* engine = engineViewOf(chatPagePath(*m_fx));
    QVERIFY(engine);
    QCOMPARE(engine->page()->url().scheme(), QLatin1String(CefLocalPages::kScheme));
}

void TestCefEngineFavoritePages::momentsSurvivesARenderDeath_data()
{
    renderDeathRows();
}

// The moments card shown before a render process died is there again once the page is back.
void TestCefEngineFavoritePages::momentsSurvivesARenderDeath()
{
    QFETCH(bool, duringLoad);
    QFETCH(bool, webProcess);
    static int serial = 0;
    const QString statusId = QStringLiteral("%1").arg(500 + ++serial);
    QTRY_VERIFY_WITH_TIMEOUT(CefRenderProcess::isReady(), 60000);
    const QSet<QWebEngineView*> before = engineViews();
    auto dialog = std::make_unique<FavoriteDynamicDialog>();
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->resize(520, 420);
    DynamicResponseData post;
    post.statusId = statusId;
    post.uid = QStringLiteral("bob");
    post.nick = QStringLiteral("Bob");
    post.content = QStringLiteral("moments %1").arg(QString::fromLatin1(QTest::currentDataTag()));
    post.create = QString::number(QDateTime::currentMSecsSinceEpoch() - 3600 * 1000);
    FavoriteDynamicManager::instance()->setTargetPage(dialog.get());
    auto* view = dialog->findChild<QFavorDynamicCefView*>(QStringLiteral("webEngineView"));
    QVERIFY(view);
    QSignalSpy ended(view, &QCefView::renderProcessTerminated);
    FavoriteDynamicManager::instance()->showFavoriteDynamic(post);
    dialog->show();
    if (!duringLoad)
        QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoadOk(), 120000);
    QVERIFY(killRenderProcess(webProcess, duringLoad, before, momentsPagePath(*m_fx)));
    QTRY_VERIFY_WITH_TIMEOUT(ended.count() >= 1, 60000);

    QSignalSpy reported(view, &QFavorDynamicCefView::signal_showShareTopic);
    const QString probe = QStringLiteral("messageObject.slot_showShareTopic(String("
                                         "document.querySelectorAll('#dynamic_%1').length));")
                              .arg(statusId);
    auto cards = [&]() {
        reported.clear();
        view->runJsProc(probe);
        return reported.wait(10000) ? reported.first().value(0).toString() : QStringLiteral("<no answer>");
    };
    QTRY_COMPARE_WITH_TIMEOUT(cards(), QStringLiteral("1"), 120000);
    QVERIFY(dialog->isPageLoadOk());
    QWebEngineView* engine = engineViewOf(momentsPagePath(*m_fx));
    QVERIFY(engine);
    QCOMPARE(engine->page()->url().scheme(), QLatin1String(CefLocalPages::kScheme));
    FavoriteDynamicManager::instance()->setTargetPage(nullptr);
}

// The page navigates elsewhere, again and again within a minute: each time the record's
// page comes back with the record, and it never stays blank.
void TestCefEngineFavoritePages::recordComesBackAfterEveryNavigation()
{
    const QString text = QStringLiteral("record left and back");
    auto dialog = recordDialog(textMessage(text, QStringLiteral("https://www.example.com/")));
    auto* view = dialog->findChild<QCefChatView*>(QStringLiteral("webEngineView"));
    QVERIFY(view);
    QTRY_VERIFY_WITH_TIMEOUT(dialog->isPageLoaded(), 120000);
    // A document of the page's own folder, other than the page.
    const QString other = QFileInfo(chatPagePath(*m_fx)).absolutePath() + QStringLiteral("/other.html");
    QFile file(other);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("<html><body>elsewhere</body></html>");
    file.close();
    const auto removeOther = qScopeGuard([&] { QFile::remove(other); });

    auto shown = [view]() { return shownRecords(view); };
    QSignalSpy finished(view, &QCefChatView::loadFinished);
    for (int away = 1; away <= 5; ++away) {
        const int before = finished.count();
        view->runJsProc(QStringLiteral("location.href = 'other.html';"));
        // The other document loads, then the page again.
        QTRY_VERIFY_WITH_TIMEOUT(finished.count() >= before + 2 && dialog->isPageLoaded(), 60000);
        QVERIFY2(shown() == text, qPrintable(QStringLiteral("left %1 times: %2").arg(away).arg(shown())));
    }
}

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineFavoritePages test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefenginefavoritepages.moc"
