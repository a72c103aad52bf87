/*
 * Drives CImageThread through exporting and importing emoticon zips, and PackZip through packing
 * files and folders, gzipping and formatting sizes. Each test that needs files works in its own
 * temporary folder, so what is left on disk can be checked exactly. The usual path is to build an
 * archive or source files, attach signal spies, start the work, run the worker to its end where
 * there is one, then compare signals, entry names and files. Spies have to be attached before the
 * work starts, or early signals would be missed. Expected tips are message keys with their
 * arguments in brackets, which depends on the translator installed before the first test.
 */
#include "EmoticonFixtures.h"
#include "HostilePictures.h"
#include "common/CommonFun.h"
#include "constants/OutsideBounds.h"
#include "emoticon/CImageThread.h"
#include "emoticon/ImageExportDialog.h"
#include "emoticon/PackZip.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

using namespace EmoticonFixtures;

namespace {

// Returns the names in the order the archive lists them, which some callers compare exactly. An
// archive that cannot be opened gives a single marker name, so it cannot be mistaken for an empty
// one.
QStringList entryNames(const QString& archive)
{
    QuaZip zip(archive);
    if (!zip.open(QuaZip::mdUnzip))
        return {QStringLiteral("<unreadable>")};
    return zip.getFileNameList();
}

// Writes one entry; unixMode other than 0 marks it as made on Unix with that file type.
void addEntry(QuaZip& zip, const QString& name, const QByteArray& data, quint32 unixMode = 0,
              qint64 zeros = 0)
{
    QuaZipNewInfo info(name);
    // The upper 16 bits of the external attributes carry the Unix mode. For example, 0120777 (a
    // symbolic link) becomes 0xA1FF0000.
    if (unixMode)
        info.externalAttr = unixMode << 16;
    QuaZipFile entry(&zip);
    // A failed open marks the test as failed but returns only from this helper; the calling test
    // goes on. Level 1 is the quickest compression and still shrinks long runs of zeros to very
    // little.
    QVERIFY(entry.open(QIODevice::WriteOnly, info, nullptr, 0, Z_DEFLATED, 1));
    entry.write(data);
    // Zeros are written in whole blocks of 1 MiB, so a large entry never has to be held in memory.
    // The count is rounded up to a full block: 5 MiB takes five writes, and 1.5 MiB would give 2
    // MiB.
    const QByteArray block(1 << 20, '\0');
    for (qint64 left = zeros; left > 0; left -= block.size())
        entry.write(block);
    entry.close();
}

// The picture passes through a temporary folder that is gone on return, so only the bytes remain.
// Tests call this twice with the same number and rely on getting identical bytes.
QByteArray pictureBytes(int n)
{
    QTemporaryDir dir;
    return readText(writePicture(dir.path(), n));
}

// Imports the archive into the group folder; what the import told, once per telling.
QStringList importInto(CImageThread& importer, const QString& archive, const QString& group)
{
    // The list file lies inside the group folder, and the import target is the same folder with a
    // trailing slash.
    importer.setEmoGroupInfo(QStringLiteral("g"), group + QStringLiteral("/UserDefine.xml"), group, 0, {});
    QSignalSpy tips(&importer, &CImageThread::signal_addEmoFinished);
    importer.importEmoticons(archive, group + QLatin1Char('/'));
    runToEnd(importer);
    QStringList told;
    for (const QList<QVariant>& args : tips)
        told << args.value(0).toString();
    return told;
}

// exportEmoticons does not hand out its dialog, so it is looked up among the application's
// top-level windows. The first match wins, and null means that none is open.
ImageExportDialog* openExportDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<ImageExportDialog*>(widget))
            return dialog;
    }
    return nullptr;
}


} // namespace

