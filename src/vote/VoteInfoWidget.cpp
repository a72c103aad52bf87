/*
 * Shows one vote as a card of fixed width: a title row that stays visible and a content part that
 * folds away below it. setVoteInfo stores the data and fills the summary row, while the options
 * reach the list only when showContent opens the card. The list reports the selection, which
 * enables the vote button; a click sends it through HttpVote, and the reply updates the list,
 * emits a failure signal or turns the card into a deleted one. setVoteInfoDeleted is final: it
 * destroys the content widgets and sets m_bDeleted, which guards later use of them. Export,
 * deletion, forwarding and sharing all work on the stored m_voteInfo.
 */
#include "vote/VoteInfoWidget.h"
#include "common/InertText.h"
#include "vote/VoteWindowParts.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/OutsideBounds.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMenuEx.h"
#include "http/HttpVote.h"
#include "records/CircleData.h"
#include "records/MessageBody.h"
#include "vote/DeleteStatusWidget.h"
#include "vote/IVoteMainWindow.h"
#include "vote/VoteItemListWidget.h"

#include <QAction>
#include <QCursor>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// Both glyphs are private-use code points, so they show properly only in the icon font that
// setSkinStyle gives to foldIconLabel.
const QChar kFoldedGlyph(0xE71A);
const QChar kUnfoldedGlyph(0xE718);
const char* const kUnderwayIcon = "Resources/images/vote/vote_status_underway.png";
const char* const kOverIcon = "Resources/images/vote/vote_status_over.png";
const char* const kDeletedIcon = "Resources/images/vote/vote_status_deleted.png";
// The setting that names the product team's system account, and a neutral default.
const char* const kTeamAccountKey = "/vote/teamAccountId";
const char* const kTeamAccountDefault = "team-system-account";

QLabel* newLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

// The epoch value is turned into local time, so 0 reads 1970-01-01 08:00:00 on a machine at UTC+8.
// There is no special case for 0: an unset time shows as a date, not as an empty text.
QString timeText(qint64 msecs)
{
    return QDateTime::fromMSecsSinceEpoch(msecs).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// The options a card keeps of a vote handed to it, whoever read it: it lays out and exports
// these alone.
QList<VoteOptionData> keptOptions(const QList<VoteOptionData>& options)
{
    // A list of exactly the limit passes unchanged. One that is three longer loses its last three
    // options, and the log line gives the size it came with.
    if (options.size() <= OutsideBounds::kVoteOptions)
        return options;
    IMLOG_WARN << "VoteInfoWidget: " << options.size() << " options, the first " << OutsideBounds::kVoteOptions
               << " kept." << "\n";
    return options.mid(0, OutsideBounds::kVoteOptions);
}

} // namespace

VoteInfoWidget::VoteInfoWidget(QWidget* parent)
    : QWidget(parent)
{
    // The order matters from here on: setupUi creates the widgets, the style templates must be
    // filled before setSkinStyle reads them, and buildMenu must run before the menu is connected.
    setupUi();
    contentWidget->hide();
    // A plain QWidget has no click signal, so eventFilter watches the title row for mouse releases
    // and does the folding.
    titleWidget->installEventFilter(this);
    // In these templates %1 takes the colour as an "r,g,b" text and %2 the alpha: "143,143,143"
    // and 255 give rgba(143,143,143, 255).
    m_strWidgetStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2);}");
    m_strLaunchStyle = QStringLiteral("QLabel#launchLabel,QLabel#launchSpacerLabel,QLabel#participaterDataLabel"
                                      "{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}");
    m_strPeopleStyle = QStringLiteral("QLabel#peopleLabel,QLabel#participateLabel,QLabel#participateSpacerLabel,"
                                      "QLabel#optionLabel{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}");
    m_strPrivacyStyle = QStringLiteral("QLabel#privacySpacerLabel,QLabel#privacyLabel"
                                       "{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}");
    m_strTimeStyle = QStringLiteral("QLabel#timeDescriptionLabel,QLabel#startTimeLabel,QLabel#rangeLabel,"
                                    "QLabel#endTimeDataLabel{color: rgba(%1, %2);font:12px 'Microsoft YaHei';}");
    m_strSpacerStyle = QStringLiteral("border-top:1px dashed rgba(%1, %2);");
    m_strLaunchBtnStyle = QStringLiteral(
        "QPushButton{background: transparent;color: %1;font:12px 'Microsoft YaHei';text-align:left;}");
    // Without a border rule the transparent background paints black on some styles.
    m_strLaunchBtnStyle += QStringLiteral("QPushButton{border:none;}");
    // This is kept apart from the normal button style because both use %1 with different colours.
    // Joined before arg() was called, the two places would get the same one.
    m_strLaunchBtnDisabledStyle = QStringLiteral("QPushButton:disabled{color: %1;}");
    // One arg() call replaces each occurrence of %1, so the accent colour serves the normal, hover
    // and pressed states alike.
    m_strVoteBtnStyle = QStringLiteral(
        "QPushButton{background-color:%1;color:#ffffff;font: 14px 'Microsoft YaHei';border-radius:2px;"
        "border-style:none;}QPushButton:hover{background-color:%1;}QPushButton:hover:pressed{background-color:%1;}"
        "QPushButton:disabled{background-color:#c8c8c8;}");
    foldIconLabel->setText(kFoldedGlyph);
    const QPixmap underway{QString::fromLatin1(kUnderwayIcon)};
    statusLabel->setPixmap(underway);
    setSkinStyle();
    buildMenu();
    DpiScale::scaleWidget(this);

    connect(exportBtn, &CIconButtonEx::clicked, this, &VoteInfoWidget::slot_exportBtnClicked);
    connect(shareBtn, &CIconButtonEx::clicked, this, &VoteInfoWidget::slot_shareBtnClicked);
    connect(deleteBtn, &CIconButtonEx::clicked, this, &VoteInfoWidget::slot_deleteBtnClicked);
    connect(voteBtn, &QPushButton::clicked, this, &VoteInfoWidget::slot_voteBtnClicked);
    connect(launchUserBtn, &QPushButton::clicked, this, &VoteInfoWidget::slot_launchUserBtnClicked);
    connect(m_pMenu, &QMenu::triggered, this, &VoteInfoWidget::slot_voteMenuClick);
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &VoteInfoWidget::slot_skinChange);
}

