/*
 * Sends one live-appointment request and translates its answer into the signal of that operation.
 * Each public method builds a form and passes it to send, which notes the operation in m_call;
 * emitResult later switches on it. An accepted answer is emitted straight from readAnswer. A
 * refused one is first stored in members and emitted from reportFailure, which also serves calls
 * that got no usable answer. Dates are local texts on the caller's side and epoch milliseconds on
 * the wire.
 */
#include "http/HttpLiveAppoint.h"

#include "constants/CUrlConfig.h"
#include "http/HttpShared.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

#include <QDateTime>

// Used for reading and for writing, so a date taken from an answer can be sent back unchanged,
// down to the millisecond.
const QString HttpLiveAppoint::DATE_FORMAT = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");

namespace {

// A record date as milliseconds since the epoch; a text that is no such date is left out.
void addDate(FormFields& body, const QString& key, const QString& date)
{
    if (date.isEmpty())
        return;
    // The text has no zone and is taken as local time. The whole pattern must match: "2024-05-01
    // 09:30" has no seconds, is not valid, and so the field is not sent.
    const QDateTime time = QDateTime::fromString(date, HttpLiveAppoint::DATE_FORMAT);
    if (time.isValid())
        body.addQueryItem(key, QString::number(time.toMSecsSinceEpoch()));
}

// The way back from milliseconds to local text. A value of 0 or below counts as not set and gives
// the unset text, so an endDate of 0 becomes "-1" where the caller passes that.
QString dateText(const Json::Value& data, const char* key, const QString& unset)
{
    const qint64 ms = ServiceJson::toInt64(data, key);
    return ms > 0 ? QDateTime::fromMSecsSinceEpoch(ms).toString(HttpLiveAppoint::DATE_FORMAT) : unset;
}

void addDates(FormFields& body, const AppointData& appointment)
{
    addDate(body, QStringLiteral("beginDate"), appointment.beginDate);
    addDate(body, QStringLiteral("endDate"), appointment.endDate);
}

// Settings that creating and updating share. They are sent on every call, so an update also
// overwrites the ones the user did not touch and needs an appointment filled with the current
// values.
void addSwitches(FormFields& body, const AppointData& appointment)
{
    body.addQueryItem(QStringLiteral("remindTime"), QString::number(appointment.remindTime));
    body.addQueryItem(QStringLiteral("locked"), flagText(appointment.locked));
    body.addQueryItem(QStringLiteral("sendMsgEnable"), flagText(appointment.sendMsgEnable));
    body.addQueryItem(QStringLiteral("videoRecord"), flagText(appointment.videoRecord));
    body.addQueryItem(QStringLiteral("rewardEnable"), flagText(appointment.rewardEnable));
}

FormFields roomBody(const QString& roomId)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("roomId"), roomId);
    return body;
}

} // namespace

HttpLiveAppoint::HttpLiveAppoint(QObject* parent)
    : CHttpRequest(QStringLiteral("live"), QStringLiteral("LiveAppoint"), parent)
{
}

// The operation has to be stored before the post, since the answer is matched to its signal by
// m_call alone. The key selects the address from the live configuration.
void HttpLiveAppoint::send(Call call, const QString& key, const FormFields& body)
{
    m_call = call;
    postForm(QUrl(CUrlConfig::getLiveUrl(key)), body);
}

void HttpLiveAppoint::cancelPreLive(QString roomId)
{
    send(Call::Cancel, QStringLiteral("LIVE_CANCEL_PRE_LIVE"), roomBody(roomId));
}

void HttpLiveAppoint::createPreLive(AppointData appointment)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("creator"), appointment.creator);
    body.addQueryItem(QStringLiteral("subject"), appointment.subject);
    body.addQueryItem(QStringLiteral("detail"), appointment.detail);
    addDates(body, appointment);
    // Sent even when the list is empty, unlike the guest fields of updatePreLive.
    body.addQueryItem(QStringLiteral("guestList"), appointment.guestList.join(QLatin1Char(',')));
    addSwitches(body, appointment);
    send(Call::Create, QStringLiteral("LIVE_CREATE_PRE_LIVE"), body);
}

