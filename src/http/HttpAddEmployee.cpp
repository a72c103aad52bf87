/*
 * Posts the two fields as a form and passes the service code on as it came, so a refusal arrives
 * through the same signal as a success.
 */
#include "http/HttpAddEmployee.h"

#include "constants/CUrlConfig.h"

HttpAddEmployee::HttpAddEmployee(QObject* parent)
    : CHttpPlainRequest(0, parent)
{
}

void HttpAddEmployee::addEmployee(const QString& mobile, const QString& employeeName)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("mobile"), mobile);
    items.addQueryItem(QStringLiteral("employeeName"), employeeName);
    postForm(CUrlConfig::addEmployeeUrl(), items);
}

bool HttpAddEmployee::readAnswer(const Json::Value& root)
{
    int code = 0;
    // Without a readable code nothing is emitted here; false tells the base class so.
    if (!readCode(root, &code))
        return false;
    emit signal_OnRequestFinish(code);
    return true;
}

void HttpAddEmployee::reportFailure(int)
{
    emit signal_OnRequestFinish(CALL_FAILED);
}
