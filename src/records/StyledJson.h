#pragma once

#include <QString>

#include <json/json.h>

// The indented JSON form that favorites, colleague-circle contents and their
// neighbours send: three-space indentation, object keys in ascending order,
// a final line feed; a null value is "null".
namespace StyledJson {

QString write(const Json::Value &value);

// Member key of object as text (numbers become their decimal text, a missing
// key ""); throws jsoncpp's error for an object or array.
QString text(const Json::Value &object, const char *key);

} // namespace StyledJson
