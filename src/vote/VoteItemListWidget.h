#pragma once

#include "records/VoteData.h"

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;
class VoteMsgItemWidget;
class VotePicItemWidget;

// The options of a vote card: word rows in one column or picture tiles three to a row;
// applies the vote's selection rule and refreshes the counts after a vote. A long list is
// shown a page at a time, so the grid stays within a widget's height and builds quickly.
class VoteItemListWidget : public QWidget
{
    Q_OBJECT

public:
    // The composer's limit: a vote made here always fits on one page.
    static constexpr int kOptionsPerPage = 50;

    explicit VoteItemListWidget(QWidget* parent = nullptr);

    void initOptionList(const VoteInfoData& vote, bool bCanVote, bool bShowResult);
    void updateOptionList(QList<VoteOptionData> options, int nVoteNum, bool bShowVoters, QString strVoteId,
                          QString strVoteTitle);
    void clearOptionList();
    void setHostType(int nHostType);
    int currentPage() const { return m_nPage; }
    int pageCount() const;
    void showPage(int nPage);

signals:
    void signal_optionSelected(QStringList optionList);

public slots:
    void slot_OptionSelect(QString strOptionId);

protected:
    void changeEvent(QEvent* event) override;

private:
    // How the items of every page are made; changes when a vote turns tiles into result rows.
    struct ItemLook
    {
        bool rows = true;
        bool showResult = false;
        bool canVote = false;
        int voteNum = 0;
        bool showVoters = false;
        QString voteId;
        bool alreadyVoted = false;
        bool pictureRow = false;
        QString voteTitle;
        bool selectable = true;
    };

    void setupUi();
    void buildPage();
    void buildItems(int nFrom, int nEnd, int nBuild);
    void updatePager(int nItemsShown);
    void setPagerTexts();
    void rememberPageSelection();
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
    ItemLook m_look;
    int m_nPage = 0;
    // Which build of a page the rows still to come belong to.
    int m_nBuild = 0;
    // Choices made on pages not on show, by option id.
    QMap<QString, bool> m_offPageSelection;
    QPointer<QWidget> m_pPager;
    QPushButton* m_pPrevButton = nullptr;
    QPushButton* m_pMoreButton = nullptr;
    QLabel* m_pPageLabel = nullptr;
};
