/*
 * Parses the service's JSON under bounds and reads members from it without throwing on a wrong
 * kind. Every parse runs through parseBounded, which notes the thread, lets measure count the raw
 * bytes and builds values only when both bounds hold. The readers look members up through member,
 * which answers a missing one with a shared null value, and test the kind before they convert. The
 * parse counters are the state that threads share.
 */
#include "records/ServiceJson.h"

#include "constants/OutsideBounds.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <atomic>

#include <memory>
#include <string>
#include <vector>

namespace ServiceJson {

namespace {

const Json::Value& nullValue()
{
    // Static, so that the references handed out stay valid after the call; the readers return it
    // in place of a missing value.
    static const Json::Value value;
    return value;
}

// Writes to root only on success, so a caller's value survives a broken body or a root of another
// kind. A null root is refused before anything is parsed or counted.
bool parseRoot(const QByteArray& utf8, Json::Value* root, Json::ValueType kind)
{
    if (!root)
        return false;
    Json::Value value;
    if (parseBounded(utf8, &value) != Parsed::Ok || value.type() != kind)
        return false;
    root->swap(value);
    return true;
}

// Plain statistics that guard no other data, so relaxed order is enough.
std::atomic<qint64> s_parsesOnGui{0};
std::atomic<qint64> s_parsesOffGui{0};
std::atomic<qint64> s_bytesOnGui{0};

// Before the application object exists, a parse counts as off the GUI thread.
bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Where a number, flag or null (or any other bare word) ends.
bool endsBareWord(char c)
{
    return isSpace(c) || c == ',' || c == ':' || c == '{' || c == '[' || c == '}' || c == ']' || c == '"'
           || c == '/';
}

} // namespace

// In {"a":[1,"b"]} the object, the array, 1 and "b" make 4 values at depth 2; "a" is a name and is
// not counted.
Parsed measure(const char* data, qint64 size, qint64 maxValues, int maxDepth, Shape* shape)
{
    Shape counted;
    // The open containers, '{' or '[': at most maxDepth + 1, for the pass stops there.
    std::vector<char> open;
    Parsed verdict = Parsed::Ok;
    // A text is a value unless a ':' follows it inside an object (a member name): decided at
    // the next sign. Anywhere else the parser takes it as a value, so it is counted as one.
    bool textPending = false;
    // Exactly maxValues values still pass; the next one ends the pass.
    const auto countValue = [&] {
        if (++counted.values > maxValues)
            verdict = Parsed::TooManyValues;
    };
    qint64 i = 0;
    while (i < size && verdict == Parsed::Ok) {
        const char c = data[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (textPending) {
            textPending = false;
            if (c != ':' || open.empty() || open.back() != '{') {
                countValue();
                if (verdict != Parsed::Ok)
                    break;
            }
        }
        switch (c) {
        case '"':
            // A backslash skips the sign after it, so an escaped quote does not end the text. An
            // unclosed text runs i past size, which ends the outer loop.
            for (++i; i < size && data[i] != '"'; ++i) {
                if (data[i] == '\\')
                    ++i;
            }
            ++i;
            textPending = true;
            continue;
        case '{':
        case '[':
            // The value is counted before the depth is tested, so an opener that passes both
            // bounds reports TooDeep.
            countValue();
            open.push_back(c);
            counted.depth = std::max(counted.depth, int(open.size()));
            if (int(open.size()) > maxDepth)
                verdict = Parsed::TooDeep;
            ++i;
            continue;
        case '}':
        case ']':
            // Stray closers must not buy depth for later openers.
            if (!open.empty())
                open.pop_back();
            ++i;
            continue;
        case ',':
        case ':':
            ++i;
            continue;
        case '/':
            if (i + 1 < size && data[i + 1] == '/') {
                // The parser ends a line comment at either line end.
                while (i < size && data[i] != '\n' && data[i] != '\r')
                    ++i;
                continue;
            }
            if (i + 1 < size && data[i + 1] == '*') {
                i += 2;
                while (i + 1 < size && !(data[i] == '*' && data[i + 1] == '/'))
                    ++i;
                i += 2;
                continue;
            }
            // A lone slash leaves the switch and is counted as a bare word.
            break;
        default:
            break;
        }
        countValue();
        // Moves on before testing: a sign that itself ends a word, such as a lone slash, would
        // otherwise hold the loop in place.
        for (++i; i < size && !endsBareWord(data[i]); ++i) {
        }
    }
    // A text at the very end has no next sign to decide it; a body of just "a" counts 1 here.
    if (verdict == Parsed::Ok && textPending)
        countValue();
    // Filled on a refusal too, including the value or level that went past the bound.
    if (shape)
        *shape = counted;
    return verdict;
}

// root may be null when only the verdict matters; on any verdict but Ok it is left untouched. A
// body that measure refuses still shows in the counters.
Parsed parseBounded(const QByteArray& utf8, Json::Value* root, Shape* shape)
{
    if (onGuiThread()) {
        s_parsesOnGui.fetch_add(1, std::memory_order_relaxed);
        s_bytesOnGui.fetch_add(utf8.size(), std::memory_order_relaxed);
    } else {
        s_parsesOffGui.fetch_add(1, std::memory_order_relaxed);
    }
    const Parsed verdict = measure(utf8.constData(), utf8.size(), OutsideBounds::kAnswerValues,
                                   OutsideBounds::kAnswerDepth, shape);
    if (verdict != Parsed::Ok)
        return verdict;
    Json::Value value;
    // jsoncpp can throw while it parses, for instance at its own nesting limit; that counts as a
    // broken body.
    try {
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(utf8.constData(), utf8.constData() + utf8.size(), &value, &errors))
            return Parsed::Broken;
    } catch (const std::exception&) {
        return Parsed::Broken;
    }
    if (root)
        root->swap(value);
    return Parsed::Ok;
}

// The three loads are separate, so parses running meanwhile may show in one number and not yet in
// another.
ParseCounts parseCounts()
{
    ParseCounts counts;
    counts.onGuiThread = s_parsesOnGui.load(std::memory_order_relaxed);
    counts.offGuiThread = s_parsesOffGui.load(std::memory_order_relaxed);
    counts.bytesOnGuiThread = s_bytesOnGui.load(std::memory_order_relaxed);
    return counts;
}

bool parseObject(const QByteArray& utf8, Json::Value* root)
{
    return parseRoot(utf8, root, Json::objectValue);
}

bool parseObject(const QString& text, Json::Value* root)
{
    return parseObject(text.toUtf8(), root);
}

bool parseArray(const QByteArray& utf8, Json::Value* root)
{
    return parseRoot(utf8, root, Json::arrayValue);
}

bool parseArray(const QString& text, Json::Value* root)
{
    return parseArray(text.toUtf8(), root);
}

const Json::Value& member(const Json::Value& object, const char* key)
{
    // The kind is tested first because jsoncpp's find throws on values such as arrays or texts.
    // The result refers into object and lasts no longer than it does.
    if (!object.isObject() || !key)
        return nullValue();
    const Json::Value* found = object.find(key, key + std::char_traits<char>::length(key));
    return found ? *found : nullValue();
}

bool has(const Json::Value& object, const char* key)
{
    return !member(object, key).isNull();
}

const Json::Value& object(const Json::Value& object, const char* key)
{
    const Json::Value& value = member(object, key);
    return value.isObject() ? value : nullValue();
}

const Json::Value& array(const Json::Value& object, const char* key)
{
    const Json::Value& value = member(object, key);
    return value.isArray() ? value : nullValue();
}

QString valueText(const Json::Value& value)
{
    // asString throws for arrays and objects, so the kinds that have a text are named here.
    switch (value.type()) {
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
    case Json::booleanValue:
        return QString::fromStdString(value.asString());
    default:
        return QString();
    }
}

QString text(const Json::Value& object, const char* key)
{
    return valueText(member(object, key));
}

// An item without a text, such as null or an object, gives an empty entry, so positions match the
// array.
QStringList texts(const Json::Value& object, const char* key)
{
    QStringList list;
    for (const Json::Value& item : array(object, key))
        list << valueText(item);
    return list;
}

qint64 toInt64(const Json::Value& object, const char* key, qint64 fallback)
{
    const Json::Value& value = member(object, key);
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    // jsoncpp also accepts reals without a fraction: 3.0 reads as 3, while 3.5 and the text "3"
    // give fallback.
    if (value.isInt64())
        return value.asInt64();
    return fallback;
}

qint32 toInt(const Json::Value& object, const char* key, qint32 fallback)
{
    const Json::Value& value = member(object, key);
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    // The range is that of 32 bits: 3000000000 gives fallback here, though toInt64 reads it.
    if (value.isInt())
        return value.asInt();
    return fallback;
}

bool toBool(const Json::Value& object, const char* key, bool fallback)
{
    const Json::Value& value = member(object, key);
    if (value.isBool())
        return value.asBool();
    // 0.5 is true as well; the text "true" gives fallback.
    if (value.isNumeric())
        return value.asDouble() != 0.0;
    return fallback;
}

double toDouble(const Json::Value& object, const char* key, double fallback)
{
    const Json::Value& value = member(object, key);
    if (value.isBool())
        return value.asBool() ? 1.0 : 0.0;
    if (value.isNumeric())
        return value.asDouble();
    return fallback;
}

// On false, code keeps its old value. code may be null when the caller just wants to know whether
// there is one.
bool serviceCode(const Json::Value& root, qint64* code)
{
    const Json::Value& value = member(root, "code");
    if (value.isBool() || !value.isInt64())
        return false;
    if (code)
        *code = value.asInt64();
    return true;
}

bool serviceCodeOrZero(const Json::Value& root, qint64* code)
{
    if (!has(root, "code")) {
        if (code)
            *code = 0;
        return true;
    }
    return serviceCode(root, code);
}

} // namespace ServiceJson
