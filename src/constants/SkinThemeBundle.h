#pragma once

#include <QString>

// The compiled-in skin pictures and skin-pack documents under
// ":/MainWindow/Resources/NewThemes/". The bundle registers itself before main; since it
// sits in a static library, a program must reference this class (any call below) so the
// linker keeps the bundle in.
class SkinThemeBundle
{
public:
    // Registers the bundle when that has not happened yet; true when it is readable.
    static bool ensureRegistered();
    // ":/MainWindow/Resources/NewThemes/"
    static QString rootPath();
    // The skin-pack document of a UI language: "SkinTheme_<language>.json", or
    // "SkinTheme.json" for an empty language. The file need not exist.
    static QString documentPath(const QString& language);
    // ":/MainWindow/Resources/NewThemes/<folder>/<fileName>"
    static QString picturePath(const QString& folder, const QString& fileName);
};