// Qt Test runs the private slots in the order declared, with initTestCase first. A slot ending in
// _data supplies the rows for the slot of the same name without that ending.
class TestEmoticonZip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void exportThenImport();
    void exportFailures_data();
    void exportFailures();
    void importTakesOnlySafePictures();
    void importRefusesHostilePictures();
    void importReadsBoundedEntries_data();
    void importReadsBoundedEntries();
    void importBoundsInflatedBytes_data();
    void importBoundsInflatedBytes();
    void packStatus();
    void packNothing();
    void formatSize_data();
    void formatSize();
    void folderMode();
    void gzipRoundTrip();

private:
    // A member, because installing a translator does not pass ownership: it has to live as long as
    // the tests that compare message keys.
    KeyTranslator m_translator;
};

// With this in place tips can be compared as keys. In emoAlreadyAdd[3,%2,%3,%4] only the first
// argument was filled in, and the other placeholders stay visible.
void TestEmoticonZip::initTestCase()
{
    QCoreApplication::installTranslator(&m_translator);
}

// Fills a group with three pictures, exports it, and imports the pack into a second, empty group.
// Both groups must end up with the same image names in the same order.
void TestEmoticonZip::exportThenImport()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("mine"));
    const QString xml = folder + QStringLiteral("/UserDefine.xml");
    {
        // The inner scope ends this worker before the test itself changes the list file.
        CImageThread add;
        add.setEmoGroupInfo(QStringLiteral("mine"), xml, folder, 0, {});
        add.addEmoticons(writePictures(dir.filePath(QStringLiteral("src")), 3));
        runToEnd(add);
    }
    // An entry without a picture is left out of the pack.
    CImageThread::appendNode(xml, QStringLiteral("emoticon"), {{QStringLiteral("explain"), QStringLiteral("x")}});
    // The fourth node has no image, so only the first three values are kept as the selection to
    // export.
    const QStringList names = fieldValues(xml, QStringLiteral("image")).mid(0, 3);

    const QString archive = dir.filePath(QStringLiteral("pack.zip"));
    CImageThread exporter;
    exporter.setEmoGroupInfo(QStringLiteral("mine"), xml, folder, 3, names);
    QSignalSpy failed(&exporter, &CImageThread::signal_imageExportFailed);
    exporter.exportEmoticons(archive);
    // The dialog has to be open by the time exportEmoticons returns, since it is looked up before
    // the worker is run to its end. QPointer turns null once the dialog is deleted.
    QPointer<ImageExportDialog> dialog = openExportDialog();
    QVERIFY(dialog);
    runToEnd(exporter);
    // Retries while processing events, which gives a deferred deletion the chance to happen.
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(failed.size(), 0);
    // Pictures come first, in the order of the selection, and the list file is the last entry.
    QCOMPARE(entryNames(archive), names + QStringList{QStringLiteral("UserDefine.xml")});

    const QString other = dir.filePath(QStringLiteral("other"));
    CImageThread importer;
    importer.setEmoGroupInfo(QStringLiteral("other"), other + QStringLiteral("/UserDefine.xml"), other, 0, {});
    QSignalSpy tips(&importer, &CImageThread::signal_addEmoFinished);
    importer.importEmoticons(archive, other + QLatin1Char('/'));
    runToEnd(importer);
    // The pack's list file counts as looked at but is never taken.
    QCOMPARE(tips.value(0).value(0).toString(), QStringLiteral("emoAlreadyAdd[3,%2,%3,%4]"));
    QCOMPARE(fieldValues(other + QStringLiteral("/UserDefine.xml"), QStringLiteral("image")), names);
}

// In the first row the list file does not exist, while an older archive already lies at the
// target. In the second the list file is fine but the target's parent folders are missing.
void TestEmoticonZip::exportFailures_data()
{
    QTest::addColumn<bool>("listFileReadable");
    QTest::addColumn<QString>("archiveName");
    QTest::newRow("unreadable list file") << false << QStringLiteral("pack.zip");
    QTest::newRow("archive cannot be written") << true << QStringLiteral("no/such/folder/pack.zip");
}

