/*
 * Stores and reads back file transfer states, display states, video details and receive results in
 * a real SQLite file of one agent. Before a test, init() makes a new temporary home and opens the
 * store for agent1; cleanup() drops both, so no row passes from one test or data row to the next.
 * Writes go through DBAgentFileInfo and DBAgentMessage, which share the currently open database,
 * and rows() looks at the tables directly to confirm what was stored.
 */
#include "DBTestFixture.h"

#include "db/AgentDatabase.h"
#include "db/DBAgentFileInfo.h"
#include "db/DBAgentMessage.h"

#include <QtTest>

namespace {

// Gives the first column only, so tests join several columns with ||. A failed query comes back as
// one "<failed> ..." entry and shows up in the comparison.
QStringList rows(const QString& sql)
{
    return DBTest::column(currentAgentDatabase(), sql);
}

} // namespace

class TestAgentFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void fileStatusRows_data();
    void fileStatusRows();
    void displayStatus();
    void videoRows();
    void receiveStatus();
    void nothingOpen();

private:
    std::unique_ptr<DBTestFixture> m_fx;
};

void TestAgentFiles::init()
{
    m_fx = std::make_unique<DBTestFixture>();
    openAgentDatabase(QStringLiteral("agent1"), m_fx->root());
    QVERIFY(currentAgentDatabase().isOpen());
}

void TestAgentFiles::cleanup()
{
    // The fixture's destructor closes the databases before its members, the temporary home among
    // them, are destroyed.
    m_fx.reset();
}

void TestAgentFiles::fileStatusRows_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("row");
    QTest::newRow("download") << 0 << "7|0|0";
    QTest::newRow("save to cloud") << 1 << "0|7|0";
    QTest::newRow("transmit") << 2 << "0|0|7";
    QTest::newRow("no such state") << 3 << "0|0|0";
}

// The apostrophe in f'1 would end an SQL literal, so the key must reach SQLite bound or escaped.
// Index 3 still creates a row, with all states at 0.
void TestAgentFiles::fileStatusRows()
{
    QFETCH(int, index);
    QFETCH(QString, row);
    QVERIFY(!DBAgentFileInfo::IsFileStatusExist("f'1"));
    QVERIFY(DBAgentFileInfo::SaveFileStatus("f'1", index, 7));
    QVERIFY(DBAgentFileInfo::IsFileStatusExist("f'1"));
    QCOMPARE(rows("SELECT downloadstatus || '|' || savetocloud || '|' || transmit FROM filestatuslocalinfo"),
             QStringList{row});
    QCOMPARE(DBAgentFileInfo::GetFileStatus("f'1", index), index <= 2 ? 7 : 0);

    // A second save changes only its own state; an index that names none changes nothing.
    QCOMPARE(DBAgentFileInfo::SaveFileStatus("f'1", (index + 1) % 3, 9), true);
    // The index wraps: 2 leads to (2 + 1) % 3 = 0, and 3 leads to 1, so the second save names a
    // real state in all four data rows.
    QCOMPARE(DBAgentFileInfo::GetFileStatus("f'1", (index + 1) % 3), 9);
    QVERIFY(!DBAgentFileInfo::UpdateFileStatus("f'1", 3, 5));
    QVERIFY(!DBAgentFileInfo::UpdateFileStatus("f'1", -1, 5));
    QCOMPARE(rows("SELECT count(*) FROM filestatuslocalinfo"), QStringList{"1"});
    QCOMPARE(DBAgentFileInfo::GetFileStatus("missing", 0), 0);
}

void TestAgentFiles::displayStatus()
{
    QCOMPARE(DBAgentFileInfo::GetFileDisplayStatus("m1"), QString());
    QVERIFY(!DBAgentFileInfo::IsFileDisplayStatusExist("m1"));
    QVERIFY(DBAgentFileInfo::SaveFileDisplayStatusInfo("m1", "shown"));
    // Saving again for a known id replaces the value instead of adding a row; the count at the end
    // stays 1.
    QVERIFY(DBAgentFileInfo::SaveFileDisplayStatusInfo("m1", "hidden"));
    QVERIFY(DBAgentFileInfo::IsFileDisplayStatusExist("m1"));
    QCOMPARE(DBAgentFileInfo::GetFileDisplayStatus("m1"), QStringLiteral("hidden"));
    QVERIFY(DBAgentFileInfo::UpdateFileDisplayStatusInfo("m1", "o'k"));
    QCOMPARE(DBAgentFileInfo::GetFileDisplayStatus("m1"), QStringLiteral("o'k"));
    QCOMPARE(rows("SELECT count(*) FROM filedisplayinfo"), QStringList{"1"});
}

void TestAgentFiles::videoRows()
{
    QVERIFY(DBAgentFileInfo::SaveVideoMessageInfo("v'1", "http://v", "http://p", "v.mp4", "p.jpg"));
    QVERIFY(!DBAgentFileInfo::SaveVideoMessageInfo("v'1", "other", "other", "other", "other"));
    QString first = "untouched";
    QString second = "untouched";
    // Only v'1 is stored. A miss returns false and must leave both output strings as the caller
    // set them.
    QVERIFY(!DBAgentFileInfo::GetVideoUrls("v1", first, second));
    QCOMPARE(first + second, QStringLiteral("untoucheduntouched"));
    QVERIFY(DBAgentFileInfo::GetVideoUrls("v'1", first, second));
    QCOMPARE(QStringList({first, second}), (QStringList{"http://v", "http://p"}));
    QVERIFY(DBAgentFileInfo::GetVideoNames("v'1", first, second));
    QCOMPARE(QStringList({first, second}), (QStringList{"v.mp4", "p.jpg"}));
}

void TestAgentFiles::receiveStatus()
{
    QVERIFY(DBAgentMessage::saveFileRecevieStatus("f1", "it's done"));
    // The first status stored for a file stays; a second one is refused, not merged.
    QVERIFY(!DBAgentMessage::saveFileRecevieStatus("f1", "again"));
    QVERIFY(DBAgentFileInfo::IsFileRecevieStatusExist("f1", "it's done"));
    QVERIFY(!DBAgentFileInfo::IsFileRecevieStatusExist("f1", "again"));
    QVERIFY(!DBAgentFileInfo::IsFileRecevieStatusExist("f2", "it's done"));
}

void TestAgentFiles::nothingOpen()
{
    // Closing early is fine for cleanup(), which closes again. Without a database, writes report
    // false and a status reads as 0, the same answer as for an unknown file.
    closeAgentDatabase();
    QVERIFY(!DBAgentFileInfo::SaveFileStatus("f1", 0, 1));
    QVERIFY(!DBAgentFileInfo::SaveFileDisplayStatusInfo("m1", "x"));
    QVERIFY(!DBAgentFileInfo::SaveVideoMessageInfo("v1", "", "", "", ""));
    QVERIFY(!DBAgentMessage::saveFileRecevieStatus("f1", "x"));
    QCOMPARE(DBAgentFileInfo::GetFileStatus("f1", 0), 0);
}

QTEST_GUILESS_MAIN(TestAgentFiles)
#include "tst_agentfiles.moc"
