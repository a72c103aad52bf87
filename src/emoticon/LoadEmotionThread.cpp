/*
 * Reads emoticon lists on a worker thread and puts the results into CGlobalData. The load
 * functions emit queued signals, and the connected slots do the file work in the thread the
 * constructor starts. Built-in sets come through EmoticonSets; user groups, the cloud list and the
 * promption list are XML files below the user's own folder. The slots for those end with a finish
 * signal and deleteLater, so a loader is used up by one of them, while the built-in load leaves it
 * alive and can go before.
 */
#include "emoticon/LoadEmotionThread.h"

#include "common/SettingsFile.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/PictureFile.h"
#include "db/DBConnectionSlot.h"
#include "emoticon/EmoticonSets.h"

#include <QDateTime>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTextCodec>
#include <QThread>

namespace {

// Groups are handed to CGlobalData in this order. The two emoji code maps are filled in the pass
// for emoji alone.
const char* const kLoadOrder[] = {"pellowemotion", "smalltarnemotion", "pearlemotion",
                                  "mowtremotion", "tvemojiemotion", "emoji"};

QString defaultGroup()
{
    return QObject::tr("default");
}

// The text of the named child elements of a node; a repeated element keeps its last text.
QMap<QString, QString> fieldTexts(const QDomNode& node, const QStringList& tags)
{
    QMap<QString, QString> texts;
    for (QDomElement field = node.firstChildElement(); !field.isNull();
         field = field.nextSiblingElement()) {
        // Other tags are ignored. A node without child elements, such as an XML comment, gives an
        // empty map, which callers skip for want of a file name.
        if (tags.contains(field.tagName(), Qt::CaseSensitive))
            texts.insert(field.tagName(), field.text());
    }
    return texts;
}

// Tells two failures apart: opened is false when the file cannot be opened, and true with a false
// result when the XML does not parse. Callers move only the second kind aside, and the local QFile
// is closed by then.
bool openDocument(const QString& path, QDomDocument& doc, bool* opened)
{
    QFile file(path);
    *opened = file.open(QIODevice::ReadOnly | QIODevice::Text);
    return *opened && doc.setContent(&file);
}

// A name from a list file as a path in the list's folder; empty when nothing plain is left,
// or when it is a link to somewhere else (a link within the folder is followed).
QString listedPath(const QString& dir, const QString& name)
{
    const QString path = name.isEmpty() ? QString() : CommonFun::safeChildPath(dir, name);
    const QFileInfo info(path);
    if (path.isEmpty() || !info.isSymLink())
        return path;
    // canonicalFilePath is empty for a missing target, so a dangling link is refused. The folder
    // is resolved too, so one that is itself reached through a link still compares rightly.
    const QString target = info.canonicalFilePath();
    const QString folder = QFileInfo(dir).canonicalFilePath();
    return !target.isEmpty() && !folder.isEmpty() && CommonFun::isPathInside(target, folder) ? path : QString();
}

// Only the header is read at start: a display picture that passes it is kept as it is named
// (a broken one shows as missing in the grid); one that does not may be misnamed.
QString displayPicture(const QString& path)
{
    if (PictureFile::readHeader(path).refusal == PictureFile::Accepted)
        return path;
    return CommonFun::getImageRealSuffix(path, QString(), true);
}

} // namespace

LoadEmotionThread::LoadEmotionThread(QString userId)
{
    // Queued signals copy their arguments through the meta-type system, so the types are
    // registered before a signal can carry them.
    registerEmoticonMetaTypes();
    const QString base = CommonFun::getDataLocation();
    // Stays empty without a data location. Later code tests for that before adding a file name,
    // since the suffix alone would be a path from the root.
    if (!base.isEmpty())
        m_strEmoticonDir = CommonFun::safeChildPath(base + QStringLiteral("/designEmotion"), userId);

    m_pThread = new QThread;
    // The thread outlives its loader only until its loop has ended.
    connect(m_pThread, &QThread::finished, m_pThread, &QObject::deleteLater);
    // Works only for an object without a parent. Queued slots run in the worker from here on.
    moveToThread(m_pThread);
    m_pThread->start(QThread::InheritPriority);

    connect(this, &LoadEmotionThread::siganl_loadSysEmo, this, &LoadEmotionThread::slot_loadSysEmo,
            Qt::QueuedConnection);
    connect(this, &LoadEmotionThread::signal_loadDefineEmo, this,
            &LoadEmotionThread::slot_loadDefineEmo, Qt::QueuedConnection);
    connect(this, &LoadEmotionThread::signal_loadCloudEmo, this,
            &LoadEmotionThread::slot_loadCloudEmo, Qt::QueuedConnection);
}

