#pragma once

#include <QList>
#include <QString>

// One option of a vote.
class VoteOptionData
{
public:
    QString title;
    QString objectId;        // uploaded picture; empty without one
    QString optionId;
    int selectNum = 0;
    QString totalPercentage; // as the server writes it
    bool optionSelect = false;
};

// A vote being launched.
class VoteCreateData
{
public:
    qint64 endTime = 0;      // ms since the epoch
    int voteType = 0;        // options a voter may choose; 1 for a single choice
    qint8 voteResType = 0;
    bool sharingMode = false;
    bool anonYmous = false;
    QString voteTitle;
    QString text1;
    qint8 voteSubType = 0;
    QList<VoteOptionData> options;
};

// A vote as the server describes it.
class VoteInfoData
{
public:
    qint64 endTime = 0;
    qint64 createTime = 0;
    int voteType = 0;
    bool sharingMode = false;
    int partakeNum = 0;
    QString voteTitle;
    QString voteId;
    QString userId;
    QString userName;
    qint8 voteSubType = 0;
    qint8 voteResType = 0;
    int voteStatus = 0;
    qint64 int64Value1 = 0;
    bool flag1 = false;
    bool userSubStatus = false;
    QString companyCode;
    int voteNum = 0;
    bool anonYmous = false;
    QList<VoteOptionData> options;
    qint8 code = 0;          // the list item's or send-result answer's service code
};

// One voter of an option.
class VoteOptionSelectInfo
{
public:
    QString userId;
    QString objectId;
    QString userName;
    QString employeeCode;
    qint64 subTime = 0;
};

// The "sub" field of the create-vote form: title and objectId of each option,
// indented; "null" for no options.
QString voteOptionsToJson(const QList<VoteOptionData> &options);
