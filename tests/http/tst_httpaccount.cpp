/*
 * Checks what a group of account requests posts and how each answer comes back as a signal, using
 * a local service double in place of the real servers. The table-driven tests share one path: a
 * short operation name selects the endpoint in routes(), the canned answer is placed on the
 * double, start() creates the request and issues it, and a Call counts its reports. Signal
 * arguments are turned into text by render(), so a row can state a whole result as one string. The
 * answer has to be set before start(), and the count is taken again after settle(), because a
 * second report would otherwise go unnoticed.
 */
#include "AccountServiceDouble.h"

#include "http/CHttpCompanyRegister.h"
#include "http/CHttpSendMobileVerifyCode.h"
#include "http/HttpAddEmployee.h"
#include "http/HttpCheckSmsVerifyCode.h"
#include "http/HttpGetCompanyInfoByInviteCode.h"
#include "http/HttpGetVcardByMobile.h"
#include "http/HttpJoinCompany.h"
#include "http/HttpQueryUserJoinApply.h"
#include "http/HttpRegisterAccount.h"
#include "http/HttpSetPassword.h"

#include <QPointer>
#include <QSignalSpy>

namespace {

// The expected bodies in formSent_data() spell these digits out, so the two must change together.
const QString MOBILE = QStringLiteral("13800000000");

// Path of each operation on the service double and a success answer for it.
const QMap<QString, QPair<QString, QByteArray>>& routes()
{
    // Keys are the operation names start() understands, and several share an endpoint: the three
    // "send" names differ only in arguments and in the signal watched, the two "companyRegister"
    // names only in arguments. The success answers differ in shape too, with errCode "1001" as
    // text for sending a code and registering a company, and a numeric code 0 for the rest. A new
    // operation needs an entry here and a branch in start().
    static const QMap<QString, QPair<QString, QByteArray>> table = {
        {"register", {"/ids/registerAccount", "{\"code\":0}"}},
        {"check", {"/ids/checkSmsVerifyCode", "{\"code\":0}"}},
        {"send", {"/ids/sendMobileVerifyCode", "{\"errCode\":\"1001\"}"}},
        {"sendByImg", {"/ids/sendMobileVerifyCode", "{\"errCode\":\"1001\"}"}},
        {"sendByImgNoToken", {"/ids/sendMobileVerifyCode", "{\"errCode\":\"1001\"}"}},
        {"add", {"/center/company/addEmployee.do", "{\"code\":0}"}},
        {"info", {"/center/company/getCompanyInfoByInviteCode.do", "{\"code\":0}"}},
        {"join", {"/center/company/joinCompany.do", "{\"code\":0}"}},
        {"apply", {"/center/company/queryUserJoinApply.do", "{\"code\":0}"}},
        {"setPassword", {"/ids/setPassword", "{\"code\":0}"}},
        {"companyRegister", {"/center/company/companyRegister.do", "{\"errCode\":\"1001\"}"}},
        {"companyRegisterFull", {"/center/company/companyRegister.do", "{\"errCode\":\"1001\"}"}},
        {"vcard", {"/center/user/getVCardsByMobile.do", "{\"code\":0}"}},
    };
    return table;
}

// Turns one signal argument into the text used in the expected results. The order of fields here
// is the order in those strings, so changing one means changing the rows as well.
QString render(const QVariant& value)
{
    // userType() gives each registered struct its own id, which type() would not, as it reports
    // custom types alike.
    const int type = value.userType();
    if (type == qMetaTypeId<RegisterAccountResult>()) {
        const auto r = value.value<RegisterAccountResult>();
        return r.account + ',' + r.companyCode + ',' + r.employeeCode;
    }
    if (type == qMetaTypeId<SetPasswordResult>()) {
        const auto r = value.value<SetPasswordResult>();
        return r.account + ',' + r.companyCode + ',' + r.employeeCode;
    }
    if (type == qMetaTypeId<CheckSmsVerifyCodeResult>()) {
        const auto r = value.value<CheckSmsVerifyCodeResult>();
        return QString::number(r.code) + ',' + r.operationCode;
    }
    if (type == qMetaTypeId<QueryUserJoinApplyResult>()) {
        const auto r = value.value<QueryUserJoinApplyResult>();
        return r.companyName + ',' + r.companyAdmin;
    }
    // Entries are joined with ';' and fields with '/', and a missing field keeps its empty slot.
    // An entry with only companyName B and userId u2, asked for under 138 0000 0000, becomes
    // "B///u2//0/138 0000 0000".
    if (type == qMetaTypeId<QList<MULTIPLEVCARD>>()) {
        QStringList entries;
        for (const MULTIPLEVCARD& c : value.value<QList<MULTIPLEVCARD>>())
            entries << QStringList{c.companyName, c.companyCode, c.employeeCode, c.userId, c.status,
                                   c.activated ? "1" : "0", c.mobile}.join('/');
        return '[' + entries.join(';') + ']';
    }
    if (type == QMetaType::Bool)
        return value.toBool() ? "true" : "false";
    // Numbers and strings end here. A struct without a branch above would come out as an empty
    // string, so a new result type needs its own.
    return value.toString();
}

// Joins all arguments of one emission with '|'. A check that reports status 0 with the struct {0,
// "op-9"} reads "0|0,op-9": the first 0 is the signal's own argument, the second the struct's
// code.
QString render(const QList<QVariant>& args)
{
    QStringList parts;
    for (const QVariant& arg : args)
        parts << render(arg);
    return parts.join('|');
}

// One operation in flight: the object and the spies on its result and its expiry.
struct Call
{
    // Becomes null by itself when the request is destroyed, which is how ownership() sees that a
    // request released itself.
    QPointer<QObject> object;
    // Held by pointer because the signal to spy on is known only once start() has picked the
    // class. Both spies are null until watch() has run.
    std::unique_ptr<QSignalSpy> result;
    std::unique_ptr<QSignalSpy> overdue;

