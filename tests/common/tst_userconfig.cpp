/*
 * Checks how a user's ini file is loaded into CUserConfigCache, which defaults are written back,
 * and what the static CUserConfig accessors store and return. Each test starts from a new
 * temporary home, context, writer and cache, which init() registers with CommonFun, since the
 * accessors take no object. Loading and most setters queue their writes on the writer, so a test
 * calls drain() before it looks at the file. signIn() sets up the paths first and reads the user's
 * file second; one test leaves it out on purpose.
 */
#include "common/CGlobalData.h"
#include "common/CModifyConfigFile.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"

#include "TempHome.h"

#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString kUser = QStringLiteral("u1001");
// These marks stand for paths that do not exist yet when the rows are built: Qt Test calls a _data
// slot before init() creates the home. resolve() replaces them once the test runs.
const QString kExistingDir = QStringLiteral("<existing dir>");
const QString kMissingDir = QStringLiteral("<missing dir>");
const QString kDefaultRec = QStringLiteral("<default rec>");
// Mixes Chinese text with spaces and an equals sign, which the ini format treats specially, to
// show that stored text survives unchanged.
const QString kChinese = QStringLiteral("今天不在，稍后回复 = ok");

// A file that cannot be opened gives an empty array, the same as an empty file, so a caller that
// needs to tell them apart must check for existence itself.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks at the file directly, independent of the accessors under test. In Qt 5 the codec must be
// set before the first access, or non-ASCII text is read as Latin-1.
QVariant iniValue(const QString& path, const QString& key)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    return settings.value(key);
}

// QSettings returns keys as group/key without a leading slash. Sorting makes the list comparable
// regardless of the order in the file.
QStringList iniKeys(const QString& path)
{
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    QStringList keys = settings.allKeys();
    keys.sort();
    return keys;
}

// The tables write "/msgSetting/transfilepath", QSettings reports "msgSetting/transfilepath". One
// leading slash is removed so that both compare equal.
QString normalisedKey(QString key)
{
    if (key.startsWith(QLatin1Char('/')))
        key.remove(0, 1);
    return key;
}

// The members the load table looks at, by name.
QVariant member(const CUserConfigCache& c, const QString& name)
{
    // Maps names to readers so that a row can list just the members it cares about. A new member
    // needs an entry here before a row can use it; the readers take the cache as an argument, so
    // one static map serves all rows.
    static const QMap<QString, std::function<QVariant(const CUserConfigCache&)>> members = {
        {"chatFontSize", [](const CUserConfigCache& x) { return QVariant(x.m_dChatFontSize); }},
        {"agentFontSize", [](const CUserConfigCache& x) { return QVariant(x.m_dAgentChatFontSize); }},
        {"canSearch", [](const CUserConfigCache& x) { return QVariant(x.m_strCanSearch); }},
        {"canViewCompanyInfo",
         [](const CUserConfigCache& x) { return QVariant(x.m_strCanViewCompanyInfo); }},
        {"canViewMobile", [](const CUserConfigCache& x) { return QVariant(x.m_strCanViewMobile); }},
        {"transFilePath", [](const CUserConfigCache& x) { return QVariant(x.m_strTransFilePath); }},
        {"defaultFileRecPath",
         [](const CUserConfigCache& x) { return QVariant(x.m_strDefaultFileRecPath); }},
        {"sendMsgFastkey", [](const CUserConfigCache& x) { return QVariant(x.m_strSendMsgFastkey); }},
        {"snapHide", [](const CUserConfigCache& x) { return QVariant(x.m_strSnapHide); }},
        {"nailSnapHide", [](const CUserConfigCache& x) { return QVariant(x.m_strNailSnapHide); }},
        {"autoSort", [](const CUserConfigCache& x) { return QVariant(x.m_bAutoSort); }},
        {"firstOpenBurn", [](const CUserConfigCache& x) { return QVariant(x.m_bFirstOpenBurn); }},
        {"firstReadBurnMsg", [](const CUserConfigCache& x) { return QVariant(x.m_bFirstReadBurnMsg); }},
        {"firstRecallMsg", [](const CUserConfigCache& x) { return QVariant(x.m_bFirstRecallMsg); }},
        {"airBubbleMode", [](const CUserConfigCache& x) { return QVariant(x.m_bAirBubbleMode); }},
        {"synchroMode", [](const CUserConfigCache& x) { return QVariant(x.m_bSynchroMode); }},
        {"showAllRoom", [](const CUserConfigCache& x) { return QVariant(x.m_bShowAllRoom); }},
        {"enableSessionGroup",
         [](const CUserConfigCache& x) { return QVariant(x.m_bEnableSessionGroup); }},
        {"needHide", [](const CUserConfigCache& x) { return QVariant(x.m_nNeedHide); }},
        {"chatColorValid", [](const CUserConfigCache& x) { return QVariant(x.m_chatFontColor.isValid()); }},
        {"agentColorValid",
         [](const CUserConfigCache& x) { return QVariant(x.m_agentChatFontColor.isValid()); }},
        {"chatBold", [](const CUserConfigCache& x) { return QVariant(x.m_bChatFontBold); }},
        {"autoReplyStr", [](const CUserConfigCache& x) { return QVariant(x.m_strAutoReplyStr); }},
        {"fastReplyList", [](const CUserConfigCache& x) { return QVariant(x.m_fastReplyList); }},
    };
    const auto it = members.constFind(name);
    // An unknown name yields a text that will not match the expected value, so a typing error in a
    // row fails and shows the name.
    return it == members.constEnd() ? QVariant(QStringLiteral("<unknown member %1>").arg(name))
                                    : (*it)(c);
}

} // namespace

