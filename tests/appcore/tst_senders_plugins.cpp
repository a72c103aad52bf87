/*
 * Checks what the MainEventProcess senders hand to the event manager and what the query senders
 * return. A ManagerTap installed as an event filter on EventManager copies the fields of passing
 * bus events, and can read their payload or answer a synchronous query itself. The senderCases
 * table pairs a sender call with the events it should cause, and everySender runs it row by row.
 * recordQueries and valueQueries install an answer in the tap and compare the returned value.
 * shellReceivesItsOwnEvents leaves the tap passive and lets the real router deliver to a
 * ShellReceiver. Posted events arrive when flushToManager is called, so checks on them have to
 * follow a flush.
 */
#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"
#include "records/CircleData.h"
#include "records/ContactData.h"
#include "records/DBMessageSave.h"
#include "records/MessageBody.h"
#include "records/SysUIData.h"

#include "SenderCapture.h"
#include "TempHome.h"

#include <QSet>
#include <QtTest>

#include <functional>
#include <memory>

using MEP = MainEventProcess;
using namespace SenderCapture;

namespace {

// ---- what reached the event manager ----

struct Seen
{
    int code = 0;
    QString receiverId;
    QString senderId;
    bool async = false;
    bool flag = false;
    // Copied from the event. everySender expects it empty unless the row sets valuesHoldAddress,
    // in which case it must hold exactly the address read from the payload.
    QList<qint64> values;
    bool duringCall = false; // seen before the sender returned
    // Filled in by `inspect` through its pointer argument. Stays 0 when no inspect is set or when
    // the payload carries no address.
    qint64 carriedAddress = 0;
    QString problem; // what reading the payload found wrong; empty when all was right
};

// Watches the event manager: every event a sender hands over passes here before it is
// routed, in the order the router gets them. `inspect` reads the payload as the plugin
// would (and takes heap copies); `answer`, when set, answers a synchronous query in the
// receiver's place.
class ManagerTap : public QObject
{
public:
    QList<Seen> seen;
    // Raised by callAndFlush around the sender call alone, not around the flush that follows.
    bool inCall = false;
    std::function<QString(BaseEvent*, qint64*)> inspect;
    // Must call setAnswer on the event itself if the sender is to get a reply, because an answered
    // event goes no further than the tap.
    std::function<void(BaseEvent*)> answer;

    // The closures capture locals of the running test function by reference, so they have to be
    // dropped between tests and must not run once that function has returned.
    void reset()
    {
        seen.clear();
        inCall = false;
        inspect = nullptr;
        answer = nullptr;
    }

    // Returning false lets the event go on to the event manager, returning true ends its delivery
    // here. Qt events of other types pass through unrecorded.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != BaseEvent::EventType)
            return false;
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return false;
        // The fields are copied rather than keeping the pointer, because Qt deletes a posted event
        // after delivery while the tests read `seen` afterwards.
        Seen entry;
        entry.code = busEvent->code;
        entry.receiverId = busEvent->receiverId;
        entry.senderId = busEvent->senderId;
        entry.async = busEvent->async;
        entry.flag = busEvent->flag;
        entry.values = busEvent->values;
        entry.duringCall = inCall;
        // inspect may take the heap copy out of the event, so a test that wants the final receiver
        // to take it must leave inspect unset, as shellReceivesItsOwnEvents does.
        if (inspect)
            entry.problem = inspect(busEvent, &entry.carriedAddress);
        // Appended before the answer step, so an answered query still counts as one seen event.
        seen.append(entry);
        // A posted event is left alone even with an answer set: its sender has already returned
        // and can no longer read a reply.
        if (answer && !busEvent->async) {
            answer(busEvent);
            // Stops the event before the router, so nothing behind the tap can replace the answer
            // just given.
            return true;
        }
        return false;
    }
};

// ---- sample records ----

NetworkSettingData sampleSettings()
{
    // The three fields set here are the ones sameSettings and isDefault look at. Change them
    // together, and keep the values different from the defaults, or an answered query could no
    // longer be told from an unanswered one.
    NetworkSettingData settings;
    settings.userAccount = QStringLiteral("13800000000");
    settings.spareText3 = QStringLiteral("third");
    settings.spareNumber7 = 7;
    return settings;
}

bool sameSettings(const NetworkSettingData& s)
{
    return s.userAccount == "13800000000" && s.spareText3 == "third" && s.spareNumber7 == 7;
}

PopupMsgData samplePopup()
{
    PopupMsgData popup;
    popup.kind = 2;
    popup.requestNo = 41;
    popup.peerJid = QStringLiteral("peer@host");
    popup.peerName = QStringLiteral("李四");
    return popup;
}

// Compares just the fields samplePopup sets. A field added to the sample goes unchecked until it
// is added here too, and the same holds for the other sample and same pairs.
bool samePopup(const PopupMsgData& p)
{
    return p.kind == 2 && p.requestNo == 41 && p.peerJid == "peer@host" && p.peerName == QStringLiteral("李四");
}

SysUIData sampleSkin()
{
    SysUIData skin;
    skin.packId = QStringLiteral("ThemeBlue");
    skin.packName = QStringLiteral("蓝色");
    return skin;
}

bool sameSkin(const SysUIData& s)
{
    return s.packId == "ThemeBlue" && s.packName == QStringLiteral("蓝色");
}

VoteMsgData sampleVote()
{
    VoteMsgData vote;
    vote.uid = QStringLiteral("u-1");
    vote.name = QStringLiteral("n");
    vote.title = QStringLiteral("午饭");
    vote.vid = QStringLiteral("v-9");
    // Set to true so that a copy which lost the field and fell back to false would fail sameVote.
    vote.sm = true;
    return vote;
}

