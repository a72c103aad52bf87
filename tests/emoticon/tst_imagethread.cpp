/*
 * Runs CImageThread jobs on real list files and picture folders in temporary directories, then
 * compares the emitted signals with what is left on disk. A typical test tells a job its group
 * through setEmoGroupInfo, connects its spies, starts one job, waits for it to end and reads the
 * list file back. The same executable also serves as a child process: main hands over to
 * runListWorker when the first argument is --list-worker, so tests can kill a writer in the middle
 * of its work or let two processes compete for one list. Later tests put unusable things where the
 * list, its folder or its lock file belongs and check that the job ends with a failure and leaves
 * the data alone.
 */
#include "EmoticonFixtures.h"
#include "HostilePictures.h"
#include "common/CommonFun.h"
#include "emoticon/CImageThread.h"
#include "emoticon/ImageExportDialog.h"

#include <QApplication>
#include <QDomDocument>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace EmoticonFixtures;
using Node = QMap<QString, QString>;

namespace {

// A list file naming the pictures, each its own still.
bool writeList(const QString& xml, const QStringList& names)
{
    QList<Node> entries;
    for (const QString& name : names)
        entries << Node{{QStringLiteral("image"), name}, {QStringLiteral("showimage"), name}};
    // The file must exist with its root before entries go in, and the short circuit skips the
    // append when creation fails, so callers get one result for both steps.
    return CImageThread::createXmlFile(xml, QStringLiteral("emoticons"))
        && CImageThread::appendNodeList(xml, QStringLiteral("emoticon"), entries);
}

// One group in a temporary folder: its folder, list file and the jobs run on it.
struct Group
{
    // Must stay the first member: folder and xml are initialised from it in declaration order. Its
    // destructor removes the whole tree, so nothing under it outlives the Group.
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("group"));
    QString xml = folder + QStringLiteral("/UserDefine.xml");

    // Reads the list afresh on each call, so it shows what the last job wrote. Before the first
    // add there is no list file and the result is empty. Names listed twice come back twice, which
    // deleteStaysInsideGroup relies on.
    QStringList fileNames() const
    {
        return QFileInfo::exists(xml) ? fieldValues(xml, QStringLiteral("image")) : QStringList();
    }
};


// What one add job reported: the number of pictures in each signal_addEmoticon, in order of
// arrival, and the closing tip. The tip stays empty unless the job finished exactly once.
struct AddResult
{
    QList<int> batchSizes;
    QString tips;
};

// Runs one add job to its end. groupCount is passed on as given and not counted from the folder,
// so a test can claim 498 pictures for an empty group; the known names do come from the list file.
AddResult add(Group& group, const QStringList& pictures, int groupCount)
{
    CImageThread job;
    job.setEmoGroupInfo(QStringLiteral("mine"), group.xml, group.folder, groupCount, group.fileNames());
    // Connected before the job starts, since a spy records only what is emitted after its
    // construction.
    QSignalSpy batches(&job, &CImageThread::signal_addEmoticon);
    QSignalSpy finished(&job, &CImageThread::signal_addEmoFinished);
    job.addEmoticons(pictures);
    runToEnd(job);
    AddResult result;
    for (const QList<QVariant>& batch : qAsConst(batches))
        result.batchSizes << batch.at(1).value<QList<GIFEMOTICON>>().size();
    // No finish signal, or more than one, leaves the tip empty, and the caller's comparison with
    // the expected text then fails.
    if (finished.size() == 1)
        result.tips = finished.at(0).at(0).toString();
    return result;
}

// Builds a record whose fields all derive from the id, so a list entry can be traced to its
// record. Id "4" gives the path /x/cloud/4.png, the time 16000000004 and the request id 4;
// cloudJobs expects just the file name 4.png in the list.
GIFEMOTICON cloudRecord(const QString& id)
{
    GIFEMOTICON record;
    record.strImagePath = QStringLiteral("/x/cloud/") + id + QStringLiteral(".png");
    record.strTime = QStringLiteral("1600000000") + id;
    record.strRequestId = id;
    return record;
}

// The child process of the process rows: "append <xml>" appends entries 0, 1, 2, ... and
// prints each number once its write is done; "front <xml>" moves the listed pictures to the
// front in turn, printing each move once done; "add <group folder> <picture>..." adds the
// pictures one job each.
int runListWorker(const QStringList& args)
{
    // This branch has no way out of its loop: the parent ends it by killing the process.
    if (args.value(0) == QLatin1String("front")) {
        const QString xml = args.value(1);
        const QString folder = QFileInfo(xml).absolutePath();
        // Read once, so the turn follows the order at start even though each move changes the
        // list. The list must hold at least one name, because the index is n % names.size(): with
        // five names, move 5 takes the first name again.
        const QStringList names = fieldValues(xml, QStringLiteral("image"));
        QTextStream out(stdout);
        for (int n = 0;; ++n) {
            CImageThread job;
            job.setEmoGroupInfo(QStringLiteral("mine"), xml, folder, names.size(), names);
            job.moveEmoticonToFirst(folder + QLatin1Char('/') + names.at(n % names.size()));
            // Blocks until the job's thread has ended, so the number below is never printed for a
            // move still under way.
            job.wait();
            // Qt::endl flushes, which puts the number in the pipe before the next move starts. A
            // number held in a buffer would be lost with the killed process and the parent would
            // count too few.
            out << n << Qt::endl;
        }
    }
    if (args.value(0) == QLatin1String("append")) {
        QTextStream out(stdout);
        // Each worker counts from 0 again, so several rounds on one list repeat the same image
        // values. killedDuringRewrites therefore compares numbers of entries and not names.
        for (int n = 0;; ++n) {
            const QString image = QString::number(n);
            if (!CImageThread::appendNode(args.value(1), QStringLiteral("emoticon"),
                                          Node{{QStringLiteral("image"), image}}))
                return 1;
            out << n << Qt::endl;
        }
    }
    // Reached for "add", and equally for a first argument that is neither of the two above.
    const QString folder = args.value(1);
    for (const QString& picture : args.mid(2)) {
        CImageThread job;
        // The count 0 and the empty name list tell the job nothing of what is already in the
        // group. A picture entered by the other process can only be noticed from the list file or
        // the folder itself.
        job.setEmoGroupInfo(QStringLiteral("mine"), folder + QStringLiteral("/UserDefine.xml"), folder, 0, {});
        job.addEmoticons({picture});
        job.wait();
    }
    // Exit code 0 means that every job was run, not that every picture was entered, so the tests
    // that check it also read the list.
    return 0;
}

// Starts this same executable in its worker role. The process is created without a parent and
// belongs to the caller, which holds it in a QScopedPointer. Starting is asynchronous: a caller
// that means to kill the worker waits for waitForStarted first.
QProcess* startWorker(const QStringList& args)
{
    auto* worker = new QProcess;
    // Passes the worker's error output through to the test's own, while standard output stays in
    // the pipe, where the finished writes are counted.
    worker->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    worker->start(QCoreApplication::applicationFilePath(), QStringList{QStringLiteral("--list-worker")} + args);
    return worker;
}

