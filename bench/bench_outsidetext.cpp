// The longest GUI stall to show a text or list from outside in the views that show a peer's or
// the service's text: a hostile one (megabytes on one line, stacked marks, a list of tens of
// thousands) against an ordinary one in the same view. A view that cuts by count before any
// layout or walk takes about the same for both; the goal is at most 3x.

#include "MinimumAggregateReporter.h"
#include "WidgetBenchApp.h"
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "company/AddCompanyMemberWidget.h"
#include "company/ChangeMultiCompany.h"
#include "company/MultiCompanyListView.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/ErrorMessage.h"
#include "emoticon/CloudEmoticonManagerListView.h"
#include "emoticon/EmojiPlatform.h"
#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteDynamicManager.h"
#include "favorite/FavoriteListView.h"
#include "notify/BiuMsgBox.h"
#include "notify/CQuickMsgNoticeWidget.h"
#include "notify/FileMsgBox.h"
#include "notify/GrayUpdateMsgBox.h"
#include "notify/LaterMsgBox.h"
#include "notify/SysMessage.h"
#include "records/FavoriteData.h"
#include "records/MergedMsgData.h"
#include "records/MessageData.h"
#include "vote/VoteInfoWidget.h"
#include "vote/VoteListWidget.h"
#include "vote/VoteMsgItemWidget.h"

#include <benchmark/benchmark.h>

#include <json/json.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

QString repeatedTo(const QString& piece, int characters)
{
    return piece.repeated(characters / piece.size() + 1).left(characters);
}

QString outsideText(int characters)
{
    return repeatedTo(QStringLiteral("通知 notice words "), characters);
}

MessageData message(const QString& text)
{
    MessageData msg;
    msg.memberJid = QStringLiteral("u1");
    msg.senderNick = text;
    msg.content = text;
    msg.chatType = 2;
    return msg;
}

// The two inputs of a row, made once: what the view takes in every iteration.
template <class T>
struct Inputs
{
    T ordinary;
    T hostile;
};
using Texts = Inputs<QString>;

// Paints a widget and makes its labels' tool tips: what a show costs beyond the handover.
void paint(QWidget* widget)
{
    widget->grab();
    for (QLabel* label : widget->findChildren<QLabel*>())
        benchmark::DoNotOptimize(label->toolTip());
}

// Paints the modal box that the call opens and closes it, so the call returns.
void answerModal()
{
    QTimer::singleShot(0, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            paint(box);
            box->close();
        }
    });
}

// One stall per iteration: the text or list handed to the view, laid out and painted.
template <class T>
void stall(benchmark::State& state, const Inputs<T>& inputs, const std::function<void(const T&)>& show)
{
    const T& input = state.range(0) ? inputs.hostile : inputs.ordinary;
    for (auto _ : state) {
        show(input);
        QCoreApplication::processEvents();
    }
}

void stall(benchmark::State& state, const Texts& texts, const std::function<void(const QString&)>& show)
{
    stall<QString>(state, texts, show);
}

// The pop-ups that take a peer's or the service's text: a million characters against a thousand.
const Texts& popupTexts()
{
    static const Texts texts{outsideText(1000), outsideText(1000000)};
    return texts;
}

void systemNotice(benchmark::State& state)
{
    static SysMessage* notice = new SysMessage(nullptr);
    stall(state, popupTexts(), [](const QString& text) {
        QMetaObject::invokeMethod(notice, "slot_showMessage", Q_ARG(MessageData, message(text)));
        paint(notice);
    });
}

void laterBox(benchmark::State& state)
{
    stall(state, popupTexts(), [](const QString& text) {
        LaterMsgBox* box = LaterMsgBox::getInstance();
        box->slot_close();
        box->showLaterMsg(QStringLiteral("l1"), text, QStringLiteral("2026-03-04 09:30:00"));
        paint(box);
    });
}

void quickNotice(benchmark::State& state)
{
    static CQuickMsgNoticeWidget* notice = new CQuickMsgNoticeWidget();
    stall(state, popupTexts(), [](const QString& text) {
        notice->setMsgData(QStringLiteral("u1"), message(text));
        paint(notice);
    });
}