LoadEmotionThread::~LoadEmotionThread()
{
    m_groupList.clear();
    m_groupFolderMap.clear();
    // Ends the event loop without waiting for it. After deleteLater this destructor runs on that
    // very thread, and a thread cannot wait for its own end.
    if (m_pThread)
        m_pThread->quit();
}

void LoadEmotionThread::loadSysEmo() { emit siganl_loadSysEmo(); }
void LoadEmotionThread::loadDefineEmo() { emit signal_loadDefineEmo(); }
void LoadEmotionThread::loadCloudEmo() { emit signal_loadCloudEmo(0); }
void LoadEmotionThread::loadPromptionEmo() { emit signal_loadCloudEmo(1); }

// Sends no finish signal and does not delete the loader, unlike the other slots, so another load
// can follow on the same object.
void LoadEmotionThread::slot_loadSysEmo()
{
    IMLOG_TRACE << "enter loadEmotionByGroup::slot_loadSysEmo" << "\n";
    for (const char* key : kLoadOrder)
        loadSysEmoByGroup(QLatin1String(key));
    IMLOG_TRACE << "exit loadEmotionByGroup::slot_loadSysEmo" << "\n";
}

// The maps are members that grow from group to group, so CGlobalData gets the totals so far at
// each call. An unknown key adds nothing to them, but its group is still inserted under the raw
// name.
void LoadEmotionThread::loadSysEmoByGroup(const QString& group)
{
    IMLOG_TRACE << "enter loadEmotionByGroup::loadSysEmoByGroup-strGroup;" << group << "\n";
    const EmoticonSet* set = EmoticonSets::find(group);
    const QString text = set ? EmoticonSets::jsonText(set->key) : QString();
    const QString folder = set ? EmoticonSets::absoluteFolder(set->key) : QString();
    const bool isEmoji = set && set->key == QLatin1String("emoji");
    const QString groupName = set ? QObject::tr(set->key.toLatin1().constData()) : group;

    const EmoticonSets::ParsedSet parsed = EmoticonSets::parse(text, folder, isEmoji);
    for (int i = 0; i < parsed.records.size(); ++i) {
        const GIFEMOTICON& record = parsed.records.at(i);
        if (set) {
            // Message text shows the picture that plays, as the grid does.
            m_sysEmoticonImageMap.insert(record.strShortCut, EmoticonSets::playedFile(record.strImagePath));
            m_sysEmoticonTextMap.insert(record.strShortCut, record.strExplain);
        }
        if (isEmoji) {
            // For the emoji set codes runs parallel to records, so one index serves both. The two
            // maps hold the two directions, code to shortcut and shortcut to code.
            m_emojiCodeMap.insert(parsed.codes.at(i), record.strShortCut);
            m_emojiList.insert(record.strShortCut, parsed.codes.at(i));
        }
    }
    const QList<GIFEMOTICON>& records = parsed.records;

    CGlobalData* context = CGlobalData::instance();
    if (context) {
        context->insertEmoticonGroup(groupName, records);
        context->setSysEmoticonTextMap(m_sysEmoticonTextMap);
        context->setSysEmoticonImageMap(m_sysEmoticonImageMap);
        if (isEmoji) {
            context->setEmojiCodeMap(m_emojiCodeMap);
            context->setEmojiList(m_emojiList);
        }
    }
    IMLOG_TRACE << "exit loadEmotionByGroup::loadSysEmoByGroup-strGroup;" << group << "\n";
}

// Loads the default group first, then the user's groups in their stored order. The finish signal
// is sent even if nothing could be loaded.
void LoadEmotionThread::slot_loadDefineEmo()
{
    IMLOG_TRACE << "enter loadEmotionByGroup::slot_loadDefineEmo" << "\n";
    loadEmoticonByGroup(defaultGroup());
    if (m_groupList.isEmpty())
        loadUserGroups();
    for (const QString& group : qAsConst(m_groupList))
        loadEmoticonByGroup(group);
    IMLOG_TRACE << "exit loadEmotionByGroup::slot_loadDefineEmo" << "\n";
    emit signal_defineEmoLoadedFinish();
    deleteLater();
}