// The image fields of a list file that must parse.
QStringList parsedImages(const QString& xml)
{
    // Parses the whole file strictly before taking the fields. A file that cannot be opened or
    // parsed yields one marker string, so a comparison of names shows the reason in its output.
    QFile file(xml);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return {QStringLiteral("<unparsable>")};
    return fieldValues(xml, QStringLiteral("image"));
}

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data first
// to fill the rows of the test it is named after. Tests share no files: each makes its own
// temporary directory, so they can be run singly.
class TestImageThread : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void addLimits_data();
    void addLimits();
    void addSamePictureTwice();
    void addRefusesHostileFiles_data();
    void addRefusesHostileFiles();
    void addArrivesInBatches();
    void resultTips_data();
    void resultTips();
    void listFileOperations();
    void cloudJobs_data();
    void cloudJobs();
    void deleteStaysInsideGroup();
    void moveToGroup();
    void unusableListFile_data();
    void unusableListFile();
    void killedDuringRewrites_data();
    void killedDuringRewrites();
    void twoProcessesAddAtOnce();
    void twoProcessesAddOnePicture();
    void unwritableListJobs_data();
    void unwritableListJobs();
    void failedAddLeavesNoCopies_data();
    void failedAddLeavesNoCopies();
    void moveToFrontKilledLosesNothing();
    void abandonedLockFileIsTaken_data();
    void abandonedLockFileIsTaken();
    void foreignLockRefusesJob_data();
    void foreignLockRefusesJob();
    void foreignLockEndsEveryJob_data();
    void foreignLockEndsEveryJob();

private:
    // A member because installTranslator does not take ownership, and the translator has to last
    // as long as the tests that compare tips.
    KeyTranslator m_translator;
};

void TestImageThread::initTestCase()
{
    // Installed before the first test, since the expected tips are written as message keys with
    // their arguments, such as emoAlreadyAdd[2,%2,%3,%4], where an unfilled place keeps its
    // marker.
    QCoreApplication::installTranslator(&m_translator);
}

void TestImageThread::addLimits_data()
{
    QTest::addColumn<int>("groupCount");
    QTest::addColumn<qint64>("padTo");
    QTest::addColumn<int>("pictures");
    QTest::addColumn<int>("entered");
    QTest::addColumn<QString>("tips");

    // A group holds 500 pictures, so 498 leaves two places: of three pictures two are entered, and
    // the tip counts those two and adds the note about the full group. The third is not reported
    // as a failure.
    QTest::newRow("498 + 3 fills the group") << 498 << qint64(0) << 3 << 2
                                            << QStringLiteral("emoAlreadyAdd[2,%2,%3,%4]emoSizeMaxTip");
    QTest::newRow("full group") << 500 << qint64(0) << 1 << 0 << QStringLiteral("emoGrpMaxSize");
    // 6 * 1024 * 1024 = 6291456 bytes, so the size limit includes its own value, and the next row
    // is the first size refused.
    QTest::newRow("exactly 6 MiB") << 0 << qint64(6291456) << 1 << 1
                                   << QStringLiteral("emoAlreadyAdd[1,%2,%3,%4]");
    QTest::newRow("one byte more") << 0 << qint64(6291457) << 1 << 0
                                   << QStringLiteral("addExpressFail6M[1,%2,%3,%4]");
}

void TestImageThread::addLimits()
{
    QFETCH(int, groupCount);
    QFETCH(qint64, padTo);
    QFETCH(int, pictures);
    QFETCH(int, entered);
    QFETCH(QString, tips);

    Group group;
    const QStringList paths = writePictures(group.dir.filePath(QStringLiteral("src")), pictures);
    if (padTo > 0) {
        // Zero bytes after the end of the picture change its size and leave the image data in
        // front of them as it was. The scope closes the file, which writes the padding out before
        // the add job reads it.
        QFile file(paths.first());
        QVERIFY(file.open(QIODevice::Append));
        file.write(QByteArray(int(padTo - file.size()), '\0'));
    }
    const AddResult result = add(group, paths, groupCount);
    QCOMPARE(result.tips, tips);
    // The list and the folder must agree: a picture left out is neither listed nor left behind as
    // a copy.
    QCOMPARE(group.fileNames().size(), entered);
    QCOMPARE(QDir(group.folder).entryList({QStringLiteral("*.png")}).size(), entered);
}

void TestImageThread::addRefusesHostileFiles_data()
{
    QTest::addColumn<QString>("name");
    for (const QString& name : HostilePictures::names())
        QTest::newRow(qPrintable(name)) << name;
}

