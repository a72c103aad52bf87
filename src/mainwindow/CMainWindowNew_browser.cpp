// Links resolved for the window, and the cookies handed to it.
#include "mainwindow/CMainWindowNew.h"

#include "common/CLogManger.h"
#include "platform/system/SystemProbe.h"

#include <QUrl>

namespace {

// Only web addresses leave the program for the desktop browser or a browser window.
bool isWebLink(const QString& link)
{
    const QString scheme = QUrl(link).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

void CMainWindowNew::slot_openInnerBrowser()
{
    // The in-program browser window joins with the browser views.
    IMLOG_WARN << "CMainWindowNew::slot_openInnerBrowser(): no browser window yet" << "\n";
}

void CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish(bool ok, QString link)
{
    // The mail container joins with the browser views.
    IMLOG_WARN << "CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish(): no mail container yet, ok=" << int(ok)
               << " type=" << (sender() ? sender()->property("type").toInt() : -1) << " link length " << link.size() << "\n";
}

void CMainWindowNew::slot_GetThirdPartyRealLinkFinish(bool bSuccess, QString link)
{
    IMLOG_DEBUG << "entry fun CMainWindowNew::slot_GetThirdPartyRealLinkFinish(),bSuccess=" << int(bSuccess) << "\n";
    if (bSuccess && !link.isEmpty()) {
        if (isWebLink(link))
            SystemProbe::openLink(QUrl(link));
        else
            IMLOG_WARN << "CMainWindowNew: a resolved link that is not a web address is not opened" << "\n";
    }
    IMLOG_DEBUG << "exit fun CMainWindowNew::slot_GetThirdPartyRealLinkFinish()." << "\n";
}

void CMainWindowNew::slot_cookieAdded(QNetworkCookie cookie)
{
    m_cookieList.append(cookie);
}
