#pragma once

// The tables, indexes and seed rows of "basicInfo.db". Each open runs the creation again:
// missing tables are created with all their columns, older tables gain the missing columns.

// The whole schema, on the current basic-data connection.
void createBasicInfoTables();
// The saved-login table only (the login-only open).
void createLoginInfoTable();
