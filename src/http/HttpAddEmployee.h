#pragma once

#include "http/CHttpPlainRequest.h"

// Adds a member, by mobile number and name, to the current company.
class HttpAddEmployee : public CHttpPlainRequest
{
    Q_OBJECT

public:
    // iCode of a call that ended before a service code was read; distinct from every
    // service code (2 is "only administrators may add members").
    static constexpr int CALL_FAILED = -1;

    explicit HttpAddEmployee(QObject* parent = nullptr);

    void addEmployee(const QString& mobile, const QString& employeeName);

signals:
    // The service code: 0 added, 1 invalid parameters, 2 administrators only, 3 already
    // registered, 4 company full; or CALL_FAILED.
    void signal_OnRequestFinish(int iCode);

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;
};
