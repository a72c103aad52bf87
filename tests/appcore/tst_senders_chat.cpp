/*
 * Calls the MainEventProcess senders with four test plugins loaded and checks the events they put
 * on the bus and the values they return. A Tap on each receiver copies an event into the shared
 * Recording before the receiver handles it, and the recording's inspect hook reads the payload,
 * takes heap copies or answers from inside that delivery. One table describes expected deliveries
 * and another expected query results. Synchronous events are recorded by the time the sender
 * returns, posted ones only after flushPosted. The context is set before the plugins load and
 * released after they are unloaded.
 */
#include "SenderCapture.h"
#include "TestLog.h"
#include "TestPluginFolder.h"
#include "plugins/TestPluginProbe.h"

#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/ModuleIds.h"
#include "records/DBMessageSave.h"
#include "records/FavoriteData.h"
#include "records/MessageBody.h"
#include "records/ServiceMsgData.h"
#include "records/UrgentMsgData.h"

#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using MEP = MainEventProcess;
using namespace SenderCapture;

namespace {

// ---- what the receivers saw ----

struct Seen
{
    // Matched against the plugin names in kPlugins, not against identifiers.
    QString receiver; // "main", "ctrls" or the plugin's name
    int code = 0;
    // Copied before inspect runs, because the hook may write to the event's own payload.
    QByteArray payload; // as it arrived, before any answer
    QString senderId;
    QString receiverId;
    bool async = false;
    bool flag = false;
    QList<qint64> values;
    // Filled by inspect and reported later by verifySeen, since the delivery itself is not the
    // place to fail a test.
    QString problem; // what the receiver-side check found wrong; empty when all was right
};

// Shared by the taps of every receiver. `inspect` runs inside the delivery, as a plugin's
// handler would: it reads the payload, takes heap copies, and may answer.
struct Recording
{
    QList<Seen> seen;
    // May be empty, in which case events are only recorded. The returned text becomes the problem
    // of the recorded entry.
    std::function<QString(const QString& receiver, BaseEvent* event)> inspect;
};

// Watches a receiver object: sees each bus event before the receiver handles it.
class Tap : public QObject
{
public:
    // The tap keeps a plain pointer, so the recording must outlive it and stay at the same
    // address.
    Tap(const QString& name, Recording* recording)
        : m_name(name)
        , m_recording(recording)
    {
    }

    // Runs ahead of the receiver's own handling. It returns false on each path, so the event goes
    // on to the receiver and a plugin's probe records it as well.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Other Qt events, such as those for timers or children, pass through this filter too and
        // are left unrecorded.
        if (event->type() != BaseEvent::EventType)
            return false;
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return false;
        // The fields are copied because the event may be deleted soon after delivery, long before
        // the test looks at the entry.
        Seen entry;
        entry.receiver = m_name;
        entry.code = busEvent->code;
        entry.payload = busEvent->payload;
        entry.senderId = busEvent->senderId;
        entry.receiverId = busEvent->receiverId;
        entry.async = busEvent->async;
        entry.flag = busEvent->flag;
        entry.values = busEvent->values;
        // Comes after the copies above and before the append: the entry then holds the event as it
        // arrived together with the hook's verdict on it.
        if (m_recording->inspect)
            entry.problem = m_recording->inspect(m_name, busEvent);
        m_recording->seen.append(entry);
        return false;
    }

private:
    QString m_name;
    // Not owned; the test class holds the recording and replaces its contents in place.
    Recording* m_recording;
};

// ---- sample records ----

PopupMsgData samplePopup()
{
    PopupMsgData popup;
    popup.kind = 3;
    popup.requestNo = 77;
    popup.peerJid = QStringLiteral("peer@host");
    popup.peerName = QStringLiteral("张三");
    return popup;
}

// Compares with the literal values of samplePopup, so the two must be changed together. The
// Chinese name shows that text outside ASCII survives the trip.
bool samePopup(const PopupMsgData& p)
{
    return p.kind == 3 && p.requestNo == 77 && p.peerJid == "peer@host" && p.peerName == QStringLiteral("张三");
}

MessageData sampleMessage()
{
    MessageData message;
    message.fromJid = QStringLiteral("from@host");
    message.content = QStringLiteral("你好");
    message.chatType = 3;
    return message;
}

DingMsgData sampleDing()
{
    DingMsgData ding;
    ding.sessionId = QStringLiteral("s-1");
    // Too large for 32 bits: cut down to them it would read 410065408, so a narrowed field would
    // fail the comparison.
    ding.maxSeq = Q_INT64_C(9000000000);
    ding.msgContent = QStringLiteral("urgent");
    return ding;
}

VoteMsgData sampleVote()
{
    VoteMsgData vote;
    vote.vid = QStringLiteral("v-9");
    vote.title = QStringLiteral("午饭");
    vote.sm = true;
    return vote;
}

bool sameVote(const VoteMsgData& v)
{
    return v.vid == "v-9" && v.title == QStringLiteral("午饭") && v.sm;
}

// The room can be chosen so that query tests can tell records apart by it while the name and the
// limit stay the same.
MucData sampleMuc(const QString& room = QStringLiteral("room@muc"))
{
    MucData muc(room);
    muc.roomName = QStringLiteral("研发群");
    muc.maxUsers = 500;
    return muc;
}

ServiceMsgData sampleServiceMsg()
{
    ServiceMsgData message;
    message.serviceCode = QStringLiteral("svc-1");
    return message;
}

FavoriteWebData sampleWeb()
{
    FavoriteWebData web;
    web.t = QStringLiteral("title");
    web.hlk = QStringLiteral("https://example.test/a");
    return web;
}

// As with the sample room, only the code varies, which lets a test tell a record from the context
// from one a plugin answered.
CServiceNumData sampleServiceNum(const QString& code = QStringLiteral("svc-7"))
{
    CServiceNumData service;
    service.iServiceCode = code;
    service.name = QStringLiteral("服务号");
    return service;
}

// Builds the same map on each call, so it serves both as the argument sent and as the value the
// receiver's copy is compared with.
QMap<QString, QString> samplePinyin()
{
    return {{QStringLiteral("a@host"), QStringLiteral("zhang")}, {QStringLiteral("b@host"), QStringLiteral("li")}};
}

// ---- the sender table ----

