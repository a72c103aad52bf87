#include "CrashHelpers.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kLineCapacity = 2048;
const char kTracePrefix[] = "QVK--";
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
const size_t kGroupsPerLine = 19;

std::mutex &TraceLock()
{
    static std::mutex lock;
    return lock;
}

// Formats into a line buffer with room for the line end; an over-long text is cut.
size_t FormatLine(char *line, const char *format, va_list args)
{
    const int wanted = std::vsnprintf(line, kLineCapacity - 1, format, args);
    if (wanted < 0)
        return 0;
    size_t length = static_cast<size_t>(wanted);
    if (length > kLineCapacity - 2)
        length = kLineCapacity - 2;
    line[length] = '\n';
    return length + 1;
}

int DecodedValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

void CrashPrint(const char *format, ...)
{
    char line[kLineCapacity];
    va_list args;
    va_start(args, format);
    const size_t length = FormatLine(line, format, args);
    va_end(args);
    CrashWriteAll(STDOUT_FILENO, line, length);
}

void CrashTrace(const char *format, ...)
{
    std::lock_guard<std::mutex> guard(TraceLock());
    char line[sizeof(kTracePrefix) - 1 + kLineCapacity];
    std::memcpy(line, kTracePrefix, sizeof(kTracePrefix) - 1);
    va_list args;
    va_start(args, format);
    const size_t length = FormatLine(line + sizeof(kTracePrefix) - 1, format, args);
    va_end(args);
    CrashWriteAll(STDERR_FILENO, line, sizeof(kTracePrefix) - 1 + length);
    CrashWriteAll(STDOUT_FILENO, line + sizeof(kTracePrefix) - 1, length);
}

void CrashTraceSafe(const char *text, const char *more)
{
    char line[512];
    CrashTextBuffer buffer(line, sizeof(line) - 1);
    buffer.Append(kTracePrefix);
    buffer.Append(text);
    if (more)
        buffer.Append(more);
    line[buffer.Length()] = '\n';
    CrashWriteAll(STDERR_FILENO, line, buffer.Length() + 1);
    CrashWriteAll(STDOUT_FILENO, line + sizeof(kTracePrefix) - 1,
             buffer.Length() + 1 - (sizeof(kTracePrefix) - 1));
}

void CrashTraceSafeNumber(const char *text, long long number)
{
    char digits[32];
    CrashTextBuffer buffer(digits, sizeof(digits));
    buffer.AppendSigned(number);
    digits[buffer.Length()] = '\0';
    CrashTraceSafe(text, digits);
}

size_t Base64EncodedLength(size_t length)
{
    const size_t groups = length / 3;
    return groups * 4 + (groups / kGroupsPerLine) * 2 + (length % 3 ? 4 : 0);
}

size_t Base64EncodeInto(const void *data, size_t length, char *out, size_t capacity)
{
    const size_t needed = Base64EncodedLength(length);
    if (needed + 1 > capacity)
        return 0;
    const unsigned char *in = static_cast<const unsigned char *>(data);
    size_t o = 0;
    size_t i = 0;
    size_t group = 0;
    // Every full line of 19 groups ends with a line break, the last short line does not.
    for (; i + 3 <= length; i += 3) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = kAlphabet[(v >> 6) & 63];
        out[o++] = kAlphabet[v & 63];
        if (++group == kGroupsPerLine) {
            out[o++] = '\r';
            out[o++] = '\n';
            group = 0;
        }
    }
    const size_t rest = length - i;
    if (rest > 0) {
        const uint32_t v = (uint32_t(in[i]) << 16) | (rest > 1 ? uint32_t(in[i + 1]) << 8 : 0);
        out[o++] = kAlphabet[(v >> 18) & 63];
        out[o++] = kAlphabet[(v >> 12) & 63];
        out[o++] = rest > 1 ? kAlphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    out[o] = '\0';
    return o;
}

std::string Base64EncodeText(const void *data, size_t length)
{
    std::string text(Base64EncodedLength(length) + 1, '\0');
    text.resize(Base64EncodeInto(data, length, &text[0], text.size()));
    return text;
}

std::string Base64DecodeText(const char *text, size_t length)
{
    std::string bytes;
    if (!text)
        return bytes;
    bytes.reserve(length / 4 * 3 + 3);
    uint32_t bits = 0;
    int count = 0;
    for (size_t i = 0; i < length && text[i] != '\0'; ++i) {
        const int value = DecodedValue(static_cast<unsigned char>(text[i]));
        if (value < 0)
            continue;
        bits = (bits << 6) | uint32_t(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    const size_t end = bytes.find('\0');
    if (end != std::string::npos)
        bytes.resize(end);
    return bytes;
}

CrashTextBuffer::CrashTextBuffer(char *data, size_t capacity)
    : m_data(data), m_capacity(capacity)
{
}

void CrashTextBuffer::Append(const char *text)
{
    if (text)
        Append(text, std::strlen(text));
}

void CrashTextBuffer::Append(const char *text, size_t length)
{
    if (m_overflowed || length > m_capacity - m_length) {
        m_overflowed = true;
        return;
    }
    std::memcpy(m_data + m_length, text, length);
    m_length += length;
}

void CrashTextBuffer::AppendUnsigned(uint64_t value)
{
    char digits[24];
    size_t n = sizeof(digits);
    do {
        digits[--n] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    Append(digits + n, sizeof(digits) - n);
}

void CrashTextBuffer::AppendSigned(int64_t value)
{
    if (value < 0) {
        Append("-", 1);
        AppendUnsigned(~static_cast<uint64_t>(value) + 1);
    } else {
        AppendUnsigned(static_cast<uint64_t>(value));
    }
}

void CrashTextBuffer::AppendHex(uint64_t value, int digits)
{
    static const char hex[] = "0123456789ABCDEF";
    char text[16];
    if (digits > 16)
        digits = 16;
    for (int i = digits - 1; i >= 0; --i) {
        text[i] = hex[value & 0xF];
        value >>= 4;
    }
    Append(text, static_cast<size_t>(digits));
}

int MakeFolderWithParents(const std::string &path, mode_t mode)
{
    if (path.empty())
        return ENOENT;
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
        if (at == std::string::npos)
            break;
    }
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno;
    return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
}

bool CrashWriteAll(int fd, const void *data, size_t length)
{
    const char *at = static_cast<const char *>(data);
    while (length > 0) {
        const ssize_t written = ::write(fd, at, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        at += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}
