// Stands in for the report program: records its arguments in $ZQCR_STUB_DIR/start-<pid>
// (each followed by a NUL), then answers as $ZQCR_STUB_MODE asks: "write" writes the wait
// byte once a line arrives on standard input, "hang" never answers, "exit" ends at once.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <unistd.h>

#include "CrashPayload.h"

int main(int argc, char **argv)
{
    // Never outlives a test that forgot it.
    alarm(120);
    const char *dir = std::getenv("ZQCR_STUB_DIR");
    const char *mode = std::getenv("ZQCR_STUB_MODE");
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
    char line[16];
    if (!std::fgets(line, sizeof(line), stdin))
        return 4;
    CrashData data;
    if (argc < 2 || !CrashPayloadReadCommandLine(argv[1], std::strlen(argv[1]), data)
        || data.waitDescriptor < 0)
        return 5;
    const char done = 1;
    return write(data.waitDescriptor, &done, 1) == 1 ? 0 : 6;
}
