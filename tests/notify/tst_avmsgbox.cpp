/*
 * Drives the invitation box for calls and conferences and checks the answers it sends, the texts
 * it shows and its font sizes. Each test row gets a fresh PluginBench: contact queries are
 * answered from its table, and the Lorvick plugin records the answers, which sentAnswers() turns
 * into short strings to compare. The box is a singleton that deletes itself after answering, so
 * tests hold it in a QPointer and let the event loop run until it is gone.
 */
#include "PluginBench.h"

#include "notify/AVMsgBox.h"
#include "DpiChild.h"
#include "common/InertText.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimerEvent>
#include <QTranslator>
#include <QtTest>

using MEP = MainEventProcess;

namespace {

// Calls are answered with the first code and conferences with the second; accepting a conference
// of kind 3 sends the third. Other events the plugin receives are left out of the comparison.
const QList<int> kAnswerCodes = {MEP::EVT_AV_INVITE_REPLY, MEP::EVT_AV_INVITE_ANSWER, MEP::EVT_JOIN_LIVE};
const QString kInviter = QStringLiteral("u2002");
const QString kKey = QStringLiteral("invite-41");

// A plain enum, so the values go into the int test column as they are. They only pick the way out
// and are not the answer numbers sent.
enum Action { Accept, Refuse, Close, Expire, Withdraw };

// The answer payload as the multimedia plugin reads it.
QString answerOf(const ReceivedEvent& seen)
{
    // The key comes first in each payload. A call reply adds the answer, a conference answer adds
    // the kind and then the answer, and for the third code just the key is read. Refusing a
    // conference of kind 3 reads as "4871 invite-41 3 0".
    QByteArray payload = seen.payload;
    QDataStream in(&payload, QIODevice::ReadOnly);
    QString key;
    int first = 0;
    int second = 0;
    in >> key;
    if (seen.code == MEP::EVT_AV_INVITE_REPLY) {
        in >> first;
        return QStringLiteral("%1 %2 %3").arg(seen.code).arg(key).arg(first);
    }
    if (seen.code == MEP::EVT_AV_INVITE_ANSWER) {
        in >> first >> second;
        return QStringLiteral("%1 %2 %3 %4").arg(seen.code).arg(key).arg(first).arg(second);
    }
    return QStringLiteral("%1 %2").arg(seen.code).arg(key);
}

// Gives the answers since the plugin was loaded, oldest first. Nothing clears them within a test,
// so a later check must list the earlier answers too.
QStringList sentAnswers()
{
    QStringList texts;
    for (const ReceivedEvent& seen : PluginBench::received(PLUGIN_ID_LORVICK, kAnswerCodes))
        texts << answerOf(seen);
    return texts;
}

} // namespace

class TestAVMsgBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<PluginBench> m_bench;

    // Lets a test deliver the expiry itself instead of waiting for the real timer.
    static int timerIdOf(AVMsgBox* box) { return box->m_timerId; }

    // -1 a call of kind 0, -2 a call of kind 1; otherwise a conference of that kind.
    static void invite(int kind, const QString& key = kKey, const QString& inviter = kInviter)
    {
        // Calls sit below zero because conferences have a kind 0 as well: -2 becomes 2 - 1 = 1.
        if (kind < 0)
            AVMsgBox::getInstance()->showCallInvite(key, inviter, -kind - 1, QString(), QString());
        else
            AVMsgBox::getInstance()->showConfInvite(key, inviter, QStringLiteral("Weekly"), QString(), kind);
    }