    // Frees requests that stay with their caller. For one that has already deleted itself the
    // pointer is null, and deleting null does nothing.
    ~Call() { delete object.data(); }

    // Counts both ways a call can end, so a test can wait for one report without knowing which it
    // will be and still notice a second. The counts stay readable after the request is gone, since
    // the spies are objects of their own. Call it only after watch().
    int reports() const { return result->count() + overdue->count(); }

    // Attaches both spies and hands the request back, so that callers can chain the operation onto
    // it. The spies are thus in place before anything is sent, and even a report made during the
    // call itself is counted. T must have a signal_UserOverdue signal.
    template <typename T, typename Signal>
    T* watch(T* request, Signal signal)
    {
        object = request;
        result.reset(new QSignalSpy(request, signal));
        overdue.reset(new QSignalSpy(request, &T::signal_UserOverdue));
        return request;
    }
};

// Starts op with fixed arguments; timeoutMs 0 keeps the class's own.
void start(Call& call, const QString& op, int timeoutMs = 0)
{
    if (op == "register") {
        // The password is given already percent-encoded and has to arrive unchanged, while the
        // names are raw and get encoded on the way: "张 三+" is sent as %E5%BC%A0%20%E4%B8%89%2B. A
        // password encoded a second time would show up as ab%252B.
        RegisterAccountParam param{MOBILE, "张 三+", "ab%2B%2F%3D", "op-1", "某公司 A&B", "00:11:22:33:44:55",
                                   "00:11:22:33:44:55"};
        call.watch(new HttpRegisterAccount, &HttpRegisterAccount::signal_OnRequestFinish)->registerAccount(param);
    } else if (op == "check") {
        call.watch(new HttpCheckSmsVerifyCode, &HttpCheckSmsVerifyCode::signal_OnRequestFinish)
            ->checkSmsVerifyCode(CheckSmsVerifyCodeParam{MOBILE, "123456", "1"});
    } else if (op.startsWith("send")) {
        auto* request = new CHttpSendMobileVerifyCode;
        // Covers "sendByImg" and "sendByImgNoToken". The class reports captcha requests through a
        // separate signal, so the spy must sit on the matching one or the test would wait in vain.
        const bool byImage = op != "send";
        if (byImage)
            call.watch(request, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeByImgFinish);
        else
            call.watch(request, &CHttpSendMobileVerifyCode::signal_RequestMobileVerifyCodeFinish);
        // Without a token the captcha form is not used: "sendByImgNoToken" passes ByImg and a
        // uuid, yet the expected body is the plain mobile and sceneId. Its result still arrives
        // through the image signal.
        request->requestMobileVerifyCode(MOBILE, "1", byImage ? "ByImg" : "", byImage ? "u-1" : "",
                                         op == "sendByImg" ? "tok+1" : "");
    } else if (op == "add") {
        call.watch(new HttpAddEmployee, &HttpAddEmployee::signal_OnRequestFinish)->addEmployee(MOBILE, "张三");
    } else if (op == "info") {
        auto* request = call.watch(new HttpGetCompanyInfoByInviteCode, &HttpGetCompanyInfoByInviteCode::signal_OnRequestFinish);
        // The time-out has to be set before the request is issued. Only the info, join, apply and
        // vcard branches use timeoutMs; the others ignore it, so the 15000 that expiredLogin()
        // passes has no effect on "register".
        if (timeoutMs)
            request->setTimeout(timeoutMs);
        request->getCompanyInfoByInviteCode("AB12");
    } else if (op == "join") {
        auto* request = call.watch(new HttpJoinCompany, &HttpJoinCompany::signal_OnRequestFinish);
        if (timeoutMs)
            request->setTimeout(timeoutMs);
        request->joinCompany("AB12", "ab%2B");
    } else if (op == "apply") {
        auto* request = call.watch(new HttpQueryUserJoinApply, &HttpQueryUserJoinApply::signal_OnRequestFinish);
        if (timeoutMs)
            request->setTimeout(timeoutMs);
        request->queryUserJoinApply(MOBILE);
    } else if (op == "setPassword") {
        // The fields are filled by position. The fifth, the verify code, is empty on purpose: the
        // form still carries "verifyCode=" with nothing after it.
        SetPasswordParam param{MOBILE, "u-1", "c-1", "ab%2B", "", "op-1", "m", "m"};
        call.watch(new HttpSetPassword, &HttpSetPassword::signal_OnRequestFinish)->setPassword(param);
    } else if (op.startsWith("companyRegister")) {
        auto* request = call.watch(new CHttpCompanyRegister, &CHttpCompanyRegister::signal_RegisterCompanyFinish);
        // The three empty strings leave scale, location and industry out of the form altogether.
        // Unlike in account registration, the password is passed raw here, so "raw+/=" is sent as
        // raw%2B%2F%3D.
        if (op == "companyRegister")
            request->companyRegister("某公司", "C 1", "raw+/=", "", "", "");
        else
            request->companyRegister("X", "C1", "p", "50", "上海", "IT");
    } else if (op == "vcard") {
        auto* request = call.watch(new HttpGetVcardByMobile, &HttpGetVcardByMobile::signal_OnRequestFinish);
        if (timeoutMs)
            request->setTimeout(timeoutMs);
        // The spaces serve two checks: they must be posted as %20, and the number must come back
        // in the result exactly as it was asked for.
        request->getVcardByMobile("138 0000 0000");
    } else {
        QFAIL(qPrintable("unknown operation " + op));
    }
}

} // namespace

