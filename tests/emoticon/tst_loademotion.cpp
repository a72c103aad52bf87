/*
 * Checks how emoticon lists on disk become the groups, maps and file lists of a shared
 * CGlobalData. A typical load test writes a list and pictures under the user's folder, starts a
 * LoadEmotionThread, waits for its completion signal and reads the result back from the context.
 * Other tests leave the loader out and hold the built-in sets against EmoticonSets::parse and the
 * picture files themselves. The temporary home and the working directory are set once, while
 * init() gives each test a fresh context and an empty user folder. A test therefore has to see its
 * loaders ended before it returns.
 */
#include "EmoticonFixtures.h"
#include "HostilePictures.h"
#include "TempHome.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/PictureFile.h"
#include "emoticon/EmoticonSets.h"
#include "emoticon/LoadEmotionThread.h"

#include <QDirIterator>
#include <QImageReader>
#include <QPointer>
#include <QSettings>
#include <QSignalSpy>
#include <QTextCodec>
#include <QtTest>

using namespace EmoticonFixtures;

namespace {

const QString kUser = QStringLiteral("u1001");

// Worked out on each call: a constant beside kUser would be built before initTestCase() has
// created the temporary home.
QString emoticonDir()
{
    return CommonFun::getDataLocation() + QStringLiteral("/designEmotion/") + kUser;
}

// Gives each picture name one entry with the explanation "e" and empty shortcut and showimage
// elements. Names go in unescaped, so a name with & or < would make the XML malformed.
QByteArray userList(const QStringList& images)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<emoticons>\n";
    for (const QString& image : images)
        xml += "<emoticon><explain>e</explain><image>" + image.toUtf8()
            + "</image><shortcut/><showimage/></emoticon>\n";
    return xml + "</emoticons>\n";
}

// Runs one load to its completion signal and waits until its thread is gone.
template <typename Signal>
void runLoad(void (LoadEmotionThread::*trigger)(), Signal done)
{
    // No delete follows: the loads run through here end their own loader, and dispose() serves the
    // one that does not.
    auto* loader = new LoadEmotionThread(kUser);
    // Fetched before the trigger because the loader may already be destroyed when the wait begins.
    // QPointer turns null once the thread object is deleted, which is what the second wait looks
    // for.
    QPointer<QThread> thread = loader->thread();
    // Connected before the load starts, so a signal sent at once from the other thread is still
    // counted.
    QSignalSpy finished(loader, done);
    (loader->*trigger)();
    // On a timeout the macro records the failure and returns from this helper alone; the calling
    // test carries on with its next statement. The macro also needs the enclosing function to
    // return void.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 20000);
    // The signal alone is not the end. Waiting for the thread keeps a loader from still running
    // when init() deletes the context.
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
}

// Ends a loader that does not delete itself (the built-in sets' loader).
void dispose(LoadEmotionThread* loader)
{
    // Has to be read before deleteLater(), after which the loader may vanish at any moment.
    QPointer<QThread> thread = loader->thread();
    // The deletion is carried out by the event loop of the thread the loader lives in, not here,
    // hence the wait that follows.
    loader->deleteLater();
    QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
}

} // namespace

class TestLoadEmotion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void onlyDefaultWithoutGroupFile();
    void groupsFromGroupFile();
    void cloudAndPromotion();
    void emojiShortcodes_data();
    void emojiShortcodes();
    void sysSetsFillShortcutMaps();
    void twoLoadersKeepBothGroups();
    void builtInSetsAreComplete();
    void builtInGifsHaveClearSurrounds();
    void builtInAnimationsPlayTheirStill();
    void listedNamesStayInFolder_data();
    void listedNamesStayInFolder();
    void startCheckReadsHeadersOnly();
    void unparsedListKeptAside_data();
    void unparsedListKeptAside();

private:
    TempHome* m_home = nullptr;
    // Owned here and also registered with CommonFun, so the two pointers have to change together.
    CGlobalData* m_context = nullptr;
};

