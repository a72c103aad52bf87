#include <QtTest>

#include "app/PayloadReader.h"
#include "constants/OutsideBounds.h"
#include "records/MergedMsgData.h"
#include "records/MessageBody.h"


// Outside text that reaches a view without the service gate, cut at its reader to the gate's
// default bounds: a plugin's payload and a peer's message body. A text of 1,000,000
// characters keeps kAnswerTextChars, a list of 200,000 elements kAnswerListElements, unless
// its reader names the field long (a message's own text keeps kServerMessageBodyChars).
class TestOutsideReaders : public QObject
{
    Q_OBJECT

    static constexpr int kHugeText = 1000000;
    static constexpr int kHugeList = 200000;

private slots:
    // The fields after a cut one still read as written: what is cut is passed over, not lost
    // track of.
    void payloadFields()
    {
        QByteArray payload;
        {
            QDataStream out(&payload, QIODevice::WriteOnly);
            QStringList list;
            list.reserve(kHugeList);
            for (int i = 0; i < kHugeList; ++i)
                list << QStringLiteral("e%1").arg(i);
            QString paired(kHugeText, QLatin1Char('p'));
            // A surrogate pair across the cut goes whole.
            paired[OutsideBounds::kAnswerTextChars - 1] = QChar(0xD83D);
            paired[OutsideBounds::kAnswerTextChars] = QChar(0xDE00);
            out << QString(kHugeText, QLatin1Char('x')) << list << qint32(7) << paired
                << QString(kHugeText, QLatin1Char('l')) << QMap<QString, QString>{{QStringLiteral("k"), QString(kHugeText, QLatin1Char('m'))}}
                << QStringLiteral("after");
        }
        PayloadReader in(payload);
        QString text;
        QStringList list;
        qint32 number = 0;
        QString paired;
        QString named;
        QMap<QString, QString> map;
        QString after;
        in >> text >> list >> number >> paired >> PayloadReader::Long{named, OutsideBounds::kServerMessageBodyChars} >> map
            >> after;
        QCOMPARE(text, QString(OutsideBounds::kAnswerTextChars, QLatin1Char('x')));
        QCOMPARE(list.size(), OutsideBounds::kAnswerListElements);
        QCOMPARE(list.last(), QStringLiteral("e%1").arg(OutsideBounds::kAnswerListElements - 1));
        QCOMPARE(number, 7);
        QCOMPARE(paired.size(), OutsideBounds::kAnswerTextChars - 1);
        QVERIFY(!paired.at(paired.size() - 1).isSurrogate());
        QCOMPARE(named.size(), OutsideBounds::kServerMessageBodyChars);
        QCOMPARE(map.value(QStringLiteral("k")).size(), OutsideBounds::kAnswerTextChars);
        QCOMPARE(after, QStringLiteral("after"));
        QCOMPARE(in.textsCut(), 4);
        QCOMPARE(in.elementsCut(), kHugeList - OutsideBounds::kAnswerListElements);
    }

    // Each kind of message body: its own text keeps the body's bound, every other text and list
    // falls to the default.
    void messageBodies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("text") << QStringLiteral("text");
        QTest::newRow("rich text") << QStringLiteral("rich text");
        QTest::newRow("picture") << QStringLiteral("picture");
        QTest::newRow("merged messages") << QStringLiteral("merged messages");
    }

    void messageBodies()
    {
        QFETCH(QString, kind);
        const QString huge = QLatin1Char('"') + QString(kHugeText, QLatin1Char('y')) + QLatin1Char('"');
        // A list of kHugeList elements: the first one given, then copies of the other.
        const auto list = [](const QString& first, const QString& other) {
            return QLatin1Char('[') + first + QStringLiteral(",%1").arg(other).repeated(kHugeList - 1) + QLatin1Char(']');
        };
        if (kind == QLatin1String("text")) {
            TextMsgData body;
            QVERIFY(body.parseJson(QStringLiteral("{\"t\":%1,\"ff\":%1}").arg(huge)));
            QCOMPARE(body.text.size(), OutsideBounds::kServerMessageBodyChars);
            QCOMPARE(body.fontFamily.size(), OutsideBounds::kAnswerTextChars);
        } else if (kind == QLatin1String("rich text")) {
            RichTextMsgData body;
            const QString picture = QStringLiteral("{\"id\":\"p\",\"fid\":\"f\"}");
            QVERIFY(body.parseJson(QStringLiteral("{\"t\":%1,\"img\":%2}").arg(huge, list(picture, picture))));
            QCOMPARE(body.text.size(), OutsideBounds::kServerMessageBodyChars);
            QCOMPARE(body.images.size(), OutsideBounds::kAnswerListElements);
        } else if (kind == QLatin1String("picture")) {
            ImageMsgData body;
            QVERIFY(body.parseJson(QStringLiteral("{\"id\":%1,\"fid\":%1}").arg(huge)));
            QCOMPARE(body.imageId.size(), OutsideBounds::kAnswerTextChars);
            QCOMPARE(body.fid.size(), OutsideBounds::kAnswerTextChars);
        } else {
            MergedMsgData body;
            const QString items = list(QStringLiteral("{\"ctr\":\"u\",\"subtp\":1,\"bd\":%1}").arg(huge),
                                       QStringLiteral("{\"ctr\":\"u\",\"subtp\":1,\"bd\":\"b\"}"));
            QVERIFY(body.parseJson(QStringLiteral("{\"tt\":%1,\"subMsgs\":%2}").arg(huge, items)));
            QCOMPARE(body.title.size(), OutsideBounds::kAnswerTextChars);
            QCOMPARE(body.items.size(), OutsideBounds::kAnswerListElements);
            QCOMPARE(body.items.first().body.size(), OutsideBounds::kServerMessageBodyChars);
        }
    }
};

QTEST_GUILESS_MAIN(TestOutsideReaders)
#include "tst_outsidereaders.moc"
