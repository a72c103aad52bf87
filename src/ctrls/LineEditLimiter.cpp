#include "ctrls/LineEditLimiter.h"

#include "common/CommonFun.h"

#include <QLineEdit>

namespace {

int charWeight(QChar ch, bool charMode)
{
    return charMode ? 1 : CommonFun::getDisplayLength(QString(ch));
}

}

int LineEditLimiter::weight(const QString& text, bool charMode)
{
    return charMode ? text.size() : CommonFun::getDisplayLength(text);
}

void LineEditLimiter::cutToMaximum(QLineEdit* edit, int maximum, bool charMode)
{
    if (!edit)
        return;
    QString text = edit->text();
    if (weight(text, charMode) <= maximum)
        return;
    int pos = edit->cursorPosition() - 1;
    if (pos < 0)
        return;
    text.remove(pos, 1);
    while (pos > 0 && weight(text, charMode) > maximum) {
        --pos;
        text.remove(pos, 1);
    }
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
    // from the end of the insertion.
    int sum = 0;
    int fit = 0;
    int walked = 0;
    auto walk = [&](int from, int to) {
        for (int i = from; i < to; ++i) {
            sum += charWeight(text.at(i), charMode);
            ++walked;
            if (sum <= maximum)
                ++fit;
        }
    };
    walk(0, oldPos);
    walk(newPos, length);
    walk(oldPos, newPos);
    if (sum <= maximum)
        return;

    // Never reach before the start of the text.
    const int over = qMin(walked - fit, newPos);
    if (over <= 0)
        return;
    if (over == 1) {
        if (oldPos >= length)
            return;
        text.remove(oldPos, 1);
    } else {
        text.remove(newPos - over, over);
    }
    edit->setText(text);
    edit->setCursorPosition(newPos - over);
}