// Both failures must look the same from outside: one failure signal carrying the archive path, one
// finished signal, no dialog left open and no file at the target.
void TestEmoticonZip::exportFailures()
{
    QFETCH(bool, listFileReadable);
    QFETCH(QString, archiveName);

    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("mine"));
    const QString xml = folder + QStringLiteral("/UserDefine.xml");
    if (listFileReadable)
        QVERIFY(CImageThread::createXmlFile(xml, QStringLiteral("emoticons")));
    const QString archive = dir.filePath(archiveName);
    // Puts a file at the target so that the last check proves something: after a failed export the
    // older pack must be gone too.
    if (!listFileReadable)
        writeText(archive, "an older pack");

    CImageThread exporter;
    exporter.setEmoGroupInfo(QStringLiteral("mine"), xml, folder, 0, {});
    QSignalSpy failed(&exporter, &CImageThread::signal_imageExportFailed);
    QSignalSpy finished(&exporter, &CImageThread::signal_imageExportFinished);
    exporter.exportEmoticons(archive);
    QPointer<ImageExportDialog> dialog = openExportDialog();
    runToEnd(exporter);
    QTRY_VERIFY(dialog.isNull());
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), archive);
    QCOMPARE(finished.size(), 1);
    QVERIFY(!QFileInfo::exists(archive));
}

// Mixes two usable pictures with a directory, a symbolic link, a text file and an oversized entry.
// Only the two pictures may reach the group folder, under names made from their content.
void TestEmoticonZip::importTakesOnlySafePictures()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("hostile.zip"));
    const QByteArray picture = pictureBytes(5);
    {
        QuaZip zip(archive);
        QVERIFY(zip.open(QuaZip::mdCreate));
        // The picture itself is good and is expected to be taken; only the path in its entry name
        // must have no effect.
        addEntry(zip, QStringLiteral("../../x.png"), picture);
        // The name contains a picture extension, but the trailing slash and mode 0040755 mark a
        // directory.
        addEntry(zip, QStringLiteral("folder.png/"), QByteArray(), 0040755);
        // Mode 0120777 marks a symbolic link, whose data is the path it points to.
        addEntry(zip, QStringLiteral("link.png"), QByteArrayLiteral("/etc/passwd"), 0120777);
        addEntry(zip, QStringLiteral("notes.txt"), QByteArrayLiteral("text"));
        // 100 << 20 is 100 MiB of zeros, written as 100 blocks, which takes up little room in the
        // archive.
        addEntry(zip, QStringLiteral("huge.png"), QByteArray(), 0, qint64(100) << 20);
        addEntry(zip, QStringLiteral("UPPER.PNG"), pictureBytes(6));
        // Closing writes the zip's central directory, without which the importer could not list
        // the entries.
        zip.close();
    }
    // The group lies two levels below "a", so "../../x.png" resolved from it would land directly
    // in "a". The check further down that "a" holds nothing but "b" would then fail.
    const QString group = dir.filePath(QStringLiteral("a/b/group"));
    CImageThread importer;
    importer.setEmoGroupInfo(QStringLiteral("g"), group + QStringLiteral("/UserDefine.xml"), group, 0, {});
    QSignalSpy tips(&importer, &CImageThread::signal_addEmoFinished);
    QSignalSpy added(&importer, &CImageThread::signal_addEmoticon);
    importer.importEmoticons(archive, group + QLatin1Char('/'));
    runToEnd(importer);

    QCOMPARE(tips.value(0).value(0).toString(), QStringLiteral("addExpressSucc6M[2,1,%3,%4]"));
    // The stored name is the upper-case hex MD5 of the bytes plus the entry's own extension in its
    // original case, hence .png for one picture and .PNG for the other.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(picture, QCryptographicHash::Md5).toHex().toUpper());
    // The listing is sorted by name. Hex digits sort before the U of UserDefine.xml, and the two
    // hashes stand in the order these particular pictures give, so changing a picture may swap
    // them.
    QCOMPARE(QDir(group).entryList(QDir::Files, QDir::Name),
             (QStringList{md5 + QStringLiteral(".png"),
                          QString::fromLatin1(QCryptographicHash::hash(pictureBytes(6), QCryptographicHash::Md5)
                                                  .toHex().toUpper()) + QStringLiteral(".PNG"),
                          QStringLiteral("UserDefine.xml")}));
    QCOMPARE(QDir(dir.filePath(QStringLiteral("a"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("b")});
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("x.png"))));
    // The signal's second argument is the list of added emoticons, whose image path is the full
    // path rather than the bare name in the list file.
    QCOMPARE(added.value(0).value(1).value<QList<GIFEMOTICON>>().value(0).strImagePath,
             group + QLatin1Char('/') + md5 + QStringLiteral(".png"));
}