// Nothing that is no picture to show is hashed, copied or entered; the tip says why.
void TestImageThread::addRefusesHostileFiles()
{
    QFETCH(QString, name);
    Group group;
    const QString source = group.dir.filePath(QStringLiteral("src"));
    // Fills the source folder with the files that the rows name; each row uses one of them
    // together with a sound picture.
    HostilePictures::make(source);
    // The sound picture comes after the refused one in the same job, which shows that a refusal
    // does not stop the rest.
    const QString sound = writePicture(source, 3);
    AddResult result;
    // Measures how far memory rises while the job runs. The lambda stores its result through the
    // reference, so one run serves both the tip and the measurement.
    const qint64 grown = HostilePictures::peakGrowthMiB(
        [&] { result = add(group, {source + QLatin1Char('/') + name, sound}, 0); });
    QCOMPARE(result.tips, QStringLiteral("successAndFailToAddExpression[1,1,%3,%4]emoRefusedPictures"));
    QCOMPARE(group.fileNames(), QStringList{CommonFun::getFileMd5(sound) + QStringLiteral(".png")});
    // The two files are the sound picture's copy and UserDefine.xml. Hidden files are counted too,
    // so a temporary or lock file left behind would fail here.
    QCOMPARE(QDir(group.folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
}

void TestImageThread::addSamePictureTwice()
{
    Group group;
    // The copy is named after the MD5 of its content, so adding the same bytes again leads to the
    // same name. The second add is told of one picture in the group, must count it as existing,
    // and must leave the single entry alone.
    const QString picture = writePicture(group.dir.filePath(QStringLiteral("src")), 7);
    QCOMPARE(add(group, {picture}, 0).tips, QStringLiteral("emoAlreadyAdd[1,%2,%3,%4]"));
    QCOMPARE(add(group, {picture}, 1).tips, QStringLiteral("expressFailSomeExist[1,%2,%3,%4]"));

    const QStringList names = group.fileNames();
    QCOMPARE(names.size(), 1);
    QCOMPARE(names.first(), CommonFun::getFileMd5(picture) + QStringLiteral(".png"));
    // One entry whose showimage field is there but empty, in contrast to a picture moved between
    // groups, where the field names the picture.
    QCOMPARE(fieldValues(group.xml, QStringLiteral("showimage")), QStringList{QString()});
    QVERIFY(readText(group.xml).startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    QVERIFY(readText(group.xml).contains("<emoticons>"));
}

void TestImageThread::addArrivesInBatches()
{
    Group group;
    QStringList pictures = writePictures(group.dir.filePath(QStringLiteral("src")), 50);
    // toNativeSeparators changes nothing on Unix, so the replace turns every slash of this one
    // path into a backslash. The picture must still be found, otherwise only 49 would be entered.
    pictures.replace(3, QDir::toNativeSeparators(pictures.at(3)).replace(QLatin1Char('/'), QLatin1Char('\\')));
    // Put among the first 24 paths, where it would shorten the first batch if failures took up a
    // place in it.
    pictures.insert(10, group.dir.filePath(QStringLiteral("missing.png")));
    const AddResult result = add(group, pictures, 0);
    // There are 51 paths, of which 50 can be copied: 24 + 24 + 2 = 50.
    QCOMPARE(result.batchSizes, (QList<int>{24, 24, 2}));
    QCOMPARE(group.fileNames().size(), 50);
    // A picture that cannot be copied is a failure and never entered.
    QCOMPARE(result.tips, QStringLiteral("successAndFailToAddExpression[50,1,%3,%4]"));
}

void TestImageThread::resultTips_data()
{
    // Each role keeps its own number through the rows, 3 failed, 4 existing, 2 added and 1 too
    // large, so swapped arguments show up. In "all four", [2,4,3,1] reads added, existing, failed,
    // too large, which is not the order of the parameters.
    QTest::addColumn<QList<int>>("counts"); // fail, exist, added, tooLarge, groupCount
    QTest::addColumn<QString>("tips");
    QTest::newRow("added, large") << QList<int>{0, 0, 2, 1, 0} << "addExpressSucc6M[2,1,%3,%4]";
    QTest::newRow("added, large, fail") << QList<int>{3, 0, 2, 1, 0}
                                        << "addExpressSuccExist6MHasFailure[2,3,1,%4]";
    QTest::newRow("added, large, exist") << QList<int>{0, 4, 2, 1, 0} << "addExpressSuccExist6M[2,4,1,%4]";
    QTest::newRow("all four") << QList<int>{3, 4, 2, 1, 0} << "addExpressSuccExistFail6M[2,4,3,1]";
    QTest::newRow("added, exist, fail") << QList<int>{3, 4, 2, 0, 0} << "expressAddSomeSuccessExsit[2,4,3,%4]";
    QTest::newRow("added, exist") << QList<int>{0, 4, 2, 0, 0} << "successaddAndExistofExpression[2,4,%3,%4]";
    // 498 in the group plus 2 added reaches 500, so the note about the full group follows the
    // usual tip.
    QTest::newRow("added to full") << QList<int>{0, 0, 2, 0, 498} << "emoAlreadyAdd[2,%2,%3,%4]emoSizeMaxTip";
    QTest::newRow("none, large, exist") << QList<int>{0, 4, 0, 1, 0} << "addExpressFailExist6M[4,1,%3,%4]";
    // With nothing added and the group at 500, the full group is reported even though existing and
    // too large pictures were counted as well.
    QTest::newRow("none, full wins") << QList<int>{0, 4, 0, 1, 500} << "emoGrpMaxSize";
    // When every count is zero the result is still a failure tip and not an empty text.
    QTest::newRow("nothing at all") << QList<int>{0, 0, 0, 0, 0} << "failToAddExpression";
}

void TestImageThread::resultTips()
{
    QFETCH(QList<int>, counts);
    QFETCH(QString, tips);
    // The fourth argument is a fixed 99 that appears in no expected tip, so a tip that printed it
    // would fail every row.
    QCOMPARE(CImageThread::getAddResultTips(counts[0], counts[1], counts[2], 99, counts[3], counts[4]), tips);
}

void TestImageThread::listFileOperations()
{
    QTemporaryDir dir;
    // Neither deep nor er exists yet, so createXmlFile has to make the parent folders itself.
    const QString xml = dir.filePath(QStringLiteral("deep/er/UserDefine.xml"));
    // Node is a QMap, which sorts by key: the fields reach the file as explain, image, shortcut,
    // showimage, whatever order they are written in here.
    const auto entry = [](const QString& image) {
        return Node{{QStringLiteral("explain"), QStringLiteral("e")}, {QStringLiteral("image"), image},
                    {QStringLiteral("shortcut"), QStringLiteral("s")}, {QStringLiteral("showimage"), QString()}};
    };
    QVERIFY(CImageThread::createXmlFile(xml, QStringLiteral("emoticons")));
    CImageThread::appendNodeList(xml, QStringLiteral("emoticon"),
                                 {entry("a"), entry("b"), entry("a"), entry("c"), entry("d")});

    // removeNode takes out the first match only: a, b, a, c, d becomes b, a, c, d. The second "a"
    // goes with the list variant below.
    CImageThread::removeNode(xml, QStringLiteral("image"), QStringLiteral("a"));
    QCOMPARE(fieldValues(xml, QStringLiteral("image")), (QStringList{"b", "a", "c", "d"}));
    CImageThread::removeNodeList(xml, QStringLiteral("image"), {QStringLiteral("a"), QStringLiteral("d")});
    QCOMPARE(fieldValues(xml, QStringLiteral("image")), (QStringList{"b", "c"}));
    // Values are compared with regard to case, so "C" does not match "c" and the list stays as it
    // is.
    CImageThread::removeNode(xml, QStringLiteral("image"), QStringLiteral("C"));
    QCOMPARE(fieldValues(xml, QStringLiteral("image")), (QStringList{"b", "c"}));

    // The moved entry is written anew and does not keep its old fields: showimage takes the
    // picture's name and explain, which was "e", comes out empty. The entry it passes keeps its
    // own values.
    CImageThread::moveNodeToFirst(xml, QStringLiteral("image"), QStringLiteral("c"));
    QCOMPARE(fieldValues(xml, QStringLiteral("image")), (QStringList{"c", "b"}));
    QCOMPARE(fieldValues(xml, QStringLiteral("showimage")), (QStringList{"c", ""}));
    QCOMPARE(fieldValues(xml, QStringLiteral("explain")), (QStringList{"", "e"}));
    // Fields in name order, four spaces a level.
    QVERIFY(readText(xml).contains("    <emoticon>\n        <explain></explain>\n        <image>c</image>"));

    // A list file that does not parse is left as it is.
    const QString broken = dir.filePath(QStringLiteral("broken.xml"));
    // Both elements are left open, so parsing fails. Neither an append nor a removal may replace
    // such a file with a fresh list, because its content would then be gone.
    writeText(broken, "<emoticons><emoticon>");
    CImageThread::appendNode(broken, QStringLiteral("emoticon"), entry("x"));
    CImageThread::removeNode(broken, QStringLiteral("image"), QStringLiteral("x"));
    QCOMPARE(readText(broken), QByteArray("<emoticons><emoticon>"));

    // writeNodeList creates the file with its own root, also for no entries, then appends.
    const QString cloud = dir.filePath(QStringLiteral("cloud/UserDefine.xml"));
    CImageThread::writeNodeList(cloud, QStringLiteral("emoticon"), {});
    // The root here is emotions, unlike the emoticons root given to createXmlFile above. The
    // closing bracket is left out of the search so that an empty root written as a self-closing
    // tag matches too.
    QVERIFY(readText(cloud).contains("<emotions"));
    CImageThread::writeNodeList(cloud, QStringLiteral("emoticon"), {entry("n")});
    QCOMPARE(fieldValues(cloud, QStringLiteral("image")), QStringList{"n"});
}

void TestImageThread::cloudJobs_data()
{
    // The numbers 8 to 12 select the case in the switch of cloudJobs. An empty request differs by
    // job: 8 and 9 still announce the version, while 10, 11 and 12 leave the list alone and
    // announce nothing.
    QTest::addColumn<int>("job");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("versionSignals");
    QTest::addColumn<int>("promotionSignals");
    const QStringList none;
    // The file starts with the entries 1, 2, 3.
    QTest::newRow("8 delete two") << 8 << QStringList{"1", "3"} << QStringList{"2"} << 1 << 0;
    QTest::newRow("8 delete none") << 8 << none << QStringList{"1", "2", "3"} << 1 << 0;
    // The moved entries go behind the rest in the order of the request: 1, 2, 3 with 1 and 2 moved
    // gives 3, 1, 2.
    QTest::newRow("9 move to end") << 9 << QStringList{"1", "2"} << QStringList{"3", "1", "2"} << 1 << 0;
    QTest::newRow("9 empty") << 9 << none << QStringList{"1", "2", "3"} << 1 << 0;
    QTest::newRow("10 append") << 10 << QStringList{"4"} << QStringList{"1", "2", "3", "4"} << 1 << 0;
    QTest::newRow("10 empty") << 10 << none << QStringList{"1", "2", "3"} << 0 << 0;
    QTest::newRow("11 reset") << 11 << QStringList{"5", "6"} << QStringList{"5", "6"} << 1 << 0;
    QTest::newRow("11 empty") << 11 << none << QStringList{"1", "2", "3"} << 0 << 0;
    // A promotion list is replaced like the list of job 11, but its version goes out through
    // signal_updatePromVersion alone.
    QTest::newRow("12 reset") << 12 << QStringList{"7"} << QStringList{"7"} << 0 << 1;
    QTest::newRow("12 empty") << 12 << none << QStringList{"1", "2", "3"} << 0 << 0;
}

void TestImageThread::cloudJobs()
{
    QFETCH(int, job);
    QFETCH(QStringList, ids);
    QFETCH(QStringList, after);
    QFETCH(int, versionSignals);
    QFETCH(int, promotionSignals);

    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("cloud/UserDefine.xml"));
    // The starting entries carry "t" as their time, which differs from every time that cloudRecord
    // makes. A job that writes a record's data can thus be told from one that keeps the old entry.
    QList<Node> start;
    for (const QString& id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
        start << Node{{QStringLiteral("imagename"), id + QStringLiteral(".png")},
                      {QStringLiteral("imagetime"), QStringLiteral("t")}, {QStringLiteral("requestId"), id}};
    CImageThread::writeNodeList(xml, QStringLiteral("emoticon"), start);

    QList<GIFEMOTICON> records;
    for (const QString& id : qAsConst(ids))
        records << cloudRecord(id);
    CImageThread thread;
    thread.setEmoGroupInfo(QStringLiteral("cloudImg"), xml, dir.filePath(QStringLiteral("cloud")), 3, {});
    QSignalSpy version(&thread, &CImageThread::signal_updateVersion);
    QSignalSpy promotion(&thread, &CImageThread::signal_updatePromVersion);
    const QString v = QStringLiteral("v9");
    switch (job) {
    case 8: thread.deleteCloudEmoticons(ids, v); break;
    case 9: thread.moveCloudEmoticons(records, v); break;
    case 10: thread.appendCloudEmoticons(records, v); break;
    case 11: thread.resetCloudEmoticons(records, v); break;
    case 12: thread.resetPromptionEmoticons(records, v); break;
    }
    runToEnd(thread);

    QCOMPARE(fieldValues(xml, QStringLiteral("requestId")), after);
    QCOMPARE(version.size(), versionSignals);
    QCOMPARE(promotion.size(), promotionSignals);
    if (!version.isEmpty())
        QCOMPARE(version.at(0).at(0).toString(), v);
    // Deletion is left out, since its ids name entries that are gone. In the other jobs the last
    // record requested is also the last entry. For job 9 the time must change from "t" to
    // 16000000002, so moving an entry also refreshes it from the record.
    if (!ids.isEmpty() && job >= 9) {
        QCOMPARE(fieldValues(xml, QStringLiteral("imagename")).last(), ids.last() + QStringLiteral(".png"));
        QCOMPARE(fieldValues(xml, QStringLiteral("imagetime")).last(), cloudRecord(ids.last()).strTime);
        QVERIFY(readText(xml).contains("<emotions>"));
    }
}

void TestImageThread::deleteStaysInsideGroup()
{
    Group group;
    const AddResult added = add(group, writePictures(group.dir.filePath(QStringLiteral("src")), 2), 0);
    QCOMPARE(added.tips, QStringLiteral("emoAlreadyAdd[2,%2,%3,%4]"));
    const QStringList names = group.fileNames();

    // Each call runs a new job that is given the names currently in the list. A failing QCOMPARE
    // in the lambda leaves only the lambda; the failure is recorded all the same and the test goes
    // on.
    const auto runDelete = [&group](const QString& path) {
        CImageThread job;
        job.setEmoGroupInfo(QStringLiteral("mine"), group.xml, group.folder, 2, group.fileNames());
        QSignalSpy done(&job, &CImageThread::signal_deleteEmoFinished);
        job.deleteEmoticon(path);
        runToEnd(job);
        QCOMPARE(done.size(), 1);
        QCOMPARE(done.at(0).at(1).toString(), path);
    };
    runDelete(group.folder + QLatin1Char('/') + names.first());
    QCOMPARE(group.fileNames(), QStringList{names.last()});
    QVERIFY(!QFileInfo::exists(group.folder + QLatin1Char('/') + names.first()));

    // Two entries naming one picture: deleting one keeps the file the other still shows.
    const QString twice = group.folder + QLatin1Char('/') + names.last();
    // Adds the entry straight to the list file without a job, which makes a duplicate that add
    // itself would refuse.
    QVERIFY(CImageThread::appendNode(group.xml, QStringLiteral("emoticon"),
                                     {{QStringLiteral("image"), names.last()}, {QStringLiteral("showimage"), names.last()}}));
    QCOMPARE(group.fileNames(), (QStringList{names.last(), names.last()}));
    runDelete(twice);
    QCOMPARE(group.fileNames(), QStringList{names.last()});
    QVERIFY(QFileInfo::exists(twice));

    // A path outside the group's folder loses its entry but never its file.
    const QString outside = writePicture(group.dir.filePath(QStringLiteral("elsewhere")), 1, names.last());
    runDelete(outside);
    QVERIFY(group.fileNames().isEmpty());
    QVERIFY(QFileInfo::exists(outside));
    QVERIFY(QFileInfo::exists(group.folder + QLatin1Char('/') + names.last()));
}

void TestImageThread::moveToGroup()
{
    Group from;
    add(from, writePictures(from.dir.filePath(QStringLiteral("src")), 1), 0);
    const QString source = from.folder + QLatin1Char('/') + from.fileNames().first();
    const QString toFolder = from.dir.filePath(QStringLiteral("other"));
    const QString toXml = toFolder + QStringLiteral("/UserDefine.xml");

    // targetNames are the pictures the job is to take as already present in the target group. The
    // result holds the success flag, the number of signal_addEmoticon and the tip; value(0) gives
    // an invalid QVariant for a signal that never came, so the comparison fails and nothing is
    // read out of range.
    const auto move = [&](const QString& picture, QStringList targetNames) {
        auto* job = new CImageThread;
        job->setEmoGroupInfo(QStringLiteral("mine"), from.xml, from.folder, 1, targetNames);
        auto* moved = new QSignalSpy(job, &CImageThread::signal_moveToGroupFinished);
        auto* added = new QSignalSpy(job, &CImageThread::signal_addEmoticon);
        auto* tips = new QSignalSpy(job, &CImageThread::signal_addEmoFinished);
        job->moveEmoticonToGroup(QStringLiteral("other"), toFolder, picture, toXml);
        runToEnd(*job);
        const QList<QVariant> result{moved->value(0).value(0), added->size(), tips->value(0).value(0)};
        delete moved;
        delete added;
        delete tips;
        delete job;
        return result;
    };
    QCOMPARE(move(source, {}), (QList<QVariant>{true, 1, QString()}));
    QCOMPARE(fieldValues(toXml, QStringLiteral("image")), QStringList{QFileInfo(source).fileName()});
    QCOMPARE(fieldValues(toXml, QStringLiteral("showimage")), QStringList{QFileInfo(source).fileName()});
    // The job copies the picture and leaves the source where it is, so deleting it is up to
    // whoever receives the success flag.
    QVERIFY(QFileInfo::exists(source));

    // The target already knows the name, so nothing is entered and the tip differs from that of a
    // failed write.
    QCOMPARE(move(source, {QFileInfo(source).fileName()}),
             (QList<QVariant>{false, 0, QStringLiteral("expressionExist")}));
    // With no name known in the target, the missing source file alone makes the move fail.
    QCOMPARE(move(from.dir.filePath(QStringLiteral("gone.png")), {}).at(0), QVariant(false));
}

void TestImageThread::unusableListFile_data()
{
    QTest::addColumn<bool>("move");
    QTest::addColumn<bool>("directory");
    QTest::newRow("add, damaged") << false << false;
    QTest::newRow("add, directory in its place") << false << true;
    QTest::newRow("move, damaged") << true << false;
    QTest::newRow("move, directory in its place") << true << true;
}

// A list file that cannot be read or rewritten fails the job, keeps its bytes and never
// lets the caller delete the moved picture's source.
void TestImageThread::unusableListFile()
{
    QFETCH(bool, move);
    QFETCH(bool, directory);

    Group group;
    const QString picture = writePicture(group.dir.filePath(QStringLiteral("src")), 3);
    QVERIFY(QDir().mkpath(group.folder));
    // The open tags make it unparsable, and the entry kept.png shows whether the job replaced the
    // file with a fresh list.
    const QByteArray damaged("<emoticons><emoticon><image>kept.png</image>");
    // A directory can neither be opened as a list file nor be replaced by one, and unlike file
    // permissions it also stops a test run as root.
    if (directory)
        QVERIFY(QDir().mkpath(group.xml));
    else
        writeText(group.xml, damaged);

    CImageThread job;
    job.setEmoGroupInfo(QStringLiteral("mine"), group.xml, group.folder, 0, {});
    QSignalSpy moved(&job, &CImageThread::signal_moveToGroupFinished);
    QSignalSpy entered(&job, &CImageThread::signal_addEmoticon);
    QSignalSpy finished(&job, &CImageThread::signal_addEmoFinished);
    // The move is aimed at the same damaged list and folder that the add uses, so both kinds of
    // job meet the same obstacle.
    if (move)
        job.moveEmoticonToGroup(QStringLiteral("other"), group.folder, picture, group.xml);
    else
        job.addEmoticons({picture});
    runToEnd(job);

    // A failed move ends with the add tip as well as its own signal, so the same checks serve both
    // kinds of job.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("failToAddExpression"));
    QVERIFY(entered.isEmpty());
    if (move) {
        QCOMPARE(moved.size(), 1);
        QCOMPARE(moved.at(0).at(0).toBool(), false);
    }
    QVERIFY(QFileInfo::exists(picture));
    if (directory)
        QVERIFY(QFileInfo(group.xml).isDir());
    else
        QCOMPARE(readText(group.xml), damaged);
}

void TestImageThread::killedDuringRewrites_data()
{
    QTest::addColumn<int>("afterMs");
    QTest::newRow("early") << 15;
    QTest::newRow("later") << 60;
    QTest::newRow("long list") << 250;
}

// kill -9 at any moment leaves a list that parses and holds every entry whose write was
// reported, plus at most the one in flight.
void TestImageThread::killedDuringRewrites()
{
    // Milliseconds the worker runs before it is killed in the first round; each further round adds
    // 7, so the early row covers 15 to 50 ms and the kill does not keep falling on the same step.
    QFETCH(int, afterMs);
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("group/UserDefine.xml"));
    QVERIFY(CImageThread::createXmlFile(xml, QStringLiteral("emoticons")));
    for (int round = 0; round < 6; ++round) {
        // All rounds use one list, so it grows and a new worker must cope with whatever the killed
        // one left. Only entries beyond this number belong to the current round.
        const int before = parsedImages(xml).size();
        QScopedPointer<QProcess> worker(startWorker({QStringLiteral("append"), xml}));
        QVERIFY(worker->waitForStarted());
        QTest::qWait(afterMs + round * 7);
        worker->kill();
        QVERIFY(worker->waitForFinished());
        // The worker prints one line for each finished write. With 40 entries before and 12 lines
        // printed, the list must hold 52 entries, or 53 if the kill fell between the last write
        // and its line.
        const int reported = before + worker->readAllStandardOutput().count('\n');
        const QStringList images = parsedImages(xml);
        QVERIFY2(images.size() >= reported && images.size() <= reported + 1,
                 qPrintable(QStringLiteral("%1 entries, %2 reported").arg(images.size()).arg(reported)));
    }
}

// Two instances of one user adding to one group at once: every picture ends up listed.
void TestImageThread::twoProcessesAddAtOnce()
{
    Group group;
    const QStringList pictures = writePictures(group.dir.filePath(QStringLiteral("src")), 16);
    // The group has no folder or list yet, so both processes may try to create them at the same
    // moment. With one job per picture the list is rewritten up to 16 times, and a rewrite based
    // on an outdated read would drop the other process's entry.
    QScopedPointer<QProcess> first(startWorker(QStringList{QStringLiteral("add"), group.folder} + pictures.mid(0, 8)));
    QScopedPointer<QProcess> second(startWorker(QStringList{QStringLiteral("add"), group.folder} + pictures.mid(8)));
    for (QProcess* worker : {first.data(), second.data()}) {
        // The limit turns two workers that block each other into a failure instead of a test that
        // never ends.
        QVERIFY(worker->waitForFinished(60000));
        QCOMPARE(worker->exitCode(), 0);
    }
    QCOMPARE(parsedImages(group.xml).size(), 16);
}

// Both instances add the same pictures: each is listed once, whichever came second.
void TestImageThread::twoProcessesAddOnePicture()
{
    Group group;
    const QStringList pictures = writePictures(group.dir.filePath(QStringLiteral("src")), 6);
    QScopedPointer<QProcess> first(startWorker(QStringList{QStringLiteral("add"), group.folder} + pictures));
    QScopedPointer<QProcess> second(startWorker(QStringList{QStringLiteral("add"), group.folder} + pictures));
    for (QProcess* worker : {first.data(), second.data()}) {
        QVERIFY(worker->waitForFinished(60000));
        QCOMPARE(worker->exitCode(), 0);
    }
    QStringList images = parsedImages(group.xml);
    // Counted before and after removing duplicates: the first check finds an extra or lost entry,
    // the second finds a picture listed twice in place of a missing one, which still makes six.
    QCOMPARE(images.size(), 6);
    images.removeDuplicates();
    QCOMPARE(images.size(), 6);
}

void TestImageThread::unwritableListJobs_data()
{
    QTest::addColumn<int>("job");
    QTest::newRow("delete") << int(CImageThread::JobDelete);
    QTest::newRow("move to the front") << int(CImageThread::JobMoveToFirst);
    QTest::newRow("cloud delete") << int(CImageThread::JobDeleteCloud);
    QTest::newRow("cloud move") << int(CImageThread::JobMoveCloud);
    QTest::newRow("cloud append") << int(CImageThread::JobAppendCloud);
    QTest::newRow("cloud list") << int(CImageThread::JobResetCloud);
    QTest::newRow("promotion list") << int(CImageThread::JobResetPromotion);
}

// A list job whose list cannot be written (a folder in its place stops root too) says so,
// reports nothing as done and hands on no version to keep.
void TestImageThread::unwritableListJobs()
{
    QFETCH(int, job);
    Group group;
    // Lies inside the group's folder, so the delete job has a real file that it could remove
    // before it learns that the list cannot be written.
    const QString picture = writePicture(group.folder, 1);
    QVERIFY(QDir().mkpath(group.xml));

    CImageThread thread;
    thread.setEmoGroupInfo(QStringLiteral("mine"), group.xml, group.folder, 1, {QFileInfo(picture).fileName()});
    QSignalSpy notSaved(&thread, &CImageThread::signal_listNotSaved);
    QSignalSpy deleted(&thread, &CImageThread::signal_deleteEmoFinished);
    QSignalSpy moved(&thread, &CImageThread::signal_moveEmoToFirstFinished);
    QSignalSpy version(&thread, &CImageThread::signal_updateVersion);
    QSignalSpy promVersion(&thread, &CImageThread::signal_updatePromVersion);
    const QList<GIFEMOTICON> records{cloudRecord(QStringLiteral("a"))};
    const QString v = QStringLiteral("v7");
    switch (job) {
    case CImageThread::JobDelete: thread.deleteEmoticon(picture); break;
    case CImageThread::JobMoveToFirst: thread.moveEmoticonToFirst(picture); break;
    case CImageThread::JobDeleteCloud: thread.deleteCloudEmoticons({QStringLiteral("a")}, v); break;
    case CImageThread::JobMoveCloud: thread.moveCloudEmoticons(records, v); break;
    case CImageThread::JobAppendCloud: thread.appendCloudEmoticons(records, v); break;
    case CImageThread::JobResetCloud: thread.resetCloudEmoticons(records, v); break;
    case CImageThread::JobResetPromotion: thread.resetPromptionEmoticons(records, v); break;
    // Fails before runToEnd, which would otherwise be given a thread that was never started.
    default: QFAIL("no such job");
    }
    runToEnd(thread);

    QCOMPARE(notSaved.size(), 1);
    QCOMPARE(notSaved.at(0).at(0).toString(), QStringLiteral("mine"));
    // Jobs on a single local picture name its path in the failure, so the receiver can tell which
    // one it concerns; jobs on the cloud lists give an empty path.
    const bool local = job == CImageThread::JobDelete || job == CImageThread::JobMoveToFirst;
    QCOMPARE(notSaved.at(0).at(1).toString(), local ? picture : QString());
    // Sizes cannot be negative, so a sum of 0 means that none of the four signals came.
    QCOMPARE(deleted.size() + moved.size() + version.size() + promVersion.size(), 0);
    QVERIFY(QFileInfo::exists(picture));
    QVERIFY(QFileInfo(group.xml).isDir());
}

void TestImageThread::failedAddLeavesNoCopies_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("alreadyThere");
    QTest::newRow("one picture") << 1 << false;
    // Three more than a batch holds, so the copies of a completed batch must be taken back too,
    // and that batch must not have been announced before the list was written.
    QTest::newRow("more than a batch") << CImageThread::kBatchSize + 3 << false;
    QTest::newRow("unlisted copy already in the folder") << 2 << true;
}

// An add whose list cannot be written (a file where its folder must go) reports no
// picture and takes away every copy it made; a file it found in place stays.
void TestImageThread::failedAddLeavesNoCopies()
{
    QFETCH(int, count);
    QFETCH(bool, alreadyThere);
    Group group;
    const QStringList pictures = writePictures(group.dir.filePath(QStringLiteral("src")), count);
    QVERIFY(QDir().mkpath(group.folder));
    QString found;
    if (alreadyThere) {
        // Exactly the name the job gives its own copy of the first picture, so it meets a file at
        // its destination and has to remember that it did not make it.
        found = group.folder + QLatin1Char('/') + CommonFun::getFileMd5(pictures.at(0)) + QStringLiteral(".png");
        QVERIFY(QFile::copy(pictures.at(0), found));
    }
    // A plain file stands where the list's folder would be, so the list cannot be created, while
    // the picture folder stays writable. The copies succeed and the job fails only afterwards.
    const QString blocker = group.dir.filePath(QStringLiteral("lists"));
    writeText(blocker, "a file, not a folder");
    const QString xml = blocker + QStringLiteral("/UserDefine.xml");

    CImageThread job;
    job.setEmoGroupInfo(QStringLiteral("mine"), xml, group.folder, 0, {});
    QSignalSpy entered(&job, &CImageThread::signal_addEmoticon);
    QSignalSpy finished(&job, &CImageThread::signal_addEmoFinished);
    job.addEmoticons(pictures);
    runToEnd(job);

    QVERIFY(entered.isEmpty());
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toString(), QStringLiteral("failToAddExpression"));
    // Hidden files are included, so a partly written copy under a hidden name counts as left
    // behind.
    const QStringList left = QDir(group.folder).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(left, alreadyThere ? QStringList{QFileInfo(found).fileName()} : QStringList());
}