bool sameVote(const VoteMsgData& v)
{
    return v.uid == "u-1" && v.name == "n" && v.title == QStringLiteral("午饭") && v.vid == "v-9" && v.sm;
}

DynamicServiceContent sampleShare()
{
    DynamicServiceContent share;
    share.iServiceCode = QStringLiteral("svc-3");
    share.title = QStringLiteral("title");
    share.content = QStringLiteral("content");
    share.img = QStringLiteral("img");
    share.hlink = QStringLiteral("https://h.test");
    share.plink = QStringLiteral("https://p.test");
    share.mlink = QStringLiteral("https://m.test");
    return share;
}

bool sameShare(const DynamicServiceContent& s)
{
    return s.iServiceCode == "svc-3" && s.title == "title" && s.content == "content" && s.img == "img"
        && s.hlink == "https://h.test" && s.plink == "https://p.test" && s.mlink == "https://m.test";
}

DynamicLinkContent sampleLink()
{
    DynamicLinkContent link;
    link.t = QStringLiteral("标题");
    link.img = QStringLiteral("pic.png");
    link.hlk = QStringLiteral("https://l.test/x");
    return link;
}

bool sameLink(const DynamicLinkContent& l)
{
    return l.t == QStringLiteral("标题") && l.img == "pic.png" && l.hlk == "https://l.test/x";
}

// Each of the three fields differs from what isDefault expects, for example PC_SHOW_DND against
// PC_SHOW_NONE, so samePresence and isDefault cannot both accept one record.
PresenceData samplePresence()
{
    PresenceData presence;
    presence.userId = QStringLiteral("me@host");
    presence.showType = PresenceData::PC_SHOW_DND;
    presence.platformType = 3;
    return presence;
}

bool samePresence(const PresenceData& p)
{
    return p.userId == "me@host" && p.showType == PresenceData::PC_SHOW_DND && p.platformType == 3;
}

// Means default in the fields sampleSettings fills, not in the whole record. That is enough to
// show whether the sample's contents leaked into a result that should be blank.
bool isDefault(const NetworkSettingData& s)
{
    return s.userAccount.isEmpty() && s.spareText3.isEmpty() && s.spareNumber7 == 0;
}

bool isDefault(const PresenceData& p)
{
    return p.userId.isEmpty() && p.showType == PresenceData::PC_SHOW_NONE && p.platformType == 0;
}

// ---- the sender table ----

struct Hop
{
    // Held per hop because one sender may use different codes for its receivers:
    // refuseRemoteRequest sends 4618 to one and 4573 to the other.
    int code;
    const char* receiver;
};

// The rows fill this aggregate by position, in the order call, hops, posted, fields, senderId,
// checkCopy, valuesHoldAddress, flag. A member inserted in the middle shifts the initialisers of
// the rows below, so add new ones at the end with a default.
struct SenderCase
{
    std::function<void()> call{};
    QList<Hop> hops{}; // one event per hop, in delivery order; none for an operation that sends nothing
    bool posted = false;
    // The expected payload in reading order, shared by all hops of the row: readFields gets the
    // same list for each event. Left empty for senders whose events carry no fields.
    QList<Field> fields{};
    QString senderId = QLatin1String(PLUGIN_ID_MAIN);
    // When set, everySender also counts the distinct addresses, so each hop has to bring a heap
    // copy of its own. Left empty, that count is skipped.
    CopyCheck checkCopy{};
    bool valuesHoldAddress = false;
    // Expected value of the event's flag. Last in the struct, so the two rows that need false set
    // it by name instead of spelling out everything before it.
    bool flag = true;
};

// Stands for an event sent without a sender id. QString treats null and empty as equal, so a row
// using it accepts either.
QString none()
{
    return QString();
}

QString asChatView()
{
    return QLatin1String(PLUGIN_ID_BRELINVIEW);
}

// The same value as the default of senderId. Rows spell it out when they have to reach checkCopy
// or valuesHoldAddress, which come after it in the positional initialiser.
QString asShell()
{
    return QLatin1String(PLUGIN_ID_MAIN);
}