struct SenderCase
{
    // Runs the sender under test. It is stored and called later, so building the table sends
    // nothing.
    std::function<void()> call;
    int code = 0;
    QString receiver;
    // True when the event must wait in the queue; false when it must arrive before the sender
    // returns.
    bool posted = false;
    QString senderId = QLatin1String(PLUGIN_ID_MAIN);
    // The expected payload in the order in which it is written; the order matters because a data
    // stream carries no field names.
    QList<Field> fields;
    // Examines the record behind a heap copy in the payload; left empty in rows that carry none.
    CopyCheck checkCopy;
    // True when the event's values list must hold exactly the address found in the payload;
    // otherwise the list must be empty.
    bool valuesHoldAddress = false;
};

// Supplies the common defaults: sent by the main program, no payload, no record, no address in
// values. The braces fill SenderCase by position, so a new or moved member there has to be matched
// here.
SenderCase sent(std::function<void()> call, int code, const QString& receiver, bool posted,
                const QString& senderId = QLatin1String(PLUGIN_ID_MAIN), const QList<Field>& fields = {},
                const CopyCheck& checkCopy = {}, bool valuesHoldAddress = false)
{
    return {std::move(call), code, receiver, posted, senderId, fields, checkCopy, valuesHoldAddress};
}

// Pairs each plugin's library name with its identifier. Init builds the folder and installs the
// taps from this list, so a plugin added here is loaded and watched without further changes.
const QList<QPair<QString, QString>> kPlugins{{QStringLiteral("Brelin"), QLatin1String(PLUGIN_ID_BRELIN)},
                                             {QStringLiteral("BrelinView"), QLatin1String(PLUGIN_ID_BRELINVIEW)},
                                             {QStringLiteral("Oskary"), QLatin1String(PLUGIN_ID_OSKARY)},
                                             {QStringLiteral("Harrel"), QLatin1String(PLUGIN_ID_HARREL)}};

// Gives an empty string for a name not in the list, which includes "main" and "ctrls".
QString idOf(const QString& name)
{
    for (const auto& plugin : kPlugins) {
        if (plugin.first == name)
            return plugin.second;
    }
    return QString();
}

// Nothing here runs an event loop, so posted events stay queued until a test calls this.
void flushPosted()
{
    // To the manager, then its copies to the receivers.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
}

