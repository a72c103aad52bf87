#include "mainwindow/CMainWindowNew.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/CUserConfigCache.h"
#include "company/AddCompanyMemberWidget.h"
#include "ctrls/BaseDialogEx.h"
#include "db/DBFriendInfo.h"
#include "http/HttpQueryUserJoinApply.h"

#include <QFileInfo>

namespace {

const char kNeedAddMemberKey[] = "/company/needAddMember";

// The machine-wide settings file under the user-file root; empty without a root.
QString usersInfoPath()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    if (!cache || cache->m_strMsgFileRoot.isEmpty())
        return QString();
    return QFileInfo(cache->m_strMsgFileRoot).absoluteFilePath() + QStringLiteral("/allusers/usersInfo.ini");
}

VcardInfo ownCard()
{
    const QString user = CommonFun::getUserId();
    return DBFriendInfo::getFriendInfoByJid(user, user).getVcard();
}

} // namespace

void CMainWindowNew::showAddMemberTip(NetworkSettingData record)
{
    m_loginSession = record;
    if (m_isFirstLogin)
        submitLoginTypeLog(qint8(record.spareNumber1));
    setAgentServicePage();
    const QString path = usersInfoPath();
    if (!record.addMemberCheck || path.isEmpty() || !QFileInfo::exists(path))
        return;
    QStringList accounts =
        CommonFun::getConfigValue(path, QLatin1String(kNeedAddMemberKey), QStringList()).toStringList();
    if (!accounts.removeOne(record.userAccount))
        return;
    // Written before the form opens, so a crash during the form does not bring it back.
    CommonFun::setConfigValuesSync(path, {{QLatin1String(kNeedAddMemberKey), accounts}}, 1);
    openCompanyForm(1, QString(), QString(), false);
}

void CMainWindowNew::openCompanyForm(int mode, const QString& companyName, const QString& companyAdmin,
                                     bool relogin)
{
    // One form of a mode (it goes when closed): a later ask brings the one up forward.
    QPointer<QWidget>& open = m_companyForms[qBound(0, mode, 3)];
    if (open) {
        open->raise();
        open->activateWindow();
        return;
    }
    QString mobile;
    QString nickName;
    if (mode != 1) {
        const VcardInfo card = ownCard();
        mobile = card.getMobile();
        nickName = card.getNickName();
    }
    auto* form = new AddCompanyMemberWidget(mode, mobile, nickName, companyName, companyAdmin, this);
    open = form;
    if (relogin)
        connect(form, &AddCompanyMemberWidget::signal_loginAgain, this,
                &CMainWindowNew::slot_reloginAfterChangeMultiCompany);
    if (m_formOpener) {
        m_formOpener(form, mode, relogin);
        return;
    }
    form->showNormal();
    form->activateWindow();
}

void CMainWindowNew::slot_openEnterpriseRegisterWidget()
{
    openCompanyForm(0, QString(), QString(), true);
}

void CMainWindowNew::slot_openEnterpriseJoinWidget()
{
    // One query at a time; asks meanwhile fold into one more after it.
    if (!m_joinQueryCall.begin())
        return;
    auto* request = new HttpQueryUserJoinApply(nullptr);
    connect(request, &HttpQueryUserJoinApply::signal_OnRequestFinish, this,
            &CMainWindowNew::slot_queryUserJoinApplyFinish);
    // The request class stays with its caller; this caller makes one call and lets it go.
    connect(request, &HttpQueryUserJoinApply::signal_OnRequestFinish, this, [this, request] {
        request->deleteLater();
        if (m_joinQueryCall.end())
            slot_openEnterpriseJoinWidget();
    });
    connect(request, &HttpQueryUserJoinApply::signal_UserOverdue, this, [this, request] {
        request->deleteLater();
        m_joinQueryCall.end();
    });
    request->queryUserJoinApply(ownCard().getMobile());
}

void CMainWindowNew::showJoinNotice(const QString& text)
{
    // One notice, modal to this window at most: a later answer's text goes to the one up.
    if (m_joinNoticeBox) {
        m_joinNoticeBox->setContentText(text);
        m_joinNoticeBox->raise();
        return;
    }
    auto* box = new BaseDialogEx(this, tr("tip"), text, BaseDialogEx::DIALOG_PROMPT, BaseDialogEx::BUTTON_OK, 0);
    box->setAttribute(Qt::WA_DeleteOnClose);
    m_joinNoticeBox = box;
    box->open();
}

void CMainWindowNew::slot_queryUserJoinApplyFinish(bool bSuccess, int iCode, QueryUserJoinApplyResult result)
{
    if (!bSuccess) {
        showJoinNotice(tr("joinNetworkPoor"));
        return;
    }
    switch (iCode) {
    case 0:
        openCompanyForm(2, result.companyName, result.companyAdmin, true);
        break;
    case 1:
        openCompanyForm(3, QString(), QString(), false);
        break;
    default:
        IMLOG_INFO << "slot_queryUserJoinApplyFinish unexpected code " << iCode << "\n";
        showJoinNotice(tr("joinLoadFailed"));
        break;
    }
}
