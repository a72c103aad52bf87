/*
 * Lays the entries of an INI file over built-in texts. The default constructor copies the built-in
 * values, the path constructor delegates to it and then replaces fields through readOr(), and
 * instance() picks one of two shared objects. The getters return references: those taken from
 * instance() or the static functions stay valid while the program runs, those of a local object
 * end with it.
 */
#include "constants/BuiltinSecrets.h"

#include "common/SettingsFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

struct Defaults
{
    QString faceAppSecretPrd = QStringLiteral("5c0c5ea780e35883a70dc743a59ea313");
    QString faceAppSecretSit = QStringLiteral("bb224d1a8bdd990dba130d3748300186");
    QString faceAppSecretPre = QStringLiteral("3767c5bfb7570c9acccef33e2d30706f");
    QString monitorSignSalt = QStringLiteral("yjn1aHj9M");
};

// Function-local, so any static initialiser may ask for it.
const Defaults& defaults()
{
    static const Defaults d;
    return d;
}

QString readOr(const SettingsFile::Values& settings, const QString& key, const QString& fallback)
{
    // Trimmed before the test, so a value made of blanks counts as empty; a real value is returned
    // without its outer blanks.
    const QString value = settings.value(key).toString().trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

CBuiltinSecrets::CBuiltinSecrets()
    : m_faceAppSecretPrd(defaults().faceAppSecretPrd)
    , m_faceAppSecretSit(defaults().faceAppSecretSit)
    , m_faceAppSecretPre(defaults().faceAppSecretPre)
    , m_monitorSignSalt(defaults().monitorSignSalt)
{
}

CBuiltinSecrets::CBuiltinSecrets(const QString& iniPath)
    : CBuiltinSecrets()
{
    SettingsFile::Snapshot file(iniPath);
    if (!file.present())
        return;
    const SettingsFile::Values& settings = file.settings();
    // The fallback is what the delegated constructor put into the field, so a file with a single
    // key changes a single field.
    m_faceAppSecretPrd = readOr(settings, QStringLiteral("face/appSecretPRD"), m_faceAppSecretPrd);
    m_faceAppSecretSit = readOr(settings, QStringLiteral("face/appSecretSIT"), m_faceAppSecretSit);
    m_faceAppSecretPre = readOr(settings, QStringLiteral("face/appSecretPRE"), m_faceAppSecretPre);
    m_monitorSignSalt = readOr(settings, QStringLiteral("monitor/signSalt"), m_monitorSignSalt);
}

const CBuiltinSecrets& CBuiltinSecrets::instance()
{
    // Without an application object the program folder is unknown, and the
    // working folder must never stand in for it.
    if (!QCoreApplication::instance()) {
        // A static of its own keeps this early answer from taking the place of the one below. A
        // reference obtained here goes on showing the defaults after the application object
        // exists.
        static const CBuiltinSecrets builtIn;
        return builtIn;
    }
    static const CBuiltinSecrets fromFile(
        QDir(QCoreApplication::applicationDirPath()).filePath(fileName()));
    return fromFile;
}

QString CBuiltinSecrets::fileName()
{
    return QStringLiteral("secrets.ini");
}

const QString& CBuiltinSecrets::faceAppSecret(int environment) const
{
    switch (environment) {
    case 1:
        return m_faceAppSecretSit;
    case 2:
        return m_faceAppSecretPre;
    default:
        return m_faceAppSecretPrd;
    }
}

const QString& CBuiltinSecrets::monitorSignSalt() const
{
    return m_monitorSignSalt;
}

// Leaves the INI file out of account. The numbering must stay in step with faceAppSecret().
const QString& CBuiltinSecrets::defaultFaceAppSecret(int environment)
{
    switch (environment) {
    case 1:
        return defaults().faceAppSecretSit;
    case 2:
        return defaults().faceAppSecretPre;
    default:
        return defaults().faceAppSecretPrd;
    }
}

const QString& CBuiltinSecrets::defaultMonitorSignSalt()
{
    return defaults().monitorSignSalt;
}
