#pragma once

#include "records/VoteData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;
class VoteInfoWidget;

// The column of vote cards of the vote centre, one card per vote id; relays the cards'
// removal and voting reports without their ids.
class VoteListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteListWidget(QWidget* parent = nullptr);

    // At most one page of the centre (OutsideBounds::kVotesPerPage) per call, in list order;
    // returns how many records were taken.
    int addVotes(const QList<VoteInfoData>& votes);
    void clearVotes();
    void openVote(const QString& voteId);
    // The card shown for voteId, or null.
    VoteInfoWidget* card(const QString& voteId) const { return m_mapVoteCard.value(voteId); }
    int cardCount() const { return m_mapVoteCard.size(); }

signals:
    void signal_removeVoteSuccess();
    void signal_removeVoteFailed(int nStatusCode);
    void signal_removedAllVote();
    void signal_voteFailed(int nStatusCode);

public slots:
    void slot_deleteVote(const QString& strVoteId);
    void slot_deleteVoteFailed(const QString& strVoteId, int nStatusCode);
    void slot_voteFailed(const QString& strVoteId, int nStatusCode);

private:
    void setupUi();

    QVBoxLayout* voteListWidgetLayout = nullptr;
    QHBoxLayout* topLayout = nullptr;
    QVBoxLayout* voteListLayout = nullptr;
    QMap<QString, VoteInfoWidget*> m_mapVoteCard;
};
