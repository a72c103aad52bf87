#include "PluginBench.h"
#include "../db/DBTestFixture.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBDingMsg.h"
#include "db/DBInstall.h"
#include "notify/BiuMsgBox.h"

#include <QLabel>
#include <QtTest>

using MEP = MainEventProcess;

namespace {

const QString kMe = QStringLiteral("u1001");

UrgentMsgFileData attachment(const QString& name)
{
    UrgentMsgFileData file;
    file.fileId = name;
    file.fileName = name;
    return file;
}

QString markText(const char* key)
{
    return QLatin1Char('[') + BiuMsgBox::tr(key) + QLatin1Char(']');
}

QString shownTip(const QLabel* label)
{
    return shownToolTip(label->toolTip());
}

QStringList chatEvents()
{
    QStringList texts;
    const QList<int> codes = {MEP::EVT_VIEW_URGENT_MSG, MEP::EVT_MARK_URGENT_MSG_READ};
    for (const ReceivedEvent& seen : PluginBench::received(PLUGIN_ID_BRELINVIEW, codes)) {
        QByteArray payload = seen.payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        if (seen.code == MEP::EVT_MARK_URGENT_MSG_READ) {
            QString key;
            bool read = false;
            in >> key >> read;
            texts << QStringLiteral("5093 %1 %2").arg(key).arg(read);
        } else {
            texts << QStringLiteral("4837");
        }
    }
    return texts;
}

} // namespace

class TestBiuMsgBox : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;
    std::unique_ptr<PluginBench> m_bench;

    static QLabel* label(BiuMsgBox& box, const char* name) { return box.findChild<QLabel*>(QLatin1String(name)); }

