/*
 * Checks how a database row, given as a list of column values, fills a DBMessageSave, and which
 * values that record and the urgent-message structs hold straight after construction. Row tests
 * name just the columns they care about, and makeRow puts them in the order of
 * DBMessageSave::rowColumns(), so no test depends on a column's position. typedRow gives the
 * shared extension columns values that can be told apart, and changedTypedFields then shows which
 * fields they landed in, measured against a default record.
 */
#include <QtTest>

#include "OnDirtyMemory.h"

#include "records/DBMessageSave.h"
#include "records/UrgentMsgData.h"

using FieldMap = QMap<QString, QString>;

namespace {

// The fields that depend on the message type, keyed by name.
FieldMap typedFields(const DBMessageSave &m)
{
    // Numbers are turned into text so that they fit in the same map as the strings. A field that
    // is not listed here cannot show up in typedColumns, so a new type-dependent field needs an
    // entry.
    const FieldMap all{
        {"locationExt1", m.locationExt1}, {"locationExt2", m.locationExt2},
        {"mediaExt1", m.mediaExt1}, {"videoExt2", m.videoExt2}, {"videoAtList", m.videoAtList},
        {"fileExt3", m.fileExt3}, {"videoRotateFor4", m.videoRotateFor4},
        {"voiceExt2", m.voiceExt2}, {"cardExt3", m.cardExt3}, {"cardExt2", m.cardExt2},
        {"cardExt1", m.cardExt1}, {"receivedExt1", m.receivedExt1},
        {"receivedExt2", m.receivedExt2}, {"fileExt1", m.fileExt1}, {"fileExt2", m.fileExt2},
        {"videoRotate", m.videoRotate}, {"type20Ext1", m.type20Ext1}, {"atlist", m.atlist},
        {"ext1Number", QString::number(m.ext1Number)}, {"textExt1", m.textExt1},
        {"textExt2Number", QString::number(m.textExt2Number)}, {"textExt3", m.textExt3},
        {"type44Ext1", m.type44Ext1}, {"type44Ext2", m.type44Ext2},
        {"type51Text", m.type51Text}, {"type51Number", QString::number(m.type51Number)},
        {"ext2Number", QString::number(m.ext2Number)},
    };
    return all;
}

// Only the typed fields that differ from a default record.
FieldMap changedTypedFields(const DBMessageSave &m)
{
    // The baseline is a default record and not empty strings, because fileExt3 starts as "1" and
    // the numbers start as 0. A row that stores a value equal to the default therefore counts as
    // no change.
    const FieldMap blank = typedFields(DBMessageSave());
    FieldMap changed;
    const FieldMap current = typedFields(m);
    for (auto it = current.cbegin(); it != current.cend(); ++it) {
        if (blank.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    return changed;
}

// Lays the named values out in column order. A column that is missing from the map becomes an
// invalid QVariant, as a NULL would, and a key that is no column name is dropped without notice.
QVariantList makeRow(const QVariantMap &values)
{
    QVariantList row;
    const QStringList columns = DBMessageSave::rowColumns();
    for (const QString &column : columns)
        row.append(values.value(column));
    return row;
}

// Every extension column gets its own value, so a result tells which column fed a field: for type
// 5, "22" in cardExt2 can only come from extension2. The values are digits so that they also
// survive in the numeric fields.
QVariantMap typedRow(int type)
{
    return {
        {"id", 7}, {"message_type", type}, {"time", "2020-01-02 03:04:05"},
        {"extension1", "11"}, {"extension2", "22"}, {"extension3", "33"},
        {"videoRotate", "90"}, {"atlist", "at"},
    };
}

} // namespace

// Qt Test pairs each slot with the slot of the same name plus _data and runs it once per data row.
// The names must stay in step.
class TestDBMessageSave : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void typedColumns_data();
    void typedColumns();
    void commonColumns();
    void ztime_data();
    void ztime();
    void security_data();
    void security();
    void rereadAndShortRow();
    void urgentDefaults();
};

void TestDBMessageSave::defaults()
{
    // Nothing is assigned between construction and the checks, so each value has to come from the
    // record's own initialization.
    const OnDirtyMemory<DBMessageSave> m;
    // These two texts do not start empty. For types that do not read extension3 into it, fileExt3
    // stays at "1", which rereadAndShortRow checks again.
    QCOMPARE(m->fileExt3, QStringLiteral("1"));
    QCOMPARE(m->burnFlag, QStringLiteral("F"));
    QCOMPARE(m->message_type, 0);
    QCOMPARE(m->readed, 0);
    QCOMPARE(m->ext1Number + m->textExt2Number + m->type51Number + m->ext2Number, 0);
    QCOMPARE(m->bIsSecurity, false);
    QVERIFY(m->id.isEmpty() && m->ztime.isEmpty() && m->atlist.isEmpty() && m->spareText48.isEmpty());

    const OnDirtyMemory<NetworkSettingData> settings;
    QCOMPARE(settings->proxy.type(), QNetworkProxy::NoProxy);
    QCOMPARE(settings->spareFlag40, true);
    QCOMPARE(settings->spareFlag37 || settings->spareFlag39 || settings->spareFlag41
                 || settings->addMemberCheck, false);
}

void TestDBMessageSave::typedColumns_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<FieldMap>("fields");