void TestLoadEmotion::initTestCase()
{
    // Comes before any use of emoticonDir(), so that the tests' files are written after the home
    // has been set up.
    m_home = new TempHome;
    QVERIFY(m_home->isValid());
    // The built-in sets' pictures lie beside the program, under the build's Resources.
    QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
}

void TestLoadEmotion::init()
{
    // Null before the first test, where delete does nothing. Later the old context goes before its
    // successor is registered, so no loader may be running at this point.
    delete m_context;
    m_context = new CGlobalData;
    CommonFun::setGlobalData(m_context);
    // Clears lists, group folders and the cloud folder left by the previous test or data row. The
    // parent folder stays, and with it the outside.gif written by listedNamesStayInFolder().
    QDir(emoticonDir()).removeRecursively();
}

void TestLoadEmotion::cleanupTestCase()
{
    // Unregistered first, so that CommonFun is not left holding a pointer to a deleted context.
    CommonFun::setGlobalData(nullptr);
    delete m_context;
    delete m_home;
}

void TestLoadEmotion::onlyDefaultWithoutGroupFile()
{
    // gone.png is listed but never written. It has to drop out of the records shown to the user,
    // yet keep its place in the list of names.
    writeText(emoticonDir() + QStringLiteral("/UserDefine.xml"), userList({"a.png", "gone.png"}));
    writePicture(emoticonDir(), 1, QStringLiteral("a.png"));
    runLoad(&LoadEmotionThread::loadDefineEmo, &LoadEmotionThread::signal_defineEmoLoadedFinish);

    const auto groups = m_context->getEmoticonGroupMap();
    QCOMPARE(groups.keys(), QStringList{QStringLiteral("default")});
    // Must come before first(): QCOMPARE leaves the test on a mismatch, while first() on an empty
    // list is not allowed.
    QCOMPARE(groups.value(QStringLiteral("default")).size(), 1);
    QCOMPARE(groups.value(QStringLiteral("default")).first().strImagePath, emoticonDir() + QStringLiteral("/a.png"));
    QCOMPARE(groups.value(QStringLiteral("default")).first().strExplain, QStringLiteral("e"));
    // A missing picture stays in the file names.
    QCOMPARE(m_context->getUserEmoticonGroupMap().value(QStringLiteral("default")),
             (QStringList{"a.png", "gone.png"}));
}

void TestLoadEmotion::groupsFromGroupFile()
{
    writeText(emoticonDir() + QStringLiteral("/UserDefine.xml"), userList({"d.png"}));
    writePicture(emoticonDir(), 1, QStringLiteral("d.png"));
    writeText(emoticonDir() + QStringLiteral("/f1/UserDefine.xml"), userList({"one.png"}));
    writePicture(emoticonDir() + QStringLiteral("/f1"), 2, QStringLiteral("one.png"));
    {
        // The inner block matters: the destructor of QSettings writes the file, and the load below
        // has to find it on disk.
        QSettings ini(emoticonDir() + QStringLiteral("/UserAddGroup.ini"), QSettings::IniFormat);
        // Set before any value is stored, since the codec decides how the Chinese group names are
        // written to the file.
        ini.setIniCodec(QTextCodec::codecForName("UTF-8"));
        // The empty first name must not become a group, which the three expected keys below
        // confirm. QSettings drops the leading slash of the key.
        ini.setValue(QStringLiteral("/GroupList/groupList"),
                     QStringList{QString(), QStringLiteral("我的"), QStringLiteral("无目录")});
        // Just one of the two named groups gets a folder; the other is there to show what happens
        // without one.
        ini.setValue(QStringLiteral("GroupFolder/我的"), QStringLiteral("f1"));
    }
    runLoad(&LoadEmotionThread::loadDefineEmo, &LoadEmotionThread::signal_defineEmoLoadedFinish);

    const auto groups = m_context->getEmoticonGroupMap();
    // QMap sorts its keys by UTF-16 value: "default" is ASCII, 我 is U+6211 and 无 is U+65E0, hence
    // this order.
    QCOMPARE(groups.keys(), (QStringList{"default", "我的", "无目录"}));
    // value(0) yields an empty record for an empty list, so a missing picture ends in a readable
    // mismatch instead of an assertion.
    QCOMPARE(groups.value(QStringLiteral("我的")).value(0).strImagePath,
             emoticonDir() + QStringLiteral("/f1/one.png"));
    // A group without a folder of its own is empty, never the default group's pictures.
    QVERIFY(groups.value(QStringLiteral("无目录")).isEmpty());
    QVERIFY(m_context->getUserEmoticonGroupMap().value(QStringLiteral("无目录")).isEmpty());
}