// One row per sender.
QList<QPair<const char*, SenderCase>> senderCases()
{
    const QString view = QStringLiteral("BrelinView");
    const QString manager = QStringLiteral("Brelin");
    const QString cache = QStringLiteral("Oskary");
    // Some senders leave the sender identifier empty; their rows state that explicitly instead of
    // taking the default.
    const QString none;
    QList<QPair<const char*, SenderCase>> rows;
    // Only shortens the table; the row name becomes the test tag, so a sender listed twice needs a
    // note such as "(whole)" to keep the tags apart.
    auto row = [&rows](const char* name, SenderCase c) { rows.append({name, c}); };
    // Together with posted, this gives the bare true or false in the rows a readable name.
    auto sync = false;
    auto posted = true;
    // For senders that put the chat UI plugin's identifier on the event although the main program
    // makes the call.
    const QString asView = QLatin1String(PLUGIN_ID_BRELINVIEW);

    // chat UI plugin
    row("forwardFavoriteFile", sent([] { MEP::forwardFavoriteFile("a", "b", "c", "d", "e"); }, 4495, view, sync,
                                QLatin1String(PLUGIN_ID_PESSAM),
                                {str("a"), str("b"), str("c"), str("d"), str("e")}));
    row("acceptRemoteRequest", sent([] { MEP::acceptRemoteRequest(samplePopup()); }, 4574, view, posted,
                                QLatin1String(PLUGIN_ID_MAIN), {heapCopy()}, takes<PopupMsgData>(samePopup)));
    row("sendChatTabClicked", sent([] { MEP::sendChatTabClicked(); }, 4685, view, sync));
    row("sendBrelinview4196", sent([] { MEP::sendBrelinview4196("x", "y"); }, 4196, view, posted,
                               QLatin1String(PLUGIN_ID_MAIN), {str("x"), str("y")}));
    // The record's address stands between two strings, so a sender writing the fields in another
    // order would be caught. The final true expects the same address in the values list too.
    row("sendFavoriteForwardMsg",
        sent([] { MEP::sendFavoriteForwardMsg("to@host", sampleMessage(), "tail"); }, 4523, view, posted,
         QLatin1String(PLUGIN_ID_MAIN), {str("to@host"), heapCopy(), str("tail")},
         takes<MessageData>([](const MessageData& m) {
             return m.fromJid == "from@host" && m.content == QStringLiteral("你好") && m.chatType == 3;
         }),
         true));
    row("sendLoginSuccessChat", sent([] { MEP::sendLoginSuccessChat(); }, 4600, view, sync));
    row("sendAppTaskList", sent([] { MEP::sendAppTaskList(); }, 4923, view, sync));
    row("sendBrelinviewMessages", sent([] { MEP::sendBrelinviewMessages(); }, 4259, view, sync, none));
    row("sendBrelinviewLogout", sent([] { MEP::sendBrelinviewLogout(); }, 4938, view, sync));
    row("openLinkInChat", sent([] { MEP::openLinkInChat("https://l.test/x"); }, 4261, view, sync, none,
                           {str("https://l.test/x")}));
    row("sendBrelinview4260", sent([] { MEP::sendBrelinview4260("body"); }, 4260, view, sync,
                               QLatin1String(PLUGIN_ID_MAIN), {str("body")}));
    row("removeUnreadById", sent([] { MEP::removeUnreadById("id-5"); }, 4255, view, sync, none, {str("id-5")}));
    // A negative number checks that the sign is kept.
    row("sendMailScheduleSelect", sent([] { MEP::sendMailScheduleSelect(-4); }, 5009, view, sync,
                                   QLatin1String(PLUGIN_ID_MAIN), {integer(-4)}));
    row("sendMailSchedule", sent([] { MEP::sendMailSchedule(8, true); }, 5008, view, sync,
                             QLatin1String(PLUGIN_ID_MAIN), {integer(8), boolean(true)}));
    row("notifyMainWindowResizing", sent([] { MEP::notifyMainWindowResizing(); }, 5074, view, posted));
    row("sendBrelinviewBusy", sent([] { MEP::sendBrelinviewBusy(true); }, 4751, view, sync,
                               QLatin1String(PLUGIN_ID_MAIN), {boolean(true)}));
    // The address is given by the caller and is only passed on, so there is no record to take or
    // compare; it must still appear both in the payload and in values.
    row("sendBrelinviewMessageFlag", sent([] { MEP::sendBrelinviewMessageFlag(kCallerAddress, true); }, 4348, view,
                                      sync, QLatin1String(PLUGIN_ID_MAIN),
                                      {callerAddress(kCallerAddress), boolean(true)}, {}, true));
    row("viewUrgentMsg",
        sent([] { MEP::viewUrgentMsg(sampleDing(), 2); }, 4837, view, posted, QLatin1String(PLUGIN_ID_MAIN),
         {heapCopy(), integer(2)}, takes<DingMsgData>([](const DingMsgData& d) {
             return d.sessionId == "s-1" && d.maxSeq == Q_INT64_C(9000000000) && d.msgContent == "urgent";
         })));
    row("markUrgentMsgRead", sent([] { MEP::markUrgentMsgRead("key-1", true); }, 5093, view, posted,
                              QLatin1String(PLUGIN_ID_MAIN), {str("key-1"), boolean(true)}));
    row("viewRemoteRequest", sent([] { MEP::viewRemoteRequest(samplePopup()); }, 4571, view, posted,
                              QLatin1String(PLUGIN_ID_MAIN), {heapCopy()}, takes<PopupMsgData>(samePopup)));
    row("sendFeaturesChanged", sent([] { MEP::sendFeaturesChanged(); }, 4602, view, posted));
    row("sendBrelinview4487", sent([] { MEP::sendBrelinview4487(false, "t"); }, 4487, view, sync,
                               QLatin1String(PLUGIN_ID_MAIN), {boolean(false), str("t")}));
    row("sendLaunchedVoteToChat", sent([] { MEP::sendLaunchedVoteToChat("grp@muc", sampleVote()); }, 4716, view,
                                   posted, QLatin1String(PLUGIN_ID_MAIN), {str("grp@muc"), heapCopy()},
                                   takes<VoteMsgData>(sameVote)));
    row("sendBrelinview4800", sent([] { MEP::sendBrelinview4800("r"); }, 4800, view, sync,
                               QLatin1String(PLUGIN_ID_MAIN), {str("r")}));
    row("openChat", sent([] { MEP::openChat("u@host", true, false); }, 4187, view, sync,
                     QLatin1String(PLUGIN_ID_MAIN), {str("u@host"), boolean(true), boolean(false)}));
    // The empty string in the middle must still be written; leaving it out would shift the list
    // into its place.
    row("sendShareToChat", sent([] { MEP::sendShareToChat("a", "", {"p1", "p2"}); }, 4419, view, posted,
                            QLatin1String(PLUGIN_ID_MAIN), {str("a"), str(""), list({"p1", "p2"})}));
    row("sendBrelinview5064", sent([] { MEP::sendBrelinview5064(); }, 5064, view, posted));
    row("openGroupChat",
        sent([] { MEP::openGroupChat(sampleMuc(), true); }, 4382, view, sync, QLatin1String(PLUGIN_ID_MAIN),
         {heapCopy(), boolean(true)}, takes<MucData>([](const MucData& m) {
             return m.roomJid == "room@muc" && m.roomName == QStringLiteral("研发群") && m.maxUsers == 500;
         })));
    row("sendBrelinview4684", sent([] { MEP::sendBrelinview4684(); }, 4684, view, sync));
    row("sendRefuseRemoteRequest", sent([] { MEP::sendRefuseRemoteRequest(samplePopup()); }, 4573, view, posted,
                                    QLatin1String(PLUGIN_ID_MAIN), {heapCopy()}, takes<PopupMsgData>(samePopup)));
    row("sendBrelinviewMessage", sent([] { MEP::sendBrelinviewMessage(kCallerAddress); }, 4347, view, sync,
                                  QLatin1String(PLUGIN_ID_MAIN), {callerAddress(kCallerAddress)}, {}, true));
    row("openChatByJid", sent([] { MEP::openChatByJid("u@host", true); }, 4381, view, sync,
                          QLatin1String(PLUGIN_ID_MAIN), {str("u@host"), boolean(true)}));
    row("sendBrelinview4514", sent([] { MEP::sendBrelinview4514("q"); }, 4514, view, sync,
                               QLatin1String(PLUGIN_ID_MAIN), {str("q")}));
    row("openChatSession", sent([] { MEP::openChatSession("1", "2", "3", "4", true); }, 4252, view, sync, none,
                            {str("1"), str("2"), str("3"), str("4"), boolean(true)}));
    // The same sender and code serve the whole manager and a single colleague; an empty string in
    // the payload marks the first.
    row("openMessageManager (whole)", sent([] { MEP::openMessageManager(QString()); }, 4254, view, sync,
                                       QLatin1String(PLUGIN_ID_MAIN), {str("")}));
    row("openMessageManager (colleague)", sent([] { MEP::openMessageManager("gone@host"); }, 4254, view, sync,
                                           QLatin1String(PLUGIN_ID_MAIN), {str("gone@host")}));
    row("sendBrelinview4493", sent([] { MEP::sendBrelinview4493("w"); }, 4493, view, sync,
                               QLatin1String(PLUGIN_ID_MAIN), {str("w")}));
    row("forwardFavoriteItem", sent([] { MEP::forwardFavoriteItem(6, "f", "g"); }, 4725, view, sync,
                                QLatin1String(PLUGIN_ID_MAIN), {integer(6), str("f"), str("g")}));
    // A null QString goes in and an empty one is expected back: the two compare equal in Qt.
    row("forwardFavorite (menu)", sent([] { MEP::forwardFavorite(QString(), sampleServiceMsg()); }, 4669, view, posted,
                                   QLatin1String(PLUGIN_ID_MAIN), {str(""), heapCopy()},
                                   takes<ServiceMsgData>([](const ServiceMsgData& m) {
                                       return m.serviceCode == "svc-1";
                                   })));
    row("forwardFavoriteText (menu)",
        sent([] { MEP::forwardFavoriteText(QString(), sampleWeb()); }, 4670, view, posted,
         QLatin1String(PLUGIN_ID_MAIN), {str(""), heapCopy()}, takes<FavoriteWebData>([](const FavoriteWebData& w) {
             return w.t == "title" && w.hlk == "https://example.test/a";
         })));
    row("startScreenshot", sent([] { MEP::startScreenshot(); }, 4257, view, sync));
    row("sendVoteMenu", sent([] { MEP::sendVoteMenu(sampleVote()); }, 4719, view, posted,
                         QLatin1String(PLUGIN_ID_MAIN), {heapCopy()}, takes<VoteMsgData>(sameVote)));
    // The chosen picture is sent by name beside the full list, so the receiver can find it there.
    row("sendBrelinviewShowPicture", sent([] { MEP::sendBrelinviewShowPicture("b.png", {"a.png", "b.png"}); }, 4494,
                                      view, sync, QLatin1String(PLUGIN_ID_MAIN),
                                      {str("b.png"), list({"a.png", "b.png"})}));

    // chat manager
    row("cancelFavoriteFileDownload", sent([] { MEP::cancelFavoriteFileDownload("fav-1"); }, 4292, manager, sync,
                                       asView, {str("fav-1")}));
    row("sendFileOperation", sent([] { MEP::sendFileOperation("op"); }, 4296, manager, sync, asView, {str("op")}));
    // The fresh context holds no rooms, so the lookup fails and the question goes out to the
    // plugin. For a room the context knows, no event would be sent.
    row("queryGroup (miss)", sent([] { MEP::queryGroup("unknown@muc"); }, 4421, manager, sync,
                              QLatin1String(PLUGIN_ID_MAIN), {str("unknown@muc")}));
    row("sendFileOffer", sent([] { MEP::sendFileOffer("1", "2", "3"); }, 4456, manager, sync,
                          QLatin1String(PLUGIN_ID_MAIN), {str("1"), str("2"), str("3")}));
    row("sendBrelin4298", sent([] { MEP::sendBrelin4298(); }, 4298, manager, sync));
    // The last value exceeds 32 bits; cut down to them, 5000000000 would read as 705032704.
    row("sendBrelinFile", sent([] { MEP::sendBrelinFile("1", "2", "3", "4", "5", Q_INT64_C(5000000000)); }, 4722,
                           manager, sync, asView,
                           {str("1"), str("2"), str("3"), str("4"), str("5"), int64(Q_INT64_C(5000000000))}));
    row("sendBrelinConnection", sent([] { MEP::sendBrelinConnection(false); }, 4299, manager, sync,
                                 QLatin1String(PLUGIN_ID_MAIN), {boolean(false)}));

    // data cache
    row("sendOskary4625", sent([] { MEP::sendOskary4625("m", "n"); }, 4625, cache, posted,
                           QLatin1String(PLUGIN_ID_MAIN), {str("m"), str("n")}));
    row("queryAgent", sent([] { MEP::queryAgent("user-1"); }, 4753, cache, sync, QLatin1String(PLUGIN_ID_MAIN),
                       {str("user-1")}));
    row("queryChannel", sent([] { MEP::queryChannel("cs_chan@host"); }, 4804, cache, sync,
                         QLatin1String(PLUGIN_ID_MAIN), {str("cs_chan@host")}));
    row("getFriendData", sent([] { MEP::getFriendData("f@host"); }, 4156, cache, sync, none, {str("f@host")}));
    // Like the group query, this reaches the plugin only because the context does not know the
    // number.
    row("queryServiceNum (miss)", sent([] { MEP::queryServiceNum("svc-unknown"); }, 4630, cache, sync,
                                   QLatin1String(PLUGIN_ID_MAIN), {str("svc-unknown")}));
    row("requestHeadImage", sent([] { MEP::requestHeadImage("h@host"); }, 4338, cache, sync,
                             QLatin1String(PLUGIN_ID_MAIN), {str("h@host")}));
    row("setMyStatus", sent([] { MEP::setMyStatus(4); }, 4400, cache, sync, QLatin1String(PLUGIN_ID_MAIN),
                        {integer(4)}));
    // A whole map travels as one heap record, so the payload holds just its address however many
    // entries there are.
    row("sendFriendNamePinyin",
        sent([] { MEP::sendFriendNamePinyin(samplePinyin()); }, 5006, cache, posted, QLatin1String(PLUGIN_ID_MAIN),
         {heapCopy()}, takes<QMap<QString, QString>>([](const QMap<QString, QString>& m) {
             return m == samplePinyin();
         })));
    row("sendServiceNumSubscribe",
        sent([] { MEP::sendServiceNumSubscribe(sampleServiceNum()); }, 4624, cache, posted,
         QLatin1String(PLUGIN_ID_MAIN), {heapCopy()}, takes<CServiceNumData>([](const CServiceNumData& s) {
             return s.iServiceCode == "svc-7" && s.name == QStringLiteral("服务号");
         }),
         true));
    return rows;
}

