/*
 * Collects the fields of one measurement between start() and finish() and hands them to the
 * monitor as one record. start() does not empty the field list, so a record that is begun and
 * dropped needs clear() before it is started again. finish() empties the fields but leaves
 * beginTime, kind and operation as they were.
 */
#include "http/CustomMonitorRecord.h"

#include "constants/ConstDefine.h"
#include "http/CMonitorLogProxy.h"
#include "http/CMonitorLogger.h"
#include "http/HttpMonitorRecord.h"

#include <QDateTime>
#include <QUrl>

namespace {

QString fieldEntry(const QString& key, const QString& value, const QString& type)
{
    return key + QLatin1Char(':') + value + QLatin1Char(':') + type;
}

} // namespace

void CustomMonitorRecord::start(const QString& kind, const QString& operation)
{
    const QDateTime now = QDateTime::currentDateTime();
    m_beginMsecs = now.toMSecsSinceEpoch();
    beginTime = HttpMonitorRecord::timeText(now);
    this->kind = kind;
    this->operation = operation;
    const CMonitorLogger* logger = CMonitorLogProxy::instance()->logger();
    addField(QStringLiteral("SN"), logger ? logger->sn() : QString(), QStringLiteral("S"));
    addField(QStringLiteral("BeginTime"), beginTime, QStringLiteral("T"));
}

void CustomMonitorRecord::addField(const QString& key, const QString& value, const QString& type)
{
    // Encoding the value keeps a colon in it from reading as a separator: "12:30" becomes
    // "12%3A30". Key and type go in unencoded.
    fields << fieldEntry(key, QString::fromLatin1(QUrl::toPercentEncoding(value)), type);
}

void CustomMonitorRecord::addNumberField(const QString& key, qint64 number, const QString& type)
{
    fields << fieldEntry(key, QString::number(number), type);
}

void CustomMonitorRecord::finish()
{
    const QDateTime now = QDateTime::currentDateTime();
    addField(QStringLiteral("EndTime"), HttpMonitorRecord::timeText(now), QStringLiteral("T"));
    addField(QStringLiteral("Length"), QString::number(now.toMSecsSinceEpoch() - m_beginMsecs),
             QStringLiteral("D"));
    CMonitorLogProxy::instance()->addCustomRecord(*this);
    // Emptied only after the hand-over, as the monitor is given this very object.
    fields.clear();
}

void CustomMonitorRecord::clear()
{
    fields.clear();
}

qint64 CustomMonitorRecord::beginMsecs() const
{
    return m_beginMsecs;
}

void CustomMonitorRecord::resetBeginTime()
{
    // Moves only the start that "Length" is counted from; the "BeginTime" already recorded stays.
    // Started at 1000, reset at 4000 and finished at 6000, the length is 2000.
    m_beginMsecs = QDateTime::currentMSecsSinceEpoch();
}

QString CustomMonitorRecord::toText() const
{
    return QStringList{beginTime, kind, operation, fields.join(SEPARATOR_ITEM)}.join(SEPARATOR_FIELD);
}
