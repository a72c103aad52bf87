/*
 * Opens the windows for creating, listing and viewing votes and passes results between them.
 * launchVote remembers its mode, and when the composer reports success, slot_launchVoteFinished
 * uses that mode to decide where the new vote goes. Details work in a similar way: requestVoteInfo
 * keeps the title and sends the request, and the answer decides what the detail window shows.
 */
#include "vote/VoteManager.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "http/HttpVote.h"
#include "records/MessageBody.h"
#include "vote/ForceVoteWidget.h"
#include "vote/VoteDetailWidget.h"
#include "vote/VoteWidget.h"

namespace {

VoteManager* s_instance = nullptr;

QString currentUserName()
{
    return MainEventProcess::getUserInfoData().showName();
}

} // namespace

VoteManager* VoteManager::instance()
{
    if (!s_instance)
        s_instance = new VoteManager;
    return s_instance;
}

// Clearing the pointer lets the next instance() call build a new manager instead of returning a
// destroyed one.
VoteManager::~VoteManager()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void VoteManager::launchVote(int mode, QWidget* parent)
{
    // One composer at a time: a second call just brings it forward, and because it returns before
    // m_nLaunchMode is set, the open composer keeps the mode it was started with.
    if (m_composer) {
        m_composer->raise();
        m_composer->activateWindow();
        return;
    }
    m_nLaunchMode = mode;
    auto* composer = new ForceVoteWidget(parent);
    m_composer = composer;
    if (!m_strTargetId.isEmpty())
        composer->setTargetId(m_strTargetId);
    connect(composer, &ForceVoteWidget::signal_launchVoteFinished, this, &VoteManager::slot_launchVoteFinished);
    // Qt does not apply a modality change to a window already visible, so this has to come before
    // show().
    composer->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    if (mode == 0) {
        composer->setFixedSharing(false);
        composer->setShareChoiceVisible(false);
    } else if (mode == 1) {
        composer->setFixedSharing(true);
        composer->setShareChoiceVisible(false);
    } else if (mode == 2) {
        composer->setShareChoiceVisible(true);
    }
    composer->show();
    composer->activateWindow();
}

void VoteManager::setTargetId(const QString& id)
{
    m_strTargetId = id;
}

void VoteManager::showVoteWidget()
{
    VoteWidget::instance()->showWindow();
}

void VoteManager::slot_launchVoteFinished(bool bSuccess, const QString& strVoteId, const VoteCreateData& voteData)
{
    if (!bSuccess)
        return;
    // Mode 0 sends to the chat that m_strTargetId names at this moment, mode 1 to the forum, and
    // mode 2 opens the new vote in the vote window. Another mode sends nothing.
    switch (m_nLaunchMode) {
    case 2: {
        VoteWidget* centre = VoteWidget::instance();
        centre->showWindow();
        centre->showMyLaunchedVotes();
        centre->openVote(strVoteId);
        break;
    }
    case 1: {
        VoteMsgData content;
        content.uid = MainEventProcess::getUserInfoData().getVcard().getUserId();
        content.name = currentUserName();
        content.title = voteData.voteTitle;
        content.vid = strVoteId;
        content.sm = true;
        MainEventProcess::sendLaunchedVoteToForum(content);
        break;
    }
    case 0: {
        VoteMsgData message;
        message.uid = CommonFun::getUserId();
        message.name = currentUserName();
        message.title = voteData.voteTitle;
        message.vid = strVoteId;
        message.sm = false;
        MainEventProcess::sendLaunchedVoteToChat(m_strTargetId, message);
        break;
    }
    default:
        break;
    }
}

void VoteManager::requestVoteInfo(const QString& voteId, const QString& title)
{
    VoteDetailWidget* detail = VoteDetailWidget::instance();
    if (voteId == detail->currentVoteId()) {
        detail->showWindow();
        return;
    }
    // Kept for the answer: a deleted vote is shown with this title.
    m_strVoteTitle = title;
    auto* request = new HttpVote;
    connect(request, &HttpVote::signal_getVoteInfoFinished, this, &VoteManager::slot_getVoteInfoFinished);
    request->getVoteInfo(voteId);
}

void VoteManager::slot_getVoteInfoFinished(bool bSuccess, QString strVoteId, const VoteInfoData& voteInfoData,
                                           int nStatusCode)
{
    // Status 3 is tested before the code, so a failed answer with both status 3 and code 999 shows
    // the vote as deleted. Other failures are logged and open no window.
    VoteDetailWidget* detail = nullptr;
    if (bSuccess) {
        detail = VoteDetailWidget::instance();
        detail->setVoteInfo(voteInfoData);
    } else if (voteInfoData.voteStatus == 3) {
        detail = VoteDetailWidget::instance();
        detail->showDeletedVote(strVoteId, m_strVoteTitle);
    } else if (nStatusCode == 999) {
        detail = VoteDetailWidget::instance();
        detail->showServiceUnavailable();
    } else {
        IMLOG_INFO << "VoteManager::slot_getVoteInfoFinished failed, statusCode=" << nStatusCode << "\n";
        return;
    }
    detail->showWindow();
}