// ---- queries ----

struct QueryCase
{
    // Turning results into text lets one table cover numbers, flags, strings and whole records.
    std::function<QString()> call; // the result as text
    // Only this receiver may answer, and it must also be the one that gets the event.
    QString answeringPlugin;
    std::function<void(BaseEvent*)> answer; // null: nobody answers
    QString expected;
};

// Captures the values by copy, since the answer is given long after the table was built. The
// stream encodes by C++ type, so a row must pass the type the sender reads back: answerWith(5)
// writes a 32-bit integer, and an address needs qint64.
template <class... T>
std::function<void(BaseEvent*)> answerWith(T... values)
{
    return [=](BaseEvent* event) {
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        (out << ... << values);
        // The answer is set apart from the payload, which still holds the request.
        event->setAnswer(answer);
    };
}

void answerAddress(BaseEvent* event, qint64 address)
{
    // Builds the answering function for the address and runs it at once on this event.
    answerWith(address)(event);
}

// The plugin's answer is a heap copy handed to the sender.
template <class T>
std::function<void(BaseEvent*)> answerCopy(const T& record)
{
    // Makes a new copy for each answer and attaches it to the event, so the event frees it unless
    // the sender takes it. The captured record is the table's own, so the caller's may go out of
    // scope.
    return [record](BaseEvent* event) { answerAddress(event, event->attachHeapCopy(new T(record))); };
}

// The plugin's answer is a record it keeps.
template <class T>
std::function<void(BaseEvent*)> answerLent(const T* record)
{
    // Captures only the pointer, so the record must still exist when the query runs; the rows
    // using it therefore pass static objects.
    return [record](BaseEvent* event) { answerAddress(event, event->lendRecord(record)); };
}

// Joins the three fields that sampleMuc sets, so the sample room gives "room@muc/研发群/500" and a
// default record gives the text for "no result".
QString mucText(const MucData& m)
{
    return m.roomJid + "/" + m.roomName + "/" + QString::number(m.maxUsers);
}

QString serviceText(const CServiceNumData& s)
{
    return s.iServiceCode + "/" + s.name;
}

