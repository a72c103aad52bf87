#include "records/MessageBodyJson.h"

#include "common/CLogManger.h"
#include "constants/OutsideBounds.h"
#include "records/DefaultCuts.h"

#include <cstring>
#include <memory>
#include <vector>

namespace BodyJson {

namespace {

// Building a reader costs more than parsing a short body, so each thread keeps one; a parse
// leaves nothing behind in it.
Json::CharReader &threadReader()
{
    thread_local const std::unique_ptr<Json::CharReader> reader(
        Json::CharReaderBuilder().newCharReader());   // comments allowed and collected, any root
    return *reader;
}

} // namespace

bool parseInto(const QString &text, Json::Value &fresh)
{
    const QByteArray utf8 = text.toUtf8();
    try {
        // No error text is asked for: nobody reads it, and the reader would compose it.
        return threadReader().parse(utf8.constData(), utf8.constData() + utf8.size(), &fresh, nullptr);
    } catch (const Json::Exception &) {   // nesting beyond the reader's stack limit
        return false;
    }
}

bool parse(const QString &text, Json::Value &root)
{
    Json::Value value;
    if (!parseInto(text, value))
        return false;
    root.swap(value);
    return true;
}

void cutToDefaults(Json::Value &root)
{
    static const DefaultCuts::Fields kBodyFields = {
        {DefaultCuts::Field::Text, {"t"}, OutsideBounds::kServerMessageBodyChars},
        {DefaultCuts::Field::Text, {"bd"}, OutsideBounds::kServerMessageBodyChars},
    };
    DefaultCuts::Counts counts;
    DefaultCuts::cutJson(&root, &kBodyFields, &counts);
    if (counts.texts > 0 || counts.elements > 0)
        IMLOG_INFO << "BodyJson: cut " << counts.texts << " texts and " << counts.elements
                   << " list elements of a message body\n";
}

bool withinDepth(const Json::Value &root, int limit)
{
    // Walked with a list of its own: the value may be as deep as the parser allows.
    struct Level { const Json::Value *value; int depth; };
    std::vector<Level> pending{{&root, 1}};
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        if (!level.value->isArray() && !level.value->isObject())
            continue;
        if (level.depth > limit)
            return false;
        for (const Json::Value &child : *level.value)
            pending.push_back({&child, level.depth + 1});
    }
    return true;
}

bool hasAnyKey(const Json::Value &value, std::initializer_list<const char *> keys)
{
    if (!value.isObject())
        return false;
    for (const char *key : keys) {
        if (value.isMember(key))
            return true;
    }
    return false;
}

bool parseObject(const QString &text, Json::Value &root, std::initializer_list<const char *> keys)
{
    Json::Value value;
    if (!parse(text, value) || !hasAnyKey(value, keys))
        return false;
    root.swap(value);
    return true;
}

Members::Members(const Json::Value &object)
    : m_object(object)
{
    if (!object.isObject())
        return;
    const std::size_t count = object.size();
    if (count > kKept) {
        m_kept = false;
        return;
    }
    // Counted rather than compared with end(): every iterator step is a call into jsoncpp.
    auto it = object.begin();
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            ++it;
        const char *nameEnd = nullptr;
        const char *name = it.memberName(&nameEnd);
        m_members[i] = {name, std::size_t(nameEnd - name), &*it};
    }
    m_count = count;
}

bool Members::hasAny(std::initializer_list<const char *> keys) const
{
    for (const char *key : keys) {
        if (find(key, std::strlen(key)))
            return true;
    }
    return false;
}

QString toQString(const Json::Value &value)
{
    // A string converts straight from its bytes; other kinds go through asString, whose
    // text for null (a missing member) is empty.
    if (value.isNull())
        return QString(QLatin1String(""));
    const char *begin = nullptr;
    const char *end = nullptr;
    if (value.getString(&begin, &end))   // false for any other kind
        return QString::fromUtf8(begin, int(end - begin));
    return QString::fromStdString(value.asString());
}

QString textOf(const Json::Value &object, const char *key)
{
    return toQString(object[key]);
}

Json::Value fromQString(const QString &text)
{
    return Json::Value(text.toStdString());
}

const Json::Value &arrayMember(const Json::Value &object, const char *key)
{
    const Json::Value &value = object[key];
    if (!value.isNull() && !value.isArray())
        Json::throwLogicError(std::string("not an array: ") + key);
    return value;
}

QString write(const Json::Value &root)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";   // also drops the blank after ':' and the final line feed
    return QString::fromStdString(Json::writeString(builder, root));
}

} // namespace BodyJson