    const QString at = QStringLiteral("at");
    // For type 0, extension2 is read as a number: "22" becomes 22 in textExt2Number and
    // typedFields prints it back as "22". The videoRotate column is not used, so its 90 must not
    // appear.
    QTest::newRow("0 text") << 0 << FieldMap{{"textExt1", "11"}, {"textExt2Number", "22"},
                                             {"textExt3", "33"}, {"atlist", at}};
    QTest::newRow("1 offline file") << 1 << FieldMap{{"fileExt1", "11"}, {"fileExt2", "22"},
                                                     {"fileExt3", "33"}, {"videoRotate", "90"},
                                                     {"atlist", at}};
    QTest::newRow("2 location") << 2 << FieldMap{{"locationExt1", "11"}, {"locationExt2", "22"},
                                                 {"atlist", at}};
    QTest::newRow("3 voice") << 3 << FieldMap{{"mediaExt1", "11"}, {"voiceExt2", "22"},
                                              {"fileExt3", "33"}, {"videoRotate", "90"},
                                              {"atlist", at}};
    // Type 4 keeps rotation and at-list in fields of its own, videoRotateFor4 and videoAtList. The
    // generic videoRotate and atlist must stay at their defaults.
    QTest::newRow("4 video") << 4 << FieldMap{{"mediaExt1", "11"}, {"videoExt2", "22"},
                                              {"fileExt3", "33"}, {"videoRotateFor4", "90"},
                                              {"videoAtList", at}};
    QTest::newRow("5 card") << 5 << FieldMap{{"cardExt1", "11"}, {"cardExt2", "22"},
                                             {"cardExt3", "33"}, {"atlist", at}};
    QTest::newRow("9 voice-like") << 9 << FieldMap{{"voiceExt2", "22"}, {"atlist", at}};
    QTest::newRow("13 received") << 13 << FieldMap{{"receivedExt1", "11"}, {"receivedExt2", "22"},
                                                   {"fileExt3", "33"}, {"videoRotate", "90"},
                                                   {"atlist", at}};
    QTest::newRow("20") << 20 << FieldMap{{"type20Ext1", "11"}, {"atlist", at}};
    QTest::newRow("37 voice-like") << 37 << FieldMap{{"voiceExt2", "22"}, {"atlist", at}};
    // Here extension2 goes to ext2Number, while type 0 sends the same column to textExt2Number.
    QTest::newRow("39") << 39 << FieldMap{{"textExt1", "11"}, {"textExt3", "33"},
                                          {"ext2Number", "22"}, {"atlist", at}};
    QTest::newRow("40 service card") << 40 << FieldMap{{"cardExt1", "11"}, {"cardExt2", "22"},
                                                       {"cardExt3", "33"}, {"atlist", at}};
    QTest::newRow("41 recall") << 41 << FieldMap{{"textExt1", "11"}, {"atlist", at}};
    QTest::newRow("43") << 43 << FieldMap{{"ext1Number", "11"}, {"atlist", at}};
    // Field names do not always match the type number: 45 fills the type44 fields, and 47 fills
    // type51Text from extension1 where 51 and 58 take it from extension2.
    QTest::newRow("45") << 45 << FieldMap{{"type44Ext1", "11"}, {"type44Ext2", "22"}, {"atlist", at}};
    QTest::newRow("47") << 47 << FieldMap{{"type51Text", "11"}, {"atlist", at}};
    // Type 51 takes its at-list from extension3, hence "33" and not "at". Type 58 shares the other
    // two fields but reads the atlist column as usual.
    QTest::newRow("51") << 51 << FieldMap{{"type51Text", "22"}, {"type51Number", "11"},
                                          {"atlist", "33"}};
    QTest::newRow("58") << 58 << FieldMap{{"type51Text", "22"}, {"type51Number", "11"},
                                          {"atlist", at}};
    QTest::newRow("63 file") << 63 << FieldMap{{"fileExt1", "11"}, {"fileExt2", "22"},
                                               {"fileExt3", "33"}, {"videoRotate", "90"},
                                               {"atlist", at}};
    QTest::newRow("64") << 64 << FieldMap{{"ext1Number", "11"}, {"atlist", at}};
    // Types without a mapping read no extension column.
    QTest::newRow("6 unnamed") << 6 << FieldMap{{"atlist", at}};
    QTest::newRow("62 unnamed") << 62 << FieldMap{{"atlist", at}};
    // 65 and -1 lie just outside the mapped types 0 to 64 used above, so choosing a mapping by
    // type has to cope with values past either end.
    QTest::newRow("65 above") << 65 << FieldMap{{"atlist", at}};
    QTest::newRow("-1 below") << -1 << FieldMap{{"atlist", at}};
}

