/*
 * Runs the program's SQL texts against an in-memory database and checks the string of pinyin
 * initials. init opens an empty database before each test and cleanup drops it, so no test sees
 * another's rows and each creates the tables it needs. exec and select prepare a text, bind the
 * values by placeholder name and run it, so a text that does not fit its tables shows as false or
 * as too few rows.
 */
#include "constants/PinyinInitials.h"
#include "constants/SqlStatements.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

// The statement texts run on a real SQLite database, in the order the stores use them.
class TestStatements : public QObject
{
    Q_OBJECT

    QSqlDatabase m_db;

    // The warnings carry the database's error and the SQL, because a failed QVERIFY shows only the
    // expression it was given.
    bool exec(const QString& sql, const QVariantMap& values = QVariantMap())
    {
        QSqlQuery query(m_db);
        // SQLite compiles the statement here, so a syntax error or an unknown table or column
        // already fails at this point.
        if (!query.prepare(sql)) {
            qWarning() << "prepare failed:" << query.lastError().text() << sql;
            return false;
        }
        // The keys keep their colon, as in ":packet_id", since bindValue looks for the placeholder
        // in full.
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            query.bindValue(it.key(), it.value());
        if (!query.exec()) {
            qWarning() << "exec failed:" << query.lastError().text() << sql;
            return false;
        }
        return true;
    }

