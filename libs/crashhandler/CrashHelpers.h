#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/types.h>

// Diagnostics. A text longer than a line (2,047 characters) goes on in further lines; neither
// may run inside a signal handler.
void CrashPrint(const char *format, ...) __attribute__((format(printf, 1, 2)));
void CrashTrace(const char *format, ...) __attribute__((format(printf, 1, 2)));
// printf formatting into a text of any length.
std::string CrashFormatText(const char *format, va_list args);

// Signal handlers trace through these: fixed texts and numbers, written with write(2), split
// into lines as above.
void CrashTraceSafe(const char *text, const char *more = nullptr);
void CrashTraceSafeNumber(const char *text, long long number);

std::string Base64EncodeText(const void *data, size_t length);
std::string Base64DecodeText(const char *text, size_t length);

// Length of Base64EncodeText's output for an input of this length.
size_t Base64EncodedLength(size_t length);
// Base64EncodeText into a caller's buffer, without allocating; safe in signal handlers.
// Writes nothing and returns 0 when the result and its NUL do not fit.
size_t Base64EncodeInto(const void *data, size_t length, char *out, size_t capacity);

// Writes everything, retrying after interruptions; safe in signal handlers.
bool CrashWriteAll(int fd, const void *data, size_t length);

// Writes a diagnostic line to standard output or error without ever blocking for long or
// raising SIGPIPE: a pipe nobody reads, or one closed, must not hold up or end a crash
// report. Once a stream has stalled or broken, later lines to it are dropped.
bool CrashWriteDiagnostic(int fd, const void *data, size_t length);

// An absolute path without ".." parts: the only kind of save folder the library accepts.
bool AbsoluteFolderPath(const std::string &path);

// Makes a folder and its missing parents, new ones with this mode; an existing folder counts.
// 0 on success, the failing errno otherwise.
int MakeFolderWithParents(const std::string &path, mode_t mode);

// Appends to a fixed buffer without allocating; safe in signal handlers. Text that does not
// fit is dropped and marks the buffer as overflowed.
class CrashTextBuffer
{
public:
    CrashTextBuffer(char *data, size_t capacity);

    void Append(const char *text);
    void Append(const char *text, size_t length);
    void AppendUnsigned(uint64_t value);
    void AppendSigned(int64_t value);
    void AppendHex(uint64_t value, int digits);

    const char *Data() const { return m_data; }
    size_t Length() const { return m_length; }
    bool Overflowed() const { return m_overflowed; }

private:
    char *m_data;
    size_t m_capacity;
    size_t m_length = 0;
    bool m_overflowed = false;
};
