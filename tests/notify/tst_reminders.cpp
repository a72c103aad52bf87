/*
 * Drives the handle-later box and the live appointment reminder as the tray and a user would: it
 * feeds them data, finds their widgets by object name, clicks, and compares labels, visibility,
 * timers and the events the plugin received. Both windows are reached through getInstance(), so
 * state could carry over from one test to the next. A new TrayBench therefore goes up before each
 * test or data row, and cleanup closes both windows before taking it down. Many expected texts
 * come from tr(), so the translator has to be installed before the data functions run.
 */
#include "common/InertText.h"
#include "ModalCatcher.h"
#include "TrayBench.h"

#include "notify/LaterMsgBox.h"
#include "notify/LiveAppointTip.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTranslator>
#include <QtTest>

using MEP = MainEventProcess;

namespace {

// Does not end in "…" itself, so an ellipsis at the end of the shown text can only come from
// cutting.
const QString kLongText = QStringLiteral("一条很长很长的稍后处理消息，长到一行放不下，只好在结尾省略掉后面的文字");

QLabel* label(QWidget* form, const char* name)
{
    return form->findChild<QLabel*>(QLatin1String(name));
}

// A failed QVERIFY leaves only the function it stands in, so after a failure here the calling test
// is marked as failed but still runs on.
void clickButton(QWidget* form, const char* name)
{
    QWidget* button = form->findChild<QWidget*>(QLatin1String(name));
    QVERIFY(button);
    QPushButton* push = qobject_cast<QPushButton*>(button);
    // The name may belong to the QPushButton itself or to a wrapper widget that holds one; in the
    // second case the inner button is the one to click.
    if (!push)
        push = button->findChild<QPushButton*>();
    QVERIFY(push);
    push->click();
}

LaterMsgData later(const QString& id, const QString& text, const QString& time)
{
    LaterMsgData entry;
    entry.laterId = id;
    entry.laterContent = text;
    entry.remindTime = time;
    return entry;
}

// "id kind" of each appointment the multimedia plugin was asked to start.
QStringList startedAppointments()
{
    QStringList started;
    for (const ReceivedEvent& seen : PluginBench::received(PLUGIN_ID_LORVICK, {MEP::EVT_LIVE_APPOINT})) {
        // Given an open mode, QDataStream wants a pointer to a modifiable array, and the event is
        // const, hence the local copy.
        QByteArray payload = seen.payload;
        // The fields have to be read in the order they were written, a QString and then an int. Id
        // "ap-7" with kind 2 comes out as "ap-7 2".
        QDataStream in(&payload, QIODevice::ReadOnly);
        QString id;
        int kind = -1;
        in >> id >> kind;
        started << QStringLiteral("%1 %2").arg(id).arg(kind);
    }
    return started;
}

} // namespace

// Qt Test calls the private slots: initTestCase once, then init and cleanup around each test, and
// around each row where a test has a _data partner.
class TestLiveAppointTip : public QObject
{
    Q_OBJECT

    std::unique_ptr<TrayBench> m_bench;
    QTranslator m_translator;

    static LaterMsgBox* laterBox() { return LaterMsgBox::getInstance(); }
    static QString countText(int n) { return LaterMsgBox::tr("youHaveUnfinishMsg").arg(n); }
    // 0 means that no timer is running. The tests expect a nonzero id after setData and 0 again
    // after a start that was refused.
    static int timerIdOf(LiveAppointTip* tip) { return tip->m_nTimerId; }
    // Set this before setData, which is the call that starts the timer.
    static void setCloseAfter(LiveAppointTip* tip, int ms) { tip->m_closeAfterMs = ms; }

    // Passes a map that holds just the named features, each as "1". The switched-off rows leave a
    // name out of the map instead of giving it another value, so they rely on a missing feature
    // counting as off.
    static void enableOnly(const QStringList& features)
    {
        QMap<QString, QString> map;
        for (const QString& name : features)
            map.insert(name, QStringLiteral("1"));
        CommonFun::setFeatureSwitchMap(map);
    }

