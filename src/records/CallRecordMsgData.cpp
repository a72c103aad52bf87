/*
 * Converts a call record between its JSON message body and plain fields. Whether tp is 2 decides
 * if the party is stored under the room keys or the member keys, so tp is settled before any party
 * field is touched. Times are milliseconds as text in the JSON and local date texts in the fields.
 */
#include "records/CallRecordMsgData.h"

#include <QDateTime>

#include "records/MessageBodyJson.h"

using BodyJson::fromQString;
using BodyJson::toQString;

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString kNoEndTime = QStringLiteral("-1");

// An integer given either as a JSON integer or as decimal text; other kinds keep value.
void readIntOrText(const Json::Value &value, int &out)
{
    // A text that is no number still overwrites the value, with 0, because toInt returns that on
    // failure.
    if (value.isInt())
        out = value.asInt();
    else if (value.isString())
        out = toQString(value).toInt();
}

// Local time of a milliseconds text; empty when it is not a positive time.
QString timeFromMsecsText(const Json::Value &value)
{
    // Text that is not a number converts to 0 and so ends as an empty time.
    const qint64 msecs = toQString(value).toLongLong();
    if (msecs <= 0)
        return QString();
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(msecs);
    return time.isValid() ? time.toString(kTimeFormat) : QString();
}

void writeTime(Json::Value &root, const char *key, const QString &text)
{
    // A text that does not match the format leaves the key out instead of writing a wrong time.
    const QDateTime time = QDateTime::fromString(text, kTimeFormat);
    if (time.isValid())
        root[key] = QString::number(time.toMSecsSinceEpoch()).toStdString();
}

} // namespace

bool CallRecordMsgData::parseJson(const QString &text)
{
    return BodyJson::read(*this, text,
                          {"mId", "rId", "mN", "rN", "s", "r", "tp", "md", "rt", "ctr", "ctrN",
                           "st", "et", "mst", "rst", "cd"},
                          [](const Json::Value &root, CallRecordMsgData &r) {
        // Reset so that values of an earlier reading do not survive; a body without "tp" counts as
        // a room call.
        r.tp = 2;
        r.md = 0;
        r.rt = 0;
        readIntOrText(root["tp"], r.tp);
        readIntOrText(root["rt"], r.rt);
        readIntOrText(root["md"], r.md);
        const bool room = r.tp == 2;
        r.partyId = toQString(root[room ? "rId" : "mId"]);
        r.partyName = toQString(root[room ? "rN" : "mN"]);
        const Json::Value &state = root[room ? "rst" : "mst"];
        // An absent state keeps the earlier partyState. A missing start likewise keeps startTime,
        // whereas a missing end is stored as "-1".
        if (!state.isNull())
            r.partyState = state.asInt();
        r.s = toQString(root["s"]);
        r.r = toQString(root["r"]);
        r.creatorId = toQString(root["ctr"]);
        r.creatorName = toQString(root["ctrN"]);
        const QString start = timeFromMsecsText(root["st"]);
        if (!start.isEmpty())
            r.startTime = start;
        const QString end = timeFromMsecsText(root["et"]);
        r.endTime = end.isEmpty() ? kNoEndTime : end;
        r.cd = static_cast<int>(root["cd"].asInt64());
    });
}

QString CallRecordMsgData::toJson() const
{
    Json::Value root;
    const bool room = tp == 2;
    root[room ? "rId" : "mId"] = fromQString(partyId);
    root[room ? "rN" : "mN"] = fromQString(partyName);
    // The three numbers are written as decimal text, one of the two forms readIntOrText accepts.
    root["tp"] = QString::number(tp).toStdString();
    root["rt"] = QString::number(rt).toStdString();
    root["md"] = QString::number(md).toStdString();
    root["s"] = fromQString(s);
    root["r"] = fromQString(r);
    root["ctr"] = fromQString(creatorId);
    root["ctrN"] = fromQString(creatorName);
    if (!startTime.isEmpty())
        writeTime(root, "st", startTime);
    if (!endTime.isEmpty() && endTime != kNoEndTime)
        writeTime(root, "et", endTime);
    return BodyJson::write(root);
}
