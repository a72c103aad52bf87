/*
 * Drives the vote composer form and its option rows through their child widgets and checks what
 * reaches a vote service and an object storage on the loopback. A picture goes from a row to the
 * service's upload path, whose answer points to the storage, and the key in the storage's reply
 * becomes the row's object id. Launching gathers title, options and settings into one create
 * request. Servers, fixed clock and chat plugin last for the whole run, while init clears recorded
 * requests and the storage status before each test row. A form that launches successfully deletes
 * itself.
 */
#include "../appcore/TestPluginFolder.h"
#include "../http/ServiceDouble.h"
#include "../notify/ModalCatcher.h"
#include "FifoReaderWatch.h"
#include "HostilePictures.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "VoteFixture.h"

#include "appcore/MainEventProcess.h"
#include "appcore/PluginInterface.h"
#include "appcore/PluginManager.h"
#include "common/BaseEvent.h"
#include "common/ModuleIds.h"
#include "common/PictureFile.h"
#include "constants/MetaTypeRegister.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/PushButtonEx.h"
#include "records/MucData.h"
#include "vote/ForceVoteWidget.h"
#include "vote/VoteImgUpLoad.h"

#include <QDataStream>
#include <QDateEdit>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>

namespace {

// The same constants script the answers and count the requests, so both sides of a check speak of
// the same path.
const QString CREATE = QStringLiteral("/center/vote/createVote.do");
const QString UPLOAD = QStringLiteral("/center/im/uploadFile.do");
const QString CALLBACK = QStringLiteral("/center/im/qmossCallback.do");

// The 20 seconds matter: an end time is kept to the minute, so 09:30 on this day already lies in
// the past, while the default end a week later must come out as 09:30:00.
QDateTime fixedNow()
{
    return QDateTime(QDate(2026, 3, 1), QTime(9, 30, 20));
}

// Answers the group query (4421) in the chat plugin's place.
class GroupAnswers : public QObject
{
public:
    // Set by a test before it launches; each query is answered with the state it has at that
    // moment.
    MucData group;

    // Installed on the chat plugin's event receiver, so it sees events before the plugin does.
    // Events of another type or code return false and go on to the plugin.
    bool eventFilter(QObject*, QEvent* event) override
    {
        auto* busEvent = event->type() == BaseEvent::EventType ? dynamic_cast<BaseEvent*>(event) : nullptr;
        if (!busEvent || busEvent->code != MainEventProcess::EVT_QUERY_GROUP)
            return false;
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        // Each query gets its own heap copy, not the address of the member, which the next test
        // row overwrites.
        out << busEvent->attachHeapCopy(new MucData(group));
        busEvent->setAnswer(answer);
        // Returning true ends the delivery here, so the plugin's receiver cannot replace the
        // answer.
        return true;
    }
};

// One group as the signed-in user finds it. The rows of speakingRights_data fill it by position in
// braces, so the order of the fields must not change without them.
struct Rights
{
    bool muted = false;         // the whole group
    QString owner;
    // When set, it takes the owner's right over: with the user as owner and "heir" here, the user
    // may not launch in a muted group.
    QString manager;
    QStringList deputies;
    // Stored as the group's GroupList1. It stops a plain member even in an open group, but not a
    // deputy or the manager.
    QStringList mutedMembers;
    // Stored as the group's GroupList2. A member named here may launch although the whole group is
    // muted.
    QStringList exempt;
};

} // namespace

// Needed for addColumn and QFETCH with this type, and it has to stand at global scope, outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Rights)

