#pragma once

#include "http/CHttpRequest.h"
#include "records/CloudUserInfo.h"

// Asks the service for the signed-in user's cloud-disk identity (root folder, IM folder,
// cloud user id). The answer arrives with signal_queryCloudUserFinished, all texts empty
// when the query failed; the caller never waits inside an event handler for it.
class CHttpQueryCloudUser : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int WAIT_MS = 1000;

    explicit CHttpQueryCloudUser(QObject* parent = nullptr);

    // Once per object.
    void queryCloudUser();

signals:
    void signal_queryCloudUserFinished(const CloudUserInfo& info);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
};
