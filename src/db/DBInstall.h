#pragma once

class BasicInfoDBOperateThread;
class DBMessageOperateThread;

// Installs the context's factories of the two database writers; main calls it once at start.
void DBInstall();

// Writers have no parent and are never deleted: plugins may hold any of them for the whole
// process. They are made on the main thread's behalf and kept in a process-wide list.
namespace DBWriters {
BasicInfoDBOperateThread* newBasicInfoWriter();
DBMessageOperateThread* newMessageWriter();
} // namespace DBWriters
