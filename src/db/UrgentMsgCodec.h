#pragma once

#include "records/UrgentMsgData.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Column texts of the urgent-message lists (attachments, voice part, acknowledged and
// unacknowledged users), and the JSON form of one attachment.
//
// Every field is written with "%", ",", ":" and ";" percent-encoded, so an id or a name holding
// a separator comes back whole; texts without those characters read and write as before.
namespace UrgentMsgCodec {

using AckPairs = QList<QPair<QString, QString>>;

QString encodeField(const QString& field);
QString decodeField(const QString& field);

// Items joined by ","; an empty text is an empty list, empty items are kept.
QString joinIds(const QStringList& ids);
QStringList splitIds(const QString& text);

// Attachments: id,name,size per item, items joined by ":".
QString fileListString(const QList<UrgentMsgFileData>& files);
void appendFileList(QList<UrgentMsgFileData>& files, const QString& text);

// Voice part: id,name,size,duration; empty unless type is 1.
QString audioString(int type, const UrgentMsgFileData& audio);
void decodeAudio(UrgentMsgFileData& audio, const QString& text);

// Acknowledged users: user,value per pair (an empty value written as "0"), pairs joined by ";".
QString ackUserListString(const AckPairs& pairs);
// Appends the pairs, and puts their users in front of orderedIds, greatest value first.
void appendAckUserList(AckPairs& pairs, QStringList& orderedIds, const QString& text);

// The same operations under the names the record callers use, for both record kinds.
template <typename Msg> QString getFileListString(const Msg& msg) { return fileListString(msg.fileList); }
template <typename Msg> QString getPicListString(const Msg& msg) { return fileListString(msg.picList); }
template <typename Msg> QString getAudioString(const Msg& msg) { return audioString(msg.type, msg.audio); }
template <typename Msg> QString getAckUserListString(const Msg& msg)
{
    return ackUserListString(msg.ackUserPairs);
}
template <typename Msg> QString getUnAckUserListString(const Msg& msg) { return joinIds(msg.unAckUserIdList); }

template <typename Msg> void decodeFileList(Msg& msg, const QString& text) { appendFileList(msg.fileList, text); }
template <typename Msg> void decodePicList(Msg& msg, const QString& text) { appendFileList(msg.picList, text); }
template <typename Msg> void decodeAudio(Msg& msg, const QString& text) { decodeAudio(msg.audio, text); }
template <typename Msg> void setAckUserList(Msg& msg, const QString& text)
{
    appendAckUserList(msg.ackUserPairs, msg.ackUserIds, text);
}
template <typename Msg> void setUnAckUserList(Msg& msg, const QString& text)
{
    if (!text.isEmpty())
        msg.unAckUserIdList = splitIds(text);
}

// JSON of one item: {"id","n","sz"} for an attachment, {"du","id","n","sz"} for the voice part.
// The readers return false and leave the item as it was for a text that is not a JSON object
// or a member of the wrong kind.
QString toJson(const UrgentMsgFileData& item);
bool fromJson(UrgentMsgFileData& item, const QString& text);
QString audioToJson(const UrgentMsgFileData& item);
bool audioFromJson(UrgentMsgFileData& item, const QString& text);

} // namespace UrgentMsgCodec