    static void closeTip()
    {
        // The window is deleted some time after close(), not inside it. The QPointer turns null at
        // that moment, and QTRY_VERIFY keeps the event loop running until then, so the reminder
        // does not outlive its test.
        QPointer<LiveAppointTip> tip = LiveAppointTip::getInstance();
        tip->close();
        QTRY_VERIFY(tip.isNull());
    }

private slots:
    void initTestCase()
    {
        // The translation file below is given by a relative path, so the working directory has to
        // be set first.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
        QCoreApplication::installTranslator(&m_translator);
    }

    void init()
    {
        m_bench = std::make_unique<TrayBench>();
        QVERIFY(m_bench->load());
        // Only placed in the plugin folder, not loaded: liveStart checks that the click on the
        // start button is what brings it in.
        QVERIFY(m_bench->plugins.folder->add(QStringLiteral("Lorvick")));
        // Undoes the offline state that liveOfflineKeepsReminder leaves behind.
        CommonFun::setConnected(true);
    }

    void cleanup()
    {
        // Closing also has to start the message count again, because the next test expects its
        // first message to appear as text and not as a count.
        laterBox()->slot_close();
        closeTip();
        // Goes last, so that both windows close while the bench they work with still exists.
        m_bench.reset();
    }

    // ---- handle-later reminder ----

    void laterFirstThenCount()
    {
        const QString time = QStringLiteral("2026-03-04 09:30:00");
        laterBox()->showLaterMsg(QStringLiteral("l1"), QStringLiteral("review the plan"), time);
        QVERIFY(laterBox()->isVisible());
        QCOMPARE(label(laterBox(), "lbl_text")->text(), QStringLiteral("review the plan"));
        // isVisibleTo asks whether the label would show if the box did, so the answer is about the
        // label's own state and does not depend on the box being on screen.
        QVERIFY(label(laterBox(), "lblTime")->isVisibleTo(laterBox()));
        QCOMPARE(label(laterBox(), "lblTime")->text(), CommonFun::formatDateTime(time));

        // The second message must not replace the first one's text: with two waiting, the box
        // changes to the count for 2 and drops the time, which belonged to a single message.
        laterBox()->showLaterMsg(QStringLiteral("l2"), QStringLiteral("second"), time);
        QCOMPARE(label(laterBox(), "lbl_text")->text(), countText(2));
        QVERIFY(!label(laterBox(), "lblTime")->isVisibleTo(laterBox()));
    }

