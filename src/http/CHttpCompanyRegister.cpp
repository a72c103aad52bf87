/*
 * Posts the company registration form and passes the service's code on in
 * signal_RegisterCompanyFinish. companyRegister prepares the error record before posting.
 * reportResult, run when the call has ended, adds the code and the answer and sends the record
 * only for the classified codes.
 */
#include "http/CHttpCompanyRegister.h"

#include "constants/CUrlConfig.h"
#include "http/CMonitorLogProxy.h"

CHttpCompanyRegister::CHttpCompanyRegister(QObject* parent)
    : CHttpErrCodeRequest(CUrlConfig::companyRegisterUrl(), parent)
{
}

void CHttpCompanyRegister::companyRegister(QString companyName, QString companyCode, QString encryptPassword,
                                           QString scale, QString location, QString industry)
{
    FormFields items;
    items.addQueryItem(QStringLiteral("companyName"), companyName);
    items.addQueryItem(QStringLiteral("companyCode"), companyCode);
    items.addQueryItem(QStringLiteral("encryptPassword"), encryptPassword);
    if (!scale.isEmpty())
        items.addQueryItem(QStringLiteral("scale"), scale);
    if (!location.isEmpty())
        items.addQueryItem(QStringLiteral("location"), location);
    if (!industry.isEmpty())
        items.addQueryItem(QStringLiteral("industry"), industry);

    // Filled before posting, so logTime is the time of the request and not of the failure.
    m_errorRecord.logTime = HttpMonitorRecord::currentTimeText();
    m_errorRecord.module = QStringLiteral("cRegister");
    m_errorRecord.activityName = QStringLiteral("CRegister interface");
    m_errorRecord.errorInterface = m_strUrl;
    postForm(items);
}

void CHttpCompanyRegister::reportResult(bool bSuccess, const QString& errCode, const Json::Value&)
{
    // "-1" to "-4" are the failures the monitor classifies.
    static const QStringList classified = {QStringLiteral("-1"), QStringLiteral("-2"), QStringLiteral("-3"),
                                           QStringLiteral("-4")};
    const int index = classified.indexOf(errCode);
    // An empty errCode, given when no answer was read, is not in the list and makes no business
    // record.
    if (index >= 0) {
        // An errCode of "-3" has index 2 and becomes "pellow-cRegister-20003".
        m_errorRecord.errorCode = QStringLiteral("pellow-cRegister-2000%1").arg(index + 1);
        m_errorRecord.errorDetail = recordedAnswer();
        CMonitorLogProxy::instance()->addBusinessError(m_errorRecord);
        m_errorRecord.clear();
    }
    // Emitted last, because the receiver may delete this object in its handler.
    emit signal_RegisterCompanyFinish(bSuccess, errCode);
}
