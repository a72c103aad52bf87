/*
 * Exercises the CommonFun functions that build picture paths, choose avatars and save head images,
 * comparing both the returned strings and the files left on disk. Init builds a temporary home, a
 * context and a settings cache, and registers the context with CommonFun; cleanup undoes this, and
 * QTest runs the pair around every data row. Tests steer CommonFun by writing to the shared cache,
 * mostly through signIn, so a test that has not called signIn sees the state with no user loaded.
 * Functions ending in _data supply the rows for the test of the same name and run before init,
 * while the fixture pointers are still null.
 */
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"

#include "TempHome.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QtTest>

#include <memory>

using PathFn = QString (*)(QString);
// Lets function pointers travel through QVariant, which QTest columns and QFETCH need. The macro
// has to stand at global scope, outside the class.
Q_DECLARE_METATYPE(PathFn)

class TestPictures : public QObject
{
    Q_OBJECT

private:
    // The path helpers below dereference this, so filesRoot, userDir and headDir work only between
    // init and cleanup and must not be called from a _data function.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    // Owned here; the context receives just the raw pointer. Tests can therefore change fields
    // after init and CommonFun sees the new values.
    std::unique_ptr<CUserConfigCache> m_cache;

    QString filesRoot() const { return m_home->path() + QStringLiteral("/Documents/VembroIMFiles"); }
    QString userDir() const { return filesRoot() + QStringLiteral("/u1"); }
    // Ends in a slash, unlike filesRoot and userDir, so file names are appended directly, as in
    // headDir() + "bob.png".
    QString headDir() const { return userDir() + QStringLiteral("/designHeadImage/"); }
    // A relative path that the tests compare as text; the picture itself need not exist.
    QString defaultHead() const { return QStringLiteral("Resources/images/FriendDetail/defaultHead.png"); }
    QString systemAvatars() const
    {
        // Depends on the application object that main creates before the tests run.
        return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/SystemAvatar/");
    }

    // The per-user settings of user folder u1, as a sign-in leaves them.
    void signIn()
    {
        m_cache->m_strMsgFileRoot = filesRoot();
        m_cache->m_strUserDirName = QStringLiteral("u1");
        m_cache->m_strUserDataDir = userDir();
        m_cache->m_strDesignHeadImageDir = headDir();
        // A fixed month keeps the expected paths independent of the clock.
        m_cache->m_strMonthDir = QStringLiteral("201910");
        // Makes the root but not u1 below it. Several tests rely on that, either to check that a
        // folder gets created or to put a plain file in its place. A failing QVERIFY here leaves
        // just this helper; the calling test carries on, although it is recorded as failed.
        QVERIFY(QDir().mkpath(filesRoot()));
    }

    static QPixmap picture(const QColor& colour)
    {
        // The 4:3 shape is deliberate: fitting it into 20 by 20 with its proportions kept would
        // give 20 by 15, so the size checks show that the requested size is met exactly.
        QPixmap pixmap(40, 30);
        pixmap.fill(colour);
        return pixmap;
    }

    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        // The result can be ignored, because a missing parent folder makes the open below fail and
        // the function return false.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        m_cache = std::make_unique<CUserConfigCache>();
        m_context->setUserConfigCache(m_cache.get());
        // From here until cleanup the static CommonFun functions reach the cache through this
        // context.
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanup()
    {
        // Unregistered first, so that CommonFun holds no pointer to the context once it is
        // destroyed.
        CommonFun::setGlobalData(nullptr);
        m_cache.reset();
        m_context.reset();
        m_home.reset();
    }

    void pictureFolders_data()
    {
        QTest::addColumn<PathFn>("absolute");
        QTest::addColumn<PathFn>("relative");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("madeWithMonth");
        // The cast gives the cell exactly the column's type, which QTest checks as the row is
        // filled. This is the one row where asking for a month also creates the folder.
        QTest::newRow("received") << PathFn(&CommonFun::getPicRecPath)
                                  << PathFn(&CommonFun::getPicRecRelativePath) << "picRec" << true;
        QTest::newRow("favorites") << PathFn(&CommonFun::getPicFavoritePath)
                                   << PathFn(&CommonFun::getPicFavoriteRelativePath)
                                   << "picFavorite" << false;
        QTest::newRow("urgent") << PathFn(&CommonFun::getPicDingMsgPath)
                                << PathFn(&CommonFun::getPicDingMsgRelativePath) << "picDingMsg"
                                << false;
        QTest::newRow("second urgent") << PathFn(&CommonFun::getPicDuuMsgPath)
                                       << PathFn(&CommonFun::getPicDuuMsgRelativePath)
                                       << "picDuuMsg" << false;
        QTest::newRow("moments") << PathFn(&CommonFun::getDynamicPath)
                                 << PathFn(&CommonFun::getDynamicRelativePath) << "dynamic" << false;
    }

