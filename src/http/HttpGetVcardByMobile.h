#pragma once

#include "http/CHttpPlainRequest.h"
#include "records/MultipleVcardData.h"

#include <QList>
#include <QMetaType>
#include <QString>

Q_DECLARE_METATYPE(MULTIPLEVCARD)

// The accounts that share the signed-in mobile number, one entry per company.
class HttpGetVcardByMobile : public CHttpPlainRequest
{
    Q_OBJECT

public:
    explicit HttpGetVcardByMobile(QObject* parent = nullptr);

    // Always 0.
    int getVcardByMobile(const QString& mobile);

    // What the receiver of signal_OnRequestFinish does with a result: a list that was
    // read replaces the context's company entries; a failed call leaves them alone.
    static void storeResult(bool bSuccess, const QList<MULTIPLEVCARD>& resultList);

signals:
    // bSuccess: an answer was read; iCode its service code. A failed call gives false,
    // 0 and an empty list. mobile is the number asked for.
    void signal_OnRequestFinish(bool bSuccess, int iCode, QList<MULTIPLEVCARD> resultList, const QString& mobile);

public slots:
    void slot_OnRequestTimeOut();

protected:
    bool readAnswer(const Json::Value& root) override;
    void reportFailure(int networkError) override;

private:
    QString m_strMobile;
};
