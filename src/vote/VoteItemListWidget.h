#pragma once

#include "records/VoteData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class VoteMsgItemWidget;
class VotePicItemWidget;

// The options of a vote card: word rows in one column or picture tiles three to a row;
// applies the vote's selection rule and refreshes the counts after a vote.
class VoteItemListWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteItemListWidget(QWidget* parent = nullptr);

    void initOptionList(const VoteInfoData& vote, bool bCanVote, bool bShowResult);
    void updateOptionList(QList<VoteOptionData> options, int nVoteNum, bool bShowVoters, QString strVoteId,
                          QString strVoteTitle);
    void clearOptionList();
    void setHostType(int nHostType);

signals:
    void signal_optionSelected(QStringList optionList);

public slots:
    void slot_OptionSelect(QString strOptionId);

private:
    void setupUi();
    VoteMsgItemWidget* addWordRow(int nRow, const VoteOptionData& option, bool bShowResult, bool bCanVote,
                                  int nVoteNum, bool bShowVoters, const QString& strVoteId, bool bAlreadyVoted,
                                  bool bPictureRow, const QString& strVoteTitle);
    void useRowSpacing();
    template <typename Item>
    void select(QMap<QString, Item*>& items, const QString& strOptionId);

    QHBoxLayout* horizontalLayout = nullptr;
    QGridLayout* gridLayout = nullptr;

    int m_nMaxChoices = 0;
    int m_nSelectedCount = 0;
    qint8 m_nVoteSubType = 0;
    QList<VoteOptionData> m_options;
    QMap<QString, VotePicItemWidget*> m_picItems;
    QMap<QString, VoteMsgItemWidget*> m_msgItems;
    bool m_bCanVote = false;
    bool m_bShowResult = false;
    bool m_bAnonymous = false;
    int m_nHostType = 0;
};
