/*
 * Refuses a redirect whose address contains either of two key names, matched case-sensitively.
 */
#include "http/HttpFileDownload.h"

HttpFileDownload::HttpFileDownload() : CHttpSession(nullptr)
{
}

bool HttpFileDownload::allowRedirect(const QString& strUrl)
{
    return !strUrl.contains(QLatin1String("salAccessKeyId"))
           && !strUrl.contains(QLatin1String("QMOSSAccessKeyId"));
}
