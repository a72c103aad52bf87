/*
 * Supplies the crash code with diagnostic output, Base64 text, fixed-buffer formatting, folder
 * creation and write loops. Printed and traced text runs through DiagnosticLines, which cuts it
 * into lines and hands them to CrashWriteDiagnostic, where a standard stream that fails once is
 * given up for good. CrashPrint and CrashTrace format on the heap first, while CrashTraceSafe and
 * CrashTraceSafeNumber use stack buffers and take no lock. The Base64 encoder breaks its output
 * into lines, and the decoder skips those breaks.
 */
#include "CrashHelpers.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <climits>
#include <csignal>
#include <ctime>
#include <mutex>

#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const size_t kLineCapacity = 2048; // a line's characters and its end
const char kTracePrefix[] = "QVK--";
const size_t kTracePrefixLength = sizeof(kTracePrefix) - 1;
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A group is three bytes written as four characters, so a full line has 76 characters for 57
// bytes.
const size_t kGroupsPerLine = 19;
// How long one diagnostic line may wait for room in a stream.
const int kDiagnosticWaitMs = 200;

// Indexed by descriptor number, 0 to 2. Nothing clears a flag once it is set.
std::atomic<bool> s_streamGivenUp[STDERR_FILENO + 1];

// Keeps the lines of one CrashTrace call together when several threads trace.
std::mutex &TraceLock()
{
    static std::mutex lock;
    return lock;
}

// Writes a text to standard output as lines of at most kLineCapacity - 1 characters: a
// longer text goes on in further lines, so nothing of it is lost. A traced text also goes
// to standard error, every line behind the trace prefix. Allocates nothing.
class DiagnosticLines
{
public:
    explicit DiagnosticLines(bool traced) : m_traced(traced)
    {
        std::memcpy(m_line, kTracePrefix, kTracePrefixLength);
    }

    void Add(const char *text, size_t length)
    {
        while (length > 0) {
            // A full line goes out only when more text follows, so exactly 2,047 characters give
            // one line and no empty one after it. 5,000 give lines of 2,047, 2,047 and 906.
            if (m_used == kLineCapacity - 1)
                Flush();
            const size_t part = std::min(length, kLineCapacity - 1 - m_used);
            std::memcpy(m_line + kTracePrefixLength + m_used, text, part);
            m_used += part;
            text += part;
            length -= part;
        }
    }

    void Add(const char *text)
    {
        if (text)
            Add(text, std::strlen(text));
    }

    // Has to be called after the last Add, as no destructor writes the rest. An empty text still
    // gives an empty line.
    void Finish() { Flush(); }

private:
    void Flush()
    {
        // The prefix stays at the front of m_line, so one buffer serves both streams: standard
        // output just starts behind it.
        m_line[kTracePrefixLength + m_used] = '\n';
        if (m_traced)
            CrashWriteDiagnostic(STDERR_FILENO, m_line, kTracePrefixLength + m_used + 1);
        CrashWriteDiagnostic(STDOUT_FILENO, m_line + kTracePrefixLength, m_used + 1);
        m_used = 0;
    }

    char m_line[kTracePrefixLength + kLineCapacity];
    size_t m_used = 0;
    bool m_traced;
};

} // namespace

// Formats twice, first without a buffer to learn the length. Each pass uses up a va_list, hence
// the copy. A formatting error and an empty result both give an empty text.
std::string CrashFormatText(const char *format, va_list args)
{
    va_list copy;
    va_copy(copy, args);
    const int wanted = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (wanted <= 0)
        return std::string();
    std::string text(static_cast<size_t>(wanted) + 1, '\0');
    std::vsnprintf(&text[0], text.size(), format, args);
    text.resize(static_cast<size_t>(wanted));
    return text;
}

namespace {

void WriteDiagnostic(bool traced, const char *format, va_list args)
{
    const std::string text = CrashFormatText(format, args);
    DiagnosticLines lines(traced);
    lines.Add(text.data(), text.size());
    lines.Finish();
}

// Inverse of kAlphabet: 'B' gives 1, 'b' 27, '1' 53. Padding and line breaks give -1.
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
    va_list args;
    va_start(args, format);
    WriteDiagnostic(false, format, args);
    va_end(args);
}

void CrashTrace(const char *format, ...)
{
    std::lock_guard<std::mutex> guard(TraceLock());
    va_list args;
    va_start(args, format);
    WriteDiagnostic(true, format, args);
    va_end(args);
}

// Leaves TraceLock alone: a handler may have interrupted the very thread that holds it, and would
// then wait forever. Its lines can therefore fall between those of a running CrashTrace.
void CrashTraceSafe(const char *text, const char *more)
{
    DiagnosticLines lines(true);
    lines.Add(text);
    lines.Add(more);
    lines.Finish();
}

