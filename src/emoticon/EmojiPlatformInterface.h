#pragma once

#include "records/EmojiPacketData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

// What the views see of the emoji packet platform. Every operation and signal runs on the
// GUI thread. iCode of the first six signals: 0 success, 1 network failure or time-out,
// 2 empty answer or not found, otherwise the service's code.
class EmojiPlatformInterface : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    virtual void getSelfEmojiPacket() = 0;
    virtual void getAllEmojiPacket() = 0;
    virtual void addEmojiPacket(const QString& id) = 0;
    virtual void deleteEmojiPacket(const QString& id) = 0;
    // Has no effect.
    virtual void sortEmojiPackets(const QStringList& ids) = 0;
    virtual void getPacketDetail(const QString& id) = 0;
    virtual EmojiPacketDetail getSavedEmojiPacketDetail(const QString& id) = 0;
    virtual QList<EmojiPacketDetail> getAddedEmojiPackets() = 0;
    // One stored packet with its emojis (an empty packetId when none is stored), read off the
    // GUI thread; done runs on the GUI thread while context lives.
    virtual void readSavedEmojiPacketDetail(const QString& id, QObject* context,
                                            std::function<void(EmojiPacketDetail)> done) = 0;
    // The emoji ids of every added packet go to the context's diagram map, read and handed
    // over off the GUI thread.
    virtual void mergeEmojiDiagrams() = 0;
    virtual void downloadEmojiPacket(const EmojiPacketDetail& packet) = 0;
    virtual void requestPacketDetail(const QString& id) = 0;
    virtual void abortDownloadEmojiPacket(const QString& id) = 0;

signals:
    // Summaries: each packet with its emoji count, not its emojis.
    void signal_GetSelfEmojiPacket(int iCode, QList<EmojiPacketDetail>);
    void signal_GetAllEmojiPacket(int iCode, QList<EmojiPacketDetail>);
    void signal_AddEmojiPacket(int iCode, EmojiPacketDetail);
    void signal_DeleteEmojiPacket(int iCode, QString id);
    // Declared for the views; never emitted.
    void signal_SortEmojiPackets(int iCode, QStringList ids);
    void signal_PacketDetail(int iCode, EmojiPacketDetail);
    void signal_downloadPackageCoverFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void signal_downloadPackageBackgroundFinish(QString strPackageID, bool bReuslt, QString strPicturePath);
    void signal_downloadPackageDiagramFinish(QString strPackageID, bool bReuslt, QString strPicturePath);
    void signal_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void signal_downloadPackageFinish(QString strPackageID, bool bResult);
    void signal_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult, QString strPictureID,
                                                   QString strPicturePath);
    void signal_downloadPackageProgress(QString strPackageID, qint64 iComplete, qint64 iTotal);
};
