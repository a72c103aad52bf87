/*
 * Declares a process-wide relay in two halves: methods for the code that reports something, and
 * signals for the windows that listen. The methods take larger values by const reference while the
 * signals take them by value; Qt's strings, lists, maps and pixmaps share their data on copy, so
 * this costs little, and a slot that changes its own copy does not affect other receivers. To use
 * either half, fetch the instance first, as the methods are not static. A new notification needs a
 * signal and a method with a body; moc generates the body of the signal.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

#include "records/ContactData.h"
#include "records/RequestData.h"
#include "records/SysUIData.h"

// Plugin notifications that several of the shell's windows care about come out here as
// signals: the shell's event handler emits, every interested window connects when it is
// built. Stateless; GUI thread only, so connections are direct and every slot has run
// before an emitting function returns.
class MainSignalSender : public QObject
{
    Q_OBJECT

public:
    // Created on first use, never deleted.
    static MainSignalSender* getInstance();

    void send_appInfoChange(const QString& text, int number);
    void send_updateRootTip();
    void send_isConnected(bool connected);
    // true: signal_login, false: signal_logout.
    void send_loginState(bool loggedIn);
    void send_notifyMissingCallCount(int count);
    void send_password_error();
    void send_application_reopen();
    void send_noHide();
    void send_myProfileReceived();
    void send_setphoto(const QPixmap& pix);
    void send_initmsg();
    void send_loggerChanged(const QString& strDeviceId);
    // signal_disConnectNet with the value, then signal_disConnectNetForSys.
    void send_disConnectNet(bool disconnected);
    void send_changeSocketError();
    void send_LoginTip(const QString& tip);
    void send_delFriend(const QString& jid);
    void send_friendInfo(const QMap<QString, FriendData>& mapData);
    void send_reqlist(const QList<RequestData>& reqlist);
    void send_StrToBlock(const QString& jid);
    void send_UpdateFrdHead(const QString& frdjid, const QString& filepath);
    void send_clearMsgBox();
    void send_skinChange(const SysUIData& skindata);
    void send_receiveNewVersion();
    void send_notifyRegisterState(int nState);
    void send_notifyRegisterUserIDAvailable(bool bIsAvailable);
    void send_notifyDownloadServiceIconResult(const QString& strAppCode, const QString& strIconPath);
    void send_favoriteFileDownloadFinished(const QString& strId, bool bSuccess,
                                           const QString& strErrorCode);
    void send_favoriteFileDownloadProgress(const QString& strId, qint64 done, qint64 total);
    void send_forceLogoutByMobile(const QString& strPlatForm);
    void send_notifyDownloadAppIconResult(const QString& strAppCode, const QString& strIconPath);
    void send_accountHasLocked();
    void send_showFestivalIcon(const QString& strTitle, const QString& strFestivalUrl,
                               const QString& strIcon);

signals:
    // Connections written with the SIGNAL macro match on parameter types as text, so changing a
    // type here breaks them at run time rather than at compile time; parameter names do not count.
    void signal_appInfoChange(QString, int);
    void signal_updateRootTip();
    void signal_isConnected(bool);
    // No argument: the flag given to send_loginState is spent on choosing between this signal and
    // signal_logout.
    void signal_login();
    void signal_logout();
    void signal_notifyMissingCallCount(int);
    void signal_password_error();
    void signal_application_reopen();
    void signal_noHide();
    void signal_myProfileReceived();
    void signal_setphoto(QPixmap pix);
    void signal_opendlgofjid(QString);
    void signal_initmsg();
    void signal_loggerChanged(QString strDeviceId);
    void signal_disConnectNet(bool);
    void signal_disConnectNetForSys();
    void signal_changeSocketError();
    void signal_LoginTip(QString);
    void signal_delFriend(QString);
    // FriendData has to be copyable, and a queued connection would also need this map type known
    // to Qt's meta-type system.
    void signal_friendInfo(QMap<QString, FriendData> mapData);
    void signal_reqlist(QList<RequestData> reqlist);
    void signal_disHandleReqlist(QList<RequestData> reqlist);
    void signal_StrToBlock(QString jid);
    void signal_UpdateFrdHead(QString frdjid, QString filepath);
    void signal_clearMsgBox();
    void signal_skinChange(SysUIData skindata);
    void signal_receiveNewVersion();
    void signal_notifyRegisterState(int nState);
    void signal_notifyRegisterUserIDAvailable(bool bIsAvailable);
    void signal_notifyDownloadServiceIconResult(QString strAppCode, QString strIconPath);
    void signal_favoriteFileDownloadFinished(QString strId, bool bSuccess, QString strErrorCode);
    // Both counts are 64-bit; a slot narrowing them to int loses values above 2147483647.
    void signal_favoriteFileDownloadProgress(QString strId, qint64 done, qint64 total);
    void signal_forceLogoutByMobile(QString strPlatForm);
    void signal_notifyDownloadAppIconResult(QString strAppCode, QString strIconPath);
    void signal_accountHasLocked();
    void signal_showFestivalIcon(QString strTitle, QString strFestivalUrl, QString strIcon);
    void signal_defineEmoLoadedFinish();

private:
    // Private, so that getInstance stays the one place that creates the object.
    MainSignalSender();
    // Private, so delete on a MainSignalSender pointer does not compile outside the class. The
    // inherited deleteLater still does and must not be called, as getInstance would go on
    // returning the freed object.
    ~MainSignalSender() override = default;
};