QList<QPair<const char*, QueryCase>> queryCases()
{
    const QString view = QStringLiteral("BrelinView");
    const QString manager = QStringLiteral("Brelin");
    const QString cache = QStringLiteral("Oskary");
    QList<QPair<const char*, QueryCase>> rows;
    auto row = [&rows](const char* name, QueryCase c) { rows.append({name, c}); };
    // Spells flags out so that a failing row shows a word in the log.
    auto text = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };

    // value answers; unanswered ones read defaults, never their own request
    row("sendAppTaskList", {[] { return MEP::sendAppTaskList().join(','); }, view,
                            answerWith(QStringList{"a.exe", "b.exe"}), "a.exe,b.exe"});
    row("sendAppTaskList unanswered", {[] { return MEP::sendAppTaskList().join(','); }, view, {}, ""});
    row("sendBrelinviewLogout", {[] { return QString::number(MEP::sendBrelinviewLogout()); }, view, answerWith(2), "2"});
    row("sendBrelinviewLogout unanswered", {[] { return QString::number(MEP::sendBrelinviewLogout()); }, view, {}, "0"});
    row("openLinkInChat", {[] { return MEP::openLinkInChat("https://l.test"); }, view,
                           answerWith(QStringLiteral("opened")), "opened"});
    // The request carries the link, so a sender that read its own request as the answer would
    // return the link here instead of an empty string.
    row("openLinkInChat unanswered", {[] { return MEP::openLinkInChat("https://l.test"); }, view, {}, ""});
    row("sendBrelinview4260", {[] { return MEP::sendBrelinview4260("in"); }, view, answerWith(QStringLiteral("out")),
                               "out"});
    row("removeUnreadById", {[] { return QString::number(MEP::removeUnreadById("id")); }, view, answerWith(5), "5"});
    // The default for a number is 0, which is also what a sender gets back when the plugin ignores
    // the request.
    row("removeUnreadById unanswered", {[] { return QString::number(MEP::removeUnreadById("id")); }, view, {}, "0"});
    row("sendMailScheduleSelect", {[] { return MEP::sendMailScheduleSelect(1); }, view,
                                   answerWith(QStringLiteral("日程")), QStringLiteral("日程")});
    row("sendMailSchedule", {[] { return MEP::sendMailSchedule(1, true); }, view, answerWith(QStringLiteral("doc")),
                             "doc"});
    row("sendMailSchedule unanswered", {[] { return MEP::sendMailSchedule(1, true); }, view, {}, ""});
    row("sendFileOperation", {[text] { return text(MEP::sendFileOperation("op")); }, manager, answerWith(true), "true"});
    row("sendFileOperation unanswered", {[text] { return text(MEP::sendFileOperation("op")); }, manager, {}, "false"});
    row("sendFileOffer", {[] { return MEP::sendFileOffer("a", "b", "c"); }, manager, answerWith(QStringLiteral("ok")),
                          "ok"});
    row("sendBrelin4298", {[text] { return text(MEP::sendBrelin4298()); }, manager, answerWith(true), "true"});
    row("requestHeadImage", {[text] { return text(MEP::requestHeadImage("h@host")); }, cache, answerWith(true), "true"});
    row("requestHeadImage unanswered", {[text] { return text(MEP::requestHeadImage("h@host")); }, cache, {}, "false"});

    // record answers
    auto group = [] { return mucText(MEP::queryGroup("q@muc")); };
    // The text of a default record; the rows without a usable answer must end in exactly this.
    const QString noGroup = mucText(MucData());
    // Static because the table's functions run after this function has returned, and the lent
    // answer holds only a pointer to it.
    static const MucData keptGroup = sampleMuc("kept@muc");
    row("queryGroup, copy handed over", {group, manager, answerCopy(sampleMuc("q@muc")), "q@muc/研发群/500"});
    // The caller gets the contents of the kept record; since the plugin still owns that record,
    // the sender must not free it.
    row("queryGroup, record kept by the plugin", {group, manager, answerLent(&keptGroup), "kept@muc/研发群/500"});
    row("queryGroup unanswered", {group, manager, {}, noGroup});
    // A null address means no record and must not be read through.
    row("queryGroup, null address", {group, manager, answerWith(qint64(0)), noGroup});
    // Not null, yet the event carries no record there. The sender has to check with the event
    // before following it.
    row("queryGroup, address it does not carry", {group, manager, answerWith(qint64(16)), noGroup});
    // The address is one the event does carry, but the record behind it is a FriendData. The
    // lookup must compare the type as well as the address.
    row("queryGroup, record of another type", {group, manager, answerCopy(FriendData("q@muc")), noGroup});
    row("queryServiceNum", {[] { return serviceText(MEP::queryServiceNum("svc-q")); }, cache,
                            answerCopy(sampleServiceNum("svc-q")), QStringLiteral("svc-q/服务号")});
    row("queryServiceNum unanswered", {[] { return serviceText(MEP::queryServiceNum("svc-q")); }, cache, {},
                                       serviceText(CServiceNumData())});

    // An ordinary local is enough here, because answerCopy keeps its own copy.
    CSChannelData channel;
    channel.channelId = QStringLiteral("ch-1");
    channel.channelName = QStringLiteral("客服");
    auto channelQuery = [] {
        const CSChannelData c = MEP::queryChannel("cs_x@host");
        return c.channelId + "/" + c.channelName;
    };
    row("queryChannel", {channelQuery, cache, answerCopy(channel), QStringLiteral("ch-1/客服")});
    // Both fields are empty in a default record, which leaves only the separator.
    row("queryChannel unanswered", {channelQuery, cache, {}, "/"});

    FriendData friendRecord(QStringLiteral("f@host"));
    friendRecord.groupName = QStringLiteral("同事");
    auto friendQuery = [] {
        const FriendData f = MEP::getFriendData("f@host");
        return f.jid + "/" + f.groupName;
    };
    row("getFriendData", {friendQuery, cache, answerCopy(friendRecord), QStringLiteral("f@host/同事")});
    row("getFriendData unanswered", {friendQuery, cache, {}, "/"});

    // Lent to the sender by pointer, so it must outlive this function; being static, it can also
    // be read in the lambda below without a capture.
    static AgentData keptAgent;
    keptAgent.agentJid = QStringLiteral("agent@host");
    keptAgent.userName = QStringLiteral("agentdb");
    auto agentQuery = [] {
        const AgentData a = MEP::queryAgent("user-1");
        // The plugin's record is untouched and alive.
        return a.agentJid + "/" + a.userName + "/" + keptAgent.agentJid;
    };
    // The third part is read from the plugin's record after the query, and would differ if the
    // sender had freed or emptied it.
    row("queryAgent, record kept by the plugin", {agentQuery, cache, answerLent(&keptAgent),
                                                  "agent@host/agentdb/agent@host"});
    // Two empty fields come from the default result; the last part is the kept record, which this
    // row never lends.
    row("queryAgent unanswered", {agentQuery, cache, {}, "//agent@host"});

    using MessageMap = QMap<QString, QList<MessageData>>;
    // Two messages under one key and one under the other, so a lost or misplaced message changes a
    // count.
    MessageMap messages{{"a@host", {sampleMessage(), sampleMessage()}}, {"b@host", {sampleMessage()}}};
    auto messagesQuery = [] {
        QStringList parts;
        const MessageMap map = MEP::sendBrelinviewMessages();
        // QMap runs in key order, which makes the text the same on each run. Taking the first
        // message relies on no list being empty.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            parts << it.key() + ":" + QString::number(it.value().size()) + ":" + it.value().first().content;
        return parts.join(',');
    };
    // Each part is key, number of messages and text of the first one.
    row("sendBrelinviewMessages", {messagesQuery, view, answerCopy(messages),
                                   QStringLiteral("a@host:2:你好,b@host:1:你好")});
    row("sendBrelinviewMessages unanswered", {messagesQuery, view, {}, ""});
    return rows;
}
} // namespace

