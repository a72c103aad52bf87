#include "records/JsonCut.h"

#include <QStringView>

namespace JsonCut {

namespace {

// Characters of a number or literal: no real one is longer; a longer one is read as null.
constexpr int kScalarChars = 64;
// Room each kept element adds to the whole cut (keys, numbers, punctuation).
constexpr qint64 kElementRoom = 1024;

bool isHexHighSurrogate(const QChar* escape)
{
    // escape points at "\uXXXX".
    const QString hex = QString(escape + 2, 4);
    bool ok = false;
    const uint unit = hex.toUInt(&ok, 16);
    return ok && QChar::isHighSurrogate(unit);
}

class Cutter
{
public:
    Cutter(const QString& text, const Bounds& bounds)
        : m_at(text.constData())
        , m_end(text.constData() + text.size())
        , m_bounds(bounds)
        , m_total(bounds.chars + kElementRoom * qMax(1, bounds.elements))
    {
        // Room for one text: a body is mostly its text, and the rest grows as kept.
        m_out.reserve(int(qMin<qint64>(text.size(), qint64(bounds.chars) + 256)));
    }

    QString run(bool* ended)
    {
        // The reader passes over a byte order mark as well.
        if (m_at < m_end && m_at->unicode() == 0xFEFF)
            ++m_at;
        const bool read = value(1);
        if (ended)
            *ended = read && m_cutText && m_bounds.endAtCutText;
        return read ? m_out : QString();
    }

private:
    qint64 room() const { return qMax<qint64>(0, m_total - m_out.size()); }

    void blanks()
    {
        while (m_at < m_end) {
            const ushort c = m_at->unicode();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                ++m_at;
            } else if (c == '/' && m_at + 1 < m_end && m_at[1] == QLatin1Char('/')) {
                // As the reader: a line comment ends at either line end.
                while (m_at < m_end && *m_at != QLatin1Char('\n') && *m_at != QLatin1Char('\r'))
                    ++m_at;
            } else if (c == '/' && m_at + 1 < m_end && m_at[1] == QLatin1Char('*')) {
                const qsizetype close = QStringView(m_at + 2, m_end).indexOf(QLatin1String("*/"));
                m_at = close < 0 ? m_end : m_at + 2 + close + 2;
            } else {
                return;
            }
        }
    }

    // Past the closing quote of the string m_at is inside.
    void skipStringRest()
    {
        while (m_at < m_end) {
            const qsizetype quote = QStringView(m_at, m_end).indexOf(QLatin1Char('"'));
            if (quote < 0) {
                m_at = m_end;
                return;
            }
            const QChar* at = m_at + quote;
            const QChar* back = at;
            while (back > m_at && back[-1] == QLatin1Char('\\'))
                --back;
            m_at = at + 1;
            if ((at - back) % 2 == 0)
                return;
        }
    }

    // Past the bracket that closes the array or object m_at is inside.
    void skipContainerRest()
    {
        int depth = 1;
        while (m_at < m_end) {
            const ushort c = m_at->unicode();
            if (c == '"') {
                ++m_at;
                skipStringRest();
                continue;
            }
            if (c == '/') {
                const QChar* before = m_at;
                blanks();
                if (m_at != before)
                    continue;
            }
            ++m_at;
            if (c == '[' || c == '{') {
                ++depth;
            } else if ((c == ']' || c == '}') && --depth == 0) {
                return;
            }
        }
    }

    // The string being copied ends here; the rest of it is passed over unless the reading ends.
    void cutHere()
    {
        m_cutText = true;
        if (!m_bounds.endAtCutText)
            skipStringRest();
        m_out += QLatin1Char('"');
    }

