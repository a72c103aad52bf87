/*
 * Sets up the tray tests: load() brings up the plugins, puts the table of answers in front of the
 * two chat plugins and registers the recording main window, and the destructor takes the tray back
 * to rest. The tray, its pop-ups and the plugin host are process-wide singletons, so what one
 * bench leaves behind would show up in the next. A test fills the tables, drives the tray and then
 * reads the recorded lists or the event codes.
 */
#pragma once

// The tray and its pop-ups against recording test plugins: the chat plugins answer the
// unread-count, group and file-offer queries from tables, and a recording main window
// notes the chats it is asked to open.

#include "PluginBench.h"

#include "notify/FileMsgBox.h"
#include "notify/INotifyMainWindow.h"
#include "notify/SmallMsgBox.h"
#include "notify/SystemTrayManager.h"
#include "notify/VNCMsgBox.h"
#include "records/MucData.h"

#include <QCoreApplication>

class ChatAnswers : public QObject
{
public:
    QMap<QString, int> unread; // answer of 4255 by jid; 1 when absent
    QMap<QString, QString> groups; // room name by room jid
    QString offerText;
    QStringList offerQueries; // "sender|chat name|text" of each 4456

    bool eventFilter(QObject*, QEvent* event) override
    {
        BaseEvent* busEvent = asBusEvent(event);
        if (!busEvent)
            return false;
        QByteArray payload = busEvent->payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        if (busEvent->code == MainEventProcess::EVT_REMOVE_UNREAD_BY_ID) {
            QString jid;
            in >> jid;
            // A jid missing from the table counts as one unread message, so a test lists only the
            // chats that need another number, 0 included.
            out << unread.value(jid, 1);
        } else if (busEvent->code == MainEventProcess::EVT_QUERY_GROUP) {
            QString jid;
            in >> jid;
            // An unknown room gets no answer, and the event goes on to the receiver's other
            // filters and the plugin itself.
            if (!groups.contains(jid))
                return false;
            MucData* room = new MucData();
            room->setRoomJid(jid);
            room->setRoomName(groups.value(jid));
            // The answer holds only the record's address; the room itself is attached to the
            // event.
            out << busEvent->attachHeapCopy(room);
        } else if (busEvent->code == MainEventProcess::EVT_FILE_OFFER) {
            QString a, b, c;
            in >> a >> b >> c;
            offerQueries << a + QLatin1Char('|') + b + QLatin1Char('|') + c;
            out << offerText;
        } else {
            return false;
        }
        busEvent->setAnswer(answer);
        return true;
    }
};

class RecordingMainWindow : public INotifyMainWindow
{
public:
    QStringList chats; // "jid service show"
    int page5064 = 0;

    void gotoChat(const QString& jid, bool isService, bool show) override
    {
        // Flags are written as numbers: a shown, non-service chat with u1 gives "u1 0 1".
        chats << QStringLiteral("%1 %2 %3").arg(jid).arg(int(isService)).arg(int(show));
    }
    void relayToChatPage5064() override { ++page5064; }
};

class TrayBench
{
public:
    bool load()
    {
        if (!plugins.load({QStringLiteral("Oskary"), QStringLiteral("Brelin"), QStringLiteral("BrelinView"),
                           QStringLiteral("Harrel"), QStringLiteral("DovaneView")}))
            return false;
        for (const char* id : {PLUGIN_ID_BRELIN, PLUGIN_ID_BRELINVIEW}) {
            PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
            if (!plugin)
                return false;
            // Qt calls the filter installed last first, so on BrelinView this one sees events
            // before the contact answers set up by plugins.load(). What it answers does not reach
            // them.
            plugin->eventReceiver()->installEventFilter(&chat);
        }
        INotifyMainWindow::install(&mainWindow);
        return true;
    }

    // This body runs before the members are destroyed, so the plugins are still loaded and the
    // filters still in place while the tray and pop-ups are reset.
    ~TrayBench()
    {
        INotifyMainWindow::install(nullptr);
        SystemTrayManager* tray = SystemTrayManager::getInstance();
        tray->abortAllShake();
        tray->clearRemoteRequest();
        tray->setLoginMenu();
        SmallMsgBox::getInstance()->removeAll();
        VNCMsgBox::getInstance()->hide();
        if (FileMsgBox* offer = FileMsgBox::current())
            offer->close();
        // Carries out pending deleteLater() calls now, without waiting for an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Codes the plugin received, in order, among those given.
    static QList<int> codes(const char* id, const QList<int>& wanted)
    {
        QList<int> seen;
        for (const ReceivedEvent& event : PluginBench::received(id, wanted))
            seen << event.code;
        return seen;
    }

    PluginBench plugins;
    ChatAnswers chat;
    RecordingMainWindow mainWindow;
};

// The fixed default time makes messages equal in time unless a test passes its own.
inline MessageData unreadMessage(int type, const QString& time = QStringLiteral("2026-01-01 10:00:00"))
{
    MessageData msg;
    msg.messageType = type;
    msg.time = time;
    return msg;
}
