#pragma once

#include "http/HttpPicFun.h"
#include "records/EmojiPacketData.h"

#include <QList>
#include <QMultiHash>
#include <QObject>
#include <QString>

#include <functional>

// One download of an emoji packet's pictures: the whole packet, one of its parts or one
// emoji's full picture. Files already present are not fetched again. Reports one result.
class EmojiPacketDownloadProcess : public QObject
{
    Q_OBJECT

public:
    explicit EmojiPacketDownloadProcess(QObject* parent = nullptr);

    void downloadEmotionPacket(const EmojiPacketDetail& packet);
    void downloadEmotionPacketCover(const EmojiPacketDetail& packet);
    void downloadEmotionPacketBackground(const EmojiPacketDetail& packet);
    void downloadEmotionPacketDiagram(const EmojiPacketDetail& packet);
    void downloadEmotionPacketThumbnails(const EmojiPacketDetail& packet);
    void downloadEmotionPacketPictures(const EmojiPacketDetail& packet);
    void downloadEmotionPicture(const EmojiDetail& emoji);
    // Stops the picture sequence at its next step; the other parts go on.
    void abortDownloadEmotionPackage(const QString& strPackageID);

signals:
    void signal_downloadPackageCoverFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void signal_downloadPackageBackgroundFinish(QString strPackageID, bool bReuslt, QString strPicturePath);
    void signal_downloadPackageDiagramFinish(QString strPackageID, bool bReuslt, QString strPicturePath);
    void signal_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    // The pictures part; in a whole-packet job the result of the whole packet.
    void signal_downloadPackagePicturesFinish(QString strPackageID, bool bResult);
    void signal_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult, QString strPictureID,
                                                   QString strPicturePath);
    void signal_downloadPackageProgress(QString strPackageID, qint64 iComplete, qint64 iTotal);

private slots:
    void slot_downloadPackageCoverFinish(Error_Code errorCode, const QString& strErrorMessage,
                                         const QString& strRequestId);
    void slot_downloadPackageBackgroundFinish(Error_Code errorCode, const QString& strErrorMessage,
                                              const QString& strRequestId);
    void slot_downloadPackageDiagramFinish(Error_Code errorCode, const QString& strErrorMessage,
                                           const QString& strRequestId);
    void slot_downLoadPackageThumbnailFinish(Error_Code errorCode, const QString& strErrorMessage,
                                             const QString& strRequestId);
    void slot_downLoadPackagePictureFinish(Error_Code errorCode, const QString& strErrorMessage,
                                           const QString& strRequestId);
    void slot_downloadSinglePackagePictureFinish(Error_Code errorCode, const QString& strErrorMessage,
                                                 const QString& strRequestId);

private:
    enum Kind { KindNone, KindPacket, KindCover, KindBackground, KindDiagram, KindThumbnails, KindPictures, KindSingle };
    enum Part { PartCover, PartBackground, PartDiagram, PartThumbnails, PartPictures, PartCount };
    using PartSlot = void (EmojiPacketDownloadProcess::*)(Error_Code, const QString&, const QString&);

    // Copies the packet, sets the kind and makes the packet folder; false (and logged)
    // when the folder cannot be made.
    bool startJob(const EmojiPacketDetail& packet, Kind kind);
    bool initLocalPath();
    // A part job: its step, or its part's failure when the folder cannot be made.
    void runPart(const EmojiPacketDetail& packet, Kind kind, Part part, void (EmojiPacketDownloadProcess::*step)());
    void downloadPackageCover();
    void downloadPackageBackground();
    void downloadPackageDiagram();
    void downloadPackageThumbnails();
    void downloadPackagePictures();
    void downloadNextPackageThumbnail();
    void downloadNextPackagePicture();

    // Cover, background or diagram: reported at once when present, else fetched.
    void downloadSingleImage(Part part);
    void singleImageFinished(Part part, bool ok);
    QString singleImagePath(Part part) const;
    void emitPartFinish(Part part, bool ok, const QString& path);
    // An emoji file in the packet folder; empty when the name fails the path rule.
    QString emojiFilePath(const QString& name) const;
    void fetch(const QString& path, const QString& name, const QString& id, PartSlot slot);

    bool isWholePacket() const { return m_nKind == KindPacket; }
    bool othersDone(Part part) const;
    // The whole packet's (or the pictures part's) result; a whole packet reports once.
    void reportPackage(bool ok);

    EmojiPacketDetail m_packet;
    QList<EmojiDetail> m_thumbnailQueue;
    QList<EmojiDetail> m_pictureQueue;
    EmojiDetail m_singleEmoji;
    bool m_bAborted = false;
    int m_nKind = KindNone;
    bool m_done[PartCount] = {false, false, false, false, false};
    bool m_bReported = false;
};

// Runs the packet download jobs of the process and relays their results. Only whole-packet
// jobs can be aborted; every running one of an id is reached.
class EmojiPacketDownloader : public QObject
{
    Q_OBJECT

public:
    static EmojiPacketDownloader* instance();

    // Starts the download of one packet file (an emoji, its thumbnail, a cover) into path; done
    // gets its result once, unless context goes first. The transfer releases itself after it
    // reports, and ends without a report when deleted before.
    static HttpPicFun* fetchFile(const QString& path, const QString& name, const QString& id, QObject* context,
                                 std::function<void(Error_Code)> done);

    // bConnect false fetches the files without reporting (the job then lives on). Returns
    // the job (nullptr for a packet without id): it is released once it has reported, and
    // ends without a report when deleted before.
    QObject* downloadEmotionPacket(const EmojiPacketDetail& packet, bool bConnect);
    void downloadEmotionPacket(const QList<EmojiPacketDetail>& packets);
    // The job, as above.
    QObject* downloadEmotionPacketCover(const EmojiPacketDetail& packet);
    void downloadEmotionPacketCover(const QList<EmojiPacketDetail>& packets);
    void downloadEmotionPacketBackground(const EmojiPacketDetail& packet);
    void downloadEmotionPacketDiagram(const EmojiPacketDetail& packet);
    void downloadEmotionPacketThumbnails(const EmojiPacketDetail& packet);
    void downloadEmotionPicture(const EmojiDetail& emoji);
    void abortDownloadEmotionPackage(const QString& strPackageID);

signals:
    void signal_downloadPackageCoverFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void signal_downloadPackageBackgroundFinish(QString strPackageID, bool bReuslt, QString strPicturePath);
    void signal_downloadPackageDiagramFinish(QString strPackageID, bool bReuslt, QString strPicturePath);
    void signal_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void signal_downloadPackageFinish(QString strPackageID, bool bResult);
    void signal_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult, QString strPictureID,
                                                   QString strPicturePath);
    void signal_downloadPackageProgress(QString strPackageID, qint64 iComplete, qint64 iTotal);

private slots:
    void slot_downloadPackageCoverFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void slot_downloadPackageBackgroundFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void slot_downloadPackageDiagramFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void slot_downloadPackageThumbnailsFinish(QString strPackageID, bool bResult);
    void slot_downloadPackageFinish(QString strPackageID, bool bResult);
    void slot_downloadSinglePackagePictureFinish(QString strPackageID, bool bResult, QString strPictureID,
                                                 QString strPicturePath);

private:
    EmojiPacketDownloader() = default;
    void releaseSender();

    QMultiHash<QString, EmojiPacketDownloadProcess*> m_packetJobs;
};
