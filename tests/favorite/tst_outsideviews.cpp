#include "../emoticon/EmojiPacketFixtures.h"
#include "../http/ServiceDouble.h"
#include "../vote/VoteFixture.h"
#include "ConvertFixture.h"
#include "TestWait.h"

#include "browser/CefRuntime.h"
#include "common/CModifyConfigFile.h"
#include "common/InertText.h"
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

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <functional>

namespace {

const QString kDownload = QStringLiteral("/center/im/downloadObject.do");
const QString kFace = QStringLiteral("Resources/Emotion/qq/1.png");

// What every view is fed: lists of 100,000 elements, 1 MB texts of each kind of markup, and
// 10,000 pictures.
constexpr int kListElements = 100000;
constexpr int kTextChars = 1 << 20;
constexpr int kPictures = 10000;

QString repeatedTo(const QString& piece, int chars)
{
    return piece.repeated(chars / piece.size() + 1).left(chars);
}

struct HostileText
{
    const char* kind;
    QString text;
};

const QList<HostileText>& hostileTexts()
{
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
    QString what;
    qint64 value;
    qint64 bound;
};

using Checks = QList<Check>;

QString keyed(const char* what, const char* kind)
{
    return QLatin1String(what) + QStringLiteral(" (") + QLatin1String(kind) + QLatin1Char(')');
}

int countOf(const QString& text, const QString& piece)
{
    return text.count(piece);
}

} // namespace

