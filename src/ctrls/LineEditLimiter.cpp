#include "ctrls/LineEditLimiter.h"

#include "common/CommonFun.h"

#include <QLineEdit>

namespace {

// Length in UTF-16 units of the character starting at i: a surrogate pair is one character
// and is never split.
int charLength(const QString& text, int i)
{
    return i + 1 < text.size() && text.at(i).isHighSurrogate() && text.at(i + 1).isLowSurrogate() ? 2 : 1;
}

// Length of the character that ends at end (exclusive).
int charLengthBefore(const QString& text, int end)
{
    return end >= 2 && text.at(end - 1).isLowSurrogate() && text.at(end - 2).isHighSurrogate() ? 2 : 1;
}

int charWeight(const QString& text, int i, int length, bool charMode)
{
    return charMode ? 1 : CommonFun::getDisplayLength(text.mid(i, length));
}

}

int LineEditLimiter::weight(const QString& text, bool charMode)
{
    return charMode ? int(text.toUcs4().size()) : CommonFun::getDisplayLength(text);
}

void LineEditLimiter::cutToMaximum(QLineEdit* edit, int maximum, bool charMode)
{
    if (!edit)
        return;
    QString text = edit->text();
    if (weight(text, charMode) <= maximum)
        return;
    int pos = edit->cursorPosition();
    if (pos <= 0)
        return;
    do {
        const int length = charLengthBefore(text, pos);
        pos -= length;
        text.remove(pos, length);
    } while (pos > 0 && weight(text, charMode) > maximum);
    edit->setText(text);
    edit->setCursorPosition(pos);
}

void LineEditLimiter::enforce(QLineEdit* edit, int oldPos, int newPos, int maximum, bool charMode)
{
    if (!edit)
        return;
    QString text = edit->text();
    const int length = text.size();
    if (oldPos < 0 || oldPos > length || newPos < oldPos || newPos > length)
        return;

    // Before the change, after it, then the inserted part: what does not fit is counted
    // from the end of the insertion, in whole characters.
    int sum = 0;
    int fit = 0;
    int walked = 0;
    auto walk = [&](int from, int to) {
        for (int i = from; i < to;) {
            const int size = qMin(charLength(text, i), to - i);
            sum += charWeight(text, i, size, charMode);
            walked += size;
            if (sum <= maximum)
                fit += size;
            i += size;
        }
    };
    walk(0, oldPos);
    walk(newPos, length);
    walk(oldPos, newPos);
    if (sum <= maximum)
        return;

    // Never reach before the start of the text.
    int over = qMin(walked - fit, newPos);
    if (over <= 0)
        return;
    if (over == charLength(text, oldPos)) {
        // One character over: the first one inserted goes.
        if (oldPos >= length)
            return;
        text.remove(oldPos, over);
    } else {
        int start = newPos - over;
        if (start > 0 && text.at(start).isLowSurrogate() && text.at(start - 1).isHighSurrogate()) {
            --start;
            ++over;
        }
        text.remove(start, over);
    }
    edit->setText(text);
    edit->setCursorPosition(newPos - over);
}
