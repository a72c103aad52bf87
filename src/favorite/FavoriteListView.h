#pragma once

#include "favorite/ShareMediaDownload.h"
#include "http/ViewDownloads.h"
#include "records/FavoriteData.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QListView>
#include <QMap>
#include <QSet>
#include <QString>

class CMenuEx;
class FavoriteDelegate;
class HttpResponseData;
class QAction;
class QContextMenuEvent;
class MessageData;
class QStandardItem;
class QStandardItemModel;

// The user's favorites, fetched from the service page by page (all of them, or those that
// match a search text), one row per favorite.
class FavoriteListView : public QListView
{
    Q_OBJECT

public:
    enum FavoriteRole {
        FavoriteKindRole = 368,
        DynamicTypeRole = 369,
        LineCountRole = 370,
        LayoutRole = 371,
        AvatarRole = 372,
        NameRole = 373,
        TextRole = 374,
        PictureRole = 375,
        TimeRole = 376,
        UrlRole = 377,
        FavoriteCodeRole = 378,
        ServiceCodeRole = 379,
        NoForwardRole = 380
    };

    // Row sizes, scaled by the DPI factor when the first view is built.
    static int ROW_WIDTH;
    static int ROW_HEIGHT;
    static int ROW_HEIGHT_TEXT;
    static int ROW_HEIGHT_PICTURE;
    static int ROW_HEIGHT_FILE;

    explicit FavoriteListView(QWidget* parent = nullptr);
    ~FavoriteListView() override;

    // Rows of a screen of that height plus 5, at least 10.
    static int pageCountForHeight(int availableHeight);

    void initData();
    void setType(int type) { m_type = type; }
    int type() const { return m_type; }
    int pageCount() const { return m_nPageCount; }
    int pageFillCount() const { return m_nPageFillCount; }
    int totalPage() const { return m_nTotalPage; }
    int nextPage() const { return m_nCurentQuryPage; }
    int pagingMode() const { return m_nSearchShow; }
    qint64 pressedCode() const { return m_nPressedCode; }
    QStandardItemModel* favoriteModel() const { return m_pFavoriteModel; }
    FavoriteDelegate* favoriteDelegate() const { return m_pFavoriteDelegate; }
    // The row of the code, or null.
    QStandardItem* itemOf(qint64 favoriteCode) const { return m_mapItem.value(favoriteCode, nullptr); }
    FavoriteData favoriteOf(qint64 favoriteCode) const { return m_mapFavorite.value(favoriteCode); }

    static QString getTimeStr(qint64 createTime);
    static QString getTimeStr(qint64 createTime, const QDateTime& now);
    // What a row shows of a text: at most the characters a row can show, converted.
    static QString convertShowText(QString text);
    // Characters the last convertShowText read and wrote.
    static qint64 showTextWork() { return s_showTextWork; }
    static int getTextLineCount(const QString& text);
    // What a row shows where its picture or head cannot be shown: a file missing, or one the
    // picture cache refused.
    static QString placeholderPicture();
    static QString failedServicePicture();
    static QString defaultHeadPicture();

    // A chat picture the window fetched for codeText's row: every row waiting for it shows it.
    void updateMessageDataPic(QString codeText, QString fileId, QString path);
    // The pictures the rows fetch (service pictures, posts' first pictures and video covers;
    // chat pictures are handed to the window here): only for rows that show, a few at once.
    const ViewDownloads* rowDownloads() const { return m_rowDownloads; }
    // Row pictures waiting for their row to show.
    int rowPicturesToFetch() const { return m_rowStarts.size(); }
    void updateServiceIcon(QString strFavoriteCode, QString strPath);
    // The rows that share the download of code's row whose key starts with kind.
    QList<qint64> rowsSharing(qint64 code, const QString& kind) const;

signals:
    void signal_openFavoriteDiag(FavoriteData& favoriteData);
    void signal_showSearchServerResult(const QList<FavoriteData>& list);
    void signal_switchStackPage(int page);
    void signal_downMessageDataPic(qint64 nFavoriteCode, QString& strFile, QString& strFileName);
    void signal_syncDelInitPageItem(qint64 favoriteCode);

public slots:
    void slot_searchFavorite(const QString& strSearch);
    void slot_deleteFavoriteResult(bool bSuccess, qint64 favoriteCode, int nStatusCode);
    void slot_httpSearchedFavoriteList(bool bSucced, int nPageNumber, int nPageSize, int nTotalCount,
                                       const QList<FavoriteData>& list, int nStatusCode);
    void slot_showServerSearchedResult(const QList<FavoriteData>& list);
    void slot_ScrollBarValueChang(int value);
    void slot_updateServiceImage(bool bRes, qint64 favoriteCode, QString& strObjectId, QString& strPath);
    void slot_downDynamicFirstPicDone(const HttpResponseData& repData);
    void slot_downDynamicVedioImgFinished(bool bSuccess, QString strSessionId, QString strSequenceId,
                                          MediaFileType eType, QString strFilePath, QString strFileId);
    void slot_notifyDownloadServiceIconResult(QString strServiceCode, QString strIconPath);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    static qint64 s_showTextWork;

