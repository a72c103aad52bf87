#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The program's side of the crash library: the texts it is installed with, when it is
// installed and removed, and the labelled values added once the user is connected.
namespace CrashReporting {

struct InitTexts
{
    QByteArray appName;
    QByteArray appVersion;
    QByteArray productName;
    QByteArray reportPath;
    QByteArray savePath;
    QByteArray waitEventName;
    QByteArray crashName;
};

using Params = QList<QPair<QByteArray, QByteArray>>;

// The application name follows the program file's name; the report program lies beside it.
InitTexts initTexts(const QString& programFilePath, const QString& version, const QString& logFolder);
// On refusal whatever the library half-set is removed and the program runs without hooks.
bool install(const InitTexts& texts);
void remove();

// Key and value pairs in the order they are handed over. No session secret goes in: a
// crash report travels to another program and may be uploaded.
Params loginParams(const QString& userId, const QString& userJid, int environment);
// The pairs of the signed-in user and the current environment.
Params currentLoginParams();
void setLoginParams(const Params& params);

} // namespace CrashReporting
