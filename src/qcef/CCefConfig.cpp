/*
 * Builds the browser settings once, on first use, from the folder of the running program, so the
 * QCoreApplication must exist by then; fields not assigned here keep the empty or zero defaults of
 * the class.
 */
#include "qcef/CCefConfig.h"

#include <QCoreApplication>
#include <QDir>

const CCefConfig& CCefConfig::instance()
{
    static const CCefConfig config;
    return config;
}

CCefConfig::CCefConfig()
{
    const QString programDir = QCoreApplication::applicationDirPath();
    // Started by absolute path, so the working folder never picks the program.
    subProcessPath = QDir::toNativeSeparators(programDir + QStringLiteral("/VembroIMWeb"));
    resourcesDirPath = QDir::toNativeSeparators(programDir + QStringLiteral("/cef"));
    localesDirPath = QDir::toNativeSeparators(resourcesDirPath + QStringLiteral("/locales"));
    userAgent = QStringLiteral("VembroIM (Windows; en-us)");
    locale = QStringLiteral("zh-CN");
}