// kill -9 while pictures move to the front: the list always parses and holds every
// picture exactly once.
void TestImageThread::moveToFrontKilledLosesNothing()
{
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("group/UserDefine.xml"));
    QVERIFY(CImageThread::createXmlFile(xml, QStringLiteral("emoticons")));
    // 0.png to 4.png are already in sorted order, so the sorted names read back later can be
    // compared with this list directly.
    QStringList names;
    for (int n = 0; n < 5; ++n)
        names << QStringLiteral("%1.png").arg(n);
    QList<Node> entries;
    for (const QString& name : qAsConst(names))
        entries << Node{{QStringLiteral("image"), name}, {QStringLiteral("showimage"), name}};
    QVERIFY(CImageThread::appendNodeList(xml, QStringLiteral("emoticon"), entries));

    for (int round = 0; round < 16; ++round) {
        QScopedPointer<QProcess> worker(startWorker({QStringLiteral("front"), xml}));
        QVERIFY(worker->waitForStarted());
        // Killed after a varying number of finished moves, somewhere inside the next one.
        int done = 0;
        // Round 0 waits for one finished move, round 4 for five, and round 5 starts at one again.
        // One read may bring several lines, so the count can pass the goal; it is a minimum and
        // not an exact number.
        while (done < 1 + round % 5) {
            QVERIFY(worker->waitForReadyRead(30000));
            done += worker->readAllStandardOutput().count('\n');
        }
        worker->kill();
        QVERIFY(worker->waitForFinished());
        QStringList images = parsedImages(xml);
        // Where the kill fell decides the order, so the names are sorted first. The comparison
        // then shows a lost picture as well as one listed twice.
        images.sort();
        QCOMPARE(images, names);
    }
}