// Needed for the tables below: QtTest keeps column values as Qt metatypes and can take only a
// declared type.
Q_DECLARE_METATYPE(SenderCase)
Q_DECLARE_METATYPE(QueryCase)

// The chat senders against real test plugins (Brelin, BrelinView, Oskary, Harrel) loaded
// through the plugin host; a tap on every receiver reads what arrives.
class TestSendersChat : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;
    // Must stay until the plugins are unloaded, as their libraries were loaded from it.
    std::unique_ptr<TestPluginFolder> m_folder;
    // The taps point at this member, so it is declared before them and is destroyed after them.
    Recording m_recording;
    // A bare object in the place of the main receiver; its tap shows when an event meant for a
    // plugin ends up here.
    QObject m_mainReceiver;
    QObject m_ctrlsReceiver;
    std::vector<std::unique_ptr<Tap>> m_taps;
    TestLog m_log;

    // The taps are held by pointer because the receivers keep their addresses, which must not
    // change when the vector grows. Qt drops a filter by itself once the filter or the watched
    // object is destroyed.
    void addTap(const QString& name, QObject* receiver)
    {
        m_taps.push_back(std::make_unique<Tap>(name, &m_recording));
        receiver->installEventFilter(m_taps.back().get());
    }

    // Null when the plugin is not loaded, so callers check the result before use.
    static TestPluginProbe* probe(const QString& name)
    {
        PluginInterface* plugin = PluginManager::getInstance()->getPlugin(idOf(name));
        return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
    }

    // Checks one delivered event against what a row expects.
    static void verifySeen(const Seen& seen, int code, const QString& receiver, bool posted, const QString& senderId)
    {
        // A failed check returns from this helper only; the calling test is marked as failed but
        // carries on.
        QCOMPARE(seen.code, code);
        QCOMPARE(seen.receiver, receiver);
        // The tap knows which object got the event; this checks that the event was also addressed
        // to that plugin.
        QCOMPARE(seen.receiverId, idOf(receiver));
        QCOMPARE(seen.senderId, senderId);
        QCOMPARE(seen.async, posted);
        // Each sender and head image request checked here has to set the flag, so it has no column
        // of its own.
        QVERIFY(seen.flag);
        QVERIFY2(seen.problem.isEmpty(), qPrintable(seen.problem));
    }

