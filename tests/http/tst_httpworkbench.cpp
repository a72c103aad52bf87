/*
 * Drives each workbench request of CHttpApplicationOperationNew against a local service double and
 * checks the bytes sent and the signals that come back. A test first tells the double what to
 * answer at a path, then hands run() a lambda that starts one request, and finally reads the
 * SignalLog that run() returns. One table of operations feeds the broad test, which crosses every
 * entry with seven outcomes; the narrower tests pin request bodies and the parsing of single
 * answers. The double is shared by all tests, so it is reset before each row and has to finish
 * cleanly after it.
 */
#include "ServiceDouble.h"

#include "constants/MetaTypeRegister.h"
#include "http/CHttpApplicationOperationNew.h"

#include <QMetaMethod>
#include <QSignalSpy>

#include <functional>
#include <memory>

namespace {

// Ends in a slash, so a path is this prefix plus the bare action name. Operations under
// /mdmobile-admin/flows/ or /center/ lie outside it and spell their path in full.
const QString ADMIN = QStringLiteral("/mdmobile-admin/workbench/");

using Request = CHttpApplicationOperationNew;
using Start = std::function<void(Request*)>;

// One operation of the request object: where it goes, how to start it, what it answers.
struct Operation
{
    // Has to equal the path the request really goes to, since the answer is registered under it
    // and is found by that path alone.
    QString path;
    // Calls exactly one operation with fixed arguments. The request object is handed in by run(),
    // so nothing is captured and the table can be static.
    Start start;
    QByteArray success;          // an answer the operation takes as a success
    QByteArray refusal;          // a service refusal
    // Bare signal name without its parameter list, because SignalLog files emissions under
    // QMetaMethod::name(). In many entries both names are the same signal, and then its first
    // argument tells success from failure.
    QByteArray successSignal;
    QByteArray failureSignal;
};

// Built on the first call and shared afterwards. QMap orders its keys, so test rows run
// alphabetically by operation and not in the order written here.
const QMap<QString, Operation>& operations()
{
    // The answers differ on purpose and should not be made uniform. Codes come as text or as
    // number, and the same code can mean opposite things: "4" is a success for
    // getMyCommonApplication and getRecommendedAppList, but a refusal for addApp and
    // listAppsInCenterRequest. An empty object, or one without a code, is a refusal too, as
    // removePopularApp and searchRequest show.
    static const QMap<QString, Operation> table = {
        {"getAppTaskList", {ADMIN + "getTaskAppList.do", [](Request* r) { r->getAppTaskList(); },
                            "{\"code\":\"0\",\"result\":[]}", "{\"code\":\"-1\"}",
                            "signal_getAppTaskListFinish", "signal_getAppTaskListFinish"}},
        {"getEventInfo", {ADMIN + "getEventInfo.do", [](Request* r) { r->getEventInfo(); },
                          "{\"code\":\"0\",\"result\":{\"groupId\":\"g1\",\"name\":\"Events\"}}", "{\"code\":\"2\"}",
                          "signal_getEventinfoFinish", "signal_getEventinfoFinish"}},
        {"getRoleList", {ADMIN + "getRoleList.do", [](Request* r) { r->getRoleList(); },
                         "{\"code\":\"0\",\"result\":[{\"rid\":\"r1\",\"rname\":\"Staff\"}]}", "{\"code\":\"500\"}",
                         "signal_getRoleListFinish", "signal_getRoleListFinish"}},
        {"getWorkBenchAgencyInfo",
         {"/mdmobile-admin/flows/getWorkBenchAgencyInfo.do", [](Request* r) { r->getWorkBenchAgencyInfo(0, 20); },
          "{\"code\":0,\"data\":{\"dataList\":[]}}", "{\"code\":\"9\"}",
          "signal_getWorkBenchAgencyInfo", "signal_getWorkBenchAgencyInfo"}},
        {"submitApproveProcess",
         {"/mdmobile-admin/flows/submitApproveProcess.do",
          [](Request* r) { r->submitApproveProcess("p1", "ok", "1"); },
          "{\"data\":{\"retCode\":\"1\",\"retMsg\":\"done\"}}", "{\"data\":{\"retCode\":\"2\",\"retMsg\":\"no\"}}",
          "signal_submitApproveProcess", "signal_submitApproveProcess"}},
        {"addApp", {ADMIN + "addApp.do", [](Request* r) { r->addApp("r1", "a1", 3); }, "{\"code\":\"0\"}",
                    "{\"code\":\"4\",\"desc\":\"full\"}", "signal_addAppFinish", "signal_addAppFinish"}},
        {"addPopularApp", {ADMIN + "addPopularApp.do",
                           [](Request* r) { r->addPopularApp("r1", "a1", CApplicationDataNew(), 3); },
                           "{\"code\":0}", "{\"code\":\"1\"}", "signal_addPopularAppFinish",
                           "signal_addPopularAppFinish"}},
        {"removeApp", {ADMIN + "removeApp.do", [](Request* r) { r->removeApp("r1", "a1", 3); }, "{\"code\":\"0\"}",
                       "{\"code\":\"1\"}", "signal_removeAppFinish", "signal_removeAppFinish"}},
        {"removePopularApp", {ADMIN + "removePopularApp.do", [](Request* r) { r->removePopularApp("r1", "a1", 3); },
                              "{\"code\":\"0\"}", "{}", "signal_removePopularAppFinish",
                              "signal_removePopularAppFinish"}},
        {"savePopularAppList", {ADMIN + "savePopularAppList.do",
                                [](Request* r) { r->savePopularAppList("r1", "a1,a2"); }, "{\"code\":\"0\"}",
                                "{\"code\":\"3\"}", "signal_savePopularAppListFinish",
                                "signal_savePopularAppListFinish"}},
        {"getMyCommonApplication", {ADMIN + "myAppsByGroup.do", [](Request* r) { r->getMyCommonApplication("r1", "1"); },
                                    "{\"code\":\"4\",\"version\":7,\"result\":[]}", "{\"code\":\"5\"}",
                                    "signal_getMyCommonApplicationFinish", "signal_getMyApplicationFail"}},
        {"getPopularAppList", {ADMIN + "getPopularAppList.do", [](Request* r) { r->getPopularAppList("r1", "1"); },
                               "{\"code\":\"0\",\"result\":[]}", "{\"code\":\"5\"}",
                               "signal_getPopularAppListFinish", "signal_getPopularAppListFinish"}},
        {"listAppCenterTree", {ADMIN + "listAppCenterTree.do", [](Request* r) { r->listAppCenterTree("r1", "1"); },
                               "{\"code\":\"0\",\"result\":[]}", "{\"code\":\"7\",\"version\":\"9\"}",
                               "signal_listAppCenterTreeFinish", "signal_listAppCenterTreeFail"}},
        {"listAppsInCenterRequest", {ADMIN + "listAppsInCenter.do", [](Request* r) { r->listAppsInCenterRequest("r1"); },
                                     "{\"code\":\"0\",\"result\":[]}", "{\"code\":\"4\"}",
                                     "signal_listAppsInCenterFinish", "signal_listAppsInCenterFinish"}},
        {"listGroupApplication", {ADMIN + "expandGroup.do", [](Request* r) { r->listGroupApplication("r1", "g1", 4); },
                                  "{\"code\":\"0\",\"result\":{\"type\":\"1\",\"id\":\"g1\",\"child\":[]}}",
                                  "{\"code\":\"1\"}", "signal_listGroupApplicationFinish",
                                  "signal_listGroupApplicationFinish"}},
        {"listGroupTreeApplication", {"/center/workbench/listGroupTree.do",
                                      [](Request* r) { r->listGroupTreeApplication("g1"); },
                                      "{\"code\":\"5\",\"result\":[]}", "{\"code\":2}",
                                      "signal_listGroupTreeApplicationFinish", "signal_listGroupTreeApplicationFinish"}},
        {"getRecommendedAppList", {ADMIN + "getRecommendedAppList.do",
                                   [](Request* r) { r->getRecommendedAppList("r1", "1"); },
                                   "{\"code\":\"4\",\"result\":[]}", "{\"code\":\"3\"}",
                                   "signal_getRecommendedApplicationFinish", "signal_getRecommendedApplicationFinish"}},
        {"searchRequest", {ADMIN + "searchAppByName.do", [](Request* r) { r->searchRequest("r1", "mail"); },
                           "{\"code\":0,\"result\":[]}", "{\"result\":[]}", "signal_applicationSearchFinish",
                           "signal_applicationSearchFinish"}},
        {"getApplicationInfo", {ADMIN + "getAppInfo.do", [](Request* r) { r->getApplicationInfo("r1", "a1"); },
                                "{\"code\":\"0\",\"result\":{\"appCode\":\"a1\"}}", "{\"code\":\"12\"}",
                                "signal_getNewApplicationInfo", "signal_getNewApplicationInfo"}},
        {"checkWorkBenchStatus", {"/center/workbench/checkWorkBenchStatus.do",
                                  [](Request* r) { r->checkWorkBenchStatus("3"); },
                                  "{\"code\":0,\"needUpdate\":true}", "{\"code\":1,\"needUpdate\":true}",
                                  "signal_applicationStatusFinish", "signal_applicationStatusFinish"}},
    };
    // Handed out by reference, which stays valid for the whole run because the table is static.
    return table;
}

// A signal argument of a record type known to the type system by name only.
template <typename T>
T record(const QVariant& value)
{
    // An argument position that was not emitted arrives as an invalid QVariant, since callers read
    // with args.value(i). It becomes a default record, so the test goes on to its comparisons
    // instead of reading through a null pointer.
    if (!value.isValid() || !value.constData())
        return T();
    // The cast is unchecked: T must be exactly the type the signal declares, or the memory is read
    // as something else. The record is copied out, so it outlives the argument list.
    return *static_cast<const T*>(value.constData());
}

// Every signal the object emits, by name, with its arguments.
class SignalLog
{
public:
    // Must be built before the request is started, because a spy records only what is emitted
    // after it connects.
    explicit SignalLog(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        // Starting at methodOffset() keeps to the methods the object's own class declares.
        // Inherited signals such as QObject::destroyed are left out; counting that one would add
        // an emission to each run, as the request object is destroyed at its end.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal)
                continue;
            // Each spy sits behind a unique_ptr because QSignalSpy is a QObject and cannot be
            // copied or moved when the vector grows.
            m_spies.emplace_back(method.name(), std::make_unique<QSignalSpy>(object, method));
        }
        // Added by hand because the loop skips inherited signals. If the request's own class
        // declared it as well, there would be two spies for it and one expired login would count
        // as two reports.
        m_spies.emplace_back("signal_UserOverdue", std::make_unique<QSignalSpy>(object, SIGNAL(signal_UserOverdue())));
    }

