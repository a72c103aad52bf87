/*
 * Checks the folder, file and open helpers of CommonFun against a temporary home folder made for
 * each test or data row. publish() installs a context with a chosen environment and user id for
 * tests whose paths depend on them; the others run with no context. Files are written below the
 * temporary home, passed to the helper and read back. While a test runs, file URLs sent to the
 * desktop go to recordOpenedUrl, so m_openedUrls shows what would have been opened.
 */
#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CRegistryStore.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"

#include "TempHome.h"

#include <QCryptographicHash>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>
#include <QtTest>

#include <memory>

// Qt Test runs private slots as tests. recordOpenedUrl is a public slot, so it can be called by
// name without being taken for a test.
class TestFolders : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the desktop: records what would have been opened.
    void recordOpenedUrl(const QUrl& url) { m_openedUrls.append(url); }

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    std::unique_ptr<LoginUserInfo> m_login;
    QList<QUrl> m_openedUrls;

    QString documents() const { return m_home->path() + QStringLiteral("/Documents"); }

    // Builds a fresh context and login record, so a test may call it again to change the user. The
    // global pointer is set last, once the context is complete.
    void publish(int environment, const QString& userId = QString())
    {
        m_context = std::make_unique<CGlobalData>();
        m_context->setEnvironment(environment);
        m_login = std::make_unique<LoginUserInfo>();
        m_login->userId = userId;
        m_context->setLoginUserInfo(m_login.get());
        CommonFun::setGlobalData(m_context.get());
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        // Makes the parent folders first, so tests can name nested paths directly. If that fails,
        // opening the file fails too and the result is false.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        // Requires the full byte count. The file is closed when it goes out of scope, so the bytes
        // are on hand for the helper under test.
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        // The marker text keeps a file that cannot be opened apart from one that is empty.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_openedUrls.clear();
        // Qt finds the slot by this name at run time, so renaming recordOpenedUrl means changing
        // the string too.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "recordOpenedUrl");
    }

    void cleanup()
    {
        // Qt keeps a pointer to this object as the handler, so it is removed after each test.
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_login.reset();
        m_home.reset();
    }

    void folderTable_data()
    {
        QTest::addColumn<int>("environment");
        QTest::addColumn<QString>("appDir");
        QTest::addColumn<QString>("filesRoot");
        QTest::newRow("production") << 0 << "/VembroIM" << "/VembroIMFiles";
        // The environment suffix comes at the very end, after "Files" in the files root.
        QTest::newRow("SIT") << 1 << "/VembroIMSit" << "/VembroIMFilesSit";
        QTest::newRow("PRE") << 2 << "/VembroIMPre" << "/VembroIMFilesPre";
        QTest::newRow("unknown index is production") << 7 << "/VembroIM" << "/VembroIMFiles";
    }

    void folderTable()
    {
        QFETCH(int, environment);
        QFETCH(QString, appDir);
        QFETCH(QString, filesRoot);
        publish(environment);

        QCOMPARE(CommonFun::getDocumentsPath(), documents());
        QCOMPARE(CommonFun::getAppDataDir(), documents() + appDir);
        QCOMPARE(CommonFun::getFilesRootDir(), documents() + filesRoot);
        QCOMPARE(CommonFun::getIMInfoIniPath(), documents() + appDir + "/newIMInfo.ini");
        QCOMPARE(CommonFun::getVersionIniPath(), documents() + appDir + "/Version.ini");
        // Naming a place never makes it.
        QVERIFY(!QFileInfo::exists(CommonFun::getAppDataDir()));
        QVERIFY(!QFileInfo::exists(CommonFun::getFilesRootDir()));
    }

    void foldersWithoutContextAreProduction()
    {
        // init publishes no context, so this reads the folder with none set.
        QCOMPARE(CommonFun::getAppDataDir(), documents() + "/VembroIM");
    }

    void dataLocationHoldsTheLogsAndRegistry()
    {
        const QString data = CommonFun::getDataLocation();
        QVERIFY2(data.startsWith(m_home->path() + "/.local/share/"), qPrintable(data));
        QCOMPARE(CLogFile::logFolder(), data + "/IMLog");

        const QString key = QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvel\\IM");
        // The key is a Windows registry path, but the value is kept in an ini file in the data
        // folder. The value must be readable, then the file must exist, and after removal the
        // value must be invalid again.
        QVERIFY(CRegistryStore::setValue(key, QStringLiteral("ThisVersion"), "5.2.0"));
        QCOMPARE(CRegistryStore::value(key, QStringLiteral("ThisVersion")).toString(),
                 QStringLiteral("5.2.0"));
        QCOMPARE(CRegistryStore::filePath(), data + "/registry.ini");
        QVERIFY(QFileInfo::exists(CRegistryStore::filePath()));
        QVERIFY(CRegistryStore::remove(key, QStringLiteral("ThisVersion")));
        QVERIFY(!CRegistryStore::value(key, QStringLiteral("ThisVersion")).isValid());
    }

    void safeChildPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");   // below the folder; "" when refused
        QTest::newRow("plain") << "a.txt" << "a.txt";
        // Only the part after the last separator is kept, so "../../x" ends as "x" in the folder.
        // A backslash counts as a separator too, as the next row shows.
        QTest::newRow("traversing") << "../../x" << "x";
        QTest::newRow("windows traversing") << "..\\..\\x" << "x";
        QTest::newRow("absolute") << "/etc/passwd" << "passwd";
        QTest::newRow("dot dot") << ".." << "";
        // The last part is "..", and dropping "a/" would still leave a step up, so the name is
        // refused and not shortened.
        QTest::newRow("ends in dot dot") << "a/.." << "";
        QTest::newRow("dot") << "." << "";
        QTest::newRow("empty") << "" << "";
        // Nothing follows the last slash, which leaves an empty name.
        QTest::newRow("trailing slash") << "x/" << "";
    }

    void safeChildPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const QString folder = m_home->filePath(QStringLiteral("box"));
        const QString path = CommonFun::safeChildPath(folder, name);
        if (expected.isEmpty()) {
            QCOMPARE(path, QString());
            return;
        }
        QCOMPARE(path, folder + "/" + expected);
        QVERIFY(CommonFun::isPathInside(path, folder));
        // A slash at the end of the folder must not lead to a doubled slash or a different result.
        QCOMPARE(CommonFun::safeChildPath(folder + "/", name), path);
    }

    void emojiPacketFolders()
    {
        // The user id becomes a level in the path, so packets of different users are kept apart.
        publish(0, QStringLiteral("u1"));
        const QString root = CommonFun::getDataLocation() + "/designEmotion/u1/";
        // The whole path is made, though no parent existed.
        QCOMPARE(CommonFun::getDesignEmotionDir(QStringLiteral("p1")), root + "p1/");
        QVERIFY(QFileInfo(root + "p1").isDir());

        QCOMPARE(CommonFun::getEmojiPacketCoverDir(QStringLiteral("p1"), QStringLiteral("c.png")),
                 root + "p1/cover/c.png");
        // An empty file name asks for the folder itself, returned with a slash at the end. A
        // refused name such as ".." gives an empty string instead.
        QCOMPARE(CommonFun::getEmojiPacketBackgroundDir(QStringLiteral("p1"), QString()),
                 root + "p1/background/");
        // Packet p2 was not asked for before; getting its diagram path makes the packet folder as
        // well.
        QCOMPARE(CommonFun::getEmojiPacketDiagramDir(QStringLiteral("p2"), QStringLiteral("d.gif")),
                 root + "p2/diagram/d.gif");
        QVERIFY(QFileInfo(root + "p1/cover").isDir());
        QVERIFY(QFileInfo(root + "p2/diagram").isDir());

        // Server-given ids and names stay in the user's packet folder.
        QCOMPARE(CommonFun::getDesignEmotionDir(QStringLiteral("../../x")), root + "x/");
        QCOMPARE(CommonFun::getEmojiPacketCoverDir(QStringLiteral("p1"), QStringLiteral("../../../y")),
                 root + "p1/cover/y");
        QCOMPARE(CommonFun::getEmojiPacketCoverDir(QStringLiteral("p1"), QStringLiteral("..")),
                 QString());
        QCOMPARE(CommonFun::getDesignEmotionDir(QStringLiteral("..")), QString());
    }

    void emojiPacketFolderFailures()
    {
        publish(0, QString());
        // Without a user id there is no folder to put packets in, so the path is empty.
        QCOMPARE(CommonFun::getDesignEmotionDir(QStringLiteral("p1")), QString());

        publish(0, QStringLiteral("u1"));
        // A file where the packet folder belongs: the folder cannot be made.
        QVERIFY(writeFile(CommonFun::getDataLocation() + "/designEmotion/u1/p1", "x"));
        QCOMPARE(CommonFun::getDesignEmotionDir(QStringLiteral("p1")), QString());
        // The failure is passed on: when the packet folder cannot be made, the cover path is empty
        // too.
        QCOMPARE(CommonFun::getEmojiPacketCoverDir(QStringLiteral("p1"), QStringLiteral("c.png")),
                 QString());
    }

    void digests_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("md5");
        QTest::addColumn<QString>("sha1");
        // The digest is expected as upper-case hex. This row and the next use well-known results,
        // so they do not depend on Qt's own hash class.
        QTest::newRow("empty file") << QByteArray() << "D41D8CD98F00B204E9800998ECF8427E"
                                    << "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709";
        QTest::newRow("abc") << QByteArray("abc") << "900150983CD24FB0D6963F7D28E17F72"
                             << "A9993E364706816ABA3E25717850C26C9CD0D89D";
        // Two whole blocks and a short one.
        QByteArray big(2 * 4096 + 5, '\0');
        // Fills the 8197 bytes with a changing pattern that starts 3, 10, 17, so the data is not
        // one repeated value.
        for (int i = 0; i < big.size(); ++i)
            big[i] = char(i * 7 + 3);
        QTest::newRow("several blocks")
            << big
            << QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Md5).toHex().toUpper())
            << QString::fromLatin1(QCryptographicHash::hash(big, QCryptographicHash::Sha1).toHex().toUpper());
    }

    void digests()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, md5);
        QFETCH(QString, sha1);
        const QString path = m_home->filePath(QStringLiteral("digest.bin"));
        QVERIFY(writeFile(path, content));
        QCOMPARE(CommonFun::getFileMd5(path), md5);
        QCOMPARE(CommonFun::getFileSha1(path), sha1);
    }

    void digestOfMissingFileIsEmpty()
    {
        const QString path = m_home->filePath(QStringLiteral("nothing.bin"));
        QCOMPARE(CommonFun::getFileMd5(path), QString());
        QCOMPARE(CommonFun::getFileSha1(path), QString());
    }

    void fileFacts()
    {
        // The folder name has a dot of its own, which must not disturb the file name.
        const QString path = m_home->filePath(QStringLiteral("dir.v2/report.txt"));
        QVERIFY(writeFile(path, "12345"));
        QCOMPARE(CommonFun::getFileSizeText(path), QStringLiteral("5"));
        // A missing file has size "0", the same text as for an empty file.
        QCOMPARE(CommonFun::getFileSizeText(path + ".missing"), QStringLiteral("0"));
        QCOMPARE(CommonFun::getFileName(path), QStringLiteral("report.txt"));
        QCOMPARE(CommonFun::getFileLastModified(path),
                 QFileInfo(path).lastModified().toString(Qt::TextDate));
        QCOMPARE(CommonFun::getFileUrl(path), "file://" + path);
        QVERIFY(CommonFun::getFileUrl(path).startsWith("file:///"));
        QVERIFY(!CommonFun::getFileUrl(path).startsWith("file:////"));
        // The space stays a space: the URL is not percent-encoded.
        QCOMPARE(CommonFun::getFileUrl(QStringLiteral("C:/a b.txt")), QStringLiteral("file:///C:/a b.txt"));
        QVERIFY(CommonFun::getDiskFreeSpace(path) > 0);
        // The folder does not exist, so there is no volume to ask and the answer is 0.
        QCOMPARE(CommonFun::getDiskFreeSpace(m_home->filePath("missing/x/y.txt")), quint64(0));
    }

    void fileTypeIcon_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("icon");
        QTest::newRow("capital PDF") << "C:/a/Report.PDF" << "images/icon/pdf.png";
        // The last suffix, "gz", decides, and it shares the icon for archives.
        QTest::newRow("tar.gz") << "backup.tar.gz" << "images/icon/zip.png";
        QTest::newRow("video shares audio") << "clip.mp4" << "images/icon/audio.png";
        QTest::newRow("music") << "song.flac" << "images/icon/music.png";
        QTest::newRow("picture") << "x.JPEG" << "images/icon/pic.png";
        QTest::newRow("bat") << "run.bat" << "images/icon/bat.png";
        QTest::newRow("no dot") << "README" << "images/icon/unknow.png";
        // The dot belongs to the folder, so the file counts as having no suffix.
        QTest::newRow("dot only in folder") << "dir.pdf/README" << "images/icon/unknow.png";
        QTest::newRow("unknown") << "x.abc" << "images/icon/unknow.png";
    }

    void fileTypeIcon()
    {
        QFETCH(QString, path);
        QFETCH(QString, icon);
        QCOMPARE(CommonFun::getFileTypeIcon(path), icon);
    }

    void validFileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("valid");
        QTest::newRow("plain") << "report.txt" << true;
        QTest::newRow("question mark before the dot") << "re?port.txt" << false;
        // The check covers the name up to the dot, so a question mark in the suffix passes.
        QTest::newRow("question mark after the dot") << "report.t?xt" << true;
        QTest::newRow("angle bracket") << "a<b" << false;
        QTest::newRow("colon") << "a:b.doc" << false;
        QTest::newRow("quote") << "a\"b" << false;
        QTest::newRow("pipe") << "a|b" << false;
        // The backslash is judged as a character of the name here, not as a folder separator.
        QTest::newRow("backslash") << "a\\b.txt" << false;
    }

    void validFileName()
    {
        QFETCH(QString, path);
        QFETCH(bool, valid);
        QString characters;
        QCOMPARE(CommonFun::isValidFileName(path, characters), valid);
        // The list of forbidden characters is filled in whether or not the name is valid.
        QCOMPARE(characters, QStringLiteral("\\,/,:,*,?,\",<,>,|"));
    }

    void readTextFiles()
    {
        const QString gbk = m_home->filePath(QStringLiteral("style.qss"));
        // "中文样式" in GBK.
        QVERIFY(writeFile(gbk, QByteArray::fromHex("d6d0cec4d1f9cabd")));
        const QString utf = m_home->filePath(QStringLiteral("plain.qss"));
        // Plain ASCII reads the same in GBK. The file also has a Windows line end, which has to
        // come back as a single newline.
        QVERIFY(writeFile(utf, "QWidget{}\r\nQLabel{}"));
        const QString missing = m_home->filePath(QStringLiteral("missing.qss"));

        // A missing file gives an empty string at its own position, so results still line up with
        // the paths passed in.
        const QStringList texts = CommonFun::readTextFiles({gbk, missing, utf});
        QCOMPARE(texts.size(), 3);
        QCOMPARE(texts.at(0), QStringLiteral("中文样式"));
        QCOMPARE(texts.at(1), QString());
        QCOMPARE(texts.at(2), QStringLiteral("QWidget{}\nQLabel{}"));
        QCOMPARE(CommonFun::readTextFiles({}), QStringList());
    }

    void copyDirectory_data()
    {
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("clashContent");
        // An existing file makes the copy report failure, and the old file keeps its content.
        QTest::newRow("without overwrite") << false << false << QByteArray("old");
        QTest::newRow("with overwrite") << true << true << QByteArray("new");
    }

    void copyDirectory()
    {
        QFETCH(bool, overwrite);
        QFETCH(bool, ok);
        QFETCH(QByteArray, clashContent);
        const QString source = m_home->filePath(QStringLiteral("src"));
        const QString target = m_home->filePath(QStringLiteral("dst"));
        QVERIFY(writeFile(source + "/a.txt", "new"));
        QVERIFY(writeFile(source + "/sub/deep/b.txt", "b"));
        // The target already holds a file of the same name, which is the clash that the overwrite
        // flag decides.
        QVERIFY(writeFile(target + "/a.txt", "old"));

        QCOMPARE(CommonFun::copyDirectory(QDir(source), QDir(target), overwrite), ok);
        QCOMPARE(readFile(target + "/a.txt"), clashContent);
        // After a failed copy the rest of the target is left open by this test, so the nested file
        // is checked on success alone.
        if (ok)
            QCOMPARE(readFile(target + "/sub/deep/b.txt"), QByteArray("b"));
        // The source is never touched.
        QCOMPARE(readFile(source + "/a.txt"), QByteArray("new"));
    }

    void copyDirectoryMakesTheWholeTarget()
    {
        const QString source = m_home->filePath(QStringLiteral("src"));
        QVERIFY(writeFile(source + "/a.txt", "a"));
        // None of the three levels exists beforehand.
        const QString target = m_home->filePath(QStringLiteral("x/y/z"));
        QVERIFY(CommonFun::copyDirectory(QDir(source), QDir(target), false));
        QCOMPARE(readFile(target + "/a.txt"), QByteArray("a"));

        // A target that cannot be made: a file stands in its way.
        QVERIFY(writeFile(m_home->filePath(QStringLiteral("blocked")), "f"));
        QVERIFY(!CommonFun::copyDirectory(QDir(source),
                                          QDir(m_home->filePath(QStringLiteral("blocked/t"))), false));
    }

    void copyDirectoryIntoItselfIsRefused()
    {
        const QString source = m_home->filePath(QStringLiteral("src"));
        QVERIFY(writeFile(source + "/a.txt", "a"));
        // Overwrite is set, so a name clash cannot be the reason for the refusal.
        QVERIFY(!CommonFun::copyDirectory(QDir(source), QDir(source), true));
        // The target would lie inside the tree being copied. The refusal has to come before the
        // folder is made, which the last check confirms.
        QVERIFY(!CommonFun::copyDirectory(QDir(source), QDir(source + "/inner"), true));
        QCOMPARE(readFile(source + "/a.txt"), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(source + "/inner"));
    }

    void openFileRefusesPrograms_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("shell script by suffix") << "setup.sh" << QByteArray("echo hi\n");
        // The length is given because the bytes contain zeros; without it the array would end
        // after the first three bytes.
        QTest::newRow("windows program") << "setup.exe" << QByteArray("MZ\x90\0\3\0\0\0", 8);
        QTest::newRow("batch file") << "run.BAT" << QByteArray("echo hi\r\n");
        // There is no suffix to go by, so the "#!" at the start has to give the script away.
        QTest::newRow("script without suffix") << "notes" << QByteArray("#!/bin/sh\necho hi\n");
        QTest::newRow("python without suffix")
            << "readme" << QByteArray("#!/usr/bin/env python3\nprint(1)\n");
        QTest::newRow("desktop entry") << "a.desktop"
                                       << QByteArray("[Desktop Entry]\nExec=sh\n");
        // Uses a real program from the system under a text file name, so the content must decide.
        // If it cannot be opened, QVERIFY fails the test while the rows are being built.
        QFile program(QStringLiteral("/bin/true"));
        QVERIFY(program.open(QIODevice::ReadOnly));
        QTest::newRow("program renamed as text") << "report.txt" << program.readAll();
    }

    void openFileRefusesPrograms()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = m_home->filePath(QStringLiteral("downloads/") + name);
        QVERIFY(writeFile(path, content));
        QVERIFY(!CommonFun::openFile(path));
        // openFileByUrl returns 1 for a refused file, 2 for one that was opened and 0 for a
        // missing one.
        QCOMPARE(CommonFun::openFileByUrl(path), 1);
        QVERIFY(m_openedUrls.isEmpty());
    }

    void openFileOpensDocuments()
    {
        const QString path = m_home->filePath(QStringLiteral("downloads/notes.txt"));
        QVERIFY(writeFile(path, "just text\n"));
        QVERIFY(CommonFun::openFile(path));
        // Comparing the whole list also proves that the file was opened exactly once.
        QCOMPARE(m_openedUrls, QList<QUrl>{QUrl::fromLocalFile(path)});

        QCOMPARE(CommonFun::openFileByUrl(path), 2);
        QCOMPARE(CommonFun::openFileByUrl(path + ".missing"), 0);
        QVERIFY(!CommonFun::openFile(path + ".missing"));
        // One entry from openFile and one from openFileByUrl; the two calls with a missing file
        // added none.
        QCOMPARE(m_openedUrls.size(), 2);
    }

    void showInExplorer()
    {
        const QString folder = m_home->filePath(QStringLiteral("x/box"));
        QVERIFY(QDir().mkpath(folder));
        // The name also occurs earlier in the path: the folder is the last one.
        QVERIFY(CommonFun::showInExplorer(folder + "/x"));
        QCOMPARE(m_openedUrls, QList<QUrl>{QUrl::fromLocalFile(folder + "/")});

        m_openedUrls.clear();
        QVERIFY(!CommonFun::showInExplorer(m_home->filePath(QStringLiteral("gone/file.txt"))));
        // A bare name has no folder part, so there is nothing to open.
        QVERIFY(!CommonFun::showInExplorer(QStringLiteral("file.txt")));
        QVERIFY(m_openedUrls.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFolders)
#include "tst_folders.moc"
