/*
 * Sends events to the login, contact, settings, workbench, moments, multimedia and similar plugins
 * and to the shell, and spreads some events over several receivers. A method with one receiver
 * builds an Outgoing, writes its arguments in the order the receiver reads them, then calls
 * deliver(), or asks when it has to return an answer. The spreading methods walk a receiver list
 * in order and build a new event for each entry, so a payload is never shared between receivers.
 * The constant plugin ids below are the one thing the methods have in common; no member state is
 * touched.
 */
#include "appcore/MainEventProcess.h"

#include "appcore/MainEventShared.h"
#include "common/ModuleIdString.h"
#include "records/CircleData.h"
#include "records/DBMessageSave.h"
#include "records/MessageBody.h"
#include "records/SysUIData.h"

#include <initializer_list>

namespace {

// These ids are local to this file and are built during static initialisation. Code that runs from
// another file's static initialiser should not call the methods below, because the order of
// initialisation between files is not fixed and the ids may not be built yet.
const QString kLoginManager = moduleIdString<PLUGIN_ID_DOVANE>();
const QString kLoginView = moduleIdString<PLUGIN_ID_DOVANEVIEW>();
const QString kFriendManager = moduleIdString<PLUGIN_ID_HARREL>();
const QString kFriendView = moduleIdString<PLUGIN_ID_HARRELVIEW>();
const QString kSettings = moduleIdString<PLUGIN_ID_MISTOV>();
const QString kWorkbench = moduleIdString<PLUGIN_ID_TARNEL>();
const QString kMoments = moduleIdString<PLUGIN_ID_WENDRIX>();
const QString kCustomerService = moduleIdString<PLUGIN_ID_CALDUNE>();
const QString kFiles = moduleIdString<PLUGIN_ID_PESSAM>();
const QString kMultimedia = moduleIdString<PLUGIN_ID_LORVICK>();
const QString kVoice = moduleIdString<PLUGIN_ID_SARVIN>();
const QString kShell = moduleIdString<PLUGIN_ID_MAIN>();
const QString kPartnerApps = moduleIdString<PLUGIN_ID_QUENBY>();

using Receivers = std::initializer_list<QString>;

} // namespace

// ---- login manager and login pages ----

void MainEventProcess::sendReloginWithSettings(const QString& s1, const QString& s2,
                                               const NetworkSettingData& settings, bool toLoginManager)
{
    // The flag picks the receiver, not the content: true sends the event to the login manager,
    // false sends the same event id and payload to the friend manager. Both plugins must therefore
    // read two strings followed by the settings record.
    Outgoing event(EVT_RELOGIN_WITH_SETTINGS, toLoginManager ? kLoginManager : kFriendManager, false);
    event << s1 << s2;
    // The settings go out as a copy, so the caller's object is not tied to the event. Unlike the
    // other record copies in these plugin methods, this one is sent with false as the third
    // constructor argument.
    event.writeCopy(settings);
    event.deliver();
}

void MainEventProcess::sendDovaneStop()
{
    Outgoing(EVT_DOVANE_STOP, kLoginManager, false).deliver();
}

std::unique_ptr<NetworkSettingData> MainEventProcess::queryNetworkSetting()
{
    Outgoing event(EVT_QUERY_NETWORK_SETTING, kLoginManager, false);
    // askRecord returns the record by value and make_unique moves or copies it to the heap, so the
    // caller owns the result and the pointer is never null. A null check on it therefore says
    // nothing about whether the login manager had settings to give.
    return std::make_unique<NetworkSettingData>(event.askRecord<NetworkSettingData>(true));
}

void MainEventProcess::refreshLoginData(const QString& companyName, const QString& s2)
{
    Outgoing event(EVT_REFRESH_LOGIN_DATA, kLoginManager, true);
    event << companyName << s2;
    event.deliver();
}

void MainEventProcess::sendPasswordChanged(const QString& employeeCode, const QString& newPassword)
{
    // The login plugin's protocol carries the password; it never reaches a log from here.
    Outgoing event(EVT_PASSWORD_CHANGED, kLoginManager, false);
    // Both values are strings, so swapping them would still compile. The employee code has to be
    // written first and the new password second.
    event << employeeCode << newPassword;
    event.deliver();
}

void MainEventProcess::showLoginWindow()
{
    Outgoing(EVT_SHOW_LOGIN_WINDOW, kLoginView, true).deliver();
}

void MainEventProcess::sendDovaneview4606()
{
    Outgoing(EVT_DOVANEVIEW_4606, kLoginView, true).deliver();
}

