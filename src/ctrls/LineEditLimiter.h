#pragma once

class QLineEdit;
class QString;

// The length limit shared by the line edits. The weighted length counts every
// ideograph U+4E00..U+9FA5 as two (CommonFun::getDisplayLength); in character mode
// every character counts one.
class LineEditLimiter
{
public:
    static int weight(const QString& text, bool charMode);

    // Cuts the text before the cursor until it fits. The cut stops at the start of the
    // text: characters after the cursor are never removed, so a text over the limit with
    // the cursor at 0 is left as it is.
    static void cutToMaximum(QLineEdit* edit, int maximum, bool charMode);

    // After a cursor move from oldPos to newPos: removes the inserted characters that do
    // not fit (the one just typed, or the tail of a paste).
    static void enforce(QLineEdit* edit, int oldPos, int newPos, int maximum, bool charMode);
};
