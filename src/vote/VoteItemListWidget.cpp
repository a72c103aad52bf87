/*
 * Fills a grid with the options of one vote, as rows in a single column or as tiles three across,
 * and turns clicks into the list of chosen ids. initOptionList stores the vote and the look of its
 * items in m_look, and buildPage creates one page from both, in batches spread over event loop
 * turns. A choice lives in the item's widget while its page is shown and in m_offPageSelection
 * otherwise. updateOptionList switches to results after voting, and clearOptionList has to empty
 * the grid before another vote is loaded.
 */
#include "vote/VoteItemListWidget.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/OutsideBounds.h"
#include "http/ViewDownloads.h"
#include "vote/VoteMsgItemWidget.h"
#include "vote/VoteOptionPicture.h"
#include "vote/VotePicItemWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QPushButton>
#include <QSpacerItem>
#include <QTimer>

VoteItemListWidget::VoteItemListWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    // The option pictures of the rows and tiles shown: a few at once, each fetched once.
    VoteOptionPicture::downloadsOf(this);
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

// The type is stored here and handed to rows when they are built or refreshed, so it has to be set
// before initOptionList to reach the first rows.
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

// Stores the vote, chooses its look and builds the first page. Old items are not deleted here,
// just their lookup map is reset, which is why clearOptionList must come first on a refill; it
// also sets the selection count back to zero.
void VoteItemListWidget::initOptionList(const VoteInfoData& vote, bool bCanVote, bool bShowResult)
{
    m_nMaxChoices = vote.voteType;
    m_nVoteSubType = vote.voteSubType;
    m_options = vote.options;
    m_bCanVote = bCanVote;
    m_bShowResult = bShowResult;
    m_bAnonymous = vote.anonYmous;

    // Voters are shown only for a vote that is not anonymous, and then to a user who has voted, or
    // to the user named in vote.userId when the status is 2.
    bool showVoters = false;
    if (!vote.anonYmous) {
        const QString current = MainEventProcess::getUserInfoData().getUserId();
        showVoters = vote.userSubStatus
            || (vote.voteStatus == 2 && !vote.userId.isEmpty() && current == vote.userId);
    }

    // Sub type 0 gets rows. Sub type 1 gets tiles until the user has voted and rows after that;
    // other sub types build nothing.
    const bool rows = m_nVoteSubType == 0 || (m_nVoteSubType == 1 && vote.userSubStatus);
    if (!rows && m_nVoteSubType != 1)
        return;
    // Starting from a fresh ItemLook also puts selectable back to true, which updateOptionList may
    // have turned off for the previous vote.
    m_look = ItemLook();
    m_look.rows = rows;
    m_look.showResult = bShowResult;
    m_look.canVote = bCanVote;
    m_look.voteNum = vote.voteNum;
    m_look.showVoters = showVoters;
    m_look.voteId = vote.voteId;
    m_look.alreadyVoted = vote.userSubStatus;
    m_look.pictureRow = m_nVoteSubType == 1;
    m_look.voteTitle = vote.voteTitle;
    if (rows) {
        useRowSpacing();
        m_msgItems.clear();
    } else {
        gridLayout->setSpacing(DpiScale::scaleValue(16));
        horizontalLayout->setContentsMargins(DpiScale::scaleMargins(40, 10, 40, 10));
        m_picItems.clear();
    }
    m_nPage = 0;
    m_offPageSelection.clear();
    buildPage();
}

int VoteItemListWidget::pageCount() const
{
    // Rounds up: 50 options give 99 / 50 = 1 page and 51 give 100 / 50 = 2. An empty list would
    // give 0, so qMax keeps one page and the last index never drops below 0.
    return qMax(1, (m_options.size() + kOptionsPerPage - 1) / kOptionsPerPage);
}

void VoteItemListWidget::buildPage()
{
    // The pictures of the page left are no longer shown.
    VoteOptionPicture::downloadsOf(this)->clear();
    const int first = m_nPage * kOptionsPerPage;
    const int end = qMin(m_options.size(), first + kOptionsPerPage);
    // The pager goes in before the items, at the row just past the page's final item count, so the
    // batches fill the space above it. Raising m_nBuild makes batches still queued for an earlier
    // build stop.
    updatePager(qMax(0, end - first));
    buildItems(first, end, ++m_nBuild);
}