void MainEventProcess::sendLoginUpdateState(bool state)
{
    Outgoing event(EVT_LOGIN_UPDATE_STATE, kLoginView, false);
    event << state;
    event.deliver();
}

void MainEventProcess::sendQuitLoginWindow()
{
    Outgoing(EVT_QUIT_LOGIN_WINDOW, kLoginView, false).deliver();
}

void MainEventProcess::sendReloginAfterChangeCompany(const QString& companyCode, const QString& account,
                                                     const QString& password)
{
    Outgoing event(EVT_RELOGIN_AFTER_CHANGE_COMPANY, kLoginView, false);
    // Three strings are written here, against two in sendReloginAfterRegister. The login view has
    // to tell the events apart by id before it reads, since the first string is a company code in
    // one and a phone number in the other.
    event << companyCode << account << password;
    event.deliver();
}

void MainEventProcess::sendReloginAfterRegister(const QString& userPhone, const QString& password)
{
    Outgoing event(EVT_RELOGIN_AFTER_REGISTER, kLoginView, false);
    event << userPhone << password;
    event.deliver();
}

qint64 MainEventProcess::sendDovaneview4199()
{
    return answerAs<qint64>(Outgoing(EVT_DOVANEVIEW_4199, kLoginView, false).ask());
}

void MainEventProcess::startLogin(const QString& action, const QString& userId, bool flag, const QString& extra)
{
    Outgoing event(EVT_START_LOGIN, kLoginView, false);
    // The flag sits between the strings: startLogin("a", "u", true, "x") writes a, u, true, x. A
    // reader that took three strings in a row would go wrong at the third value.
    event << action << userId << flag << extra;
    event.deliver();
}

// ---- friend manager and contact pages ----

QString MainEventProcess::sendHarrel4365()
{
    return answerAs<QString>(Outgoing(EVT_HARREL_4365, kFriendManager, false).ask());
}

PresenceData MainEventProcess::queryPresence(const QString& jid)
{
    Outgoing event(EVT_QUERY_PRESENCE, kFriendManager, false);
    event << jid;
    // The answer is a whole record, so it goes through askRecord instead of answerAs, which the
    // methods with simple return types use.
    return event.askRecord<PresenceData>(true);
}

void MainEventProcess::requestVcards(const QStringList& jids, const QStringList& versions, bool flag)
{
    Outgoing event(EVT_REQUEST_VCARDS, kFriendManager, true);
    // The two lists are written one after the other, and nothing here compares their lengths.
    // requestVcard asks for a single jid under its own event id and sends neither a version nor a
    // flag.
    event << jids << versions << flag;
    event.deliver();
}

void MainEventProcess::requestVcard(const QString& jid)
{
    Outgoing event(EVT_REQUEST_VCARD, kFriendManager, false, QString());
    event << jid;
    event.deliver();
}

void MainEventProcess::deleteContact(const QString& jid, bool flag)
{
    Outgoing event(EVT_DELETE_CONTACT, kFriendManager, false);
    event << jid << flag;
    event.deliver();
}

void MainEventProcess::sendHarrelFlag(bool flag)
{
    Outgoing event(EVT_HARREL_FLAG, kFriendManager, false);
    event << flag;
    event.deliver();
}

void MainEventProcess::sendHarrelMessage(qint64 address)
{
    // The caller's record: passed on as given, never owned here.
    Outgoing event(EVT_HARREL_MESSAGE, kFriendManager, false);
    event << address;
    // As with the chat view's address events, the number goes both into the payload and onto the
    // event as its value. The friend manager works on the caller's own record, which must outlive
    // that use.
    event.withValue(address).deliver();
}

void MainEventProcess::sendHarrelviewSignShow()
{
    Outgoing(EVT_HARRELVIEW_SIGN_SHOW, kFriendView, true, QString()).deliver();
}

bool MainEventProcess::sendHarrelview4200(const QString& text)
{
    Outgoing event(EVT_HARRELVIEW_4200, kFriendView, false);
    event << text;
    return answerAs<bool>(event.ask());
}

void MainEventProcess::showUserCard(const QString& jid)
{
    // The chat view's id is passed as the fourth argument, which openContactPage leaves out
    // although its payload is also a single jid.
    Outgoing event(EVT_SHOW_USER_CARD, kFriendView, false, kChatView);
    event << jid;
    event.deliver();
}

void MainEventProcess::openContactPage(const QString& jid)
{
    Outgoing event(EVT_OPEN_CONTACT_PAGE, kFriendView, false);
    event << jid;
    event.deliver();
}

