/*
 * Keeps the emoticon groups of the signed-in user and runs the work on their pictures, for local
 * groups as well as the cloud and promotion groups fed by the server. Jobs on list files wait in
 * one queue and run singly, as a CImageThread or as an action on this object's thread. Thread
 * results return as queued signals; their slots update the maps in CGlobalData and then inform the
 * views. followUser must run before folders or groups are used, because it resets them for a new
 * user. Cloud adds repeat prepare, upload and register per batch, while timers pace the downloads.
 */
#include "emoticon/CEmoticonManager.h"

#include "common/SettingsFile.h"
#include "common/CGlobalData.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/PictureFile.h"
#include "constants/CUrlConfig.h"
#include "ctrls/ErrorMessage.h"
#include "db/BasicInfoDBOperateThread.h"
#include "db/DBCloudImg.h"
#include "emoticon/CImageThread.h"
#include "emoticon/EmoticonSets.h"
#include "emoticon/ICloudEmoticonView.h"
#include "emoticon/LoadEmotionThread.h"
#include "http/CHttpFunNew.h"
#include "http/HttpMgr.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QRunnable>
#include <QSettings>
#include <QThreadPool>
#include <QTimer>
#include <QUuid>

namespace {

const char* const kListFile = "UserDefine.xml";

// Kept outside the manager object, so showTipMessage can be called without one. An empty hook
// means the built-in message box.
CEmoticonManager::TipHook& tipHook()
{
    static CEmoticonManager::TipHook hook;
    return hook;
}

// Groups are keyed by their translated name, so the text is looked up on each call and follows the
// language in use. The two functions below work the same way.
QString cloudGroup()
{
    return QObject::tr("cloudImg");
}

QString promotionGroup()
{
    return QObject::tr("prompImg");
}

QString defaultGroup()
{
    return QObject::tr("default");
}

// A folder name from the group file that may become a path: one plain component.
bool isPlainFolder(const QString& folder)
{
    return !folder.isEmpty() && CommonFun::plainFileName(folder) == folder;
}

bool sameFile(const QString& a, const QString& b)
{
    // Compares cleaned text: "a/./b" and "a//b" both equal "a/b". Symbolic links are not resolved,
    // and a difference in case counts as a different file.
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

bool holdsPath(const QStringList& paths, const QString& path)
{
    for (const QString& held : paths) {
        if (sameFile(held, path))
            return true;
    }
    return false;
}

// Only pictures lying directly in their group's folder are ever deleted.
bool isDirectChild(const QString& path, const QString& folder)
{
    // The parent folder is compared, so for "/e/cloud" the path "/e/cloud/a.png" passes, while
    // "/e/cloud/x/a.png" and "/e/cloud/../a.png" do not. An empty folder, as with no user signed
    // in, refuses whatever path is given.
    return !folder.isEmpty() && sameFile(QFileInfo(path).absolutePath(), folder);
}

void logLine(int level, const QString& text)
{
    CLogManger::instance()->writeLog(level, QStringLiteral("CEmoticonManager.cpp"), text);
}

} // namespace

// Made on the first call and not deleted here. The object belongs to the thread that makes that
// call, which should be the GUI thread, since its timers and message boxes live there.
CEmoticonManager* CEmoticonManager::instance()
{
    static CEmoticonManager* store = new CEmoticonManager;
    return store;
}

CEmoticonManager::CEmoticonManager(QObject* parent)
    : QObject(parent)
{
    logLine(3, QStringLiteral("entry CEmoticonManager::CEmoticonManager"));
    followUser();
    // The queued connections made in launch carry lists of GIFEMOTICON between threads, and Qt can
    // queue an argument only if its type is registered.
    registerEmoticonMetaTypes();
    logLine(3, QStringLiteral("exit CEmoticonManager::CEmoticonManager"));

    HttpMgr* http = HttpMgr::instance();
    // This answer is passed straight on as a signal of the manager; the other four connected below
    // are handled in slots here first.
    connect(http, &HttpMgr::signal_getCloudEmotionListFinished, this,
            &CEmoticonManager::signal_getCloudEmotionListFinished);
    connect(http, &HttpMgr::signal_addCloudEmotionFinished, this, &CEmoticonManager::slot_addCloudEmotionFinished);
    connect(http, &HttpMgr::signal_deleteCloudEmotionFinished, this,
            &CEmoticonManager::slot_deleteCloudEmotionFinished);
    connect(http, &HttpMgr::signal_moveCloudEmotionFinished, this, &CEmoticonManager::slot_moveCloudEmotionFinished);
    connect(http, &HttpMgr::signal_getCloudPromotionEmotionListFinished, this,
            &CEmoticonManager::slot_getCloudPromotionEmotionListFinished);
}

CEmoticonManager::~CEmoticonManager() = default;

void CEmoticonManager::setTipHook(TipHook hook)
{
    tipHook() = std::move(hook);
}

void CEmoticonManager::setCloudView(ICloudEmoticonView* view)
{
    m_pCloudView = view;
}

// Releases the changes that queueEmoticonTask held back while the cloud page was still loading.
void CEmoticonManager::cloudPageFilled()
{
    runQueuedCloudTasks();
}

// Without a view the page counts as neither shown nor loading, and queueEmoticonTask then keeps
// nothing.
bool CEmoticonManager::cloudShown() const
{
    return m_pCloudView && m_pCloudView->isCloudShown();
}

bool CEmoticonManager::cloudLoading() const
{
    return m_pCloudView && m_pCloudView->isCloudLoading();
}

void CEmoticonManager::showTip(const QString& text)
{
    showTipMessage(tr("tip"), text);
}

void CEmoticonManager::showTipMessage(const QString& title, const QString& text)
{
    // A hook replaces the box completely. Without one the call returns after the box is closed,
    // and other slots may run in the meantime, so callers should have their state in order before
    // showing a tip.
    if (tipHook()) {
        tipHook()(title, text);
        return;
    }
    ErrorMessage box(QString(), QStringLiteral("确定"));
    // setErrorMsg runs the box itself.
    box.setErrorMsg(title, text);
}

void CEmoticonManager::showListSetAside(const QString& group, const QString& aside)
{
    Q_UNUSED(group);
    showTipMessage(tr("tip"), tr("emoListSetAside").arg(QDir::toNativeSeparators(aside)));
}

// The folders belong to the signed-in user; another user gets his own, and nothing of the
// previous user's groups, downloads or queued changes.
void CEmoticonManager::followUser()
{
    const QString user = CommonFun::getUserId();
    // The second condition lets a later call try again when the folder could not be built, for
    // instance before a user is known. While the folder stays empty, each call goes through the
    // whole reset again.
    if (user == m_strUserId && !m_strEmoticonDir.isEmpty())
        return;
    m_strUserId = user;
    const QString base = CommonFun::getDataLocation();
    // The three folders are empty when the data location or the user is missing. The functions
    // below take an empty folder to mean that there are no files to touch.
    m_strEmoticonDir = base.isEmpty() || user.isEmpty()
        ? QString()
        : QFileInfo(CommonFun::safeChildPath(base + QStringLiteral("/designEmotion"), user)).absoluteFilePath();
    m_strCloudDir = m_strEmoticonDir.isEmpty() ? QString() : m_strEmoticonDir + QStringLiteral("/cloud");
    m_strPromotionDir = m_strEmoticonDir.isEmpty() ? QString() : m_strEmoticonDir + QStringLiteral("/promption");
    m_groupList.clear();
    m_groupFolderMap.clear();
    // Makes the next userGroups call read the new user's group file.
    m_bGroupsLoaded = false;
    m_cloudDownload.queue.clear();
    // With the running entries gone, downloadDone ignores answers to transfers the previous user
    // started.
    m_cloudDownload.running.clear();
    m_promDownload.queue.clear();
    m_promDownload.running.clear();
    m_taskList.clear();
    m_bPromLoadedFromDisk = false;
}

QString CEmoticonManager::emoticonDir()
{
    followUser();
    return m_strEmoticonDir;
}

QString CEmoticonManager::cloudDir()
{
    followUser();
    return m_strCloudDir;
}

QString CEmoticonManager::promotionDir()
{
    followUser();
    return m_strPromotionDir;
}

// Uses the folder as it stands, so callers run followUser beforehand.
QString CEmoticonManager::groupFileIni() const
{
    return m_strEmoticonDir.isEmpty() ? QString() : m_strEmoticonDir + QStringLiteral("/UserAddGroup.ini");
}

// A user group with such a name would be resolved as the built-in one in groupXmlPath, so addGroup
// and renameGroup refuse it. The test is on translated text: a name reserved in one language may
// be free in another.
bool CEmoticonManager::isFixedGroupName(const QString& name)
{
    static const char* const fixed[] = {"pellowemotion", "classicemotion", "dragonballemotion", "smalltarnemotion",
                                        "mowtremotion", "emoji", "tarnarriveemotion", "tvemojiemotion",
                                        "default", "cloudImg", "prompImg"};
    for (const char* key : fixed) {
        if (name == QObject::tr(key))
            return true;
    }
    return EmoticonSets::find(name) != nullptr;
}

// ---- groups ----

QStringList CEmoticonManager::userGroups()
{
    followUser();
    // Read once: a later read could miss writes still queued for the settings writer.
    if (!m_bGroupsLoaded)
        loadUserGroups();
    return m_groupList;
}

void CEmoticonManager::loadUserGroups()
{
    followUser();
    const QString ini = groupFileIni();
    if (ini.isEmpty())
        return;
    // Set only once there is a file path, so a call made with no user signed in does not count as
    // the single read.
    m_bGroupsLoaded = true;
    SettingsFile::Snapshot file(ini);
    SettingsFile::Values& settings = file.settings();
    m_groupList = settings.value(QStringLiteral("/GroupList/groupList")).toStringList();
    // A blank name is no group. The first one is taken out here, and the loop below passes over a
    // further one.
    const int empty = m_groupList.indexOf(QString());
    if (empty >= 0)
        m_groupList.removeAt(empty);
    settings.beginGroup(QStringLiteral("GroupFolder"));
    for (const QString& key : settings.childKeys()) {
        if (!key.isEmpty())
            m_groupFolderMap[key] = settings.value(key).toString();
    }
    settings.endGroup();
    // A group without a usable folder would land in the default group's files.
    for (const QString& group : qAsConst(m_groupList)) {
        if (group.isEmpty() || isPlainFolder(m_groupFolderMap.value(group)))
            continue;
        // The folder enters the map at once and the file later. groupXmlPath can use it right
        // away, and the next newFolderName call sees it as taken.
        const QString folder = newFolderName();
        m_groupFolderMap[group] = folder;
        CommonFun::setConfigValueAsync(ini, QStringLiteral("/GroupFolder/") + group, folder, 1);
    }
}

QString CEmoticonManager::newFolderName() const
{
    const QStringList used = m_groupFolderMap.values();
    QDateTime time = QDateTime::currentDateTime();
    // The name has minutes and milliseconds but no seconds, so two groups made within one minute
    // can ask for the same name. Each clash with the map or the disk adds one millisecond: if the
    // name ending in 250 is taken, the one ending in 251 is tried.
    for (;;) {
        const QString name = QStringLiteral("UserAdd") + time.toString(QStringLiteral("yyMMddhhmmzzz"));
        if (!used.contains(name) && !QFileInfo::exists(m_strEmoticonDir + QLatin1Char('/') + name))
            return name;
        time = time.addMSecs(1);
    }
}

// Maps a group name to the absolute path of its list file, and groupFolder derives the folder from
// that. An empty result means the group has no list file to work on: a fixed group without a
// branch here, such as "emoji", an unknown name, or no signed-in user. Callers take it as a
// refusal.
QString CEmoticonManager::groupXmlPath(const QString& group)
{
    followUser();
    const QString lang = CommonFun::getLanguage();
    QString path;
    if (group == QObject::tr("pellowemotion"))
        path = QStringLiteral("Resources/Emotion/Emotcion_") + lang + QStringLiteral(".xml");
    else if (group == QObject::tr("dragonballemotion"))
        path = QStringLiteral("Resources/Emotion/dragonball/DragonBallEmotcion_") + lang + QStringLiteral(".xml");
    else if (group == defaultGroup())
        path = m_strEmoticonDir.isEmpty() ? QString() : m_strEmoticonDir + QLatin1Char('/') + QLatin1String(kListFile);
    else if (group == QObject::tr("mowtremotion"))
        path = QStringLiteral("Resources/Emotion/mwtr/MwtrEmotcion_") + lang + QStringLiteral(".xml");
    else if (group == QObject::tr("tarnarriveemotion"))
        path = QStringLiteral("Resources/Emotion/tarnarrive/TarnArriveEmotcion_") + lang + QStringLiteral(".xml");
    else if (group == QObject::tr("tvemojiemotion"))
        path = QStringLiteral("Resources/Emotion/tvemoji/tavikEmojiEmotcion_") + lang + QStringLiteral(".xml");
    else if (group == cloudGroup())
        path = m_strCloudDir.isEmpty() ? QString() : m_strCloudDir + QLatin1Char('/') + QLatin1String(kListFile);
    else if (group == promotionGroup())
        path = m_strPromotionDir.isEmpty() ? QString() : m_strPromotionDir + QLatin1Char('/') + QLatin1String(kListFile);
    else if (!isFixedGroupName(group) && !m_strEmoticonDir.isEmpty()) {
        // The folder map is empty until the group file has been read, and the lookup below would
        // miss a stored group.
        if (!m_bGroupsLoaded)
            loadUserGroups();
        const QString folder = m_groupFolderMap.value(group);
        if (isPlainFolder(folder))
            path = m_strEmoticonDir + QLatin1Char('/') + folder + QLatin1Char('/') + QLatin1String(kListFile);
    }
    // The Resources paths are relative, so they are resolved against the current directory of the
    // process.
    return path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
}

QString CEmoticonManager::groupFolder(const QString& group)
{
    const QString xml = groupXmlPath(group);
    return xml.isEmpty() ? QString() : QFileInfo(xml).absolutePath();
}

// The default group is both fixed and local: its name is reserved, but the user may change its
// pictures. A user group counts when it has a usable folder, so an unknown name gives false.
bool CEmoticonManager::isLocalGroup(const QString& group)
{
    return (group == defaultGroup() || !isFixedGroupName(group)) && !groupXmlPath(group).isEmpty();
}

// The caller gets its own list, which is empty for an unknown group or without global data.
// Changing it does not change the stored group.
QList<GIFEMOTICON> CEmoticonManager::getEmoticonByGroup(const QString& group)
{
    logLine(2, QStringLiteral("entry fun CEmoticonManager::getEmoticonByGroup(),group=") + group);
    QList<GIFEMOTICON> list;
    if (CGlobalData* context = CGlobalData::instance())
        list = context->getEmoticonGroupMap().value(group);
    logLine(2, QStringLiteral("exit fun CEmoticonManager::getEmoticonByGroup()"));
    return list;
}

void CEmoticonManager::setChatTarget(const QString& jid)
{
    m_strTargetJid = jid;
}

void CEmoticonManager::writeGroupList()
{
    const QString ini = groupFileIni();
    // The write is asynchronous. Until it is done m_groupList holds the valid order, which is why
    // the file is not read again.
    if (!ini.isEmpty())
        CommonFun::setConfigValueAsync(ini, QStringLiteral("/GroupList/groupList"), m_groupList, 1);
}

void CEmoticonManager::addGroup(const QString& name)
{
    followUser();
    // Called for its effect, not its result: the stored groups must be loaded before the new one
    // is appended, or writeGroupList would replace them with this single name. The other group
    // changes below load first for the same reason.
    userGroups();
    if (name.isEmpty() || isFixedGroupName(name) || m_groupList.contains(name) || m_strEmoticonDir.isEmpty()) {
        logLine(4, QStringLiteral("CEmoticonManager::addGroup() refused, name=") + name);
        return;
    }
    m_groupList.append(name);
    const QString folder = newFolderName();
    m_groupFolderMap[name] = folder;
    if (CGlobalData* context = CGlobalData::instance()) {
        // The whole map is fetched just before the change and set back after it. Working on an
        // older copy would undo what others have stored since. The same pattern is used wherever
        // these two maps change.
        m_emoticonGroupMap = context->getEmoticonGroupMap();
        m_emoticonGroupMap[name] = QList<GIFEMOTICON>();
        context->setEmoticonGroupMap(m_emoticonGroupMap);
        m_userGroupMap = context->getUserEmoticonGroupMap();
        m_userGroupMap[name] = QStringList();
        context->setUserEmoticonGroupMap(m_userGroupMap);
    }
    writeGroupList();
    // Only the settings are written here. The folder itself is not created by this function.
    CommonFun::setConfigValueAsync(groupFileIni(), QStringLiteral("/GroupFolder/") + name, folder, 1);
}

void CEmoticonManager::renameGroup(const QString& oldName, const QString& newName)
{
    followUser();
    userGroups();
    const int at = m_groupList.indexOf(oldName);
    // A rename to the same name is refused too, because the list already contains it.
    if (at < 0 || newName.isEmpty() || isFixedGroupName(newName) || m_groupList.contains(newName)) {
        logLine(4, QStringLiteral("CEmoticonManager::renameGroup() refused, name=") + newName);
        return;
    }
    m_groupList[at] = newName;
    // The group keeps its folder on disk. take() moves the folder name, and below it the pictures
    // and file names, to the new key, so no file is moved and the picture paths stay valid.
    const QString folder = m_groupFolderMap.take(oldName);
    m_groupFolderMap[newName] = folder;
    if (CGlobalData* context = CGlobalData::instance()) {
        m_emoticonGroupMap = context->getEmoticonGroupMap();
        m_emoticonGroupMap[newName] = m_emoticonGroupMap.take(oldName);
        context->setEmoticonGroupMap(m_emoticonGroupMap);
        m_userGroupMap = context->getUserEmoticonGroupMap();
        m_userGroupMap[newName] = m_userGroupMap.take(oldName);
        context->setUserEmoticonGroupMap(m_userGroupMap);
    }
    writeGroupList();
    CommonFun::removeConfigKeyAsync(groupFileIni(), QStringLiteral("/GroupFolder/") + oldName, 1);
    CommonFun::setConfigValueAsync(groupFileIni(), QStringLiteral("/GroupFolder/") + newName, folder, 1);
}

// Forgets the group in memory and in the settings but leaves its files alone. The folder entry
// goes too, so a caller that still needs the folder must read it before this call.
void CEmoticonManager::dropGroup(const QString& name)
{
    m_groupList.removeOne(name);
    m_groupFolderMap.remove(name);
    if (CGlobalData* context = CGlobalData::instance()) {
        m_emoticonGroupMap = context->getEmoticonGroupMap();
        m_emoticonGroupMap.remove(name);
        context->setEmoticonGroupMap(m_emoticonGroupMap);
        m_userGroupMap = context->getUserEmoticonGroupMap();
        m_userGroupMap.remove(name);
        context->setUserEmoticonGroupMap(m_userGroupMap);
    }
    writeGroupList();
    CommonFun::removeConfigKeyAsync(groupFileIni(), QStringLiteral("/GroupFolder/") + name, 1);
}

void CEmoticonManager::deleteGroup(const QString& name)
{
    followUser();
    userGroups();
    if (name.isEmpty() || isFixedGroupName(name))
        return;
    const QString folder = m_groupFolderMap.value(name);
    dropGroup(name);
    Job job;
    const QString path = isPlainFolder(folder) ? m_strEmoticonDir + QLatin1Char('/') + folder : QString();
    // Queued as an action so that it waits for a job still working in the folder. The path is
    // captured now, because dropGroup has already removed the entry it came from.
    job.action = [this, path] {
        if (!path.isEmpty()) {
            removeFiles(path);
            // rmdir removes an empty folder only, so the folder stays if it has a subfolder or a
            // file that could not be deleted.
            QDir().rmdir(path);
        }
        // Sent even when there was no usable folder, so the receiver still learns that the
        // deletion is over.
        emit signal_delEmoGroupFinished(m_strTargetJid);
    };
    enqueue(job);
}

void CEmoticonManager::deleteGroupMovingEmoticons(const QString& name, const QString& saveGroup)
{
    followUser();
    userGroups();
    if (name.isEmpty() || saveGroup.isEmpty() || name == saveGroup || isFixedGroupName(name)
        || !isLocalGroup(saveGroup)) {
        logLine(4, QStringLiteral("CEmoticonManager::deleteGroupMovingEmoticons() refused, name=") + name);
        return;
    }
    const QString delFolder = m_groupFolderMap.value(name);
    dropGroup(name);
    const QString path = isPlainFolder(delFolder) ? m_strEmoticonDir + QLatin1Char('/') + delFolder : QString();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return;
    QStringList files;
    const QDir dir(path);
    for (const QString& file : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        // The old list file is not a picture and is left out. The removal action deletes it
        // together with the originals.
        if (file != QLatin1String(kListFile))
            files << path + QLatin1Char('/') + file;
    }
    if (!files.isEmpty()) {
        // startJob copies these two members, so they are set first. With no pictures in the folder
        // the add is skipped and just the removal is queued.
        m_strJobGroup = saveGroup;
        m_addFileList = files;
        startJob(CImageThread::JobAdd);
    }
    // The old folder goes once the add has copied its pictures: the next job in line.
    m_strRemoveFolder = path;
    // Must be set before enqueue, because with nothing else waiting the action runs inside that
    // call and clears the flag.
    m_bRemoveFolderPending = true;
    Job removal;
    removal.action = [this, path] {
        removeFiles(path);
        QDir().rmdir(path);
        m_bRemoveFolderPending = false;
        emit signal_delEmoGroupFinished(m_strTargetJid);
    };
    enqueue(removal);
}

void CEmoticonManager::setGroupOrder(const QStringList& groups)
{
    followUser();
    // The given list replaces the held one as it is, so it has to name each group that should
    // remain. The folder map is left unchanged.
    m_groupList = groups;
    writeGroupList();
}

// Deletes the files lying directly in a folder, hidden ones included, and leaves subfolders and
// the folder itself to the caller.
void CEmoticonManager::removeFiles(const QString& folder)
{
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists()) {
        logLine(5, QStringLiteral("CEmoticonManager::removeFiles() 未进入文件"));
        return;
    }
    followUser();
    // followUser has just run, so the folder is compared with that of the user signed in now. An
    // action queued before a change of user is refused here instead of deleting the earlier user's
    // files.
    if (m_strEmoticonDir.isEmpty() || !CommonFun::isPathInside(dir.absolutePath(), m_strEmoticonDir)) {
        logLine(5, QStringLiteral("CEmoticonManager::removeFiles() refused outside the emoticon folder: ") + folder);
        return;
    }
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (!QFile::remove(file.absoluteFilePath()))
            logLine(5, QStringLiteral("CEmoticonManager::removeFiles() 文件删除失败"));
        // Keeps the window responsive during a long deletion. Slots can therefore run in the
        // middle of it, and m_bActionRunning keeps them from starting another job meanwhile.
        QCoreApplication::processEvents();
    }
}