void TestImageThread::abandonedLockFileIsTaken_data()
{
    // The three lines that tell where and when a lock was written. Each row with a holder replaces
    // one of them and keeps this machine's values for the other two, so a single difference has to
    // be enough.
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray machine = QSysInfo::machineUniqueId();
    const QByteArray boot = QSysInfo::bootUniqueId();
    // The holder's lines after its pid and program; null for an empty lock file.
    QTest::addColumn<QByteArray>("holder");
    // For an empty lock file: how far back its time lies.
    QTest::addColumn<int>("ageSecs");
    QTest::newRow("empty, a minute old") << QByteArray() << 60;
    // A negative age puts the file's time in the future: addSecs(-ageSecs) adds 86400 seconds. An
    // age computed from that time is negative and would not reach a waiting limit for a whole day.
    QTest::newRow("empty, dated a day ahead") << QByteArray() << -86400;
    QTest::newRow("another host") << QByteArray("host-elsewhere\n" + machine + "\n" + boot) << 0;
    QTest::newRow("another machine id") << QByteArray(host + "\nffeeddccbbaa99887766554433221100\n" + boot) << 0;
    QTest::newRow("an earlier boot") << QByteArray(host + "\n" + machine + "\n00000000-1111-2222-3333-444444444444") << 0;
}

