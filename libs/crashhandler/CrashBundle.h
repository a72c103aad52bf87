#pragma once

#include <string>
#include <vector>

#include <ctime>

#include <sys/types.h>

// The crash bundle the report program sends on, private to the user, holding the dump, the
// crash log and the current log files ("*.log") of the folder under their plain names.
// Numbered log backups, links and other files stay out. Each crash's bundle has a name of its
// own: <folder>/<crashName>_<yyyyMMdd-HHmmss>Z_<crashed process id>.zip, the time in UTC so
// that a change of time zone never reorders crashes, with "-2", "-3"... before ".zip" when
// that is taken; two report programs at once never share a file.
std::string CrashBundleName(const std::string &crashName, pid_t crashedProcess, time_t when);

// A file this crash wrote, still open: packed from the descriptor under the given entry name;
// a descriptor < 0 leaves it out.
struct CrashOwnFile
{
    int descriptor = -1;
    std::string name;
};

// Waits (bounded) for the crashed process to end, so that its log files are final, then
// writes the bundle <folder>/<crashStem>.zip through a temporary file of its own, and gives it
// its name only when it is complete; nothing that exists is replaced. The path written, or
// empty when none was. Leaves SIGPIPE blocked on the calling thread (the collector's worker,
// which ends soon after).
std::string CrashPackBundle(pid_t crashedProcess, const std::string &folder, const std::string &crashStem,
                            const CrashOwnFile &dump, const CrashOwnFile &log);

// Bundles kept beside the newest crash.
constexpr int kCrashBundlesKept = 5;

// Removes all but the newest `keep` bundles of crashName in folder, newest by the time in
// their names (names in local time, without the "Z", are older than every UTC one and keep
// their order among themselves), with the dump and log each was made from, and the temporaries of packers that
// were killed (a live packer holds a lock on its own). The files named in `made` (the calling
// run's own bundle, dump and log) are never removed; a bundle among them is one of those kept.
void CrashPruneBundles(const std::string &folder, const std::string &crashName, int keep = kCrashBundlesKept,
                       const std::vector<std::string> &made = {});
