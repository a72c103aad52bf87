/*
 * Feeds the application's widgets and converters oversized lists, texts and picture sets, then
 * compares what they kept, showed, started or computed with the limits in OutsideBounds. A row's
 * function returns a list of checks, and the test slot fails when a value exceeds its bound or is
 * negative. Views are driven in two ways: directly with data built here, or through a request
 * object that reads an answer from the local service double. Downloads are held at that double, so
 * running and waiting ones can still be counted. A last test compares the table of readers and
 * their views with the includes found in the source tree.
 */
#include "../emoticon/EmojiPacketFixtures.h"
#include "../http/AnswerReaders.h"
#include "../http/ServiceDouble.h"
#include "../vote/VoteFixture.h"
#include "ConvertFixture.h"
#include "HostileLeaves.h"
#include "ShownTexts.h"
#include "TestWait.h"

#include "browser/CefRuntime.h"
#include "common/CModifyConfigFile.h"
#include "common/InertText.h"
#include "company/AddCompanyMemberWidget.h"
#include "constants/OutsideBounds.h"
#include "emoticon/CImageTable.h"
#include "emoticon/CloudEmoticonManagerListView.h"
#include "emoticon/EmojiPlatform.h"
#include "emoticon/EmotionDetail.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteChatMsgDialog.h"
#include "favorite/FavoriteDynamicManager.h"
#include "favorite/FavoriteListView.h"
#include "http/ViewDownloads.h"
#include "notify/BiuMsgBox.h"
#include "notify/FileMsgBox.h"
#include "notify/RemidePage.h"
#include "qcef/QCefQuery.h"
#include "records/CircleData.h"
#include "records/FavoriteData.h"
#include "records/MergedMsgData.h"
#include "records/MessageData.h"
#include "vote/VoteInfoWidget.h"
#include "vote/VoteItemListWidget.h"
#include "vote/VoteListWidget.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VoteOptionDetail.h"
#include "vote/VotePicItemWidget.h"

#include <QDir>
#include <QDirIterator>
#include <QLabel>
#include <QRegularExpression>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>
#include <type_traits>

namespace {

// Path whose requests are counted as downloads. init() has the double hold them, so none completes
// while a row is measuring.
const QString kDownload = QStringLiteral("/center/im/downloadObject.do");
// The path the face code "/:)" is mapped to in initTestCase(). Counting it in converted text
// counts the faces that became pictures.
const QString kFace = QStringLiteral("Resources/Emotion/qq/1.png");

// What every view is fed: lists of 100,000 elements, 1 MB texts of each kind of markup, and
// 10,000 pictures.
constexpr int kListElements = 100000;
// 1 << 20 is 1,048,576 characters.
constexpr int kTextChars = 1 << 20;
// Also the number of "{@img}" marks put before a text. At 6 characters each they take 60,000
// characters, which must stay below kTextChars, because the rest of the text is cut with
// left(kTextChars - 6 * kPictures).
constexpr int kPictures = 10000;

// Needs a piece that isn't empty, since its size is the divisor.
QString repeatedTo(const QString& piece, int chars)
{
    // The extra copy covers the remainder of the division, and left() trims the excess. For the 11
    // characters of "{{@u1|Ann}}", 1,048,576 / 11 + 1 gives 95,326 copies or 1,048,586 characters.
    // The cut leaves 95,325 whole marks and a single "{", so the text also ends in a broken mark.
    return piece.repeated(chars / piece.size() + 1).left(chars);
}

struct HostileText
{
    // Goes into the check's name through keyed(), so a failure tells which markup caused it.
    const char* kind;
    QString text;
};

const QList<HostileText>& hostileTexts()
{
    // Static, so the large strings are built once. The rows copy these QStrings freely, because
    // copies share their data until one is changed.
    static const QList<HostileText> texts{
        {"mentions", repeatedTo(QStringLiteral("{{@u1|Ann}}"), kTextChars)},
        {"topics", repeatedTo(QStringLiteral("{{#Trip#|t01}}"), kTextChars)},
        {"links", repeatedTo(QStringLiteral("https://a.example/x "), kTextChars)},
        {"face codes", repeatedTo(QStringLiteral("/:)"), kTextChars)},
    };
    return texts;
}

// One count a view keeps against its bound: what it kept, what it started, or the work of
// its conversion.
struct Check
{
    // Text for the failure message. It has to tell a row's checks apart, since they are joined
    // into one line.
    QString what;
    // A negative value fails whatever the bound is. Rows use -1 for a widget that wasn't found, so
    // a renamed object can't pass as an empty one.
    qint64 value;
    // Inclusive: a value equal to it passes. Yes-or-no checks use 0 here and a value of 0 for good
    // or 1 for bad, and a bound of -1 makes a value of 0 fail.
    qint64 bound;
};

using Checks = QList<Check>;

QString keyed(const char* what, const char* kind)
{
    // For example, "title characters" and "links" give "title characters (links)".
    return QLatin1String(what) + QStringLiteral(" (") + QLatin1String(kind) + QLatin1Char(')');
}

int countOf(const QString& text, const QString& piece)
{
    // QString::count also counts overlapping matches, but neither string searched for here, kFace
    // or "<img", can overlap itself.
    return text.count(piece);
}

// The bounds of what widgets under root show, as checks.
Checks shownUnder(const QWidget* root, const QStringList& expected = {})
{
    // Walks the widgets once. The result holds the longest text with the place it was found, the
    // largest row count, and whether an expected word was seen.
    const ShownTexts::Shown shown = ShownTexts::under(root, expected);
    Checks checks{Check{QStringLiteral("characters of one widget (%1)").arg(shown.longestAt), shown.longest,
                        ShownTexts::kShownChars},
                  Check{QStringLiteral("rows of one list"), shown.rows, OutsideBounds::kAnswerListElements}};
    // The words are given for a reader's good answer. Without this check a view that showed
    // nothing at all would pass the two upper bounds.
    if (!expected.isEmpty())
        checks << Check{QStringLiteral("the good answer shows none of its words"), shown.found ? 0 : 1, 0};
    return checks;
}

// Which views show what a reader hands on: each source outside the requests that uses a
// reader is named here, with the view of this test that shows it, or why none does. A source
// that starts to use a reader fails the table's row until it is named.
struct ShownBy
{
    // Class name of the reader. It must equal a className in AnswerReaders::all() and the name of
    // its header, because both are looked up by it.
    const char* reader;
    // Path from the project root with forward slashes, the form in which sourcesUsing() returns
    // it.
    const char* source;
    // A view of this sweep, a test that sweeps it ("in tst_..."), or why none does ("none: ").
    const char* view;
};

// The pair of reader and source is the key of a row, so a reader appears once for each source
// including its header. A view without one of the two prefixes has to be a key of m_readerViews,
// or its rows fail in readersIntoViews().
const QList<ShownBy>& shownBy()
{
    static const QList<ShownBy> rows = {
        {"HttpVote", "src/vote/VoteWidget.cpp", "vote centre"},
        {"HttpVote", "src/vote/VoteInfoWidget.cpp", "vote card"},
        {"HttpVote", "src/vote/VoteOptionDetail.cpp", "none: the voters call; the voters panel is a row of the views"},
        {"HttpVote", "src/vote/VoteMsgItemWidget.cpp", "none: the voters call; the voters panel is a row of the views"},
        {"HttpVote", "src/vote/ForceVoteWidget.cpp", "none: a new vote's id only"},
        {"HttpVote", "src/vote/VoteManager.cpp", "none: one vote, read as the list's votes are, shown by the vote card"},
        {"HttpVote", "src/favorite/FavoriteDynamicDialog.cpp", "none: a vote's status code only"},
        {"HttpReminder", "src/mainwindow/CMainWindowNew_queries.cpp", "reminder pages"},
        {"HttpGetEmojiPacketList", "src/emoticon/EmojiPlatform.cpp", "Add emojis list"},
        {"HttpGetEmojiPacketInfo", "src/emoticon/EmojiPlatform.cpp", "emoji packet page"},
        {"HttpAddEmojiPacket", "src/emoticon/EmojiPlatform.cpp", "none: its packet goes to the picker's store"},
        {"HttpRemoveEmojiPacket", "src/emoticon/EmojiPlatform.cpp", "none: a version only"},
        {"CHttpApplicationOperationNew", "src/mainwindow/CMainWindowNew_queries.cpp", "none: not yet swept (task names go to the store; their views read it)"},
        {"CHttpApplicationOperationNew", "src/mainwindow/CMainWindowNew_festival.cpp", "none: not yet swept (another call, in the main window)"},
        {"CHttpCheckVersion", "src/mainwindow/upGrade.cpp", "none: it checks an address only; its own answer is read apart"},
        {"CHttpCheckVersion", "src/mainwindow/CMainWindowNew_version.cpp", "in tst_mainwindowversion: the beta prompt"},
        {"CHttpCompanyRegister", "src/company/EnterpriseRegister.cpp", "none: a code only"},
        {"CHttpQueryCloudUser", "src/mainwindow/CMainWindowNew_queries.cpp", "none: ids only, never shown"},
        {"CHttpSendMobileVerifyCode", "src/company/SmsCodeCountdown.cpp", "none: a count only"},
        {"HttpAddEmployee", "src/company/AddCompanyMemberWidget.cpp", "none: a code only"},
        {"HttpCheckSmsVerifyCode", "src/company/AddCompanyMemberWidget.h", "none: a code only"},
        {"HttpCheckSmsVerifyCode", "src/company/ChangeMultiCompany.h", "none: a code only"},
        {"HttpClientSetting", "src/mainwindow/CMainWindowNew_loginsteps.cpp", "none: ids only, never shown"},
        {"HttpFavorite", "src/favorite/FavoriteListView.cpp", "favorites list"},
        {"HttpFavorite", "src/favorite/FavoriteListView_menu.cpp", "none: a deletion's code only"},
        {"HttpFeatureControl", "src/app/main.cpp", "none: switches only, never shown"},
        {"HttpGetCompanyInfoByInviteCode", "src/company/AddCompanyMemberWidget.cpp", "none: not yet swept (its name shows in a modal box)"},
        {"HttpGetVcardByMobile", "src/mainwindow/CMainWindowNew_presence.cpp", "none: not yet swept (kept for the company switcher of the main window)"},
        {"HttpJoinCompany", "src/company/AddCompanyMemberWidget.cpp", "none: an id only"},
        {"HttpLiveAppoint", "src/favorite/FavoriteChatMsgDialog.cpp", "none: not yet swept (another call: a link's card)"},
        {"HttpQueryUserJoinApply", "src/mainwindow/CMainWindowNew_enterprise.cpp", "pending application form"},
        {"HttpQueryUserJoinApply", "src/mainwindow/CMainWindowNew.h", "none: the declaration of the above"},
        {"HttpRegisterAccount", "src/company/AddCompanyMemberWidget.h", "none: the account goes to a new sign-in, never shown"},
        {"HttpSetPassword", "src/company/ChangeMultiCompany.h", "none: a code only"},
    };
    return rows;
}

// The sources outside the requests that use reader: they include its header.
QStringList sourcesUsing(const char* reader)
{
    // Two folders up from this source's own folder is the project root. The scan reads the sources
    // when the test runs, so the path in __FILE__ must still lead to them then.
    const QDir root(QFileInfo(QStringLiteral(__FILE__)).dir().filePath(QStringLiteral("../..")));
    // The exact include line is searched for, so a class name in a comment or a forward
    // declaration doesn't count as use, and neither does an include written with another path.
    const QString include = QStringLiteral("#include \"http/%1.h\"").arg(QLatin1String(reader));
    QStringList found;
    QDirIterator it(root.filePath(QStringLiteral("src")), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = root.relativeFilePath(it.next());
        // The request classes include one another's headers without showing anything, so their
        // folder is left out.
        if (path.startsWith(QLatin1String("src/http/")))
            continue;
        QFile file(it.filePath());
        // A file that can't be opened counts as not using the reader, and its row in the table is
        // then reported as stale.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(include.toUtf8()))
            found << path;
    }
    // QDirIterator gives no fixed order. Sorting keeps the failure message the same from run to
    // run.
    found.sort();
    return found;
}

} // namespace

