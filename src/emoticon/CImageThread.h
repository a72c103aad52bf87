#pragma once

#include "emoticon/EmoticonMetaTypes.h"

#include <QList>
#include <QMap>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QThread>

class QDomDocument;

// One file job on one of the user's emoticon groups, run on its own thread: add pictures,
// import or export a zip pack, delete or move a picture, keep the cloud and promotion
// lists. One object per job; the owner connects queued and deletes it when it finishes.
class CImageThread : public QThread
{
    Q_OBJECT

public:
    // Job numbers (3 and 5 are not used).
    enum Job {
        JobAdd = 0,
        JobImport = 1,
        JobExport = 2,
        JobDelete = 4,
        JobMoveToFirst = 6,
        JobMoveToGroup = 7,
        JobDeleteCloud = 8,
        JobMoveCloud = 9,
        JobAppendCloud = 10,
        JobResetCloud = 11,
        JobResetPromotion = 12,
    };

    // Groups hold at most this many emoticons; pictures above the size are refused.
    static constexpr int kMaxGroupCount = 500;
    static constexpr qint64 kMaxPictureBytes = 6291456;
    static constexpr int kBatchSize = 24;

    explicit CImageThread(QObject* parent = nullptr);
    ~CImageThread() override;

    void setEmoGroupInfo(QString group, QString xmlPath, QString groupFolder, int groupCount,
                         QStringList groupFileNames);

    void addEmoticons(QStringList pictures);
    void importEmoticons(QString archive, QString destinationPrefix);
    // Shows the export progress dialog, which ends with the job.
    void exportEmoticons(QString archive);
    void deleteEmoticon(QString picturePath);
    void moveEmoticonToFirst(QString picturePath);
    void moveEmoticonToGroup(QString targetGroup, QString targetFolder, QString picturePath,
                             QString targetXmlPath);
    void deleteCloudEmoticons(QStringList requestIds, QString version);
    void moveCloudEmoticons(QList<GIFEMOTICON> records, QString version);
    void appendCloudEmoticons(QList<GIFEMOTICON> records, QString version);
    void resetCloudEmoticons(QList<GIFEMOTICON> records, QString version);
    void resetPromptionEmoticons(QList<GIFEMOTICON> records, QString version);

    // The emoticon list files. Each call reads, changes and replaces the whole file and says
    // whether it did; a file that cannot be read or parsed is left as it is.
    static bool createXmlFile(const QString& path, const QString& root);
    static bool appendNodeList(const QString& path, const QString& tag,
                               const QList<QMap<QString, QString>>& nodes);
    static bool appendNode(const QString& path, const QString& tag,
                           const QMap<QString, QString>& node);
    static bool writeNodeList(const QString& path, const QString& tag,
                              const QList<QMap<QString, QString>>& nodes);
    static bool insertFirstNode(const QString& path, const QString& tag,
                                const QMap<QString, QString>& node);
    static bool removeNode(const QString& path, const QString& tag, const QString& value);
    static bool removeNodeList(const QString& path, const QString& tag, const QStringList& values);
    static bool moveNodeToFirst(const QString& path, const QString& tag, const QString& name);

    static QString getAddResultTips(int fail, int exist, int added, int total, int tooLarge,
                                    int groupCount);

    // Zip entries the last import read, refused ones included (at most
    // OutsideBounds::kZipImportEntries).
    int importEntriesRead() const;

signals:
    void signal_addEmoticon(QString strGroup, QList<GIFEMOTICON> emoList);
    void signal_addEmoFinished(QString strTips = QString(), QString strGroup = QString());
    void signal_deleteEmoFinished(QString strGroup, QString strImageName);
    void signal_moveEmoToFirstFinished(QString strGroup, QString strImage);
    void signal_moveToGroupFinished(bool bSuccess, QString strGroup = QString(),
                                    QString strImageName = QString());
    void signal_imageExportFinished();
    void signal_updateVersion(QString strVersion);
    void signal_updatePromVersion(QString strVersion);
    // The pack could not be written (any partial archive is removed); the export's end
    // still follows with signal_imageExportFinished.
    void signal_imageExportFailed(QString strArchive);
    // A list job could not write its list file: nothing of it was done, no version follows.
    // strImage is the picture of a delete or move to the front, empty for the cloud lists.
    void signal_listNotSaved(QString strGroup, QString strImage);

protected:
    void run() override;

private:
    void startJob(int job);
    void startRecordsJob(int job, const QList<GIFEMOTICON>& records, const QString& version);
    void endRefused(int job);
    void runAdd();
    void runImport();
    void runExport();
    void runDelete();
    void runMoveToFirst();
    void runMoveToGroup();
    void runDeleteCloud();
    void runMoveCloud();
    void runWriteCloud(bool reset, bool promotion);
    // The version after a written cloud or promotion list, the failure otherwise.
    void reportCloudWrite(bool written, bool promotion);

    mutable QMutex m_mutex;
    QString m_strGroup;
    QString m_strXmlPath;
    QString m_strGroupFolder;
    int m_nGroupCount = 0;
    QStringList m_groupFileNames;
    int m_nJob = -1;
    QStringList m_addPictures;
    QString m_strImportArchive;
    int m_importEntriesRead = 0;
    QString m_strDestinationPrefix;
    QString m_strExportArchive;
    QString m_strPicturePath;
    QString m_strTargetGroup;
    QString m_strTargetFolder;
    QString m_strTargetXmlPath;
    QStringList m_requestIds;
    QList<GIFEMOTICON> m_records;
    QString m_strVersion;
};
