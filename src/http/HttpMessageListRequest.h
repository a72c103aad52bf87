#pragma once

#include "http/CHttpRequest.h"

#include <QString>

// What the followed and the @-me requests share: their pages, their read receipts (sent
// again while the service refuses them) and their reading of the service code, which these
// answers may leave out.
class HttpMessageListRequest : public CHttpRequest
{
    Q_OBJECT

public:
    // Sends of one receipt, the first included.
    static constexpr int RECEIPT_MAX_SENDS = 3;

protected:
    HttpMessageListRequest(const QString& activityName, QObject* parent);

    void postPage(const QString& url, qint64 nStartTime, int nPageSize);
    // The messages the page asked for.
    int pageSize() const { return m_nPageSize; }
    void postReceipt(const QString& url, const QString& strSessionIds);
    // The code of an answer when it is an integer, 0 when it is missing; on anything but 0
    // it becomes the result code of the call and the result is false.
    bool readServiceCode(const Json::Value& root, qint64* code = nullptr);
    // The answer to a receipt: accepted, refused (sent again until the last send) or unread.
    Answer receiptAnswer(bool bAccepted) const;

private:
    int m_nPageSize = 0;
};