// An update's change log: 30 short lines against 10 MB on one line.
const Texts& changeLogTexts()
{
    static const Texts texts{QStringLiteral("- 修复了会话列表的滚动问题 fixed the chat list scroll\n").repeated(30),
                             repeatedTo(QStringLiteral("words,词语."), 10 * 1024 * 1024)};
    return texts;
}

void changeLogPrompt(benchmark::State& state)
{
    stall(state, changeLogTexts(), [](const QString& text) {
        CGlobalData::instance()->setUpgradeChangeLog(text);
        GrayUpdateMsgBox* box = GrayUpdateMsgBox::getInstance();
        box->setUpdateText();
        box->show();
        paint(box);
    });
}

void changeLogDialog(benchmark::State& state)
{
    stall(state, changeLogTexts(), [](const QString& text) {
        BaseDialogEx dialog(nullptr, QStringLiteral("升级"), text, BaseDialogEx::DIALOG_WIDE_TIP, BaseDialogEx::BUTTON_OK, 5);
        answerModal();
        dialog.execDialog();
    });
}

// A company name from the service: an ordinary one against 4 MB on one line.
const Texts& companyTexts()
{
    static const Texts texts{QStringLiteral("Acme 科技有限公司"), repeatedTo(QStringLiteral("Acme 公司"), 4 * 1024 * 1024)};
    return texts;
}

// The lookup by code has answered: the prompt to join (a modal box) and the joined page.
void companyJoin(benchmark::State& state)
{
    static AddCompanyMemberWidget* form = [] {
        auto* made = new AddCompanyMemberWidget(JoinByEnterpriseCode, QStringLiteral("13800000000"),
                                                QStringLiteral("王小明"), QString(), QString());
        made->show();
        return made;
    }();
    stall(state, companyTexts(), [](const QString& name) {
        answerModal();
        QMetaObject::invokeMethod(form, "slot_getCompanyInfoByInviteCodeFinish", Q_ARG(bool, true), Q_ARG(int, 0),
                                  Q_ARG(QString, name));
        paint(form);
    });
}

// The switch dialog's list with the name, its row's tool tip, and the password page it opens.
void companySwitch(benchmark::State& state)
{
    static ChangeMultiCompany* dialog = [] {
        auto* made = new ChangeMultiCompany;
        made->show();
        return made;
    }();
    stall(state, companyTexts(), [](const QString& name) {
        MULTIPLEVCARD card;
        card.companyName = name;
        card.companyCode = QStringLiteral("ACT");
        card.employeeCode = QStringLiteral("E-1");
        card.userId = QStringLiteral("u-act");
        card.activated = true;
        card.mobile = QStringLiteral("13800000000");
        dialog->setCompanyList({card});
        auto* list = dialog->findChild<MultiCompanyListView*>(QStringLiteral("listView"));
        paint(dialog);
        benchmark::DoNotOptimize(list->model()->index(0, 0).data(Qt::ToolTipRole));
        emit list->signal_ItemClicked(card);
        paint(dialog);
    });
}

// The service's login tip in the message box: ordinary markup against "<b>a" and 60,000
// combining marks.
void loginTip(benchmark::State& state)
{
    static const Texts texts{QStringLiteral("<b>系统维护</b>：今晚 22:00 至 23:00 暂停服务。"),
                             QStringLiteral("<b>a") + QString(60000, QChar(0x0301))};
    stall(state, texts, [](const QString& text) {
        ErrorMessage box(QString(), QStringLiteral("确定"), nullptr);
        answerModal();
        box.setErrorMsg(QStringLiteral("提示"), text);
    });
}

