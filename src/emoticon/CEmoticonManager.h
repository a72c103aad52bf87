#pragma once

#include "emoticon/EmoticonMetaTypes.h"
#include "http/HttpPicFun.h"
#include "records/HttpResponseData.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CImageThread;
class ICloudEmoticonView;
class QTimer;

// The user's emoticon store: own groups with their folders and list files, the default
// group, the cloud group kept on the server and the promotion set. File work runs as jobs
// on CImageThread, one job after another; results come back to the slots below, which
// bring the context's maps up to date and tell the picker. Lives on the GUI thread.
class CEmoticonManager : public QObject
{
    Q_OBJECT

public:
    // Shows a tip (title, text); none installed: a modal ErrorMessage.
    using TipHook = std::function<void(const QString& title, const QString& text)>;

    static CEmoticonManager* instance();
    explicit CEmoticonManager(QObject* parent = nullptr);
    ~CEmoticonManager() override;

    static void setTipHook(TipHook hook);
    // The emoticon views' tip: the hook, or a modal ErrorMessage with one button "确定".
    static void showTipMessage(const QString& title, const QString& text);
    // Tells the user where a list file that could not be read was kept (a loader's signal).
    static void showListSetAside(const QString& group, const QString& aside);
    // The picker's cloud page; null removes it.
    void setCloudView(ICloudEmoticonView* view);
    // The picker filled its cloud page: changes from other clients queued meanwhile run.
    void cloudPageFilled();

    // Groups and their files.
    QStringList userGroups();
    void loadUserGroups();
    QString groupXmlPath(const QString& group);
    QString groupFolder(const QString& group);
    QList<GIFEMOTICON> getEmoticonByGroup(const QString& group);
    void setChatTarget(const QString& jid);
    QString emoticonDir();
    QString cloudDir();
    QString promotionDir();
    // The built-in sets and the default, cloud and promotion groups, by translated name.
    static bool isFixedGroupName(const QString& name);

    // Jobs and local operations.
    void setJobGroup(const QString& group);
    QString jobGroup() const;
    void setAddFiles(const QStringList& files);
    void setImportSource(const QString& zipPath, const QString& folder);
    void setExportTarget(const QString& zipPath);
    void startJob(int code);
    void deleteEmoticon(const QString& group, const QString& imagePath);
    void moveEmoticonToFirst(const QString& group, const QString& imagePath);
    void moveEmoticonToGroup(const QString& group, const QString& targetGroup, const QString& imagePath);
    void deleteAllEmoticon(const QString& group);
    void addGroup(const QString& name);
    void renameGroup(const QString& oldName, const QString& newName);
    void deleteGroup(const QString& name);
    void deleteGroupMovingEmoticons(const QString& name, const QString& saveGroup);
    void setGroupOrder(const QStringList& groups);
    void removeFiles(const QString& folder);
    bool isBusy() const { return m_bBusy; }
    // A job runs or waits.
    bool hasPendingJobs() const;

    // Cloud and promotion.
    void addCloudEmoticons(const QStringList& paths);
    void requestDeleteCloudEmoticons(const QStringList& requestIds);
    void requestMoveCloudEmoticons(const QStringList& requestIds);
    void requestCloudEmoticonList(int reset);
    void saveCloudList(const QList<GIFEMOTICON>& records, const QString& version);
    void requestPromotionEmoticonList(const QString& promotionIcon);
    void downloadCloudPictures(const QList<GIFEMOTICON>& records);
    void downloadPromotionPictures(const QList<GIFEMOTICON>& records);
    void queueEmoticonTask(int kind, const QList<CloudEmotionData>& list, const QString& unused);
    QMap<QString, GIFEMOTICON> cloudEmoticonMap() const;
    void storeCloudEmoticonMap(const QMap<QString, GIFEMOTICON>& map);
    // The picture a failed download shows.
    static QString failedPicturePath();

    static constexpr int kCloudLimit = 500;
    static constexpr int kCloudBatch = 10;
    static constexpr qint64 kCloudGifBytes = 1048576;
    static constexpr int kCloudSide = 600;
    static constexpr int kDownloadTickMs = 200;
    static constexpr int kAddLimitCode = 20020;

signals:
    void signal_addemo(QString strJid, QString strGroup, QList<GIFEMOTICON> emoList, int nGrpEmoSize);
    void signal_delemo(QString strJid);
    void signal_AddFinished(QString strJid);
    void signal_delAllEmo(QString strJid);
    void signal_AddEmoTips(QString strJid, QString strTitle, QString strTip);
    void signal_addEmoticonFinished(QString strJid, QString strGrp);
    void signal_delEmoGroupFinished(QString strJid);
    void signal_moveToOtherSuccess(bool bSuccess, QString strGroup);
    void signal_moveToFirst(QString strGrp, QString strImg);
    void signal_getCloudEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                            QString strVersion);
    void signal_addCloudEmotionFinished(QList<GIFEMOTICON> imageDataList);
    void signal_upadteImagePath(QString strid, QString strPicPath, int nType);
    void signal_deleteCloudEmotionFinished(QStringList m_strDeleteReqIdList);
    void signal_moveCloudEmotionFinished(QList<GIFEMOTICON> emoList);
    void signal_PromEmoLoadedFinish();
    void signal_isCloudTableMenuEnable(bool);

