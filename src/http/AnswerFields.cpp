#include "http/AnswerGate.h"

#include "constants/OutsideBounds.h"

#include <QMap>

// The table of readers whose answers hold fields longer than the gate's defaults: each row
// names those fields and their bounds; every other field of every answer gets the default.
namespace AnswerGate {

namespace {

Field text(const char* path, qint64 bound)
{
    Field field{Field::Text, {}, bound};
    for (const QByteArray& key : QByteArray(path).split('.'))
        field.keys.push_back(key.toStdString());
    return field;
}

Field list(const char* path, qint64 bound)
{
    Field field = text(path, bound);
    field.kind = Field::List;
    return field;
}

const std::vector<std::pair<const char*, Fields>>& table()
{
    using namespace OutsideBounds;
    static const std::vector<std::pair<const char*, Fields>> rows = {
        // Trees whose nodes share one budget: any one list of them may hold most of it.
        {"CHttpApplicationOperationNew", {list("*", kWorkbenchNodes)}},
        {"CHttpCheckVersion", {text("changeLog", kVersionChangeLogChars)}},
        // The upgrade window reads the same answer.
        {"upGrade", {text("changeLog", kVersionChangeLogChars)}},
        {"HttpAtMe", {text("body", kServerMessageBodyChars)}},
        {"HttpConernOperation",
         {text("body", kServerMessageBodyChars), list("userIdList", kConcernPeople), list("attention", kConcernPeople),
          list("at", kConcernPeople)}},
        {"HttpContactFun", {list("*", kRosterEntries)}},
        {"HttpDynamicFun",
         {text("content", kMomentsPostChars), text("info", kForumPostInfoChars)}},
        // Saved texts, posts and chat records: their pages cut what they convert.
        {"HttpFavorite", {text("content", kOpenedTextChars), text("t", kOpenedTextChars)}},
        {"HttpHistoryMsg",
         {text("bd", kServerMessageBodyChars), list("invitee", kMessageMembers), list("chs", kMessageMembers)}},
        {"HttpOrgFun", {list("org", kOrgTreeNodes), list("emp", kOrgTreeNodes)}},
    };
    return rows;
}

} // namespace

const Fields* fieldsOf(const char* reader)
{
    if (!reader)
        return nullptr;
    for (const auto& row : table()) {
        if (qstrcmp(row.first, reader) == 0)
            return &row.second;
    }
    return nullptr;
}

std::vector<std::string> readersWithFields()
{
    std::vector<std::string> names;
    for (const auto& row : table())
        names.emplace_back(row.first);
    return names;
}

} // namespace AnswerGate