// ---- jobs ----

void CEmoticonManager::setJobGroup(const QString& group)
{
    m_strJobGroup = group;
}

QString CEmoticonManager::jobGroup() const
{
    return m_strJobGroup;
}

void CEmoticonManager::setAddFiles(const QStringList& files)
{
    m_addFileList = files;
}

void CEmoticonManager::setImportSource(const QString& zipPath, const QString& folder)
{
    m_strImportZip = zipPath;
    m_strImportFolder = folder;
}

void CEmoticonManager::setExportTarget(const QString& zipPath)
{
    m_strExportZip = zipPath;
}

// Counts a running thread, a running action and jobs still waiting. An action is taken off the
// queue before it runs, so the queue alone would not show it.
bool CEmoticonManager::hasPendingJobs() const
{
    return m_bJobRunning || m_bActionRunning || !m_jobQueue.isEmpty();
}

// Copies the members that belong to this code into a Job and queues it. Callers set those members
// first and may change them once this returns, since the queued job has its own values. An unknown
// code is ignored.
void CEmoticonManager::startJob(int code)
{
    m_nJobType = code;
    followUser();
    Job job;
    job.code = code;
    job.group = m_strJobGroup;
    switch (code) {
    case CImageThread::JobAdd:
        job.files = m_addFileList;
        break;
    case CImageThread::JobImport:
        job.importZip = m_strImportZip;
        job.importFolder = m_strImportFolder;
        break;
    case CImageThread::JobExport:
        job.exportZip = m_strExportZip;
        break;
    case CImageThread::JobDelete:
    case CImageThread::JobMoveToFirst:
        job.image = m_strJobImage;
        break;
    case CImageThread::JobMoveToGroup:
        job.image = m_strJobImage;
        job.targetGroup = m_strTargetGroup;
        job.targetFolder = m_strTargetFolder;
        job.targetXml = m_strTargetXml;
        break;
    case CImageThread::JobDeleteCloud:
        job.ids = m_jobIds;
        job.version = m_strJobVersion;
        break;
    case CImageThread::JobMoveCloud:
    case CImageThread::JobAppendCloud:
    case CImageThread::JobResetCloud:
    case CImageThread::JobResetPromotion:
        job.records = m_jobList;
        job.version = m_strJobVersion;
        break;
    default:
        return;
    }
    // Relies on the numbering in CImageThread: codes up to JobMoveToGroup work on the user's own
    // groups, the cloud and promotion codes lie above. A job of the first kind needs a local
    // group, and a move needs a local target as well.
    if (code <= CImageThread::JobMoveToGroup
        && (!isLocalGroup(job.group)
            || (code == CImageThread::JobMoveToGroup
                && (!isLocalGroup(job.targetGroup) || job.targetXml.isEmpty())))) {
        logLine(4, QStringLiteral("CEmoticonManager::startJob() refused for group ") + job.group);
        return;
    }
    // The store is busy from the moment an add or import is queued, not when it starts, so a
    // deletion or move the user asks for in between is turned away.
    if (code == CImageThread::JobAdd || code == CImageThread::JobImport)
        m_bBusy = true;
    enqueue(job);
}