void TestLoadEmotion::cloudAndPromotion()
{
    // Two entries share the request id r1, and the one between them has no picture name. Neither
    // picture is written to disk.
    writeText(emoticonDir() + QStringLiteral("/cloud/UserDefine.xml"),
              "<emotions>"
              "<emoticon><imagename>1.png</imagename><imagetime>100</imagetime><requestId>r1</requestId></emoticon>"
              "<emoticon><imagetime>150</imagetime><requestId>r9</requestId></emoticon>"
              "<emoticon><imagename>2.png</imagename><imagetime>200</imagetime><requestId>r1</requestId></emoticon>"
              "</emotions>");
    runLoad(&LoadEmotionThread::loadCloudEmo, &LoadEmotionThread::signal_cloudEmoLoadedFinish);

    const auto cloud = m_context->getCloudEmoticonMap();
    // r9 must not appear, because an entry without a picture name is skipped.
    QCOMPARE(cloud.keys(), QStringList{QStringLiteral("r1")});
    // The map holds one record per request id. The second r1 entry, with time 200, replaces the
    // first, with time 100.
    QCOMPARE(cloud.value(QStringLiteral("r1")).strTime, QStringLiteral("200"));
    const QString dir = emoticonDir() + QStringLiteral("/cloud/");
    // Unlike the map, the file list keeps both r1 pictures in list order, and it does so although
    // the files do not exist.
    QCOMPARE(m_context->getCloudEmoticonFileList(),
             (QStringList{dir + QStringLiteral("1.png"), dir + QStringLiteral("2.png")}));

    // No promotion file: the end is still reported and the old map stays.
    QMap<QString, GIFEMOTICON> kept;
    // A marker: if the load replaced the map with an empty one, this key would be gone.
    kept.insert(QStringLiteral("old"), GIFEMOTICON());
    m_context->setPromotionEmoticonMap(kept);
    runLoad(&LoadEmotionThread::loadPromptionEmo, &LoadEmotionThread::signal_PromEmoLoadedFinish);
    QCOMPARE(m_context->getPromotionEmoticonMap().keys(), QStringList{QStringLiteral("old")});
}

void TestLoadEmotion::emojiShortcodes_data()
{
    QTest::addColumn<QString>("shortcode");
    QTest::addColumn<int>("code");
    QTest::newRow("five digits") << "1F620" << 0x1F620;
    // Lower-case hexadecimal digits are accepted as well: 263a is read as 0x263A.
    QTest::newRow("four digits") << "263a" << 0x263A;
    // One bad digit spoils the whole code. Reading up to the G would give 1 instead of the
    // expected 0.
    QTest::newRow("not hexadecimal") << "1G620" << 0;
    // The JSON still contains the shortcode key here, with an empty string as its value.
    QTest::newRow("missing") << "" << 0;
}

