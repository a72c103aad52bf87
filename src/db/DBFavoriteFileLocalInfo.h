#pragma once

#include <QString>

// Where a favorite's file was saved ("favoriteFileLocalInfo").
class DBFavoriteFileLocalInfo
{
public:
    // A new path for a known favorite replaces the old one.
    static bool saveFilePath(const QString& strFileId, const QString& strFilePath);
    // Empty when none was saved.
    static QString getFilePath(const QString& strFileId);
    static bool deleteFilePath(const QString& strFileId);
};