// The tests share the four members below, which init() fills and cleanup() clears around every
// row, so no row sees the files or cached values of another.
class TestUserConfig : public QObject
{
    Q_OBJECT

private:
    // Declared first and therefore destroyed last, after the objects whose files lie in it.
    // cleanup() keeps the same order.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    std::unique_ptr<CUserConfigCache> m_cache;
    // A plain pointer to an object that is handed to the context and ended through
    // releaseModifyConfigFile(); deleting it here as well would free it twice.
    CModifyConfigFile* m_writer = nullptr;

    // Builds the path from the root folder and the user name, not from the cache, so that it can
    // serve as the expected value for m_strConfigIniPath.
    QString configPath() const
    {
        return CommonFun::getFilesRootDir() + QLatin1Char('/') + kUser + QStringLiteral("/newConfig.ini");
    }

    // The folder for received files that a load falls back to when no usable transfer path is
    // stored.
    QString defaultRecPath() const
    {
        return CommonFun::getFilesRootDir() + QLatin1Char('/') + kUser + QStringLiteral("/fileRec");
    }

    // Swaps the path marks for real paths. Values that are not strings, and strings that match no
    // mark, pass through unchanged. It needs m_home, so it may be called from a test but not from
    // a _data slot.
    QVariant resolve(const QVariant& value) const
    {
        if (value.type() != QVariant::String)
            return value;
        const QString text = value.toString();
        if (text == kExistingDir)
            return m_home->filePath(QStringLiteral("Documents"));
        // Nothing in these tests creates this folder, so the load finds it missing.
        if (text == kMissingDir)
            return m_home->filePath(QStringLiteral("gone/away"));
        if (text == kDefaultRec)
            return defaultRecPath();
        return value;
    }

    void signIn()
    {
        // The order matters: the first call settles the root folder, and the second builds the
        // user's paths below it.
        m_cache->loadMsgFileSavePath();
        m_cache->loadUserConfig(kUser);
    }

private slots:
    void init()
    {
        // The home comes first because the paths used afterwards are looked up below it. A failed
        // check in init() makes Qt Test skip the test body.
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        // CommonFun gets bare pointers to the context and the cache, while this class keeps
        // ownership, so both have to live as long as the test uses them.
        CommonFun::setGlobalData(m_context.get());
        m_writer = new CModifyConfigFile;
        m_context->setModifyConfigFile(m_writer);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
    }

    void cleanup()
    {
        // The writer goes first, while the context it was registered with is still reachable. The
        // context is then unregistered before it is destroyed, and the home is removed last, when
        // no object is left that works on its files.
        CommonFun::releaseModifyConfigFile();
        m_writer = nullptr;
        CommonFun::setGlobalData(nullptr);
        m_cache.reset();
        m_context.reset();
        m_home.reset();
    }

