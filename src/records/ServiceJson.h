#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <json/json.h>

// The one way request classes and their records read the service's JSON. Nothing here
// throws: a value of the wrong kind, a missing key or a root that is not an object reads
// as the empty text, 0 or false, as a missing key would.
namespace ServiceJson {

// What a parse counts of a body in one forward pass before anything is built: values (each
// object, array, text, number, flag and null; member names are not values) and nesting.
struct Shape
{
    qint64 values = 0;
    int depth = 0;   // the deepest level reached
};
enum class Parsed { Ok, TooManyValues, TooDeep, Broken };
// Counts the values and nesting of utf8, stopping as soon as either passes its bound
// (TooManyValues, TooDeep); Ok says nothing of the syntax. Linear, and keeps no stack.
Parsed measure(const char* data, qint64 size, qint64 maxValues, int maxDepth, Shape* shape = nullptr);
// Parses a body of any root (UTF-8, comments allowed) after measure() under the bounds of
// service answers (OutsideBounds::kAnswerValues, kAnswerDepth): what passes them is never built.
Parsed parseBounded(const QByteArray& utf8, Json::Value* root, Shape* shape = nullptr);
// Parses run so far on the GUI thread and on other threads: the GUI thread of the program
// gets parsed answers (AnswerGate), so only small local texts are parsed there.
struct ParseCounts
{
    qint64 onGuiThread = 0;
    qint64 offGuiThread = 0;
    qint64 bytesOnGuiThread = 0;   // what the parses on the GUI thread were handed
};
ParseCounts parseCounts();

// Parses a body (UTF-8, comments allowed) with parseBounded(). False unless it is a JSON object.
bool parseObject(const QByteArray& utf8, Json::Value* root);
bool parseObject(const QString& text, Json::Value* root);
// The same for a body whose root must be an array.
bool parseArray(const QByteArray& utf8, Json::Value* root);
bool parseArray(const QString& text, Json::Value* root);

// The member key of object; null when object is no object or lacks the key.
const Json::Value& member(const Json::Value& object, const char* key);
// Present and not null.
bool has(const Json::Value& object, const char* key);
// The member when it is an object, else null.
const Json::Value& object(const Json::Value& object, const char* key);
// The member when it is an array, else null.
const Json::Value& array(const Json::Value& object, const char* key);

// Strings from their UTF-8; numbers and flags as their text ("12", "true"); else "".
QString valueText(const Json::Value& value);
QString text(const Json::Value& object, const char* key);
// The texts (valueText) of an array member; none when it is no array.
QStringList texts(const Json::Value& object, const char* key);
// Integers and integral numbers in range, flags as 0/1; anything else gives fallback.
qint32 toInt(const Json::Value& object, const char* key, qint32 fallback = 0);
qint64 toInt64(const Json::Value& object, const char* key, qint64 fallback = 0);
// Flags, and numbers as "not 0"; anything else gives fallback.
bool toBool(const Json::Value& object, const char* key, bool fallback = false);
// Numbers, and flags as 1/0; anything else gives fallback.
double toDouble(const Json::Value& object, const char* key, double fallback = 0.0);

// The service code "code" when it is an integer; false for a text, a missing code or
// any other kind.
bool serviceCode(const Json::Value& root, qint64* code);
// For answers that may leave the code out: a missing or null "code" reads as 0; a code of
// any other kind than an integer gives false.
bool serviceCodeOrZero(const Json::Value& root, qint64* code);

} // namespace ServiceJson