void CEmoticonManager::enqueue(Job job)
{
    m_jobQueue.append(std::move(job));
    // With nothing else running, an action is carried out before this returns, so callers must
    // have finished their own changes before enqueue.
    runNextJob();
}

// One job at a time, in the order asked: two jobs on one list file never overlap.
void CEmoticonManager::runNextJob()
{
    while (!m_bJobRunning && !m_bActionRunning && !m_jobQueue.isEmpty()) {
        const Job job = m_jobQueue.takeFirst();
        if (job.action) {
            // The action may handle events or queue further jobs. A nested runNextJob sees this
            // flag and returns at once, and the loop here picks up the new jobs afterwards, so
            // order is kept and no two overlap.
            m_bActionRunning = true;
            job.action();
            m_bActionRunning = false;
            continue;
        }
        // A launched thread sets m_bJobRunning, which ends the loop until slot_jobEnded. A job
        // that could not be launched sends no result, so an add or import has to give up its busy
        // mark here.
        if (!launch(job) && (job.code == CImageThread::JobAdd || job.code == CImageThread::JobImport))
            m_bBusy = false;
    }
}

bool CEmoticonManager::launch(const Job& job)
{
    // Looked up when the job starts, not when it was queued. A group deleted while the job waited
    // has no path left, and the job is given up.
    const QString xml = groupXmlPath(job.group);
    if (xml.isEmpty()) {
        logLine(4, QStringLiteral("CEmoticonManager::startJob() group without files: ") + job.group);
        return false;
    }
    int count = 0;
    QStringList names;
    if (CGlobalData* context = CGlobalData::instance()) {
        // Count and file names are taken at launch too, so they include what earlier jobs in the
        // queue have added or removed.
        count = context->getEmoticonGroupMap().value(job.group).size();
        names = context->getUserEmoticonGroupMap().value(job.group);
    }
    auto* thread = new CImageThread;
    thread->setEmoGroupInfo(job.group, xml, QFileInfo(xml).absolutePath(), count, names);
    connect(thread, &CImageThread::signal_addEmoticon, this, &CEmoticonManager::slot_addEmoticon, Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_addEmoFinished, this, &CEmoticonManager::slot_addEmoFinished,
            Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_deleteEmoFinished, this, &CEmoticonManager::slot_deleteEmoFinished,
            Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_moveEmoToFirstFinished, this,
            &CEmoticonManager::slot_moveEmoToFirstFinished, Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_moveToGroupFinished, this, &CEmoticonManager::slot_moveToGroupFinished,
            Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_updateVersion, this, &CEmoticonManager::slot_updateVersion,
            Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_updatePromVersion, this, &CEmoticonManager::slot_updatePromVersion,
            Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_listNotSaved, this, &CEmoticonManager::slot_listNotSaved,
            Qt::QueuedConnection);
    connect(thread, &CImageThread::signal_imageExportFailed, this,
            [this] { showTip(QObject::tr("exportExpressFail")); }, Qt::QueuedConnection);
    // The thread object has no parent; this is what frees it after its run.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater, Qt::QueuedConnection);
    // Queued like the result signals. Those the thread sent before its end are delivered first, so
    // the maps are up to date when slot_jobEnded starts the next job.
    connect(thread, &QThread::finished, this, &CEmoticonManager::slot_jobEnded, Qt::QueuedConnection);
    m_bJobRunning = true;
    // Kept for slot_addEmoFinished, which has to tell the end of an add or import from that of
    // another job.
    m_nRunningCode = job.code;
    switch (job.code) {
    case CImageThread::JobAdd: thread->addEmoticons(job.files); break;
    case CImageThread::JobImport: thread->importEmoticons(job.importZip, job.importFolder); break;
    case CImageThread::JobExport: thread->exportEmoticons(job.exportZip); break;
    case CImageThread::JobDelete: thread->deleteEmoticon(job.image); break;
    case CImageThread::JobMoveToFirst: thread->moveEmoticonToFirst(job.image); break;
    case CImageThread::JobMoveToGroup:
        thread->moveEmoticonToGroup(job.targetGroup, job.targetFolder, job.image, job.targetXml);
        break;
    case CImageThread::JobDeleteCloud: thread->deleteCloudEmoticons(job.ids, job.version); break;
    case CImageThread::JobMoveCloud: thread->moveCloudEmoticons(job.records, job.version); break;
    case CImageThread::JobAppendCloud: thread->appendCloudEmoticons(job.records, job.version); break;
    case CImageThread::JobResetCloud: thread->resetCloudEmoticons(job.records, job.version); break;
    case CImageThread::JobResetPromotion: thread->resetPromptionEmoticons(job.records, job.version); break;
    default: break;
    }
    return true;
}

