/*
 * Drives the company switch dialog as a user would: a row is chosen, pages are read back by name,
 * boxes are filled, buttons are clicked, and a sign-in counts as done when signal_relogin carries
 * company code, user id and password. Account answers are set per path before the dialog asks for
 * them, and the requests that arrived are inspected afterwards. Face results are emitted on the
 * CFaceDetectMgr singleton, which the dialogs share, so cleanup() removes leftover dialogs after a
 * test. One test starts this same program again as a child process, where initTestCase() sets up
 * pictures as camera input instead of cutting the manager's requests off.
 */
#include "CompressedAnswers.h"
#include "../facelogin/ScriptedFaceEngine.h"
#include "../http/AccountServiceDouble.h"
#include "FormProbe.h"
#include "MessageLog.h"

#include "company/ChangeMultiCompany.h"
#include "company/MultiCompanyListView.h"
#include "company/SmsCodeCountdown.h"
#include "common/CommonFun.h"
#include "common/InertText.h"
#include "common/LoginUserInfo.h"
#include "constants/CUrlConfig.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/InputBox.h"
#include "db/CAllUserInfoDB.h"
#include "db/DBInstall.h"
#include "db/UserInfoDatabase.h"
#include "facelogin/CFaceDetectMgr.h"
#include "facelogin/KorvelFaceDetect.h"
#include "http/HttpGetVcardByMobile.h"
#include "platform/camera/CCameraDS.h"
#include "platform/cef/browser/CefRuntime.h"

#include <QApplication>
#include <QCheckBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <limits>

namespace {

const QString kMobile = QStringLiteral("13800000000");
// Paths without a host, the form in which the service double is given its answers and in which
// requestsTo() compares requests.
const QString kSend = QStringLiteral("/ids/sendMobileVerifyCode");
const QString kCheck = QStringLiteral("/ids/checkSmsVerifyCode");
const QString kSetPassword = QStringLiteral("/ids/setPassword");
const QString kPassword = QStringLiteral("Abc123!x");
// Company code of the account that is signed in while the tests run; the u-home card carries the
// same code, which makes its row the one that cannot be chosen.
const QString kSignedIn = QStringLiteral("HOME");

// Cuts scheme, host and query off a configured address, leaving the part that answerAt() and
// requestsTo() work with.
QString pathOf(const QString& url)
{
    return QUrl(url).path();
}

// Builds one row for the dialog and derives what the caller leaves out. card("ACT", "u-act", true)
// gives the company name "Company ACT" and the employee code "E-u-act"; the user rows saved in
// initTestCase() follow the same "E-" pattern, so card and registry agree.
MULTIPLEVCARD card(const QString& code, const QString& userId, bool activated, const QString& employee = QString())
{
    MULTIPLEVCARD c;
    c.companyCode = code;
    c.companyName = QStringLiteral("Company ") + code;
    c.employeeCode = employee.isEmpty() ? QStringLiteral("E-") + userId : employee;
    c.userId = userId;
    c.activated = activated;
    c.mobile = kMobile;
    return c;
}

// Replaces the whole content of the line edit inside the InputBox. QLineEdit::setText() emits
// textChanged but not textEdited, so only handlers of the former react. The box must have a
// QLineEdit child, as the pointer is used unchecked.
void type(QWidget* form, const char* box, const QString& text)
{
    part<InputBox>(form, box)->findChild<QLineEdit*>()->setText(text);
}

// Gives the string set on the label, not what is drawn; markupShownAsWritten() uses shownText()
// because it cares about the difference.
QString text(QWidget* form, const char* label)
{
    return part<QLabel>(form, label)->text();
}

} // namespace

// The company switch dialog against the loopback account and face services, with the face
// manager's answers played by the test.
class TestChangeMultiCompany : public QObject
{
    Q_OBJECT

    AccountServiceDouble m_service;
    // The context gets the address of this member, so it has to outlive the tests;
    // cleanupTestCase() takes the pointer back out.
    LoginUserInfo m_login;
    // The standard rows, filled once in initTestCase(). Tests that need other rows work on a copy
    // or pass their own list, so that later tests find these unchanged.
    QList<MULTIPLEVCARD> m_cards;
    // The rows given to the dialog opened last. choose() turns a position in this list into a row
    // number of the view, so both must keep the same order and a dialog must be opened before a
    // row is chosen.
    QList<MULTIPLEVCARD> m_shown;

    // Holds the camera pictures of the child process. The directory is deleted with this object,
    // so it is a member and not a local of initTestCase().
    QTemporaryDir m_frames;
    // Shared with the engines that the factory in initTestCase() makes: a step() called by a test
    // acts on the very script a running scan uses.
    std::shared_ptr<FaceScript> m_script = std::make_shared<FaceScript>();

    // The same object for the whole process. Signals emitted on it reach whichever dialogs are
    // connected, not just the one a test has opened.
    CFaceDetectMgr* manager() { return CFaceDetectMgr::instance(); }
    // Set in a child process whose face manager drives a camera of pictures.
    static bool realCamera() { return qEnvironmentVariableIsSet("COMPANY_FACE_CAMERA"); }

    // Picks the recorded requests for one path and keeps their order. The list is empty when
    // nothing was sent, so callers wait for the effect of a request before they take first().
    QList<LoopbackRequest> requestsTo(const QString& path) const
    {
        QList<LoopbackRequest> sent;
        for (const LoopbackRequest& request : m_service.service.requests())
            if (request.path == path.toLatin1())
                sent << request;
        return sent;
    }

