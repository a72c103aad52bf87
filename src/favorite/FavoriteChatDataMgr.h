#pragma once

#include "constants/OutsideBounds.h"

#include "common/MarkupTokens.h"
#include "records/MessageBody.h"
#include "records/MessageData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>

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

    // An opened saved text (plain, font or rich) converted a piece at a time, so the page shows
    // its first screen at once and each later turn of the event loop adds the next piece. Joined
    // as the page joins them, the pieces are the page markup convertMessage makes in one go.
    class TextPieces
    {
    public:
        struct Piece
        {
            QString html;
            // Its first paragraph goes on with the last line the page shows so far.
            bool joinsLine = false;
            // Characters it shares with the page so far: that line's close and its reopening.
            int overlap = 0;
            // File id -> picture name of each picture it places still to be fetched (each once).
            QMap<QString, QString> pictures;
            // Characters of the text it converts and pictures it places.
            int sourceChars = 0;
            int placed = 0;
        };

        // Plain, font and rich texts come in pieces; the other kinds are small and come whole.
        static bool takes(int messageType);

        // What the pieces read of a message's body, cut as convertMessage cuts it: its kept text,
        // its font and its pictures.
        struct Body
        {
            int type = 0;
            QString text;
            TextMsgData font;
            QList<ImageMsgData> images;
        };
        // Characters of a stored body read on the GUI thread in the first turn; a longer one is
        // read (cut and parsed) on a thread of its own.
        static constexpr int kReadInlineChars = 8 * 1024;
        static bool readsInline(const MessageData& message);
        // Reads no settings and no files: safe on any thread.
        static Body read(const MessageData& message);

        // message: a kind takes() takes; body: read(message).
        TextPieces(const MessageData& message, Body body);
        explicit TextPieces(const MessageData& message);
        bool atEnd() const { return m_done; }
        Piece next();

    private:
        int pieceEnd();
        int nextMark(int from, int before) const;
        bool isEdge(int at);
        bool outsideMention(int at);
        bool isInsideCut(int at);
        void linesPiece(const QString& converted, bool last, Piece& piece);
        void richPiece(const QString& converted, bool last, Piece& piece);

        MessageData m_message;
        QString m_text;
        QString m_style;
        bool m_rich = false;
        QList<ImageMsgData> m_images;
        int m_mostPictures = 0;
        int m_from = 0;
        bool m_done = false;
        // The last piece ended inside a line (or a rich text's part between pictures).
        bool m_lineOpen = false;
        int m_part = 0;
        QSet<QString> m_fetched;
        // The last mention found: mentions are found left to right, each searched for once.
        MarkupTokens::Token m_mention;
        int m_mentionsFrom = 0;
        bool m_mentionsDone = false;
        int m_checkedTo = 0;
    };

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