void CEmoticonManager::slot_jobEnded()
{
    m_bJobRunning = false;
    // Minus one stands for no running job.
    m_nRunningCode = -1;
    runNextJob();
}

void CEmoticonManager::deleteEmoticon(const QString& group, const QString& imagePath)
{
    // Requests from the user are dropped, not queued, while an add or import is waiting or
    // running. slot_moveToGroupFinished calls startJob directly because its deletion must get past
    // this test.
    if (m_bBusy)
        return;
    m_strJobGroup = group;
    m_strJobImage = imagePath;
    startJob(CImageThread::JobDelete);
}

void CEmoticonManager::moveEmoticonToFirst(const QString& group, const QString& imagePath)
{
    if (m_bBusy)
        return;
    m_strJobGroup = group;
    m_strJobImage = imagePath;
    startJob(CImageThread::JobMoveToFirst);
}

void CEmoticonManager::moveEmoticonToGroup(const QString& group, const QString& targetGroup,
                                           const QString& imagePath)
{
    if (m_bBusy)
        return;
    m_strJobGroup = group;
    m_strJobImage = imagePath;
    // Folder and list file of the target are fixed at the time of the request. A target without
    // files gives an empty path, which startJob refuses.
    m_strTargetFolder = groupFolder(targetGroup);
    m_strTargetXml = groupXmlPath(targetGroup);
    m_strTargetGroup = targetGroup;
    startJob(CImageThread::JobMoveToGroup);
}

void CEmoticonManager::deleteAllEmoticon(const QString& group)
{
    if (m_bBusy)
        return;
    followUser();
    if (!isLocalGroup(group)) {
        logLine(4, QStringLiteral("CEmoticonManager::deleteAllEmoticon() refused for group ") + group);
        return;
    }
    Job job;
    job.action = [this, group] {
        // Resolved when the action runs, since the jobs before it may have changed the group.
        const QString xml = groupXmlPath(group);
        const QString folder = QFileInfo(xml).absolutePath();
        CGlobalData* context = CGlobalData::instance();
        if (!context || xml.isEmpty())
            return;
        // Goes by the pictures listed in memory, not by what lies in the folder. A picture outside
        // the group's folder is left in place and logged like a failed removal.
        for (const GIFEMOTICON& emoticon : context->getEmoticonGroupMap().value(group)) {
            if (!isDirectChild(emoticon.strImagePath, folder) || !QFile::remove(emoticon.strImagePath))
                logLine(5, QStringLiteral("CEmoticonManager::deleteAllEmoticon() 文件删除失败"));
        }
        // The pictures are gone either way; a list left behind is the user's to know about.
        if (!QFile::remove(xml) && QFileInfo::exists(xml)) {
            // Reached only if the list file is still there. A group whose list was never written
            // also fails the remove, but shows no tip.
            logLine(5, QStringLiteral("CEmoticonManager::deleteAllEmoticon() list file not removed: ") + xml);
            showTip(QObject::tr("emoListNotSaved"));
        }
        m_emoticonGroupMap = context->getEmoticonGroupMap();
        // The group itself remains, with empty entries in both maps.
        m_emoticonGroupMap[group] = QList<GIFEMOTICON>();
        context->setEmoticonGroupMap(m_emoticonGroupMap);
        m_userGroupMap = context->getUserEmoticonGroupMap();
        m_userGroupMap[group] = QStringList();
        context->setUserEmoticonGroupMap(m_userGroupMap);
        emit signal_delAllEmo(m_strTargetJid);
    };
    enqueue(job);
}

// ---- job results ----

void CEmoticonManager::slot_addEmoticon(QString strGroup, QList<GIFEMOTICON> emoList)
{
    logLine(3, QStringLiteral("entry CEmoticonManager::slot_addEmoticon(),strGroup=") + strGroup);
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return;
    m_emoticonGroupMap = context->getEmoticonGroupMap();
    // operator[] makes an empty entry when the group has none yet, so the first pictures of a
    // group need no special case.
    QList<GIFEMOTICON>& list = m_emoticonGroupMap[strGroup];
    list.append(emoList);
    // The total after the append, sent with the signal next to the new pictures. A group of 5 that
    // receives 3 reports 8.
    const int size = list.size();
    context->setEmoticonGroupMap(m_emoticonGroupMap);
    m_userGroupMap = context->getUserEmoticonGroupMap();
    QStringList& names = m_userGroupMap[strGroup];
    for (const GIFEMOTICON& emoticon : qAsConst(emoList)) {
        // The second map holds bare file names, the form that launch hands to the next thread.
        const QString name = QFileInfo(emoticon.strImagePath).fileName();
        if (!names.contains(name))
            names.append(name);
    }
    context->setUserEmoticonGroupMap(m_userGroupMap);
    emit signal_addemo(m_strTargetJid, strGroup, emoList, size);
    logLine(3, QStringLiteral("exit CEmoticonManager::slot_addEmoticon()"));
}