// Fills m_groupList with group names and m_groupFolderMap with folder names keyed by group. A
// group that is listed but has no folder entry gets an empty path from getEmoXmlPath.
void LoadEmotionThread::loadUserGroups()
{
    if (m_strEmoticonDir.isEmpty())
        return;
    SettingsFile::Snapshot file(m_strEmoticonDir + QStringLiteral("/UserAddGroup.ini"));
    SettingsFile::Values& ini = file.settings();
    m_groupList = ini.value(QStringLiteral("/GroupList/groupList")).toStringList();
    const int firstEmpty = m_groupList.indexOf(QString());
    if (firstEmpty >= 0)
        m_groupList.removeAt(firstEmpty);
    ini.beginGroup(QStringLiteral("GroupFolder"));
    for (const QString& key : ini.childKeys()) {
        if (!key.isEmpty())
            m_groupFolderMap.insert(key, ini.value(key).toString());
    }
    ini.endGroup();
}

// Picks one of three places: the description file of a built-in set, UserDefine.xml directly in
// the user's folder for the default group, or that file in the folder mapped to the group. With
// cats mapped to g1 the path ends in /g1/UserDefine.xml. Empty means there is no list to read.
QString LoadEmotionThread::getEmoXmlPath(const QString& group) const
{
    if (EmoticonSets::find(group))
        return EmoticonSets::descriptionPath(group);
    if (m_strEmoticonDir.isEmpty())
        return QString();
    if (group == defaultGroup())
        return QFileInfo(m_strEmoticonDir + QStringLiteral("/UserDefine.xml")).absoluteFilePath();
    // A group without a folder of its own has no file: it never reads the default group's.
    const QString folder = CommonFun::safeChildPath(m_strEmoticonDir, m_groupFolderMap.value(group));
    if (folder.isEmpty())
        return QString();
    return QFileInfo(folder + QStringLiteral("/UserDefine.xml")).absoluteFilePath();
}

QString LoadEmotionThread::getEmoXmlDir(const QString& group) const
{
    const QString path = getEmoXmlPath(group);
    return path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
}

// A list that cannot be opened or parsed adds nothing to CGlobalData; one that parses is handed
// over even when no record is left.
void LoadEmotionThread::loadEmoticonByGroup(const QString& group)
{
    const QString path = getEmoXmlPath(group);
    const QString dir = getEmoXmlDir(group);
    CGlobalData* context = CGlobalData::instance();
    if (path.isEmpty()) {
        IMLOG_INFO << "exit loadEmotionByGroup::loadEmoticonByGroup: file is empty!" << "\n";
        // A named group without a folder is still entered, with nothing in it, so that it stays
        // known by name.
        if (context && group != defaultGroup() && !m_strEmoticonDir.isEmpty()) {
            context->insertEmoticonGroup(group, QList<GIFEMOTICON>());
            context->insertUserEmoticonGroup(group, QStringList());
        }
        return;
    }
    QDomDocument doc;
    bool opened = false;
    if (!openDocument(path, doc, &opened)) {
        if (!opened && group == QObject::tr("pellowemotion"))
            IMLOG_INFO << "exit loadEmotionByGroup::loadEmoticonByGroup: 加载默认表情失败!" << "\n";
        else
            IMLOG_INFO << "exit loadEmotionByGroup::loadEmoticonByGroup: loadFail! strGroup=" << group << "\n";
        // A file that did not open may simply be missing, so it is left alone.
        if (opened)
            setListAside(path, group);
        return;
    }

    static const QStringList tags{QStringLiteral("image"), QStringLiteral("showimage"),
                                  QStringLiteral("shortcut"), QStringLiteral("explain")};
    QList<GIFEMOTICON> records;
    QStringList fileNames;
    for (QDomNode node = doc.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QMap<QString, QString> fields = fieldTexts(node, tags);
        const QString image = listedPath(dir, fields.value(QStringLiteral("image")));
        if (image.isEmpty())
            continue;
        GIFEMOTICON record;
        record.strExplain = fields.value(QStringLiteral("explain"));
        record.strShortCut = fields.value(QStringLiteral("shortcut"));
        record.strImagePath = image;
        const QString showImage = listedPath(dir, fields.value(QStringLiteral("showimage")));
        if (!showImage.isEmpty()) {
            const QString shown = displayPicture(showImage);
            const QString shownName = QFileInfo(shown).fileName();
            if (!shownName.isEmpty())
                record.strShowImagePath = dir + QLatin1Char('/') + shownName;
        }
        // fileNames takes the picture before the existence test and records after it, so their
        // indexes need not match. With a.gif present and b.gif gone, fileNames holds both and
        // records one.
        fileNames.append(QFileInfo(record.strImagePath).fileName());
        if (QFileInfo::exists(record.strImagePath))
            records.append(record);
    }
    if (records.isEmpty())
        IMLOG_INFO << "exit loadEmotionByGroup::loadEmoticonByGroup: 表情为空! strGroup=" << group << "\n";
    if (context) {
        context->insertEmoticonGroup(group, records);
        context->insertUserEmoticonGroup(group, fileNames);
    }
}