// A saved moments post opened: nine pictures against 60,000 ids, read from the saved record.
void momentsPost(benchmark::State& state)
{
    const auto record = [](int pictures) {
        Json::Value root(Json::objectValue);
        root["favoriteType"] = "dynamicMessage";
        root["favoriteCode"] = Json::Int64(42);
        Json::Value content(Json::objectValue);
        content["content"] = "周末去爬山 a weekend walk";
        content["type"] = 0;
        Json::Value list(Json::arrayValue);
        for (int i = 0; i < pictures; ++i) {
            Json::Value picture(Json::objectValue);
            picture["photoid"] = "p" + std::to_string(i) + ".jpg";
            list.append(picture);
        }
        content["pictures"] = list;
        root["content"] = content;
        return root;
    };
    // Read once: the record's reader keeps the content as text, a pass over the whole answer
    // like the parse before it, and is not the view's.
    const auto read = [&record](int pictures) {
        FavoriteData favorite;
        favorite.parseJson(record(pictures));
        return favorite;
    };
    static const FavoriteData ordinary = read(9);
    static const FavoriteData hostile = read(60000);
    const DynamicResponseData* post = (state.range(0) ? hostile : ordinary).dynamicMessage();
    // The grid names pictures only with a user's folder to cache them in.
    static CUserConfigCache user;
    user.m_strUserDataDir = QDir::home().filePath(QStringLiteral("user"));
    CommonFun::setUserConfigCache(&user);
    FavoriteDynamicManager* manager = FavoriteDynamicManager::instance();
    for (auto _ : state) {
        if (post)
            manager->showFavoriteDynamic(*post);
        QCoreApplication::processEvents();
    }
}

// A saved text: a line of chat against 20 MiB.
const Texts& savedTexts()
{
    static const Texts texts{QStringLiteral("明天上午十点开会，记得带材料 see you at ten"),
                             repeatedTo(QStringLiteral("saved words 收藏 "), 20 * 1024 * 1024)};
    return texts;
}

FavoriteData savedChat(const QString& body)
{
    static qint64 code = 60;
    FavoriteChatData chat;
    chat.subType = 1;
    chat.body = body;
    chat.nickName = QStringLiteral("Ann");
    chat.employeeCode = QStringLiteral("007");
    FavoriteData favorite = FavoriteData::fromChatMessage(chat);
    // A row of its own each time: a repeated favorite adds nothing.
    favorite.favoriteCode = ++code;
    return favorite;
}

// Its row added to the list and drawn.
void savedTextRow(benchmark::State& state)
{
    static FavoriteListView* view = [] {
        auto* made = new FavoriteListView;
        made->resize(260, 600);
        made->show();
        return made;
    }();
    stall(state, savedTexts(), [](const QString& body) {
        view->slot_showServerSearchedResult({savedChat(body)});
        paint(view);
    });
}

// A view that works in event-loop turns: a run of it, where each call does one turn and says
// whether it was the last.
using TurnRun = std::function<bool()>;
using TurnStart = std::function<TurnRun()>;

int turnsOf(const TurnStart& start)
{
    int turns = 1;
    for (const TurnRun run = start(); !run(); ++turns)
        QCoreApplication::processEvents();
    return turns;
}

// Each iteration's time is the longest turn on the GUI thread, the stall a user meets. The
// ordinary input runs again until it has had as many turns as the hostile one: the longest of
// a hundred turns meets the hiccups of a machine that the longest of one does not.
void longestTurn(benchmark::State& state, const Inputs<TurnStart>& inputs)
{
    using Clock = std::chrono::steady_clock;
    static std::map<const void*, int> hostileTurns;
    int& turns = hostileTurns[&inputs];
    if (turns == 0)
        turns = turnsOf(inputs.hostile);
    const TurnStart& start = state.range(0) ? inputs.hostile : inputs.ordinary;
    for (auto _ : state) {
        Clock::duration longest{};
        for (int done = 0; done < turns;) {
            // What start does runs before the view's first turn (a read on a thread of its own).
            const TurnRun run = start();
            Clock::time_point begun = Clock::now();
            for (bool last = false; !last; begun = Clock::now()) {
                last = run();
                ++done;
                longest = std::max(longest, Clock::now() - begun);
                QCoreApplication::processEvents();
            }
        }
        state.SetIterationTime(std::chrono::duration<double>(longest).count());
    }
}

