/*
 * Builds the chat message body of an appointment: texts and numbers go into one JSON object, while
 * local times are turned into millisecond texts and left out when unset or unreadable.
 */
#include "records/AppointData.h"

#include <QDateTime>

#include <json/json.h>

#include "records/MessageBodyJson.h"

namespace {

// Milliseconds since 1970 as decimal text; empty for an unset or unreadable time.
QString msText(const QString &localTime)
{
    if (localTime.isEmpty() || localTime == QLatin1String("-1"))
        return QString();
    const QDateTime time = QDateTime::fromString(localTime, QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    if (!time.isValid())
        return QString();
    // The text is read as local time, so the same date gives another number in another time zone.
    return QString::number(time.toMSecsSinceEpoch());
}

} // namespace

QString AppointData::toMessageJson() const
{
    Json::Value root(Json::objectValue);
    root["ctr"] = BodyJson::fromQString(creator);
    root["ctrN"] = BodyJson::fromQString(creatorName);
    const QString end = msText(endDate);
    if (!end.isEmpty())
        root["et"] = BodyJson::fromQString(end);
    // tp decides only the key names and the source of the name; the id comes from roomId either
    // way.
    if (tp == 2) {
        root["rId"] = BodyJson::fromQString(roomId);
        root["rN"] = BodyJson::fromQString(roomNumber);
    } else {
        root["mId"] = BodyJson::fromQString(roomId);
        root["mN"] = BodyJson::fromQString(mN);
    }
    root["md"] = md;
    root["r"] = "";
    root["rt"] = rt;
    root["s"] = BodyJson::fromQString(subject);
    const QString begin = msText(beginDate);
    if (!begin.isEmpty())
        root["st"] = BodyJson::fromQString(begin);
    root["tp"] = tp;
    return BodyJson::write(root);
}
