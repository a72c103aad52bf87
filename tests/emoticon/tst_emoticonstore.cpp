/*
 * Runs the emoticon store against real files in a temporary home and compares three places that
 * have to agree: the group maps in the global data, the ini and XML files, and the pictures on
 * disk. Each test gets a new context and store and an emptied user folder, while the home, the
 * source pictures and the signed-in user last for the whole run. Some store calls finish before
 * they return; others start jobs, whose end is awaited through a signal and then through waitIdle.
 * Spies are therefore created before the call they watch, and a store is dropped only when idle.
 */
#include "EmoticonFixtures.h"
#include "TempHome.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "emoticon/CEmoticonManager.h"

#include <QSettings>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace EmoticonFixtures;

namespace {

const QString kUser = QStringLiteral("u1001");

// Made absolute because the tests compare it as plain text with the paths the store returns.
QString emoticonDir()
{
    return QFileInfo(CommonFun::getDataLocation() + QStringLiteral("/designEmotion/") + kUser).absoluteFilePath();
}

QString groupIni()
{
    return emoticonDir() + QStringLiteral("/UserAddGroup.ini");
}

// Opens the file anew on each call and sets the codec before a value is read, so names outside
// ASCII come out right. A missing key gives an invalid QVariant, which the tests use to show that
// an entry was removed.
QVariant iniValue(const QString& key)
{
    QSettings ini(groupIni(), QSettings::IniFormat);
    ini.setIniCodec("UTF-8");
    return ini.value(key);
}

QStringList imagePaths(const QList<GIFEMOTICON>& list)
{
    QStringList paths;
    for (const GIFEMOTICON& e : list)
        paths << e.strImagePath;
    return paths;
}

// Bare names let pictures be compared across folders, as after a move, and with the names written
// in the list file.
QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

} // namespace