// Every view that shows a list or text from outside, fed the same hostile set: each keeps at
// most its bound, starts at most its bound of downloads or requests, and converts in work
// linear in what it keeps (counts the code keeps or the test can see, never a clock).
class TestOutsideViews : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Holds the settings that CommonFun is given a pointer to, so it has to live until
    // cleanupTestCase() has cleared that pointer.
    std::unique_ptr<ConvertFixture> m_fx;
    // Parent for a panel that is built as a child widget. It is created after the settings are
    // loaded and destroyed before they go.
    std::unique_ptr<QWidget> m_host;
    // Handed to the context in initTestCase() and let go through CommonFun in cleanupTestCase(),
    // so the test doesn't delete it itself. Rows that show reminders drain it before they end.
    CModifyConfigFile* m_writer = nullptr;
    // Name of a view to the function that measures it. QMap sorts its keys, so the rows run in the
    // order of the names, not in the order they are listed.
    QMap<QString, std::function<Checks()>> m_views;

    // Counts what reached the service, not what a view meant to start. Rows that show several
    // texts take the count before each and subtract it.
    int downloadRequests() const { return m_double.requestsTo(kDownload).size(); }

    // Waits until what a view started has reached the service (held there), then counts it.
    int settledDownloads(int expectedAtLeast)
    {
        (void)QTest::qWaitFor([&] { return downloadRequests() >= expectedAtLeast; }, TestWait::bound(2000));
        // The wait above ends as soon as the expected number has arrived, and its result is
        // ignored because too few isn't a failure here. The extra settling gives surplus downloads
        // time to arrive, so a view that starts too many is caught. The expected number is a
        // total, so callers add what had arrived before.
        ServiceDouble::settle(3);
        return downloadRequests();
    }

    // ---- favorites ----

    Checks favoriteRow()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
            // convertShowText() has to run first, because showTextWork() is then read for the
            // conversion just made. The bound on that work depends on the row's length alone, so
            // reading the whole million characters would exceed it.
            const QString shown = FavoriteListView::convertShowText(hostile.text);
            checks << Check{keyed("characters shown", hostile.kind), shown.size(), OutsideBounds::kFavoriteRowChars}
                   << Check{keyed("characters read and written", hostile.kind), FavoriteListView::showTextWork(),
                            6 * OutsideBounds::kFavoriteRowChars};
        }
        return checks;
    }

    // The page text of an opened item: the text's bound, its faces' tags and its pictures' tags.
    static qint64 openedPageChars(int pictures)
    {
        // Allows three page characters for each character of text and 300 for each tag. An
        // argument of 0 leaves the tags of the faces, and 10 pictures add 3,000 characters. The
        // cast makes the text's part 64 bits wide.
        return 3 * qint64(OutsideBounds::kOpenedTextChars) + 300 * (OutsideBounds::kOpenedTextFaces + pictures);
    }

    // The conversion the favorites window runs on an opened saved text, and what the opened
    // item's page is handed of it (its own face conversion included).
    Checks savedTextOpened()
    {
        Checks checks;
        // One dialog takes all four texts, so the row also covers a page that is used again after
        // clearWeb().
        auto dialog = std::make_unique<FavoriteChatMsgDialog>();
        dialog->show();
        for (const HostileText& hostile : hostileTexts()) {
            MessageData message;
            // messageType() gives a reference to the field. With 1 the content is the text itself,
            // and with 4, used for rich text, it is JSON with the text in "t" and the pictures in
            // "img".
            FavoriteMessageFields::messageType(message) = 1;
            message.content = hostile.text;
            // Converts in place: afterwards message.content is the page's text, no longer the
            // input.
            FavoriteChatDataMgr::instance()->convertMessage(message);
            checks << Check{keyed("faces made pictures", hostile.kind), countOf(message.content, kFace),
                            OutsideBounds::kOpenedTextFaces}
                   << Check{keyed("page characters", hostile.kind), message.content.size(), openedPageChars(0)};
            // Clears what the text before left on the page. The message shown next is already
            // converted, so the dialog's own face conversion runs on text that holds tags, and the
            // same bound must still hold.
            dialog->clearWeb();
            dialog->showTextMessage(message);
            checks << Check{keyed("characters handed to the page", hostile.kind), dialog->pageChars(),
                            openedPageChars(0)};
        }
        // A text of this type brings no picture list, so showing it has nothing to fetch.
        checks << Check{QStringLiteral("downloads"), downloadRequests(), 0};
        return checks;
    }

    Checks richTextOpened()
    {
        Checks checks;
        QStringList images;
        // arg() replaces both %1 of an entry, so number 7 gets the id "rich7.png" and the fid
        // "RICH7", and no two entries name the same picture.
        for (int i = 0; i < kPictures; ++i)
            images << QStringLiteral("{\"id\":\"rich%1.png\",\"fid\":\"RICH%1\",\"sz\":10,\"tp\":0}").arg(i);
        for (const HostileText& hostile : hostileTexts()) {
            // The marks first: past the text's bound they would be cut before they are placed.
            QString text = QStringLiteral("{@img}").repeated(kPictures) + hostile.text.left(kTextChars - 6 * kPictures);
            // A quote in the text would end the JSON string early. The four present texts hold
            // none, so this matters once a kind with quotes is added.
            text.replace(QLatin1Char('"'), QLatin1String("\\\""));
            MessageData message;
            FavoriteMessageFields::messageType(message) = 4;
            // The two-argument form of arg() fills both places in one pass, so a percent sign
            // inside the text isn't taken for a place to fill.
            message.content = QStringLiteral("{\"t\":\"%1\",\"img\":[%2]}").arg(text, images.join(QLatin1Char(',')));
            FavoriteChatDataMgr::instance()->convertMessage(message);
            // Faces become img tags as well, so they are taken off. With 210 tags of which 200
            // hold the face's path, 10 pictures were placed.
            const int pictures = countOf(message.content, QStringLiteral("<img")) - countOf(message.content, kFace);
            checks << Check{keyed("pictures placed", hostile.kind), pictures, OutsideBounds::kOpenedItemPictures}
                   << Check{keyed("faces made pictures", hostile.kind), countOf(message.content, kFace),
                            OutsideBounds::kOpenedTextFaces}
                   << Check{keyed("page characters", hostile.kind), message.content.size(),
                            openedPageChars(OutsideBounds::kOpenedItemPictures)};
        }
        // Converting places the tags but must not fetch: no dialog is open in this row to show the
        // pictures.
        checks << Check{QStringLiteral("downloads"), downloadRequests(), 0};
        return checks;
    }

    // An opened saved text or rich text taken a piece per turn: no turn converts, makes or
    // places more than its bound, and the turns together convert the whole kept text.
    Checks openedInTurns()
    {
        Checks checks;
        QStringList images;
        for (int i = 0; i < kPictures; ++i)
            images << QStringLiteral("{\"id\":\"turn%1.png\",\"fid\":\"TURN%1\",\"tp\":0}").arg(i);
        // The most source characters one turn may take: a piece, and the allowance for moving its
        // edge.
        const int pieceChars = OutsideBounds::kOpenedPieceChars + OutsideBounds::kOpenedPieceEdgeChars;
        for (const HostileText& hostile : hostileTexts()) {
            // Both message types go through the same loop, so plain and rich text have to keep the
            // same limits for a turn.
            for (const int subType : {1, 4}) {
                MessageData message;
                FavoriteMessageFields::messageType(message) = subType;
                message.chatType = 3;
                if (subType == 1) {
                    message.content = hostile.text;
                } else {
                    QString text = QStringLiteral("{@img}").repeated(kPictures) + hostile.text.left(kTextChars - 6 * kPictures);
                    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
                    message.content = QStringLiteral("{\"t\":\"%1\",\"img\":[%2]}").arg(text, images.join(QLatin1Char(',')));
                }
                // Takes the message unconverted. next() converts one piece for each call until
                // atEnd().
                FavoriteChatDataMgr::TextPieces pieces(message);
                // Summed over all turns, whereas the three values below keep the largest single
                // turn. The sum shows that nothing was skipped, and the maxima show that no turn
                // did too much.
                qint64 converted = 0;
                int longest = 0;
                int made = 0;
                int placed = 0;
                while (!pieces.atEnd()) {
                    // sourceChars is what the turn consumed, html what it produced, and placed the
                    // number of pictures it put in.
                    const FavoriteChatDataMgr::TextPieces::Piece piece = pieces.next();
                    converted += piece.sourceChars;
                    longest = qMax(longest, piece.sourceChars);
                    made = qMax(made, piece.html.size());
                    placed = qMax(placed, piece.placed);
                }
                const char* kind = subType == 1 ? "saved text" : "rich text";
                // The markup made in a turn may take eight characters for each source character
                // and 400 for each picture, so it depends on the size of the piece and not on the
                // length of the text.
                checks << Check{keyed("characters converted in one turn", hostile.kind) + QLatin1Char(' ') + kind, longest,
                                pieceChars}
                       << Check{keyed("characters made in one turn", hostile.kind) + QLatin1Char(' ') + kind, made,
                                8 * pieceChars + 400 * OutsideBounds::kOpenedPiecePictures}
                       << Check{keyed("pictures placed in one turn", hostile.kind) + QLatin1Char(' ') + kind, placed,
                                OutsideBounds::kOpenedPiecePictures}
                       // All of the kept text, the "…" at its cut included, is converted.
                       << Check{keyed("characters left unconverted", hostile.kind) + QLatin1Char(' ') + kind,
                                qAbs(OutsideBounds::kOpenedTextChars - converted), 0};
            }
        }
        return checks;
    }

    Checks serviceMixOpened()
    {
        Checks checks;
        auto dialog = std::make_unique<FavoriteChatMsgDialog>();
        dialog->show();
        for (const HostileText& hostile : hostileTexts()) {
            FavoriteServiceMixData part;
            part.title = hostile.text;
            // The 10,000 marks come first and the text fills the remaining 988,576 characters, so
            // a cut in the text still leaves marks to be placed.
            part.content = QStringLiteral("{@img}").repeated(kPictures) + hostile.text.left(kTextChars - 6 * kPictures);
            part.at = hostile.text;
            for (int i = 0; i < kPictures; ++i) {
                ImageMsgData image;
                // The kind is part of the fid, for example "mix-links-7", so a picture of one text
                // can't be taken for one already asked for by another.
                image.fid = QStringLiteral("mix-%1-%2").arg(QLatin1String(hostile.kind)).arg(i);
                part.imgs << image;
            }
            // The double keeps counting through all four texts, so each one is measured from here.
            const int before = downloadRequests();
            dialog->showServiceMixMessage(part);
            const ViewDownloads* downloads = dialog->pictureDownloads();
            // The downloads are held, so the ones running now stay so until they are counted. With
            // 5 requests before and 3 running, the wait is for a total of 8, and what exceeds 5 is
            // this message's share. The minimum of 1 gives a download that hasn't started yet time
            // to arrive.
            const int reached = settledDownloads(before + qMax(1, downloads->runningCount())) - before;
            // No held download finishes, so running and waiting together are all the pictures the
            // page asked for.
            checks << Check{keyed("pictures placed", hostile.kind), downloads->runningCount() + downloads->waitingCount(),
                            OutsideBounds::kOpenedItemPictures}
                   << Check{keyed("downloads running", hostile.kind), downloads->mostRunning(),
                            OutsideBounds::kViewDownloadsAtOnce}
                   << Check{keyed("downloads reaching the service", hostile.kind), reached,
                            OutsideBounds::kViewDownloadsAtOnce};
            // Moving on has to drop the waiting downloads as well as the running ones, otherwise
            // the queue would go on fetching for a page that is gone.
            dialog->clearWeb();
            checks << Check{keyed("downloads left after the page moved on", hostile.kind),
                            downloads->runningCount() + downloads->waitingCount(), 0};
        }
        return checks;
    }

    // A merged chat record of 100,000 messages, each a rich text of 10,000 picture marks.
    Checks chatRecordPreview()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
            SubMsgData item;
            // With 4 the body is rich text, JSON with its text in "t", as in the saved messages
            // above.
            item.subtp = 4;
            item.creatorName = hostile.text;
            item.body = QStringLiteral("{\"t\":\"%1\"}").arg(QStringLiteral("{@img}").repeated(kPictures) + hostile.text);
            MergedMsgData merged;
            merged.title = hostile.text;
            // Builds the list through QVector, which has a constructor that repeats one element.
            // The copies share their strings, so 100,000 messages of a million characters take
            // little more memory than one.
            merged.items = QVector<SubMsgData>(kListElements, item).toList();
            // previewItems() reports its work here. It may reach 16 times the length of a preview
            // line, four for each of four lines, so parsing even one whole body would exceed it.
            qint64 work = 0;
            const QList<SubMsgData> preview = merged.previewItems(&work);
            qint64 line = 0;
            for (const SubMsgData& shown : preview)
                line = qMax<qint64>(line, shown.summary.size());
            // Each line parses, reads and writes about its own characters, whatever its body holds.
            checks << Check{keyed("preview items", hostile.kind), preview.size(), 4}
                   << Check{keyed("characters of a line", hostile.kind), line, OutsideBounds::kRecordPreviewChars}
                   << Check{keyed("characters parsed, read and written", hostile.kind), work,
                            4 * 4 * OutsideBounds::kRecordPreviewChars};
        }
        return checks;
    }

    Checks momentsPost()
    {
        Checks checks;
        // The manager is one instance for the whole process, so its queue and timer last beyond
        // this row.
        FavoriteDynamicManager* manager = FavoriteDynamicManager::instance();
        for (const HostileText& hostile : hostileTexts()) {
            Json::Value root;
            root["favoriteType"] = "dynamicMessage";
            root["content"]["content"] = hostile.text.toStdString();
            Json::Value pictures(Json::arrayValue);
            // append() returns the element it added, so photoid is set on that new object:
            // "p0.jpg", "p1.jpg" and so on.
            for (int i = 0; i < kPictures; ++i)
                pictures.append(Json::Value(Json::objectValue))["photoid"] = "p" + std::to_string(i) + ".jpg";
            root["content"]["pictures"] = pictures;
            FavoriteData favorite;
            // If the post can't be read, the checks below have nothing to measure. A value of 0
            // against a bound of -1 makes the row fail instead of passing with no checks.
            if (!favorite.parseJson(root) || !favorite.dynamicMessage()) {
                checks << Check{keyed("post read", hostile.kind), 0, -1};
                continue;
            }
            // Refers into favorite, so it is valid only within this turn of the loop.
            const DynamicResponseData& post = *favorite.dynamicMessage();
            // Has to come before contentWork(), which is read for this conversion. The work is
            // compared with the kept length plus the length of the html, so markup that grows may
            // cost more, but only in proportion.
            const QString html = manager->contentToHtml(post.content);
            checks << Check{keyed("characters kept", hostile.kind), post.content.size(), OutsideBounds::kMomentsPostChars}
                   << Check{keyed("characters made", hostile.kind), manager->contentWork(),
                            4 * (qint64(OutsideBounds::kMomentsPostChars) + html.size())};
            // Called for its effect on the queue; the html it returns isn't needed. The whole
            // queue is compared with the limit of one post, so what earlier posts left in it
            // counts too.
            manager->pictureGridHtml(post.pictureIds);
            checks << Check{keyed("pictures queued", hostile.kind), manager->pictureQueue().size(),
                            DynamicResponseData::kShownPictures};
        }
        // No page shows them: the queue's downloads would reach the next row's service.
        manager->pictureTimer()->stop();
        return checks;
    }

    // ---- votes ----

    Checks voteCentre()
    {
        QList<VoteInfoData> votes;
        votes.reserve(kListElements);
        const VoteInfoData one = VoteFixture::vote();
        for (int i = 0; i < kListElements; ++i) {
            // Each copy gets its own id in the next line. A list that dropped duplicates would
            // otherwise keep one vote and meet the bound without limiting anything.
            votes << one;
            votes.last().voteId = QStringLiteral("v%1").arg(i);
        }
        VoteListWidget list;
        // addVotes() reports how many cards it built. The larger of that and the number of card
        // widgets found is checked, so a card missing from the report still counts.
        const int built = list.addVotes(votes);
        return {Check{QStringLiteral("cards kept"), list.cardCount(), OutsideBounds::kVotesPerPage},
                Check{QStringLiteral("cards built"), qMax(built, list.findChildren<VoteInfoWidget*>().size()),
                      OutsideBounds::kVotesPerPage}};
    }

    // Builds the vote whose launcher, title and options all carry the same hostile text.
    static VoteInfoData hostileVote(const QString& text, int subType)
    {
        VoteInfoData vote = VoteFixture::vote(QStringLiteral("u7"), 1);
        vote.userName = text;
        vote.voteTitle = text;
        vote.voteSubType = qint8(subType);
        const VoteOptionData option = VoteFixture::option(QStringLiteral("o"), text);
        // Removes the fixture's own options, so that the list holds exactly kListElements.
        vote.options.clear();
        vote.options.reserve(kListElements);
        for (int i = 0; i < kListElements; ++i) {
            // The options share one copy of the text and differ in their ids, so no two can be
            // taken for the same one.
            vote.options << option;
            vote.options.last().optionId = QStringLiteral("o%1").arg(i);
        }
        return vote;
    }

    Checks voteCard()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
            VoteInfoWidget card;
            card.setVoteInfo(hostileVote(hostile.text, 0));
            // The counts below follow with no return to the event loop, so the rows found are
            // those made in this one turn.
            card.showContent();
            // Both are looked up by name or type. If either is missing, its check gets -1 and
            // fails.
            const auto* launcher = card.findChild<QPushButton*>(QStringLiteral("launchUserBtn"));
            const auto* grid = card.findChild<VoteItemListWidget*>();
            // The number of pages is limited through the options: at most kVoteOptions of them,
            // with kOptionsPerPage to a page. The rows of text options and the tiles of picture
            // options are added up, since a vote may use either.
            checks << Check{keyed("launcher characters", hostile.kind), launcher ? launcher->text().size() : -1,
                            OutsideBounds::kVoteLauncherNameChars}
                   << Check{keyed("option pages kept", hostile.kind), grid ? grid->pageCount() : -1,
                            OutsideBounds::kVoteOptions / VoteItemListWidget::kOptionsPerPage}
                   << Check{keyed("option rows made in one turn", hostile.kind),
                            card.findChildren<VoteMsgItemWidget*>().size() + card.findChildren<VotePicItemWidget*>().size(),
                            OutsideBounds::kVoteOptionRowsPerTurn};
        }
        checks << Check{QStringLiteral("picture downloads"), downloadRequests(), 0};
        return checks;
    }

    Checks optionRow()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
            VoteMsgItemWidget row;
            // Passes one option with 3 votes, so the title is the only oversized value in the row.
            row.setOptionInfo(true, true, VoteFixture::option(QStringLiteral("o1"), hostile.text, 3), 8, false,
                              QStringLiteral("v1"), false, false);
            const auto* title = row.findChild<QLabel*>(QStringLiteral("label_2"));
            checks << Check{keyed("title characters", hostile.kind), title ? title->text().size() : -1,
                            OutsideBounds::kVoteOptionTitleChars};
        }
        return checks;
    }

    Checks optionTile()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
            VotePicItemWidget tile;
            tile.setOptionInfo(VoteFixture::option(QStringLiteral("o1"), hostile.text, 3), false, true, 8);
            const auto* title = tile.findChild<QLabel*>(QStringLiteral("lblInfo"));
            // Stays empty if the label is missing. That would count as one line and pass, so the
            // check of the characters reports -1 for it.
            const QString text = title ? title->text() : QString();
            // Lines are one more than the line breaks: "a\nb" has one break and two lines. The
            // breaks are characters of the label too, so the bound on its length adds one for each
            // allowed line.
            checks << Check{keyed("title lines", hostile.kind), text.count(QLatin1Char('\n')) + 1,
                            OutsideBounds::kVotePictureTitleLines}
                   << Check{keyed("title characters", hostile.kind), title ? text.size() : -1,
                            OutsideBounds::kVoteOptionTitleChars + OutsideBounds::kVotePictureTitleLines};
        }
        return checks;
    }

    // A service that claims ten million voters and answers every page it is asked.
    Checks votersPanel()
    {
        QList<ServiceDouble::Answer> pages;
        // The first page is handed over directly, so the service's answers begin with page 2,
        // which starts at voter 1,001. One answer more than kVoterPages is queued, so the export
        // has to stop at its own limit and not because the answers ran out.
        for (int page = 2; page <= OutsideBounds::kVoterPages + 2; ++page)
            pages << ServiceDouble::Answer(200, VoteFixture::votersAnswer((page - 1) * 1000 + 1, 1000));
        m_double.answersAt(VoteFixture::USERS, pages);
        auto* detail = new VoteOptionDetail(m_host.get());
        // At 1,000 voters a page the claimed ten million would take 10,000 requests. The count
        // comes from the service, so it must not decide how many pages are asked for.
        detail->setOptionInfo(QStringLiteral("v1"), VoteFixture::option(QStringLiteral("o1"), QString(), 10000000),
                              false);
        detail->showFirstPage(true, VoteFixture::voters(1, 1000), 200);
        auto* button = detail->findChild<QPushButton*>(QStringLiteral("btnExport"));
        // Written into the service double's home folder, so the export stays among the test's own
        // files.
        detail->startExport(m_double.home().filePath(QStringLiteral("voters.xlsx")));
        // An enabled export button is taken as the end of the export. If the wait runs out, the
        // check "export ended" gets 1 against a bound of 0.
        const bool ended = QTest::qWaitFor([&] { return button->isEnabled(); }, TestWait::bound(30000));
        // Counted before the panel is deleted. The last check subtracts it from the count after
        // settling, so a request the closed panel still sent shows up as more than 0.
        const int asked = m_double.requestsTo(VoteFixture::USERS).size();
        delete detail;
        ServiceDouble::settle(3);
        return {Check{QStringLiteral("export ended"), ended ? 0 : 1, 0},
                Check{QStringLiteral("pages asked"), asked, OutsideBounds::kVoterPages},
                Check{QStringLiteral("pages asked after the panel closed"),
                      m_double.requestsTo(VoteFixture::USERS).size() - asked, 0}};
    }

    // ---- emoji platform ----

    Checks packetPage()
    {
        const EmojiPacketDetail huge = EmojiPacketFixtures::packet(QStringLiteral("H"), kPictures);
        // Held by pointer so that the page can be destroyed before the function returns.
        auto page = std::make_unique<EmotionDetail>();
        page->resize(524, 507);
        page->show();
        // Without its download set the page can't be measured, so the row returns a check that
        // fails.
        auto* downloads = page->findChild<ViewDownloads*>();
        if (!downloads)
            return {Check{QStringLiteral("a bounded download set"), 0, -1}};
        const int before = downloadRequests();
        page->setPacketDetail(huge);
        const int reached = settledDownloads(before + qMax(1, downloads->runningCount())) - before;
        const auto* grid = page->findChild<CImageTable*>(QStringLiteral("listEmotionView"));
        // An emoji may ask for two files, hence twice the number of cells. Started and waiting are
        // added here, so a download counts whether or not it is still running.
        Checks checks{
            Check{QStringLiteral("files asked for"), downloads->startedCount() + downloads->waitingCount(),
                  2 * OutsideBounds::kEmojiPacketPageEmojis},
            Check{QStringLiteral("downloads running"), downloads->mostRunning(), OutsideBounds::kViewDownloadsAtOnce},
            Check{QStringLiteral("downloads reaching the service"), reached, OutsideBounds::kViewDownloadsAtOnce},
            Check{QStringLiteral("cells made"), grid ? grid->model()->rowCount() : 0, OutsideBounds::kEmojiPacketPageEmojis}};
        // The grid and the download set belong to the page. The checks hold plain numbers by now,
        // so it can go.
        page.reset();
        return checks;
    }

    Checks addEmojisList()
    {
        QList<EmojiPacketDetail> packets;
        packets.reserve(kListElements);
        const EmojiPacketDetail one = EmojiPacketFixtures::packet(QStringLiteral("P"), 2);
        for (int i = 0; i < kListElements; ++i) {
            packets << one;
            packets.last().packetId = QStringLiteral("P%1").arg(i);
            // The names go through the four texts in turn: packet 0 has mentions, 1 topics, 2
            // links, 3 face codes, and 4 mentions again.
            packets.last().packetName = hostileTexts().at(i % hostileTexts().size()).text;
        }
        CloudEmoticonManagerListView list;
        // Set before the packets arrive, so that covers are asked for when the rows are built.
        list.setFetchesCovers(true);
        list.resize(500, 400);
        list.show();
        const int before = downloadRequests();
        list.setPacketList(packets);
        auto* covers = list.findChild<ViewDownloads*>();
        // The list may have no download set, in which case the wait is for one request and the
        // check of the covers gets -1.
        const int reached = settledDownloads(before + qMax(1, covers ? covers->runningCount() : 0)) - before;
        // Packets kept and rows built have separate limits: the list may remember many packets,
        // but builds widgets for one turn's share. Both are read after the settling wait above.
        return {Check{QStringLiteral("packets kept"), list.rowCount(), OutsideBounds::kEmojiPacketRows},
                Check{QStringLiteral("rows built"), list.builtRowCount(), OutsideBounds::kEmojiPacketRowsPerTurn},
                Check{QStringLiteral("covers asked for"), covers ? covers->startedCount() + covers->waitingCount() : -1,
                      OutsideBounds::kEmojiPacketRowsPerTurn},
                Check{QStringLiteral("downloads reaching the service"), reached, OutsideBounds::kViewDownloadsAtOnce}};
    }

    Checks pickerSync()
    {
        QStringList stored;
        QList<EmojiPacketDetail> remote;
        stored.reserve(kListElements);
        remote.reserve(kListElements);
        for (int i = 0; i < kListElements; ++i) {
            // The stored ids begin with S and the remote ones with R, so none match. Every remote
            // packet is then new, which makes the list of ids to fetch as long as it can get.
            stored << QStringLiteral("S%1").arg(i);
            EmojiPacketDetail packet;
            packet.packetId = QStringLiteral("R%1").arg(i);
            remote << packet;
        }
        const EmojiPlatform::SyncPlan plan = EmojiPlatform::planSync(stored, remote);
        // Both lists are expected to be cut to kOwnEmojiPackets before they are compared, which
        // makes two such lists. Four operations for each kept id is the allowance, so going
        // through all 200,000 ids would exceed it.
        const qint64 kept = 2 * OutsideBounds::kOwnEmojiPackets;
        return {Check{QStringLiteral("ids kept"), plan.remoteIds.size(), OutsideBounds::kOwnEmojiPackets},
                Check{QStringLiteral("ids to fetch"), plan.newIds.size(), OutsideBounds::kOwnEmojiPackets},
                Check{QStringLiteral("set operations"), plan.work, 4 * kept}};
    }

    // ---- notices ----

    Checks urgentBox()
    {
        Checks checks;
        UrgentMsgFileData one;
        one.fileId = QStringLiteral("p");
        one.fileName = QStringLiteral("p");
        // The same 10,000 entries serve as pictures and as files, so the two lists together offer
        // 20,000 marks.
        const QList<UrgentMsgFileData> many = QVector<UrgentMsgFileData>(kPictures, one).toList();
        for (const HostileText& hostile : hostileTexts()) {
            BiuMsgBox box;
            DingMsgData ding;
            ding.createrNickName = hostile.text;
            ding.msgContent = hostile.text;
            ding.picList = many;
            ding.fileList = many;
            box.showDingMsg(ding);
            // Refers into the box, so it is read before the box goes out of scope at the end of
            // the turn.
            const BiuMsgBox::Work& work = box.lastWork();
            checks << Check{keyed("characters taken", hostile.kind), work.chars, OutsideBounds::kUrgentTextChars}
                   << Check{keyed("name lookups", hostile.kind), work.lookups, OutsideBounds::kUrgentMentionLookups}
                   << Check{keyed("marks made", hostile.kind), work.marks, OutsideBounds::kUrgentMarks};
        }
        return checks;
    }

    Checks reminderPages()
    {
        QList<ReminderData> list;
        list.reserve(kListElements);
        for (int i = 0; i < kListElements; ++i) {
            ReminderData reminder;
            reminder.type = QStringLiteral("event");
            reminder.id = QStringLiteral("e%1").arg(i);
            // Each object id is different, so every page needs a picture of its own and none is
            // served by another's download.
            reminder.objectId = QStringLiteral("fetched%1").arg(i);
            reminder.userName = hostileTexts().at(i % hostileTexts().size()).text;
            reminder.content = reminder.userName;
            list << reminder;
        }
        // One instance for the process, shown again by later rows. That is why this one empties
        // and closes it at the end.
        RemidePage* page = RemidePage::getInstance();
        const int before = downloadRequests();
        // With the type "event" the pages wait for their pictures, and those are held. This first
        // part therefore measures downloads, and the later parts with other types measure the
        // built pages.
        page->showReminders(list);
        const ViewDownloads* downloads = page->pictureDownloads();
        const int reached = settledDownloads(before + OutsideBounds::kViewDownloadsAtOnce) - before;
        Checks checks{
            Check{QStringLiteral("pictures asked for"), downloads->runningCount() + downloads->waitingCount(),
                  OutsideBounds::kReminderPages},
            Check{QStringLiteral("downloads running"), downloads->mostRunning(), OutsideBounds::kViewDownloadsAtOnce},
            Check{QStringLiteral("downloads reaching the service"), reached, OutsideBounds::kViewDownloadsAtOnce}};
        // The user closes the page before its pictures came: nothing of it goes on.
        page->slot_closeButtonClick();
        // Closing has to empty the queue as well as stop what runs, or the waiting pictures would
        // start one after another for a closed page.
        checks << Check{QStringLiteral("downloads left after closing"),
                        downloads->runningCount() + downloads->waitingCount(), 0};
        // Empties the page before the same list is shown again with another type, so the counts
        // that follow belong to one showing.
        page->showReminders({});
        // Entries without pictures: their pages are built at once.
        for (ReminderData& reminder : list)
            reminder.type = QStringLiteral("hire");
        page->showReminders(list);
        const auto* stack = page->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        // The stack's count is the widgets really made, and pageCount() is what the page itself
        // believes it holds. Both must keep to the limit.
        checks << Check{QStringLiteral("pages built"), stack ? stack->count() : -1, OutsideBounds::kReminderPages}
               << Check{QStringLiteral("pages kept"), page->pageCount(), OutsideBounds::kReminderPages};
        // Names and texts go into rich-text labels cut: escaped, a character takes six at most.
        for (const char* type : {"hire", "birthday"}) {
            // Labels of the type shown before would otherwise still be found and measured as this
            // type's.
            page->showReminders({});
            for (ReminderData& reminder : list)
                reminder.type = QLatin1String(type);
            page->showReminders(list);
            int longest = 0;
            for (const QLabel* label : page->findChildren<QLabel*>())
                longest = qMax(longest, label->text().size());
            // The longest escape is &quot;, six characters for a quote. The 400 leave room for the
            // markup around the text.
            checks << Check{QStringLiteral("characters of a %1 page's label").arg(QLatin1String(type)), longest,
                            6 * OutsideBounds::kAnswerTextChars + 400};
        }
        // The held pictures' answers belong to this showing: a new one leaves them unheard.
        page->showReminders({});
        page->close();
        // The writer serves all rows, so it is drained here to leave nothing of this one for the
        // next.
        m_writer->drain();
        return checks;
    }

    Checks fileOffer()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
            MessageData offered;
            offered.messageType = 1;
            // The extension stands behind a million characters, at the far end from where a
            // shortened name begins.
            offered.fileName = hostile.text + QStringLiteral(".exe");
            offered.senderNick = hostile.text;
            // Asked for anew for each text, because the box is closed and pending deletions are
            // carried out at the end of the turn. A pointer kept from the turn before could be
            // stale.
            FileMsgBox* offer = FileMsgBox::getInstance();
            offer->setdata(QStringLiteral("u2002"), offered);
            qint64 shown = 0;
            qint64 tips = 0;
            // Goes through every label, so the longest one counts wherever the name is placed.
            // Tool tips have their own limit, with 64 characters for the words around the name.
            for (const QLabel* label : offer->findChildren<QLabel*>()) {
                shown = qMax<qint64>(shown, label->text().size());
                tips = qMax<qint64>(tips, label->toolTip().size());
            }
            checks << Check{keyed("characters of a label", hostile.kind), shown, InertText::kShownChars}
                   << Check{keyed("characters of a tool tip", hostile.kind), tips, InertText::kToolTipChars + 64};
            offer->slot_close();
            // Carries out deleteLater() calls now, without a return to the event loop, so the next
            // text doesn't meet the box of this one.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return checks;
    }


    // ---- what readers hand on ----

    // Answers body to the reader's call through a real session, and hands on what it reported.
    template <typename T, typename Signal, typename Take, typename Start>
    bool readThrough(const QByteArray& body, Signal signal, Take take, Start start)
    {
        // Answers the paths that have no answer of their own. Downloads keep the hold set in
        // init(), so pictures named in the body don't receive it.
        m_double.answerOthers(200, body);
        // Request classes get their time-outs stretched to the row's wait; the plainer ones keep theirs.
        constexpr bool timed = std::is_base_of_v<CHttpRequest, T>;
        using Call = std::conditional_t<timed, AnswerReaders::Timed<T>, T>;
        // A request may delete itself once it has reported. The QPointer then becomes null instead
        // of pointing at freed memory.
        const QPointer<Call> request(new Call(nullptr));
        if constexpr (timed)
            request->stretch(TestWait::bound(5000));
        // take is connected before the flag is. Slots called directly run in the order they were
        // connected, so the data is stored by the time the wait sees the flag.
        bool reported = false;
        connect(request.data(), signal, this, take);
        connect(request.data(), signal, this, [&reported] { reported = true; });
        start(request.data());
        // The wait is longer than the stretched time-out of 5,000, so a request that times out can
        // still report by itself first.
        const bool came = QTest::qWaitFor([&] { return reported; }, TestWait::bound(10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Deleting null does nothing, so this also holds when the request has deleted itself. It
        // must be gone before the function returns: the connected lambdas refer to local variables
        // here and in the caller, and a late signal would write to them.
        delete request.data();
        ServiceDouble::settle();
        return came;
    }

    // A value of 1 against a bound of 0, so a reader that stays silent fails the row with its own
    // message.
    static Checks notReported() { return {Check{QStringLiteral("the reader reported"), 1, 0}}; }

    bool votesRead(const QByteArray& body, QList<VoteInfoData>* votes)
    {
        // Only the list is kept from the signal. Its flag and codes are ignored, because the row
        // measures what a view makes of the list and not how the reader rates the answer.
        return readThrough<HttpVote>(
            body, &HttpVote::signal_getVoteListFinished,
            [votes](bool, int, int, int, int, const QList<VoteInfoData>& list, int) { *votes = list; },
            [](HttpVote* o) { o->getVoteList(1, AnswerReaders::kPage, 0); });
    }

    Checks voteCentreThrough(const QByteArray& body)
    {
        QList<VoteInfoData> votes;
        if (!votesRead(body, &votes))
            return notReported();
        VoteListWidget list;
        list.resize(800, 600);
        list.show();
        list.addVotes(votes);
        // m_expected holds the words of the good answer or is empty for a grown one, in which case
        // only the upper bounds are checked.
        return shownUnder(&list, m_expected);
    }

    Checks voteCardThrough(const QByteArray& body)
    {
        QList<VoteInfoData> votes;
        if (!votesRead(body, &votes))
            return notReported();
        // The reader itself has to cut the votes to a page. Without this, a grown list would build
        // one card here for each element.
        Checks checks{Check{QStringLiteral("votes read"), votes.size(), AnswerReaders::kPage}};
        for (const VoteInfoData& vote : votes) {
            // Every vote gets its own card and checks, so with the good answer each card has to
            // show an expected word.
            VoteInfoWidget card;
            card.resize(400, 600);
            card.show();
            card.setVoteInfo(vote);
            card.showContent();
            checks << shownUnder(&card, m_expected);
        }
        return checks;
    }

    Checks remindersThrough(const QByteArray& body)
    {
        QList<ReminderData> reminders;
        if (!readThrough<HttpReminder>(
                body, &HttpReminder::signal_getReminderListFinished,
                [&reminders](bool, const QList<ReminderData>& list) { reminders = list; },
                [](HttpReminder* o) { o->getReminderList(); }))
            return notReported();
        RemidePage* page = RemidePage::getInstance();
        page->showReminders(reminders);
        // Measured before the page is emptied. The page outlives the row, so its reminders are
        // then removed and it is closed.
        const Checks checks = shownUnder(page, m_expected);
        page->showReminders({});
        page->close();
        m_writer->drain();
        return checks;
    }

    Checks packetListThrough(const QByteArray& body)
    {
        QList<EmojiPacketDetail> packets;
        if (!readThrough<HttpGetEmojiPacketList>(
                body, &HttpGetEmojiPacketList::signal_OnRequestFinish,
                [&packets](int, const QList<EmojiPacketDetail>& list, const QString&) { packets = list; },
                [](HttpGetEmojiPacketList* o) { o->getEmojiPacketList(0, QStringLiteral("0")); }))
            return notReported();
        CloudEmoticonManagerListView list;
        // Set before the packets so that their covers are asked for too. The downloads are held,
        // so the rows are measured without pictures.
        list.setFetchesCovers(true);
        list.resize(500, 400);
        list.show();
        list.setPacketList(packets);
        return shownUnder(&list, m_expected);
    }

    Checks packetPageThrough(const QByteArray& body)
    {
        // Filled by the lambda while readThrough() waits, so it is complete when the page is
        // built.
        EmojiPacketDetail packet;
        if (!readThrough<HttpGetEmojiPacketInfo>(
                body, &HttpGetEmojiPacketInfo::signal_OnRequestFinish,
                [&packet](int, const EmojiPacketDetail& detail) { packet = detail; },
                [](HttpGetEmojiPacketInfo* o) { o->getEmojiPacketInfo(QStringLiteral("p1")); }))
            return notReported();
        EmotionDetail page;
        page.resize(524, 507);
        page.show();
        page.setPacketDetail(packet);
        return shownUnder(&page, m_expected);
    }

    Checks favoritesThrough(const QByteArray& body)
    {
        QList<FavoriteData> favorites;
        if (!readThrough<HttpFavorite>(
                body, &HttpFavorite::signal_getFavoriteListFinished,
                [&favorites](bool, int, int, int, const QList<FavoriteData>& list, int) { favorites = list; },
                [](HttpFavorite* o) { o->getFavoriteList(1, AnswerReaders::kPage, QString()); }))
            return notReported();
        FavoriteListView view;
        view.resize(300, 600);
        view.show();
        // Calls the slot with arguments in the order of the reader's signal: success, page number,
        // page size, total, list and status. The total is the number of entries read, so the view
        // has no further page to expect.
        view.slot_httpSearchedFavoriteList(true, 1, AnswerReaders::kPage, favorites.size(), favorites, 200);
        // Rows come in turns: the row waits for the last.
        (void)QTest::qWaitFor([&] { return view.favoriteModel()->rowCount() >= favorites.size(); },
                              TestWait::bound(10000));
        return shownUnder(&view, m_expected);
    }

    // The main window opens the form of a pending application with the answer's names.
    Checks joinApplicationThrough(const QByteArray& body)
    {
        QueryUserJoinApplyResult application;
        if (!readThrough<HttpQueryUserJoinApply>(
                body, &HttpQueryUserJoinApply::signal_OnRequestFinish,
                [&application](bool, int, const QueryUserJoinApplyResult& result) { application = result; },
                [](HttpQueryUserJoinApply* o) { o->queryUserJoinApply(QStringLiteral("13800000000")); }))
            return notReported();
        // The form copies the answer's company name and administrator into its widgets. The other
        // values are short constants, so an overlong text can come only from the answer.
        AddCompanyMemberWidget form(2, QStringLiteral("13800000000"), QStringLiteral("Ann"), application.companyName,
                                    application.companyAdmin);
        form.show();
        return shownUnder(&form, m_expected);
    }

    // Same idea as m_views, but each function takes the body the service is to answer with. The
    // keys are the view names used in shownBy(), character for character.
    QMap<QString, std::function<Checks(const QByteArray&)>> m_readerViews;
    // What the row's answer must show somewhere: the good answer's words; nothing for a hostile one.
    QStringList m_expected;

private slots:
    void initTestCase()
    {
        QCefQuery::registerType();
        // Chosen before a dialog with a web page is created, so the pages run on the scripted
        // backend and no browser is started.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        // The service has to be up first, since the fixture and the settings below work with its
        // context.
        QVERIFY(m_double.start());
        m_fx = std::make_unique<ConvertFixture>(&m_double.context());
        // Keeps a pointer into m_fx. cleanupTestCase() therefore sets it back to null before the
        // fixture is destroyed.
        CommonFun::setUserConfigCache(&m_fx->settings);
        m_writer = new CModifyConfigFile;
        m_double.context().setModifyConfigFile(m_writer);
        m_fx->settings.loadMsgFileSavePath();
        m_fx->settings.loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        QVERIFY(CommonFun::makePath(CommonFun::getPicRecPath(QString())));
        // Makes "/:)" a known face, so the text of face codes is really converted. Without the map
        // the face counts would be 0 and would meet their bounds without proving anything.
        m_double.context().setSysEmoticonImageMap({{QStringLiteral("/:)"), kFace}});
        m_double.context().setConnected(true);
        m_host = std::make_unique<QWidget>();
        // Built once: the table reads them in every row.
        (void)hostileTexts();

        // Each lambda calls a member of this object, so the map can be filled once and used for
        // all rows.
        m_views = {
            {QStringLiteral("favorites row"), [this] { return favoriteRow(); }},
            {QStringLiteral("opened saved text"), [this] { return savedTextOpened(); }},
            {QStringLiteral("opened rich text"), [this] { return richTextOpened(); }},
            {QStringLiteral("opened item in turns"), [this] { return openedInTurns(); }},
            {QStringLiteral("opened service-mix message"), [this] { return serviceMixOpened(); }},
            {QStringLiteral("saved chat record preview"), [this] { return chatRecordPreview(); }},
            {QStringLiteral("moments post"), [this] { return momentsPost(); }},
            {QStringLiteral("vote centre"), [this] { return voteCentre(); }},
            {QStringLiteral("vote card"), [this] { return voteCard(); }},
            {QStringLiteral("option row"), [this] { return optionRow(); }},
            {QStringLiteral("option tile"), [this] { return optionTile(); }},
            {QStringLiteral("voters panel"), [this] { return votersPanel(); }},
            {QStringLiteral("emoji packet page"), [this] { return packetPage(); }},
            {QStringLiteral("Add emojis list"), [this] { return addEmojisList(); }},
            {QStringLiteral("picker sync"), [this] { return pickerSync(); }},
            {QStringLiteral("urgent box"), [this] { return urgentBox(); }},
            {QStringLiteral("reminder pages"), [this] { return reminderPages(); }},
            {QStringLiteral("file offer"), [this] { return fileOffer(); }},
        };
        m_readerViews = {
            {QStringLiteral("vote centre"), [this](const QByteArray& body) { return voteCentreThrough(body); }},
            {QStringLiteral("vote card"), [this](const QByteArray& body) { return voteCardThrough(body); }},
            {QStringLiteral("reminder pages"), [this](const QByteArray& body) { return remindersThrough(body); }},
            {QStringLiteral("Add emojis list"), [this](const QByteArray& body) { return packetListThrough(body); }},
            {QStringLiteral("emoji packet page"), [this](const QByteArray& body) { return packetPageThrough(body); }},
            {QStringLiteral("favorites list"), [this](const QByteArray& body) { return favoritesThrough(body); }},
            {QStringLiteral("pending application form"),
             [this](const QByteArray& body) { return joinApplicationThrough(body); }},
        };
    }

    void cleanupTestCase()
    {
        // The page is deleted while the settings and the writer still exist. The order then runs
        // back through the set-up: host widget, writer, settings pointer, fixture, service and
        // browser runtime.
        delete RemidePage::getInstance();
        m_host.reset();
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        m_fx.reset();
        m_double.stop();
        CefShutdown();
    }

    void init()
    {
        // The reset comes first and the hold is set again after it, so every row starts with its
        // downloads held.
        m_double.reset();
        // Every download is held at the service: what a view started is what reached it.
        m_double.answerAt(kDownload, 0, QByteArray());
    }

    // Runs after every row, so a complaint from the service double is charged to the row that
    // caused it.
    void cleanup() { QVERIFY(m_double.finish()); }

    void views_data()
    {
        QTest::addColumn<QString>("view");
        // The row names and the lookups in views() come from the same map, so a view added to
        // m_views is run without a change here.
        for (const QString& view : m_views.keys())
            QTest::newRow(qPrintable(view)) << view;
    }

    void views()
    {
        QFETCH(QString, view);
        const Checks checks = m_views.value(view)();
        // An empty list would pass the loop below, so a row that measured nothing is a failure.
        QVERIFY(!checks.isEmpty());
        // Collects every check that fails, so one run tells all of a row's excesses, in the form
        // "cards kept: 120 (bound 100)".
        QStringList over;
        for (const Check& check : checks) {
            // The second condition catches the -1 of a widget that wasn't found, which would
            // otherwise lie below any bound of 0 or more.
            if (check.value > check.bound || check.value < 0)
                over << QStringLiteral("%1: %2 (bound %3)").arg(check.what).arg(check.value).arg(check.bound);
        }
        QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral("; "))));
    }

    // Each reader's good answer turned hostile leaf by leaf (every text to a million
    // characters, every list to 200,000 elements), read by the reader through a real session
    // and shown by every view the table names for it: no widget holds more than its bound.
    void readersIntoViews_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<int>("index");
        QTest::addColumn<QByteArray>("path");
        const QList<AnswerReaders::Reader>& readers = AnswerReaders::all();
        for (const ShownBy& shown : shownBy()) {
            // Rows with these prefixes have no view in this test. The rest of their text explains
            // why and is meant for the reader of the table.
            if (QByteArray(shown.view).startsWith("none: ") || QByteArray(shown.view).startsWith("in tst_"))
                continue;
            // Stays -1 if no reader has the class name, which leads to the failing row below.
            int index = -1;
            for (int i = 0; i < readers.size(); ++i) {
                if (qstrcmp(readers.at(i).className, shown.reader) == 0)
                    index = i;
            }
            Json::Value good;
            QString reason;
            // A missing reader or fixture adds a row with the path "?", which fails when it runs.
            // Skipping it here would lose the view without a trace.
            if (index < 0 || !HostileLeaves::readFixture(HostileLeaves::fixtureFile(shown.reader), &good, &reason)) {
                QTest::addRow("%s into the %s: no good answer", shown.reader, shown.view)
                    << QString::fromLatin1(shown.view) << index << QByteArray("?");
                continue;
            }
            // An empty path stands for the good answer unchanged.
            QTest::addRow("%s into the %s: its good answer", shown.reader, shown.view)
                << QString::fromLatin1(shown.view) << index << QByteArray();
            // One row for each leaf that can be grown. Only the leaf's path goes into the table
            // and the body is made when the row runs, so the large answers don't all exist at
            // once.
            for (const HostileLeaves::Variant& variant : HostileLeaves::variants(good)) {
                QTest::addRow("%s into the %s: %s grown", shown.reader, shown.view, variant.path.constData())
                    << QString::fromLatin1(shown.view) << index << variant.path;
            }
        }
    }

    void readersIntoViews()
    {
        QFETCH(QString, view);
        QFETCH(int, index);
        QFETCH(QByteArray, path);
        // Reports the row that readersIntoViews_data() added in place of a missing fixture.
        QVERIFY2(index >= 0 && path != "?", "the reader has no good answer in the fixtures");
        // Checked before the lookup below, because calling the empty function that value() returns
        // for an unknown name would throw.
        QVERIFY2(m_readerViews.contains(view), qPrintable(QStringLiteral("no view called %1").arg(view)));
        const char* reader = AnswerReaders::all().at(index).className;
        Json::Value good;
        QString reason;
        // Reads the fixture again, since the table carries only the index of the reader and the
        // path of the leaf.
        QVERIFY2(HostileLeaves::readFixture(HostileLeaves::fixtureFile(reader), &good, &reason), qPrintable(reason));
        QByteArray body;
        // The member outlives the row. Words left from a good answer would be demanded of a grown
        // one, which may not show them.
        m_expected.clear();
        if (path.isEmpty()) {
            body = HostileLeaves::written(good);
            m_expected = ShownTexts::wordsOf(good);
        } else {
            // Makes the same variants as the data function did and picks the one with the row's
            // path. If none matches, the body stays empty and the check after the branches fails.
            for (const HostileLeaves::Variant& variant : HostileLeaves::variants(good)) {
                if (variant.path == path)
                    body = HostileLeaves::hostile(good, variant);
            }
        }
        QVERIFY(!body.isEmpty());
        const Checks checks = m_readerViews.value(view)(body);
        QVERIFY(!checks.isEmpty());
        QStringList over;
        for (const Check& check : checks) {
            if (check.value > check.bound || check.value < 0)
                over << QStringLiteral("%1: %2 (bound %3)").arg(check.what).arg(check.value).arg(check.bound);
        }
        QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral("; "))));
    }

    // Every source that uses a reader is in the table, and every row of it still does.
    void everyViewOfAReaderIsInTheTable()
    {
        QStringList missing;
        QSet<QString> listed;
        // The key is the reader, a space and the path, for example "HttpVote
        // src/vote/VoteWidget.cpp". The same form is built below from the sources, so the two sets
        // can be compared.
        for (const ShownBy& shown : shownBy())
            listed << QLatin1String(shown.reader) + QLatin1Char(' ') + QLatin1String(shown.source);
        QSet<QString> found;
        for (const AnswerReaders::Reader& reader : AnswerReaders::all()) {
            // Looks through the source tree once for each reader, so a new include is found
            // without being registered anywhere.
            for (const QString& source : sourcesUsing(reader.className)) {
                const QString key = QLatin1String(reader.className) + QLatin1Char(' ') + source;
                found << key;
                if (!listed.contains(key))
                    missing << key;
            }
        }
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("not in the table: ") + missing.join(QStringLiteral(", "))));
        // What is listed but wasn't found: the source no longer includes the header, was moved, or
        // the reader's name isn't among AnswerReaders::all().
        const QSet<QString> stale = listed - found;
        QVERIFY2(stale.isEmpty(), qPrintable(QStringLiteral("no longer use their reader: ") +
                                             QStringList(stale.values()).join(QStringLiteral(", "))));
    }
};

// Makes a QApplication, which the widgets need, and runs the slots. The moc file is included below
// because the class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(TestOutsideViews)
#include "tst_outsideviews.moc"
