/*
 * Drives one main window through its face-login and campaign slots, with a service double giving
 * the answers, and checks the ini file, the user table and the widgets that result. Window,
 * database and service start once and last for the whole run, while init resets the double and
 * removes the ini file before each test row. Tests in which the window sends a request poll for
 * the outcome; those that call a finish slot directly compare at once. Login state and the
 * campaign page outlive their test, so no earlier test may log in or open that page.
 */
#include "MainWindowHome.h"

#include "common/SettingsFile.h"
#include "db/CAllUserInfoDB.h"
#include "db/DBSql.h"
#include "db/DBInstall.h"
#include "db/UserInfoDatabase.h"
#include "facelogin/ProgrammersDayWebPage.h"
#include "facelogin/ProgrammersDayWebPageManager.h"
#include "notify/FaceUnregTips.h"
#include "platform/cef/browser/CefRuntime.h"

#include "CefScriptedDriver.h"
#include "MessageLog.h"

#include <QApplication>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// Strips the group prefix and turns each value into text, so face/version holding 7 comes back as
// "version" with "7" and a whole map can be compared in one step.
QVariantMap faceValues()
{
    // A write queued after the answer's lands behind it: the file holds both once it is back.
    CommonFun::setConfigValuesSync(CommonFun::getIMInfoIniPath(), {{QStringLiteral("test/flush"), 1}}, 1);
    QSettings settings(CommonFun::getIMInfoIniPath(), QSettings::IniFormat);
    // The codec has to be set before the first value is read.
    settings.setIniCodec("UTF-8");
    QVariantMap values;
    settings.beginGroup(QStringLiteral("face"));
    for (const QString& key : settings.childKeys())
        values.insert(key, settings.value(key).toString());
    return values;
}

int visibleTips()
{
    int count = 0;
    // The && binds tighter than the ?:, so a widget adds 1 only if it is a tip and is shown; a
    // hidden tip adds 0.
    for (QWidget* widget : QApplication::topLevelWidgets())
        count += qobject_cast<FaceUnregTips*>(widget) && widget->isVisible() ? 1 : 0;
    return count;
}

// Without a row for the user this gives "missing", which equals no expected flag, so a lost row
// fails the comparison.
QString registerFlag()
{
    for (const UserUIDData& user : CAllUserInfoDB::getAllUser()) {
        if (user.Uid == QLatin1String(ServiceDouble::USER_ID))
            return QString::number(user.isRegister);
    }
    return QStringLiteral("missing");
}

} // namespace

// Face-login thresholds and enrolment of the main window, with the service on the loopback,
// and the campaign page on the scripted browser runtime.
class TestMainWindowFace : public QObject
{
    Q_OBJECT

    MainWindowHome m_home;
    // Refers into m_home, which therefore stays declared above it: members are initialised in
    // declaration order.
    ServiceDouble& m_double = m_home.service;
    std::unique_ptr<CMainWindowNew> m_window;

private slots:
    void initTestCase()
    {
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        QVERIFY(m_home.start({QStringLiteral("face-recognition")}));
        DBInstall();
        QVERIFY(openUserInfoDatabase());
        // This is the row that registerFlag looks up and enrolmentAnswer resets, so it must exist
        // before either runs.
        QVERIFY(CAllUserInfoDB::saveUser("e1", "a1", "130", QString::fromLatin1(ServiceDouble::USER_ID)));
        m_window = std::make_unique<CMainWindowNew>();
    }

    void cleanupTestCase()
    {
        MainWindowHome::release(m_window);
        // The page is null if the campaign test did not run, for example when a single test was
        // picked on the command line.
        if (ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->webPage())
            page->close();
        // No event loop runs between these steps, so pending deleteLater calls are carried out by
        // hand while the scripted driver and the database are still up.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CefScriptedDriver::stop();
        closeUserInfoDatabase();
        m_home.stop();
    }

    void init()
    {
        m_double.reset();
        m_double.answerOthers(404, QByteArray());
        QFile::remove(CommonFun::getIMInfoIniPath());
    }