void CEmoticonManager::slot_addEmoFinished(QString strTips, QString strGrp)
{
    logLine(3, QStringLiteral("entry CEmoticonManager::slot_addEmoFinished(),tips=") + strTips);
    // A move reports through here too; only the end of an add or import frees the store.
    if (!m_bJobRunning || m_nRunningCode == CImageThread::JobAdd || m_nRunningCode == CImageThread::JobImport)
        m_bBusy = false;
    emit signal_addEmoticonFinished(m_strTargetJid, strGrp);
    if (!strTips.isEmpty())
        emit signal_AddEmoTips(m_strTargetJid, tr("tip"), strTips);
    // Clears the prepared value only. Jobs already waiting carry their own group, but the next add
    // must set its group again.
    m_strJobGroup.clear();
    logLine(3, QStringLiteral("exit CEmoticonManager::slot_addEmoFinished()"));
}

void CEmoticonManager::slot_deleteEmoFinished(QString strGroup, QString strImageName)
{
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return;
    // dropPicture uses the global data without a test of its own, so the check above is its
    // precondition.
    dropPicture(strGroup, strImageName);
    emit signal_delemo(m_strTargetJid);
}

void CEmoticonManager::dropPicture(const QString& group, const QString& imagePath)
{
    CGlobalData* context = CGlobalData::instance();
    m_emoticonGroupMap = context->getEmoticonGroupMap();
    if (m_emoticonGroupMap.contains(group)) {
        QList<GIFEMOTICON>& list = m_emoticonGroupMap[group];
        for (int i = 0; i < list.size(); ++i) {
            // Paths are compared in cleaned form, since the thread's spelling may differ from the
            // stored one. The search stops at the first match, because removing an item shifts the
            // positions behind it.
            if (sameFile(list.at(i).strImagePath, imagePath)) {
                list.removeAt(i);
                break;
            }
        }
    }
    context->setEmoticonGroupMap(m_emoticonGroupMap);
    m_userGroupMap = context->getUserEmoticonGroupMap();
    if (m_userGroupMap.contains(group))
        m_userGroupMap[group].removeAll(QFileInfo(imagePath).fileName());
    context->setUserEmoticonGroupMap(m_userGroupMap);
}

void CEmoticonManager::slot_moveEmoToFirstFinished(QString strGroup, QString strImage)
{
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return;
    m_emoticonGroupMap = context->getEmoticonGroupMap();
    if (m_emoticonGroupMap.contains(strGroup)) {
        QList<GIFEMOTICON>& list = m_emoticonGroupMap[strGroup];
        for (int i = 0; i < list.size(); ++i) {
            if (sameFile(list.at(i).strImagePath, strImage)) {
                // The order changes in the picture list alone; the map of file names is not
                // touched.
                list.move(i, 0);
                break;
            }
        }
        context->setEmoticonGroupMap(m_emoticonGroupMap);
    }
    emit signal_moveToFirst(strGroup, strImage);
}

void CEmoticonManager::slot_moveToGroupFinished(bool bSuccess, QString strGroup, QString strImageName)
{
    if (!bSuccess) {
        // This signal carries failures only. On success the move continues below with a deletion
        // from strGroup, and the view hears of its end through signal_delemo.
        emit signal_moveToOtherSuccess(false, strGroup);
        return;
    }
    // Never dropped: while an add runs the deletion waits behind it in the job line.
    m_strJobImage = strImageName;
    m_strJobGroup = strGroup;
    startJob(CImageThread::JobDelete);
}

void CEmoticonManager::slot_listNotSaved(QString strGroup, QString strImage)
{
    logLine(5, QStringLiteral("CEmoticonManager: list file not saved, group=") + strGroup);
    showTip(QObject::tr("emoListNotSaved"));
    // The grid waits for an answer about its picture; this one leaves the picture in place.
    if (!strImage.isEmpty())
        emit signal_moveToOtherSuccess(false, strGroup);
}

// ---- cloud and promotion ----

QMap<QString, GIFEMOTICON> CEmoticonManager::cloudEmoticonMap() const
{
    CGlobalData* context = CGlobalData::instance();
    return context ? context->getCloudEmoticonMap() : QMap<QString, GIFEMOTICON>();
}

void CEmoticonManager::storeCloudEmoticonMap(const QMap<QString, GIFEMOTICON>& map)
{
    if (CGlobalData* context = CGlobalData::instance())
        context->setCloudEmoticonMap(map);
}

// Stands in for a picture that could not be downloaded. It is built from the program's folder, so
// the current directory does not matter.
QString CEmoticonManager::failedPicturePath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/images/icon/failed.png");
}

// Kind 0 is the version of the cloud list and kind 1 that of the promotion list. Without a
// database writer the stored version stays as it was.
void CEmoticonManager::storeVersion(int kind, const QString& version)
{
    CGlobalData* context = CGlobalData::instance();
    BasicInfoDBOperateThread* writer = context ? context->getBasicInfoDBOperateThread() : nullptr;
    if (!writer) {
        logLine(4, QStringLiteral("CEmoticonManager: no database writer for the emoticon version"));
        return;
    }
    writer->updateEmoVersion(kind, version);
}

// Ids or records are not parameters: the caller puts them in m_jobIds or m_jobList first. An empty
// version means that there is none to store.
void CEmoticonManager::startCloudJob(int code, const QString& group, const QString& version)
{
    m_strJobGroup = group;
    m_strJobVersion = version;
    startJob(code);
}

void CEmoticonManager::requestDeleteCloudEmoticons(const QStringList& requestIds)
{
    followUser();
    // A transfer still under way could write its file again after the picture has been deleted, so
    // deletion waits until no download is queued or running.
    if (!m_cloudDownload.queue.isEmpty() || !m_cloudDownload.running.isEmpty()) {
        showTip(tr("downingCloudImg"));
        return;
    }
    // The server's answer does not name the pictures, so the ids are kept here until it arrives.
    m_strDeleteReqIdList = requestIds;
    HttpMgr::instance()->deleteCloudEmotion(requestIds);
}

void CEmoticonManager::slot_deleteCloudEmotionFinished(bool bSucced, int nCode, const QString& strVersion)
{
    Q_UNUSED(nCode);
    Q_UNUSED(strVersion);
    if (!bSucced) {
        showTip(tr("cloudImgDeleFail"));
        return;
    }
    removeCloudEmoticonsLocally(m_strDeleteReqIdList, QString());
    emit signal_deleteCloudEmotionFinished(m_strDeleteReqIdList);
}

// Removes pictures from disk, memory and list file without asking the server. It serves the answer
// to this client's own request and deletions made on other clients. Ids that are not held are
// passed over.
void CEmoticonManager::removeCloudEmoticonsLocally(const QStringList& ids, const QString& version)
{
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return;
    followUser();
    QMap<QString, GIFEMOTICON> map = context->getCloudEmoticonMap();
    QStringList paths = context->getCloudEmoticonFileList();
    for (const QString& id : ids) {
        if (!map.contains(id))
            continue;
        // Read before the entry is removed, as both the file and the path list still need it.
        const QString path = map.value(id).strImagePath;
        if (isDirectChild(path, m_strCloudDir))
            QFile::remove(path);
        map.remove(id);
        paths.removeAll(path);
    }
    // Map and path list are set together, so the two keep describing the same pictures.
    context->setCloudEmoticons(map, paths);
    if (!map.isEmpty()) {
        m_jobIds = ids;
        startCloudJob(CImageThread::JobDeleteCloud, cloudGroup(), version);
        return;
    }
    // The last one gone: the whole folder goes, after any job still writing its index.
    Job job;
    // Captured by value, so a change of user while the action waits cannot point it at the new
    // user's folder.
    const QString folder = m_strCloudDir;
    job.action = [this, folder] {
        if (folder.isEmpty())
            return;
        if (!QFile::remove(folder + QLatin1Char('/') + QLatin1String(kListFile)))
            storeVersion(0, QStringLiteral("-1"));
        removeFiles(folder);
    };
    enqueue(job);
}

void CEmoticonManager::requestMoveCloudEmoticons(const QStringList& requestIds)
{
    m_moveIds = requestIds;
    HttpMgr::instance()->moveCloudEmotion(requestIds);
}

void CEmoticonManager::slot_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                                     const QString& strVersion)
{
    Q_UNUSED(nCode);
    Q_UNUSED(strVersion);
    if (!bSucced) {
        showTip(tr("cloudImgMoveFail"));
        return;
    }
    const QMap<QString, GIFEMOTICON> map = cloudEmoticonMap();
    QList<GIFEMOTICON> records;
    for (const CloudEmotionData& item : qAsConst(dataList)) {
        // An id this client does not hold has no picture to order.
        if (!map.contains(item.strRequestId))
            continue;
        // The held record supplies the picture path; only the time comes from the answer.
        GIFEMOTICON record = map.value(item.strRequestId);
        record.strTime = item.strTime;
        records.append(record);
    }
    applyMovedCloudList(records, QString());
    emit signal_moveCloudEmotionFinished(records);
}