// An opened item converted for its page a piece per turn, as the favorites window does. A long
// body is read (cut and parsed) on a thread of its own before the first turn, a short one in it.
TurnStart openedInTurns(const MessageData& message)
{
    using Pieces = FavoriteChatDataMgr::TextPieces;
    return [message] {
        auto pieces = std::make_shared<std::unique_ptr<Pieces>>();
        if (!Pieces::readsInline(message))
            *pieces = std::make_unique<Pieces>(message, Pieces::read(message));
        return TurnRun([message, pieces] {
            if (!*pieces)
                *pieces = std::make_unique<Pieces>(message, Pieces::read(message));
            benchmark::DoNotOptimize((*pieces)->next().html);
            return (*pieces)->atEnd();
        });
    };
}

void savedTextOpened(benchmark::State& state)
{
    const auto opened = [](const QString& body) {
        const FavoriteData favorite = savedChat(body);
        MessageData message;
        FavoriteMessageFields::messageType(message) = favorite.chatMessage()->subType;
        message.content = favorite.chatMessage()->body;
        return openedInTurns(message);
    };
    static const Inputs<TurnStart> inputs{opened(savedTexts().ordinary), opened(savedTexts().hostile)};
    longestTurn(state, inputs);
}

// ---- Views of the favorites, the votes, the emoji platform and the notices ----

// A peer's text of mentions, 1 MB on one line, and 10,000 pictures: the hostile inputs below.
constexpr int kListElements = 100000;
constexpr int kPictures = 10000;

const QString& mentionsText()
{
    static const QString text = repeatedTo(QStringLiteral("{{@u1|Ann}} "), 1 << 20);
    return text;
}

// An opened saved rich text: a line and two pictures against 10,000 pictures in 1 MB.
void richTextOpened(benchmark::State& state)
{
    const auto body = [](int pictures, const QString& text) {
        QStringList images;
        for (int i = 0; i < pictures; ++i)
            images << QStringLiteral("{\"id\":\"rich%1.png\",\"fid\":\"RICH%1\",\"sz\":10,\"tp\":0}").arg(i);
        return QStringLiteral("{\"t\":\"%1\",\"img\":[%2]}")
            .arg(QStringLiteral("{@img}").repeated(pictures) + text, images.join(QLatin1Char(',')));
    };
    static const Texts texts{body(2, QStringLiteral("明天上午十点开会 see you at ten")), body(kPictures, mentionsText())};
    const auto opened = [](const QString& content) {
        MessageData message;
        FavoriteMessageFields::messageType(message) = 4;
        message.content = content;
        return openedInTurns(message);
    };
    static const Inputs<TurnStart> inputs{opened(texts.ordinary), opened(texts.hostile)};
    longestTurn(state, inputs);
}

// A saved chat record's preview: three short messages against 100,000 rich texts of 10,000
// picture marks each.
void chatRecordPreview(benchmark::State& state)
{
    const auto record = [](int items, const QString& text) {
        SubMsgData item;
        item.subtp = 4;
        item.creatorName = QStringLiteral("Ann");
        item.body = QStringLiteral("{\"t\":\"%1\"}").arg(text);
        MergedMsgData merged;
        merged.title = QStringLiteral("Chat record");
        merged.items = QVector<SubMsgData>(items, item).toList();
        return merged;
    };
    static const Inputs<MergedMsgData> records{
        record(3, QStringLiteral("a{@img}b")),
        record(kListElements, QStringLiteral("{@img}").repeated(kPictures) + mentionsText())};
    stall<MergedMsgData>(state, records, [](const MergedMsgData& merged) { benchmark::DoNotOptimize(merged.previewItems()); });
}

VoteInfoData voteOf(const QString& text, int options)
{
    VoteInfoData vote;
    vote.voteId = QStringLiteral("v1");
    vote.voteTitle = text;
    vote.userId = QStringLiteral("other");
    vote.userName = text;
    vote.voteType = 1;
    vote.voteStatus = 1;
    vote.voteNum = options;
    vote.options.reserve(options);
    for (int i = 1; i <= options; ++i) {
        VoteOptionData option;
        option.optionId = QStringLiteral("o%1").arg(i);
        option.title = text;
        option.selectNum = 1;
        option.totalPercentage = QStringLiteral("0.1");
        vote.options << option;
    }
    return vote;
}

