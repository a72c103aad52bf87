/*
 * Fills vote cards with fixture data and checks what they show, what they send to a loopback vote
 * service and what they hand to other parts of the program. Most tests follow one path:
 * setVoteInfo fills a folded card, showContent unfolds it and builds the option rows, and an
 * option chosen there enables the vote button. Events leave the card for two recording plugins,
 * and shared votes go to a recording main window. These stay in place for the whole run, so init
 * empties the plugins' event lists and the share test clears the window's record itself.
 */
#include "../appcore/TestPluginFolder.h"
#include "../http/ServiceDouble.h"
#include "TestFiles.h"
#include "VoteFixture.h"
#include "plugins/TestPluginProbe.h"

#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/ModuleIds.h"
#include "constants/OutsideBounds.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMenuEx.h"
#include "records/CircleData.h"
#include "vote/DeleteStatusWidget.h"
#include "vote/IVoteMainWindow.h"
#include "vote/VoteInfoWidget.h"
#include "vote/VoteItemListWidget.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VotePicItemWidget.h"
#include "vote/VoteWindowParts.h"
#include "common/InertText.h"

#include <QAction>
#include <QApplication>
#include <QDataStream>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>

namespace {

// Records what the card hands the main window.
struct RecordingMainWindow : IVoteMainWindow
{
    int shown = 0;
    // Each payload is a serialized address and not the record itself, so whoever reads an entry
    // has to take over the record behind it.
    QList<QPair<QByteArray, int>> dynamics;

    void showMainWindow() override { ++shown; }
    void showDynamicData(const QByteArray& payload, int type) override { dynamics << qMakePair(payload, type); }
};

// One row of the card table. The fields up to voteType go into the vote, those from button on are
// what the card must then show. Rows fill it by position, so the order counts.
struct Fill
{
    QString launcher;           // "me", "team" or a user id
    // 1 is an open vote, 2 one that is over, 3 a deleted one.
    int status = 1;
    bool voted = false;
    bool sharing = true;
    // With 1 the results are visible before voting. With 0 they appear to the launcher and to
    // someone who has voted.
    int resType = 0;
    // The largest number of options one may choose; 1 is a single choice.
    int voteType = 1;
    QString button;             // launcher button text
    bool ownButtons = false;    // export and delete shown
    bool share = false;
    QString voteText;
    // Differs from canVote in the deleted row, where an option can still be chosen but the button
    // stays off.
    bool voteEnabledAfterChoice = false;
    bool canVote = false;
    bool showResult = false;
    QString rule;
};

} // namespace

// Lets the struct be a test data column; the macro has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Fill)

