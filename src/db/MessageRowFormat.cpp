/*
 * Converts a chat message between DBMessageSave, the 25-column database row, DBMessageRecord and a
 * list of XML elements. The message type decides which fields share the three extension columns:
 * writtenExtensions chooses them for a save, and imageExtensions narrows that choice for records
 * and agent rows. Two column orders are in use, one for inserts and one for the table and both
 * selects, and values are matched by position in each. Both ways back to a DBMessageSave, from a
 * query and from a record, build a row in select order and hand it to readRow.
 */
#include "db/MessageRowFormat.h"

#include <QDateTime>
#include <QDomDocument>

#include <initializer_list>

namespace {

// The placeholders and the read loop count on this number, so it changes together with the table
// columns, both select heads, the insert columns and messageRowValues.
constexpr int kRowColumns = 25;

bool isOneOf(int type, std::initializer_list<int> types)
{
    for (int t : types) {
        if (t == type)
            return true;
    }
    return false;
}

bool inRange(int type, int first, int last)
{
    return type >= first && type <= last;
}

struct Extensions
{
    QVariant ext1;
    QVariant ext2;
    QVariant ext3;
};

// What a save writes to extension1..3. Not the inverse of the read mapping: several
// types keep fields on write that a read does not restore.
Extensions writtenExtensions(const DBMessageSave& m)
{
    const int t = m.message_type;
    const QString none;
    // Numbers are turned into text here, so a 0 is stored as "0" and not as an empty text.
    if (t == 0)
        return {m.textExt1, QString::number(m.textExt2Number), m.textExt3};
    if (isOneOf(t, {1, 14, 17, 63}))
        return {m.fileExt1, m.fileExt2, m.fileExt3};
    if (t == 2)
        return {m.locationExt1, m.locationExt2, none};
    if (t == 3)
        return {m.mediaExt1, m.voiceExt2, m.fileExt3};
    if (t == 4)
        return {m.mediaExt1, m.videoExt2, m.fileExt3};
    if (t == 5 || t == 40)
        return {m.cardExt1, m.cardExt2, m.cardExt3};
    if (inRange(t, 8, 11) || inRange(t, 30, 37))
        return {none, m.voiceExt2, none};
    if (t == 13 || t == 21)
        return {m.receivedExt1, m.receivedExt2, m.fileExt3};
    if (t == 20)
        return {m.type20Ext1, none, none};
    if (t == 38 || t == 39)
        return {m.textExt1, QString::number(m.ext2Number), m.textExt3};
    if (isOneOf(t, {43, 52, 57, 59, 60, 61, 64}) || inRange(t, 67, 70))
        return {QString::number(m.ext1Number), none, none};
    if (t == 44 || t == 45)
        return {m.type44Ext1, m.type44Ext2, none};
    if (t == 47)
        return {m.type51Text, none, none};
    if (t == 49)
        return {m.textExt1, none, none};
    // This type keeps its @-list in extension3, and atListColumn leaves the atlist column empty
    // for it. Its videoRotate goes into extension2, because rotateColumn fills the videoRotate
    // column from videoRotateFor4 for this type.
    if (t == 51)
        return {m.type51Number, m.videoRotate, m.atlist};
    if (t == 54)
        return {none, m.type51Text, none};
    if (t == 58)
        return {m.type51Number, m.type51Text, m.videoRotate};
    if (t == 62)
        return {m.spareText48, m.videoRotate, none};
    if (t == 66)
        return {m.fileExt1, m.fileExt2, m.videoRotate};
    // A type without a branch above, such as 6 or 12, has null texts here, which messageRowValues
    // turns into empty ones.
    return {none, none, none};
}

// The row image keeps fewer types than a save writes.
Extensions imageExtensions(const DBMessageSave& m)
{
    const int t = m.message_type;
    if (t == 38 || t == 39)
        return {m.textExt1, QString(), m.textExt3};
    if (t == 43)
        return {QString::number(m.ext1Number), QString(), QString()};
    // Type 58, for example, is saved with three extension values but has none in the image, while
    // 63 goes on to the call below and keeps its three file fields.
    if (t >= 49 && t != 63)
        return {QString(), QString(), QString()};
    return writtenExtensions(m);
}

QString rotateColumn(const DBMessageSave& m)
{
    // Type 4 is among those that take videoRotateFor4.
    return isOneOf(m.message_type, {1, 14, 17}) ? m.videoRotate : m.videoRotateFor4;
}

QString atListColumn(const DBMessageSave& m)
{
    if (m.message_type == 51)
        return QString();
    return m.message_type == 4 ? m.videoAtList : m.atlist;
}

QString rebuiltZtime(const QString& time)
{
    // "2020-01-02 03:04:05" becomes "2020-01-02 03:04:05.000"; a text that does not parse in this
    // form gives an empty result.
    return QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"))
        .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
}

// Runs parallel to the values array in messageRecordToXml. The assertion there compares only the
// lengths, so a swapped pair would compile and put texts under the wrong names.
const char* const kXmlNames[] = {
    "id", "jid", "unique_jid", "sender", "time", "content", "true_content", "message_flag",
    "title_color", "message_type", "extension1", "extension2", "extension3", "videoRotate",
    "messageid", "receivetime", "readed", "senderJid", "ztime", "msgStatus", "burnFlag",
    "atlist", "sequenceId",
};

} // namespace

