/*
 * Tests reading group notices and single member entries from JSON, field by field. A record is
 * flattened into a map from names to text; a row of kinds lists only the fields its JSON should
 * change, and the test lays these over the map of a fresh record, so a field written by mistake
 * fails too. The rejection tests start from filled records instead, to show that a failed read
 * changes nothing. Fixtures have to be valid JSON even in the rows the reader must refuse.
 */
#include <QtTest>

#include <json/json.h>

#include "records/GroupNoticeMsgData.h"
#include "records/MessageBodyJson.h"

namespace {

using Fields = QMap<QString, QString>;

// Flattens the list to one text: seven parts per member joined by "|", members joined by ";". The
// invited "a" of kind 101 becomes "a|A|pa||1|0|", where the fourth and the last part are the empty
// spare texts. Nothing is escaped, so fixture values must not contain either separator.
QString members(const QList<GroupMemberItem> &list)
{
    QStringList out;
    for (const GroupMemberItem &m : list)
        out << QStringList{m.id, m.n, m.p, m.spareText1, QString::number(m.s),
                           QString::number(m.spareNumber), m.spareText2}.join('|');
    return out.join(';');
}

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Every field, the embedded records included, by a readable name.
Fields fieldsOf(const GroupNoticeMsgData &r)
{
    // The tests see only what is listed here: a field added to one of the records needs its own
    // entry, or a wrong value in it goes unnoticed. The prefixes "g.", "a." and "s." keep equal
    // names apart, such as tp and g.tp.
    const GroupEventMsgData &g = r.groupEvent;
    const AgentEventMsgData &a = r.agentEvent;
    const ServiceMsgData &s = r.serviceMsg;
    return {
        {"sid", r.sid}, {"ctr", r.ctr}, {"ctrRsc", r.ctrRsc}, {"ct", QString::number(r.ct)},
        {"seq", QString::number(r.seq)}, {"mid", r.mid}, {"bar", flag(r.bar)}, {"bd", r.bd},
        {"ats", r.ats}, {"ctrNn", r.ctrNn}, {"subtp", QString::number(r.subtp)},
        {"arc", QString::number(r.arc)}, {"tp", r.tp}, {"fw", flag(r.fw)},
        {"spareFlag", flag(r.spareFlag)}, {"tid", r.tid}, {"tn", r.tn}, {"sc", r.sc},
        {"fm", QString::number(r.fm)}, {"rtp", QString::number(r.rtp)},
        {"g.tp", g.tp}, {"g.sys", flag(g.sys)}, {"g.members", members(g.members)},
        {"g.quitId", g.quitId}, {"g.quitNick", g.quitNick}, {"g.subject", g.subject},
        {"g.trId", g.trId}, {"g.trNick", g.trNick}, {"g.qr", flag(g.qr)},
        {"g.shareId", g.shareId}, {"g.shareNick", g.shareNick}, {"g.vld", flag(g.vld)},
        {"g.wm", flag(g.wm)}, {"g.in", flag(g.in)}, {"g.chd", flag(g.chd)},
        {"g.opShort", QString::number(g.opShort)}, {"g.cht", QString::number(g.cht)},
        {"g.op", QString::number(g.op)}, {"g.es", flag(g.es)}, {"g.atAll", flag(g.atAll)},
        {"a.agtId", a.agtId}, {"a.wgN", a.wgN}, {"a.userId", a.userId},
        {"a.userName", a.userName}, {"a.agentId", a.agentId}, {"a.agentName", a.agentName},
        {"a.clt", QString::number(a.clt)}, {"a.kind", QString::number(a.kind)},
        {"a.cdown", QString::number(a.cdown)}, {"a.idle", QString::number(a.idle)},
        {"s.serviceCode", s.serviceCode}, {"s.title", s.title}, {"s.srvType", QString::number(s.srvType)},
        {"s.businessCode", s.businessCode}, {"s.status", QString::number(s.status)},
        {"s.flag1", flag(s.flag1)}, {"s.flag2", flag(s.flag2)},
    };
}

// Text that is no JSON ends the whole run through qFatal. A typo in a fixture therefore can't pass
// for a record that the reader refused.
Json::Value parsed(const QString &text)
{
    Json::Value root;
    if (!BodyJson::parse(text, root))
        qFatal("fixture is not JSON: %s", qPrintable(text));
    return root;
}

} // namespace

