/*
 * Runs the local-file storage functions against a real database and checks both what they return
 * and what the tables then hold. A new fixture and database are set up before each test function
 * or data row and dropped after it, so the tests share no stored rows and can run in any order.
 * Paths, display status, transfer status, video details, receive status and the file list each
 * have a test, and the last one repeats a few calls with every database closed. Repeated saves
 * matter most here, because the tables differ: some replace the old row, some refuse the second
 * save, and the file list keeps both.
 */
#include "DBTestFixture.h"

#include "db/DBFavoriteFileLocalInfo.h"
#include "db/DBInstall.h"
#include "db/DBLocalFileInfo.h"

#include <QtTest>

namespace {

// Asks for the current database on each call, so it follows the one opened for the running test.
// The result is a flat list, which is why callers select one expression and join columns with ||.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// The tables that keep one local path per id.
struct PathTable
{
    const char* name;
    bool (*save)(const QString&, const QString&);
    bool (*remove)(const QString&);
    QString (*get)(const QString&);
};

// Fits the resume functions to the bool signatures of PathTable. The result is true whatever
// happens, so for this table only the reads that follow a save or remove check its effect.
bool saveResume(const QString& id, const QString& path)
{
    DBLocalFileInfo::saveResumeFileInfo(id, path);
    return true;
}

bool deleteResume(const QString& id)
{
    DBLocalFileInfo::deleteResumeFileInfo(id);
    return true;
}

// Each entry becomes a data row of pathTables(), so adding a table here is enough to have it
// tested.
const PathTable kPathTables[] = {
    {"cloud", &DBLocalFileInfo::saveCloudFileLocalPath, &DBLocalFileInfo::DeleteCloudFileLocalPath,
     &DBLocalFileInfo::GetCloudFileLocalPath},
    {"share", &DBLocalFileInfo::saveShareFileLocalPath, &DBLocalFileInfo::DeleteShareFileLocalPath,
     &DBLocalFileInfo::GetShareFileLocalPath},
    {"favorite", &DBFavoriteFileLocalInfo::saveFilePath, &DBFavoriteFileLocalInfo::deleteFilePath,
     &DBFavoriteFileLocalInfo::getFilePath},
    {"resume", &saveResume, &deleteResume, &DBLocalFileInfo::getResumeFileInfo},
};

// Builds a record whose fileId derives from its path, for example "id-/d/a.txt", so a reader can
// check that the fields of one row stayed together. spareText1 is not set here, although
// localFileList() expects it to be filled after loading.
LocalFileData localFile(const QString& path, const QString& time, int sendType, int type = 2)
{
    LocalFileData file;
    file.filepath = path;
    file.filetime = time;
    file.fromJid = QStringLiteral("peer@host");
    file.fileId = QStringLiteral("id-") + path;
    file.fileSize = QStringLiteral("1024");
    file.type = type;
    file.sendType = sendType;
    return file;
}

} // namespace

class TestLocalFiles : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

private slots:
    // Runs once, before the first init() and so before any database is opened.
    void initTestCase() { DBInstall(); }

    // The fixture has to come first because its root is where the database is opened. If the open
    // fails, QVERIFY returns and Qt Test skips the test function.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>();
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), m_fx->root(), true));
    }

    void cleanup() { m_fx.reset(); }

    void pathTables_data();
    void pathTables();
    void displayStatus();
    void fileStatus_data();
    void fileStatus();
    void videoInfo();
    void receiveStatus();
    void localFileList();
    void withoutDatabase();
};

void TestLocalFiles::pathTables_data()
{
    // The column carries an index into kPathTables, since int needs no metatype registration as
    // PathTable would.
    QTest::addColumn<int>("table");
    for (int i = 0; i < int(std::size(kPathTables)); ++i)
        QTest::addRow("%s", kPathTables[i].name) << i;
}

// A new path replaces the one an id had, and touches no other row; ids with quotes are
// looked up as they are.
void TestLocalFiles::pathTables()
{
    QFETCH(int, table);
    const PathTable& t = kPathTables[table];
    const QString id = QStringLiteral("f'1");
    // QCOMPARE treats null and empty strings as equal, so this accepts either for an unknown id.
    QCOMPARE(t.get(id), QString());
    QVERIFY(t.save(id, QStringLiteral("/home/u/first.txt")));
    QVERIFY(t.save(QStringLiteral("f2"), QStringLiteral("/home/u/other.txt")));
    QCOMPARE(t.get(id), QStringLiteral("/home/u/first.txt"));
    // "f1" differs from the stored "f'1" only by the quote, so a lookup that dropped quotes would
    // find a path here.
    QCOMPARE(t.get(QStringLiteral("f1")), QString());

    QVERIFY(t.save(id, QStringLiteral("/home/u/下载/second.txt")));
    QCOMPARE(t.get(id), QStringLiteral("/home/u/下载/second.txt"));
    QCOMPARE(t.get(QStringLiteral("f2")), QStringLiteral("/home/u/other.txt"));

    QVERIFY(t.remove(id));
    QCOMPARE(t.get(id), QString());
    QCOMPARE(t.get(QStringLiteral("f2")), QStringLiteral("/home/u/other.txt"));
}