// Registration, SMS codes, company membership and vCards against the service double.
class TestHttpAccount : public QObject
{
    Q_OBJECT

    AccountServiceDouble m_double;

    QString pathOf(const QString& op) const { return routes().value(op).first; }

private slots:
    // If this check fails, Qt Test skips the test functions, so none of them runs without the
    // double.
    void initTestCase() { QVERIFY(m_double.setUp()); }
    void cleanupTestCase() { m_double.tearDown(); }
    // Qt Test calls init() and cleanup() around each data row, not once per function. The row
    // tests rely on that: formSent() expects exactly one recorded request, and results() compares
    // the complete list of business errors.
    void init() { m_double.beginTest(); }
    void cleanup() { m_double.endTest(); }

    // The exact form each operation posts, and its one result.
    void formSent_data()
    {
        // Bodies are compared byte for byte, so the order of the fields and the form of the
        // escapes count as well as the values.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("register: every value encoded once") << "register"
            << QByteArray("mobile=13800000000&userName=%E5%BC%A0%20%E4%B8%89%2B&encryptPassword=ab%2B%2F%3D"
                          "&operationCode=op-1&companyName=%E6%9F%90%E5%85%AC%E5%8F%B8%20A%26B"
                          "&deviceNo=00%3A11%3A22%3A33%3A44%3A55&deviceDesc=00%3A11%3A22%3A33%3A44%3A55");
        QTest::newRow("check SMS code") << "check" << QByteArray("mobile=13800000000&verifyCode=123456&sceneId=1");
        QTest::newRow("send code") << "send" << QByteArray("mobile=13800000000&sceneId=1");
        // A captcha token takes the place of the SMS code in verifyCode and brings
        // verifyCodeTypeNew and uuid with it. The '+' in "tok+1" has to become %2B, since a form
        // reader would take a bare '+' for a space.
        QTest::newRow("send code after captcha") << "sendByImg"
            << QByteArray("mobile=13800000000&verifyCodeTypeNew=true&uuid=u-1&verifyCode=tok%2B1&sceneId=1");
        QTest::newRow("captcha without token") << "sendByImgNoToken" << QByteArray("mobile=13800000000&sceneId=1");
        QTest::newRow("add employee") << "add" << QByteArray("mobile=13800000000&employeeName=%E5%BC%A0%E4%B8%89");
        QTest::newRow("company by invite code") << "info" << QByteArray("inviteCode=AB12");
        QTest::newRow("join company") << "join" << QByteArray("inviteCode=AB12&encryptPassword=ab%2B");
        QTest::newRow("join applications") << "apply" << QByteArray("mobile=13800000000");
        QTest::newRow("set password") << "setPassword"
            << QByteArray("mobile=13800000000&userId=u-1&companyCode=c-1&encryptPassword=ab%2B&verifyCode="
                          "&operationCode=op-1&deviceNo=m&deviceDesc=m");
        QTest::newRow("register company, no extras") << "companyRegister"
            << QByteArray("companyName=%E6%9F%90%E5%85%AC%E5%8F%B8&companyCode=C%201&encryptPassword=raw%2B%2F%3D");
        QTest::newRow("register company, extras") << "companyRegisterFull"
            << QByteArray("companyName=X&companyCode=C1&encryptPassword=p&scale=50&location=%E4%B8%8A%E6%B5%B7"
                          "&industry=IT");
        QTest::newRow("vCards, spaces as %20") << "vcard" << QByteArray("mobile=138%200000%200000");
    }

