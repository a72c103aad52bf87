/*
 * Runs the cases that open or update pages of the main window and those that load a plugin when it
 * is first needed. Most cases read their fields and make one call on the window, while three forum
 * codes hand the payload over unread. One code is not handled here but forwarded to another plugin
 * as a new event. Fields that are read arrive in the sender's order, which in places differs from
 * the order of the arguments in the call.
 */
#include "app/MainEventHandler.h"
#include "app/PayloadReader.h"

#include "app/MainEventRecords.h"
#include "appcore/EventManager.h"
#include "appcore/PluginManager.h"
#include "common/ModuleIds.h"
#include "mainwindow/CMainWindowNew.h"
#include "records/MucData.h"


namespace {

// Asking the plugin manager first makes a repeated request harmless: once the id counts as loaded,
// the file is not loaded again. The id and the file name must belong to the same plugin, or the
// check looks at one and loads another.
void loadOnDemand(const char* pluginId, const char* fileName)
{
    PluginManager* plugins = PluginManager::getInstance();
    if (plugins->isNotLoaded(QLatin1String(pluginId)))
        plugins->loadPluginDllInst(QLatin1String(fileName));
}

} // namespace

bool MainEventHandler::handlePageEvent(BaseEvent* event, PayloadReader& in)
{
    switch (event->code) {
    case EVT_OPEN_CHAT: {
        QString jid;
        bool flag = false;
        in >> jid >> flag;
        CMainWindowNew::instance()->gotoChat(jid, flag, true);
        return true;
    }
    case EVT_SHAKE_WINDOW: {
        QString jid;
        in >> jid;
        CMainWindowNew* window = CMainWindowNew::instance();
        // The chat is brought up before the window shakes. The last argument is false here, where
        // EVT_OPEN_CHAT passes true.
        window->gotoChat(jid, false, false);
        window->shakeWindow();
        return true;
    }
    case EVT_OPEN_CHAT_SESSION: {
        QString s1, s2, s3, s4;
        bool flag = false;
        in >> s1 >> s2 >> s3 >> s4 >> flag;
        CMainWindowNew::instance()->relayToChatPage4252(s1, s2, s3, s4, flag);
        return true;
    }
    case EVT_OPEN_CHAT_BY_JID: {
        QString jid;
        bool flag = false;
        in >> jid >> flag;
        CMainWindowNew::instance()->relayToChatPage4381(jid, flag);
        return true;
    }
    case EVT_OPEN_GROUP_CHAT:
        // The window is lent a bare pointer. The record stays owned here and is freed when the if
        // statement ends, so the pointer must not be kept beyond the call.
        if (auto muc = readRecord<MucData>(event, in))
            CMainWindowNew::instance()->relayToChatPage4382(muc.get());
        return true;
    case EVT_SHARE_TO_CHAT: {
        QString s1, s2;
        QStringList list;
        in >> s1 >> s2 >> list;
        CMainWindowNew::instance()->relayToChatPage4419(s1, s2, list);
        return true;
    }
    case EVT_BRELINVIEW_4800: {
        QString text;
        in >> text;
        CMainWindowNew::instance()->relayToChatPage4800(text);
        return true;
    }
    case EVT_OPEN_CONTACT_PAGE: {
        QString jid;
        in >> jid;
        CMainWindowNew::instance()->relayToFriendPage4668(jid);
        return true;
    }
    case EVT_OPEN_CONTACT_PAGE_FLAG: {
        QString jid;
        bool flag = false;
        in >> jid >> flag;
        CMainWindowNew::instance()->relayToFriendPage4673(jid, flag);
        return true;
    }
    case EVT_SHOW_HARRELVIEW:
        CMainWindowNew::instance()->openFriendPage();
        return true;
    case EVT_SHOW_TARNEL:
        CMainWindowNew::instance()->openWorkBenchPage();
        return true;
    case EVT_PESSAM_OPEN: {
        QString a, b;
        in >> a >> b;
        CMainWindowNew::instance()->showFilesPage(a, b);
        return true;
    }
    case EVT_WENDRIX_OPEN: {
        QString text;
        in >> text;
        CMainWindowNew* window = CMainWindowNew::instance();
        // Set before the page is shown, so that showDynamicPage runs with type 0 and not with a
        // value left by an earlier request.
        window->setPendingDynamicType(0);
        window->showDynamicPage(text);
        return true;
    }
    // This code and the next two pass the raw payload on and differ only in the number 0, 1 or 2
    // that tells the window which one it was. The shared reader is not used, so a malformed
    // payload is not noticed in this handler.
    case EVT_SHARE_SERVICE_MSG_TO_FORUM:
        CMainWindowNew::instance()->showDynamicData(event->payload, 0);
        return true;
    case EVT_SHOW_DYNAMIC_DATA:
        CMainWindowNew::instance()->showDynamicData(event->payload, 1);
        return true;
    case EVT_SHARE_LINK_TO_FORUM:
        CMainWindowNew::instance()->showDynamicData(event->payload, 2);
        return true;
    case EVT_WENDRIX_NOTICE: {
        int count = 0;
        QString text;
        in >> count >> text;
        CMainWindowNew::instance()->setDynamicNoticeCount(count, text, false);
        return true;
    }
    case EVT_OPEN_INNER_BROWSER: {
        int height = 0;
        int width = 0;
        QString url;
        in >> height >> width >> url;
        // Height comes before width, both in the payload and in the call; both are plain ints, so
        // a swap would compile without a word.
        CMainWindowNew::instance()->openInnerBrowserPage(height, width, url);
        return true;
    }
    case EVT_OPEN_MAIL: {
        QString text;
        int number = 0;
        in >> text >> number;
        // The payload has the text first and the number second, while the call takes them the
        // other way round.
        CMainWindowNew::instance()->showKorvelMailContainer(number, text);
        return true;
    }
    case EVT_LOAD_PESSAM:
        loadOnDemand(PLUGIN_ID_PESSAM, "Pessam.dll");
        return true;
    case EVT_LOAD_LORVICK:
        loadOnDemand(PLUGIN_ID_LORVICK, "Lorvick.dll");
        return true;
    case EVT_LOAD_TARNEL:
        loadOnDemand(PLUGIN_ID_TARNEL, "Tarnel.dll");
        return true;
    case EVT_LOAD_QUENBY:
        loadOnDemand(PLUGIN_ID_QUENBY, "Quenby.dll");
        return true;
    case EVT_BRELINVIEW_4491:
        // Posted, so the chat page gets it after this handler has returned.
        EventManager::instance()->sendEvent(new BaseEvent(EVT_BRELINVIEW_4491, event->payload,
                                                          QString::fromLatin1(PLUGIN_ID_BRELINVIEW),
                                                          QString::fromLatin1(PLUGIN_ID_MAIN), {}, true, true));
        return true;
    default:
        return false;
    }
}
