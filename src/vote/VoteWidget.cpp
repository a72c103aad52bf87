/*
 * Runs the vote window, which pages through two lists, type 1 for votes taken part in and type 2
 * for votes launched. A load goes from loadList through getVoteList to slot_getVoteListFinished,
 * which fills the list page or puts a message on the result page. m_bLoading holds back scrolling
 * and list switching while a request is out, and m_nVoteListType tells a current answer from an
 * outdated one. Scrolling near the bottom asks for the next page, and a removal asks for a single
 * vote to fill the gap, recognised later by its page size of 1.
 */
#include "vote/VoteWidget.h"

#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "http/HttpVote.h"
#include "vote/VoteIcons.h"
#include "vote/VoteListWidget.h"
#include "vote/VoteManager.h"
#include "vote/VoteWindowParts.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

VoteWidget* s_instance = nullptr;

const char* const kLoadingMovie = "Resources/images/SearchFriend/kvim_Loading.gif";
const char* const kFailedPicture = "Resources/images/FriendDetail/failed.png";
const char* const kNoVotePicture = "Resources/images/FriendDetail/noapplication.png";

void logDebug(const QString& text)
{
    CLogManger::instance()->writeLog(2, QStringLiteral("vote\\VoteWidget"), text);
}

} // namespace

// Builds the window on first use. Closing it deletes it through WA_DeleteOnClose and the
// destructor clears s_instance, so the next call makes a new one; a pointer kept across a close is
// dangling.
VoteWidget* VoteWidget::instance()
{
    if (!s_instance)
        s_instance = new VoteWidget;
    return s_instance;
}

// Null while no window exists, for callers that must not open one.
VoteWidget* VoteWidget::existing()
{
    return s_instance;
}

// setupUi has to come first, since the later steps use its widgets, and the style templates must
// be filled before initStyle reads them. initConnect already sends the first list request.
VoteWidget::VoteWidget(QWidget* parent)
    : VoteWindowBase(parent)
{
    // Set first: the participated list starts loading while the window is built.
    s_instance = this;
    setupUi();
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    backgroundWidget->setTitleHeight(36);
    m_strTitleStyle = QStringLiteral("QLabel{font: 14px 'Microsoft YaHei';}");
    m_strBackgroundStyle = QStringLiteral("QWidget{border-top-left-radius:2px;border-bottom-left-radius:2px;}");
    m_strLeftStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2)}");
    m_strVoteButtonStyle = QStringLiteral("QPushButton{background-color: %1;color: %2;font: 14px 'Microsoft YaHei';"
                                          "border-radius:2px;border-style:none;}");
    m_strVoteButtonHoverStyle = QStringLiteral("QPushButton:hover{background-color: %1;}");
    m_strVoteButtonPressedStyle = QStringLiteral("QPushButton:hover:pressed{background-color: %1;}");
    m_strVoteButtonDisabledStyle = QStringLiteral("QPushButton:disabled{background-color: rgba(%1, %2);}");
    m_strPageButtonStyle = QStringLiteral(
        "QPushButton{ color:rgba(%1, %2); background: transparent;font: 14px 'Microsoft YaHei'; border-style:none;}"
        "QPushButton:checked{color:rgba(%3, %4);background-color:rgba(%5, %6); border-style:none;}"
        "QPushButton:!checked:hover{color:rgba(%7, %8);background-color:rgba(%9, %10); border-style:none;}");
    m_strPageStyle = QStringLiteral("QWidget{background: rgba(%1, %2);border-style:none;}");
    m_strRetryStyle = QStringLiteral("QPushButton{color: rgba(%1, %2);}");
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this, &VoteWidget::slot_skinChange);
    initConnect();
    initStyle();
    DpiScale::scaleWidget(this);
}

VoteWidget::~VoteWidget()
{
    // The test keeps a window that is not the current instance from clearing the pointer to the
    // one that is.
    if (s_instance == this)
        s_instance = nullptr;
}