    void cleanup()
    {
        // A tip left from the row "not enrolled 17" could still be counted in the next row, which
        // expects exactly 1. The loop walks a returned copy of the list, so deleting does not
        // disturb it.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<FaceUnregTips*>(widget))
                delete widget;
        }
        QVERIFY(m_double.finish());
    }

    // A null string and an empty one are different cases here: the null row writes no key at all,
    // the other stores face/version with empty text. Both must be sent as -1.
    void thresholdRequestCarriesStoredVersion_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sent");
        QTest::newRow("nothing stored") << QString() << "-1";
        QTest::newRow("empty text stored") << "" << "-1";
        QTest::newRow("version stored") << "42" << "42";
    }

    // A successful answer with code 0 then stores the six values and their version.
    void thresholdRequestCarriesStoredVersion()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sent);
        if (!stored.isNull()) {
            // The inner scope matters: the destructor of settings writes the value to the file
            // before the window reads it.
            QSettings settings(CommonFun::getIMInfoIniPath(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("face/version"), stored);
        }
        const QString path = QUrl(CUrlConfig::getFaceDetectConfigUrl()).path();
        m_double.answerAt(path, 200,
                          "{\"code\":0,\"version\":7,\"parameter\":\"0.8\",\"clarityScore\":\"3\",\"angleScore\":\"5\","
                          "\"brightScore\":\"6\",\"minConfidenceValue\":\"0.5\"}");
        m_window->getARFaceThreshold();
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(path).size(), 1, TestWait::scaled(15000));
        QCOMPARE(m_double.requestsTo(path).first().params.value(QStringLiteral("version")), sent);
        // Some names change on the way from answer to file: parameter becomes threshold and
        // minConfidenceValue becomes confidence. Comparing the whole map also catches a surplus
        // key, and in the row "42" it shows that the old version was replaced.
        const QVariantMap expected{{"threshold", "0.8"}, {"clarityScore", "3"}, {"angleScore", "5"},
                                   {"brightScore", "6"},   {"confidence", "0.5"}, {"version", "7"}};
        QTRY_COMPARE_WITH_TIMEOUT(faceValues(), expected, TestWait::scaled(15000));
        QCOMPARE(CMainWindowNew::storedFaceVersion(), 7);
    }

    // Every login asks for the thresholds; only the first of a run searches the user's face.
    void loginAsksForFaceData()
    {
        const QString threshold = QUrl(CUrlConfig::getFaceDetectConfigUrl()).path();
        const QString search = QUrl(CUrlConfig::findpersonUrl()).path();
        CommonFun::setMultipleVcardList({MULTIPLEVCARD()}); // no company-card query
        m_window->loginSuccess(1);
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(threshold).size(), 1, TestWait::scaled(15000));
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(search).size(), 1, TestWait::scaled(15000));
        m_window->slot_disconnectnet(true);
        m_window->loginSuccess(1);
        // The repeated threshold request marks that the second login got this far; only then is
        // the search count compared, and it must still be 1.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(threshold).size(), 2, TestWait::scaled(15000));
        QCOMPARE(m_double.requestsTo(search).size(), 1);
        m_window->hide();
    }

    void thresholdKeptUnlessSuccessWithCodeZero_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("threshold");
        QTest::addColumn<QString>("score");
        QTest::newRow("success with code 5") << true << 5 << "0.9" << "4";
        QTest::newRow("failure") << false << 0 << "0.9" << "4";
        // Digits only, so the length of MAX_NUMBER_CHARS + 1 is the sole reason to refuse this
        // value.
        QTest::newRow("a threshold past the length bound")
            << true << 0 << QString(SettingsFile::MAX_NUMBER_CHARS + 1, QLatin1Char('9')) << "4";
        QTest::newRow("a 30 MB threshold") << true << 0 << QString(30 * 1024 * 1024, QLatin1Char('9')) << "4";
        // The threshold is valid in this row, yet it must not be stored either: one bad value
        // refuses the whole answer.
        QTest::newRow("a score that is no number") << true << 0 << "0.9" << "four";
    }

    void thresholdKeptUnlessSuccessWithCodeZero()
    {
        QFETCH(bool, success);
        QFETCH(int, code);
        QFETCH(QString, threshold);
        QFETCH(QString, score);
        // The first call lays down version 3 with its values, the second offers version 9. Finding
        // 3 afterwards matters because the stored version is what the next request sends; a 9
        // beside the old values would misreport them.
        m_window->slot_aRFaceThresholdFinish(true, 0, 3, "0.8", "3", "5", "6", "0.5");
        m_window->slot_aRFaceThresholdFinish(success, code, 9, threshold, score, "5", "6", "0.5");
        const QVariantMap values = faceValues();
        QCOMPARE(values.value("version").toString(), QStringLiteral("3"));
        QCOMPARE(values.value("threshold").toString(), QStringLiteral("0.8"));
        QCOMPARE(values.value("clarityScore").toString(), QStringLiteral("3"));
    }

    // A stored version that is no short number reads as none stored.
    void storedVersionOutsideTheBound_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<qint64>("read");
        // MAX_NUMBER_CHARS - 1 zeros and the 8 make exactly MAX_NUMBER_CHARS characters, which
        // still reads as 8. One more zero in the next row gives -1, although the numeric value is
        // the same.
        QTest::newRow("at the bound") << QString(SettingsFile::MAX_NUMBER_CHARS - 1, QLatin1Char('0')) + "8" << qint64(8);
        QTest::newRow("past the bound") << QString(SettingsFile::MAX_NUMBER_CHARS, QLatin1Char('0')) + "8" << qint64(-1);
        QTest::newRow("no number") << "v8" << qint64(-1);
    }
    void storedVersionOutsideTheBound()
    {
        QFETCH(QString, stored);
        QFETCH(qint64, read);
        QVERIFY(SettingsFile::write(CommonFun::getIMInfoIniPath(), {{QStringLiteral("face/version"), stored}}));
        QCOMPARE(CMainWindowNew::storedFaceVersion(), read);
    }

    // Code 0 sets the flag to 1; 17, 28 and 37 set it to 0 and show one tip; 3 changes nothing.
    // The last row reuses 28 with a failed search, so it shows that the code counts only when the
    // search succeeded.
    void enrolmentAnswer_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<int>("tips");
        QTest::newRow("enrolled") << true << 0 << "1" << 0;
        QTest::newRow("not enrolled 17") << true << 17 << "0" << 1;
        QTest::newRow("not enrolled 28") << true << 28 << "0" << 1;
        QTest::newRow("not enrolled 37") << true << 37 << "0" << 1;
        QTest::newRow("undecided 3") << true << 3 << "5" << 0;
        QTest::newRow("failed search") << false << 28 << "5" << 0;
    }

    // The user's flag follows a decisive answer; "5" stands for a flag nobody changed.
    void enrolmentAnswer()
    {
        QFETCH(bool, success);
        QFETCH(int, code);
        QFETCH(QString, flag);
        QFETCH(int, tips);
        // There is no WHERE, so every user is reset. Since the expected writes are 0 or 1, a value
        // left by the previous row cannot pass for a new one.
        QVERIFY(DBSql::exec(currentUserInfoDatabase(), QStringLiteral("UPDATE UserUIDInfo SET isRegister = 5"), {}));
        m_window->slot_findPersonFaceFinish(success, code, QStringLiteral("msg"), QStringLiteral("req"));
        QCOMPARE(registerFlag(), flag);
        QCOMPARE(visibleTips(), tips);
    }

    // One campaign window: a second call only raises it; a non-web address opens nothing.
    void campaignPageOpensOnce()
    {
        ProgrammersDayWebPageManager* manager = ProgrammersDayWebPageManager::instance();
        QVERIFY(!manager->webPage());
        m_window->slot_openProgramers(QStringLiteral("T"), QStringLiteral("file:///etc/passwd"));
        QVERIFY(!manager->webPage());

        m_window->slot_openProgramers(QStringLiteral("First"), QStringLiteral("https://a.example/one"));
        // Becomes null if the page is destroyed, so the comparison below fails if the second call
        // replaces the window instead of keeping it.
        QPointer<ProgrammersDayWebPage> page = manager->webPage();
        QVERIFY(page);
        QVERIFY(page->isVisible());
        m_window->slot_openProgramers(QStringLiteral("Second"), QStringLiteral("https://b.example/two"));
        QCOMPARE(manager->webPage(), page.data());
        QCOMPARE(page->windowTitle(), QStringLiteral("First"));
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below the
// class.
QTEST_MAIN(TestMainWindowFace)
#include "tst_mainwindowface.moc"
