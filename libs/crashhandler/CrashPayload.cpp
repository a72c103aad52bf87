/*
 * Writes and reads crash facts as one text of "key:value;" fields with four-character keys.
 * CrashPayloadFixedPart builds the leading texts on the heap; CrashPayloadFormat copies such a
 * part into a caller's buffer and adds the remaining facts without allocating. For reading,
 * CrashPayloadReadCommandLine finds the marker and decodes the Base64 token behind it, then
 * CrashPayloadReadFields splits the result and ReadField stores each value in CrashData. The keys
 * of the writers and of ReadField have to match, as an unknown key is passed over silently.
 */
#include "CrashPayload.h"

#include <cstring>

#include "CrashHelpers.h"

const char kCrashDataMarker[] = "--Zq_CR_DATA:";

namespace {

// A null or empty text leaves its field out, so the reader keeps what CrashData already holds.
// Base64 has neither ':' nor ';', at which CrashPayloadReadFields splits, so the text itself may
// contain both.
void AppendTextField(std::string &payload, const char *key, const char *value)
{
    if (!value || !*value)
        return;
    payload += key;
    payload += ':';
    payload += Base64EncodeText(value, std::strlen(value));
    payload += ';';
}

// Always 16 digits, so a field with a four-character key takes 24 characters. The "0x" makes
// ReadNumber read it as hexadecimal.
void AppendHexField(CrashTextBuffer &out, const char *key, uint64_t value)
{
    out.Append(key);
    out.Append(":0x");
    out.AppendHex(value, 16);
    out.Append(";");
}

void AppendSignedField(CrashTextBuffer &out, const char *key, int64_t value)
{
    out.Append(key);
    out.Append(":");
    out.AppendSigned(value);
    out.Append(";");
}

void AppendUnsignedField(CrashTextBuffer &out, const char *key, uint64_t value)
{
    out.Append(key);
    out.Append(":");
    out.AppendUnsigned(value);
    out.Append(";");
}

// Leading digits with an optional sign; 0 when there are none.
int64_t ReadSigned(const std::string &value)
{
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    uint64_t result = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        result = result * 10 + uint64_t(value[i] - '0');
    // Negated as unsigned, the counterpart of AppendSigned, so the lowest int64_t also reads back
    // unchanged.
    return static_cast<int64_t>(negative ? ~result + 1 : result);
}

// "0x" and hexadecimal digits, or a decimal number; false when it is neither.
bool ReadNumber(const std::string &value, uint64_t &result)
{
    // Reading stops at the first character that is not a digit: "0x1Fz" gives 31 and "12ab" gives
    // 12, while "0xz" is refused. result is written only on success.
    size_t i = 0;
    uint64_t number = 0;
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        for (i = 2; i < value.size(); ++i) {
            const char c = value[i];
            int digit;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (c >= 'a' && c <= 'f')
                digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                digit = c - 'A' + 10;
            else
                break;
            number = (number << 4) | uint64_t(digit);
        }
        if (i == 2)
            return false;
        result = number;
        return true;
    }
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+'))
        negative = value[i++] == '-';
    const size_t firstDigit = i;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i)
        number = number * 10 + uint64_t(value[i] - '0');
    if (i == firstDigit)
        return false;
    result = negative ? ~number + 1 : number;
    return true;
}

// When a key comes twice, the later field overwrites the earlier one.
void ReadField(const std::string &key, const std::string &value, CrashData &data)
{
    struct TextField { const char *key; std::string CrashData::*member; };
    static const TextField texts[] = {
        {"apna", &CrashData::appName},     {"apvr", &CrashData::appVersion},
        {"prna", &CrashData::productName}, {"sapa", &CrashData::savePath},
        {"wana", &CrashData::waitEventName}, {"crna", &CrashData::crashName},
        {"srhn", &CrashData::handlerName},
    };
    for (const TextField &field : texts) {
        if (key == field.key) {
            data.*field.member = Base64DecodeText(value.data(), value.size());
            return;
        }
    }

    // ReadSigned cannot fail, so a value without digits stores 0 here. The numbers further down
    // keep their old value instead.
    if (key == "pid0")
        data.processId = static_cast<int32_t>(ReadSigned(value));
    else if (key == "tid0")
        data.threadId = static_cast<int32_t>(ReadSigned(value));
    else if (key == "wafd")
        data.waitDescriptor = static_cast<int32_t>(ReadSigned(value));
    else if (key == "eip0")
        data.instructionPointer = ReadSigned(value);
    else if (key == "esp0")
        data.stackPointer = ReadSigned(value);
    else if (key == "ebp0")
        data.framePointer = ReadSigned(value);

    // Each row sets either wide or narrow, and the one that is not null tells which width to
    // store.
    struct NumberField { const char *key; uint64_t CrashData::*wide; uint32_t CrashData::*narrow; };
    static const NumberField numbers[] = {
        {"expt", &CrashData::exceptionPointers, nullptr},
        {"exco", nullptr, &CrashData::exceptionCode},
        {"exfl", nullptr, &CrashData::exceptionFlags},
        {"exad", &CrashData::exceptionAddress, nullptr},
        {"exf1", &CrashData::exceptionParam1, nullptr},
        {"exf2", &CrashData::exceptionParam2, nullptr},
    };
    for (const NumberField &field : numbers) {
        uint64_t number = 0;
        if (key != field.key || !ReadNumber(value, number))
            continue;
        if (field.wide)
            data.*field.wide = number;
        else
            data.*field.narrow = static_cast<uint32_t>(number);
    }
}

} // namespace

