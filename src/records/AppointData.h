#pragma once

#include <QString>
#include <QStringList>

// One live-broadcast appointment. The field names are the JSON keys under which the
// live-appointment requests read and send them; the spare fields are carried unread.
class AppointData
{
public:
    // The appointment as a chat message body: one compact JSON object, keys in byte
    // order, no blanks and no final line feed. A time that does not read back as
    // "yyyy-MM-dd hh:mm:ss.zzz" local time is left out, as an unset one is.
    QString toMessageJson() const;

    QString preId;
    int status = 0;
    QString subject;
    QString beginDate;          // "yyyy-MM-dd hh:mm:ss.zzz" local; empty when unset
    QString endDate;            // same; "-1" when unset
    QString roomId;
    QString roomNumber;
    int remindTime = 0;
    QString detail;
    QStringList guestList;
    QStringList delGuestList;
    QString creator;
    QString creatorName;
    bool locked = false;
    bool sendMsgEnable = true;
    bool videoRecord = true;
    bool rewardEnable = true;
    bool spareFlag1 = false;
    int guestCount = 0;
    QString mN;
    QString spareText;
    bool spareFlag2 = true;
    int tp = 2;                 // 2 selects the room keys of the message body
    int rt = 0;
    int md = 0;
    bool spareFlag3 = false;
};
