// The in-program browser and mail container windows, links resolved for the window, and the
// cookies handed to it.
#include "mainwindow/CMainWindowNew.h"

#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "ctrls/TipLabel.h"
#include "qcef/CKorvelMailContainer.h"
#include "qcef/InnerBrowserWithNoBtn.h"
#include "platform/system/SystemProbe.h"

#include <QUrl>

namespace {

// Only web addresses leave the program for the desktop browser or a browser window.
bool isWebLink(const QString& link)
{
    // Text without a scheme gives an empty one here and is refused, as are file links; the case of
    // the scheme does not matter.
    const QString scheme = QUrl(link).scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

InnerBrowserWithNoBtn* CMainWindowNew::innerBrowser() const
{
    return m_innerBrowser;
}

void CMainWindowNew::openInnerBrowserPage(int height, int width, const QString& url)
{
    if (!isWebLink(url)) {
        IMLOG_WARN << "CMainWindowNew::openInnerBrowserPage(): an address that is not http or https is not loaded" << "\n";
        return;
    }
    // One browser window is shared with slot_openInnerBrowser(): whichever runs first creates and
    // connects it, and a later call here loads the new page into it.
    if (!m_innerBrowser) {
        m_innerBrowser = new InnerBrowserWithNoBtn(false, nullptr);
        connect(m_innerBrowser, &InnerBrowserWithNoBtn::signal_close, this, &CMainWindowNew::slot_closeInnerBrowser);
    }
    m_innerBrowser->loadPage(height, width, url);
    m_innerBrowser->activateWindow();
    m_innerBrowser->showNormal();
    m_innerBrowser->raise();
}

void CMainWindowNew::slot_openInnerBrowser()
{
    if (m_activityTip) {
        delete m_activityTip;
        // Cleared at once, so that a second call does not delete the tip again.
        m_activityTip = nullptr;
        CUserConfig::setActivityWidgetOpen(true);
    }
    // A window that is already there is only brought to the front; it keeps its page and the wish
    // page is not loaded.
    if (m_innerBrowser) {
        m_innerBrowser->activateWindow();
        m_innerBrowser->showNormal();
        m_innerBrowser->raise();
        return;
    }
    m_innerBrowser = new InnerBrowserWithNoBtn(false, nullptr);
    connect(m_innerBrowser, &InnerBrowserWithNoBtn::signal_close, this, &CMainWindowNew::slot_closeInnerBrowser);
    m_innerBrowser->loadWishPage();
    m_innerBrowser->activateWindow();
    m_innerBrowser->show();
    m_innerBrowser->raise();
}

void CMainWindowNew::slot_closeInnerBrowser()
{
    // After this the next open call builds and connects a new window instead of using the closed
    // one.
    m_innerBrowser = nullptr;
}

void CMainWindowNew::slot_GetMailThirdPartyRealLinkFinish(bool ok, QString link)
{
    // The kind travels as the "type" property of the object that sent the signal. A direct call
    // has no sender and counts as kind 0, as does a sender without that property.
    const int kind = sender() ? sender()->property("type").toInt() : 0;
    if (!ok) {
        IMLOG_WARN << "CMainWindowNew: the link request of container kind " << kind << " failed; nothing opens" << "\n";
        return;
    }
    showKorvelMailContainer(kind, link);
}

void CMainWindowNew::showKorvelMailContainer(int kind, const QString& url)
{
    // Checked before the bookkeeping below, so a refused address changes neither the windows nor
    // their order.
    if (!isWebLink(url)) {
        IMLOG_WARN << "CMainWindowNew::showKorvelMailContainer(): kind " << kind << " refuses an address that is not http or https" << "\n";
        return;
    }
    // m_mailOrder runs from the kind used longest ago to the latest. Removing the kind before it
    // is appended again keeps it from standing there twice.
    m_mailOrder.removeAll(kind);
    if (m_mailContainers.contains(kind)) {
        if (CKorvelMailContainer* window = m_mailContainers.value(kind)) {
            m_mailOrder.append(kind);
            window->openUrl(url, kind);
            return;
        }
        // An entry whose window is null must go, or it would count towards the limit.
        m_mailContainers.remove(kind);
    }
    // Each window has a render process of its own: past the bound, the window used
    // longest ago shows the new kind.
    CKorvelMailContainer* window = nullptr;
    // With a limit of 2 and kinds 1 and 2 open in that order, kind 3 takes over the window of kind
    // 1, leaving the order 2, 3. A null entry taken on the way is dropped and the loop goes on to
    // the next oldest.
    while (!window && m_mailContainers.size() >= kMailWindowLimit && !m_mailOrder.isEmpty())
        window = m_mailContainers.take(m_mailOrder.takeFirst());
    if (!window) {
        window = new CKorvelMailContainer(kind, nullptr);
        // Connected only on creation: a window taken over from another kind still has its
        // connection, and a second one would run the slot twice per close.
        connect(window, &CKorvelMailContainer::signal_close, this, &CMainWindowNew::slot_closeKorvelMailContainer);
    }
    window->openUrl(url, kind);
    m_mailContainers.insert(kind, window);
    m_mailOrder.append(kind);
}

CKorvelMailContainer* CMainWindowNew::mailContainer(int kind) const
{
    // Gives null for a kind that has no window.
    return m_mailContainers.value(kind);
}

void CMainWindowNew::slot_closeKorvelMailContainer(int kind)
{
    CKorvelMailContainer* window = m_mailContainers.value(kind);
    if (!window)
        return;
    // The entry goes before close() is called, so a further signal_close for this kind during the
    // close finds nothing and returns at the check above.
    m_mailContainers.remove(kind);
    m_mailOrder.removeAll(kind);
    // The window's own signal may have led here, so it is deleted later from the event loop and
    // not while it is still emitting.
    window->close();
    // Nothing else holds a closed container.
    window->deleteLater();
}

void CMainWindowNew::slot_GetThirdPartyRealLinkFinish(bool bSuccess, QString link)
{
    IMLOG_DEBUG << "entry fun CMainWindowNew::slot_GetThirdPartyRealLinkFinish(),bSuccess=" << int(bSuccess) << "\n";
    // A success with an empty link opens nothing and logs no warning.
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
    // Cookies are kept in order of arrival without a check for duplicates, so one reported twice
    // is listed twice.
    m_cookieList.append(cookie);
}
