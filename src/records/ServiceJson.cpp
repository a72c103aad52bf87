#include "records/ServiceJson.h"

#include <memory>
#include <string>

namespace ServiceJson {

namespace {

const Json::Value& nullValue()
{
    static const Json::Value value;
    return value;
}

bool parseRoot(const QByteArray& utf8, Json::Value* root, Json::ValueType kind)
{
    if (!root)
        return false;
    Json::Value value;
    try {
        Json::CharReaderBuilder builder;
        const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
        std::string errors;
        if (!reader->parse(utf8.constData(), utf8.constData() + utf8.size(), &value, &errors))
            return false;
    } catch (const std::exception&) {   // nesting beyond the stack limit
        return false;
    }
    if (value.type() != kind)
        return false;
    root->swap(value);
    return true;
}

} // namespace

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
    if (value.isInt64())
        return value.asInt64();
    return fallback;
}

qint32 toInt(const Json::Value& object, const char* key, qint32 fallback)
{
    const Json::Value& value = member(object, key);
    if (value.isBool())
        return value.asBool() ? 1 : 0;
    if (value.isInt())
        return value.asInt();
    return fallback;
}

bool toBool(const Json::Value& object, const char* key, bool fallback)
{
    const Json::Value& value = member(object, key);
    if (value.isBool())
        return value.asBool();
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
