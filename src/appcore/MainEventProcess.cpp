/*
 * Builds the shell's events for plugins, sends them through EventManager and reads the answers. An
 * Outgoing gathers fields into the event's payload through a stream opened on the first field;
 * deliver closes the stream and hands the event over, and ask does the same for a synchronous
 * event and then returns its answer. A synchronous event lives inside the Outgoing, a posted one
 * on the heap until the bus takes it. Some functions look in CommonFun's data first to spare an
 * event: heads already refreshed, known groups, known service numbers.
 */
#include "appcore/MainEventProcess.h"

#include "appcore/EventManager.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/ModuleIdString.h"

#include <QFileInfo>
#include <QSet>

MainEventProcess::MainEventProcess(QObject* parent)
    : QObject(parent)
{
}

MainEventProcess::~MainEventProcess() = default;

namespace {

// Shared empties: every event starts from them, and temporaries would be dropped per event.
const QByteArray kNoPayload;
const QList<qint64> kNoValues;

} // namespace

MainEventProcess::Outgoing::Outgoing(int code, const QString& receiver, bool async, const QString& sender)
    : m_async(async)
{
    // A synchronous event ends with this object, so it needs no heap block of its own.
    if (async)
        m_event = new BaseEvent(code, kNoPayload, receiver, sender, kNoValues, true, true);
    else
        m_event = &m_local.emplace(code, kNoPayload, receiver, sender, kNoValues, true, false);
}

const QString& MainEventProcess::Outgoing::shellId()
{
    static const QString id = moduleIdString<PLUGIN_ID_MAIN>();
    return id;
}

// Fields must all be written before deliver: a later one would open a new stream on an event the
// bus may already own.
QDataStream& MainEventProcess::Outgoing::out()
{
    if (!m_out)
        m_out.emplace(&m_event->payload, QIODevice::WriteOnly);
    return *m_out;
}

MainEventProcess::Outgoing::~Outgoing()
{
    // Closed first, because the stream points into the payload of the event that may be deleted
    // below.
    m_out.reset();
    // A posted event is Qt's once it has been handed over.
    if (m_async && !m_delivered)
        delete m_event;
}

MainEventProcess::Outgoing& MainEventProcess::Outgoing::withValue(qint64 address)
{
    // Replaces the list, so after two calls only the second address is left.
    m_event->values = {address};
    return *this;
}

MainEventProcess::Outgoing& MainEventProcess::Outgoing::withFlag(bool flag)
{
    m_event->flag = flag;
    return *this;
}

void MainEventProcess::Outgoing::deliver()
{
    // A second call does nothing, so a posted event cannot be queued twice.
    if (m_delivered)
        return;
    // The stream must not outlive its hold on the payload of an event Qt now owns.
    m_out.reset();
    // Set before the hand-over, since from then on the destructor must leave a posted event alone.
    m_delivered = true;
    EventManager::instance()->sendEvent(m_event);
}

QByteArray MainEventProcess::Outgoing::ask()
{
    if (m_async) {
        // A posted event is gone before any answer could arrive.
        deliver();
        return QByteArray();
    }
    // Kept for comparison, because a receiver may overwrite the payload in place of the request.
    const QByteArray request = m_event->payload;
    deliver();
    if (!m_event->isAnswered() && m_event->payload != request)
        warnUnmarkedAnswer(m_event->code, m_event->receiverId);
    return m_event->answerPayload();
}

void MainEventProcess::Outgoing::warnUnmarkedAnswer(int code, const QString& receiver)
{
    // Once per code: the plugin that does it would fill the log at every query.
    static QSet<int> warned;
    if (warned.contains(code))
        return;
    warned.insert(code);
    IMLOG_WARN << "query " << code << " to " << (receiver.isEmpty() ? QStringLiteral("all plugins") : receiver)
               << ": the payload was replaced without setAnswer, read as no answer" << "\n";
}

bool MainEventProcess::isOnline()
{
    return CommonFun::isConnected();
}

UserInfoData MainEventProcess::getUserInfoData()
{
    return CommonFun::getUserInfoData();
}

bool MainEventProcess::isFeatureEnabled(int feature)
{
    return EventManager::instance()->isFeatureEnabled(feature);
}

namespace {

QString builtinHeadImage(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("Resources/images/CommonCtrls/kvim_muchead_max.png");
    case 2:
        return QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
    case 3:
        return QStringLiteral("Resources/images/FriendDetail/ic_portrait_public.png");
    case 4:
    case 5:
        return QStringLiteral("Resources/images/CommonCtrls/kvim_customer.png");
    // Covers type 0 and unknown types, so a caller gets some picture for any value.
    default:
        return QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
    }
}

} // namespace

// Returns at once, as both requests are posted. A bundled picture or an existing file comes back
// unchanged; a missing file is requested and the built-in picture for the type stands in; an empty
// path gives that picture with no request.
QString MainEventProcess::getHeadImagePath(const QString& jid, const QString& path, int type, const QString& extra)
{
    if (path.contains(QLatin1String("Resources/SystemAvatar")) || path.contains(QLatin1String("Resources/images")))
        return path;

    if (!path.isEmpty() && QFileInfo::exists(path)) {
        // A user's head is refreshed at most once a run.
        if (type == 0 && !CommonFun::getHeadRequestedJids().contains(jid)) {
            Outgoing event(EVT_REFRESH_HEAD_IMAGE, moduleIdString<PLUGIN_ID_HARREL>(), true);
            event << jid << path;
            event.deliver();
            CommonFun::addHeadRequestedJid(jid);
        }
        return path;
    }

    if (!path.isEmpty()) {
        Outgoing event(EVT_DOWNLOAD_HEAD_IMAGE, moduleIdString<PLUGIN_ID_HARREL>(), true);
        // The receiver must read the fields in this order. For "heads/a.png" the name is "a.png",
        // followed by the whole path.
        event << jid << QFileInfo(path).fileName() << path << type << extra;
        event.deliver();
    }
    return builtinHeadImage(type);
}

MucData MainEventProcess::queryGroup(const QString& roomId)
{
    // The local keeps the map alive while the iterator points into it.
    const QMap<QString, MucData> rooms = CommonFun::getMucRoomMap();
    const auto known = rooms.constFind(roomId);
    if (known != rooms.cend())
        return known.value();

    Outgoing event(EVT_QUERY_GROUP, moduleIdString<PLUGIN_ID_BRELIN>(), false);
    event << roomId;
    // The record is copied into the result, and a heap copy the event holds is taken and freed;
    // without an answer the result is a default MucData.
    return event.askRecord<MucData>(true);
}

// Works as queryGroup does: a known service number is returned without an event, otherwise the
// plugin is asked synchronously, and no answer gives a default record.
CServiceNumData MainEventProcess::queryServiceNum(const QString& serviceId)
{
    const QMap<QString, CServiceNumData> services = CommonFun::getServiceNumberMap();
    const auto known = services.constFind(serviceId);
    if (known != services.cend())
        return known.value();

    Outgoing event(EVT_QUERY_SERVICE_NUM, moduleIdString<PLUGIN_ID_OSKARY>(), false);
    event << serviceId;
    return event.askRecord<CServiceNumData>(true);
}