void MainEventProcess::openContactPageFlag(const QString& jid, bool flag)
{
    Outgoing event(EVT_OPEN_CONTACT_PAGE_FLAG, kFriendView, false);
    event << jid << flag;
    event.deliver();
}

void MainEventProcess::refreshOrgWidget()
{
    Outgoing(EVT_REFRESH_ORG_WIDGET, kFriendView, true).deliver();
}

void MainEventProcess::sendHarrelviewShow(bool maximized)
{
    Outgoing event(EVT_HARRELVIEW_SHOW, kFriendView, false);
    event << maximized;
    event.deliver();
}

void MainEventProcess::sendHarrelview4686()
{
    Outgoing(EVT_HARRELVIEW_4686, kFriendView, true, kChatView).deliver();
}

void MainEventProcess::sendHarrelview4247()
{
    Outgoing(EVT_HARRELVIEW_4247, kFriendView, false).deliver();
}

void MainEventProcess::showUserCardAt(const QString& userId, int x, int y, int value, bool flag1, bool flag2)
{
    Outgoing event(EVT_SHOW_USER_CARD_AT, kFriendView, false);
    // Three ints stand side by side, so their order matters and the compiler cannot check it:
    // showUserCardAt("u", 120, 80, 1, true, false) writes u, 120, 80, 1, true, false. showUserCard
    // is a separate event that carries no position.
    event << userId << x << y << value << flag1 << flag2;
    event.deliver();
}

void MainEventProcess::sendHarrelview4910()
{
    Outgoing(EVT_HARRELVIEW_4910, kFriendView, true).deliver();
}

void MainEventProcess::showHarrelview()
{
    Outgoing(EVT_SHOW_HARRELVIEW, kFriendView, true).deliver();
}

// ---- settings, workbench, customer service, files and voice ----

void MainEventProcess::openClearFileUi()
{
    Outgoing(EVT_OPEN_CLEAR_FILE_UI, kSettings, true).deliver();
}

void MainEventProcess::openHotKeySettings()
{
    Outgoing(EVT_OPEN_HOTKEY_SETTINGS, kSettings, true).deliver();
}

void MainEventProcess::openSettingsPage(int page)
{
    Outgoing event(EVT_OPEN_SETTINGS_PAGE, kSettings, false);
    // The page number is sent without a range check here. The clear-file and hot-key openers do
    // not use a page number at all but have events of their own.
    event << page;
    event.deliver();
}

void MainEventProcess::showTarnel()
{
    Outgoing(EVT_SHOW_TARNEL, kWorkbench, false).deliver();
}

void MainEventProcess::sendTarnelShow(bool flag)
{
    Outgoing event(EVT_TARNEL_SHOW, kWorkbench, false);
    event << flag;
    event.deliver();
}

void MainEventProcess::sendTarnelFlag(bool flag)
{
    Outgoing event(EVT_TARNEL_FLAG, kWorkbench, false);
    event << flag;
    event.deliver();
}

void MainEventProcess::openCaldune()
{
    Outgoing(EVT_OPEN_CALDUNE, kCustomerService, false).deliver();
}

void MainEventProcess::sendPessamOpen(const QString& s1, const QString& s2)
{
    Outgoing event(EVT_PESSAM_OPEN, kFiles, false);
    event << s1 << s2;
    event.deliver();
}

void MainEventProcess::sendSarvin4746()
{
    Outgoing(EVT_SARVIN_4746, kVoice, false).deliver();
}

// ---- moments ----

void MainEventProcess::sendWendrixSignShow()
{
    Outgoing(EVT_WENDRIX_SIGN_SHOW, kMoments, true).deliver();
}

void MainEventProcess::sendLaunchedVoteToForum(const VoteMsgData& vote)
{
    Outgoing event(EVT_VOTE_LAUNCHED_TO_FORUM, kMoments, true);
    // The forum gets its own copy of the vote. Announcing one vote in both places takes this call
    // and sendLaunchedVoteToChat, which also needs a target id.
    event.writeCopy(vote);
    event.deliver();
}

void MainEventProcess::sendWendrixNotice(bool flag, int value1, int value2, const QString& text)
{
    Outgoing event(EVT_WENDRIX_NOTICE, kMoments, true);
    event << flag << value1 << value2 << text;
    event.deliver();
}

void MainEventProcess::sendWendrixOpen(bool flag, const QString& text, const QByteArray& data, int type)
{
    Outgoing event(EVT_WENDRIX_OPEN, kMoments, false);
    event << flag << text << data << type;
    event.deliver();
}