    // Sums over all watched signals, so a value of 1 proves both that one report came and that no
    // other signal came with it.
    int total() const
    {
        int n = 0;
        for (const auto& spy : m_spies)
            n += spy.second->count();
        return n;
    }

    // Names of the signals emitted, once per emission.
    QList<QByteArray> names() const
    {
        // The order follows the spies, not the time of emission. With emissions of two different
        // signals, first() says nothing about which came earlier, so it is meaningful only after
        // total() has been checked to be 1.
        QList<QByteArray> result;
        for (const auto& spy : m_spies)
            for (int i = 0; i < spy.second->count(); ++i)
                result << spy.first;
        return result;
    }

    // Gives the arguments of the first emission only. A signal that was not emitted yields an
    // empty list, from which args.value(0).toBool() reads false and toString() reads empty.
    QList<QVariant> arguments(const QByteArray& name) const
    {
        for (const auto& spy : m_spies)
            if (spy.first == name && !spy.second->isEmpty())
                return spy.second->first();
        return {};
    }

private:
    // The spies keep what they recorded after the sender is gone, which is why run() can return
    // the log once the request has been destroyed.
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> m_spies;
};

} // namespace

// The workbench app-centre requests against a service double (https on 127.0.0.1).
class TestHttpWorkbench : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Has to stay below m_double: members are initialised in the order of declaration, and this
    // reference is obtained by a call on that object.
    LoopbackServer& m_service = m_double.service();
    using Canned = ServiceDouble::Answer;

    void answerAt(const QString& path, int status, const QByteArray& body)
    {
        m_double.answerAt(path, status, body);
    }

    // For an operation that sends more than once within one call, as the role list does, so that
    // each send can meet a different answer.
    void answersAt(const QString& path, const QList<Canned>& answers) { m_double.answersAt(path, answers); }
    QList<Json::Value> businessErrors() { return m_double.businessErrors(); }

    // Starts one call and waits for its report and the object's release.
    std::unique_ptr<SignalLog> run(const std::function<void(Request*)>& start, int timeoutMs = 15000)
    {
        // The object has no parent and is not deleted here; it is expected to release itself after
        // reporting. QPointer turns null at that moment, which makes the release observable.
        QPointer<Request> request = new Request;
        // Set before the start, so that the limit is in place when the request goes out.
        request->setTimeout(timeoutMs);
        // Created ahead of start(), so a signal emitted during the call itself is recorded as
        // well.
        auto log = std::make_unique<SignalLog>(request.data());
        start(request.data());
        // Qt's event loop runs while waiting, so replies and deferred deletion are handled here.
        // Waiting for the release and not just for a first signal makes the count final, as a
        // destroyed object cannot emit again. The limit of 20000 ms lies above the default request
        // time-out of 15000 ms, so a request that times out still has time to report. When the
        // wait runs out, the log is returned as it stands.
        if (!QTest::qWaitFor([&] { return log->total() > 0 && request.isNull(); }, 20000))
            return log;
        // Comes after the wait: letting a held answer go earlier could end a time-out row with an
        // answer instead of a time-out.
        m_service.releaseHeld();
        ServiceDouble::settle();
        return log;
    }