    // The string at m_at (its opening quote), its first characters copied.
    void string()
    {
        m_out += QLatin1Char('"');
        ++m_at;
        const qint64 limit = qMin<qint64>(m_bounds.chars, room());
        qint64 kept = 0;
        while (m_at < m_end) {
            const QChar* run = m_at;
            // Plain characters are copied a run at a time.
            while (m_at < m_end && kept < limit && *m_at != QLatin1Char('"') && *m_at != QLatin1Char('\\')) {
                ++m_at;
                ++kept;
            }
            if (kept >= limit && m_at < m_end && *m_at != QLatin1Char('"')) {
                // Half a surrogate pair is not kept.
                if (m_at > run && m_at[-1].isHighSurrogate())
                    --m_at;
                m_out.append(run, int(m_at - run));
                cutHere();
                return;
            }
            m_out.append(run, int(m_at - run));
            if (m_at >= m_end)
                break;
            if (*m_at == QLatin1Char('"')) {
                ++m_at;
                m_out += QLatin1Char('"');
                return;
            }
            // An escape: "\uXXXX" stands for one unit, any other for one character.
            const int length = m_at + 1 < m_end && m_at[1] == QLatin1Char('u') ? 6 : 2;
            if (m_end - m_at < length)
                break;
            if (kept + 1 >= limit && length == 6 && isHexHighSurrogate(m_at)) {
                // The pair's second half would not fit.
                cutHere();
                return;
            }
            m_out.append(m_at, length);
            m_at += length;
            ++kept;
        }
        m_failed = true;   // no closing quote
    }

    void scalar()
    {
        const QChar* start = m_at;
        while (m_at < m_end) {
            const ushort c = m_at->unicode();
            if (c == ',' || c == ']' || c == '}' || c == ':' || c == ' ' || c == '\t' || c == '\n' || c == '\r'
                || c == '/' || c == '"' || c == '[' || c == '{')
                break;
            ++m_at;
        }
        if (m_at == start) {
            m_failed = true;
            return;
        }
        if (m_at - start > kScalarChars)
            m_out += QLatin1String("null");
        else
            m_out.append(start, int(m_at - start));
    }

    bool value(int depth)
    {
        blanks();
        if (m_at >= m_end) {
            m_failed = true;
            return false;
        }
        const ushort c = m_at->unicode();
        if (c == '"')
            string();
        else if (c == '[' || c == '{')
            container(depth);
        else
            scalar();
        return !m_failed;
    }

    void container(int depth)
    {
        if (depth > kDepth) {
            m_failed = true;
            return;
        }
        const bool object = *m_at == QLatin1Char('{');
        const QChar close = object ? QLatin1Char('}') : QLatin1Char(']');
        m_out += *m_at;
        ++m_at;
        blanks();
        if (m_at < m_end && *m_at == close) {
            ++m_at;
            m_out += close;
            return;
        }
        int kept = 0;
        while (true) {
            if (kept >= m_bounds.elements || room() == 0) {
                skipContainerRest();
                break;
            }
            if (kept > 0)
                m_out += QLatin1Char(',');
            if (object) {
                blanks();
                if (m_at >= m_end || *m_at != QLatin1Char('"')) {
                    m_failed = true;
                    return;
                }
                string();
                if (m_failed)
                    return;
                m_out += QLatin1Char(':');
                if (m_cutText && m_bounds.endAtCutText) {
                    m_out += QLatin1String("null");
                    break;
                }
                blanks();
                if (m_at >= m_end || *m_at != QLatin1Char(':')) {
                    m_failed = true;
                    return;
                }
                ++m_at;
            }
            if (!value(depth + 1))
                return;
            ++kept;
            if (m_cutText && m_bounds.endAtCutText)
                break;
            blanks();
            if (m_at < m_end && *m_at == QLatin1Char(',')) {
                ++m_at;
                // The reader takes a comma before the close.
                blanks();
                if (m_at < m_end && *m_at == close) {
                    ++m_at;
                    break;
                }
                continue;
            }
            if (m_at < m_end && *m_at == close) {
                ++m_at;
                break;
            }
            m_failed = true;
            return;
        }
        m_out += close;
    }

    const QChar* m_at;
    const QChar* const m_end;
    const Bounds m_bounds;
    const qint64 m_total;
    QString m_out;
    bool m_failed = false;
    bool m_cutText = false;
};

} // namespace

QString cut(const QString& text, const Bounds& bounds, bool* ended)
{
    return Cutter(text, bounds).run(ended);
}

} // namespace JsonCut