// Builds the table afresh on each call. The lambdas run later, one per test row, so their
// arguments are constants or samples made inside the call and they hold no reference to anything
// local here.
QList<QPair<const char*, SenderCase>> senderCases()
{
    // Readable names for the third initialiser, `posted`: sync means the event must be seen before
    // the sender returns, posted means not until the flush.
    const bool sync = false;
    const bool posted = true;
    QList<QPair<const char*, SenderCase>> rows;
    auto row = [&rows](const char* name, SenderCase c) { rows.append({name, c}); };

    // login manager and login pages
    row("sendReloginWithSettings (login manager)",
        {[] { MEP::sendReloginWithSettings("a", "b", sampleSettings(), true); },
         {{4235, PLUGIN_ID_DOVANE}}, sync, {str("a"), str("b"), heapCopy()}, asShell(),
         takes<NetworkSettingData>(sameSettings)});
    // Same sender and same code as the row above. The last argument alone moves the event from
    // PLUGIN_ID_DOVANE to PLUGIN_ID_HARREL, so the two rows cover both branches.
    row("sendReloginWithSettings (friend manager)",
        {[] { MEP::sendReloginWithSettings("a", "b", sampleSettings(), false); },
         {{4235, PLUGIN_ID_HARREL}}, sync, {str("a"), str("b"), heapCopy()}, asShell(),
         takes<NetworkSettingData>(sameSettings)});
    row("sendDovaneStop", {[] { MEP::sendDovaneStop(); }, {{4578, PLUGIN_ID_DOVANE}}, sync});
    // The returned record is dropped here, since this row looks at the request that goes out.
    // recordQueries checks the result.
    row("queryNetworkSetting", {[] { MEP::queryNetworkSetting(); }, {{4340, PLUGIN_ID_DOVANE}}, sync});
    row("refreshLoginData", {[] { MEP::refreshLoginData("公司", "x"); }, {{4915, PLUGIN_ID_DOVANE}}, posted,
                             {str("公司"), str("x")}});
    row("sendPasswordChanged", {[] { MEP::sendPasswordChanged("E001", "n3w-Pass"); },
                                {{4245, PLUGIN_ID_DOVANE}}, sync, {str("E001"), str("n3w-Pass")}});
    row("showLoginWindow", {[] { MEP::showLoginWindow(); }, {{4230, PLUGIN_ID_DOVANEVIEW}}, posted});
    row("sendDovaneview4606", {[] { MEP::sendDovaneview4606(); }, {{4606, PLUGIN_ID_DOVANEVIEW}}, posted});
    row("sendLoginUpdateState", {[] { MEP::sendLoginUpdateState(true); }, {{4100, PLUGIN_ID_DOVANEVIEW}}, sync,
                                 {boolean(true)}});
    row("sendQuitLoginWindow", {[] { MEP::sendQuitLoginWindow(); }, {{4231, PLUGIN_ID_DOVANEVIEW}}, sync});
    row("sendReloginAfterChangeCompany",
        {[] { MEP::sendReloginAfterChangeCompany("C01", "acc", "pw"); }, {{4206, PLUGIN_ID_DOVANEVIEW}}, sync,
         {str("C01"), str("acc"), str("pw")}});
    row("sendReloginAfterRegister", {[] { MEP::sendReloginAfterRegister("13900000000", "pw"); },
                                     {{4205, PLUGIN_ID_DOVANEVIEW}}, sync, {str("13900000000"), str("pw")}});
    row("sendDovaneview4199", {[] { MEP::sendDovaneview4199(); }, {{4199, PLUGIN_ID_DOVANEVIEW}}, sync});
    // The empty launch text is still expected as a fourth field. If the sender left it out, a
    // receiver reading four fields would run past the end of the payload.
    row("startLogin (forcelogout)", {[] { MEP::startLogin("forcelogout/pc", "u-7", false, ""); },
                                     {{4178, PLUGIN_ID_DOVANEVIEW}}, sync,
                                     {str("forcelogout/pc"), str("u-7"), boolean(false), str("")}});
    row("startLogin (quicklink)", {[] { MEP::startLogin("quicklink", "10086", true, "launch text"); },
                                   {{4178, PLUGIN_ID_DOVANEVIEW}}, sync,
                                   {str("quicklink"), str("10086"), boolean(true), str("launch text")}});

    // friend manager and contact pages
    row("sendHarrel4365", {[] { MEP::sendHarrel4365(); }, {{4365, PLUGIN_ID_HARREL}}, sync});
    row("queryPresence", {[] { MEP::queryPresence("me@host"); }, {{4604, PLUGIN_ID_HARREL}}, sync,
                          {str("me@host")}});
    row("requestVcards", {[] { MEP::requestVcards({"a@h", "b@h"}, {"3", "12"}, true); },
                          {{4158, PLUGIN_ID_HARREL}}, posted,
                          {list({"a@h", "b@h"}), list({"3", "12"}), boolean(true)}});
    row("requestVcard", {[] { MEP::requestVcard("v@host"); }, {{4157, PLUGIN_ID_HARREL}}, sync, {str("v@host")},
                         none()});
    row("deleteContact", {[] { MEP::deleteContact("gone@host", true); }, {{4364, PLUGIN_ID_HARREL}}, sync,
                          {str("gone@host"), boolean(true)}});
    row("sendHarrelFlag", {[] { MEP::sendHarrelFlag(false); }, {{4492, PLUGIN_ID_HARREL}}, sync, {boolean(false)}});
    // The address given by the caller must turn up twice, once in the payload and once in the
    // event's `values`. No record is copied, so checkCopy stays empty and the trailing true sets
    // valuesHoldAddress.
    row("sendHarrelMessage", {[] { MEP::sendHarrelMessage(kCallerAddress); }, {{4343, PLUGIN_ID_HARREL}}, sync,
                              {callerAddress(kCallerAddress)}, asShell(), {}, true});
    row("sendHarrelviewSignShow", {[] { MEP::sendHarrelviewSignShow(); }, {{4272, PLUGIN_ID_HARRELVIEW}}, posted,
                                   {}, none()});
    row("sendHarrelview4200", {[] { MEP::sendHarrelview4200("q"); }, {{4200, PLUGIN_ID_HARRELVIEW}}, sync,
                               {str("q")}});
    row("showUserCard", {[] { MEP::showUserCard("card@host"); }, {{4278, PLUGIN_ID_HARRELVIEW}}, sync,
                         {str("card@host")}, asChatView()});
    row("openContactPage", {[] { MEP::openContactPage("c@host"); }, {{4668, PLUGIN_ID_HARRELVIEW}}, sync,
                            {str("c@host")}});
    row("openContactPageFlag", {[] { MEP::openContactPageFlag("c@host", true); }, {{4673, PLUGIN_ID_HARRELVIEW}},
                                sync, {str("c@host"), boolean(true)}});
    row("refreshOrgWidget", {[] { MEP::refreshOrgWidget(); }, {{4914, PLUGIN_ID_HARRELVIEW}}, posted});
    row("sendHarrelviewShow", {[] { MEP::sendHarrelviewShow(true); }, {{4202, PLUGIN_ID_HARRELVIEW}}, sync,
                               {boolean(true)}});
    row("sendHarrelview4686", {[] { MEP::sendHarrelview4686(); }, {{4686, PLUGIN_ID_HARRELVIEW}}, posted, {},
                               asChatView()});
    row("sendHarrelview4247", {[] { MEP::sendHarrelview4247(); }, {{4247, PLUGIN_ID_HARRELVIEW}}, sync});
    // Uses a negative coordinate and a zero next to a positive number, so a lost sign or two
    // swapped integers would show up in the payload.
    row("showUserCardAt", {[] { MEP::showUserCardAt("me", 120, -5, 0, true, false); },
                           {{4271, PLUGIN_ID_HARRELVIEW}}, sync,
                           {str("me"), integer(120), integer(-5), integer(0), boolean(true), boolean(false)}});
    row("sendHarrelview4910", {[] { MEP::sendHarrelview4910(); }, {{4910, PLUGIN_ID_HARRELVIEW}}, posted});
    row("showHarrelview", {[] { MEP::showHarrelview(); }, {{4908, PLUGIN_ID_HARRELVIEW}}, posted});

    // settings, workbench, customer service, files, voice
    row("openClearFileUi", {[] { MEP::openClearFileUi(); }, {{4538, PLUGIN_ID_MISTOV}}, posted});
    row("openHotKeySettings", {[] { MEP::openHotKeySettings(); }, {{4227, PLUGIN_ID_MISTOV}}, posted});
    row("openSettingsPage", {[] { MEP::openSettingsPage(0); }, {{4305, PLUGIN_ID_MISTOV}}, sync, {integer(0)}});
    row("showTarnel", {[] { MEP::showTarnel(); }, {{4909, PLUGIN_ID_TARNEL}}, sync});
    row("sendTarnelShow", {[] { MEP::sendTarnelShow(true); }, {{4952, PLUGIN_ID_TARNEL}}, sync, {boolean(true)}});
    row("sendTarnelFlag", {[] { MEP::sendTarnelFlag(false); }, {{5001, PLUGIN_ID_TARNEL}}, sync, {boolean(false)}});
    row("openCaldune", {[] { MEP::openCaldune(); }, {{4752, PLUGIN_ID_CALDUNE}}, sync});
    row("sendPessamOpen", {[] { MEP::sendPessamOpen("f1", "f2"); }, {{4579, PLUGIN_ID_PESSAM}}, sync,
                           {str("f1"), str("f2")}});
    row("sendSarvin4746", {[] { MEP::sendSarvin4746(); }, {{4746, PLUGIN_ID_SARVIN}}, sync});

    // moments
    row("sendWendrixSignShow", {[] { MEP::sendWendrixSignShow(); }, {{4695, PLUGIN_ID_WENDRIX}}, posted});
    row("sendLaunchedVoteToForum", {[] { MEP::sendLaunchedVoteToForum(sampleVote()); },
                                    {{4715, PLUGIN_ID_WENDRIX}}, posted, {heapCopy()}, asShell(),
                                    takes<VoteMsgData>(sameVote)});
    row("sendWendrixNotice", {[] { MEP::sendWendrixNotice(true, 3, -1, "t"); }, {{4502, PLUGIN_ID_WENDRIX}},
                              posted, {boolean(true), integer(3), integer(-1), str("t")}});
    // The length 2 has to be given: without it QByteArray would stop at the leading zero byte and
    // the test would send empty data.
    row("sendWendrixOpen", {[] { MEP::sendWendrixOpen(true, "s", QByteArray("\x00\x01", 2), 2); },
                            {{4310, PLUGIN_ID_WENDRIX}}, sync,
                            {boolean(true), str("s"), bytes(QByteArray("\x00\x01", 2)), integer(2)}});
    row("sendWendrix4697", {[] { MEP::sendWendrix4697(); }, {{4697, PLUGIN_ID_WENDRIX}}, sync});
    row("sendWendrix4314", {[] { MEP::sendWendrix4314(true); }, {{4314, PLUGIN_ID_WENDRIX}}, sync,
                            {boolean(true)}});
    // Empty text and empty bytes must still be written as fields, otherwise the integer behind
    // them would be read from the wrong place.
    row("sendWendrixOpen2", {[] { MEP::sendWendrixOpen2(false, "", QByteArray(), 1); },
                             {{4928, PLUGIN_ID_WENDRIX}}, sync,
                             {boolean(false), str(""), bytes(QByteArray()), integer(1)}});
    row("sendWendrix4698", {[] { MEP::sendWendrix4698(9); }, {{4698, PLUGIN_ID_WENDRIX}}, posted, {integer(9)}});

    // multimedia
    row("sendLorvickConnection", {[] { MEP::sendLorvickConnection("on"); }, {{5045, PLUGIN_ID_LORVICK}}, sync,
                                  {str("on")}});
    row("sendLorvickExit", {[] { MEP::sendLorvickExit(); }, {{4872, PLUGIN_ID_LORVICK}}, sync});
    row("joinLive", {[] { MEP::joinLive("live-1"); }, {{4877, PLUGIN_ID_LORVICK}}, sync, {str("live-1")}});
    row("sendAvInviteReply", {[] { MEP::sendAvInviteReply("inv", 2); }, {{4744, PLUGIN_ID_LORVICK}}, sync,
                              {str("inv"), integer(2)}});
    row("sendAvInviteAnswer", {[] { MEP::sendAvInviteAnswer("inv", 1, 0); }, {{4871, PLUGIN_ID_LORVICK}}, sync,
                               {str("inv"), integer(1), integer(0)}});
    row("sendLorvick4900", {[] { MEP::sendLorvick4900(); }, {{4900, PLUGIN_ID_LORVICK}}, sync});
    row("sendLorvick4901", {[] { MEP::sendLorvick4901(); }, {{4901, PLUGIN_ID_LORVICK}}, sync});
    row("sendLorvick4902", {[] { MEP::sendLorvick4902(); }, {{4902, PLUGIN_ID_LORVICK}}, sync});
    row("sendLiveLink", {[] { MEP::sendLiveLink("https://live.test"); }, {{5071, PLUGIN_ID_LORVICK}}, posted,
                         {str("https://live.test")}});
    row("sendLiveAppoint", {[] { MEP::sendLiveAppoint("a-1", 5); }, {{5070, PLUGIN_ID_LORVICK}}, posted,
                            {str("a-1"), integer(5)}});
    row("sendLorvickMenu", {[] { MEP::sendLorvickMenu(); }, {{5058, PLUGIN_ID_LORVICK}}, sync});

    // the shell itself
    row("sendGrayUpdateCheck", {[] { MEP::sendGrayUpdateCheck(); }, {{4207, PLUGIN_ID_MAIN}}, posted});
    {
        // Built as a named object because flag, the last member, has to become false. row takes
        // its argument by value, so the change must be made before the call that appends it.
        SenderCase share{[] { MEP::shareServiceMsgToForum(sampleShare()); }, {{4692, PLUGIN_ID_MAIN}}, posted,
                         {heapCopy()}, asShell(), takes<DynamicServiceContent>(sameShare)};
        share.flag = false;
        row("shareServiceMsgToForum", share);
        SenderCase link{[] { MEP::shareLinkToForum(sampleLink()); }, {{4693, PLUGIN_ID_MAIN}}, posted,
                        {heapCopy()}, asShell(), takes<DynamicLinkContent>(sameLink)};
        link.flag = false;
        row("shareLinkToForum", link);
    }

    // several receivers
    row("notifyConnectionRestored", {[] { MEP::notifyConnectionRestored(); },
                                     {{4355, PLUGIN_ID_OSKARY},
                                      {4355, PLUGIN_ID_HARRELVIEW},
                                      {4355, PLUGIN_ID_BRELINVIEW},
                                      {4355, PLUGIN_ID_BRELIN},
                                      {4355, PLUGIN_ID_CALDUNE}},
                                     sync});
    row("notifyEmoticonPickerHidden", {[] { MEP::notifyEmoticonPickerHidden(true, 4); },
                                       {{4818, PLUGIN_ID_BRELINVIEW}, {4818, PLUGIN_ID_CALDUNE}}, posted,
                                       {boolean(true), integer(4)}});
    row("sendSelectedEmoticon", {[] { MEP::sendSelectedEmoticon("[笑]", "e.png", "g", 1); },
                                 {{4812, PLUGIN_ID_BRELINVIEW},
                                  {4812, PLUGIN_ID_CALDUNE},
                                  {4812, PLUGIN_ID_WENDRIX},
                                  {4812, PLUGIN_ID_LORVICK}},
                                 sync, {str("[笑]"), str("e.png"), str("g"), integer(1)}});
    row("sendSelectedEmoticonToChat", {[] { MEP::sendSelectedEmoticonToChat("a", "b", "c", 0); },
                                       {{4813, PLUGIN_ID_BRELINVIEW}, {4813, PLUGIN_ID_CALDUNE}}, sync,
                                       {str("a"), str("b"), str("c"), integer(0)}});
    // The single zero is expected in both events, as the fields list applies to every hop of a
    // row.
    row("logout", {[] { MEP::logout(); }, {{4326, PLUGIN_ID_HARREL}, {4326, PLUGIN_ID_QUENBY}}, sync,
                   {int64(0)}});
    row("setPresenceStatus", {[] { MEP::setPresenceStatus(3, 1); },
                              {{4279, PLUGIN_ID_OSKARY}, {4279, PLUGIN_ID_QUENBY}}, sync,
                              {integer(3), integer(1)}});
    row("setPresenceStatus (offline)", {[] { MEP::setPresenceStatus(0, 0); },
                                        {{4279, PLUGIN_ID_OSKARY}, {4279, PLUGIN_ID_QUENBY}}, sync,
                                        {integer(0), integer(0)}});
    row("notifyExit", {[] { MEP::notifyExit(); }, {{4599, PLUGIN_ID_BRELINVIEW}, {4599, PLUGIN_ID_CALDUNE}},
                       sync});
    // Two receivers, two codes and two separate heap copies: the receiver that takes one record
    // must not leave the other with a dead address.
    row("refuseRemoteRequest", {[] { MEP::refuseRemoteRequest(samplePopup()); },
                                {{4618, PLUGIN_ID_HARREL}, {4573, PLUGIN_ID_BRELINVIEW}}, posted, {heapCopy()},
                                asShell(), takes<PopupMsgData>(samePopup)});
    // The hop order is part of the check: everySender compares hop i with the i-th event seen, so
    // reordering the receivers in the sender means reordering them here. The heap copies must come
    // to seven different addresses.
    row("broadcastSkinChange", {[] { MEP::broadcastSkinChange(sampleSkin()); },
                                {{4524, PLUGIN_ID_MAIN},
                                 {4524, PLUGIN_ID_HARRELVIEW},
                                 {4524, PLUGIN_ID_BRELINVIEW},
                                 {4524, PLUGIN_ID_WENDRIX},
                                 {4524, PLUGIN_ID_PESSAM},
                                 {4524, PLUGIN_ID_MISTOV},
                                 {4524, PLUGIN_ID_TARNEL}},
                                posted, {heapCopy()}, asShell(), takes<SysUIData>(sameSkin)});
    row("broadcastMaximizeMainWindow", {[] { MEP::broadcastMaximizeMainWindow(); },
                                        {{4663, PLUGIN_ID_BRELINVIEW},
                                         {4663, PLUGIN_ID_HARRELVIEW},
                                         {4663, PLUGIN_ID_WENDRIX},
                                         {4663, PLUGIN_ID_TARNEL},
                                         {4663, PLUGIN_ID_LORVICK}},
                                        posted});

    // the SIP phone pop-up sends nothing
    row("acceptSipPhoneCall", {[] { MEP::acceptSipPhoneCall("sip:1", "x"); }, {}, sync});
    // With no hops, both size checks expect 0, so a single event sent by this call fails the row.
    row("lookupSipPhoneCall", {[] { MEP::lookupSipPhoneCall("sip:1", "x"); }, {}, sync});
    row("refuseSipPhoneCall", {[] { MEP::refuseSipPhoneCall("sip:1", "x"); }, {}, sync});
    return rows;
}

