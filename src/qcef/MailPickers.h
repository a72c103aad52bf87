#pragma once

#include <QString>

#include <functional>

class KvMailInnerBrowner;

// How the mail windows ask the chat plugin to let the user pick people. The program
// installs the event-bus senders at start; with nothing installed every answer is empty.
class MailPickers
{
public:
    using Schedule = std::function<QString(int nMaxCount, bool flag)>;
    using ScheduleSelect = std::function<QString(int nMaxCount)>;

    static void install(Schedule schedule, ScheduleSelect select);
    static QString mailSchedule(int nMaxCount, bool flag);
    static QString mailScheduleSelect(int nMaxCount);

    // Asks with mailSchedule and hands a non-empty answer to the page: a leading room id
    // becomes the group id, the rest the user ids.
    static void shareInto(KvMailInnerBrowner* browser, int nMaxCount, bool flag);
    // Asks with mailScheduleSelect and hands a non-empty answer to the page.
    static void selectInto(KvMailInnerBrowner* browser, int nMaxCount);
};
