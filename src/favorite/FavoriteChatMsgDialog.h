#pragma once

#include "favorite/FavoriteChatDataMgr.h"
#include "favorite/FavoritePageForm.h"
#include "favorite/MessageObjectChatMsgFavorite.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

class CMenuEx;
class FavoriteServiceMixData;
class ViewDownloads;
class MessageData;
class QAction;
class QCefChatView;
class QVBoxLayout;

// The saved chat-record page of the favorites window: one browser page that shows a
// favorited chat message, service-mix message or file card, and the desktop side of what
// the user does in it (menu, clipboard, pictures, file buttons, links).
class FavoriteChatMsgDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FavoriteChatMsgDialog(QWidget* parent = nullptr);
    ~FavoriteChatMsgDialog() override;

    void clearWeb();
    void showTextMessage(const MessageData& message);
    // A saved text (a kind FavoriteChatDataMgr::TextPieces takes, not yet converted) shown a
    // piece at a time: the first at once, the next one in each later turn of the event loop.
    // Missing pictures are asked for with signal_downloadPicture as their piece comes.
    void showTextInTurns(const MessageData& message);
    // Ends the pieces still to come (clearWeb and a close end them too).
    void stopTurns();
    bool isShowingInTurns() const { return m_readingBody || m_pieces != nullptr; }
    // Pieces handed to the page since it was last cleared.
    int shownPieces() const { return m_shownPieces; }
    void showFileMessage(const MessageData& message);
    void showServiceMixMessage(const FavoriteServiceMixData& part);
    void ReplacePic(const QString& fileName, const QString& fileId, bool bSuccess);
    void changeSkin();

    bool isPageLoaded() const { return m_pageLoaded; }
    QString unitColour() const { return m_unitColour; }
    // The pictures the shown item fetches; dropped when the page is cleared or closes.
    const ViewDownloads* pictureDownloads() const { return m_pictures; }
    // Characters of markup handed to the page for the items shown since it was last cleared.
    qint64 pageChars() const { return m_pageChars; }

    // How long each load of the page may take, in ms. Nothing waits for it: what is shown
    // before the page has loaded reaches the page once it has.
    static void setLoadTimeLimit(int ms);
    // Asks for a save-as file name (caption, proposed path, filter); the file dialog by default.
    using SaveNameAsker = std::function<QString(const QString&, const QString&, const QString&)>;
    static void setSaveNameAsker(SaveNameAsker asker);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

signals:
    void signal_downloadPicture(QString strFileId, QString strFileName);

private slots:
    void slot_loadFinished(bool _isFinished);
    void slot_openLink(QUrl url);
    void slot_htmlContextMenu(QString strSequenceId, QString strImageUrl, QString strSelectHtml, QString strContent,
                              QString strSelectedHtmlStructure, QString strMessageID, int nIsSelfSend);
    void slot_selectImage(QString strImageUrl);
    void slot_showImage(QString imagePath, QString strMessageId);
    void showHtmlImg(QString imagePath, QString strResultHtml);
    void slot_downloadPic(QString strSessionId, QString strSequenceId, QString picName, QString fileId,
                          QString strSubDir, QString strSize);
    void slot_onFileOperation(QString strOperationType, QString strFileName, QString strFileId, QString strFilePath,
                              QString strFileSize, QString strSender);
    void slot_onFileCanceled(QString strFileId);
    void slot_favoriteFileDownlaodFinished(QString strId, bool bSuccess, QString strErrorCode);
    void slot_favoriteFileDownloadProgress(QString strId, int nProgress, QString strSpeed);
    void WebMenuClick(QAction* action);
    void slot_processClipboard();
    void slot_openClearFileUI();
    void slot_updateServiceImage(bool bRes, qlonglong favoriteCode, QString& strObjectId, QString& path);
    void slot_getLinkInfoFinish(int code, QString strRoomId, int nStatus);
    void slot_scroll(bool isAtbottom);
    void slot_scrollOnTop();

private:
    void buildForm();
    void buildMenu();
    void startPage();
    void startLoad();
    QString pagePath() const;
    void pageDocumentGoing();
    void pageRenderEnded();
    void pageLoadFailed();
    void chooseUnitColour();
    void runScript(const QString& script);
    void callPage(const char* function, const QStringList& arguments);
    // inOrder: made into a page call at once, so what comes after follows it in the page.
    void appendMessageHtml(const QString& html, bool inOrder = false);
    void showNextPiece();
    void setFileStatus(const QString& status, const QString& localPath);
    void startFileDownload(const QString& fileName, const QString& fileId, const QString& target,
                           const QString& sizeText, const QString& sender);
    void copyFromWebView();
    QString chooseSaveAsPath(const QString& sourcePath, const QString& fileName, const QString& sizeText);
    bool checkDiskSpace(const QString& path, qint64 size);
    bool openLocalFile(const QString& path);
    bool openLocalFolder(const QString& path);
    void receiveFile(const QString& fileName, const QString& fileId, const QString& fileSize, const QString& sender);
    void saveFileAs(const QString& fileName, const QString& fileId, const QString& filePath,
                    const QString& fileSize, const QString& sender);
    void openWebLink(QString address);
    // Only a path recorded for a shown file, or downloaded here, is opened.
    bool isKnownFilePath(const QString& path) const;
    void showOfflineNotice(const QString& text);
    static QString convertMentionsToText(const QString& text);
    // The page call that appends html, its links recoloured by unitColour (any thread).
    static QString appendScript(const QString& html, const QString& unitColour);
    static QString recolouredLinks(const QString& html, const QString& unitColour);

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* backWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QCefChatView* webEngineView = nullptr;

    bool m_pageLoaded = false;
    bool m_bubblesEnabled = true;
    int m_loadRetries = 0;
    FavoritePageRetries m_loadTries;
    MessageObjectChatMsgFavorite m_bridge;
    FavoritePageScripts m_pageScripts;
    QTimer m_loadTimer;
    int m_loadTimeLimitMs;

    CMenuEx* m_menu = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    QAction* m_saveAsAction = nullptr;

    QString m_imagePath;
    QString m_selectedHtml;
    QString m_followedFileId;
    QString m_downloadFileId;
    QString m_downloadTargetPath;
    QString m_downloadSpeed;
    QString m_downloadSender;
    QString m_unitColour;
    QSet<QString> m_shownFileIds;
    ViewDownloads* m_pictures = nullptr;
    // Counts the pages cleared: a message prepared off the GUI thread for an earlier one is
    // never appended to a later one.
    quint64 m_clearedPages = 0;
    qint64 m_pageChars = 0;
    std::unique_ptr<FavoriteChatDataMgr::TextPieces> m_pieces;
    // Counts the texts shown in turns and their stops: a body read for an earlier one is dropped.
    quint64 m_textsShown = 0;
    bool m_readingBody = false;
    QTimer m_turnTimer;
    int m_shownPieces = 0;
    // Of the text shown in pieces: faces made pictures, and characters of markup as the page
    // made in one go counts them.
    int m_pieceFaces = 0;
    qint64 m_piecesChars = 0;
};
