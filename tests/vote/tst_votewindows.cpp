/*
 * Drives the vote windows against a local service double and checks both the widgets and the
 * requests they send. answerList builds the list replies from members that the tests change, which
 * is how paging, failures and removals are scripted; other answers are set one by one with
 * answerAt. Launched votes are caught by an event filter on the receivers of the two plugins. The
 * centre and the detail window are reached through static accessors and could outlive a test, so
 * init resets the script before each one and cleanup closes the windows after it.
 */
#include "../appcore/TestPluginFolder.h"
#include "../http/ServiceDouble.h"
#include "TestWait.h"
#include "VoteFixture.h"
#include "WindowShots.h"
#include "plugins/TestPluginProbe.h"

#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/ModuleIds.h"
#include "constants/MetaTypeRegister.h"
#include "constants/OutsideBounds.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CLineEditEx.h"
#include "records/MessageBody.h"
#include "vote/ForceVoteWidget.h"
#include "vote/VoteDetailWidget.h"
#include "vote/VoteImgUpLoad.h"
#include "vote/VoteInfoWidget.h"
#include "vote/VoteListWidget.h"
#include "vote/VoteManager.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VoteOptionDetail.h"
#include "vote/VoteWidget.h"

#include <QApplication>
#include <QDataStream>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QDir>
#include <QImage>
#include <QStackedWidget>
#include <QTranslator>

#include <atomic>

namespace {

// answerList serves LIST during the whole run, while CREATE and INFO are answered just in the
// tests that set an answer for them.
const QString CREATE = QStringLiteral("/center/vote/createVote.do");
const QString LIST = QStringLiteral("/center/vote/getVotelistByDetail.do");
const QString INFO = QStringLiteral("/center/vote/getVoteInfo.do");

// A launched vote as the chat or moments plugin received it.
struct Delivered
{
    int code = 0;
    // Stays empty for a vote sent to the moments plugin, whose payload carries no target.
    QString target;
    QString uid, name, title, vid;
    bool sm = false;
    // True if the same address gave a record a second time.
    bool takenTwice = false;
};

// Takes the vote record of 4715 and 4716 in the receiving plugin's place.
class VoteTaker : public QObject
{
public:
    // One entry per launch event, even when no record could be taken; its text fields are then
    // empty.
    QList<Delivered> seen;

    // Decodes the event as it was packed: for the chat a target string and then the address of a
    // heap copy, for the moments plugin the address alone. It returns false on both paths, so the
    // event still travels on to the plugin's receiver, which finds the record already taken.
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The type is compared first, so the cast is tried on bus events alone.
        auto* busEvent = event->type() == BaseEvent::EventType ? dynamic_cast<BaseEvent*>(event) : nullptr;
        if (!busEvent || (busEvent->code != MainEventProcess::EVT_VOTE_LAUNCHED_TO_CHAT
                          && busEvent->code != MainEventProcess::EVT_VOTE_LAUNCHED_TO_FORUM))
            return false;
        // QDataStream wants a pointer to an array it may change, so it reads a local copy and
        // leaves the event's payload alone.
        QByteArray payload = busEvent->payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        Delivered delivered;
        delivered.code = busEvent->code;
        // The order of reading matters: without this step the bytes of the target string would be
        // read as the address.
        if (busEvent->code == MainEventProcess::EVT_VOTE_LAUNCHED_TO_CHAT)
            in >> delivered.target;
        qint64 address = 0;
        in >> address;
        // The unique_ptr owns the record and deletes it at the end of this block, so the fields
        // are copied out before that.
        if (std::unique_ptr<VoteMsgData> vote = busEvent->takeHeapCopy<VoteMsgData>(address)) {
            delivered.uid = vote->uid;
            delivered.name = vote->name;
            delivered.title = vote->title;
            delivered.vid = vote->vid;
            delivered.sm = vote->sm;
        }
        // A second take has to give null. Otherwise two receivers could each believe they own the
        // record, and both would delete it.
        delivered.takenTwice = busEvent->takeHeapCopy<VoteMsgData>(address) != nullptr;
        seen << delivered;
        return false;
    }
};

// Makes one vote with two options as JSON text. The id and title go in without escaping, so
// neither may contain a quote or a backslash.
QByteArray voteObject(const QString& id, const QString& title = QStringLiteral("午饭吃什么"))
{
    return "{\"id\":\"" + id.toUtf8() + "\",\"voteTitle\":\"" + title.toUtf8()
        + "\",\"userId\":\"u7\",\"userName\":\"张三\",\"voteType\":1,\"voteStatus\":1,\"voteResType\":1,"
          "\"sublist\":[{\"optionId\":\"o1\",\"title\":\"面条\",\"selectNum\":1,\"totalPercentage\":\"100\"},"
          "{\"optionId\":\"o2\",\"title\":\"米饭\",\"selectNum\":0,\"totalPercentage\":\"0\"}]}";
}

// Makes a row without a parent, so the caller owns it and keeps it in a unique_ptr. In these tests
// host kind 1 stands for the detail window and 0 for the centre. The row's own title is set
// because the detail window shows it when the voters request finds the vote deleted.
VoteMsgItemWidget* votersRow(int hostKind)
{
    auto* row = new VoteMsgItemWidget;
    row->setOptionInfo(true, false, VoteFixture::option(QStringLiteral("o1")), 8, true, QStringLiteral("v1"), true,
                       false);
    row->m_strVoteTitle = QStringLiteral("行标题");
    row->setHostType(hostKind);
    return row;
}

