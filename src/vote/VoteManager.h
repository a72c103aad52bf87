#pragma once

#include "records/VoteData.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// The one entry point of the votes: opens the composer, routes its result, shows a vote in
// the detail window and shows the vote centre.
class VoteManager : public QObject
{
    Q_OBJECT

public:
    static VoteManager* instance();
    ~VoteManager() override;

    void launchVote(int mode, QWidget* parent);
    void setTargetId(const QString& id);
    void requestVoteInfo(const QString& voteId, const QString& title);
    void showVoteWidget();

public slots:
    void slot_launchVoteFinished(bool bSuccess, const QString& strVoteId, const VoteCreateData& voteData);
    void slot_getVoteInfoFinished(bool bSuccess, QString strVoteId, const VoteInfoData& voteInfoData,
                                  int nStatusCode);

private:
    VoteManager() = default;

    int m_nLaunchMode = 0;
    // The one composer: a later launch brings it forward (it goes when closed).
    QPointer<QWidget> m_composer;
    QString m_strTargetId;
    QString m_strVoteTitle;
};