    // Shows a dialog with the given rows, or with m_cards when the list is empty, so an empty
    // company list cannot be tested through here. The dialog has no parent: it either goes by
    // itself on closing or is deleted in cleanup(), which is why tests hold it in a QPointer.
    ChangeMultiCompany* openDialog(const QList<MULTIPLEVCARD>& cards = {})
    {
        m_shown = cards.isEmpty() ? m_cards : cards;
        auto* dialog = new ChangeMultiCompany;
        dialog->setCompanyList(m_shown);
        dialog->show();
        return dialog;
    }

    // Clicks the row of the user id.
    void choose(ChangeMultiCompany* dialog, const QString& userId)
    {
        // The click goes to the viewport, because that is the child widget of an item view that
        // receives mouse events, and visualRect() is given in its coordinates.
        auto* list = part<MultiCompanyListView>(dialog, "listView");
        for (int row = 0; row < m_shown.size(); ++row)
            if (m_shown.at(row).userId == userId) {
                const QRect rect = list->visualRect(list->model()->index(row, 0));
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
                return;
            }
        // An unknown id does not fail the test here; nothing is clicked, and the page check that
        // follows in the test reports it.
        qWarning("no row for %s", qPrintable(userId));
    }

    // Chooses the face account, starts the scan and plays the camera's start.
    void scan(ChangeMultiCompany* dialog)
    {
        // The order matters: the row opens the face login page, its button begins the scan, and
        // only a scan that has begun can be told that its camera started.
        choose(dialog, "u-face");
        click(dialog, "btnFaceDetect");
        emit manager()->signal_initCameraResult(true);
    }

    // Plays the end of a comparison. With the defaults the score is 0 against a threshold of 0.8,
    // which suits the codes where the score plays no part, such as compare(true, 17).
    void compare(bool result, int code, float score = 0.0f, float threshold = 0.8f)
    {
        emit manager()->sign_KorvelFaceDetect_compareingroupFinish(result, code, QString(), QString(), score, threshold);
    }

private slots:
    // Prepares what the tests share, once per process. The face manager is arranged in one of two
    // ways, depending on realCamera(), before the first dialog exists.
    void initTestCase()
    {
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        DBInstall();
        QVERIFY(m_service.setUp());
        // The company code is filled in before the pointer is handed over, so the context never
        // shows a user without one.
        m_login.companyCode = kSignedIn;
        m_service.context.setLoginUserInfo(&m_login);
        // Relative paths resolve against the build's binary directory from here on, wherever the
        // test was started.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        qRegisterMetaType<MULTIPLEVCARD>();

        if (realCamera()) {
            // A face that never blinks, a cycle at a time: each scan previews until it is stopped.
            std::shared_ptr<FaceScript> script = m_script;
            script->blinkOnCall = 0;
            script->stepping = true;
            // The lambda holds its own reference to the script, so an engine made late in the run
            // still finds it alive.
            KorvelFaceDetect::setEngineFactory([script] { return std::unique_ptr<IFaceEngine>(new ScriptedFaceEngine(script)); });
            // Takes the monitor records and drops them, so a scan in the child reports nowhere.
            KorvelFaceDetect::setMonitorSink([](const CustomMonitorRecord&) {});
            QImage frame(64, 48, QImage::Format_RGB888);
            frame.fill(QColor(90, 60, 30));
            // Writes f_000.png to f_099.png. The number is padded to three digits with zeros
            // because the source below names the files by the pattern f_%03d.png; without the
            // padding the first picture would be f_0.png and would not match.
            for (int i = 0; i < 100; ++i)
                QVERIFY(frame.save(m_frames.filePath(QStringLiteral("f_%1.png").arg(i, 3, 10, QLatin1Char('0')))));
            qputenv(CCameraDS::SOURCES_VARIABLE,
                    (QStringLiteral("Front camera=") + m_frames.filePath(QStringLiteral("f_%03d.png"))).toUtf8());
        } else {
            // The manager's requests reach no camera: the test plays its answers.
            for (auto request : {&CFaceDetectMgr::signal_beginFaceDetectLogin, &CFaceDetectMgr::signal_faceUpdate})
                QObject::disconnect(manager(), request, nullptr, nullptr);
            // A null receiver and method remove all connections the signal has at this moment.
            // Signal spies connect later, in the tests, so they still count what the dialog emits.
            QObject::disconnect(manager(), &CFaceDetectMgr::signal_closeFaceDetectThread, nullptr, nullptr);
            // A camera has to be listed all the same, since noCamera() shows that the dialog asks
            // for no scan without one. The pictures need not exist, because the requests have just
            // been cut off.
            qputenv(CCameraDS::SOURCES_VARIABLE, "Front camera=/nonexistent/frame_%03d.png");
        }

        // The code is asked of the dialog class rather than written here, so that the rows below
        // match what the dialog compares with. It must not be empty, or the personal account's
        // card, which has no company code, would look like a face company too.
        const QString face = ChangeMultiCompany::faceLoginCompanyCode();
        QVERIFY(!face.isEmpty());
        // The user rows below can only be saved once the database is open.
        QVERIFY(openUserInfoDatabase());
        // The last value decides the route: u-face is saved with 3 and gets the face page, u-plain
        // with 1 and gets the password page, as faceChoice() checks.
        QVERIFY(CAllUserInfoDB::saveUser(face, QStringLiteral("E-u-face"), kMobile, QStringLiteral("u-face"), 3));
        QVERIFY(CAllUserInfoDB::saveUser(face, QStringLiteral("E-u-plain"), kMobile, QStringLiteral("u-plain"), 1));
        // A later row of the same account does not count: the first match ends the walk.
        QVERIFY(CAllUserInfoDB::saveUser(face, QStringLiteral("E-u-plain"), kMobile, QStringLiteral("u-plain2"), 3));
        // One card per route through the dialog: u-home is signed in already, u-act asks for its
        // password, u-new is not activated and needs an SMS code first, u-face goes to the face
        // scan, and u-personal belongs to no company.
        m_cards = {card(kSignedIn, "u-home", true),      card("ACT", "u-act", true),
                   card("NEW", "u-new", false),          card(face, "u-face", true),
                   card(QString(), "u-personal", true)};
    }
    void cleanupTestCase()
    {
        closeUserInfoDatabase();
        // Cleared before the context is torn down, so it keeps no pointer to a member of this
        // object.
        m_service.context.setLoginUserInfo(nullptr);
        m_service.tearDown();
    }
    void init()
    {
        m_service.beginTest();
        // The default answer to a request for an SMS code, with which the dialog moves on to the
        // code page. smsSendAnswers() sets other answers for the same path after this one.
        m_service.answerAt(kSend, 200, R"({"errCode":"1001"})");
    }
    void cleanup()
    {
        // A test that fails half way leaves its dialog open, and that dialog would go on reacting
        // to the manager's signals in the next test. Deletion is only scheduled here and needs
        // events to be handled, so it comes before settle() and the end of the service's test.
        for (QWidget* window : QApplication::topLevelWidgets())
            if (qobject_cast<ChangeMultiCompany*>(window))
                window->deleteLater();
        AccountServiceDouble::settle();
        m_service.endTest();
    }