// Closes what a test left open and then lets pending work finish, so that the next test starts
// with new windows. It asks existing() and not instance(), which would build a window just to
// close it.
void closeWindows()
{
    if (VoteDetailWidget* detail = VoteDetailWidget::existing())
        detail->close();
    if (VoteWidget* centre = VoteWidget::existing())
        centre->close();
    // Composers and dialogs have no accessor like the two above, so they are searched among the
    // top-level widgets. That list is a copy and doesn't change while windows close.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<ForceVoteWidget*>(widget) || qobject_cast<BaseDialogEx*>(widget))
            widget->close();
    }
    ServiceDouble::settle(3);
}

} // namespace

// The vote list, the vote centre, the detail window, the vote manager and the opening of
// an option's voters, against the vote service double.
class TestVoteWindows : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Held by pointer so that cleanupTestCase can choose the moment it goes, after the plugins are
    // unloaded.
    std::unique_ptr<TestPluginFolder> m_plugins;
    VoteTaker m_taker;

    // The vote list service: `total` votes per list, "p<n>" taken part in and "l<n>"
    // launched; the first launched one may carry another id.
    std::atomic<int> m_total{45};
    // The page to fail once. answerList sets it back to 0 as it fails the page, so the next
    // request for that page succeeds.
    std::atomic<int> m_failPage{0};
    // While true, replies of list type 1 are held at the service until releaseHeld() lets them go.
    std::atomic<bool> m_holdParticipated{false};
    // Any value but 0 fails every list request with that status, until init clears it.
    std::atomic<int> m_listStatus{0};
    // Guards the string and the set below, which a test may change while answerList reads them.
    // The numbers above are atomics and need no lock.
    QMutex m_mutex;
    QString m_firstLaunched;
    QSet<QString> m_removed;

    // Numbers the votes from 1 to m_total, leaves out the removed ones and cuts the page from what
    // remains, so a removal moves later votes up. With l3 removed and 20 votes a page, page 2
    // begins with l22 and not l21. The count in the reply is that of the remaining votes.
    void answerList(const LoopbackRequest& request, LoopbackReply& reply)
    {
        const int pageNo = request.params.value("pageNo").toInt();
        const int pageSize = request.params.value("pageSize").toInt();
        const int type = request.params.value("type").toInt();
        // Pages count from 1, so the resting value 0 of m_failPage matches no numbered page. A
        // request without a pageNo would read as 0 and fail. A set m_listStatus wins over the 500.
        if (pageNo == m_failPage.load() || m_listStatus != 0) {
            m_failPage = 0;
            reply.status = m_listStatus != 0 ? m_listStatus.load() : 500;
            reply.body = "{}";
            return;
        }
        reply.hold = type == 1 && m_holdParticipated;
        QStringList ids;
        {
            QMutexLocker lock(&m_mutex);
            for (int n = 1; n <= m_total; ++n) {
                const QString id = type == 2 && n == 1 && !m_firstLaunched.isEmpty()
                    ? m_firstLaunched
                    : QStringLiteral("%1%2").arg(type == 1 ? "p" : "l").arg(n);
                if (!m_removed.contains(id))
                    ids << id;
            }
        }
        QByteArray body = "{\"code\":0,\"count\":" + QByteArray::number(ids.size()) + ",\"result\":[";
        // mid() gives what is there: of 45 votes, page 3 of 20 holds 5 and page 4 none. For an
        // empty page the loop doesn't run, so first() isn't called on an empty list.
        const QStringList page = ids.mid((pageNo - 1) * pageSize, pageSize);
        // Ids differ within a list, so comparing with the first one is enough to leave out the
        // leading comma.
        for (const QString& id : page)
            body += (id == page.first() ? "" : ",") + voteObject(id);
        reply.body = body + "]}";
    }

    // Waits until the centre is idle and also has the expected number of cards, because being idle
    // alone would be true after a failed load too. It gives nullptr after 15 seconds, so callers
    // check the result before using it.
    static VoteWidget* loadedCentre(int expectedCards)
    {
        VoteWidget* centre = VoteWidget::instance();
        if (!QTest::qWaitFor([&] { return !centre->isLoading() && centre->voteList()->cardCount() == expectedCards; },
                             15000))
            return nullptr;
        return centre;
    }

    // Counts recorded list requests by page and size, adding each comparison as 0 or 1. The list
    // type isn't compared, so requests for both lists are counted together.
    int requestsFor(int pageNo, int pageSize) const
    {
        int count = 0;
        for (const LoopbackRequest& request : m_double.requestsTo(LIST))
            count += request.params.value("pageNo").toInt() == pageNo
                && request.params.value("pageSize").toInt() == pageSize;
        return count;
    }

    // Finds the form that launchVote has opened, for which the test holds no pointer. Hidden forms
    // are passed over, so one that is closed but not yet deleted isn't mistaken for it.
    static ForceVoteWidget* openComposer()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<ForceVoteWidget*>(widget); form && form->isVisible())
                return form;
        }
        return nullptr;
    }

