/*
 * Shows a single vote in a frameless window made of three stacked pages: 0 the live card, 1 the
 * deleted notice, 2 the service message. Callers get the window from instance() and pick a page
 * through setVoteInfo, showDeletedVote or showServiceUnavailable. The card reports back by
 * signals: a successful delete moves the window to page 1, while failures only raise a notice.
 * Closing the window destroys it, and the destructor clears the shared pointer so that the next
 * instance() builds a new one.
 */
#include "vote/VoteDetailWidget.h"

#include "common/DpiScale.h"
#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "constants/StyleConstants.h"
#include "ctrls/CBaseFormEx.h"
#include "vote/DeleteStatusWidget.h"
#include "vote/VoteInfoWidget.h"
#include "vote/VoteWindowParts.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Set by instance() and cleared by the destructor, so it never outlives the window.
VoteDetailWidget* s_instance = nullptr;

const char* const kDeletedPicture = "Resources/images/vote/vote_status_deleted.png";
const char* const kFailedPicture = "Resources/images/FriendDetail/failed.png";

} // namespace

// The window has no parent and is deleted on close, so callers ask for it each time instead of
// keeping the pointer. Use existing() to look without creating one.
VoteDetailWidget* VoteDetailWidget::instance()
{
    if (!s_instance)
        s_instance = new VoteDetailWidget;
    return s_instance;
}

VoteDetailWidget* VoteDetailWidget::existing()
{
    return s_instance;
}

VoteDetailWidget::VoteDetailWidget(QWidget* parent)
    : VoteWindowBase(parent)
{
    // Comes first: the steps below use the widgets it creates.
    setupUi();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    backgroundWidget->setTitleHeight(38);
    // Templates for initStyle: %1 takes the three colour numbers, %2 the alpha. They must be set
    // before initStyle runs.
    m_strPageStyle = QStringLiteral("QWidget{background: rgba(%1, %2);border-style:none;}");
    m_strPanelStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2);}");
    initConnect();
    initStyle();
    // Comes last, once the widgets have their unscaled sizes and their style sheets. Sizes set
    // after this pass have to be scaled by whoever sets them.
    DpiScale::scaleWidget(this);
}

VoteDetailWidget::~VoteDetailWidget()
{
    // Clears the pointer only when it names this window, so destroying another object could not
    // drop the registered one.
    if (s_instance == this)
        s_instance = nullptr;
}