// How a plugin answers a record query.
enum class AnswerMode
{
    None,    // nobody answers
    Owned,   // a heap copy handed to the sender
    Lent,    // the plugin's own record, which it keeps
    Zero,    // the null address
    Foreign, // an address the event does not carry
};

// Records the events the shell's own handler gets and takes their heap copies.
class ShellReceiver : public QObject
{
public:
    struct Got
    {
        int code = 0;
        bool flag = true;
        bool async = false;
        // Starts false and turns true only when the payload is as expected, so an unknown code or
        // a record that could not be taken fails the test.
        bool recordOk = false;
    };
    QList<Got> got;

protected:
    // QObject passes events of user-defined types to this handler, so the router's delivery
    // arrives here without overriding event().
    void customEvent(QEvent* event) override
    {
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return;
        // The stream reads from its own copy, so the event's payload is still as received when the
        // cases below look at it.
        QByteArray copy = busEvent->payload;
        QDataStream in(&copy, QIODevice::ReadOnly);
        // Stays 0 if the payload is empty, as it should be for 4207. That case never uses the
        // address.
        qint64 address = 0;
        in >> address;
        Got entry{busEvent->code, busEvent->flag, busEvent->async, false};
        switch (busEvent->code) {
        case 4207:
            // This event has no record to compare, so the check is that it brings no data at all.
            entry.recordOk = busEvent->payload.isEmpty();
            break;
        case 4692:
            // The address alone is not enough to get the record. It is taken through the event,
            // and a null result leaves recordOk false.
            if (auto share = busEvent->takeHeapCopy<DynamicServiceContent>(address))
                entry.recordOk = sameShare(*share);
            break;
        case 4693:
            if (auto link = busEvent->takeHeapCopy<DynamicLinkContent>(address))
                entry.recordOk = sameLink(*link);
            break;
        case 4524:
            if (auto skin = busEvent->takeHeapCopy<SysUIData>(address))
                entry.recordOk = sameSkin(*skin);
            break;
        // An unexpected code is still appended below, so it shows up in the size check instead of
        // vanishing.
        default:
            break;
        }
        got.append(entry);
    }
};

