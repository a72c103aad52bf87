#include "common/CLogManger.h"

#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CLogThread.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

// A thread composes its lines in one buffer it keeps: room for a usual line, and a buffer
// grown beyond the largest kept size by a long line is let go.
constexpr int kLineReserve = 120;
constexpr int kLineKept = 4096;

// The line a thread is composing. Kept per thread, so concurrent lines never share a buffer.
struct LineState
{
    int level = 2;
    QString location;
    QString buffer;
    // The location beginLine made last: a thread's lines come from few places in a row.
    QByteArray sourceName;
    int sourceLine = -1;
    QString sourceLocation;
};

LineState& lineState()
{
    thread_local LineState state;
    return state;
}

QString readUtf8File(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return in.readAll();
}

} // namespace

CLogManger* CLogManger::instance()
{
    // Never destroyed: lines may still be logged while statics are torn down.
    static CLogManger* const front = new CLogManger;
    return front;
}

CLogManger::CLogManger()
{
    QMutexLocker locker(&m_mutex);
    if (CGlobalData* context = CGlobalData::instance()) {
        m_logFile = context->getLogFile();
        m_logThread = context->getLogThread();
    }
    if (m_logThread && m_logFile)
        m_logThread->setLogFile(m_logFile);
}

CLogThread* CLogManger::logThread()
{
    if (CLogThread* ready = m_ready.load(std::memory_order_acquire))
        return ready;
    QMutexLocker locker(&m_mutex);
    // Lines logged before start-up published the writer and thread would otherwise be
    // handed to nobody; look again until both are there.
    if (!m_logThread || !m_logFile) {
        if (CGlobalData* context = CGlobalData::instance()) {
            if (!m_logFile)
                m_logFile = context->getLogFile();
            if (!m_logThread)
                m_logThread = context->getLogThread();
            if (m_logThread && m_logFile)
                m_logThread->setLogFile(m_logFile);
        }
    }
    if (m_logThread && m_logFile)
        m_ready.store(m_logThread, std::memory_order_release);
    return m_logThread;
}

// Line breaks inside a record stay inside it, written as "\n" and "\r": a text from
// outside cannot start a record of its own.
static QString escapedLineBreaks(QString text)
{
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    if (std::none_of(begin, end, [](QChar ch) { return ch == QLatin1Char('\n') || ch == QLatin1Char('\r'); }))
        return text;
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\n'))
            out += QLatin1String("\\n");
        else if (ch == QLatin1Char('\r'))
            out += QLatin1String("\\r");
        else
            out += ch;
    }
    return out;
}

void CLogManger::writeLog(int level, const QString& location, const QString& text)
{
    queueLine(level, location, text);
}

void CLogManger::queueLine(int level, const QString& location, QString text)
{
    if (CLogThread* thread = logThread())
        thread->appendLog(LogEntry{level, location, escapedLineBreaks(std::move(text))});
}

void CLogManger::flush()
{
    logThread();
    if (CLogFile* file = getLogFile())
        file->flush();
}

void CLogManger::clear()
{
    logThread();
    if (CLogFile* file = getLogFile())
        file->clear();
}

CLogFile* CLogManger::getLogFile()
{
    QMutexLocker locker(&m_mutex);
    return m_logFile;
}

void CLogManger::setLevel(int level)
{
    lineState().level = level;
}

void CLogManger::setLocation(const QString& location)
{
    lineState().location = location;
}

CLogManger& CLogManger::beginLine(int level, const char* sourceFile, int sourceLine)
{
    LineState& state = lineState();
    state.level = level;
    // Only the file name part is converted.
    const char* name = sourceFile;
    for (const char* c = sourceFile; *c; ++c) {
        if (*c == '/' || *c == '\\')
            name = c + 1;
    }
    if (sourceLine != state.sourceLine || std::strcmp(name, state.sourceName.constData()) != 0) {
        state.sourceName = QByteArray(name);
        state.sourceLine = sourceLine;
        state.sourceLocation = QString::fromUtf8(name) + QLatin1Char(':') + QString::number(sourceLine);
    }
    state.location = state.sourceLocation;
    return *this;
}

// Appends UTF-8 bytes; plain ASCII goes straight in, without a string of its own.
static void appendUtf8(QString& buffer, const char* text, std::size_t length)
{
    if (buffer.capacity() == 0)
        buffer.reserve(kLineReserve);
    const bool ascii = std::all_of(text, text + length, [](char c) { return (c & 0x80) == 0; });
    if (ascii)
        buffer.append(QLatin1String(text, int(length)));
    else
        buffer.append(QString::fromUtf8(text, int(length)));
}

CLogManger& CLogManger::operator<<(const char* text)
{
    if (!text)
        return *this;
    LineState& state = lineState();
    // A piece that ends in a line feed ends the statement, and so the record.
    const size_t length = std::strlen(text);
    const bool endsLine = length > 0 && text[length - 1] == '\n';
    appendUtf8(state.buffer, text, endsLine ? length - 1 : length);
    if (endsLine) {
        // The queue gets a copy of just the line's size: the many lines waiting in it take
        // small blocks, which the allocator hands back and forth cheaply between threads.
        queueLine(state.level, state.location, QString(state.buffer.constData(), state.buffer.size()));
        if (state.buffer.capacity() > kLineKept)
            state.buffer = QString();
        else
            state.buffer.truncate(0);
    }
    return *this;
}

CLogManger& CLogManger::operator<<(const QString& text)
{
    lineState().buffer += text;
    return *this;
}

CLogManger& CLogManger::operator<<(int number)
{
    // The digits of QString::number, without a string of their own.
    char digits[16];
    const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
    appendUtf8(lineState().buffer, digits, std::size_t(end.ptr - digits));
    return *this;
}

QString readCustomLogHeader()
{
    return readUtf8File(QStringLiteral("Resources/CustomLog/LogHeader.txt"));
}

QString readCustomLogTemplate()
{
    return readUtf8File(QStringLiteral("Resources/CustomLog/LogTemplate.txt"));
}

QString formatCustomLogRecord(const QString& field1, const QString& field2, const QString& field3,
                              const QString& field4, const QString& field5, const QString& field6,
                              const QString& field7, const QString& field8, const QString& field9)
{
    static const QString recordTemplate = readCustomLogTemplate();

    QString escaped = field8;
    escaped.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    const QString* const fields[9] = {&field1, &field2, &field3, &field4, &field5,
                                      &field6, &field7, &escaped, &field9};

    // One pass, so percent signs inside a field are never substituted again.
    QString record;
    record.reserve(recordTemplate.size() + 256);
    const int size = recordTemplate.size();
    for (int i = 0; i < size; ++i) {
        const QChar c = recordTemplate.at(i);
        if (c == QLatin1Char('%') && i + 1 < size) {
            const QChar next = recordTemplate.at(i + 1);
            if (next >= QLatin1Char('1') && next <= QLatin1Char('9')) {
                record += *fields[next.unicode() - '1'];
                ++i;
                continue;
            }
        }
        record += c;
    }
    return record;
}

quint64 parseCustomLogSequence(const QString& record)
{
    const int quote = record.indexOf(QLatin1Char('"'), 1);
    const QString head = quote < 0 ? record : record.left(quote);
    const int dash = head.indexOf(QLatin1Char('-'));
    const QString digits = dash < 0 ? head : head.mid(dash + 1);
    bool ok = false;
    const quint64 sequence = digits.toULongLong(&ok, 10);
    return ok ? sequence : 1;
}
