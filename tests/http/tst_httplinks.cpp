/*
 * Runs three clients of the group's services against a loopback service double and compares what
 * they report with what went over the wire. A test first sets the answer for a path, then starts
 * one request object, waits in m_double.awaitEnd until a signal has been recorded, and last checks
 * the signals and the requests received. The login path is served from a shared reply that tests
 * rewrite under a mutex, and a second, plain http server plays a host outside the service. The
 * set-up must start the double before anything else, because the overrides, the foreign redirect
 * and the expected links are built from its port.
 */
#include "CompressedAnswers.h"
#include "HeldGate.h"
#include "ServiceDouble.h"

#include "constants/OutsideBounds.h"
#include "http/CAnswerBuffer.h"
#include "http/CAnswerReader.h"
#include "http/CHttpGetThirdPartyRealLink.h"
#include "http/CHttpQueryCloudUser.h"
#include "http/HttpShareFile.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

// Paths on the double. The two share paths reach HttpShareFile through the overrides written in
// initTestCase, so a changed path has to flow through there as well.
const QString LOGIN = QStringLiteral("/ids/login");
const QString PAN_USER = QStringLiteral("/center/cloud/getPanUser.do");
const QString SHARE_LIST = QStringLiteral("/share/list.do");
const QString SHARE_UP = QStringLiteral("/share/up.do");

using Headers = LoopbackServer::Headers;

} // namespace

// The link resolver, the group shared files and the cloud-disk user query against the
// service double; the identity service shares the double's https origin.
class TestHttpLinks : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Speaks plain http on an origin of its own, so a link to it differs from an identity link
    // even when the path is the same.
    LoopbackServer m_foreign{LoopbackServer::Http};
    // Held wherever a test writes m_loginReply and where the login route copies it, so that a
    // half-built reply is not served.
    QMutex m_mutex;
    LoopbackReply m_loginReply;

    // flood: "bomb" for a gzip bomb as the body, "drip" for a body that drips past the
    // time-out.
    void setLoginReply(int status, const QByteArray& location, bool hold = false, const QString& flood = {})
    {
        // Used only as the raw material of the two floods; a reply without a flood keeps the
        // default body.
        const QByteArray page = "<html>moved</html>";
        QMutexLocker lock(&m_mutex);
        // Starting from a fresh reply keeps the headers, body and piece delay of an earlier row
        // out of this one.
        m_loginReply = LoopbackReply();
        m_loginReply.status = status;
        m_loginReply.hold = hold;
        // An empty location gives no Location header at all rather than an empty one; the rows
        // without a redirect rely on that.
        if (!location.isEmpty())
            m_loginReply.headers = {{"Location", location}};
        if (flood.isEmpty())
            return;
        // Not a type the server compresses itself.
        m_loginReply.contentType = "application/octet-stream";
        // The page is sent in pieces with a pause between them, so data keeps arriving while the
        // whole answer stays incomplete past the time-out.
        if (flood == QLatin1String("drip")) {
            m_loginReply.body = dripBody(page);
            m_loginReply.pieceDelayMs = kDripPauseMs;
            return;
        }
        // Built once and reused, which is sound because page is the same constant on each call.
        static const QByteArray bomb = gzipBomb(page);
        m_loginReply.body = bomb;
        // Appended, not assigned: the Location header set above must survive, so that the reply is
        // a valid redirect and a bomb at the same time.
        m_loginReply.headers << qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip"));
    }

    QByteArray serviceUrl(const QString& path) { return m_double.service().url(path).toEncoded(); }

public:
    // The login route reads the reply and the mutex, declared after the double.
    ~TestHttpLinks() override { m_double.service().stop(); }