// Entries that are no picture to show are not stored, and the tip says so.
void TestEmoticonZip::importRefusesHostilePictures()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("hostile"));
    const QStringList names{QStringLiteral("huge.png"), QStringLiteral("huge.gif"), QStringLiteral("frames.gif"),
                            QStringLiteral("truncated.png"), QStringLiteral("text.png"),
                            QStringLiteral("svgz-bomb.png"), QStringLiteral("svg-data-uris.png"),
                            QStringLiteral("svg-fifo-image.gif"), QStringLiteral("lying-directory.ico"),
                            QStringLiteral("lzw-runs.gif")};
    HostilePictures::make(folder);
    const QString archive = dir.filePath(QStringLiteral("hostile.zip"));
    {
        QuaZip zip(archive);
        QVERIFY(zip.open(QuaZip::mdCreate));
        for (const QString& name : names)
            addEntry(zip, name, readText(folder + QLatin1Char('/') + name));
        // The sound picture comes after the ten others, so it also shows that ten refusals in a
        // row do not end the import.
        addEntry(zip, QStringLiteral("sound.png"), pictureBytes(4));
        zip.close();
    }
    const QString group = dir.filePath(QStringLiteral("group"));
    CImageThread importer;
    importer.setEmoGroupInfo(QStringLiteral("g"), group + QStringLiteral("/UserDefine.xml"), group, 0, {});
    QSignalSpy tips(&importer, &CImageThread::signal_addEmoFinished);
    // Only the import is measured; making the pictures and the archive happens beforehand and does
    // not count.
    const qint64 grown = HostilePictures::peakGrowthMiB([&] {
        importer.importEmoticons(archive, group + QLatin1Char('/'));
        runToEnd(importer);
    });
    QCOMPARE(tips.value(0).value(0).toString(),
             QStringLiteral("successAndFailToAddExpression[1,10,%3,%4]emoRefusedPictures"));
    // The two files are the sound picture and UserDefine.xml. Hidden files are listed as well, so
    // a leftover under a dot name would be noticed.
    QCOMPARE(QDir(group).entryList(QDir::Files | QDir::Hidden).size(), 2);
    QCOMPARE(fieldValues(group + QStringLiteral("/UserDefine.xml"), QStringLiteral("image")).size(), 1);
    QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
}

// The sound picture adds one entry to each count. With the bound minus 1 refused entries it is the
// last one allowed; with 500 more than the bound it lies out of reach.
void TestEmoticonZip::importReadsBoundedEntries_data()
{
    QTest::addColumn<int>("refusedEntries");
    QTest::addColumn<bool>("cut");
    QTest::newRow("at the bound") << OutsideBounds::kZipImportEntries - 1 << false;
    QTest::newRow("past the bound") << OutsideBounds::kZipImportEntries + 500 << true;
}

