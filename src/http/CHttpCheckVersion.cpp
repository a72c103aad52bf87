/*
 * Sends the running client's version to the service and turns the JSON reply into
 * signal_CheckVersionResult. checkVersion builds the query; the reply comes back through
 * readAnswer, whose return value tells the base request how the call ended, while reportFailure
 * emits the same signal with empty values. Installer addresses are filtered one by one before one
 * is chosen, and gray release data is put into CGlobalData before the success signal goes out.
 */
#include "http/CHttpCheckVersion.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "constants/ServiceHosts.h"
#include "records/ServiceJson.h"

#include <QUrl>

namespace {

// The first address that is set: the class download, the district one, the plain one.
QString chooseDownloadUrl(const QString& classdownUrl, const QString& districtUrl, const QString& url)
{
    if (!classdownUrl.isEmpty())
        return classdownUrl;
    if (!districtUrl.isEmpty())
        return districtUrl;
    return url;
}

// Filtering comes before the choice: a refused classdownUrl reads as empty here, so
// chooseDownloadUrl goes on to districtUrl instead of losing the download.
QString installerUrl(const Json::Value& object, const char* key)
{
    return CHttpCheckVersion::acceptedInstallerUrl(ServiceJson::text(object, key));
}

} // namespace

CHttpCheckVersion::CHttpCheckVersion(QObject* parent)
    : CHttpRequest(QStringLiteral("version"), QStringLiteral("Clientversioninterface"), parent)
{
}

void CHttpCheckVersion::checkVersion()
{
    FormFields query;
    query.addQueryItem(QStringLiteral("platformId"), QStringLiteral("PC"));
    query.addQueryItem(QStringLiteral("usId"), QStringLiteral("korvel"));
    query.addQueryItem(QStringLiteral("versionNo"), CommonFun::getVersion());
    query.addQueryItem(QStringLiteral("ip"), CommonFun::getLocalIpAddress());
    query.addQueryItem(QStringLiteral("isAuto"), QStringLiteral("true"));
    getUrl(withQuery(CUrlConfig::checkUrl(), query));
}

QString CHttpCheckVersion::acceptedInstallerUrl(const QString& url)
{
    if (url.isEmpty())
        return QString();
    // Strict parsing makes a malformed address invalid instead of repairing it; the text returned
    // is the one that came in.
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() && CServiceHosts::isServiceHost(parsed) ? url : QString();
}

CHttpRequest::Answer CHttpCheckVersion::readAnswer(const Json::Value& root)
{
    using namespace OutsideBounds;
    AnswerCut cut("CHttpCheckVersion::checkVersion");
    const QString code = ServiceJson::text(root, "code");
    const Json::Value& grayRelease = ServiceJson::object(root, "grayRelease");
    if (code == QLatin1String("0")) {
        // Stored first, so a directly connected slot already finds the gray release in
        // CGlobalData.
        if (!grayRelease.isNull())
            storeGrayRelease(grayRelease, cut);
        const QString url = installerUrl(root, "url");
        emit signal_CheckVersionResult(
            true, cut.text(root, "versionNo", kServiceNameChars),
            ServiceJson::text(root, "isupdate") == QLatin1String("Y"),
            cut.text(root, "changeLog", kVersionChangeLogChars),
            chooseDownloadUrl(installerUrl(root, "classdownUrl"), installerUrl(root, "districtUrl"), url),
            cut.text(root, "imName", kServiceNameChars), url, ServiceJson::toInt64(root, "postponeTime"),
            ServiceJson::toInt64(root, "type"));
        return Answer::Success;
    }
    // This code can still bring a gray release, but no result signal is emitted here.
    if (code == QLatin1String("1000")) {
        if (!grayRelease.isNull())
            storeGrayRelease(grayRelease, cut);
        return Answer::QuietFailure;
    }
    setResultCode(code);
    return Answer::Failure;
}

void CHttpCheckVersion::reportFailure(int)
{
    emit signal_CheckVersionResult(false, QString(), false, QString(), QString(), QString(), QString(), 0, -1);
}

void CHttpCheckVersion::storeGrayRelease(const Json::Value& grayRelease, AnswerCut& cut)
{
    using namespace OutsideBounds;
    const QString url = installerUrl(grayRelease, "url");
    CGlobalData* context = CGlobalData::instance();
    // Without an accepted main url nothing is stored, even when classdownUrl or districtUrl is
    // good, and the values already in the context stay.
    if (url.isEmpty() || !context)
        return;
    context->setUpgradeVersionNo(cut.text(grayRelease, "versionNo", kServiceNameChars));
    context->setUpgradeImName(cut.text(grayRelease, "imName", kServiceNameChars));
    // url is not empty at this point, so the chosen address cannot be empty either.
    context->setUpgradeDownloadUrl(chooseDownloadUrl(installerUrl(grayRelease, "classdownUrl"),
                                                     installerUrl(grayRelease, "districtUrl"), url));
    context->setUpgradeUrl(url);
    context->setUpgradeChangeLog(cut.text(grayRelease, "changeLog", kVersionChangeLogChars));
}