public slots:
    void slot_addEmoticon(QString strGroup, QList<GIFEMOTICON> emoList);
    void slot_addEmoFinished(QString strTips = QString(), QString strGrp = QString());
    void slot_deleteEmoFinished(QString strGroup, QString strImageName);
    void slot_moveEmoToFirstFinished(QString strGroup, QString strImage);
    void slot_moveToGroupFinished(bool bSuccess, QString strGroup = QString(), QString strImageName = QString());
    void slot_uploadPictureDone(const HttpResponseData& response);
    void slot_addCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                      const QString& strVersion);
    void slot_downPic();
    void slot_downPrompPic();
    void slot_downPicDone(Error_Code nCode, const QString& errorStr, const QString& requestId);
    void slot_downPrompPicDone(Error_Code nCode, const QString& errorStr, const QString& requestId);
    void slot_deleteCloudEmotionFinished(bool bSucced, int nCode, const QString& strVersion);
    void slot_moveCloudEmotionFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                       const QString& strVersion);
    void slot_getCloudPromotionEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                                   const QString& strVersion);
    void slot_updateVersion(QString strVersion);
    void slot_updatePromVersion(QString strVersion);
    // A list job left its list file as it was: the maps and the stored versions stay too.
    void slot_listNotSaved(QString strGroup, QString strImage);

private:
    // One job as asked: the store's members of that moment.
    struct Job
    {
        int code = -1;
        QString group;
        QString image;
        QString targetGroup;
        QString targetFolder;
        QString targetXml;
        QStringList files;
        QString importZip;
        QString importFolder;
        QString exportZip;
        QList<GIFEMOTICON> records;
        QStringList ids;
        QString version;
        // Work on the GUI thread that must not overlap a job (deletions of whole files).
        std::function<void()> action;
    };
    struct CloudTask
    {
        int kind = 0;
        QList<CloudEmotionData> list;
        QString text;
    };
    struct Download
    {
        QList<GIFEMOTICON> queue;
        QMap<QString, QString> running;
        QTimer* timer = nullptr;
    };

    void followUser();
    bool isLocalGroup(const QString& group);
    QString newFolderName() const;
    QString groupFileIni() const;
    void writeGroupList();
    void dropGroup(const QString& name);
    void enqueue(Job job);
    void runNextJob();
    bool launch(const Job& job);
    void slot_jobEnded();
    void dropPicture(const QString& group, const QString& imagePath);
    void showTip(const QString& text);
    bool cloudShown() const;
    bool cloudLoading() const;
    void storeVersion(int kind, const QString& version);

    void removeCloudEmoticonsLocally(const QStringList& ids, const QString& version);
    void applyMovedCloudList(const QList<GIFEMOTICON>& records, const QString& version);
    void runQueuedCloudTasks();
    void startCloudJob(int code, const QString& group, const QString& version);
    void queueDownloads(Download& download, const QList<GIFEMOTICON>& records, bool toFront, const char* slot);
    void downloadTick(Download& download, int nType);
    void downloadDone(Download& download, int nType, Error_Code nCode, const QString& errorStr,
                      const QString& requestId);
    // Copies one picture into the cloud folder, checked and scaled, under its digest name;
    // runs on a worker. Empty when refused, with the tip for a single add in *tip.
    static QString addOneCloudFile(const QString& source, const QString& cloudDir, const QStringList& cloudPaths,
                                   QString* tip);
    // Prepares the next pictures on a worker until batch are accepted, then uploads them;
    // first tells the opening batch of an add from a later one.
    void runCloudBatch(int batch, bool first);
    void cloudBatchPrepared(const QStringList& prepared, const QStringList& tips, int nextFile, bool first);
    void uploadCloudFile(const QString& path);
    void continueCloudAdd();
    void finishCloudAdd();
    bool isSingleAdd() const { return m_addFiles.size() == 1; }

    ICloudEmoticonView* m_pCloudView = nullptr;

    QString m_strTargetJid;
    QString m_strUserId;
    QString m_strEmoticonDir;
    QString m_strCloudDir;
    QString m_strPromotionDir;
    QStringList m_groupList;
    QMap<QString, QString> m_groupFolderMap;
    bool m_bGroupsLoaded = false;
    QMap<QString, QList<GIFEMOTICON>> m_emoticonGroupMap;
    QMap<QString, QStringList> m_userGroupMap;
    QString m_strJobGroup;
    QString m_strJobImage;
    QString m_strTargetGroup;
    QString m_strTargetFolder;
    QString m_strTargetXml;
    QStringList m_addFileList;
    QString m_strImportZip;
    QString m_strImportFolder;
    QString m_strExportZip;
    int m_nJobType = 0;
    bool m_bBusy = false;
    bool m_bRemoveFolderPending = false;
    QString m_strRemoveFolder;
    QList<CloudTask> m_taskList;

    QList<Job> m_jobQueue;
    bool m_bJobRunning = false;
    int m_nRunningCode = -1;
    bool m_bActionRunning = false;

    QString m_strJobVersion;
    QList<GIFEMOTICON> m_jobList;
    QStringList m_jobIds;
    Download m_cloudDownload;
    Download m_promDownload;
    QStringList m_strDeleteReqIdList;
    QStringList m_moveIds;
    bool m_bPromLoadedFromDisk = false;
    QString m_strPromIcon;

    QStringList m_addFiles;
    int m_nNextFile = 0;
    QStringList m_inFlight;
    QMap<QString, CloudEmotionData> m_uploaded;
    int m_nAddedCount = 0;
    int m_nRequestedCount = 0;
};