void TestLocalFiles::displayStatus()
{
    QVERIFY(!DBLocalFileInfo::GetFileDisplayStatusExist("m1"));
    // An update alone creates no row.
    DBLocalFileInfo::UpdateFileDisplayStatusInfo("m1", "x");
    QVERIFY(!DBLocalFileInfo::GetFileDisplayStatusExist("m1"));
    QVERIFY(DBLocalFileInfo::SaveFileDisplayStatusInfo("m1", "shown"));
    // Saving a known id again succeeds and overwrites: the text becomes "hidden" and the row count
    // stays 1.
    QVERIFY(DBLocalFileInfo::SaveFileDisplayStatusInfo("m1", "hidden"));
    QVERIFY(DBLocalFileInfo::GetFileDisplayStatusExist("m1"));
    QCOMPARE(DBLocalFileInfo::GetFileDisplayStatus("m1"), QStringLiteral("hidden"));
    QCOMPARE(rows("SELECT count(*) FROM filedisplayinfo"), QStringList{"1"});
    QVERIFY(DBLocalFileInfo::UpdateFileDisplayStatusInfo("m1", "shown"));
    QCOMPARE(DBLocalFileInfo::GetFileDisplayStatus("m1"), QStringLiteral("shown"));
    QCOMPARE(DBLocalFileInfo::GetFileDisplayStatus("m2"), QString());
}

// Each row: the saves in order (index:status), then the three stored status texts.
void TestLocalFiles::fileStatus_data()
{
    QTest::addColumn<QStringList>("saves");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<bool>("lastSaveOk");

    QTest::newRow("new file, cloud status") << QStringList{"1:3"} << QStringList{"0", "3", "0"} << true;
    QTest::newRow("later save changes one status") << QStringList{"1:3", "2:1"} << QStringList{"0", "3", "1"} << true;
    QTest::newRow("download twice") << QStringList{"0:1", "0:2"} << QStringList{"2", "0", "0"} << true;
    // An unknown index on a new file still creates a row with three zeros and reports success. On
    // a known file, as in the next case, it changes nothing and reports failure.
    QTest::newRow("new file, unknown index") << QStringList{"5:9"} << QStringList{"0", "0", "0"} << true;
    QTest::newRow("known file, unknown index") << QStringList{"0:4", "5:9"} << QStringList{"4", "0", "0"} << false;
}

void TestLocalFiles::fileStatus()
{
    QFETCH(QStringList, saves);
    QFETCH(QStringList, stored);
    QFETCH(bool, lastSaveOk);

    const QString id = QStringLiteral("file'1");
    QVERIFY(!DBLocalFileInfo::GetFileStatusExist(id));
    bool ok = false;
    // Splits "2:1" into index 2 and status 1. Only the result of the last save is kept, which is
    // what lastSaveOk describes.
    for (const QString& save : saves)
        ok = DBLocalFileInfo::SaveFileStatus(id, save.section(':', 0, 0).toInt(), save.section(':', 1).toInt());
    QCOMPARE(ok, lastSaveOk);
    QVERIFY(DBLocalFileInfo::GetFileStatusExist(id));
    // Reads the columns directly in index order, 0 download, 1 cloud, 2 transmit, so a getter and
    // setter that swapped two columns in the same way would still be caught.
    QCOMPARE(rows("SELECT downloadstatus || ' ' || savetocloud || ' ' || transmit FROM filestatuslocalinfo "
                  "WHERE fileid = ?",
                  {id}),
             QStringList{stored.join(' ')});
    for (int index = 0; index < 3; ++index)
        QCOMPARE(DBLocalFileInfo::GetFileStatus(id, index), stored[index].toInt());
    // An index outside 0 to 2 reads as 0, as does an unknown file, so callers can't tell these
    // from a stored 0.
    QCOMPARE(DBLocalFileInfo::GetFileStatus(id, 5), 0);
    QCOMPARE(DBLocalFileInfo::GetFileStatus(id, -1), 0);
    QVERIFY(!DBLocalFileInfo::UpdateFileStatus(id, 3, 1));
    QCOMPARE(DBLocalFileInfo::GetFileStatus("unknown", 0), 0);
}

