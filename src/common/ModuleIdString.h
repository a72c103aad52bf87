#pragma once

#include <QString>

#include <cstddef>
#include <cstring>
#include <utility>

// A module identifier of ModuleIds.h as a QString over data built at compile time, as
// QStringLiteral builds it: every event carries two identifiers, and copying or dropping
// such a string touches no reference count and allocates nothing.
//
//     const QString kLoginView = moduleIdString<PLUGIN_ID_DOVANEVIEW>();
namespace ModuleIdDetail {

constexpr char16_t asciiUnit(char c)
{
    // Identifiers are plain ASCII; anything else would be widened wrongly, so refuse it.
    return static_cast<unsigned char>(c) < 0x80 ? char16_t(c) : throw "module identifiers are ASCII";
}

template <int N, std::size_t... I>
constexpr QStaticStringData<N> staticData(const char (&id)[N + 1], std::index_sequence<I...>)
{
    return {Q_STATIC_STRING_DATA_HEADER_INITIALIZER(N), {asciiUnit(id[I])..., u'\0'}};
}

} // namespace ModuleIdDetail

template <const auto& Id>
QString moduleIdString()
{
    constexpr int size = int(sizeof(Id)) - 1;
    static constexpr QStaticStringData<size> data =
        ModuleIdDetail::staticData<size>(Id, std::make_index_sequence<std::size_t(size)>());
    QStringDataPtr holder{data.data_ptr()};
    return QString(holder);
}

// Equal identifiers, decided on the router's path without a call into Qt: copies of one
// string share their characters.
inline bool sameModuleId(const QString& a, const QString& b)
{
    const int size = a.size();
    if (size != b.size())
        return false;
    const QChar* const left = a.constData();
    const QChar* const right = b.constData();
    return left == right || std::memcmp(left, right, std::size_t(size) * sizeof(QChar)) == 0;
}