void VoteDetailWidget::setupUi()
{
    setObjectName(QStringLiteral("VoteDetailWidget"));
    QVBoxLayout* backLayout = buildFrame(35, 3, 3, 3, 3);
    backgroundWidget->setMinimumSize(586, 486);
    // The order of the addWidget calls below fixes the page numbers used by setCurrentIndex and
    // currentPage: infoPage 0, deletePage 1, filePage 2. A page inserted in between would shift
    // them.
    stackedWidget = new QStackedWidget(backgroundWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    backLayout->addWidget(stackedWidget);

    infoPage = new QWidget;
    infoPage->setObjectName(QStringLiteral("infoPage"));
    auto* infoLayout = new QVBoxLayout(infoPage);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(infoPage);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // The wrapper follows the viewport's size. The two expanding spacers in column 1 and row 1
    // then take the surplus, which keeps the card at its own size in the top left corner.
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    voteInfoWrapWidget = new QWidget;
    voteInfoWrapWidget->setObjectName(QStringLiteral("voteInfoWrapWidget"));
    voteInfoWrapLayout = new QGridLayout(voteInfoWrapWidget);
    // Inside the scroll area's viewport, which the window's DPI pass leaves alone.
    voteInfoWrapLayout->setContentsMargins(DpiScale::scaleMargins(20, 20, 0, 20));
    voteInfoWidget = new VoteInfoWidget(voteInfoWrapWidget);
    voteInfoWidget->setObjectName(QStringLiteral("voteInfoWidget"));
    voteInfoWrapLayout->addWidget(voteInfoWidget, 0, 0, Qt::AlignLeft | Qt::AlignTop);
    voteInfoWrapLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 1);
    voteInfoWrapLayout->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Expanding), 1, 0);
    scrollArea->setWidget(voteInfoWrapWidget);
    infoLayout->addWidget(scrollArea);
    stackedWidget->addWidget(infoPage);

    deletePage = new QWidget;
    deletePage->setObjectName(QStringLiteral("deletePage"));
    auto* deleteLayout = new QVBoxLayout(deletePage);
    deleteLayout->setContentsMargins(20, 20, 0, 20);
    deleteInfoWidget = new QWidget(deletePage);
    deleteInfoWidget->setObjectName(QStringLiteral("deleteInfoWidget"));
    // Makes the plain widget paint the background that its style sheet gives it.
    deleteInfoWidget->setAttribute(Qt::WA_StyledBackground);
    auto* panelLayout = new QVBoxLayout(deleteInfoWidget);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    panelLayout->setSpacing(0);
    auto* voteTitleWidget = new QWidget(deleteInfoWidget);
    voteTitleWidget->setObjectName(QStringLiteral("voteTitleWidget"));
    voteTitleWidget->setFixedHeight(35);
    auto* rowLayout = new QHBoxLayout(voteTitleWidget);
    rowLayout->setContentsMargins(10, 0, 10, 0);
    rowLayout->setSpacing(2);
    foldIconLabel = new QLabel(voteTitleWidget);
    foldIconLabel->setObjectName(QStringLiteral("foldIconLabel"));
    foldIconLabel->setFixedWidth(14);
    foldIconLabel->setMinimumHeight(14);
    foldIconLabel->setMaximumHeight(25);
    foldIconLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    rowLayout->addWidget(foldIconLabel, 0, Qt::AlignLeft | Qt::AlignBottom);
    voteTitleLabel = new QLabel(voteTitleWidget);
    voteTitleLabel->setObjectName(QStringLiteral("voteTitleLabel"));
    // Titles are data from elsewhere: with plain text, markup in one appears as typed characters
    // and is not rendered.
    voteTitleLabel->setTextFormat(Qt::PlainText);
    voteTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    rowLayout->addWidget(voteTitleLabel, 0, Qt::AlignLeft | Qt::AlignBottom);
    rowLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    statusLabel = new QLabel(voteTitleWidget);
    statusLabel->setObjectName(QStringLiteral("statusLabel"));
    statusLabel->setFixedSize(32, 32);
    rowLayout->addWidget(statusLabel);
    panelLayout->addWidget(voteTitleWidget);
    auto* contentWidget = new QWidget(deleteInfoWidget);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    contentWidget->setMinimumWidth(540);
    auto* contentLayout = new QVBoxLayout(contentWidget);
    contentLayout->setContentsMargins(0, 10, 0, 0);
    deleteStatusWidget = new DeleteStatusWidget(contentWidget);
    deleteStatusWidget->setObjectName(QStringLiteral("deleteStatusWidget"));
    contentLayout->addWidget(deleteStatusWidget);
    panelLayout->addWidget(contentWidget);
    auto* deleteInfoBottomMargin = new QWidget(deleteInfoWidget);
    deleteInfoBottomMargin->setObjectName(QStringLiteral("deleteInfoBottomMargin"));
    deleteInfoBottomMargin->setFixedHeight(10);
    panelLayout->addWidget(deleteInfoBottomMargin);
    deleteLayout->addWidget(deleteInfoWidget, 0, Qt::AlignLeft | Qt::AlignTop);
    // Takes the height left over, so the panel stays at the top of the page.
    deleteLayout->addStretch();
    stackedWidget->addWidget(deletePage);

    filePage = new QWidget;
    filePage->setObjectName(QStringLiteral("filePage"));
    auto* fileLayout = new QVBoxLayout(filePage);
    fileLayout->addStretch();
    label_2 = new QLabel(filePage);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedSize(180, 140);
    fileLayout->addWidget(label_2, 0, Qt::AlignHCenter);
    label = new QLabel(filePage);
    label->setObjectName(QStringLiteral("label"));
    label->setAlignment(Qt::AlignCenter);
    fileLayout->addWidget(label, 0, Qt::AlignHCenter);
    fileLayout->addStretch();
    stackedWidget->addWidget(filePage);
    // Needs all three pages built, since it writes to a label of the last one.
    retranslateUi();
}

// Sets the fixed texts only. The vote's title is data and stays as it is when the language
// changes.
void VoteDetailWidget::retranslateUi()
{
    retranslateFrame(tr("投票详情"));
    label->setText(tr("系统繁忙，该功能临时关闭"));
}

void VoteDetailWidget::initConnect()
{
    initFrame(scrollArea);
    connectCard();
}

// Apart from initConnect because setVoteInfo repeats it for a replacement card. Call it once for
// each card: a second call on the same card would make the slots run twice for one signal.
void VoteDetailWidget::connectCard()
{
    voteInfoWidget->setHostType(1);
    connect(voteInfoWidget, &VoteInfoWidget::signal_deleteVote, this, &VoteDetailWidget::slot_deleteVote);
    connect(voteInfoWidget, &VoteInfoWidget::signal_deleteVoteFailed, this, &VoteDetailWidget::slot_deleteVoteFailed);
    connect(voteInfoWidget, &VoteInfoWidget::signal_voteFailed, this, &VoteDetailWidget::slot_voteFailed);
}