void CEmoticonManager::applyMovedCloudList(const QList<GIFEMOTICON>& records, const QString& version)
{
    QMap<QString, GIFEMOTICON> map = cloudEmoticonMap();
    // The map is sorted by request id, so a move does not change any position in it. It shows in
    // the strTime of the replaced records, and the job gets them in their given order.
    for (const GIFEMOTICON& record : records)
        map.insert(record.strRequestId, record);
    storeCloudEmoticonMap(map);
    m_jobList = records;
    startCloudJob(CImageThread::JobMoveCloud, cloudGroup(), version);
}

void CEmoticonManager::requestCloudEmoticonList(int reset)
{
    followUser();
    QString version = DBCloudImg::getCloudImgVersion();
    if (reset == 1) {
        // A reset asks with version -1 instead of the stored one.
        version = QStringLiteral("-1");
        Job job;
        const QString xml = groupXmlPath(cloudGroup());
        // Queued so that the list file is not removed under a running job. The request below goes
        // out without waiting, but a saveCloudList after it is queued behind this removal.
        job.action = [xml] { QFile::remove(xml); };
        enqueue(job);
    }
    HttpMgr::instance()->getCloudEmotionList(version);
}

void CEmoticonManager::saveCloudList(const QList<GIFEMOTICON>& records, const QString& version)
{
    m_jobList = records;
    startCloudJob(CImageThread::JobResetCloud, cloudGroup(), version);
}

void CEmoticonManager::slot_updateVersion(QString strVersion)
{
    // An empty version comes from a job that had none to report and must not replace the stored
    // one. The version is also left alone while the cloud page is not shown.
    if (cloudShown() && !strVersion.isEmpty())
        storeVersion(0, strVersion);
}

void CEmoticonManager::slot_updatePromVersion(QString strVersion)
{
    if (!strVersion.isEmpty())
        storeVersion(1, strVersion);
}

void CEmoticonManager::requestPromotionEmoticonList(const QString& promotionIcon)
{
    followUser();
    // Kept for the answer, whose clean-up of the folder spares files with this text in their name.
    m_strPromIcon = promotionIcon;
    HttpMgr::instance()->getCloudPromotionEmotionList(DBCloudImg::getPromotionImgVersion());
}

void CEmoticonManager::slot_getCloudPromotionEmotionListFinished(bool bSucced, int nCode,
                                                                 QList<CloudEmotionData> dataList,
                                                                 const QString& strVersion)
{
    followUser();
    // Both cases fall back to the list on disk. It is loaded once per user, because followUser
    // resets the flag, and a second such answer does nothing.
    if (!bSucced || nCode == 4) {
        if (m_bPromLoadedFromDisk)
            return;
        m_bPromLoadedFromDisk = true;
        auto* loader = new LoadEmotionThread(m_strUserId);
        connect(loader, &LoadEmotionThread::signal_PromEmoLoadedFinish, this,
                &CEmoticonManager::signal_PromEmoLoadedFinish);
        connect(loader, &LoadEmotionThread::signal_listFileSetAside, this, &CEmoticonManager::showListSetAside);
        // Emitting the loader's own signal is what hands it the request.
        emit loader->signal_loadCloudEmo(1);
        return;
    }
    // The answer is taken as the complete list: a new map replaces the held one, and pictures it
    // does not name are deleted below.
    QMap<QString, GIFEMOTICON> map;
    QStringList valid;
    for (const CloudEmotionData& item : qAsConst(dataList)) {
        if (!isDirectChild(item.strLocalPath, m_strPromotionDir)) {
            logLine(4, QStringLiteral("CEmoticonManager: promotion picture outside its folder skipped: ")
                           + item.strLocalPath);
            continue;
        }
        GIFEMOTICON record;
        record.strImagePath = item.strLocalPath;
        record.strTime = item.strTime;
        record.strRequestId = item.strRequestId;
        map.insert(item.strRequestId, record);
        // Stored in cleaned form because the clean-up compares paths as plain text.
        valid.append(QDir::cleanPath(item.strLocalPath));
    }
    const QDir folder(m_strPromotionDir);
    // An empty path makes QDir stand for the current directory. Without the first test the loop
    // would delete files there.
    if (!m_strPromotionDir.isEmpty() && folder.exists()) {
        for (const QFileInfo& file : folder.entryInfoList(QDir::Files)) {
            const QString name = file.fileName();
            // contains() is true for an empty text, so an unset icon name has to be ruled out
            // first or no file would ever be cleaned up.
            if (name == QLatin1String(kListFile) || (!m_strPromIcon.isEmpty() && name.contains(m_strPromIcon)))
                continue;
            if (!valid.contains(QDir::cleanPath(file.absoluteFilePath())))
                QFile::remove(file.absoluteFilePath());
        }
    }
    if (CGlobalData* context = CGlobalData::instance())
        context->setPromotionEmoticonMap(map);
    // Taken from the map and not from the answer: skipped pictures are left out, an id sent twice
    // appears once with its last record, and the order is that of the ids.
    m_jobList = map.values();
    startCloudJob(CImageThread::JobResetPromotion, promotionGroup(), strVersion);
    emit signal_PromEmoLoadedFinish();
}

// ---- downloads ----

void CEmoticonManager::downloadCloudPictures(const QList<GIFEMOTICON>& records)
{
    // Comes before the queueing, since a change of user empties both queues and would otherwise
    // wipe out the new records at a later call.
    followUser();
    queueDownloads(m_cloudDownload, records, true, SLOT(slot_downPic()));
}

void CEmoticonManager::downloadPromotionPictures(const QList<GIFEMOTICON>& records)
{
    followUser();
    queueDownloads(m_promDownload, records, false, SLOT(slot_downPrompPic()));
}

void CEmoticonManager::queueDownloads(Download& download, const QList<GIFEMOTICON>& records, bool toFront,
                                      const char* slot)
{
    for (const GIFEMOTICON& record : records) {
        // Prepending one by one places the new records before older ones and turns them round: a,
        // b, c are fetched as c, b, a. Promotion pictures are appended and keep their order.
        if (toFront)
            download.queue.prepend(record);
        else
            download.queue.append(record);
    }
    if (!download.timer) {
        download.timer = new QTimer(this);
        // The two downloads use different slots, so the slot comes in as text and the older
        // connect form is needed. The timer is made once and kept.
        connect(download.timer, SIGNAL(timeout()), this, slot);
    }
    // An active timer is not started again, because that would push its next tick back with each
    // new batch.
    if (!download.timer->isActive())
        download.timer->start(kDownloadTickMs);
}

void CEmoticonManager::slot_downPic()
{
    downloadTick(m_cloudDownload, 0);
}

void CEmoticonManager::slot_downPrompPic()
{
    downloadTick(m_promDownload, 1);
}

// One download per tick; records whose file is there already are reported at once.
void CEmoticonManager::downloadTick(Download& download, int nType)
{
    // A tick does not wait for the transfer of the tick before, so several may be running at once,
    // each with its entry in running.
    const QString root = nType == 0 ? m_strCloudDir : m_strPromotionDir;
    while (!download.queue.isEmpty()) {
        const GIFEMOTICON record = download.queue.takeFirst();
        const QString path = record.strImagePath;
        const QString id = record.strRequestId;
        if (!isDirectChild(path, root) || QFileInfo(path).fileName().isEmpty()) {
            logLine(4, QStringLiteral("CEmoticonManager: download outside its folder skipped: ") + path);
            continue;
        }
        if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
            // Reports the failure picture and ends this tick. The timer goes on, so the next
            // record is tried at the next tick.
            emit signal_upadteImagePath(id, failedPicturePath(), nType);
            return;
        }
        if (QFileInfo::exists(path)) {
            emit signal_upadteImagePath(id, path, nType);
            continue;
        }
        HttpRequestData request;
        request.localPath = path;
        request.fileName = QFileInfo(path).fileName();
        request.fileSha1 = CommonFun::getSha1(request.fileName);
        request.objectId = id;
        request.isThumbnail = false;
        request.params[7] = CommonFun::getUserId();
        request.setRequestType(6);
        auto* picture = new HttpPicFun;
        if (nType == 0)
            connect(picture, &HttpPicFun::signal_downloadPicDone, this, &CEmoticonManager::slot_downPicDone);
        else
            connect(picture, &HttpPicFun::signal_downloadPicDone, this, &CEmoticonManager::slot_downPrompPicDone);
        // An expired login ends the transfer without a result: it counts as failed.
        connect(picture, &HttpPicFun::signal_UserOverdue, this, [this, nType, id] {
            downloadDone(nType == 0 ? m_cloudDownload : m_promDownload, nType, Error_RequestFailed,
                         QStringLiteral("overdue"), id);
        });
        // Entered before the request starts, so that even an answer given during startRequest
        // finds its entry.
        download.running.insert(id, path);
        picture->startRequest(request);
        return;
    }
    // Reached when the queue is empty. queueDownloads starts the timer again when there is more to
    // fetch.
    if (download.timer)
        download.timer->stop();
}

