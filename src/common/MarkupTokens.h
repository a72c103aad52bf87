#pragma once

#include <QString>

// The mention "{{@uid|name}}" and topic "{{#name#|id}}" tokens of moments texts, found left to
// right: each search starts where the last token ended, so a text costs one pass whatever it holds.
namespace MarkupTokens {

struct Token
{
    int start = 0;
    int end = 0;   // one past the closing "}}"
    QString first; // uid of a mention, name of a topic
    QString second; // name of a mention, id of a topic
};

// The earliest "{{@" at or after from that closes: the uid runs to the first "|", the name from
// there to the first "}}". False when none is left in the text.
bool nextMention(const QString& text, int from, Token* token);

// The earliest "{{#" at or after from that closes with "#|" and an id of 1 to 20 ASCII letters
// or digits before "}}". False when none is left in the text.
bool nextTopic(const QString& text, int from, Token* token);

// text with each token find gives replaced by what make gives for it; work, when given, grows
// by the characters read and written.
template <class Find, class Make>
QString replaceTokens(const QString& text, Find find, Make make, qint64* work = nullptr)
{
    QString out;
    int from = 0;
    Token token;
    while (find(text, from, &token)) {
        out += text.midRef(from, token.start - from);
        const QString made = make(token);
        out += made;
        if (work)
            *work += token.end - from + made.size();
        from = token.end;
    }
    if (from == 0)
        return text;
    out += text.midRef(from);
    if (work)
        *work += text.size() - from;
    return out;
}

// At most chars UTF-16 units of text, never half a surrogate pair, and never the head of a "{{"
// token that does not close within what is kept: an unfinished token would show as markup.
QString cut(const QString& text, int chars);

} // namespace MarkupTokens
