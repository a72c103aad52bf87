#pragma once

#include <QString>

// Keys shared with outside services. The program carries default values; a
// deployment overrides them in "secrets.ini" beside the program:
//
//   [face]
//   appSecretPRD=...   appSecretSIT=...   appSecretPRE=...
//   [monitor]
//   signSalt=...
//
// An absent file, key or empty value keeps the default. Values are never logged.
class CBuiltinSecrets
{
public:
    // Defaults only.
    CBuiltinSecrets();
    // Defaults overridden by the given INI file, when it exists.
    explicit CBuiltinSecrets(const QString& iniPath);

    // The program's set: secrets.ini in QCoreApplication::applicationDirPath(),
    // read once. Before the application object exists it answers the defaults
    // and reads the file on a later call.
    static const CBuiltinSecrets& instance();
    static QString fileName();

    // 1 SIT, 2 PRE, anything else production.
    const QString& faceAppSecret(int environment) const;
    const QString& monitorSignSalt() const;

    static const QString& defaultFaceAppSecret(int environment);
    static const QString& defaultMonitorSignSalt();

private:
    QString m_faceAppSecretPrd;
    QString m_faceAppSecretSit;
    QString m_faceAppSecretPre;
    QString m_monitorSignSalt;
};