// Entries are counted as they are read, refused or not: a zip of many tiny entries that are
// no pictures is read up to the bound, and the import then stops and says why.
void TestEmoticonZip::importReadsBoundedEntries()
{
    QFETCH(int, refusedEntries);
    QFETCH(bool, cut);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("many.zip"));
    {
        QuaZip zip(archive);
        QVERIFY(zip.open(QuaZip::mdCreate));
        // One byte each, so the count of entries is the bound that must be reached, before any
        // bound on inflated bytes or on a run of refusals.
        for (int i = 0; i < refusedEntries; ++i)
            addEntry(zip, QStringLiteral("%1.png").arg(i), QByteArrayLiteral("x"));
        addEntry(zip, QStringLiteral("last.png"), pictureBytes(3));
        zip.close();
    }
    const QString group = dir.filePath(QStringLiteral("group"));
    CImageThread importer;
    const QStringList tips = importInto(importer, archive, group);
    // Holds for both rows: the first zip has exactly this many entries, and the second is cut off
    // there.
    QCOMPARE(importer.importEntriesRead(), OutsideBounds::kZipImportEntries);
    QCOMPARE(tips.size(), 1);
    QCOMPARE(tips.first().endsWith(QStringLiteral("emoZipTooManyEntries")), cut);
    // Past the bound the picture after the refused entries is never read, and no list is made.
    const QString list = group + QStringLiteral("/UserDefine.xml");
    // The list file may not exist after a cut import, so its absence counts as zero images.
    QCOMPARE(QFileInfo::exists(list) ? fieldValues(list, QStringLiteral("image")).size() : 0, cut ? 0 : 1);
}

void TestEmoticonZip::importBoundsInflatedBytes_data()
{
    QTest::addColumn<bool>("picturesBetween");
    QTest::addColumn<QString>("said");
    // 200 entries of 6 MiB that are no pictures: a zip of a few KB.
    QTest::newRow("200 entries of 6 MiB") << false << "emoZipRefusedRun";
    // Each refused entry is read whole (it begins as a picture); the pictures between break
    // every run, so only the bound of all inflated bytes stops it.
    QTest::newRow("6 MiB behind a picture's head, then a picture") << true << "emoZipTooMuchInflated";
}

// What a zip inflates to is bounded per entry and in all, and a run of refused entries ends
// the import: it stops, says so, and leaves nothing of what it refused on disk.
void TestEmoticonZip::importBoundsInflatedBytes()
{
    QFETCH(bool, picturesBetween);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("inflating.zip"));
    // In the mixed case 60 pairs make 120 entries; otherwise there are 200 refused entries with
    // nothing between them.
    const int junk = picturesBetween ? 60 : 200;
    // Within the picture bound, head included.
    const qint64 junkZeros = picturesBetween ? CImageThread::kMaxPictureBytes - (1 << 20) : CImageThread::kMaxPictureBytes;
    {
        QuaZip zip(archive);
        QVERIFY(zip.open(QuaZip::mdCreate));
        // The eight bytes are the PNG signature. The length is passed explicitly, so exactly these
        // bytes precede the zeros.
        const QByteArray head = picturesBetween ? QByteArray("\x89PNG\r\n\x1a\n", 8) : QByteArray();
        for (int i = 0; i < junk; ++i) {
            addEntry(zip, QStringLiteral("j%1.png").arg(i), head, 0, junkZeros);
            // Each picture uses its own number, so it is new to the group and not a duplicate of
            // an earlier one.
            if (picturesBetween)
                addEntry(zip, QStringLiteral("p%1.png").arg(i), pictureBytes(i));
        }
        zip.close();
    }
    // The archive stays small, so a limit on its file size could not explain the import stopping;
    // what counts is the inflated size.
    QVERIFY(QFileInfo(archive).size() < 16 * 1024 * 1024);
    const QString group = dir.filePath(QStringLiteral("group"));
    CImageThread importer;
    const QStringList tips = importInto(importer, archive, group);
    QCOMPARE(tips.size(), 1);
    QVERIFY2(tips.first().endsWith(said), qPrintable(tips.first()));
    const int perPair = picturesBetween ? 2 : 1;
    if (picturesBetween) {
        const qint64 each = junkZeros + 8;
        // Entries come in pairs, and the extra 1 allows for the entry in which the bound is
        // crossed. If 25 whole junk entries fitted, at most 2 * 26 = 52 entries could be read.
        QVERIFY(importer.importEntriesRead() <= perPair * int(OutsideBounds::kZipImportInflatedBytes / each + 1));
    } else {
        // Nothing interrupts the refusals here, so the import must stop exactly at the length
        // allowed for a run.
        QCOMPARE(importer.importEntriesRead(), OutsideBounds::kZipImportRefusedRun);
    }
    // Only the pictures it took are on disk.
    const QStringList files = QDir(group).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden);
    // Junk comes first in each pair, so the halved count rounds down correctly: 51 entries read
    // are 26 junk entries and 25 pictures.
    QCOMPARE(files.size(), picturesBetween ? importer.importEntriesRead() / 2 : 0);
}