// Every view that shows a list or text from outside, fed the same hostile set: each keeps at
// most its bound, starts at most its bound of downloads or requests, and converts in work
// linear in what it keeps (counts the code keeps or the test can see, never a clock).
class TestOutsideViews : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    std::unique_ptr<ConvertFixture> m_fx;
    std::unique_ptr<QWidget> m_host;
    CModifyConfigFile* m_writer = nullptr;
    QMap<QString, std::function<Checks()>> m_views;

    int downloadRequests() const { return m_double.requestsTo(kDownload).size(); }

    // Waits until what a view started has reached the service (held there), then counts it.
    int settledDownloads(int expectedAtLeast)
    {
        (void)QTest::qWaitFor([&] { return downloadRequests() >= expectedAtLeast; }, TestWait::bound(2000));
        ServiceDouble::settle(3);
        return downloadRequests();
    }

    // ---- favorites ----

    Checks favoriteRow()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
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
        return 3 * qint64(OutsideBounds::kOpenedTextChars) + 300 * (OutsideBounds::kOpenedTextFaces + pictures);
    }

    // The conversion the favorites window runs on an opened saved text, and what the opened
    // item's page is handed of it (its own face conversion included).
    Checks savedTextOpened()
    {
        Checks checks;
        auto dialog = std::make_unique<FavoriteChatMsgDialog>();
        dialog->show();
        for (const HostileText& hostile : hostileTexts()) {
            MessageData message;
            FavoriteMessageFields::messageType(message) = 1;
            message.content = hostile.text;
            FavoriteChatDataMgr::instance()->convertMessage(message);
            checks << Check{keyed("faces made pictures", hostile.kind), countOf(message.content, kFace),
                            OutsideBounds::kOpenedTextFaces}
                   << Check{keyed("page characters", hostile.kind), message.content.size(), openedPageChars(0)};
            dialog->clearWeb();
            dialog->showTextMessage(message);
            checks << Check{keyed("characters handed to the page", hostile.kind), dialog->pageChars(),
                            openedPageChars(0)};
        }
        checks << Check{QStringLiteral("downloads"), downloadRequests(), 0};
        return checks;
    }

    Checks richTextOpened()
    {
        Checks checks;
        QStringList images;
        for (int i = 0; i < kPictures; ++i)
            images << QStringLiteral("{\"id\":\"rich%1.png\",\"fid\":\"RICH%1\",\"sz\":10,\"tp\":0}").arg(i);
        for (const HostileText& hostile : hostileTexts()) {
            // The marks first: past the text's bound they would be cut before they are placed.
            QString text = QStringLiteral("{@img}").repeated(kPictures) + hostile.text.left(kTextChars - 6 * kPictures);
            text.replace(QLatin1Char('"'), QLatin1String("\\\""));
            MessageData message;
            FavoriteMessageFields::messageType(message) = 4;
            message.content = QStringLiteral("{\"t\":\"%1\",\"img\":[%2]}").arg(text, images.join(QLatin1Char(',')));
            FavoriteChatDataMgr::instance()->convertMessage(message);
            const int pictures = countOf(message.content, QStringLiteral("<img")) - countOf(message.content, kFace);
            checks << Check{keyed("pictures placed", hostile.kind), pictures, OutsideBounds::kOpenedItemPictures}
                   << Check{keyed("faces made pictures", hostile.kind), countOf(message.content, kFace),
                            OutsideBounds::kOpenedTextFaces}
                   << Check{keyed("page characters", hostile.kind), message.content.size(),
                            openedPageChars(OutsideBounds::kOpenedItemPictures)};
        }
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
        const int pieceChars = OutsideBounds::kOpenedPieceChars + OutsideBounds::kOpenedPieceEdgeChars;
        for (const HostileText& hostile : hostileTexts()) {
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
                FavoriteChatDataMgr::TextPieces pieces(message);
                qint64 converted = 0;
                int longest = 0;
                int made = 0;
                int placed = 0;
                while (!pieces.atEnd()) {
                    const FavoriteChatDataMgr::TextPieces::Piece piece = pieces.next();
                    converted += piece.sourceChars;
                    longest = qMax(longest, piece.sourceChars);
                    made = qMax(made, piece.html.size());
                    placed = qMax(placed, piece.placed);
                }
                const char* kind = subType == 1 ? "saved text" : "rich text";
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
            part.content = QStringLiteral("{@img}").repeated(kPictures) + hostile.text.left(kTextChars - 6 * kPictures);
            part.at = hostile.text;
            for (int i = 0; i < kPictures; ++i) {
                ImageMsgData image;
                image.fid = QStringLiteral("mix-%1-%2").arg(QLatin1String(hostile.kind)).arg(i);
                part.imgs << image;
            }
            const int before = downloadRequests();
            dialog->showServiceMixMessage(part);
            const ViewDownloads* downloads = dialog->pictureDownloads();
            const int reached = settledDownloads(before + qMax(1, downloads->runningCount())) - before;
            checks << Check{keyed("pictures placed", hostile.kind), downloads->runningCount() + downloads->waitingCount(),
                            OutsideBounds::kOpenedItemPictures}
                   << Check{keyed("downloads running", hostile.kind), downloads->mostRunning(),
                            OutsideBounds::kViewDownloadsAtOnce}
                   << Check{keyed("downloads reaching the service", hostile.kind), reached,
                            OutsideBounds::kViewDownloadsAtOnce};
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
            item.subtp = 4;
            item.creatorName = hostile.text;
            item.body = QStringLiteral("{\"t\":\"%1\"}").arg(QStringLiteral("{@img}").repeated(kPictures) + hostile.text);
            MergedMsgData merged;
            merged.title = hostile.text;
            merged.items = QVector<SubMsgData>(kListElements, item).toList();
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
        FavoriteDynamicManager* manager = FavoriteDynamicManager::instance();
        for (const HostileText& hostile : hostileTexts()) {
            Json::Value root;
            root["favoriteType"] = "dynamicMessage";
            root["content"]["content"] = hostile.text.toStdString();
            Json::Value pictures(Json::arrayValue);
            for (int i = 0; i < kPictures; ++i)
                pictures.append(Json::Value(Json::objectValue))["photoid"] = "p" + std::to_string(i) + ".jpg";
            root["content"]["pictures"] = pictures;
            FavoriteData favorite;
            if (!favorite.parseJson(root) || !favorite.dynamicMessage()) {
                checks << Check{keyed("post read", hostile.kind), 0, -1};
                continue;
            }
            const DynamicResponseData& post = *favorite.dynamicMessage();
            const QString html = manager->contentToHtml(post.content);
            checks << Check{keyed("characters kept", hostile.kind), post.content.size(), OutsideBounds::kMomentsPostChars}
                   << Check{keyed("characters made", hostile.kind), manager->contentWork(),
                            4 * (qint64(OutsideBounds::kMomentsPostChars) + html.size())};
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
            votes << one;
            votes.last().voteId = QStringLiteral("v%1").arg(i);
        }
        VoteListWidget list;
        const int built = list.addVotes(votes);
        return {Check{QStringLiteral("cards kept"), list.cardCount(), OutsideBounds::kVotesPerPage},
                Check{QStringLiteral("cards built"), qMax(built, list.findChildren<VoteInfoWidget*>().size()),
                      OutsideBounds::kVotesPerPage}};
    }

    static VoteInfoData hostileVote(const QString& text, int subType)
    {
        VoteInfoData vote = VoteFixture::vote(QStringLiteral("u7"), 1);
        vote.userName = text;
        vote.voteTitle = text;
        vote.voteSubType = qint8(subType);
        const VoteOptionData option = VoteFixture::option(QStringLiteral("o"), text);
        vote.options.clear();
        vote.options.reserve(kListElements);
        for (int i = 0; i < kListElements; ++i) {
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
            card.showContent();
            const auto* launcher = card.findChild<QPushButton*>(QStringLiteral("launchUserBtn"));
            const auto* grid = card.findChild<VoteItemListWidget*>();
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
            const QString text = title ? title->text() : QString();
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
        for (int page = 2; page <= OutsideBounds::kVoterPages + 2; ++page)
            pages << ServiceDouble::Answer(200, VoteFixture::votersAnswer((page - 1) * 1000 + 1, 1000));
        m_double.answersAt(VoteFixture::USERS, pages);
        auto* detail = new VoteOptionDetail(m_host.get());
        detail->setOptionInfo(QStringLiteral("v1"), VoteFixture::option(QStringLiteral("o1"), QString(), 10000000),
                              false);
        detail->showFirstPage(true, VoteFixture::voters(1, 1000), 200);
        auto* button = detail->findChild<QPushButton*>(QStringLiteral("btnExport"));
        detail->startExport(m_double.home().filePath(QStringLiteral("voters.xlsx")));
        const bool ended = QTest::qWaitFor([&] { return button->isEnabled(); }, TestWait::bound(30000));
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
        auto page = std::make_unique<EmotionDetail>();
        page->resize(524, 507);
        page->show();
        auto* downloads = page->findChild<ViewDownloads*>();
        if (!downloads)
            return {Check{QStringLiteral("a bounded download set"), 0, -1}};
        const int before = downloadRequests();
        page->setPacketDetail(huge);
        const int reached = settledDownloads(before + qMax(1, downloads->runningCount())) - before;
        const auto* grid = page->findChild<CImageTable*>(QStringLiteral("listEmotionView"));
        Checks checks{
            Check{QStringLiteral("files asked for"), downloads->startedCount() + downloads->waitingCount(),
                  2 * OutsideBounds::kEmojiPacketPageEmojis},
            Check{QStringLiteral("downloads running"), downloads->mostRunning(), OutsideBounds::kViewDownloadsAtOnce},
            Check{QStringLiteral("downloads reaching the service"), reached, OutsideBounds::kViewDownloadsAtOnce},
            Check{QStringLiteral("cells made"), grid ? grid->model()->rowCount() : 0, OutsideBounds::kEmojiPacketPageEmojis}};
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
            packets.last().packetName = hostileTexts().at(i % hostileTexts().size()).text;
        }
        CloudEmoticonManagerListView list;
        list.setFetchesCovers(true);
        list.resize(500, 400);
        list.show();
        const int before = downloadRequests();
        list.setPacketList(packets);
        auto* covers = list.findChild<ViewDownloads*>();
        const int reached = settledDownloads(before + qMax(1, covers ? covers->runningCount() : 0)) - before;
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
            stored << QStringLiteral("S%1").arg(i);
            EmojiPacketDetail packet;
            packet.packetId = QStringLiteral("R%1").arg(i);
            remote << packet;
        }
        const EmojiPlatform::SyncPlan plan = EmojiPlatform::planSync(stored, remote);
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
        const QList<UrgentMsgFileData> many = QVector<UrgentMsgFileData>(kPictures, one).toList();
        for (const HostileText& hostile : hostileTexts()) {
            BiuMsgBox box;
            DingMsgData ding;
            ding.createrNickName = hostile.text;
            ding.msgContent = hostile.text;
            ding.picList = many;
            ding.fileList = many;
            box.showDingMsg(ding);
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
            reminder.objectId = QStringLiteral("fetched%1").arg(i);
            reminder.userName = hostileTexts().at(i % hostileTexts().size()).text;
            reminder.content = reminder.userName;
            list << reminder;
        }
        RemidePage* page = RemidePage::getInstance();
        const int before = downloadRequests();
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
        checks << Check{QStringLiteral("downloads left after closing"),
                        downloads->runningCount() + downloads->waitingCount(), 0};
        page->showReminders({});
        // Entries without pictures: their pages are built at once.
        for (ReminderData& reminder : list)
            reminder.type = QStringLiteral("hire");
        page->showReminders(list);
        const auto* stack = page->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        checks << Check{QStringLiteral("pages built"), stack ? stack->count() : -1, OutsideBounds::kReminderPages}
               << Check{QStringLiteral("pages kept"), page->pageCount(), OutsideBounds::kReminderPages};
        // Names and texts go into rich-text labels cut: escaped, a character takes six at most.
        for (const char* type : {"hire", "birthday"}) {
            page->showReminders({});
            for (ReminderData& reminder : list)
                reminder.type = QLatin1String(type);
            page->showReminders(list);
            int longest = 0;
            for (const QLabel* label : page->findChildren<QLabel*>())
                longest = qMax(longest, label->text().size());
            checks << Check{QStringLiteral("characters of a %1 page's label").arg(QLatin1String(type)), longest,
                            6 * OutsideBounds::kAnswerTextChars + 400};
        }
        // The held pictures' answers belong to this showing: a new one leaves them unheard.
        page->showReminders({});
        page->close();
        m_writer->drain();
        return checks;
    }

    Checks fileOffer()
    {
        Checks checks;
        for (const HostileText& hostile : hostileTexts()) {
            MessageData offered;
            offered.messageType = 1;
            offered.fileName = hostile.text + QStringLiteral(".exe");
            offered.senderNick = hostile.text;
            FileMsgBox* offer = FileMsgBox::getInstance();
            offer->setdata(QStringLiteral("u2002"), offered);
            qint64 shown = 0;
            qint64 tips = 0;
            for (const QLabel* label : offer->findChildren<QLabel*>()) {
                shown = qMax<qint64>(shown, label->text().size());
                tips = qMax<qint64>(tips, label->toolTip().size());
            }
            checks << Check{keyed("characters of a label", hostile.kind), shown, InertText::kShownChars}
                   << Check{keyed("characters of a tool tip", hostile.kind), tips, InertText::kToolTipChars + 64};
            offer->slot_close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        return checks;
    }

private slots:
    void initTestCase()
    {
        QCefQuery::registerType();
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        QVERIFY(m_double.start());
        m_fx = std::make_unique<ConvertFixture>(&m_double.context());
        CommonFun::setUserConfigCache(&m_fx->settings);
        m_writer = new CModifyConfigFile;
        m_double.context().setModifyConfigFile(m_writer);
        m_fx->settings.loadMsgFileSavePath();
        m_fx->settings.loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        QVERIFY(CommonFun::makePath(CommonFun::getPicRecPath(QString())));
        m_double.context().setSysEmoticonImageMap({{QStringLiteral("/:)"), kFace}});
        m_double.context().setConnected(true);
        m_host = std::make_unique<QWidget>();
        // Built once: the table reads them in every row.
        (void)hostileTexts();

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
    }

    void cleanupTestCase()
    {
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
        m_double.reset();
        // Every download is held at the service: what a view started is what reached it.
        m_double.answerAt(kDownload, 0, QByteArray());
    }

    void cleanup() { QVERIFY(m_double.finish()); }

    void views_data()
    {
        QTest::addColumn<QString>("view");
        for (const QString& view : m_views.keys())
            QTest::newRow(qPrintable(view)) << view;
    }

    void views()
    {
        QFETCH(QString, view);
        const Checks checks = m_views.value(view)();
        QVERIFY(!checks.isEmpty());
        QStringList over;
        for (const Check& check : checks) {
            if (check.value > check.bound || check.value < 0)
                over << QStringLiteral("%1: %2 (bound %3)").arg(check.what).arg(check.value).arg(check.bound);
        }
        QVERIFY2(over.isEmpty(), qPrintable(over.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestOutsideViews)
#include "tst_outsideviews.moc"
