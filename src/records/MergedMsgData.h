#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One message inside a merged-messages body.
class SubMsgData
{
public:
    QString creatorId;
    QString creatorName;
    int subtp = 0;          // 1 text, 2 styled text, 3 picture, 4 text with pictures
    qint64 createTime = 0;
    QString body;           // the item's own body, in the format of its kind
    QString summary;        // preview line, filled by MergedMsgData::previewItems
    QString extra;          // not part of the JSON
};

// Several earlier chat messages forwarded under one title.
class MergedMsgData
{
public:
    // Replaces items and pictureFids with those of the text; false (record
    // unchanged) when the text is empty, not JSON or holds neither "tt" nor
    // "subMsgs".
    bool parseJson(const QString &text);
    QString toJson() const;
    // Copies of the first four items with their summary lines set, each read from its body only
    // as far as its line shows (OutsideBounds::kRecordPreviewChars); work, when given, grows by
    // the characters of the bodies parsed and of the rich-text summaries read and written.
    QList<SubMsgData> previewItems(qint64 *work = nullptr) const;

    QString title;
    QList<SubMsgData> items;
    QStringList pictureFids;   // picture file ids found in the items
};