void TestLoadEmotion::emojiShortcodes()
{
    QFETCH(QString, shortcode);
    QFETCH(int, code);
    const QString text = QStringLiteral("{\"emoticons\":[{\"image\":\"A.png\",\"shortcode\":\"%1\",\"shortcut\":\"/:x\"}]}")
                             .arg(shortcode);
    // The last argument marks the emoji set; the tests over the built-in sets pass it as true for
    // the key "emoji" alone.
    const EmoticonSets::ParsedSet parsed = EmoticonSets::parse(text, QStringLiteral("/f"), true);
    // An unreadable code still adds a 0 to the list, so codes and records keep the same length and
    // index.
    QCOMPARE(parsed.codes, QList<int>{code});
    QCOMPARE(parsed.records.value(0).strImagePath, QStringLiteral("/f/A.png"));
    // The JSON has no explanation, so this text is what parse() fills in by itself.
    QCOMPARE(parsed.records.value(0).strExplain, QStringLiteral("emotion"));
    QVERIFY(EmoticonSets::parse(QStringLiteral("{not json"), QString(), true).records.isEmpty());
}

void TestLoadEmotion::sysSetsFillShortcutMaps()
{
    auto* loader = new LoadEmotionThread(kUser);
    loader->loadSysEmo();
    // No completion signal is awaited for this load. A full emoji list of 84 entries is taken as
    // the sign that it has got through.
    QTRY_COMPARE_WITH_TIMEOUT(m_context->getEmojiList().size(), 84, 20000);
    // Ends the thread before the maps are examined, so nothing writes to them during the checks.
    dispose(loader);

    // Six of the eight built-in sets become groups; classicemotion and tarnarriveemotion do not.
    // The order is QMap's key order.
    QCOMPARE(m_context->getEmoticonGroupMap().keys(),
             (QStringList{"emoji", "mowtremotion", "pearlemotion", "pellowemotion", "smalltarnemotion",
                          "tvemojiemotion"}));
    const auto images = m_context->getSysEmoticonImageMap();
    // The sizes of pellow, smalltarn, pearl, mowtrem, tvemoji and emoji, 330 in all. A shortcut
    // used twice among them would make the map smaller.
    QCOMPARE(images.size(), 83 + 43 + 27 + 28 + 65 + 84);
    QCOMPARE(m_context->getSysEmoticonTextMap().value(QStringLiteral("/:wx")), QStringLiteral("微笑"));
    QVERIFY(images.value(QStringLiteral("/:wx")).endsWith(QStringLiteral("Resources/Emotion/kvim_small_a001_smile.gif")));
    // Message text shows what each shortcut names: a file there, of a format this Qt reads.
    for (auto it = images.constBegin(); it != images.constEnd(); ++it) {
        const PictureFile::Header header = PictureFile::readHeader(it.value());
        QVERIFY2(header.refusal == PictureFile::Accepted, qPrintable(it.key() + QLatin1Char(' ') + it.value()));
    }
    QVERIFY(images.contains(QStringLiteral("/:lzwasai")));
    QVERIFY(!images.contains(QStringLiteral("/:qwx")));
    QVERIFY(!images.contains(QStringLiteral("/:qvhongbao")));
    const auto codes = m_context->getEmojiCodeMap();
    // The shortcut keeps the letter case of its set, 1f620 here and 1F627 in the next line, so it
    // cannot be rebuilt from the number and has to be looked up.
    QCOMPARE(codes.value(0x1F620), QStringLiteral("/:ej1f620:"));
    QCOMPARE(codes.value(0x1F627), QStringLiteral("/:ej1F627:"));
    QCOMPARE(codes.value(0x263A), QStringLiteral("/:ej263a:"));
    // The opposite direction, from shortcut to code. This key has no closing colon, unlike the
    // three texts above.
    QCOMPARE(m_context->getEmojiList().value(QStringLiteral("/:ej1f64f")), 0x1F64F);
}