void VoteItemListWidget::buildItems(int from, int end, int build)
{
    // A page's rows come a few per turn, so a long page never holds the window at once.
    const int first = m_nPage * kOptionsPerPage;
    // updateOptionList can replace m_options between two batches, so the end fixed when the build
    // began is cut to the present size before at() is used.
    end = qMin(end, m_options.size());
    const int stop = qMin(end, from + OutsideBounds::kVoteOptionRowsPerTurn);
    for (int i = from; i < stop; ++i) {
        const VoteOptionData& option = m_options.at(i);
        // Position within the page: index 54 on the second page gives n = 4, which as a tile lands
        // in row 1, column 1.
        const int n = i - first;
        if (m_look.rows) {
            VoteMsgItemWidget* row = addWordRow(n, option, m_look.showResult, m_look.canVote, m_look.voteNum,
                                                m_look.showVoters, m_look.voteId, m_look.alreadyVoted,
                                                m_look.pictureRow, m_look.voteTitle);
            // Result rows that replaced tiles are display only: they are neither connected nor
            // entered in m_msgItems, so they take no part in selection or page memory.
            if (!m_look.selectable)
                continue;
            m_msgItems.insert(option.optionId, row);
            connect(row, &VoteMsgItemWidget::signal_OptionSelect, this, &VoteItemListWidget::slot_OptionSelect);
            // take() moves the remembered choice into the widget, leaving one holder of the state.
            // Without an entry the row keeps what setOptionInfo gave it.
            if (m_offPageSelection.contains(option.optionId))
                row->setSelected(m_offPageSelection.take(option.optionId));
            continue;
        }
        auto* tile = new VotePicItemWidget;
        tile->setOptionInfo(option, m_look.showResult, m_look.canVote, m_look.voteNum);
        gridLayout->addWidget(tile, n / 3, n % 3);
        m_picItems.insert(option.optionId, tile);
        connect(tile, &VotePicItemWidget::signal_OptionSelect, this, &VoteItemListWidget::slot_OptionSelect);
        if (m_offPageSelection.contains(option.optionId))
            tile->setSelected(m_offPageSelection.take(option.optionId));
    }
    // Passing this as the timer's context drops the queued batch if the widget is destroyed before
    // it runs.
    if (stop < end) {
        // A later page, a clear or new results make a new build: this one then stops.
        QTimer::singleShot(0, this, [this, stop, end, build] {
            if (build == m_nBuild)
                buildItems(stop, end, build);
        });
    }
}

void VoteItemListWidget::setPagerTexts()
{
    m_pPrevButton->setText(tr("votePrevOptions"));
    m_pMoreButton->setText(tr("voteMoreOptions"));
}

void VoteItemListWidget::updatePager(int nItemsShown)
{
    if (pageCount() <= 1) {
        if (m_pPager)
            m_pPager->hide();
        return;
    }
    if (!m_pPager) {
        m_pPager = new QWidget(this);
        m_pPager->setObjectName(QStringLiteral("optionPagerWidget"));
        auto* layout = new QHBoxLayout(m_pPager);
        layout->setContentsMargins(DpiScale::scaleMargins(0, 4, 0, 4));
        layout->setSpacing(DpiScale::scaleValue(10));
        m_pPrevButton = new QPushButton(m_pPager);
        m_pPrevButton->setObjectName(QStringLiteral("optionPrevBtn"));
        m_pPageLabel = new QLabel(m_pPager);
        m_pPageLabel->setObjectName(QStringLiteral("optionPageLabel"));
        m_pMoreButton = new QPushButton(m_pPager);
        m_pMoreButton->setObjectName(QStringLiteral("optionMoreBtn"));
        const QString buttonStyle = DpiScale::scaleStyleSheet(
            QStringLiteral("QPushButton{border:none;background:transparent;color:%1;font:12px 'Microsoft YaHei';}"
                           "QPushButton:disabled{color:#c8c8c8;}")
                .arg(CommonFun::getSysUIData().getAccentTextColor()));
        for (QPushButton* button : {m_pPrevButton, m_pMoreButton}) {
            button->setCursor(Qt::PointingHandCursor);
            button->setStyleSheet(buttonStyle);
        }
        m_pPageLabel->setStyleSheet(
            DpiScale::scaleStyleSheet(QStringLiteral("QLabel{color:#8f8f8f;font:12px 'Microsoft YaHei';}")));
        layout->addWidget(m_pPrevButton);
        layout->addWidget(m_pPageLabel);
        layout->addWidget(m_pMoreButton);
        layout->addStretch();
        setPagerTexts();
        connect(m_pPrevButton, &QPushButton::clicked, this, [this] { showPage(m_nPage - 1); });
        connect(m_pMoreButton, &QPushButton::clicked, this, [this] { showPage(m_nPage + 1); });
    }
    const int first = m_nPage * kOptionsPerPage;
    m_pPageLabel->setText(QStringLiteral("%1-%2 / %3")
                              .arg(QString::number(first + 1), QString::number(first + nItemsShown),
                                   QString::number(m_options.size())));
    m_pPrevButton->setEnabled(m_nPage > 0);
    m_pMoreButton->setEnabled(m_nPage + 1 < pageCount());
    // The row depends on how full the page is, so the pager is taken out and added again. For
    // tiles the count rounds up to whole rows: 50 tiles fill (50 + 2) / 3 = 17 rows, numbered 0 to
    // 16, and the pager goes to row 17 across the three columns.
    gridLayout->removeWidget(m_pPager);
    const int rowsUsed = m_look.rows ? nItemsShown : (nItemsShown + 2) / 3;
    gridLayout->addWidget(m_pPager, rowsUsed, 0, 1, m_look.rows ? 1 : 3);
    m_pPager->show();
}

