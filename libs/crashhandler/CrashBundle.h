#pragma once

#include <string>

#include <sys/types.h>

// The crash bundle the report program sends on: <folder>/<crashName>.zip, private to the
// user, holding the dump, the crash log and the current log files ("*.log") of the folder
// under their plain names. Numbered log backups, links and other files stay out.
std::string CrashBundlePath(const std::string &folder, const std::string &crashName);

// Waits (bounded) for the crashed process to end, so that its log files are final, then
// writes the bundle through a temporary file; an earlier bundle is replaced only by a
// complete one. False when no bundle was written. Leaves SIGPIPE blocked on the calling
// thread (the collector's worker, which ends soon after).
bool CrashPackBundle(pid_t crashedProcess, const std::string &folder, const std::string &crashName,
                     const std::string &dumpName);
