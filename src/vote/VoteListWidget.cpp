/*
 * Keeps one card per vote id in a vertical layout, with m_mapVoteCard as the index from id to
 * card. addVotes appends or refills cards, and the cards' signals come back to the slots here,
 * which look the id up before passing the report on. The map and the layout have to change
 * together: a card leaves both when its vote is deleted or the list is cleared.
 */
#include "vote/VoteListWidget.h"

#include "common/CLogManger.h"
#include "common/DpiScale.h"
#include "constants/OutsideBounds.h"
#include "vote/VoteInfoWidget.h"

#include <QHBoxLayout>
#include <QSpacerItem>
#include <QVBoxLayout>

VoteListWidget::VoteListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    // It lives in a scroll area's viewport, which a window's DPI pass leaves alone; the
    // cards scale themselves.
    DpiScale::scaleOwnContents(this);
}

void VoteListWidget::setupUi()
{
    setObjectName(QStringLiteral("VoteListWidget"));
    resize(494, 240);
    voteListWidgetLayout = new QVBoxLayout(this);
    voteListWidgetLayout->setObjectName(QStringLiteral("voteListWidgetLayout"));
    voteListWidgetLayout->setSpacing(0);
    voteListWidgetLayout->setContentsMargins(0, 0, 0, 0);
    topLayout = new QHBoxLayout;
    topLayout->setObjectName(QStringLiteral("topLayout"));
    topLayout->setSpacing(0);
    voteListLayout = new QVBoxLayout;
    voteListLayout->setObjectName(QStringLiteral("voteListLayout"));
    voteListLayout->setSpacing(12);
    voteListLayout->setContentsMargins(20, 20, 0, 20);
    topLayout->addLayout(voteListLayout);
    topLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    voteListWidgetLayout->addLayout(topLayout);
    voteListWidgetLayout->addItem(new QSpacerItem(20, 197, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

// Cards are appended to those already shown, so a different list needs clearVotes first. Refilled
// cards count in the result too: three accepted records, one of them on show, return 3 and add two
// cards.
int VoteListWidget::addVotes(const QList<VoteInfoData>& votes)
{
    const int taken = qMin(votes.size(), OutsideBounds::kVotesPerPage);
    if (taken < votes.size())
        IMLOG_INFO << "VoteListWidget::addVotes took " << taken << " of " << votes.size() << " votes\n";
    for (int i = 0; i < taken; ++i) {
        const VoteInfoData& vote = votes.at(i);
        // A vote already shown is refilled in its card: a second card could never be removed.
        if (VoteInfoWidget* shown = m_mapVoteCard.value(vote.voteId)) {
            shown->setVoteInfo(vote);
            continue;
        }
        auto* card = new VoteInfoWidget;
        card->setVoteInfo(vote);
        card->setHostType(0);
        voteListLayout->addWidget(card);
        m_mapVoteCard.insert(vote.voteId, card);
        connect(card, &VoteInfoWidget::signal_deleteVote, this, &VoteListWidget::slot_deleteVote);
        connect(card, &VoteInfoWidget::signal_deleteVoteFailed, this, &VoteListWidget::slot_deleteVoteFailed);
        connect(card, &VoteInfoWidget::signal_voteFailed, this, &VoteListWidget::slot_voteFailed);
    }
    return taken;
}

void VoteListWidget::clearVotes()
{
    // Deleting a layout item does not delete its widget, so the loop deletes both. The map goes
    // first so that no lookup can return a deleted card.
    m_mapVoteCard.clear();
    while (QLayoutItem* item = voteListLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void VoteListWidget::openVote(const QString& voteId)
{
    if (VoteInfoWidget* card = m_mapVoteCard.value(voteId))
        card->showContent();
}

void VoteListWidget::slot_deleteVote(const QString& strVoteId)
{
    if (VoteInfoWidget* card = m_mapVoteCard.take(strVoteId)) {
        voteListLayout->removeWidget(card);
        card->hide();
        // The card is still emitting.
        card->deleteLater();
        emit signal_removeVoteSuccess();
    }
    // Checked after the success signal, so removing the last card sends both, success first.
    if (m_mapVoteCard.isEmpty())
        emit signal_removedAllVote();
}

// A card taken out of the map lives on until its deleteLater runs; the lookup drops a report it
// sends in that time.
void VoteListWidget::slot_deleteVoteFailed(const QString& strVoteId, int nStatusCode)
{
    if (m_mapVoteCard.contains(strVoteId))
        emit signal_removeVoteFailed(nStatusCode);
}

void VoteListWidget::slot_voteFailed(const QString& strVoteId, int nStatusCode)
{
    if (m_mapVoteCard.contains(strVoteId))
        emit signal_voteFailed(nStatusCode);
}
