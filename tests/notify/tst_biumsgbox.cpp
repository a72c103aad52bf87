/*
 * Drives the message box through its three ways of showing something, a ding, a reply and a duu,
 * then checks its labels, tool tips, timer, signals and outgoing events. Tests run between init(),
 * which builds a database fixture and a plugin bench, and cleanup(), which ends them in reverse
 * order. What the box sends out is read back from the bench: its friends member records card
 * requests and viewed messages, and chatEvents() decodes what reached the BrelinView plugin. Rows
 * with oversized input judge the box by the work it counted in lastWork().
 */
#include "PluginBench.h"
#include "../db/DBTestFixture.h"

#include "db/BasicInfoDatabase.h"
#include "db/DBDingMsg.h"
#include "db/DBInstall.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "notify/BiuMsgBox.h"

#include <QLabel>
#include <QTranslator>
#include <QtTest>

using MEP = MainEventProcess;

namespace {

// The logged-in user of these tests. It is not among the contacts init() inserts, so a mention of
// it can only resolve through the user's own record.
const QString kMe = QStringLiteral("u1001");

// The name serves as the id too, and the other fields keep their defaults. The tests count marks
// and never tell attachments apart, so entries may be equal.
UrgentMsgFileData attachment(const QString& name)
{
    UrgentMsgFileData file;
    file.fileId = name;
    file.fileName = name;
    return file;
}

// Goes through BiuMsgBox::tr(), so the expected text follows whatever translator is installed;
// with none, "pic" gives "[pic]".
QString markText(const char* key)
{
    return QLatin1Char('[') + BiuMsgBox::tr(key) + QLatin1Char(']');
}

// FIRST STRONG ISOLATE and POP DIRECTIONAL ISOLATE around the name keep its direction from
// affecting the text beside it. Both are invisible, but an expected string without them does not
// match.
QString isolated(const QString& name)
{
    return QChar(0x2068) + name + QChar(0x2069);
}

QString shownTip(const QLabel* label)
{
    return shownToolTip(label->toolTip());
}

// Turns the received events into short texts that compare as a list, in the order received() gives
// them. A read mark for key d2 with true becomes "5093 d2 1", since arg() prints a bool as 1 or 0;
// a view event becomes "4837" and its payload is not read.
QStringList chatEvents()
{
    QStringList texts;
    const QList<int> codes = {MEP::EVT_VIEW_URGENT_MSG, MEP::EVT_MARK_URGENT_MSG_READ};
    for (const ReceivedEvent& seen : PluginBench::received(PLUGIN_ID_BRELINVIEW, codes)) {
        // This QDataStream constructor takes a pointer to a non-const array, which the const event
        // cannot give, hence the copy.
        QByteArray payload = seen.payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        // The stream carries no field names: the key must be read first and the flag second, with
        // exactly these types.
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

    // Gives null when the box has no label of that object name. Callers use the result unchecked,
    // so the names passed must match those in the box.
    static QLabel* label(BiuMsgBox& box, const char* name) { return box.findChild<QLabel*>(QLatin1String(name)); }

private slots:
    void initTestCase() { DBInstall(); }

    // Qt Test calls this before each data row as well, so contacts, card requests and viewed
    // messages start fresh for every row.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>(kMe);
        UserInfoData me;
        me.jid = kMe;
        me.card.nickName = QStringLiteral("Ann");
        m_fx->context->setUserInfoData(me);
        m_bench = std::make_unique<PluginBench>();
        QVERIFY(m_bench->load({QStringLiteral("Oskary"), QStringLiteral("BrelinView"), QStringLiteral("Harrel")}));
        // The "&" and "<" in this name show whether a label or tip treats a contact's name as
        // markup instead of text.
        m_bench->friends.contacts.insert(QStringLiteral("u2002"), contact(QStringLiteral("u2002"), QStringLiteral("Bo & <Co>")));
        m_bench->friends.contacts.insert(QStringLiteral("u3003"), contact(QStringLiteral("u3003"), QStringLiteral("Cy")));
    }

    void cleanup()
    {
        // The bench was built while the fixture's user record was in place, so it goes first.
        m_bench.reset();
        m_fx.reset();
    }

    // A mention is written {{@id|name}}. The user's own nickname or the contact's name replaces
    // it, and the name in the markup serves only when the id is empty or unknown: {{@u3003|old}}
    // gives "@Cy", {{@u9999|Zed}} gives "@Zed".
    void convertMention_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("known contact, then empty id")
            << QStringLiteral("hi {{@u3003|old}} and {{@|Zed}}!") << QStringLiteral("hi @Cy and @Zed!");
        QTest::newRow("own id uses own record") << QStringLiteral("{{@u1001|x}}") << QStringLiteral("@Ann");
        QTest::newRow("contact name as written") << QStringLiteral("{{@u2002|b}}") << QStringLiteral("@Bo & <Co>");
        QTest::newRow("markup name as written") << QStringLiteral("{{@|<i>&</i>}}") << QStringLiteral("@<i>&</i>");
        QTest::newRow("not a contact: the markup's name") << QStringLiteral("{{@u9999|Zed}}") << QStringLiteral("@Zed");
        // A greedy match would run from the first "{{@" to the last "}}" and make one mention of
        // the two.
        QTest::newRow("two adjacent, non-greedy")
            << QStringLiteral("{{@u3003|a}}{{@|b}}") << QStringLiteral("@Cy@b");
        QTest::newRow("no mention") << QStringLiteral("plain {{text}}") << QStringLiteral("plain {{text}}");
        QTest::newRow("unclosed markup stays as written")
            << QStringLiteral("{{@u3003|a} {{@|b") << QStringLiteral("{{@u3003|a} {{@|b");
        // Past the bound of lookups a mention shows the text its markup carries.
        const int bound = OutsideBounds::kUrgentMentionLookups;
        // The markup says z and the contact is Cy, so the result shows which mentions were looked
        // up: the first ones, up to the bound, give "@Cy" and the two beyond it "@z".
        QTest::newRow("past the lookup bound")
            << QStringLiteral("{{@u3003|z}}").repeated(bound + 2)
            << QStringLiteral("@Cy").repeated(bound) + QStringLiteral("@z@z");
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
        // The only voice input of this ding; the voiceAudio mark expected ahead of the pictures
        // comes from it.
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
        // With QLabel's default AutoText, the content would decide whether it is drawn as rich
        // text.
        QCOMPARE(label(box, "lbl_text")->textFormat(), Qt::PlainText);
        QCOMPARE(label(box, "Sender_lab")->toolTip(), isolated(QStringLiteral("Cy")) + BiuMsgBox::tr("newReceiveBiu"));
        // A nickname on the record asks nobody for a card.
        QVERIFY(m_bench->friends.vcardRequests.isEmpty());
        QVERIFY(box.isVisible());
    }

