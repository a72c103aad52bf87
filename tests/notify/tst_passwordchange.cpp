#include "PluginBench.h"
#include "TestFiles.h"
#include "WindowShots.h"
#include "../appcore/TestLog.h"
#include "../http/ServiceDouble.h"

#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/PushButtonEx.h"
#include "notify/CPassWordChang.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const QString kPath = QStringLiteral("/center/login/changepwd.do");
// Both passwords hold characters with a meaning in a form body. Sent unencoded, an ampersand would
// split the value in two, a plus would arrive as a space and %41 as the letter A, so the
// comparison in answers() would fail.
const QString kCurrent = QStringLiteral("Old&pass=1");
const QString kNew = QStringLiteral("N+w&x=2 %41");

// Closes every message box the dialog opens and keeps what it said.
class BoxCloser : public QObject
{
public:
    // Has to exist before the click that opens a box. Its timer also fires inside the event loop
    // of a modal box, which is how a blocking clickOk() gets to return.
    BoxCloser()
    {
        connect(&m_timer, &QTimer::timeout, this, [this] {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<BaseDialogEx*>(window);
                if (!box || !box->isVisible())
                    continue;
                // Line breaks are taken out, so the text compares equal to the translation however
                // the box wrapped it.
                texts << box->findChild<QLabel*>(QStringLiteral("m_labContent"))->text().remove(QLatin1Char('\n'));
                box->reject();
            }
        });
        m_timer.start(20);
    }
    QStringList texts;

private:
    QTimer m_timer;
};

} // namespace

class TestPasswordChange : public QObject
{
    Q_OBJECT

    TestLog m_log;
    ServiceDouble m_double;
    std::unique_ptr<PluginBench> m_bench;
    // Fetched once from getInstance() and deleted by cleanupTestCase(), so no test may delete it.
    CPassWordChang* m_dialog = nullptr;

