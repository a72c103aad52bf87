#pragma once

#include "http/CHttpRequest.h"
#include "records/AnswerCut.h"
#include "records/VoteData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The vote service: one object per call, which reports once through the signal of its
// operation (or signal_UserOverdue) and then releases itself.
class HttpVote : public CHttpRequest
{
    Q_OBJECT

public:
    static constexpr int LIST_TIMEOUT_MS = 20000;
    static constexpr int VOTE_TIMEOUT_MS = 5000;

    explicit HttpVote(QObject* parent = nullptr);

    // getVoteList and getVoteInfo wait LIST_TIMEOUT_MS, sendVoteResult VOTE_TIMEOUT_MS, unless
    // the caller set another time-out before.

    void createVote(const VoteCreateData& data);
    void getVoteList(int pageNo, int pageSize, int type);
    void getVoteInfo(const QString& voteId);
    void getVoteStatus(const QString& voteId);
    void getVoteUser(const QString& voteId, const QString& optionId, int pageNo, int pageSize);
    void sendVoteResult(const QString& voteId, const QStringList& optionIds);
    void removeVote(const QString& voteId);

    // Fills record from one vote object of an answer; voteId and code stay. Options past
    // OutsideBounds::kVoteOptions are left unread (cut notes them).
    static void parseVoteInfo(VoteInfoData& record, const Json::Value& vote, AnswerCut& cut);

signals:
    void signal_getVoteListFinished(bool bSucced, int nType, int nPageNumber, int nPageSize, int nTotalCount,
                                    const QList<VoteInfoData>& voteDataList, int nStatusCode);
    void signal_getVoteInfoFinished(bool bSucced, QString strVoteId, const VoteInfoData& voteInfo, int nStatusCode);
    void signal_createVoteFinished(bool bSucced, QString strVoteId, int nStatusCode);
    void signal_removeVoteFinished(bool bSucced, QString strVoteId, int nStatusCode);
    void signal_sendVoteResultFinished(bool bSucced, QString strVoteId, const VoteInfoData& voteInfo,
                                       int nStatusCode);
    // nCode: 1 open, 2 ended, 3 deleted, -1 unknown.
    void signal_getVoteStatusFinished(int nCode, const QString& strVoteId);
    void signal_getVoteUserFinished(bool bSucced, const QList<VoteOptionSelectInfo>& list, int nCode = 0,
                                    int nStatusCode = 200);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    enum class Call { None, Create, List, Info, Status, User, SendResult, Remove };

    void applyTimeout(int nMilliseconds);
    void send(Call call, const QString& url, const FormFields& body);
    Answer readVoteList(const Json::Value& root);
    Answer readVoteUsers(const Json::Value& root);
    void logFailure(int status);

    Call m_call = Call::None;
    int m_nPageNumber = 0;
    int m_nPageSize = 0;
    int m_nType = 0;
    // The page size of getVoteUser: its reader keeps no more.
    int m_nUserPageSize = 0;
    QString m_strVoteId;
    // The failure result of a refused answer: a vote the service has deleted, or the
    // voter list's code 1.
    bool m_bDeletedVote = false;
    int m_nRefusedCode = 0;
};
