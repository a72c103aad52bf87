#pragma once

#include "http/CHttpRequest.h"
#include "records/ReminderData.h"

#include <QList>

// Fetches the entries of the reminder page. One object per call; it reports once through
// signal_getReminderListFinished (or signal_UserOverdue) and then releases itself.
class HttpReminder : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int TIMEOUT_MS = 20000;

    explicit HttpReminder(QObject* parent = nullptr);

    void getReminderList();

signals:
    void signal_getReminderListFinished(bool bSucced, QList<ReminderData>);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
};