void CrashTraceSafeNumber(const char *text, long long number)
{
    // The longest number has 20 characters with its sign, which leaves room for the NUL that
    // CrashTextBuffer does not add.
    char digits[32];
    CrashTextBuffer buffer(digits, sizeof(digits));
    buffer.AppendSigned(number);
    digits[buffer.Length()] = '\0';
    CrashTraceSafe(text, digits);
}

// Leaves out the NUL. 58 bytes make 19 groups, 76 characters, plus 2 for the line break and 4 for
// the padded rest: 82. Base64EncodeInto checks its buffer only against this number, so the two
// must change together.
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
        // 24 bits are cut into four indexes: "Man" is 0x4D616E, giving 19, 22, 5 and 46, so
        // "TWFu".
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
        // Missing bytes count as zero bits: "M" alone gives "TQ==".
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

// Collects 6 bits per character and hands out a byte whenever 8 are there. "TQ==" brings 12 bits:
// the byte "M", and 4 that are dropped. Characters outside the alphabet are skipped, not refused.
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
    // The result is text, so it ends at the first zero byte even if more was decoded.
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

// A piece that does not fit is left out whole, and everything after it is refused too, so the
// buffer always holds an unbroken beginning of the full text. m_length never exceeds m_capacity,
// which keeps the subtraction from wrapping.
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
    // Digits are filled in from the end; the do loop makes 0 come out as "0".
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
        // Negated as unsigned, since the lowest int64_t has no positive counterpart.
        AppendUnsigned(~static_cast<uint64_t>(value) + 1);
    } else {
        AppendUnsigned(static_cast<uint64_t>(value));
    }
}

// Fixed width, taken from the low end: 0x1F with 4 digits gives "001F", and higher digits are cut
// off.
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

bool AbsoluteFolderPath(const std::string &path)
{
    if (path.empty() || path[0] != '/')
        return false;
    // Compares one part at a time with its leading slash: "/a/../b" is seen as "/a", then "/..",
    // and refused, while "/a/..b" passes.
    for (size_t start = 0; start != std::string::npos;) {
        const size_t end = path.find('/', start + 1);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "/..") == 0)
            return false;
        start = end;
    }
    return true;
}

int MakeFolderWithParents(const std::string &path, mode_t mode)
{
    if (path.empty())
        return ENOENT;
    // mkdir makes one level only, so "/a/b" is made as "/a", then "/a/b". The search starts at 1
    // to pass over the root slash.
    for (size_t at = path.find('/', 1);; at = path.find('/', at + 1)) {
        const std::string part = path.substr(0, at);
        if (!part.empty() && mkdir(part.c_str(), mode) != 0 && errno != EEXIST)
            return errno;
        if (at == std::string::npos)
            break;
    }
    // EEXIST also comes for a plain file, so the result is checked here. A link to a folder is
    // accepted, as stat follows it.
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
        // On failure, a first part may already be written.
        if (written <= 0)
            return false;
        at += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

namespace {

int64_t DiagnosticClockMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// Writes in pieces no larger than the atomic pipe size, each only once poll has seen room for
// it, so no single write can block.
bool WriteWithinLimit(int fd, const char *at, size_t length)
{
    // One deadline for the whole text: every piece and retry gets only the time left.
    const int64_t deadline = DiagnosticClockMs() + kDiagnosticWaitMs;
    while (length > 0) {
        const int64_t left = deadline - DiagnosticClockMs();
        if (left <= 0)
            return false;
        pollfd watched = {fd, POLLOUT, 0};
        const int ready = poll(&watched, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0 || (watched.revents & (POLLERR | POLLNVAL)))
            return false;
        const ssize_t written = ::write(fd, at, std::min<size_t>(length, PIPE_BUF));
        // Another writer may have taken the room since poll, so it is waited for again.
        if (written < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (written <= 0)
            return false;
        at += written;
        length -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

bool CrashWriteDiagnostic(int fd, const void *data, size_t length)
{
    const bool known = fd >= 0 && fd <= STDERR_FILENO;
    if (known && s_streamGivenUp[fd].load())
        return false;
    sigset_t brokenPipe, previousMask, pendingBefore;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    // A SIGPIPE already pending belongs to someone else and must not be taken below.
    sigpending(&pendingBefore);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, &previousMask);
    const bool written = WriteWithinLimit(fd, static_cast<const char *>(data), length);
    // A SIGPIPE raised by this write is taken back before the mask is restored.
    sigset_t pendingAfter;
    if (!sigismember(&pendingBefore, SIGPIPE) && sigpending(&pendingAfter) == 0
        && sigismember(&pendingAfter, SIGPIPE)) {
        // With no timeout to wait out, this returns at once even if the signal is gone.
        const timespec none = {0, 0};
        sigtimedwait(&brokenPipe, nullptr, &none);
    }
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    // A timeout counts too; otherwise every later line to a stalled stream could cost another 200
    // ms.
    if (!written && known)
        s_streamGivenUp[fd].store(true);
    return written;
}
