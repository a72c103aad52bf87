#include "common/CChCharacterToPP.h"

#include <QByteArray>
#include <QTextCodec>

#include <algorithm>
#include <memory>

#include "constants/PinyinSyllables.h"

namespace {

const char UNKNOWN_SYLLABLE[] = "?";

// Code page 936. The conversion keeps its state in the caller's ConverterState, so
// threads never share one; no process-wide locale is touched.
QTextCodec* codePage()
{
    static QTextCodec* const codec = QTextCodec::codecForName("GBK");
    return codec;
}

// Encodes characters one at a time. One instance per conversion: the converter state
// lives here, so concurrent conversions never share one.
class CodePageEncoder
{
public:
    // The character's bytes (one, or two with a lead byte from 0x81); false when the
    // code page cannot represent it (a zero character counts as the end of the text).
    bool encode(const QChar* start, int units, QByteArray& bytes)
    {
        if (!m_codec)
            return false;
        bytes = m_codec->fromUnicode(start, units, m_encodeState.get());
        bool ok = m_encodeState->invalidChars == 0 && m_encodeState->remainingChars == 0
                  && isCodePageCharacter(bytes);
        if (ok) {
            // The codec may substitute a look-alike or "?"; only an exact round trip counts.
            const QString back = m_codec->toUnicode(bytes.constData(), bytes.size(), m_decodeState.get());
            ok = back.size() == units && std::equal(start, start + units, back.constData());
        }
        if (!ok) {
            // Fresh states, so a half-read surrogate cannot spill into the next character.
            m_encodeState = newState();
            m_decodeState = newState();
        }
        return ok;
    }

private:
    static bool isCodePageCharacter(const QByteArray& bytes)
    {
        if (bytes.size() == 1)
            return uchar(bytes.at(0)) != 0 && uchar(bytes.at(0)) <= 0x80;
        if (bytes.size() == 2)
            return uchar(bytes.at(0)) >= 0x81 && uchar(bytes.at(0)) <= 0xFE;
        return false;
    }

    static std::unique_ptr<QTextCodec::ConverterState> newState()
    {
        return std::make_unique<QTextCodec::ConverterState>(QTextCodec::IgnoreHeader);
    }

    QTextCodec* m_codec = codePage();
    std::unique_ptr<QTextCodec::ConverterState> m_encodeState = newState();
    std::unique_ptr<QTextCodec::ConverterState> m_decodeState = newState();
};

// What one code-page character adds to a result: an ASCII byte itself, the syllable of
// a GB2312 pair, nothing for anything else.
const char* contribution(const QByteArray& bytes, char* single)
{
    const uchar lead = uchar(bytes.at(0));
    if (bytes.size() == 1) {
        if (lead >= 0x80)
            return nullptr;
        single[0] = char(lead);
        single[1] = '\0';
        return single;
    }
    const uchar trail = uchar(bytes.at(1));
    if (lead < 0xA1 || trail < 0xA1)
        return nullptr;
    return gbCodeToPinyin(lead * 100u + trail - 16160u);
}

} // namespace

const char* gbCodeToPinyin(unsigned int code)
{
    const unsigned int zone = code / 100;
    const unsigned int position = code % 100;
    if (position < 1 || position > 94)
        return UNKNOWN_SYLLABLE;

    if (zone >= PINYIN_LEVEL2_FIRST_ZONE && zone <= PINYIN_LEVEL2_LAST_ZONE) {
        const std::uint16_t syllable =
            PINYIN_LEVEL2_SYLLABLES[(zone - PINYIN_LEVEL2_FIRST_ZONE) * 94 + position - 1];
        if (syllable != PINYIN_NO_SYLLABLE)
            return PINYIN_SYLLABLES[syllable];
    }

    const PinyinRun* begin = PINYIN_LEVEL1_RUNS;
    const PinyinRun* end = PINYIN_LEVEL1_RUNS + PINYIN_LEVEL1_RUN_COUNT;
    const PinyinRun* after = std::upper_bound(
        begin, end, code, [](unsigned int value, const PinyinRun& run) { return value < run.first; });
    if (after != begin && code <= (after - 1)->last)
        return PINYIN_SYLLABLES[(after - 1)->syllable];
    return UNKNOWN_SYLLABLE;
}

CChCharacterToPP* CChCharacterToPP::instance()
{
    static CChCharacterToPP* const converter = new CChCharacterToPP;
    return converter;
}

CChCharacterToPP::~CChCharacterToPP() = default;

QString CChCharacterToPP::toFullPinyin(const QString& text, bool firstCharOnly) const
{
    if (text.isEmpty())
        return QString();

    const int size = firstCharOnly ? 1 : text.size();
    CodePageEncoder encoder;
    QByteArray result;
    QByteArray bytes;
    char single[2];
    for (int pos = 0; pos < size;) {
        const int units = (pos + 1 < size && text.at(pos).isHighSurrogate()
                           && text.at(pos + 1).isLowSurrogate()) ? 2 : 1;
        // The first character the code page lacks ends the spelling.
        if (!encoder.encode(text.constData() + pos, units, bytes))
            break;
        if (const char* piece = contribution(bytes, single))
            result.append(piece);
        pos += units;
    }
    return QString::fromLatin1(result).toLower();
}

QString CChCharacterToPP::toPinyinInitials(const QString& text) const
{
    QString result;
    CodePageEncoder encoder;
    QByteArray bytes;
    char single[2];
    // Unit by unit, so a surrogate pair (never in the code page) simply adds nothing.
    for (int pos = 0; pos < text.size(); ++pos) {
        if (!encoder.encode(text.constData() + pos, 1, bytes))
            continue;
        if (const char* piece = contribution(bytes, single))
            result.append(QChar::fromLatin1(piece[0]).toLower());
    }
    return result;
}
