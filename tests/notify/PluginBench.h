#pragma once

// The shell's plugins as the pop-ups meet them: recording test plugins loaded through the
// plugin host, and a data cache that answers contact queries from a table.

#include "../appcore/TestPluginFolder.h"

#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"
#include "plugins/TestPluginProbe.h"
#include "records/ContactData.h"
#include "records/UrgentMsgData.h"

#include <QDataStream>
#include <QMap>
#include <QStringList>
#include <QTextDocument>

#include <memory>

// What a tool tip reads as once Qt has shown it (one that looks like markup is read as markup).
inline QString shownToolTip(const QString& tip)
{
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The bus event behind a Qt event, or null.
inline BaseEvent* asBusEvent(QEvent* event)
{
    return event->type() == BaseEvent::EventType ? dynamic_cast<BaseEvent*>(event) : nullptr;
}

// Answers EVT_QUERY_FRIEND_DATA in the data cache's place and notes the urgent messages the
// chat window is asked to show.
class FriendAnswers : public QObject
{
public:
    QMap<QString, FriendData> contacts;
    QStringList vcardRequests;
    QStringList viewedUrgent; // "key flag" of each urgent message shown in the chat window

    bool eventFilter(QObject*, QEvent* event) override
    {
        BaseEvent* busEvent = asBusEvent(event);
        if (!busEvent)
            return false;
        QByteArray payload = busEvent->payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        QString jid;
        in >> jid;
        if (busEvent->code == MainEventProcess::EVT_REQUEST_VCARD)
            vcardRequests << jid;
        if (busEvent->code == MainEventProcess::EVT_VIEW_URGENT_MSG) {
            // The record travels as the address of a copy.
            QDataStream record(&payload, QIODevice::ReadOnly);
            qint64 address = 0;
            int flag = 0;
            record >> address >> flag;
            const DingMsgData* viewed = busEvent->peekRecord<DingMsgData>(address);
            viewedUrgent << QStringLiteral("%1 %2").arg(viewed ? viewed->sessionId : QStringLiteral("<none>")).arg(flag);
        }
        if (busEvent->code != MainEventProcess::EVT_QUERY_FRIEND_DATA || !contacts.contains(jid))
            return false;
        const qint64 address = busEvent->attachHeapCopy(new FriendData(contacts.value(jid)));
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        out << address;
        busEvent->setAnswer(answer);
        return true;
    }
};

inline FriendData contact(const QString& jid, const QString& nickName)
{
    FriendData record(jid);
    record.card.nickName = nickName;
    return record;
}

class PluginBench
{
public:
    // Loads the start-up plugins named, then the on-demand ones.
    // Publishes a context of its own unless one is published already.
    bool load(const QStringList& atStart, const QStringList& onDemand = {})
    {
        if (!CGlobalData::instance()) {
            context = std::make_unique<CGlobalData>();
            CommonFun::setGlobalData(context.get());
        }
        folder = std::make_unique<TestPluginFolder>();
        for (const QString& name : atStart + onDemand) {
            if (!folder->add(name))
                return false;
        }
        PluginManager::getInstance()->setPluginFolder(folder->path());
        PluginManager::getInstance()->loadPlugin();
        for (const QString& name : onDemand) {
            if (!PluginManager::getInstance()->loadPluginDllInst(name + QStringLiteral(".dll")))
                return false;
        }
        if (PluginInterface* cache = PluginManager::getInstance()->getPlugin(QLatin1String(PLUGIN_ID_OSKARY)))
            cache->eventReceiver()->installEventFilter(&friends);
        for (const char* id : {PLUGIN_ID_BRELINVIEW, PLUGIN_ID_HARREL}) {
            if (PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id)))
                plugin->eventReceiver()->installEventFilter(&friends);
        }
        return true;
    }

    ~PluginBench()
    {
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        if (context)
            CommonFun::setGlobalData(nullptr);
    }

    static TestPluginProbe* probe(const char* id)
    {
        PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
        return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
    }

    // Events a plugin received with one of the codes, in order.
    static QList<ReceivedEvent> received(const char* id, const QList<int>& codes)
    {
        QList<ReceivedEvent> found;
        if (TestPluginProbe* plugin = probe(id)) {
            for (const ReceivedEvent& seen : plugin->receivedEvents()) {
                if (codes.contains(seen.code))
                    found << seen;
            }
        }
        return found;
    }

    static void clear(const char* id)
    {
        if (TestPluginProbe* plugin = probe(id))
            plugin->clearReceivedEvents();
    }

    std::unique_ptr<CGlobalData> context;
    std::unique_ptr<TestPluginFolder> folder;
    FriendAnswers friends;
};
