#pragma once

#include <QString>

// One entry of the reminder page: a birthday, a hire anniversary or an event.
class ReminderData
{
public:
    QString id;
    QString type;               // "birthday", "hire" or "event"
    QString objectId;
    QString url;
    int hireYears = 0;
    QString currentTime;
    QString userName;
    QString content;
};
