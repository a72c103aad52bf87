/*
 * Turns the server's feature-list reply into a switch map and limits, and forwards switch queries
 * to CommonFun. An installed callback starts the request; the JSON body is checked and read into a
 * FeatureListReply, whose limits go through storeFeatureListReply while the map arrives at
 * slot_getFeatureListDone. The reader fills a local result and hands it over only on success, so a
 * rejected body leaves the caller's reply untouched.
 */
#include "common/CFeatureControl.h"

#include "common/CommonFun.h"

#include <json/json.h>

#include <memory>
#include <string>

namespace {

CFeatureControl::RequestStarter& requestStarter()
{
    // Built on first use and empty until set, which getFeatureList tests for.
    static CFeatureControl::RequestStarter starter;
    return starter;
}

// Members of "auths" that become the switch map.
const char* const kSwitchNames[] = {
    "WEIBO_TOPIC", "MUC_FILE_SIZE", "MUC_FILE_SHARE", "PAN_SIZE", "PAN", "ISERV", "IAPP",
    "VOIP", "VNC", "IAPPBOX", "TOPIC", "VIDEO", "DIRECT_BROADCAST", "DIRECT_BROADCAST_JOIN",
    "DIRECT_BROADCAST_ORDER", "LIVE_TELECAST", "VIDEO_CONFERENCE", "VOICE_CONFERENCE",
    "BIU_MSG", "BBS", "SEND_BLESSINGS", "REPORT_MSG", "MAIL", "EWP_PORTAL", "Zq-CALL",
    "Zq-VIDEO-CONFERENCE", "Zq-VOICE-CONFERENCE", "Zq-CALL-JOIN", "Zq-VIDEO-CONFERENCE-JOIN",
    "Zq-VOICE-CONFERENCE-JOIN", "Zq_VIDEO_MEETING_BIG_CREATE", "Zq_VIDEO_MEETING_BIG_JOIN",
    "PULL_BLACK", "VIDEO_NETWORK_NOTICE", "VOICE_NETWORK_NOTICE", "VOICE_TELVO_PC_SHARE",
    "IMPORTANT-VOICE", "IMPORTANT-VOICE-JOIN", "IMPORTANT-VIDEO", "IMPORTANT-VIDEO-JOIN",
    "FEEDBACK", "DUU_MSG",
    // Face login and the live test are switches too; without them both read as off.
    "FACE_ID", "LIVE_TEST_SECOND",
};

QString featureValueText(const Json::Value& value)
{
    // asString throws for arrays and objects, so these are written out as JSON text; a scalar
    // becomes plain text, such as 5 giving "5".
    if (value.isArray() || value.isObject()) {
        Json::StreamWriterBuilder writer;
        writer["indentation"] = "";
        return QString::fromStdString(Json::writeString(writer, value));
    }
    return QString::fromStdString(value.asString());
}

// The text of a member that is present and not null.
bool memberText(const Json::Value& object, const char* name, QString* text)
{
    // find adds nothing to the object and gives a null pointer for an absent member.
    const Json::Value* value = object.find(name, name + std::char_traits<char>::length(name));
    if (!value || value->isNull())
        return false;
    *text = featureValueText(*value);
    return true;
}

// A limit only counts when it is a positive decimal number.
qint64 positiveLimit(const Json::Value& auths, const char* name)
{
    QString text;
    if (!memberText(auths, name, &text))
        return 0;
    bool ok = false;
    // Reading through text lets 50 and "50" both count, while 50.5, "abc", 0 and -3 all give 0,
    // which the store step skips.
    const qint64 value = text.toLongLong(&ok, 10);
    return ok && value > 0 ? value : 0;
}

} // namespace

CFeatureControl::CFeatureControl(QObject* parent)
    : QObject(parent)
{
}

void CFeatureControl::setRequestStarter(RequestStarter starter)
{
    requestStarter() = std::move(starter);
}

void CFeatureControl::getFeatureList()
{
    const RequestStarter& starter = requestStarter();
    if (starter)
        starter(this);
}

bool CFeatureControl::isFeatureEnabled(int feature) const
{
    return CommonFun::isFeatureEnabled(feature);
}

QString CFeatureControl::getFeatureValue(int kind) const
{
    return CommonFun::getFeatureValue(kind);
}

void CFeatureControl::setFeatureMap(const QMap<QString, QString>& features)
{
    CommonFun::setFeatureSwitchMap(features);
}