// Copies the state of the items on show by id, false included, so that a cleared choice overrides
// the option's own optionSelect later. Options whose batch has not run yet are not in the maps and
// keep the entry they already have.
void VoteItemListWidget::rememberPageSelection()
{
    for (auto it = m_msgItems.cbegin(); it != m_msgItems.cend(); ++it)
        m_offPageSelection.insert(it.key(), it.value()->isSelected());
    for (auto it = m_picItems.cbegin(); it != m_picItems.cend(); ++it)
        m_offPageSelection.insert(it.key(), it.value()->isSelected());
}

void VoteItemListWidget::showPage(int nPage)
{
    if (nPage < 0 || nPage >= pageCount() || nPage == m_nPage)
        return;
    rememberPageSelection();
    // Taken out first so the loop does not delete it: its buttons are connected to this method,
    // and one of them may be in the middle of its clicked signal.
    if (m_pPager)
        gridLayout->removeWidget(m_pPager);
    while (QLayoutItem* item = gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_msgItems.clear();
    m_picItems.clear();
    m_nPage = nPage;
    buildPage();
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
        // Options without a widget cannot be cleared directly, so false is stored for them; it
        // wins over optionSelect when their item is built.
        for (const VoteOptionData& option : m_options) {
            if (!items.contains(option.optionId))
                m_offPageSelection.insert(option.optionId, false);
        }
        emit signal_optionSelected(QStringList{strOptionId});
        return;
    }
    // The count covers the whole vote, since paging leaves it alone. With a limit of 3 and three
    // chosen, a click on a fourth changes nothing and the same three ids are reported again.
    if (item->isSelected()) {
        item->setSelected(false);
        m_nSelectedCount = qMax(0, m_nSelectedCount - 1);
    } else if (m_nSelectedCount < m_nMaxChoices) {
        item->setSelected(true);
        ++m_nSelectedCount;
    }
    // Ascending ids, the options of other pages included.
    QMap<QString, bool> chosen;
    // Options without a widget count by their remembered choice, or by the record's optionSelect
    // if there is none. This includes items of the current page whose batch has not run.
    for (const VoteOptionData& option : m_options) {
        if (!items.contains(option.optionId))
            chosen.insert(option.optionId, m_offPageSelection.value(option.optionId, option.optionSelect));
    }
    for (auto it = items.begin(); it != items.end(); ++it)
        chosen.insert(it.key(), it.value()->isSelected());
    QStringList selected;
    for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) {
        if (it.value())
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

// Turns the shown vote into results. Batches still queued take on the new look as well, because
// they read m_look when they run.
void VoteItemListWidget::updateOptionList(QList<VoteOptionData> options, int nVoteNum, bool bShowVoters,
                                          QString strVoteId, QString strVoteTitle)
{
    m_options = options;
    IMLOG_DEBUG << "enter fun VoteItemListWidget::updateOptionList() " << "\n";
    // Pages shown later are built as results too.
    m_look.showResult = true;
    m_look.canVote = false;
    m_look.voteNum = nVoteNum;
    m_look.showVoters = bShowVoters;
    m_look.voteId = strVoteId;
    m_look.alreadyVoted = true;
    m_look.voteTitle = strVoteTitle;
    // A shorter list can end before the current page: with 51 options reduced to 50, page index 1
    // becomes 0.
    m_nPage = qMin(m_nPage, pageCount() - 1);
    const int first = m_nPage * kOptionsPerPage;
    const int end = qMin(options.size(), first + kOptionsPerPage);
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
        updatePager(qMax(0, end - first));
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
        m_look.rows = true;
        m_look.pictureRow = true;
        m_look.selectable = false;
        buildPage();
    }
    IMLOG_DEBUG << "exit fun VoteItemListWidget::updateOptionList() " << "\n";
}

// Raising m_nBuild stops queued batches from adding items to the emptied grid. The pager sits in
// the grid and is deleted with the items; its QPointer then turns null, and updatePager creates a
// new one when needed.
void VoteItemListWidget::clearOptionList()
{
    ++m_nBuild;
    m_nSelectedCount = 0;
    m_nPage = 0;
    m_offPageSelection.clear();
    m_picItems.clear();
    m_msgItems.clear();
    VoteOptionPicture::downloadsOf(this)->clear();
    while (QLayoutItem* item = gridLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void VoteItemListWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange && m_pPager)
        setPagerTexts();
}
