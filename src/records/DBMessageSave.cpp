/*
 * Turns one stored message row into a record. The column list and the position enum describe the
 * same row layout, and the reader relies on their agreement. It first resets the record and copies
 * the columns that mean the same for each message type, then lets the type decide which members
 * receive the extension, rotation and at-list columns. The type tests overlap on purpose of use,
 * so one row may pass several of them.
 */
#include "records/DBMessageSave.h"

#include "records/RecordShared.h"

#include <QDateTime>

#include <initializer_list>

namespace {

// The order must match rowColumns() entry for entry, since values are fetched by position. A new
// column goes to the same place in both, before ColumnCount, which then stays the number of
// columns, now 25.
enum RowColumn {
    ColId, ColJid, ColUniqueJid, ColSender, ColTime, ColContent, ColTrueContent,
    ColMessageFlag, ColTitleColor, ColMessageType, ColReceivetime, ColReaded,
    ColSenderJid, ColZtime, ColMsgStatus, ColBurnFlag, ColMessageid, ColVideoRotate,
    ColExtension1, ColExtension2, ColExtension3, ColAtlist, ColSequenceId,
    ColPicSubDir, ColBIsSecurity, ColumnCount
};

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

} // namespace

QStringList DBMessageSave::rowColumns()
{
    return {
        QStringLiteral("id"), QStringLiteral("jid"), QStringLiteral("unique_jid"),
        QStringLiteral("sender"), QStringLiteral("time"), QStringLiteral("content"),
        QStringLiteral("true_content"), QStringLiteral("message_flag"),
        QStringLiteral("title_color"), QStringLiteral("message_type"),
        QStringLiteral("receivetime"), QStringLiteral("readed"), QStringLiteral("senderJid"),
        QStringLiteral("ztime"), QStringLiteral("msgStatus"), QStringLiteral("burnFlag"),
        QStringLiteral("messageid"), QStringLiteral("videoRotate"),
        QStringLiteral("extension1"), QStringLiteral("extension2"),
        QStringLiteral("extension3"), QStringLiteral("atlist"), QStringLiteral("sequenceId"),
        QStringLiteral("picSubDir"), QStringLiteral("bIsSecurity"),
    };
}

bool DBMessageSave::readRow(const QVariantList &row)
{
    // This check precedes the reset, so a short row leaves the record untouched. Values past the
    // known columns are ignored.
    if (row.size() < ColumnCount)
        return false;

    // Fields of another message type must not survive from an earlier row.
    const QString keptSpareText = spareText48;
    *this = DBMessageSave();
    // This text has no column in the row, so the reset would otherwise lose it.
    spareText48 = keptSpareText;

    id = row.at(ColId).toString();
    jid = row.at(ColJid).toString();
    // Only the part before the first "@" is kept: "ann@host" becomes "ann", and a text without "@"
    // stays whole. jid keeps its full form.
    unique_jid = row.at(ColUniqueJid).toString().section(QLatin1Char('@'), 0, 0);
    sender = row.at(ColSender).toString();
    time = row.at(ColTime).toString();
    content = row.at(ColContent).toString();
    true_content = row.at(ColTrueContent).toString();
    message_flag = row.at(ColMessageFlag).toString();
    title_color = row.at(ColTitleColor).toString();
    message_type = row.at(ColMessageType).toInt();
    receivetime = row.at(ColReceivetime).toString();
    readed = row.at(ColReaded).toInt();
    senderJid = row.at(ColSenderJid).toString();
    ztime = row.at(ColZtime).toString();
    // A time ending in 10:20:30 becomes one ending in 10:20:30.000. A time that does not parse
    // leaves ztime empty.
    if (ztime.isEmpty()) {
        // Older rows have no ztime; rebuild it from the second-precise time.
        ztime = QDateTime::fromString(time, QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                    .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    }
    msgStatus = row.at(ColMsgStatus).toString();
    burnFlag = row.at(ColBurnFlag).toString();
    messageid = row.at(ColMessageid).toString();
    sequenceId = row.at(ColSequenceId).toString();
    picSubDir = row.at(ColPicSubDir).toString();
    // Only the number 1 sets the flag; null or non-numeric text converts to 0 and leaves it false.
    bIsSecurity = row.at(ColBIsSecurity).toInt() == 1;

    const int type = message_type;
    const QString rotate = row.at(ColVideoRotate).toString();
    const QString ext1 = row.at(ColExtension1).toString();
    const QString ext2 = row.at(ColExtension2).toString();
    const QString ext3 = row.at(ColExtension3).toString();

    // Type 51 keeps its at-list in extension3, so its atlist column is not read. For type 4 the
    // list goes to videoAtList and atlist stays empty.
    if (type == 51)
        atlist = ext3;
    else if (type == 4)
        videoAtList = row.at(ColAtlist).toString();
    else
        atlist = row.at(ColAtlist).toString();

    // These are separate tests, not a chain, because one type may need several. Type 3 fills
    // mediaExt1 from extension1, voiceExt2 from extension2, fileExt3 from extension3 and
    // videoRotate; an else between them would drop some of these.
    if (type == 2) {
        locationExt1 = ext1;
        locationExt2 = ext2;
    }
    if (type == 3 || type == 4)
        mediaExt1 = ext1;
    if (type == 4) {
        videoExt2 = ext2;
        videoRotateFor4 = rotate;
    }
    if (isOneOf(type, {1, 3, 4, 13, 14, 17, 21, 63}))
        fileExt3 = ext3;
    if (type == 3 || inRange(type, 8, 11) || inRange(type, 30, 37))
        voiceExt2 = ext2;
    if (type == 5 || type == 40) {
        cardExt1 = ext1;
        cardExt2 = ext2;
        cardExt3 = ext3;
    }
    if (type == 13 || type == 21) {
        receivedExt1 = ext1;
        receivedExt2 = ext2;
    }
    if (isOneOf(type, {1, 14, 17, 63})) {
        fileExt1 = ext1;
        fileExt2 = ext2;
    }
    // Type 4 is left out because its rotation has already gone to videoRotateFor4.
    if (isOneOf(type, {1, 3, 13, 14, 17, 21, 63}))
        videoRotate = rotate;
    if (type == 20)
        type20Ext1 = ext1;
    if (isOneOf(type, {43, 52, 57, 59, 60, 61, 64}))
        ext1Number = decimal(ext1);
    if (isOneOf(type, {0, 38, 39, 41, 49}))
        textExt1 = ext1;
    // Types 0, 38 and 39 share textExt1 and textExt3, but the number in extension2 goes to
    // textExt2Number for type 0 and to ext2Number for the other two.
    if (type == 0)
        textExt2Number = decimal(ext2);
    if (isOneOf(type, {0, 38, 39}))
        textExt3 = ext3;
    if (type == 44 || type == 45) {
        type44Ext1 = ext1;
        type44Ext2 = ext2;
    }
    if (type == 47)
        type51Text = ext1;
    // Here the text is in extension2 and the number in extension1, whereas type 47 has its text in
    // extension1.
    if (isOneOf(type, {51, 54, 58})) {
        type51Text = ext2;
        type51Number = decimal(ext1);
    }
    if (type == 38 || type == 39)
        ext2Number = decimal(ext2);
    // A type that no test names, such as 12, still counts as read; its extension values are not
    // kept.
    return true;
}