// Progress is reported once before the first file and once after each one. Four files therefore
// give 0, 25, 50, 75 and 100.
void TestEmoticonZip::packStatus()
{
    QTemporaryDir dir;
    PackZip packer;
    packer.m_fileList = writePictures(dir.filePath(QStringLiteral("src")), 3);
    // Same file name in another folder: two entries of that name.
    packer.m_fileList << writePicture(dir.filePath(QStringLiteral("src2")), 9, QStringLiteral("p1.png"));
    packer.m_strTargetPath = dir.filePath(QStringLiteral("out.zip"));
    QSignalSpy status(&packer, &PackZip::Status);
    QSignalSpy end(&packer, &PackZip::ZipEnd);
    packer.zipFiles();
    QList<int> percents;
    // Iterating over a const view keeps the range loop from detaching the spy's list.
    for (const QList<QVariant>& s : qAsConst(status))
        percents << s.at(0).toInt();
    QCOMPARE(percents, (QList<int>{0, 25, 50, 75, 100}));
    QCOMPARE(end.value(0).value(0).toString(), packer.m_strTargetPath);
    // Entries carry the bare file name, without the source folder, and a repeated name is neither
    // dropped nor renamed.
    QCOMPARE(entryNames(packer.m_strTargetPath), (QStringList{"p1.png", "p2.png", "p3.png", "p1.png"}));

    PackZip three;
    three.m_fileList = packer.m_fileList.mid(0, 3);
    // The target is the archive just written, so this run packs over an existing file.
    three.m_strTargetPath = packer.m_strTargetPath;
    QSignalSpy threeStatus(&three, &PackZip::Status);
    three.zipFiles();
    QCOMPARE(threeStatus.size(), 4);
    // Percentages are cut to whole numbers: 100 / 3 gives 33, and 200 / 3 gives 66.
    QCOMPARE(threeStatus.at(1).at(0).toInt(), 33);
    QCOMPARE(threeStatus.at(2).at(0).toInt(), 66);
}

// With no files to pack there must be one error, and an archive from an earlier run must not stay
// behind looking like a result. A list holding only a missing file must also give one error and no
// end signal.
void TestEmoticonZip::packNothing()
{
    QTemporaryDir dir;
    PackZip packer;
    packer.m_strTargetPath = dir.filePath(QStringLiteral("old.zip"));
    writeText(packer.m_strTargetPath, "stale");
    QSignalSpy error(&packer, &PackZip::ZipError);
    packer.zipFiles();
    QCOMPARE(error.size(), 1);
    QVERIFY(!QFileInfo::exists(packer.m_strTargetPath));

    PackZip unreadable;
    unreadable.m_fileList << dir.filePath(QStringLiteral("missing.png"));
    unreadable.m_strTargetPath = packer.m_strTargetPath;
    QSignalSpy unreadableError(&unreadable, &PackZip::ZipError);
    QSignalSpy unreadableEnd(&unreadable, &PackZip::ZipEnd);
    unreadable.zipFiles();
    QCOMPARE(unreadableError.size(), 1);
    QCOMPARE(unreadableEnd.size(), 0);
}