void CFeatureControl::slot_getFeatureListDone(bool ok, QMap<QString, QString> features)
{
    // A failed or empty answer must not turn every switch off.
    if (!ok || features.isEmpty())
        return;
    // The map has to be stored before the signal, so that a slot querying a switch already sees
    // the new values.
    CommonFun::setFeatureSwitchMap(features);
    emit signal_GetFeatureFinished();
}

bool CFeatureControl::readFeatureListReply(const QByteArray& body, FeatureListReply* reply)
{
    if (!reply)
        return false;
    try {
        Json::CharReaderBuilder builder;
        builder["collectComments"] = false;
        // A second JSON value after the first, as in {"code":0}{}, fails the parse.
        builder["failIfExtra"] = true;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        Json::Value root;
        std::string errors;
        if (!reader->parse(body.constData(), body.constData() + body.size(), &root, &errors))
            return false;
        return readFeatureList(root, reply);
    } catch (const std::exception&) {
        return false;
    }
}

bool CFeatureControl::readFeatureList(const Json::Value& root, FeatureListReply* reply)
{
    if (!reply || !root.isObject())
        return false;
    FeatureListReply result;
    try {
        // Indexing a const Value yields a null value for an absent member, so the type tests below
        // cover missing members too.
        const Json::Value& object = root;

        // A missing code is no success, and a code sent as text never is.
        const Json::Value& code = object["code"];
        // The type test must come first: asLargestInt turns null into 0, and a missing code would
        // pass as success.
        if (!code.isIntegral() || code.asLargestInt() != 0)
            return false;

        const Json::Value& auths = object["auths"];
        if (!auths.isNull() && !auths.isObject())
            return false;
        const Json::Value& company = object["companySetting"];
        if (!company.isNull() && !company.isObject())
            return false;

        if (auths.isObject()) {
            // Only listed names are copied, so an unknown member of "auths" never reaches the map.
            for (const char* name : kSwitchNames) {
                QString text;
                if (memberText(auths, name, &text))
                    result.features.insert(QString::fromLatin1(name), text);
            }
            result.voicePersonSize = positiveLimit(auths, "VOICE_PERSON_SIZE");
            result.voiceMicSize = positiveLimit(auths, "VOICE_MIC_SIZE");
            result.videoPersonSize = positiveLimit(auths, "VIDEO_PERSON_SIZE");
            result.bigMeetingPersonSize = positiveLimit(auths, "Zq_VIDEO_MEETING_BIG_PERSON_SIZE");

            QString text;
            if (memberText(auths, "LIVE_TEST_SECOND", &text)) {
                bool ok = false;
                const int seconds = text.toInt(&ok, 10);
                // Zero seconds is a usable value here, unlike for the sizes, so a separate flag
                // records that one was given.
                if (ok && seconds >= 0) {
                    result.hasLiveTestSecond = true;
                    result.liveTestSecond = seconds;
                }
            }
        }

        if (company.isObject()) {
            const Json::Value& room = company["roomWatermarkStatus"];
            // Only the low byte is kept: 1 stays 1, and 257 also gives 1. Text leaves the default
            // 0.
            if (room.isIntegral())
                result.roomWatermarkStatus = static_cast<char>(room.asLargestInt() & 0xff);
            const Json::Value& single = company["singleSessionWatermark"];
            if (single.isBool())
                result.singleSessionWatermark = single.asBool();
            else if (single.isIntegral())
                result.singleSessionWatermark = single.asLargestInt() != 0;
        }
    } catch (const std::exception&) {
        return false;
    }
    *reply = result;
    return true;
}

void CFeatureControl::storeFeatureListReply(const FeatureListReply& reply)
{
    if (reply.voicePersonSize > 0)
        CommonFun::setVoicePersonSize(reply.voicePersonSize);
    if (reply.voiceMicSize > 0)
        CommonFun::setVoiceMicSize(reply.voiceMicSize);
    if (reply.videoPersonSize > 0)
        CommonFun::setVideoPersonSize(reply.videoPersonSize);
    if (reply.bigMeetingPersonSize > 0)
        CommonFun::setBigMeetingPersonSize(reply.bigMeetingPersonSize);
    if (reply.hasLiveTestSecond)
        CommonFun::setLiveTestSecond(reply.liveTestSecond);
    // These two have no "not given" state: a reply without "companySetting" stores 0 and false,
    // whereas limits of 0 above are skipped.
    CommonFun::setRoomWatermarkStatus(reply.roomWatermarkStatus);
    CommonFun::setSingleSessionWatermark(reply.singleSessionWatermark);
}