// Delivers queued bus events at once, without an event loop. Limited to this receiver and this
// event type, so other posted events stay in the queue.
void flushToManager()
{
    QCoreApplication::sendPostedEvents(EventManager::instance(), BaseEvent::EventType);
}

} // namespace

// Needed so that addColumn and QFETCH can carry the type through Qt's meta-type system. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(SenderCase)
Q_DECLARE_METATYPE(AnswerMode)

// The senders to the login, friend, settings, on-demand and voice plugins, to the shell
// and to several receivers, read where every event enters the event manager.
class TestSendersPlugins : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    ManagerTap m_tap;

    // Runs a sender inside the tap's call window, then lets posted events arrive.
    void callAndFlush(const std::function<void()>& call, int* seenDuringCall)
    {
        // The count is taken between the sender's return and the flush, which is what separates
        // the two kinds: a synchronous event is already in `seen` by then, a posted one is still
        // queued. Calling the sender directly would lose that distinction.
        m_tap.inCall = true;
        call();
        m_tap.inCall = false;
        *seenDuringCall = m_tap.seen.size();
        flushToManager();
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        // The tap must be in place before the first sender runs. Installed once for the whole test
        // object, it is reset rather than reinstalled between tests.
        EventManager::instance()->installEventFilter(&m_tap);
    }

    // Takes things down in reverse: queued events are drained while the tap still watches, then
    // the filter goes, and the global pointer is cleared before the object it points to is
    // destroyed.
    void cleanupTestCase()
    {
        flushToManager();
        EventManager::instance()->removeEventFilter(&m_tap);
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_home.reset();
    }

    void init()
    {
        m_tap.reset();
    }

    // Runs after every test function and data row, also after a failed check that returned early,
    // so that queued events and closures do not carry over into the next one.
    void cleanup()
    {
        flushToManager();
        m_tap.reset();
        // shellReceivesItsOwnEvents registers a receiver that lives on its own stack, so the event
        // manager must not keep that pointer.
        EventManager::instance()->setMainReceiver(nullptr);
    }

    // Turns each table entry into a data row under the entry's name. The name appears in failure
    // output and can be given on the command line to run that row alone.
    void everySender_data()
    {
        QTest::addColumn<SenderCase>("row");
        for (const auto& row : senderCases())
            QTest::newRow(row.first) << row.second;
    }

    // Code, receivers in order, sync or posted, sender, flag, the payload read field by
    // field, heap copies (one per event, taken as the receiver takes them) and `values`.
    void everySender()
    {
        QFETCH(SenderCase, row);
        // Capturing row by reference is fine because callAndFlush delivers posted events before
        // this function returns. The closure runs once per event and reports a payload mismatch as
        // text, which the loop below turns into a failure.
        m_tap.inspect = [&row](BaseEvent* event, qint64* carried) {
            return readFields(event, row.fields, row.checkCopy, carried);
        };

        int seenDuringCall = 0;
        callAndFlush(row.call, &seenDuringCall);

        // Synchronous events are handled before the sender returns, posted ones after.
        QCOMPARE(seenDuringCall, row.posted ? 0 : row.hops.size());
        // Has to come before the loop. QCOMPARE returns on a mismatch, so `seen.at(i)` is not
        // reached with an index beyond the list.
        QCOMPARE(m_tap.seen.size(), row.hops.size());

        QSet<qint64> copies;
        for (int i = 0; i < row.hops.size(); ++i) {
            const Seen& seen = m_tap.seen.at(i);
            QCOMPARE(seen.code, row.hops.at(i).code);
            QCOMPARE(seen.receiverId, QLatin1String(row.hops.at(i).receiver));
            QCOMPARE(seen.senderId, row.senderId);
            QCOMPARE(seen.async, row.posted);
            QCOMPARE(seen.flag, row.flag);
            QVERIFY2(seen.problem.isEmpty(), qPrintable(seen.problem));
            // For sendHarrelMessage this expects a list with the one address read from the
            // payload, for other rows an empty list.
            QCOMPARE(seen.values, row.valuesHoldAddress ? QList<qint64>{seen.carriedAddress} : QList<qint64>());
            if (row.checkCopy)
                copies.insert(seen.carriedAddress);
        }
        // Seven skin events must give seven addresses; one record shared among them would give a
        // set of size 1. Rows with copies are posted, so the copies exist side by side before the
        // first is read and a reused address cannot blur the count.
        if (row.checkCopy)
            QCOMPARE(copies.size(), row.hops.size());
    }

    void recordQueries_data()
    {
        QTest::addColumn<bool>("presence");
        QTest::addColumn<AnswerMode>("mode");
        // Two queries with five kinds of answer give ten rows.
        for (bool presence : {false, true}) {
            const char* name = presence ? "queryPresence" : "queryNetworkSetting";
            QTest::addRow("%s answered with a heap copy", name) << presence << AnswerMode::Owned;
            QTest::addRow("%s answered with a lent record", name) << presence << AnswerMode::Lent;
            QTest::addRow("%s unanswered", name) << presence << AnswerMode::None;
            QTest::addRow("%s answered with 0", name) << presence << AnswerMode::Zero;
            QTest::addRow("%s answered with an unknown address", name) << presence << AnswerMode::Foreign;
        }
    }

    // The sender copies the answered record; it never reads through an address the event
    // does not carry, nor its own request bytes; a lent record stays the plugin's.
    void recordQueries()
    {
        QFETCH(bool, presence);
        QFETCH(AnswerMode, mode);

        // The plugin's records: a lent one and one the event never carries. Both have
        // telling fields, so a read through them would show.
        NetworkSettingData pluginSettings = sampleSettings();
        PresenceData pluginPresence = samplePresence();
        // Set inside the answer closure when a settings or presence record is given away, and null
        // in the other modes. Used just to compare addresses, not to read the record, whose
        // ownership has passed on.
        const void* handedOver = nullptr;

        // With None no closure is installed, so the query passes the tap and goes on to the
        // router. That differs from Zero, where an answer is given but holds the address 0.
        if (mode != AnswerMode::None) {
            // Captures locals by reference, which works because both queries are synchronous: the
            // closure runs inside the MEP call below.
            m_tap.answer = [&](BaseEvent* event) {
                qint64 address = 0;
                switch (mode) {
                case AnswerMode::Owned:
                    if (presence) {
                        auto* record = new PresenceData(samplePresence());
                        handedOver = record;
                        // Registers the new record with the event, which is how the sender can
                        // accept the address and take ownership.
                        address = event->attachHeapCopy(record);
                    } else {
                        auto* record = new NetworkSettingData(sampleSettings());
                        handedOver = record;
                        address = event->attachHeapCopy(record);
                    }
                    break;
                case AnswerMode::Lent:
                    // The event learns the address as with a heap copy, but the record lives on
                    // this function's stack. A sender that tried to delete it would break the
                    // test.
                    address = presence ? event->lendRecord(&pluginPresence) : event->lendRecord(&pluginSettings);
                    break;
                case AnswerMode::Foreign:
                    // Produces the address without telling the event about it. It points to a live
                    // record with sample contents, so a sender that followed it would return those
                    // contents and fail isDefault.
                    address = presence ? heapAddress(&pluginPresence) : heapAddress(&pluginSettings);
                    break;
                case AnswerMode::Zero:
                case AnswerMode::None:
                    break;
                }
                QByteArray answer;
                // A qint64 is written as eight bytes, so the Zero mode still delivers a full
                // answer and not an empty one.
                QDataStream(&answer, QIODevice::WriteOnly) << address;
                event->setAnswer(answer);
            };
        }

        // Foreign, Zero and None have to end alike, in a default record.
        const bool answered = mode == AnswerMode::Owned || mode == AnswerMode::Lent;
        if (presence) {
            const PresenceData result = MEP::queryPresence(QStringLiteral("me@host"));
            QVERIFY(answered ? samePresence(result) : isDefault(result));
        } else {
            std::unique_ptr<NetworkSettingData> result = MEP::queryNetworkSetting();
            // Holds for unanswered queries too: the caller gets a default record, never null.
            QVERIFY(result);
            QVERIFY(answered ? sameSettings(*result) : isDefault(*result));
            // The caller gets a record of its own, never the plugin's.
            QVERIFY(result.get() != handedOver);
            QVERIFY(result.get() != &pluginSettings);
        }
        // One call makes one request, whatever the answer was; a refused address must not lead to
        // a second try.
        QCOMPARE(m_tap.seen.size(), 1);
        // A lent record is still the plugin's, untouched.
        QVERIFY(sameSettings(pluginSettings));
        QVERIFY(samePresence(pluginPresence));
    }

    void valueQueries_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QVariant>("answer"); // invalid: nobody answers
        QTest::addColumn<QVariant>("expected");

        QTest::newRow("sendHarrel4365 answered") << 4365 << QVariant(QStringLiteral("回答")) << QVariant(QStringLiteral("回答"));
        QTest::newRow("sendHarrel4365 unanswered") << 4365 << QVariant() << QVariant(QString());
        QTest::newRow("sendHarrelview4200 answered") << 4200 << QVariant(true) << QVariant(true);
        QTest::newRow("sendHarrelview4200 unanswered") << 4200 << QVariant() << QVariant(false);
        QTest::newRow("sendDovaneview4199 answered, high bits")
            << 4199 << QVariant(kCallerAddress) << QVariant(kCallerAddress);
        // The low 32 bits of 0x700000000 are zero, so an answer cut to 32 bits would become 0 and
        // look exactly like an unanswered query.
        QTest::newRow("sendDovaneview4199 answered, low bits zero")
            << 4199 << QVariant(Q_INT64_C(0x700000000)) << QVariant(Q_INT64_C(0x700000000));
        QTest::newRow("sendDovaneview4199 unanswered") << 4199 << QVariant() << QVariant(qint64(0));
    }

    // Value answers are read as given, all 64 bits of an address; an unanswered query
    // yields the type's default.
    void valueQueries()
    {
        QFETCH(int, code);
        QFETCH(QVariant, answer);
        QFETCH(QVariant, expected);

        // The unanswered rows carry an invalid QVariant. They install no closure and expect the
        // default: empty text, false or 0.
        if (answer.isValid()) {
            m_tap.answer = [answer](BaseEvent* event) {
                QByteArray bytes;
                QDataStream out(&bytes, QIODevice::WriteOnly);
                // The stream form must match what the sender reads: a length-prefixed text, a
                // single byte for bool, or eight bytes for a 64-bit number. Writing the QVariant
                // itself would put a type header in front.
                if (answer.type() == QVariant::String)
                    out << answer.toString();
                else if (answer.type() == QVariant::Bool)
                    out << answer.toBool();
                else
                    out << answer.toLongLong();
                event->setAnswer(bytes);
            };
        }

        QVariant result;
        switch (code) {
        case 4365:
            result = MEP::sendHarrel4365();
            break;
        case 4200:
            // A null text goes out as 0xffffffff: read back as its own answer, the request
            // would say true.
            result = MEP::sendHarrelview4200(QString());
            break;
        case 4199:
            result = QVariant::fromValue(MEP::sendDovaneview4199());
            break;
        default:
            // Guards against a data row whose code has no case here, which would otherwise compare
            // an invalid result.
            QFAIL("no sender for the code");
        }
        QCOMPARE(result, expected);
        QCOMPARE(m_tap.seen.size(), 1);
        // Ties the result to the right request, since the switch picks the sender by hand from the
        // code in the row.
        QCOMPARE(m_tap.seen.first().code, code);
    }

    // The shell's own events go through the real router to the shell's handler, after the
    // sender has returned, once each, with their records.
    void shellReceivesItsOwnEvents()
    {
        ShellReceiver shell;
        // Must be set before the flush, as the queued events are routed then. With neither inspect
        // nor answer set, the tap passes them on and leaves the heap copies for the shell.
        EventManager::instance()->setMainReceiver(&shell);

        MEP::sendGrayUpdateCheck();
        MEP::shareServiceMsgToForum(sampleShare());
        MEP::shareLinkToForum(sampleLink());
        MEP::broadcastSkinChange(sampleSkin());
        // Nothing may arrive before the flush. A sender that delivered directly would already have
        // filled the list.
        QVERIFY(shell.got.isEmpty());
        flushToManager();

        // broadcastSkinChange posts seven events but only the one for PLUGIN_ID_MAIN belongs to
        // the shell, so four senders give four entries, in the order they were called.
        QCOMPARE(shell.got.size(), 4);
        const QList<int> codes{4207, 4692, 4693, 4524};
        // The two forum shares carry a false flag, matching their rows in senderCases.
        const QList<bool> flags{true, false, false, true};
        for (int i = 0; i < codes.size(); ++i) {
            QCOMPARE(shell.got.at(i).code, codes.at(i));
            QCOMPARE(shell.got.at(i).flag, flags.at(i));
            QVERIFY(shell.got.at(i).async);
            QVERIFY2(shell.got.at(i).recordOk, qPrintable(QString::number(codes.at(i))));
        }
    }
};

// Runs under a QCoreApplication, enough for posted events and without a display. The generated moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_GUILESS_MAIN(TestSendersPlugins)
#include "tst_senders_plugins.moc"