void TestDBMessageSave::typedColumns()
{
    QFETCH(int, type);
    QFETCH(FieldMap, fields);

    DBMessageSave m;
    QVERIFY(m.readRow(makeRow(typedRow(type))));
    QCOMPARE(m.message_type, type);
    // Comparing the whole maps catches a field filled by mistake as well as one left out.
    QCOMPARE(changedTypedFields(m), fields);
}

void TestDBMessageSave::commonColumns()
{
    // The sequenceId is 2^53 + 1, which a double cannot hold; it would come out as
    // 9007199254740992. The unique_jid has a host and resource that must be cut off at the '@',
    // while jid keeps its host.
    const QVariantMap values{
        {"id", 42}, {"jid", "peer@host"}, {"unique_jid", "u1@host/pc"}, {"sender", "s"},
        {"time", "t"}, {"content", "c"}, {"true_content", "tc"}, {"message_flag", "mf"},
        {"title_color", "#123456"}, {"message_type", 0}, {"receivetime", "rt"}, {"readed", 1},
        {"senderJid", "sj"}, {"ztime", "zt"}, {"msgStatus", "ms"}, {"burnFlag", "T"},
        {"messageid", "mid"}, {"sequenceId", qint64(9007199254740993)}, {"picSubDir", "202001"},
        {"bIsSecurity", 1},
    };
    DBMessageSave m;
    // readRow has to leave this field alone, so it cannot simply replace the record with a fresh
    // one.
    m.spareText48 = QStringLiteral("kept");
    QVERIFY(m.readRow(makeRow(values)));
    QCOMPARE(m.id, QStringLiteral("42"));
    QCOMPARE(m.jid, QStringLiteral("peer@host"));
    QCOMPARE(m.unique_jid, QStringLiteral("u1"));
    QCOMPARE(m.sender, QStringLiteral("s"));
    QCOMPARE(m.time, QStringLiteral("t"));
    QCOMPARE(m.content, QStringLiteral("c"));
    QCOMPARE(m.true_content, QStringLiteral("tc"));
    QCOMPARE(m.message_flag, QStringLiteral("mf"));
    QCOMPARE(m.title_color, QStringLiteral("#123456"));
    QCOMPARE(m.receivetime, QStringLiteral("rt"));
    QCOMPARE(m.readed, 1);
    QCOMPARE(m.senderJid, QStringLiteral("sj"));
    QCOMPARE(m.ztime, QStringLiteral("zt"));
    QCOMPARE(m.msgStatus, QStringLiteral("ms"));
    QCOMPARE(m.burnFlag, QStringLiteral("T"));
    QCOMPARE(m.messageid, QStringLiteral("mid"));
    QCOMPARE(m.sequenceId, QStringLiteral("9007199254740993"));
    QCOMPARE(m.picSubDir, QStringLiteral("202001"));
    QCOMPARE(m.bIsSecurity, true);
    QCOMPARE(m.spareText48, QStringLiteral("kept"));

    QVariantMap plain = values;
    // Without an '@' there is nothing to cut, and the whole text is taken.
    plain.insert("unique_jid", "u2");
    QVERIFY(m.readRow(makeRow(plain)));
    QCOMPARE(m.unique_jid, QStringLiteral("u2"));
}