class TestEmoticonStore : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    // The context is given this object's address, so a change of userId here is seen by the store
    // without a further call; followsTheSignedInUser uses that.
    LoginUserInfo m_user;
    std::unique_ptr<CEmoticonManager> m_store;
    QStringList m_tips;
    // Pictures to be added are written here, outside the store's folders, so the store has to
    // bring them in itself.
    QTemporaryDir m_sources;
    KeyTranslator m_keys;

    // A group missing from the map gives an empty list, so an empty result alone does not show
    // that the group exists; tests that care also ask contains().
    QList<GIFEMOTICON> group(const QString& name) const { return m_context->getEmoticonGroupMap().value(name); }

    // Adds pictures to a group through the add job and waits for its end.
    void addPictures(const QString& groupName, const QStringList& pictures)
    {
        // The group and the files are set before startJob, where 0 means the add job. The finish
        // signal also comes for an add that was refused, which lockRefusedAddLeavesStoreUsable
        // depends on, so callers have to check the result themselves.
        QSignalSpy finished(m_store.get(), &CEmoticonManager::signal_addEmoticonFinished);
        m_store->setJobGroup(groupName);
        m_store->setAddFiles(pictures);
        m_store->startJob(0);
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
        // The finish signal need not be the last thing the store does, so the wait goes on until
        // no job is pending and the files can be examined.
        waitIdle();
    }

    void waitIdle()
    {
        // The waiting macro keeps the event loop running, which lets signals from a job be
        // delivered meanwhile.
        QTRY_VERIFY_WITH_TIMEOUT(!m_store->hasPendingJobs(), 30000);
        // Objects given to deleteLater are destroyed here at once; plain event processing inside a
        // test slot can leave them waiting, and they might then outlive the store.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        QVERIFY(m_sources.isValid());
        m_user.userId = kUser;
        // Tips are compared with key-like texts such as emoListNotSaved, not with wording in some
        // language, so this translator stays installed for the whole run.
        QCoreApplication::installTranslator(&m_keys);
        CEmoticonManager::setTipHook([this](const QString&, const QString& text) { m_tips << text; });
    }

    void init()
    {
        // The order matters: the context gets its user and becomes the global one, and the folder
        // left by the previous test is removed, before the new store is built on them.
        m_context = std::make_unique<CGlobalData>();
        m_context->setLoginUserInfo(&m_user);
        CommonFun::setGlobalData(m_context.get());
        QDir(emoticonDir()).removeRecursively();
        m_tips.clear();
        m_store = std::make_unique<CEmoticonManager>();
    }

    void cleanup()
    {
        // Undoes init backwards. Jobs end first, then the store goes, and the global pointer is
        // cleared before the context it points to is destroyed.
        waitIdle();
        m_store.reset();
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void cleanupTestCase()
    {
        CEmoticonManager::setTipHook({});
        QCoreApplication::removeTranslator(&m_keys);
    }

    void groupXmlPath_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("expected");   // "<dir>" the emoticon folder, "<cwd>" the working folder
        // The built-in sets have one list file per language, so the expected names are put
        // together from the current language.
        const QString lang = CommonFun::getLanguage();
        QTest::newRow("pellow") << "pellowemotion" << "<cwd>/Resources/Emotion/Emotcion_" + lang + ".xml";
        QTest::newRow("dragonball") << "dragonballemotion"
                                    << "<cwd>/Resources/Emotion/dragonball/DragonBallEmotcion_" + lang + ".xml";
        QTest::newRow("mowtr") << "mowtremotion" << "<cwd>/Resources/Emotion/mwtr/MwtrEmotcion_" + lang + ".xml";
        QTest::newRow("tarnarrive") << "tarnarriveemotion"
                                    << "<cwd>/Resources/Emotion/tarnarrive/TarnArriveEmotcion_" + lang + ".xml";
        QTest::newRow("tvemoji") << "tvemojiemotion"
                                 << "<cwd>/Resources/Emotion/tvemoji/tavikEmojiEmotcion_" + lang + ".xml";
        QTest::newRow("default") << "default" << "<dir>/UserDefine.xml";
        QTest::newRow("cloud") << "cloudImg" << "<dir>/cloud/UserDefine.xml";
        QTest::newRow("promotion") << "prompImg" << "<dir>/promption/UserDefine.xml";
        QTest::newRow("own group") << "mine" << "<dir>/UserAdd2306141530123/UserDefine.xml";
        // An empty path means that the store has no list file for this name. That covers built-in
        // sets without one as well as names it does not know.
        QTest::newRow("built-in set without list") << "classicemotion" << "";
        QTest::newRow("emoji set") << "emoji" << "";
        QTest::newRow("unknown name") << "nobody" << "";
    }

    void groupXmlPath()
    {
        QFETCH(QString, group);
        // Written after init has built the store, so the test also needs the store to read the
        // group file no earlier than its first query. Although "default" has a UserAdd folder
        // here, its path must stay directly in the emoticon folder.
        QFETCH(QString, expected);
        // "default" in the group file still names the default group.
        writeText(groupIni(), "[GroupList]\ngroupList=mine, default\n[GroupFolder]\nmine=UserAdd2306141530123\n"
                              "default=UserAdd2306141530124\n");
        expected.replace(QStringLiteral("<dir>"), emoticonDir());
        expected.replace(QStringLiteral("<cwd>"), QDir::currentPath());
        QCOMPARE(m_store->groupXmlPath(group), expected);
        // The folder is the one holding the list file. An empty path is handled apart, since
        // QFileInfo would turn it into the working folder.
        QCOMPARE(m_store->groupFolder(group), expected.isEmpty() ? QString() : QFileInfo(expected).absolutePath());
    }

    // A group without a usable folder gets one when the group file is read, and keeps it.
    void folderlessGroupGetsFolder()
    {
        // "b" has no folder entry, and the entry of "c" leads out of the emoticon folder; both
        // count as unusable, while "a" keeps UserAdd1. Of the two empty names the leading one is
        // dropped and the one between "a" and "b" stays.
        writeText(groupIni(), "[GroupList]\ngroupList=, a, , b, c\n[GroupFolder]\na=UserAdd1\nc=../escape\n");
        QCOMPARE(m_store->userGroups(), (QStringList{"a", "", "b", "c"}));
        QCOMPARE(m_store->groupXmlPath(QStringLiteral("a")), emoticonDir() + QStringLiteral("/UserAdd1/UserDefine.xml"));
        for (const QString& name : {QStringLiteral("b"), QStringLiteral("c")}) {
            const QString folder = iniValue(QStringLiteral("/GroupFolder/") + name).toString();
            // "UserAdd" has 7 characters and 13 more follow, as in UserAdd2306141530123, which
            // makes 20.
            QVERIFY2(folder.startsWith(QStringLiteral("UserAdd")) && folder.size() == 20, qPrintable(folder));
            QCOMPARE(m_store->groupXmlPath(name), emoticonDir() + '/' + folder + QStringLiteral("/UserDefine.xml"));
        }
        // Both folders are made in the same reading of the file, within moments, and still have to
        // differ, or two groups would share one list.
        QVERIFY(iniValue(QStringLiteral("/GroupFolder/b")) != iniValue(QStringLiteral("/GroupFolder/c")));
        // A second store reads the same folders back.
        CEmoticonManager again;
        QCOMPARE(again.groupXmlPath(QStringLiteral("b")), m_store->groupXmlPath(QStringLiteral("b")));
    }

    void addRenameDeleteGroup()
    {
        QSignalSpy deleted(m_store.get(), &CEmoticonManager::signal_delEmoGroupFinished);
        m_store->addGroup(QStringLiteral("g1"));
        const QString folder = iniValue(QStringLiteral("/GroupFolder/g1")).toString();
        QVERIFY(folder.startsWith(QStringLiteral("UserAdd")));
        // A list with a single entry may come back from the ini file as a plain string;
        // toStringList turns it into a list of one.
        QCOMPARE(iniValue(QStringLiteral("/GroupList/groupList")).toStringList(), QStringList{"g1"});
        QVERIFY(m_context->getEmoticonGroupMap().contains(QStringLiteral("g1")));
        QVERIFY(m_context->getUserEmoticonGroupMap().contains(QStringLiteral("g1")));
        // Adding a group only records a folder name. The folder itself appears with the first
        // picture.
        QVERIFY(!QFileInfo::exists(emoticonDir() + '/' + folder));

        // Fixed names and names in use are refused.
        for (const char* name : {"default", "cloudImg", "classicemotion", "g1", ""})
            m_store->addGroup(QLatin1String(name));
        m_store->renameGroup(QStringLiteral("g1"), QStringLiteral("prompImg"));
        QCOMPARE(m_store->userGroups(), QStringList{"g1"});

        // Renaming moves the folder entry to the new key and leaves its value alone, so the
        // pictures stay where they are and no file has to be moved.
        m_store->renameGroup(QStringLiteral("g1"), QStringLiteral("g2"));
        QCOMPARE(m_store->userGroups(), QStringList{"g2"});
        QCOMPARE(iniValue(QStringLiteral("/GroupList/groupList")).toStringList(), QStringList{"g2"});
        QVERIFY(!iniValue(QStringLiteral("/GroupFolder/g1")).isValid());
        QCOMPARE(iniValue(QStringLiteral("/GroupFolder/g2")).toString(), folder);
        QVERIFY(m_context->getEmoticonGroupMap().contains(QStringLiteral("g2")));
        QVERIFY(!m_context->getEmoticonGroupMap().contains(QStringLiteral("g1")));

        addPictures(QStringLiteral("g2"), writePictures(m_sources.path(), 2));
        QVERIFY(QFileInfo::exists(emoticonDir() + '/' + folder + QStringLiteral("/UserDefine.xml")));
        // No wait is needed: the signal has been sent and the folder, the ini entry and the map
        // entry are gone when the call returns.
        m_store->deleteGroup(QStringLiteral("g2"));
        QCOMPARE(deleted.size(), 1);
        QVERIFY(!QFileInfo::exists(emoticonDir() + '/' + folder));
        QVERIFY(m_store->userGroups().isEmpty());
        QVERIFY(!iniValue(QStringLiteral("/GroupFolder/g2")).isValid());
        QVERIFY(!m_context->getEmoticonGroupMap().contains(QStringLiteral("g2")));

        // A group that never got a picture has no folder; its deletion still reports.
        m_store->addGroup(QStringLiteral("empty"));
        m_store->deleteGroup(QStringLiteral("empty"));
        QCOMPARE(deleted.size(), 2);
    }

    void deleteGroupKeepingEmoticons()
    {
        m_store->addGroup(QStringLiteral("old"));
        addPictures(QStringLiteral("old"), writePictures(m_sources.path(), 3));
        // Asked for now, because a group that no longer exists has an empty folder path.
        const QString oldFolder = m_store->groupFolder(QStringLiteral("old"));
        QCOMPARE(group(QStringLiteral("old")).size(), 3);
        QStringList names = fileNames(imagePaths(group(QStringLiteral("old"))));
        // Only the set of names has to survive the move, not the order, so both sides are sorted
        // before they are compared.
        names.sort();

        QSignalSpy deleted(m_store.get(), &CEmoticonManager::signal_delEmoGroupFinished);
        m_store->deleteGroupMovingEmoticons(QStringLiteral("old"), QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), 1, 30000);
        waitIdle();
        // Counted again once the store is idle, to catch a second report sent after the first.
        QCOMPARE(deleted.size(), 1);
        QVERIFY(!QFileInfo::exists(oldFolder));
        QStringList moved = fileNames(imagePaths(group(QStringLiteral("default"))));
        moved.sort();
        QCOMPARE(moved, names);
        QStringList listed = fieldValues(emoticonDir() + QStringLiteral("/UserDefine.xml"), QStringLiteral("image"));
        listed.sort();
        QCOMPARE(listed, names);
        for (const QString& name : names)
            QVERIFY(QFileInfo::exists(emoticonDir() + '/' + name));
        QVERIFY(m_store->userGroups().isEmpty());
    }

    void deleteAllWithoutListFile()
    {
        QSignalSpy cleared(m_store.get(), &CEmoticonManager::signal_delAllEmo);
        QList<GIFEMOTICON> list;
        for (int n = 1; n <= 2; ++n) {
            GIFEMOTICON e;
            e.strImagePath = writePicture(emoticonDir(), n);
            list << e;
        }
        // A picture outside the group's folder is never deleted.
        GIFEMOTICON outside;
        outside.strImagePath = writePicture(m_sources.path(), 9, QStringLiteral("keep.png"));
        list << outside;
        // The group is put straight into the maps without an add job, so there are pictures on
        // disk and entries in memory but no list file.
        auto map = m_context->getEmoticonGroupMap();
        map[QStringLiteral("default")] = list;
        m_context->setEmoticonGroupMap(map);
        m_context->setUserEmoticonGroupMap({{QStringLiteral("default"), {"p1.png", "p2.png"}}});

        // A built-in set is refused without a signal, so the single signal counted below belongs
        // to "default".
        m_store->deleteAllEmoticon(QStringLiteral("classicemotion"));
        QCOMPARE(cleared.size(), 0);
        m_store->deleteAllEmoticon(QStringLiteral("default"));
        QCOMPARE(cleared.size(), 1);
        QVERIFY(!QFileInfo::exists(list.at(0).strImagePath));
        QVERIFY(!QFileInfo::exists(list.at(1).strImagePath));
        QVERIFY(QFileInfo::exists(outside.strImagePath));
        // The group is emptied, not removed: its key stays in the map with an empty list.
        QVERIFY(m_context->getEmoticonGroupMap().contains(QStringLiteral("default")));
        QVERIFY(group(QStringLiteral("default")).isEmpty());
        QVERIFY(m_context->getUserEmoticonGroupMap().value(QStringLiteral("default")).isEmpty());
    }

    // Two jobs on one list file, asked back to back, both land in it.
    void deleteAndMoveToFrontBackToBack()
    {
        addPictures(QStringLiteral("default"), writePictures(m_sources.path(), 3));
        const QStringList paths = imagePaths(group(QStringLiteral("default")));
        QCOMPARE(paths.size(), 3);
        QSignalSpy deleted(m_store.get(), &CEmoticonManager::signal_delemo);
        QSignalSpy moved(m_store.get(), &CEmoticonManager::signal_moveToFirst);
        // With pictures p0, p1, p2, deleting p0 leaves p1, p2, and moving p2 to the front gives
        // p2, p1. Nothing is awaited between the calls; p0 still listed, or p1 in front, would
        // mean that one job had overwritten the other's change.
        m_store->deleteEmoticon(QStringLiteral("default"), paths.at(0));
        m_store->moveEmoticonToFirst(QStringLiteral("default"), paths.at(2));
        // The two signals are added up because the order in which they arrive does not matter
        // here.
        QTRY_COMPARE_WITH_TIMEOUT(deleted.size() + moved.size(), 2, 30000);
        waitIdle();
        const QStringList expected{QFileInfo(paths.at(2)).fileName(), QFileInfo(paths.at(1)).fileName()};
        QCOMPARE(fieldValues(emoticonDir() + QStringLiteral("/UserDefine.xml"), QStringLiteral("image")), expected);
        QCOMPARE(fileNames(imagePaths(group(QStringLiteral("default")))), expected);
        QVERIFY(!QFileInfo::exists(paths.at(0)));
    }

    void unwritableListKeepsGroup_data()
    {
        QTest::addColumn<bool>("toFront");
        QTest::newRow("delete") << false;
        QTest::newRow("move to the front") << true;
    }

    // A list file the user cannot write (a folder in its place stops root too): the user is
    // told, the group stays as listed and the grid is let go of its picture.
    void unwritableListKeepsGroup()
    {
        QFETCH(bool, toFront);
        addPictures(QStringLiteral("default"), writePictures(m_sources.path(), 2));
        // The second of the two pictures is used, so that a move to the front would change the
        // order and could not pass unnoticed.
        const QStringList paths = imagePaths(group(QStringLiteral("default")));
        QCOMPARE(paths.size(), 2);
        const QString xml = m_store->groupXmlPath(QStringLiteral("default"));
        QVERIFY(QFile::remove(xml));
        QVERIFY(QDir().mkpath(xml));

        QSignalSpy deleted(m_store.get(), &CEmoticonManager::signal_delemo);
        QSignalSpy moved(m_store.get(), &CEmoticonManager::signal_moveToFirst);
        QSignalSpy released(m_store.get(), &CEmoticonManager::signal_moveToOtherSuccess);
        if (toFront)
            m_store->moveEmoticonToFirst(QStringLiteral("default"), paths.at(1));
        else
            m_store->deleteEmoticon(QStringLiteral("default"), paths.at(1));
        QTRY_COMPARE_WITH_TIMEOUT(m_tips, QStringList{"emoListNotSaved"}, 30000);
        waitIdle();

        QCOMPARE(deleted.size() + moved.size(), 0);
        // The failure is reported through signal_moveToOtherSuccess with false as its first
        // argument, in the delete case too.
        QCOMPARE(released.size(), 1);
        QCOMPARE(released.at(0).at(0).toBool(), false);
        QCOMPARE(imagePaths(group(QStringLiteral("default"))), paths);
        QCOMPARE(m_context->getUserEmoticonGroupMap().value(QStringLiteral("default")), fileNames(paths));
        // The picture outlives a failed deletion: its file may go only once the list without it is
        // saved, or the list would name a missing file.
        QVERIFY(QFileInfo::exists(paths.at(1)));
    }

    // An add refused for its list's lock (something not a file in its place) ends as an add
    // ends: the user is told, and the store is free for the next add, which succeeds once the
    // lock's place is clear.
    void lockRefusedAddLeavesStoreUsable()
    {
        // The lock file lies beside the list and bears its name plus ".lock". A folder under that
        // name cannot be opened as a file, so the lock is refused.
        const QString lock = m_store->groupXmlPath(QStringLiteral("default")) + QStringLiteral(".lock");
        QVERIFY(QDir().mkpath(lock));
        QSignalSpy tips(m_store.get(), &CEmoticonManager::signal_AddEmoTips);
        addPictures(QStringLiteral("default"), {writePicture(m_sources.path(), 1)});
        // A store left busy here would turn away or hold up later adds.
        QVERIFY(!m_store->isBusy());
        QCOMPARE(tips.size(), 1);
        QCOMPARE(tips.first().at(2).toString(), QStringLiteral("emoListNotSaved"));
        QVERIFY(group(QStringLiteral("default")).isEmpty());

        QVERIFY(QDir(lock).removeRecursively());
        addPictures(QStringLiteral("default"), {writePicture(m_sources.path(), 2)});
        QVERIFY(!m_store->isBusy());
        QCOMPARE(group(QStringLiteral("default")).size(), 1);
        QCOMPARE(fieldValues(m_store->groupXmlPath(QStringLiteral("default")), QStringLiteral("image")).size(), 1);
    }

    // Deleting all with a list that cannot be removed empties the group but says so.
    void deleteAllWithUnremovableList()
    {
        addPictures(QStringLiteral("default"), writePictures(m_sources.path(), 2));
        const QStringList paths = imagePaths(group(QStringLiteral("default")));
        const QString xml = m_store->groupXmlPath(QStringLiteral("default"));
        QVERIFY(QFile::remove(xml));
        // The inner folder keeps the one standing in for the list from being empty, so removing it
        // as an empty folder fails as well.
        QVERIFY(QDir().mkpath(xml + QStringLiteral("/held")));
        QSignalSpy emptied(m_store.get(), &CEmoticonManager::signal_delAllEmo);
        m_store->deleteAllEmoticon(QStringLiteral("default"));
        QTRY_COMPARE_WITH_TIMEOUT(emptied.size(), 1, 30000);
        // The pictures and the entries in memory are gone even so; the tip tells that the list
        // file is the part that failed.
        QCOMPARE(m_tips, QStringList{"emoListNotSaved"});
        QVERIFY(group(QStringLiteral("default")).isEmpty());
        QVERIFY(!QFileInfo::exists(paths.at(0)));
    }

    // The source's deletion after a move waits for an add asked meanwhile, and still runs.
    void moveDuringAddRemovesSource()
    {
        m_store->addGroup(QStringLiteral("a"));
        m_store->addGroup(QStringLiteral("b"));
        addPictures(QStringLiteral("a"), {writePicture(m_sources.path(), 1)});
        // value(0) gives an empty string if the add failed, so the check below fails instead of
        // the test crashing on an empty list.
        const QString source = imagePaths(group(QStringLiteral("a"))).value(0);
        QVERIFY(QFileInfo::exists(source));

        QSignalSpy addsDone(m_store.get(), &CEmoticonManager::signal_addEmoticonFinished);
        // The move first brings the picture into "b" and has still to delete it from "a" when the
        // next add is asked for. Were that deletion dropped because the store is busy, the picture
        // would remain in both groups.
        m_store->moveEmoticonToGroup(QStringLiteral("a"), QStringLiteral("b"), source);
        m_store->setJobGroup(QStringLiteral("b"));
        m_store->setAddFiles({writePicture(m_sources.path(), 2), writePicture(m_sources.path(), 3)});
        m_store->startJob(0);
        QVERIFY(m_store->isBusy());
        // The move ends with the same signal as an add, so two are expected, one for each request.
        QTRY_COMPARE_WITH_TIMEOUT(addsDone.size(), 2, 30000);
        waitIdle();
        QVERIFY(!m_store->isBusy());
        QVERIFY(!QFileInfo::exists(source));
        QVERIFY(group(QStringLiteral("a")).isEmpty());
        QCOMPARE(fieldValues(m_store->groupXmlPath(QStringLiteral("a")), QStringLiteral("image")), QStringList());
        // One picture moved and two added make 3, in memory and in the list file alike.
        QCOMPARE(group(QStringLiteral("b")).size(), 3);
        QCOMPARE(fieldValues(m_store->groupXmlPath(QStringLiteral("b")), QStringLiteral("image")).size(), 3);
    }

    // Another user signs in: the store moves to his folders and forgets the groups it read.
    void followsTheSignedInUser()
    {
        m_store->addGroup(QStringLiteral("mine"));
        QCOMPARE(m_store->userGroups(), QStringList{"mine"});
        // Changed in place, without telling the store, which has to notice the new user at its
        // next query.
        m_user.userId = QStringLiteral("u2002");
        const QString other = QFileInfo(CommonFun::getDataLocation() + QStringLiteral("/designEmotion/u2002")).absoluteFilePath();
        QCOMPARE(m_store->groupXmlPath(QStringLiteral("default")), other + QStringLiteral("/UserDefine.xml"));
        QCOMPARE(m_store->cloudDir(), other + QStringLiteral("/cloud"));
        QVERIFY(m_store->userGroups().isEmpty());
        // "mine" belongs to the first user, so for this one it is an unknown name and has no path.
        QCOMPARE(m_store->groupXmlPath(QStringLiteral("mine")), QString());
        m_user.userId = kUser;
        // The group comes back from the first user's own ini file, which the switch left
        // untouched.
        QCOMPARE(m_store->userGroups(), QStringList{"mine"});
    }

    void exportFailureShowsTip()
    {
        m_store->setJobGroup(QStringLiteral("default"));
        m_store->setExportTarget(m_sources.filePath(QStringLiteral("pack.zip")));
        // Job 2 is the export. The default group holds nothing here, as init cleared the folder,
        // and the failed export must not leave a partial archive behind.
        m_store->startJob(2);
        QTRY_COMPARE_WITH_TIMEOUT(m_tips, QStringList{"exportExpressFail"}, 30000);
        waitIdle();
        QVERIFY(!QFileInfo::exists(m_sources.filePath(QStringLiteral("pack.zip"))));
    }

    void moveOfMissingPictureFails()
    {
        m_store->addGroup(QStringLiteral("b"));
        QSignalSpy result(m_store.get(), &CEmoticonManager::signal_moveToOtherSuccess);
        m_store->moveEmoticonToGroup(QStringLiteral("default"), QStringLiteral("b"), emoticonDir() + "/gone.png");
        QTRY_COMPARE_WITH_TIMEOUT(result.size(), 1, 30000);
        // A failed move sends false and an empty second argument, so a receiver has to look at the
        // flag before using the text.
        QCOMPARE(result.at(0).at(0).toBool(), false);
        QCOMPARE(result.at(0).at(1).toString(), QString());
    }
};

QTEST_MAIN(TestEmoticonStore)
#include "tst_emoticonstore.moc"