    void pictureFolders()
    {
        QFETCH(PathFn, absolute);
        QFETCH(PathFn, relative);
        QFETCH(QString, word);
        QFETCH(bool, madeWithMonth);

        // No user loaded: no place to name.
        QCOMPARE(absolute(QStringLiteral("201910")), QString());
        QCOMPARE(relative(QStringLiteral("201910")), QString());

        signIn();
        const QString base = userDir() + "/" + word + "/";
        QCOMPARE(absolute(QString()), base);
        // Asking for the bare picture folder creates nothing. This has to be checked before the
        // month is requested, since that call may create the folder.
        QVERIFY(!QFileInfo::exists(base));
        QCOMPARE(absolute(QStringLiteral("201910")), base + "201910/");
        QCOMPARE(QFileInfo(base + "201910").isDir(), madeWithMonth);

        // The relative form climbs one level and re-enters the user folder, giving
        // ../u1/picRec/201910/ for the first row.
        QCOMPARE(relative(QStringLiteral("201910")), "../u1/" + word + "/201910/");
        QCOMPARE(relative(QString()), "../u1/" + word + "/");
        // A traversing sub-folder stays inside the picture folder.
        QCOMPARE(absolute(QStringLiteral("../../x")), base + "x/");
        QCOMPARE(relative(QStringLiteral("../../x")), "../u1/" + word + "/x/");
        // Nothing is left of ".." once it is reduced, and that yields an empty path, whereas an
        // empty argument above yields the picture folder itself.
        QCOMPARE(absolute(QStringLiteral("..")), QString());
    }

    void receivedPictureFolderThatCannotBeMade()
    {
        signIn();
        // A plain file named picRec stops the month folder from being created below it. The caller
        // then gets an empty path, not the name of a folder that does not exist.
        QVERIFY(writeFile(userDir() + "/picRec", "a file in the way"));
        QCOMPARE(CommonFun::getPicRecPath(QStringLiteral("201910")), QString());
    }

    void createPicRecMonthDir()
    {
        signIn();
        CommonFun::createPicRecMonthDir();
        QVERIFY(QFileInfo(userDir() + "/picRec/201910").isDir());
        QCOMPARE(CommonFun::getCurrentMonthDir(), QStringLiteral("201910"));

        // When the month folder cannot be made the month level is dropped.
        QVERIFY(QDir(userDir() + "/picRec").removeRecursively());
        // The folder had to be removed first, because a file cannot be opened for writing where a
        // directory stands.
        QVERIFY(writeFile(userDir() + "/picRec", "a file in the way"));
        CommonFun::createPicRecMonthDir();
        // The failure is written back to the cache, which is why getCurrentMonthDir returns an
        // empty month afterwards.
        QCOMPARE(m_cache->m_strMonthDir, QString());
        QCOMPARE(CommonFun::getCurrentMonthDir(), QString());
    }