void TestLoadEmotion::twoLoadersKeepBothGroups()
{
    writeText(emoticonDir() + QStringLiteral("/UserDefine.xml"), userList({"d.png"}));
    // Both loaders add groups to the same map from their own threads. If one wrote back an
    // outdated copy, the other's groups would be lost; that depends on timing, so the race is run
    // five times.
    for (int round = 0; round < 5; ++round) {
        m_context->setEmoticonGroupMap({});
        // Both are created and the spy is attached before either starts, which brings the two
        // loads close together.
        auto* sets = new LoadEmotionThread(kUser);
        auto* groups = new LoadEmotionThread(kUser);
        QSignalSpy groupsDone(groups, &LoadEmotionThread::signal_defineEmoLoadedFinish);
        sets->loadSysEmo();
        groups->loadDefineEmo();
        QTRY_COMPARE_WITH_TIMEOUT(m_context->getEmojiList().size(), 84, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(groupsDone.size(), 1, 20000);
        // Just this loader needs disposing of; the one for the user's groups ends itself.
        dispose(sets);
        // The six built-in groups and "default". The latter counts although its picture d.png does
        // not exist.
        QCOMPARE(m_context->getEmoticonGroupMap().size(), 7);
        // Without this the next round's wait for 84 would be satisfied at once by the old list.
        m_context->setEmojiList({});
    }
}

void TestLoadEmotion::builtInSetsAreComplete()
{
    // Expected number of entries per set, 486 together. Adding or removing an entry in a set's
    // JSON means changing its number here, and for the six sets loaded as groups also the sum in
    // sysSetsFillShortcutMaps().
    const QMap<QString, int> rows{{"pellowemotion", 83}, {"classicemotion", 140}, {"smalltarnemotion", 43},
                                  {"pearlemotion", 27}, {"mowtremotion", 28}, {"emoji", 84},
                                  {"tarnarriveemotion", 16}, {"tvemojiemotion", 65}};
    QCOMPARE(EmoticonSets::all().size(), rows.size());
    // Lives outside the loop, so a shortcut has to be unique across the eight sets and not just
    // within its own.
    QSet<QString> shortcuts;
    for (const EmoticonSet& set : EmoticonSets::all()) {
        const QString folder = EmoticonSets::absoluteFolder(set.key);
        const bool emoji = set.key == QLatin1String("emoji");
        const EmoticonSets::ParsedSet parsed = EmoticonSets::parse(EmoticonSets::jsonText(set.key), folder, emoji);
        QCOMPARE(parsed.records.size(), rows.value(set.key));
        for (const GIFEMOTICON& record : parsed.records) {
            QVERIFY2(QFileInfo(record.strImagePath).isFile(), qPrintable(record.strImagePath));
            QVERIFY2(QFileInfo(record.strShowImagePath).isFile(), qPrintable(record.strShowImagePath));
            QVERIFY2(!shortcuts.contains(record.strShortCut), qPrintable(record.strShortCut));
            shortcuts.insert(record.strShortCut);
        }
    }
}

// A face plays and is sent on the chat's own background: each frame is clear around the face.
void TestLoadEmotion::builtInGifsHaveClearSurrounds()
{
    // A set of paths, so a folder used by several emoticon sets is gone through once.
    QSet<QString> folders;
    for (const EmoticonSet& set : EmoticonSets::all())
        folders.insert(EmoticonSets::absoluteFolder(set.key));
    int checked = 0;
    for (const QString& folder : folders) {
        // Does not descend into subfolders. The pattern also takes in the @2x pictures.
        QDirIterator gifs(folder, {QStringLiteral("*.gif")}, QDir::Files);
        while (gifs.hasNext()) {
            const QString path = gifs.next();
            QImageReader reader(path, "gif");
            int frames = 0;
            // read() fails after the last frame and on a damaged one alike; the frame count after
            // the loop tells the two apart.
            for (QImage frame; reader.read(&frame); ++frames) {
                const QImage argb = frame.convertToFormat(QImage::Format_ARGB32);
                // Used for x and y, so the pictures are taken to be square.
                const int last = argb.width() - 1;
                for (const QPoint corner : {QPoint(0, 0), QPoint(last, 0), QPoint(0, last), QPoint(last, last)})
                    QVERIFY2(qAlpha(argb.pixel(corner)) == 0, qPrintable(QStringLiteral("%1 frame %2").arg(path).arg(frames)));
                // Rules out a frame that passes the corner check merely because it is transparent
                // throughout.
                QVERIFY2(qAlpha(argb.pixel(argb.rect().center())) == 255, qPrintable(path));
            }
            QVERIFY2(frames == 2, qPrintable(path));
            ++checked;
        }
    }
    // Without any GIF found the loops would check nothing and the test would pass.
    QVERIFY(checked > 0);
}

// The grid shows the still and the animation is what plays and is sent: the same face, the
// animation's first frame pixel for pixel the still, at both sizes.
void TestLoadEmotion::builtInAnimationsPlayTheirStill()
{
    // True if the still and the animation's first frame have the same size, the same outline and
    // nearly the same colours. A file that cannot be read gives a null image and so false.
    const auto sameFace = [](const QString& stillPath, const QString& animationPath) {
        const QImage still = QImage(stillPath, "png").convertToFormat(QImage::Format_ARGB32);
        QImageReader reader(animationPath, "gif");
        const QImage first = reader.read().convertToFormat(QImage::Format_ARGB32);
        if (still.isNull() || still.size() != first.size())
            return false;
        for (int y = 0; y < still.height(); ++y) {
            for (int x = 0; x < still.width(); ++x) {
                const QRgb a = still.pixel(x, y);
                const QRgb b = first.pixel(x, y);
                // A GIF pixel is either clear or opaque, whereas a PNG edge may be half clear.
                // Both are reduced to one side of 127 before they are compared.
                if ((qAlpha(a) > 127) != (qAlpha(b) > 127))
                    return false;
                // Colours count where the pixel is opaque. Each channel may differ by up to 8, as
                // a GIF frame has to make do with a palette of 256 colours: red 200 against 208
                // passes, 209 does not.
                if (qAlpha(a) > 127
                    && qMax(qAbs(qRed(a) - qRed(b)), qMax(qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b)))) > 8)
                    return false;
            }
        }
        return true;
    };
    int pairs = 0;
    for (const EmoticonSet& set : EmoticonSets::all()) {
        const QString folder = EmoticonSets::absoluteFolder(set.key);
        const EmoticonSets::ParsedSet parsed =
            EmoticonSets::parse(EmoticonSets::jsonText(set.key), folder, set.key == QLatin1String("emoji"));
        for (const GIFEMOTICON& record : parsed.records) {
            const QFileInfo animation(record.strImagePath);
            // An entry whose picture is itself a PNG has no animation to compare.
            if (animation.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) == 0)
                continue;
            // The path without its last suffix, so that both the plain and the @2x animation can
            // be derived from it.
            const QString stem = animation.absolutePath() + QLatin1Char('/') + animation.completeBaseName();
            const QString still = record.strShowImagePath;
            const QString stillTwin = QFileInfo(still).absolutePath() + QLatin1Char('/') + QFileInfo(still).completeBaseName()
                + QStringLiteral("@2x.png");
            QVERIFY2(sameFace(still, stem + QStringLiteral(".gif")), qPrintable(record.strImagePath));
            QVERIFY2(sameFace(stillTwin, stem + QStringLiteral("@2x.gif")), qPrintable(record.strImagePath));
            ++pairs;
        }
    }
    // Guards against entries silently skipped above. 402 is the 486 entries counted in
    // builtInSetsAreComplete() less 84, the size of the emoji set.
    QCOMPARE(pairs, 402);
}