private slots:
    // The port is known only once the double runs, so the start comes first and the addresses are
    // written after it.
    void initTestCase()
    {
        QVERIFY(m_double.start());
        const QByteArray origin = "127.0.0.1:" + QByteArray::number(m_double.service().port());
        // The list and upload addresses come from serviceUrl and are https. The delete address is
        // spelled out with http on the same port, which is what the row "delete over http" depends
        // on.
        QVERIFY(ServiceDouble::extendOverrides("passport=" + origin + "\n",
                                "[sharefiledown]\ntheurl=" + serviceUrl(SHARE_LIST) + "\n"
                                "[sharefileup]\ntheurl=" + serviceUrl(SHARE_UP) + "\n"
                                "[sharefiledele]\ntheurl=http://" + origin + "/share/delete.do\n"));
        // The reply is copied per request, so a test changes the answer by writing m_loginReply
        // and need not register the route again.
        m_double.service().route("GET", LOGIN, [this](const LoopbackRequest&, LoopbackReply& reply) {
            QMutexLocker lock(&m_mutex);
            reply = m_loginReply;
        });
        // Whatever path is asked for, the foreign server points back to /app on the service, a
        // target the resolver accepts.
        m_foreign.setFallback(LoopbackServer::redirect(302, serviceUrl(QStringLiteral("/app"))));
        QVERIFY(m_foreign.start());
        CPassportLoginServer* passport = m_double.context().getPassportLoginServer();
        // These two values return in the cookie header that resolveIdentityLink expects; change
        // them in both places.
        passport->setTGC(QStringLiteral("tgc-1"));
        passport->setIdsR(QStringLiteral("rem-1"));
    }

    void cleanupTestCase()
    {
        m_foreign.stop();
        m_double.stop();
    }

    // The tests count requests on both servers, so what an earlier test or data row sent must be
    // gone.
    void init()
    {
        m_double.reset();
        m_foreign.clearRequests();
    }

    // Runs after each test function and data row, so a failed finish is charged to the row that
    // caused it.
    void cleanup() { QVERIFY(m_double.finish()); }

    // Only a redirect to an https host of the service is handed out; 4xx and 5xx, silence
    // and an expired login leave the link as it was.
    void resolveIdentityLink_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("location");
        QTest::addColumn<bool>("hold");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("link");     // "old" for the requested link
        QTest::addColumn<QString>("flood");    // as setLoginReply takes it
        // Carries the double's port, and the same text is the expected link, so a changed query or
        // port in the result shows up.
        const QByteArray app = serviceUrl(QStringLiteral("/app")) + "?ticket=ST-1";
        QTest::newRow("redirect") << 302 << app << false << true << QString::fromLatin1(app) << "";
        // The bare path is resolved against the login address: /app?ticket=ST-1 becomes the full
        // https link held in app.
        QTest::newRow("relative redirect") << 302 << QByteArray("/app?ticket=ST-1") << false << true
                                           << QString::fromLatin1(app) << "";
        QTest::newRow("redirect to foreign host") << 302 << QByteArray("https://elsewhere.invalid/x") << false
                                                  << false << "old" << "";
        // The host is the service's own, so the refusal here does not come from a foreign name.
        QTest::newRow("redirect to plain http") << 302 << QByteArray("http://127.0.0.1/x") << false << false
                                                << "old" << "";
        // The one row where success and an unchanged link go together: no redirect means that the
        // requested link is already the real one.
        QTest::newRow("200 without location") << 200 << QByteArray() << false << true << "old" << "";
        QTest::newRow("404") << 404 << QByteArray() << false << false << "old" << "";
        QTest::newRow("500") << 500 << QByteArray() << false << false << "old" << "";
        QTest::newRow("expired login") << 480 << QByteArray() << false << false << "old" << "";
        // The status 200 does not matter here, since hold keeps the answer back and the time-out
        // ends the request.
        QTest::newRow("no answer") << 200 << QByteArray() << true << false << "old" << "";
        // The target is the one the first row accepts; what fails the request is the body,
        // although the link stands in the headers.
        QTest::newRow("redirect with a gzip bomb") << 302 << app << false << false << "old" << "bomb";
        QTest::newRow("redirect dripping past the time-out") << 302 << app << false << false << "old" << "drip";
    }

    void resolveIdentityLink()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, location);
        QFETCH(bool, hold);
        QFETCH(bool, success);
        QFETCH(QString, link);
        QFETCH(QString, flood);
        // Must come before the request, as the route serves whatever the shared reply holds at
        // that moment.
        setLoginReply(status, location, hold, flood);
        const QString oldUrl = QString::fromLatin1(serviceUrl(LOGIN) + "?service=mail");
        if (link == QLatin1String("old"))
            link = oldUrl;

        // The finish signal has two overloads, recorded apart: the one with two arguments is
        // expected for any outcome, the one with three only on success. The lambdas refer to these
        // locals and have no context object, so they must not run after this function returns.
        QList<QPair<bool, QString>> twoArgs;
        QList<bool> flags;
        auto* resolver = new CHttpGetThirdPartyRealLink;
        // Short only where silence is the case; a loaded machine may be slow to answer.
        resolver->setTimeout(hold || flood == QLatin1String("drip") ? kHeldAnswerTimeoutMs : 10000);
        connect(resolver, qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
                [&twoArgs](bool ok, QString real) { twoArgs << qMakePair(ok, real); });
        connect(resolver,
                qOverload<bool, QString, bool>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
                [&flags](bool, QString, bool inner) { flags << inner; });
        // Both baselines are taken just before the request, so that the differences measured below
        // belong to this answer.
        const PeakMemory memory;
        const CAnswerBuffer::InflateCounts inflated = CAnswerBuffer::inflateCounts();
        resolver->getThirdPartyRealLink(oldUrl, true);
        QVERIFY(m_double.awaitEnd(resolver, [&twoArgs] { return !twoArgs.isEmpty(); }));
        // Checked on all rows, but it tells most for the gzip bomb: a small transfer must not turn
        // into a large allocation.
        QVERIFY2(memory.growth() < kBoundedAnswerPeak, qPrintable(QString::number(memory.growth())));
        // The counters are static and carry over from earlier rows, so the comparison is with the
        // snapshot; an equal value means that nothing was inflated on the GUI thread.
        QCOMPARE(CAnswerBuffer::inflateCounts().onGuiThread, inflated.onGuiThread);

        QCOMPARE(twoArgs.size(), 1);
        QCOMPARE(twoArgs.first().first, success);
        QCOMPARE(twoArgs.first().second, link);
        // The recorded flag is the true passed to getThirdPartyRealLink; after a failure the list
        // must stay empty.
        QCOMPARE(flags, success ? QList<bool>{true} : QList<bool>{});
        const LoopbackRequest request = m_double.onlyRequest();
        // The order is part of the check: the login cookie first, then the remember cookie. It is
        // compared on failing rows too, as the cookies go out before the outcome is known.
        const QByteArray expected = CommonFun::getTgcCookieName().toLatin1() + "=tgc-1; "
                                    + CommonFun::getRememberCookieName().toUtf8() + "=rem-1";
        QCOMPARE(request.header("cookie"), expected);
    }

    // The resolver may go while its answer is on the gate's threads: nothing reaches it after,
    // and the reply goes with it.
    void goneWhileItsAnswerIsRead()
    {
        setLoginReply(302, serviceUrl(QStringLiteral("/app")));
        {
            // Past the size an answer is read in place at: it goes to the gate.
            QMutexLocker lock(&m_mutex);
            // setLoginReply takes the same non-recursive mutex, so the body is filled in under a
            // second lock after it has returned. The braces free that lock before the request, or
            // the login route would block on it.
            m_loginReply.body = QByteArray(OutsideBounds::kSmallAnswerBytes, ' ');
        }
        // In place before the request starts, so that the answer cannot be read to its end before
        // the resolver is deleted.
        HeldGate gate;
        // The count is shared by all readers, so the checks below are relative to its value here.
        const int awaited = CAnswerReader::answersAwaited();
        // The pointer turns null when the resolver is deleted. The guard below then deletes null,
        // which does nothing, yet still cleans up when a failed check returns early.
        QPointer<CHttpGetThirdPartyRealLink> resolver = new CHttpGetThirdPartyRealLink;
        const auto leave = qScopeGuard([&resolver] { delete resolver.data(); });
        int reports = 0;
        connect(resolver, qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
                this, [&reports] { ++reports; });
        resolver->getThirdPartyRealLink(QString::fromLatin1(serviceUrl(LOGIN) + "?service=mail"), true);
        // Deleting before this point would only abort a request in flight; the case wanted is an
        // answer that has arrived and waits at the gate.
        QTRY_COMPARE_WITH_TIMEOUT(CAnswerReader::answersAwaited(), awaited + 1, TestWait::bound(3000));
        delete resolver.data();
        // The count must drop with the deletion itself, while the gate is still held, and not only
        // once the gate's threads move on.
        QCOMPARE(CAnswerReader::answersAwaited(), awaited);
        // Opened only after the deletion; the settling that follows gives a late report the chance
        // to appear before the count is checked.
        gate.release();
        ServiceDouble::settle(3);
        QCOMPARE(reports, 0);
    }

    void foreignLinkGetsNoTicket()
    {
        // Has the path of the login page and differs in its origin, so nothing but the origin can
        // keep the cookies back.
        const QString foreign = m_foreign.url(LOGIN).toString() + QStringLiteral("?service=x");
        QList<QPair<bool, QString>> results;
        auto* resolver = new CHttpGetThirdPartyRealLink;
        connect(resolver, qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish),
                [&results](bool ok, QString real) { results << qMakePair(ok, real); });
        resolver->getThirdPartyRealLink(foreign, false);
        QVERIFY(m_double.awaitEnd(resolver, [&results] { return !results.isEmpty(); }));

        // One request here and none at the service show that the redirect target is reported
        // without being fetched. The result is a success because the target, unlike the requested
        // link, lies on the service's https host.
        QCOMPARE(m_foreign.requestCount(), 1);
        QVERIFY(!m_foreign.requests().first().hasHeader("cookie"));
        QCOMPARE(results.first(), qMakePair(true, QString::fromLatin1(serviceUrl(QStringLiteral("/app")))));
        QCOMPARE(m_double.service().requestCount(), 0);
    }

    // Builds on the port of the running double. The rows vary one part at a time: the scheme, then
    // the port, then a text that parses as a relative URL without a host.
    void identityHosts_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("identity");
        const QString origin = QStringLiteral("127.0.0.1:%1").arg(m_double.service().port());
        QTest::newRow("identity over https") << QStringLiteral("https://%1/ids/login").arg(origin) << true;
        QTest::newRow("identity over http") << QStringLiteral("http://%1/ids/login").arg(origin) << false;
        QTest::newRow("other port") << QStringLiteral("https://127.0.0.1:1/ids/login") << false;
        QTest::newRow("not a URL") << QStringLiteral("ids/login") << false;
    }

    void identityHosts()
    {
        QFETCH(QString, url);
        QFETCH(bool, identity);
        QCOMPARE(CHttpGetThirdPartyRealLink::isIdentityHost(QUrl(url)), identity);
    }

    // ---- group shared files ----

    void sharedFilePage()
    {
        // The second entry has an empty fileid and must be dropped, so one file is left.
        // pagecounts is a number and totalsize a text; both are read back as text.
        m_double.answerAt(SHARE_LIST, 200,
                          "{\"code\":0,\"pagecounts\":3,\"totalsize\":\"12\",\"data\":["
                          "{\"fileid\":\"f1\",\"filedownid\":\"d1\",\"size\":\"10\",\"sender\":\"u1\","
                          "\"nickname\":\"王\",\"createtime\":\"t1\",\"filename\":\"a b.txt\"},"
                          "{\"fileid\":\"\",\"filedownid\":\"d2\"}]}");
        // Raised by success and failure alike, so a failure ends the wait at once and then shows
        // in the checks on the list.
        int reports = 0;
        ShareFileList list;
        QString room;
        auto* request = new HttpShareFile;
        connect(request, &HttpShareFile::signal_mucpageFileInfoRecved, [&](QString jid, ShareFileList files) {
            ++reports; room = jid; list = files;
        });
        connect(request, &HttpShareFile::signal_downPagefileInfosFailed, [&reports] { ++reports; });
        request->getPageFileInfo(QStringLiteral("room@muc"), QStringLiteral("0"), QStringLiteral("20"));
        QVERIFY(m_double.awaitEnd(request, [&reports] { return reports > 0; }));

        QCOMPARE(reports, 1);
        QCOMPARE(room, QStringLiteral("room@muc"));
        QCOMPARE(list.keys(), QStringList{QStringLiteral("room@muc")});
        const QList<QMap<QString, QVariant>> files = list.value(room);
        QCOMPARE(files.size(), 1);
        const QMap<QString, QVariant> file = files.first();
        QCOMPARE(file.value(QStringLiteral("fileid")).toString(), QStringLiteral("f1"));
        // Some keys change on the way: size becomes filesize, nickname becomes nick and totalsize
        // becomes totalfile.
        QCOMPARE(file.value(QStringLiteral("filesize")).toString(), QStringLiteral("10"));
        QCOMPARE(file.value(QStringLiteral("nick")).toString(), QStringLiteral("王"));
        QCOMPARE(file.value(QStringLiteral("pagecounts")).toString(), QStringLiteral("3"));
        QCOMPARE(file.value(QStringLiteral("totalfile")).toString(), QStringLiteral("12"));
        // The entry's seven fields and the two values of the whole page, which are copied into the
        // file, make nine.
        QCOMPARE(file.size(), 9);
        // A page request uses the form of a search with an empty value; the @ of the room must be
        // sent as %40.
        QCOMPARE(m_double.onlyRequest().body, QByteArray("groupid=room%40muc&index=0&page=20&value="));
    }

    // Each operation reports success or its own failure once; an address that is not
    // https is never used.
    void sharedFileOperations_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("report");
        QTest::addColumn<QByteArray>("body");   // empty: nothing sent
        // The text 报告 & as UTF-8 bytes: three bytes for each character, then %20 for the space and
        // %26 for the ampersand. A bare ampersand would end the value there.
        const QByteArray search("groupid=r1&index=1&page=10&value=%E6%8A%A5%E5%91%8A%20%26");
        const QByteArray up("filedownid=d%207&filename=a%20%26%20b.txt&filesize=99&groupid=r1");
        // Nothing follows the colon because the answer has no data: code 0 is a success even with
        // an empty list.
        QTest::newRow("search") << "search" << 200 << QByteArray("{\"code\":0}") << "searched:" << search;
        // A missing code must not be read as 0, or an empty object would pass for a success.
        QTest::newRow("search without code") << "search" << 200 << QByteArray("{}") << "searchFailed" << search;
        QTest::newRow("search refused") << "search" << 200 << QByteArray("{\"code\":2}") << "searchFailed" << search;
        QTest::newRow("page not JSON") << "page" << 200 << QByteArray("<html>") << "pageFailed"
                                       << QByteArray("groupid=r1&index=1&page=10&value=");
        // The fileid comes as the number 77 and is reported as text. The download id keeps its
        // space in the report, while the form carries it as d%207.
        QTest::newRow("register") << "upload" << 200 << QByteArray("{\"code\":0,\"fileid\":77}")
                                  << "uploaded:r1,77,d 7" << up;
        QTest::newRow("register error") << "upload" << 500 << QByteArray() << "uploadFailed:r1,d 7" << up;
        // The status and answer are never served, as the http address from the overrides stops the
        // request before it is sent.
        QTest::newRow("delete over http") << "delete" << 200 << QByteArray("{\"code\":0}") << "deleteFailed:r1,f9"
                                          << QByteArray();
    }

    void sharedFileOperations()
    {
        QFETCH(QString, operation);
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, report);
        QFETCH(QByteArray, body);
        m_double.answerAt(operation == QLatin1String("upload") ? SHARE_UP : SHARE_LIST, status, answer);

        // All signals write into one list, so a second report or one of the wrong kind makes the
        // final comparison fail.
        QStringList reports;
        auto* request = new HttpShareFile;
        connect(request, &HttpShareFile::signal_searchFileInfoRecved, [&](QString, ShareFileList list) {
            reports << QStringLiteral("searched:") + list.keys().join(QLatin1Char(','));
        });
        connect(request, &HttpShareFile::signal_searchfileInfosFailed, [&] { reports << QStringLiteral("searchFailed"); });
        connect(request, &HttpShareFile::signal_downPagefileInfosFailed, [&] { reports << QStringLiteral("pageFailed"); });
        connect(request, &HttpShareFile::signal_mucShareFileUploadSuccess, [&](QString room, QString id, QString down) {
            reports << QStringLiteral("uploaded:%1,%2,%3").arg(room, id, down);
        });
        connect(request, &HttpShareFile::signal_mucShareFileUploadFailed, [&](QString room, QString down) {
            reports << QStringLiteral("uploadFailed:%1,%2").arg(room, down);
        });
        // Not expected by any row; connected so that a delete wrongly reported as done would be
        // seen.
        connect(request, &HttpShareFile::signal_deleteSuccess, [&](QString room, QString id) {
            reports << QStringLiteral("deleted:%1,%2").arg(room, id);
        });
        connect(request, &HttpShareFile::signal_deleteFailed, [&](QString room, QString id) {
            reports << QStringLiteral("deleteFailed:%1,%2").arg(room, id);
        });
        const QString r1 = QStringLiteral("r1");
        if (operation == QLatin1String("search"))
            request->searchFileInfo(r1, QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("报告 &"));
        else if (operation == QLatin1String("page"))
            request->getPageFileInfo(r1, QStringLiteral("1"), QStringLiteral("10"));
        else if (operation == QLatin1String("upload"))
            request->uploadShareFile(QStringLiteral("d 7"), QStringLiteral("a & b.txt"), r1, QStringLiteral("99"));
        else
            request->deleteShareFile(r1, QStringLiteral("f9"));
        QVERIFY(m_double.awaitEnd(request, [&reports] { return !reports.isEmpty(); }));

        QCOMPARE(reports, QStringList{report});
        // An empty body column stands for no request at all, and onlyRequest is asked only when
        // there was one.
        QCOMPARE(m_double.service().requestCount(), body.isEmpty() ? 0 : 1);
        if (!body.isEmpty())
            QCOMPARE(m_double.onlyRequest().body, body);
    }

    // ---- cloud-disk user ----

    void cloudUser_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("ids");   // imFolderId, rootId, userId
        QTest::addColumn<QStringList>("businessErrors");
        // The ids are listed as folder, root, user, not in the order of the JSON: rootId 123 is
        // the second entry.
        QTest::newRow("found") << 200 << QByteArray("{\"code\":0,\"data\":{\"rootId\":123,\"imFolderId\":456,\"userId\":789}}")
                               << QStringList{"456", "123", "789"} << QStringList{};
        // An id of 0 counts as no id and gives an empty text, just like the missing imFolderId.
        QTest::newRow("zero and missing ids") << 200 << QByteArray("{\"code\":0,\"data\":{\"rootId\":0,\"userId\":5}}")
                                              << QStringList{"", "", "5"} << QStringList{};
        // A non-zero code is reported as a business error, yet the ids in the answer are still
        // handed over.
        QTest::newRow("code with data") << 200 << QByteArray("{\"code\":9,\"data\":{\"rootId\":1}}")
                                        << QStringList{"", "1", ""} << QStringList{"pellow-pan-20001"};
        // An id given as text is not taken over; with code 0 this is no business error either.
        QTest::newRow("text ids") << 200 << QByteArray("{\"code\":0,\"data\":{\"rootId\":\"x\"}}")
                                  << QStringList{"", "", ""} << QStringList{};
        QTest::newRow("server error") << 500 << QByteArray("down") << QStringList{"", "", ""}
                                      << QStringList{"pellow-pan-20001"};
        // Status 0 makes the double stay silent. The query still has to finish with empty ids, but
        // without a business error.
        QTest::newRow("no answer") << 0 << QByteArray() << QStringList{"", "", ""} << QStringList{};
    }

    void cloudUser()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, ids);
        QFETCH(QStringList, businessErrors);
        m_double.answerAt(PAN_USER, status, answer);

        QList<CloudUserInfo> results;
        auto* query = new CHttpQueryCloudUser;
        // The default is checked before the next line replaces it with a time-out suited to the
        // row.
        QCOMPARE(query->timeout(), CHttpQueryCloudUser::WAIT_MS);
        query->setTimeout(status == 0 ? kHeldAnswerTimeoutMs : 10000);
        connect(query, &CHttpQueryCloudUser::signal_queryCloudUserFinished,
                [&results](const CloudUserInfo& info) { results << info; });
        query->queryCloudUser();
        QVERIFY(m_double.awaitEnd(query, [&results] { return !results.isEmpty(); }));

        QCOMPARE(results.size(), 1);
        const CloudUserInfo info = results.first();
        // These two stay empty on all rows, whatever the answer holds.
        QCOMPARE(QStringList({info.extra1, info.extra2}), QStringList({"", ""}));
        QCOMPARE(QStringList({info.imFolderId, info.rootId, info.userId}), ids);
        QCOMPARE(m_double.businessErrorCodes(), businessErrors);
        QCOMPARE(m_double.onlyRequest().method, QByteArray("GET"));
    }
};

// Runs on a QCoreApplication, so no display is needed. The moc include below is required because
// the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestHttpLinks)
#include "tst_httplinks.moc"
