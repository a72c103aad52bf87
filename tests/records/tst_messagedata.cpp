/*
 * Checks the values a new MessageData starts with, the rule by which it reports service content,
 * and the fields its equality looks at. The last two are table driven: QtTest calls the slot
 * ending in _data first, then runs the slot of the same name once per row, and each run fetches
 * the columns by name. Every run builds its own records, so rows share no state and can be
 * reordered.
 */
#include <QtTest>

#include "OnDirtyMemory.h"

#include "records/MessageData.h"

class TestMessageData : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void hasServiceContent_data();
    void hasServiceContent();
    void equality_data();
    void equality();
};

void TestMessageData::defaults()
{
    // A member without an initialiser can read as 0 by chance in an ordinary local, so a zero
    // check says little unless the memory held something else beforehand.
    const OnDirtyMemory<MessageData> data;
    QCOMPARE(data->chatType, 2);
    QCOMPARE(data->spareNumber51, 1);
    // chatType 2 and messageType 0 already fit the rule, so it is the empty serviceCode that makes
    // this false.
    QVERIFY(!data->hasServiceContent());

    // The fields that an old constructor left without a value.
    QCOMPARE(data->cardBusy, false);
    QCOMPARE(data->spareNumber92, 0);
    QCOMPARE(data->spareFlag93, false);
    const int numbers[] = {data->spareNumber98, data->spareNumber103, data->spareNumber104,
                           data->spareNumber105, data->spareNumber110, data->spareNumber111,
                           data->spareNumber118, data->spareNumber119, data->spareNumber122,
                           data->spareNumber124, data->spareNumber133, data->spareNumber147,
                           data->messageType, data->contentType, data->recallType,
                           data->spareNumber66};
    // QCOMPARE prints the wrong value but not the field it came from, so a failure here has to be
    // traced back through the array.
    for (int number : numbers)
        QCOMPARE(number, 0);

    const bool flags[] = {data->spareFlag6, data->spareFlag9, data->spareFlag13, data->spareFlag15,
                          data->spareFlag26, data->spareFlag29, data->spareFlag46, data->spareFlag50,
                          data->burnAfterReading, data->spareFlag69, data->spareFlag70,
                          data->spareFlag75};
    for (bool flag : flags)
        QCOMPARE(flag, false);

    QVERIFY(data->fromJid.isEmpty() && data->msgId.isEmpty() && data->relatedId.isEmpty());
    QVERIFY(data->propertyMap.isEmpty() && data->subMessages.isEmpty() && data->spareList90.isEmpty()
            && data->spareList148.isEmpty() && data->spareList151.isEmpty());

    // Embedded records.
    QCOMPARE(data->extra.spareNumber1, qint64(0));
    QCOMPARE(data->extra.spareNumber2 + data->extra.spareNumber3, 0);
    QVERIFY(data->extra.spareTime.isNull());
    QCOMPARE(data->groupEvent.sys, false);
    // QCOMPARE expects one type on both sides, hence the cast of the zero to the type of the
    // field.
    QCOMPARE(data->groupEvent.opShort, qint16(0));
    QCOMPARE(data->groupEvent.cht + data->groupEvent.op, 0);
    QCOMPARE(data->groupEvent.spareNumber, qint64(0));
    QVERIFY(!data->groupEvent.qr && !data->groupEvent.vld && !data->groupEvent.wm
            && !data->groupEvent.spareFlag && !data->groupEvent.in && !data->groupEvent.chd
            && !data->groupEvent.es && !data->groupEvent.atAll);
    QCOMPARE(data->agentEvent.clt + data->agentEvent.kind + data->agentEvent.cdown
                 + data->agentEvent.idle, 0);
    QCOMPARE(data->agentEvent.spareFlag, false);
    QVERIFY(data->serviceMsg.serviceCode.isEmpty());
    QVERIFY(data->vote.vid.isEmpty());
    QCOMPARE(data->vote.sm, false);
}

void TestMessageData::hasServiceContent_data()
{
    QTest::addColumn<int>("chatType");
    QTest::addColumn<int>("messageType");
    QTest::addColumn<QString>("serviceCode");
    QTest::addColumn<bool>("expected");

    const QString code = QStringLiteral("svc01");
    // The three accepted rows share chatType 2 and a filled code and differ only in message type:
    // 0, 40 and 38.
    QTest::newRow("chat with service body") << 2 << 0 << code << true;
    QTest::newRow("service card") << 2 << 40 << code << true;
    QTest::newRow("type 38") << 2 << 38 << code << true;
    // Each of the next four rows breaks one condition of the first row, and the last breaks all
    // three at once.
    QTest::newRow("no service code") << 2 << 0 << QString() << false;
    QTest::newRow("group chat") << 3 << 0 << code << false;
    QTest::newRow("other chat type") << 1 << 0 << code << false;
    // 39 lies between the accepted 38 and 40, so a range check from 38 to 40 would fail here.
    QTest::newRow("type 39") << 2 << 39 << code << false;
    QTest::newRow("group chat, type 39, no code") << 3 << 39 << QString() << false;
}

void TestMessageData::hasServiceContent()
{
    QFETCH(int, chatType);
    QFETCH(int, messageType);
    QFETCH(QString, serviceCode);
    QFETCH(bool, expected);

    MessageData data;
    data.chatType = chatType;
    data.messageType = messageType;
    data.serviceMsg.serviceCode = serviceCode;
    QCOMPARE(data.hasServiceContent(), expected);
}

void TestMessageData::equality_data()
{
    QTest::addColumn<QString>("msgId1");
    QTest::addColumn<QString>("relatedId1");
    QTest::addColumn<QString>("msgId2");
    QTest::addColumn<QString>("relatedId2");
    QTest::addColumn<bool>("equal");

    QTest::newRow("both ids equal") << "m1" << "r1" << "m1" << "r1" << true;
    QTest::newRow("both empty") << "" << "" << "" << "" << true;
    QTest::newRow("relatedId differs") << "m1" << "r1" << "m1" << "r2" << false;
    QTest::newRow("msgId differs") << "m1" << "r1" << "m2" << "r1" << false;
    QTest::newRow("case differs") << "m1" << "r1" << "M1" << "r1" << false;
    // The same two texts sit in exchanged fields, so a comparison that ignored which id is which
    // would fail this row.
    QTest::newRow("ids swapped") << "a" << "b" << "b" << "a" << false;
}

void TestMessageData::equality()
{
    QFETCH(QString, msgId1);
    QFETCH(QString, relatedId1);
    QFETCH(QString, msgId2);
    QFETCH(QString, relatedId2);
    QFETCH(bool, equal);

    MessageData left;
    left.msgId = msgId1;
    left.relatedId = relatedId1;
    MessageData right;
    right.msgId = msgId2;
    right.relatedId = relatedId2;
    // Everything else plays no part.
    right.content = QStringLiteral("other");
    // These differ from the defaults that left keeps, such as chatType 3 against 2 and
    // spareNumber147 9 against 0, so the equal rows fail as soon as equality looks at one of them.
    right.chatType = 3;
    right.spareNumber147 = 9;
    right.serviceMsg.serviceCode = QStringLiteral("svc");
    right.subMessages.append(SubMsgData());

    QCOMPARE(left == right, equal);
    // Asked both ways round, and through != as well, so the operators cannot drift apart.
    QCOMPARE(right == left, equal);
    QCOMPARE(left != right, !equal);
}

QTEST_GUILESS_MAIN(TestMessageData)
#include "tst_messagedata.moc"
