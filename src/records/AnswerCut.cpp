/*
 * Limits how much of a JSON answer is read and counts what is left out. List limits end up in keep
 * or takeOne, text limits in text, and the destructor turns their counters into one log line.
 */
#include "records/AnswerCut.h"

#include "common/CLogManger.h"
#include "common/InertText.h"
#include "records/ServiceJson.h"

AnswerCut::AnswerCut(const char* reader)
    : m_reader(reader)
{
}

AnswerCut::~AnswerCut()
{
    if (m_listsCut == 0 && m_textsCut == 0)
        return;
    CLogManger::instance()->writeLog(
        3, QStringLiteral("AnswerCut.cpp"),
        QStringLiteral("%1 kept %2 elements and left %3 unread in %4 lists over what was asked; cut %5 texts")
            .arg(QLatin1String(m_reader))
            .arg(m_elementsKept)
            .arg(m_elementsCut)
            .arg(m_listsCut)
            .arg(m_textsCut));
}

qint64 AnswerCut::keep(qint64 size, qint64 bound)
{
    // The bound is clamped to 0..size: 50 elements with bound 20 keep 20 and count 30 as cut, and
    // a negative bound keeps none.
    const qint64 kept = qBound<qint64>(0, bound, size);
    m_elementsKept += kept;
    if (kept < size) {
        ++m_listsCut;
        m_elementsCut += size - kept;
    }
    return kept;
}

Json::ArrayIndex AnswerCut::count(const Json::Value& list, qint64 bound)
{
    return list.isArray() ? Json::ArrayIndex(keep(list.size(), bound)) : 0;
}

Json::ArrayIndex AnswerCut::take(const Json::Value& list, qint64* left)
{
    // With 5 left, a list of 8 keeps 5 and leaves 0, so the next non-empty list keeps nothing. The
    // budget cannot fall below zero here unless it started there.
    const Json::ArrayIndex kept = count(list, *left);
    *left -= kept;
    return kept;
}

bool AnswerCut::takeOne(qint64* left)
{
    if (*left > 0) {
        --*left;
        ++m_elementsKept;
        return true;
    }
    ++m_listsCut;
    ++m_elementsCut;
    return false;
}

AnswerCut::Elements AnswerCut::first(const Json::Value& list, qint64 bound)
{
    // Elements holds a pointer to the list, not a copy, so the list must outlive the loop.
    return Elements(&list, count(list, bound));
}

QString AnswerCut::text(const QString& text, int chars)
{
    if (text.size() <= chars)
        return text;
    ++m_textsCut;
    return InertText::cut(text, chars);
}

QString AnswerCut::text(const Json::Value& object, const char* key, int chars)
{
    return text(ServiceJson::text(object, key), chars);
}

QStringList AnswerCut::texts(const Json::Value& object, const char* key, qint64 bound)
{
    QStringList list;
    for (const Json::Value& element : first(ServiceJson::array(object, key), bound))
        list << ServiceJson::valueText(element);
    return list;
}
