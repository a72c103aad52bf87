/*
 * Keeps one pointer to the main window and passes page requests on to it, so that the views need
 * only the interface.
 */
#include "favorite/FavoriteMainWindowLink.h"

#include "common/CLogManger.h"

namespace FavoriteMainWindowLink {

namespace {

// Returns a reference, so install can assign through it.
IFavoriteMainWindow*& current()
{
    static IFavoriteMainWindow* mainWindow = nullptr;
    return mainWindow;
}

} // namespace

// Ownership stays with the caller; installing null makes later page requests be dropped again.
void install(IFavoriteMainWindow* mainWindow)
{
    current() = mainWindow;
}

IFavoriteMainWindow* installed()
{
    return current();
}

void showDynamicPage(const QString& userId)
{
    if (IFavoriteMainWindow* mainWindow = current())
        mainWindow->showDynamicPage(userId);
    else
        IMLOG_WARN << "FavoriteMainWindowLink::showDynamicPage(),no main window,uid=" << userId << "\n";
}

void showFavoriteDynamicPage(const QString& topicId)
{
    if (IFavoriteMainWindow* mainWindow = current())
        mainWindow->showFavoriteDynamicPage(topicId);
    else
        IMLOG_WARN << "FavoriteMainWindowLink::showFavoriteDynamicPage(),no main window,topicId=" << topicId << "\n";
}

} // namespace FavoriteMainWindowLink
