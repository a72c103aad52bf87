#pragma once

// A signed-in user's settings, the service on the loopback and recording test plugins in a
// folder of their own, for tests of the main window. The test owns the window and hands it
// back at each test's end.

#include "../appcore/TestLog.h"
#include "../appcore/TestPluginFolder.h"
#include "../http/ServiceDouble.h"
#include "PluginEvents.h"

#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "mainwindow/CMainWindowNew.h"

#include <QPointer>
#include <QTest>

#include <memory>

class WindowPluginBench
{
public:
    TestLog log;
    ServiceDouble service;
    std::unique_ptr<CUserConfigCache> cache;

    // Once per test case.
    bool start()
    {
        if (!log.start() || !service.start({}, {QStringLiteral("passport"), QStringLiteral("face-recognition")}))
            return false;
        service.context().setModifyConfigFile(new CModifyConfigFile);
        cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(cache.get());
        cache->loadMsgFileSavePath();
        cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        // Held answers would outlive a test; everything else answers at once.
        service.answerOthers(404, QByteArray());
        return !cache->m_strConfigIniPath.isEmpty();
    }

    void stop()
    {
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        service.stop();
        log.stop();
    }

    // Before each test: connected; a fresh plugin folder with inFolder and later, from
    // which the start list loads what it names, then later loaded by name.
    bool load(const QStringList& inFolder, const QStringList& later)
    {
        service.reset();
        service.answerOthers(404, QByteArray());
        CommonFun::setConnected(true);
        CommonFun::setMultipleVcardList({MULTIPLEVCARD()});
        PluginManager* plugins = PluginManager::getInstance();
        plugins->unloadAllPlugins();
        m_folder = std::make_unique<TestPluginFolder>();
        for (const QString& name : inFolder + later) {
            if (!m_folder->add(name))
                return false;
        }
        plugins->setPluginFolder(m_folder->path());
        plugins->loadPlugin();
        for (const QString& name : later) {
            if (!plugins->loadPluginDllInst(name + QStringLiteral(".dll")))
                return false;
        }
        QFile::remove(cache->m_strConfigIniPath);
        // A login's skin report, sent once per user, could outlive the test.
        CommonFun::setConfigValuesSync(cache->m_strConfigIniPath,
                                       {{QStringLiteral("/SkinSetting/IsSubmitSkinData"), 1}}, 1);
        log.newLines();
        return true;
    }

    // After each test: the window gone once its loader has ended, the plugins unloaded,
    // and no request left open.
    bool finish(std::unique_ptr<CMainWindowNew>& window)
    {
        if (window) {
            QPointer<QThread> loader = window->defaultDataLoader();
            if (!QTest::qWaitFor([&] { return loader.isNull(); }, 15000))
                return false;
            window.reset();
        }
        PluginEvents::settle();
        PluginManager::getInstance()->unloadAllPlugins();
        m_folder.reset();
        return service.finish();
    }

private:
    std::unique_ptr<TestPluginFolder> m_folder;
};
