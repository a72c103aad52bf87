#pragma once

#include "http/CHttpPlainRequest.h"

#include <QMetaType>
#include <QString>

struct QueryUserJoinApplyResult
{
    QString companyName;
    QString companyAdmin;
};
Q_DECLARE_METATYPE(QueryUserJoinApplyResult)

// The pending join application of a mobile number.
class HttpQueryUserJoinApply : public CHttpPlainRequest
{
    Q_OBJECT

public:
    explicit HttpQueryUserJoinApply(QObject* parent = nullptr);

    void queryUserJoinApply(QString mobile);

signals:
    // bSuccess: an answer was read; iCode the service code; result from the first
    // application listed.
    void signal_OnRequestFinish(bool bSuccess, int iCode, QueryUserJoinApplyResult result);

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;
};
