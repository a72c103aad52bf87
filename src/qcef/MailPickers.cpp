/*
 * Keeps two replaceable callbacks and turns their comma-separated answers into calls on a browser.
 * With no callback set, the answer is empty and the browser is left alone.
 */
#include "qcef/MailPickers.h"

#include "common/CommonFun.h"
#include "qcef/KvMailInnerBrowner.h"

#include <QStringList>

namespace {

// A function-local static is built on first use, so the hook exists however early it is asked for.
MailPickers::Schedule& scheduleHook()
{
    static MailPickers::Schedule hook;
    return hook;
}

MailPickers::ScheduleSelect& selectHook()
{
    static MailPickers::ScheduleSelect hook;
    return hook;
}

} // namespace

void MailPickers::install(Schedule schedule, ScheduleSelect select)
{
    scheduleHook() = std::move(schedule);
    selectHook() = std::move(select);
}

QString MailPickers::mailSchedule(int nMaxCount, bool flag)
{
    return scheduleHook() ? scheduleHook()(nMaxCount, flag) : QString();
}

QString MailPickers::mailScheduleSelect(int nMaxCount)
{
    return selectHook() ? selectHook()(nMaxCount) : QString();
}

void MailPickers::shareInto(KvMailInnerBrowner* browser, int nMaxCount, bool flag)
{
    // The question is asked even when browser is null; the answer is then dropped.
    const QString answer = mailSchedule(nMaxCount, flag);
    if (answer.isEmpty() || !browser)
        return;
    QStringList parts = answer.split(QLatin1Char(','));
    if (CommonFun::isRoomJid(parts.first())) {
        // With a room id first, "room,a,b" gives the group "room" and the users "a,b"; a room id
        // alone gives no users.
        const QString groupId = parts.takeFirst();
        browser->runGetShareMember(parts.join(QLatin1Char(',')), groupId);
    } else {
        browser->runGetShareMember(answer, QString());
    }
}

void MailPickers::selectInto(KvMailInnerBrowner* browser, int nMaxCount)
{
    const QString answer = mailScheduleSelect(nMaxCount);
    if (!answer.isEmpty() && browser)
        browser->runSelectUserResult(answer);
}