    void loadUserConfig_data()
    {
        // A row holds the changes to a settled user's file, the members to check after the load,
        // and the keys the load itself must add or change. The test demands the exact set of keys
        // afterwards, so an empty third map means that the load adds none.
        QTest::addColumn<QVariantMap>("stored");   // an invalid value removes a settled key
        QTest::addColumn<QVariantMap>("members");
        QTest::addColumn<QVariantMap>("written");

        const QString agentSize = QStringLiteral("/agentChatFontSetting/fontsize");
        const QString agentFlag = QStringLiteral("/agentChatFontSetting/fontSizeRewrited");
        const QString chatSize = QStringLiteral("/chatFontSetting/fontsize");
        const QString chatFlag = QStringLiteral("/chatFontSetting/fontSizeRewrited");
        const QString canSearch = QStringLiteral("/privacySetting/CanSearch");
        const QString canViewCompany = QStringLiteral("/privacySetting/CanViewCompanyInfo");
        const QString canViewMobile = QStringLiteral("/privacySetting/CanViewMobile");
        const QString transPath = QStringLiteral("/msgSetting/transfilepath");

        // Taking out the five settled keys leaves no file at all. Just the agent font pair and the
        // three privacy keys are written back; the other defaults, such as chat font size 14 or
        // snapHide, stay in memory.
        QTest::newRow("new user")
            << QVariantMap{{agentSize, QVariant()}, {agentFlag, QVariant()}, {canSearch, QVariant()},
                           {canViewCompany, QVariant()}, {canViewMobile, QVariant()}}
            << QVariantMap{{"chatFontSize", 14.0}, {"agentFontSize", 14.0}, {"canSearch", "1"},
                           {"canViewCompanyInfo", "1"}, {"canViewMobile", "1"},
                           {"transFilePath", kDefaultRec}, {"defaultFileRecPath", kDefaultRec},
                           {"sendMsgFastkey", "Enter"}, {"snapHide", "1"}, {"nailSnapHide", "1"},
                           {"autoSort", true}, {"firstOpenBurn", true}, {"firstRecallMsg", true},
                           {"airBubbleMode", true}, {"synchroMode", false},
                           {"enableSessionGroup", true}, {"showAllRoom", false}, {"needHide", 0},
                           {"chatColorValid", false}}
            << QVariantMap{{agentSize, "14"}, {agentFlag, "true"}, {canSearch, "1"},
                           {canViewCompany, "1"}, {canViewMobile, "1"}};

        // Without the flag, a stored 12 is raised to 14 and the flag is set. With the flag, as in
        // the next row, 12 is taken as the user's own choice.
        QTest::newRow("chat font 12 is rewritten once")
            << QVariantMap{{chatSize, "12"}} << QVariantMap{{"chatFontSize", 14.0}}
            << QVariantMap{{chatSize, "14"}, {chatFlag, "true"}};
        QTest::newRow("chat font 12 already rewritten")
            << QVariantMap{{chatSize, "12"}, {chatFlag, true}} << QVariantMap{{"chatFontSize", 12.0}}
            << QVariantMap();
        // A size other than 12 is left alone and no flag is written.
        QTest::newRow("chat font 16") << QVariantMap{{chatSize, "16"}}
                                      << QVariantMap{{"chatFontSize", 16.0}} << QVariantMap();
        // Text that is no number becomes 0, not the default of 14, and the stored text stays.
        QTest::newRow("chat font not a number") << QVariantMap{{chatSize, "big"}}
                                                << QVariantMap{{"chatFontSize", 0.0}} << QVariantMap();

        // Stricter than the chat font: without the flag even 16 is replaced by 14, where the chat
        // font changes nothing but 12.
        QTest::newRow("agent font forced to 14")
            << QVariantMap{{agentSize, 16}, {agentFlag, QVariant()}}
            << QVariantMap{{"agentFontSize", 14.0}}
            << QVariantMap{{agentSize, "14"}, {agentFlag, "true"}};
        // The flag comes from the settled file the test starts from, so 16 is kept.
        QTest::newRow("agent font kept once rewritten")
            << QVariantMap{{agentSize, 16}} << QVariantMap{{"agentFontSize", 16.0}} << QVariantMap();

        // A missing key and a stored "0" differ: the missing one becomes "1" and is written, the
        // "0" is the user's refusal and stays.
        QTest::newRow("privacy default written back, stored 0 kept")
            << QVariantMap{{canSearch, QVariant()}, {canViewMobile, "0"}}
            << QVariantMap{{"canSearch", "1"}, {"canViewMobile", "0"}}
            << QVariantMap{{canSearch, "1"}};

        // A stored "0" means no folder was chosen. Both members get the default folder, and the
        // "0" stays in the file.
        QTest::newRow("transfer path 0")
            << QVariantMap{{transPath, "0"}}
            << QVariantMap{{"transFilePath", kDefaultRec}, {"defaultFileRecPath", kDefaultRec}}
            << QVariantMap();
        // When the stored folder exists, the default path member stays empty, so it also tells
        // whether the fallback was used.
        QTest::newRow("transfer path existing")
            << QVariantMap{{transPath, kExistingDir}}
            << QVariantMap{{"transFilePath", kExistingDir}, {"defaultFileRecPath", ""}}
            << QVariantMap();
        // Unlike "0", a folder that has gone missing is replaced in the file too, so the next load
        // finds the default folder there.
        QTest::newRow("transfer path gone")
            << QVariantMap{{transPath, kMissingDir}}
            << QVariantMap{{"transFilePath", kDefaultRec}, {"defaultFileRecPath", kDefaultRec}}
            << QVariantMap{{transPath, kDefaultRec}};

        // Puts unusual values on many keys at once. NotAutoSort is inverted, so "1" turns autoSort
        // off. The burn flags compare with case: "False" still reads as true, "false" does not.
        // SnapHide "x" reads as "1", and airBubbleMode "2" counts as off. A colour that cannot be
        // parsed stays invalid. None of these values is corrected in the file. The keys must be
        // spelled exactly as here, EnableSeesionGroup included, to match what is on disk.
        QTest::newRow("flags")
            << QVariantMap{{"/msgSetting/NotAutoSort", "1"}, {"/hotkeySetting/SnapHide", "x"},
                           {"/hotkeySetting/NailSnapHide", "0"}, {"/BurnMsg/FirstOpenBurn", "False"},
                           {"/BurnMsg/FirstReadBurnMsg", "false"}, {"/msgSetting/airBubbleMode", "2"},
                           {"/msgSetting/SynchroMode", "1"}, {"/msgSetting/showAllRoom", "1"},
                           {"/msgSetting/EnableSeesionGroup", "0"}, {"/HideSetting/NeedHide", "3"},
                           {"/chatFontSetting/textcolor", "#ff0000"},
                           {"/agentChatFontSetting/textcolor", "nonsense"},
                           {"/chatFontSetting/isbold", true}}
            << QVariantMap{{"autoSort", false}, {"snapHide", "1"}, {"nailSnapHide", "0"},
                           {"firstOpenBurn", true}, {"firstReadBurnMsg", false},
                           {"airBubbleMode", false}, {"synchroMode", true}, {"showAllRoom", true},
                           {"enableSessionGroup", false}, {"needHide", 3}, {"chatColorValid", true},
                           {"agentColorValid", false}, {"chatBold", true}}
            << QVariantMap();

        // List items are encoded one by one, so the comma inside "b,c" cannot split the item when
        // the list is read.
        QTest::newRow("Base64 texts")
            << QVariantMap{{"/statusSetting/NewAutoReplyStr", kChinese.toUtf8().toBase64()},
                           {"/statusSetting/NewFastReplyList",
                            QStringList{QString::fromLatin1(QStringLiteral("一").toUtf8().toBase64()),
                                        QString::fromLatin1(QByteArray("b,c").toBase64())}}}
            << QVariantMap{{"autoReplyStr", kChinese},
                           {"fastReplyList", QStringList{QStringLiteral("一"), QStringLiteral("b,c")}}}
            << QVariantMap();
    }