void CEmoticonManager::slot_downPicDone(Error_Code nCode, const QString& errorStr, const QString& requestId)
{
    downloadDone(m_cloudDownload, 0, nCode, errorStr, requestId);
}

void CEmoticonManager::slot_downPrompPicDone(Error_Code nCode, const QString& errorStr, const QString& requestId)
{
    downloadDone(m_promDownload, 1, nCode, errorStr, requestId);
}

void CEmoticonManager::downloadDone(Download& download, int nType, Error_Code nCode, const QString& errorStr,
                                    const QString& requestId)
{
    // Each transfer is reported once. A second answer, for example a result after an expired
    // login, finds no entry and is dropped, as is one that belongs to an earlier user.
    if (!download.running.contains(requestId))
        return;
    QString path = download.running.take(requestId);
    // Counts as an error when there is both a text and a code other than success. In the remaining
    // cases the file decides: if it is missing, the failure picture is shown as well.
    if (!errorStr.isEmpty() && nCode != Error_Success) {
        IMLOG_DEBUG << (nType == 0 ? "CEmoticonManager::slot_downPicDone errorStr:" : "CEmoticonManager::slot_downPrompPicDone errorStr:")
                    << errorStr << " nCode:" << int(nCode) << "\n";
        path = failedPicturePath();
    } else if (!QFileInfo::exists(path)) {
        path = failedPicturePath();
    }
    emit signal_upadteImagePath(requestId, path, nType);
}

// ---- changes made on other clients ----

void CEmoticonManager::queueEmoticonTask(int kind, const QList<CloudEmotionData>& list, const QString& unused)
{
    Q_UNUSED(unused);
    followUser();
    // The text is left empty, so changes from other clients pass on no version.
    CloudTask task{kind, list, QString()};
    // With the page shown the change runs now, behind those already waiting. During loading it
    // waits for cloudPageFilled. Otherwise it is not kept.
    if (cloudShown()) {
        m_taskList.append(task);
        runQueuedCloudTasks();
    } else if (cloudLoading()) {
        m_taskList.append(task);
    }
}

void CEmoticonManager::runQueuedCloudTasks()
{
    while (!m_taskList.isEmpty()) {
        // Taken off before it is carried out, so a nested call, for instance while a tip is open,
        // does not run it a second time.
        const CloudTask task = m_taskList.takeFirst();
        switch (task.kind) {
        case 1:
            // An empty foreign addition must not end an add of this client.
            if (!task.list.isEmpty())
                slot_addCloudEmotionFinished(true, 0, task.list, task.text);
            break;
        case 2: {
            // The server has already deleted these pictures, so no request is sent. The view gets
            // the same signal as for a deletion made here.
            QStringList ids;
            for (const CloudEmotionData& item : task.list)
                ids << item.strRequestId;
            removeCloudEmoticonsLocally(ids, task.text);
            emit signal_deleteCloudEmotionFinished(ids);
            break;
        }
        case 3:
            // Treated like a successful answer to a move made here.
            slot_moveCloudEmotionFinished(true, 0, task.list, task.text);
            break;
        default:
            break;
        }
    }
}

// ---- adding pictures to the cloud group ----

void CEmoticonManager::addCloudEmoticons(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    followUser();
    // One add at a time. It counts as running while files wait to be prepared, uploads are open or
    // uploaded pictures await registration. A second one would mix up the shared counters.
    if (!m_addFiles.isEmpty() || !m_uploaded.isEmpty() || !m_inFlight.isEmpty()) {
        showTip(tr("addingCloudImg"));
        return;
    }
    m_nNextFile = 0;
    m_inFlight.clear();
    m_uploaded.clear();
    m_nRequestedCount = paths.size();
    const int held = cloudEmoticonMap().size();
    if (held >= kCloudLimit) {
        showTip(QObject::tr("emoGrpMaxSize"));
        return;
    }
    // The menu stays off until finishCloudAdd or the end of cloudBatchPrepared turns it on again,
    // so each way out of an add has to pass one of them.
    emit signal_isCloudTableMenuEnable(false);
    m_nAddedCount = 0;
    // From here on a filled m_addFiles marks the add as running. Clearing it is how the add is
    // ended.
    m_addFiles = paths;
    // The smallest of three numbers: the free places, the files asked for and the batch limit.
    // With 3 places free and 10 files the first batch holds at most 3.
    const int batch = qMin(qMin(kCloudLimit - held, int(paths.size())), kCloudBatch);
    runCloudBatch(batch, true);
}

void CEmoticonManager::runCloudBatch(int batch, bool first)
{
    if (m_strCloudDir.isEmpty() || !QDir().mkpath(m_strCloudDir)) {
        // Emptied before the call below, so nothing is uploaded and the add ends there. In the
        // first batch that just enables the menu, since the tip has been shown; a later batch also
        // shows the summary.
        m_addFiles.clear();
        showTip(QObject::tr("failToAddExpression"));
        cloudBatchPrepared({}, {}, m_nNextFile, first);
        return;
    }
    // Copying, checking, scaling and hashing outside pictures stays off the GUI thread.
    const QStringList files = m_addFiles;
    const int from = m_nNextFile;
    const bool single = isSingleAdd();
    const QString cloudDir = m_strCloudDir;
    CGlobalData* context = CGlobalData::instance();
    const QStringList cloudPaths = context ? context->getCloudEmoticonFileList() : QStringList();
    // Tested again on the GUI thread before the result is delivered.
    QPointer<CEmoticonManager> self(this);
    QThreadPool::globalInstance()->start(QRunnable::create([=]() {
        QStringList prepared;
        QStringList tips;
        int next = from;
        // Refused files do not use up the batch. With a batch of 3 and the second of five files
        // refused, the first, third and fourth are prepared and next ends at 4, the index of the
        // fifth.
        while (prepared.size() < batch && next < files.size()) {
            QString tip;
            const QString path = addOneCloudFile(files.at(next), cloudDir, cloudPaths, &tip);
            ++next;
            // Reasons are gathered for a single picture only. An add of several reports its
            // failures as a number at the end.
            if (single && !tip.isEmpty())
                tips << tip;
            // The same picture twice in one batch is uploaded once.
            if (!path.isEmpty() && !prepared.contains(path))
                prepared << path;
        }
        // Posted to the application object, which lives in the GUI thread, so that members,
        // uploads and tips are handled there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, prepared, tips, next, first]() {
                if (self)
                    self->cloudBatchPrepared(prepared, tips, next, first);
            },
            Qt::QueuedConnection);
    }));
}

void CEmoticonManager::cloudBatchPrepared(const QStringList& prepared, const QStringList& tips, int nextFile,
                                          bool first)
{
    // Moves past refused files too, so the next batch does not try them again.
    m_nNextFile = nextFile;
    for (const QString& tip : tips)
        showTip(tip);
    // The list is empty when the folder could not be made or when the add was ended while the
    // worker ran. Nothing is uploaded then.
    if (!m_addFiles.isEmpty()) {
        for (const QString& path : prepared) {
            m_inFlight.append(path);
            uploadCloudFile(path);
        }
        // The uploads carry the add on from here: slot_uploadPictureDone acts once the last of
        // them has answered.
        if (!prepared.isEmpty())
            return;
    }
    // Nothing is left to upload, because the worker goes on until it has a picture or runs out of
    // files. Several files, or a later batch, end with the summary. A single refused picture has
    // shown its own tip, so only the menu is enabled. The size is read before the list is cleared.
    const bool severalRequested = m_addFiles.size() >= 2;
    m_addFiles.clear();
    if (!first || severalRequested) {
        finishCloudAdd();
        return;
    }
    emit signal_isCloudTableMenuEnable(true);
}

