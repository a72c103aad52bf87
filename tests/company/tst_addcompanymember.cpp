/*
 * Drives AddCompanyMemberWidget through registering a company, adding a member and joining by
 * company code, against a loopback double of the account services. A test first sets the answers
 * by request path, then opens the form with openForm(), types and clicks by object name, and
 * compares the page, the notice, the message boxes and the recorded requests. Answers have to be
 * set before the step that sends the request, and for registration that step is the opening
 * itself. The service double lives for the whole run, while init() and cleanup() begin and end it
 * around each test and remove forms left over.
 */
#include "CompressedAnswers.h"
#include "../http/AccountServiceDouble.h"
#include "FormProbe.h"
#include "MessageLog.h"

#include "company/AddCompanyMemberWidget.h"
#include "company/SmsCodeCountdown.h"
#include "common/CommonFun.h"
#include "common/InertText.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CPushButtonIconEx.h"
#include "qcef/CaptchaPlatformWidget.h"
#include "platform/cef/browser/CefRuntime.h"

#include "WindowShots.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QScopeGuard>
#include <QTranslator>
#include <QtTest>

namespace {

const QString kMobile = QStringLiteral("13800000000");
const QString kSend = QStringLiteral("/ids/sendMobileVerifyCode");
const QString kCheck = QStringLiteral("/ids/checkSmsVerifyCode");
const QString kRegister = QStringLiteral("/ids/registerAccount");
const QString kAdd = QStringLiteral("/center/company/addEmployee.do");
const QString kLookup = QStringLiteral("/center/company/getCompanyInfoByInviteCode.do");
const QString kJoin = QStringLiteral("/center/company/joinCompany.do");
// Has upper and lower case letters, digits and a sign in 8 characters, so the password page lets
// it pass. Tests also search request bodies for it, to make sure that it isn't sent in clear.
const QString kPassword = QStringLiteral("Abc123!x");

// setText replaces the whole content and goes past any validator, but it keeps to the edit's
// maximum length and emits textChanged if the text differs. Tests that need characters refused one
// by one send key clicks instead.
void type(QWidget* form, const char* edit, const QString& text)
{
    part<QLineEdit>(form, edit)->setText(text);
}

// Answers every message box that opens: keeps its text and presses OK.
class BoxAnswerer : public QObject
{
public:
    // Polls every 20 ms. A timer also fires inside the event loop of a modal box, so a box that
    // blocks the code which opened it still gets its answer.
    BoxAnswerer()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<BaseDialogEx*>(window);
                // A box that was answered but not yet deleted can still be among the top-level
                // widgets; skipping hidden ones keeps it from being recorded twice.
                if (!box || !box->isVisible())
                    continue;
                // The text is taken before OK is pressed, because closing may end the box. Line
                // feeds are removed so that an expected text can be written as one line.
                texts << shownText(box->findChild<QLabel*>(QStringLiteral("m_labContent"))).remove(QLatin1Char('\n'));
                box->slot_Ok();
            }
        });
        m_timer.start(20);
    }
    // In order of opening. In the join flow index 0 is the question before sending and index 1 the
    // failure message, if there is one.
    QStringList texts;

private:
    QTimer m_timer;
};

// Carries the same account data whatever the code, so a test with code 1 or 2 also shows that the
// form doesn't log in on data that comes with a refusal. With code 0, "C9" and "E7" become the
// login name "E7@C9".
QByteArray registered(int code)
{
    return QByteArray(R"({"code":)") + QByteArray::number(code) +
           R"(,"data":{"account":"a","companyCode":"C9","employeeCode":"E7"}})";
}

} // namespace