    // Writes the prepared file, signs in, and compares the members and then the file. A second
    // load at the end must change neither.
    void loadUserConfig()
    {
        QFETCH(QVariantMap, stored);
        QFETCH(QVariantMap, members);
        QFETCH(QVariantMap, written);

        // A settled user: one-time rewrites done, privacy keys present.
        QVariantMap file{{"/agentChatFontSetting/fontsize", 14},
                         {"/agentChatFontSetting/fontSizeRewrited", true},
                         {"/privacySetting/CanSearch", "1"},
                         {"/privacySetting/CanViewCompanyInfo", "1"},
                         {"/privacySetting/CanViewMobile", "1"}};
        // The row is laid over the settled file: a valid value adds or replaces a key, an invalid
        // one takes it out.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
            if (it.value().isValid())
                file.insert(it.key(), resolve(it.value()));
            else
                file.remove(it.key());
        }
        // Left empty, the file is not there at all: a new user.
        CModifyConfigFile::writeValues(configPath(), file, 1);
        // Confirms that writing an empty map creates no file, on which the new user row depends.
        QCOMPARE(QFileInfo::exists(configPath()), !file.isEmpty());

        signIn();
        QCOMPARE(m_cache->m_strConfigIniPath, configPath());
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            QCOMPARE(member(*m_cache, it.key()), resolve(it.value()));

