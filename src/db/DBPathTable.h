#pragma once

#include <QString>

// Tables that keep one local path per id. Table and column names are the callers' constants.
namespace DBPathTable {

// Stores the path, replacing the one the id had.
bool savePath(const char* table, const char* keyColumn, const char* pathColumn, const QString& key,
              const QString& path);
bool deletePath(const char* table, const char* keyColumn, const QString& key);
// Empty when the id has none.
QString getPath(const char* table, const char* keyColumn, const char* pathColumn, const QString& key);

} // namespace DBPathTable