// The vote composer and its picture options against the vote service and an object
// storage on the loopback, with the chat plugin answering the group query.
class TestVoteComposer : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    LoopbackServer m_storage{LoopbackServer::Http};
    // Zero selects the normal reply, 201 with the key OBJ-9; another value is sent as the status
    // itself with the body "no". Atomic so that the server's fallback may read it while a test
    // changes it.
    std::atomic<int> m_storageStatus{0};
    // Holds the folder the plugins are loaded from, so it must stay until they are unloaded.
    std::unique_ptr<TestPluginFolder> m_plugins;
    GroupAnswers m_groups;

    // Searches the whole tree below the form by type and object name. No match gives null, which
    // the callers do not check, so the names used here must follow those in the form.
    template <typename T>
    static T* child(QWidget& form, const char* name)
    {
        return form.findChild<T*>(QLatin1String(name));
    }

    static bool launchEnabled(ForceVoteWidget& form) { return child<PushButtonEx>(form, "forceVoteBtn")->isEnabled(); }

    // Stops at the shorter of the two lists: one text for two rows leaves the second row as it
    // was, which defaults uses to get a half-filled form. Rows must exist before they can be
    // filled, so add choices first.
    static void fill(ForceVoteWidget& form, const QStringList& options)
    {
        child<CLineEditEx>(form, "lineEdit")->setText(QStringLiteral("午饭吃什么"));
        const QList<VoteImgUpLoad*> rows = form.optionRows();
        for (int i = 0; i < rows.size() && i < options.size(); ++i)
            rows[i]->findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->setText(options[i]);
    }

    // Scripts both service steps of an upload. The first answer sends the row on to the loopback
    // storage, so no picture leaves the machine; the second accepts the report that follows.
    void answerUploads()
    {
        const QByteArray url = m_storage.url(QStringLiteral("/bucket/up")).toEncoded();
        m_double.answerAt(UPLOAD, 200, "{\"code\":0,\"requestId\":\"REQ-1\",\"isQmoss\":true,\"url\":\"" + url
                                           + "\",\"authorization\":\"AUTH\",\"date\":\"D1\"}");
        m_double.answerAt(CALLBACK, 200, "{\"code\":0}");
    }

    // A PNG padded to size after its end (the bytes a reader never gets to).
    QString picture(const QString& name, qint64 size)
    {
        const QString path = m_double.home().filePath(name);
        // Size 0 gives a truly empty file. Any other size is a lower bound, because the PNG itself
        // is not cut: asking for fewer bytes than it has leaves it whole.
        QByteArray data = size > 0 ? HostilePictures::png(8, 8) : QByteArray();
        if (data.size() < size)
            data.append(QByteArray(int(size - data.size()), 'p'));
        // QVERIFY expands to a plain return, which does not compile in a function returning a
        // QString, hence the lambda. A failed write is recorded, but the path is still returned.
        [&] { QVERIFY(TestFiles::writeFile(path, data)); }();
        return path;
    }

    // Launches and waits for the create request to be answered.
    LoopbackRequest launch(ForceVoteWidget& form)
    {
        // Counting first keeps a create request from earlier in the same test from being taken for
        // this one.
        const int before = m_double.requestsTo(CREATE).size();
        form.slot_forceVote();
        // The wait ends once the double lists one more create request. The form may not have
        // handled the reply by then, so callers wait for its signal or state themselves. On a
        // timeout the empty request makes their parameter checks fail.
        if (!QTest::qWaitFor([&] { return m_double.requestsTo(CREATE).size() > before; }, 10000))
            return LoopbackRequest();
        return m_double.requestsTo(CREATE).last();
    }

public:
    // The storage's fallback reads m_storageStatus, declared after the server.
    ~TestVoteComposer() override { m_storage.stop(); }

