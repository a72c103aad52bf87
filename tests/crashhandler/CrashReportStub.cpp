// Stands in for the report program: records its arguments in $ZQCR_STUB_DIR/start-<pid>
// (each followed by a NUL), then answers as $ZQCR_STUB_MODE asks: "collect" runs the
// library's collector on its own command line, waits for the worker, releases it and exits
// with the worker's result; "write" does the same once a line arrives on standard input;
// "hang" never answers; "exit" ends at once. $ZQCR_STUB_DUMPTYPE is the dump type (default 1).

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <csignal>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "ZqCrashHandler.h"

int main(int argc, char **argv)
{
    // Never outlives a test that forgot it.
    alarm(120);
    // $ZQCR_STUB_FILE_LIMIT caps the size of every file written, as a full disk would.
    if (const char *limit = std::getenv("ZQCR_STUB_FILE_LIMIT")) {
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t bytes = static_cast<rlim_t>(std::atoll(limit));
        const rlimit cap = {bytes, bytes};
        setrlimit(RLIMIT_FSIZE, &cap);
    }
    const char *dir = std::getenv("ZQCR_STUB_DIR");
    const char *mode = std::getenv("ZQCR_STUB_MODE");
    const char *dumpType = std::getenv("ZQCR_STUB_DUMPTYPE");
    if (!dir || !mode)
        return 2;

    const std::string path = std::string(dir) + "/start-" + std::to_string(getpid());
    const std::string partial = path + ".part";
    FILE *record = std::fopen(partial.c_str(), "wb");
    if (!record)
        return 3;
    for (int i = 1; i < argc; ++i)
        std::fwrite(argv[i], 1, std::strlen(argv[i]) + 1, record);
    std::fclose(record);
    std::rename(partial.c_str(), path.c_str());

    if (std::strcmp(mode, "exit") == 0)
        return 0;
    if (std::strcmp(mode, "hang") == 0) {
        for (;;)
            pause();
    }
    if (std::strcmp(mode, "write") == 0) {
        char line[16];
        if (!std::fgets(line, sizeof(line), stdin))
            return 4;
    }
    ZqCrInitOutputData data = {nullptr, nullptr, pthread_t(), dumpType ? std::atoi(dumpType) : 1};
    if (!CrashHandler_CreateCollectCrashHandler(&data))
        return 5;
    void *result = nullptr;
    pthread_join(data.workerThread, &result);
    CrashHandler_ReleaseCollectCrashHandler();
    return result ? 0 : 6;
}