private slots:
    void init()
    {
        m_bench = std::make_unique<PluginBench>();
        QVERIFY(m_bench->load({QStringLiteral("Oskary")}, {QStringLiteral("Lorvick")}));
        // The name holds markup characters, so a label that read it as rich text would not show it
        // as written.
        m_bench->friends.contacts.insert(kInviter, contact(kInviter, QStringLiteral("Mira <b>&")));
    }

    void cleanup()
    {
        // isShow() is asked first, since getInstance() creates a box when there is none. The box
        // must go before the bench, whose end unloads the plugins and withdraws the global data it
        // published.
        if (AVMsgBox* box = AVMsgBox::isShow() ? AVMsgBox::getInstance() : nullptr)
            delete box;
        m_bench.reset();
    }

    void answers_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("expected");
        const QList<QPair<const char*, int>> actions = {
            {"accept", Accept}, {"refuse", Refuse}, {"close", Close},
            {"expiry", Expire}, {"withdrawal", Withdraw}};
        for (const auto& action : actions) {
            // Accepting is 1 and refusing is 0; closing, expiry and withdrawal all count as 2.
            const int answer = action.second == Accept ? 1 : action.second == Refuse ? 0 : 2;
            for (int call : {-1, -2}) {
                QTest::addRow("call %d, %s", -call - 1, action.first)
                    << call << action.second << QStringLiteral("4744 %1 %2").arg(kKey).arg(answer);
            }
            for (int kind : {0, 1, 2, 3, 7}) {
                // Accepting kind 3 is the one case with another code and no numbers: "4877
                // invite-41". Kind 7 accepted stays "4871 invite-41 7 1", so an unknown kind is
                // passed on unchanged. Five actions with two calls and five conferences make 35
                // rows.
                const QString expected = kind == 3 && answer == 1
                                             ? QStringLiteral("4877 %1").arg(kKey)
                                             : QStringLiteral("4871 %1 %2 %3").arg(kKey).arg(kind).arg(answer);
                QTest::addRow("conference %d, %s", kind, action.first) << kind << action.second << expected;
            }
        }
    }

    // Every way out of an invitation sends exactly one answer and closes the box.
    void answers()
    {
        QFETCH(int, kind);
        QFETCH(int, action);
        QFETCH(QString, expected);
        invite(kind);
        QPointer<AVMsgBox> box = AVMsgBox::getInstance();
        QVERIFY(AVMsgBox::isShow());
        switch (action) {
        case Accept:
            box->findChild<QPushButton*>(QStringLiteral("Accept_btn"))->click();
            break;
        case Refuse:
            box->findChild<QPushButton*>(QStringLiteral("Refuse_btn"))->click();
            break;
        case Close:
            box->slot_close();
            break;
        case Expire: {
            // The event carries the box's own timer id, as a real timeout would. sendEvent()
            // delivers it before returning, so the answer is already recorded when it is compared.
            QTimerEvent expiry(timerIdOf(box));
            QCoreApplication::sendEvent(box, &expiry);
            break;
        }
        case Withdraw:
            // A withdrawal counts only when it comes from the inviter; one from another user must
            // send nothing and leave the invitation open.
            box->cancelInvite(QStringLiteral("someone-else"));
            QVERIFY(sentAnswers().isEmpty());
            box->cancelInvite(kInviter);
            break;
        }
        // Comparing the whole list catches a second answer as well as a wrong one.
        QCOMPARE(sentAnswers(), QStringList{expected});
        // The box is deleted later, through the event loop, so the pointer is not yet null right
        // after the answer.
        QTRY_VERIFY(box.isNull());
        QVERIFY(!AVMsgBox::isShow());
    }

    void texts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // The expected name is wrapped by InertText::isolated() just as the box must wrap it, so a
        // bare name in the label fails the comparison.
        const QString name = InertText::isolated(QStringLiteral("Mira <b>&"));
        const QString topic = AVMsgBox::tr("inviteYouTo").arg(InertText::isolated(QStringLiteral("Weekly")));
        QTest::newRow("audio call") << -1 << QStringLiteral("音频通话邀请") << name + QStringLiteral("邀请你进行音频通话");
        QTest::newRow("video call") << -2 << QStringLiteral("视频通话邀请") << name + QStringLiteral("邀请你进行视频通话");
        QTest::newRow("video conference") << 0 << AVMsgBox::tr("videoconfinvite") << name + topic;
        QTest::newRow("live stream") << 3 << AVMsgBox::tr("liveStreamMeetingInvite") << name + topic;
        // A kind without a title of its own gets the general conference title, with the same text
        // as the others.
        QTest::newRow("unknown kind 7") << 7 << AVMsgBox::tr("confInvite") << name + topic;
    }

    // Names come from other users and show as written.
    void texts()
    {
        QFETCH(int, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        invite(kind);
        AVMsgBox* box = AVMsgBox::getInstance();
        auto* label = box->findChild<QLabel*>(QStringLiteral("lbl_text"));
        QCOMPARE(box->findChild<QLabel*>(QStringLiteral("Sender_lab"))->text(), title);
        QCOMPARE(label->text(), text);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void strangerNameArrivesLater()
    {
        // u3003 is not in the contacts table, so the box opens without a name for the inviter.
        invite(3, kKey, QStringLiteral("u3003"));
        auto* label = AVMsgBox::getInstance()->findChild<QLabel*>(QStringLiteral("lbl_text"));
        // An update about another user must leave the text alone; only one holding the inviter's
        // id fills in the name.
        AVMsgBox::getInstance()->slot_updateStranger({{QStringLiteral("u9"), contact(QStringLiteral("u9"), "x")}});
        QVERIFY(!label->text().contains(QStringLiteral("Tomas")));
        AVMsgBox::getInstance()->slot_updateStranger(
            {{QStringLiteral("u3003"), contact(QStringLiteral("u3003"), QStringLiteral("Tomas"))}});
        QCOMPARE(label->text(), AVMsgBox::tr("inviteYouWatchLive").arg(InertText::isolated(QStringLiteral("Tomas"))));
    }

    // A name and a topic from outside: a direction override never reaches the program's own
    // words, and a huge one is cut to what the box shows, with "…", before any measuring.
    void outsideNameAndTopic_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("topic");
        // After U+202E text runs right to left, so "fdp.exe" would be displayed as "exe.pdf".
        const QString override = QString(QChar(0x202E)) + QStringLiteral("fdp.exe");
        // Five characters repeated 200,000 times give 1,000,000.
        const QString huge = QStringLiteral("word ").repeated(200000);
        QTest::newRow("override in the name, call") << -1 << override << QStringLiteral("Weekly");
        QTest::newRow("override in the name, conference") << 0 << override << QStringLiteral("Weekly");
        QTest::newRow("override in the topic") << 0 << QStringLiteral("Mira") << override;
        QTest::newRow("1 MB name, call") << -2 << huge << QStringLiteral("Weekly");
        QTest::newRow("1 MB name and topic, conference") << 1 << huge << huge;
    }

    void outsideNameAndTopic()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, topic);
        // The real English texts are loaded so that the words between the name and the topic can
        // be checked.
        QTranslator english;
        QVERIFY(english.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_en.qm")));
        QCoreApplication::installTranslator(&english);
        // Replaces the contact that init() put in, so the box finds the row's name under the same
        // jid.
        m_bench->friends.contacts.insert(kInviter, contact(kInviter, name));
        // The box is called directly because invite() always passes the topic "Weekly".
        if (kind < 0)
            AVMsgBox::getInstance()->showCallInvite(kKey, kInviter, -kind - 1, QString(), QString());
        else
            AVMsgBox::getInstance()->showConfInvite(kKey, kInviter, topic, QString(), kind);
        // The text is copied before the translator goes, as its removal sends a language change
        // through the application.
        const QString text = AVMsgBox::getInstance()->findChild<QLabel*>(QStringLiteral("lbl_text"))->text();
        QCoreApplication::removeTranslator(&english);
        QVERIFY(!text.contains(QChar(0x202E)));
        // Each outside part stands in its own isolate; the words between are the program's.
        const int parts = kind < 0 ? 1 : 2;
        // A call shows one outside part, the name; a conference shows two, the name and the topic.
        // Equal counts of U+2068 and U+2069 mean that cutting a long part has not lost the closing
        // mark.
        QCOMPARE(text.count(QChar(0x2068)), parts);
        QCOMPARE(text.count(QChar(0x2069)), parts);
        QVERIFY(text.startsWith(QChar(0x2068)));
        if (kind >= 0)
            QVERIFY2(text.contains(QStringLiteral(" invites you to the meeting: ") + QChar(0x2068)), qPrintable(text.left(200)));
        // Only the huge names are this long. They must end up with "…" (U+2026) and the whole text
        // below 2,000 characters, even when both parts had 1,000,000.
        if (name.size() > 1000) {
            QVERIFY(text.contains(QChar(0x2026)));
            QVERIFY2(text.size() < 2000, qPrintable(QString::number(text.size())));
        }
    }

    void hiddenBoxCloseSendsNothing()
    {
        invite(0);
        QPointer<AVMsgBox> box = AVMsgBox::getInstance();
        box->hide();
        // Closing answers only for a box that is showing. A hidden one sends nothing and stays
        // alive, while isShow() already reports false.
        box->slot_close();
        QVERIFY(sentAnswers().isEmpty());
        QVERIFY(!box.isNull());
        QVERIFY(!AVMsgBox::isShow());
    }

    // A second invitation replaces the first, which is told the box was closed.
    void replacedInvitationGetsClosed()
    {
        invite(1, QStringLiteral("first"));
        AVMsgBox* box = AVMsgBox::getInstance();
        // The same window is reused, so the first answer must go out before its key and kind are
        // overwritten: "4871 first 1 2" is the conference of kind 1 closed with 2.
        invite(-1, QStringLiteral("second"), QStringLiteral("u4004"));
        QCOMPARE(AVMsgBox::getInstance(), box);
        QCOMPARE(sentAnswers(), QStringList{QStringLiteral("4871 first 1 2")});
        // The new invitation needs a running timer of its own, or it would never expire.
        QVERIFY(timerIdOf(box) != 0);
        box->slot_refuse();
        // The refusal belongs to the second key alone, and the first invitation is not answered
        // again.
        QCOMPARE(sentAnswers(), (QStringList{QStringLiteral("4871 first 1 2"), QStringLiteral("4744 second 0")}));
    }

    // Every text of the box grows with the screen, the answer buttons' too.
    void fontsFollowTheScale()
    {
        invite(-1);
        AVMsgBox* box = AVMsgBox::getInstance();
        const int factor = DpiChild::isChild() ? 2 : 1;
        for (const char* name : {"lbl_text", "Accept_btn", "Refuse_btn"}) {
            auto* widget = box->findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(widget, name);
            // Style sheet fonts take effect when a widget is polished, which may not have happened
            // yet. QFontInfo then gives the size really used: 12 pixels normally, 24 in the child
            // process.
            widget->ensurePolished();
            QCOMPARE(QFontInfo(widget->font()).pixelSize(), 12 * factor);
        }
    }

    void fontsFollowTheScaleAt192Dpi()
    {
        // Without this a child that ran the test would start a child of its own.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        // The child runs just the named test, at 192 dpi, twice the usual 96. Its output becomes
        // the failure message, so the failing widget can be seen from the parent's log.
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("fontsFollowTheScale")}), output.constData());
    }
};

QTEST_MAIN(TestAVMsgBox)
#include "tst_avmsgbox.moc"
