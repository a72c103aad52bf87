/*
 * Remembers where each favorite's file was saved, by handing its table and column names to the
 * shared DBPathTable calls, so SQL and error handling stay there.
 */
#include "db/DBFavoriteFileLocalInfo.h"

#include "db/DBPathTable.h"

namespace {
const char kTable[] = "favoriteFileLocalInfo";
}

bool DBFavoriteFileLocalInfo::saveFilePath(const QString& strFileId, const QString& strFilePath)
{
    return DBPathTable::savePath(kTable, "fileId", "filePath", strFileId, strFilePath);
}

QString DBFavoriteFileLocalInfo::getFilePath(const QString& strFileId)
{
    return DBPathTable::getPath(kTable, "fileId", "filePath", strFileId);
}

bool DBFavoriteFileLocalInfo::deleteFilePath(const QString& strFileId)
{
    return DBPathTable::deletePath(kTable, "fileId", strFileId);
}