void VoteWidget::setupUi()
{
    setObjectName(QStringLiteral("VoteWidget"));
    QVBoxLayout* backLayout = buildFrame(38, 1, 1, 3, 1);
    backgroundWidget->setMinimumSize(726, 486);

    auto* bodyLayout = new QHBoxLayout;
    bodyLayout->setSpacing(0);
    leftWidget = new QWidget(backgroundWidget);
    leftWidget->setObjectName(QStringLiteral("leftWidget"));
    leftWidget->setFixedWidth(140);
    leftWidget->setAttribute(Qt::WA_StyledBackground);
    auto* leftLayout = new QVBoxLayout(leftWidget);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    auto* launchRow = new QWidget(leftWidget);
    launchRow->setObjectName(QStringLiteral("launchRow"));
    // 10 + 30 + 10 = 50 high and 10 + 120 + 10 = 140 wide, so the margins fit the button exactly
    // into the left column.
    launchRow->setFixedHeight(50);
    auto* launchLayout = new QHBoxLayout(launchRow);
    launchLayout->setContentsMargins(10, 10, 10, 10);
    voteButton = new QPushButton(launchRow);
    voteButton->setObjectName(QStringLiteral("voteButton"));
    voteButton->setFixedSize(120, 30);
    voteButton->setIconSize(QSize(22, 22));
    voteButton->setCursor(Qt::PointingHandCursor);
    launchLayout->addWidget(voteButton);
    leftLayout->addWidget(launchRow);
    myParticipatedVote = new QPushButton(leftWidget);
    myParticipatedVote->setObjectName(QStringLiteral("myParticipatedVote"));
    myParticipatedVote->setFocusPolicy(Qt::NoFocus);
    myLaunchedVote = new QPushButton(leftWidget);
    myLaunchedVote->setObjectName(QStringLiteral("myLaunchedVote"));
    for (QPushButton* page : {myParticipatedVote, myLaunchedVote}) {
        page->setFixedHeight(50);
        page->setCheckable(true);
        page->setCursor(Qt::PointingHandCursor);
        leftLayout->addWidget(page);
    }
    leftLayout->addStretch();
    bodyLayout->addWidget(leftWidget);

    rightWidget = new QWidget(backgroundWidget);
    rightWidget->setObjectName(QStringLiteral("rightWidget"));
    auto* rightLayout = new QVBoxLayout(rightWidget);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(rightWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    voteListPage = new QWidget;
    voteListPage->setObjectName(QStringLiteral("voteListPage"));
    auto* listLayout = new QVBoxLayout(voteListPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    scrollArea = new QScrollArea(voteListPage);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setWidgetResizable(true);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    voteListWidget = new VoteListWidget;
    voteListWidget->setObjectName(QStringLiteral("voteListWidget"));
    scrollArea->setWidget(voteListWidget);
    listLayout->addWidget(scrollArea);
    // The order of the two addWidget calls fixes the indexes used elsewhere: 0 is the list, 1 the
    // result page that serves for loading, failure and an empty list.
    stackedWidget->addWidget(voteListPage);
    voteResultPage = new QWidget;
    voteResultPage->setObjectName(QStringLiteral("voteResultPage"));
    auto* resultLayout = new QVBoxLayout(voteResultPage);
    resultLayout->addStretch();
    resultIconLabel = new QLabel(voteResultPage);
    resultIconLabel->setObjectName(QStringLiteral("resultIconLabel"));
    resultLayout->addWidget(resultIconLabel, 0, Qt::AlignHCenter);
    auto* textRow = new QHBoxLayout;
    textRow->addStretch();
    resultTextLabel = new QLabel(voteResultPage);
    resultTextLabel->setObjectName(QStringLiteral("resultTextLabel"));
    textRow->addWidget(resultTextLabel);
    retryBtn = new QPushButton(voteResultPage);
    retryBtn->setObjectName(QStringLiteral("retryBtn"));
    retryBtn->setFlat(true);
    retryBtn->setCursor(Qt::PointingHandCursor);
    textRow->addWidget(retryBtn);
    textRow->addStretch();
    resultLayout->addLayout(textRow);
    resultLayout->addStretch();
    stackedWidget->addWidget(voteResultPage);
    rightLayout->addWidget(stackedWidget);
    bodyLayout->addWidget(rightWidget);
    backLayout->addLayout(bodyLayout);
    retranslateUi();
}

void VoteWidget::retranslateUi()
{
    retranslateFrame(tr("投票"));
    voteButton->setText(tr("发起投票"));
    myParticipatedVote->setText(tr("我参与的投票"));
    myLaunchedVote->setText(tr("我发起的投票"));
    retryBtn->setText(tr("重试"));
}

void VoteWidget::initConnect()
{
    initFrame(scrollArea);
    connect(voteButton, &QPushButton::clicked, this, &VoteWidget::slot_launchVote);
    connect(myParticipatedVote, &QPushButton::clicked, this, &VoteWidget::slot_myParticipatedVoteClicked);
    connect(myLaunchedVote, &QPushButton::clicked, this, &VoteWidget::slot_myLaunchedVoteClicked);
    connect(scrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &VoteWidget::slot_scrollBarValueChanged);
    connect(voteListWidget, &VoteListWidget::signal_removeVoteSuccess, this, &VoteWidget::slot_removeVoteSuccess);
    connect(voteListWidget, &VoteListWidget::signal_removeVoteFailed, this, &VoteWidget::slot_removeVoteFailed);
    connect(voteListWidget, &VoteListWidget::signal_removedAllVote, this, &VoteWidget::slot_removedAllVote);
    connect(voteListWidget, &VoteListWidget::signal_voteFailed, this, &VoteWidget::slot_voteFailed);
    connect(retryBtn, &QPushButton::clicked, this, &VoteWidget::slot_retryBtnClicked);
    stackedWidget->setCurrentIndex(0);
    // Starts the first load once the signals are connected. showLoading switches the stack to the
    // result page until the answer comes.
    showMyParticipatedVotes();
}

void VoteWidget::initStyle()
{
    titleLabel->setStyleSheet(m_strTitleStyle);
    backgroundWidget->setStyleSheet(m_strBackgroundStyle);
    leftWidget->setStyleSheet(m_strLeftStyle.arg(QStringLiteral("60,61,64")).arg(255));
    // The window's DPI pass scales this first sheet.
    voteButton->setStyleSheet(voteButtonSheet());
    voteButton->setIcon(CommonFun::getIconFontPixmap(QString(QChar(0xE61A)), Qt::white, QSize(30, 30), 16));
    // The string form of arg takes at most nine values and the template has ten places, so eight
    // go in first and the second call fills %9 and %10.
    const QString pageSheet = m_strPageButtonStyle.arg(QStringLiteral("255,255,255"), QStringLiteral("127"),
                                                       QStringLiteral("255,255,255"), QStringLiteral("255"),
                                                       QStringLiteral("75,79,87"), QStringLiteral("255"),
                                                       QStringLiteral("255,255,255"), QStringLiteral("255"))
                                  .arg(QStringLiteral("75,79,87"), QStringLiteral("127"));
    myParticipatedVote->setStyleSheet(pageSheet);
    myLaunchedVote->setStyleSheet(pageSheet);
    stackedWidget->setStyleSheet(m_strPageStyle.arg(QStringLiteral("231,234,234")).arg(255));
    retryBtn->setStyleSheet(m_strRetryStyle.arg(QStringLiteral("36,126,255")).arg(255));
}

// Reads the accent colour on each call, so that slot_skinChange gets the new one. The sheet is
// unscaled: the constructor's DPI pass deals with the first, and later callers must scale it
// themselves.
QString VoteWidget::voteButtonSheet() const
{
    const QString accent = CommonFun::getSysUIData().getAccentColor();
    return m_strVoteButtonStyle.arg(accent, QStringLiteral("#ffffff")) + m_strVoteButtonHoverStyle.arg(accent)
        + m_strVoteButtonPressedStyle.arg(accent)
        + m_strVoteButtonDisabledStyle.arg(QStringLiteral("200,200,200")).arg(255);
}

void VoteWidget::showMyParticipatedVotes()
{
    loadList(1);
}

void VoteWidget::showMyLaunchedVotes()
{
    loadList(2);
}

// Starts a list over from page 1. Both buttons are set by hand because they are checkable but not
// exclusive, so Qt would leave the other one checked. The type and counters are reset before the
// request, as slot_getVoteListFinished judges the answer by them.
void VoteWidget::loadList(int nType)
{
    myParticipatedVote->setChecked(nType == 1);
    myLaunchedVote->setChecked(nType == 2);
    showLoading();
    m_bAllLoaded = false;
    m_nVoteListType = nType;
    m_nCurPage = 1;
    m_nLoadedCount = 0;
    getVoteList(1, kPageSize, nType);
}

void VoteWidget::getVoteList(int nPageNo, int nPageSize, int nType)
{
    auto* request = new HttpVote;
    connect(request, &HttpVote::signal_getVoteListFinished, this, &VoteWidget::slot_getVoteListFinished);
    // An expired login ends the load like any failure.
    connect(request, &HttpVote::signal_UserOverdue, this, [this, nPageNo, nPageSize, nType] {
        // 480 is not 999, so when this ends a first page the user gets the retry button. The
        // captured values let the answer describe its own request.
        slot_getVoteListFinished(false, nType, nPageNo, nPageSize, 0, QList<VoteInfoData>(), 480);
    });
    request->getVoteList(nPageNo, nPageSize, nType);
}

// During a load the id is put aside and opened after a first page has filled the list. A second
// call before that replaces the first id. A failed load keeps it, so a retry still opens the vote.
void VoteWidget::openVote(const QString& voteId)
{
    if (m_bLoading)
        m_strOpenVoteId = voteId;
    else
        voteListWidget->openVote(voteId);
}

void VoteWidget::slot_getVoteListFinished(bool bSuccess, int nType, int nPageNumber, int nPageSize, int nTotalCount,
                                          const QList<VoteInfoData>& voteList, int nStatusCode)
{
    logDebug(QStringLiteral("entry fun VoteWidget::slot_getVoteListFinished(),bSuccess=%1,ntype=%2,nPagenumber:%3,"
                            "nTotalCount%4,voteListSize:%5")
                 .arg(bSuccess)
                 .arg(nType)
                 .arg(nPageNumber)
                 .arg(nTotalCount)
                 .arg(voteList.size()));
    // An answer for the list the user has since left is dropped before it touches any state;
    // m_bLoading then still belongs to the newer load.
    if (nType != m_nVoteListType) {
        logDebug(QStringLiteral("exit fun VoteWidget::slot_getVoteListFinished()."));
        return;
    }
    if (bSuccess) {
        m_nLoadedCount += voteList.size();
        // Votes on earlier pages plus this one, against the total. With a page size of 20, 5 votes
        // on page 3 give 5 + 20 * 2 = 45, which ends a list of 45. A single vote asked for as page
        // 45 gives 1 + 44, the same result. qint64 keeps the product from overflowing.
        if (qint64(voteList.size()) + qint64(nPageSize) * (nPageNumber - 1) >= nTotalCount)
            m_bAllLoaded = true;
        if (nPageSize == 1) {
            voteListWidget->addVotes(voteList);
            // Brings the list back if slot_removedAllVote had put up the empty message in the
            // meantime.
            stackedWidget->setCurrentIndex(0);
            m_bLoading = false;
        } else if (nTotalCount <= 0) {
            showNoVote();
        } else if (m_nCurPage == 1) {
            stopLoadingMovie();
            // A first page replaces what is shown, which may be the other list's votes; later
            // pages are appended.
            voteListWidget->clearVotes();
            voteListWidget->addVotes(voteList);
            stackedWidget->setCurrentIndex(0);
            // Done while m_bLoading is still true: moving the bar calls
            // slot_scrollBarValueChanged, which would otherwise take a short range for the bottom
            // and ask for page 2.
            scrollArea->verticalScrollBar()->setValue(0);
            m_bLoading = false;
            if (!m_strOpenVoteId.isEmpty()) {
                voteListWidget->openVote(m_strOpenVoteId);
                m_strOpenVoteId.clear();
            }
        } else {
            voteListWidget->addVotes(voteList);
            stackedWidget->setCurrentIndex(0);
            m_bLoading = false;
        }
    } else if (nPageSize != 1 && m_nCurPage == 1) {
        // Status 999 gets its own text and no retry button; other codes offer a retry. This is
        // kept to first pages, because after a later page fails the votes already loaded stay on
        // view.
        if (nStatusCode == 999) {
            resultTextLabel->setText(QObject::tr("serviceUnavailableTryAgainLater"));
            retryBtn->hide();
        } else {
            resultTextLabel->setText(QObject::tr("loadFailedPlease"));
            retryBtn->show();
        }
        m_bLoading = false;
        stopLoadingMovie();
        resultIconLabel->setFixedSize(DpiScale::scaleValue(180), DpiScale::scaleValue(140));
        VoteWindowParts::showPicture(resultIconLabel, QLatin1String(kFailedPicture), Qt::KeepAspectRatio,
                                     Qt::SmoothTransformation);
        stackedWidget->setCurrentIndex(1);
    } else {
        // A failed later page is asked again at the next scroll to the bottom.
        m_bLoading = false;
        // Takes back the increment from slot_scrollBarValueChanged: if page 3 fails, the value
        // returns to 2 and the next scroll asks for 3 again. A request for a single vote never
        // raised the page, so it is left out.
        if (nPageSize != 1 && m_nCurPage > 1)
            --m_nCurPage;
    }
    logDebug(QStringLiteral("exit fun VoteWidget::slot_getVoteListFinished()."));
}

void VoteWidget::slot_scrollBarValueChanged(int nValue)
{
    if (m_bAllLoaded) {
        logDebug(QStringLiteral("VoteWidget::slot_scrollBarValueChanged(),已加载完所有数据."));
        return;
    }
    if (m_bLoading) {
        logDebug(QStringLiteral("VoteWidget::slot_scrollBarValueChanged(),正在加载数据."));
        return;
    }
    // Loading starts 20 pixels before the end: with a maximum of 1000, from 980 on.
    if (nValue + 20 >= scrollArea->verticalScrollBar()->maximum()) {
        ++m_nCurPage;
        // Set before the request, so that further scroll signals do not ask for more pages
        // meanwhile.
        m_bLoading = true;
        getVoteList(m_nCurPage, kPageSize, m_nVoteListType);
    }
}

// Keeps the pages aligned after a removal. With 40 votes loaded and one removed, the next vote not
// yet loaded moves up to position 40, while page 3 of 20 would start at 41 and skip it. Fetching
// that one vote closes the gap. Once the whole list is loaded there is nothing to fetch.
void VoteWidget::slot_removeVoteSuccess()
{
    VoteWindowParts::showNotice(voteListPage, QObject::tr("deleteSuccess"));
    if (m_bAllLoaded)
        return;
    m_bLoading = true;
    // Page 40 with a size of 1 is position 40, so the count from before the removal is needed
    // here. It then drops to 39, and the answer brings it back to 40.
    getVoteList(m_nLoadedCount, 1, m_nVoteListType);
    --m_nLoadedCount;
}

void VoteWidget::slot_removeVoteFailed(int nStatusCode)
{
    VoteWindowParts::showNotice(voteListPage, VoteWindowParts::failureText(nStatusCode, QStringLiteral("delete")));
}

void VoteWidget::slot_voteFailed(int nStatusCode)
{
    VoteWindowParts::showNotice(voteListPage, VoteWindowParts::failureText(nStatusCode, QStringLiteral("vote")));
}

void VoteWidget::slot_removedAllVote()
{
    showNoVote();
}

// A checkable button has already toggled when clicked arrives, so each path has to put the check
// mark right: during a load it follows the current type, and a click on the list already shown
// sets it again. slot_myLaunchedVoteClicked mirrors this.
void VoteWidget::slot_myParticipatedVoteClicked()
{
    if (m_bLoading) {
        myParticipatedVote->setChecked(m_nVoteListType == 1);
        return;
    }
    if (m_nVoteListType != 1)
        showMyParticipatedVotes();
    else
        myParticipatedVote->setChecked(true);
}

void VoteWidget::slot_myLaunchedVoteClicked()
{
    if (m_bLoading) {
        myLaunchedVote->setChecked(m_nVoteListType == 2);
        return;
    }
    if (m_nVoteListType != 2)
        showMyLaunchedVotes();
    else
        myLaunchedVote->setChecked(true);
}

// The button is offered after a failed first page, so m_nCurPage is 1 and the counters from
// loadList still hold. showLoading hides the button, which prevents a second request from another
// click.
void VoteWidget::slot_retryBtnClicked()
{
    showLoading();
    getVoteList(m_nCurPage, kPageSize, m_nVoteListType);
}

void VoteWidget::slot_launchVote()
{
    VoteManager::instance()->launchVote(2, nullptr);
}

void VoteWidget::slot_launchVoteFinished(bool bSuccess, const QString& strVoteId, const VoteCreateData&)
{
    CLogManger::instance()->writeLog(3, QStringLiteral("vote\\VoteWidget"),
                                     QStringLiteral("entry fun VoteWidget::slot_launchVoteFinished()"));
    if (bSuccess) {
        auto* request = new HttpVote;
        connect(request, &HttpVote::signal_getVoteInfoFinished, this, &VoteWidget::slot_getVoteInfoFinished);
        request->getVoteInfo(strVoteId);
    }
    CLogManger::instance()->writeLog(3, QStringLiteral("vote\\VoteWidget"),
                                     QStringLiteral("exit fun VoteWidget::slot_launchVoteFinished()"));
}

// The answer is logged and otherwise unused; its arrival, successful or not, is the cue to reload
// the launched list. This does not wait for a running load: an answer for the other list is then
// dropped by its type.
void VoteWidget::slot_getVoteInfoFinished(bool bSuccess, QString strVoteId, const VoteInfoData&, int nStatusCode)
{
    CLogManger::instance()->writeLog(3, QStringLiteral("vote\\VoteWidget"),
                                     QStringLiteral("VoteWidget::slot_getVoteInfoFinished(),bSuccess=%1,voteId=%2,"
                                                    "statusCode=%3")
                                         .arg(bSuccess)
                                         .arg(strVoteId)
                                         .arg(nStatusCode));
    showMyLaunchedVotes();
}

// Puts up the animation and sets m_bLoading, which the end of the load has to clear. If the movie
// file cannot be read, the page just stays without an animation.
void VoteWidget::showLoading()
{
    m_bLoading = true;
    stopLoadingMovie();
    auto* movie = new QMovie(VoteIcons::programFile(QLatin1String(kLoadingMovie)), QByteArray(), resultIconLabel);
    resultIconLabel->setFixedSize(60, 60);
    resultIconLabel->setMovie(movie);
    if (movie->isValid())
        movie->start();
    resultTextLabel->clear();
    retryBtn->hide();
    stackedWidget->setCurrentIndex(1);
}

// Has to run before the label gets a picture or another movie. QLabel does not delete a movie it
// lets go of, and as the label's child the old one would live on as long as the label. Without a
// movie this does nothing.
void VoteWidget::stopLoadingMovie()
{
    if (QMovie* movie = resultIconLabel->movie()) {
        movie->stop();
        resultIconLabel->setMovie(nullptr);
        movie->deleteLater();
    }
}

// Reached from a total of zero and from slot_removedAllVote, so it ends the loading state itself.
void VoteWidget::showNoVote()
{
    m_bLoading = false;
    stopLoadingMovie();
    resultIconLabel->setFixedSize(DpiScale::scaleValue(180), DpiScale::scaleValue(140));
    VoteWindowParts::showPicture(resultIconLabel, QLatin1String(kNoVotePicture), Qt::KeepAspectRatio,
                                 Qt::SmoothTransformation);
    resultTextLabel->setText(QObject::tr("noVote"));
    retryBtn->hide();
    stackedWidget->setCurrentIndex(1);
}

// The constructor's DPI pass is long over, so the 14px font and 2px corners of the new sheet are
// scaled here.
void VoteWidget::slot_skinChange(const SysUIData&)
{
    voteButton->setStyleSheet(DpiScale::scaleStyleSheet(voteButtonSheet()));
}

void VoteWidget::changeEvent(QEvent* event)
{
    VoteWindowBase::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
}