// The vote centre given one list answer: a page of 20 votes against 100,000.
void voteCentre(benchmark::State& state)
{
    const auto votes = [](int count) {
        const VoteInfoData one = voteOf(QStringLiteral("午饭吃什么"), 3);
        QList<VoteInfoData> list;
        list.reserve(count);
        for (int i = 0; i < count; ++i) {
            list << one;
            list.last().voteId = QStringLiteral("v%1").arg(i);
        }
        return list;
    };
    static const Inputs<QList<VoteInfoData>> lists{votes(20), votes(kListElements)};
    stall<QList<VoteInfoData>>(state, lists, [](const QList<VoteInfoData>& list) {
        VoteListWidget centre;
        centre.resize(600, 800);
        centre.addVotes(list);
        centre.show();
        paint(&centre);
    });
}

// A vote card unfolded: three short options against 100,000 options and a launcher of 1 MB.
void voteCard(benchmark::State& state)
{
    static const Inputs<VoteInfoData> votes{voteOf(QStringLiteral("面条"), 3), voteOf(mentionsText(), kListElements)};
    stall<VoteInfoData>(state, votes, [](const VoteInfoData& vote) {
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        card.showContent();
        card.show();
        paint(&card);
    });
}

// One option row: a short title against 1 MB.
void optionRow(benchmark::State& state)
{
    static const Texts titles{QStringLiteral("面条"), mentionsText()};
    stall(state, titles, [](const QString& title) {
        VoteOptionData option;
        option.optionId = QStringLiteral("o1");
        option.title = title;
        option.selectNum = 3;
        option.totalPercentage = QStringLiteral("38");
        VoteMsgItemWidget row;
        row.setOptionInfo(true, true, option, 8, false, QStringLiteral("v1"), false, false);
        row.show();
        paint(&row);
    });
}

QList<EmojiPacketDetail> packetsOf(int count, const QString& name)
{
    QList<EmojiPacketDetail> list;
    list.reserve(count);
    for (int i = 0; i < count; ++i) {
        EmojiPacketDetail packet;
        packet.packetId = QStringLiteral("P%1").arg(i);
        packet.packetName = name;
        list << packet;
    }
    return list;
}

// The "Add emojis" window's list (its covers not fetched here): 20 packets against 100,000.
void addEmojisList(benchmark::State& state)
{
    static const Inputs<QList<EmojiPacketDetail>> lists{packetsOf(20, QStringLiteral("小猫")),
                                                        packetsOf(kListElements, mentionsText())};
    static CloudEmoticonManagerListView* view = [] {
        auto* made = new CloudEmoticonManagerListView;
        made->setFetchesCovers(false);
        made->resize(500, 400);
        made->show();
        return made;
    }();
    stall<QList<EmojiPacketDetail>>(state, lists, [](const QList<EmojiPacketDetail>& list) {
        view->setPacketList(list);
        paint(view);
    });
}

// The picker's sync of the user's own packets: 20 stored and listed against 100,000 each. The
// plan is made in event-loop turns: the stall is its longest turn (its first one includes the
// cut of both lists).
void pickerSync(benchmark::State& state)
{
    using Lists = std::pair<QStringList, QList<EmojiPacketDetail>>;
    const auto lists = [](int count) {
        Lists made{QStringList(), packetsOf(count, QString())};
        for (int i = 0; i < count; ++i)
            made.first << QStringLiteral("S%1").arg(i);
        return made;
    };
    const auto planning = [](const Lists& both) {
        return TurnStart([&both] {
            // Made in the first turn: it cuts both lists.
            auto made = std::make_shared<std::unique_ptr<EmojiPlatform::SyncPlanning>>();
            return TurnRun([&both, made] {
                if (!*made)
                    *made = std::make_unique<EmojiPlatform::SyncPlanning>(both.first, both.second);
                const bool done = (*made)->runTurn();
                benchmark::DoNotOptimize((*made)->plan());
                return done;
            });
        });
    };
    static const Inputs<Lists> given{lists(20), lists(kListElements)};
    static const Inputs<TurnStart> inputs{planning(given.ordinary), planning(given.hostile)};
    longestTurn(state, inputs);
}

