/*
 * Checks which switches, proxy setting and custom scheme the browser application object
 * contributes, and which hosts its default delegate puts in the list for a new render process.
 * Each proxy case writes its settings under a temporary home before the application object is
 * created, then compares the whole argument list. The scheme case captures registrations in a
 * recording registrar, and the host case loads overrides into CUrlConfig, calls the delegate, and
 * clears them again before comparing.
 */
#include "TempHome.h"

#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "qcef/QCefProtocol.h"
#include "qcef/QCefViewBrowserApp.h"
#include "qcef/QCefViewDefaultBrowserDelegate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QStringList argv(CefRefPtr<CefCommandLine> line)
{
    std::vector<CefString> args;
    line->GetArgv(args);
    QStringList out;
    for (const CefString& a : args)
        out << QString::fromStdU16String(a.ToString16());
    return out;
}

// Accepts each scheme and keeps name and options in call order, so a repeated or additional
// registration shows up in the comparison.
class RecordingRegistrar : public CefSchemeRegistrar
{
public:
    bool AddCustomScheme(const CefString& name, int options) override
    {
        added << qMakePair(QString::fromStdU16String(name.ToString16()), options);
        return true;
    }
    QList<QPair<QString, int>> added;
};

// Order matters: the lists are compared element by element, with the proxy switch expected after
// these four.
const QStringList kFixedSwitches{"--disable-spell-checking", "--enable-direct-write",
                                 "--allow-file-access-from-files", "--renderer-process-limit=1"};

} // namespace

// The application object's switches, proxy, scheme and the start-up information it hands
// the render process.
class TestQCefBrowserApp : public QObject
{
    Q_OBJECT

private slots:
    void switchesAndProxy_data();
    void switchesAndProxy();
    void customSchemeRegistration();
    void renderProcessGetsMailAndPortalHosts();
};

void TestQCefBrowserApp::switchesAndProxy_data()
{
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QStringList>("proxy");

    // Every section has its own address, so reading the wrong one changes the result. The user and
    // password of the second section must not appear in the expected switch.
    const QString hosts = "[NetSetting1]\nip=10.1.1.1\nport=8080\n[NetSetting2]\nip=10.2.2.2\nport=1080\n"
                          "user=u\npassword=p\n[NetSetting3]\nip=10.3.3.3\nport=3128\n";
    // A null string means that no file is written at all, unlike an ini whose type key is absent.
    QTest::newRow("no file") << QString() << QStringList{"--no-proxy-server"};
    QTest::newRow("no type key") << hosts << QStringList{"--no-proxy-server"};
    QTest::newRow("type 0") << "[type]\nagenttype=0\n" + hosts << QStringList{"--no-proxy-server"};
    QTest::newRow("type 1") << "[type]\nagenttype=1\n" + hosts << QStringList{"--proxy-server=10.1.1.1:8080"};
    QTest::newRow("type 2 socks") << "[type]\nagenttype=2\n" + hosts
                                  << QStringList{"--proxy-server=socks5://10.2.2.2:1080"};
    QTest::newRow("type 3") << "[type]\nagenttype=3\n" + hosts << QStringList{"--proxy-server=10.3.3.3:3128"};
    QTest::newRow("type 4 adds nothing") << "[type]\nagenttype=4\n" + hosts << QStringList();
    // With no address section the host comes out empty and the port as 0, hence ":0".
    QTest::newRow("type 1 without address") << "[type]\nagenttype=1\n" << QStringList{"--proxy-server=:0"};
    QTest::newRow("unreadable type") << "[type]\nagenttype=abc\n" + hosts << QStringList{"--no-proxy-server"};
}

void TestQCefBrowserApp::switchesAndProxy()
{
    QFETCH(QString, ini);
    QFETCH(QStringList, proxy);
    TempHome home;
    QVERIFY(home.isValid());
    const QString path = CommonFun::getIMInfoIniPath();
    // Stops the test before it writes anything if the path lies outside the temporary home.
    QVERIFY(path.startsWith(home.path()));
    if (!ini.isNull()) {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        // The file object ends with this block, which flushes and closes it before the application
        // object is built.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(ini.toUtf8());
    }
    CefRefPtr<QCefViewBrowserApp> app(new QCefViewBrowserApp);
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    // CEF passes an empty process type for the browser process.
    app->OnBeforeCommandLineProcessing(CefString(), line);
    QCOMPARE(argv(line), kFixedSwitches + proxy);
    QVERIFY(!argv(line).contains("--allow-running-insecure-content"));
}

void TestQCefBrowserApp::customSchemeRegistration()
{
    CefRefPtr<QCefViewBrowserApp> app(new QCefViewBrowserApp);
    RecordingRegistrar registrar;
    app->OnRegisterCustomSchemes(&registrar);
    QCOMPARE(registrar.added, (QList<QPair<QString, int>>{{"qcef", 0x51}}));
}

void TestQCefBrowserApp::renderProcessGetsMailAndPortalHosts()
{
    QTemporaryDir folder;
    QFile overrides(folder.filePath("allurl.ini"));
    QVERIFY(overrides.open(QIODevice::WriteOnly));
    overrides.write("[hosts]\nmail=mail.example.test\nmobile-web.SIT=portal-sit.example.test:4443\n"
                    "im-center=im.example.test:8443\n");
    // Closing flushes the buffered text, so the reload below finds the complete file.
    overrides.close();
    CUrlConfig::reloadOverridesFrom(folder.path());

    CefRefPtr<QCefViewBrowserApp::BrowserDelegate> delegate(new QCefViewDefaultBrowserDelegate::BrowserDelegate);
    CefRefPtr<CefListValue> extra = CefListValue::Create();
    delegate->OnRenderProcessThreadCreated(nullptr, extra);
    // Cleared before the first check because a failing QCOMPARE returns at once and would leave
    // the overrides active for later tests. The list is already filled, so hostOfKind below
    // supplies the values without overrides.
    CUrlConfig::reloadOverridesFrom(QString());

    QCOMPARE(int(extra->GetSize()), QCefProtocol::kExtraInfoSize);
    const auto at = [&extra](int i) { return QString::fromStdU16String(extra->GetString(i).ToString16()); };
    QCOMPARE(at(QCefProtocol::kExtraMailDomain), QStringLiteral("mail.example.test"));
    QCOMPARE(at(QCefProtocol::kExtraPortalHostPrd), CUrlConfig::hostOfKind("mobile-web", 0));
    QCOMPARE(at(QCefProtocol::kExtraPortalHostSit), QStringLiteral("portal-sit.example.test:4443"));
    QCOMPARE(at(QCefProtocol::kExtraPortalHostPre), CUrlConfig::hostOfKind("mobile-web", 2));
    QVERIFY(!at(QCefProtocol::kExtraPortalHostPrd).isEmpty());
    // Distinct hosts ensure that swapping the two slots would fail the comparisons above.
    QVERIFY(at(QCefProtocol::kExtraPortalHostPrd) != at(QCefProtocol::kExtraPortalHostPre));
    QCOMPARE(at(QCefProtocol::kExtraServiceHost), QStringLiteral("im.example.test:8443"));
}

QTEST_GUILESS_MAIN(TestQCefBrowserApp)
#include "tst_qcefbrowserapp.moc"