    static void initRowSizes();
    void resetView();
    // Adds the rows of the answers waiting in m_pendingRows: the first kSynchronousRows at
    // once, the rest in turns of the event loop of a few milliseconds each, so that a large
    // answer never holds the GUI for long.
    void addPendingRows();
    void addRow(const FavoriteData& favorite);
    void requestFavoriteList(int page, int pageSize, QString searchText);
    void requestNextPage();

    QStandardItem* newRow(const FavoriteData& favorite, const QString& kind, bool withText);
    void appendRow(QStandardItem* item, qint64 favoriteCode, int height);
    void addChatMessageItem(const FavoriteData& favorite);
    void addServiceMessageItem(const FavoriteData& favorite);
    void addServiceMixMessageItem(const FavoriteData& favorite);
    void addDynamicMessageItem(const FavoriteData& favorite);
    void addWebMessageItem(const FavoriteData& favorite);
    void addInvalidItem(const FavoriteData& favorite);

    QString personAvatar(qint64 favoriteCode, const QString& photoName) const;
    QString chatPicture(qint64 favoriteCode, const MessageData& message, const QString& packetId);
    QString servicePicture(qint64 favoriteCode, const QString& img);
    bool findPictureKey(qint64 favoriteCode, const MessageData& message, QString& fileId);
    bool isDynamicPicExist(QString name, QString& path);
    void downDynamicFirstPic(qint64 favoriteCode, QString name, bool thumbnail);
    void downServicePic(qint64 favoriteCode, QString objectId);
    void setPicture(qint64 favoriteCode, const QString& path);
    // The row's picture is fetched under key once the row shows (start runs once); rows that
    // share a key share one fetch.
    void fetchWhenShown(qint64 favoriteCode, const QString& key, ViewDownloads::Start start);
    // The rows that show may have changed: their pictures are looked at on the next turn.
    void shownRowsChanged();
    void fetchShownPictures();
    void dropRowPictures();

    QStandardItemModel* m_pFavoriteModel = nullptr;
    FavoriteDelegate* m_pFavoriteDelegate = nullptr;
    int m_nPageCount = 10;
    int m_nPageFillCount = 9;
    int m_nCurentQuryPage = 0;
    int m_nTotalPage = 0;
    int m_nSearchShow = 2;
    int m_type = 0;
    QString m_strSearch;
    int m_nLastScrollMax = 0;
    QSet<qint64> m_listCode;
    // Rows of answers not added yet, and how many new rows their answers brought so far.
    QList<FavoriteData> m_pendingRows;
    int m_pendingFresh = 0;
    bool m_bAddingRows = false;
    // Counts the resets: a turn scheduled before one adds nothing after it.
    int m_nRowsGeneration = 0;
    QMap<qint64, FavoriteData> m_mapFavorite;
    QMap<qint64, QStandardItem*> m_mapItem;
    QMap<qint64, QString> m_mapDownPic;
    qint64 m_nPressedCode = 0;
    ViewDownloads* m_rowDownloads = nullptr;
    QHash<QString, ViewDownloads::Start> m_rowStarts;
    QMultiHash<qint64, QString> m_rowKeys;
    // The rows of each key: rows showing one picture share its one download and its end.
    QMultiHash<QString, qint64> m_keyRows;
    // Keys whose download was started: a row built later waits for it, or finds its file.
    QSet<QString> m_keysAsked;
    // Chat pictures the window delivered to this list's rows, by file id.
    QHash<QString, QString> m_chatPictures;
    bool m_fetchQueued = false;
    // The rows that show were looked at and filled the view: rows added below change nothing.
    bool m_shownRowsKnown = false;

    // ---- list menu and actions ----
public:
    CMenuEx* contextMenu() const { return m_pContextMenu; }
    QAction* openUrlAction() const { return m_pOpenUrlAction; }
    QAction* transmitAction() const { return m_pTransmitAction; }
    QAction* deleteAction() const { return m_pDeleteAction; }
    // Both share entries when both switches are on; they act alike.
    QList<QAction*> shareActions() const { return m_shareActions; }

public slots:
    void slot_deleteFavorite();
    void slot_forwardFavorite();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private slots:
    void menuClick(QAction* action);

private:
    void initMenu();
    void enableMenuFor(const QModelIndex& index);
    void requestDelete(qint64 favoriteCode);
    void forwardFromMenu(const QModelIndex& index);
    void shareFromMenu(const QModelIndex& index);
    void transmitFile(QString fileName, QString fileId, QString path, QString sizeText);
    static void showOfflineTip(const char* key);

    CMenuEx* m_pContextMenu = nullptr;
    QAction* m_pOpenUrlAction = nullptr;
    QAction* m_pTransmitAction = nullptr;
    QAction* m_pShareAction = nullptr;
    QAction* m_pDeleteAction = nullptr;
    QList<QAction*> m_shareActions;
};