    void laterText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("time");
        QTest::addColumn<bool>("elided");
        QTest::newRow("markup as typed") << QStringLiteral("<b>bold</b> & \"q\"") << QStringLiteral("2026-03-04 09:30:00") << false;
        // Two spaces count as no time at all, so the time label has to stay hidden just as it does
        // for an empty string.
        QTest::newRow("blank time") << QStringLiteral("t") << QStringLiteral("  ") << false;
        QTest::newRow("too wide") << kLongText << QString() << true;
        // The piece is 11 characters long, so 100,000 repeats give 1,100,000 characters.
        QTest::newRow("a million characters") << QStringLiteral("稍后处理 later ").repeated(100000) << QString() << true;
    }

    void laterText()
    {
        QFETCH(QString, text);
        QFETCH(QString, time);
        QFETCH(bool, elided);
        laterBox()->showLaterMsg(QStringLiteral("l1"), text, time);
        QLabel* shown = label(laterBox(), "lbl_text");
        QCOMPARE(shown->textFormat(), Qt::PlainText);
        // U+2026 is the ellipsis. It must be there exactly when the row expects a cut, and in the
        // other rows the text must match to the last character.
        QCOMPARE(shown->text().endsWith(QChar(0x2026)), elided);
        if (!elided)
            QCOMPARE(shown->text(), text);
        // The label may hold no more characters than its width allows, however long the message
        // is, so even the longest row gives it only a short string to lay out.
        QVERIFY(shown->text().size() <= InertText::charsFor(shown->width()));
        // The tool tip carries the text whole up to a few hundred characters.
        QCOMPARE(shownToolTip(shown->toolTip()), InertText::cut(text, InertText::kToolTipChars));
        QCOMPARE(label(laterBox(), "lblTime")->isVisibleTo(laterBox()), !time.trimmed().isEmpty());
    }

    void laterCountOnHiddenBox()
    {
        // Starts from a hidden box to show that adding to the count brings it up without any
        // message having been shown first.
        QVERIFY(!laterBox()->isVisible());
        laterBox()->addLaterCount(3);
        QVERIFY(laterBox()->isVisible());
        QCOMPARE(label(laterBox(), "lbl_text")->text(), countText(3));
        QVERIFY(!label(laterBox(), "lblTime")->isVisibleTo(laterBox()));
    }

    void laterButtons_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("pages");
        QTest::newRow("handle now") << QStringLiteral("btnOprate") << 1;
        QTest::newRow("view later") << QStringLiteral("btnLaterDo") << 0;
    }

    // Both buttons close the box and start the count again; only one opens the chat page.
    void laterButtons()
    {
        QFETCH(QString, button);
        QFETCH(int, pages);
        // Starts at 4 so that a count the button failed to clear would be noticed: the next
        // message would then appear as a count instead of "fresh".
        laterBox()->addLaterCount(4);
        clickButton(laterBox(), button.toLatin1().constData());
        QVERIFY(!laterBox()->isVisible());
        // The bench is new for each row, so this compares with 0 or 1 and not with a running
        // total.
        QCOMPARE(m_bench->mainWindow.page5064, pages);
        laterBox()->showLaterMsg(QStringLiteral("l9"), QStringLiteral("fresh"), QString());
        QCOMPARE(label(laterBox(), "lbl_text")->text(), QStringLiteral("fresh"));
    }

    void trayHandsOver_data()
    {
        QTest::addColumn<int>("entries");
        QTest::addColumn<QString>("shown");
        QTest::newRow("none") << 0 << QString();
        QTest::newRow("one") << 1 << QStringLiteral("text 0");
        QTest::newRow("three") << 3 << countText(3);
    }

    void trayHandsOver()
    {
        QFETCH(int, entries);
        QFETCH(QString, shown);
        QList<LaterMsgData> list;
        for (int i = 0; i < entries; ++i)
            list << later(QString::number(i), QStringLiteral("text %1").arg(i), QString());
        // An empty list must leave the box hidden, one entry appears as its own text, and three
        // appear as the count for 3.
        SystemTrayManager::getInstance()->showLaterMsgList(list);
        QCOMPARE(laterBox()->isVisible(), entries > 0);
        if (entries > 0)
            QCOMPARE(label(laterBox(), "lbl_text")->text(), shown);

        // The direct message adds to what the list left behind: after three entries the box shows
        // the count for 4, after one the count for 2, and after none the text "direct".
        SystemTrayManager::getInstance()->showLaterMsg(QStringLiteral("x"), QStringLiteral("direct"), QString());
        QCOMPARE(label(laterBox(), "lbl_text")->text(), entries > 0 ? countText(entries + 1) : QStringLiteral("direct"));
    }

    void trayLiveAppointment()
    {
        // An appointment without an id is ignored, and the window stays hidden.
        SystemTrayManager::getInstance()->showLiveAppointTip(QString(), QStringLiteral("10:00"), 2, 0, 0);
        QVERIFY(!LiveAppointTip::getInstance()->isVisible());
        SystemTrayManager::getInstance()->showLiveAppointTip(QStringLiteral("a1"), QStringLiteral("10:00"), 2, 0, 0);
        QVERIFY(LiveAppointTip::getInstance()->isVisible());
        QCOMPARE(label(LiveAppointTip::getInstance(), "lblTip")->text(),
                 LiveAppointTip::tr("yourscheduledLiveToTime").arg(QStringLiteral("10:00")));
    }

    // ---- live appointment reminder ----

    void liveStart_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("subKind");
        QTest::addColumn<int>("big");
        QTest::addColumn<QStringList>("switches");
        QTest::addColumn<bool>("started");
        const QString live = QStringLiteral("DIRECT_BROADCAST");
        const QString voice = QStringLiteral("Zq-VOICE-CONFERENCE");
        const QString video = QStringLiteral("Zq-VIDEO-CONFERENCE");
        const QString importantVoice = QStringLiteral("IMPORTANT-VOICE");
        const QString importantVideo = QStringLiteral("IMPORTANT-VIDEO");
        const QString big = QStringLiteral("Zq_VIDEO_MEETING_BIG_CREATE");
        const QStringList all = {live, voice, video, importantVoice, importantVideo, big};
        // Gives the full set minus the named switches. A row built this way is refused because of
        // those switches alone, as everything else is on.
        auto without = [&all](const QStringList& off) {
            QStringList on = all;
            for (const QString& name : off)
                on.removeAll(name);
            return on;
        };
        QTest::newRow("live") << 2 << 0 << 0 << all << true;
        QTest::newRow("live, switched off") << 2 << 0 << 0 << without({live}) << false;
        // The sub-kind and big flag would matter for a meeting; here the live switch alone is
        // enough.
        QTest::newRow("live ignores the meeting switches") << 2 << 2 << 1 << QStringList{live} << true;
        QTest::newRow("voice") << 0 << 0 << 0 << QStringList{voice} << true;
        QTest::newRow("voice, switched off") << 0 << 0 << 0 << without({voice}) << false;
        QTest::newRow("important voice") << 0 << 2 << 0 << QStringList{importantVoice} << true;
        QTest::newRow("important voice, switched off") << 0 << 2 << 0 << without({importantVoice}) << false;
        QTest::newRow("voice ignores big") << 0 << 0 << 1 << QStringList{voice} << true;
        QTest::newRow("video") << 1 << 0 << 0 << QStringList{video} << true;
        QTest::newRow("video, switched off") << 1 << 0 << 0 << without({video}) << false;
        QTest::newRow("important video") << 1 << 2 << 0 << QStringList{importantVideo} << true;
        QTest::newRow("important video, switched off") << 1 << 2 << 0 << without({importantVideo}) << false;
        // A big video needs two switches, its own and the big one. The rows after it turn off
        // either the big one or both.
        QTest::newRow("big video") << 1 << 0 << 1 << QStringList{video, big} << true;
        QTest::newRow("big video, big off") << 1 << 0 << 1 << without({big}) << false;
        // With both switches off the user must still see one message, because liveStart compares
        // the caught texts with a list of one.
        QTest::newRow("big important video, both off") << 1 << 2 << 1 << without({importantVideo, big}) << false;
        QTest::newRow("big important video, big off") << 1 << 2 << 1 << without({big}) << false;
        QTest::newRow("big important video") << 1 << 2 << 1 << QStringList{importantVideo, big} << true;
        // Kind 5 starts with an empty switch map, even with the big flag set.
        QTest::newRow("other kind needs nothing") << 5 << 0 << 1 << QStringList() << true;
    }

    // The first switch that is off refuses once and leaves the reminder open without its
    // timer; otherwise the plugin gets the appointment and the reminder closes.
    void liveStart()
    {
        QFETCH(int, kind);
        QFETCH(int, subKind);
        QFETCH(int, big);
        QFETCH(QStringList, switches);
        QFETCH(bool, started);
        enableOnly(switches);
        // The plugin must start out unloaded, or the check after a refusal that it is still not
        // loaded would prove nothing.
        QVERIFY(PluginManager::getInstance()->isNotLoaded(QLatin1String(PLUGIN_ID_LORVICK)));
        QPointer<LiveAppointTip> tip = LiveAppointTip::getInstance();
        tip->setData(QStringLiteral("ap-7"), QStringLiteral("10:30"), kind, subKind, big);
        QVERIFY(timerIdOf(tip) != 0);
        // Has to exist before the click, because the refusal message comes up while the click is
        // being handled.
        ModalCatcher boxes;
        clickButton(tip, "btnBegin");
        if (started) {
            QVERIFY(boxes.texts.isEmpty());
            // Loading and delivery may need the event loop, so the comparison is retried. The
            // exact list also rules out a second event for the same click.
            QTRY_COMPARE(startedAppointments(), QStringList{QStringLiteral("ap-7 %1").arg(kind)});
            QTRY_VERIFY(tip.isNull());
        } else {
            QCOMPARE(boxes.texts, QStringList{LiveAppointTip::tr("functionclose")});
            QVERIFY(tip->isVisible());
            QCOMPARE(timerIdOf(tip), 0);
            QVERIFY(PluginManager::getInstance()->isNotLoaded(QLatin1String(PLUGIN_ID_LORVICK)));
        }
    }

    void liveOfflineKeepsReminder()
    {
        CommonFun::setConnected(false);
        QPointer<LiveAppointTip> tip = LiveAppointTip::getInstance();
        tip->setData(QStringLiteral("ap-8"), QStringLiteral("10:30"), 2, 0, 0);
        ModalCatcher boxes;
        clickButton(tip, "btnBegin");
        QCOMPARE(boxes.texts, QStringList{LiveAppointTip::tr("isOfflinePleaseLogin")});
        QVERIFY(tip->isVisible());
        QCOMPARE(timerIdOf(tip), 0);
        // Gives an event that was posted by mistake the chance to arrive; without this the empty
        // list below could simply be too early.
        QCoreApplication::processEvents();
        QVERIFY(startedAppointments().isEmpty());
    }

    void liveLoadedPluginIsNotLoadedAgain()
    {
        QVERIFY(PluginManager::getInstance()->loadPluginDllInst(QStringLiteral("Lorvick.dll")));
        // The address serves as the plugin's identity. If the click loaded it again, the probe
        // found afterwards would be expected to differ.
        TestPluginProbe* before = PluginBench::probe(PLUGIN_ID_LORVICK);
        LiveAppointTip::getInstance()->setData(QStringLiteral("ap-9"), QStringLiteral("10:30"), 2, 0, 0);
        clickButton(LiveAppointTip::getInstance(), "btnBegin");
        QTRY_COMPARE(startedAppointments(), QStringList{QStringLiteral("ap-9 2")});
        QCOMPARE(PluginBench::probe(PLUGIN_ID_LORVICK), before);
    }

    void liveTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("live") << 2 << LiveAppointTip::tr("startLive") << LiveAppointTip::tr("yourscheduledLiveToTime");
        QTest::newRow("voice") << 0 << LiveAppointTip::tr("startmeeting") << LiveAppointTip::tr("meetingappointedsubjectouttime");
        QTest::newRow("video") << 1 << LiveAppointTip::tr("startmeeting") << LiveAppointTip::tr("meetingappointedsubjectouttime");
    }

    void liveTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, button);
        QFETCH(QString, sentence);
        LiveAppointTip* tip = LiveAppointTip::getInstance();
        // The time is given with tags in it. The label must show them as typed, which is why its
        // text format is checked as well.
        tip->setData(QStringLiteral("ap"), QStringLiteral("<b>10:30</b>"), kind, 0, 0);
        QCOMPARE(tip->findChild<QPushButton*>(QStringLiteral("btnBegin"))->text(), button);
        QCOMPARE(label(tip, "lblTip")->text(), sentence.arg(QStringLiteral("<b>10:30</b>")));
        QCOMPARE(label(tip, "lblTip")->textFormat(), Qt::PlainText);
    }

    // A second reminder in the shown window counts its own time; its close deletes the
    // window and the next reminder gets a new one.
    void liveClosesItself()
    {
        QPointer<LiveAppointTip> tip = LiveAppointTip::getInstance();
        // The first reminder gets 60 seconds and the second 50 ms. QTRY_VERIFY gives up after five
        // seconds by default, so the test passes only if the second setData replaced the first
        // timer.
        setCloseAfter(tip, 60000);
        tip->setData(QStringLiteral("a"), QStringLiteral("10:30"), 2, 0, 0);
        setCloseAfter(tip, 50);
        tip->setData(QStringLiteral("b"), QStringLiteral("10:45"), 2, 0, 0);
        QTRY_VERIFY(tip.isNull());
        // The old window is gone, so this one is new: hidden, and with no timer until setData is
        // called.
        LiveAppointTip* next = LiveAppointTip::getInstance();
        QVERIFY(next);
        QVERIFY(!next->isVisible());
        QCOMPARE(timerIdOf(next), 0);
    }
};

// Supplies main() with an application object. The .moc include below is needed because the
// Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLiveAppointTip)
#include "tst_reminders.moc"