void LoadEmotionThread::setListAside(const QString& path, const QString& group)
{
    // Kept for the user under a dated name; the next start finds no file and asks nothing again.
    const QString aside = DBFiles::moveAside(path, QDateTime::currentDateTime());
    // Announced only when the move gave a new name. The group is empty for the cloud and promption
    // lists.
    if (!aside.isEmpty())
        emit signal_listFileSetAside(group, aside);
}

// True means the list was parsed, even if it is empty, and callers then store what it gave; on
// false they store nothing. withTime decides whether strTime is filled and which failure text is
// logged.
bool LoadEmotionThread::readCloudList(const QString& path, bool withTime, const char* name,
                                      QMap<QString, GIFEMOTICON>& map, QStringList& files)
{
    const QString where = QStringLiteral("exit loadEmotionByGroup::%1: ").arg(QLatin1String(name));
    if (path.isEmpty()) {
        IMLOG_INFO << where << "file is empty!" << "\n";
        return false;
    }
    QDomDocument doc;
    bool opened = false;
    if (!openDocument(path, doc, &opened)) {
        if (!opened) {
            IMLOG_INFO << where << (withTime ? "加载云表情失败!" : "加载大促表情失败!") << "\n";
        } else {
            IMLOG_INFO << where << "loadFail!" << "\n";
            setListAside(path, QString());
        }
        return false;
    }
    const QString dir = QFileInfo(path).absolutePath();
    static const QStringList tags{QStringLiteral("imagename"), QStringLiteral("imagetime"),
                                  QStringLiteral("requestId")};
    for (QDomNode node = doc.documentElement().firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QMap<QString, QString> fields = fieldTexts(node, tags);
        const QString image = listedPath(dir, fields.value(QStringLiteral("imagename")));
        if (image.isEmpty())
            continue;
        GIFEMOTICON record;
        record.strImagePath = image;
        if (withTime)
            record.strTime = fields.value(QStringLiteral("imagetime"));
        record.strRequestId = fields.value(QStringLiteral("requestId"));
        // A repeated request id replaces the earlier record, while files keeps both pictures: two
        // entries with id 7 leave one record and two paths. Unlike in loadEmoticonByGroup, the
        // pictures are not checked for existence.
        map.insert(record.strRequestId, record);
        files.append(record.strImagePath);
    }
    if (map.isEmpty())
        IMLOG_INFO << where << "表情为空!" << "\n";
    return true;
}

// Type 1 loads the promption list, any other value the cloud list. The finish signal follows a
// failed read as well, so a listener is not left waiting.
void LoadEmotionThread::slot_loadCloudEmo(int nType)
{
    IMLOG_TRACE << "enter loadEmotionByGroup::slot_loadCloudEmo" << "\n";
    const QString sub = nType == 1 ? QStringLiteral("/promption/UserDefine.xml")
                                   : QStringLiteral("/cloud/UserDefine.xml");
    const QString path = m_strEmoticonDir.isEmpty()
        ? QString() : QFileInfo(m_strEmoticonDir + sub).absoluteFilePath();
    QMap<QString, GIFEMOTICON> map;
    QStringList files;
    const bool read = readCloudList(path, true, "slot_loadCloudEmo", map, files);
    CGlobalData* context = CGlobalData::instance();
    if (read && context) {
        if (nType == 1)
            context->setPromotionEmoticonMap(map);
        else
            context->setCloudEmoticons(map, files);
    }
    IMLOG_TRACE << "exit loadEmotionByGroup::slot_loadCloudEmo" << "\n";
    if (nType == 1)
        emit signal_PromEmoLoadedFinish();
    else
        emit signal_cloudEmoLoadedFinish();
    deleteLater();
}

// Reads the same file as slot_loadCloudEmo does for type 1, but leaves strTime unset in the
// records.
void LoadEmotionThread::slot_loadPromptionEmo()
{
    IMLOG_TRACE << "enter loadEmotionByGroup::slot_loadPromptionEmo" << "\n";
    const QString path = m_strEmoticonDir.isEmpty()
        ? QString() : QFileInfo(m_strEmoticonDir + QStringLiteral("/promption/UserDefine.xml")).absoluteFilePath();
    QMap<QString, GIFEMOTICON> map;
    QStringList files;
    CGlobalData* context = CGlobalData::instance();
    if (readCloudList(path, false, "slot_loadPromptionEmo", map, files) && context)
        context->setPromotionEmoticonMap(map);
    IMLOG_TRACE << "exit loadEmotionByGroup::slot_loadPromptionEmo" << "\n";
    emit signal_PromEmoLoadedFinish();
    deleteLater();
}