        // The load has queued its write-backs; without waiting here the file could still show the
        // old content.
        m_writer->drain();
        // The expected keys are those put in before the load plus those the load must write.
        // Comparing the whole list also catches a key written without need. For the chat font 12
        // row that is five settled keys, the size and the flag: seven.
        QStringList expectedKeys;
        for (const QString& key : file.keys() + written.keys())
            expectedKeys.append(normalisedKey(key));
        // A rewritten key such as the chat font size stands in both maps and must count once.
        expectedKeys.removeDuplicates();
        expectedKeys.sort();
        QCOMPARE(iniKeys(configPath()), expectedKeys);
        // Compared as text, because an ini file hands numbers and booleans back as strings: 14 is
        // read as "14".
        for (auto it = written.cbegin(); it != written.cend(); ++it)
            QCOMPARE(iniValue(configPath(), it.key()).toString(), resolve(it.value()).toString());

        // Every rewrite happens once: a second load leaves the file as it is.
        const QByteArray before = readAll(configPath());
        m_cache->loadUserConfig(kUser);
        m_writer->drain();
        // Comparing bytes is stricter than comparing values: even a reordering of the lines would
        // show.
        QCOMPARE(readAll(configPath()), before);
        // The members must also hold when they come from the rewritten file, for example 14 now
        // read from disk and not raised from 12.
        for (auto it = members.cbegin(); it != members.cend(); ++it)
            QCOMPARE(member(*m_cache, it.key()), resolve(it.value()));
    }

    void pathsAndMonthFolder()
    {
        signIn();
        const QString root = CommonFun::getFilesRootDir();
        QCOMPARE(m_cache->m_strMsgFileRoot, root);
        // Loading has to create the root folder, not just name it.
        QVERIFY(QFileInfo(root).isDir());
        QCOMPARE(m_cache->m_strUserDataDir, root + QLatin1Char('/') + kUser);
        QCOMPARE(m_cache->m_strConfigIniPath, configPath());
        // This file lies beside the user folders, under allusers, and is not specific to the
        // signed-in user.
        QCOMPARE(m_cache->m_strUsersInfoIniPath, root + QStringLiteral("/allusers/usersInfo.ini"));
        QCOMPARE(m_cache->m_strIMInfoIniPath, CommonFun::getIMInfoIniPath());
        QCOMPARE(m_cache->m_strBasicInfoDbPath,
                 QFileInfo(root + QLatin1Char('/') + kUser + QStringLiteral("/basicInfo.db"))
                     .absoluteFilePath());
        // This path ends in a slash, unlike m_strUserDataDir; code that appends a file name
        // depends on that.
        QCOMPARE(m_cache->m_strDesignHeadImageDir,
                 root + QLatin1Char('/') + kUser + QStringLiteral("/designHeadImage/"));
        QCOMPARE(m_cache->m_strDataLocation, CommonFun::getDataLocation());

        // The month is taken again after sign-in, so midnight may pass in between. Signing in on
        // 31 March at 23:59:59 gives 202403 while the check already sees 202404; the comparison
        // with the day before accepts that.
        const QString month = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMM"));
        QVERIFY(m_cache->m_strMonthDir == month
                || m_cache->m_strMonthDir
                       == QDateTime::currentDateTime().addDays(-1).toString(QStringLiteral("yyyyMM")));
        QCOMPARE(CommonFun::getCurrentMonthDir(), m_cache->m_strMonthDir);
    }

    // The root folder can be set for the whole machine. The value must be on disk before
    // loadMsgFileSavePath(), which reads it, creates the folder and makes it the base of the user
    // paths.
    void messageFileRootFromMachineFile()
    {
        // The folder does not exist at this point, so the isDir() check below shows that the load
        // made it, parent included.
        const QString custom = m_home->filePath(QStringLiteral("elsewhere/files"));
        QVariantMap machine{{"/msgSetting/msgfilepath", custom}, {"/msgSetting/SaveToMyDoc", "1"}};
        CModifyConfigFile::writeValues(CommonFun::getIMInfoIniPath(), machine, 1);
        m_cache->loadMsgFileSavePath();
        QCOMPARE(m_cache->m_strMsgFileRoot, custom);
        QCOMPARE(m_cache->m_strSaveToMyDoc, QStringLiteral("1"));
        QVERIFY(QFileInfo(custom).isDir());

        // An outside name cannot lead the per-user folder out of the root.
        m_cache->loadUserConfig(QStringLiteral("../../x"));
        // Just the last part of the name is kept, so "../../x" ends up as the folder x below the
        // root.
        QCOMPARE(m_cache->m_strUserDirName, QStringLiteral("x"));
        QCOMPARE(m_cache->m_strConfigIniPath, custom + QStringLiteral("/x/newConfig.ini"));
        // Nothing usable is left of "..", and the config path becomes empty; the path of the
        // previous user must not remain.
        m_cache->loadUserConfig(QStringLiteral(".."));
        QCOMPARE(m_cache->m_strConfigIniPath, QString());
    }

    // Runs without signIn(), so there is no config path. Getters must answer with defaults, and
    // setters must not create a file in some other place.
    void beforeSignIn()
    {
        QCOMPARE(CUserConfig::getGiftEffectSwitch(), true);
        QCOMPARE(CUserConfig::getActivityWidgetOpen(), false);
        // The file picker starts on the desktop and received files go to the documents folder as
        // long as no user setting can be read.
        QCOMPARE(CUserConfig::getAddFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::DesktopLocation));
        QCOMPARE(CUserConfig::getReceiveFilePath(),
                 QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        QCOMPARE(CUserConfig::getAddHeadPath(), QString());
        CUserConfig::setSkinName(QStringLiteral("blue"));
        CUserConfig::setCloseMainWindow(1);
        // Waits for the queue, so that a wrongly queued write would have reached the disk before
        // the search below.
        m_writer->drain();
        // Searches the whole temporary home, since a file written with an empty or partial path
        // could land in an unexpected folder.
        QDirIterator it(m_home->path(), QStringList{QStringLiteral("*.ini")}, QDir::Files,
                        QDirIterator::Subdirectories);
        // Qt 5 evaluates the message even when the check passes, hence the second hasNext() before
        // next(). On failure the message names the file that was found.
        QVERIFY2(!it.hasNext(), qPrintable(it.hasNext() ? it.next() : QString()));
    }

    // The rows pick values that are easily lost on the way through an ini file: empty text, lists
    // with commas or an equals sign, and a list of one item, which QSettings reads back as a plain
    // string.
    void roundTrip_data()
    {
        QTest::addColumn<QString>("accessor");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("auto reply, Chinese") << "autoReplyStr" << QVariant(kChinese);
        QTest::newRow("fast reply, empty") << "fastReplyStr" << QVariant(QString());
        QTest::newRow("fast reply list")
            << "fastReplyList"
            << QVariant(QStringList{QStringLiteral("你好"), QStringLiteral("a, b"), QStringLiteral("=")});
        QTest::newRow("auto reply list, one item") << "autoReplyList"
                                                   << QVariant(QStringList{QStringLiteral("稍后")});
        QTest::newRow("event list") << "eventRemindList"
                                    << QVariant(QStringList{QStringLiteral("1"), QStringLiteral("2")});
        // The default is true, as beforeSignIn() shows, so a setter that stored nothing would fail
        // here.
        QTest::newRow("gift switch off") << "giftEffectSwitch" << QVariant(false);
        QTest::newRow("skin alpha") << "skinAlphaWhite" << QVariant(128);
        QTest::newRow("agent") << "isAgent" << QVariant(true);
        QTest::newRow("close main window") << "closeMainWindow" << QVariant(2);
        QTest::newRow("main rect") << "mainRectSize" << QVariant(QSize(800, 600));
        // 50 characters is the longest family name that is kept; keysAndRules() shows 51 being
        // replaced.
        QTest::newRow("font family, 50 characters") << "chatFontFamily"
                                                    << QVariant(QString(50, QLatin1Char('f')));
        QTest::newRow("chat colour") << "chatFontColor" << QVariant(QStringLiteral("#123456"));
    }

    // Sets a value through CUserConfig, lets the write reach the disk and reads it back through
    // the matching getter.
    void roundTrip()
    {
        QFETCH(QString, accessor);
        QFETCH(QVariant, value);
        using Set = std::function<void(const QVariant&)>;
        using Get = std::function<QVariant()>;
        // Pairs a setter with its getter under the name used in the rows. The lambdas capture
        // nothing, so the static map stays valid although init() replaces the cache and the writer
        // for each row.
        static const QMap<QString, QPair<Set, Get>> accessors = {
            {"autoReplyStr", {[](const QVariant& v) { CUserConfig::setAutoReplyStr(v.toString()); },
                              [] { return QVariant(CUserConfig::getAutoReplyStr()); }}},
            {"fastReplyStr", {[](const QVariant& v) { CUserConfig::setFastReplyStr(v.toString()); },
                              [] { return QVariant(CUserConfig::getFastReplyStr()); }}},
            {"fastReplyList",
             {[](const QVariant& v) { CUserConfig::setFastReplyList(v.toStringList()); },
              [] { return QVariant(CUserConfig::getFastReplyList()); }}},
            {"autoReplyList",
             {[](const QVariant& v) { CUserConfig::setAutoReplyList(v.toStringList()); },
              [] { return QVariant(CUserConfig::getAutoReplyList()); }}},
            {"eventRemindList",
             {[](const QVariant& v) { CUserConfig::setEventRemindList(v.toStringList()); },
              [] { return QVariant(CUserConfig::getEventRemindList()); }}},
            {"giftEffectSwitch",
             {[](const QVariant& v) { CUserConfig::setGiftEffectSwitch(v.toBool()); },
              [] { return QVariant(CUserConfig::getGiftEffectSwitch()); }}},
            {"skinAlphaWhite", {[](const QVariant& v) { CUserConfig::setSkinAlphaWhite(v.toInt()); },
                                [] { return QVariant(CUserConfig::getSkinAlphaWhite()); }}},
            {"isAgent", {[](const QVariant& v) { CUserConfig::setIsAgent(v.toBool()); },
                         [] { return QVariant(CUserConfig::getIsAgent()); }}},
            {"closeMainWindow",
             {[](const QVariant& v) { CUserConfig::setCloseMainWindow(v.toInt()); },
              [] { return QVariant(CUserConfig::getCloseMainWindow()); }}},
            {"mainRectSize", {[](const QVariant& v) { CUserConfig::setMainRectSize(v.toSize()); },
                              [] { return QVariant(CUserConfig::getMainRectSize()); }}},
            {"chatFontFamily",
             {[](const QVariant& v) { CUserConfig::setChatFontFamily(v.toString()); },
              [] { return QVariant(CUserConfig::getChatFontFamily()); }}},
            {"chatFontColor", {[](const QVariant& v) { CUserConfig::setChatFontColor(v.toString()); },
                               [] { return QVariant(CUserConfig::getChatFontColor()); }}},
        };
        // For an unknown name value() would return a pair of empty functions, and calling one
        // throws; this check turns it into a plain test failure.
        QVERIFY(accessors.contains(accessor));
        signIn();
        // Gets the write-backs from the sign-in out of the way, so that the later drain() covers
        // just the setter's own write.
        m_writer->drain();
        accessors.value(accessor).first(value);
        // The getter must not run before the queued value is in the file, or it could return the
        // old one.
        m_writer->drain();
        QCOMPARE(accessors.value(accessor).second(), value);
    }

    // Checks the form on disk, which roundTrip() cannot see: a setter and getter that both skipped
    // the encoding would pass there.
    void freeTextsAreStoredAsBase64()
    {
        signIn();
        const QStringList list{QStringLiteral("你好"), QStringLiteral("再见"), QStringLiteral("ok")};
        CUserConfig::setAutoReplyStr(kChinese);
        CUserConfig::setFastReplyList(list);
        m_writer->drain();
        // The raw bytes are searched because reading through QSettings would already undo the ini
        // format's own escaping.
        const QByteArray raw = readAll(configPath());
        QVERIFY(!raw.contains(kChinese.toUtf8()));
        QVERIFY(!raw.contains(QStringLiteral("你好").toUtf8()));
        QCOMPARE(iniValue(configPath(), QStringLiteral("/statusSetting/NewAutoReplyStr")).toByteArray(),
                 kChinese.toUtf8().toBase64());
        QStringList stored =
            iniValue(configPath(), QStringLiteral("/statusSetting/NewFastReplyList")).toStringList();
        // Three entries show that the items were encoded separately and not as one joined text.
        QCOMPARE(stored.size(), 3);
        QCOMPARE(QByteArray::fromBase64(stored.at(0).toLatin1()), QStringLiteral("你好").toUtf8());
        QCOMPARE(QByteArray::fromBase64(stored.at(2).toLatin1()), QByteArray("ok"));
        // The settings cache reads the same form back.
        m_cache->loadUserConfig(kUser);
        // The members change when the user's file is loaded, so the load above is needed before
        // they can show what the setters stored.
        QCOMPARE(m_cache->m_strAutoReplyStr, kChinese);
        QCOMPARE(m_cache->m_fastReplyList, list);
    }

    // Covers the rules that a round trip does not show: limits, fallbacks, exact key names, and
    // which setters write at once.
    void keysAndRules()
    {
        signIn();
        // Writes past the setters, so that the getters meet values a setter might have refused.
        // The getters see them without another load, which shows that they read the file and not
        // the cache.
        CModifyConfigFile::writeValues(
            configPath(),
            {{"/chatFontSetting/fontfamily", QString(51, QLatin1Char('x'))},
             {"/basicSetting/closeMainWindow", "two"},
             {"/defaulOpenPath/ReceviePicPath", "/pics"}},
            1);
        // 51 characters is one too many, so the getter returns the default family.
        QCOMPARE(CUserConfig::getChatFontFamily(), QStringLiteral("微软雅黑"));
        // Text that is no number gives 0, the same as a setting that was not made.
        QCOMPARE(CUserConfig::getCloseMainWindow(), 0);

        // The setter applies the same limit, and the default family is what gets stored, not the
        // long name.
        CUserConfig::setAgentChatFontFamily(QString(51, QLatin1Char('y')));
        CUserConfig::setReceiveVideoPath(QStringLiteral("/videos"));
        CUserConfig::setMainRectSize(QSize(800, 600));
        CUserConfig::setCurrentNetwork(QStringLiteral("office"), QStringLiteral("wifi"));
        m_writer->drain();
        QCOMPARE(iniValue(configPath(), QStringLiteral("/agentChatFontSetting/fontfamily")).toString(),
                 QStringLiteral("微软雅黑"));
        // The unusual spelling of group and key is part of the file format. Changing it here and
        // in the accessor would leave values in existing files unread.
        QCOMPARE(iniValue(configPath(), QStringLiteral("/defaulOpenPath/RecevieVedioPath")).toString(),
                 QStringLiteral("/videos"));
        QCOMPARE(CUserConfig::getReceivePicPath(), QStringLiteral("/pics"));
        // One size is stored as two numbers, so both keys have to be written for getMainRectSize()
        // to return it.
        QCOMPARE(iniValue(configPath(), QStringLiteral("/RectNew/width")).toInt(), 800);
        QCOMPARE(iniValue(configPath(), QStringLiteral("/RectNew/height")).toInt(), 600);
        QCOMPARE(CUserConfig::getNetworkName(), QStringLiteral("office"));
        QCOMPARE(CUserConfig::getNetworkType(), QStringLiteral("wifi"));

        // The close-dialog keys are on disk when the setter returns, behind queued writes.
        for (int i = 0; i < 50; ++i)
            CommonFun::setConfigValueAsync(configPath(), QStringLiteral("/basicSetting/hideMainWindow"),
                                           QString::number(i), 1);
        // Fifty writes to the same key may still be waiting. The setter must get its 7 in after
        // them; if it bypassed the queue, a late 49 could overwrite it.
        CUserConfig::setHideMainWindow(7);
        // There is deliberately no drain() before this check, as it would hide a setter that
        // returns before its value is on disk.
        QCOMPARE(iniValue(configPath(), QStringLiteral("/basicSetting/hideMainWindow")).toString(),
                 QStringLiteral("7"));
        QCOMPARE(CUserConfig::getHideMainWindow(), 7);
    }
};

// No GUI application is created: the colours checked here are plain values and need no display.
QTEST_GUILESS_MAIN(TestUserConfig)

#include "tst_userconfig.moc"