void TestLocalFiles::videoInfo()
{
    QVERIFY(DBLocalFileInfo::SaveVideoMessageInfo("v1", "https://v/1.mp4", "https://v/1.jpg", "1.mp4", "1.jpg", "15"));
    // Unlike the display status, the first save wins: the second is refused, and the reads below
    // still find duration "15" and the first addresses.
    QVERIFY(!DBLocalFileInfo::SaveVideoMessageInfo("v1", "https://v/2.mp4", "", "", "", "1"));

    QString duration;
    QString url;
    QString pic;
    QVERIFY(DBLocalFileInfo::GetVideoDuration("v1", duration));
    QVERIFY(DBLocalFileInfo::GetVideoMessageInfo("v1", url, pic));
    QCOMPARE(QStringList({duration, url, pic}), QStringList({"15", "https://v/1.mp4", "https://v/1.jpg"}));
    QVERIFY(DBLocalFileInfo::GetVideoNameInfo("v1", url, pic));
    QCOMPARE(QStringList({url, pic}), QStringList({"1.mp4", "1.jpg"}));

    // A failed lookup must leave the output arguments alone, so callers may preset them with
    // defaults.
    QString untouched = QStringLiteral("keep");
    QString untouched2 = QStringLiteral("keep");
    QVERIFY(!DBLocalFileInfo::GetVideoDuration("v2", untouched));
    QVERIFY(!DBLocalFileInfo::GetVideoMessageInfo("v2", untouched, untouched2));
    QCOMPARE(untouched + untouched2, QStringLiteral("keepkeep"));
}

void TestLocalFiles::receiveStatus()
{
    QVERIFY(DBLocalFileInfo::saveFileRecevieStatus("f'1", "done"));
    // One status is kept per id. The second save fails, and the checks below show that "done"
    // stays and "again" was not stored.
    QVERIFY(!DBLocalFileInfo::saveFileRecevieStatus("f'1", "again"));
    QVERIFY(DBLocalFileInfo::IsFileRecevieStatusExist("f'1", "done"));
    QVERIFY(!DBLocalFileInfo::IsFileRecevieStatusExist("f'1", "again"));
    QVERIFY(!DBLocalFileInfo::IsFileRecevieStatusExist("f1", "done"));
    // This id contains SQL text and must be compared as a plain value, so it matches no row.
    QVERIFY(!DBLocalFileInfo::IsFileRecevieStatusExist("f'1' OR '1'='1", "done"));
}

// Per send type, duplicates kept; a delete removes every row of the path and time.
void TestLocalFiles::localFileList()
{
    QVERIFY(DBLocalFileInfo::saveLocalFileInfo(localFile("/d/a.txt", "t1", 1)));
    QVERIFY(DBLocalFileInfo::saveLocalFileInfo(localFile("/d/a.txt", "t1", 1)));
    QVERIFY(DBLocalFileInfo::saveLocalFileInfo(localFile("/d/a.txt", "t2", 1)));
    QVERIFY(DBLocalFileInfo::saveLocalFileInfo(localFile("/d/it's.txt", "t3", 0, 5)));
    // Send type 7 counts as sent and comes back as 1: any nonzero value tried here ends up in the
    // sent list, which therefore has three rows for a.txt plus this one.
    QVERIFY(DBLocalFileInfo::saveLocalFileInfo(localFile("/d/b.txt", "t4", 7)));

    const QList<LocalFileData> sent = DBLocalFileInfo::getLocalFileInfo(true);
    QCOMPARE(sent.size(), 4);
    for (const LocalFileData& file : sent) {
        QCOMPARE(file.sendType, 1);
        QCOMPARE(file.spareText1, file.filepath + file.filetime);
        QCOMPARE(file.fromJid, QStringLiteral("peer@host"));
        QCOMPARE(file.fileId, QStringLiteral("id-") + file.filepath);
    }
    const QList<LocalFileData> received = DBLocalFileInfo::getLocalFileInfo(false);
    QCOMPARE(received.size(), 1);
    QCOMPARE(received[0].filepath, QStringLiteral("/d/it's.txt"));
    QCOMPARE(received[0].type, 5);
    QCOMPARE(received[0].sendType, 0);

    // Removes both identical t1 rows at once, while the t2 row of the same path stays.
    QVERIFY(DBLocalFileInfo::deleteLocalFileInfo("/d/a.txt", "t1"));
    QVERIFY(DBLocalFileInfo::deleteLocalFileInfo("/d/it's.txt", "t3"));
    // The extra parentheses keep the commas inside the braces from splitting the macro arguments.
    QCOMPARE(rows("SELECT filepath || filetime FROM localfileinfonew ORDER BY filetime"),
             (QStringList{"/d/a.txtt2", "/d/b.txtt4"}));
}

void TestLocalFiles::withoutDatabase()
{
    // Closes the database that init() opened. From here saves must return false and reads must
    // give empty or zero results. The fixture itself lives on until cleanup().
    closeAllDatabases();
    QVERIFY(!DBLocalFileInfo::saveCloudFileLocalPath("c", "p"));
    QCOMPARE(DBLocalFileInfo::GetCloudFileLocalPath("c"), QString());
    QVERIFY(!DBLocalFileInfo::SaveFileStatus("f", 0, 1));
    QCOMPARE(DBLocalFileInfo::GetFileStatus("f", 0), 0);
    QVERIFY(DBLocalFileInfo::getLocalFileInfo(true).isEmpty());
    QVERIFY(!DBFavoriteFileLocalInfo::saveFilePath("f", "p"));
}

// Runs the tests under QCoreApplication, so no display is needed. The moc include that follows is
// required because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestLocalFiles)
#include "tst_localfiles.moc"