void HttpLiveAppoint::getLinkInfo(QString shareId)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("shareId"), shareId);
    send(Call::LinkInfo, QStringLiteral("LIVE_GET_LINKINFO"), body);
}

void HttpLiveAppoint::getLiveRoomInviteMember(QString roomId, int pageNum, int pageSize)
{
    FormFields body = roomBody(roomId);
    body.addQueryItem(QStringLiteral("pageNum"), QString::number(pageNum));
    body.addQueryItem(QStringLiteral("pageSize"), QString::number(pageSize));
    // Kept as the bound for the members read from the answer, so a page yields no more entries
    // than were asked for.
    m_nPageSize = pageSize;
    send(Call::InviteMember, QStringLiteral("LIVE_GET_INVITE_MEMBER"), body);
}

void HttpLiveAppoint::getPreLiveInfo(QString roomId, int nType)
{
    // Not part of the request; it is handed back with the signal, also when the call fails.
    m_nType = nType;
    send(Call::PreLiveInfo, QStringLiteral("LIVE_GET_PRELIVE_INFO"), roomBody(roomId));
}

void HttpLiveAppoint::getShareLink(QString roomId, int nType)
{
    m_nType = nType;
    send(Call::ShareLink, QStringLiteral("LIVE_GET_SHARE_LINK"), roomBody(roomId));
}

void HttpLiveAppoint::getShareQrCode(QString roomId)
{
    send(Call::ShareQrCode, QStringLiteral("LIVE_GET_SHARE_QRCODE"), roomBody(roomId));
}

void HttpLiveAppoint::updatePreLive(AppointData appointment)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("preId"), appointment.preId);
    body.addQueryItem(QStringLiteral("subject"), appointment.subject);
    body.addQueryItem(QStringLiteral("detail"), appointment.detail);
    body.addQueryItem(QStringLiteral("details"), appointment.detail);
    addDates(body, appointment);
    // For an update guestList means the guests to add, not the full list. Both guest fields are
    // left out when they have nothing to say.
    if (!appointment.guestList.isEmpty())
        body.addQueryItem(QStringLiteral("addGuestList"), appointment.guestList.join(QLatin1Char(',')));
    if (!appointment.delGuestList.isEmpty())
        body.addQueryItem(QStringLiteral("delGuestList"), appointment.delGuestList.join(QLatin1Char(',')));
    addSwitches(body, appointment);
    send(Call::Update, QStringLiteral("LIVE_UPDATE_PRE_LIVE"), body);
}

// Splits answers three ways: without a readable code the call failed, with a non-zero code it was
// refused, and with 0 it is emitted at once.
CHttpRequest::Answer HttpLiveAppoint::readAnswer(const Json::Value& root)
{
    qint64 code = 0;
    if (!ServiceJson::serviceCode(root, &code))
        return Answer::Failure;
    const QString message = ServiceJson::text(root, "errorMessage");
    const Json::Value& data = ServiceJson::object(root, "data");
    if (code != 0) {
        // A refusal: reported with the service's code, and recorded for the monitor.
        m_bAnswerRead = true;
        // reportFailure receives nothing but a status, so code, message and data have to be
        // carried over in members. The data is copied because the reference points into the
        // answer.
        m_nServiceCode = static_cast<int>(code);
        m_strMessage = message;
        m_data = data;
        setResultCode(QString::number(code));
        // No signal is emitted here, as reportFailure sends it; doing both would report the
        // refusal twice.
        return Answer::Failure;
    }
    emitResult(0, message, data);
    return Answer::Success;
}

void HttpLiveAppoint::reportFailure(int)
{
    // A refusal with code 7 is reported as 7 with the service's message. A call without a usable
    // answer gives -1, an empty message and null data.
    if (m_bAnswerRead)
        emitResult(m_nServiceCode, m_strMessage, m_data);
    else
        emitResult(CODE_FAILED, QString(), Json::Value());
}

