#include "DBTestFixture.h"
#include "MessageTestData.h"

#include "db/DBMessage.h"
#include "db/MessageDatabase.h"

#include <QProcess>
#include <QtTest>

#include <cstdio>

#include <signal.h>
#include <sys/types.h>

namespace {

constexpr int kChildBatch = 500;

QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentMessageDatabase(), sql, values);
}

// Saves batches into one chat until killed, telling the parent each committed batch.
int runSaveChild(const QString& folder)
{
    DBTestFixture fx;
    openMessageDatabase(folder);
    for (int batch = 1;; ++batch) {
        QList<DBMessageSave> list;
        for (int i = 0; i < kChildBatch; ++i) {
            const QString id = QStringLiteral("b%1-%2").arg(batch).arg(i);
            list.append(MessageTest::text("peer", id, MessageTest::minute(batch), "body " + id));
        }
        if (!DBMessage::saveMessage(list, false))
            return 2;
        std::printf("committed %d\n", batch);
        std::fflush(stdout);
    }
}

} // namespace

class TestMessageSave : public QObject
{
    Q_OBJECT

private slots:
    void duplicatesAndEmptyIds();
    void failingRowRollsBackBatch();
    void nothingOpen();
    void lookupFollowsTheOpenFile();
    void killedMidBatch();
};

void TestMessageSave::duplicatesAndEmptyIds()
{
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QVERIFY(DBMessage::saveMessage({}, true));

    DBMessageSave first = MessageTest::text("c1", "m1", MessageTest::minute(1), "first");
    DBMessageSave again = first;
    again.id = "row-other";
    again.content = "second";
    DBMessageSave blank1 = MessageTest::text("c1", "", MessageTest::minute(2), "no id 1");
    blank1.id = "blank-1";
    DBMessageSave blank2 = MessageTest::text("c1", "", MessageTest::minute(3), "no id 2");
    blank2.id = "blank-2";
    QVERIFY(DBMessage::saveMessage({first, again, blank1, blank2}, true));
    QVERIFY(fx.context->isMessageTableExist("\"msgrecord_c1\""));

    // A message already stored stays as it was, also in a later batch.
    again.id = "row-third";
    QVERIFY(DBMessage::saveMessage({again}, false));
    QCOMPARE(rows("SELECT content FROM \"msgrecord_c1\" ORDER BY ztime"),
             (QStringList{"first", "no id 1", "no id 2"}));
    QCOMPARE(rows("SELECT count(*) FROM sqlite_master WHERE tbl_name = 'msgrecord_c1' AND sql IS NOT NULL"),
             QStringList{"4"});
    QCOMPARE(rows("SELECT count(*) FROM msgrecord"), QStringList{"0"});
}

void TestMessageSave::failingRowRollsBackBatch()
{
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QVERIFY(DBMessage::saveMessage({MessageTest::text("c1", "m1", MessageTest::minute(1))}, true));

    // The second row reuses the row id of a stored message under another message id.
    const DBMessageSave newChat = MessageTest::text("c2", "m2", MessageTest::minute(2));
    DBMessageSave clash = MessageTest::text("c1", "m3", MessageTest::minute(3));
    clash.id = "row-m1";
    QVERIFY(!DBMessage::saveMessage({newChat, clash}, true));
    QCOMPARE(rows("SELECT messageid FROM \"msgrecord_c1\""), QStringList{"m1"});
    QCOMPARE(DBMessage::getAllMessageTables(), QStringList{"\"msgrecord_c1\""});

    // The rolled-back table is not trusted from the cache: the next save creates it.
    QVERIFY(DBMessage::saveMessage({newChat}, true));
    QCOMPARE(rows("SELECT messageid FROM \"msgrecord_c2\""), QStringList{"m2"});

    // A refused chat id fails the batch the same way.
    const DBMessageSave good = MessageTest::text("c3", "m4", MessageTest::minute(4));
    QVERIFY(!DBMessage::saveMessage({good, MessageTest::text("c 4", "m5", MessageTest::minute(5))},
                                    true));
    QVERIFY(!isMessageTableExist(chatMessageTableName("c3")));
    QCOMPARE(DBTest::integrityCheck(currentMessageDatabase().databaseName()), QStringLiteral("ok"));
}

void TestMessageSave::nothingOpen()
{
    DBTestFixture fx;
    QVERIFY(!DBMessage::saveMessage({MessageTest::text("c1", "m1", MessageTest::minute(1))}, true));
    QVERIFY(DBMessage::getLastMessageByJid("msgrecord_c1", "u1001", "c1", 0, 20, QString(), 0, true)
                .isEmpty());
}

void TestMessageSave::lookupFollowsTheOpenFile()
{
    DBTestFixture fx;
    const QString html = QStringLiteral("<html><body><img src=\"x\" name=\"pic1.png\" fileid=\"f7\" msgid=\"m7\"/></body></html>");
    openMessageDatabase(fx.userFolder());
    DBMessageSave picture = MessageTest::text("c1", "m7", MessageTest::minute(1));
    picture.sequenceId = "42";
    QVERIFY(DBMessage::saveMessage({picture}, true));
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(html, "c1").value("pic1.png").sequence,
             QStringLiteral("42"));
    closeMessageDatabase();
    QCOMPARE(CommonFun::getImageInfoMapFromHtml(html, "c1").value("pic1.png").sequence, QString());
}

void TestMessageSave::killedMidBatch()
{
    DBTestFixture fx;
    const QString folder = fx.userFolder();
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), {"--save-child", folder});
    QVERIFY(child.waitForStarted());
    int committed = 0;
    QByteArray pending;
    while (committed < 3 && child.waitForReadyRead(60000)) {
        pending += child.readAllStandardOutput();
        for (const QByteArray& line : pending.split('\n')) {
            if (line.startsWith("committed "))
                committed = qMax(committed, line.mid(10).toInt());
        }
    }
    QVERIFY2(committed >= 3, child.readAllStandardError().constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(60000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    pending += child.readAllStandardOutput();
    for (const QByteArray& line : pending.split('\n')) {
        if (line.startsWith("committed "))
            committed = qMax(committed, line.mid(10).toInt());
    }

    const QString file = folder + "/localDataNew.db";
    QCOMPARE(DBTest::integrityCheck(file), QStringLiteral("ok"));
    for (int batch = 1; batch <= committed; ++batch) {
        QCOMPARE(DBTest::sqlite3(file, QStringLiteral("SELECT count(*) FROM \"msgrecord_peer\" WHERE "
                                                      "messageid LIKE 'b%1-%';")
                                           .arg(batch)),
                 QString::number(kChildBatch));
    }
    // A batch in progress at the kill is there whole or not at all.
    const int stored = DBTest::sqlite3(file, "SELECT count(*) FROM \"msgrecord_peer\";").toInt();
    QCOMPARE(stored % kChildBatch, 0);
    QVERIFY(stored >= committed * kChildBatch);
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 3 && qstrcmp(argv[1], "--save-child") == 0)
        return runSaveChild(QString::fromLocal8Bit(argv[2]));
    TestMessageSave test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_messagesave.moc"
