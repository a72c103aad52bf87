#pragma once

class BasicInfoDBOperateThread;
class DBMessageOperateThread;

// Installs the context's factories of the two database writers; main calls it once at start.
void DBInstall();

// Writers have no parent and are made on the main thread's behalf, kept in a process-wide list.
// None is ever deleted: a plugin may hold any of them for the rest of the program, and each
// serves whatever file is open when a request runs.
namespace DBWriters {
BasicInfoDBOperateThread* newBasicInfoWriter();
DBMessageOperateThread* newMessageWriter();
} // namespace DBWriters
