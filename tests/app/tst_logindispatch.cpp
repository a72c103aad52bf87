/*
 * Feeds command lines to LoginDispatch and checks which login events come out at the other end.
 * dispatch() turns the arguments into an event, the plugin manager carries it to a recording
 * plugin, and received() decodes the recorded payloads into short texts that the rows compare.
 * initTestCase() has to load that plugin first, because the helpers use it without a null check,
 * and init() empties its record before each row. The password tests write real files and share
 * m_restart, the folder given to dispatch() as the place where a password file may lie.
 */
#include "../appcore/TestPluginFolder.h"
#include "plugins/TestPluginProbe.h"

#include "app/LoginDispatch.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"

#include <QDataStream>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

#include <memory>

// The command line reaches a recording login plugin, loaded by the real plugin host.
class TestLoginDispatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;
    // Lives as long as the test object, so the plugin folder is there from the load in
    // initTestCase() until cleanupTestCase() has unloaded everything.
    TestPluginFolder m_plugins;
    // A password file directly in this folder is read and deleted; one reached through "..", a
    // link or a sub-folder is neither used nor removed.
    QTemporaryDir m_restart;

    // Null when the plugin is not loaded or when its receiver is another class. initTestCase()
    // checks this once; received() and init() rely on it.
    TestPluginProbe* loginPlugin() const
    {
        PluginInterface* plugin = PluginManager::getInstance()->getPlugin(PLUGIN_ID_DOVANEVIEW);
        return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
    }

    // "<code>:<fields joined by |>" for every event the login plugin received.
    QStringList received() const
    {
        QStringList out;
        for (const ReceivedEvent& event : loginPlugin()->receivedEvents()) {
            // QDataStream needs a non-const array when it gets a pointer and an open mode, and the
            // event is const here.
            QByteArray copy = event.payload;
            QDataStream in(&copy, QIODevice::ReadOnly);
            QStringList fields;
            // This event has a bool between its texts. Read as texts only, the bool's single byte
            // would be taken for part of the next length and shift the rest.
            if (event.code == MainEventProcess::EVT_START_LOGIN) {
                QString action, user, extra;
                bool flag = false;
                in >> action >> user >> flag >> extra;
                fields << action << user << (flag ? "true" : "false") << extra;
            } else {
                while (!in.atEnd()) {
                    QString text;
                    in >> text;
                    fields << text;
                }
            }
            // The fields "relogin", "u1", true and an empty text give "<code>:relogin|u1|true|";
            // the last bar stands for the empty field. An event without fields ends at the colon.
            out << QStringLiteral("%1:%2").arg(event.code).arg(fields.join('|'));
        }
        return out;
    }

    // Returns an empty path when the file cannot be opened. The text is on disk when the path
    // comes back, since the QFile closes at the end of this function.
    QString writePasswordFile(const QString& path, const QByteArray& text)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write(text);
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return path;
    }

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        // CommonFun gets a bare pointer while m_context stays the owner, so cleanupTestCase()
        // resets the pointer before the object is destroyed.
        CommonFun::setGlobalData(m_context.get());
        QVERIFY(m_plugins.isValid() && m_plugins.add("DovaneView"));
        // The folder must be set before loadPlugin(), which looks for the plugin there.
        PluginManager::getInstance()->setPluginFolder(m_plugins.path());
        PluginManager::getInstance()->loadPlugin();
        QVERIFY(loginPlugin());
    }

    void cleanupTestCase()
    {
        // The plugins go while the global data is still set; only then is the pointer cleared.
        PluginManager::getInstance()->unloadAllPlugins();
        CommonFun::setGlobalData(nullptr);
    }

    // Also drops whatever the plugin recorded while it was loaded, so a row sees the events of its
    // own dispatch.
    void init() { loginPlugin()->clearReceivedEvents(); }

    void takesEnvironment_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("environment");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("none") << QStringList() << 0 << QStringList();
        QTest::newRow("SIT alone") << QStringList{"/SysEnvironment:SIT"} << 1 << QStringList();
        // The value is matched by case: "sit" yields 0 like a missing value, yet the argument is
        // still taken out of the list.
        QTest::newRow("lower case") << QStringList{"/SysEnvironment:sit"} << 0 << QStringList();
        QTest::newRow("no value") << QStringList{"/SysEnvironment:"} << 0 << QStringList();
        QTest::newRow("PRE after autorun") << QStringList{"-autorun", "/SysEnvironment:PRE"} << 2
                                           << QStringList{"-autorun"};
        // PRE comes first and gives 2; the later SIT argument stays in the list untouched.
        QTest::newRow("first one taken") << QStringList{"/SysEnvironment:PRE", "x", "/SysEnvironment:SIT"} << 2
                                         << QStringList{"x", "/SysEnvironment:SIT"};
    }

    void takesEnvironment()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, environment);
        QFETCH(QStringList, left);
        // The list is changed in place, so the next comparison looks at what the call left behind.
        QCOMPARE(LoginDispatch::takeEnvironment(arguments), environment);
        QCOMPARE(arguments, left);
    }

    // An empty expected list means that no event may arrive at all; otherwise the texts are in the
    // form received() builds.
    void dispatches_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected");
        const QString start = QString::number(MainEventProcess::EVT_START_LOGIN) + ':';
        const QString register_ = QString::number(MainEventProcess::EVT_RELOGIN_AFTER_REGISTER) + ':';
        const QString company = QString::number(MainEventProcess::EVT_RELOGIN_AFTER_CHANGE_COMPANY) + ':';
        QTest::newRow("no argument") << QStringList() << QStringList{start + "newlogin||true|"};
        QTest::newRow("autorun") << QStringList{"-autorun"} << QStringList{start + "newlogin||false|"};
        // Just the exact text "false" switches the flag off, so "FALSE" still gives true.
        QTest::newRow("relogin, FALSE is not false")
            << QStringList{"/action:relogin", "/userID:u1", "/IsMobileLogin:FALSE"}
            << QStringList{start + "relogin|u1|true|"};
        QTest::newRow("relogin false") << QStringList{"/action:relogin", "/userID:u1", "/IsMobileLogin:false"}
                                       << QStringList{start + "relogin|u1|false|"};
        // Values are found by position and the prefix is optional: "u2" and "false" are read like
        // "/userID:u2" and "/IsMobileLogin:false".
        QTest::newRow("relogin without prefixes") << QStringList{"/action:relogin", "u2", "false"}
                                                  << QStringList{start + "relogin|u2|false|"};
        QTest::newRow("relogin short") << QStringList{"/action:relogin", "/userID:u1"} << QStringList();
        // The extra arguments do not reach the event: the user stays empty and the flag false.
        QTest::newRow("changeUser with extras") << QStringList{"/action:changeUser", "a", "b"}
                                                << QStringList{start + "changeUser||false|"};
        // The platform is joined to the action with a slash. Without a platform argument the slash
        // remains, as the next row shows.
        QTest::newRow("forcelogout")
            << QStringList{"/action:forcelogout", "/userID:u1", "/IsMobileLogin:true", "/Platform:android"}
            << QStringList{start + "forcelogout/android|u1|true|"};
        QTest::newRow("forcelogout without platform")
            << QStringList{"/action:forcelogout", "/userID:u1", "/IsMobileLogin:false"}
            << QStringList{start + "forcelogout/|u1|false|"};
        QTest::newRow("forcelogout short") << QStringList{"/action:forcelogout", "/userID:u1"} << QStringList();
        // Three or four arguments make a forced logout; two or five send nothing.
        QTest::newRow("forcelogout long")
            << QStringList{"/action:forcelogout", "/userID:u1", "/IsMobileLogin:true", "/Platform:x", "extra"}
            << QStringList();
        QTest::newRow("unknown action") << QStringList{"/action:dance"} << QStringList();
        QTest::newRow("uin, two arguments") << QStringList{"/uin:42", "/IsMobileLogin:false"} << QStringList();
        QTest::newRow("uin") << QStringList{"/uin:42", "/IsMobileLogin:false", "/quicklunch:x"}
                             << QStringList{start + "quicklink|42|false|x"};
        QTest::newRow("anything else") << QStringList{"hello"} << QStringList();
        // A password on the command line is never used.
        QTest::newRow("register, plain password")
            << QStringList{"/action:reloginAfterEnterpriseRegister", "/userPhone:139", "/password:secret"}
            << QStringList{register_ + "139|"};
        QTest::newRow("company, plain password")
            << QStringList{"/action:reloginAfterChangeMultiCompany", "/companycode:c1", "/account:a1",
                           "/password:secret"}
            << QStringList{company + "c1|a1|"};
    }

    void dispatches()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        LoginDispatch::dispatch(arguments, m_restart.path());
        QCOMPARE(received(), expected);
    }

    // Every line the main window restarts the program with, read as the new instance reads
    // its command line, ends in one login request.
    void restartLinesLogIn_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("action");
        QTest::newRow("relogin") << QStringList{"/action:relogin", "/userID:dirA", "/IsMobileLogin:true",
                                                "/SysEnvironment:SIT"}
                                 << "relogin";
        QTest::newRow("change user") << QStringList{"/action:changeUser", "/userID:dirA", "/IsMobileLogin:true",
                                                    "/SysEnvironment:PRE"}
                                     << "changeUser";
        QTest::newRow("forced logout") << QStringList{"/action:forcelogout", "/userID:dirA", "/IsMobileLogin:true",
                                                      "/Platform:iPhone", "/SysEnvironment:SIT"}
                                       << "forcelogout/iPhone";
        QTest::newRow("forced logout, no platform")
            << QStringList{"/action:forcelogout", "/userID:dirA", "/IsMobileLogin:true", "/SysEnvironment:SIT"}
            << "forcelogout/";
    }

    // The environment is taken out first, because dispatch() counts arguments: the forced logout
    // with a platform has five here and would be refused, but passes with the four that remain.
    void restartLinesLogIn()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, action);
        LoginDispatch::takeEnvironment(arguments);
        LoginDispatch::dispatch(arguments, m_restart.path());
        const QStringList seen = received();
        QCOMPARE(seen.size(), 1);
        // The closing bar ends the action, so "forcelogout/" does not also match
        // "forcelogout/iPhone".
        QVERIFY2(seen.first().startsWith(QString::number(MainEventProcess::EVT_START_LOGIN) + ':' + action + '|'),
                 qPrintable(seen.first()));
    }

    void passwordFileIsReadHandedOnAndDeleted()
    {
        const QString path = writePasswordFile(m_restart.filePath("p1"), "s3cret");
        QVERIFY(!path.isEmpty());
        LoginDispatch::dispatch({"/action:reloginAfterChangeMultiCompany", "/companycode:c1", "/account:a1",
                                 "/passwordFile:" + path},
                                m_restart.path());
        QCOMPARE(received(), QStringList{QString::number(MainEventProcess::EVT_RELOGIN_AFTER_CHANGE_COMPANY)
                                         + ":c1|a1|s3cret"});
        QVERIFY(!QFile::exists(path));
    }

    void unreadablePasswordFileIsStillDeleted()
    {
        if (::geteuid() == 0)
            QSKIP("root reads every file");
        const QString path = writePasswordFile(m_restart.filePath("p2"), "s3cret");
        // Without permission bits the file cannot be opened, but deleting it depends on the rights
        // of its folder, so dispatch() can still remove it.
        QVERIFY(QFile::setPermissions(path, QFileDevice::Permissions()));
        LoginDispatch::dispatch({"/action:reloginAfterEnterpriseRegister", "/userPhone:139", "/passwordFile:" + path},
                                m_restart.path());
        QCOMPARE(received(), QStringList{QString::number(MainEventProcess::EVT_RELOGIN_AFTER_REGISTER) + ":139|"});
        QVERIFY(!QFile::exists(path));
    }

    void outsidePathsAreIgnoredAndKept_data()
    {
        QTest::addColumn<QString>("where");
        QTest::newRow("other folder") << "outside";
        QTest::newRow("dot-dot out of the folder") << "dotdot";
        QTest::newRow("link inside to a file outside") << "link";
        QTest::newRow("sub-folder") << "sub";
    }

    void outsidePathsAreIgnoredAndKept()
    {
        QFETCH(QString, where);
        QTemporaryDir other;
        const QString outsideFile = writePasswordFile(other.filePath("pw"), "outside");
        QVERIFY(QDir().mkpath(m_restart.filePath("sub")));
        QString argument;
        QString kept = outsideFile;
        if (where == "outside") {
            argument = outsideFile;
        } else if (where == "dotdot") {
            // Starts with the restart folder's own path but leads to its neighbour; it works
            // because both temporary folders are created side by side.
            argument = m_restart.path() + "/../" + QFileInfo(other.path()).fileName() + "/pw";
        } else if (where == "link") {
            argument = m_restart.filePath("link");
            QVERIFY(QFile::link(outsideFile, argument));
            // For the link the entry in the restart folder has to survive, and the common check
            // below covers its target.
            kept = argument;
        } else {
            argument = writePasswordFile(m_restart.filePath("sub/pw"), "nested");
            kept = argument;
        }
        LoginDispatch::dispatch({"/action:reloginAfterEnterpriseRegister", "/userPhone:139",
                                 "/passwordFile:" + argument},
                                m_restart.path());
        QCOMPARE(received(), QStringList{QString::number(MainEventProcess::EVT_RELOGIN_AFTER_REGISTER) + ":139|"});
        // exists() follows a link and answers for its target, so isSymLink() is asked as well to
        // find the link itself.
        QVERIFY(QFileInfo::exists(kept) || QFileInfo(kept).isSymLink());
        QVERIFY(QFile::exists(outsideFile));
        // m_restart is shared by the rows; in those that made no link this call just fails and its
        // result is ignored.
        QFile::remove(m_restart.filePath("link"));
    }
};

QTEST_GUILESS_MAIN(TestLoginDispatch)
#include "tst_logindispatch.moc"