    void formSent()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, body);
        m_double.answerAt(pathOf(op), 200, routes().value(op).second);
        Call call;
        start(call, op);
        // This passes the moment the first report arrives, so it cannot show that there is only
        // one. The same count is compared again after settle() for that reason.
        QTRY_COMPARE_WITH_TIMEOUT(call.reports(), 1, TestWait::scaled(15000));
        AccountServiceDouble::settle();
        QCOMPARE(call.reports(), 1);
        // With one report in total, this also proves that the call did not end as an expired
        // login.
        QCOMPARE(call.result->count(), 1);

        QCOMPARE(m_double.service.requestCount(), 1);
        // first() needs a non-empty list. The comparison above returns from the test on any other
        // count, so the order of the two matters.
        const LoopbackRequest sent = m_double.service.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(QString::fromLatin1(sent.path), pathOf(op));
        QCOMPARE(sent.body, body);
        QCOMPARE(sent.header("content-type"), QByteArray("application/x-www-form-urlencoded"));
    }

    // The result of each class on canned answers, and the business errors it records.
    void results_data()
    {
        // The result column holds the signal's arguments as render() writes them. The last column
        // holds the recorded business error codes joined with commas, empty when none is expected.
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("businessErrors");

        // The employee code is a JSON number here and must come out as the text 7.
        QTest::newRow("register: done") << "register" << 200
            << QByteArray("{\"code\":0,\"data\":{\"account\":\"a1\",\"companyCode\":\"c1\",\"employeeCode\":7}}")
            << "0|a1,c1,7" << "";
        QTest::newRow("register: no data") << "register" << 200 << QByteArray("{\"code\":1}") << "1|,," << "";
        // Status 2 stands for an answer that could not be used. It covers text that is not JSON, a
        // code sent as text, and an HTTP 500 even though its body says code 0.
        QTest::newRow("register: not JSON") << "register" << 200 << QByteArray("busy") << "2|,," << "";
        QTest::newRow("register: code as text") << "register" << 200 << QByteArray("{\"code\":\"0\"}") << "2|,," << "";
        QTest::newRow("register: server error") << "register" << 500 << QByteArray("{\"code\":0}") << "2|,," << "";

        QTest::newRow("check: right code") << "check" << 200 << QByteArray("{\"code\":0,\"operationCode\":\"op-9\"}")
                                           << "0|0,op-9" << "";
        // The operation code is read from the top level only. Nested under data it is ignored and
        // the field stays empty, though the call itself still reports 0.
        QTest::newRow("check: nested operation code") << "check" << 200
            << QByteArray("{\"code\":0,\"data\":{\"operationCode\":\"op-9\"}}") << "0|0," << "";
        QTest::newRow("check: wrong code") << "check" << 200 << QByteArray("{\"code\":5}") << "0|5," << "";
        // An unreadable answer and a server error are told apart by the first argument, 299
        // against 401. The struct's own code stays 0 in both, so that field alone does not show
        // success.
        QTest::newRow("check: not JSON") << "check" << 200 << QByteArray("<html/>") << "299|0," << "";
        QTest::newRow("check: server error") << "check" << 500 << QByteArray() << "401|0," << "";

        QTest::newRow("send: sent") << "send" << 200 << QByteArray("{\"errCode\":\"1001\",\"restNum\":4}")
                                    << "true|1001|4" << "";
        // The code is compared as a whole: "01001" ends in 1001 but is a failure.
        QTest::newRow("send: day's maximum") << "send" << 200 << QByteArray("{\"errCode\":\"01001\",\"restNum\":\"0\"}")
                                             << "false|01001|0" << "";
        // errCode may be a number as well as text; -4 is reported as the string "-4".
        QTest::newRow("send: captcha needed") << "send" << 200 << QByteArray("{\"errCode\":-4}") << "false|-4|0" << "";
        QTest::newRow("send: not JSON") << "send" << 200 << QByteArray("busy") << "false||0" << "";
        QTest::newRow("send: server error") << "send" << 500 << QByteArray("{\"errCode\":\"1001\"}") << "false||0" << "";
        QTest::newRow("send by image: sent") << "sendByImg" << 200 << QByteArray("{\"errCode\":\"1001\",\"restNum\":2}")
                                             << "true|1001|2" << "";
        QTest::newRow("send by image without token") << "sendByImgNoToken" << 200
            << QByteArray("{\"errCode\":\"1001\",\"restNum\":1}") << "true|1001|1" << "";

        QTest::newRow("add: added") << "add" << 200 << QByteArray("{\"code\":0}") << "0" << "";
        QTest::newRow("add: administrators only") << "add" << 200 << QByteArray("{\"code\":2}") << "2" << "";
        // Failures to get an answer give -1, which keeps them apart from 2, the service's own
        // answer for administrators only.
        QTest::newRow("add: not JSON is no admin code") << "add" << 200 << QByteArray("busy") << "-1" << "";
        QTest::newRow("add: server error") << "add" << 503 << QByteArray() << "-1" << "";

        QTest::newRow("info: named") << "info" << 200
            << QByteArray("{\"code\":0,\"data\":{\"companyName\":\"某公司\"}}") << "true|0|某公司" << "";
        // The leading true means that the answer was read, not that the service agreed: code 3
        // with null data still gives true, and the caller has to look at the code.
        QTest::newRow("info: data null") << "info" << 200 << QByteArray("{\"code\":3,\"data\":null}") << "true|3|" << "";
        QTest::newRow("info: not JSON") << "info" << 200 << QByteArray("busy") << "false|0|" << "";

        QTest::newRow("join: joined") << "join" << 200 << QByteArray("{\"code\":0,\"data\":{\"userId\":\"u-2\"}}")
                                      << "true|0|u-2" << "";
        // data is an array where an object is expected. The user id stays empty, but the code is
        // kept and the call counts as read.
        QTest::newRow("join: member already") << "join" << 200 << QByteArray("{\"code\":4,\"data\":[1]}")
                                              << "true|4|" << "";
        QTest::newRow("join: server error") << "join" << 502 << QByteArray() << "false|0|" << "";

        QTest::newRow("apply: first of two") << "apply" << 200
            << QByteArray("{\"code\":0,\"data\":{\"dataList\":[{\"companyName\":\"A\",\"companyAdmin\":\"x\"},"
                          "{\"companyName\":\"B\",\"companyAdmin\":\"y\"}]}}")
            << "true|0|A,x" << "";
        QTest::newRow("apply: empty list") << "apply" << 200 << QByteArray("{\"code\":0,\"data\":{\"dataList\":[]}}")
                                           << "true|0|," << "";
        // The same tolerance for a dataList that is an object: its companyName is not picked up,
        // and code 6 still gets through.
        QTest::newRow("apply: list not an array") << "apply" << 200
            << QByteArray("{\"code\":6,\"data\":{\"dataList\":{\"companyName\":\"A\"}}}") << "true|6|," << "";
        QTest::newRow("apply: not JSON") << "apply" << 200 << QByteArray("[") << "false|0|," << "";

        QTest::newRow("set password: set") << "setPassword" << 200
            << QByteArray("{\"code\":0,\"data\":{\"account\":\"a\",\"companyCode\":\"c\",\"employeeCode\":\"e\"}}")
            << "0|a,c,e" << "";
        QTest::newRow("set password: not JSON") << "setPassword" << 200 << QByteArray("busy") << "2|,," << "";

        QTest::newRow("company: registered") << "companyRegister" << 200 << QByteArray("{\"errCode\":\"1001\"}")
                                             << "true|1001" << "";
        // Only certain refusals are recorded as business errors: -3 gives the code ending in 20003
        // and -1 the one ending in 20001, whether sent as text or as a number, while -5 is
        // reported to the caller alone.
        QTest::newRow("company: -3 classified") << "companyRegister" << 200 << QByteArray("{\"errCode\":\"-3\"}")
                                                << "false|-3" << "pellow-cRegister-20003";
        QTest::newRow("company: -1 as number") << "companyRegister" << 200 << QByteArray("{\"errCode\":-1}")
                                               << "false|-1" << "pellow-cRegister-20001";
        QTest::newRow("company: -5 not classified") << "companyRegister" << 200 << QByteArray("{\"errCode\":\"-5\"}")
                                                    << "false|-5" << "";
        // The body of a failed HTTP answer is not evaluated, so its -3 is neither reported nor
        // recorded.
        QTest::newRow("company: server error") << "companyRegister" << 500 << QByteArray("{\"errCode\":\"-3\"}")
                                               << "false|" << "";

        QTest::newRow("vcard: empty list") << "vcard" << 200 << QByteArray("{\"code\":0,\"data\":{\"dataList\":[]}}")
                                           << "true|0|[]|138 0000 0000" << "";
        QTest::newRow("vcard: no data") << "vcard" << 200 << QByteArray("{\"code\":0}") << "true|0|[]|138 0000 0000" << "";
        // Shows three rules at once: code 1 still counts as a read answer, absent fields stay
        // empty with activated as 0, and the mobile of each entry is the number asked for. The 999
        // in the first entry is therefore replaced by 138 0000 0000.
        QTest::newRow("vcard: code 1, two entries, asked-for number") << "vcard" << 200
            << QByteArray("{\"code\":1,\"data\":{\"dataList\":["
                          "{\"companyName\":\"A\",\"companyCode\":\"ca\",\"employeeCode\":\"e1\",\"userId\":\"u1\","
                          "\"status\":1,\"activated\":true,\"mobile\":\"999\"},"
                          "{\"companyName\":\"B\",\"userId\":\"u2\"}]}}")
            << "true|1|[A/ca/e1/u1/1/1/138 0000 0000;B///u2//0/138 0000 0000]|138 0000 0000" << "";
        QTest::newRow("vcard: not JSON") << "vcard" << 200 << QByteArray("{\"code\":0,") << "false|0|[]|138 0000 0000"
                                         << "";
        QTest::newRow("vcard: server error") << "vcard" << 500 << QByteArray() << "false|0|[]|138 0000 0000" << "";
    }

    void results()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        QFETCH(QString, businessErrors);
        m_double.answerAt(pathOf(op), status, body);
        Call call;
        start(call, op);
        QTRY_COMPARE_WITH_TIMEOUT(call.reports(), 1, TestWait::scaled(15000));
        AccountServiceDouble::settle();
        QCOMPARE(call.reports(), 1);
        QCOMPARE(call.result->count(), 1);
        // first() is the argument list of the first emission, so this picks the render() overload
        // that joins arguments with '|'.
        QCOMPARE(render(call.result->first()), result);
        QCOMPARE(m_double.businessErrorCodes().join(','), businessErrors);
    }

    // The one-call requests release themselves; the plain ones stay with their caller.
    void ownership_data()
    {
        // Callers must know which kind they hold: deleting a request that releases itself, or
        // forgetting one that does not, would be an error on their side.
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("released");
        QTest::newRow("send code") << "send" << true;
        QTest::newRow("register company") << "companyRegister" << true;
        QTest::newRow("register account") << "register" << false;
        QTest::newRow("vCards") << "vcard" << false;
    }

    void ownership()
    {
        QFETCH(QString, op);
        QFETCH(bool, released);
        m_double.answerAt(pathOf(op), 200, routes().value(op).second);
        Call call;
        start(call, op);
        QTRY_COMPARE_WITH_TIMEOUT(call.reports(), 1, TestWait::scaled(15000));
        AccountServiceDouble::settle();
        // Read only after settle(), so that a request releasing itself from the event loop has had
        // its turn. An object that is still there is deleted by the Call.
        QCOMPARE(call.object.isNull(), released);
    }

    // An own time-out reports one failure; the late answer is dropped and the object serves
    // the next call.
    void timeOutThenReuse_data()
    {
        // Limited to the four operations whose branch in start() accepts a time-out. The failure
        // column looks the same as for an unreadable answer, so callers cannot tell the two apart
        // by the result.
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("success");
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("reused");
        QTest::newRow("company by invite code") << "info"
            << QByteArray("{\"code\":0,\"data\":{\"companyName\":\"A\"}}") << "false|0|" << "true|0|A";
        QTest::newRow("join company") << "join" << QByteArray("{\"code\":0,\"data\":{\"userId\":\"u\"}}")
                                      << "false|0|" << "true|0|u";
        QTest::newRow("join applications") << "apply" << QByteArray("{\"code\":0}") << "false|0|," << "true|0|,";
        QTest::newRow("vCards") << "vcard" << QByteArray("{\"code\":0}") << "false|0|[]|138 0000 0000"
                                << "true|0|[]|138 0000 0000";
    }

    void timeOutThenReuse()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, success);
        QFETCH(QString, failure);
        QFETCH(QString, reused);
        // Status 0 makes the double hold the answer back until releaseHeld(). The body is a
        // success, so a late answer that got through would show as an additional report.
        m_double.answerAt(pathOf(op), 0, success);
        Call call;
        start(call, op, kHeldAnswerTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(call.reports(), 1, TestWait::scaled(15000));
        QCOMPARE(render(call.result->first()), failure);
        // Released only after the time-out has been reported, which makes the answer late. The
        // wait for heldCount() to reach 0 keeps it from mixing with the answer set next.
        m_double.service.releaseHeld();
        QTRY_COMPARE(m_double.service.heldCount(), 0);

        m_double.answerAt(pathOf(op), 200, success);
        // The cast gives null if the object is gone, so the check also confirms that a request
        // outlives its own time-out.
        auto* request = qobject_cast<CHttpPlainRequest*>(call.object.data());
        QVERIFY(request);
        // Replaces the short time-out from start(), which is meant to expire and would be too
        // tight for a real answer.
        request->setTimeout(15000);
        // The static casts are valid because op also decided which class start() created. The
        // final else stands for "vcard", so a new row needs its own branch here.
        if (op == "info")
            static_cast<HttpGetCompanyInfoByInviteCode*>(request)->getCompanyInfoByInviteCode("AB12");
        else if (op == "join")
            static_cast<HttpJoinCompany*>(request)->joinCompany("AB12", "p");
        else if (op == "apply")
            static_cast<HttpQueryUserJoinApply*>(request)->queryUserJoinApply(MOBILE);
        else
            static_cast<HttpGetVcardByMobile*>(request)->getVcardByMobile("138 0000 0000");
        // The spies keep counting from the first call: one report for the time-out and one for the
        // second call. A late answer that was not dropped would bring the total to 3, which the
        // comparison after settle() catches.
        QTRY_COMPARE_WITH_TIMEOUT(call.reports(), 2, TestWait::scaled(15000));
        AccountServiceDouble::settle();
        QCOMPARE(call.reports(), 2);
        QCOMPARE(render(call.result->at(1)), reused);
    }

    // An expired login is the call's one report.
    void expiredLogin_data()
    {
        // An expired login can show in two ways, as HTTP status 480 or as a header on an ordinary
        // 200 answer. Both have to lead to the same report.
        QTest::addColumn<QString>("op");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("loginFlag");
        QTest::newRow("register, 480") << "register" << 480 << false;
        QTest::newRow("add employee, login flag") << "add" << 200 << true;
        QTest::newRow("vCards, 480") << "vcard" << 480 << false;
        QTest::newRow("register company, 480") << "companyRegister" << 480 << false;
        QTest::newRow("send code, login flag") << "send" << 200 << true;
    }

    void expiredLogin()
    {
        QFETCH(QString, op);
        QFETCH(int, status);
        QFETCH(bool, loginFlag);
        AccountServiceDouble::Headers headers;
        if (loginFlag)
            headers << qMakePair(QByteArray("impassport.login.flag"), QByteArray("true"));
        // The body is the operation's normal success answer, so the test shows that the expiry
        // takes precedence over a body that could be read.
        m_double.answerAt(pathOf(op), status, routes().value(op).second, headers);
        Call call;
        start(call, op, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(call.reports(), 1, TestWait::scaled(15000));
        AccountServiceDouble::settle();
        QCOMPARE(call.overdue->count(), 1);
        // A result next to the expiry would make the caller handle the same call twice.
        QCOMPARE(call.result->count(), 0);
    }

    // The company list is replaced by a list that was read, never by a failed call.
    void vcardListStoredOnlyOnSuccess()
    {
        MULTIPLEVCARD stored;
        stored.companyName = QStringLiteral("kept");
        // Puts a recognisable entry into the shared list, so that an unwanted overwrite can be
        // told from a list that was empty all along.
        CommonFun::setMultipleVcardList({stored});
        // It can live on the stack because this class does not delete itself, as ownership()
        // checks.
        HttpGetVcardByMobile request;
        QSignalSpy done(&request, &HttpGetVcardByMobile::signal_OnRequestFinish);
        // storeResult() is called from a handler, with the success flag passed on unchanged. That
        // flag is what decides whether the shared list is replaced.
        connect(&request, &HttpGetVcardByMobile::signal_OnRequestFinish,
                [](bool bSuccess, int, const QList<MULTIPLEVCARD>& list, const QString&) {
                    HttpGetVcardByMobile::storeResult(bSuccess, list);
                });

        // The JSON breaks off inside the first entry, so the call arrives with status 200 but
        // fails on reading. The stored entry must survive this.
        m_double.answerAt(pathOf("vcard"), 200, "{\"code\":0,\"data\":{\"dataList\":[{\"companyName\":");
        request.getVcardByMobile(MOBILE);
        QVERIFY(done.wait(TestWait::scaled(15000)));
        QCOMPARE(CommonFun::getMultipleVcardList().size(), 1);
        QCOMPARE(CommonFun::getMultipleVcardList().first().companyName, QStringLiteral("kept"));

        m_double.answerAt(pathOf("vcard"), 200, "{\"code\":0,\"data\":{\"dataList\":[{\"companyName\":\"new\"}]}}");
        request.getVcardByMobile(MOBILE);
        // wait() looks for a new emission from here on, so the one from the first call does not
        // satisfy it.
        QVERIFY(done.wait(TestWait::scaled(15000)));
        QCOMPARE(CommonFun::getMultipleVcardList().size(), 1);
        QCOMPARE(CommonFun::getMultipleVcardList().first().companyName, QStringLiteral("new"));
        // The answer contained no mobile, so this value can only come from the number passed to
        // the call.
        QCOMPARE(CommonFun::getMultipleVcardList().first().mobile, MOBILE);
        // The list is shared state outside this test, so it is emptied rather than left to
        // whatever runs next.
        CommonFun::setMultipleVcardList({});
    }
};

// Provides the application object whose event loop the waits above depend on. The moc output is
// included below it because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestHttpAccount)
#include "tst_httpaccount.moc"
