/*
 * Packs attachments, the voice part, id lists and acknowledgement pairs into separator-joined
 * column texts, reads them back, and gives a single item a JSON form. Writers encode each
 * free-text field before joining; readers split on the raw separator first and decode the pieces
 * afterwards, so a separator inside a field is not mistaken for a boundary. The list readers
 * append to what the caller passes in, and a text of the wrong shape is skipped. The JSON readers
 * fill a copy and hand it over only when the whole read has succeeded.
 */
#include "db/UrgentMsgCodec.h"

#include "records/MessageBodyJson.h"

#include <algorithm>
#include <limits>

namespace UrgentMsgCodec {

namespace {

const QChar kItemSeparator = QLatin1Char(',');
const QChar kFileSeparator = QLatin1Char(':');
const QChar kPairSeparator = QLatin1Char(';');

// "%" first, so the escapes added for the others are not escaped again.
const struct
{
    QLatin1String plain;
    QLatin1String escaped;
} kEscapes[] = {
    {QLatin1String("%"), QLatin1String("%25")},
    {QLatin1String(","), QLatin1String("%2C")},
    {QLatin1String(":"), QLatin1String("%3A")},
    {QLatin1String(";"), QLatin1String("%3B")},
};

// Splitting must come before decoding: "a%2Cb,c" gives "a,b" and "c", while decoding first would
// give three parts.
QStringList decodedParts(const QString& text, QChar separator)
{
    QStringList parts = text.split(separator, Qt::KeepEmptyParts);
    for (QString& part : parts)
        part = decodeField(part);
    return parts;
}

// The size goes in unencoded, as a decimal number holds none of the escaped characters. Id "f1",
// name "a:b.txt" and size 10 give "f1,a%3Ab.txt,10".
QString fileItemString(const UrgentMsgFileData& file)
{
    return encodeField(file.fileId) + kItemSeparator + encodeField(file.fileName) + kItemSeparator
        + QString::number(file.fileSize);
}

// Ack values are times; a value that is no integer compares by its floating value (0 when
// none).
bool greaterAckValue(const QString& left, const QString& right)
{
    bool leftOk = false;
    bool rightOk = false;
    // Integers are compared as qint64, because a double cannot tell neighbouring values above 2^53
    // apart. As numbers "10" is greater than "9", which a text comparison would reverse.
    const qint64 leftNumber = left.toLongLong(&leftOk);
    const qint64 rightNumber = right.toLongLong(&rightOk);
    if (leftOk && rightOk)
        return leftNumber > rightNumber;
    return left.toDouble() > right.toDouble();
}

} // namespace

QString encodeField(const QString& field)
{
    QString text = field;
    // With the table's order "a%,b" becomes "a%25,b" and then "a%25%2Cb".
    for (const auto& escape : kEscapes)
        text.replace(escape.plain, escape.escaped);
    return text;
}

QString decodeField(const QString& field)
{
    if (!field.contains(QLatin1Char('%')))
        return field;
    // One pass from the left, so "%252C" reads as "%2C" and not as ",".
    QString text;
    text.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        bool replaced = false;
        if (field.at(i) == QLatin1Char('%')) {
            for (const auto& escape : kEscapes) {
                // Lower-case escapes such as "%2c" are read too. A "%" that starts none of the
                // four escapes, or ends the text, is copied as it stands.
                if (field.midRef(i, 3).compare(escape.escaped, Qt::CaseInsensitive) == 0) {
                    text += escape.plain;
                    i += 2;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            text += field.at(i);
    }
    return text;
}

QString joinIds(const QStringList& ids)
{
    QStringList encoded;
    encoded.reserve(ids.size());
    for (const QString& id : ids)
        encoded.append(encodeField(id));
    return encoded.join(kItemSeparator);
}

QStringList splitIds(const QString& text)
{
    // Splitting an empty text with KeepEmptyParts would give one empty id instead of no ids.
    if (text.isEmpty())
        return {};
    return decodedParts(text, kItemSeparator);
}

QString fileListString(const QList<UrgentMsgFileData>& files)
{
    QStringList items;
    items.reserve(files.size());
    for (const UrgentMsgFileData& file : files)
        items.append(fileItemString(file));
    return items.join(kFileSeparator);
}

void appendFileList(QList<UrgentMsgFileData>& files, const QString& text)
{
    if (text.isEmpty())
        return;
    for (const QString& item : text.split(kFileSeparator, Qt::KeepEmptyParts)) {
        const QStringList parts = decodedParts(item, kItemSeparator);
        // An item without exactly three parts is dropped alone; the items around it are still
        // read. A size that is no number becomes 0.
        if (parts.size() != 3)
            continue;
        UrgentMsgFileData file;
        file.fileId = parts.at(0);
        file.fileName = parts.at(1);
        file.fileSize = parts.at(2).toLongLong();
        files.append(file);
    }
}

QString audioString(int type, const UrgentMsgFileData& audio)
{
    // The type decides alone, so audio data held by a message of another type is not written.
    if (type != 1)
        return QString();
    return fileItemString(audio) + kItemSeparator + QString::number(audio.extraNumber);
}

void decodeAudio(UrgentMsgFileData& audio, const QString& text)
{
    if (text.isEmpty())
        return;
    const QStringList parts = decodedParts(text, kItemSeparator);
    // The duration makes this four parts, one more than an attachment. Any other count leaves
    // audio untouched.
    if (parts.size() != 4)
        return;
    audio.fileId = parts.at(0);
    audio.fileName = parts.at(1);
    audio.fileSize = parts.at(2).toLongLong();
    audio.extraNumber = parts.at(3).toInt();
}

QString ackUserListString(const AckPairs& pairs)
{
    QStringList items;
    items.reserve(pairs.size());
    for (const auto& pair : pairs) {
        // The pair ("u1", empty) is written as "u1,0", which greaterAckValue then reads as the
        // integer 0.
        const QString value = pair.second.isEmpty() ? QStringLiteral("0") : pair.second;
        items.append(encodeField(pair.first) + kItemSeparator + encodeField(value));
    }
    return items.join(kPairSeparator);
}

void appendAckUserList(AckPairs& pairs, QStringList& orderedIds, const QString& text)
{
    if (text.isEmpty())
        return;
    // Only the pairs of this text are sorted; the ids already in orderedIds keep their order
    // behind them. With orderedIds holding "x", the text "u1,5;u2,9;u3,5" appends u1, u2, u3 to
    // pairs and makes orderedIds u2, u1, u3, x. Ids that occur twice are not merged.
    AckPairs added;
    for (const QString& item : text.split(kPairSeparator, Qt::KeepEmptyParts)) {
        const QStringList parts = decodedParts(item, kItemSeparator);
        if (parts.size() == 2)
            added.append(qMakePair(parts.at(0), parts.at(1)));
    }
    pairs.append(added);

    // Stable: users with equal values keep the order in which they were stored.
    AckPairs byValue = added;
    std::stable_sort(byValue.begin(), byValue.end(), [](const auto& left, const auto& right) {
        return greaterAckValue(left.second, right.second);
    });
    QStringList front;
    front.reserve(byValue.size() + orderedIds.size());
    for (const auto& pair : byValue)
        front.append(pair.first);
    orderedIds = front + orderedIds;
}

namespace {

Json::Value itemObject(const UrgentMsgFileData& item)
{
    Json::Value root(Json::objectValue);
    root["id"] = BodyJson::fromQString(item.fileId);
    root["n"] = BodyJson::fromQString(item.fileName);
    root["sz"] = Json::Int64(item.fileSize);
    return root;
}

// Reads the members both JSON forms share and leaves the rest to fill. JsonCpp throws when a
// member cannot be converted, so the work is done on a copy: an exception halfway through leaves
// item unchanged. Fields that fill does not set keep the values item had.
template <typename Fill>
bool readObject(UrgentMsgFileData& item, const QString& text, Fill fill)
{
    Json::Value root;
    if (!BodyJson::parse(text, root) || !root.isObject())
        return false;
    try {
        UrgentMsgFileData copy = item;
        copy.fileId = BodyJson::toQString(root["id"]);
        copy.fileName = BodyJson::toQString(root["n"]);
        fill(static_cast<const Json::Value&>(root), copy);
        item = copy;
        return true;
    } catch (const Json::Exception&) {
        return false;
    }
}

} // namespace

QString toJson(const UrgentMsgFileData& item)
{
    return BodyJson::write(itemObject(item));
}

bool fromJson(UrgentMsgFileData& item, const QString& text)
{
    return readObject(item, text, [](const Json::Value& root, UrgentMsgFileData& copy) {
        copy.fileSize = root["sz"].asInt64();
    });
}

QString audioToJson(const UrgentMsgFileData& item)
{
    Json::Value root = itemObject(item);
    root["du"] = item.extraNumber;
    return BodyJson::write(root);
}

bool audioFromJson(UrgentMsgFileData& item, const QString& text)
{
    return readObject(item, text, [](const Json::Value& root, UrgentMsgFileData& copy) {
        // Read as 64 bits and then clamped, since asInt throws for a number outside the int range:
        // 3000000000 becomes 2147483647 instead of failing the whole item.
        const Json::Int64 duration = root["du"].asInt64();
        copy.extraNumber = int(qBound<Json::Int64>(std::numeric_limits<int>::min(), duration,
                                                   std::numeric_limits<int>::max()));
    });
}

} // namespace UrgentMsgCodec