private slots:
    void initTestCase() { DBInstall(); }

    void init()
    {
        m_fx = std::make_unique<DBTestFixture>(kMe);
        UserInfoData me;
        me.jid = kMe;
        me.card.nickName = QStringLiteral("Ann");
        m_fx->context->setUserInfoData(me);
        m_bench = std::make_unique<PluginBench>();
        QVERIFY(m_bench->load({QStringLiteral("Oskary"), QStringLiteral("BrelinView"), QStringLiteral("Harrel")}));
        m_bench->friends.contacts.insert(QStringLiteral("u2002"), contact(QStringLiteral("u2002"), QStringLiteral("Bo & <Co>")));
        m_bench->friends.contacts.insert(QStringLiteral("u3003"), contact(QStringLiteral("u3003"), QStringLiteral("Cy")));
    }

    void cleanup()
    {
        m_bench.reset();
        m_fx.reset();
    }

    void convertMention_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known contact, then empty id")
            << QStringLiteral("hi {{@u3003|old}} and {{@|Zed}}!") << QStringLiteral("hi @Cy and @Zed!");
        QTest::newRow("own id uses own record") << QStringLiteral("{{@u1001|x}}") << QStringLiteral("@Ann");
        QTest::newRow("contact name as written") << QStringLiteral("{{@u2002|b}}") << QStringLiteral("@Bo & <Co>");
        QTest::newRow("markup name as written") << QStringLiteral("{{@|<i>&</i>}}") << QStringLiteral("@<i>&</i>");
        QTest::newRow("two adjacent, non-greedy")
            << QStringLiteral("{{@u3003|a}}{{@|b}}") << QStringLiteral("@Cy@b");
        QTest::newRow("no mention") << QStringLiteral("plain {{text}}") << QStringLiteral("plain {{text}}");
    }

    void convertMention()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(BiuMsgBox::convertMention(text), expected);
    }

    // Voice, two pictures and a file follow the text; the label shows "<" and "&" as written.
    void dingContentMarks()
    {
        DingMsgData ding;
        ding.sessionId = QStringLiteral("d1");
        ding.createrJid = QStringLiteral("u3003");
        ding.createrNickName = QStringLiteral("Cy");
        ding.type = 1;
        ding.msgContent = QStringLiteral("a<b&c");
        ding.picList = {attachment("p1"), attachment("p2")};
        ding.fileList = {attachment("f1")};
        BiuMsgBox box;
        box.showDingMsg(ding);
        const QString expected = QStringLiteral("a<b&c") + markText("voiceAudio") + markText("pic")
                                 + markText("pic") + markText("file");
        QCOMPARE(label(box, "lbl_text")->text(), expected);
        QCOMPARE(label(box, "lbl_text")->toolTip(), expected);
        QCOMPARE(label(box, "lbl_text")->textFormat(), Qt::PlainText);
        QCOMPARE(label(box, "Sender_lab")->toolTip(), QStringLiteral("Cy") + BiuMsgBox::tr("newReceiveBiu"));
        // A nickname on the record asks nobody for a card.
        QVERIFY(m_bench->friends.vcardRequests.isEmpty());
        QVERIFY(box.isVisible());
    }

    void dingButtons()
    {
        DingMsgData ding;
        ding.sessionId = QStringLiteral("d2");
        ding.createrJid = QStringLiteral("u9999");
        BiuMsgBox box;
        box.showDingMsg(ding);
        // A sender without a card still gets a box and a card request.
        QCOMPARE(m_bench->friends.vcardRequests, QStringList{QStringLiteral("u9999")});
        box.slot_tagAsRead();
        box.slot_lookup();
        QTRY_COMPARE(chatEvents(), (QStringList{QStringLiteral("5093 d2 1"), QStringLiteral("4837")}));
        QCOMPARE(m_bench->friends.viewedUrgent, QStringList{QStringLiteral("d2 0")});
        QVERIFY(!box.isVisible());
    }

    // Viewing a reply shows the urgent message it belongs to, read from the local table.
    void replyFindsItsUrgentMessage()
    {
        QVERIFY(openBasicInfoDatabase(kMe, m_fx->root(), true));
        DingMsgData stored;
        stored.sessionId = QStringLiteral("d7");
        stored.createrJid = QStringLiteral("u3003");
        stored.msgContent = QStringLiteral("stored");
        DBDingMsg::saveDingMsg(stored);

        UrgentReplyData reply;
        reply.sessionId = QStringLiteral("d7");
        reply.replierJid = QStringLiteral("u2002");
        reply.viewFlag = 3;
        reply.replyContent = QStringLiteral("ok {{@u1001|me}} <now>");
        reply.picList = {attachment("p")};
        BiuMsgBox box;
        box.showUrgentReply(reply);
        // Names and text that look like markup read as written, in the labels and their tips.
        QCOMPARE(shownTip(label(box, "Sender_lab")), QStringLiteral("Bo & <Co>在回复中提到了你"));
        QCOMPARE(shownTip(label(box, "lbl_text")), QStringLiteral("ok @Ann <now>") + markText("pic"));
        QCOMPARE(label(box, "lbl_text")->text(), QStringLiteral("ok @Ann <now>") + markText("pic"));
        box.slot_lookup();
        QTRY_COMPARE(m_bench->friends.viewedUrgent, QStringList{QStringLiteral("d7 3")});

        reply.sessionId = QStringLiteral("missing");
        BiuMsgBox other;
        other.showUrgentReply(reply);
        other.slot_lookup();
        QTRY_COMPARE(m_bench->friends.viewedUrgent.size(), 2);
        QCOMPARE(m_bench->friends.viewedUrgent.last(), QStringLiteral(" 3"));
    }

    void dingTimerStopsUnderTheMouse()
    {
        DingMsgData ding;
        ding.createrNickName = QStringLiteral("Cy");
        BiuMsgBox box;
        box.showDingMsg(ding);
        auto* timer = box.findChild<QTimer*>();
        QVERIFY(timer && timer->isActive());
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&box, &enter);
        QVERIFY(!timer->isActive());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&box, &leave);
        QCOMPARE(timer->interval(), 1000);
        QTRY_VERIFY(!box.isVisible());
    }

    void duuBox()
    {
        DuuMsgData duu;
        duu.sessionId = QStringLiteral("k9");
        duu.createrJid = QStringLiteral("u3003");
        duu.spareText2 = QStringLiteral("Shown \"Cy\"");
        duu.msgContent = QStringLiteral("go");
        duu.level = 0;
        BiuMsgBox box;
        QStringList closed;
        connect(&box, &BiuMsgBox::signal_close, this, [&closed](QString& key) { closed << key; });
        box.showDuuMsg(duu);
        QVERIFY(box.isVisible());
        QVERIFY(!label(box, "labWarn")->isVisibleTo(&box));
        QCOMPARE(label(box, "lbl_text")->toolTip(), QStringLiteral("Shown \"Cy\":go"));
        auto* timer = box.findChild<QTimer*>();
        QVERIFY(!timer->isActive());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&box, &leave);
        QVERIFY(!timer->isActive());

        box.slot_tagAsRead();
        QVERIFY(box.isVisible());
        QVERIFY(closed.isEmpty());
        box.slot_lookup();
        box.slot_close();
        QCOMPARE(closed, (QStringList{QStringLiteral("k9"), QStringLiteral("k9")}));
        QTRY_COMPARE(chatEvents(), (QStringList{QStringLiteral("5093 k9 1"), QStringLiteral("5093 k9 0")}));

        duu.level = 1;
        box.showDuuMsg(duu);
        QVERIFY(label(box, "labWarn")->isVisibleTo(&box));
    }
};

QTEST_MAIN(TestBiuMsgBox)
#include "tst_biumsgbox.moc"
