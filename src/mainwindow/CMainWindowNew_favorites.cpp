/*
 * Connects the window to the votes, the favorites and the signal relay, and embeds the favorites
 * page. One adapter object implements both feature interfaces and passes their calls on to the
 * window. The adapter is registered in two places but owned by the window, so both registrations
 * have to be cleared or replaced whenever it is deleted.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainSignalSender.h"
#include "favorite/FavoriteMainWindowLink.h"
#include "favorite/FavoriteWidget.h"
#include "vote/IVoteMainWindow.h"

#include <QVBoxLayout>

// What the votes and the favorites reach of the window that lies above them.
class MainWindowFeatureLinks final : public IVoteMainWindow, public IFavoriteMainWindow
{
public:
    explicit MainWindowFeatureLinks(CMainWindowNew* window)
        : m_window(window)
    {
    }

    void showMainWindow() override { m_window->slot_showMainWindow(); }
    void showDynamicData(const QByteArray& payload, int type) override { m_window->showDynamicData(payload, type); }

    void showDynamicPage(const QString& userId) override { m_window->showDynamicPage(userId); }
    void showFavoriteDynamicPage(const QString& topicId) override { m_window->showFavoriteDynamicPage(topicId); }
    void minimizeFavoriteWindow() override { m_window->showMinimized(); }
    bool isFavoriteWindowMaximized() const override { return m_window->isMaxWindow(); }
    void maximizeOrRestoreFavoriteWindow() override { m_window->maxMainWindow(); }
    void closeFavoriteWindow() override { m_window->slot_closeAll(); }

private:
    // Not owned and not checked for null, so the adapter must not outlive its window.
    CMainWindowNew* const m_window;
};

// Can be called again: the unique connections do not double, and the adapter is made anew.
void CMainWindowNew::connectFeatureLinks()
{
    MainSignalSender* relay = MainSignalSender::getInstance();
    connect(relay, &MainSignalSender::signal_notifyDownloadAppIconResult, this,
            &CMainWindowNew::slot_notifyDownloadAppIconResult, Qt::UniqueConnection);
    connect(relay, &MainSignalSender::signal_showFestivalIcon, this, &CMainWindowNew::slot_showFestivalIcon,
            Qt::UniqueConnection);

    // On a repeated call both registrations may still point to the deleted adapter until the two
    // installs below replace them, so nothing may use the links in between.
    delete m_featureLinks;
    m_featureLinks = new MainWindowFeatureLinks(this);
    IVoteMainWindow::install(m_featureLinks);
    FavoriteMainWindowLink::install(m_featureLinks);
}

void CMainWindowNew::releaseFeatureLinks()
{
    // A later window may have installed its own links; those stay.
    if (IVoteMainWindow::installed() == m_featureLinks)
        IVoteMainWindow::install(nullptr);
    // Checked apart from the vote link, because a later window may have replaced one and not the
    // other.
    if (FavoriteMainWindowLink::installed() == m_featureLinks)
        FavoriteMainWindowLink::install(nullptr);
    delete m_featureLinks;
    m_featureLinks = nullptr;
}

// The first call embeds the shared favorites widget, sized after the current stack page, so the
// caller switches the stack beforehand.
void CMainWindowNew::showFavoritePage()
{
    FavoriteWidget* favorites = FavoriteWidget::instance();
    if (!m_favoritePageLoaded) {
        m_favoritePage = favorites;
        embedPage(favorites, verticalLayout_collect);
        connect(this, &CMainWindowNew::signal_notifyWindowsSize, favorites, &FavoriteWidget::slot_notifyWindowsSize,
                Qt::UniqueConnection);
        m_favoritePageLoaded = true;
    }
    // Refreshes on each showing, the first included.
    favorites->refreshView();
}
