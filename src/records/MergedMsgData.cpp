#include "records/MergedMsgData.h"

#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "records/JsonCut.h"
#include "records/MessageBody.h"
#include "records/MessageBodyJson.h"

using BodyJson::fromQString;
using BodyJson::toQString;

namespace {

const QString kImgMark = QStringLiteral("{@img}");

QString pictureLabel(qint64 tp)
{
    return tp == 2 ? QStringLiteral("[动画表情]") : QStringLiteral("[图片]");
}

// Picture file ids of an item's own body; a body that cannot be read adds none.
void collectPictureFids(const SubMsgData &item, QStringList &fids)
{
    if (item.subtp != 3 && item.subtp != 4)
        return;
    Json::Value body;
    if (!BodyJson::parse(item.body, body))
        return;
    try {
        QStringList found;
        if (item.subtp == 3) {
            found.append(toQString(body["fid"]));
        } else {
            for (const Json::Value &image : BodyJson::arrayMember(body, "img"))
                found.append(toQString(image["fid"]));
        }
        for (const QString &fid : found) {
            if (!fid.isEmpty())
                fids.append(fid);
        }
    } catch (const Json::Exception &) {
    }
}

// What a preview line reads of a body: its line's characters and one more (so the cut is
// marked), the pictures its line can name, and nothing after its text once that is cut.
QString previewBody(const QString &body, qint64 *work, bool *ended = nullptr)
{
    const QString cut = JsonCut::cut(
        body, {OutsideBounds::kRecordPreviewPictures, OutsideBounds::kRecordPreviewChars + 1, true}, ended);
    if (work)
        *work += cut.size();
    return cut;
}

QString previewLine(const QString &text)
{
    return InertText::cut(text, OutsideBounds::kRecordPreviewChars);
}

QString styledTextSummary(const QString &body, qint64 *work)
{
    Json::Value root;
    if (!BodyJson::parse(previewBody(body, work), root) || !root.isObject())
        return QString();
    try {
        return previewLine(toQString(root["t"]));
    } catch (const Json::Exception &) {
        return QString();
    }
}

// The text with its picture marks named, in one pass; work grows by the characters read and
// written. A mark past the pictures stays as written, unless the reading ended inside the text
// (the picture list may follow it unread): then it names a picture. Marks past the labels a line
// can show stay as written too: the line is elided before them.
QString richTextSummary(const QString &body, qint64 *work)
{
    bool ended = false;
    RichTextMsgData rich;
    rich.parseJson(previewBody(body, work, &ended));
    const QString text = previewLine(rich.text.trimmed());
    QString summary;
    summary.reserve(text.size());
    int from = 0;
    for (int i = 0; i < OutsideBounds::kRecordPreviewPictures && (ended || i < rich.images.size()); ++i) {
        const int at = text.indexOf(kImgMark, from);
        if (at < 0)
            break;
        summary += text.midRef(from, at - from);
        summary += pictureLabel(i < rich.images.size() ? rich.images.at(i).tp : 0);
        from = at + kImgMark.size();
    }
    summary += text.midRef(from);
    if (work)
        *work += text.size() + summary.size();
    return summary;
}

} // namespace

bool MergedMsgData::parseJson(const QString &text)
{
    if (text.isEmpty())
        return false;
    return BodyJson::read(*this, text, {"tt", "subMsgs"},
                          [](const Json::Value &root, MergedMsgData &r) {
        if (root["tt"].isString())
            r.title = toQString(root["tt"]);
        QList<SubMsgData> items;
        QStringList fids;
        for (const Json::Value &element : BodyJson::arrayMember(root, "subMsgs")) {
            SubMsgData item;
            item.creatorId = toQString(element["ctr"]);
            item.creatorName = toQString(element["ctrNn"]);
            item.subtp = element["subtp"].asInt();
            item.createTime = element["ct"].asInt64();
            item.body = toQString(element["bd"]);
            collectPictureFids(item, fids);
            items.append(item);
        }
        r.items = items;
        r.pictureFids = fids;
    });
}

QString MergedMsgData::toJson() const
{
    Json::Value root;
    root["tt"] = fromQString(title);
    Json::Value subMsgs;   // stays null without items
    for (const SubMsgData &item : items) {
        Json::Value object;
        object["ctr"] = fromQString(item.creatorId);
        object["ctrNn"] = fromQString(item.creatorName);
        object["subtp"] = item.subtp;
        object["ct"] = static_cast<Json::Int64>(item.createTime);
        object["bd"] = fromQString(item.body);
        subMsgs.append(object);
    }
    root["subMsgs"] = subMsgs;
    return BodyJson::write(root);
}

QList<SubMsgData> MergedMsgData::previewItems(qint64 *work) const
{
    QList<SubMsgData> preview;
    const int count = qMin(items.size(), 4);
    for (int i = 0; i < count; ++i) {
        SubMsgData item = items.at(i);
        switch (item.subtp) {
        case 2:
            item.summary = styledTextSummary(item.body, work);
            break;
        case 3: {
            ImageMsgData image;
            image.parseJson(previewBody(item.body, work));
            item.summary = pictureLabel(image.tp);
            break;
        }
        case 4:
            item.summary = richTextSummary(item.body, work);
            break;
        default:
            item.summary = previewLine(item.body);
            break;
        }
        preview.append(item);
    }
    return preview;
}
