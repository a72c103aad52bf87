// Text from a peer or the service through the cuts that come before any layout, a label that
// takes it, a paste of it as markup alone, and the records' JSON readers: every cut keeps
// within its counts, whatever the text holds; and an opened saved text converted a piece at a
// time makes the page converted in one go.
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/InertText.h"
#include "common/LoginUserInfo.h"
#include "common/MarkupTokens.h"
#include "constants/OutsideBounds.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "records/ContactData.h"
#include "records/FavoriteData.h"
#include "records/JsonCut.h"
#include "records/MergedMsgData.h"
#include "records/MessageBody.h"
#include "records/MessageBodyJson.h"
#include "records/MessageData.h"
#include "records/ServiceMsgData.h"
#include "records/SysUIData.h"

#include <QApplication>
#include <QColor>
#include <QDir>
#include <QFontMetrics>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMimeData>
#include <QTextDocument>
#include <QTextEdit>
#include <QTemporaryDir>
#include <QTextFrame>

#include <json/json.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

void ensureApplication()
{
    // Never destroyed: the fuzzer ends the process from anywhere, and Qt's widgets would be
    // torn down after the statics they use.
    static QApplication* application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // The conversion places pictures under a signed-in user's folders: a home of its own.
        static QTemporaryDir* home = new QTemporaryDir;
        for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"})
            qputenv(name, home->path().toUtf8());
        static int argc = 1;
        static char name[] = "fuzz_outsidetext";
        static char* argv[] = {name, nullptr};
        auto* made = new QApplication(argc, argv);

        static CGlobalData* context = new CGlobalData;
        static LoginUserInfo* login = new LoginUserInfo;
        login->userId = QStringLiteral("me");
        context->setLoginUserInfo(login);
        UserInfoData user;
        VcardInfo card;
        card.setUserId(QStringLiteral("me"));
        user.setVcard(card);
        user.setUserId(QStringLiteral("me"));
        user.setJid(QStringLiteral("me"));
        context->setUserInfoData(user);
        static CUserConfigCache* settings = new CUserConfigCache;
        settings->m_strUserDirName = QStringLiteral("me");
        settings->m_strMsgFileRoot = home->filePath(QStringLiteral("files"));
        settings->m_strFilesRootDir = settings->m_strMsgFileRoot;
        settings->m_strUserDataDir = home->filePath(QStringLiteral("files/me"));
        settings->m_strChatFontFamily = QStringLiteral("Serif");
        settings->m_dChatFontSize = 14;
        settings->m_chatFontColor = QColor(Qt::black);
        context->setUserConfigCache(settings);
        SysUIData skin;
        skin.packId = QStringLiteral("ThemeBlue");
        skin.packName = skin.packId;
        skin.themeColor = QStringLiteral("#1E90FF");
        context->setSysUIData(skin);
        CommonFun::setGlobalData(context);
        QDir().mkpath(settings->m_strUserDataDir + QStringLiteral("/picFavorite"));
        return made;
    }();
    Q_UNUSED(application)
}

int longestZeroWidthRun(const QString& text)
{
    int longest = 0;
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar::Category category = text.at(i).category();
        const bool zeroWidth = category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining
                               || category == QChar::Mark_Enclosing || category == QChar::Other_Format;
        // Isolate controls stack nothing: kept, and not counted.
        const ushort code = text.at(i).unicode();
        if (code >= 0x2066 && code <= 0x2069)
            continue;
        run = zeroWidth ? run + 1 : 0;
        longest = qMax(longest, run);
    }
    return longest;
}

int lineBreaks(const QString& text)
{
    return text.count(QLatin1Char('\n')) + text.count(QChar(QChar::LineSeparator))
           + text.count(QChar(QChar::ParagraphSeparator));
}

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

void cuts(const QString& text)
{
    constexpr int kChars = 64;
    constexpr int kLines = 3;
    const QString shown = InertText::shown(text, kChars, kLines);
    check(shown.size() <= kChars);
    check(longestZeroWidthRun(shown) <= InertText::kCombiningRun);
    check(lineBreaks(shown) <= kLines);
    const QString markup = InertText::cutMarkup(text, kChars);
    check(markup.size() <= kChars);
    check(InertText::cut(text, kChars).size() <= kChars);
    const QString drawn = InertText::drawnName(text);
    check(drawn.size() <= text.size());
    const QString isolated = InertText::isolated(text);
    for (const QString& name : {drawn, isolated.mid(1).chopped(1)}) {
        for (const QChar ch : name)
            check(!((ch.unicode() >= 0x202A && ch.unicode() <= 0x202E) || (ch.unicode() >= 0x2066 && ch.unicode() <= 0x2069)));
    }
    InertText::toolTip(text);

    // Mention and topic tokens: one pass, whatever the text holds.
    check(MarkupTokens::cut(text, kChars).size() <= kChars);
    qint64 work = 0;
    const QString mentions = MarkupTokens::replaceTokens(
        text, MarkupTokens::nextMention, [](const MarkupTokens::Token& t) { return t.second; }, &work);
    MarkupTokens::replaceTokens(
        mentions, MarkupTokens::nextTopic, [](const MarkupTokens::Token& t) { return t.first; }, &work);
    check(work <= 2 * qint64(text.size()) + 2 * qint64(mentions.size()));
    InertText::elided(text, QFontMetrics(QApplication::font()), 80, Qt::ElideMiddle);

    QLabel label;
    InertText::setLabelText(&label, text);
    check(label.text().size() <= InertText::kShownChars);

    // Markup alone on the clipboard: only its words come in.
    QMimeData pasted;
    pasted.setHtml(text);
    QTextEdit edit;
    InertText::pastePlain(&edit, &pasted);
    check(edit.document()->rootFrame()->childFrames().isEmpty());
}