void MainEventProcess::sendWendrix4697()
{
    Outgoing(EVT_WENDRIX_4697, kMoments, false).deliver();
}

void MainEventProcess::sendWendrix4314(bool flag)
{
    Outgoing event(EVT_WENDRIX_4314, kMoments, false);
    event << flag;
    event.deliver();
}

void MainEventProcess::sendWendrixOpen2(bool flag, const QString& text, const QByteArray& data, int type)
{
    Outgoing event(EVT_WENDRIX_OPEN_2, kMoments, false);
    // The payload is the same as in sendWendrixOpen, so the event id is the whole difference
    // between the two. Merging them would lose what the receiver uses to tell them apart.
    event << flag << text << data << type;
    event.deliver();
}

void MainEventProcess::sendWendrix4698(int value)
{
    Outgoing event(EVT_WENDRIX_4698, kMoments, true);
    event << value;
    event.deliver();
}

// ---- multimedia ----

void MainEventProcess::sendLorvickConnection(const QString& text)
{
    Outgoing event(EVT_LORVICK_CONNECTION, kMultimedia, false);
    event << text;
    event.deliver();
}

void MainEventProcess::sendLorvickExit()
{
    Outgoing(EVT_LORVICK_EXIT, kMultimedia, false).deliver();
}

void MainEventProcess::joinLive(const QString& text)
{
    Outgoing event(EVT_JOIN_LIVE, kMultimedia, false);
    event << text;
    event.deliver();
}

void MainEventProcess::sendAvInviteReply(const QString& text, int reply)
{
    Outgoing event(EVT_AV_INVITE_REPLY, kMultimedia, false);
    event << text << reply;
    event.deliver();
}

void MainEventProcess::sendAvInviteAnswer(const QString& text, int value1, int value2)
{
    Outgoing event(EVT_AV_INVITE_ANSWER, kMultimedia, false);
    // This takes two ints where sendAvInviteReply takes one, each under its own event id, so the
    // calls are not interchangeable even when the text is the same.
    event << text << value1 << value2;
    event.deliver();
}

void MainEventProcess::sendLorvick4900()
{
    Outgoing(EVT_LORVICK_4900, kMultimedia, false).deliver();
}

void MainEventProcess::sendLorvick4901()
{
    Outgoing(EVT_LORVICK_4901, kMultimedia, false).deliver();
}

void MainEventProcess::sendLorvick4902()
{
    Outgoing(EVT_LORVICK_4902, kMultimedia, false).deliver();
}

void MainEventProcess::sendLiveLink(const QString& text)
{
    Outgoing event(EVT_LIVE_LINK, kMultimedia, true);
    event << text;
    event.deliver();
}

void MainEventProcess::sendLiveAppoint(const QString& text, int value)
{
    Outgoing event(EVT_LIVE_APPOINT, kMultimedia, true);
    event << text << value;
    event.deliver();
}

void MainEventProcess::sendLorvickMenu()
{
    Outgoing(EVT_LORVICK_MENU, kMultimedia, false).deliver();
}

// ---- the shell itself ----

void MainEventProcess::sendGrayUpdateCheck()
{
    Outgoing(EVT_GRAY_UPDATE_CHECK, kShell, true).deliver();
}

void MainEventProcess::shareServiceMsgToForum(const DynamicServiceContent& share)
{
    Outgoing event(EVT_SHARE_SERVICE_MSG_TO_FORUM, kShell, true);
    // The flag is set before the record is written, and shareLinkToForum does the same. Both
    // events go to the shell, not to the moments plugin that sendLaunchedVoteToForum addresses.
    event.withFlag(false).writeCopy(share);
    event.deliver();
}

void MainEventProcess::shareLinkToForum(const DynamicLinkContent& link)
{
    Outgoing event(EVT_SHARE_LINK_TO_FORUM, kShell, true);
    event.withFlag(false).writeCopy(link);
    event.deliver();
}

// ---- several receivers ----

void MainEventProcess::notifyConnectionRestored()
{
    // Listing a receiver here is all it takes for it to get the event, and the list order is the
    // delivery order: data cache first, customer service last. The friend manager is not in the
    // list.
    for (const QString& receiver :
         Receivers{kDataCache, kFriendView, kChatView, kChatManager, kCustomerService})
        Outgoing(EVT_CONNECTION_RESTORED, receiver, false).deliver();
}