// The vote card against the vote service double, with the chat pages and contact pages
// as test plugins that record the events they get.
class TestVoteInfoWidget : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Must outlive the loaded plugins, since their files lie in this folder.
    std::unique_ptr<TestPluginFolder> m_plugins;
    RecordingMainWindow m_window;

    template <typename T>
    static T* child(QWidget& card, const char* name)
    {
        return card.findChild<T*>(QLatin1String(name));
    }

    // Null when the plugin is not loaded or its receiver is not a probe. initTestCase checks both
    // plugins once, so later calls use the result directly.
    static TestPluginProbe* probe(const char* id)
    {
        PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
        return plugin ? qobject_cast<TestPluginProbe*>(plugin->eventReceiver()) : nullptr;
    }

    // Keeps the codes in the order of arrival, duplicates included, so comparing the whole list
    // also catches an extra event.
    static QList<int> codesSeenBy(const char* id)
    {
        QList<int> codes;
        for (const ReceivedEvent& event : probe(id)->receivedEvents())
            codes << event.code;
        return codes;
    }

    // The card's share menu: a window of its own.
    static CMenuEx* shareMenu()
    {
        // The menu is not found through the card, so it is recognized by the text of its first
        // entry. The first match wins, so a test should have one card alive when it asks.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* menu = qobject_cast<CMenuEx*>(widget);
            if (menu && !menu->actions().isEmpty() && menu->actions().first()->text() == QLatin1String("transmit"))
                return menu;
        }
        return nullptr;
    }

    // The state after the user's vote: 4 and 5 of 9 votes give 44 and 56 percent, and five people
    // have taken part where the fixture card shows four.
    static QByteArray votedAnswer()
    {
        return "{\"code\":0,\"data\":{\"voteTitle\":\"午饭吃什么\",\"partakeNum\":5,\"voteNum\":9,\"userSubStatus\":true,"
               "\"voteStatus\":1,\"sublist\":[{\"optionId\":\"o1\",\"title\":\"面条\",\"selectNum\":4,"
               "\"totalPercentage\":\"44\"},{\"optionId\":\"o2\",\"title\":\"米饭\",\"selectNum\":5,"
               "\"totalPercentage\":\"56\"},{\"optionId\":\"o3\",\"title\":\"饺子\",\"selectNum\":0,"
               "\"totalPercentage\":\"0\"}]}}";
    }

    // Chooses o1 on an unfolded card and presses the vote button.
    static void voteForFirst(VoteInfoWidget& card)
    {
        // Unfolding comes before choosing, because the option rows are built at that point. A
        // failed check in here leaves only this helper, not the calling test.
        card.show();
        card.showContent();
        child<VoteItemListWidget>(card, "optionListWidget")->slot_OptionSelect(QStringLiteral("o1"));
        QVERIFY(child<QPushButton>(card, "voteBtn")->isEnabled());
        QTest::mouseClick(child<QPushButton>(card, "voteBtn"), Qt::LeftButton);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_double.start());
        m_double.context().setConnected(true);
        VoteFixture::signIn(m_double.context(), QString::fromLatin1(ServiceDouble::USER_ID));
        // Points the user's files into the double's own home folder, away from the real user data.
        VoteFixture::setUserDataDir(m_double.home().filePath(QStringLiteral("files")));
        m_plugins = std::make_unique<TestPluginFolder>();
        QVERIFY(m_plugins->add(QStringLiteral("BrelinView")));
        QVERIFY(m_plugins->add(QStringLiteral("HarrelView")));
        PluginManager::getInstance()->setPluginFolder(m_plugins->path());
        PluginManager::getInstance()->loadPlugin();
        // Fails here at once if a plugin did not load, before other tests use the probes
        // unchecked.
        QVERIFY(probe(PLUGIN_ID_BRELINVIEW));
        QVERIFY(probe(PLUGIN_ID_HARRELVIEW));
        // Only the address is handed over, so cleanupTestCase has to take it back while m_window
        // still exists.
        IVoteMainWindow::install(&m_window);
    }
    void cleanupTestCase()
    {
        IVoteMainWindow::install(nullptr);
        // Unloading comes before m_plugins is reset, so the plugin files are still there while
        // their libraries are in use.
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        m_plugins.reset();
        m_double.stop();
    }
    // The plugins stay loaded between tests, so events of an earlier test would otherwise show up
    // in the next comparison.
    void init()
    {
        m_double.reset();
        probe(PLUGIN_ID_BRELINVIEW)->clearReceivedEvents();
        probe(PLUGIN_ID_HARRELVIEW)->clearReceivedEvents();
    }
    void cleanup() { QVERIFY(m_double.finish()); }

    // Covers who launched the vote, its status and its sharing flag, each with the buttons and
    // texts that follow.
    void fill_data()
    {
        QTest::addColumn<Fill>("row");
        const QString me = QString::fromLatin1(ServiceDouble::USER_ID);
        const QString team = VoteInfoWidget::teamAccountId();
        auto row = [](const char* name, const Fill& fill) { QTest::newRow(name) << fill; };
        // The launcher may share although sharing is off, and alone gets the export and delete
        // buttons.
        row("mine, sharing off", {me, 1, false, false, 0, 1, "me", true, true, "vote", true, true, true, "singleChoice"});
        // The team account shows a fixed name instead of the user name. Three choices change the
        // rule text, which carries the number.
        row("team account", {team, 1, false, true, 0, 3, "pellowteam", false, true, "vote", true, true, false,
                             "forceVoteMax3forceVoteItem"});
        // For somebody else's vote, switched-off sharing hides the share button. Result type 1
        // shows the numbers before voting.
        row("other, sharing off", {"u7", 1, false, false, 1, 1, "张三", false, false, "vote", true, true, true,
                                   "singleChoice"});
        row("other, voted", {"u7", 1, true, true, 0, 1, "张三", false, true, "alreadyVoted", false, false, true,
                             "singleChoice"});
        // Once a vote is over the share button goes away too, although sharing is on.
        row("over", {"u7", 2, false, true, 0, 1, "张三", false, false, "alreadyOver", false, false, false,
                     "singleChoice"});
        row("deleted, not voted", {"u7", 3, false, true, 0, 1, "张三", false, false, "", false, true, false,
                                   "singleChoice"});
    }

    void fill()
    {
        QFETCH(Fill, row);
        VoteInfoData vote = VoteFixture::vote(row.launcher, row.status);
        vote.userSubStatus = row.voted;
        vote.sharingMode = row.sharing;
        vote.voteResType = qint8(row.resType);
        vote.voteType = row.voteType;
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        auto* launcher = child<QPushButton>(card, "launchUserBtn");
        QCOMPARE(launcher->text(), row.button);
        // The button leads to the launcher's page, so it is off when the launcher is the user.
        QCOMPARE(launcher->isEnabled(), row.launcher != QLatin1String(ServiceDouble::USER_ID));
        QCOMPARE(!child<CIconButtonEx>(card, "exportBtn")->isHidden(), row.ownButtons);
        QCOMPARE(!child<CIconButtonEx>(card, "deleteBtn")->isHidden(), row.ownButtons);
        QCOMPARE(!child<CIconButtonEx>(card, "shareBtn")->isHidden(), row.share);
        auto* voteBtn = child<QPushButton>(card, "voteBtn");
        QCOMPARE(voteBtn->text(), row.voteText);
        // Off in each row, since nothing has been chosen yet.
        QVERIFY(!voteBtn->isEnabled());
        QCOMPARE(child<QLabel>(card, "optionLabel")->text(), row.rule);
        QCOMPARE(child<QLabel>(card, "participaterDataLabel")->text(), QStringLiteral("4"));
        QCOMPARE(child<QLabel>(card, "startTimeLabel")->text(), QStringLiteral("2026-03-01 09:30:00"));

        QVERIFY(child<QWidget>(card, "contentWidget")->isHidden());
        // The rows are looked up after this call, because they are built when the card unfolds.
        card.showContent();
        QVERIFY(!child<QWidget>(card, "contentWidget")->isHidden());
        const QList<VoteMsgItemWidget*> rows = card.findChildren<VoteMsgItemWidget*>();
        QCOMPARE(rows.size(), 3);
        // The label in a row carries its result, so its being hidden means the numbers are
        // withheld.
        QCOMPARE(!rows.first()->findChild<QLabel*>(QStringLiteral("label"))->isHidden(), row.showResult);
        QSignalSpy chosen(child<VoteItemListWidget>(card, "optionListWidget"), &VoteItemListWidget::signal_optionSelected);
        child<VoteItemListWidget>(card, "optionListWidget")->slot_OptionSelect(QStringLiteral("o1"));
        // The list reports a choice only if the vote can still be made; in the other rows the call
        // must have no effect.
        QCOMPARE(chosen.size(), row.canVote ? 1 : 0);
        QCOMPARE(voteBtn->isEnabled(), row.voteEnabledAfterChoice);
        // Choosing the same option again takes the choice back, and with none left the button goes
        // off.
        child<VoteItemListWidget>(card, "optionListWidget")->slot_OptionSelect(QStringLiteral("o1"));
        QVERIFY(!voteBtn->isEnabled());

        // Filling again rebuilds the grid at the next unfold.
        card.setVoteInfo(vote);
        // Old rows must be out of the card right after refilling, or unfolding would show six rows
        // instead of three.
        QCOMPARE(card.findChildren<VoteMsgItemWidget*>().size(), 0);
        card.showContent();
        QCOMPARE(card.findChildren<VoteMsgItemWidget*>().size(), 3);
    }

    // A launcher's name, option titles and percentages of a million characters: each label
    // takes at most what its row shows, before it is measured; a picture title at most its
    // two lines.
    void hugeTexts_data()
    {
        // Subtype 1 shows pictures as tiles, but once the user has voted its results appear as
        // rows, so the third case goes through the row checks.
        QTest::addColumn<int>("subType");
        QTest::addColumn<bool>("voted");
        QTest::newRow("word rows") << 0 << false;
        QTest::newRow("picture tiles") << 1 << false;
        QTest::newRow("picture results as rows") << 1 << true;
    }

    void hugeTexts()
    {
        QFETCH(int, subType);
        QFETCH(bool, voted);
        // Only ASCII letters, so a title's length in characters tells exactly how much of it was
        // kept.
        const QString huge(1000000, QLatin1Char('W'));
        VoteInfoData vote = VoteFixture::vote(QStringLiteral("u7"), 1);
        vote.userName = huge;
        vote.voteSubType = qint8(subType);
        vote.userSubStatus = voted;
        for (VoteOptionData& option : vote.options) {
            option.title = huge;
            option.totalPercentage = huge;
        }
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        auto* launcher = child<QPushButton>(card, "launchUserBtn");
        QVERIFY(launcher->text().size() <= OutsideBounds::kVoteLauncherNameChars);
        // The tooltip is cut as well: it would otherwise carry the whole million characters.
        QVERIFY(launcher->toolTip().size() <= OutsideBounds::kVoteLauncherNameChars);
        QVERIFY(launcher->toolTip().startsWith(QLatin1String("WWW")));
        card.showContent();
        card.show();
        // Eliding depends on the real width of the rows, which is settled once the window has been
        // laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&card));

        // Counts rows and tiles together. Without it a card that built none would pass, because
        // neither loop would run.
        int labels = 0;
        for (VoteMsgItemWidget* row : card.findChildren<VoteMsgItemWidget*>()) {
            const QLabel* label = row->findChild<QLabel*>(QStringLiteral("label_2"));
            const QString title = label->text();
            QVERIFY2(title.size() <= OutsideBounds::kVoteOptionTitleChars, qPrintable(QString::number(title.size())));
            QVERIFY(title.startsWith(QLatin1String("WWW")));
            // Elided where the row ends, never clipped.
            QVERIFY(title.endsWith(QChar(0x2026)));
            // Measures the shortened text against the label's inner width, so the ellipsis itself
            // has to fit too.
            QVERIFY(label->fontMetrics().horizontalAdvance(title) <= label->contentsRect().width());
            ++labels;
        }
        for (VotePicItemWidget* tile : card.findChildren<VotePicItemWidget*>()) {
            const QString title = tile->findChild<QLabel*>(QStringLiteral("lblInfo"))->text();
            // Counts breaks, not lines: two lines have one break between them.
            QVERIFY(title.count(QLatin1Char('\n')) < OutsideBounds::kVotePictureTitleLines);
            // The line count is added to the limit to leave room for what wrapping puts into the
            // text.
            QVERIFY(title.size() <= OutsideBounds::kVoteOptionTitleChars + OutsideBounds::kVotePictureTitleLines);
            QVERIFY(title.startsWith(QLatin1String("WWW")));
            ++labels;
        }
        QCOMPARE(labels, vote.options.size());
        // A last sweep over all labels on the card, so that one not looked up by name above cannot
        // hold the long text either.
        for (const QLabel* label : card.findChildren<QLabel*>())
            QVERIFY2(label->text().size() <= OutsideBounds::kVoteOptionTitleChars + OutsideBounds::kVotePictureTitleLines,
                     qPrintable(label->objectName()));
    }

    // The service's percentage as a row shows it and the share of the bar it fills.
    void percentages_data()
    {
        // Text and bar are judged apart: "250" is shown as it came while the bar stops at full,
        // and "abc" is shown with an empty bar.
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<float>("ratio");
        QTest::newRow("ordinary") << "38" << "38" << 0.38f;
        QTest::newRow("a fraction") << "33.3" << "33.3" << 0.333f;
        // The one case where the text changes too: below zero, both text and bar become 0.
        QTest::newRow("negative") << "-50" << "0" << 0.0f;
        QTest::newRow("past 100") << "250" << "250" << 1.0f;
        QTest::newRow("not a number") << "abc" << "abc" << 0.0f;
        // Qt's number parsing accepts this word, and the resulting value fails each comparison, so
        // limiting it to 0 and 1 by comparing would not be enough.
        QTest::newRow("nan") << "nan" << "nan" << 0.0f;
        // Cut, it is no number any more.
        QTest::newRow("a million digits") << QString(1000000, QLatin1Char('9'))
                                          << InertText::cut(QString(1000000, QLatin1Char('9')), OutsideBounds::kVotePercentChars)
                                          << 0.0f;
    }

    void percentages()
    {
        QFETCH(QString, percent);
        QFETCH(QString, shown);
        QFETCH(float, ratio);
        QCOMPARE(VoteWindowParts::percentShown(percent), shown);
        QVERIFY(shown.size() <= OutsideBounds::kVotePercentChars);
        // QCOMPARE allows floats a small relative difference, which is nothing at zero: where 0 is
        // expected the result must be exactly 0.
        QCOMPARE(VoteWindowParts::percentRatio(percent), ratio);
    }

    // A vote is made by keyboard too: Tab reaches each option of an open vote, and Space or
    // Enter chooses it as a click does.
    void keyboardChoosesOption_data()
    {
        QTest::addColumn<int>("subType");
        // Stored as int, which needs no further declaration for test data, and turned back into
        // Qt::Key at the click.
        QTest::addColumn<int>("key");
        QTest::newRow("word row, Space") << 0 << int(Qt::Key_Space);
        QTest::newRow("word row, Enter") << 0 << int(Qt::Key_Return);
        QTest::newRow("picture tile, Space") << 1 << int(Qt::Key_Space);
    }

    void keyboardChoosesOption()
    {
        QFETCH(int, subType);
        QFETCH(int, key);
        VoteInfoData vote = VoteFixture::vote();
        vote.voteSubType = qint8(subType);
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        card.showContent();
        card.show();
        // Waits until the window is really on screen, so the key goes to a card that is laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&card));
        QList<QWidget*> options;
        // Takes both kinds of option widget, so the same test serves word rows and picture tiles.
        for (QWidget* option : card.findChildren<QWidget*>())
            if (qobject_cast<VoteMsgItemWidget*>(option) || qobject_cast<VotePicItemWidget*>(option))
                options << option;
        QCOMPARE(options.size(), vote.options.size());
        // Tests the single flag, because a widget may accept focus by click as well.
        for (const QWidget* option : options)
            QVERIFY(option->focusPolicy() & Qt::TabFocus);
        auto* voteButton = child<QPushButton>(card, "voteBtn");
        QVERIFY(!voteButton->isEnabled());
        // The key goes to the option itself; the enabled vote button is the proof that it counted
        // as a choice.
        QTest::keyClick(options.at(1), Qt::Key(key));
        QVERIFY(voteButton->isEnabled());
    }

    // Only a left or middle release in a foldable card's title row folds it.
    void folding()
    {
        VoteInfoWidget card;
        card.setVoteInfo(VoteFixture::vote());
        card.show();
        auto* title = child<QWidget>(card, "titleWidget");
        auto* content = child<QWidget>(card, "contentWidget");
        // The point lies inside the title row, so the button alone decides whether the card
        // unfolds.
        QTest::mouseClick(title, Qt::RightButton, {}, QPoint(20, 10));
        QVERIFY(content->isHidden());
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(!content->isHidden());
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(content->isHidden());
        // Called while the card is folded: the next click must not open it, and the fold icon
        // disappears since there is nothing to fold.
        card.setFoldable(false);
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(20, 10));
        QVERIFY(content->isHidden());
        QCOMPARE(child<QLabel>(card, "foldIconLabel")->text(), QString());
    }

    void voteOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome");   // voted, failed, deleted
        // The HTTP status passed on with the failure. A refusal inside a normal answer, code 2,
        // therefore reports 200.
        QTest::addColumn<int>("reported");
        QTest::newRow("success") << 200 << votedAnswer() << "voted" << 0;
        QTest::newRow("service refuses") << 200 << QByteArray("{\"code\":2}") << "failed" << 200;
        QTest::newRow("degraded") << 999 << QByteArray("busy") << "failed" << 999;
        QTest::newRow("expired login") << 480 << QByteArray("{}") << "failed" << 480;
        // Code 1 in a normal answer means that the vote no longer exists. This is not reported as
        // a failure but changes the card.
        QTest::newRow("vote deleted") << 200 << QByteArray("{\"code\":1}") << "deleted" << 0;
    }

    // Casts one vote and follows the card into the outcome the service's answer calls for; the
    // request itself is checked at the end for all outcomes.
    void voteOutcomes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QFETCH(int, reported);
        // Has to be scripted before voteForFirst, which presses the button and so sends the
        // request.
        m_double.answerAt(VoteFixture::SEND, status, body);
        VoteInfoWidget card;
        card.setVoteInfo(VoteFixture::vote());
        QSignalSpy failed(&card, &VoteInfoWidget::signal_voteFailed);
        voteForFirst(card);
        auto* voteBtn = child<QPushButton>(card, "voteBtn");
        if (outcome == QLatin1String("voted")) {
            QTRY_COMPARE_WITH_TIMEOUT(voteBtn->text(), QStringLiteral("alreadyVoted"), 20000);
            QVERIFY(!voteBtn->isEnabled());
            // The fixture starts with four participants, so a 5 can only come from the service's
            // answer.
            QCOMPARE(child<QLabel>(card, "participaterDataLabel")->text(), QStringLiteral("5"));
            const QLabel* count = card.findChildren<VoteMsgItemWidget*>().first()->findChild<QLabel*>(
                QStringLiteral("label"));
            // Chosen count, total votes and the service's percentage: o1 has 4 of 9.
            QCOMPARE(count->text(), QStringLiteral("4/9(44%)"));
        } else if (outcome == QLatin1String("failed")) {
            QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
            QCOMPARE(failed.first().at(0).toString(), QStringLiteral("v1"));
            QCOMPARE(failed.first().at(1).toInt(), reported);
            // The choice survives a failure, so the user can press the button again.
            QVERIFY(voteBtn->isEnabled());
        } else {
            // A deleted vote replaces the card's option list and vote button with a notice.
            QTRY_VERIFY_WITH_TIMEOUT(card.findChild<DeleteStatusWidget*>(), 20000);
            QVERIFY(card.findChildren<VoteItemListWidget*>().isEmpty());
            QVERIFY(!card.findChild<QPushButton*>(QStringLiteral("voteBtn")));
            QCOMPARE(failed.size(), 0);
            // Nothing of the removed rows is touched again.
            VoteInfoData other = VoteFixture::vote();
            other.voteTitle = QStringLiteral("另一个");
            card.setVoteInfo(other);
            // The old title stays: after the deletion notice the card takes no new vote.
            QCOMPARE(child<QLabel>(card, "titleLabel")->text(), QStringLiteral("午饭吃什么"));
            // Calls the remaining entry points on a card whose rows and button are gone; each must
            // return without using them.
            card.setVoteStatus(2);
            card.setSkinStyle();
            card.showContent();
            card.slot_optionSelected({QStringLiteral("o1")});
            card.slot_sendVoteResultFinished(true, QStringLiteral("v1"), other, 200);
            // The calls above must not add a second notice either.
            QCOMPARE(card.findChildren<DeleteStatusWidget*>().size(), 1);
        }
        // value(0) gives an empty request when none arrived, so the comparisons fail instead of
        // reading past the end of the list.
        const LoopbackRequest sent = m_double.requestsTo(VoteFixture::SEND).value(0);
        QCOMPARE(sent.params.value(QStringLiteral("voteId")), QStringLiteral("v1"));
        QCOMPARE(sent.params.value(QStringLiteral("optionId")), QStringLiteral("o1"));
    }

    void resultsFile_data()
    {
        QTest::addColumn<bool>("withOptions");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QByteArray>("text");
        // The title comes first, then one line per option: text, four spaces, votes, total and
        // percentage. The votes 3, 5 and 0 add up to the 8 in each line.
        QTest::newRow("options") << true << QStringList()
                                 << QByteArray("午饭吃什么\n面条    3/8(38%)\n米饭    5/8(62%)\n饺子    0/8(0%)\n");
        QTest::newRow("no options") << false << QStringList() << QByteArray("午饭吃什么\n");
        // Titles are written as typed, whatever placeholders they hold.
        QTest::newRow("placeholders in titles")
            << true << QStringList{QStringLiteral("A%1B%3C%4"), QStringLiteral("%2%%"), QStringLiteral("%L1")}
            << QByteArray("午饭吃什么\nA%1B%3C%4    3/8(38%)\n%2%%    5/8(62%)\n%L1    0/8(0%)\n");
    }

    // Writes the results over an existing file and compares the bytes, so encoding and line ends
    // count too.
    void resultsFile()
    {
        QFETCH(bool, withOptions);
        QFETCH(QStringList, titles);
        QFETCH(QByteArray, text);
        VoteInfoData vote = VoteFixture::vote(QString::fromLatin1(ServiceDouble::USER_ID));
        if (!withOptions)
            vote.options.clear();
        // An empty title list keeps the fixture's titles.
        for (int i = 0; i < titles.size(); ++i)
            vote.options[i].title = titles.at(i);
        VoteInfoWidget card;
        card.setVoteInfo(vote);
        const QString path = m_double.home().filePath(QStringLiteral("results.txt"));
        // The old content makes leftovers visible if the file were overwritten without being
        // emptied first.
        QVERIFY(TestFiles::writeFile(path, "an older, longer file that must go away entirely"));
        QVERIFY(card.exportResults(path));
        QCOMPARE(TestFiles::readFile(path), text);
        // The folder does not exist, so the file cannot be opened and the export must say so.
        QVERIFY(!card.exportResults(m_double.home().filePath(QStringLiteral("missing/folder/r.txt"))));
    }

    // Forwarding goes to the chat pages as event 4719; the launcher button opens the team
    // page (4686) or the launcher's card (4278) on the contact pages.
    void events_data()
    {
        QTest::addColumn<QString>("launcher");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<QString>("plugin");
        QTest::addColumn<int>("code");
        QTest::newRow("forward") << "u7" << true << QString::fromLatin1(PLUGIN_ID_BRELINVIEW) << 4719;
        QTest::newRow("team account") << VoteInfoWidget::teamAccountId() << false << QString::fromLatin1(PLUGIN_ID_HARRELVIEW) << 4686;
        // Only the exact team id opens the team page; an id that merely begins with it is an
        // ordinary launcher.
        QTest::newRow("id only containing the team account")
            << VoteInfoWidget::teamAccountId() + QStringLiteral("x") << false << QString::fromLatin1(PLUGIN_ID_HARRELVIEW) << 4278;
        QTest::newRow("other launcher") << "u7" << false << QString::fromLatin1(PLUGIN_ID_HARRELVIEW) << 4278;
    }

    void events()
    {
        QFETCH(QString, launcher);
        QFETCH(bool, forward);
        QFETCH(QString, plugin);
        QFETCH(int, code);
        VoteInfoWidget card;
        card.setVoteInfo(VoteFixture::vote(launcher));
        card.show();
        if (forward) {
            CMenuEx* menu = shareMenu();
            QVERIFY(menu);
            // The first menu entry is the forwarding one; the other two belong to the share test.
            menu->actions().first()->trigger();
        } else {
            QTest::mouseClick(child<QPushButton>(card, "launchUserBtn"), Qt::LeftButton);
        }
        // Compares the complete list, so the target must get exactly this one event and no second
        // one.
        QTRY_COMPARE_WITH_TIMEOUT(codesSeenBy(plugin.toLatin1().constData()), QList<int>{code}, 10000);
    }

    // Each share entry hands the main window one heap record of the vote, type 1.
    void share()
    {
        VoteInfoWidget card;
        card.setVoteInfo(VoteFixture::vote(QStringLiteral("u7")));
        CMenuEx* menu = shareMenu();
        QVERIFY(menu);
        QCOMPARE(menu->actions().size(), 3);
        // The recorder is shared by the whole class, so earlier entries are dropped before
        // counting.
        m_window.dynamics.clear();
        m_window.shown = 0;
        menu->actions().at(1)->trigger();
        menu->actions().at(2)->trigger();
        QCOMPARE(m_window.shown, 2);
        QCOMPARE(m_window.dynamics.size(), 2);
        for (const auto& shared : m_window.dynamics) {
            QCOMPARE(shared.second, 1);
            // The payload holds nothing but the address as a 64-bit number, and both sides must
            // run in the same process to use it.
            QDataStream stream(shared.first);
            qint64 address = 0;
            stream >> address;
            QVERIFY(address != 0);
            // The receiver owns the record, so the test frees it here. Two shares bring two
            // separate records; one used twice would be freed twice.
            std::unique_ptr<DynamicVoteContent> content(reinterpret_cast<DynamicVoteContent*>(address));
            QCOMPARE(content->vid, QStringLiteral("v1"));
            QCOMPARE(content->t, QStringLiteral("午饭吃什么"));
            QCOMPARE(content->n, QStringLiteral("张三"));
            QCOMPARE(content->uid, QStringLiteral("u7"));
            QVERIFY(content->sm);
        }
        // Without a main window nothing is handed over, and nothing is left behind.
        IVoteMainWindow::install(nullptr);
        menu->actions().at(1)->trigger();
        // Put back before the comparison, because a failing QCOMPARE returns at once and would
        // leave later tests without the window.
        IVoteMainWindow::install(&m_window);
        QCOMPARE(m_window.dynamics.size(), 2);
    }
};

// The class is declared in this source file, so its moc output is included after it.
QTEST_MAIN(TestVoteInfoWidget)
#include "tst_voteinfowidget.moc"