// Sizes are cut to whole units, but anything above zero shows at least 1: 1023 bytes give 0 KiB,
// raised to 1, and 2047 bytes give 1. The next unit starts only above 1024 of the current one, so
// 1048576 bytes stay at 1024 Kb, while 1049600 bytes are 1025 KiB and become 1 MB.
void TestEmoticonZip::formatSize_data()
{
    QTest::addColumn<int>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Kb.0";
    QTest::newRow("1") << 1 << "Kb.1";
    QTest::newRow("1023") << 1023 << "Kb.1";
    QTest::newRow("2047") << 2047 << "Kb.1";
    QTest::newRow("1048576") << 1048576 << "Kb.1024";
    QTest::newRow("1049600") << 1049600 << "MB.1";
    QTest::newRow("3 MiB") << 3 * 1048576 << "MB.3";
    // This is 1048577 KiB, which cuts to 1024 MiB and so is still shown in MB. The next row is
    // 1025 MiB, the first whole MiB above the limit, and switches to GB with a plus sign.
    QTest::newRow("1024 MiB + 1 KiB") << 1073742848 << "MB.1024";
    QTest::newRow("1025 MiB") << 1074790400 << "GB.1+";
}

void TestEmoticonZip::formatSize()
{
    QFETCH(int, bytes);
    QFETCH(QString, text);
    QCOMPARE(PackZip::formatSize(bytes), text);
}

// In folder mode the target is a folder too, and the archive takes the name of the source folder:
// packing "b/" into itself gives b/b.zip. Entry names keep their path relative to the source.
void TestEmoticonZip::folderMode()
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("b")) + QLatin1Char('/');
    writePicture(source + QStringLiteral("x"), 1, QStringLiteral("y.png"));
    writeText(source + QStringLiteral("z.txt"), "z");
    // Has the same file name as the archive about to be made, two levels down. The expected
    // entries do not include it, so the name is left out at any depth.
    writeText(source + QStringLiteral("x/deeper/b.zip"), "an older pack of the same name");

    PackZip packer;
    packer.m_strSourceDir = source;
    packer.m_strTargetPath = source;
    QSignalSpy end(&packer, &PackZip::ZipEnd);
    packer.zipFolder();
    QCOMPARE(end.value(0).value(0).toString(), source + QStringLiteral("b.zip"));
    QStringList names = entryNames(source + QStringLiteral("b.zip"));
    // Sorted first, so the test does not depend on the order in which the folder is walked.
    names.sort();
    QCOMPARE(names, (QStringList{"x/y.png", "z.txt"}));

    PackZip unslashed;
    // The same source without its trailing slash is refused: one error, and no b.zip in the target
    // folder.
    unslashed.m_strSourceDir = dir.filePath(QStringLiteral("b"));
    unslashed.m_strTargetPath = dir.path() + QLatin1Char('/');
    QSignalSpy error(&unslashed, &PackZip::ZipError);
    unslashed.zipFolder();
    QCOMPARE(error.size(), 1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("b.zip"))));
}

// The compressed copy goes next to the source with .gz appended. The file name is deliberately not
// ASCII, which also covers how the path is passed to zlib as UTF-8.
void TestEmoticonZip::gzipRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("日志.log"));
    QByteArray data;
    for (int i = 0; i < 5000; ++i)
        data += QByteArray::number(i * 7919) + ' ';
    writeText(path, data);
    QVERIFY(PackZip::gzipFile(path));

    gzFile in = gzopen((path + QStringLiteral(".gz")).toUtf8().constData(), "rb");
    QVERIFY(in);
    // 16 bytes longer than the original, so surplus output would show up in the comparison instead
    // of being cut off.
    QByteArray back(data.size() + 16, '\0');
    const int got = gzread(in, back.data(), static_cast<unsigned>(back.size()));
    gzclose(in);
    QCOMPARE(back.left(got), data);

    // A missing file and a folder both have to be reported as failure through the return value.
    QVERIFY(!PackZip::gzipFile(dir.filePath(QStringLiteral("missing.log"))));
    QVERIFY(!PackZip::gzipFile(dir.path()));
}

// The tests open a widget dialog, so they need the QApplication this macro sets up. The moc file
// is included below because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestEmoticonZip)
#include "tst_emoticonzip.moc"
