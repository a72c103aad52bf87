#pragma once

#include <QString>

// The flat image of one stored message row: one value per column, in table order,
// without picSubDir. The message store converts it from and to DBMessageSave.
class DBMessageRecord
{
public:
    QString id;
    QString jid;
    QString uniqueJid;
    QString sender;
    QString time;
    QString content;
    QString trueContent;
    QString messageFlag;
    QString titleColor;
    int messageType = 0;
    QString extension1;
    QString extension2;
    QString extension3;
    QString videoRotate;
    QString messageId;
    QString receiveTime;
    int readed = 0;
    QString senderJid;
    QString ztime;
    QString msgStatus;
    QString burnFlag;
    QString atList;
    QString sequenceId;
    bool isSecurity = false;
};
