#pragma once

#include "../http/ServiceDouble.h"
#include "WindowShots.h"

#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "mainwindow/CMainWindowNew.h"

#include <QLabel>
#include <QPainter>

#include <memory>

// A signed-in user for main-window tests: the service double on the loopback (every other
// path answers 404), the settings writer and the user's settings.
class MainWindowHome
{
public:
    bool start(const QStringList& moreHosts = {})
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        if (!service.start({}, moreHosts))
            return false;
        service.answerOthers(404, QByteArray());
        service.context().setModifyConfigFile(new CModifyConfigFile);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        return true;
    }

    void stop()
    {
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        m_cache.reset();
        service.stop();
    }

    // Deletes the window once the default-data loader it started has ended.
    static void release(std::unique_ptr<CMainWindowNew>& window)
    {
        QPointer<QThread> loader = window->defaultDataLoader();
        QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::scaled(15000));
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // For a person's eye, under Xvfb: with VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI), the
    // window with a top-level window that floats over it, as the screen would show them.
    static bool shootOver(QWidget* window, QWidget* floating, const QString& name)
    {
        QCoreApplication::sendPostedEvents();
        QPixmap picture = window->grab();
        QPainter painter(&picture);
        painter.drawPixmap(floating->frameGeometry().topLeft() - window->frameGeometry().topLeft(), floating->grab());
        painter.end();
        QLabel holder;
        holder.setPixmap(picture);
        holder.resize(picture.size() / picture.devicePixelRatio());
        return WindowShots::shoot(&holder, qEnvironmentVariable("VEMBRO_SHOT_DIR"), name);
    }

    ServiceDouble service;

private:
    std::unique_ptr<CUserConfigCache> m_cache;
};