void MainEventProcess::notifyEmoticonPickerHidden(bool flag, int value)
{
    for (const QString& receiver : Receivers{kChatView, kCustomerService}) {
        // An Outgoing is built for one receiver, so it has to be created inside the loop and
        // filled again on each pass.
        Outgoing event(EVT_EMOTICON_PICKER_HIDDEN, receiver, true);
        event << flag << value;
        event.deliver();
    }
}

void MainEventProcess::sendSelectedEmoticon(const QString& s1, const QString& s2, const QString& s3, int value)
{
    // This selection reaches four receivers. sendSelectedEmoticonToChat writes the same payload
    // under a different event id and stops at the chat view and customer service, so pick the
    // method by who should react.
    for (const QString& receiver : Receivers{kChatView, kCustomerService, kMoments, kMultimedia}) {
        Outgoing event(EVT_EMOTICON_SELECTED, receiver, false);
        event << s1 << s2 << s3 << value;
        event.deliver();
    }
}

void MainEventProcess::sendSelectedEmoticonToChat(const QString& s1, const QString& s2, const QString& s3,
                                                  int value)
{
    for (const QString& receiver : Receivers{kChatView, kCustomerService}) {
        Outgoing event(EVT_EMOTICON_SELECTED_2, receiver, false);
        event << s1 << s2 << s3 << value;
        event.deliver();
    }
}

void MainEventProcess::logout()
{
    for (const QString& receiver : Receivers{kFriendManager, kPartnerApps}) {
        Outgoing event(EVT_LOGOUT, receiver, false);
        // The cast fixes the written type as a 64-bit integer. A plain 0 would be an int, which is
        // not the type the receivers are sent today.
        event << qint64(0);
        event.deliver();
    }
}

void MainEventProcess::setPresenceStatus(int status, int previousStatus)
{
    for (const QString& receiver : Receivers{kDataCache, kPartnerApps}) {
        Outgoing event(EVT_PRESENCE_STATUS_CHANGED, receiver, false);
        // The new status is written first: a change from 1 to 2 goes out as 2, then 1. The data
        // cache and the partner apps get identical payloads.
        event << status << previousStatus;
        event.deliver();
    }
}

void MainEventProcess::notifyExit()
{
    for (const QString& receiver : Receivers{kChatView, kCustomerService})
        Outgoing(EVT_EXIT_NOTICE, receiver, false).deliver();
}

void MainEventProcess::refuseRemoteRequest(const PopupMsgData& request)
{
    // Each receiver owns and deletes a copy of its own.
    Outgoing toFriends(EVT_REMOTE_REQUEST_REFUSED, kFriendManager, true);
    toFriends.writeCopy(request);
    toFriends.deliver();

    // This is the same event that sendRefuseRemoteRequest sends, so calling that method as well
    // would repeat the refusal in the chat view. It follows the friend manager's event, which has
    // a different id.
    Outgoing toChat(EVT_REFUSE_REMOTE_REQUEST, kChatView, true);
    toChat.writeCopy(request);
    toChat.deliver();
}

void MainEventProcess::broadcastSkinChange(const SysUIData& skin)
{
    // The shell first; each receiver owns and deletes a copy of its own.
    for (const QString& receiver :
         Receivers{kShell, kFriendView, kChatView, kMoments, kFiles, kSettings, kWorkbench}) {
        Outgoing event(EVT_SKIN_CHANGED, receiver, true);
        // With seven receivers this makes seven copies. Writing one copy before the loop and
        // sharing it would have every receiver delete the same object.
        event.writeCopy(skin);
        event.deliver();
    }
}

void MainEventProcess::broadcastMaximizeMainWindow()
{
    // The shell is not among the five receivers, so a caller that wants the shell to act on this
    // must arrange it separately.
    for (const QString& receiver : Receivers{kChatView, kFriendView, kMoments, kWorkbench, kMultimedia})
        Outgoing(EVT_MAXIMIZE_MAIN_WINDOW, receiver, true).deliver();
}

// ---- the SIP phone pop-up ----

// No plugin acts on the pop-up's answers: these send nothing.
void MainEventProcess::acceptSipPhoneCall(const QString& s1, const QString& s2)
{
    // Q_UNUSED only silences the warning about unused parameters; the signature stays as callers
    // expect it.
    Q_UNUSED(s1);
    Q_UNUSED(s2);
}

void MainEventProcess::lookupSipPhoneCall(const QString& s1, const QString& s2)
{
    Q_UNUSED(s1);
    Q_UNUSED(s2);
}

void MainEventProcess::refuseSipPhoneCall(const QString& s1, const QString& s2)
{
    Q_UNUSED(s1);
    Q_UNUSED(s2);
}