// The order is that of messageTableColumns, not of the insert, and readMessageRecord relies on it.
// The text ends in "FROM " so that a table name can follow directly.
const QString messageSelectHead = QStringLiteral(
    "SELECT id, jid, unique_jid, sender, time, content, true_content, message_flag, title_color, "
    "message_type, receivetime, readed, senderJid, ztime, msgStatus, burnFlag, messageid, "
    "videoRotate, extension1, extension2, extension3, atlist, sequenceId, picSubDir, bIsSecurity "
    "FROM ");

// Inside the second replace, jid is the stored column and not the shortened alias: jid "7@im" with
// unique_jid "7@im9@im" gives "9@im".
const QString legacyMessageSelectHead = QStringLiteral(
    "SELECT id, replace(jid,'@im','') as jid, replace(unique_jid,jid,'') as unique_jid, sender, "
    "time, content, true_content, message_flag, title_color, message_type, receivetime, readed, "
    "replace(senderJid,'@im','') as senderJid, ztime, msgStatus, burnFlag, messageid, "
    "videoRotate, extension1, extension2, extension3, atlist, sequenceId, picSubDir, bIsSecurity "
    "FROM ");

QString messageTableColumns()
{
    return QStringLiteral(
        "(id VARCHAR(20) PRIMARY KEY, jid VARCHAR(100), unique_jid VARCHAR(100), "
        "sender VARCHAR(100), time VARCHAR(100), content TEXT, true_content TEXT, "
        "message_flag VARCHAR(20), title_color VARCHAR(20), message_type INT, "
        "receivetime VARCHAR(100), readed INT, senderJid VARCHAR(100), ztime VARCHAR(100), "
        "msgStatus VARCHAR(20), burnFlag VARCHAR(10), messageid VARCHAR(100), "
        "videoRotate VARCHAR(5), extension1 VARCHAR(100), extension2 VARCHAR(100), "
        "extension3 VARCHAR(20), atlist TEXT, sequenceId INT64, picSubDir VARCHAR(10), "
        "bIsSecurity INT)");
}

QString messageInsertColumns()
{
    // Here the extensions follow message_type directly, whereas the table has receivetime there. A
    // change of order must also be made in messageRowValues and in the positions
    // agentMessageRowValues uses.
    return QStringLiteral(
        "id, jid, unique_jid, sender, time, content, true_content, message_flag, title_color, "
        "message_type, extension1, extension2, extension3, videoRotate, messageid, receivetime, "
        "readed, senderJid, ztime, msgStatus, burnFlag, atlist, sequenceId, picSubDir, "
        "bIsSecurity");
}

QString messageInsertPlaceholders()
{
    return QStringLiteral("?") + QStringLiteral(", ?").repeated(kRowColumns - 1);
}

QVariantList messageRowValues(const DBMessageSave& m)
{
    const Extensions ext = writtenExtensions(m);
    QVariantList values{
        m.id, m.jid, m.unique_jid, m.sender, m.time, m.content, m.true_content, m.message_flag,
        m.title_color, m.message_type, ext.ext1, ext.ext2, ext.ext3, rotateColumn(m),
        m.messageid, m.receivetime, m.readed, m.senderJid, m.ztime, m.msgStatus, m.burnFlag,
        atListColumn(m),
        m.sequenceId.isEmpty() ? QVariant(QVariant::LongLong) : QVariant(m.sequenceId),
        m.picSubDir, m.bIsSecurity ? 1 : 0,
    };
    // Unset texts are stored as empty texts, not NULL, so text comparisons hold.
    for (QVariant& value : values) {
        // The NULL for an empty sequence id has the type LongLong, so this test passes it by and
        // it stays NULL.
        if (value.type() == QVariant::String && value.toString().isNull())
            value = QStringLiteral("");
    }
    return values;
}

QVariantList agentMessageRowValues(const DBMessageSave& m)
{
    // Positions in messageRowValues counted from 0: id is 0, message_type 9, extension1 10 and
    // atlist 21.
    enum { kExt1 = 10, kExt2 = 11, kExt3 = 12, kAtList = 21 };
    QVariantList values = messageRowValues(m);
    const int t = m.message_type;
    Extensions ext = imageExtensions(m);
    // imageExtensions keeps the file fields of this type for records; agent rows go without them.
    if (t == 63)
        ext = Extensions{};
    values[kExt1] = ext.ext1.toString();
    values[kExt2] = ext.ext2.toString();
    values[kExt3] = ext.ext3.toString();
    // Type 51 needs its list here: messageRowValues left this column empty, and the extension3
    // that held the list has just been blanked.
    values[kAtList] = t == 4 ? m.videoAtList : m.atlist;
    // The four replaced values came after the null check in messageRowValues, so they need one of
    // their own.
    for (int column : {int(kExt1), int(kExt2), int(kExt3), int(kAtList)}) {
        if (values.at(column).toString().isNull())
            values[column] = QStringLiteral("");
    }
    return values;
}