void TestLoadEmotion::listedNamesStayInFolder_data()
{
    QTest::addColumn<bool>("cloud");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("name"); // "OUT" stands for the outside picture's absolute path
    QTest::newRow("image, absolute") << false << "image" << "OUT";
    QTest::newRow("image, climbing") << false << "image" << "../outside.gif";
    QTest::newRow("showimage, climbing") << false << "showimage" << "../outside.gif";
    QTest::newRow("showimage, absolute") << false << "showimage" << "OUT";
    QTest::newRow("imagename, absolute") << true << "imagename" << "OUT";
    // The cloud list lies one folder deeper than the user's own, so it takes two steps up to reach
    // the same outside.gif.
    QTest::newRow("imagename, climbing") << true << "imagename" << "../../outside.gif";
    // "LINK" stands for link.png in the list's folder, a link to /etc/hostname.
    QTest::newRow("image, link leaving the folder") << false << "image" << "LINK";
    QTest::newRow("showimage, link leaving the folder") << false << "showimage" << "LINK";
    QTest::newRow("imagename, link leaving the folder") << true << "imagename" << "LINK";
}

// A hand-edited entry never brings a file from outside the list's folder into a group,
// nor renames one there.
void TestLoadEmotion::listedNamesStayInFolder()
{
    QFETCH(bool, cloud);
    QFETCH(QString, field);
    QFETCH(QString, name);

    // Placed in designEmotion, the parent of the user's folder, where "../outside.gif" leads from
    // the user's list.
    const QString outside = writePicture(QFileInfo(emoticonDir()).absolutePath(), 4, QStringLiteral("outside.gif"));
    const QByteArray before = readText(outside);
    if (name == QLatin1String("OUT"))
        name = outside;
    const QString dir = cloud ? emoticonDir() + QStringLiteral("/cloud") : emoticonDir();
    writePicture(dir, 1, QStringLiteral("in.png"));
    if (name == QLatin1String("LINK")) {
        name = QStringLiteral("link.png");
        // QFile::link() does not overwrite an existing name.
        QFile::remove(dir + QStringLiteral("/link.png"));
        QVERIFY(QFile::link(QStringLiteral("/etc/hostname"), dir + QStringLiteral("/link.png")));
    }
    // The entry for showimage names a good in.png as its image, so the record is not lost for
    // another reason and the display picture alone is tested.
    QByteArray entry;
    if (cloud)
        entry = "<emoticon><imagename>" + name.toUtf8() + "</imagename><requestId>r</requestId></emoticon>";
    else if (field == QLatin1String("image"))
        entry = "<emoticon><image>" + name.toUtf8() + "</image><showimage/></emoticon>";
    else
        entry = "<emoticon><image>in.png</image><showimage>" + name.toUtf8() + "</showimage></emoticon>";
    writeText(dir + QStringLiteral("/UserDefine.xml"), "<emoticons>" + entry + "</emoticons>");

    QStringList paths;
    if (cloud) {
        runLoad(&LoadEmotionThread::loadCloudEmo, &LoadEmotionThread::signal_cloudEmoLoadedFinish);
        paths = m_context->getCloudEmoticonFileList();
    } else {
        runLoad(&LoadEmotionThread::loadDefineEmo, &LoadEmotionThread::signal_defineEmoLoadedFinish);
        for (const GIFEMOTICON& record : m_context->getEmoticonGroupMap().value(QStringLiteral("default")))
            paths << record.strImagePath << record.strShowImagePath;
    }
    // The resolved path of a link is compared with the resolved folder, as the temporary home may
    // itself be reached through a link.
    const QString canonicalDir = QFileInfo(dir).canonicalFilePath() + QLatin1Char('/');
    // A rejected name may leave an empty path or no record at all; both count as kept out.
    for (const QString& path : qAsConst(paths)) {
        QVERIFY2(path.isEmpty() || path.startsWith(dir + QLatin1Char('/')), qPrintable(path));
        const QFileInfo named(path);
        // A link has an innocent path inside the folder, so its target is what counts. A link
        // without a target resolves to an empty path and fails too.
        QVERIFY2(!named.isSymLink() || named.canonicalFilePath().startsWith(canonicalDir), qPrintable(path));
    }
    // Reading the same bytes under the old name shows that the load neither renamed nor changed
    // the picture.
    QCOMPARE(readText(outside), before);
    QFile::remove(dir + QStringLiteral("/link.png"));
}

