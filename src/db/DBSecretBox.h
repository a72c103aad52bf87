#pragma once

#include <QByteArray>
#include <QString>

// Seals secrets that are kept in database columns (saved passwords, remembered cookies) with
// AES-256-GCM. The key is random, made on first use and kept in a file that only the user may
// read, in the program's data folder. A sealed text is "gcm1:" + base64(nonce | cipher | tag);
// the label (column and row) is authenticated with it, so a sealed value cannot be moved to
// another column or row.
class DBSecretBox
{
public:
    // Empty text stays empty; empty result when no key can be had (nothing goes out in clear).
    static QString seal(const QString& plain, const QString& label);
    // The sealed text's plain text. A text without the sealed form is taken as an older clear
    // value and returned as it is; a sealed text that does not authenticate gives empty.
    static QString unseal(const QString& stored, const QString& label);
    static bool isSealed(const QString& stored);

    static QString keyFilePath();

private:
    // The key of the current data folder, made when missing; empty on failure.
    static QByteArray key();
};
