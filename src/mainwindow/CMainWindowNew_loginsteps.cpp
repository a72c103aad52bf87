/*
 * Three login steps that share no state: showing the user's name in the title bar, reporting the
 * chosen skin, and starting the network limit check. The name and skin steps do their work at
 * once, while the check answers later through a slot.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "common/CommonFun.h"
#include "common/CUserConfig.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "db/CAllUserInfoDB.h"
#include "db/DBFriendInfo.h"
#include "http/CHttpSubmitLog.h"
#include "http/HttpClientSetting.h"
#include "mainwindow/ContactBtn.h"
#include "records/StyledJson.h"

#include <QFontMetrics>
#include <QLabel>

#include <json/json.h>

void CMainWindowNew::showMyName()
{
    const std::unique_ptr<NetworkSettingData> session = MainEventProcess::queryNetworkSetting();
    // Without a session, or with spareText3 empty, the label keeps the text it has.
    if (!session || session->spareText3.isEmpty())
        return;
    const QString user = CommonFun::getUserId();
    QString name = DBFriendInfo::getFriendInfoByJid(user, user).showName();
    // A user without a friend entry name is shown by account.
    if (name.isEmpty())
        name = CAllUserInfoDB::getAccountByUid(user);
    // Tooltips take text that looks like HTML as rich text, so a "<" in a name has to be escaped.
    // The tooltip holds the full name because the label may cut it.
    lblName->setToolTip(CommonFun::escapeHtmlLt(name));
    const QFontMetrics metrics(lblName->font());
    InertText::plain(lblName);
    // Cut to 10 pixels less than the title widget: a width of 70 leaves 60 for the name.
    lblName->setText(InertText::elided(name, metrics, titleWidget->width() - 10));
}

void CMainWindowNew::submitSkinData()
{
    // The stored mark lets the report go out once and not at each login.
    if (CUserConfig::getIsSubmitSkinData())
        return;
    const SysUIData skin = CommonFun::getSysUIData();
    Json::Value report(Json::objectValue);
    report["clientResource"] = "pc";
    report["pcTheme"] = skin.getPackId().toStdString();
    report["mobileTheme"] = "";
    report["pcBubble"] = skin.getThemeFolder().toStdString();
    auto* log = new CHttpSubmitLog(nullptr);
    log->submitLog(10, StyledJson::write(report));
    // Set as soon as the request is handed over, without waiting for its answer.
    CUserConfig::setIsSubmitSkinData(1);
}

void CMainWindowNew::startNetworkLimitCheck()
{
    // The request releases itself once answered.
    auto* check = new HttpClientSetting(nullptr);
    // Connected before the check starts, so that a quick answer is not missed.
    connect(check, &HttpClientSetting::signal_checkNetworkLimitedDone, this,
            &CMainWindowNew::slot_checkNetworkLimitedDone);
    check->checkNetworkLimit();
}