// The urgent box: a line and a picture against 1 MB of mentions with 10,000 pictures and files.
void urgentBox(benchmark::State& state)
{
    const auto ding = [](const QString& text, int attached) {
        UrgentMsgFileData one;
        one.fileId = QStringLiteral("p");
        one.fileName = QStringLiteral("p.png");
        DingMsgData made;
        made.createrNickName = QStringLiteral("Bo");
        made.msgContent = text;
        made.picList = QVector<UrgentMsgFileData>(attached, one).toList();
        made.fileList = made.picList;
        return made;
    };
    static const Inputs<DingMsgData> dings{ding(QStringLiteral("请下午三点前回复 {{@u1|Ann}}"), 1),
                                           ding(mentionsText(), kPictures)};
    stall<DingMsgData>(state, dings, [](const DingMsgData& data) {
        BiuMsgBox box;
        box.showDingMsg(data);
        paint(&box);
    });
}

// The file offer: a file name against 1 MB of name (invisible characters and all).
void fileOffer(benchmark::State& state)
{
    static const Texts names{QStringLiteral("季度预算 report.xlsx"),
                             QStringLiteral("invoice.pdf") + QString(1 << 20, QChar(0x200B)) + QStringLiteral(".exe")};
    stall(state, names, [](const QString& name) {
        MessageData offered;
        offered.messageType = 1;
        offered.fileName = name;
        FileMsgBox* offer = FileMsgBox::getInstance();
        offer->setdata(QStringLiteral("u2002"), offered);
        paint(offer);
        offer->slot_close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
}

struct View
{
    const char* name;
    void (*run)(benchmark::State&);
    // The row times its own stall (the longest of several turns).
    bool manualTime = false;
};

const View kViews[] = {{"systemNotice", systemNotice},       {"laterBox", laterBox},
                       {"quickNotice", quickNotice},         {"changeLogPrompt", changeLogPrompt},
                       {"changeLogDialog", changeLogDialog}, {"companyJoin", companyJoin},
                       {"companySwitch", companySwitch},     {"loginTip", loginTip},
                       {"momentsPost", momentsPost},         {"savedTextRow", savedTextRow},
                       {"savedTextOpened", savedTextOpened, true}, {"richTextOpened", richTextOpened, true},
                       {"chatRecordPreview", chatRecordPreview}, {"voteCentre", voteCentre},
                       {"voteCard", voteCard},               {"optionRow", optionRow},
                       {"addEmojisList", addEmojisList},     {"pickerSync", pickerSync, true},
                       {"urgentBox", urgentBox},             {"fileOffer", fileOffer}};

// Each view's ratio of the hostile text to the ordinary one, from the least time of each.
class StallReporter : public MinimumAggregateReporter
{
public:
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nstall with a hostile text or list against an ordinary one (goal: at most 3x)\n");
        for (const View& view : kViews) {
            const double ordinary = times.value(QLatin1String(view.name) + QStringLiteral("/ordinary"));
            const double hostile = times.value(QLatin1String(view.name) + QStringLiteral("/hostile"));
            if (ordinary > 0 && hostile > 0)
                std::printf("%-18s %6.2fx%s\n", view.name, hostile / ordinary, hostile > 3 * ordinary ? "  MISSED" : "");
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    WidgetBenchApp app(argc, argv);
    // The views read their templates and texts from beside the program.
    QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
    QTranslator translator;
    if (translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
        QCoreApplication::installTranslator(&translator);
    for (const View& view : kViews) {
        for (const auto& [suffix, hostile] : {std::pair{"/ordinary", 0}, std::pair{"/hostile", 1}}) {
            benchmark::internal::Benchmark* row = benchmark::RegisterBenchmark((std::string(view.name) + suffix).c_str(), view.run);
            if (view.manualTime)
                row->UseManualTime();
            row->Arg(hostile)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(3)
                ->Repetitions(3)
                ->ReportAggregatesOnly(true)
                ->ComputeStatistics("min", [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); });
        }
    }
    StallReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
