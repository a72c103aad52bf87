/*
 * Holds the campaign window through a QPointer, which turns null when the window deletes itself
 * after closing. openCampaign() creates, loads and titles a window if none is held, then shows it;
 * the calls that act on the window do nothing without one.
 */
#include "facelogin/ProgrammersDayWebPageManager.h"

#include "facelogin/ProgrammersDayWebPage.h"

ProgrammersDayWebPageManager* ProgrammersDayWebPageManager::instance()
{
    // Created on the first call and never deleted.
    static ProgrammersDayWebPageManager* manager = new ProgrammersDayWebPageManager;
    return manager;
}

ProgrammersDayWebPage* ProgrammersDayWebPageManager::webPage() const
{
    return m_pWebPage.data();
}

ProgrammersDayWebPage* ProgrammersDayWebPageManager::createWebPage()
{
    if (!m_pWebPage) {
        m_pWebPage = new ProgrammersDayWebPage(false, nullptr);
        connect(m_pWebPage.data(), &ProgrammersDayWebPage::signal_closeWebPage, this,
                &ProgrammersDayWebPageManager::slot_closeWebPage);
    }
    return m_pWebPage.data();
}

void ProgrammersDayWebPageManager::loadUrl(const QString& url)
{
    if (m_pWebPage)
        m_pWebPage->loadUrl(url);
}

void ProgrammersDayWebPageManager::setTitle(const QString& title)
{
    if (m_pWebPage)
        m_pWebPage->setTitle(title);
}

void ProgrammersDayWebPageManager::showWebPage()
{
    if (!m_pWebPage)
        return;
    m_pWebPage->activateWindow();
    m_pWebPage->showNormal();
    m_pWebPage->raise();
}

void ProgrammersDayWebPageManager::openCampaign(const QString& strTitle, const QString& strUrl)
{
    // An open window keeps its page and title; the arguments are used for a new one.
    if (!webPage()) {
        createWebPage();
        loadUrl(strUrl);
        setTitle(strTitle);
    }
    showWebPage();
}

void ProgrammersDayWebPageManager::slot_closeWebPage()
{
    ProgrammersDayWebPage* held = m_pWebPage.data();
    // Cleared before deletion, so a click in between creates a new window instead of raising the
    // closing one.
    m_pWebPage.clear();
    // The window that reports its own close is closing already.
    if (held && held != sender())
        held->close();
}