    void dingButtons()
    {
        DingMsgData ding;
        ding.sessionId = QStringLiteral("d2");
        // Neither a contact nor given a nickname, so the box has no name to show and must ask for
        // the card.
        ding.createrJid = QStringLiteral("u9999");
        BiuMsgBox box;
        box.showDingMsg(ding);
        // A sender without a card still gets a box and a card request.
        QCOMPARE(m_bench->friends.vcardRequests, QStringList{QStringLiteral("u9999")});
        box.slot_tagAsRead();
        box.slot_lookup();
        // Events are awaited by running the event loop; they must come in the order the slots were
        // called. The checks after this one do not wait.
        QTRY_COMPARE(chatEvents(), (QStringList{QStringLiteral("5093 d2 1"), QStringLiteral("4837")}));
        // Session id, then a flag: 0 for a ding, while a reply passes on its own viewFlag.
        QCOMPARE(m_bench->friends.viewedUrgent, QStringList{QStringLiteral("d2 0")});
        QVERIFY(!box.isVisible());
    }

    // Viewing a reply shows the urgent message it belongs to, read from the local table.
    void replyFindsItsUrgentMessage()
    {
        // Must come before saveDingMsg(), and the box reads the same table when the reply is
        // viewed.
        QVERIFY(openBasicInfoDatabase(kMe, m_fx->root(), true));
        DingMsgData stored;
        stored.sessionId = QStringLiteral("d7");
        stored.createrJid = QStringLiteral("u3003");
        stored.msgContent = QStringLiteral("stored");
        DBDingMsg::saveDingMsg(stored);

        UrgentReplyData reply;
        reply.sessionId = QStringLiteral("d7");
        reply.replierJid = QStringLiteral("u2002");
        // Differs from the 0 of a ding, so "d7 3" proves that the flag came from the reply and the
        // id from the stored message.
        reply.viewFlag = 3;
        reply.replyContent = QStringLiteral("ok {{@u1001|me}} <now>");
        reply.picList = {attachment("p")};
        BiuMsgBox box;
        box.showUrgentReply(reply);
        // Names and text that look like markup read as written, in the labels and their tips.
        QCOMPARE(shownTip(label(box, "Sender_lab")), isolated(QStringLiteral("Bo & <Co>")) + BiuMsgBox::tr("mentionedYouInReply"));
        QCOMPARE(shownTip(label(box, "lbl_text")), QStringLiteral("ok @Ann <now>") + markText("pic"));
        QCOMPARE(label(box, "lbl_text")->text(), QStringLiteral("ok @Ann <now>") + markText("pic"));
        box.slot_lookup();
        QTRY_COMPARE(m_bench->friends.viewedUrgent, QStringList{QStringLiteral("d7 3")});

        // No message is stored under this id. The view is still requested, but with an empty
        // session id, so the record is just " 3".
        reply.sessionId = QStringLiteral("missing");
        BiuMsgBox other;
        other.showUrgentReply(reply);
        other.slot_lookup();
        // Waiting for the count first keeps last() from reading the earlier "d7 3".
        QTRY_COMPARE(m_bench->friends.viewedUrgent.size(), 2);
        QCOMPARE(m_bench->friends.viewedUrgent.last(), QStringLiteral(" 3"));
    }