// At start a display picture's header is read, never the picture: a 51-megapixel PNG costs
// the loader no more than a small one.
void TestLoadEmotion::startCheckReadsHeadersOnly()
{
    const QString dir = emoticonDir();
    writePicture(dir, 1, QStringLiteral("in.png"));
    QVERIFY(HostilePictures::write(dir + QStringLiteral("/big.png"), HostilePictures::png(8000, 6400)));
    writeText(dir + QStringLiteral("/UserDefine.xml"),
              "<emoticons><emoticon><image>in.png</image><showimage>big.png</showimage></emoticon></emoticons>");
    const qint64 grown = HostilePictures::peakGrowthMiB([] {
        runLoad(&LoadEmotionThread::loadDefineEmo, &LoadEmotionThread::signal_defineEmoLoadedFinish);
    });
    // Decoded at four bytes a pixel, 8000 x 6400 would take about 195 MiB, far above this bound,
    // while reading a header stays well below it.
    QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
    const QList<GIFEMOTICON> records = m_context->getEmoticonGroupMap().value(QStringLiteral("default"));
    QCOMPARE(records.size(), 1);
    // Its size is no reason to refuse the picture: it is still the record's display picture.
    QCOMPARE(records.first().strShowImagePath, dir + QStringLiteral("/big.png"));
}

