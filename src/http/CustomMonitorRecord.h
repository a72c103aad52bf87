#pragma once

#include <QString>
#include <QStringList>

// One measurement of free key/value fields: file and picture transfers, the face
// comparison, the database check, and failed calls (made by the logger). Each field is
// "key:value:type", type "S" text (percent-encoded), "T" time text, "D" number.
class CustomMonitorRecord
{
public:
    // Starts the clock and adds "SN" (the monitor's user id) and "BeginTime".
    void start(const QString& kind, const QString& operation);
    void addField(const QString& key, const QString& value, const QString& type);
    void addNumberField(const QString& key, qint64 number, const QString& type);
    // Adds "EndTime" and "Length" (milliseconds since start), hands the record to the
    // monitor and empties the fields.
    void finish();
    void clear();
    qint64 beginMsecs() const;
    void resetBeginTime();
    // beginTime|kind|operation|fields joined with "#$#"
    QString toText() const;

    QString beginTime;
    QString kind;
    QString operation;
    QStringList fields;

private:
    qint64 m_beginMsecs = 0;
};