// A process killed between making its lock file and writing its name leaves an empty lock file:
// the next job takes it once it has stayed unreadable a while, instead of waiting for ever.
// A lock written on another machine, or before this boot, names a pid that means nothing here,
// though a live process of this program has it now (this one): it is taken at once.
void TestImageThread::abandonedLockFileIsTaken()
{
    QFETCH(QByteArray, holder);
    QFETCH(int, ageSecs);
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("group/UserDefine.xml"));
    const QStringList names{QStringLiteral("0.png"), QStringLiteral("1.png")};
    QVERIFY(writeList(xml, names));
    QFile lock(xml + QStringLiteral(".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    // Tests for null and not for empty: a null holder selects the rows whose lock file has no
    // content at all.
    if (holder.isNull()) {
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addSecs(-ageSecs), QFileDevice::FileModificationTime));
    } else {
        // The rows for another host and another machine copy this boot id, so a system that
        // reports none fails here and does not run them with an empty line.
        QVERIFY(!QSysInfo::bootUniqueId().isEmpty());
        // The lock text has five lines, each ended by a newline: pid, program name, host, machine
        // id and boot id.
        const QByteArray text = QByteArray::number(QCoreApplication::applicationPid()) + '\n'
            + QCoreApplication::applicationName().toUtf8() + '\n' + holder + '\n';
        QCOMPARE(lock.write(text), qint64(text.size()));
    }
    // Closing writes the text out, so the job does not find a lock file that still looks empty.
    lock.close();

    const QString folder = QFileInfo(xml).absolutePath();
    CImageThread job;
    job.setEmoGroupInfo(QStringLiteral("mine"), xml, folder, names.size(), names);
    job.moveEmoticonToFirst(folder + QStringLiteral("/1.png"));
    // The wait is bounded, so a lock that is never taken over becomes a failed check further down
    // and not a hanging test.
    const bool ended = job.wait(60000);
    if (!ended) {
        // Lets the waiting job go, so the failure is reported and not a destroyed running thread.
        QFile::remove(xml + QStringLiteral(".lock"));
        job.wait();
    }
    QVERIFY(ended);
    QCOMPARE(fieldValues(xml, QStringLiteral("image")), (QStringList{QStringLiteral("1.png"), QStringLiteral("0.png")}));
}