void TestLoadEmotion::unparsedListKeptAside_data()
{
    QTest::addColumn<bool>("cloud");
    QTest::newRow("default group") << false;
    QTest::newRow("cloud list") << true;
}

// The file is renamed with the date, its bytes kept, the user told once; the next load
// finds no file and says nothing.
void TestLoadEmotion::unparsedListKeptAside()
{
    QFETCH(bool, cloud);
    const QString dir = cloud ? emoticonDir() + QStringLiteral("/cloud") : emoticonDir();
    const QString list = dir + QStringLiteral("/UserDefine.xml");
    // Neither element is closed, so the XML parser reports an error at the end of the text.
    const QByteArray damaged("<emoticons><emoticon><image>a.png</image>");
    writeText(list, damaged);

    QStringList asides;
    // The names from both rounds go into one list, so a second report in the second round would
    // show as a size of 2.
    for (int round = 0; round < 2; ++round) {
        auto* loader = new LoadEmotionThread(kUser);
        QPointer<QThread> thread = loader->thread();
        // runLoad() is not used because it watches a single signal. The spies hold their own
        // copies of the arguments and can be read after the loader is gone.
        QSignalSpy aside(loader, &LoadEmotionThread::signal_listFileSetAside);
        QSignalSpy done(loader, cloud ? &LoadEmotionThread::signal_cloudEmoLoadedFinish
                                      : &LoadEmotionThread::signal_defineEmoLoadedFinish);
        if (cloud)
            loader->loadCloudEmo();
        else
            loader->loadDefineEmo();
        QTRY_COMPARE_WITH_TIMEOUT(done.size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(thread.isNull(), 20000);
        // The second argument of the signal is the path the list was moved to.
        for (const QList<QVariant>& args : qAsConst(aside))
            asides << args.at(1).toString();
    }
    QCOMPARE(asides.size(), 1);
    QVERIFY(!QFileInfo::exists(list));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    // Compared as a prefix, so something may follow the date in the name.
    QVERIFY2(QFileInfo(asides.first()).fileName().startsWith(QStringLiteral("UserDefine.xml.damaged-") + today),
             qPrintable(asides.first()));
    QCOMPARE(QFileInfo(asides.first()).absolutePath(), dir);
    QCOMPARE(readText(asides.first()), damaged);
}

// Supplies main() with an application object. The include below is needed because a class with
// Q_OBJECT is declared in a source file and not in a header.
QTEST_MAIN(TestLoadEmotion)
#include "tst_loademotion.moc"