// The menu is created without a parent, so no Qt parent deletes it; the card owns it and has to.
VoteInfoWidget::~VoteInfoWidget()
{
    delete m_pMenu;
}

void VoteInfoWidget::setupUi()
{
    setObjectName(QStringLiteral("VoteInfoWidget"));
    setMinimumSize(540, 0);
    // Minimum and maximum width are equal, which fixes the card's width; fitLauncherName relies on
    // this when it takes maximumWidth() as the card's width. The height is left at Qt's largest
    // widget size, so the card grows with its options.
    setMaximumSize(540, 16777215);
    resize(540, 112);
    voteInfoWidgetLayout = new QVBoxLayout(this);
    voteInfoWidgetLayout->setObjectName(QStringLiteral("voteInfoWidgetLayout"));
    voteInfoWidgetLayout->setSpacing(0);
    voteInfoWidgetLayout->setContentsMargins(0, 0, 0, 0);

    titleWidget = new QWidget(this);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(35);
    auto* titleWidgetLayout = new QHBoxLayout(titleWidget);
    titleWidgetLayout->setObjectName(QStringLiteral("titleWidgetLayout"));
    titleWidgetLayout->setSpacing(0);
    titleWidgetLayout->setContentsMargins(10, 0, 0, 0);
    auto* titleLeftLayout = new QVBoxLayout;
    titleLeftLayout->setObjectName(QStringLiteral("titleLeftLayout"));
    auto* titleLabelLayout = new QHBoxLayout;
    titleLabelLayout->setObjectName(QStringLiteral("titleLabelLayout"));
    titleLabelLayout->setSpacing(2);
    foldIconLabel = newLabel(titleWidget, "foldIconLabel");
    foldIconLabel->setMinimumSize(14, 14);
    foldIconLabel->setMaximumSize(14, 25);
    foldIconLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    titleLabelLayout->addWidget(foldIconLabel);
    titleLabel = newLabel(titleWidget, "titleLabel");
    // Titles are user text: as plain text, a title such as "<b>x</b>" shows its signs instead of
    // being read as markup.
    titleLabel->setTextFormat(Qt::PlainText);
    titleLabel->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    // The title takes the row's room and is elided to it (fitTitle), never cut by the edge.
    titleLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's width is known only once the layout has run and can change later, so eventFilter
    // fits the title again at each resize or font change of the label.
    titleLabel->installEventFilter(this);
    titleLabelLayout->addWidget(titleLabel, 1);
    titleLeftLayout->addLayout(titleLabelLayout);
    titleLeftLayout->addItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Fixed));
    titleWidgetLayout->addLayout(titleLeftLayout, 1);
    titleWidgetLayout->addItem(new QSpacerItem(46, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    statusLabel = newLabel(titleWidget, "statusLabel");
    statusLabel->setFixedSize(32, 32);
    titleWidgetLayout->addWidget(statusLabel);
    voteInfoWidgetLayout->addWidget(titleWidget);

    contentWidget = new QWidget(this);
    contentWidget->setObjectName(QStringLiteral("contentWidget"));
    voteContentWidgetLayout = new QVBoxLayout(contentWidget);
    voteContentWidgetLayout->setObjectName(QStringLiteral("voteContentWidgetLayout"));
    voteContentWidgetLayout->setSpacing(0);
    voteContentWidgetLayout->setContentsMargins(0, 5, 0, 0);

    voteInfoSummaryWidget = new QWidget(contentWidget);
    voteInfoSummaryWidget->setObjectName(QStringLiteral("voteInfoSummaryWidget"));
    auto* summaryLayout = new QHBoxLayout(voteInfoSummaryWidget);
    summaryLayout->setObjectName(QStringLiteral("voteInfoSummaryWidgetLayout"));
    summaryLayout->setSpacing(5);
    summaryLayout->setContentsMargins(25, 0, 10, 0);
    auto* launcherLayout = new QHBoxLayout;
    launcherLayout->setObjectName(QStringLiteral("launcherLayout"));
    launcherLayout->setSpacing(0);
    launchUserBtn = new QPushButton(voteInfoSummaryWidget);
    launchUserBtn->setObjectName(QStringLiteral("launchUserBtn"));
    launchUserBtn->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    launchUserBtn->setMaximumHeight(22);
    launchUserBtn->setCursor(Qt::PointingHandCursor);
    launchUserBtn->setFocusPolicy(Qt::NoFocus);
    launcherLayout->addWidget(launchUserBtn);
    launchLabel = newLabel(voteInfoSummaryWidget, "launchLabel");
    launcherLayout->addWidget(launchLabel);
    summaryLayout->addLayout(launcherLayout);
    launchSpacerLabel = newLabel(voteInfoSummaryWidget, "launchSpacerLabel");
    summaryLayout->addWidget(launchSpacerLabel);
    auto* participateInfoLayout = new QHBoxLayout;
    participateInfoLayout->setObjectName(QStringLiteral("participateInfoLayout"));
    participateInfoLayout->setSpacing(0);
    participaterDataLabel = newLabel(voteInfoSummaryWidget, "participaterDataLabel");
    participateInfoLayout->addWidget(participaterDataLabel);
    peopleLabel = newLabel(voteInfoSummaryWidget, "peopleLabel");
    participateInfoLayout->addWidget(peopleLabel);
    participateLabel = newLabel(voteInfoSummaryWidget, "participateLabel");
    participateInfoLayout->addWidget(participateLabel);
    summaryLayout->addLayout(participateInfoLayout);
    participateSpacerLabel = newLabel(voteInfoSummaryWidget, "participateSpacerLabel");
    summaryLayout->addWidget(participateSpacerLabel);
    optionLabel = newLabel(voteInfoSummaryWidget, "optionLabel");
    summaryLayout->addWidget(optionLabel);
    privacySpacerLabel = newLabel(voteInfoSummaryWidget, "privacySpacerLabel");
    summaryLayout->addWidget(privacySpacerLabel);
    privacyLabel = newLabel(voteInfoSummaryWidget, "privacyLabel");
    summaryLayout->addWidget(privacyLabel);
    // The expanding spacer takes the unused width and keeps the three icon buttons at the right
    // edge, even when some of them are hidden.
    summaryLayout->addItem(new QSpacerItem(97, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* buttonLayout = new QHBoxLayout;
    buttonLayout->setSpacing(5);
    exportBtn = new CIconButtonEx(voteInfoSummaryWidget);
    exportBtn->setObjectName(QStringLiteral("exportBtn"));
    shareBtn = new CIconButtonEx(voteInfoSummaryWidget);
    shareBtn->setObjectName(QStringLiteral("shareBtn"));
    deleteBtn = new CIconButtonEx(voteInfoSummaryWidget);
    deleteBtn->setObjectName(QStringLiteral("deleteBtn"));
    for (CIconButtonEx* button : {exportBtn.data(), shareBtn.data(), deleteBtn.data()}) {
        button->setFixedSize(22, 22);
        button->setFlat(true);
        buttonLayout->addWidget(button);
    }
    summaryLayout->addLayout(buttonLayout);
    voteContentWidgetLayout->addWidget(voteInfoSummaryWidget);

    spacerWidget = new QWidget(contentWidget);
    spacerWidget->setObjectName(QStringLiteral("spacerWidget"));
    spacerWidget->setFixedHeight(1);
    auto* spacerLayout = new QVBoxLayout(spacerWidget);
    spacerLayout->setObjectName(QStringLiteral("spacerLayout"));
    spacerLayout->setSpacing(0);
    spacerLayout->setContentsMargins(10, 0, 10, 0);
    spacerLabel = newLabel(spacerWidget, "spacerLabel");
    spacerLabel->setFixedHeight(1);
    spacerLayout->addWidget(spacerLabel);
    voteContentWidgetLayout->addWidget(spacerWidget);

    optionListWidget = new VoteItemListWidget(contentWidget);
    optionListWidget->setObjectName(QStringLiteral("optionListWidget"));
    voteContentWidgetLayout->addWidget(optionListWidget);

    // Everything placed in contentWidget is hidden by folding and destroyed by setVoteInfoDeleted.
    // The title row above and the bottom margin below are outside it and survive both.
    voteInfoBottomWidget = new QWidget(contentWidget);
    voteInfoBottomWidget->setObjectName(QStringLiteral("voteInfoBottomWidget"));
    voteInfoBottomWidget->setFixedHeight(25);
    auto* bottomLayout = new QHBoxLayout(voteInfoBottomWidget);
    bottomLayout->setObjectName(QStringLiteral("voteInfoBottomLayout"));
    bottomLayout->setSpacing(2);
    bottomLayout->setContentsMargins(25, 0, 25, 0);
    timeDescriptionLabel = newLabel(voteInfoBottomWidget, "timeDescriptionLabel");
    bottomLayout->addWidget(timeDescriptionLabel);
    startTimeLabel = newLabel(voteInfoBottomWidget, "startTimeLabel");
    bottomLayout->addWidget(startTimeLabel);
    rangeLabel = newLabel(voteInfoBottomWidget, "rangeLabel");
    bottomLayout->addWidget(rangeLabel);
    endTimeDataLabel = newLabel(voteInfoBottomWidget, "endTimeDataLabel");
    bottomLayout->addWidget(endTimeDataLabel);
    bottomLayout->addItem(new QSpacerItem(160, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    voteBtn = new QPushButton(voteInfoBottomWidget);
    voteBtn->setObjectName(QStringLiteral("voteBtn"));
    voteBtn->setFixedSize(80, 24);
    bottomLayout->addWidget(voteBtn);
    voteContentWidgetLayout->addWidget(voteInfoBottomWidget);
    voteInfoWidgetLayout->addWidget(contentWidget);

    bottomMarginWidget = new QWidget(this);
    bottomMarginWidget->setObjectName(QStringLiteral("bottomMarginWidget"));
    bottomMarginWidget->setFixedHeight(10);
    voteInfoWidgetLayout->addWidget(bottomMarginWidget);
    // This must come last, since it writes to labels created throughout this method.
    retranslateUi();
}

// Sets only the texts that don't depend on the vote. On a deleted card it returns at once, because
// each label it would write to went with the content.
void VoteInfoWidget::retranslateUi()
{
    if (m_bDeleted)
        return;
    launchLabel->setText(tr("发起"));
    launchSpacerLabel->setText(tr("|"));
    peopleLabel->setText(tr("人"));
    participateLabel->setText(tr("参与"));
    participateSpacerLabel->setText(tr("|"));
    privacySpacerLabel->setText(tr("|"));
    timeDescriptionLabel->setText(tr("起止时间："));
    rangeLabel->setText(tr("至"));
}

void VoteInfoWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // The translated words beside the launcher's name may have new widths, so the room left
        // for the name has to be worked out again.
        fitLauncherName();
    }
}

// The title in the width its label has, in the font it draws with: a long one ends in "…" and
// shows whole in the tool tip.
void VoteInfoWidget::fitTitle()
{
    if (!titleLabel)
        return;
    // A style sheet font takes effect when the widget is polished. Measured before that, the title
    // would be elided for the wrong font.
    titleLabel->ensurePolished();
    const QString& title = m_voteInfo.voteTitle;
    // The width is held at 0 or above, as the contents rectangle of a label that has not been laid
    // out yet may be empty.
    const QString shown =
        InertText::elided(title, QFontMetrics(titleLabel->font()), qMax(0, titleLabel->contentsRect().width()));
    if (titleLabel->text() != shown)
        titleLabel->setText(shown);
    // An empty tool tip removes the one a longer title may have left before.
    titleLabel->setToolTip(shown == title ? QString() : InertText::toolTip(title));
}

// The launcher's name gets what the rest of the summary row leaves, in the font its style
// sheet gives it; beyond that it is elided and shown whole in the tool tip.
void VoteInfoWidget::fitLauncherName()
{
    if (m_bDeleted || !launchUserBtn)
        return;
    voteInfoSummaryWidget->ensurePolished();
    // With the button at zero width, the row's minimum size is just what the other items need. The
    // width set by the previous call would otherwise be counted in.
    launchUserBtn->setFixedWidth(0);
    QLayout* row = voteInfoSummaryWidget->layout();
    // The layout caches its size hints; without this the minimum size could date from before the
    // button was narrowed.
    row->invalidate();
    // For example, with a scale of 1, a width of 540 and 380 used by the rest, room is 160 and the
    // text may take 155. If the rest needs 520, the name still gets 40 rather than 20.
    const int room = qMax(DpiScale::scaleValue(40), maximumWidth() - row->minimumSize().width());
    const QFontMetrics metrics(launchUserBtn->font());
    const int slack = DpiScale::scaleValue(5);
    const QString shown = InertText::elided(m_strLauncherName, metrics, room - slack);
    launchUserBtn->setText(shown);
    launchUserBtn->setToolTip(shown == m_strLauncherName ? QString() : InertText::toolTip(m_strLauncherName));
    // The button is made as wide as the text shown, not as the room, so the word after the name
    // follows it directly.
    launchUserBtn->setFixedWidth(metrics.horizontalAdvance(shown) + slack);
}

void VoteInfoWidget::buildMenu()
{
    m_pMenu = new CMenuEx;
    m_pMenu->setMenuStyle(2);
    // Forwarding is offered in each case, the sharing entries only when their feature is on.
    // m_pForwardAction is kept so that slot_voteMenuClick can tell it from the others.
    m_pForwardAction = m_pMenu->addAction(tr("transmit"));
    if (MainEventProcess::isFeatureEnabled(0))
        m_shareActions << m_pMenu->addAction(tr("shareToFriends"));
    if (MainEventProcess::isFeatureEnabled(13))
        m_shareActions << m_pMenu->addAction(tr("分享到论坛"));
}

// Fills the style templates and applies them, at construction and again at each skin change. Only
// the accent colours come from the skin; greys and background are fixed.
void VoteInfoWidget::setSkinStyle()
{
    const SysUIData skin = CommonFun::getSysUIData();
    const QString grey = QStringLiteral("143,143,143");
    // Each arg() fills the lowest marker left, so the colour must be passed before the alpha. The
    // selectors name the labels by object name: renaming one in setupUi would lose its style.
    setStyleSheet(m_strWidgetStyle.arg(QStringLiteral("255,255,255")).arg(255) + m_strLaunchStyle.arg(grey).arg(255)
                  + m_strPeopleStyle.arg(grey).arg(255) + m_strPrivacyStyle.arg(grey).arg(255)
                  + m_strTimeStyle.arg(grey).arg(255));
    QFont iconFont = CommonFun::getIconFont();
    // Qt rejects a pixel size of zero or less, hence the lower bound of 1.
    iconFont.setPixelSize(qMax(1, DpiScale::scaleValue(13)));
    foldIconLabel->setFont(iconFont);
    foldIconLabel->setStyleSheet(QStringLiteral("color: rgba(143,143,143, 255);"));
    // What follows styles widgets of the content part, which a deleted card no longer has; the
    // title row above is still restyled.
    if (m_bDeleted)
        return;
    spacerLabel->setStyleSheet(m_strSpacerStyle.arg(QStringLiteral("224,224,224")).arg(255));
    launchUserBtn->setStyleSheet(m_strLaunchBtnStyle.arg(skin.getAccentTextColor())
                                 + m_strLaunchBtnDisabledStyle.arg(QStringLiteral("#8f8f8f")));
    exportBtn->setIconText(QString(QChar(0xE607)), 16, 0);
    shareBtn->setIconText(QString(QChar(0xE6C4)), 16, 0);
    deleteBtn->setIconText(QString(QChar(0xE622)), 16, 0);
    voteBtn->setStyleSheet(m_strVoteBtnStyle.arg(skin.getAccentColor()));
}

void VoteInfoWidget::slot_skinChange(SysUIData)
{
    setSkinStyle();
}

// setVoteInfo compares the launcher with this account to show a translated name instead of the
// user name, and slot_launchUserBtnClicked to choose what a click opens.
QString VoteInfoWidget::teamAccountId()
{
    return CommonFun::getConfigValue(CommonFun::getIMInfoIniPath(), QLatin1String(kTeamAccountKey),
                                     QLatin1String(kTeamAccountDefault))
        .toString();
}

bool VoteInfoWidget::isLauncher() const
{
    // The test for an empty id keeps a card without data from counting as the user's own when the
    // current user id is empty too.
    return !m_voteInfo.userId.isEmpty() && m_voteInfo.userId == CommonFun::getUserId();
}

void VoteInfoWidget::setStatusIcon(const QString& path)
{
    QPixmap icon(path);
    // A file that cannot be loaded gives a null pixmap, which is left unscaled and simply empties
    // the label.
    if (!icon.isNull())
        icon = icon.scaled(statusLabel->size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    statusLabel->setPixmap(icon);
    // A pixmap doesn't tell which file it came from, so the path is kept beside it as a property.
    statusLabel->setProperty("statusIcon", path);
}

// Sets the icon, the button text and the share button for a status. Any value other than 1, 2 or 3
// leaves them as they are.
void VoteInfoWidget::setVoteStatus(int nStatus)
{
    switch (nStatus) {
    case 1:
        setStatusIcon(QLatin1String(kUnderwayIcon));
        if (voteBtn)
            voteBtn->setText(tr("vote"));
        if (shareBtn)
            shareBtn->show();
        break;
    case 2:
        setStatusIcon(QLatin1String(kOverIcon));
        if (voteBtn) {
            voteBtn->setText(tr("alreadyOver"));
            voteBtn->setEnabled(false);
        }
        if (shareBtn)
            shareBtn->hide();
        break;
    // This changes only the icon and the share button; replacing the content with the deleted
    // notice is the work of setVoteInfoDeleted.
    case 3:
        setStatusIcon(QLatin1String(kDeletedIcon));
        if (shareBtn)
            shareBtn->hide();
        break;
    default:
        break;
    }
}

// Puts a vote on the card, and can be called again with newer data. Options are not shown here: a
// list already built is emptied, and showContent builds it anew.
void VoteInfoWidget::setVoteInfo(const VoteInfoData& voteInfo)
{
    // A deleted card cannot be brought back, since the widgets filled below no longer exist.
    if (m_bDeleted) {
        IMLOG_INFO << "VoteInfoWidget::setVoteInfo ignored on the deleted vote " << m_voteInfo.voteId << "\n";
        return;
    }
    m_voteInfo = voteInfo;
    // The stored list is cut, not just the shown one, so that showContent and exportResults keep
    // to the same limit.
    m_voteInfo.options = keptOptions(voteInfo.options);
    fitTitle();
    const bool launcher = isLauncher();
    if (launcher) {
        launchUserBtn->setText(tr("me"));
        // Users cannot open their own card from here; disabling the button also switches it to the
        // grey of the disabled style.
        launchUserBtn->setEnabled(false);
        deleteBtn->show();
        exportBtn->show();
    } else {
        // Cut before the button measures it; fitLauncherName elides what is left.
        launchUserBtn->setText(voteInfo.userId == teamAccountId()
                                   ? tr("pellowteam")
                                   : InertText::cut(voteInfo.userName, OutsideBounds::kVoteLauncherNameChars));
        launchUserBtn->setEnabled(true);
        deleteBtn->hide();
        exportBtn->hide();
    }
    // fitLauncherName overwrites the button's text with the elided one, so the full name is kept
    // here for later fits and the tool tip.
    m_strLauncherName = launchUserBtn->text();
    setVoteStatus(voteInfo.voteStatus);
    // Applies only to a running vote; on one that is over, the text set by setVoteStatus stands.
    if (voteInfo.userSubStatus && voteInfo.voteStatus == 1)
        voteBtn->setText(tr("alreadyVoted"));
    // The button starts disabled whatever the status; slot_optionSelected enables it once an
    // option of a running vote is selected.
    voteBtn->setEnabled(false);
    // voteType is also the number of choices allowed: 1 gives the single choice text, 3 puts "3"
    // between the two translated parts.
    optionLabel->setText(voteInfo.voteType == 1
                             ? tr("singleChoice")
                             : tr("forceVoteMax") + QString::number(voteInfo.voteType) + tr("forceVoteItem"));
    privacyLabel->setText(voteInfo.anonYmous ? tr("voteAnoynmous") : tr("votePublic"));
    fitLauncherName();
    startTimeLabel->setText(timeText(voteInfo.createTime));
    endTimeDataLabel->setText(timeText(voteInfo.endTime));
    // This has to follow setVoteStatus, which shows the button for a running vote. Without sharing
    // mode only the launcher keeps it.
    if (!voteInfo.sharingMode && !launcher)
        shareBtn->hide();
    participaterDataLabel->setText(QString::number(voteInfo.partakeNum));
    if (m_bOptionsLoaded) {
        optionListWidget->clearOptionList();
        m_bOptionsLoaded = false;
    }
}

// Switching folding off stops clicks on the title from acting but neither opens nor closes the
// content. The emptied icon label stays visible, so the title keeps its indent.
void VoteInfoWidget::setFoldable(bool bFoldable)
{
    m_bFoldable = bFoldable;
    if (!bFoldable) {
        foldIconLabel->setVisible(true);
        foldIconLabel->setText(QString());
    }
}

void VoteInfoWidget::setHostType(int nHostType)
{
    if (optionListWidget)
        optionListWidget->setHostType(nHostType);
}

// With false the glyph is cleared; with true the label keeps the text it has. It stays visible in
// both cases, as hiding it would shift the title.
void VoteInfoWidget::resetFoldIcon(bool bShow)
{
    foldIconLabel->setVisible(true);
    if (!bShow)
        foldIconLabel->setText(QString());
}

// The option list is only hidden, not emptied, so opening the card again shows it without a
// rebuild and with the selection still in place.
void VoteInfoWidget::foldContent()
{
    m_bExpanded = false;
    foldIconLabel->setText(kFoldedGlyph);
    contentWidget->hide();
}

void VoteInfoWidget::showContent()
{
    // Sent before anything changes, so directly connected receivers run before the list is built.
    // It is sent on each call, even when the card is already open.
    emit signal_showContent(m_voteInfo.voteId);
    m_bExpanded = true;
    if (m_bFoldable)
        foldIconLabel->setText(kUnfoldedGlyph);
    if (!m_bOptionsLoaded && optionListWidget) {
        m_bOptionsLoaded = true;
        // Voting needs a user who has not voted yet and a vote that is not over.
        const bool canVote = !m_voteInfo.userSubStatus && m_voteInfo.voteStatus != 2;
        // The launcher and those who have voted see the results. Others see them only if
        // voteResType is not 0: with 0, a user who has yet to vote gets the options without
        // results.
        bool showResult = true;
        if (!isLauncher() && !m_voteInfo.userSubStatus)
            showResult = m_voteInfo.voteResType != 0;
        // This code runs again after setVoteInfo has emptied the list. Without UniqueConnection
        // each pass would add a connection, and one selection would call the slot several times.
        connect(optionListWidget, &VoteItemListWidget::signal_optionSelected, this,
                &VoteInfoWidget::slot_optionSelected, Qt::UniqueConnection);
        optionListWidget->initOptionList(m_voteInfo, canVote, showResult);
    }
    contentWidget->show();
}

void VoteInfoWidget::clearContentLayout()
{
    // takeAt hands over the item, so both it and its widget must be deleted here, the widget first
    // because it is reached through the item. Deleting the widgets also destroys their children,
    // such as the buttons and labels. The loop ends when the empty layout returns null.
    while (QLayoutItem* item = voteContentWidgetLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

bool VoteInfoWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == titleLabel && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        fitTitle();
    if (watched == titleWidget && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A right-button release is swallowed, so it neither folds the card nor reaches the title
        // row.
        if (mouse->button() == Qt::RightButton)
            return true;
        // A release outside the row does nothing, so a press can be called off by moving the mouse
        // away.
        if (titleWidget->rect().contains(mouse->pos()) && m_bFoldable) {
            if (m_bExpanded)
                foldContent();
            else
                showContent();
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Keeps the selection for slot_voteBtnClicked to send. Taking back the last choice gives an empty
// list, which disables the button again.
void VoteInfoWidget::slot_optionSelected(QStringList optionList)
{
    m_selectedOptions = optionList;
    if (m_voteInfo.voteStatus == 1 && voteBtn)
        voteBtn->setEnabled(!optionList.isEmpty());
}

void VoteInfoWidget::slot_voteBtnClicked()
{
    if (!voteBtn)
        return;
    // Disabled before the request goes out, so a second click cannot send the vote twice; a failed
    // reply enables it again.
    voteBtn->setEnabled(false);
    auto* request = new HttpVote;
    connect(request, &HttpVote::signal_sendVoteResultFinished, this, &VoteInfoWidget::slot_sendVoteResultFinished);
    // An expired login is that call's one report: the button must not stay disabled.
    const QString voteId = m_voteInfo.voteId;
    // With the card as context object, Qt drops the connection when the card is destroyed, and the
    // lambda cannot run on a dead one.
    connect(request, &HttpVote::signal_UserOverdue, this, [this, voteId] {
        slot_sendVoteResultFinished(false, voteId, VoteInfoData(), 480);
    });
    request->sendVoteResult(m_voteInfo.voteId, m_selectedOptions);
}

void VoteInfoWidget::slot_sendVoteResultFinished(bool bSucced, QString strVoteId, VoteInfoData voteInfo,
                                                 int nStatusCode)
{
    // The reply may arrive after the card was turned into a deleted one, when the button, label
    // and list used below are gone.
    if (m_bDeleted)
        return;
    if (bSucced) {
        voteBtn->setText(tr("alreadyVoted"));
        voteBtn->setEnabled(false);
        participaterDataLabel->setText(QString::number(voteInfo.partakeNum));
        // Voters are shown only if the reply says that the user has voted and the vote is not
        // anonymous.
        const bool showVoters = voteInfo.userSubStatus && !voteInfo.anonYmous;
        // The reply brings its own option list, so it is cut to the limit just as in setVoteInfo.
        optionListWidget->updateOptionList(keptOptions(voteInfo.options), voteInfo.voteNum, showVoters, strVoteId,
                                           voteInfo.voteTitle);
        return;
    }
    // This must come before the deleted case below, which destroys the button.
    voteBtn->setEnabled(true);
    // Status 3 in a failed reply means that the vote was deleted in the meantime: the card then
    // shows that itself instead of emitting a failure.
    if (voteInfo.voteStatus == 3)
        setVoteInfoDeleted(m_voteInfo.voteId, m_voteInfo.voteTitle);
    else
        emit signal_voteFailed(m_voteInfo.voteId, nStatusCode);
}

// Can be called more than once: later calls still update id, title and icon, but the content is
// replaced only the first time.
void VoteInfoWidget::setVoteInfoDeleted(QString strVoteId, QString strTitle)
{
    m_voteInfo.voteId = strVoteId;
    m_voteInfo.voteTitle = strTitle;
    m_voteInfo.voteStatus = 3;
    fitTitle();
    if (shareBtn)
        shareBtn->hide();
    setStatusIcon(QLatin1String(kDeletedIcon));
    if (m_bDeleted)
        return;
    // Set before the widgets are destroyed, so that code reached during their deletion already
    // finds the card marked as deleted.
    m_bDeleted = true;
    clearContentLayout();
    voteContentWidgetLayout->setContentsMargins(0, 10, 0, 0);
    voteContentWidgetLayout->addWidget(new DeleteStatusWidget(contentWidget));
}

void VoteInfoWidget::slot_deleteBtnClicked()
{
    // The dialog blocks until it is answered, and any result but 1 leaves the vote alone.
    BaseDialogEx dialog(nullptr, tr("tip"), tr("deleteVoteNotice"), 180, 14, 0);
    if (dialog.execDialog() != 1)
        return;
    auto* request = new HttpVote;
    connect(request, &HttpVote::signal_removeVoteFinished, this, &VoteInfoWidget::slot_removeVoteFinished);
    // The id is copied for the lambda, so the failure names the vote the request was made for even
    // if setVoteInfo has since put another on the card.
    const QString voteId = m_voteInfo.voteId;
    connect(request, &HttpVote::signal_UserOverdue, this,
            [this, voteId] { slot_removeVoteFinished(false, voteId, 480); });
    request->removeVote(m_voteInfo.voteId);
}

// Only passes the result on; the card does not change or remove itself, which is left to the
// receivers of the two signals.
void VoteInfoWidget::slot_removeVoteFinished(bool bSucced, QString strVoteId, int nStatusCode)
{
    if (bSucced)
        emit signal_deleteVote(strVoteId);
    else
        emit signal_deleteVoteFailed(strVoteId, nStatusCode);
}

void VoteInfoWidget::slot_exportBtnClicked()
{
    const QString path = QFileDialog::getSaveFileName(
        nullptr, tr("exportVotingResults"),
        QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).absolutePath(),
        QStringLiteral(" (*.txt)"));
    // The path is empty when the file dialog was cancelled.
    if (path.isEmpty())
        return;
    exportResults(path);
}

// Writes UTF-8 text: the title on the first line, then one line per option with its title, four
// spaces and its count text. A vote without options gives the title line alone.
bool VoteInfoWidget::exportResults(const QString& strFilePath) const
{
    QByteArray text = m_voteInfo.voteTitle.toUtf8() + '\n';
    for (const VoteOptionData& option : m_voteInfo.options) {
        text += (option.title + QStringLiteral("    ")
                 + VoteWindowParts::countText(option.selectNum, m_voteInfo.voteNum, option.totalPercentage)
                 + QLatin1Char('\n'))
                    .toUtf8();
    }
    QSaveFile file(strFilePath);
    // QSaveFile writes to a temporary file and replaces the target only in commit(). If any of the
    // three steps fails, the later ones are skipped and an existing file keeps its old content.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
        IMLOG_WARN << "VoteInfoWidget::exportResults cannot write " << strFilePath << "\n";
        return false;
    }
    return true;
}

void VoteInfoWidget::slot_launchUserBtnClicked()
{
    if (MainEventProcess::isOnline()) {
        if (m_voteInfo.userId == teamAccountId())
            MainEventProcess::sendHarrelview4686();
        else
            MainEventProcess::showUserCard(m_voteInfo.userId);
        return;
    }
    // Created on the heap because it deletes itself when closed, so the pointer must not be used
    // after execDialog.
    auto* dialog = new BaseDialogEx(nullptr, tr("tip"), tr("cannotSearchForOtherInfoForSelfOffLine"), 180, 6, 0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->execDialog();
}

// The menu is only shown here, without waiting; the choice arrives later through its triggered
// signal in slot_voteMenuClick. Having no parent, it is placed in screen coordinates, which
// QCursor::pos() gives.
void VoteInfoWidget::slot_shareBtnClicked()
{
    m_pMenu->move(QCursor::pos());
    m_pMenu->show();
}

void VoteInfoWidget::slot_voteMenuClick(QAction* action)
{
    // Entries are told apart by pointer, so translated texts play no part. All the sharing entries
    // lead to the same shareVote.
    if (action == m_pForwardAction)
        forwardVote();
    else if (m_shareActions.contains(action))
        shareVote();
}

void VoteInfoWidget::forwardVote()
{
    // Only what identifies the vote goes along, namely launcher, title, id and sharing mode;
    // options and counts do not.
    VoteMsgData vote;
    vote.uid = m_voteInfo.userId;
    vote.name = m_voteInfo.userName;
    vote.title = m_voteInfo.voteTitle;
    vote.vid = m_voteInfo.voteId;
    vote.sm = m_voteInfo.sharingMode;
    MainEventProcess::sendVoteMenu(vote);
}

void VoteInfoWidget::shareVote()
{
    // The main window is looked up on each call; if none is installed, the share is dropped with a
    // warning before anything is allocated.
    IVoteMainWindow* window = IVoteMainWindow::installed();
    if (!window) {
        IMLOG_WARN << "VoteInfoWidget::shareVote no main window to share vote " << m_voteInfo.voteId << "\n";
        return;
    }
    auto* content = new DynamicVoteContent;
    content->vid = m_voteInfo.voteId;
    content->t = m_voteInfo.voteTitle;
    content->n = m_voteInfo.userName;
    content->uid = m_voteInfo.userId;
    content->sm = m_voteInfo.sharingMode;
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << qint64(reinterpret_cast<quintptr>(content));
    window->showMainWindow();
    window->showDynamicData(payload, 1);
}
