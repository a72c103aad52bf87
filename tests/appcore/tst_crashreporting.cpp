/*
 * Checks the texts handed to the crash library, the conditions for installing it, and the user
 * details attached to a report. The texts and login parameters are compared as plain values; the
 * install test goes through refusal, success and removal in one process. Since the hooks belong to
 * the whole process, that test has to end with remove.
 */
#include "appcore/CrashReporting.h"
#include "common/CGlobalData.h"
#include "common/CPassportLoginServer.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"

#include <QTemporaryDir>
#include <QtTest>

// The real crash library is linked: installs here set and remove real process hooks.
class TestCrashReporting : public QObject
{
    Q_OBJECT

    static bool makeReportProgram(const QString& path)
    {
        // Writes a small script and adds the owner's execute right to the rights it already has.
        // The chain stops at the first step that fails and returns false.
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("#!/bin/sh\n") > 0
               && file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }

private slots:
    void initTexts_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QByteArray>("appName");
        QTest::addColumn<QByteArray>("reportPath");
        // The application name is the file name without its suffix, and the report program is
        // looked for in the program's own folder. The second row adds a suffix and a path with a
        // space.
        QTest::newRow("usual name") << "/opt/im/VembroIM" << QByteArray("VembroIM") << QByteArray("/opt/im/Ferrick");
        QTest::newRow("renamed program") << "/srv/x y/Chat.bin" << QByteArray("Chat") << QByteArray("/srv/x y/Ferrick");
    }

    void initTexts()
    {
        QFETCH(QString, program);
        QFETCH(QByteArray, appName);
        QFETCH(QByteArray, reportPath);
        const CrashReporting::InitTexts texts = CrashReporting::initTexts(program, "1.1.1", "/data/IMLog");
        QCOMPARE(texts.appName, appName);
        QCOMPARE(texts.reportPath, reportPath);
        QCOMPARE(texts.appVersion, QByteArray("1.1.1"));
        QCOMPARE(texts.savePath, QByteArray("/data/IMLog"));
        // Only the application name follows the file; the rest names the product.
        QCOMPARE(texts.productName, QByteArray("VembroIM"));
        QCOMPARE(texts.crashName, QByteArray("VembroIM"));
        QCOMPARE(texts.waitEventName, QByteArray("VembroIM_WAIT"));
    }

    // No report program: refused and removed again, so a later install with one succeeds.
    void installNeedsTheReportProgram()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString saveFolder = dir.filePath("data/IMLog");
        // Only texts are built here, so the program itself need not exist. They already hold the
        // path of the report program, which is why the same texts work once that file is there.
        const auto texts = CrashReporting::initTexts(dir.filePath("VembroIM"), "1.1.1", saveFolder);
        QVERIFY(!CrashReporting::install(texts));
        CrashReporting::setLoginParams(CrashReporting::loginParams("u1", "u1@d", 1)); // ignored, harmless

        QVERIFY(makeReportProgram(dir.filePath("Ferrick")));
        QVERIFY(CrashReporting::install(texts));
        // Nothing in the test creates data/IMLog, so installing has to.
        QVERIFY(QFileInfo(saveFolder).isDir());
        CrashReporting::setLoginParams(CrashReporting::loginParams("u1", "u1@d", 1));
        CrashReporting::remove();
        CrashReporting::remove(); // nothing installed: no effect
    }

    void loginParams_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<QByteArray>("environmentText");
        QTest::newRow("production") << 0 << QByteArray("environment:PRD");
        QTest::newRow("SIT") << 1 << QByteArray("environment:SIT");
        QTest::newRow("PRE") << 2 << QByteArray("environment:PRE");
        // An index outside the known ones falls back to production.
        QTest::newRow("unknown index") << 7 << QByteArray("environment:PRD");
    }

    void loginParams()
    {
        QFETCH(int, environment);
        QFETCH(QByteArray, environmentText);
        const CrashReporting::Params expected{{"UserID", "userId:u1"},
                                              {"UserJID", "userJid:u1@im.example"},
                                              {"Environment", environmentText}};
        QCOMPARE(CrashReporting::loginParams("u1", "u1@im.example", environment), expected);
    }

    // The signed-in user's pairs: the JID is the full one, no session secret is among them.
    void currentParamsHoldNoSecret()
    {
        CGlobalData context;
        context.setEnvironment(1);
        LoginUserInfo login;
        login.userId = QStringLiteral("u1");
        login.xmppDomain = QStringLiteral("im.example");
        // The context gets addresses of local objects, so they must live until the parameters have
        // been read.
        context.setLoginUserInfo(&login);
        CPassportLoginServer passport;
        passport.setAuthId(QStringLiteral("AUTHSECRET"));
        passport.setTGC(QStringLiteral("TGCSECRET"));
        context.setPassportLoginServer(&passport);
        CommonFun::setGlobalData(&context);

        const CrashReporting::Params params = CrashReporting::currentLoginParams();
        // Cleared before the comparisons: a failed one returns at once, and the global pointer
        // would be left on a destroyed context.
        CommonFun::setGlobalData(nullptr);
        QCOMPARE(params, CrashReporting::loginParams("u1", "u1@im.example", 1));
        for (const auto& param : params) {
            QVERIFY(param.first != "authId" && param.first != "TGCCookie");
            // Both session values set above contain SECRET, so one search finds either of them
            // under whatever name it was added.
            QVERIFY(!param.second.contains("SECRET"));
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashReporting)
#include "tst_crashreporting.moc"
