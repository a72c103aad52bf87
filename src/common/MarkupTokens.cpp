#include "common/MarkupTokens.h"

namespace MarkupTokens {

namespace {

bool isIdCharacter(QChar c)
{
    const ushort u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

const int kLongestTopicId = 20;

} // namespace

bool nextMention(const QString& text, int from, Token* token)
{
    const int start = text.indexOf(QLatin1String("{{@"), from);
    if (start < 0)
        return false;
    // A later "{{@" would look for the same "|" and "}}": when this one does not close, none does.
    const int bar = text.indexOf(QLatin1Char('|'), start + 3);
    if (bar < 0)
        return false;
    const int close = text.indexOf(QLatin1String("}}"), bar + 1);
    if (close < 0)
        return false;
    token->start = start;
    token->end = close + 2;
    token->first = text.mid(start + 3, bar - start - 3);
    token->second = text.mid(bar + 1, close - bar - 1);
    return true;
}

bool nextTopic(const QString& text, int from, Token* token)
{
    const int start = text.indexOf(QLatin1String("{{#"), from);
    if (start < 0)
        return false;
    // Ids never hold "#", so the id runs after one "#|" end before the next: each character is
    // read once, and a later "{{#" could only find the same closings.
    const int size = text.size();
    for (int hash = text.indexOf(QLatin1String("#|"), start + 3); hash >= 0;
         hash = text.indexOf(QLatin1String("#|"), hash + 1)) {
        int end = hash + 2;
        while (end < size && end - hash - 2 <= kLongestTopicId && isIdCharacter(text.at(end)))
            ++end;
        const int length = end - hash - 2;
        if (length >= 1 && length <= kLongestTopicId && text.midRef(end, 2) == QLatin1String("}}")) {
            token->start = start;
            token->end = end + 2;
            token->first = text.mid(start + 3, hash - start - 3);
            token->second = text.mid(hash + 2, length);
            return true;
        }
    }
    return false;
}

QString cut(const QString& text, int chars)
{
    if (text.size() <= chars)
        return text;
    int keep = qMax(0, chars);
    if (keep > 0 && text.at(keep - 1).isHighSurrogate())
        --keep;
    const int open = keep >= 2 ? text.lastIndexOf(QLatin1String("{{"), keep - 2) : -1;
    if (open >= 0 && text.midRef(open + 2, keep - open - 2).indexOf(QLatin1String("}}")) < 0)
        keep = open;
    return text.left(keep);
}

} // namespace MarkupTokens