void TestDBMessageSave::ztime_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("ztime");
    QTest::addColumn<QString>("expected");

    // An empty ztime is built from time with zero milliseconds added. A stored ztime wins, and a
    // time that does not parse leaves ztime empty without failing the read.
    QTest::newRow("derived") << "2020-01-02 03:04:05" << "" << "2020-01-02 03:04:05.000";
    QTest::newRow("stored kept") << "2020-01-02 03:04:05" << "2020-01-02 03:04:05.678"
                                 << "2020-01-02 03:04:05.678";
    QTest::newRow("unreadable time") << "yesterday" << "" << "";
}

void TestDBMessageSave::ztime()
{
    QFETCH(QString, time);
    QFETCH(QString, ztime);
    QFETCH(QString, expected);

    DBMessageSave m;
    QVERIFY(m.readRow(makeRow({{"time", time}, {"ztime", ztime}})));
    QCOMPARE(m.ztime, expected);
}

void TestDBMessageSave::security_data()
{
    QTest::addColumn<QVariant>("column");
    QTest::addColumn<bool>("expected");

    // Only the exact value 1 means true. A plain conversion to bool would also accept 2.
    QTest::newRow("1") << QVariant(1) << true;
    QTest::newRow("2") << QVariant(2) << false;
    QTest::newRow("0") << QVariant(0) << false;
    QTest::newRow("null") << QVariant() << false;
}

void TestDBMessageSave::security()
{
    QFETCH(QVariant, column);
    QFETCH(bool, expected);

    DBMessageSave m;
    QVERIFY(m.readRow(makeRow({{"bIsSecurity", column}})));
    QCOMPARE(m.bIsSecurity, expected);
}

void TestDBMessageSave::rereadAndShortRow()
{
    DBMessageSave m;
    QVERIFY(m.readRow(makeRow(typedRow(5))));
    QCOMPARE(m.cardExt1, QStringLiteral("11"));

    // A record reused for a row of another type keeps nothing of the first.
    QVERIFY(m.readRow(makeRow(typedRow(62))));
    // Type 62 maps no extension column, so cardExt1 from the first read must be back at its
    // default and atlist is the single difference.
    QCOMPARE(changedTypedFields(m), (FieldMap{{"atlist", "at"}}));
    QCOMPARE(m.fileExt3, QStringLiteral("1"));

    // The type 1 row is one value short. message_type still being 62 afterwards shows that the row
    // is refused before its type is stored.
    QVariantList shortRow = makeRow(typedRow(1));
    shortRow.removeLast();
    QVERIFY(!m.readRow(shortRow));
    QCOMPARE(m.message_type, 62);
}

void TestDBMessageSave::urgentDefaults()
{
    const OnDirtyMemory<DingMsgData> ding;
    // Unread replies show as maxSeq above readSeq, so both sequences need a defined and equal
    // start.
    QCOMPARE(ding->readSeq, qint64(0));
    QCOMPARE(ding->maxSeq, qint64(0));
    QVERIFY(!(ding->maxSeq > ding->readSeq));   // no unread replies
    QCOMPARE(ding->type, 0);
    QCOMPARE(ding->spareNumber1 + ding->spareNumber2 + ding->audio.fileSize, qint64(0));
    QCOMPARE(ding->audio.extraNumber, 0);
    QVERIFY(!ding->isRecv && !ding->isMyAckFlag && !ding->isAtMyFlag && !ding->category
            && !ding->replied);

    const OnDirtyMemory<DuuMsgData> duu;
    QCOMPARE(duu->readSeq + duu->maxSeq, qint64(0));
    QCOMPARE(duu->level + duu->spareNumber3 + duu->type, 0);
    QVERIFY(!duu->buttonAcked && !duu->isRecv && !duu->replied);

    const OnDirtyMemory<UrgentMsgStatusData> status;
    QCOMPARE(status->total, 0);
}

// The guiless main creates a QCoreApplication, so no display is needed. Q_OBJECT is used in a
// .cpp, so the moc output has to be included after the class.
QTEST_GUILESS_MAIN(TestDBMessageSave)
#include "tst_dbmessagesave.moc"
