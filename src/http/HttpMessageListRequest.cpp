/*
 * Builds the form posts for message pages and receipts and turns their answers into a verdict. A
 * page post stores its size, so pageSize() matches the newest page request. Receipts use the count
 * in attempt() to choose between repeating and giving up.
 */
#include "http/HttpMessageListRequest.h"

#include "records/ServiceJson.h"

HttpMessageListRequest::HttpMessageListRequest(const QString& activityName, QObject* parent)
    : CHttpRequest(QStringLiteral("message"), activityName, parent)
{
}

void HttpMessageListRequest::postPage(const QString& url, qint64 nStartTime, int nPageSize)
{
    m_nPageSize = nPageSize;
    FormFields body;
    body.addQueryItem(QStringLiteral("startTime"), QString::number(nStartTime));
    body.addQueryItem(QStringLiteral("pageSize"), QString::number(nPageSize));
    postForm(QUrl(url), body);
}

void HttpMessageListRequest::postReceipt(const QString& url, const QString& strSessionIds)
{
    FormFields body;
    body.addQueryItem(QStringLiteral("sessionId"), strSessionIds);
    body.addQueryItem(QStringLiteral("source"), QStringLiteral("pc"));
    postForm(QUrl(url), body);
}

bool HttpMessageListRequest::readServiceCode(const Json::Value& root, qint64* code)
{
    qint64 value = -1;
    const bool read = ServiceJson::serviceCode(root, &value);
    if (code)
        *code = read ? value : -1;
    if (read && value == 0)
        return true;
    // Reached for an unreadable code as well as a nonzero one.
    setResultCode(ServiceJson::text(root, "code"));
    return false;
}

CHttpRequest::Answer HttpMessageListRequest::receiptAnswer(bool bAccepted) const
{
    if (bAccepted)
        return Answer::Success;
    // With the limit of 3, attempt() values 1 and 2 give Repeat and 3 gives Failure.
    return attempt() < RECEIPT_MAX_SENDS ? Answer::Repeat : Answer::Failure;
}
