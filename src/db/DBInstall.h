#pragma once

class BasicInfoDBOperateThread;
class DBMessageOperateThread;

// Installs the context's factories of the two database writers; main calls it once at start.
void DBInstall();

// Writers have no parent and are made on the main thread's behalf, kept in a process-wide list
// while they live. A message writer lives for the whole process; a basic-data writer serves
// one open file and is released when that file closes.
namespace DBWriters {
BasicInfoDBOperateThread* newBasicInfoWriter();
// Deletes, later on their thread, the basic-data writers made since the last release.
void releaseBasicInfoWriters();
DBMessageOperateThread* newMessageWriter();
} // namespace DBWriters