void VoteDetailWidget::initStyle()
{
    titleLabel->setStyleSheet(QSS_VOTE_TITLE);
    voteTitleLabel->setStyleSheet(QSS_VOTE_TITLE);
    // The page sheet becomes "background: rgba(231,234,234, 255)", an opaque light grey, and the
    // panel on it is opaque white.
    stackedWidget->setStyleSheet(m_strPageStyle.arg(QStringLiteral("231,234,234")).arg(255));
    deleteInfoWidget->setStyleSheet(m_strPanelStyle.arg(QStringLiteral("255,255,255")).arg(255));
}

// Returns 0 for the card, 1 for the deleted page and 2 for the service page.
int VoteDetailWidget::currentPage() const
{
    return stackedWidget->currentIndex();
}

// Brings the window back to the card page from whichever page is showing. The title is kept
// because signal_deleteVote brings only an id, and the deleted page needs the title too.
void VoteDetailWidget::setVoteInfo(const VoteInfoData& voteInfo)
{
    m_strCurrentVoteId = voteInfo.voteId;
    m_strVoteTitle = voteInfo.voteTitle;
    stackedWidget->setCurrentIndex(0);
    // A card in the deleted look keeps it: a fresh card shows the next vote.
    if (voteInfoWidget->isDeleted()) {
        auto* fresh = new VoteInfoWidget(voteInfoWrapWidget);
        fresh->setObjectName(QStringLiteral("voteInfoWidget"));
        // replaceWidget puts the new card into the old one's grid cell and returns the old layout
        // item, which the caller has to delete. The old card itself is not deleted by this.
        delete voteInfoWrapLayout->replaceWidget(voteInfoWidget, fresh);
        // The old card is still a child of the wrapper, so it is hidden at once to keep it from
        // showing under the new one. deleteLater leaves it alive for any of its own handlers still
        // on the call stack.
        voteInfoWidget->hide();
        voteInfoWidget->deleteLater();
        voteInfoWidget = fresh;
        // The connections belonged to the old card, so the new one needs its own before it is
        // used.
        connectCard();
    }
    voteInfoWidget->setVoteInfo(voteInfo);
    // The window holds just this vote, so there is nothing to gain from folding it; showContent
    // then opens the content.
    voteInfoWidget->setFoldable(false);
    voteInfoWidget->showContent();
}

// Serves callers that know only an id and a title, as well as slot_deleteVote. The card is left
// untouched on page 0, and the next setVoteInfo decides whether it can be used again.
void VoteDetailWidget::showDeletedVote(const QString& voteId, const QString& title)
{
    m_strCurrentVoteId = voteId;
    // From a chat's vote message, a saved record or the service: never laid out whole.
    m_strVoteTitle = InertText::cut(title, OutsideBounds::kVoteTitleChars);
    stackedWidget->setCurrentIndex(1);
    // This page does not fold, so its fold mark stays empty.
    foldIconLabel->setText(QString());
    voteTitleLabel->setText(m_strVoteTitle);
    VoteWindowParts::showPicture(statusLabel, QLatin1String(kDeletedPicture), Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
}

// Fills the picture and text before switching to the page. The stored vote id and title stay those
// of the vote handled before.
void VoteDetailWidget::showServiceUnavailable()
{
    VoteWindowParts::showPicture(label_2, QLatin1String(kFailedPicture), Qt::IgnoreAspectRatio,
                                 Qt::FastTransformation);
    label->setText(QObject::tr("serviceUnavailableTryAgainLater"));
    stackedWidget->setCurrentIndex(2);
}

// The card's signal has no title, so the one stored by setVoteInfo is passed on.
void VoteDetailWidget::slot_deleteVote(const QString& strVoteId)
{
    showDeletedVote(strVoteId, m_strVoteTitle);
    VoteWindowParts::showNotice(infoPage, QObject::tr("deleteSuccess"));
}

// The page does not change, so the vote stays in view. The id is unused because the window holds
// one vote, and the status code picks the text.
void VoteDetailWidget::slot_deleteVoteFailed(const QString&, int nStatusCode)
{
    VoteWindowParts::showNotice(infoPage, VoteWindowParts::failureText(nStatusCode, QStringLiteral("delete")));
}

// Same as a failed delete, with the wording for voting.
void VoteDetailWidget::slot_voteFailed(const QString&, int nStatusCode)
{
    VoteWindowParts::showNotice(infoPage, VoteWindowParts::failureText(nStatusCode, QStringLiteral("vote")));
}

void VoteDetailWidget::changeEvent(QEvent* event)
{
    VoteWindowBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}

void VoteDetailWidget::keyPressEvent(QKeyEvent* event)
{
    if (VoteWindowParts::isCloseKey(event)) {
        // Returns without calling the base class, so a close key is handled once.
        slot_close();
        return;
    }
    VoteWindowBase::keyPressEvent(event);
}