    // A failure gives an empty list without a warning, so callers compare the number of rows
    // before they take the first one.
    QList<QSqlRecord> select(const QString& sql, const QVariantMap& values = QVariantMap())
    {
        QList<QSqlRecord> rows;
        QSqlQuery query(m_db);
        if (!query.prepare(sql))
            return rows;
        for (auto it = values.constBegin(); it != values.constEnd(); ++it)
            query.bindValue(it.key(), it.value());
        if (!query.exec())
            return rows;
        // Each record is a copy of the current row and stays usable after the query is gone.
        while (query.next())
            rows << query.record();
        return rows;
    }

private slots:
    void init()
    {
        // The data lives only as long as this connection, which has its own name and leaves the
        // default connection alone.
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("statements"));
        m_db.setDatabaseName(QStringLiteral(":memory:"));
        QVERIFY(m_db.open());
    }

    void cleanup()
    {
        m_db.close();
        // removeDatabase expects that no QSqlDatabase object still refers to the connection, so
        // the member is emptied first. The name is then free for the next init.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("statements"));
    }

    void emojiStore()
    {
        // Twice: an existing file keeps its tables.
        for (int round = 0; round < 2; ++round) {
            // The tables come before the two indexes, because an index cannot be made on a table
            // that does not exist.
            for (const QString* sql : {&EMOJI_SQL_CREATE_VERSION, &EMOJI_SQL_CREATE_EMOJIS, &EMOJI_SQL_CREATE_PACKETS,
                                       &EMOJI_SQL_CREATE_DOWNLOAD_STATUS, &EMOJI_SQL_INDEX_EMOJI_ORDER,
                                       &EMOJI_SQL_INDEX_PACKET_STATUS})
                QVERIFY(exec(*sql));
        }
        QVERIFY(m_db.tables().contains(QStringLiteral("emoji_packets_download_status")));

        // The quote in "it's" passes because values are bound and not pasted into the SQL, and 猫
        // covers text outside ASCII. The keys must match the statement letter for letter,
        // packet_instroduction included.
        const QVariantMap packet = {
            {":packet_id", "p1"}, {":packet_name", "猫"}, {":packet_instroduction", "it's"},
            {":packet_description", "d"}, {":packet_status", 1}, {":packet_download_status", 0},
            {":cover_id", "c"}, {":cover_name", "c.png"}, {":background_id", "b"}, {":background_name", "b.png"},
            {":diagram_id", "g"}, {":diagram_name", "g.png"}, {":emojis", "e1,e2"}};
        QVERIFY(exec(EMOJI_SQL_REPLACE_PACKET, packet));
        QVERIFY(exec(EMOJI_SQL_REPLACE_PACKET, packet)); // replaced, not doubled
        // The packet was stored with 0, so the 1 read back below can only come from this update.
        QVERIFY(exec(EMOJI_SQL_UPDATE_DOWNLOAD_STATUS, {{":packet_download_status", 1}, {":packet_id", "p1"}}));

        auto rows = select(EMOJI_SQL_SELECT_PACKETS_BY_STATUS, {{":packet_status", 1}});
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().value(QStringLiteral("packet_name")).toString(), QStringLiteral("猫"));
        QCOMPARE(rows.first().value(QStringLiteral("packet_instroduction")).toString(), QStringLiteral("it's"));
        QCOMPARE(rows.first().value(QStringLiteral("packet_download_status")).toInt(), 1);
        QCOMPARE(select(EMOJI_SQL_SELECT_PACKET_BY_ID, {{":packet_id", "p1"}}).size(), 1);
        // The same text found p1 on the line before, so no row here means that the id was looked
        // at, not that the statement failed.
        QCOMPARE(select(EMOJI_SQL_SELECT_PACKET_BY_ID, {{":packet_id", "p2"}}).size(), 0);

        QVERIFY(exec(EMOJI_SQL_REPLACE_EMOJI, {{":packet_id", "p1"}, {":emoji_id", "e1"}, {":emoji_index", 0},
                                               {":emoji_name", "a"}, {":thumbnail_id", "t"}, {":thumbnail_name", "t.png"}}));
        QVERIFY(exec(EMOJI_SQL_REPLACE_DOWNLOAD_STATUS, {{":packet_id", "p1"}, {":emoji_index", 3}, {":emoji_count", 9}}));

        QVERIFY(exec(EMOJI_SQL_REPLACE_VERSION, {{":user_id", "u1"}, {":version", "7"}, {":emoji_packets", "p1,p2"}}));
        QVERIFY(exec(EMOJI_SQL_REPLACE_VERSION, {{":user_id", "u1"}, {":version", "8"}, {":emoji_packets", "p1"}}));
        // Two writes for u1 must leave one row holding the later values: version 8 and packets p1.
        rows = select(EMOJI_SQL_SELECT_VERSION, {{":user_id", "u1"}});
        QCOMPARE(rows.size(), 1);
        // Read by position by the store.
        QCOMPARE(rows.first().value(1).toString(), QStringLiteral("8"));
        QCOMPARE(rows.first().value(2).toString(), QStringLiteral("p1"));
    }

    void connectionName()
    {
        // QString::number writes 0x1a2c in base 16 as 1a2c, in lowercase and without a prefix.
        QCOMPARE(EMOJI_DB_CONNECTION.arg(QString::number(0x1a2c, 16)), QStringLiteral("EMOJI_PLATFORM_CONNECTION_1a2c"));
    }

    void messageColumns()
    {
        // The table has 25 columns. sequenceId is the 23rd and so has position 22, and bIsSecurity
        // is the last at position 24; the checks below expect the same positions from the select.
        QVERIFY(exec(QStringLiteral(
            "CREATE TABLE msgrecord (id VARCHAR(20) PRIMARY KEY, jid VARCHAR(100), unique_jid VARCHAR(100), "
            "sender VARCHAR(100), time VARCHAR(100), content TEXT, true_content TEXT, message_flag VARCHAR(20), "
            "title_color VARCHAR(20), message_type INT, receivetime VARCHAR(100), readed INT, senderJid VARCHAR(100), "
            "ztime VARCHAR(100), msgStatus VARCHAR(20), burnFlag VARCHAR(10), messageid VARCHAR(100), "
            "videoRotate VARCHAR(5), extension1 VARCHAR(100), extension2 VARCHAR(100), extension3 VARCHAR(20), "
            "atlist TEXT, sequenceId INT64, picSubDir VARCHAR(10), bIsSecurity INT)")));
        // unique_jid is the jid followed by the senderJid: 10086@im and 20001@im joined. Columns
        // not listed here stay null.
        QVERIFY(exec(QStringLiteral("INSERT INTO msgrecord (id, jid, unique_jid, senderJid, sequenceId, bIsSecurity) "
                                    "VALUES ('m1', '10086@im', '10086@im20001@im', '20001@im', 42, 1)")));

        // The constant stops just before the table name, so a caller appends the table and its
        // condition.
        const auto plain = select(MESSAGE_COLUMNS + QStringLiteral("msgrecord WHERE id = :id"), {{":id", "m1"}});
        QCOMPARE(plain.size(), 1);
        QCOMPARE(plain.first().count(), 25);
        QCOMPARE(plain.first().fieldName(0), QStringLiteral("id"));
        QCOMPARE(plain.first().fieldName(24), QStringLiteral("bIsSecurity"));
        QCOMPARE(plain.first().value(QStringLiteral("jid")).toString(), QStringLiteral("10086@im"));
        QCOMPARE(plain.first().value(22).toLongLong(), 42LL);

        // This variant shortens the ids while reading: jid 10086@im becomes 10086, senderJid
        // 20001@im becomes 20001, and unique_jid loses the leading jid and keeps 20001@im.
        const auto bare = select(MESSAGE_COLUMNS_BARE_IDS + QStringLiteral("msgrecord WHERE id = :id"), {{":id", "m1"}});
        QCOMPARE(bare.size(), 1);
        QCOMPARE(bare.first().count(), 25);
        // Names and positions agree with the plain variant, so code that reads a row can take
        // either result.
        for (int i = 0; i < 25; ++i)
            QCOMPARE(bare.first().fieldName(i), plain.first().fieldName(i));
        QCOMPARE(bare.first().value(QStringLiteral("jid")).toString(), QStringLiteral("10086"));
        QCOMPARE(bare.first().value(QStringLiteral("unique_jid")).toString(), QStringLiteral("20001@im"));
        QCOMPARE(bare.first().value(QStringLiteral("senderJid")).toString(), QStringLiteral("20001"));
    }

    void pinyinInitials()
    {
        // One letter for each code point of the range. Both ends belong to it, hence the + 1.
        QCOMPARE(PINYIN_INITIALS.size(), PINYIN_INITIALS_LAST - PINYIN_INITIALS_FIRST + 1);
        QCOMPARE(PINYIN_INITIALS.size(), 20902);
        QVERIFY(PINYIN_INITIALS.startsWith(QLatin1String("YDYQSXMWZSSXJBYMGCCZ")));
        // There is no filler for a character without a reading, so a lookup inside the range gives
        // a letter from A to Z.
        for (const QChar c : PINYIN_INITIALS)
            QVERIFY(c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
        // A few everyday characters.
        const auto initial = [](ushort codePoint) { return PINYIN_INITIALS.at(codePoint - PINYIN_INITIALS_FIRST); };
        // The position is the code point minus PINYIN_INITIALS_FIRST, so a letter lost early in
        // the string would shift the ones after it and these samples would no longer fit.
        QCOMPARE(initial(0x4E2D), QLatin1Char('Z')); // 中
        QCOMPARE(initial(0x6587), QLatin1Char('W')); // 文
        QCOMPARE(initial(0x9F99), QLatin1Char('L')); // 龙
        QCOMPARE(initial(0x9FA5), QLatin1Char('Y')); // 龥
    }
};

// No window is needed, but QSqlDatabase requires a core application to load its driver.
QTEST_GUILESS_MAIN(TestStatements)
#include "tst_statements.moc"
