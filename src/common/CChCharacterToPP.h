#pragma once

#include <QString>

// Syllable of a GB2312 zone-position code (zone * 100 + position): upper-case ASCII in
// static storage, or "?" for symbols, unassigned codes and characters without a reading.
const char* gbCodeToPinyin(unsigned int code);

// Chinese text to pinyin through code page 936: every GB2312 character has exactly one
// syllable, whatever its neighbours. ASCII passes through; a GBK character outside
// GB2312 adds nothing; a character the code page lacks ends the full spelling.
// Both conversions are safe to call from several threads at once.
class CChCharacterToPP
{
public:
    static CChCharacterToPP* instance();
    virtual ~CChCharacterToPP();

    // Lower-case syllables joined without separator: "张三" gives "zhangsan".
    // With firstCharOnly only the first UTF-16 unit of the text is converted.
    QString toFullPinyin(const QString& text, bool firstCharOnly) const;
    // One lower-case letter (or "?") per character: "张三" gives "zs".
    QString toPinyinInitials(const QString& text) const;

private:
    CChCharacterToPP() = default;
};