    // Pairs an answer of the password service with the notice it leads to. An empty tip stands for
    // success. An HTTP error and a code without a meaning of its own end in the same notice.
    void passwordCheck_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("tip");
        QTest::newRow("right") << "u-act" << 200 << QByteArray(R"({"code":"0"})") << "";
        QTest::newRow("personal account") << "u-personal" << 200 << QByteArray(R"({"code":"0"})") << "";
        QTest::newRow("10001") << "u-act" << 200 << QByteArray(R"({"code":"10001"})") << "passwdError";
        QTest::newRow("10002") << "u-act" << 200 << QByteArray(R"({"code":"10002"})") << "accountLock";
        QTest::newRow("10003") << "u-act" << 200 << QByteArray(R"({"code":"10003"})") << "netLinkTimeout";
        QTest::newRow("other code") << "u-act" << 200 << QByteArray(R"({"code":"7"})") << "serverexception";
        QTest::newRow("no answer") << "u-act" << 500 << QByteArray() << "serverexception";
    }
    void passwordCheck()
    {
        QFETCH(QString, userId);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, tip);
        m_service.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), status, body);
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy relogin(dialog.data(), &ChangeMultiCompany::signal_relogin);
        QCOMPARE(pageShown(dialog), QStringLiteral("companyListPage"));
        choose(dialog, userId);
        QCOMPARE(pageShown(dialog), QStringLiteral("companyPasswdPage"));
        // Without a password there is nothing to send, so the button waits for the first text.
        QVERIFY(!part<QPushButton>(dialog, "btnCompanyPasswdNext")->isEnabled());
        type(dialog, "companyPasswdWidget", kPassword);
        QVERIFY(part<QPushButton>(dialog, "btnCompanyPasswdNext")->isEnabled());
        click(dialog, "btnCompanyPasswdNext");
        // The button is locked while the request is under way, which keeps a second click from
        // sending another. No events have been handled since the click, so the answer cannot have
        // unlocked it yet.
        QVERIFY(!part<QPushButton>(dialog, "btnCompanyPasswdNext")->isEnabled());
        // Unlocking is the sign that the answer was dealt with, for success and failure alike, and
        // so the one thing both kinds of row can wait for.
        QTRY_VERIFY_WITH_TIMEOUT(part<QPushButton>(dialog, "btnCompanyPasswdNext")->isEnabled(), TestWait::scaled(15000));
        // Looks up the card for its company code. The result of the search is used unchecked, so a
        // user id in the data rows must exist in m_cards.
        const MULTIPLEVCARD chosen = *std::find_if(m_cards.cbegin(), m_cards.cend(),
                                                   [&](const MULTIPLEVCARD& c) { return c.userId == userId; });
        if (tip.isEmpty()) {
            QCOMPARE(relogin.count(), 1);
            QCOMPARE(relogin.first(), (QVariantList{chosen.companyCode, userId, kPassword}));
        } else {
            QCOMPARE(relogin.count(), 0);
            QCOMPARE(noticeShown(dialog), tip);
            QCOMPARE(pageShown(dialog), QStringLiteral("companyPasswdPage"));
        }
        const LoopbackRequest sent = requestsTo(pathOf(CUrlConfig::verifyPasswordUrl())).first();
        QCOMPARE(sent.params.value("user"), userId);
        // Checked together with the next line: the field must be filled, so that the missing plain
        // password means it was sent in another form and not simply left out.
        QVERIFY(!sent.params.value("password").isEmpty());
        QVERIFY(!sent.body.contains(kPassword.toUtf8()));
    }

    // The signed-in company is no choice: nothing moves, the earlier choice stays.
    void signedInCompanyIgnored()
    {
        QPointer<ChangeMultiCompany> dialog = openDialog();
        choose(dialog, "u-act");
        // The first choice is left by the back button, because the second row can only be clicked
        // on the list page.
        emit part<CPushButtonIconEx>(dialog, "btnCompanyPasswdBack")->clicked();
        choose(dialog, "u-home");
        QCOMPARE(pageShown(dialog), QStringLiteral("companyListPage"));
        // The label keeps its text while its page is hidden, so it tells which company the dialog
        // still holds: ACT, not HOME.
        QCOMPARE(text(dialog, "lblCompanyCode"), QStringLiteral("ACT"));
    }

    // Names from the service show as written, markup included.
    void markupShownAsWritten()
    {
        MULTIPLEVCARD marked = card(QStringLiteral("<b>MK</b>"), QStringLiteral("u-mark"), true,
                                    QStringLiteral("<i>E1</i>"));
        marked.companyName = QStringLiteral("<h1>大</h1><img src=x>");
        QPointer<ChangeMultiCompany> dialog = openDialog({marked});
        choose(dialog, "u-mark");
        QCOMPARE(pageShown(dialog), QStringLiteral("companyPasswdPage"));
        // The comparison is made on what the label displays. A label that took the name for rich
        // text would show the heading's content and lose the tags, even though its text() still
        // returned them.
        QCOMPARE(shownText(part<QLabel>(dialog, "lblCompanyName")), marked.companyName);
        QCOMPARE(shownText(part<QLabel>(dialog, "lblCompanyCode")), marked.companyCode);
    }

    // A name of megabytes, or one that stacks marks, from the service's list of the user's
    // companies shows cut in the list row, its tool tip and the password page.
    void hostileCompanyName_data()
    {
        QTest::addColumn<QString>("name");
        // The division is between integers and asks for 1,398,101 as the length.
        QTest::newRow("4 MB on one line") << uncompressibleText(QStringLiteral("Acme "), 4 * 1024 * 1024 / 3);
        // The string has 60,001 characters, but the 60,000 combining accents all stack on the
        // single letter, so a cut that looks at line length alone would miss them.
        QTest::newRow("a and 60,000 marks") << QStringLiteral("a") + QString(60000, QChar(0x0301));
        // Makes 10,000 characters with 2,000 line ends, a length that is modest next to the first
        // row; here it is the number of lines that must be limited.
        QTest::newRow("2,000 lines") << QStringLiteral("Acme\n").repeated(2000);
    }

    void hostileCompanyName()
    {
        QFETCH(QString, name);
        // The name stands in for the employee code as well, so both texts of the row that come
        // from the service are oversized. The company code stays short.
        const QJsonObject entry{{"companyName", name}, {"companyCode", "HX"}, {"employeeCode", name},
                                {"userId", "u-hx"}, {"activated", true}};
        const QJsonObject answer{{"code", 0}, {"data", QJsonObject{{"dataList", QJsonArray{entry}}}}};
        m_service.answerAt(pathOf(CUrlConfig::getVCardsByMobileUrl()), 200,
                           QJsonDocument(answer).toJson(QJsonDocument::Compact));
        HttpGetVcardByMobile request;
        // Its own time-out counts the reading of megabytes too, which a busy machine can
        // stretch past it: the row waits longer, scaled.
        request.setTimeout(TestWait::bound(6000));
        // The spy is connected before the lambda that stores the list. That does no harm: wait()
        // returns only after the whole emission, when the lambda has run too.
        QSignalSpy done(&request, &HttpGetVcardByMobile::signal_OnRequestFinish);
        connect(&request, &HttpGetVcardByMobile::signal_OnRequestFinish,
                [](bool bSuccess, int, const QList<MULTIPLEVCARD>& list, const QString&) {
                    HttpGetVcardByMobile::storeResult(bSuccess, list);
                });
        // The stored list belongs to the process, not to this test. The guard empties it on every
        // way out, including the early return of a failed check.
        const auto forget = qScopeGuard([] { CommonFun::setMultipleVcardList({}); });
        request.getVcardByMobile(kMobile);
        QVERIFY(done.wait(TestWait::bound(6000)));
        QCOMPARE(done.first().at(0).toBool(), true);
        // The rows come from the stored answer, so the name has passed through the request code.
        // Were that list empty, openDialog() would fall back on m_cards and there would be no u-hx
        // row to choose.
        QPointer<ChangeMultiCompany> dialog = openDialog(CommonFun::getMultipleVcardList());
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        auto* list = part<MultiCompanyListView>(dialog, "listView");
        const QString tip = list->model()->index(0, 0).data(Qt::ToolTipRole).toString();
        // On failure the length is printed and not the text, which could run to megabytes.
        QVERIFY2(tip.size() <= 2 * InertText::kToolTipChars, qPrintable(QString::number(tip.size())));
        choose(dialog, "u-hx");
        QCOMPARE(pageShown(dialog), QStringLiteral("companyPasswdPage"));
        for (const char* label : {"lblCompanyName", "lblCompanyCode"}) {
            const QString shown = text(dialog, label);
            // Three limits for three ways to be oversized: total length, marks on one letter and
            // number of lines. Every data row has to respect all of them.
            QVERIFY2(shown.size() <= InertText::kShownChars, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.count(QChar(0x0301)) <= InertText::kCombiningRun);
            QVERIFY(shown.count(QLatin1Char('\n')) <= InertText::kShownLines);
        }
        // The name ends in an ellipsis, so the user can see it was cut. The company code HX is
        // short enough to show whole and is not checked for one.
        QVERIFY(text(dialog, "lblCompanyName").endsWith(QChar(0x2026)));
    }

    // An account without password: SMS code, then a new password, then the sign-in with it.
    void smsCodeAndNewPassword_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("tip");
        QTest::newRow("set") << 200 << QByteArray(R"({"code":0,"data":{"account":"a"}})") << "";
        QTest::newRow("refused") << 200 << QByteArray(R"({"code":1})") << "密码设置失败";
        QTest::newRow("no answer") << 500 << QByteArray() << "systemExceptionTryAgainLater";
    }
    void smsCodeAndNewPassword()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, tip);
        // The operation code is the link between the steps: the answer to the code check hands it
        // out, and the request that sets the password must bring it back.
        m_service.answerAt(kCheck, 200, R"({"code":0,"operationCode":"op-7"})");
        m_service.answerAt(kSetPassword, status, body);
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy relogin(dialog.data(), &ChangeMultiCompany::signal_relogin);
        choose(dialog, "u-new");
        QCOMPARE(part<QPushButton>(dialog, "btnCompanyPasswdNext")->text(), QStringLiteral("settingLoginPassword"));
        // Unlike an activated account, this one starts with the password box hidden and the button
        // enabled, because its first click asks for an SMS code and not for a sign-in.
        QVERIFY(part<QPushButton>(dialog, "btnCompanyPasswdNext")->isEnabled());
        QVERIFY(part<InputBox>(dialog, "companyPasswdWidget")->isHidden());

        // Connected before the click, so the end of the sending cannot be missed.
        QSignalSpy sent(dialog->smsCode(), &SmsCodeCountdown::sendFinished);
        click(dialog, "btnCompanyPasswdNext");
        QVERIFY(sent.wait(TestWait::scaled(15000)));
        QCOMPARE(pageShown(dialog), QStringLiteral("verifyPhoneNumPage"));
        QCOMPARE(requestsTo(kSend).first().params.value("mobile"), kMobile);

        // Codes of other lengths send nothing.
        type(dialog, "verifyPhoneNumWidget", "12345");
        click(dialog, "btnVerifyPhoneNumNext");
        QCOMPARE(noticeShown(dialog), QStringLiteral("verifyCodeErrorInputAgain"));
        QCOMPARE(requestsTo(kCheck).size(), 0);

        type(dialog, "verifyPhoneNumWidget", "654321");
        click(dialog, "btnVerifyPhoneNumNext");
        // The code page leads back to the page the test began on, now with the password box
        // visible. The same button therefore sends the SMS the first time and sets the password
        // the second time.
        QTRY_COMPARE_WITH_TIMEOUT(pageShown(dialog), QStringLiteral("companyPasswdPage"), TestWait::scaled(15000));
        QCOMPARE(requestsTo(kCheck).first().params.value("verifyCode"), QStringLiteral("654321"));
        QVERIFY(!part<InputBox>(dialog, "companyPasswdWidget")->isHidden());
        QVERIFY(!part<QLabel>(dialog, "label_5")->isHidden());

        type(dialog, "companyPasswdWidget", kPassword);
        click(dialog, "btnCompanyPasswdNext");
        QTRY_VERIFY_WITH_TIMEOUT(part<QPushButton>(dialog, "btnCompanyPasswdNext")->isEnabled(), TestWait::scaled(15000));
        // Waiting for the button above guarantees that this request was sent and answered, so
        // first() has something to return.
        const LoopbackRequest set = requestsTo(kSetPassword).first();
        QCOMPARE(set.params.value("operationCode"), QStringLiteral("op-7"));
        QCOMPARE(set.params.value("userId"), QStringLiteral("u-new"));
        QCOMPARE(set.params.value("companyCode"), QStringLiteral("NEW"));
        QVERIFY(!set.body.contains(kPassword.toUtf8()));
        if (tip.isEmpty()) {
            QCOMPARE(relogin.count(), 1);
            // Setting the password leads straight to a sign-in with it; the user does not type it
            // again.
            QCOMPARE(relogin.first(), (QVariantList{"NEW", "u-new", kPassword}));
        } else {
            QCOMPARE(relogin.count(), 0);
            QCOMPARE(noticeShown(dialog), tip);
        }
    }

    // The captcha answer is the only one that leaves for another page, and it does so without a
    // notice. The others stay on the code page and say what went wrong.
    void smsSendAnswers_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("tip");
        QTest::newRow("captcha") << QByteArray(R"({"errCode":"-4"})") << "verifyImagePage" << "";
        QTest::newRow("day's maximum") << QByteArray(R"({"errCode":"01001"})") << "verifyPhoneNumPage"
                                       << "CannotSendSMSOutofNum";
        QTest::newRow("wrong number") << QByteArray(R"({"errCode":"-1"})") << "verifyPhoneNumPage"
                                      << "inputPhoneNumberError";
        QTest::newRow("other") << QByteArray(R"({"errCode":"9"})") << "verifyPhoneNumPage" << "currentNetCannotUsed";
    }
    void smsSendAnswers()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, page);
        QFETCH(QString, tip);
        m_service.answerAt(kSend, 200, body);
        // The ticket for the picture check is refused, so the captcha row tests only that its page
        // opens.
        m_service.answerAt(QStringLiteral("/ids/getVerifyCodeTicket"), 404, QByteArray());
        QPointer<ChangeMultiCompany> dialog = openDialog();
        choose(dialog, "u-new");
        QSignalSpy sent(dialog->smsCode(), &SmsCodeCountdown::sendFinished);
        click(dialog, "btnCompanyPasswdNext");
        QVERIFY(sent.wait(TestWait::scaled(15000)));
        QCOMPARE(pageShown(dialog), page);
        QCOMPARE(noticeShown(dialog), tip);
        // Gives requests that are still open time to end within this row, so they do not run into
        // the next one.
        AccountServiceDouble::settle();
    }

    void faceChoice_data()
    {
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QString>("page");
        QTest::newRow("face-login account") << "u-face" << "faceLoginPage";
        QTest::newRow("registry row of another login type") << "u-plain" << "companyPasswdPage";
        QTest::newRow("other company") << "u-act" << "companyPasswdPage";
    }
    void faceChoice()
    {
        QFETCH(QString, userId);
        QFETCH(QString, page);
        // One row per company code: the other face-company account gets a list of its own.
        QList<MULTIPLEVCARD> cards = m_cards;
        if (userId == QLatin1String("u-plain"))
            cards << card(ChangeMultiCompany::faceLoginCompanyCode(), userId, true);
        QPointer<ChangeMultiCompany> dialog = openDialog(cards);
        choose(dialog, userId);
        QCOMPARE(pageShown(dialog), page);
        if (page == QLatin1String("faceLoginPage")) {
            // The account label shows the employee code, which is E-u-face in both the card and
            // the registry row.
            QCOMPARE(text(dialog, "lblAccount"), QStringLiteral("E-u-face"));
            QVERIFY(part<QCheckBox>(dialog, "checkBox")->isChecked());
            // Consent first: the box gates the scan, the way back stays open.
            part<QCheckBox>(dialog, "checkBox")->setChecked(false);
            QVERIFY(!part<QPushButton>(dialog, "btnFaceDetect")->isEnabled());
            QVERIFY(part<QWidget>(dialog, "btnFaceDetectBack")->isEnabled());
        }
    }

    // The comparison's answer, then the password: a sign-in, or an enrolment first.
    void faceComparison_data()
    {
        // Every ordered comparison with NaN is false. A check of the form score >= threshold turns
        // it down, while one that only rejects score < threshold would let it pass as a match; the
        // row tells the two apart.
        const float nan = std::numeric_limits<float>::quiet_NaN();
        QTest::addColumn<bool>("result");
        QTest::addColumn<int>("code");
        QTest::addColumn<float>("score");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<bool>("enrol");
        QTest::newRow("at the threshold") << true << 0 << 0.8f << "enterPasswdConfirmInformation" << false;
        QTest::newRow("below") << true << 0 << 0.79f << "faceLoginErrorInputPasswd" << false;
        QTest::newRow("NaN") << true << 0 << nan << "faceLoginErrorInputPasswd" << false;
        QTest::newRow("failed") << false << 0 << 0.9f << "faceLoginErrorInputPasswd" << false;
        QTest::newRow("other code") << true << 5 << 0.9f << "faceLoginErrorInputPasswd" << false;
        QTest::newRow("17") << true << 17 << 0.0f << "firstUseFaceLogin" << true;
        QTest::newRow("28") << true << 28 << 0.0f << "firstUseFaceLogin" << true;
        QTest::newRow("37") << true << 37 << 0.0f << "firstUseFaceLogin" << true;
    }
    void faceComparison()
    {
        QFETCH(bool, result);
        QFETCH(int, code);
        QFETCH(float, score);
        QFETCH(QString, tip);
        QFETCH(bool, enrol);
        m_service.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), 200, R"({"code":"0"})");
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy relogin(dialog.data(), &ChangeMultiCompany::signal_relogin);
        QSignalSpy started(manager(), &CFaceDetectMgr::signal_beginFaceDetectLogin);
        QSignalSpy enrolment(manager(), &CFaceDetectMgr::signal_faceUpdate);
        scan(dialog);
        QCOMPARE(pageShown(dialog), QStringLiteral("faceDetectPage"));
        QCOMPARE(started.count(), 1);
        // The scan is asked for by user id, so the manager compares with the chosen account's
        // face.
        QCOMPARE(started.first().first().toString(), QStringLiteral("u-face"));
        compare(result, code, score);
        QCOMPARE(pageShown(dialog), QStringLiteral("facePasswdPage"));
        QCOMPARE(text(dialog, "lblFaceTip"), tip);

        type(dialog, "facePasswdWidget", kPassword);
        click(dialog, "btnFaceLogin");
        if (enrol) {
            // For an account without a face record the right password does not sign in yet. It
            // opens the scan page again for the enrolment, and the sign-in waits for the upload
            // that enrolmentUpload() follows.
            QTRY_COMPARE_WITH_TIMEOUT(enrolment.count(), 1, TestWait::scaled(15000));
            QCOMPARE(pageShown(dialog), QStringLiteral("faceDetectPage"));
            QCOMPARE(relogin.count(), 0);
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(relogin.count(), 1, TestWait::scaled(15000));
            QCOMPARE(relogin.first(), (QVariantList{ChangeMultiCompany::faceLoginCompanyCode(), "u-face", kPassword}));
            QCOMPARE(enrolment.count(), 0);
        }
    }

    // The end of an enrolment signs in again only when the upload succeeded.
    void enrolmentUpload_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("signsIn");
        QTest::newRow("uploaded") << 200 << QByteArray(R"({"code":"0","msg":"ok"})") << true << true;
        QTest::newRow("refused") << 200 << QByteArray(R"({"code":17,"msg":"no"})") << true << false;
        QTest::newRow("no answer") << 500 << QByteArray() << true << false;
        // The service would accept an upload here. The row shows that without a picture none is
        // attempted.
        QTest::newRow("no picture") << 200 << QByteArray(R"({"code":"0"})") << false << false;
    }
    void enrolmentUpload()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, picture);
        QFETCH(bool, signsIn);
        m_service.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), 200, R"({"code":"0"})");
        m_service.answerAt(pathOf(CUrlConfig::updateRecognitionUrl()), status, body);
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy relogin(dialog.data(), &ChangeMultiCompany::signal_relogin);
        QSignalSpy enrolment(manager(), &CFaceDetectMgr::signal_faceUpdate);
        scan(dialog);
        // Code 17 is what makes the dialog remember that an enrolment is due once the password has
        // been checked.
        compare(true, 17);
        type(dialog, "facePasswdWidget", kPassword);
        click(dialog, "btnFaceLogin");
        QTRY_COMPARE_WITH_TIMEOUT(enrolment.count(), 1, TestWait::scaled(15000));
        // A new pixmap has undefined content until it is filled.
        QPixmap face(16, 16);
        face.fill(Qt::gray);
        // The scan reports success in both cases. A null pixmap must still count as a failed
        // enrolment.
        emit manager()->signal_faceUpdateFinished(true, picture ? face : QPixmap());
        if (signsIn) {
            QTRY_COMPARE_WITH_TIMEOUT(relogin.count(), 1, TestWait::scaled(15000));
            QCOMPARE(relogin.first(), (QVariantList{ChangeMultiCompany::faceLoginCompanyCode(), "u-face", kPassword}));
            const LoopbackRequest sent = requestsTo(pathOf(CUrlConfig::updateRecognitionUrl())).first();
            QCOMPARE(sent.params.value("userId"), QStringLiteral("u-face"));
            QVERIFY(!sent.params.value("regFileData").isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(noticeShown(dialog), QStringLiteral("faceUpdateFailed"), TestWait::scaled(15000));
        QCOMPARE(pageShown(dialog), QStringLiteral("facePasswdPage"));
        // A count of zero proves little while events are pending, so a late sign-in gets its
        // chance to show up first.
        AccountServiceDouble::settle();
        QCOMPARE(relogin.count(), 0);
        QCOMPARE(requestsTo(pathOf(CUrlConfig::updateRecognitionUrl())).size(), picture ? 1 : 0);
    }

    // A face without a record asks for an enrolment for that company only.
    void choiceClearsEnrolment()
    {
        m_service.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), 200, R"({"code":"0"})");
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy relogin(dialog.data(), &ChangeMultiCompany::signal_relogin);
        QSignalSpy enrolment(manager(), &CFaceDetectMgr::signal_faceUpdate);
        scan(dialog);
        compare(true, 17);
        emit part<CPushButtonIconEx>(dialog, "btnFaceLoginBack")->clicked();
        QCOMPARE(pageShown(dialog), QStringLiteral("faceLoginPage"));
        emit part<CPushButtonIconEx>(dialog, "btnFaceDetectBack")->clicked();
        QCOMPARE(pageShown(dialog), QStringLiteral("companyListPage"));
        choose(dialog, "u-act");
        type(dialog, "companyPasswdWidget", kPassword);
        click(dialog, "btnCompanyPasswdNext");
        QTRY_COMPARE_WITH_TIMEOUT(relogin.count(), 1, TestWait::scaled(15000));
        QCOMPARE(relogin.first(), (QVariantList{"ACT", "u-act", kPassword}));
        QCOMPARE(enrolment.count(), 0);
    }

    void faceTimeOut()
    {
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy closed(manager(), &CFaceDetectMgr::signal_closeFaceDetectThread);
        // Shortened before the scan begins so the test need not wait for the usual time. No
        // comparison is played, so the time-out is the only thing that can end the scan.
        dialog->setFaceScanTimeout(50);
        scan(dialog);
        QTRY_COMPARE_WITH_TIMEOUT(pageShown(dialog), QStringLiteral("facePasswdPage"), TestWait::scaled(10000));
        QCOMPARE(text(dialog, "lblFaceTip"), QStringLiteral("faceLoginTimeOutInputPasswd"));
        // Running out of time has to stop the camera as well, and exactly once.
        QCOMPARE(closed.count(), 1);
    }

    // The camera serves the face page only while it shows: each way of leaving it, or the
    // window, stops the scan once; a scan that already ended has nothing to stop.
    void leavingStopsTheScan_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("ended");
        QTest::newRow("close button") << "close button" << false;
        QTest::newRow("system close") << "system close" << false;
        QTest::newRow("hidden") << "hide" << false;
        QTest::newRow("deleted while shown") << "delete" << false;
        QTest::newRow("back button") << "back" << false;
        QTest::newRow("minimised") << "minimise" << false;
        QTest::newRow("enrolment scan, closed") << "enrol" << false;
        QTest::newRow("after its result") << "close button" << true;
    }
    void leavingStopsTheScan()
    {
        QFETCH(QString, how);
        QFETCH(bool, ended);
        m_service.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), 200, R"({"code":"0"})");
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy stops(manager(), &CFaceDetectMgr::signal_closeFaceDetectThread);
        QSignalSpy enrolment(manager(), &CFaceDetectMgr::signal_faceUpdate);
        scan(dialog);
        // The first scan ends by its result and the password starts the second, so closing must
        // stop that one. The variable then takes the value of the way out that is really tested.
        if (how == QLatin1String("enrol")) {
            compare(true, 17);
            type(dialog, "facePasswdWidget", kPassword);
            click(dialog, "btnFaceLogin");
            QTRY_COMPARE_WITH_TIMEOUT(enrolment.count(), 1, TestWait::scaled(15000));
            QCOMPARE(pageShown(dialog), QStringLiteral("faceDetectPage"));
            how = QStringLiteral("close button");
        }
        if (ended)
            compare(true, 0, 0.9f);
        // A scan that ends by its result sends no stop. Without this check a stop sent too early
        // could pass for the one expected below.
        QCOMPARE(stops.count(), 0);
        if (how == QLatin1String("close button")) {
            emit part<CIconButtonEx>(dialog, "btnClose")->clicked();
        } else if (how == QLatin1String("system close")) {
            // The dialog turns the close event down and goes a little later by itself, so close()
            // returns false although the window does disappear.
            QVERIFY(!dialog->close());
            QTRY_VERIFY(dialog.isNull());
        } else if (how == QLatin1String("hide")) {
            dialog->hide();
        } else if (how == QLatin1String("delete")) {
            // No close or hide is asked for here, so the stop has to come from the destruction
            // itself. The spy sits on the manager and outlives the dialog.
            delete dialog.data();
        } else if (how == QLatin1String("minimise")) {
            // Minimising ends the scan, so after restoring the window the user finds the password
            // page with the reason and not a dead preview.
            dialog->showMinimized();
            dialog->showNormal();
            QCOMPARE(pageShown(dialog), QStringLiteral("facePasswdPage"));
            QCOMPARE(text(dialog, "lblFaceTip"), QStringLiteral("faceLoginStoppedMinimisedInputPasswd"));
        } else {
            emit part<CPushButtonIconEx>(dialog, "btnFaceDetectBack")->clicked();
            QCOMPARE(pageShown(dialog), QStringLiteral("companyListPage"));
        }
        QCOMPARE(stops.count(), ended ? 0 : 1);
        // Nothing more to stop when the window then goes.
        if (dialog)
            emit part<CIconButtonEx>(dialog, "btnClose")->clicked();
        // The close button was clicked even where it had been clicked already, because deletion is
        // deferred and the dialog may still exist. The count below must not grow from that or from
        // the destructor.
        QTRY_VERIFY(dialog.isNull());
        QCOMPARE(stops.count(), ended ? 0 : 1);
    }

    // Without a usable camera, or when it does not start, the password page of the chosen
    // company shows and no late time-out follows.
    void noCamera_data()
    {
        QTest::addColumn<QByteArray>("sources");
        QTest::addColumn<bool>("startFails");
        QTest::newRow("only a screen capture") << QByteArray("screen-capture-recorder=/nonexistent/a_%03d.png") << false;
        QTest::newRow("none") << QByteArray("") << false;
        QTest::newRow("start fails") << QByteArray("Front camera=/nonexistent/frame_%03d.png") << true;
    }
    void noCamera()
    {
        QFETCH(QByteArray, sources);
        QFETCH(bool, startFails);
        // The variable belongs to the whole process. It is put back before the first check,
        // because a failed check returns at once and would leave later tests with this row's
        // sources.
        const QByteArray kept = qgetenv(CCameraDS::SOURCES_VARIABLE);
        qputenv(CCameraDS::SOURCES_VARIABLE, sources);
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy started(manager(), &CFaceDetectMgr::signal_beginFaceDetectLogin);
        dialog->setFaceScanTimeout(50);
        choose(dialog, "u-face");
        click(dialog, "btnFaceDetect");
        if (startFails)
            emit manager()->signal_initCameraResult(false);
        qputenv(CCameraDS::SOURCES_VARIABLE, kept);
        // With no usable camera listed, the manager is not asked at all. When the camera fails to
        // start, it was asked once.
        QCOMPARE(started.count(), startFails ? 1 : 0);
        QCOMPARE(pageShown(dialog), QStringLiteral("companyPasswdPage"));
        QCOMPARE(text(dialog, "lblCompanyCode"), ChangeMultiCompany::faceLoginCompanyCode());
        // Waits 300 against a time-out of 50, so a timer left running would fire in this span and
        // move the dialog to the face password page.
        QTest::qWait(300);
        QCOMPARE(pageShown(dialog), QStringLiteral("companyPasswdPage"));
    }

    // Back from the face scan and at once into it again, on the face thread's real camera (a
    // process of its own): the second attempt gets a camera of its own.
    void backAndAgainOpensTheCamera()
    {
        // Keeps a process that is itself the child from starting another one.
        if (realCamera())
            QSKIP("the parent's row");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Set only in the copy for the child, so realCamera() stays false in this process. The
        // child's initTestCase() also replaces the camera sources it inherits from here.
        environment.insert(QStringLiteral("COMPANY_FACE_CAMERA"), QStringLiteral("1"));
        child.setProcessEnvironment(environment);
        // Joins both streams, so the output shown on failure has the child's warnings in place.
        child.setProcessChannelMode(QProcess::MergedChannels);
        // Naming the test function makes the child run only that one, together with initTestCase()
        // and cleanupTestCase().
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("backAndAgainInChild")});
        // Two camera processes start in the child, each loading the capture module.
        QVERIFY(child.waitForFinished(TestWait::bound(30000)));
        const QByteArray output = child.readAll();
        QVERIFY2(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, output.constData());
        // An exit code of 0 is not enough, since a skipped test ends with it too. The PASS line
        // proves that the child's test really ran.
        QVERIFY2(output.contains("PASS   : TestChangeMultiCompany::backAndAgainInChild()"), output.constData());
    }

    void backAndAgainInChild()
    {
        if (!realCamera())
            QSKIP("run by backAndAgainOpensTheCamera");
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QSignalSpy cameras(manager(), &CFaceDetectMgr::signal_initCameraResult);
        // A preview picture is the sign that the camera delivers, which the start result alone
        // does not show.
        QSignalSpy previews(manager(), &CFaceDetectMgr::signal_sendCatchImage);
        choose(dialog, "u-face");
        click(dialog, "btnFaceDetect");
        // The camera's process starts and loads the capture module: a minute on a busy machine.
        QVERIFY(previews.wait(TestWait::bound(6000)));
        QCOMPARE(cameras.count(), 1);
        emit part<CPushButtonIconEx>(dialog, "btnFaceLoginBack")->clicked();
        QCOMPARE(pageShown(dialog), QStringLiteral("faceLoginPage"));
        // The second scan is asked for while the first one is still held in its cycle by the
        // stepping script, which is the overlap under test.
        click(dialog, "btnFaceDetect");
        QCOMPARE(pageShown(dialog), QStringLiteral("faceDetectPage"));
        m_script->step(); // the first scan's cycle ends
        // The second start result can only come from a new camera, as the first was counted before
        // going back.
        QTRY_COMPARE_WITH_TIMEOUT(cameras.count(), 2, TestWait::bound(6000));
        QCOMPARE(cameras.last().first().toBool(), true);
        // Stepping is switched off before the last step(), so that the cycle it lets go is not
        // followed by another that waits. A cycle still waiting would hold up the end of the scan
        // when the window closes.
        m_script->stepping = false;
        m_script->step();
        emit part<CIconButtonEx>(dialog, "btnClose")->clicked();
        QTRY_VERIFY(dialog.isNull());
    }

    // The window system's close request on a dialog without a scan: it is refused at first and the
    // dialog deletes itself once events are handled.
    void systemCloseIsDeferred()
    {
        QPointer<ChangeMultiCompany> dialog = openDialog();
        QVERIFY(!dialog->close());
        QTRY_VERIFY(dialog.isNull());
    }
};

// Provides main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestChangeMultiCompany)
#include "tst_changemulticompany.moc"