// Runs on a pool thread. It copies the source into the cloud folder under a temporary name, checks
// and shrinks the copy, then renames it after the MD5 of its final content. It returns that path,
// or an empty one with the reason in tip. The source itself is not changed.
QString CEmoticonManager::addOneCloudFile(const QString& source, const QString& cloudDir,
                                          const QStringList& cloudPaths, QString* tip)
{
    const auto refusedBecause = [](PictureFile::Refusal why) {
        return tr("cloudImgRefused").arg(PictureFile::refusalText(why));
    };
    // A FIFO or device would never finish copying.
    if (!PictureFile::isRegularFile(source)) {
        *tip = refusedBecause(QFileInfo::exists(source) ? PictureFile::NotAFile : PictureFile::Unreadable);
        return QString();
    }
    const QString suffix = QFileInfo(source).suffix();
    // A fresh name: a file left in the folder is never taken for the picture.
    const QString target = cloudDir + QStringLiteral("/.add-")
        + QUuid::createUuid().toString(QUuid::WithoutBraces) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    if (!QFile::copy(source, target)) {
        *tip = tr("cloudImgAddFail");
        return QString();
    }
    // From here on a temporary copy exists, so a failure leaves through this helper, which deletes
    // it.
    const auto refuse = [&](const QString& text) {
        QFile::remove(target);
        *tip = text;
        return QString();
    };
    // A GIF has a limit in bytes because it is not scaled down: saving it through QImage would
    // lose its animation.
    if (suffix.toLower() == QLatin1String("gif") && QFileInfo(target).size() > kCloudGifBytes)
        return refuse(tr("cloudImgOversize"));
    const PictureFile::Refusal refusal = PictureFile::check(target);
    if (refusal != PictureFile::Accepted)
        return refuse(refusedBecause(refusal));
    // The longer side is brought to kCloudSide and the other follows in proportion: a picture four
    // times that wide and once that high ends up a quarter of it high. Equal sides take the first
    // branch.
    if (suffix.toLower() != QLatin1String("gif")) {
        const QSize size = PictureFile::readHeader(target).size;
        const int w = size.width();
        const int h = size.height();
        QSize fitted;
        if (w >= h && w > kCloudSide)
            fitted = QSize(kCloudSide, int(float(h) * kCloudSide / w));
        else if (h >= w && h > kCloudSide)
            fitted = QSize(int(float(w) * kCloudSide / h), kCloudSide);
        // A picture within the limit leaves fitted invalid and keeps its bytes. A very narrow one
        // can get a short side of 0, which is still valid; expandedTo raises it to 1.
        if (fitted.isValid()) {
            // Decoded straight at the smaller size: the full picture is never held.
            const QImage image =
                PictureFile::decode(target, fitted.expandedTo(QSize(1, 1)), PictureFile::Stretch);
            if (image.isNull() || !image.save(target, suffix.toLatin1().constData()))
                return refuse(tr("cloudImgAddFail"));
        }
    }
    // Taken after the scaling, so the name matches the bytes that are uploaded, and identical
    // content leads to the same name.
    const QString md5 = CommonFun::getFileMd5(target);
    if (md5.isEmpty())
        return refuse(tr("cloudImgAddFail"));
    const QString final = cloudDir + QLatin1Char('/') + md5 + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    const bool exists = QFileInfo::exists(final);
    // The same content is already in the cloud list. A file of that name that is not in the list
    // is a leftover and is used again below, with the temporary copy deleted.
    if (exists && holdsPath(cloudPaths, final))
        return refuse(tr("expressionExist"));
    if (exists)
        QFile::remove(target);
    else if (!QFile::rename(target, final))
        return refuse(tr("cloudImgAddFail"));
    return final;
}

void CEmoticonManager::uploadCloudFile(const QString& path)
{
    HttpRequestData request;
    request.localPath = path;
    request.fileName = QFileInfo(path).fileName();
    request.fileSha1 = CommonFun::getFileSha1(path);
    request.fileSize = QString::number(QFileInfo(path).size());
    request.spareNumber = 0;
    request.resultKey = path;
    request.url = CUrlConfig::uploadEmojiFileUrl();
    request.params[7] = CommonFun::getUserId();
    request.setRequestType(16);
    auto* upload = new CHttpFunNew;
    // Every answer, failures too, names the picture it belongs to.
    connect(upload, &CHttpFunNew::signal_httpRequestFinished, this, [this, path](const HttpResponseData& answer) {
        HttpResponseData named = answer;
        named.filePath = path;
        slot_uploadPictureDone(named);
    });
    upload->startRequest(request);
}

void CEmoticonManager::slot_uploadPictureDone(const HttpResponseData& response)
{
    if (m_inFlight.isEmpty())
        return;
    const QString path = response.filePath;
    // Ignores an answer for a picture that is no longer waiting, such as a second one for the same
    // upload.
    if (!m_inFlight.contains(path))
        return;
    m_inFlight.removeAll(path);
    // An upload counts only with no error text, a file id and a request id. Otherwise the local
    // copy is deleted and the picture is missing from the final count.
    if (response.errorMsg.isEmpty() && !response.fileId.isEmpty() && !response.uploadRequestId.isEmpty()) {
        // Keyed by the request id, because slot_addCloudEmotionFinished recognises this client's
        // pictures by it.
        m_uploaded.insert(response.uploadRequestId,
                          CloudEmotionData{path, response.fileId, response.uploadRequestId, QString()});
    } else if (isDirectChild(path, m_strCloudDir)) {
        QFile::remove(path);
    }
    // Waits for the last upload of the batch, so the whole batch is registered in one request. If
    // every upload failed there is nothing to register, and the next batch follows directly.
    if (!m_inFlight.isEmpty())
        return;
    if (!m_uploaded.isEmpty())
        HttpMgr::instance()->addCloudEmotion(m_uploaded.values());
    else
        continueCloudAdd();
}

void CEmoticonManager::slot_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                                    const QString& strVersion)
{
    Q_UNUSED(strVersion);
    if (!bSucced || dataList.isEmpty()) {
        // Any failed answer ends a running add, so the next one is accepted.
        if (m_uploaded.isEmpty() && m_addFiles.isEmpty())
            return;
        logLine(4, QStringLiteral("CEmoticonManager: cloud add ended, code=%1").arg(nCode));
        m_uploaded.clear();
        m_addFiles.clear();
        finishCloudAdd();
        return;
    }
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return;
    followUser();
    QMap<QString, GIFEMOTICON> map = context->getCloudEmoticonMap();
    QStringList paths = context->getCloudEmoticonFileList();
    bool foreign = false;
    QList<GIFEMOTICON> records;
    for (const CloudEmotionData& item : qAsConst(dataList)) {
        GIFEMOTICON record;
        const QString id = item.strRequestId;
        // A known id is a picture uploaded from here, so its local path is at hand. Another id was
        // added on a different client: its name comes from the answer and is first brought under
        // the cloud folder, or refused.
        if (m_uploaded.contains(id)) {
            record.strImagePath = m_uploaded.value(id).strLocalPath;
        } else {
            foreign = true;
            record.strImagePath = CommonFun::safeChildPath(m_strCloudDir, item.strLocalPath);
            if (record.strImagePath.isEmpty()) {
                logLine(4, QStringLiteral("CEmoticonManager: cloud picture name refused: ") + item.strLocalPath);
                continue;
            }
        }
        record.strTime = item.strTime;
        record.strRequestId = id;
        map.insert(id, record);
        paths.append(record.strImagePath);
        records.append(record);
    }
    // Written once after the loop, with map and paths together, so readers do not see half an
    // answer.
    context->setCloudEmoticons(map, paths);
    if (!records.isEmpty()) {
        m_jobList = records;
        startCloudJob(CImageThread::JobAppendCloud, cloudGroup(), QString());
        if (cloudShown())
            emit signal_addCloudEmotionFinished(records);
    }
    // Only an answer about this client's own pictures moves the add on. A foreign addition
    // arriving in between must leave m_uploaded for the answer still to come.
    if (!foreign) {
        m_uploaded.clear();
        m_nAddedCount += dataList.size();
        continueCloudAdd();
    }
}

void CEmoticonManager::continueCloudAdd()
{
    // m_nNextFile is 0 until a first batch has been prepared, and an empty list means that no add
    // is running.
    if (m_nNextFile == 0 || m_addFiles.isEmpty())
        return;
    // With 10 files and m_nNextFile at 4, six are still to be prepared.
    const int remaining = m_addFiles.size() - m_nNextFile;
    if (remaining <= 0) {
        m_addFiles.clear();
        finishCloudAdd();
        return;
    }
    // The free places are counted anew, because the batch just registered has filled some of them.
    const int batch = qMin(qMin(remaining, kCloudLimit - int(cloudEmoticonMap().size())), kCloudBatch);
    // The group is full. The files left over are not tried and appear in the summary as failed.
    if (batch <= 0) {
        m_addFiles.clear();
        finishCloudAdd();
        return;
    }
    runCloudBatch(batch, false);
}

void CEmoticonManager::finishCloudAdd()
{
    // Acts only after the caller has emptied the list, which marks the add as ended.
    if (!m_addFiles.isEmpty())
        return;
    emit signal_isCloudTableMenuEnable(true);
    const int added = m_nAddedCount;
    const int requested = m_nRequestedCount;
    // The summary compares pictures registered with pictures asked for: 10 of 10 gives the full
    // success text, 7 of 10 gives "7" and "3", and none gives the failure text.
    if (added > 0 && added == requested)
        showTip(QObject::tr("emoAlreadyAdd").arg(added));
    else if (added > 0)
        showTip(QObject::tr("successAndFailToAddExpression").arg(added).arg(requested - added));
    else if (requested > 0)
        showTip(QObject::tr("failToAddExpression"));
}
