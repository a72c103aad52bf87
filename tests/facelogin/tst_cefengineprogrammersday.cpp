#include "CefLoopbackTrust.h"
#include "LoopbackServer.h"
#include "TempHome.h"

#include "constants/CUrlConfig.h"
#include "facelogin/ProgrammerFace.h"
#include "facelogin/ProgrammersDayWebPage.h"
#include "facelogin/ProgrammersDayWebPageManager.h"
#include "include/cef_app.h"
#include "platform/camera/CCameraDS.h"
#include "qcef/QCefQuery.h"

#include <QApplication>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Asks for a face check once loaded; told there is no camera, it asks to end.
const char kCampaignPage[] =
    "<!DOCTYPE html><html><head><title>campaign</title><script>\n"
    "function isHaveCamera(v) { document.title = 'camera:' + v;\n"
    "  if (v === '0') programmersDayObject.callbackToMoblieMethod(); }\n"
    "function startFaceCompareResult(text) { document.title = 'result:' + text; }\n"
    "window.onload = function () { programmersDayObject.startFaceCompare(); };\n"
    "</script></head><body>campaign</body></html>\n";

} // namespace

// The campaign window on the real engine under Xvfb, with the real VembroIMWeb beside the
// test: a page of the service's https host reaches the window through its own bridge, and
// the window's scripts reach the page.
class TestCefEngineProgrammersDay : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QTemporaryDir m_urls;
    LoopbackServer m_service{LoopbackServer::Https};

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_urls.isValid());
        QCefQuery::registerType();
        m_service.route("GET", QStringLiteral("/act/campaign.html"),
                        LoopbackServer::answer(200, kCampaignPage, {}, "text/html"));
        QVERIFY(m_service.start());
        QVERIFY(trustLoopbackServer(m_service));
        QFile ini(m_urls.filePath(QStringLiteral("allurl.ini")));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write("[hosts]\nim-center=127.0.0.1:" + QByteArray::number(m_service.port()) + "\n");
        ini.close();
        CUrlConfig::reloadOverridesFrom(m_urls.path());
        qputenv(CCameraDS::SOURCES_VARIABLE, QByteArray());
    }

    void cleanupTestCase()
    {
        delete ProgrammerFace::instance();
        CefShutdown();
        CUrlConfig::reloadOverridesFrom(QString());
    }

    void pageWithoutCameraEndsTheCampaign()
    {
        ProgrammersDayWebPageManager* manager = ProgrammersDayWebPageManager::instance();
        manager->openCampaign(QStringLiteral("campaign"), m_service.url(QStringLiteral("/act/campaign.html")).toString());
        QPointer<ProgrammersDayWebPage> page = manager->webPage();
        QVERIFY(page);
        QVERIFY(QTest::qWaitForWindowExposed(page));
        // The page learns there is no camera and asks to end: the window really closes.
        QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 120000);
        QVERIFY(!manager->webPage());
        QVERIFY(!ProgrammerFace::instance()->isVisible());
        QVERIFY(!ProgrammerFace::instance()->isRunning());
        QVERIFY(m_service.requestCount() >= 1);
    }
};

int main(int argc, char** argv)
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    TestCefEngineProgrammersDay test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_cefengineprogrammersday.moc"
