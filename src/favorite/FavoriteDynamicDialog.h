/*
 * Declares a browser-backed dialog that takes ready-made post cards and later picture, head and
 * video updates through IFavoriteDynamicPage. FavoriteDynamicManager works against that interface
 * only: it hands over a card with appendMessage, then calls the refresh methods as downloads and
 * header reads finish. The dialog also keeps what its menus act on, such as the current picture,
 * the selected text and the vote, and the state of the page load with its timer and retries.
 */
#pragma once

#include "favorite/FavoriteDynamicManager.h"
#include "favorite/FavoritePageForm.h"
#include "favorite/MessageObjectFavorite.h"
#include "records/SysUIData.h"

#include <QDialog>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <functional>

// Used only as pointers below, so a declaration is enough. The types held by value, such as
// MessageObjectFavorite, need their full headers above.
class CMenuEx;
class CVideoWindow;
class QAction;
class QFavorDynamicCefView;
class QVBoxLayout;

// The moments page: a browser page that shows moments posts, and the desktop side of what
// the user does in it (links, picture viewer and save-as, video playback, menus).
class FavoriteDynamicDialog : public QDialog, public IFavoriteDynamicPage
{
    Q_OBJECT

public:
    // The process-wide dialog, created on first use.
    static FavoriteDynamicDialog* instance();
    // The process-wide dialog when it exists, else null; never creates one.
    static FavoriteDynamicDialog* existing();

    explicit FavoriteDynamicDialog(QWidget* parent = nullptr);
    // The manager keeps plain page pointers and uses them when downloads answer, so it must be
    // given another page or null before this object goes away.
    ~FavoriteDynamicDialog() override;

    // The manager passes finished HTML here with success true, an empty error code and noAccess
    // false. Pictures that are not cached yet show a stand-by image until one of the calls below
    // replaces it.
    void appendMessage(const QString& html, const QString& statusId, bool success, QString errorCode,
                       bool noAccess) override;
    // Can come twice for one picture: first with the thumbnail, then with the full picture when
    // both its sides are under 256 pixels.
    void refreshPic(const QString& pictureId, const QString& fileUrl) override;
    // The name is the part of the cached file's path after the last slash, extension included.
    // Topic avatars and service or link pictures all arrive this way.
    void updatePhoto(QString name, QString fileUrl) override;
    // Called once the header of the head picture has been accepted; until then cards carry the
    // default head.
    void refreshHead(const QString& uid, const QString& fileUrl) override;
    // Takes a plain local path, unlike the calls above, which take a file URL.
    void updateVedioImg(const QString& fileId, const QString& path) override;
    void showNoAuthorityTip(QString errorCode) override;
    void changeSkin();
    void playVideo(const QString& fileId, const QString& path, const QString& rotate);
    void getVoteStatus(QString voteId);
    void loadPage(bool);
    static bool isOffline();
    static QStringList getHtmlImagePaths(QString html);
    void openTopicPage(QString topicId);
    // The picture save-as of the menu and of the page.
    void saveImageAs(const QString& source);

    QString pageKind() const { return m_pageKind; }
    bool isPageLoadOk() const { return m_pageLoadOk; }
    CVideoWindow* videoWindow() const { return m_videoWindow; }
    // Points into this dialog, so the caller must not delete it or keep it longer than the dialog.
    MessageObjectFavorite* bridge() { return &m_messageObject; }

    // How long the page's load may take, in ms. Nothing waits for it: page calls made
    // before it has loaded run once it has.
    static void setLoadTimeLimit(int ms);
    // Asks for a save-as file name (caption, proposed name, filter); the file dialog by default.
    using SaveNameAsker = std::function<QString(const QString&, const QString&, const QString&)>;
    // Static, so the chosen asker belongs to no single dialog.
    static void setSaveNameAsker(SaveNameAsker asker);

signals:
    // Declared under signals in spite of its name: it is emitted and connected to, and moc
    // generates its body.
    void slot_webviewScroll();

public slots:
    void slot_showImageMenu(QString picPath);
    void slot_showTextMenu(QString selectedText, QString id);
    void slot_viewImage(QString strPicPath);
    void slot_showShareTopic(QString topicId);
    void slot_showFriendDynamic(QString uid, QString nick);
    void slot_showVcard(QString uid);
    void slot_showChatDialog(QString uid);

private slots:
    void slot_loadFinished(bool isFinished);
    void showHtmlImg(QString strPicPath, QString strResultHtml);
    void slot_openLink(QUrl url);
    void slot_picMenuClick(QAction* action);
    void slot_textMenuClick(QAction* action);
    void slot_timeout();
    void slot_voteMenuClick(QAction* action);
    void slot_getVoteStatusFinished(int nStatus, QString strVoteId);
    void slot_updateFrdHead(QString uid, QString path);
    void slot_updateFriendInfo(QString jid);
    void slot_hideDynamicScroll();
    void slot_showShareLink(QString strLink);
    void slot_clickMainHeadLabel();
    void slot_topicListViewClicked(QString topicId);
    void slot_SkinChange(SysUIData skindata);
    void slot_reportMenuClick(QAction*);
    void slot_refreashMenuClick(QAction*);
    void slot_notifyWindowsSize();
    void slot_PlayAudioError();
    void slot_showMoments();

protected:
    bool eventFilter(QObject* obj, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    FavoriteDynamicDialog(QWidget* parent, bool shared);
    void buildForm();
    void createMenus();
    void initConnections();
    void callPage(const char* function, const QStringList& arguments);
    void runPageScript(const QString& script);
    QString pagePath() const;
    void startLoad();
    void pageDocumentGoing();
    void pageRenderEnded();
    void pageLoadFailed();
    QString currentUserCardId() const;

    QVBoxLayout* verticalLayout = nullptr;
    QWidget* backWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QFavorDynamicCefView* webEngineView = nullptr;
    CMenuEx* m_picMenu = nullptr;
    QAction* m_lookupOriginalPicAction = nullptr;
    QAction* m_saveAsAction = nullptr;
    CMenuEx* m_textMenu = nullptr;
    QAction* m_copyAction = nullptr;
    QAction* m_selectAllAction = nullptr;
    CMenuEx* m_voteMenu = nullptr;
    QAction* m_voteShareAction = nullptr;
    QAction* m_voteSecondAction = nullptr;
    int m_voteActionIndex = 0;
    MessageObjectFavorite m_messageObject;
    FavoritePageScripts m_pageScripts;
    FavoritePageRetries m_loadTries;
    QTimer m_loadTimer;
    // Has no default value here, unlike the members around it, so each constructor has to set it
    // before it is read.
    int m_loadTimeLimitMs;
    bool m_pageLoadOk = false;
    QString m_pageKind;
    QString m_currentPicture;
    QString m_selectedText;
    QString m_textElementId;
    QTimer* m_timer = nullptr;
    bool m_authorityTipShowing = false;
    CVideoWindow* m_videoWindow = nullptr;
    QString m_voteId;
    QString m_voteName;
    QString m_voteDescription;
    QString m_voteOwnerId;
    bool m_voteSharable = false;
};
