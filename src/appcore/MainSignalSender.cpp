/*
 * Turns ordinary method calls into Qt signals, so the code that reports a change needs no
 * knowledge of the windows that react to it. Arguments go out unchanged and nothing is stored or
 * compared: a repeated call emits again, and a receiver that connects later does not get earlier
 * signals. Two methods do more than pass on a call: send_loginState picks one of two signals from
 * its flag, and send_disConnectNet emits two signals in a fixed order.
 */
#include "appcore/MainSignalSender.h"

// The static is a pointer, not the object: static destruction at exit runs no destructor here, so
// the address stays valid for late callers.
MainSignalSender* MainSignalSender::getInstance()
{
    // Windows connect to it for the whole run and plugins may still notify at exit.
    static MainSignalSender* const sender = new MainSignalSender;
    return sender;
}

// No parent, because a parent QObject deletes its children and would leave getInstance returning a
// dangling pointer.
MainSignalSender::MainSignalSender()
    : QObject(nullptr)
{
}

void MainSignalSender::send_appInfoChange(const QString& text, int number)
{
    emit signal_appInfoChange(text, number);
}

void MainSignalSender::send_updateRootTip()
{
    emit signal_updateRootTip();
}

void MainSignalSender::send_isConnected(bool connected)
{
    emit signal_isConnected(connected);
}

void MainSignalSender::send_loginState(bool loggedIn)
{
    // Keeps no earlier state, so true twice in a row emits signal_login twice.
    if (loggedIn)
        emit signal_login();
    else
        emit signal_logout();
}

void MainSignalSender::send_notifyMissingCallCount(int count)
{
    emit signal_notifyMissingCallCount(count);
}

void MainSignalSender::send_password_error()
{
    emit signal_password_error();
}

void MainSignalSender::send_application_reopen()
{
    emit signal_application_reopen();
}

void MainSignalSender::send_noHide()
{
    emit signal_noHide();
}

void MainSignalSender::send_myProfileReceived()
{
    emit signal_myProfileReceived();
}

void MainSignalSender::send_setphoto(const QPixmap& pix)
{
    emit signal_setphoto(pix);
}

void MainSignalSender::send_initmsg()
{
    emit signal_initmsg();
}

void MainSignalSender::send_loggerChanged(const QString& strDeviceId)
{
    emit signal_loggerChanged(strDeviceId);
}

void MainSignalSender::send_disConnectNet(bool disconnected)
{
    // The main window takes the value, the tray only the fact.
    emit signal_disConnectNet(disconnected);
    // Goes out for false as well: send_disConnectNet(false) emits signal_disConnectNet(false) and
    // then this signal, which carries no value, so a slot here cannot tell the two cases apart.
    emit signal_disConnectNetForSys();
}

void MainSignalSender::send_changeSocketError()
{
    emit signal_changeSocketError();
}

void MainSignalSender::send_LoginTip(const QString& tip)
{
    emit signal_LoginTip(tip);
}

void MainSignalSender::send_delFriend(const QString& jid)
{
    emit signal_delFriend(jid);
}

void MainSignalSender::send_friendInfo(const QMap<QString, FriendData>& mapData)
{
    emit signal_friendInfo(mapData);
}

void MainSignalSender::send_reqlist(const QList<RequestData>& reqlist)
{
    emit signal_reqlist(reqlist);
}

void MainSignalSender::send_StrToBlock(const QString& jid)
{
    emit signal_StrToBlock(jid);
}

void MainSignalSender::send_UpdateFrdHead(const QString& frdjid, const QString& filepath)
{
    emit signal_UpdateFrdHead(frdjid, filepath);
}

void MainSignalSender::send_clearMsgBox()
{
    emit signal_clearMsgBox();
}

void MainSignalSender::send_skinChange(const SysUIData& skindata)
{
    emit signal_skinChange(skindata);
}

void MainSignalSender::send_receiveNewVersion()
{
    emit signal_receiveNewVersion();
}

void MainSignalSender::send_notifyRegisterState(int nState)
{
    emit signal_notifyRegisterState(nState);
}

void MainSignalSender::send_notifyRegisterUserIDAvailable(bool bIsAvailable)
{
    emit signal_notifyRegisterUserIDAvailable(bIsAvailable);
}

// Same two-string shape as the app icon signal, so the compiler would not notice the two being
// swapped.
void MainSignalSender::send_notifyDownloadServiceIconResult(const QString& strAppCode,
                                                            const QString& strIconPath)
{
    emit signal_notifyDownloadServiceIconResult(strAppCode, strIconPath);
}

void MainSignalSender::send_favoriteFileDownloadFinished(const QString& strId, bool bSuccess,
                                                         const QString& strErrorCode)
{
    emit signal_favoriteFileDownloadFinished(strId, bSuccess, strErrorCode);
}

// Neither number is checked: a slot working out a percentage has to handle a total of 0 itself.
// With done 512 and total 2048 it gets just these and can show 25.
void MainSignalSender::send_favoriteFileDownloadProgress(const QString& strId, qint64 done,
                                                         qint64 total)
{
    emit signal_favoriteFileDownloadProgress(strId, done, total);
}

void MainSignalSender::send_forceLogoutByMobile(const QString& strPlatForm)
{
    emit signal_forceLogoutByMobile(strPlatForm);
}

void MainSignalSender::send_notifyDownloadAppIconResult(const QString& strAppCode,
                                                        const QString& strIconPath)
{
    emit signal_notifyDownloadAppIconResult(strAppCode, strIconPath);
}

void MainSignalSender::send_accountHasLocked()
{
    emit signal_accountHasLocked();
}

void MainSignalSender::send_showFestivalIcon(const QString& strTitle, const QString& strFestivalUrl,
                                             const QString& strIcon)
{
    emit signal_showFestivalIcon(strTitle, strFestivalUrl, strIcon);
}