    void systemAvatarName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::newRow("first") << "01.jpg" << true;
        QTest::newRow("last") << "kvtarn007.png" << true;
        // Names must match whole and in the same case. "1.jpg" is the tail of the listed "01.jpg",
        // and this row and the comma rows below would slip through a plain substring search of a
        // comma-joined list.
        QTest::newRow("piece of a name") << "1.jpg" << false;
        QTest::newRow("other case") << "KVTARN007.png" << false;
        QTest::newRow("comma") << "," << false;
        QTest::newRow("two names") << "01.jpg,02.jpg" << false;
        QTest::newRow("empty") << "" << false;
    }

    void systemAvatarName()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QCOMPARE(CommonFun::isSystemAvatarName(name), listed);
    }

    void avatarPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("where");   // "system", "head" or "default"
        QTest::addColumn<QString>("file");
        // A name without a suffix is completed with .jpg before the list is consulted, so "05" is
        // found as 05.jpg. In the same way "1" becomes 1.jpg, which is not listed and so falls to
        // the head folder.
        QTest::newRow("system without suffix") << "05" << "system" << "05.jpg";
        QTest::newRow("system png") << "kvtarn003.png" << "system" << "kvtarn003.png";
        QTest::newRow("piece of a system name") << "1" << "head" << "1.jpg";
        QTest::newRow("own picture") << "abc.png" << "head" << "abc.png";
        QTest::newRow("traversing") << "../../etc/x" << "head" << "x.jpg";
        QTest::newRow("empty") << "" << "default" << "";
        // Calling defaultHead here is fine because, unlike headDir, it does not touch m_home.
        QTest::newRow("default head") << defaultHead() << "default" << "";
        QTest::newRow("dot dot") << ".." << "default" << "";
    }

    void avatarPath()
    {
        QFETCH(QString, name);
        QFETCH(QString, where);
        QFETCH(QString, file);
        signIn();
        QString expected = defaultHead();
        if (where == QLatin1String("system"))
            expected = systemAvatars() + file;
        else if (where == QLatin1String("head"))
            expected = headDir() + file;
        // None of these pictures has been created, so the path is expected whether or not the file
        // exists.
        QCOMPARE(CommonFun::getAvatarPath(name), expected);
    }

    void avatarPathFollowsTheLoadedUser()
    {
        // Before a user is loaded the folder given to setHeadImageDir is used.
        const QString early = m_home->filePath(QStringLiteral("early"));
        CommonFun::setHeadImageDir(early);
        // The folder was given without a trailing slash, so the separator comes from
        // getAvatarPath.
        QCOMPARE(CommonFun::getAvatarPath(QStringLiteral("abc")), early + "/abc.jpg");
        signIn();
        // The signed-in user's folder wins even though the early one is still set.
        QCOMPARE(CommonFun::getAvatarPath(QStringLiteral("abc")), headDir() + "abc.jpg");
        // Reset by hand, as cleanup has no step for this folder and a leftover path could reach
        // later tests.
        CommonFun::setHeadImageDir(QString());
    }

    void headImagePathByKind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");   // relative to the head folder; "!" default
        QTest::newRow("kind 0") << "abc" << 0 << "t" << "/abc.jpg";
        // The kind selects a prefix: 0 adds none, 1 adds hf and 2 adds hs, so "abc" with kind 1
        // becomes hfabc.jpg.
        QTest::newRow("kind 1") << "abc" << 1 << "t" << "/hfabc.jpg";
        QTest::newRow("kind 2 keeps own suffix") << "abc.png" << 2 << "t" << "/hsabc.png";
        // Kind 3 gives an empty path, not the default picture; the test passes the empty string
        // through unchanged.
        QTest::newRow("kind 3") << "abc" << 3 << "t" << "";
        // An empty text is enough to get the default picture, even with a usable name and kind.
        QTest::newRow("empty text") << "abc" << 1 << "" << "!";
        QTest::newRow("empty name") << "" << 0 << "t" << "!";
        QTest::newRow("traversing") << "../../x" << 1 << "t" << "/hfx.jpg";
    }

    void headImagePathByKind()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        signIn();
        // No trailing slash here, because the expected values begin with one.
        const QString folder = userDir() + "/designHeadImage";
        QString want = expected;
        if (expected == QLatin1String("!"))
            want = defaultHead();
        else if (!expected.isEmpty())
            want = folder + expected;
        QCOMPARE(CommonFun::getHeadImagePathByKind(name, kind, text), want);
    }

    void headImagePathByKindWithMissingRoot()
    {
        signIn();
        // The recorded root is gone: the environment's files root takes its place.
        m_cache->m_strMsgFileRoot = m_home->filePath(QStringLiteral("gone"));
        // Only the root is replaced; the user folder u1 and the hf prefix of kind 1 still apply
        // below it.
        QCOMPARE(CommonFun::getHeadImagePathByKind(QStringLiteral("abc"), 1, QStringLiteral("t")),
                 CommonFun::getFilesRootDir() + "/u1/designHeadImage/hfabc.jpg");
    }

    void saveHeadImageReplacesOlderOnes()
    {
        signIn();
        QVERIFY(writeFile(headDir() + "bob.jpg", "old jpg"));
        QVERIFY(writeFile(headDir() + "bob.jpeg", "old jpeg"));
        QVERIFY(writeFile(headDir() + "bob.png", "old png"));
        QVERIFY(writeFile(headDir() + "alice.jpg", "someone else"));

        // The part of the jid before the @ becomes the file name, so this save targets bob.png,
        // overwrites it and removes the bob pictures with the other two suffixes.
        const QString path = CommonFun::saveHeadImage(QStringLiteral("bob@im.example"),
                                                       picture(Qt::red), QSize(20, 20),
                                                       QStringLiteral("png"));
        QCOMPARE(path, headDir() + "bob.png");
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(20, 20));
        // An exact colour comparison works because PNG is lossless; the JPEG test below compares
        // just the size.
        QCOMPARE(saved.pixelColor(5, 5), QColor(Qt::red));
        QVERIFY(!QFileInfo::exists(headDir() + "bob.jpg"));
        QVERIFY(!QFileInfo::exists(headDir() + "bob.jpeg"));
        QVERIFY(QFileInfo::exists(headDir() + "alice.jpg"));
    }

    void saveHeadImageMakesTheFolder()
    {
        signIn();
        QVERIFY(!QFileInfo::exists(headDir()));
        const QString path = CommonFun::saveHeadImage(QStringLiteral("carol"), picture(Qt::blue),
                                                       QSize(8, 8), QStringLiteral("jpg"));
        QCOMPARE(path, headDir() + "carol.jpg");
        QCOMPARE(QImage(path).size(), QSize(8, 8));
    }

    void saveHeadImageTraversingJid()
    {
        signIn();
        const QString path = CommonFun::saveHeadImage(QStringLiteral("../../evil@im.example"),
                                                       picture(Qt::green), QSize(4, 4),
                                                       QStringLiteral("png"));
        // The domain and the climbing folders are both dropped, leaving evil as the name.
        QCOMPARE(path, headDir() + "evil.png");
        QVERIFY(!QFileInfo::exists(userDir() + "/evil.png"));
    }

    void saveHeadImageFailureKeepsOlderOnes_data()
    {
        QTest::addColumn<QString>("jid");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("nullPicture");
        QTest::addColumn<bool>("blockTarget");
        // A directory named bob.png occupies the target, so the file cannot be written there.
        QTest::newRow("target cannot be written") << "bob" << "png" << false << true;
        QTest::newRow("unknown format") << "bob" << "xyz" << false << false;
        QTest::newRow("suffix with a path") << "bob" << "/../x" << false << false;
        QTest::newRow("null picture") << "bob" << "png" << true << false;
        // Cutting at the @ leaves "..", which reduces to nothing, so there is no file name to save
        // under.
        QTest::newRow("nothing left of the jid") << "..@im.example" << "png" << false << false;
    }

    void saveHeadImageFailureKeepsOlderOnes()
    {
        QFETCH(QString, jid);
        QFETCH(QString, suffix);
        QFETCH(bool, nullPicture);
        QFETCH(bool, blockTarget);
        signIn();
        QVERIFY(writeFile(headDir() + "bob.jpg", "old jpg"));
        if (blockTarget)
            QVERIFY(QDir().mkpath(headDir() + "bob.png"));

        const QPixmap pixmap = nullPicture ? QPixmap() : picture(Qt::red);
        QCOMPARE(CommonFun::saveHeadImage(jid, pixmap, QSize(10, 10), suffix), QString());
        // The older picture must outlive a failed save, which means removal may happen only after
        // the new picture has been written.
        QVERIFY(QFileInfo::exists(headDir() + "bob.jpg"));
    }

    // A link planted in the folder must not carry the write, or the removal of an older
    // picture, anywhere else.
    void saveHeadImageRefusesLinks_data()
    {
        QTest::addColumn<QString>("linkName");
        QTest::addColumn<bool>("victimExists");
        QTest::addColumn<bool>("saved");
        QTest::newRow("target links to a file elsewhere") << "bob.png" << true << false;
        // Writing through a dangling link would create the file it points to, so checking for an
        // existing target alone would not be enough.
        QTest::newRow("target links to nothing yet") << "bob.png" << false << false;
        // Here the target bob.png is free, so the save succeeds, while the link under the older
        // name is left in place.
        QTest::newRow("older picture links elsewhere") << "bob.jpg" << true << true;
    }

    void saveHeadImageRefusesLinks()
    {
        QFETCH(QString, linkName);
        QFETCH(bool, victimExists);
        QFETCH(bool, saved);
        signIn();
        QVERIFY(QDir().mkpath(headDir()));
        const QString victim = m_home->path() + QStringLiteral("/victim.png");
        if (victimExists)
            QVERIFY(writeFile(victim, "victim"));
        QVERIFY(QFile::link(victim, headDir() + linkName));

        const QString path = CommonFun::saveHeadImage(QStringLiteral("bob@im.example"),
                                                       picture(Qt::red), QSize(6, 6),
                                                       QStringLiteral("png"));
        QCOMPARE(path.isEmpty(), !saved);
        // Covers both directions: an existing victim must not vanish, and a missing one must not
        // appear.
        QCOMPARE(QFileInfo::exists(victim), victimExists);
        if (victimExists) {
            QFile file(victim);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("victim"));
        }
        // The link itself must remain, in the successful row too; isSymLink examines the link, not
        // what it points to.
        QVERIFY(QFileInfo(headDir() + linkName).isSymLink());
    }

    void writableChildPath_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("new file") << "new.png" << true;
        QTest::newRow("plain file") << "plain.png" << true;
        QTest::newRow("link to a file outside") << "out.png" << false;
        // A link as the last part of the path is refused even when it points back into the same
        // folder.
        QTest::newRow("link to a file inside") << "in.png" << false;
        QTest::newRow("dangling link") << "dangling.png" << false;
        QTest::newRow("path climbing out") << "../plain.png" << true;   // reduced to its name
        QTest::newRow("nothing left") << ".." << false;
    }

    void writableChildPath()
    {
        QFETCH(QString, name);
        QFETCH(bool, allowed);
        const QString real = m_home->path() + QStringLiteral("/real");
        const QString folder = m_home->path() + QStringLiteral("/linked");
        QVERIFY(QDir().mkpath(real));
        // The folder itself may be a link: it is resolved once, to where it points.
        QVERIFY(QFile::link(real, folder));
        QVERIFY(writeFile(real + "/plain.png", "x"));
        QVERIFY(writeFile(m_home->path() + "/outside.png", "x"));
        QVERIFY(QFile::link(m_home->path() + "/outside.png", real + "/out.png"));
        QVERIFY(QFile::link(real + "/plain.png", real + "/in.png"));
        QVERIFY(QFile::link(m_home->path() + "/none.png", real + "/dangling.png"));

        const QString path = CommonFun::writableChildPath(folder, name);
        QCOMPARE(!path.isEmpty(), allowed);
        // The result names the resolved folder, not the link used to reach it. The expected side
        // is made canonical too, since the temporary path may itself contain links.
        if (allowed)
            QCOMPARE(QFileInfo(path).path(), QFileInfo(real).canonicalFilePath());
        // Independent of the row's name: removal through the folder refuses a link as well, and
        // the outside file stays.
        QCOMPARE(CommonFun::removeFileInFolder(folder, QStringLiteral("out.png")), false);
        QVERIFY(QFileInfo::exists(m_home->path() + "/outside.png"));
        // A folder that does not exist cannot be resolved, so no path is offered and the caller
        // has to create it first.
        QVERIFY(CommonFun::writableChildPath(m_home->path() + "/no-such-folder", "a.png").isEmpty());
    }

    void saveHeadImageWithoutUser()
    {
        // No signIn here: without a loaded user there is no head folder to save into, so the
        // result is empty.
        QCOMPARE(CommonFun::saveHeadImage(QStringLiteral("bob"), picture(Qt::red), QSize(10, 10),
                                          QStringLiteral("png")),
                 QString());
    }

    void saveHeadImageFolderCannotBeMade()
    {
        signIn();
        // Settings are loaded, but a plain file named u1 keeps the head folder from being created.
        // It can be written because signIn makes just the root above it.
        QVERIFY(writeFile(userDir(), "a file where the user folder belongs"));
        QCOMPARE(CommonFun::saveHeadImage(QStringLiteral("bob"), picture(Qt::red), QSize(10, 10),
                                          QStringLiteral("png")),
                 QString());
    }
};

int main(int argc, char** argv)
{
    // Pictures need a GUI application but no screen; this Qt's offscreen plugin leaks
    // its screen at exit, which the leak checker would report.
    qputenv("QT_QPA_PLATFORM", "minimal");
    // The platform plugin is chosen while this object is constructed, so the variable has to be
    // set beforehand. The object must also exist before any test creates a QPixmap.
    QGuiApplication app(argc, argv);
    TestPictures test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_pictures.moc"