public:
    // The list route reads the members declared after the double.
    ~TestVoteWindows() override { m_double.service().stop(); }

private slots:
    void initTestCase()
    {
        MetaTypeRegister::registerAll();
        QVERIFY(m_double.start());
        m_double.context().setConnected(true);
        // The tests use this same id wherever they need a vote of the signed-in user.
        VoteFixture::signIn(m_double.context(), QString::fromLatin1(ServiceDouble::USER_ID));
        VoteFixture::setUserDataDir(m_double.home().filePath(QStringLiteral("files")));
        // Registered once for the run, although init resets the double before each test, so the
        // route has to survive a reset.
        m_double.service().route("POST", LIST, [this](const LoopbackRequest& r, LoopbackReply& a) { answerList(r, a); });
        m_plugins = std::make_unique<TestPluginFolder>();
        QVERIFY(m_plugins->add(QStringLiteral("BrelinView")));
        QVERIFY(m_plugins->add(QStringLiteral("Wendrix")));
        // The folder has to be known before loadPlugin looks for plugins in it.
        PluginManager::getInstance()->setPluginFolder(m_plugins->path());
        PluginManager::getInstance()->loadPlugin();
        // The moments plugin is loaded on first use.
        QVERIFY(PluginManager::getInstance()->loadPluginDllInst(QStringLiteral("Wendrix.dll")));
        // The filter needs a loaded plugin to attach to, so this comes after both loads. One taker
        // watches both receivers and tells the events apart by their code.
        for (const char* id : {PLUGIN_ID_BRELINVIEW, PLUGIN_ID_WENDRIX}) {
            PluginInterface* plugin = PluginManager::getInstance()->getPlugin(QLatin1String(id));
            QVERIFY(plugin);
            plugin->eventReceiver()->installEventFilter(&m_taker);
        }
    }
    // Takes things down in the reverse order of their use: windows, plugins, the folder the
    // plugins came from, and the service last.
    void cleanupTestCase()
    {
        closeWindows();
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        m_plugins.reset();
        m_double.stop();
    }
    // Brings the script back to 45 votes with no failure, hold or removal. At 20 votes a page that
    // makes two full pages and a third of 5, and centrePaging counts on these numbers.
    void init()
    {
        m_double.reset();
        m_double.context().setConnected(true);
        m_total = 45;
        m_failPage = 0;
        m_holdParticipated = false;
        m_listStatus = 0;
        QMutexLocker lock(&m_mutex);
        m_firstLaunched.clear();
        m_removed.clear();
        m_taker.seen.clear();
    }
    void cleanup()
    {
        closeWindows();
        QVERIFY(m_double.finish());
    }

    void listCards()
    {
        VoteListWidget list;
        QSignalSpy removed(&list, &VoteListWidget::signal_removeVoteSuccess);
        QSignalSpy allGone(&list, &VoteListWidget::signal_removedAllVote);
        VoteInfoData first = VoteFixture::vote();
        VoteInfoData again = first;
        again.voteTitle = QStringLiteral("改过的标题");
        // Both votes count as taken, but they share an id: the second one updates the first one's
        // card, so a single card with the newer title is left.
        QCOMPARE(list.addVotes({first, again}), 2);
        QCOMPARE(list.cardCount(), 1);
        QCOMPARE(list.findChildren<VoteInfoWidget*>().size(), 1);
        QCOMPARE(list.card(first.voteId)->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), again.voteTitle);

        // An unknown id must do nothing at all, in particular not report an empty list while a
        // card is still there.
        list.openVote(QStringLiteral("unknown"));
        list.slot_deleteVote(QStringLiteral("unknown"));
        QCOMPARE(removed.size(), 0);
        QCOMPARE(allGone.size(), 0);
        // Emits the card's own signal by hand. The list has to drop the card and, as it was the
        // last one, report both the removal and that no vote is left.
        emit list.card(first.voteId)->signal_deleteVote(first.voteId);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(allGone.size(), 1);
        QCOMPARE(list.cardCount(), 0);
        // A report for an id no longer shown removes nothing, but the list is still empty.
        list.slot_deleteVote(first.voteId);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(allGone.size(), 2);
    }

    // An answer of 1,000 votes builds the cards of one page, the first ones, and no more.
    void onePagePerAnswer()
    {
        QList<VoteInfoData> votes;
        for (int i = 0; i < 1000; ++i) {
            VoteInfoData vote = VoteFixture::vote();
            vote.voteId = QStringLiteral("v%1").arg(i);
            votes << vote;
        }
        VoteListWidget list;
        QCOMPARE(list.addVotes(votes), OutsideBounds::kVotesPerPage);
        QCOMPARE(list.findChildren<VoteInfoWidget*>().size(), OutsideBounds::kVotesPerPage);
        QCOMPARE(list.cardCount(), OutsideBounds::kVotesPerPage);
        // Ids count from 0, so the last card of the page has the number kVotesPerPage - 1 and the
        // next id has no card.
        QVERIFY(list.card(QStringLiteral("v%1").arg(OutsideBounds::kVotesPerPage - 1)));
        QVERIFY(!list.card(QStringLiteral("v%1").arg(OutsideBounds::kVotesPerPage)));
    }

    // Takes one centre through a whole list: 20 cards, 40 after a scroll, 39 after a removal, 40
    // again with the vote that moves up, and 44 with the last page. Each step builds on the counts
    // before it, so the order can't be changed.
    void centrePaging()
    {
        VoteWidget* centre = loadedCentre(20);
        QVERIFY(centre);
        QCOMPARE(centre->listType(), 1);
        QVERIFY(centre->voteList()->card(QStringLiteral("p1")));

        // A reply of the participated list arriving after the switch is ignored.
        m_holdParticipated = true;
        centre->showMyParticipatedVotes();
        // The reply has to be held before the switch below, or there would be no late answer to
        // ignore.
        QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), 1, 10000);
        centre->showMyLaunchedVotes();
        QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading() && centre->voteList()->card(QStringLiteral("l1")), 15000);
        m_double.service().releaseHeld();
        // Now the late reply arrives. For a whole second p1 must not turn up in the launched list.
        QVERIFY(!QTest::qWaitFor([centre] { return centre->voteList()->card(QStringLiteral("p1")) != nullptr; }, 1000));
        QCOMPARE(centre->listType(), 2);

        // The slot is called directly, so the test needs no real scrolling to ask for page 2.
        centre->slot_scrollBarValueChanged(0);
        QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cardCount(), 40, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), TestWait::bound(500));
        QVERIFY(!centre->isAllLoaded());

        // A removal while more exists asks the first vote not loaded, one vote long.
        {
            // The service has to forget l3 before the window does, or its answer would still count
            // l3 and the wrong vote would follow.
            QMutexLocker lock(&m_mutex);
            m_removed.insert(QStringLiteral("l3"));
        }
        centre->voteList()->slot_deleteVote(QStringLiteral("l3"));
        QCOMPARE(centre->voteList()->cardCount(), 39);
        QTRY_COMPARE_WITH_TIMEOUT(centre->voteList()->cardCount(), 40, 15000);
        // After the removal 39 votes are loaded, so the next is number 40, asked as page 40 with
        // one vote a page. In the shortened list that is l41.
        QCOMPARE(requestsFor(40, 1), 1);
        QVERIFY(centre->voteList()->card(QStringLiteral("l41")));
        QCOMPARE(centre->loadedCount(), 40);
        QVERIFY(!centre->isLoading());

        // Page 3 fails; the next scroll asks it again.
        m_failPage = 3;
        centre->slot_scrollBarValueChanged(0);
        // A failed page adds no card and leaves currentPage at 2, which is why the next scroll
        // asks for page 3 again and the count of those requests goes from 1 to 2.
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(3, 20), 1, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 15000);
        QCOMPARE(centre->voteList()->cardCount(), 40);
        QCOMPARE(centre->currentPage(), 2);
        centre->slot_scrollBarValueChanged(0);
        QTRY_COMPARE_WITH_TIMEOUT(requestsFor(3, 20), 2, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(centre->isAllLoaded(), 15000);
        // 44 votes are left at the service, and page 3 brings the last four of them, l42 to l45.
        QCOMPARE(centre->voteList()->cardCount(), 44);
        // With everything loaded a further scroll must send nothing, so the number of requests has
        // to hold still for half a second.
        const int asked = m_double.requestsTo(LIST).size();
        centre->slot_scrollBarValueChanged(0);
        QVERIFY(!QTest::qWaitFor([&] { return m_double.requestsTo(LIST).size() > asked; }, 500));
    }

    // Status 999 has its own text and offers no retry, while 500 and 480 share the general failure
    // and show the button. The texts are keys, since no translator is installed in this test.
    void centreFirstPageFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("retry");
        QTest::newRow("overload") << 999 << "serviceUnavailableTryAgainLater" << false;
        QTest::newRow("server error") << 500 << "loadFailedPlease" << true;
        QTest::newRow("login expired") << 480 << "loadFailedPlease" << true;
    }

    void centreFirstPageFailure()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        QFETCH(bool, retry);
        // Set before instance(), because a new centre asks for its first page on its own.
        m_listStatus = status;
        VoteWidget* centre = VoteWidget::instance();
        QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading(), 15000);
        QCOMPARE(centre->findChild<QLabel*>(QStringLiteral("resultTextLabel"))->text(), text);
        // isHidden() looks at the button's own flag, so the result doesn't depend on whether the
        // centre itself is on screen.
        QCOMPARE(!centre->findChild<QWidget*>(QStringLiteral("retryBtn"))->isHidden(), retry);
        QCOMPARE(centre->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex(), 1);
    }

    // A code of 0 marks a mode that sends no event to a plugin: mode 2 shows the vote in the
    // centre, and mode 3 doesn't even open that.
    void managerLaunch_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("uid");
        QTest::addColumn<bool>("sharing");
        QTest::newRow("chat") << 0 << int(MainEventProcess::EVT_VOTE_LAUNCHED_TO_CHAT) << "u100" << false;
        QTest::newRow("moments") << 1 << int(MainEventProcess::EVT_VOTE_LAUNCHED_TO_FORUM) << "u100" << true;
        QTest::newRow("centre") << 2 << 0 << "" << false;
        QTest::newRow("other mode") << 3 << 0 << "" << false;
    }

    // Launches a vote through the manager in each mode, fills in the form as a user would, and
    // then looks where the new vote went.
    void managerLaunch()
    {
        QFETCH(int, mode);
        QFETCH(int, code);
        QFETCH(QString, uid);
        QFETCH(bool, sharing);
        {
            // The list service has to offer the new vote as well, or mode 2 would wait for a card
            // v9 that never comes.
            QMutexLocker lock(&m_mutex);
            m_firstLaunched = QStringLiteral("v9");
        }
        m_double.answerAt(CREATE, 200, "{\"code\":0,\"voteId\":\"v9\"}");
        VoteManager::instance()->setTargetId(QStringLiteral("room@muc"));
        VoteManager::instance()->launchVote(mode, nullptr);
        // The form can be looked up at once because launchVote returns while it is open, although
        // the form is application modal.
        ForceVoteWidget* form = openComposer();
        QVERIFY(form);
        QCOMPARE(form->targetId(), QStringLiteral("room@muc"));
        QCOMPARE(form->windowModality(), Qt::ApplicationModal);
        form->findChild<CLineEditEx*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("周五聚餐"));
        for (VoteImgUpLoad* row : form->optionRows())
            row->findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->setText(QStringLiteral("去"));
        // A launch that succeeds closes and deletes the form. The QPointer turning null shows
        // this, and the plain pointer must not be used after it.
        QPointer<ForceVoteWidget> alive(form);
        form->slot_forceVote();
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), 15000);

        if (mode == 2) {
            VoteWidget* centre = VoteWidget::existing();
            QVERIFY(centre);
            QTRY_VERIFY_WITH_TIMEOUT(!centre->isLoading() && centre->voteList()->card(QStringLiteral("v9")), 15000);
            QCOMPARE(centre->listType(), 2);
            // The card of the new vote is unfolded and the one after it stays folded, so the
            // centre opened just the vote that was launched.
            QVERIFY(!centre->voteList()->card(QStringLiteral("v9"))
                         ->findChild<QWidget*>(QStringLiteral("contentWidget"))->isHidden());
            QVERIFY(centre->voteList()->card(QStringLiteral("l2"))
                        ->findChild<QWidget*>(QStringLiteral("contentWidget"))->isHidden());
        }
        if (code == 0) {
            // An event that must not come can be checked only by waiting, so this takes the full
            // half second in a passing run.
            QVERIFY(!QTest::qWaitFor([this] { return !m_taker.seen.isEmpty(); }, 500));
            if (mode == 3)
                QVERIFY(!VoteWidget::existing());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(m_taker.seen.size(), 1, TestWait::bound(500));
        const Delivered sent = m_taker.seen.first();
        QCOMPARE(sent.code, code);
        QCOMPARE(sent.target, mode == 0 ? QStringLiteral("room@muc") : QString());
        QCOMPARE(sent.uid, uid);
        QCOMPARE(sent.title, QStringLiteral("周五聚餐"));
        QCOMPARE(sent.vid, QStringLiteral("v9"));
        QCOMPARE(sent.sm, sharing);
        QVERIFY(!sent.takenTwice);
        // A further short wait shows that the event wasn't delivered twice.
        QVERIFY(!QTest::qWaitFor([this] { return m_taker.seen.size() > 1; }, 300));
    }

    // A deleted vote's title, from a chat's vote message, a saved record or the service, is
    // never laid out whole.
    void deletedTitleIsCut()
    {
        VoteDetailWidget* detail = VoteDetailWidget::instance();
        detail->showDeletedVote(QStringLiteral("v9"), QString(1000000, QLatin1Char('T')));
        const QString shown = detail->findChild<QLabel*>(QStringLiteral("voteTitleLabel"))->text();
        QVERIFY(shown.size() <= OutsideBounds::kVoteTitleChars);
        // The start of the title has to survive the cut; an empty label would pass the length
        // check alone.
        QVERIFY(shown.startsWith(QLatin1String("TTT")));
    }

    // Page 0 holds the card, 1 the deleted notice and 2 the overload notice. The found answer
    // names the vote x, yet v1 is expected, since the window keeps the id that was asked for.
    // Where the id is "before", the failure left the earlier vote in place.
    void managerShowsAVote_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("page");
        QTest::addColumn<QString>("shownId");
        QTest::newRow("found") << 200 << QByteArray("{\"code\":0,\"data\":" + voteObject("x") + "}") << 0 << "v1";
        QTest::newRow("deleted") << 200 << QByteArray("{\"code\":1}") << 1 << "v1";
        QTest::newRow("overload") << 999 << QByteArray("{}") << 2 << "before";
        QTest::newRow("server error") << 500 << QByteArray("{}") << 1 << "before";
    }

    void managerShowsAVote()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, page);
        QFETCH(QString, shownId);
        VoteDetailWidget* detail = VoteDetailWidget::instance();
        // Gives the window a known earlier vote, so that an answer which changes nothing can be
        // told from one that does.
        detail->showDeletedVote(QStringLiteral("before"), QStringLiteral("之前的投票"));
        m_double.answerAt(INFO, status, body);
        VoteManager::instance()->requestVoteInfo(QStringLiteral("v1"), QStringLiteral("存下的标题"));
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(INFO).size(), 1, 10000);
        // After a 500 the window stays hidden and there is nothing to see, so the reported error
        // is the sign that the answer was handled.
        if (status == 500)
            QTRY_VERIFY_WITH_TIMEOUT(!m_double.businessErrors().isEmpty(), 15000);
        else
            QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible(), 15000);
        ServiceDouble::settle();
        QCOMPARE(detail->currentVoteId(), shownId);
        QCOMPARE(detail->currentPage(), page);
        if (status == 500) {
            QVERIFY(!detail->isVisible());
            QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("voteTitleLabel"))->text(), QStringLiteral("之前的投票"));
            return;
        }
        QVERIFY(detail->isVisible());
        // The answer for a deleted vote carries no title, so the one saved by the caller and
        // passed to requestVoteInfo is shown.
        if (page == 1)
            QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("voteTitleLabel"))->text(), QStringLiteral("存下的标题"));
        // The vote on show is not asked again.
        if (status == 200) {
            // Minimised first, so that the second call has an effect to check: it must bring the
            // window back without a new request. This holds for the deleted vote too.
            detail->showMinimized();
            VoteManager::instance()->requestVoteInfo(QStringLiteral("v1"), QString());
            QVERIFY(!QTest::qWaitFor([this] { return m_double.requestsTo(INFO).size() > 1; }, 500));
            QVERIFY(!detail->isMinimized());
        }
    }

    void detailCardAfterDeletion()
    {
        VoteDetailWidget* detail = VoteDetailWidget::instance();
        VoteInfoData mine = VoteFixture::vote(QString::fromLatin1(ServiceDouble::USER_ID));
        detail->setVoteInfo(mine);
        QCOMPARE(detail->currentPage(), 0);
        // This pointer is good only until the next vote is set, as the window then replaces the
        // deleted card with a fresh one.
        VoteInfoWidget* card = detail->card();
        // Calls the slot that receives the result of a removal, so no request is needed.
        card->slot_removeVoteFinished(true, mine.voteId, 200);
        QCOMPARE(detail->currentPage(), 1);
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("voteTitleLabel"))->text(), mine.voteTitle);
        card->setVoteInfoDeleted(mine.voteId, mine.voteTitle);
        QVERIFY(card->isDeleted());

        VoteInfoData next = VoteFixture::vote();
        next.voteId = QStringLiteral("v2");
        next.voteTitle = QStringLiteral("下一个投票");
        detail->setVoteInfo(next);
        // Gives the replaced card time to be deleted; the check below counts the cards and allows
        // just one.
        ServiceDouble::settle(2);
        QCOMPARE(detail->currentPage(), 0);
        QVERIFY(!detail->card()->isDeleted());
        QCOMPARE(detail->card()->findChild<QLabel*>(QStringLiteral("titleLabel"))->text(), next.voteTitle);
        QCOMPARE(detail->card()->findChildren<VoteMsgItemWidget*>().size(), 3);
        QCOMPARE(detail->findChildren<VoteInfoWidget*>().size(), 1);
        // The fresh card still reports to the window.
        detail->card()->slot_removeVoteFinished(true, next.voteId, 200);
        QCOMPARE(detail->currentPage(), 1);
        QCOMPARE(detail->currentVoteId(), next.voteId);
    }

    // Tab walks the form top to bottom: the title, every option, then the buttons below them.
    void composerTabOrder_data()
    {
        // The second column is the index of the row to take out after adding, or -1 for none. A
        // form starts with two options, so adding two makes the four of the last row.
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("deleted");
        QTest::newRow("two options") << 0 << -1;
        QTest::newRow("a third added") << 1 << -1;
        QTest::newRow("the first of four deleted") << 2 << 0;
    }

    void composerTabOrder()
    {
        QFETCH(int, added);
        QFETCH(int, deleted);
        QPointer<ForceVoteWidget> form(new ForceVoteWidget);
        for (int i = 0; i < added; ++i)
            form->slot_addChoice();
        if (deleted >= 0) {
            // The signal only asks for the removal and the row goes a little later. Its pointer
            // has to be null before the order is read, or a dying row could be counted.
            QPointer<VoteImgUpLoad> gone(form->optionRows().at(deleted));
            emit gone->signal_delete();
            QTRY_VERIFY(gone.isNull());
        }
        form->show();
        // Without an active window there is no focus widget for the Tab keys below.
        QApplication::setActiveWindow(form);
        QVERIFY(QTest::qWaitForWindowActive(form));
        form->findChild<CLineEditEx*>(QStringLiteral("lineEdit"))->getLineEdit()->setFocus();

        // Built after the additions and removals, so these are the rows as the form now lists
        // them. The start, the title's own edit, isn't a stop.
        QList<QWidget*> expected;
        for (VoteImgUpLoad* row : form->optionRows())
            expected << row->findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->getLineEdit();
        expected << form->findChild<QWidget*>(QStringLiteral("addChoiceBtn"));
        for (int i = 0; i < expected.size(); ++i) {
            // Each key goes to the widget that has the focus, so every step starts where the last
            // one ended and a wrong stop shows at its own index.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            // A child of the expected widget counts as well, since a composite widget may pass the
            // focus inwards.
            QVERIFY2(focus == expected[i] || expected[i]->isAncestorOf(focus),
                     qPrintable(QStringLiteral("stop %1 reached %2").arg(i).arg(focus ? focus->objectName()
                                                                                 : QStringLiteral("nothing"))));
        }
        form->close();
    }

    // An empty focus name sends the key to the window itself. The Enter rows guard the opposite
    // case: that key must leave the window open.
    void escapeCloses_data()
    {
        QTest::addColumn<bool>("detail");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("composer, title") << false << "lineEdit" << int(Qt::Key_Escape) << true;
        QTest::newRow("composer, an option") << false << "firstChoicelin" << int(Qt::Key_Escape) << true;
        QTest::newRow("composer, a radio button") << false << "multiSelectRadio" << int(Qt::Key_Escape) << true;
        QTest::newRow("composer, Enter") << false << "lineEdit" << int(Qt::Key_Return) << false;
        QTest::newRow("detail window") << true << "" << int(Qt::Key_Escape) << true;
        QTest::newRow("detail window, Enter") << true << "" << int(Qt::Key_Return) << false;
    }

    void escapeCloses()
    {
        QFETCH(bool, detail);
        QFETCH(QString, focus);
        QFETCH(int, key);
        QFETCH(bool, closes);
        QPointer<QWidget> window;
        if (detail) {
            VoteDetailWidget::instance()->setVoteInfo(VoteFixture::vote());
            window = VoteDetailWidget::instance();
        } else {
            window = new ForceVoteWidget;
        }
        window->show();
        QApplication::setActiveWindow(window);
        QVERIFY(QTest::qWaitForWindowActive(window));
        QWidget* target = window;
        if (!focus.isEmpty()) {
            target = window->findChild<QWidget*>(focus);
            // CLineEditEx wraps the edit that really takes focus and keys, so the inner one is the
            // target.
            if (auto* edit = qobject_cast<CLineEditEx*>(target))
                target = edit->getLineEdit();
            target->setFocus();
            QTRY_COMPARE(QApplication::focusWidget(), target);
        }
        QTest::keyClick(target, Qt::Key(key));
        if (closes) {
            // Escape has to delete the window and not merely hide it. For the detail window
            // existing() must be null too, so that the next instance() builds a new one.
            QTRY_VERIFY(window.isNull());
            QVERIFY(!VoteDetailWidget::existing());
        } else {
            // A close might come only with later events, so they are given time before the window
            // counts as still open.
            ServiceDouble::settle();
            QVERIFY(window && window->isVisible());
        }
    }

    // Offline, a click on the row has to bring up a dialog and send no request for voters. init
    // connects the context again for the next test.
    void votersOffline()
    {
        m_double.context().setConnected(false);
        std::unique_ptr<VoteMsgItemWidget> row(votersRow(1));
        QTest::mouseRelease(row->findChild<QWidget*>(QStringLiteral("widget")), Qt::LeftButton);
        BaseDialogEx* dialog = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<BaseDialogEx*>(widget); found && found->isVisible())
                dialog = found;
        }
        QVERIFY(dialog);
        QVERIFY(!QTest::qWaitFor([this] { return !m_double.requestsTo(VoteFixture::USERS).isEmpty(); }, 500));
    }

    // Host 1 is the detail window and 0 the centre. A vote found deleted turns the detail window
    // to its notice only when the row belongs to it; a failed request opens the voters panel with
    // its failure page.
    void votersAnswers_data()
    {
        QTest::addColumn<int>("host");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("detailPage");
        QTest::addColumn<bool>("shown");
        QTest::newRow("deleted, detail window") << 1 << 200 << QByteArray("{\"code\":1}") << 1 << false;
        QTest::newRow("deleted, centre") << 0 << 200 << QByteArray("{\"code\":1}") << 0 << false;
        QTest::newRow("failed, detail window") << 1 << 500 << QByteArray("{}") << 0 << true;
        QTest::newRow("voters, centre") << 0 << 200 << VoteFixture::votersAnswer(1, 3) << 0 << true;
    }

    void votersAnswers()
    {
        QFETCH(int, host);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(int, detailPage);
        QFETCH(bool, shown);
        m_double.answerAt(VoteFixture::USERS, status, body);
        // Prepared even when the centre is the host, so the test can see that the detail window is
        // then left alone.
        VoteDetailWidget* detail = VoteDetailWidget::instance();
        detail->setVoteInfo(VoteFixture::vote());
        QWidget* hostWindow = host == 1 ? static_cast<QWidget*>(detail) : VoteWidget::instance();
        // A definite size, from which the panel's centred position is worked out below.
        hostWindow->resize(700, 500);
        std::unique_ptr<VoteMsgItemWidget> row(votersRow(host));
        VoteOptionDetail* voters = row->optionDetail();
        QVERIFY(voters);
        QCOMPARE(voters->parentWidget(), hostWindow);
        QTest::mouseRelease(row->findChild<QWidget*>(QStringLiteral("widget")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(VoteFixture::USERS).size(), 1, 10000);
        const LoopbackRequest asked = m_double.requestsTo(VoteFixture::USERS).first();
        // The voters are asked for in pages of 1000, and for the option of this row, not for the
        // whole vote.
        QCOMPARE(asked.params.value("pageSize"), QStringLiteral("1000"));
        QCOMPARE(asked.params.value("optionId"), QStringLiteral("o1"));
        if (shown) {
            QTRY_VERIFY_WITH_TIMEOUT(!voters->isHidden(), 15000);
            QWidget* mask = hostWindow->findChild<QWidget*>(QStringLiteral("maskWidget"));
            QVERIFY(mask && !mask->isHidden());
            // The panel is a child of the host, so its position counts from the host's corner.
            QCOMPARE(voters->pos(), QPoint((hostWindow->width() - voters->width()) / 2,
                                           (hostWindow->height() - voters->height()) / 2));
            const QString page = voters->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))
                                     ->currentWidget()->objectName();
            QCOMPARE(page, status == 200 ? QStringLiteral("detailpage") : QStringLiteral("failpage"));
            // The host has to lift its mask when the panel reports that it was closed, or the
            // window below would stay covered.
            emit voters->signal_close();
            QVERIFY(mask->isHidden());
        } else {
            // For a deletion seen in the centre the page is 0 from the start and this passes at
            // once. The wait below then gives a wrong change time to show, and the page is
            // compared again after it.
            QTRY_COMPARE_WITH_TIMEOUT(detail->currentPage(), detailPage, 10000);
            QVERIFY(!QTest::qWaitFor([voters] { return !voters->isHidden(); }, 500));
            QCOMPARE(detail->currentPage(), detailPage);
            if (detailPage == 1) {
                QCOMPARE(detail->currentVoteId(), QStringLiteral("v1"));
                QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("voteTitleLabel"))->text(), QStringLiteral("行标题"));
            }
        }
    }

    // Setting the host again has to keep the existing panel, since every extra one would stay
    // behind as a child of the window.
    void oneVotersWindowPerRow()
    {
        VoteDetailWidget* detail = VoteDetailWidget::instance();
        std::unique_ptr<VoteMsgItemWidget> row(votersRow(1));
        VoteOptionDetail* first = row->optionDetail();
        for (int i = 0; i < 5; ++i)
            row->setHostType(1);
        QCOMPARE(row->optionDetail(), first);
        QCOMPARE(detail->findChildren<VoteOptionDetail*>().size(), 1);
        // A host kind other than the 0 and 1 used elsewhere leaves the panel as it was.
        row->setHostType(7);
        QCOMPARE(row->optionDetail(), first);
        // The host goes first: the row keeps no dangling window.
        detail->close();
        // The closed window is deleted in this time, and the panel, as its child, goes with it
        // while the row lives on.
        ServiceDouble::settle(2);
        QVERIFY(!row->optionDetail());
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes the
    // vote centre with cards, the composer with a picture option being uploaded and the
    // detail window's deleted page; without it the test only checks that each paints.
    void windowShots()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        // The icon font and the skin's pictures are found from the installed folder.
        const QString working = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QTranslator translator;
        // Without a shot folder no translator is installed, so a plain run keeps the untranslated
        // texts.
        if (!folder.isEmpty() && translator.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_%1.qm")
                                                     .arg(qEnvironmentVariable("VEMBRO_SHOT_LANGUAGE", "zh_CN"))))
            QCoreApplication::installTranslator(&translator);
        // Set before the centre is made, as it loads its first page on its own; three votes fit
        // into one page.
        m_total = 3;
        VoteWidget* centre = loadedCentre(3);
        QVERIFY(centre);
        centre->voteList()->openVote(QStringLiteral("p1"));
        centre->show();
        QVERIFY(WindowShots::shoot(centre, folder, QStringLiteral("VoteWidget")));

        QImage picture(120, 90, QImage::Format_RGB32);
        picture.fill(QColor(QStringLiteral("#e8a33d")));
        const QString path = m_double.home().filePath(QStringLiteral("noodles.png"));
        QVERIFY(picture.save(path));
        auto* form = new ForceVoteWidget;
        form->setShareChoiceVisible(true);
        form->findChild<CLineEditEx*>(QStringLiteral("lineEdit"))->setText(QStringLiteral("周五聚餐吃什么"));
        const QList<VoteImgUpLoad*> rows = form->optionRows();
        rows[0]->findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->setText(QStringLiteral("面条"));
        rows[1]->findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->setText(QStringLiteral("米饭"));
        // Shot while the upload is under way; its failure (the double has no storage) ends it.
        QSignalSpy ended(rows[0], &VoteImgUpLoad::signal_textChange);
        rows[0]->uploadFile(path);
        // Reports half the file by hand, under the id the upload has just been given, so the
        // picture shows an upload in progress whatever the real one does.
        rows[0]->slot_httpProgress(rows[0]->taskId(), QFileInfo(path).size() / 2, 0);
        form->show();
        QVERIFY(WindowShots::shoot(form, folder, QStringLiteral("ForceVoteWidget")));
        // The count is looked at first because wait() notices only signals from now on, and the
        // failure may have come while the picture was taken.
        QVERIFY(ended.size() > 0 || ended.wait(15000));
        form->close();

        VoteDetailWidget* detail = VoteDetailWidget::instance();
        detail->showDeletedVote(QStringLiteral("v1"), QStringLiteral("午饭吃什么"));
        detail->show();
        QVERIFY(WindowShots::shoot(detail, folder, QStringLiteral("VoteDetailWidget-deleted")));
        // This does nothing if no translator was installed.
        QCoreApplication::removeTranslator(&translator);
        // The working folder belongs to the whole process, so it is put back.
        QDir::setCurrent(working);
    }
};

QTEST_MAIN(TestVoteWindows)
#include "tst_votewindows.moc"