void readers(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    TextMsgData font;
    font.parseJson(text);
    RichTextMsgData rich;
    rich.parseJson(text);
    ImageMsgData image;
    image.parseJson(text);
    ServiceMsgData notice;
    notice.parse(text);
    // A merged message's preview reads each body as far as its line and names its picture marks
    // in one pass: each line parses its body's start, reads its text and writes its summary.
    MergedMsgData merged;
    if (merged.parseJson(text)) {
        qint64 work = 0;
        for (const SubMsgData& item : merged.previewItems(&work))
            check(item.summary.size() <= OutsideBounds::kRecordPreviewChars);
        check(merged.items.size() < 4 || merged.previewItems().size() == 4);
        check(work <= 3 * qint64(text.size()));
    }
    // A body cut for a view stays JSON and never grows.
    const QString cut = JsonCut::cut(text, {8, 16});
    check(cut.size() <= text.size());
    Json::Value whole;
    Json::Value start;
    if (BodyJson::parse(text, whole) && BodyJson::withinDepth(whole, JsonCut::kDepth))
        check(BodyJson::parse(cut, start));

    Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string errors;
    if (!reader->parse(bytes.constData(), bytes.constData() + bytes.size(), &root, &errors))
        return;
    FavoriteData favorite;
    favorite.parseJson(root);
    if (const DynamicResponseData* post = favorite.dynamicMessage()) {
        check(post->pictureIds.size() <= DynamicResponseData::kShownPictures);
        check(post->content.size() <= OutsideBounds::kMomentsPostChars);
    }
}

// One body of an opened text, a piece per turn: joined as the page joins them (a piece that goes
// on with the last line drops that line's close and its own reopening), the pieces are the page
// convertMessage makes in one go; each piece keeps within the item's counts, each picture is
// asked for once, and the turns end.
void pieces(int type, const QString& content)
{
    namespace Fields = FavoriteMessageFields;
    MessageData message;
    Fields::messageType(message) = type;
    message.fromJid = QStringLiteral("bob");
    message.content = content;
    message.chatType = 2;
    MessageData whole = message;
    FavoriteChatDataMgr::instance()->convertMessage(whole);

    const FavoriteChatDataMgr::TextPieces::Body body = FavoriteChatDataMgr::TextPieces::read(message);
    const int most = (body.text.size() / (OutsideBounds::kOpenedPieceChars - OutsideBounds::kOpenedPieceEdgeChars))
                     + (int(body.images.size()) / OutsideBounds::kOpenedPiecePictures) + 2;
    FavoriteChatDataMgr::TextPieces turns(message, body);
    QString page;
    QMap<QString, QString> fetched;
    int count = 0;
    while (!turns.atEnd()) {
        check(++count <= most);
        const FavoriteChatDataMgr::TextPieces::Piece piece = turns.next();
        // A piece ends at an edge within reach of its bound; a stretch with none (a long link, a
        // run of blanks, a mention in a group) stays whole, within the kept text.
        check(piece.sourceChars <= OutsideBounds::kOpenedTextChars + OutsideBounds::kOpenedPieceEdgeChars);
        check(piece.placed <= OutsideBounds::kOpenedItemPictures);
        for (auto it = piece.pictures.cbegin(); it != piece.pictures.cend(); ++it) {
            check(!fetched.contains(it.key()));
            fetched.insert(it.key(), it.value());
        }
        QString html = piece.html;
        if (piece.joinsLine) {
            const int tail = page.size() - page.lastIndexOf(QLatin1String("</span>"));
            check(tail <= piece.overlap);
            page.chop(tail);
            html.remove(0, piece.overlap - tail);
        }
        page += html;
    }
    check(page == whole.content);
    check(fetched == Fields::pictureMap(whole));
}

void openedText(const QString& text)
{
    pieces(1, text);
    TextMsgData font;
    font.text = text;
    font.fontFamily = QStringLiteral("Serif");
    pieces(2, font.toJson());
    pieces(4, text);
    // Marks at the start, inside and at the end, more pictures than marks, two of them the same file.
    QJsonArray images;
    for (int i = 0; i < 6; ++i)
        images.append(QJsonObject{{"id", QStringLiteral("p%1.png").arg(i % 3)},
                                  {"fid", QStringLiteral("F%1").arg(i % 3)},
                                  {"tp", 0}});
    const QString marked = QStringLiteral("{@img}") + text.left(text.size() / 2) + QStringLiteral("{@img}")
                           + text.mid(text.size() / 2) + QStringLiteral("{@img}{@img}");
    pieces(4, QString::fromUtf8(
                  QJsonDocument(QJsonObject{{"t", marked}, {"img", images}}).toJson(QJsonDocument::Compact)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    cuts(QString::fromUtf8(bytes));
    readers(bytes);
    openedText(QString::fromUtf8(bytes));
    return 0;
}