private slots:
    void initTestCase()
    {
        // Argument types have to be registered before any QSignalSpy is built, since a spy cannot
        // record arguments of a type it does not know.
        MetaTypeRegister::registerAll();
        // Registered without a space after the comma, the spelling Qt uses in normalised signal
        // signatures.
        qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");
        QVERIFY(m_double.start({}, {QStringLiteral("mobile-admin")}));
        // Checks up front that configured addresses lead to the double, with one sample under the
        // admin prefix and one under /center/. A failure in initTestCase stops the remaining
        // tests, so they do not run against some other host.
        QCOMPARE(CUrlConfig::addAppUrl(), m_service.url(ADMIN + "addApp.do").toString());
        QCOMPARE(CUrlConfig::listGroupTreeUrl(), m_service.url("/center/workbench/listGroupTree.do").toString());
    }

    void cleanupTestCase() { m_double.stop(); }
    // Qt Test calls init() and cleanup() around every data row, not just every test function. The
    // comparisons of requestCount() rely on this, as each expects to see the requests of its own
    // row only.
    void init() { m_double.reset(); }
    void cleanup() { QVERIFY(m_double.finish()); }

    // Every operation reports once, on its own signal, for every outcome; the popular
    // twins and the two centre lists never borrow a neighbour's signal, a time-out included.
    void everyOperationReportsOnce_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("outcome");
        // The 20 table entries times 7 outcomes give 140 rows. A new operation gets all seven by
        // being added to the table. The outcome strings are also the keys of the answers map in
        // the test below, so both places have to change together.
        for (const QString& name : operations().keys())
            for (const char* outcome : {"success", "refusal", "not JSON", "empty body", "server error", "time-out",
                                        "expired login"})
                QTest::newRow(qPrintable(name + ": " + outcome)) << name << QString::fromLatin1(outcome);
    }

    void everyOperationReportsOnce()
    {
        QFETCH(QString, operation);
        QFETCH(QString, outcome);
        const Operation op = operations().value(operation);
        // A refusal has HTTP status 200, so only its body tells it from a success. Status 0
        // belongs to the time-out row, whose answer must not arrive in time. Status 480 is the one
        // that has to end in signal_UserOverdue.
        const QMap<QString, Canned> answers = {
            {"success", {200, op.success}},   {"refusal", {200, op.refusal}},
            {"not JSON", {200, "<html>busy</html>"}}, {"empty body", {200, QByteArray()}},
            {"server error", {500, "oops"}},   {"time-out", {0, QByteArray()}},
            {"expired login", {480, "{}"}},
        };
        // operator[] on a const map returns a default value for an unknown key, so a misspelt
        // outcome would not stop here but register an empty answer.
        answerAt(op.path, answers[outcome].status, answers[outcome].body);

        // Time-out rows must sit out the whole limit and therefore get their own value, which has
        // to stay below the 20000 ms wait in run(). The others keep 15000 ms, so that a slow
        // machine is not mistaken for a time-out.
        const auto log = run(op.start, outcome == QLatin1String("time-out") ? kHeldAnswerTimeoutMs : 15000);
        // Guards the next line as well: QCOMPARE leaves the test on failure, so first() is not
        // called on an empty list.
        QCOMPARE(log->total(), 1);
        const QByteArray name = log->names().first();
        const QList<QVariant> args = log->arguments(name);
        // Tested first because an expired login overrides the table: it is reported on the same
        // signal whichever operation was running.
        if (outcome == QLatin1String("expired login")) {
            QCOMPARE(name, QByteArray("signal_UserOverdue"));
        } else if (outcome == QLatin1String("success")) {
            QCOMPARE(name, op.successSignal);
            // Only some signals start with a success flag. Others start with the service's code as
            // text, for example signal_getMyCommonApplicationFinish, and for those the name alone
            // is checked.
            if (args.value(0).type() == QVariant::Bool)
                QVERIFY(args.first().toBool());
        } else if (operation == QLatin1String("listAppCenterTree") && outcome == QLatin1String("refusal")) {
            // A refusal carries the service's code and version with an empty tree.
            QCOMPARE(name, QByteArray("signal_listAppCenterTreeFinish"));
            // The table's refusal for this operation is code "7" with version "9" and no result,
            // and both values must arrive unchanged. Its other failing outcomes carry nothing to
            // pass on and go to signal_listAppCenterTreeFail through the branch below.
            QCOMPARE(args.value(0).toString(), QStringLiteral("7"));
            QVERIFY(record<QList<CApplicationDataNew>>(args.value(1)).isEmpty());
            QCOMPARE(args.value(2).toString(), QStringLiteral("9"));
        } else {
            // Covers refusals, unreadable and empty bodies, server errors and time-outs alike, so
            // the receiver sees one kind of failure for all of them.
            QCOMPARE(name, op.failureSignal);
            if (args.value(0).type() == QVariant::Bool)
                QVERIFY(!args.first().toBool());
        }
        // The role list asks again after an unusable answer; nothing else does.
        const bool repeated = operation == QLatin1String("getRoleList")
                              && (outcome == QLatin1String("refusal") || outcome == QLatin1String("not JSON")
                                  || outcome == QLatin1String("empty body"));
        // The double gives the same unusable answer each time, so the role list sends 3 times and
        // still reports once. Server error, time-out and expired login are not repeated even
        // there, hence 1.
        QCOMPARE(m_service.requestCount(), repeated ? 3 : 1);
        // The count checked above ensures there is a first request. When the role list repeats,
        // only the headers of its first send are looked at.
        const LoopbackRequest sent = m_service.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.header("user-agent"), QByteArray("PcClient"));
        QVERIFY(sent.header("content-type").startsWith("application/x-www-form-urlencoded; charset=UTF-8"));
        // Uses contains and not equality, so other cookies may stand beside the login one.
        QVERIFY(sent.header("cookie").contains("imAuthId=auth-1"));
    }

    // Values go out percent-encoded as UTF-8, so none can add a field of its own.
    void bodies_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("body");
        // Takes plain literals and converts them to the exact column types, which QFETCH requires
        // to match.
        const auto row = [](const char* name, const QString& path, const char* op, const QByteArray& body) {
            QTest::newRow(name) << path << QString::fromLatin1(op) << body;
        };
        // Sent raw, "a&b=c" would make the body code=a&b=c and be read as two fields, code and b.
        // Encoded, & becomes %26 and = becomes %3D, leaving one field. The role and index given to
        // removeApp do not appear in the body.
        row("remove: code with & and =", ADMIN + "removeApp.do", "removeApp", "code=a%26b%3Dc&dcType=pc");
        // Its twin sends the same value under appCode instead of code, so the two bodies are not
        // interchangeable.
        row("remove popular", ADMIN + "removePopularApp.do", "removePopularApp", "appCode=a%26b%3Dc&dcType=pc");
        // The order of fields is pinned too, since the whole body is compared: here dcType comes
        // first, in removeApp it comes last.
        row("add", ADMIN + "addApp.do", "addApp", "dcType=pc&code=a%26b%3Dc");
        row("app info", ADMIN + "getAppInfo.do", "getApplicationInfo", "code=a%26b%3Dc&dcType=pc");
        // The input is "ABC 邮". The letters are lower-cased, the space becomes %20 and not +, and
        // the character becomes its three UTF-8 bytes E9 82 AE.
        row("search lower-cased", ADMIN + "searchAppByName.do", "searchRequest", "dcType=pc&name=abc%20%E9%82%AE");
        // With no search text the name field is left out altogether instead of being sent empty.
        row("search empty", ADMIN + "searchAppByName.do", "searchEmpty", "dcType=pc");
        row("status", "/center/workbench/checkWorkBenchStatus.do", "checkWorkBenchStatus", "version=1%26x%3D2");
        row("group tree", "/center/workbench/listGroupTree.do", "listGroupTreeApplication", "groupId=g%3D1");
        // A null role drops the field here, while the next row sends it as an empty rid=. The two
        // operations treat the same input differently.
        row("centre tree without role", ADMIN + "listAppCenterTree.do", "listAppCenterTree", "dcType=pc&version=3");
        row("my apps without role", ADMIN + "myAppsByGroup.do", "getMyCommonApplication", "rid=&dcType=pc&version=1");
        // The call passes role "r9", and the expected body shows that it is not sent.
        row("popular: no role", ADMIN + "getPopularAppList.do", "getPopularAppList",
            "dcType=pc&ignoreSub=true&merged=true&version=5");
        // Of the call's arguments 0 and 20, the first goes out as id and the second as pageSize.
        row("agency page", "/mdmobile-admin/flows/getWorkBenchAgencyInfo.do", "getWorkBenchAgencyInfo",
            "id=0&pageSize=20");
        // Exercises both kinds of encoding at once: & in the process id, and two Chinese
        // characters of three bytes each followed by a space in the advice.
        row("approval", "/mdmobile-admin/flows/submitApproveProcess.do", "submitApproveProcess",
            "processId=p%261&adviceContentTemp=%E5%90%8C%E6%84%8F%20ok&processStatusTemp=2");
        // This operation takes no arguments and posts an empty body.
        row("roles", ADMIN + "getRoleList.do", "getRoleList", "");
    }

    void bodies()
    {
        QFETCH(QString, path);
        QFETCH(QString, operation);
        QFETCH(QByteArray, body);
        // The arguments belong to the expected bodies above and must be changed with them.
        // searchEmpty is no method but a second key for searchRequest, so that one operation can
        // have two rows.
        const QMap<QString, Start> starts = {
            {"removeApp", [](Request* r) { r->removeApp("r", "a&b=c", 1); }},
            {"removePopularApp", [](Request* r) { r->removePopularApp("r", "a&b=c", 1); }},
            {"addApp", [](Request* r) { r->addApp("r", "a&b=c", 1); }},
            {"getApplicationInfo", [](Request* r) { r->getApplicationInfo("r", "a&b=c"); }},
            {"searchRequest", [](Request* r) { r->searchRequest("r", QStringLiteral("ABC 邮")); }},
            {"searchEmpty", [](Request* r) { r->searchRequest("r", QString()); }},
            {"checkWorkBenchStatus", [](Request* r) { r->checkWorkBenchStatus("1&x=2"); }},
            {"listGroupTreeApplication", [](Request* r) { r->listGroupTreeApplication("g=1"); }},
            {"listAppCenterTree", [](Request* r) { r->listAppCenterTree(QString(), "3"); }},
            {"getMyCommonApplication", [](Request* r) { r->getMyCommonApplication(QString(), "1"); }},
            {"getPopularAppList", [](Request* r) { r->getPopularAppList("r9", "5"); }},
            {"getWorkBenchAgencyInfo", [](Request* r) { r->getWorkBenchAgencyInfo(0, 20); }},
            {"submitApproveProcess",
             [](Request* r) { r->submitApproveProcess("p&1", QStringLiteral("同意 ok"), "2"); }},
            {"getRoleList", [](Request* r) { r->getRoleList(); }},
        };
        // A server error is the quickest common ending: no operation needs a fitting answer body,
        // and the role list does not repeat after it, so one request can be expected everywhere.
        answerAt(path, 500, QByteArray());
        // A row naming an operation absent from the map would yield an empty std::function, and
        // calling that throws std::bad_function_call.
        const auto log = run(starts.value(operation));
        QCOMPARE(log->total(), 1);
        QCOMPARE(m_service.requestCount(), 1);
        // Compared byte for byte and undecoded, because a decoded comparison would hide wrong
        // escaping.
        QCOMPARE(m_service.requests().first().body, body);
    }

    void taskListKeepsTheFirstNamedEntry()
    {
        // Of the four entries only the first survives: the second repeats code a1 and must not
        // replace "One" by "Two", the third has an empty code, and the fourth has no menuName.
        answerAt(ADMIN + "getTaskAppList.do", 200,
                 "{\"code\":0,\"result\":[{\"appCode\":\"a1\",\"menuName\":\"One\"},"
                 "{\"appCode\":\"a1\",\"menuName\":\"Two\"},{\"appCode\":\"\",\"menuName\":\"Three\"},"
                 "{\"appCode\":\"a2\"}]}");
        const auto log = run([](Request* r) { r->getAppTaskList(); });
        const QList<QVariant> args = log->arguments("signal_getAppTaskListFinish");
        QVERIFY(args.value(0).toBool());
        // This map type is fully known to QVariant, so the checked value<>() serves here in place
        // of record<>().
        const auto tasks = args.value(1).value<QMap<QString, QString>>();
        QCOMPARE(tasks, (QMap<QString, QString>{{"a1", "One"}}));
    }

    // No event is an empty record; an event that cannot be read is a failure.
    void eventInfo_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("name");
        QTest::newRow("group") << QByteArray("{\"code\":\"0\",\"result\":{\"groupId\":\"g\",\"name\":\"Fair\"}}")
                               << true << "Fair";
        // An answer without a result counts as success with an empty name, so a receiver cannot
        // take an empty record as a sign of failure.
        QTest::newRow("no event") << QByteArray("{\"code\":0}") << true << "";
        // The code says success but the result is a string where an object is needed, and the
        // result decides.
        QTest::newRow("event is text") << QByteArray("{\"code\":\"0\",\"result\":\"soon\"}") << false << "";
    }

    void eventInfo()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, name);
        answerAt(ADMIN + "getEventInfo.do", 200, body);
        // The body is the only thing that varies between rows; the request takes no arguments.
        const auto log = run([](Request* r) { r->getEventInfo(); });
        const QList<QVariant> args = log->arguments("signal_getEventinfoFinish");
        QCOMPARE(args.value(0).toBool(), success);
        // Checked for failures too: the record passed along must then have an empty name.
        QCOMPARE(record<CApplicationDataNew>(args.value(1)).name, name);
    }

    // Unusable answers are asked again up to three sends; an HTTP failure never is.
    void roleListRepeats_data()
    {
        QTest::addColumn<QList<int>>("statuses");
        QTest::addColumn<QList<QByteArray>>("bodies");
        QTest::addColumn<int>("requests");
        QTest::addColumn<bool>("success");
        // A refusal and a body that is not JSON count towards the same limit, so mixing them still
        // ends after the third send.
        QTest::newRow("three unusable") << QList<int>{200, 200, 200}
                                        << QList<QByteArray>{"{\"code\":\"500\"}", "busy", "{\"code\":\"500\"}"} << 3
                                        << false;
        // The first answer is refused and the second accepted, so sending stops at 2. Of its three
        // roles r2 has an empty name and is dropped, which leaves r1 and r3.
        QTest::newRow("second good")
            << QList<int>{200, 200}
            << QList<QByteArray>{"{\"code\":\"500\"}",
                                 "{\"code\":\"0\",\"result\":[{\"rid\":\"r1\",\"rname\":\"A\"},"
                                 "{\"rid\":\"r2\",\"rname\":\"\"},{\"rid\":\"r3\",\"rname\":\"C\"}]}"}
            << 2 << true;
        // The transport has failed, so there is no answer to judge and a single send is enough.
        QTest::newRow("404 at once") << QList<int>{404} << QList<QByteArray>{"missing"} << 1 << false;
    }

    void roleListRepeats()
    {
        QFETCH(QList<int>, statuses);
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(int, requests);
        QFETCH(bool, success);
        QList<Canned> answers;
        // Both lists are walked with one index, so a row must supply as many bodies as statuses.
        for (int i = 0; i < statuses.size(); ++i)
            answers << Canned{statuses[i], bodies[i]};
        answersAt(ADMIN + "getRoleList.do", answers);
        const auto log = run([](Request* r) { r->getRoleList(); });
        // Only the final outcome is reported; the refused answers before it must stay silent.
        QCOMPARE(log->total(), 1);
        QCOMPARE(m_service.requestCount(), requests);
        const QList<QVariant> args = log->arguments("signal_getRoleListFinish");
        QCOMPARE(args.value(0).toBool(), success);
        const auto roles = record<QList<RoleInfo>>(args.value(1));
        // Two and not three on success because of the nameless role; none at all after a failure.
        QCOMPARE(roles.size(), success ? 2 : 0);
        // Indexing is allowed only here, as the list is empty in the failing rows. Once r2 is
        // dropped, r3 with name "C" moves up to index 1.
        if (success) {
            QCOMPARE(roles[0].rid, QStringLiteral("r1"));
            QCOMPARE(roles[1].rname, QStringLiteral("C"));
        }
    }

    void agencyPage()
    {
        // One body holds several shapes at once: a count sent as text, a process id sent as a
        // number, three content lines with different colons, and a second entry with only a title.
        // It is written as UTF-16 and turned into UTF-8 because of the Chinese text.
        answerAt("/mdmobile-admin/flows/getWorkBenchAgencyInfo.do", 200,
                 QStringLiteral("{\"code\":\"0\",\"data\":{\"pageCount\":\"3\",\"pageNumber\":2,\"isLastPage\":true,"
                                "\"dataList\":[{\"time\":\"t\",\"title\":\"Leave\",\"processId\":77,\"id\":\"i1\","
                                "\"contentJsonStr\":[\"类型：请假\",\"金额:100\",\"a：b：c\"]},{\"title\":\"x\"}]}}")
                     .toUtf8());
        const auto log = run([](Request* r) { r->getWorkBenchAgencyInfo(0, 20); });
        const QList<QVariant> args = log->arguments("signal_getWorkBenchAgencyInfo");
        QVERIFY(args.value(0).toBool());
        const auto page = record<MyUpcomingData>(args.value(1));
        // The answer has "3" in quotes, and a count sent as text is not converted but left at 0.
        // The page number is a real number and arrives as 2.
        QCOMPARE(page.pageCount, 0);
        QCOMPARE(page.pageNumber, 2);
        QVERIFY(page.isLastPage);
        QCOMPARE(page.dataList.size(), 2);
        // The reverse direction does convert: the number 77 becomes the text "77".
        QCOMPARE(page.dataList[0].processId, QStringLiteral("77"));
        // A line is split at its first full-width colon only, so "a：b：c" gives "a" and "b：c". The
        // line with the ASCII colon has no such separator and is left out, which turns three lines
        // into two pairs.
        QCOMPARE(page.dataList[0].contentList,
                 (QList<QStringList>{{QStringLiteral("类型"), QStringLiteral("请假")}, {"a", QStringLiteral("b：c")}}));
        // The entry without content lines stays in the list with empty content.
        QVERIFY(page.dataList[1].contentList.isEmpty());
    }

    void approvalMessageReachesTheCaller_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        // The verdict is taken from retCode inside data, with no outer code in the answer. Text
        // "1" and number 1 are equally good.
        QTest::newRow("text 1") << QByteArray("{\"data\":{\"retCode\":\"1\",\"retMsg\":\"ok\"}}") << true << "ok";
        QTest::newRow("number 1") << QByteArray("{\"data\":{\"retCode\":1,\"retMsg\":\"ok\"}}") << true << "ok";
        QTest::newRow("refused") << QByteArray("{\"data\":{\"retCode\":\"2\",\"retMsg\":\"closed\"}}") << false
                                 << "closed";
        // An absent code is a failure, yet the message still has to reach the caller.
        QTest::newRow("no code") << QByteArray("{\"data\":{\"retMsg\":\"?\"}}") << false << "?";
    }

    void approvalMessageReachesTheCaller()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, message);
        answerAt("/mdmobile-admin/flows/submitApproveProcess.do", 200, body);
        const auto log = run([](Request* r) { r->submitApproveProcess("p", "a", "1"); });
        // Holds for refusals as well: the message travels on the same single signal as the
        // verdict.
        QCOMPARE(log->total(), 1);
        const QList<QVariant> args = log->arguments("signal_submitApproveProcess");
        QCOMPARE(args.value(0).toBool(), success);
        QCOMPARE(args.value(1).toString(), message);
    }

    // A section stands for its apps, each placed at the section's index.
    void popularListFlattensSections()
    {
        // Three kinds of entry: a section with three apps, a plain app, and a section without
        // apps. The section's type is "2" and its apps lie under content.
        answerAt(ADMIN + "getPopularAppList.do", 200,
                 "{\"code\":1,\"version\":12,\"result\":[{\"type\":\"2\",\"name\":\"S\",\"content\":["
                 "{\"appCode\":\"a1\"},{\"appCode\":\"a2\"},{\"appCode\":\"a3\"}]},{\"appCode\":\"b1\"},"
                 "{\"type\":\"2\",\"name\":\"Empty\",\"content\":[]}]}");
        const auto log = run([](Request* r) { r->getPopularAppList("r", "1"); });
        const QList<QVariant> args = log->arguments("signal_getPopularAppListFinish");
        QVERIFY(args.value(0).toBool());
        QCOMPARE(args.value(1).toString(), QStringLiteral("1"));
        // The version is a number in the answer and is handed on as text.
        QCOMPARE(args.value(3).toString(), QStringLiteral("12"));
        const auto apps = record<QList<CApplicationDataNew>>(args.value(2));
        QStringList codes;
        QList<int> positions;
        for (const CApplicationDataNew& app : apps) {
            codes << app.appCode;
            positions << app.popularIndex;
        }
        // The apps take the section's place in order, the section itself does not appear, and the
        // empty one adds nothing.
        QCOMPARE(codes, (QStringList{"a1", "a2", "a3", "b1"}));
        // All three apps share index 0, the place of their section, and do not count up. The plain
        // app b1 belongs to no section and has -1.
        QCOMPARE(positions, (QList<int>{0, 0, 0, -1}));
    }

    void myAppsCarryTheirPositions()
    {
        // Code "4" is a success here, and the first argument of the signal is that code as text,
        // not a flag.
        answerAt(ADMIN + "myAppsByGroup.do", 200,
                 "{\"code\":\"4\",\"version\":5,\"result\":[{\"appCode\":\"a\"},{\"appCode\":\"b\"}]}");
        const auto log = run([](Request* r) { r->getMyCommonApplication("r", "1"); });
        const QList<QVariant> args = log->arguments("signal_getMyCommonApplicationFinish");
        QCOMPARE(args.value(0).toString(), QStringLiteral("4"));
        QCOMPARE(args.value(2).toString(), QStringLiteral("5"));
        const auto apps = record<QList<CApplicationDataNew>>(args.value(1));
        QCOMPARE(apps.size(), 2);
        // The position comes from the place in the array; the answer holds no index of its own.
        QCOMPARE(apps[0].commonIndex, 0);
        QCOMPARE(apps[1].commonIndex, 1);
    }

    // Apps without an icon of their own are left out; positions count them.
    void recommendedAppsNeedAnIcon()
    {
        // App a has no icon, b has the default one, and c has its own. The default counts as
        // having none.
        answerAt(ADMIN + "getRecommendedAppList.do", 200,
                 QByteArray("{\"code\":\"0\",\"result\":[{\"appCode\":\"a\"},{\"appCode\":\"b\",\"icon\":\"")
                     + DEFAULT_APP_ICON + "\"},{\"appCode\":\"c\",\"icon\":\"c.png\"}]}");
        const auto log = run([](Request* r) { r->getRecommendedAppList("r", "1"); });
        const QList<QVariant> args = log->arguments("signal_getRecommendedApplicationFinish");
        QVERIFY(args.value(0).toBool());
        QCOMPARE(args.value(3).toString(), QStringLiteral("0"));
        const auto apps = record<QList<CApplicationDataNew>>(args.value(2));
        QCOMPARE(apps.size(), 1);
        QCOMPARE(apps[0].appCode, QStringLiteral("c"));
        // Positions are given before the filter drops entries, so c keeps 2, its place in the
        // answer, although it is the only app left. Renumbering after the filter would give 0.
        QCOMPARE(apps[0].commonIndex, 2);
    }

    void centreTreeAndGroups()
    {
        // The top level mixes a plain app with a group of type "1" whose apps lie under child.
        answerAt(ADMIN + "listAppCenterTree.do", 200,
                 "{\"code\":\"4\",\"version\":\"8\",\"result\":[{\"appCode\":\"a\"},"
                 "{\"type\":\"1\",\"id\":\"g\",\"child\":[{\"appCode\":\"b\"}]}]}");
        // Not const, unlike in the other tests, because the second half of this test stores its
        // own log in it.
        auto log = run([](Request* r) { r->listAppCenterTree("r", "1"); });
        QList<QVariant> args = log->arguments("signal_listAppCenterTreeFinish");
        QCOMPARE(args.value(0).toString(), QStringLiteral("4"));
        QCOMPARE(args.value(2).toString(), QStringLiteral("8"));
        const auto tree = record<QList<CApplicationDataNew>>(args.value(1));
        QCOMPARE(tree.size(), 2);
        // The group's type, sent as text "1", arrives as the number 1, and its centerIndex is its
        // place in the top-level array.
        QCOMPARE(tree[1].nodeKind, 1);
        QCOMPARE(tree[1].centerIndex, 1);
        QCOMPARE(tree[1].children.size(), 1);

        // Both halves run in one row with no reset between them; the answers do not clash because
        // they are registered under different paths.
        answerAt("/center/workbench/listGroupTree.do", 200,
                 "{\"code\":0,\"result\":[{\"groupId\":\"x\",\"groupType\":1,\"child\":[{\"appCode\":\"c\"}]}]}");
        log = run([](Request* r) { r->listGroupTreeApplication("g7"); });
        args = log->arguments("signal_listGroupTreeApplicationFinish");
        QVERIFY(args.value(0).toBool());
        // The group id asked for is returned with the report, so the receiver can tell which group
        // the answer belongs to.
        QCOMPARE(args.value(1).toString(), QStringLiteral("g7"));
        const auto groups = record<QList<CApplicationDataNew>>(args.value(2));
        QCOMPARE(groups.size(), 1);
        // The answer names only the group's own id "x". The parent g7 is taken from the call's
        // argument.
        QCOMPARE(groups[0].parentId, QStringLiteral("g7"));
        QCOMPARE(groups[0].children.size(), 1);
    }

    void searchHitsNeedACode()
    {
        // The first hit has a name but no appCode and is dropped; the second is complete.
        answerAt(ADMIN + "searchAppByName.do", 200,
                 "{\"code\":\"0\",\"result\":[{\"name\":\"nameless\"},{\"appCode\":\"m\",\"name\":\"Mail\","
                 "\"isAdded\":true}]}");
        const auto log = run([](Request* r) { r->searchRequest("r", "m"); });
        const QList<QVariant> args = log->arguments("signal_applicationSearchFinish");
        QVERIFY(args.value(0).toBool());
        const auto hits = record<QList<CApplicationDataNew>>(args.value(1));
        QCOMPARE(hits.size(), 1);
        QCOMPARE(hits[0].name, QStringLiteral("Mail"));
        QVERIFY(hits[0].isAdded);
        // The hit carries no type in the answer and still ends up with kind 2, whereas the group
        // in the centre tree has kind 1.
        QCOMPARE(hits[0].nodeKind, 2);
    }

    void appDetails()
    {
        // The code is the text "ok", which this operation accepts, while the table's "12" is
        // refused.
        answerAt(ADMIN + "getAppInfo.do", 200,
                 "{\"code\":\"ok\",\"result\":{\"appCode\":\"a1\",\"name\":\"Mail\",\"version\":123456789012,"
                 "\"pclevel\":2,\"bindService\":\"TRUE\",\"contactUser\":\"Li\",\"groupName\":\"Office\","
                 "\"pictureList\":[\"p1.png\",\"\",\"p2.png\"]}}");
        const auto log = run([](Request* r) { r->getApplicationInfo("r", "a1"); });
        const QList<QVariant> args = log->arguments("signal_getNewApplicationInfo");
        QVERIFY(args.value(0).toBool());
        const auto app = record<CApplicationDataNew>(args.value(1));
        QCOMPARE(app.appCode, QStringLiteral("a1"));
        // 123456789012 is larger than a 32-bit integer can hold, so this fails if the version
        // passes through int on its way to text.
        QCOMPARE(app.version, QStringLiteral("123456789012"));
        QCOMPARE(app.pclevel, 2);
        // bindService came as the text "TRUE", not as a JSON boolean, and text does not switch the
        // flag on.
        QVERIFY(!app.bindService);
        QCOMPARE(app.contactUser, QStringLiteral("Li"));
        QCOMPARE(app.groupName, QStringLiteral("Office"));
        // The empty name between the two pictures is dropped and the order of the others is kept.
        QCOMPARE(app.pictureList, (QStringList{"p1.png", "p2.png"}));
    }

    void workbenchStatus_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("needUpdate");
        QTest::newRow("update") << QByteArray("{\"code\":0,\"needUpdate\":true}") << true;
        // Without the flag the answer means that no update is needed.
        QTest::newRow("no flag") << QByteArray("{\"code\":0}") << false;
        // Only a numeric 0 is accepted here, so "0" in quotes gives false although needUpdate is
        // true. The agency page is less strict and takes either form.
        QTest::newRow("code as text") << QByteArray("{\"code\":\"0\",\"needUpdate\":true}") << false;
    }

    void workbenchStatus()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, needUpdate);
        answerAt("/center/workbench/checkWorkBenchStatus.do", 200, body);
        const auto log = run([](Request* r) { r->checkWorkBenchStatus("1"); });
        // Needed before the next check, because a signal that did not come would also read as
        // false and the rows expecting false would pass.
        QCOMPARE(log->total(), 1);
        QCOMPARE(log->arguments("signal_applicationStatusFinish").value(0).toBool(), needUpdate);
    }

    // A refusal is recorded for the monitor under the workbench's own error code.
    void refusalIsRecorded()
    {
        // The HTTP exchange succeeds, so the record can only come from the code in the body.
        answerAt(ADMIN + "removeApp.do", 200, "{\"code\":\"1\",\"desc\":\"no\"}");
        const auto log = run([](Request* r) { r->removeApp("r", "a1", 2); });
        const QList<QVariant> args = log->arguments("signal_removeAppFinish");
        // Compares the whole argument list, its length included. The app code and the index 2
        // return from the call, so the caller can find the entry concerned.
        QCOMPARE(args, (QList<QVariant>{false, QStringLiteral("a1"), 2}));
        const QList<Json::Value> errors = businessErrors();
        // One refusal makes exactly one record; the check also makes first() valid below.
        QCOMPARE(errors.size(), 1);
        // In JsonCpp an absent member of a const object reads as null and null as an empty string,
        // so a record without this key fails the comparison instead of throwing.
        QCOMPARE(QString::fromStdString(errors.first()["errorCode"].asString()),
                 QStringLiteral("pellow-workBench-20001"));
        QCOMPARE(QString::fromStdString(errors.first()["activityName"].asString()),
                 QStringLiteral("Newworkbenchinterface"));
    }
};

// Creates the application object that the event loop in run() depends on. The generated moc code
// is included after the class because the class is declared in this source file and must be
// complete at that point.
QTEST_MAIN(TestHttpWorkbench)
#include "tst_httpworkbench.moc"