void TestImageThread::foreignLockRefusesJob_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("folder") << "folder";
    QTest::newRow("dangling link") << "link";
    QTest::newRow("FIFO") << "fifo";
}

// What is not a file in the lock's place is neither taken nor waited on: the job is refused
// with the list's failure, and the list stays as it was.
void TestImageThread::foreignLockRefusesJob()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("group/UserDefine.xml"));
    const QStringList names{QStringLiteral("0.png"), QStringLiteral("1.png")};
    QVERIFY(writeList(xml, names));
    const QString lock = xml + QStringLiteral(".lock");
    // Each kind misleads a simple check in its own way. A folder exists but cannot be opened as a
    // file, a link without a target looks absent to a test that follows links, and a plain open of
    // a FIFO for reading blocks until a writer appears.
    if (kind == QLatin1String("folder"))
        QVERIFY(QDir().mkpath(lock));
    else if (kind == QLatin1String("link"))
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), lock));
    else
        QCOMPARE(::mkfifo(QFile::encodeName(lock).constData(), 0600), 0);

    const QString folder = QFileInfo(xml).absolutePath();
    CImageThread job;
    QSignalSpy refused(&job, &CImageThread::signal_listNotSaved);
    QSignalSpy done(&job, &CImageThread::signal_moveEmoToFirstFinished);
    job.setEmoGroupInfo(QStringLiteral("mine"), xml, folder, names.size(), names);
    job.moveEmoticonToFirst(folder + QStringLiteral("/1.png"));
    const bool ended = job.wait(60000);
    if (!ended) {
        // Lets the waiting job go, so the failure is reported and not a destroyed running thread:
        // a writer opens the FIFO its reader waits on.
        const int writer = ::open(QFile::encodeName(lock).constData(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0)
            ::close(writer);
        // Removes the folder kind; the next line removes the link or the FIFO, which are not
        // directories.
        QDir(lock).removeRecursively();
        QFile::remove(lock);
        job.wait();
    }
    QVERIFY(ended);
    // Waiting on the thread runs no event loop, so whatever the job queued for this thread is
    // delivered here, before the spies are counted.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().at(0).toString(), QStringLiteral("mine"));
    QCOMPARE(done.size(), 0);
    QCOMPARE(fieldValues(xml, QStringLiteral("image")), names);
}

