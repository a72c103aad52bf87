// A plugin for tests that end the real program: it stands in for the chat page plugin and
// does what a session leaves for the exit to finish. Driven by the environment:
//   VEMBRO_TEST_SESSION_WRITES=N     queue N settings writes to <probe>.ini at start
//   VEMBRO_TEST_SESSION_SAVE_MS=ms   on its exit notice (or, failing that, when it is
//                                    unloaded) take that long to save, then note "saved"
//   VEMBRO_TEST_SESSION_LOGIN=WxH    once the event loop runs, log user "u1" in as a login
//                                    plugin does, size the main window WxH, note "logged in"
//   VEMBRO_TEST_SESSION_READS=path   then note "reads N": how often the bytes of path were read
//   VEMBRO_TEST_SESSION_STORM=N      then post N pushes of each kind at once, note "storm"
//   VEMBRO_TEST_SESSION_STORM_KINDS  the kinds, comma-separated; by default the company cards
//                                    (event 5068) and manual version checks (4665)
//   VEMBRO_TEST_SESSION_EXIT=tray    then leave by the tray menu's exit
//   VEMBRO_TEST_SESSION_EXIT=quit    end the event loop as soon as it runs (no login needed)
//   VEMBRO_TEST_SESSION_MODAL=1      at start, before the main loop, run a modal loop until
//                                    something ends it ("modal", then "modal ended")
// Everything it does is appended, one line each, to the file VEMBRO_TEST_PROBE_FILE.
#pragma GCC visibility push(default)
#include "appcore/EventManager.h"
#include "appcore/PluginInterface.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "common/SettingsFile.h"
#include "common/ModuleIds.h"
#include "notify/SystemTrayManager.h"
#pragma GCC visibility pop

#include <QApplication>
#include <QDataStream>
#include <QEventLoop>
#include <QFile>
#include <QObject>
#include <QThread>
#include <QTimer>
#include <QWidget>

class ShellSessionPlugin : public QObject, public PluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PluginInterface_iid)
    Q_INTERFACES(PluginInterface)

public:
    ~ShellSessionPlugin() override
    {
        note("unloaded");
        save();
    }

    QWidget* widget(QWidget*) override { return nullptr; }
    QObject* eventReceiver() override { return this; }
    QString pluginId() override { return QString::fromLatin1(PLUGIN_ID_BRELINVIEW); }
    void setGlobalData(CGlobalData* context) override { m_context = context; }

    // The last call of the hand-over: the shell is in place.
    void setEventManager(EventManager* manager) override
    {
        m_manager = manager;
        const int writes = qEnvironmentVariableIntValue("VEMBRO_TEST_SESSION_WRITES");
        const QString path = qEnvironmentVariable("VEMBRO_TEST_PROBE_FILE") + QStringLiteral(".ini");
        for (int i = 0; i < writes; ++i)
            CommonFun::setConfigValueAsync(path, QStringLiteral("/queued/key%1").arg(i), i, 1);
        if (writes > 0)
            note("queued");
        note("started");
        if (qEnvironmentVariableIsSet("VEMBRO_TEST_SESSION_LOGIN"))
            QTimer::singleShot(0, this, &ShellSessionPlugin::login);
        if (qEnvironmentVariable("VEMBRO_TEST_SESSION_EXIT") == QLatin1String("quit"))
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        if (qEnvironmentVariableIsSet("VEMBRO_TEST_SESSION_MODAL"))
            runModal();
    }

protected:
    void customEvent(QEvent* event) override
    {
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return;
        if (busEvent->code == 4599) { // the exit notice
            note("told");
            save();
        }
    }

private:
    void login()
    {
        auto* user = new LoginUserInfo;
        user->userId = QStringLiteral("u1");
        m_context->setLoginUserInfo(user);
        CUserConfigCache::instance()->loadUserConfig(QStringLiteral("u1"));
        QByteArray payload;
        QDataStream(&payload, QIODevice::WriteOnly) << 1; // online
        BaseEvent success(4176, payload, QString::fromLatin1(PLUGIN_ID_MAIN), pluginId(), {}, true, false);
        m_manager->sendEvent(&success);
        const QStringList size = qEnvironmentVariable("VEMBRO_TEST_SESSION_LOGIN").split(QLatin1Char('x'));
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->objectName() == QLatin1String("CMainWindowNew"))
                window->resize(size.value(0).toInt(), size.value(1).toInt());
        }
        note("logged in");
        if (qEnvironmentVariableIsSet("VEMBRO_TEST_SESSION_READS")) {
            const quint64 reads = SettingsFile::readCount(qEnvironmentVariable("VEMBRO_TEST_SESSION_READS"));
            note(QByteArray("reads " + QByteArray::number(reads)).constData());
        }
        const int storm = qEnvironmentVariableIntValue("VEMBRO_TEST_SESSION_STORM");
        QList<int> kinds{5068, 4665};
        if (qEnvironmentVariableIsSet("VEMBRO_TEST_SESSION_STORM_KINDS")) {
            kinds.clear();
            for (const QString& kind : qEnvironmentVariable("VEMBRO_TEST_SESSION_STORM_KINDS").split(QLatin1Char(',')))
                kinds << kind.toInt();
        }
        for (int i = 0; i < storm; ++i) {
            for (int code : kinds)
                m_manager->sendEvent(
                    new BaseEvent(code, QByteArray(), QString::fromLatin1(PLUGIN_ID_MAIN), pluginId(), {}, true, true));
        }
        if (storm > 0)
            note("storm");
        if (qEnvironmentVariable("VEMBRO_TEST_SESSION_EXIT") == QLatin1String("tray"))
            QMetaObject::invokeMethod(SystemTrayManager::getInstance(), "slot_quit"); // its menu action
    }

    // As a start box or a modal login window does: the loop runs until the application quits.
    void runModal()
    {
        QEventLoop modal;
        QTimer::singleShot(0, this, [] { note("modal"); });
        modal.exec();
        note("modal ended");
    }

    static void note(const char* line)
    {
        QFile probe(qEnvironmentVariable("VEMBRO_TEST_PROBE_FILE"));
        if (probe.open(QIODevice::WriteOnly | QIODevice::Append))
            probe.write(QByteArray(line) + '\n');
    }

    void save()
    {
        const int ms = qEnvironmentVariableIntValue("VEMBRO_TEST_SESSION_SAVE_MS");
        if (m_saved || ms <= 0)
            return;
        m_saved = true;
        note("saving");
        QThread::msleep(ulong(ms));
        note("saved");
    }

    CGlobalData* m_context = nullptr;
    EventManager* m_manager = nullptr;
    bool m_saved = false;
};

#include "ShellSessionPlugin.moc"
