#pragma once

#include <QString>

// What the favorites views need of the main window, which lies above them; the main window
// installs itself at start. Uninstalled, calls are logged and dropped.
class IFavoriteMainWindow
{
public:
    virtual ~IFavoriteMainWindow() = default;
    virtual void showDynamicPage(const QString& userId) = 0;
    virtual void showFavoriteDynamicPage(const QString& topicId) = 0;
    virtual void minimizeFavoriteWindow() = 0;
    virtual bool isFavoriteWindowMaximized() const = 0;
    virtual void maximizeOrRestoreFavoriteWindow() = 0;
    virtual void closeFavoriteWindow() = 0;
};

namespace FavoriteMainWindowLink {

void install(IFavoriteMainWindow* mainWindow);
IFavoriteMainWindow* installed();

void showDynamicPage(const QString& userId);
void showFavoriteDynamicPage(const QString& topicId);

} // namespace FavoriteMainWindowLink