private slots:
    void initTestCase() { QVERIFY(m_log.start()); }
    void cleanupTestCase() { m_log.stop(); }

    void init()
    {
        // Comes before the plugins load, because loading hands them the global context.
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        m_folder = std::make_unique<TestPluginFolder>();
        for (const auto& plugin : kPlugins)
            QVERIFY(m_folder->add(plugin.first));
        PluginManager::getInstance()->setPluginFolder(m_folder->path());
        PluginManager::getInstance()->loadPlugin();
        // Stops here if a plugin is missing; the loop below uses each plugin pointer without a
        // check.
        QCOMPARE(PluginManager::getInstance()->getAllPlugins().size(), kPlugins.size());
        for (const auto& plugin : kPlugins)
            addTap(plugin.first, PluginManager::getInstance()->getPlugin(plugin.second)->eventReceiver());
        addTap(QStringLiteral("main"), &m_mainReceiver);
        addTap(QStringLiteral("ctrls"), &m_ctrlsReceiver);
        // Set only now, after loading, and cleared in cleanup: the event manager lives on between
        // tests while these objects belong to this class.
        EventManager::instance()->setMainReceiver(&m_mainReceiver);
        EventManager::instance()->setLibCtrlsReceiver(&m_ctrlsReceiver);
        // Assigned in place, so the taps' pointers stay valid. It also drops anything recorded
        // during loading.
        m_recording = Recording();
    }

    void cleanup()
    {
        // Empties the queue while the receivers still exist, so nothing posted by one test shows
        // up in the next.
        flushPosted();
        m_recording = Recording();
        EventManager::instance()->setMainReceiver(nullptr);
        EventManager::instance()->setLibCtrlsReceiver(nullptr);
        // Unloaded before the folder and the context are released, since the plugins' code comes
        // from the one and they were handed the other.
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        // The watched plugin receivers are gone by now; the filters on the two member objects go
        // with their taps.
        m_taps.clear();
        m_folder.reset();
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void everySender_data()
    {
        // The whole case is one column, callable included, so the test function gets everything
        // from a single fetch.
        QTest::addColumn<SenderCase>("row");
        for (const auto& row : senderCases())
            QTest::newRow(row.first) << row.second;
    }

    // Code, receiver (and nobody else), sync or posted, sender, flag, payload read back
    // field by field, heap copies taken by the receiver, and the `values` list.
    void everySender()
    {
        QFETCH(SenderCase, row);
        // Receives the address that readFields finds in the payload, to be compared with the
        // values list afterwards.
        qint64 copyAddress = 0;
        // Reads and takes during delivery, as a plugin would, because the event and its heap
        // copies may be gone once it ends.
        m_recording.inspect = [&](const QString&, BaseEvent* event) {
            return readFields(event, row.fields, row.checkCopy, &copyAddress);
        };

        row.call();
        // Tells the two ways of sending apart: a synchronous event has arrived by now, while a
        // posted one must not have.
        QCOMPARE(m_recording.seen.size(), row.posted ? 0 : 1);
        flushPosted();
        // Counts over all the taps, so a second receiver or a repeated delivery would fail here.
        QCOMPARE(m_recording.seen.size(), 1);

        const Seen& seen = m_recording.seen.first();
        verifySeen(seen, row.code, row.receiver, row.posted, row.senderId);
        QCOMPARE(seen.values, row.valuesHoldAddress ? QList<qint64>{copyAddress} : QList<qint64>());
        // If both were zero, the comparison above would pass without any record having been sent.
        if (row.valuesHoldAddress)
            QVERIFY(copyAddress != 0);

        // The plugin itself handled it too.
        TestPluginProbe* plugin = probe(row.receiver);
        QVERIFY(plugin);
        // The probe keeps its own list, which shows that the event went past the tap and was
        // handled once.
        QCOMPARE(plugin->receivedEvents().size(), 1);
        QCOMPARE(plugin->receivedEvents().first().code, row.code);
    }

    // With no plugin loaded every event reaches nobody (not the shell, not the widget
    // library); the heap copies of posted and synchronous events alike are freed, which
    // LeakSanitizer would report otherwise.
    void everySenderWithoutReceivers()
    {
        // Takes away the four tapped plugins; the taps on the main and widget library receivers
        // remain and would record a stray event.
        PluginManager::getInstance()->unloadAllPlugins();
        for (const auto& row : senderCases())
            row.second.call();
        flushPosted();
        QVERIFY(m_recording.seen.isEmpty());
    }

    void headImagePath_data()
    {
        // The real path is unknown while the table is built, because the file is created in the
        // test's own temporary folder.
        QTest::addColumn<QString>("path"); // "<file>" stands for an existing file
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("calls");
        QTest::addColumn<QString>("result");
        // Besides the code itself, this decides how many events are expected: none for 0,
        // otherwise one.
        QTest::addColumn<int>("code"); // 0: nothing sent
        QTest::addColumn<QVariantList>("fields");

        const QString defaultHead = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
        // Paths inside the program's resources are returned as they are, and nothing is requested
        // for them.
        QTest::newRow("system avatar") << "Resources/SystemAvatar/a1.png" << 0 << 1
                                       << "Resources/SystemAvatar/a1.png" << 0 << QVariantList();
        QTest::newRow("built-in image") << "Resources/images/CommonCtrls/x.png" << 1 << 1
                                        << "Resources/images/CommonCtrls/x.png" << 0 << QVariantList();
        // Three calls return the same path, but only the first may send the refresh; a contact
        // shown in many places must not flood the friend manager.
        QTest::newRow("user head on disk, refreshed once a run")
            << "<file>" << 0 << 3 << "<file>" << 4637 << QVariantList{"u@host", "<file>"};
        // The same existing file with type 1 sends nothing: the refresh is for user heads.
        QTest::newRow("group head on disk") << "<file>" << 1 << 1 << "<file>" << 0 << QVariantList();
        // With no path there is nothing to download, so this only picks the image for type 3.
        QTest::newRow("nothing, no path") << "" << 3 << 1 << "Resources/images/FriendDetail/ic_portrait_public.png" << 0
                                          << QVariantList();
        const QString gone = QStringLiteral("/nonexistent-heads/gone.png");
        // The request carries the user, the file name cut from the path, the path itself, the type
        // and the extra text, while the caller gets the default image at once.
        QTest::newRow("missing user head") << gone << 0 << 1 << defaultHead << 4636
                                           << QVariantList{"u@host", "gone.png", gone, 0, "extra"};
        QTest::newRow("missing group head")
            << gone << 1 << 1 << "Resources/images/CommonCtrls/kvim_muchead_max.png" << 4636
            << QVariantList{"u@host", "gone.png", gone, 1, "extra"};
        QTest::newRow("missing service head")
            << gone << 2 << 1 << "Resources/images/FriendDetail/ic_portrait_server_90.png" << 4636
            << QVariantList{"u@host", "gone.png", gone, 2, "extra"};
        QTest::newRow("missing agent head (4)") << gone << 4 << 1 << "Resources/images/CommonCtrls/kvim_customer.png"
                                                << 4636 << QVariantList{"u@host", "gone.png", gone, 4, "extra"};
        QTest::newRow("missing agent head (5)") << gone << 5 << 1 << "Resources/images/CommonCtrls/kvim_customer.png"
                                                << 4636 << QVariantList{"u@host", "gone.png", gone, 5, "extra"};
        // A type without an image of its own falls back to the one for users, and the request
        // still carries the 7.
        QTest::newRow("missing, unknown type") << gone << 7 << 1 << defaultHead << 4636
                                               << QVariantList{"u@host", "gone.png", gone, 7, "extra"};
    }

    // The head image to show, and the one refresh or download request to the friend manager.
    void headImagePath()
    {
        QFETCH(QString, path);
        QFETCH(int, type);
        QFETCH(int, calls);
        QFETCH(QString, result);
        QFETCH(int, code);
        QFETCH(QVariantList, fields);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("head.png"));
        QFile head(file);
        QVERIFY(head.open(QIODevice::WriteOnly));
        // The file stays empty: the lookup needs it to exist, not to be a picture.
        head.close();
        // Takes its text by value because replace changes it in place. Text without the marker
        // comes back unchanged.
        auto resolve = [&file](QString text) { return text.replace(QLatin1String("<file>"), file); };

        QList<Field> expected;
        for (const QVariant& value : fields) {
            // The stored variant type decides how a field is checked, so numbers in the table must
            // be written as integers and not as text.
            if (value.type() == QVariant::Int)
                expected << integer(value.toInt());
            else
                expected << str(resolve(value.toString()));
        }
        // The reader asks for a place to store an address; these requests carry no record, so it
        // goes unused.
        qint64 unused = 0;
        m_recording.inspect = [&](const QString&, BaseEvent* event) { return readFields(event, expected, {}, &unused); };

        // Each repeated call must give the same image, also after the request has gone out.
        for (int i = 0; i < calls; ++i)
            QCOMPARE(MEP::getHeadImagePath("u@host", resolve(path), type, "extra"), resolve(result));
        flushPosted();

        // All calls of a row together may cause one event at most.
        QCOMPARE(m_recording.seen.size(), code ? 1 : 0);
        if (code) {
            verifySeen(m_recording.seen.first(), code, QStringLiteral("Harrel"), true, QLatin1String(PLUGIN_ID_MAIN));
            QVERIFY(m_recording.seen.first().values.isEmpty());
        }
        // Only the refresh marks the user as requested, which is what holds back the second and
        // third call. A missing file's download leaves no mark.
        QCOMPARE(CommonFun::getHeadRequestedJids().contains("u@host"), code == 4637);
    }

    void queryAnswers_data()
    {
        QTest::addColumn<QueryCase>("query");
        for (const auto& row : queryCases())
            QTest::newRow(row.first) << row.second;
    }

    // What each query returns for an answer, for no answer, and for answers that must not be
    // read through (null, an address the event does not carry, a record of another type).
    void queryAnswers()
    {
        QFETCH(QueryCase, query);
        m_recording.inspect = [&](const QString& receiver, BaseEvent* event) {
            // Rows without an answer have an empty function, which must not be called; the name
            // check keeps another receiver from answering in the plugin's place.
            if (query.answer && receiver == query.answeringPlugin)
                query.answer(event);
            // The payload is not checked in this test, so there is no problem to report.
            return QString();
        };
        // Reads past earlier log lines, so the check for warnings covers only this query.
        m_log.newLines();
        // The event goes out, is answered in the hook and is read back within this one call, which
        // works only because queries are synchronous.
        QCOMPARE(query.call(), query.expected);
        QCOMPARE(m_recording.seen.size(), 1);
        QCOMPARE(m_recording.seen.first().receiver, query.answeringPlugin);
        QVERIFY(!m_recording.seen.first().async);
        // Lent records and answers that cannot be read through are no cause for a warning.
        QCOMPARE(m_log.newLinesWith({"[WARN]"}), QStringList());
    }

    // A plugin that writes its answer straight into the payload is not heard, and its author
    // is told why: once per code, naming the code and the receiver.
    void answerWithoutSetAnswerWarnsOncePerCode()
    {
        // Opening the payload for writing replaces the request with the answer, so the sender has
        // to notice the change and still return its default.
        m_recording.inspect = [](const QString&, BaseEvent* event) {
            QDataStream out(&event->payload, QIODevice::WriteOnly);
            out << QStringLiteral("answer");
            return QString();
        };
        m_log.newLines();
        QCOMPARE(MEP::openLinkInChat("https://l.test"), QString());
        QCOMPARE(MEP::openLinkInChat("https://l.test"), QString());
        QCOMPARE(MEP::sendFileOffer("a", "b", "c"), QString());
        const QStringList warnings = m_log.newLinesWith({"[WARN]", "without setAnswer"});
        // Three queries but two codes: openLinkInChat is sent twice and warns once, sendFileOffer
        // warns once.
        QCOMPARE(warnings.size(), 2);
        // The warnings come in the order in which each code was first sent, so the chat UI plugin
        // is named first.
        QVERIFY2(warnings.at(0).contains(QString("to ") + PLUGIN_ID_BRELINVIEW), qPrintable(warnings.at(0)));
        QVERIFY2(warnings.at(1).contains(QString("to ") + PLUGIN_ID_BRELIN), qPrintable(warnings.at(1)));
    }

    // Records the context already holds are answered from it; answers from the plugins are
    // not added to it.
    void contextQueries()
    {
        // Puts one room and one service number into the context, under keys the queries below ask
        // for.
        CommonFun::mergeMucRooms({{"known@muc", sampleMuc("known@muc")}});
        CommonFun::mergeServiceNumbers({{"svc-known", sampleServiceNum("svc-known")}});

        QCOMPARE(mucText(MEP::queryGroup("known@muc")), QStringLiteral("known@muc/研发群/500"));
        QCOMPARE(serviceText(MEP::queryServiceNum("svc-known")), QStringLiteral("svc-known/服务号"));
        // Both results came straight from the context, with no event sent.
        QVERIFY(m_recording.seen.isEmpty());

        // One hook serves both queries, so it goes by the code: any other code gets a service
        // number, which is right only while the two queries below are the sole senders.
        m_recording.inspect = [](const QString&, BaseEvent* event) {
            if (event->code == MEP::EVT_QUERY_GROUP)
                answerAddress(event, event->attachHeapCopy(new MucData(sampleMuc("new@muc"))));
            else
                answerAddress(event, event->attachHeapCopy(new CServiceNumData(sampleServiceNum("svc-new"))));
            return QString();
        };
        QCOMPARE(MEP::queryGroup("new@muc").roomJid, QStringLiteral("new@muc"));
        QCOMPARE(MEP::queryServiceNum("svc-new").iServiceCode, QStringLiteral("svc-new"));
        // Neither record was in the context, so each query cost one event.
        QCOMPARE(m_recording.seen.size(), 2);
        // A plugin's answer goes to the caller alone; asking for the same room again would send
        // another event.
        QVERIFY(!CommonFun::getMucRoomMap().contains("new@muc"));
        QVERIFY(!CommonFun::getServiceNumberMap().contains("svc-new"));
    }

    void utilities()
    {
        // A fresh context counts as offline until the connection is set.
        QVERIFY(!MEP::isOnline());
        CommonFun::setConnected(true);
        QVERIFY(MEP::isOnline());

        UserInfoData me;
        me.jid = QStringLiteral("me@host");
        CommonFun::setUserInfoData(me);
        QCOMPARE(MEP::getUserInfoData().jid, QStringLiteral("me@host"));

        // Once a list is set, only what it names is on: 7 stands for VOIP, while 4 is missing from
        // the list and so is off.
        m_context->setFeatureSwitchMap({{"VOIP", "1"}});
        QVERIFY(MEP::isFeatureEnabled(7));
        QVERIFY(!MEP::isFeatureEnabled(4));

        // Without a context the helpers must fall back to offline and an empty user, although both
        // were set a moment ago.
        CommonFun::setGlobalData(nullptr);
        QVERIFY(!MEP::isOnline());
        QVERIFY(MEP::getUserInfoData().jid.isEmpty());
        // Puts the context back, so cleanup runs in the same state as after the other tests.
        CommonFun::setGlobalData(m_context.get());
    }
};

// Supplies the QCoreApplication whose queue holds the posted events; no window system is needed.
QTEST_GUILESS_MAIN(TestSendersChat)
#include "tst_senders_chat.moc"
