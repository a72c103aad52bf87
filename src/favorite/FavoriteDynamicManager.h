#pragma once

#include "favorite/ShareMediaDownload.h"
#include "records/CircleData.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class HttpResponseData;

// What the manager needs of a moments page: cards in, refreshes of what was downloaded.
class IFavoriteDynamicPage
{
public:
    virtual ~IFavoriteDynamicPage() = default;
    virtual void appendMessage(const QString& html, const QString& statusId, bool success, QString errorCode,
                               bool noAccess) = 0;
    virtual void refreshPic(const QString& pictureId, const QString& fileUrl) = 0;
    virtual void updatePhoto(QString name, QString fileUrl) = 0;
    virtual void refreshHead(const QString& uid, const QString& fileUrl) = 0;
    virtual void updateVedioImg(const QString& fileId, const QString& path) = 0;
    virtual void showNoAuthorityTip(QString errorCode) = 0;
};

// Turns a favorited moments post into its card for the moments page and fetches the
// pictures, avatars and media the card shows, refreshing the page as they arrive.
class FavoriteDynamicManager : public QObject
{
    Q_OBJECT

public:
    static FavoriteDynamicManager* instance();

    // The favorites window's moments page; cards and refreshes go there. Null uninstalls.
    void setTargetPage(IFavoriteDynamicPage* page);
    // The process-wide dialog while it exists; used only when no target page is installed.
    void setSharedPage(IFavoriteDynamicPage* page);
    IFavoriteDynamicPage* page() const;

    void showFavoriteDynamic(const DynamicResponseData& post);
    void resetPageState();
    // The head to show now: the default one, or the user's once its header has been read. With
    // later, whether the user's head may follow by the page's refreshHead.
    QString getHeadImageUrl(const QString& uid, bool* later = nullptr);
    QString getNickName(const QString& uid);

    void downloadPicture(const QString& pictureId, bool thumbnail);
    void downloadOriginalPicture(const QString& pictureId);
    void downloadTopicAvatar(const QString& topicId, const QString& photoId);
    void downloadMediaFile(const QString& fileId, const QString& localPath);

    // Builds the card without showing it.
    QString buildCard(const DynamicResponseData& post);
    // The post's text as markup: at most the characters an opened post keeps, converted.
    QString contentToHtml(const QString& text) const;
    // Characters the last contentToHtml made, step by step.
    qint64 contentWork() const { return m_contentWork; }
    QString pictureGridHtml(const QStringList& pictureIds);
    QString praiseNamesHtml(const QList<DynamicPraiseData>& praises, int praiseCount);
    bool isPraisedByMe(const QString& statusId) const;

    QTimer* pictureTimer() { return &m_picTimer; }
    QTimer* cardTimer() { return &m_cardTimer; }
    // Thumbnails of the cards the page shows, each once, started one per tick; dropped when
    // the page goes. A card shows at most DynamicResponseData::kShownPictures of them.
    QStringList pictureQueue() const { return m_picQueue; }
    QStringList cardQueue() const { return m_cardQueue; }

    static QString readTemplateFile(const QString& path);
    static QString mentionLinks(const QString& text, qint64* work = nullptr);
    static QString topicLinks(const QString& text, qint64* work = nullptr);

public slots:
    QStringList splitContent(const QString& content);

private slots:
    void slot_downPic();
    void slot_downPicDone(const HttpResponseData& repData);
    void slot_downOriginalPicDone(const HttpResponseData& repData);
    void slot_downTopicAvatarDone(const HttpResponseData&);
    void slot_downloadServicePhotoSucess(QString);
    void slot_downloadFileFinished(bool bSuccess, QString strSessionId, QString strSequenceId, MediaFileType eType,
                                   QString strFilePath, QString strFileId);
    void slot_getVcard();
    void slot_UserAuthorityError(QString strErrorCode);

private:
    FavoriteDynamicManager();

    mutable qint64 m_contentWork = 0;

    void startObjectDownload(const QString& name, const QString& target, const QString& tag, const QString& objectId,
                             bool thumbnail, void (FavoriteDynamicManager::*answer)(const HttpResponseData&));
    void requestCard(const QString& uid);
    // Queues a card request for a head that is missing or refused; never for mine.
    void askForCard(const QString& uid, bool mine);
    void startServicePicture(const QString& pictureId);
    void forgetPicturesOf(IFavoriteDynamicPage* before);
    void startMediaDownload(const QString& fileId, const QString& path);

    QMap<QString, QList<DynamicPraiseData>> m_praises;
    QStringList m_picQueue;
    QSet<QString> m_picQueued;
    QStringList m_failedThumbnails;
    QTimer m_picTimer;
    QStringList m_cardQueue;
    QTimer m_cardTimer;
    QStringList m_requestedCards;
    QSet<QString> m_headReads; // heads whose header is being read
    IFavoriteDynamicPage* m_targetPage = nullptr;
    IFavoriteDynamicPage* m_sharedPage = nullptr;
};
