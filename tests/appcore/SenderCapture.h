/*
 * Compares an event's payload with an expected list of typed fields. A test describes the payload
 * as a list built with the small helpers below, and readFields streams the bytes in that order,
 * returning an empty text on a full match or a description of the first problem. Records passed by
 * address go through a CopyCheck, which takes<T> builds from the test's own comparison.
 */
#pragma once

// Reads a sender's payload back field by field, exactly as the receiving plugin reads it.

#include "common/BaseEvent.h"

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>

namespace SenderCapture {

// HeapCopy and CallerAddress both travel as a qint64; they differ in the check. A caller's address
// is compared with the expected number, a heap copy's address is handed to the CopyCheck.
enum class Kind { String, Bool, Int, Int64, StringList, Bytes, HeapCopy, CallerAddress };

struct Field
{
    Kind kind;
    QVariant value;
};

inline Field str(const QString& value) { return {Kind::String, value}; }
inline Field boolean(bool value) { return {Kind::Bool, value}; }
inline Field integer(int value) { return {Kind::Int, value}; }
inline Field int64(qint64 value) { return {Kind::Int64, value}; }
inline Field list(const QStringList& value) { return {Kind::StringList, value}; }
inline Field bytes(const QByteArray& value) { return {Kind::Bytes, value}; }
// Carries no expected value, because the address is only known once the payload is read.
inline Field heapCopy() { return {Kind::HeapCopy, {}}; }
inline Field callerAddress(qint64 value) { return {Kind::CallerAddress, value}; }

// Above 32 bits, so a cut address would show.
constexpr qint64 kCallerAddress = Q_INT64_C(0x7fff12345678);

// Takes the heap copy at an address as the receiver does; empty when it holds the record sent.
using CopyCheck = std::function<QString(BaseEvent*, qint64)>;

// T is named by the caller and Same is deduced; same gets the taken record and returns true on a
// match.
template <class T, class Same>
CopyCheck takes(Same same)
{
    return [same](BaseEvent* event, qint64 address) -> QString {
        // Owning the record here frees it when the check returns, whether it matched or not.
        std::unique_ptr<T> record = event->takeHeapCopy<T>(address);
        if (!record)
            return QStringLiteral("no heap copy of the record at %1").arg(address);
        return same(*record) ? QString() : QStringLiteral("heap copy differs from the record sent");
    };
}

// The stream holds no type marks, so T must be the type the sender wrote; a wrong one also shifts
// the fields after it.
template <class T>
QString readAs(QDataStream& in, const QVariant& expected, const char* what)
{
    T value{};
    in >> value;
    if (QVariant::fromValue(value) == expected)
        return QString();
    return QStringLiteral("%1 field: got %2, expected %3")
        .arg(QLatin1String(what), QVariant::fromValue(value).toString(), expected.toString());
}

// Empty when the payload holds exactly the fields; the address it carries goes to `carried`.
inline QString readFields(BaseEvent* event, const QList<Field>& fields, const CopyCheck& checkCopy,
                          qint64* carried)
{
    // The stream reads through a pointer to this copy, so it must be declared first and outlive
    // the stream.
    QByteArray copy = event->payload;
    QDataStream in(&copy, QIODevice::ReadOnly);
    for (const Field& field : fields) {
        QString problem;
        switch (field.kind) {
        case Kind::String:
            problem = readAs<QString>(in, field.value, "QString");
            break;
        case Kind::Bool:
            problem = readAs<bool>(in, field.value, "bool");
            break;
        case Kind::Int:
            problem = readAs<int>(in, field.value, "int");
            break;
        case Kind::Int64:
            problem = readAs<qint64>(in, field.value, "qint64");
            break;
        case Kind::StringList:
            problem = readAs<QStringList>(in, field.value, "QStringList");
            break;
        case Kind::Bytes:
            problem = readAs<QByteArray>(in, field.value, "QByteArray");
            break;
        case Kind::CallerAddress:
            *carried = field.value.toLongLong();
            problem = readAs<qint64>(in, field.value, "qint64");
            break;
        case Kind::HeapCopy: {
            qint64 address = 0;
            in >> address;
            *carried = address;
            problem = checkCopy ? checkCopy(event, address) : QStringLiteral("row has a heap copy but no check");
            break;
        }
        }
        // Stops at the first problem, since later fields may no longer line up.
        if (!problem.isEmpty())
            return problem;
    }
    // A read past the end yields 0 or empty, which an expected 0 would match; only the status
    // tells.
    if (in.status() != QDataStream::Ok)
        return QStringLiteral("payload shorter than its fields");
    if (!in.atEnd())
        return QStringLiteral("payload has %1 bytes beyond its fields").arg(copy.size() - in.device()->pos());
    return QString();
}

} // namespace SenderCapture