// The company member form against the loopback account services.
class TestAddCompanyMember : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The backend is chosen before the first form exists, since the form contains a captcha
        // widget built on it.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        QVERIFY(m_service.setUp());
        // The translation tests load "Resources/Language/IM_zh_CN.qm" by a relative path, which
        // resolves against this folder.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
    }
    void cleanupTestCase() { m_service.tearDown(); }
    void init()
    {
        m_service.beginTest();
        // The default answer lets the code sent on opening succeed without a notice. A test that
        // needs another outcome sets its own answer for the same path before it opens the form.
        m_service.answerAt(kSend, 200, R"({"errCode":"1001"})");
    }
    void cleanup()
    {
        // A failed check returns from the test at once and can leave its form open. Such forms are
        // scheduled for deletion here, and the event loop gets its turn before the service ends
        // the test.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<AddCompanyMemberWidget*>(window))
                window->deleteLater();
        AccountServiceDouble::settle();
        m_service.endTest();
    }

    // The rows ask for at least three of four kinds of character: lower case, upper case, digits
    // and signs. "abc123def" has two kinds and fails, "abc12_" has three and passes. For the
    // length, 20 characters pass (five times "aB3-"), 21 and 3 fail.
    void passwordRule_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("lower and digits") << "abc123def" << false;
        QTest::newRow("upper and signs") << "ABC!!!$$" << false;
        QTest::newRow("lower upper digits") << "abC123" << true;
        QTest::newRow("lower digits sign") << "abc12_" << true;
        QTest::newRow("all four, 20") << "aB3-aB3-aB3-aB3-aB3-" << true;
        // From here to the backslash row, and in the last row, the text has 7 characters with
        // lower case, upper case and digits. Length and kinds are therefore fine, and the refusal
        // can come only from the one foreign character.
        QTest::newRow("space") << "abC 123" << false;
        QTest::newRow("plus") << "abC123+" << false;
        QTest::newRow("range inside the signs") << "abC123." << false;
        QTest::newRow("backslash") << "abC123\\" << false;
        QTest::newRow("3 characters") << "aB3" << false;
        QTest::newRow("21 characters") << "aB3-aB3-aB3-aB3-aB3-a" << false;
        QTest::newRow("non-ASCII letter") << "abC123é" << false;
    }
    void passwordRule()
    {
        QFETCH(QString, password);
        QFETCH(bool, accepted);
        QCOMPARE(AddCompanyMemberWidget::checkPasswordRule(password), accepted);
    }

    // Walks the whole registration: the code sent on opening, the code check, the password, the
    // company name and the register call. Values handed from one step to the next, such as the
    // operation code, are checked where they arrive.
    void registerEnterprise()
    {
        m_service.answerAt(kCheck, 200, R"({"code":0,"operationCode":"op-1"})");
        m_service.answerAt(kRegister, 200, registered(0));
        QPointer<AddCompanyMemberWidget> form = openForm(RegisterEnterprise);
        QSignalSpy relogin(form.data(), &AddCompanyMemberWidget::signal_loginAgain);
        QTRY_COMPARE(m_service.service.requestCount(), 1);
        const LoopbackRequest sent = m_service.service.requests().first();
        QCOMPARE(sent.params.value("mobile"), kMobile);
        QCOMPARE(sent.params.value("sceneId"), QStringLiteral("1"));
        QCOMPARE(pageShown(form), QStringLiteral("verifyPhoneNumPage"));

        // Short and cut codes send nothing.
        type(form, "verifyPhoneNumLineEdit", "12345");
        click(form, "btnVerifyPhoneNumNext");
        // No translator is installed in this test, so notices appear as their source keys. The
        // same holds for the other tests that compare with such keys.
        QCOMPARE(noticeShown(form), QStringLiteral("verifyCodeErrorInputAgain"));
        type(form, "verifyPhoneNumLineEdit", "1234567");
        // Seven digits come back as six: the edit's length limit cuts text that is set by code as
        // well as typed text.
        QCOMPARE(part<QLineEdit>(form, "verifyPhoneNumLineEdit")->text(), QStringLiteral("123456"));
        type(form, "verifyPhoneNumLineEdit", "");
        QVERIFY(!part<QPushButton>(form, "btnVerifyPhoneNumNext")->isEnabled());
        // A wrongly sent request would reach the service only after the event loop has run, so the
        // count is compared after settling and not right after the click.
        AccountServiceDouble::settle();
        QCOMPARE(m_service.service.requestCount(), 1);

        type(form, "verifyPhoneNumLineEdit", "654321");
        click(form, "btnVerifyPhoneNumNext");
        // The button is off from the click until the answer, so a second click can't send the same
        // code twice.
        QVERIFY(!part<QPushButton>(form, "btnVerifyPhoneNumNext")->isEnabled());
        QTRY_COMPARE(pageShown(form), QStringLiteral("setPasswordPage"));
        QCOMPARE(requestsTo(kCheck).first().params.value("verifyCode"), QStringLiteral("654321"));

        type(form, "setPasswordLineEdit", kPassword);
        click(form, "btnSetPasswordNext");
        QCOMPARE(pageShown(form), QStringLiteral("fillCompanyPage"));
        QVERIFY(!part<QPushButton>(form, "btnFillCompanyNext")->isEnabled());
        type(form, "companyNameLineEdit", "Acm");
        // Three characters are too few for a company name; the next text has seven and lets the
        // click below through.
        QVERIFY(!part<QPushButton>(form, "btnFillCompanyNext")->isEnabled());
        type(form, "companyNameLineEdit", "Acme 公司");

        bool openAtSignal = false;
        // Records whether the form was still open at the moment of the signal. Looking after the
        // wait would be too late, since the form closes and deletes itself once the signal is out.
        connect(form.data(), &AddCompanyMemberWidget::signal_loginAgain, this,
                [&] { openAtSignal = form && form->isVisible(); });
        click(form, "btnFillCompanyNext");
        QTRY_COMPARE(relogin.count(), 1);
        // The arguments are the company code, the login name made as employeeCode + "@" +
        // companyCode, and the password as typed.
        QCOMPARE(relogin.first(), (QVariantList{"C9", "E7@C9", kPassword}));
        QVERIFY(openAtSignal);
        QTRY_VERIFY(form.isNull());

        const LoopbackRequest reg = requestsTo(kRegister).first();
        QCOMPARE(reg.params.value("mobile"), kMobile);
        QCOMPARE(reg.params.value("userName"), QStringLiteral("王小明"));
        QCOMPARE(reg.params.value("companyName"), QStringLiteral("Acme 公司"));
        // "op-1" came with the answer to the code check; the form has to keep it over two pages
        // and hand it to the register call.
        QCOMPARE(reg.params.value("operationCode"), QStringLiteral("op-1"));
        QVERIFY(!reg.params.value("encryptPassword").isEmpty());
        // The search covers the raw body, so the clear password would be found under any parameter
        // name, not just the expected one.
        QVERIFY(!reg.body.contains(kPassword.toUtf8()));
        QVERIFY(!reg.params.value("deviceNo").isEmpty());
    }

    // Code 1 has a text of its own, while code 2 and a failed transfer share the general one.
    void registerAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("1") << 200 << registered(1) << "operationExpiredLogoutAndRegisterAgain";
        QTest::newRow("2") << 200 << registered(2) << "serverexception";
        QTest::newRow("transfer failure") << 500 << QByteArray() << "serverexception";
    }
    // After a refusal the user must be able to try again: the button is back on, the company page
    // stays and no login signal goes out.
    void registerAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        m_service.answerAt(kCheck, 200, R"({"code":0,"operationCode":"op-1"})");
        m_service.answerAt(kRegister, status, body);
        QPointer<AddCompanyMemberWidget> form = openForm(RegisterEnterprise);
        QSignalSpy relogin(form.data(), &AddCompanyMemberWidget::signal_loginAgain);
        type(form, "verifyPhoneNumLineEdit", "654321");
        click(form, "btnVerifyPhoneNumNext");
        QTRY_COMPARE(pageShown(form), QStringLiteral("setPasswordPage"));
        type(form, "setPasswordLineEdit", kPassword);
        click(form, "btnSetPasswordNext");
        type(form, "companyNameLineEdit", "Acme Ltd");
        click(form, "btnFillCompanyNext");
        QTRY_COMPARE(noticeShown(form), notice);
        QVERIFY(part<QPushButton>(form, "btnFillCompanyNext")->isEnabled());
        QCOMPARE(pageShown(form), QStringLiteral("fillCompanyPage"));
        QCOMPARE(relogin.count(), 0);
    }

    // An errCode of "-4" switches the form to the captcha page. A token from the captcha sends the
    // code request again with the token in it, and cancelling returns to the code page without
    // sending.
    void captchaFallback()
    {
        m_service.answerAt(kSend, 200, R"({"errCode":"-4"})");
        // With no ticket to be had the captcha can't complete by itself, so the test plays its
        // part by calling the token and cancel slots.
        m_service.answerAt(QStringLiteral("/ids/getVerifyCodeTicket"), 404, QByteArray());
        QPointer<AddCompanyMemberWidget> form = openForm(RegisterEnterprise);
        QTRY_COMPARE(pageShown(form), QStringLiteral("verifyImagePage"));
        QTRY_COMPARE(requestsTo(QStringLiteral("/ids/getVerifyCodeTicket")).size(), 1);
        // Let the countdown move, then hold it still.
        form->smsCode()->setTickInterval(10);
        QTRY_VERIFY(form->smsCode()->secondsLeft() < SmsCodeCountdown::kSeconds - 3);
        // At one hour per tick no second passes during the test, so the value read on the next
        // line can be compared exactly later.
        form->smsCode()->setTickInterval(3600000);
        const int left = form->smsCode()->secondsLeft();

        auto* captcha = part<CaptchaPlatformWidget>(form, "captchaPlatformWidget");
        // Replaces the "-4" answer before the token is handed over; otherwise the repeated request
        // would lead straight back to the captcha page.
        m_service.answerAt(kSend, 200, R"({"errCode":"1001"})");
        captcha->slot_setToken(QStringLiteral("tok"));
        QCOMPARE(pageShown(form), QStringLiteral("verifyPhoneNumPage"));
        QTRY_COMPARE(requestsTo(kSend).size(), 2);
        const LoopbackRequest byImage = requestsTo(kSend).last();
        QCOMPARE(byImage.params.value("verifyCodeTypeNew"), QStringLiteral("true"));
        QCOMPARE(byImage.params.value("uuid"), captcha->uuid());
        QCOMPARE(byImage.params.value("verifyCode"), QStringLiteral("tok"));
        // Sending by captcha belongs to the same wait for a code, so the countdown must go on from
        // where it was and not start again.
        QCOMPARE(form->smsCode()->secondsLeft(), left);

        // Cancelling goes back without a request.
        m_service.answerAt(kSend, 200, R"({"errCode":"-4"})");
        // click() needs an enabled button, not a visible one, so the test doesn't have to wait
        // until the countdown shows it.
        click(form, "btnRegainVerifyCode");
        QTRY_COMPARE(pageShown(form), QStringLiteral("verifyImagePage"));
        // Counted once the captcha page is up, so the request that caused it is included and any
        // further one would have to come from cancelling.
        const int sends = requestsTo(kSend).size();
        captcha->slot_cancelToken();
        QCOMPARE(pageShown(form), QStringLiteral("verifyPhoneNumPage"));
        AccountServiceDouble::settle();
        QCOMPARE(requestsTo(kSend).size(), sends);
    }

    void sendAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        // "01001" differs from the success answer "1001" by its leading zero alone. The codes must
        // be compared as text: read as numbers both are 1001, and the day's limit would pass for a
        // success.
        QTest::newRow("day's maximum") << 200 << QByteArray(R"({"errCode":"01001"})") << "hasMaximumCodesTodayTryAgainTomorrow";
        QTest::newRow("wrong number") << 200 << QByteArray(R"({"errCode":"-1"})") << "phoneNumError";
        QTest::newRow("other") << 200 << QByteArray(R"({"errCode":"7"})") << "currentNetCannotUsed";
        QTest::newRow("transfer failure") << 500 << QByteArray() << "currentNetCannotUsed";
    }
    void sendAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        // Set before openForm(), because opening in this mode already sends the code request and
        // its answer brings up the notice.
        m_service.answerAt(kSend, status, body);
        QPointer<AddCompanyMemberWidget> form = openForm(RegisterEnterprise);
        QTRY_COMPARE(noticeShown(form), notice);
        QCOMPARE(pageShown(form), QStringLiteral("verifyPhoneNumPage"));
    }

    // The label and the resend button take turns: the label shows while seconds are left, the
    // button after the last one. Resending starts the full countdown again, empties the code edit
    // and sends a second request.
    void countdownEndsInResendButton()
    {
        QPointer<AddCompanyMemberWidget> form = openForm(RegisterEnterprise);
        auto* label = part<QLabel>(form, "lblRegainTime");
        auto* resend = part<QPushButton>(form, "btnRegainVerifyCode");
        QVERIFY(label->isVisible() && !resend->isVisible());
        QCOMPARE(label->text(), QStringLiteral("getVerifiyCodeAgaininSeconds"));
        // Shortens the tick and not the number of seconds, so the countdown passes through all its
        // values in a fraction of the real time.
        form->smsCode()->setTickInterval(5);
        QTRY_VERIFY_WITH_TIMEOUT(resend->isVisible(), 10000);
        QVERIFY(!label->isVisible());
        QCOMPARE(form->smsCode()->secondsLeft(), 0);

        // Slowed down again before resending; at 5 ms per tick the countdown could already have
        // dropped below its start value when it is compared.
        form->smsCode()->setTickInterval(3600000);
        type(form, "verifyPhoneNumLineEdit", "111");
        resend->click();
        QVERIFY(label->isVisible() && !resend->isVisible());
        QCOMPARE(form->smsCode()->secondsLeft(), SmsCodeCountdown::kSeconds);
        QVERIFY(part<QLineEdit>(form, "verifyPhoneNumLineEdit")->text().isEmpty());
        QTRY_COMPARE(requestsTo(kSend).size(), 2);
    }

    // A number needs 11 digits and a leading 1, and a name more than one character. An empty
    // notice column marks the rows that must reach the service.
    void memberInputRules_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("notice"); // empty: sent
        QTest::newRow("valid") << "13912345678" << "李四" << "";
        QTest::newRow("starts with 2") << "23912345678" << "李四" << "inputPhoneNumberError";
        QTest::newRow("10 digits") << "1391234567" << "李四" << "inputPhoneNumberError";
        // Without the x, ten digits remain, one short of a full number.
        QTest::newRow("letters are not typed") << "1391234567x" << "李四" << "inputPhoneNumberError";
        QTest::newRow("1-character name") << "13912345678" << "李" << "inputRealName";
        QTest::newRow("20-character name") << "13912345678" << QString(20, QLatin1Char('n')) << "";
    }
    void memberInputRules()
    {
        QFETCH(QString, phone);
        QFETCH(QString, name);
        QFETCH(QString, notice);
        m_service.answerAt(kAdd, 200, R"({"code":0})");
        QPointer<AddCompanyMemberWidget> form = openForm(AddTeamMember);
        QCOMPARE(pageShown(form), QStringLiteral("addMember1Page"));
        click(form, "btnAddMember1");
        QCOMPARE(pageShown(form), QStringLiteral("addMember2Page"));
        // Key clicks pass through the edit's validator, which setText would skip, so characters
        // that can't be typed are left out as they would be for a user.
        QTest::keyClicks(part<QLineEdit>(form, "memberPhoneNumLineEdit"), phone);
        type(form, "memberNameLineEdit", name);
        click(form, "btnAddMember2");
        if (notice.isEmpty()) {
            QTRY_COMPARE(pageShown(form), QStringLiteral("addSuccessPage"));
            const LoopbackRequest added = requestsTo(kAdd).first();
            // Compared with what the edit holds and not with the row's text, since the edit may
            // have refused some of the keys.
            QCOMPARE(added.params.value("mobile"), part<QLineEdit>(form, "memberPhoneNumLineEdit")->text());
            QCOMPARE(added.params.value("employeeName"), name);
        } else {
            // Read right after the click, without waiting: the input is checked before anything is
            // sent.
            QCOMPARE(noticeShown(form), notice);
            AccountServiceDouble::settle();
            QCOMPARE(requestsTo(kAdd).size(), 0);
        }
    }

    // The order of the changes counts. With the name emptied, the button stays on while the phone
    // edit holds "1", but the next change of the phone, to "12", turns it off.
    void memberButtonFollowsBothEdits()
    {
        QPointer<AddCompanyMemberWidget> form = openForm(AddTeamMember);
        auto* add = part<QPushButton>(form, "btnAddMember2");
        QVERIFY(!add->isEnabled());
        type(form, "memberNameLineEdit", "李四");
        QVERIFY(add->isEnabled());
        type(form, "memberPhoneNumLineEdit", "1");
        QVERIFY(add->isEnabled());
        type(form, "memberNameLineEdit", "");
        QVERIFY(add->isEnabled());
        type(form, "memberPhoneNumLineEdit", "12");
        QVERIFY(!add->isEnabled());
        type(form, "memberPhoneNumLineEdit", "");
        type(form, "memberNameLineEdit", "");
        QVERIFY(!add->isEnabled());
    }

    // Code 9 has no text of its own and gets the general one, unlike 1 to 4. A failed transfer has
    // yet another text, so the user can tell the network from a refusal.
    void addMemberAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice");
        QTest::newRow("1") << 200 << QByteArray(R"({"code":1})") << "requestParamError";
        QTest::newRow("2") << 200 << QByteArray(R"({"code":2})") << "onlyAdminCanAddMember";
        QTest::newRow("3") << 200 << QByteArray(R"({"code":3})") << "phoneNumAlreadyRegistered";
        QTest::newRow("4") << 200 << QByteArray(R"({"code":4})") << "beyondEnterpriseSize";
        QTest::newRow("9") << 200 << QByteArray(R"({"code":9})") << "addMemberExceptionTryAgain";
        QTest::newRow("transfer failure") << 500 << QByteArray() << "currentNetCannotUsed";
    }
    // The button goes off with the click and comes back with the notice. The form stays on the
    // input page, so the entered data can be corrected and sent again.
    void addMemberAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        m_service.answerAt(kAdd, status, body);
        QPointer<AddCompanyMemberWidget> form = openForm(AddTeamMember);
        click(form, "btnAddMember1");
        type(form, "memberPhoneNumLineEdit", "13912345678");
        type(form, "memberNameLineEdit", "李四");
        click(form, "btnAddMember2");
        QVERIFY(!part<QPushButton>(form, "btnAddMember2")->isEnabled());
        QTRY_COMPARE(noticeShown(form), notice);
        QVERIFY(part<QPushButton>(form, "btnAddMember2")->isEnabled());
        QCOMPARE(pageShown(form), QStringLiteral("addMember2Page"));
    }

    void lookupAnswers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("failure") << 500 << QByteArray() << "netAccessFailAndCheck";
        // For codes 2 and 3 the Chinese text is expected although no translator is installed, so
        // these two messages don't depend on a translation file.
        QTest::newRow("2") << 200 << QByteArray(R"({"code":2})") << "企业码错误，请联系企业管理员确认！";
        QTest::newRow("3") << 200 << QByteArray(R"({"code":3})") << "企业码已过期，请联系企业管理员重新获取！";
        QTest::newRow("other") << 200 << QByteArray(R"({"code":8})") << "systemExceptionTryAgainLater";
    }
    void lookupAnswers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        m_service.answerAt(kLookup, status, body);
        QPointer<AddCompanyMemberWidget> form = openForm(JoinByEnterpriseCode);
        toCompanyCode(form);
        // Must exist before the click, so that it is already polling when the answer opens a box.
        BoxAnswerer boxes;
        type(form, "enterCompanyCodeLineEdit", "ABCD");
        click(form, "btnEnterCompanyCodeNext");
        QTRY_COMPARE(boxes.texts, QStringList{message});
        QVERIFY(part<QPushButton>(form, "btnEnterCompanyCodeNext")->isEnabled());
        // Without a company found there is nothing to join, so a failed lookup must not go on to
        // the join call.
        QCOMPARE(requestsTo(kJoin).size(), 0);
    }

    // Two limits act at different points: below 4 characters the button stays off, while 21
    // characters leave it on and are refused at the click.
    void companyCodeLength_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("sent");
        QTest::newRow("3") << "ABC" << false << false;
        QTest::newRow("4") << "ABCD" << true << true;
        QTest::newRow("21") << QString(21, QLatin1Char('A')) << true << false;
    }
    void companyCodeLength()
    {
        QFETCH(QString, code);
        QFETCH(bool, enabled);
        QFETCH(bool, sent);
        // The request is held and not answered, as heldCount() shows below. That keeps the call
        // open long enough to see the button switched off.
        m_service.answerAt(kLookup, 0, R"({"code":2})");
        QPointer<AddCompanyMemberWidget> form = openForm(JoinByEnterpriseCode);
        toCompanyCode(form);
        type(form, "enterCompanyCodeLineEdit", code);
        auto* next = part<QPushButton>(form, "btnEnterCompanyCodeNext");
        QCOMPARE(next->isEnabled(), enabled);
        if (!enabled)
            return;
        click(form, "btnEnterCompanyCodeNext");
        if (sent) {
            QTRY_COMPARE(m_service.service.heldCount(), 1);
            QVERIFY(!next->isEnabled());
        } else {
            // The refused length brings the same notice key as a bad member name does.
            QCOMPARE(noticeShown(form), QStringLiteral("inputRealName"));
            AccountServiceDouble::settle();
            QCOMPARE(requestsTo(kLookup).size(), 0);
        }
        BoxAnswerer boxes;
        // Ends the held call. Its code 2 then opens one error box, which the answerer created just
        // before records and closes.
        m_service.service.releaseHeld();
        if (sent)
            QTRY_COMPARE(boxes.texts.size(), 1);
    }

    // Code 0 means that the user is in at once, code 1 that an administrator still has to decide.
    // Both end the form, but only the first leads to a new login.
    void join_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("page");
        QTest::newRow("joined") << QByteArray(R"({"code":0,"data":{"userId":"u-77"}})") << "joinSuccessPage";
        QTest::newRow("waits for approval") << QByteArray(R"({"code":1})") << "auditStatusPage";
    }
    void join()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, page);
        m_service.answerAt(kLookup, 200, R"({"code":0,"data":{"companyName":"Acme"}})");
        m_service.answerAt(kJoin, 200, answer);
        QPointer<AddCompanyMemberWidget> form = openForm(JoinByEnterpriseCode);
        QSignalSpy relogin(form.data(), &AddCompanyMemberWidget::signal_loginAgain);
        toCompanyCode(form);
        BoxAnswerer boxes;
        type(form, "enterCompanyCodeLineEdit", "ABCD");
        click(form, "btnEnterCompanyCodeNext");
        QTRY_COMPARE(pageShown(form), page);
        // One box in all: the question before joining. Its OK sends the join request, and neither
        // outcome adds another box.
        QCOMPARE(boxes.texts, QStringList{"youAreApplyingSureToSubmit"});
        const LoopbackRequest joined = requestsTo(kJoin).first();
        QCOMPARE(joined.params.value("inviteCode"), QStringLiteral("ABCD"));
        QVERIFY(!joined.params.value("encryptPassword").isEmpty());
        QVERIFY(!joined.body.contains(kPassword.toUtf8()));
        if (page == QLatin1String("joinSuccessPage")) {
            click(form, "btnJoinSuccessNext");
            QCOMPARE(relogin.count(), 1);
            // The company code is empty here, because the user id from the answer serves as the
            // login name by itself.
            QCOMPARE(relogin.first(), (QVariantList{"", "u-77", kPassword}));
        } else {
            click(form, "btnAuditStatusNext");
            QCOMPARE(relogin.count(), 0);
        }
        QTRY_VERIFY(form.isNull());
    }

    // Code 1 is missing from the rows because it isn't a failure: it leads to the page that waits
    // for approval.
    void joinFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("failure") << 500 << QByteArray() << "currentNetCannotUsed";
        QTest::newRow("2") << 200 << QByteArray(R"({"code":2})") << "codeIsWrongPleaseContactAdministrator";
        QTest::newRow("3") << 200 << QByteArray(R"({"code":3})") << "codeHasExpiredPleaseContactAdministrator";
        QTest::newRow("4") << 200 << QByteArray(R"({"code":4})") << "youHaveAlreadyJoinedTheCompany";
        QTest::newRow("5") << 200 << QByteArray(R"({"code":5})") << "operationExpiredLogoutAndRegisterAgain";
        QTest::newRow("6") << 200 << QByteArray(R"({"code":6})") << "serverexception";
    }
    void joinFailures()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, message);
        m_service.answerAt(kLookup, 200, R"({"code":0,"data":{"companyName":"Acme"}})");
        m_service.answerAt(kJoin, status, answer);
        QPointer<AddCompanyMemberWidget> form = openForm(JoinByEnterpriseCode);
        toCompanyCode(form);
        BoxAnswerer boxes;
        type(form, "enterCompanyCodeLineEdit", "ABCD");
        click(form, "btnEnterCompanyCodeNext");
        // The first box is the question before joining, the second the failure. Waiting for both
        // makes sure that last() isn't still the question.
        QTRY_COMPARE(boxes.texts.size(), 2);
        QCOMPARE(boxes.texts.last(), message);
        QCOMPARE(pageShown(form), QStringLiteral("enterCompanyCodePage"));
    }

    // Every call the form waits for ends the wait, whatever ends the call: the button comes
    // back with the step's failure message. 480 and the login-flag header are the two ways
    // the service says the login expired.
    void waitEnds_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("message");
        // Two outcomes for six steps make 12 rows; the time-out below is the thirteenth.
        for (const char* outcome : {"480", "login flag"}) {
            QTest::addRow("send code, %s", outcome) << "send" << outcome << "currentNetCannotUsed";
            QTest::addRow("check code, %s", outcome) << "check" << outcome << "verifiyCodeIncorrecTorExpired";
            QTest::addRow("register, %s", outcome) << "register" << outcome << "serverexception";
            QTest::addRow("add member, %s", outcome) << "add" << outcome << "currentNetCannotUsed";
            QTest::addRow("look up, %s", outcome) << "lookup" << outcome << "netAccessFailAndCheck";
            QTest::addRow("join, %s", outcome) << "join" << outcome << "currentNetCannotUsed";
        }
        QTest::newRow("look up, time-out") << "lookup" << "time-out" << "netAccessFailAndCheck";
    }
    void waitEnds()
    {
        QFETCH(QString, step);
        QFETCH(QString, outcome);
        QFETCH(QString, message);
        const QMap<QString, QString> paths{{"send", kSend}, {"check", kCheck}, {"register", kRegister},
                                           {"add", kAdd}, {"lookup", kLookup}, {"join", kJoin}};
        // "send" and "join" have no entry, as neither starts from a button of its own. value()
        // then returns a null pointer, and the two button checks below are skipped.
        const QMap<QString, const char*> buttons{{"check", "btnVerifyPhoneNumNext"},
                                                 {"register", "btnFillCompanyNext"},
                                                 {"add", "btnAddMember2"},
                                                 {"lookup", "btnEnterCompanyCodeNext"}};
        // Good answers for the earlier steps come first. The answer for the step under test is set
        // after them, so for "check" and "lookup" it replaces one of these.
        m_service.answerAt(kCheck, 200, R"({"code":0,"operationCode":"op-1"})");
        m_service.answerAt(kLookup, 200, R"({"code":0,"data":{"companyName":"Acme"}})");
        // The bodies for 480 and the login flag both say code 0, so a form that looked at the body
        // alone would take the call for a success.
        if (outcome == QLatin1String("480"))
            m_service.answerAt(paths.value(step), 480, R"({"code":0})");
        else if (outcome == QLatin1String("login flag"))
            m_service.answerAt(paths.value(step), 200, registered(0),
                               {{CommonFun::getLoginFlagHeaderName().toLatin1(), "true"}});
        else
            m_service.holdAnswerAt(paths.value(step), R"({"code":0})");

        // A join call can be reached only through a lookup, so both steps open the form in the
        // same mode.
        const int mode = step == QLatin1String("add")                                    ? AddTeamMember
                         : step == QLatin1String("lookup") || step == QLatin1String("join") ? JoinByEnterpriseCode
                                                                                          : RegisterEnterprise;
        QPointer<AddCompanyMemberWidget> form = openForm(mode);
        BoxAnswerer boxes;
        if (step == QLatin1String("check") || step == QLatin1String("register")) {
            type(form, "verifyPhoneNumLineEdit", "654321");
            click(form, "btnVerifyPhoneNumNext");
        }
        if (step == QLatin1String("register")) {
            QTRY_COMPARE(pageShown(form), QStringLiteral("setPasswordPage"));
            type(form, "setPasswordLineEdit", kPassword);
            click(form, "btnSetPasswordNext");
            type(form, "companyNameLineEdit", "Acme Ltd");
            click(form, "btnFillCompanyNext");
        } else if (step == QLatin1String("add")) {
            click(form, "btnAddMember1");
            type(form, "memberPhoneNumLineEdit", "13912345678");
            type(form, "memberNameLineEdit", "李四");
            click(form, "btnAddMember2");
        } else if (mode == JoinByEnterpriseCode) {
            toCompanyCode(form);
            type(form, "enterCompanyCodeLineEdit", "ABCD");
            click(form, "btnEnterCompanyCodeNext");
        }
        if (const char* button = buttons.value(step))
            QVERIFY(!part<QPushButton>(form, button)->isEnabled());

        // The time-out row has to wait until the form itself gives up on the call, hence the
        // longer limit.
        const int limit = outcome == QLatin1String("time-out") ? 30000 : 10000;
        // value() gives an empty string while the box is still to come, so polling never reads
        // past the end of the list. For "join" index 0 holds the question, so the failure is at
        // index 1.
        if (mode == JoinByEnterpriseCode)
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.value(step == QLatin1String("join") ? 1 : 0), message, limit);
        else
            QTRY_COMPARE_WITH_TIMEOUT(noticeShown(form), message, limit);
        if (const char* button = buttons.value(step))
            QVERIFY(part<QPushButton>(form, button)->isEnabled());
        // A failed call must not be repeated by itself: one user action, one request.
        QCOMPARE(requestsTo(paths.value(step)).size(), 1);
    }

    // A company name with markup from the service, or typed by the user, is plain text: the
    // form takes it as any other name and every box shows it as written. Direction controls
    // in it reorder neither the name nor the words around it: they are removed, and among
    // the program's words the name stands in an isolate.
    void companyNameShownAsWritten_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("drawn");
        // As rich text this would show a heading with "大" and an image. shownText() renders a
        // label's markup, so getting the raw text back proves that the label treats it as plain.
        const QString markup = QStringLiteral("<h1>大</h1><img src=x>");
        QTest::newRow("markup") << markup << markup;
        // U+202E turns the direction of what follows, so "dtl.exe" would be drawn backwards. The
        // expected text lacks the control and keeps the letters in their stored order.
        QTest::newRow("override") << QStringLiteral("Acme") + QChar(0x202E) + QStringLiteral("dtl.exe")
                                  << QStringLiteral("Acmedtl.exe");
    }

    void companyNameShownAsWritten()
    {
        QFETCH(QString, name);
        QFETCH(QString, drawn);
        QTranslator translator;
        // The translated sentences have a place for the company name and the bare keys don't, so
        // without the translation the name wouldn't appear in the question or on the success page.
        QVERIFY(translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
        m_service.answerAt(kLookup, 200,
                           QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"companyName", name}}}}).toJson());
        m_service.answerAt(kJoin, 200, R"({"code":0,"data":{"userId":"u-77"}})");
        QPointer<AddCompanyMemberWidget> form = openForm(JoinByEnterpriseCode);
        toCompanyCode(form);
        BoxAnswerer boxes;
        type(form, "enterCompanyCodeLineEdit", "ABCD");
        click(form, "btnEnterCompanyCodeNext");
        QTRY_COMPARE(pageShown(form), QStringLiteral("joinSuccessPage"));
        // U+2068 opens an isolate and U+2069 closes it. Text between them can't change the
        // direction of the words around it.
        const QString isolated = QChar(0x2068) + drawn + QChar(0x2069);
        QCOMPARE(boxes.texts, QStringList{QStringLiteral("你正在申请加入%1，确定提交吗？").arg(isolated)});
        QCOMPARE(shownText(part<QLabel>(form, "label_37")), QStringLiteral("你已加入%1").arg(isolated));

        auto* pending = new AddCompanyMemberWidget(PendingJoinApplication, kMobile, "王小明", name, "<b>Li</b>");
        // Here the name stands alone in its label, with no words to protect, so it is expected
        // without the isolate marks.
        QCOMPARE(shownText(part<QLabel>(pending, "label_24")), drawn);
        QCOMPARE(shownText(part<QLabel>(pending, "label_25")), QStringLiteral("<b>Li</b>"));
        delete pending;

        m_service.answerAt(kCheck, 200, R"({"code":0,"operationCode":"op-1"})");
        m_service.answerAt(kRegister, 200, registered(0));
        QPointer<AddCompanyMemberWidget> registering = openForm(RegisterEnterprise);
        type(registering, "verifyPhoneNumLineEdit", "654321");
        click(registering, "btnVerifyPhoneNumNext");
        QTRY_COMPARE(pageShown(registering), QStringLiteral("setPasswordPage"));
        type(registering, "setPasswordLineEdit", kPassword);
        click(registering, "btnSetPasswordNext");
        type(registering, "companyNameLineEdit", name);
        click(registering, "btnFillCompanyNext");
        QTRY_COMPARE(requestsTo(kRegister).size(), 1);
        // Cleaning is a matter of display: the service gets the name exactly as entered, direction
        // control included.
        QCOMPARE(requestsTo(kRegister).first().params.value("companyName"), name);
        QCoreApplication::removeTranslator(&translator);
    }

    // A name of megabytes, or one that stacks marks, is cut before it is measured or laid
    // out: the prompt and the success page show a cut name. The reader already cuts a name
    // longer than a row, so 60,000 marks arrive cut, and the view trims the run of marks.
    void hostileCompanyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("cut");
        // The integer division gives 1,398,101, a third of 4 MiB.
        QTest::newRow("4 MB on one line") << uncompressibleText(QStringLiteral("Acme "), 4 * 1024 * 1024 / 3) << true;
        QTest::newRow("a and 60,000 marks") << QStringLiteral("a") + QString(60000, QChar(0x0301)) << true;
        // Five characters per line, 10,000 in all; this row aims at the number of lines and not at
        // their length.
        QTest::newRow("2,000 lines") << QStringLiteral("Acme\n").repeated(2000) << true;
    }

    void hostileCompanyName()
    {
        QFETCH(QString, name);
        QFETCH(bool, cut);
        // The success text names the company only through its translation.
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
        QCoreApplication::installTranslator(&translator);
        // Runs on every way out of the function, including a failed check, which returns at once.
        // A translator left installed would change the texts that later tests compare with keys.
        const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
        // Borrows the JSON writer's escaping: the name is written as a one-element array, then the
        // leading [" and the trailing "] are cut off. For a"b the array is ["a\"b"], and a\"b
        // remains, ready to stand between the quotes here.
        const QByteArray answer = QByteArray("{\"code\":0,\"data\":{\"companyName\":\"")
                                  + QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact).mid(2).chopped(2)
                                  + "\"}}";
        m_service.answerAt(kLookup, 200, answer);
        m_service.answerAt(kJoin, 200, R"({"code":0,"data":{"userId":"u-77"}})");
        QPointer<AddCompanyMemberWidget> form = openForm(JoinByEnterpriseCode);
        toCompanyCode(form);
        BoxAnswerer boxes;
        type(form, "enterCompanyCodeLineEdit", "ABCD");
        click(form, "btnEnterCompanyCodeNext");
        QTRY_COMPARE_WITH_TIMEOUT(pageShown(form), QStringLiteral("joinSuccessPage"), 30000);
        QCOMPARE(boxes.texts.size(), 1);
        const QString prompt = boxes.texts.first();
        const QString joined = part<QLabel>(form, "label_37")->text();
        for (const QString& shown : {prompt, joined}) {
            // The 40 extra characters leave room for the words of the sentence around the name.
            QVERIFY2(shown.size() <= InertText::kShownChars + 40, qPrintable(QString::number(shown.size())));
            // U+2026, the ellipsis, marks a name that was cut.
            QCOMPARE(shown.contains(QChar(0x2026)), cut);
            // U+0301 is the combining acute accent of the second row. Its number is limited
            // separately, since many marks on one letter take up height and not width.
            QVERIFY(shown.count(QChar(0x0301)) <= InertText::kCombiningRun);
            QVERIFY(shown.count(QLatin1Char('\n')) <= InertText::kShownLines);
        }
    }

    // A pending application needs nothing from the service: the names come in through the
    // constructor, the button just closes the form, and no request may be recorded.
    void pendingApplication()
    {
        auto* form = new AddCompanyMemberWidget(PendingJoinApplication, kMobile, "王小明", "Acme", "Admin Li");
        QPointer<AddCompanyMemberWidget> guard(form);
        form->show();
        QCOMPARE(pageShown(form), QStringLiteral("toAuditPage"));
        QCOMPARE(part<QLabel>(form, "label_24")->text(), QStringLiteral("Acme"));
        QCOMPARE(part<QLabel>(form, "label_25")->text(), QStringLiteral("Admin Li"));
        click(form, "btnToAuditNext");
        QTRY_VERIFY(guard.isNull());
        QCOMPARE(m_service.service.requestCount(), 0);
    }

    void closing_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("close button") << "btnClose";
        QTest::newRow("hidden mac control") << "mac";
        QTest::newRow("system") << "system";
        QTest::newRow("later button") << "btnLaterOnAdd";
    }
    void closing()
    {
        QFETCH(QString, way);
        QPointer<AddCompanyMemberWidget> form = openForm(AddTeamMember);
        // The close button and the mac control hide the form within the call. After the other two
        // ways it is still visible at first and goes a little later.
        const bool atOnce = way == QLatin1String("btnClose") || way == QLatin1String("mac");
        // Called by name through the meta-object, so the test needs no knowledge of the widget's
        // class. invokeMethod returns false if there is no such method, which fails the check.
        if (way == QLatin1String("btnClose"))
            QVERIFY(QMetaObject::invokeMethod(part<QWidget>(form, "btnClose"), "clicked"));
        else if (way == QLatin1String("mac"))
            QVERIFY(QMetaObject::invokeMethod(part<QWidget>(form, "macMinMaxWidget"), "closeClicked"));
        else if (way == QLatin1String("system"))
            QVERIFY(!form->close());
        else
            click(form, "btnLaterOnAdd");
        QCOMPARE(form->isVisible(), !atOnce);
        QTRY_VERIFY(form.isNull());
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
    void shots()
    {
        QTranslator translator;
        if (translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&translator);
        // Used in the file names here, so that pictures taken at different resolutions don't
        // overwrite one another.
        const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        m_service.answerAt(QStringLiteral("/ids/getVerifyCodeTicket"), 404, QByteArray());
        for (int mode : {0, 1, 2}) {
            auto* form = new AddCompanyMemberWidget(mode, kMobile, "王小明", "Acme 公司", "李管理", nullptr);
            // The code sent on opening ends before the form goes: a request still on its way
            // when the program ends is never released.
            QSignalSpy sent(form->smsCode(), &SmsCodeCountdown::sendFinished);
            form->show();
            auto* stack = part<QStackedWidget>(form, "stackedWidget");
            // The stack holds the pages of all modes in a row: 0 to 3 for mode 0, 4 to 6 for mode
            // 1 and 7 to 10 for mode 2. A page added to the stack shifts these numbers.
            const int first = mode == 0 ? 0 : mode == 1 ? 4 : 7;
            const int last = mode == 0 ? 3 : mode == 1 ? 6 : 10;
            for (int page = first; page <= last; ++page) {
                // Pages are switched directly, past the form's own flow, so no input or answers
                // are needed to reach them.
                stack->setCurrentIndex(page);
                QVERIFY(WindowShots::shoot(form, folder,
                                           "addcompanymember-" + stack->currentWidget()->objectName() + "-" + dpi));
            }
            // The signal may already have come while the pictures were taken. wait() reacts to new
            // signals only, so the recorded ones are looked at first.
            if (mode == RegisterEnterprise)
                QVERIFY(!sent.isEmpty() || sent.wait(15000));
            delete form;
        }
        QCoreApplication::removeTranslator(&translator);
    }

private:
    // Opens a form with the test mobile number and user name and empty names for company and
    // administrator. Nobody owns the returned form: it deletes itself on closing or is removed by
    // cleanup(), so callers keep it in a QPointer, which turns null then.
    AddCompanyMemberWidget* openForm(int mode)
    {
        auto* form = new AddCompanyMemberWidget(mode, kMobile, QStringLiteral("王小明"), QString(), QString());
        form->show();
        // The code sent on opening answers first, as it does before any SMS can arrive.
        QSignalSpy sent(form->smsCode(), &SmsCodeCountdown::sendFinished);
        // The other modes send no code on opening, and waiting there would cost the full 15
        // seconds. If no answer comes, the form is returned all the same and the test's own checks
        // decide.
        if (mode == RegisterEnterprise && !sent.wait(15000))
            qWarning("the code sent on opening got no answer");
        return form;
    }

    // Takes a form in join mode from its first page, the password, to the company code page. No
    // request is involved, so the page can be compared right after the click.
    void toCompanyCode(QWidget* form)
    {
        QCOMPARE(pageShown(form), QStringLiteral("setPasswordPage"));
        type(form, "setPasswordLineEdit", kPassword);
        click(form, "btnSetPasswordNext");
        QCOMPARE(pageShown(form), QStringLiteral("enterCompanyCodePage"));
    }

    // Gives the recorded requests for one path in the order the service lists them. The list may
    // be empty, so callers that take first() or last() wait until the request has arrived.
    QList<LoopbackRequest> requestsTo(const QString& path) const
    {
        QList<LoopbackRequest> sent;
        for (const LoopbackRequest& request : m_service.service.requests())
            if (request.path == path.toLatin1())
                sent << request;
        return sent;
    }

    // Shared by all tests of the class: set up once in initTestCase(), with answers and requests
    // belonging to the test between beginTest() and endTest().
    AccountServiceDouble m_service;
};

QTEST_MAIN(TestAddCompanyMember)
#include "tst_addcompanymember.moc"