// The one place that emits results, for success and failure. Payload fields are filled only for
// code 0, except the ids of Create; otherwise the receiver gets empty or default values and must
// check the code first.
void HttpLiveAppoint::emitResult(int code, const QString& message, const Json::Value& data)
{
    using ServiceJson::text;
    const bool read = code == 0;
    switch (m_call) {
    case Call::Cancel:
        emit signal_cancelPreLiveFinish(code, message);
        break;
    case Call::Update:
        emit signal_updatePreLiveFinish(code, message);
        break;
    case Call::Create:
        // The ids are read whatever the code.
        emit signal_createPreLiveFinish(code, text(data, "preId"), text(data, "roomId"), text(data, "roomNumber"));
        break;
    case Call::ShareQrCode:
        emit signal_getShareQrCodeFinish(code, message, read ? text(data, "imageUrl") : QString());
        break;
    case Call::LinkInfo:
        // The last three arguments are fixed values and do not come from the answer.
        emit signal_getLinkInfoFinish(code, read ? text(data, "roomId") : QString(),
                                      read ? ServiceJson::toInt(data, "status") : 0, 2, 0, 0);
        break;
    case Call::InviteMember: {
        QList<VcardInfo> members;
        if (read) {
            AnswerCut cut("HttpLiveAppoint::getLiveRoomInviteMember");
            for (const Json::Value& element : cut.first(ServiceJson::array(data, "members"), m_nPageSize)) {
                VcardInfo card;
                card.setUserId(text(element, "userId"));
                card.setNickName(text(element, "nickName"));
                card.setPhotoName(text(element, "picture"));
                members << card;
            }
        }
        emit signal_getLiveRoomInviteMemberFinish(code, members);
        break;
    }
    case Call::PreLiveInfo: {
        AppointData appointment;
        if (read) {
            appointment.creator = text(data, "creator");
            appointment.subject = text(data, "subject");
            appointment.detail = text(data, "detail");
            appointment.beginDate = dateText(data, "beginDate", QString());
            // A missing end is given as "-1" while a missing beginning is an empty text, so
            // receivers have to test the two differently.
            appointment.endDate = dateText(data, "endDate", QStringLiteral("-1"));
            appointment.status = ServiceJson::toInt(data, "status");
            appointment.roomNumber = text(data, "roomNumber");
            appointment.preId = text(data, "preId");
            appointment.roomId = text(data, "roomId");
            appointment.locked = ServiceJson::toBool(data, "locked");
            appointment.sendMsgEnable = ServiceJson::toBool(data, "sendMsgEnable");
            appointment.videoRecord = ServiceJson::toBool(data, "videoRecord");
            appointment.rewardEnable = ServiceJson::toBool(data, "rewardEnable");
            appointment.remindTime = ServiceJson::toInt(data, "remindTime");
            appointment.guestCount = ServiceJson::toInt(data, "guestCount");
            appointment.creatorName = text(data, "creatorName");
        }
        emit signal_getPreLiveInfo(code, message, appointment, m_nType);
        break;
    }
    case Call::ShareLink: {
        // The share answer fills fewer fields than PreLiveInfo: detail, status, preId, guest count
        // and the switches keep their defaults, so this record is no basis for an update.
        AppointData appointment;
        QString link;
        if (read) {
            link = text(data, "linkUrl");
            appointment.creator = text(data, "creator");
            appointment.creatorName = text(data, "creatorName");
            appointment.subject = text(data, "subject");
            appointment.beginDate = dateText(data, "beginDate", QString());
            appointment.endDate = dateText(data, "endDate", QStringLiteral("-1"));
            appointment.roomNumber = text(data, "roomNumber");
            appointment.roomId = text(data, "roomId");
        }
        emit signal_getShareLinkFinish(code, link, appointment, m_nType);
        break;
    }
    // No request was sent through send, so there is no signal to emit.
    case Call::None:
        break;
    }
}