    template <typename T>
    T* part(const char* name) const
    {
        return m_dialog->findChild<T*>(QLatin1String(name));
    }
    // Fields and tips are numbered 1 to 3 for current, new and confirmation. The number is not
    // checked, so 0 or 4 would read outside the array.
    CLineEditEx* field(int which) const
    {
        const char* names[] = {"LineEditCurPassWord", "LineEditNewPassWord", "LineEditConfigPassWord"};
        return part<CLineEditEx>(names[which - 1]);
    }
    QLabel* tip(int which) const
    {
        const char* names[] = {"lblCurTips", "lblNewTips", "lblConfigTips"};
        return part<QLabel>(names[which - 1]);
    }
    // Which tip shows (1 to 3), 0 for none, -1 for several.
    int shownTip() const
    {
        int shown = 0;
        for (int which = 1; which <= 3; ++which) {
            // isHidden() looks at the tip's own flag, while isVisible() would be false for each
            // tip once the dialog is closed. This way closingClearsFields() can ask after the
            // closing. With tips 1 and 3 up, the result goes 1, then -1, and a further tip keeps
            // it at -1.
            if (!tip(which)->isHidden())
                shown = shown == 0 ? which : -1;
        }
        return shown;
    }
    // Sets the texts from the program: the change signals fire, but no focus is lost, so the focus
    // hints do not come up by themselves.
    void fill(const QString& current, const QString& next, const QString& confirm)
    {
        field(1)->setText(current);
        field(2)->setText(next);
        field(3)->setText(confirm);
    }
    bool okEnabled() const { return part<PushButtonEx>("btnOK")->isEnabled(); }
    // PushButtonEx is a holder, so the click goes to the real button inside it. While OK is
    // disabled the click does nothing.
    void clickOk() { QTest::mouseClick(part<PushButtonEx>("btnOK")->findChild<QPushButton*>(), Qt::LeftButton); }
    // Holds what the plugin received since init() last cleared its record.
    QList<ReceivedEvent> passwordEvents() const
    {
        return PluginBench::received(PLUGIN_ID_DOVANE, {MainEventProcess::EVT_PASSWORD_CHANGED});
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_log.start());
        QVERIFY(m_double.start());
        UserInfoData me;
        // The jid has to come back as the request's userId and the employee code as the first part
        // of the plugin's event, so answers() compares with these values.
        me.jid = QStringLiteral("u100");
        me.card.employeeCode = QStringLiteral("E42");
        m_double.context().setUserInfoData(me);
        CUserConfigCache::instance()->m_strUserDirName = QStringLiteral("u100");
        m_bench = std::make_unique<PluginBench>();
        QVERIFY(m_bench->load({QStringLiteral("Dovane")}));
        m_dialog = CPassWordChang::getInstance();
        // A second call has to give the same object, since the tests keep one pointer for the
        // whole run.
        QCOMPARE(CPassWordChang::getInstance(), m_dialog);
        QCOMPARE(m_dialog->size(), DpiScale::scaleSize(QSize(365, 261)));
    }

    void cleanupTestCase()
    {
        // The dialog goes first, while the plugins and the service it works with still exist. The
        // log is stopped last and so covers the others' shutdown.
        delete m_dialog;
        m_bench.reset();
        m_double.stop();
        m_log.stop();
    }

    void init()
    {
        m_double.reset();
        // offlineSendsNothing() leaves the flag off, and without this line later tests would never
        // reach the service.
        CommonFun::setConnected(true);
        PluginBench::clear(PLUGIN_ID_DOVANE);
        m_dialog->resetInput();
        m_dialog->show();
    }

    void cleanup() { QVERIFY(m_double.finish()); }

    void typingEnablesOkAndHidesTips()
    {
        QVERIFY(!okEnabled());
        QCOMPARE(shownTip(), 0);
        // OK needs text in all three fields, so two are not enough.
        fill(QStringLiteral("a"), QStringLiteral("b"), QString());
        QVERIFY(!okEnabled());
        m_dialog->slot_newPassWordFoucsOut();
        QCOMPARE(shownTip(), 2);
        // The confirmation differs from the new password and still enables OK: the button looks
        // for empty fields alone, and the comparison waits for the click. Typing in this field
        // also hides the tip under another one.
        field(3)->setText(QStringLiteral("c"));
        QVERIFY(okEnabled());
        QCOMPARE(shownTip(), 0);
        field(1)->clear();
        QVERIFY(!okEnabled());
    }

    void focusOutHints_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("hint");
        QTest::newRow("current empty") << 1 << QString() << 1 << CPassWordChang::tr("inputPwd");
        QTest::newRow("new empty") << 2 << QString() << 2 << CPassWordChang::tr("inputNewPwdWithStar");
        QTest::newRow("confirmation empty") << 3 << QString() << 3 << CPassWordChang::tr("inputConfirmPwdWithStar");
        // Five characters that take 15 bytes in UTF-8: the length is counted in characters, so
        // this is still below the minimum of six.
        QTest::newRow("five characters") << 2 << QStringLiteral("一二三四五") << 2
                                         << CPassWordChang::tr("pwdFormatErrorAndInputAgain");
        // Six characters pass and raise no tip of their own, so the one under the current field,
        // put up beforehand, is still there. The empty hint skips the comparison of the text.
        QTest::newRow("six characters, the other tip stays") << 3 << QStringLiteral("abcdef") << 1 << QString();
    }

    void focusOutHints()
    {
        QFETCH(int, which);
        QFETCH(QString, text);
        QFETCH(int, shown);
        QFETCH(QString, hint);
        // The text goes in before any tip is raised, because typing hides the tips and would wipe
        // out the starting state.
        field(which)->setText(text);
        // A tip under the empty current field first, as the user would have seen it.
        m_dialog->slot_curPassWordFoucsOut();
        // The current-password field is checked by the dialog's filter on its focus loss.
        if (which == 1) {
            QFocusEvent focusOut(QEvent::FocusOut);
            QCoreApplication::sendEvent(field(1), &focusOut);
        } else {
            emit field(which)->signal_foucsout();
        }
        // For the new and confirmation fields this also shows that a new tip replaces the first
        // one; two together would give -1.
        QCOMPARE(shownTip(), shown);
        if (!hint.isEmpty())
            QCOMPARE(tip(which)->text(), hint);
    }

    // Checks before sending: nothing reaches the service.
    void refusedBeforeSending_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("hint");
        // Breaks two rules at once to fix their order: sameness with the current password is
        // reported before the differing confirmation, so tip 2 shows and not tip 3.
        QTest::newRow("same as current, confirmation differs too")
            << QStringLiteral("abcdef") << QStringLiteral("abcdef") << QStringLiteral("x") << 2
            << CPassWordChang::tr("newPwdIsSameToOriginalAndInputAgain");
        QTest::newRow("confirmation differs") << QStringLiteral("abcdef") << QStringLiteral("ghijkl")
                                              << QStringLiteral("ghijk") << 3
                                              << CPassWordChang::tr("twoInputPwdAndInputAgain");
    }

    void refusedBeforeSending()
    {
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, confirm);
        QFETCH(int, shown);
        QFETCH(QString, hint);
        fill(current, next, confirm);
        clickOk();
        QCOMPARE(shownTip(), shown);
        QCOMPARE(tip(shown)->text(), hint);
        // Gives a request that was wrongly begun the chance to go out before the count is read.
        QCoreApplication::processEvents();
        QCOMPARE(m_double.service().requestCount(), 0);
        QVERIFY(m_dialog->isVisible());
    }

    // Enter in a field does what OK does, only while OK is enabled; Escape closes.
    void keys()
    {
        // All fields are empty and OK is disabled, so Enter must not even run the checks; a tip
        // would betray that it did.
        QTest::keyClick(field(1), Qt::Key_Return);
        QCOMPARE(shownTip(), 0);
        // The extra letter makes the confirmation differ, so tip 3 proves that Enter ran the same
        // checks as OK without a request being sent.
        fill(kCurrent, kNew, kNew + QStringLiteral("x"));
        QTest::keyClick(field(3), Qt::Key_Enter);
        QCOMPARE(shownTip(), 3);
        QCoreApplication::processEvents();
        QCOMPARE(m_double.service().requestCount(), 0);
        QVERIFY(m_dialog->isVisible());
        QTest::keyClick(field(2), Qt::Key_Escape);
        QVERIFY(!m_dialog->isVisible());
    }

    void offlineSendsNothing()
    {
        CommonFun::setConnected(false);
        BoxCloser boxes;
        fill(kCurrent, kNew, kNew);
        clickOk();
        // Read straight after the click, with no wait: the box runs its own event loop inside
        // clickOk(), and the closer has noted its text by the time that returns.
        QCOMPARE(boxes.texts, QStringList{CPassWordChang::tr("feedbackwithlaunch")});
        QCOMPARE(m_double.service().requestCount(), 0);
        QCOMPARE(field(1)->text(), kCurrent);
    }

    // The service's answers. status -1: the host is not found.
    void answers_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("codeHeader");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("curTip");
        const QString serverException = CPassWordChang::tr("serverexception");
        // A row with neither box nor tip stands for success; answers() derives its changed flag
        // from that.
        QTest::newRow("changed") << 200 << QByteArray(R"({"code":1})") << QByteArray() << QString() << QString();
        QTest::newRow("-200") << 200 << QByteArray(R"({"code":-200})") << QByteArray() << QString()
                              << CPassWordChang::tr("userIsNotExist");
        QTest::newRow("-300") << 200 << QByteArray(R"({"code":-300})") << QByteArray() << QString()
                              << CPassWordChang::tr("originalPwdErrorAndInputAgain");
        QTest::newRow("-400") << 200 << QByteArray(R"({"code":-400})") << QByteArray() << QString()
                              << CPassWordChang::tr("asteriskServerInnerError");
        QTest::newRow("code 0") << 200 << QByteArray(R"({"code":0})") << QByteArray() << serverException << QString();
        QTest::newRow("no code") << 200 << QByteArray(R"({"msg":"x"})") << QByteArray() << serverException << QString();
        // The code has to be a JSON number. The text "1" is refused although it reads like the
        // success value.
        QTest::newRow("code as text") << 200 << QByteArray(R"({"code":"1"})") << QByteArray() << serverException
                                      << QString();
        QTest::newRow("array") << 200 << QByteArray("[1]") << QByteArray() << serverException << QString();
        QTest::newRow("not JSON") << 200 << QByteArray("<html>") << QByteArray() << serverException << QString();
        // A code header of 7 outweighs a body that reports success.
        QTest::newRow("code header") << 200 << QByteArray(R"({"code":1})") << QByteArray("7") << serverException
                                     << QString();
        // Status 500 is a failure whatever the body says, even with code 1 in it.
        QTest::newRow("HTTP error with JSON") << 500 << QByteArray(R"({"code":1})") << QByteArray() << serverException
                                              << QString();
        QTest::newRow("host not found") << -1 << QByteArray() << QByteArray()
                                        << CPassWordChang::tr("connectservererror") << QString();
    }

    void answers()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, codeHeader);
        QFETCH(QString, box);
        QFETCH(QString, curTip);
        const bool changed = box.isEmpty() && curTip.isEmpty();
        // Turns the service's host into a name that cannot be resolved, as .invalid is reserved
        // for that purpose. The file is rewritten and then read again, because the running program
        // holds the addresses it loaded before.
        if (status < 0) {
            QFile overrides(CUrlConfig::overrideFilePath());
            QVERIFY(overrides.open(QIODevice::ReadOnly));
            QByteArray text = overrides.readAll();
            overrides.close();
            // The port is part of the text looked for, so just the entry pointing at this run's
            // service is replaced.
            text.replace("im-center=127.0.0.1:" + QByteArray::number(m_double.service().port()),
                         "im-center=nosuchhost.invalid");
            QVERIFY(TestFiles::writeFile(overrides.fileName(), text));
            CUrlConfig::reloadOverridesFrom(QFileInfo(overrides).absolutePath());
        } else {
            ServiceDouble::Headers headers;
            if (!codeHeader.isEmpty())
                headers.append({QByteArray("code"), codeHeader});
            m_double.answerAt(kPath, status, body, headers);
        }
        BoxCloser boxes;
        fill(kCurrent, kNew, kNew);
        clickOk();
        // The answer comes in through the event loop, so each outcome is awaited by its own sign:
        // the closed dialog, the box's text or the tip under the current field.
        if (changed)
            QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isVisible(), 15000);
        else if (!box.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(boxes.texts, QStringList{box}, 15000);
        else
            QTRY_COMPARE_WITH_TIMEOUT(shownTip(), 1, 15000);
        // Points the address back at the running service, or the rows and tests that follow would
        // not find it.
        if (status < 0)
            QVERIFY(m_double.pointServiceAt(m_double.service().port()));

        QCOMPARE(m_dialog->isVisible(), !changed);
        if (!curTip.isEmpty())
            QCOMPARE(tip(1)->text(), curTip);
        const QList<ReceivedEvent> events = passwordEvents();
        QCOMPARE(events.size(), changed ? 1 : 0);
        if (changed) {
            // Read in the order the plugin's event is written: employee code, then the new
            // password. A local copy is taken because this QDataStream constructor needs a pointer
            // to a changeable array.
            QByteArray payload = events.first().payload;
            QDataStream in(&payload, QIODevice::ReadOnly);
            QString employeeCode, password;
            in >> employeeCode >> password;
            QCOMPARE(employeeCode, QStringLiteral("E42"));
            QCOMPARE(password, kNew);
        }
        // The fields arrive as typed, each one whole.
        const QList<LoopbackRequest> sent = m_double.requestsTo(kPath);
        // With an unknown host nothing can arrive. In the other rows exactly one request does, so
        // a failure is not retried behind the user's back.
        QCOMPARE(sent.size(), status < 0 ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(sent.first().params.value(QStringLiteral("userId")), QStringLiteral("u100"));
            QCOMPARE(sent.first().params.value(QStringLiteral("passwd")), kCurrent);
            QCOMPARE(sent.first().params.value(QStringLiteral("newpass")), kNew);
            // A total of three means that nothing travels beyond the user id and the two
            // passwords.
            QCOMPARE(sent.first().params.size(), 3);
        }
        // A success leaves no password in the hidden dialog; a failure keeps the input.
        for (int which = 1; which <= 3; ++which)
            QCOMPARE(field(which)->text().isEmpty(), changed);
    }

    // Neither the monitor's uploads nor the log hold a password.
    void noPasswordInMonitorOrLog()
    {
        // Reads and drops what the log holds so far, so the call near the end returns just the
        // lines this test caused.
        m_log.newLines();
        // The first click fails with status 500 and leaves an error to be reported; the second
        // succeeds. Both paths get the chance to write a password somewhere.
        m_double.answersAt(kPath, {ServiceDouble::Answer{500, R"({"code":1})"}, ServiceDouble::Answer{200, R"({"code":1})"}});
        BoxCloser boxes;
        fill(kCurrent, kNew, kNew);
        clickOk();
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 15000);
        // No refilling is needed, as a failed attempt keeps the input.
        clickOk();
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->isVisible(), 15000);
        // Looks for the beginnings of both passwords, raw and percent-encoded, so a shortened or
        // still encoded copy is found as well. The ampersand becomes %26 and the plus %2B.
        const QStringList secrets{QStringLiteral("Old&pass"), QStringLiteral("N+w"), QStringLiteral("Old%26pass"),
                                  QStringLiteral("N%2Bw")};
        auto holdsSecret = [&secrets](const QString& text) {
            for (const QString& secret : secrets) {
                if (text.contains(secret))
                    return true;
            }
            return false;
        };
        // The records, decoded, hold no password.
        for (const Json::Value& record : m_double.businessErrors()) {
            const QString text = QString::fromStdString(Json::writeString(Json::StreamWriterBuilder(), record));
            QVERIFY2(!holdsSecret(text), qPrintable(text));
        }
        // Uploads are sent in the background. They are pushed out and awaited first, since one
        // still under way would escape the search.
        m_double.logger()->flush();
        QTRY_COMPARE_WITH_TIMEOUT(m_double.logger()->uploadsInFlight(), 0, 15000);
        // Without at least one upload the loop below would pass with nothing examined. The check
        // for the slot's own log line serves the same purpose.
        QVERIFY(m_double.beacon().requestCount() > 0);
        for (const LoopbackRequest& upload : m_double.beacon().requests()) {
            QVERIFY2(!holdsSecret(QString::fromUtf8(upload.body)), upload.body.constData());
            for (const QString& value : upload.params)
                QVERIFY2(!holdsSecret(value), qPrintable(value));
        }
        const QStringList lines = m_log.newLines();
        QVERIFY(!lines.filter(QStringLiteral("CPassWordChang::slot_httpRequestResult")).isEmpty());
        for (const QString& line : lines)
            QVERIFY2(!holdsSecret(line), qPrintable(line));
    }

    // Closing only hides the dialog, but no password stays behind in its fields.
    void closingClearsFields_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("cancel") << "btnCancel";
        QTest::newRow("close button") << "btnClose";
        QTest::newRow("title-bar group") << "macMinMaxWidget";
        QTest::newRow("system close") << "system";
    }

    void closingClearsFields()
    {
        QFETCH(QString, way);
        fill(QStringLiteral("abc"), QStringLiteral("def"), QStringLiteral("ghi"));
        // Three characters are too few, so a tip is up before the dialog closes and the later
        // check that none shows has something to prove.
        m_dialog->slot_newPassWordFoucsOut();
        if (way == QLatin1String("btnCancel"))
            QTest::mouseClick(part<PushButtonEx>("btnCancel")->findChild<QPushButton*>(), Qt::LeftButton);
        else if (way == QLatin1String("btnClose"))
            QVERIFY(QMetaObject::invokeMethod(part<QWidget>("btnClose"), "clicked"));
        else if (way == QLatin1String("macMinMaxWidget"))
            QVERIFY(QMetaObject::invokeMethod(part<QWidget>("macMinMaxWidget"), "closeClicked"));
        else
            QVERIFY(m_dialog->close());
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(shownTip(), 0);
        QVERIFY(!okEnabled());
        // Shown again before the fields are read, as a user would find them on reopening.
        m_dialog->show();
        for (int which = 1; which <= 3; ++which)
            QVERIFY2(field(which)->text().isEmpty(), qPrintable(QString::number(which)));
    }

    // For a person's eye under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
    void shots()
    {
        QTranslator translator;
        if (translator.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&translator);
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        // The new password is three characters long, so calling the focus slot puts its format tip
        // into the first picture. The second, after resetInput(), shows the dialog empty.
        fill(QStringLiteral("abcdef"), QStringLiteral("abc"), QString());
        m_dialog->slot_newPassWordFoucsOut();
        QVERIFY(WindowShots::shoot(m_dialog, folder, QStringLiteral("CPassWordChang")));
        m_dialog->resetInput();
        QVERIFY(WindowShots::shoot(m_dialog, folder, QStringLiteral("CPassWordChang-empty")));
        // The translator is local to this function, so it is taken out before it goes out of
        // scope.
        QCoreApplication::removeTranslator(&translator);
    }
};

QTEST_MAIN(TestPasswordChange)
#include "tst_passwordchange.moc"
