#pragma once

#include "constants/OutsideBounds.h"

#include <QMap>
#include <QObject>
#include <QString>

class ImageMsgData;
class MessageData;

// Where the conversion reads and writes its values in a MessageData. The list, the
// window and the chat-record page read them through these names.
namespace FavoriteMessageFields {
// In: the favorite's message type (1 text ... 33 vote).
int& messageType(MessageData& message);
int messageType(const MessageData& message);
// Out: the display kind code.
int& displayKind(MessageData& message);
QString& alternateHtml(MessageData& message);
QString& pictureNames(MessageData& message);
// File id -> picture name of each picture still to be fetched.
QMap<QString, QString>& pictureMap(MessageData& message);
bool& mentionsMe(MessageData& message);
bool& systemAvatar(MessageData& message);
QString& fileStatus(MessageData& message);
QString sequence(const MessageData& message);
} // namespace FavoriteMessageFields

// Turns the stored body of a favorited chat message into what the favorites views show:
// the page HTML, the summary, the display fields of each kind and the pictures to fetch.
class FavoriteChatDataMgr : public QObject
{
    Q_OBJECT

public:
    // Most characters of markup an opened saved text puts into its page.
    static constexpr int kShownMessageChars = 512 * 1024;

    static FavoriteChatDataMgr* instance();

    // shownChars: the most characters of the text that the view gets (a list row shows fewer
    // than a page).
    void convertMessage(MessageData& message, int shownChars = OutsideBounds::kOpenedTextChars);
    void convertMessageForForward(MessageData& message);

    // CSS declarations; a field that is no plain value is left out.
    static QString fontStyle(const QString& family, const QString& size, const QString& colour,
                             const QString& bold, const QString& italic, const QString& underline);
    static QString ownChatFontStyle();
    static void textToParagraphs(MessageData& message, const QString& style);
    // Mention markup of an HTML-escaped text becomes links; true when the current user or
    // everybody is mentioned.
    static bool convertMentions(QString& text);

    static QString pictureTag(const QString& src, const QString& name, const QString& fileId);
    static QString pictureTagWithSubdir(const QString& path, const QString& name, const QString& fileId,
                                        const QString& subdir);
    static QString stickerTag(const QString& path, const QString& name, const QString& fileId,
                              const QString& sequence, qint64 size);
    static QString stickerTagChecked(const QString& fileUrl, const QString& name, const QString& fileId,
                                     const QString& sequence, qint64 size);
    static QString decorateSummary(const MessageData& message, const QString& summary);

private:
    FavoriteChatDataMgr() = default;

    // One picture of a picture or rich-text body, placed for viewing or for forwarding.
    struct Picture
    {
        QString content; // the tag of the view HTML
        QString alternate; // the tag of the alternate HTML
        QString name;
        QString fileId;
        bool missing = false;
        QString summary;
    };
    static Picture placePicture(const ImageMsgData& image, const MessageData& message, bool forward);

    void convert(MessageData& message, bool forward, int shownChars = OutsideBounds::kOpenedTextChars);
    void convertPlainText(MessageData& message, bool forward, int shownChars);
    void convertFontText(MessageData& message, bool forward, int shownChars);
    void convertPicture(MessageData& message, bool forward);
    void convertRichText(MessageData& message, bool forward, int shownChars);
    void convertLocation(MessageData& message);
    void convertVideo(MessageData& message);
    void convertVoice(MessageData& message);
    void convertFile(MessageData& message, int kind);
    void convertFileReceived(MessageData& message);
    void convertCard(MessageData& message);
    void convertServiceCard(MessageData& message);
    void convertVote(MessageData& message);
    void finishMessage(MessageData& message, const QString& summary);
};