    void dingTimerStopsUnderTheMouse()
    {
        DingMsgData ding;
        ding.createrNickName = QStringLiteral("Cy");
        BiuMsgBox box;
        box.showDingMsg(ding);
        // Searched by type alone, so a second QTimer inside the box could make this test watch the
        // wrong one.
        auto* timer = box.findChild<QTimer*>();
        QVERIFY(timer && timer->isActive());
        QEvent enter(QEvent::Enter);
        // sendEvent() returns after the box has handled the event, so the timer's state can be
        // checked at once.
        QCoreApplication::sendEvent(&box, &enter);
        QVERIFY(!timer->isActive());
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&box, &leave);
        QCOMPARE(timer->interval(), 1000);
        // QTRY_VERIFY waits up to five seconds by default, enough for the 1000 ms that Leave has
        // just started.
        QTRY_VERIFY(!box.isVisible());
    }

    // Hostile texts and lists from a peer: the box takes at most its bound of characters,
    // looks up and marks at most its bounds, and shows one cut line.
    void hostileContent_data()
    {
        QTest::addColumn<int>("kind");  // 0 ding, 1 reply, 2 duu
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("pictures");
        QTest::addColumn<int>("files");
        const QString mention = QStringLiteral("{{@u3003|x}}");
        QTest::newRow("reply of 300,000 mentions") << 1 << mention.repeated(300000) << 0 << 0;
        QTest::newRow("ding of 1,000,000 pictures") << 0 << QString() << 1000000 << 0;
        QTest::newRow("ding of 1,000,000 files") << 0 << QString() << 0 << 1000000;
        QTest::newRow("reply of 1,000,000 pictures") << 1 << QString() << 1000000 << 0;
        QTest::newRow("duu of 2.7 MB text") << 2 << QStringLiteral("plain text ").repeated(270000) << 0 << 0;
        QTest::newRow("ding of 2.7 MB faces") << 0 << QStringLiteral("/::)").repeated(700000) << 0 << 0;
    }

    void hostileContent()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(int, pictures);
        QFETCH(int, files);
        QList<UrgentMsgFileData> pictureList;
        QList<UrgentMsgFileData> fileList;
        const UrgentMsgFileData one = attachment("p");
        // Reserving avoids regrowth, and the copied QStrings share their data, so a million
        // entries stay affordable.
        pictureList.reserve(pictures);
        for (int i = 0; i < pictures; ++i)
            pictureList.append(one);
        fileList.reserve(files);
        for (int i = 0; i < files; ++i)
            fileList.append(one);
        BiuMsgBox box;
        if (kind == 1) {
            UrgentReplyData reply;
            reply.replierNickName = QStringLiteral("Bo");
            reply.replyContent = text;
            reply.picList = pictureList;
            box.showUrgentReply(reply);
        } else if (kind == 0) {
            DingMsgData ding;
            ding.createrNickName = QStringLiteral("Bo");
            ding.msgContent = text;
            ding.picList = pictureList;
            ding.fileList = fileList;
            box.showDingMsg(ding);
        } else {
            DuuMsgData duu;
            // For a duu, the sender's name shown comes from this field.
            duu.spareText2 = QStringLiteral("Bo");
            duu.msgContent = text;
            box.showDuuMsg(duu);
        }
        // Counts are checked, not elapsed time, so a slow machine cannot fail these rows.
        const BiuMsgBox::Work& work = box.lastWork();
        QVERIFY2(work.chars <= OutsideBounds::kUrgentTextChars, qPrintable(QString::number(work.chars)));
        QVERIFY2(work.lookups <= OutsideBounds::kUrgentMentionLookups, qPrintable(QString::number(work.lookups)));
        QVERIFY2(work.marks <= OutsideBounds::kUrgentMarks, qPrintable(QString::number(work.marks)));
        const QLabel* shown = label(box, "lbl_text");
        // The limit follows from a width of 700 before scaling, not from the input. The ellipsis
        // wanted next must appear in the rows without text too, where the marks alone overrun the
        // line.
        QVERIFY(shown->text().size() <= InertText::charsFor(DpiScale::scaleValue(700)) + 8);
        QVERIFY(shown->text().endsWith(QChar(0x2026)));
        QVERIFY(shown->toolTip().size() <= InertText::kToolTipChars + 64);
        // Mentions past the lookup bound must still become their markup's name, and the cut must
        // leave no opening behind.
        QVERIFY(!shown->text().contains(QLatin1String("{{@")));
    }

    // The cut never splits a mention's markup: one that crosses the bound is left out whole,
    // and a pair of surrogates is never split.
    void cutAtSafeBoundary_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("chars");
        const int bound = OutsideBounds::kUrgentTextChars;
        // The mention is 12 characters long and starts 10 before the bound, so it would end 2 past
        // it. Only the letters before it remain, and the count adds one for a text that was cut;
        // the row within the bound has no such addition.
        QTest::newRow("mention across the bound")
            << QString(bound - 10, QLatin1Char('a')) + QStringLiteral("{{@u3003|x}}") + QString(50, QLatin1Char('b'))
            << bound - 10 + 1;
        // Each emoji is two UTF-16 units. The first would end exactly at the bound, leaving no
        // room for the character a cut adds, and ending one unit earlier would split it, so both
        // go.
        QTest::newRow("pair across the bound")
            << QString(bound - 2, QLatin1Char('a')) + QString::fromUtf8("😀😀") << bound - 2 + 1;
        QTest::newRow("within the bound") << QString(bound, QLatin1Char('a')) << bound;
    }

    void cutAtSafeBoundary()
    {
        QFETCH(QString, text);
        QFETCH(int, chars);
        UrgentReplyData reply;
        reply.replierNickName = QStringLiteral("Bo");
        reply.replyContent = text;
        BiuMsgBox box;
        box.showUrgentReply(reply);
        QCOMPARE(box.lastWork().chars, chars);
        // The crossing mention is dropped before it is converted, so even its known contact is not
        // looked up.
        QCOMPARE(box.lastWork().lookups, 0);
    }

    // Direction controls in a sender's name reorder neither the name nor the program's words
    // after it: they are removed and the name stands in an isolate.
    void senderNameReordersNothing()
    {
        // RIGHT-TO-LEFT OVERRIDE: left in place, it would make the name below read as "Bofdp.ex".
        const QChar rlo(0x202E);
        const QString name = QStringLiteral("Bo") + rlo + QStringLiteral("xe.pdf");
        const QString drawn = isolated(QStringLiteral("Boxe.pdf"));
        DingMsgData ding;
        ding.createrNickName = name;
        BiuMsgBox dingBox;
        dingBox.showDingMsg(ding);
        QCOMPARE(label(dingBox, "Sender_lab")->text(), drawn + BiuMsgBox::tr("newReceiveBiu"));
        QCOMPARE(shownTip(label(dingBox, "Sender_lab")), drawn + BiuMsgBox::tr("newReceiveBiu"));

        UrgentReplyData reply;
        reply.replierNickName = name;
        BiuMsgBox replyBox;
        replyBox.showUrgentReply(reply);
        // Untranslated, the words are long enough to be elided after the name.
        QVERIFY(label(replyBox, "Sender_lab")->text().startsWith(drawn + QStringLiteral("mentioned")));

        DuuMsgData duu;
        duu.spareText2 = name;
        duu.msgContent = QStringLiteral("go");
        BiuMsgBox duuBox;
        duuBox.showDuuMsg(duu);
        // A duu puts its sender in the content line, so the isolate has to close before the colon
        // and the message.
        QCOMPARE(label(duuBox, "lbl_text")->text(), drawn + QStringLiteral(":go"));
    }

    // The sender's name and the words after it share the title in either language: long
    // words never cut the name to nothing, and nothing runs past the label.
    void titleShowsSenderAndWords_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("reply");
        for (const char* language : {"zh_CN", "en"}) {
            QTest::addRow("%s ding", language) << QString::fromLatin1(language) << false;
            QTest::addRow("%s reply", language) << QString::fromLatin1(language) << true;
        }
    }

    void titleShowsSenderAndWords()
    {
        QFETCH(QString, language);
        QFETCH(bool, reply);
        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_%1.qm").arg(language)));
        QCoreApplication::installTranslator(&translator);
        // QVERIFY leaves the function when it fails, so the removal sits in a guard.
        // senderNameReordersNothing() depends on untranslated words.
        const auto uninstall = qScopeGuard([&translator] { QCoreApplication::removeTranslator(&translator); });
        const QString name = QStringLiteral("欧阳长名字同事 Alexander Longname");
        BiuMsgBox box;
        if (reply) {
            UrgentReplyData data;
            data.replierNickName = name;
            box.showUrgentReply(data);
        } else {
            DingMsgData data;
            data.createrNickName = name;
            box.showDingMsg(data);
        }
        const QLabel* title = label(box, "Sender_lab");
        const QString text = title->text();
        const char* key = reply ? "mentionedYouInReply" : "newReceiveBiu";
        const QString words = BiuMsgBox::tr(key);
        // tr() returns an unknown key unchanged, so this proves that the language file has the
        // words.
        QVERIFY(words != QLatin1String(key));
        QVERIFY2(text.startsWith(QChar(0x2068) + name.left(2)), qPrintable(text));
        // Looks just behind the isolate's end. Were that character missing, indexOf() would give
        // -1 and the search would start at 0, where the opening isolate makes the check fail. Four
        // characters suffice because the words may be elided.
        QVERIFY2(text.mid(text.indexOf(QChar(0x2069)) + 1).startsWith(words.left(4)), qPrintable(text));
        QVERIFY2(title->fontMetrics().horizontalAdvance(text) <= title->contentsRect().width(), qPrintable(text));
    }

    // Esc dismisses the box as its close button does.
    void escapeCloses()
    {
        DingMsgData ding;
        ding.createrNickName = QStringLiteral("Cy");
        BiuMsgBox box;
        box.showDingMsg(ding);
        QVERIFY(box.isVisible());
        QTest::keyClick(&box, Qt::Key_Escape);
        QVERIFY(!box.isVisible());
    }

    // Unlike a ding, a duu starts no timer, not even when the pointer leaves, and marking it as
    // read keeps it open.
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
        // The signal passes its key by non-const reference, so the lambda's parameter must be one
        // too.
        connect(&box, &BiuMsgBox::signal_close, this, [&closed](QString& key) { closed << key; });
        box.showDuuMsg(duu);
        QVERIFY(box.isVisible());
        // isVisibleTo() reports the label's own state relative to the box: level 0 hides the
        // warning, and level 1 shows it further down.
        QVERIFY(!label(box, "labWarn")->isVisibleTo(&box));
        QCOMPARE(label(box, "lbl_text")->toolTip(), isolated(QStringLiteral("Shown \"Cy\"")) + QStringLiteral(":go"));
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
        // Three slots ran but only the last two closed the box, hence two keys; the three together
        // send two events, the one with true first.
        QCOMPARE(closed, (QStringList{QStringLiteral("k9"), QStringLiteral("k9")}));
        QTRY_COMPARE(chatEvents(), (QStringList{QStringLiteral("5093 k9 1"), QStringLiteral("5093 k9 0")}));

        // The same box is shown again, so the warning must follow the new level and not keep its
        // earlier state.
        duu.level = 1;
        box.showDuuMsg(duu);
        QVERIFY(label(box, "labWarn")->isVisibleTo(&box));
    }
};

QTEST_MAIN(TestBiuMsgBox)
#include "tst_biumsgbox.moc"
