#include "constants/SkinThemeBundle.h"

#include <QFile>

// Outside any namespace: the macro declares the generated functions at file scope.
static void initSkinThemes()
{
    Q_INIT_RESOURCE(skinthemes);
}

namespace {

// Referencing the generated registration pulls the bundle's object out of the static
// library; its own static initialiser registers it before main and unregisters it at exit.
struct BundleAnchor
{
    BundleAnchor() { initSkinThemes(); }
};
const BundleAnchor s_anchor;

} // namespace

bool SkinThemeBundle::ensureRegistered()
{
    // Registering again is harmless: the resource system ignores a known bundle.
    if (!QFile::exists(documentPath(QString())))
        initSkinThemes();
    return QFile::exists(documentPath(QString()));
}

QString SkinThemeBundle::rootPath()
{
    return QStringLiteral(":/MainWindow/Resources/NewThemes/");
}

QString SkinThemeBundle::documentPath(const QString& language)
{
    if (language.isEmpty())
        return rootPath() + QStringLiteral("SkinTheme.json");
    return rootPath() + QStringLiteral("SkinTheme_") + language + QStringLiteral(".json");
}

QString SkinThemeBundle::picturePath(const QString& folder, const QString& fileName)
{
    return rootPath() + folder + QLatin1Char('/') + fileName;
}
