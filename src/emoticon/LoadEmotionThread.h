#pragma once

#include "emoticon/EmoticonMetaTypes.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

class QThread;

// Fills the context's emoticon tables from disk on a thread of its own: the built-in sets,
// the user's groups, the cloud and the promotion lists. One object per request; after a
// group, cloud or promotion load it deletes itself, and its thread ends after it.
class LoadEmotionThread : public QObject
{
    Q_OBJECT

public:
    explicit LoadEmotionThread(QString userId);
    ~LoadEmotionThread() override;

    void loadSysEmo();
    void loadDefineEmo();
    void loadCloudEmo();
    void loadPromptionEmo();

    // The list file of a group and its folder; see the loader's rules for each kind.
    QString getEmoXmlPath(const QString& group) const;
    QString getEmoXmlDir(const QString& group) const;

signals:
    void siganl_loadSysEmo();
    void signal_loadDefineEmo();
    void signal_loadCloudEmo(int nType);
    void signal_defineEmoLoadedFinish();
    void signal_cloudEmoLoadedFinish();
    void signal_PromEmoLoadedFinish();
    // A list file that did not parse was renamed to aside; group is empty for the cloud
    // and promotion lists.
    void signal_listFileSetAside(QString group, QString aside);

public slots:
    void slot_loadSysEmo();
    void slot_loadDefineEmo();
    void slot_loadCloudEmo(int nType);
    void slot_loadPromptionEmo();

private:
    void loadSysEmoByGroup(const QString& group);
    void loadUserGroups();
    void loadEmoticonByGroup(const QString& group);
    void setListAside(const QString& path, const QString& group);
    // Reads a cloud or promotion list; false when it is missing or unreadable.
    bool readCloudList(const QString& path, bool withTime, const char* name,
                       QMap<QString, GIFEMOTICON>& map, QStringList& files);

    QString m_strEmoticonDir;
    QStringList m_groupList;
    QMap<QString, QString> m_groupFolderMap;
    QThread* m_pThread = nullptr;
    QMap<QString, QString> m_sysEmoticonImageMap;
    QMap<QString, QString> m_sysEmoticonTextMap;
    QMap<int, QString> m_emojiCodeMap;
    QMap<QString, int> m_emojiList;
};
