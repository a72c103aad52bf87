/*
 * Asks for the reminder entries and turns the "result" array into a list sent with one finish
 * signal. A missing or nonzero code ends as a failure and an empty array as a quiet one;
 * reportFailure answers with false and an empty list.
 */
#include "http/HttpReminder.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"

HttpReminder::HttpReminder(QObject* parent)
    : CHttpRequest(QStringLiteral("reminder"), QStringLiteral("Reminderpage"), parent)
{
    // Set on construction, so it is in force before getReminderList posts.
    setTimeout(TIMEOUT_MS);
}

void HttpReminder::getReminderList()
{
    FormFields body;
    body.addQueryItem(QStringLiteral("clientType"), QStringLiteral("PC"));
    postForm(QUrl(CUrlConfig::getReminderUrl()), body);
}

CHttpRequest::Answer HttpReminder::readAnswer(const Json::Value& root)
{
    using ServiceJson::text;
    int code = 0;
    if (!integerCode(root, &code))
        return Answer::Failure;
    if (code != 0) {
        // Handed to the base class before returning, so the refusal's code is known when the
        // failure is handled.
        setResultCode(QString::number(code));
        return Answer::Failure;
    }
    const Json::Value& result = ServiceJson::array(root, "result");
    if (result.empty())
        return Answer::QuietFailure;
    AnswerCut cut("HttpReminder::getReminderList");
    QList<ReminderData> reminders;
    // The bound limits how many reminders one answer can add to the list.
    for (const Json::Value& element : cut.first(result, OutsideBounds::kReminders)) {
        ReminderData reminder;
        reminder.id = text(element, "id");
        reminder.type = text(element, "type");
        reminder.objectId = text(element, "objectId");
        reminder.url = text(element, "url");
        reminder.hireYears = ServiceJson::toInt(element, "hireYears");
        reminder.currentTime = text(element, "currentTime");
        reminder.userName = text(element, "userName");
        reminder.content = text(element, "content");
        reminders << reminder;
    }
    emit signal_getReminderListFinished(true, reminders);
    return Answer::Success;
}

void HttpReminder::reportFailure(int status)
{
    emit signal_getReminderListFinished(false, QList<ReminderData>());
    // With status 200 an answer did arrive, but was refused, unreadable or empty; only the other
    // statuses are logged here.
    if (status != 200)
        CLogManger::instance()->writeLog(3, QStringLiteral("HttpReminder.cpp"),
            QStringLiteral("HttpReminder::slot_getReminderListFinished ERROR,提醒页列表获取失败,statusCode=%1").arg(status));
}
