#pragma once

#include <QMap>
#include <QString>

// One face or login event for the service's log endpoint.
class FaceLogRecord
{
public:
    FaceLogRecord();
    FaceLogRecord(const QString& userId, int node, int errorCode, int timeCost, int submitType, const QString& result);

    // The text of a result code; "未知错误" for a code without one.
    QString errorMsg() const;
    static QString textOf(int code);

    QString userId;
    QString clientType;
    int errorCode = 0;
    int node = 0;
    int timeCost = 0;
    QString engineType;
    QString clientVersion;
    QString itpName;
    QString mac;
    int submitType = 0;
    QString result;
    QMap<int, QString> resultTexts;

private:
    void fillFixedValues();
};