void TestImageThread::foreignLockEndsEveryJob_data()
{
    QTest::addColumn<int>("job");
    // The signals differ in their parameters, so a row carries the SIGNAL() text, from which
    // QSignalSpy can be built at run time. A name or parameter list that does not match would give
    // a spy that records nothing.
    QTest::addColumn<QByteArray>("end");
    QTest::newRow("add") << int(CImageThread::JobAdd) << QByteArray(SIGNAL(signal_addEmoFinished(QString, QString)));
    QTest::newRow("import") << int(CImageThread::JobImport) << QByteArray(SIGNAL(signal_addEmoFinished(QString, QString)));
    QTest::newRow("export") << int(CImageThread::JobExport) << QByteArray(SIGNAL(signal_imageExportFailed(QString)));
    QTest::newRow("move to a group") << int(CImageThread::JobMoveToGroup)
                                     << QByteArray(SIGNAL(signal_moveToGroupFinished(bool, QString, QString)));
    QTest::newRow("delete") << int(CImageThread::JobDelete) << QByteArray(SIGNAL(signal_listNotSaved(QString, QString)));
    QTest::newRow("cloud delete") << int(CImageThread::JobDeleteCloud)
                                  << QByteArray(SIGNAL(signal_listNotSaved(QString, QString)));
}

// Every job refused for its lock ends as that job ends on a failure: what waits for its end
// (the store's add, the grid's picture, the export dialog) is let go.
void TestImageThread::foreignLockEndsEveryJob()
{
    QFETCH(int, job);
    QFETCH(QByteArray, end);
    QTemporaryDir dir;
    const QString xml = dir.filePath(QStringLiteral("group/UserDefine.xml"));
    const QString folder = QFileInfo(xml).absolutePath();
    const QStringList names{QStringLiteral("0.png"), QStringLiteral("1.png")};
    QVERIFY(writeList(xml, names));
    // A folder in the lock's place is the simplest lock that can be neither taken nor waited for,
    // and it stands there before any of the jobs starts.
    QVERIFY(QDir().mkpath(xml + QStringLiteral(".lock")));
    const QString archive = dir.filePath(QStringLiteral("pack.zip"));

    CImageThread thread;
    // Besides the signal that ends this kind of job, the add tip is watched too, because three of
    // the jobs explain the refusal through it.
    QSignalSpy ended(&thread, end.constData());
    QSignalSpy added(&thread, &CImageThread::signal_addEmoFinished);
    thread.setEmoGroupInfo(QStringLiteral("mine"), xml, folder, names.size(), names);
    switch (job) {
    case CImageThread::JobAdd: thread.addEmoticons({writePicture(dir.filePath(QStringLiteral("src")), 1)}); break;
    // No archive exists under this name. The tip expected below is that of the unsaved list, so
    // the refused lock has to decide the outcome and not the missing archive.
    case CImageThread::JobImport: thread.importEmoticons(archive, folder + QLatin1Char('/')); break;
    case CImageThread::JobExport: thread.exportEmoticons(archive); break;
    case CImageThread::JobMoveToGroup:
        thread.moveEmoticonToGroup(QStringLiteral("other"), dir.filePath(QStringLiteral("other")), folder + QStringLiteral("/1.png"),
                                   dir.filePath(QStringLiteral("other/UserDefine.xml")));
        break;
    case CImageThread::JobDelete: thread.deleteEmoticon(folder + QStringLiteral("/1.png")); break;
    // Takes the cloud delete row; a new row whose job has no case of its own would end up here as
    // well.
    default: thread.deleteCloudEmoticons({QStringLiteral("7")}, QStringLiteral("2")); break;
    }
    runToEnd(thread);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(ended.size(), 1);
    if (job == CImageThread::JobAdd || job == CImageThread::JobImport || job == CImageThread::JobMoveToGroup)
        QCOMPARE(added.value(0).value(0).toString(), QStringLiteral("emoListNotSaved"));
    if (job == CImageThread::JobMoveToGroup)
        QCOMPARE(ended.first().first().toBool(), false);
    // Searches the top-level widgets anew on each call, so the same lambda serves the repeated
    // check and the cleanup.
    const auto exportDialogs = [] {
        QList<ImageExportDialog*> dialogs;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* dialog = qobject_cast<ImageExportDialog*>(widget))
                dialogs << dialog;
        }
        return dialogs;
    };
    // A dialog left open fails this row only.
    const auto closeLeft = qScopeGuard([&] { qDeleteAll(exportDialogs()); });
    // The dialog may need the event loop to go away, so the check is repeated with events running
    // until the time is up.
    QTRY_VERIFY_WITH_TIMEOUT(exportDialogs().isEmpty(), TestWait::bound(1000));
    QCOMPARE(fieldValues(xml, QStringLiteral("image")), names);
    // The refusal comes before any output: the target group gets no list file and the export
    // leaves no archive.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("other/UserDefine.xml"))));
    QVERIFY(!QFileInfo::exists(archive));
}

int main(int argc, char* argv[])
{
    // Decided before any test object or QApplication exists, since the worker shows no windows and
    // QTest::qExec would not know this argument. A core application is enough for it, and mid(2)
    // drops the program name and the switch.
    if (argc > 1 && qstrcmp(argv[1], "--list-worker") == 0) {
        QCoreApplication app(argc, argv);
        return runListWorker(app.arguments().mid(2));
    }
    // The export job involves a dialog, so the tests need the widget application and not just the
    // core one.
    QApplication app(argc, argv);
    TestImageThread test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_imagethread.moc"