private slots:
    void initTestCase()
    {
        MetaTypeRegister::registerAll();
        // The clock must be in place before the first form is built, because the form takes its
        // default end time from it.
        ForceVoteWidget::setClock(&fixedNow);
        // The status is read at each request, so a test can let one upload succeed and the next
        // one fail without restarting the server.
        m_storage.setFallback([this](const LoopbackRequest&, LoopbackReply& reply) {
            reply.status = m_storageStatus ? m_storageStatus.load() : 201;
            reply.body = m_storageStatus ? QByteArray("no") : QByteArray("{\"Key\":\"OBJ-9\"}");
        });
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        VoteFixture::signIn(m_double.context(), QString::fromLatin1(ServiceDouble::USER_ID));
        m_plugins = std::make_unique<TestPluginFolder>();
        QVERIFY(m_plugins->add(QStringLiteral("Brelin")));
        // The manager loads from the folder set here, so the order is: fill the folder, set it,
        // then load.
        PluginManager::getInstance()->setPluginFolder(m_plugins->path());
        PluginManager::getInstance()->loadPlugin();
        PluginInterface* chat = PluginManager::getInstance()->getPlugin(QLatin1String(PLUGIN_ID_BRELIN));
        QVERIFY(chat);
        // Without this filter the group query would reach the test plugin and speakingRights could
        // not choose the group's state.
        chat->eventReceiver()->installEventFilter(&m_groups);
    }
    void cleanupTestCase()
    {
        // Plugins go first, while their folder still exists; then the manager forgets the path,
        // and the folder itself is released last.
        PluginManager::getInstance()->unloadAllPlugins();
        PluginManager::getInstance()->setPluginFolder(QString());
        m_plugins.reset();
        ForceVoteWidget::setClock(nullptr);
        m_double.stop();
    }
    // Runs before each data row as well. Resetting the storage status matters, because
    // failedSecondUploadKeepsTheFirst leaves it at 500.
    void init()
    {
        m_double.reset();
        m_storageStatus = 0;
        m_storage.clearRequests();
    }
    // A false result from finish() fails the test that just ran, not a later one.
    void cleanup() { QVERIFY(m_double.finish()); }

    // Checks a fresh form against the fixed clock and then the condition for launching, step by
    // step.
    void defaults()
    {
        ForceVoteWidget form;
        QCOMPARE(form.optionRows().size(), 2);
        QCOMPARE(form.optionCount(), 2);
        for (VoteImgUpLoad* row : form.optionRows())
            QVERIFY(row->isEmptyText());
        QVERIFY(child<QRadioButton>(form, "singleSelectRadio")->isChecked());
        QVERIFY(child<QRadioButton>(form, "votePeopleSeeRadio")->isChecked());
        QVERIFY(child<QRadioButton>(form, "anonymousRadio")->isChecked());
        QVERIFY(child<QWidget>(form, "shareModeWidget")->isHidden());
        // Seven days after the fixed date: 1 March becomes 8 March, with hour and minute taken
        // over from the clock.
        QCOMPARE(child<CLineEditEx>(form, "lineEdit_4")->text(), QStringLiteral("2026-03-08"));
        QCOMPARE(child<ComboboxEx>(form, "hourCombo")->currentText(), QStringLiteral("09"));
        QCOMPARE(child<ComboboxEx>(form, "minuteCombo")->currentText(), QStringLiteral("30"));
        QVERIFY(child<QWidget>(form, "widget_9")->isHidden());
        QVERIFY(!launchEnabled(form));

        // A title alone is not enough; both options need text.
        fill(form, {QStringLiteral("面条")});
        QVERIFY(!launchEnabled(form));
        fill(form, {QStringLiteral("面条"), QStringLiteral("米饭")});
        QVERIFY(launchEnabled(form));
    }

    // Walks the option count from its minimum of two through four to the limit of 50 and back,
    // checking that rows, delete buttons, add button and the list of maximum choices stay in step.
    void optionRules()
    {
        ForceVoteWidget form;
        auto* add = child<CPushButtonIconEx>(form, "addChoiceBtn");
        auto* maxCombo = child<ComboboxEx>(form, "selectNumCombo");
        // Asks isHidden and not isVisible, because the form is not shown here and so nothing in it
        // counts as visible.
        auto deleteButtonsShown = [&form] {
            int shown = 0;
            for (VoteImgUpLoad* row : form.optionRows()) {
                for (CIconButtonEx* button : row->findChildren<CIconButtonEx*>())
                    shown += button->isHidden() ? 0 : 1;
            }
            return shown;
        };
        // Two options are the minimum, so neither row offers to go.
        QCOMPARE(deleteButtonsShown(), 0);
        child<QRadioButton>(form, "multiSelectRadio")->click();
        QVERIFY(maxCombo->isEnabled() || !child<QWidget>(form, "maxNumberWidget")->isHidden());
        QVERIFY(!child<QRadioButton>(form, "singleSelectRadio")->isChecked());

        form.slot_addChoice();
        form.slot_addChoice();
        QCOMPARE(form.optionCount(), 4);
        // The list runs from 2 to the number of options, so it has one entry fewer than there are
        // options: four options give "2", "3" and "4".
        QCOMPARE(maxCombo->count(), 3);
        QCOMPARE(maxCombo->itemText(2), QStringLiteral("4"));
        QCOMPARE(deleteButtonsShown(), 4);
        // Picks "4", a maximum that the deletion below makes impossible.
        maxCombo->setCurrentIndex(2);

        // The third row asks to go: the empty rows after it are numbered anew.
        QSignalSpy gone(form.optionRows().at(2), &QObject::destroyed);
        // With three options left the list holds "2" and "3". The chosen "4" is gone, and the
        // choice falls back to "2".
        emit form.optionRows().at(2)->signal_delete();
        QCOMPARE(form.optionCount(), 3);
        QCOMPARE(form.optionRows().size(), 3);
        QCOMPARE(maxCombo->count(), 2);
        QCOMPARE(maxCombo->currentText(), QStringLiteral("2"));
        QCOMPARE(form.optionRows().at(2)->findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))
                     ->getLineEdit()->placeholderText(),
                 QStringLiteral("forceVoteChoice3"));
        // The row leaves the list at once but is destroyed later, from the event loop, since it is
        // itself the sender of the signal being handled. The wait only accepts a destruction that
        // comes after the emit has returned.
        QVERIFY(gone.wait(TestWait::bound(500)));
        emit form.optionRows().at(0)->signal_delete();
        QCOMPARE(form.optionCount(), 2);

        // Checking the add button before each step shows that it stays usable up to the last free
        // place.
        while (form.optionCount() < ForceVoteWidget::kMaxOptions) {
            QVERIFY(add->isEnabled());
            form.slot_addChoice();
        }
        QCOMPARE(form.optionRows().size(), 50);
        QVERIFY(!add->isEnabled());
        QCOMPARE(maxCombo->count(), 49);
        // Dropping from 50 to 49 must open the add button again.
        emit form.optionRows().last()->signal_delete();
        QVERIFY(add->isEnabled());
    }

    // An end of 09:30:00 on the fixed day is 20 seconds before the clock's 09:30:20, so the form
    // must show the error and refuse to send.
    void endInTheCurrentMinute()
    {
        ForceVoteWidget form;
        fill(form, {QStringLiteral("面条"), QStringLiteral("米饭")});
        child<QDateEdit>(form, "dateEditnext_2")->setDate(fixedNow().date());
        QCOMPARE(child<CLineEditEx>(form, "lineEdit_4")->text(), QStringLiteral("2026-03-01"));
        QVERIFY(!child<QWidget>(form, "widget_9")->isHidden());
        QCOMPARE(child<QLabel>(form, "label_14")->text(), QStringLiteral("voteEndTimeInvalid"));
        form.slot_forceVote();
        // Nothing can signal that a request was not sent, so the test watches for 300 ms and
        // passes if none appears.
        QVERIFY(!QTest::qWaitFor([this] { return !m_double.requestsTo(CREATE).isEmpty(); }, 300));
        // The next minute is valid again.
        // The combo box reports only a pick from its list.
        auto* minutes = child<ComboboxEx>(form, "minuteCombo");
        minutes->setCurrentIndex(31);
        // Setting the index alone does not count as a pick, so the signal is sent by hand. The end
        // becomes 09:31:00, 40 seconds after the fixed time.
        emit minutes->currentIndexChanged(31);
        QVERIFY(child<QWidget>(form, "widget_9")->isHidden());
    }

    // Who may launch a vote in a group. In an open group a personal mute stops plain members; in a
    // muted group only owner, manager, deputies and exempt members get through.
    void speakingRights_data()
    {
        QTest::addColumn<Rights>("rights");
        QTest::addColumn<bool>("allowed");
        const QString me = QString::fromLatin1(ServiceDouble::USER_ID);
        // The owner rows use the bare user id and the others this full form, so both ways of
        // naming the signed-in user are covered.
        const QString jid = me + QStringLiteral("@im.host");
        auto row = [](const char* name, const Rights& rights, bool allowed) { QTest::newRow(name) << rights << allowed; };
        row("open group, member", {false, "boss", "", {}, {}, {}}, true);
        row("open group, muted member", {false, "boss", "", {}, {jid}, {}}, false);
        row("open group, muted deputy", {false, "boss", "", {jid}, {jid}, {}}, true);
        row("open group, muted manager", {false, "boss", jid, {}, {jid}, {}}, true);
        row("muted group, member", {true, "boss", "", {}, {}, {}}, false);
        row("muted group, owner", {true, me, "", {}, {}, {}}, true);
        // The user is still named as owner, but a different manager is set, and that takes the
        // right away.
        row("muted group, owner handed on", {true, me, "heir", {}, {}, {}}, false);
        row("muted group, manager", {true, "boss", jid, {}, {}, {}}, true);
        row("muted group, deputy", {true, "boss", "", {"a", jid}, {}, {}}, true);
        row("muted group, exempt member", {true, "boss", "", {}, {}, {jid}}, true);
    }

    // Puts the row's group behind the query filter, launches, and expects either one pending
    // create request or a message with nothing sent.
    void speakingRights()
    {
        QFETCH(Rights, rights);
        QFETCH(bool, allowed);
        m_groups.group = MucData(QStringLiteral("room@muc"));
        m_groups.group.setIsChatDisable(rights.muted);
        m_groups.group.setOwnerJid(rights.owner);
        m_groups.group.setManagerJid(rights.manager);
        m_groups.group.setSubOwners(rights.deputies);
        m_groups.group.setGroupList1(rights.mutedMembers);
        m_groups.group.setGroupList2(rights.exempt);
        // With status 0 the double holds the request without answering, which keeps the form in
        // the middle of its launch so that the locked button can be observed.
        m_double.answerAt(CREATE, 0, "{\"code\":0,\"voteId\":\"v9\"}");
        auto* form = new ForceVoteWidget;
        // The target ties the form to the group; its speaking rights are checked at launch.
        form->setTargetId(QStringLiteral("room@muc"));
        fill(*form, {QStringLiteral("面条"), QStringLiteral("米饭")});
        // Must exist before the launch, because a refusal shows its message while slot_forceVote
        // is still running.
        ModalCatcher messages;
        form->slot_forceVote();
        if (allowed) {
            QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), 1, 10000);
            QVERIFY(messages.texts.isEmpty());
            QVERIFY(!launchEnabled(*form));
        } else {
            QCOMPARE(messages.texts, QStringList{QStringLiteral("disableChatNoVote")});
            QCOMPARE(m_double.requestsTo(CREATE).size(), 0);
            QVERIFY(launchEnabled(*form));
        }
        // In the allowed rows the form is destroyed while its request is still held, so tearing it
        // down in mid-launch is tested too.
        delete form;
    }

    // The modes stand for the places a composer is opened from: 0 leaves sharing untouched, 1
    // fixes it on, 2 and 3 let the user choose, and 3 chooses to deny.
    void createBody_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("picture");
        QTest::addColumn<bool>("multiple");
        // Kept as text because the request parameters are compared as strings.
        QTest::addColumn<QString>("sharing");
        QTest::newRow("chat, word vote") << 0 << false << false << "false";
        QTest::newRow("moments, picture vote") << 1 << true << false << "true";
        QTest::newRow("centre, permit kept") << 2 << false << true << "true";
        QTest::newRow("centre, denied") << 3 << false << false << "false";
    }

    void createBody()
    {
        QFETCH(int, mode);
        QFETCH(bool, picture);
        QFETCH(bool, multiple);
        QFETCH(QString, sharing);
        answerUploads();
        m_double.answerAt(CREATE, 200, "{\"code\":0,\"voteId\":\"v9\"}");
        auto* form = new ForceVoteWidget;
        // Turns null when the form deletes itself after the launch, which is how the test sees
        // that it went away.
        QPointer<ForceVoteWidget> alive(form);
        form->setFixedSharing(mode == 1);
        form->setShareChoiceVisible(mode >= 2);
        if (mode == 3)
            child<QRadioButton>(*form, "denyShareRadio")->click();
        fill(*form, {QStringLiteral("面条"), QStringLiteral("米饭")});
        if (multiple) {
            form->slot_addChoice();
            // Filled again because the third row did not exist at the first call; the launch needs
            // text in it too.
            fill(*form, {QStringLiteral("面条"), QStringLiteral("米饭"), QStringLiteral("饺子")});
            child<QRadioButton>(*form, "multiSelectRadio")->click();
            // With three options the list holds "2" and "3", so index 1 allows three choices and
            // voteType must be sent as 3.
            child<ComboboxEx>(*form, "selectNumCombo")->setCurrentIndex(1);
            child<QRadioButton>(*form, "everySeeRadio")->click();
            child<QRadioButton>(*form, "makePublicRadio")->click();
        }
        if (picture) {
            VoteImgUpLoad* row = form->optionRows().at(1);
            // The fetched bool hides the member function of the same name, hence this->. Until the
            // object id arrives the launch button is locked, so no vote goes out with a half-sent
            // picture.
            row->uploadFile(this->picture(QStringLiteral("rice.png"), 100));
            QVERIFY(!launchEnabled(*form));
            QTRY_COMPARE_WITH_TIMEOUT(row->objectId(), QStringLiteral("OBJ-9"), 15000);
            QVERIFY(launchEnabled(*form));
        }
        QSignalSpy launched(form, &ForceVoteWidget::signal_launchVoteFinished);
        const LoopbackRequest sent = launch(*form);
        // launch() runs the event loop as well, so the signal may have come before wait() began to
        // listen. The size check accepts that case.
        QVERIFY(launched.wait(10000) || launched.size() == 1);
        QCOMPARE(launched.first().at(1).toString(), QStringLiteral("v9"));
        QTRY_VERIFY_WITH_TIMEOUT(alive.isNull(), TestWait::bound(500));

        QCOMPARE(sent.params.value("voteTitle"), QStringLiteral("午饭吃什么"));
        QCOMPARE(sent.params.value("voteType"), multiple ? QStringLiteral("3") : QStringLiteral("1"));
        // The clock's 20 seconds are not part of the end time: milliseconds since the epoch of
        // 09:30:00 local time.
        QCOMPARE(sent.params.value("endTime"),
                 QString::number(QDateTime(QDate(2026, 3, 8), QTime(9, 30)).toMSecsSinceEpoch()));
        QCOMPARE(sent.params.value("voteResType"), multiple ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(sent.params.value("anonYmous"), multiple ? QStringLiteral("false") : QStringLiteral("true"));
        QCOMPARE(sent.params.value("sharingMode"), sharing);
        // One picture is enough to make it a picture vote: here only the second option has one,
        // and the first is sent with an empty object id.
        QCOMPARE(sent.params.value("voteSubType"), picture ? QStringLiteral("1") : QStringLiteral("0"));
        const QJsonArray options = QJsonDocument::fromJson(sent.params.value("sub").toUtf8()).array();
        QCOMPARE(options.size(), multiple ? 3 : 2);
        QCOMPARE(options.at(0).toObject().value("title").toString(), QStringLiteral("面条"));
        QCOMPARE(options.at(0).toObject().value("objectId").toString(), QString());
        QCOMPARE(options.at(1).toObject().value("objectId").toString(),
                 picture ? QStringLiteral("OBJ-9") : QString());
        // No target was set on this form, so the parameter must be absent, not merely empty.
        QVERIFY(!sent.params.contains("targetId"));
    }

    // A failed launch leaves the form open and usable again, with its reason.
    void failedLaunch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        // Status 999 has a text of its own; the other failures share the general one.
        QTest::newRow("overload") << 999 << "serviceUnavailableTryAgainLater";
        QTest::newRow("server error") << 500 << "votepostfail";
        QTest::newRow("login expired") << 480 << "votepostfail";
    }

    void failedLaunch()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        m_double.answerAt(CREATE, status, "{}");
        ForceVoteWidget form;
        fill(form, {QStringLiteral("面条"), QStringLiteral("米饭")});
        QSignalSpy launched(&form, &ForceVoteWidget::signal_launchVoteFinished);
        launch(form);
        // The button is locked while the request runs, so its return shows that the failure has
        // been handled and the label can be read.
        QTRY_VERIFY_WITH_TIMEOUT(launchEnabled(form), 10000);
        QCOMPARE(child<QLabel>(form, "label_13")->text(), text);
        QVERIFY(!child<QLabel>(form, "label_13")->isHidden());
        QCOMPARE(launched.size(), 0);
    }

    void pictureSizes_data()
    {
        // The limit itself is already too large: the last accepted size is one byte below it.
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("uploaded");
        QTest::newRow("one byte under the limit") << VoteImgUpLoad::kMaxPictureBytes - 1 << true;
        QTest::newRow("at the limit") << VoteImgUpLoad::kMaxPictureBytes << false;
        QTest::newRow("empty") << qint64(0) << false;
    }

    void pictureSizes()
    {
        QFETCH(qint64, size);
        QFETCH(bool, uploaded);
        answerUploads();
        VoteImgUpLoad row;
        row.findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->setText(QStringLiteral("米饭"));
        QSignalSpy began(&row, &VoteImgUpLoad::signal_imgBeginUpLoad);
        row.uploadFile(picture(QStringLiteral("p%1.png").arg(size), size));
        // Read directly after the call, so the signal has to be sent from within uploadFile.
        QCOMPARE(began.size(), uploaded ? 1 : 0);
        if (!uploaded) {
            // A refused picture must not block the vote: the row can still be sent with its text
            // alone.
            QVERIFY(row.isReady());
            QVERIFY(!row.findChild<QWidget*>(QStringLiteral("widget_5"))->isHidden());
            auto* progressRow = row.findChild<QWidget*>(QStringLiteral("widget_5"));
            auto* tooLarge = progressRow->findChild<QLabel*>(QStringLiteral("label"));
            auto* failed = progressRow->findChild<QLabel*>(QStringLiteral("labFail"));
            // Two labels share the problem row: one for a picture that is too large, the other for
            // different failures such as an empty file.
            QCOMPARE(!tooLarge->isHidden(), size > 0);
            QCOMPARE(!failed->isHidden(), size == 0);
            QVERIFY(!QTest::qWaitFor([this] { return !m_double.requestsTo(UPLOAD).isEmpty(); }, 300));
            return;
        }
        QVERIFY(!row.isReady());
        QTRY_COMPARE_WITH_TIMEOUT(row.objectId(), QStringLiteral("OBJ-9"), 20000);
        QVERIFY(row.isReady());
        // The service is told the real length of the file, padding included.
        QCOMPARE(m_double.requestsTo(UPLOAD).first().params.value("fileSize"), QString::number(size));
        QCOMPARE(row.progress(), 100);
    }

    void refusedPictures_data()
    {
        QTest::addColumn<QString>("name");
        // Passed as int, which the test data can hold without declaring the enum as a metatype,
        // and cast back in the test.
        QTest::addColumn<int>("refusal");
        QTest::newRow("svg named .png") << "svg-data-uris.png" << int(PictureFile::FormatRefused);
        QTest::newRow("compressed svg named .png") << "svgz-bomb.png" << int(PictureFile::FormatRefused);
        QTest::newRow("fifo") << "fifo.png" << int(PictureFile::NotAFile);
        QTest::newRow("link to a picture") << "link.png" << int(PictureFile::NotAFile);
    }

    // Only a picture of the allowed formats, read through the one descriptor opened on the chosen
    // file, is sent: anything else says why, sends nothing, and no FIFO is opened.
    void refusedPictures()
    {
        QFETCH(QString, name);
        QFETCH(int, refusal);
        answerUploads();
        QTemporaryDir dir;
        HostilePictures::make(dir.path());
        // The link leads to a picture that would be accepted on its own, so the refusal can only
        // come from the link.
        QVERIFY(QFile::link(picture(QStringLiteral("sound.png"), 100), dir.filePath(QStringLiteral("link.png"))));
        // Watching has to begin before uploadFile, or an open during the check would go unnoticed.
        FifoReaderWatch fifos({dir.filePath(QStringLiteral("fifo.png")), HostilePictures::svgFifoTarget(dir.path())});
        VoteImgUpLoad row;
        row.findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->setText(QStringLiteral("米饭"));
        QSignalSpy began(&row, &VoteImgUpLoad::signal_imgBeginUpLoad);
        row.uploadFile(dir.filePath(name));
        QCOMPARE(began.size(), 0);
        auto* problems = row.findChild<QWidget*>(QStringLiteral("widget_5"));
        auto* failed = problems->findChild<QLabel*>(QStringLiteral("labFail"));
        QVERIFY(!failed->isHidden());
        QCOMPARE(failed->text(), PictureFile::refusalText(PictureFile::Refusal(refusal)));
        QVERIFY(problems->findChild<QLabel*>(QStringLiteral("label"))->isHidden());
        QVERIFY(row.isReady());
        QVERIFY(row.isNoPicture());
        QVERIFY(!QTest::qWaitFor([this] { return !m_double.requestsTo(UPLOAD).isEmpty(); }, 300));
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }

    // Feeds progress reports by hand and checks that the bar stays between its last value and 100.
    void progressNeverGoesBack()
    {
        answerUploads();
        // Holding the upload request keeps real progress away, so only the calls below move the
        // bar.
        m_double.answerAt(UPLOAD, 0, "{}");
        VoteImgUpLoad row;
        row.uploadFile(picture(QStringLiteral("bar.png"), 200));
        const QString task = row.taskId();
        // 50 of the file's 200 bytes make 25 percent. The reported total of 999 is not used, as it
        // would give 5.
        row.slot_httpProgress(task, 50, 999);
        QCOMPARE(row.progress(), 25);
        // 20 of 200 bytes would be 10 percent, below the 25 already shown, so the bar stays.
        row.slot_httpProgress(task, 20, 999);
        QCOMPARE(row.progress(), 25);
        // A report under a foreign task id is dropped, although its 90 percent would move the bar
        // forward.
        row.slot_httpProgress(QStringLiteral("an earlier upload"), 180, 200);
        QCOMPARE(row.progress(), 25);
        // 500 of 200 bytes would be 250 percent and is held at 100.
        row.slot_httpProgress(task, 500, 200);
        QCOMPARE(row.progress(), 100);
        row.slot_httpProgress(task, 100, 200);
        QCOMPARE(row.progress(), 100);
    }

    void failedSecondUploadKeepsTheFirst()
    {
        answerUploads();
        VoteImgUpLoad row;
        row.findChild<CLineEditEx*>(QStringLiteral("firstChoicelin"))->setText(QStringLiteral("米饭"));
        row.uploadFile(picture(QStringLiteral("first.png"), 64));
        QTRY_COMPARE_WITH_TIMEOUT(row.objectId(), QStringLiteral("OBJ-9"), 20000);

        // Only the storage starts to fail; the service still hands out the upload address, so the
        // second upload breaks in its middle step.
        m_storageStatus = 500;
        QSignalSpy changed(&row, &VoteImgUpLoad::signal_textChange);
        row.uploadFile(picture(QStringLiteral("second.png"), 64));
        QVERIFY(!row.isReady());
        QVERIFY(changed.wait(20000));
        // The earlier key survives, so the row is ready again and the vote can go out with the
        // first picture.
        QCOMPARE(row.objectId(), QStringLiteral("OBJ-9"));
        QVERIFY(!row.findChild<QLabel*>(QStringLiteral("labFail"))->isHidden());
        QVERIFY(row.isReady());
    }
};

// The test class is defined in this source file, so the moc output has to be included after it.
QTEST_MAIN(TestVoteComposer)
#include "tst_votecomposer.moc"
