/*
 * Checks the vote records: the JSON text written for the options, the values of freshly made
 * records, and their registration as Qt meta types. The option helper supplies filled options to
 * the tests. The JSON is checked twice, once as exact text and once by parsing it back, so both
 * the format and the meaning are fixed.
 */
#include <QtTest>

#include <json/json.h>

#include "constants/MetaTypeRegister.h"
#include "records/MessageBodyJson.h"
#include "records/VoteData.h"

// Lets a list of options be used as a test data column. It has to stand at global scope, outside
// the unnamed namespace.
Q_DECLARE_METATYPE(VoteOptionData)

namespace {

// Fills the fields that must stay out of the JSON as well as the two that belong in it, so the
// options are never written from mere defaults.
VoteOptionData option(const QString &title, const QString &objectId)
{
    VoteOptionData o;
    o.title = title;
    o.objectId = objectId;
    o.optionId = QStringLiteral("opt-") + title;
    o.selectNum = 12;
    o.totalPercentage = QStringLiteral("40%");
    o.optionSelect = true;
    return o;
}

} // namespace

class TestVoteData : public QObject
{
    Q_OBJECT

private slots:
    void optionsToJson_data()
    {
        QTest::addColumn<QList<VoteOptionData>>("options");
        QTest::addColumn<QString>("text");
        // With no options the text is null, not an empty array.
        QTest::newRow("none") << QList<VoteOptionData>() << "null\n";
        QTest::newRow("first without picture")
            << QList<VoteOptionData>{option("午饭", ""), option("B \"2\"", "obj2")}
            << "[\n   {\n      \"objectId\" : \"\",\n      \"title\" : \"\\u5348\\u996d\"\n   },\n"
               "   {\n      \"objectId\" : \"obj2\",\n      \"title\" : \"B \\\"2\\\"\"\n   }\n]\n";
    }

    void optionsToJson()
    {
        QFETCH(QList<VoteOptionData>, options);
        QFETCH(QString, text);
        const QString written = voteOptionsToJson(options);
        QCOMPARE(written, text);
        // What the server learns of an option is its title and picture only.
        for (const char *hidden : {"optionId", "selectNum", "totalPercentage", "optionSelect"})
            QVERIFY(!written.contains(QLatin1String(hidden)));
    }

    void optionsRoundTrip()
    {
        const QList<VoteOptionData> options{option("甲", "o1"), option("", ""), option("<b>&", "o3")};
        Json::Value root;
        QVERIFY(BodyJson::parse(voteOptionsToJson(options), root));
        QVERIFY(root.isArray());
        QCOMPARE(int(root.size()), options.size());
        for (int i = 0; i < options.size(); ++i) {
            QCOMPARE(BodyJson::toQString(root[i]["title"]), options[i].title);
            QCOMPARE(BodyJson::toQString(root[i]["objectId"]), options[i].objectId);
            // Exactly title and objectId, so an additional key fails here whatever its name.
            QCOMPARE(int(root[i].size()), 2);
        }
    }

    void defaults()
    {
        // Declared without an initialiser, so the numbers and flags are zero only if the record
        // type sets them itself.
        const VoteCreateData create;
        QCOMPARE(create.endTime, qint64(0));
        QCOMPARE(create.voteType, 0);
        QCOMPARE(create.voteResType, qint8(0));
        QCOMPARE(create.voteSubType, qint8(0));
        QVERIFY(!create.sharingMode && !create.anonYmous);
        QVERIFY(create.options.isEmpty() && create.voteTitle.isEmpty() && create.text1.isEmpty());

        const VoteInfoData info;
        QCOMPARE(info.endTime + info.createTime + info.int64Value1, qint64(0));
        QCOMPARE(info.voteType + info.partakeNum + info.voteStatus + info.voteNum, 0);
        // Adding two qint8 values gives an int, which is why a plain 0 is compared here, while the
        // single qint8 fields above need a cast.
        QCOMPARE(info.voteSubType + info.voteResType, 0);
        QVERIFY(!info.sharingMode && !info.flag1 && !info.userSubStatus && !info.anonYmous);

        const VoteOptionData o;
        QCOMPARE(o.selectNum, 0);
        QVERIFY(!o.optionSelect);
    }

    // The vote records cross threads in queued signals under these names.
    void registeredForSignals()
    {
        // Has to run before the lookups: a type's name is unknown to QMetaType until it has been
        // registered.
        MetaTypeRegister::registerAll();
        for (const char *name : {"VoteCreateData", "VoteInfoData", "QList<VoteInfoData>"})
            QVERIFY2(QMetaType::type(name) != QMetaType::UnknownType, name);

        VoteInfoData info;
        info.voteId = QStringLiteral("v1");
        // Too large for 32 bits, so a narrowed field would show up in the comparison below.
        info.endTime = Q_INT64_C(1893456000000);
        info.voteSubType = -3;
        info.options << option("a", "o");
        const QList<VoteInfoData> list{info};
        const int id = QMetaType::type("QList<VoteInfoData>");
        // Copies the list through the registered type id, without naming the type, much as a
        // queued signal copies its arguments.
        void *copy = QMetaType::create(id, &list);
        const auto &copied = *static_cast<const QList<VoteInfoData> *>(copy);
        QCOMPARE(copied.size(), 1);
        QCOMPARE(copied[0].voteId, QStringLiteral("v1"));
        QCOMPARE(copied[0].endTime, Q_INT64_C(1893456000000));
        QCOMPARE(copied[0].voteSubType, qint8(-3));
        QCOMPARE(copied[0].options[0].totalPercentage, QStringLiteral("40%"));
        // The copy belongs to this test and has to be released with the id that created it; copied
        // refers into it and must not be used afterwards.
        QMetaType::destroy(id, copy);
    }
};

QTEST_GUILESS_MAIN(TestVoteData)
#include "tst_votedata.moc"
