#pragma once

#include "qcef/KvMailInnerWebObject.h"

#include <QList>
#include <QNetworkRequest>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QWidget>

class CIconButtonEx;
class KvMailEmbedBrowser;
class CMenuEx;
class QAction;
class QFile;
class QHBoxLayout;
class QLabel;
class QMailCefView;
class QMovie;
class QNetworkReply;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The in-app browser: one mail page view under a slim navigation bar, with a loading page
// and a load-failed page in front of it while a page loads or after it timed out.
class KvMailInnerBrowner : public QWidget
{
    Q_OBJECT

public:
    enum Page { LoadingPage = 0, WebPage = 1, LoadFailedPage = 2 };

    explicit KvMailInnerBrowner(QWidget* parent = nullptr);
    ~KvMailInnerBrowner() override;

    void load(const QUrl& url);
    void runSelectUserResult(const QString& text);
    void runGetShareMember(const QString& userIds, const QString& groupId);
    void setToolBarVisible(bool visible);
    void setLinkDelegation(bool on);
    void setTransmitActionEnabled(bool enabled);
    void setFavoriteActionEnabled(bool enabled);
    void setShareToFriendsActionEnabled(bool enabled);
    void setShareToForumActionEnabled(bool enabled);
    void setOpenCopyActionsVisible(bool visible);
    void setMenuButtonVisible(bool visible);
    void setRefreshButtonVisible(bool visible);
    void setTitleVisible(bool visible);
    void showPage(int state);
    void copyUrl();
    void openUrlInDefaultBrowser();
    void setStarUserMode();
    // The picture's path, or "" when it could not be saved.
    QString saveSnapshot();

    // How long a load may take before the load-failed page shows.
    void setLoadTimeoutMs(int milliseconds) { m_loadTimeoutMs = milliseconds; }
    int loadTimeoutMs() const { return m_loadTimeoutMs; }

signals:
    void signal_titleChanged(QString strTitle);
    void signal_Transmit();
    void signal_Favorite();
    void signal_ShareToFriends();
    void signal_ShareToForum();
    void signal_AttachmentDownLoad(QString strResourceFileName, QString strUrl);
    void signal_OpenUrlByLocal(QString strUrl);
    void signal_mailShare(int nMaxCount);
    void signal_scheduleSelect(int nMaxCount);
    void signal_onLineDocShare(int nMaxCount);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void slot_loadFinished(bool bSuccess);
    void slot_UrlClicked(QUrl url);
    void slot_UrlChanged(QUrl url);
    void slot_loadProgress(int iProgress);
    void slot_loadStarted();
    void slot_titleChanged(QString strTitle);
    void slot_back();
    void slot_forward();
    void slot_refresh();
    void slot_showMenu();
    void slot_menuClicked(QAction* pAction);
    void slot_WebClickDownload(QNetworkRequest linkRequest);
    void on_readyRead();
    void replyFinished(QNetworkReply* _reply);
    void slot_addObject();
    void slot_tryAgain();
    void slot_loadTimeOut();
    void slot_notifyBrowserPopup(QString target_url);
    void slot_UrlChanged(QString url);
    void onLoadingStateChanged(bool isLoading, bool canGoBack, bool canGoForward);
    void slot_openLink(QUrl url);

private:
    void setupForm();
    void initWidget();
    void updateNavigationButtons();
    void updateTitleLabel();
    void fitPictures();
    // The loading page with its animation, then the buttons (not in star-user mode).
    void showLoading();
    void restartLoadTimer();
    void setMenuAction(QAction* action, bool inMenu);
    void onBrowserLifeSpan(bool alive);

    // form
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* buttonWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget_2 = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    CIconButtonEx* backbutton = nullptr;
    CIconButtonEx* forwardbutton = nullptr;
    CIconButtonEx* refreshbutton = nullptr;
    QLabel* webViewTitle = nullptr;
    QWidget* widget_3 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    CIconButtonEx* menuButton = nullptr;
    QProgressBar* webViewloadProgress = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* loadingPage = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* lblLoading = nullptr;
    QWidget* webViewPage = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QMailCefView* webEngineView = nullptr;
    QWidget* loadFailedPage = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLabel* labelPic = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QPushButton* btnTryAgain = nullptr;

    QMovie* m_loadingMovie = nullptr;
    QSize m_pictureSize;
    CMenuEx* m_moreMenu = nullptr;
    QAction* m_openDefaultAction = nullptr;
    QAction* m_copyUrlAction = nullptr;
    QAction* m_transmitAction = nullptr;
    QAction* m_favoriteAction = nullptr;
    QAction* m_shareToFriendsAction = nullptr;
    QAction* m_shareToForumAction = nullptr;
    QString m_strTitle;
    bool m_loading = false;
    bool m_timedOut = false;
    QTimer m_loadTimer;
    int m_loadTimeoutMs = 10000;
    bool m_linkDelegation = false;
    bool m_starUser = false;
    bool m_toolBarVisible = true;
    KvMailInnerWebObject m_webObject;
    // A browser is asked for at the first load and exists once the engine reports it; a
    // load in between waits here, the latest one winning.
    bool m_browserReady = false;
    QString m_pendingUrl;
    // Never set: no page starts a download through the window.
    QNetworkReply* m_reply = nullptr;
    QFile* m_file = nullptr;
    // Windows that pages of this browser opened and that are still open.
    QList<QPointer<KvMailEmbedBrowser>> m_popups;
};
