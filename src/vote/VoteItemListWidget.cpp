#include "vote/VoteItemListWidget.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/DpiScale.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VotePicItemWidget.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QSpacerItem>

VoteItemListWidget::VoteItemListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
}

void VoteItemListWidget::setupUi()
{
    setObjectName(QStringLiteral("VoteItemListWidget"));
    setFixedWidth(540);
    setMinimumSize(540, 0);
    setMaximumSize(540, 16777215);
    resize(540, 300);
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(40, 9, 40, 9);
    gridLayout = new QGridLayout;
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(16);
    horizontalLayout->addLayout(gridLayout);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setWindowTitle(QCoreApplication::translate("VoteItemListWidget", "VoteItemListWidget"));
}

void VoteItemListWidget::setHostType(int nHostType)
{
    m_nHostType = nHostType;
}

void VoteItemListWidget::useRowSpacing()
{
    gridLayout->setVerticalSpacing(DpiScale::scaleValue(4));
    horizontalLayout->setContentsMargins(DpiScale::scaleMargins(10, 5, 10, 5));
}

VoteMsgItemWidget* VoteItemListWidget::addWordRow(int nRow, const VoteOptionData& option, bool bShowResult,
                                                  bool bCanVote, int nVoteNum, bool bShowVoters,
                                                  const QString& strVoteId, bool bAlreadyVoted, bool bPictureRow,
                                                  const QString& strVoteTitle)
{
    auto* row = new VoteMsgItemWidget;
    row->setOptionInfo(bShowResult, bCanVote, option, nVoteNum, bShowVoters, strVoteId, bAlreadyVoted, bPictureRow);
    row->setHostType(m_nHostType);
    row->m_strVoteTitle = strVoteTitle;
    gridLayout->addWidget(row, nRow, 0);
    return row;
}

void VoteItemListWidget::initOptionList(const VoteInfoData& vote, bool bCanVote, bool bShowResult)
{
    m_nMaxChoices = vote.voteType;
    m_nVoteSubType = vote.voteSubType;
    m_options = vote.options;
    m_bCanVote = bCanVote;
    m_bShowResult = bShowResult;
    m_bAnonymous = vote.anonYmous;

    bool showVoters = false;
    if (!vote.anonYmous) {
        const QString current = MainEventProcess::getUserInfoData().getUserId();
        showVoters = vote.userSubStatus
            || (vote.voteStatus == 2 && !vote.userId.isEmpty() && current == vote.userId);
    }

    const bool rows = m_nVoteSubType == 0 || (m_nVoteSubType == 1 && vote.userSubStatus);
    if (rows) {
        useRowSpacing();
        m_msgItems.clear();
        for (int i = 0; i < m_options.size(); ++i) {
            const VoteOptionData& option = m_options.at(i);
            VoteMsgItemWidget* row = addWordRow(i, option, bShowResult, bCanVote, vote.voteNum, showVoters,
                                                vote.voteId, vote.userSubStatus, m_nVoteSubType == 1,
                                                vote.voteTitle);
            m_msgItems.insert(option.optionId, row);
            connect(row, &VoteMsgItemWidget::signal_OptionSelect, this, &VoteItemListWidget::slot_OptionSelect);
        }
        return;
    }
    if (m_nVoteSubType != 1)
        return;
    gridLayout->setSpacing(DpiScale::scaleValue(16));
    horizontalLayout->setContentsMargins(DpiScale::scaleMargins(40, 10, 40, 10));
    m_picItems.clear();
    for (int i = 0; i < m_options.size(); ++i) {
        const VoteOptionData& option = m_options.at(i);
        auto* tile = new VotePicItemWidget;
        tile->setOptionInfo(option, bShowResult, bCanVote, vote.voteNum);
        gridLayout->addWidget(tile, i / 3, i % 3);
        m_picItems.insert(option.optionId, tile);
        connect(tile, &VotePicItemWidget::signal_OptionSelect, this, &VoteItemListWidget::slot_OptionSelect);
    }
}

template <typename Item>
void VoteItemListWidget::select(QMap<QString, Item*>& items, const QString& strOptionId)
{
    Item* item = items.value(strOptionId);
    if (!item)
        return;
    if (m_nMaxChoices == 1) {
        if (item->isSelected()) {
            item->setSelected(false);
            emit signal_optionSelected(QStringList());
            return;
        }
        item->setSelected(true);
        for (auto it = items.begin(); it != items.end(); ++it) {
            if (it.value() != item)
                it.value()->setSelected(false);
        }
        emit signal_optionSelected(QStringList{strOptionId});
        return;
    }
    if (item->isSelected()) {
        item->setSelected(false);
        m_nSelectedCount = qMax(0, m_nSelectedCount - 1);
    } else if (m_nSelectedCount < m_nMaxChoices) {
        item->setSelected(true);
        ++m_nSelectedCount;
    }
    QStringList selected;
    for (auto it = items.begin(); it != items.end(); ++it) {
        if (it.value()->isSelected())
            selected << it.key();
    }
    emit signal_optionSelected(selected);
}

void VoteItemListWidget::slot_OptionSelect(QString strOptionId)
{
    if (!m_bCanVote)
        return;
    if (m_nVoteSubType == 1)
        select(m_picItems, strOptionId);
    else
        select(m_msgItems, strOptionId);
}

void VoteItemListWidget::updateOptionList(QList<VoteOptionData> options, int nVoteNum, bool bShowVoters,
                                          QString strVoteId, QString strVoteTitle)
{
    m_options = options;
    IMLOG_DEBUG << "enter fun VoteItemListWidget::updateOptionList() " << "\n";
    if (m_nVoteSubType == 0) {
        IMLOG_DEBUG << "fun VoteItemListWidget::updateOptionList() m_nVoteSubType = Word " << "\n";
        for (const VoteOptionData& option : options) {
            VoteMsgItemWidget* row = m_msgItems.value(option.optionId);
            if (!row)
                continue;
            row->setOptionInfo(true, false, option, nVoteNum, bShowVoters, strVoteId, true, false);
            row->setHostType(m_nHostType);
            row->m_strVoteTitle = strVoteTitle;
        }
    } else if (m_nVoteSubType == 1) {
        IMLOG_DEBUG << "fun VoteItemListWidget::updateOptionList() m_nVoteSubType = Pic " << "\n";
        for (const VoteOptionData& option : options) {
            VotePicItemWidget* tile = m_picItems.take(option.optionId);
            if (!tile)
                continue;
            gridLayout->removeWidget(tile);
            tile->close();
            delete tile;
        }
        useRowSpacing();
        for (int i = 0; i < options.size(); ++i)
            addWordRow(i, options.at(i), true, false, nVoteNum, bShowVoters, strVoteId, true, true, strVoteTitle);
    }
    IMLOG_DEBUG << "exit fun VoteItemListWidget::updateOptionList() " << "\n";
}

void VoteItemListWidget::clearOptionList()
{
    m_nSelectedCount = 0;
    m_picItems.clear();
    m_msgItems.clear();
    while (QLayoutItem* item = gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}
