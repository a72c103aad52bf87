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
#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoriteDynamicManager.h"
#include "favorite/FavoriteListView.h"
#include "notify/CQuickMsgNoticeWidget.h"
#include "notify/GrayUpdateMsgBox.h"
#include "notify/LaterMsgBox.h"
#include "notify/SysMessage.h"
#include "records/FavoriteData.h"
#include "records/MessageData.h"

#include <benchmark/benchmark.h>

#include <json/json.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <cstdio>
#include <functional>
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

// The two texts of a row, made once: what the view takes in every iteration.
struct Texts
{
    QString ordinary;
    QString hostile;
};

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

// One stall per iteration: the text handed to the view, laid out and painted.
void stall(benchmark::State& state, const Texts& texts, const std::function<void(const QString&)>& show)
{
    const QString& text = state.range(0) ? texts.hostile : texts.ordinary;
    for (auto _ : state) {
        show(text);
        QCoreApplication::processEvents();
    }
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

// Its message converted for the page that opens it, as the favorites window does.
void savedTextOpened(benchmark::State& state)
{
    stall(state, savedTexts(), [](const QString& body) {
        const FavoriteData favorite = savedChat(body);
        MessageData message;
        FavoriteMessageFields::messageType(message) = favorite.chatMessage()->subType;
        message.content = favorite.chatMessage()->body;
        FavoriteChatDataMgr::instance()->convertMessage(message);
        benchmark::DoNotOptimize(message.content);
    });
}

struct View
{
    const char* name;
    void (*run)(benchmark::State&);
};

const View kViews[] = {{"systemNotice", systemNotice},       {"laterBox", laterBox},
                       {"quickNotice", quickNotice},         {"changeLogPrompt", changeLogPrompt},
                       {"changeLogDialog", changeLogDialog}, {"companyJoin", companyJoin},
                       {"companySwitch", companySwitch},     {"loginTip", loginTip},
                       {"momentsPost", momentsPost},         {"savedTextRow", savedTextRow},
                       {"savedTextOpened", savedTextOpened}};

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
                std::printf("%-16s %6.2fx%s\n", view.name, hostile / ordinary, hostile > 3 * ordinary ? "  MISSED" : "");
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
            benchmark::RegisterBenchmark((std::string(view.name) + suffix).c_str(), view.run)
                ->Arg(hostile)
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