DBMessageSave& readMessageRecord(DBMessageSave& message, const QSqlQuery& query)
{
    message = DBMessageSave();
    QVariantList row;
    row.reserve(kRowColumns);
    for (int column = 0; column < kRowColumns; ++column)
        row.append(query.value(column));
    message.readRow(row);
    return message;
}

DBMessageRecord toMessageRecord(const DBMessageSave& m)
{
    DBMessageRecord r;
    r.id = m.id;
    r.jid = m.jid;
    r.uniqueJid = m.unique_jid;
    r.sender = m.sender;
    r.time = m.time;
    r.content = m.content;
    r.trueContent = m.true_content;
    r.messageFlag = m.message_flag;
    r.titleColor = m.title_color;
    r.messageType = m.message_type;
    // The image is used here, so a record does not carry all that a save writes: types 38 and 39,
    // for example, lose extension2.
    const Extensions ext = imageExtensions(m);
    r.extension1 = ext.ext1.toString();
    r.extension2 = ext.ext2.toString();
    r.extension3 = ext.ext3.toString();
    r.videoRotate = rotateColumn(m);
    r.messageId = m.messageid;
    r.receiveTime = m.receivetime;
    r.readed = m.readed;
    r.senderJid = m.senderJid;
    r.ztime = m.ztime;
    r.msgStatus = m.msgStatus;
    r.burnFlag = m.burnFlag;
    r.atList = m.message_type == 4 ? m.videoAtList : m.atlist;
    r.sequenceId = m.sequenceId;
    r.isSecurity = m.bIsSecurity;
    return r;
}

DBMessageSave fromMessageRecord(const DBMessageRecord& r)
{
    // Types outside this set get blank extensions even if the record has some. Type 20 is one:
    // toMessageRecord fills its extension1, but it is not restored here.
    const int t = r.messageType;
    const bool typed = inRange(t, 0, 5) || inRange(t, 8, 11) || isOneOf(t, {13, 14, 17, 21, 63})
        || inRange(t, 30, 40) || inRange(t, 43, 45) || t == 47;
    const bool rotates = isOneOf(t, {1, 4, 13, 14, 17, 21, 63});
    // Reuse the row reader for the shared types, with the columns it must not restore blanked.
    const QVariantList row = {
        r.id, r.jid, r.uniqueJid, r.sender, r.time, r.content, r.trueContent, r.messageFlag,
        r.titleColor, t, r.receiveTime, r.readed, r.senderJid, r.ztime, r.msgStatus, r.burnFlag,
        r.messageId, rotates ? r.videoRotate : QString(), typed ? r.extension1 : QString(),
        typed && t != 38 && t != 39 ? r.extension2 : QString(), typed ? r.extension3 : QString(),
        r.atList, r.sequenceId, QString(), 0,
    };
    DBMessageSave m;
    m.readRow(row);
    // Puts the record's value back exactly, whatever readRow made of that column.
    m.unique_jid = r.uniqueJid;
    // The row above has a blank extension3 for this type, the place where a save keeps its list,
    // so the list is set directly.
    if (t == 51)
        m.atlist = r.atList;
    if (m.ztime.isEmpty())
        m.ztime = rebuiltZtime(r.time);
    return m;
}

QList<QDomElement> messageRecordToXml(const DBMessageRecord& r)
{
    const QString values[] = {
        r.id, r.jid, r.uniqueJid, r.sender, r.time, r.content, r.trueContent, r.messageFlag,
        r.titleColor, QString::number(r.messageType), r.extension1, r.extension2, r.extension3,
        r.videoRotate, r.messageId, r.receiveTime, QString::number(r.readed), r.senderJid,
        r.ztime, r.msgStatus, r.burnFlag, r.atList, r.sequenceId,
    };
    static_assert(sizeof(values) / sizeof(values[0]) == sizeof(kXmlNames) / sizeof(kXmlNames[0]),
                  "one element per column");
    QDomDocument document;
    QList<QDomElement> elements;
    for (size_t i = 0; i < sizeof(kXmlNames) / sizeof(kXmlNames[0]); ++i) {
        QDomElement element = document.createElement(QLatin1String(kXmlNames[i]));
        // An empty field still gets its element, so the list has the same length and order for
        // each record. As a text node, a "<" in the content is escaped when the XML is written
        // out.
        element.appendChild(document.createTextNode(values[i]));
        elements.append(element);
    }
    return elements;
}