class TestGroupNotice : public QObject
{
    Q_OBJECT

private slots:
    // Each kind changes exactly the listed fields; every other one keeps its default.
    void kinds_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<Fields>("changed");

        // Shared by the rows built with row(). The value of seq, 5000000000, does not fit in 32
        // bits, so a narrowed read would fail in each of them.
        const QString head = R"("sid":"room1","ctr":"u1","ctrRsc":"pc","ct":1700000000123,"ctrNn":"Ann","seq":5000000000,"mid":"m1","fm":2,"sc":"svc","rtp":3)";
        const Fields header = {{"sid", "room1"}, {"ctr", "u1"}, {"ctrRsc", "pc"},
                               {"ct", "1700000000123"}, {"ctrNn", "Ann"}, {"seq", "5000000000"},
                               {"mid", "m1"}, {"fm", "2"}, {"sc", "svc"}, {"rtp", "3"}};
        // Adds the kind and the row's own fields to the header fields. These are inserted last, so
        // on an equal key the row's value wins.
        const auto with = [&header](const QString &tp, const Fields &more) {
            Fields all = header;
            all.insert("tp", tp);
            for (auto it = more.cbegin(); it != more.cend(); ++it)
                all.insert(it.key(), it.value());
            return all;
        };
        // Puts the shared header in front of the row's own keys. The body must bring its "tp" and
        // no surrounding braces.
        const auto row = [&head](const char *name, const QString &body, const Fields &fields) {
            QTest::newRow(name) << "{" + head + "," + body + "}" << fields;
        };

