#pragma once

#include <QString>

// One upper-case initial of the Mandarin reading for each code point from U+4E00 to
// U+9FA5, indexed by (code point - 0x4E00). Code points outside the range have none.
extern const QString& PINYIN_INITIALS;

constexpr ushort PINYIN_INITIALS_FIRST = 0x4E00;
constexpr ushort PINYIN_INITIALS_LAST = 0x9FA5;
