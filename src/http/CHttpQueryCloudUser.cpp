/*
 * Fetches three cloud-disk ids with one GET and hands them over in a single signal. The base class
 * drives the call and comes back through readAnswer() or reportFailure(), which both emit that
 * signal.
 */
#include "http/CHttpQueryCloudUser.h"

#include "constants/CUrlConfig.h"
#include "http/CMonitorLogProxy.h"
#include "records/ServiceJson.h"

#include <cmath>

namespace {

// An id as the service sends it (a JSON number); "" for 0, a missing id or another kind.
QString nonZeroIdText(const Json::Value& data, const char* key)
{
    const double number = ServiceJson::toDouble(data, key);
    // Casting a double outside the qint64 range is undefined, so values near 2^63 (about 9.22e18)
    // are refused first. The cast drops fractions: 12.0 gives "12", 0.5 gives "".
    if (!std::isfinite(number) || std::fabs(number) >= 9.2e18)
        return QString();
    const qint64 id = static_cast<qint64>(number);
    return id == 0 ? QString() : QString::number(id);
}

} // namespace

CHttpQueryCloudUser::CHttpQueryCloudUser(QObject* parent)
    : CHttpRequest(QStringLiteral("pan"), QStringLiteral("Internalclouddisk"), parent)
{
    setTimeout(WAIT_MS);
}

void CHttpQueryCloudUser::queryCloudUser()
{
    const QString url = CUrlConfig::getPanUserUrl();
    if (url.isEmpty()) {
        // No send was started, so the base will neither report nor release the object; both happen
        // here, queued so that the caller gets the signal after this method has returned.
        QMetaObject::invokeMethod(this, [this] {
            reportFailure(0);
            deleteLater();
        }, Qt::QueuedConnection);
        return;
    }
    getUrl(QUrl(url));
}

CHttpRequest::Answer CHttpQueryCloudUser::readAnswer(const Json::Value& root)
{
    qint64 code = 0;
    if (ServiceJson::serviceCode(root, &code) && code != 0) {
        // Recorded, but the ids of "data" still count.
        setResultCode(QString::number(code));
        m_httpRecord.errorInfo = recordedAnswer();
        m_errorRecord.errorCode = QStringLiteral("pellow-pan-20001");
        m_errorRecord.errorDetail = recordedAnswer();
        CMonitorLogProxy::instance()->addBusinessError(m_errorRecord);
        m_errorRecord.clear();
    }
    const Json::Value& data = ServiceJson::object(root, "data");
    CloudUserInfo info;
    info.rootId = nonZeroIdText(data, "rootId");
    info.imFolderId = nonZeroIdText(data, "imFolderId");
    info.userId = nonZeroIdText(data, "userId");
    emit signal_queryCloudUserFinished(info);
    // Success even for a non-zero code: Failure would make the base call reportFailure() and emit
    // the signal a second time.
    return Answer::Success;
}

void CHttpQueryCloudUser::reportFailure(int)
{
    emit signal_queryCloudUserFinished(CloudUserInfo());
}