        // The header's "sc" fills two fields here, sc and s.serviceCode. Rows of other kinds, such
        // as 2 or 101, expect only sc.
        row("1 chat", R"("tp":1,"bar":true,"subtp":4,"bd":"hi")",
            with("1", {{"bar", "true"}, {"subtp", "4"}, {"bd", "hi"}, {"s.serviceCode", "svc"}}));
        // A null "sc" counts as absent: neither sc nor the service code changes, and the read
        // still succeeds.
        QTest::newRow("1 without sc") << R"({"tp":1,"sid":"s","bd":"hi","sc":null})"
                                      << Fields{{"tp", "1"}, {"sid", "s"}, {"bd", "hi"}};
        // The value of arc is beyond 32 bits as well.
        row("2 with topic", R"("tp":2,"subtp":1,"bd":"b","ats":"u2,u3","arc":9000000000,"tid":"t1","tn":"topic")",
            with("2", {{"subtp", "1"}, {"bd", "b"}, {"ats", "u2,u3"}, {"arc", "9000000000"},
                       {"tid", "t1"}, {"tn", "topic"}}));
        // The topic name depends on the topic id: with a null "tid", the "tn" that is present is
        // dropped too.
        row("2 null topic", R"("tp":2,"bd":"b","tid":null,"tn":"topic")", with("2", {{"bd", "b"}}));
        // With "srv" 0 the "bc" and "st" values are ignored though present; the next row, with
        // "srv" 2, takes both.
        row("3 service type 0", R"("tp":3,"bd":"b","fd":true,"se":true,"tt":"T","srv":0,"bc":"bc","st":2)",
            with("3", {{"bd", "b"}, {"s.serviceCode", "svc"}, {"s.flag1", "true"},
                       {"s.flag2", "true"}, {"s.title", "T"}}));
        row("3 service type 2", R"("tp":3,"bd":"b","srv":2,"bc":"bc","st":7)",
            with("3", {{"bd", "b"}, {"s.serviceCode", "svc"}, {"s.srvType", "2"},
                       {"s.businessCode", "bc"}, {"s.status", "7"}}));
        // The member state "s" is read leniently: true gives 1, 2 stays 2, false gives 0, and the
        // text "x" leaves the default 0 without failing the read.
        row("101 invite",
            R"("tp":101,"sys":true,"in":true,"invitee":[{"id":"a","n":"A","p":"pa","s":true},{"id":"b","s":"x"},{"id":"c","s":2},{"id":"d","s":false}])",
            with("101", {{"g.tp", "101"}, {"g.sys", "true"}, {"g.in", "true"},
                         {"g.members", "a|A|pa||1|0|;b||||0|0|;c||||2|0|;d||||0|0|"}}));
        row("102 quit", R"("tp":102,"quitId":"q","quitNick":"Q")",
            with("102", {{"g.tp", "102"}, {"g.quitId", "q"}, {"g.quitNick", "Q"}}));
        // A key that belongs to another kind is ignored: "subject" counts for 104, not for 103.
        row("103", R"("tp":103,"subject":"ignored")", with("103", {{"g.tp", "103"}}));
        row("104 subject", R"("tp":104,"subject":"S")", with("104", {{"g.tp", "104"}, {"g.subject", "S"}}));
        row("105 transfer", R"("tp":105,"trId":"t","trNick":"T")",
            with("105", {{"g.tp", "105"}, {"g.trId", "t"}, {"g.trNick", "T"}}));
        row("106 share", R"("tp":106,"invitee":[{"id":"a"}],"shareId":"s","shareNick":"S")",
            with("106", {{"g.tp", "106"}, {"g.members", "a||||0|0|"}, {"g.shareId", "s"},
                         {"g.shareNick", "S"}}));
        row("107", R"("tp":107,"qr":true)", with("107", {{"g.tp", "107"}, {"g.qr", "true"}}));
        row("108", R"("tp":108,"vld":true)", with("108", {{"g.tp", "108"}, {"g.vld", "true"}}));
        row("109", R"("tp":109,"wm":true)", with("109", {{"g.tp", "109"}, {"g.wm", "true"}}));
        row("110", R"("tp":110,"chd":true)", with("110", {{"g.tp", "110"}, {"g.chd", "true"}}));
        // op keeps the full number while opShort holds its low 16 bits: 70000 - 65536 = 4464.
        row("111 op beyond 16 bits", R"("tp":111,"op":70000,"so":[{"id":"a","n":"A"}])",
            with("111", {{"g.tp", "111"}, {"g.op", "70000"}, {"g.opShort", "4464"},
                         {"g.members", "a|A|||0|0|"}}));
        row("112", R"("tp":112,"op":3,"cht":2,"chs":[{"id":"a"},{"id":"b"}])",
            with("112", {{"g.tp", "112"}, {"g.op", "3"}, {"g.cht", "2"},
                         {"g.members", "a||||0|0|;b||||0|0|"}}));
        // The same kind under the session "system_notice" stops after the header: op, cht, the
        // members and even g.tp keep their defaults.
        QTest::newRow("112 system session")
            << R"({"tp":112,"sid":"system_notice","op":3,"cht":2,"chs":[{"id":"a"}]})"
            << Fields{{"tp", "112"}, {"sid", "system_notice"}};
        row("113 share", R"("tp":113,"invitee":[{"id":"a"}],"shareId":"s","shareNick":"S")",
            with("113", {{"g.tp", "113"}, {"g.members", "a||||0|0|"}, {"g.shareId", "s"},
                         {"g.shareNick", "S"}}));
        row("114", R"("tp":114,"es":true)", with("114", {{"g.tp", "114"}, {"g.es", "true"}}));
        row("115", R"("tp":115,"atAll":true)", with("115", {{"g.tp", "115"}, {"g.atAll", "true"}}));
        // "uv" fills the user pair and "av" the agent pair. "wgN" is ignored for this kind but
        // read for 202, and a.kind keeps its default, while 202, 203 and 204 set it to 1, 2 and 3.
        row("201 agent", R"("tp":201,"agtId":"g","uv":{"id":"u","n":"U"},"av":{"id":"a","n":"A"},"wgN":"no")",
            with("201", {{"a.agtId", "g"}, {"a.userId", "u"}, {"a.userName", "U"},
                         {"a.agentId", "a"}, {"a.agentName", "A"}}));
        row("202 agent group", R"("tp":202,"agtId":"g","wgN":"W","uv":{"id":"u"})",
            with("202", {{"a.kind", "1"}, {"a.agtId", "g"}, {"a.wgN", "W"}, {"a.userId", "u"}}));
        row("203 close", R"("tp":203,"agtId":"g","clt":4)",
            with("203", {{"a.kind", "2"}, {"a.agtId", "g"}, {"a.clt", "4"}}));
        row("204 idle", R"("tp":204,"agtId":"g","cdown":30,"idle":5)",
            with("204", {{"a.kind", "3"}, {"a.agtId", "g"}, {"a.cdown", "30"}, {"a.idle", "5"}}));
        // Body and subtype are taken as for a chat, but the service code is not filled from "sc".
        row("303", R"("tp":303,"subtp":6,"bd":"b")", with("303", {{"subtp", "6"}, {"bd", "b"}}));
        // The forward flag outranks the kind: 101 is then read as a message with body, subtype and
        // service code, and "sys" and "invitee" leave the group event untouched.
        row("forwarded group event", R"("tp":101,"fw":true,"subtp":2,"bd":"b","sys":true,"invitee":[{"id":"a"}])",
            with("101", {{"fw", "true"}, {"subtp", "2"}, {"bd", "b"}, {"s.serviceCode", "svc"}}));
        // An unknown kind is no error. Header and tp are stored, while body and subtype are not.
        row("unknown kind", R"("tp":999,"bd":"b","subtp":1)", with("999", {}));
        QTest::newRow("no sid") << R"({"tp":1,"bd":"b"})" << Fields{{"tp", "1"}, {"bd", "b"}};
    }

    void kinds()
    {
        QFETCH(QString, json);
        QFETCH(Fields, changed);
        GroupNoticeMsgData record;
        QVERIFY(record.parseGroupNotifyJson(parsed(json)));

        // Starting from a fresh record means the defaults need not be spelled out in the rows.
        Fields expected = fieldsOf(GroupNoticeMsgData());
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            // Without this check a misspelled name with an empty value would pass, since value()
            // gives an empty text for a missing key.
            QVERIFY2(expected.contains(it.key()), qPrintable(it.key()));
            expected.insert(it.key(), it.value());
        }
        const Fields actual = fieldsOf(record);
        // Compared one by one rather than as whole maps, so that a failure names the field and
        // both values.
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(actual.value(it.key()) == it.value(),
                     qPrintable(it.key() + ": " + actual.value(it.key()) + " != " + it.value()));
    }

    // Complements the table row for "srv" 0, where skipping the two fields and resetting them to
    // their defaults look alike. Values set beforehand show that they are really left alone.
    void srvTypeZeroKeepsBusinessCode()
    {
        GroupNoticeMsgData record;
        record.serviceMsg.businessCode = QStringLiteral("kept");
        record.serviceMsg.status = 5;
        QVERIFY(record.parseGroupNotifyJson(parsed(R"({"tp":3,"srv":0,"bc":"new","st":1})")));
        QCOMPARE(record.serviceMsg.businessCode, QStringLiteral("kept"));
        QCOMPARE(record.serviceMsg.status, 5);
    }

    // A second read into the same record starts a new member list. A missing "invitee" empties it,
    // so "a" and "b" must not linger or add up.
    void membersAreReplaced()
    {
        GroupNoticeMsgData record;
        QVERIFY(record.parseGroupNotifyJson(parsed(R"({"tp":101,"invitee":[{"id":"a"},{"id":"b"}]})")));
        QCOMPARE(record.groupEvent.members.size(), 2);
        QVERIFY(record.parseGroupNotifyJson(parsed(R"({"tp":101})")));
        QVERIFY(record.groupEvent.members.isEmpty());
    }

    // Unreadable objects report false and leave the record as it was.
    void unreadable_data()
    {
        QTest::addColumn<QString>("json");
        QTest::newRow("array") << R"([{"tp":1}])";
        QTest::newRow("text") << R"("tp")";
        QTest::newRow("null") << "null";
        // An object needs at least one key the reader knows; "tp" alone would be enough, as a
        // kinds row without "sid" is readable.
        QTest::newRow("no expected key") << R"({"x":1})";
        QTest::newRow("empty object") << "{}";
        QTest::newRow("kind as text") << R"({"tp":"101","sid":"s"})";
        // "tp" and "sid" are fine here and a later value is not, so a reader that stored fields as
        // it went would leave half a record behind.
        QTest::newRow("text time") << R"({"tp":1,"sid":"s","ct":"late"})";
        QTest::newRow("object body") << R"({"tp":1,"sid":"s","bd":{"t":1}})";
        QTest::newRow("members not an array") << R"({"tp":101,"sid":"s","invitee":{"id":"a"}})";
        QTest::newRow("member not an object") << R"({"tp":106,"sid":"s","invitee":["a"]})";
        // The fault sits two levels down, in one member's id, and still refuses the whole notice.
        QTest::newRow("object member id") << R"({"tp":101,"sid":"s","invitee":[{"id":{"x":1}}]})";
        QTest::newRow("text agent party") << R"({"tp":201,"sid":"s","uv":"u"})";
        // Flags are strict, unlike a member's "s": a text in "qr" fails the read.
        QTest::newRow("text flag") << R"({"tp":107,"sid":"s","qr":"yes"})";
    }

    void unreadable()
    {
        QFETCH(QString, json);
        GroupNoticeMsgData record;
        // Fills header, kind and group fields first, so that both an overwritten and a cleared
        // field would differ from the snapshot.
        QVERIFY(record.parseGroupNotifyJson(parsed(R"({"tp":104,"sid":"old","subject":"S","mid":"m"})")));
        const Fields before = fieldsOf(record);
        QVERIFY(!record.parseGroupNotifyJson(parsed(json)));
        QCOMPARE(fieldsOf(record), before);
    }

    // One member entry on its own: a value of the wrong kind is a failed read that leaves
    // the entry as it was, never an exception.
    void memberEntry_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("fields");   // id|n|p|s|spareNumber after the call
        QTest::newRow("full") << R"({"id":"a","n":"N","p":"P","s":2})" << true << "a|N|P|2|0";
        QTest::newRow("state as boolean") << R"({"id":"a","s":true})" << true << "a|||1|0";
        // Only "s" falls back to its old value, 5. The id is replaced, the missing texts become
        // empty, and the spare number goes from 9 to 0 as in the other successful reads.
        QTest::newRow("state of another kind keeps it") << R"({"id":"a","s":"x"})" << true
                                                        << "a|||5|0";
        // Null is accepted like an object without keys: texts are emptied and "s" stays 5.
        QTest::newRow("null reads as empty") << "null" << true << "|||5|0";
        QTest::newRow("id is an object") << R"({"id":{"x":1},"n":"N"})" << false << "old|on|op|5|9";
        // The id is valid but must not be stored, because the name after it is not.
        QTest::newRow("name is an array") << R"({"id":"a","n":[1]})" << false << "old|on|op|5|9";
        QTest::newRow("text element") << R"("a")" << false << "old|on|op|5|9";
        QTest::newRow("array element") << R"([{"id":"a"}])" << false << "old|on|op|5|9";
    }

    void memberEntry()
    {
        QFETCH(QString, json);
        QFETCH(bool, read);
        QFETCH(QString, fields);
        // The starting values differ from the defaults and from the fixtures, so kept, cleared and
        // newly read fields can be told apart in the result.
        GroupMemberItem item;
        item.id = QStringLiteral("old");
        item.n = QStringLiteral("on");
        item.p = QStringLiteral("op");
        item.s = 5;
        item.spareNumber = 9;
        bool result = false;
        // jsoncpp reports a conversion from the wrong kind by an exception derived from
        // std::exception. The reader has to turn that into false, as its callers get no other
        // signal.
        try {
            result = item.parseJson(parsed(json));
        } catch (const std::exception &) {
            QFAIL("an exception left the reader");
        }
        QCOMPARE(result, read);
        const QString shown = QStringList{item.id, item.n, item.p, QString::number(item.s),
                                          QString::number(item.spareNumber)}
                                  .join(QLatin1Char('|'));
        QCOMPARE(shown, fields);
    }
};

QTEST_GUILESS_MAIN(TestGroupNotice)
#include "tst_groupnotice.moc"
