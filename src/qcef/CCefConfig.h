#pragma once

#include <QString>

// The fixed values handed to the embedded browser, computed once per process.
class CCefConfig
{
public:
    static const CCefConfig& instance();

    QString subProcessPath;
    // Kept as settings; the runtime reads neither folder.
    QString resourcesDirPath;
    QString localesDirPath;
    QString userAgent;
    QString locale;
    QString cachePath;
    QString userDataPath;
    QString acceptLanguageList;
    int persistSessionCookies = 0;
    int persistUserPreferences = 0;
    int remoteDebuggingPort = 0;

private:
    CCefConfig();
};
