/*
 * Registers a fixed table of types with Qt's meta-type system, each under a spelled-out name.
 * Every table row pairs a name with a function instantiated for one type, so a single loop can
 * register unrelated types. That loop runs behind a once flag, started by a static initialiser or
 * by an earlier caller of registerAll(), and later calls find the work done. The list of names is
 * read from the same table, so it cannot drift from what the loop registers.
 */
#include "constants/MetaTypeRegister.h"

#include "records/ContactData.h"
#include "records/DBMessageSave.h"
#include "records/EmoticonData.h"
#include "records/MessageData.h"
#include "records/MucData.h"
#include "records/ServiceNumData.h"
#include "records/SessionData.h"
#include "records/UrgentMsgData.h"
#include "records/VoteData.h"
#include "records/ApplicationData.h"
#include "records/AppointData.h"
#include "records/FavoriteData.h"
#include "records/HttpResponseData.h"
#include "records/MyUpcomingData.h"
#include "records/ProfileResultData.h"
#include "records/RequestData.h"
#include "records/RoleInfo.h"
#include "records/SysUIData.h"
#include "records/ConcernMessageData.h"
#include "records/ServerMessageData.h"

#include <QList>
#include <QMap>
#include <QMetaType>
#include <QVector>

#include <mutex>

namespace {

// One table row. The type survives only inside the function pointer, which is what lets rows for
// different types share one array.
struct Registration
{
    // Points at a string literal, so it stays valid for the whole run and needs no owner.
    const char* name;
    // An instance of registerAs for the row's type; it returns the id Qt assigns.
    int (*registerType)(const char* name);
};

// T has to be a complete, copyable type here, which is why the record headers are included in full
// rather than forward-declared.
template <typename T>
int registerAs(const char* name)
{
    // By name only: none of these types is declared to the type system at compile time.
    return qRegisterMetaType<T>(name);
}

// Variadic because the preprocessor splits arguments at the comma in QMap<QString, FriendData>;
// __VA_ARGS__ joins the two halves again. The comma inside the quoted name does not split. Nothing
// checks that the name matches the type: a mismatched pair compiles and registers the wrong type
// under that name, so change both together.
#define VEMBRO_REGISTRATION(name, ...) Registration{name, &registerAs<__VA_ARGS__>}

// Grouped by the header that declares the types.
const Registration kRegistrations[] = {
    // customer service
    VEMBRO_REGISTRATION("CSChannelData", CSChannelData),
    VEMBRO_REGISTRATION("SignWorkGroupStatusData", SignWorkGroupStatusData),
    VEMBRO_REGISTRATION("ChatSummaryData", ChatSummaryData),
    VEMBRO_REGISTRATION("QList<CServiceNumData>", QList<CServiceNumData>),
    VEMBRO_REGISTRATION("QList<AgentData>", QList<AgentData>),
    VEMBRO_REGISTRATION("AgentData", AgentData),

    // contacts
    VEMBRO_REGISTRATION("FriendData", FriendData),
    VEMBRO_REGISTRATION("QList<FriendData>", QList<FriendData>),
    VEMBRO_REGISTRATION("QMap<QString, FriendData>", QMap<QString, FriendData>),
    VEMBRO_REGISTRATION("DBLoginData", DBLoginData),
    VEMBRO_REGISTRATION("ConcernPeopleData", ConcernPeopleData),
    VEMBRO_REGISTRATION("DBFriendData", DBFriendData),
    VEMBRO_REGISTRATION("QList<DBFriendData>", QList<DBFriendData>),
    VEMBRO_REGISTRATION("QVector<DBFriendData>", QVector<DBFriendData>),
    VEMBRO_REGISTRATION("VcardInfo", VcardInfo),
    VEMBRO_REGISTRATION("PresenceData::ePcShowType", PresenceData::ePcShowType),
    VEMBRO_REGISTRATION("QList<GroupData>", QList<GroupData>),
    VEMBRO_REGISTRATION("CRosterInfoData", CRosterInfoData),
    VEMBRO_REGISTRATION("GroupInfoList", GroupInfoList),
    VEMBRO_REGISTRATION("GroupData", GroupData),

    // urgent messages
    VEMBRO_REGISTRATION("DingMsgData", DingMsgData),
    VEMBRO_REGISTRATION("DuuMsgData", DuuMsgData),
    VEMBRO_REGISTRATION("UrgentReplyData", UrgentReplyData),

    // stored messages
    VEMBRO_REGISTRATION("DBMessageSave", DBMessageSave),
    VEMBRO_REGISTRATION("QList<DBMessageSave>", QList<DBMessageSave>),
    VEMBRO_REGISTRATION("QVector<DBMessageSave>", QVector<DBMessageSave>),
    VEMBRO_REGISTRATION("LocalFileData", LocalFileData),
    VEMBRO_REGISTRATION("LaterMsgData", LaterMsgData),
    VEMBRO_REGISTRATION("QList<LaterMsgData>", QList<LaterMsgData>),

    // sessions
    VEMBRO_REGISTRATION("QList<SessionData>", QList<SessionData>),
    VEMBRO_REGISTRATION("SessionData", SessionData),
    VEMBRO_REGISTRATION("SessionSettingData", SessionSettingData),
    VEMBRO_REGISTRATION("CSessionGroupData", CSessionGroupData),

    // group chats
    VEMBRO_REGISTRATION("QList<MucMemberData>", QList<MucMemberData>),
    VEMBRO_REGISTRATION("QMap<QString, MucMemberData>", QMap<QString, MucMemberData>),
    VEMBRO_REGISTRATION("MucMemberData", MucMemberData),
    VEMBRO_REGISTRATION("MucData", MucData),
    VEMBRO_REGISTRATION("QList<MucData>", QList<MucData>),

    // chat messages
    VEMBRO_REGISTRATION("MessageData", MessageData),
    VEMBRO_REGISTRATION("QList<MessageData>", QList<MessageData>),
    VEMBRO_REGISTRATION("QMap<QString, MessageData>", QMap<QString, MessageData>),

    // votes
    VEMBRO_REGISTRATION("VoteCreateData", VoteCreateData),
    VEMBRO_REGISTRATION("VoteInfoData", VoteInfoData),
    VEMBRO_REGISTRATION("QList<VoteInfoData>", QList<VoteInfoData>),

    // favorites
    VEMBRO_REGISTRATION("FavoriteData", FavoriteData),

    // workbench applications
    VEMBRO_REGISTRATION("QMultiMap<QString, CApplicationDataNew>", QMultiMap<QString, CApplicationDataNew>),
    VEMBRO_REGISTRATION("QList<CApplicationDataNew>", QList<CApplicationDataNew>),
    VEMBRO_REGISTRATION("QMap<QString, QList<CApplicationDataNew>>", QMap<QString, QList<CApplicationDataNew>>),
    VEMBRO_REGISTRATION("CApplicationDataNew", CApplicationDataNew),
    VEMBRO_REGISTRATION("QList<RoleInfo>", QList<RoleInfo>),
    VEMBRO_REGISTRATION("MyUpcomingData", MyUpcomingData),

    // A second name of the map type Qt itself knows.
    VEMBRO_REGISTRATION("QMap<QString,qint16>", QMap<QString, qint16>),

    // carried by the main signal hub
    VEMBRO_REGISTRATION("SysUIData", SysUIData),
    VEMBRO_REGISTRATION("RequestData", RequestData),
    VEMBRO_REGISTRATION("QList<RequestData>", QList<RequestData>),

    // emoticons
    VEMBRO_REGISTRATION("GIFEMOTICON", GIFEMOTICON),
    VEMBRO_REGISTRATION("QList<GIFEMOTICON>", QList<GIFEMOTICON>),
    VEMBRO_REGISTRATION("CloudEmotionData", CloudEmotionData),
    VEMBRO_REGISTRATION("QList<CloudEmotionData>", QList<CloudEmotionData>),

    // results of server requests
    VEMBRO_REGISTRATION("HttpResponseData", HttpResponseData),
    VEMBRO_REGISTRATION("AppointData", AppointData),
    VEMBRO_REGISTRATION("QList<AppointData>", QList<AppointData>),
    VEMBRO_REGISTRATION("UserResourceData", UserResourceData),
    VEMBRO_REGISTRATION("ServerMessageData", ServerMessageData),
    VEMBRO_REGISTRATION("QList<ServerMessageData>", QList<ServerMessageData>),
    VEMBRO_REGISTRATION("ConcernMessageData", ConcernMessageData),
    VEMBRO_REGISTRATION("QList<ConcernMessageData>", QList<ConcernMessageData>),
};

#undef VEMBRO_REGISTRATION

// Meant to be run through registerAll(), which supplies the once guard; it has none of its own.
void registerOnce()
{
    // The returned ids are dropped, since queued connections find a type by its name. The table
    // holds only literals and function addresses, so it is ready even when another file's
    // initialiser gets here first.
    for (const Registration& registration : kRegistrations)
        registration.registerType(registration.name);
}

// Wrapped in a function so that the flag exists from its first use, even if registerAll() is
// called from another file's static initialiser before this file's own have run.
std::once_flag& onceFlag()
{
    static std::once_flag flag;
    return flag;
}

// Before main, before any thread or plugin exists.
const bool s_registered = [] {
    // Goes through the same guard as any other caller, so the later call from main returns without
    // walking the table again.
    MetaTypeRegister::registerAll();
    // The value carries no information; it gives the constant an initialiser, and with it a moment
    // for the lambda to run.
    return true;
}();

} // namespace

// Can be called from any thread: a caller that arrives during the first run waits until it has
// finished, so the types are known once this returns. If that run throws, the flag stays unset and
// the next call tries again.
void MetaTypeRegister::registerAll()
{
    std::call_once(onceFlag(), registerOnce);
}

// Builds a fresh list in table order without asking Qt, so it neither triggers registration nor
// shows that it has happened.
QStringList MetaTypeRegister::registeredNames()
{
    QStringList names;
    // Qt normalises a name before storing it, so these spellings can differ from its own: the
    // table's "QMap<QString, FriendData>" has a space that the stored name lacks.
    for (const Registration& registration : kRegistrations)
        names << QString::fromLatin1(registration.name);
    return names;
}
