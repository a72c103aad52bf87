#pragma once

#include <QSqlDatabase>

// The machine-wide account registry "UserInfo.db" in the per-environment app-data folder:
// its connection and its table "UserUIDInfo". The registry's row operations build on it.

// Creates folder, file and table when missing and adds missing columns to an older table.
bool openUserInfoDatabase();
void closeUserInfoDatabase();
QSqlDatabase currentUserInfoDatabase(const char* caller = __builtin_FUNCTION());
bool createUserUIDInfoTable();