// Allocates, and takes the trace lock through CrashTrace, so it has to run outside a signal
// handler.
std::string CrashPayloadFixedPart(uint64_t exceptionPointers, const CrashPayloadTexts &texts)
{
    char expt[32];
    CrashTextBuffer buffer(expt, sizeof(expt));
    AppendHexField(buffer, "expt", exceptionPointers);
    std::string payload(buffer.Data(), buffer.Length());
    CrashTrace("FMCT 1");
    AppendTextField(payload, "apna", texts.appName);
    CrashTrace("FMCT 2");
    AppendTextField(payload, "apvr", texts.appVersion);
    CrashTrace("FMCT 3");
    AppendTextField(payload, "prna", texts.productName);
    CrashTrace("FMCT 4");
    AppendTextField(payload, "sapa", texts.savePath);
    CrashTrace("FMCT 5");
    AppendTextField(payload, "wana", texts.waitEventName);
    CrashTrace("FMCT 6");
    AppendTextField(payload, "crna", texts.crashName);
    return payload;
}

// Room for what CrashPayloadFormat adds behind the fixed part, whose own length has to be added to
// it. The 512 also covers "srhn:", its semicolon and the closing NUL.
size_t CrashPayloadVariableCapacity(size_t handlerNameLength)
{
    // Twelve numeric fields of at most 8 + 20 characters each, and the handler name.
    return 512 + Base64EncodedLength(handlerNameLength);
}

// Uses neither the heap nor a lock, as a signal handler requires. Returns the length without the
// NUL, or 0 when capacity is 0 or something did not fit; out may then hold an unfinished text
// without a NUL.
size_t CrashPayloadFormat(char *out, size_t capacity, const char *fixedPart, size_t fixedLength,
                          const CrashPayloadFacts &facts)
{
    if (capacity == 0)
        return 0;
    // One byte is held back for the NUL written at the end.
    CrashTextBuffer buffer(out, capacity - 1);
    buffer.Append(fixedPart, fixedLength);
    CrashTraceSafe("FMCT 7");
    if (facts.handlerName && *facts.handlerName) {
        char encoded[128];
        const size_t n = Base64EncodeInto(facts.handlerName, std::strlen(facts.handlerName),
                                          encoded, sizeof(encoded));
        buffer.Append("srhn:");
        buffer.Append(encoded, n);
        buffer.Append(";");
    }
    CrashTraceSafe("FMCT 8");
    AppendSignedField(buffer, "pid0", facts.processId);
    AppendSignedField(buffer, "tid0", facts.threadId);
    CrashTraceSafe("FMCT 9");
    AppendUnsignedField(buffer, "exco", facts.exceptionCode);
    AppendUnsignedField(buffer, "exfl", facts.exceptionFlags);
    AppendHexField(buffer, "exad", facts.exceptionAddress);
    AppendHexField(buffer, "exf1", facts.exceptionParam1);
    AppendHexField(buffer, "exf2", facts.exceptionParam2);
    CrashTraceSafe("FMCT 10");
    AppendSignedField(buffer, "eip0", facts.instructionPointer);
    AppendSignedField(buffer, "esp0", facts.stackPointer);
    AppendSignedField(buffer, "ebp0", facts.framePointer);
    AppendSignedField(buffer, "wafd", facts.waitDescriptor);
    // One check at the end is enough, because CrashTextBuffer stays overflowed after the first
    // refused piece.
    if (buffer.Overflowed())
        return 0;
    out[buffer.Length()] = '\0';
    return buffer.Length();
}

// Walks the text once, remembering where the current field and its value start. In "pid0:42;" the
// colon at 4 puts valueStart at 5, and the semicolon at 7 hands over "pid0" and "42". Members
// without a field are left as they were.
void CrashPayloadReadFields(const std::string &payload, CrashData &data)
{
    size_t fieldStart = 0;
    size_t valueStart = std::string::npos;
    // valueStart - 1 is the colon's place, so a key shorter than four characters, as in "abc:1",
    // drops the field.
    auto finishField = [&](size_t end) {
        // The key is the field's first four characters; anything more before the colon is
        // ignored, and a field without a colon has no value.
        if (valueStart != std::string::npos && valueStart - 1 - fieldStart >= 4)
            ReadField(payload.substr(fieldStart, 4), payload.substr(valueStart, end - valueStart),
                      data);
    };
    for (size_t i = 0; i < payload.size(); ++i) {
        if (payload[i] == ':') {
            // Every colon moves the start, so a value begins after the last colon of its field.
            valueStart = i + 1;
        } else if (payload[i] == ';') {
            finishField(i);
            fieldStart = i + 1;
            valueStart = std::string::npos;
        }
    }
    // The last field may come without its semicolon.
    if (fieldStart < payload.size())
        finishField(payload.size());
}

// True means that a token was found and decoded, not that it held a known field.
bool CrashPayloadReadCommandLine(const char *commandLine, size_t length, CrashData &data)
{
    if (!commandLine)
        return false;
    // Ends at length or at an earlier NUL, so commandLine needs no NUL within length.
    const std::string text(commandLine, strnlen(commandLine, length));
    const size_t marker = text.find(kCrashDataMarker);
    if (marker == std::string::npos)
        return false;
    const size_t tokenStart = marker + std::strlen(kCrashDataMarker);
    // Line breaks do not end the token; Base64DecodeText skips them.
    size_t tokenEnd = text.find_first_of(" \t", tokenStart);
    if (tokenEnd == std::string::npos)
        tokenEnd = text.size();
    // One Base64 character carries 6 bits, too few for a byte.
    if (tokenEnd - tokenStart < 2)
        return false;
    const std::string payload = Base64DecodeText(text.data() + tokenStart, tokenEnd - tokenStart);
    CrashPayloadReadFields(payload, data);
    return true;
}
