/*
 * Shows one option of a vote as a row and reports clicks and keys on it as a choice.
 * setOptionInfo() fills the state that the drawing and event methods read. A click does not mark
 * the row: it emits signal_OptionSelect, and setSelected() changes the mark. Where voters may be
 * seen, a click also fetches their first page, and the answer opens a VoteOptionDetail panel over
 * the host window that setHostType() named. The panel belongs to that host, so the row holds it
 * through a QPointer and makes it again when it is gone.
 */
#include "vote/VoteMsgItemWidget.h"
#include "vote/VoteWindowParts.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "ctrls/BaseDialogEx.h"
#include "http/CHttpFunNew.h"
#include "http/HttpVote.h"
#include "vote/ProWidget.h"
#include "vote/VoteDetailWidget.h"
#include "vote/VoteIcons.h"
#include "vote/VoteOptionDetail.h"
#include "vote/VoteOptionPicture.h"
#include "vote/VoteWidget.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSpacerItem>

// The order matters: the filters need the children from setupUi(), initStyle() needs
// m_strLabelStyle, and scaling comes last so that it covers the finished tree.
VoteMsgItemWidget::VoteMsgItemWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    for (QWidget* watched : {static_cast<QWidget*>(label), static_cast<QWidget*>(label_2),
                             static_cast<QWidget*>(widget), static_cast<QWidget*>(lblbtn),
                             static_cast<QWidget*>(piclbl)})
        watched->installEventFilter(this);
    m_strLabelStyle = QStringLiteral("QLabel{font-size: 12px '微软雅黑'; color: rgba(%1, %2)}");
    initStyle();
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &VoteMsgItemWidget::slot_skinChange);
    DpiScale::scaleWidget(this);
}

VoteMsgItemWidget::~VoteMsgItemWidget() = default;

void VoteMsgItemWidget::setupUi()
{
    setObjectName(QStringLiteral("VoteMsgItemWidget"));
    resize(518, 40);
    setMinimumSize(518, 0);
    setMaximumSize(518, 16777215);
    horizontalLayout_3 = new QHBoxLayout(this);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(4);
    horizontalLayout_3->setContentsMargins(1, 1, 1, 1);
    piclbl = new QLabel(this);
    piclbl->setObjectName(QStringLiteral("piclbl"));
    piclbl->setFixedSize(38, 38);
    horizontalLayout_3->addWidget(piclbl);
    widget = new ProWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setMinimumSize(476, 38);
    widget->setMaximumSize(518, 38);
    widget->setCursor(Qt::PointingHandCursor);
    auto* horizontalLayout_2 = new QHBoxLayout(widget);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(5, 0, 5, 0);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    lblbtn = new QLabel(widget);
    lblbtn->setObjectName(QStringLiteral("lblbtn"));
    lblbtn->setFixedSize(18, 18);
    horizontalLayout->addWidget(lblbtn);
    horizontalLayout->addItem(new QSpacerItem(3, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    label_2 = new QLabel(widget);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setEnabled(false);
    label_2->setMinimumSize(300, 30);
    label_2->setTextFormat(Qt::PlainText);
    // The title takes the row up to the count, whatever its length: it is elided to that.
    label_2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    horizontalLayout->addWidget(label_2, 1);
    horizontalLayout->addItem(new QSpacerItem(5, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label = new QLabel(widget);
    label->setObjectName(QStringLiteral("label"));
    label->setMinimumWidth(75);
    label->setTextFormat(Qt::PlainText);
    horizontalLayout->addWidget(label);
    horizontalLayout_2->addLayout(horizontalLayout);
    horizontalLayout_3->addWidget(widget);
    retranslateUi();
}

void VoteMsgItemWidget::retranslateUi()
{
    setWindowTitle(QCoreApplication::translate("VoteMsgItemWidget", "Form"));
    piclbl->setText(QString());
    lblbtn->setText(QString());
    label_2->setText(m_optionItem.title);
    label->setText(QString());
}

// Refills the whole row, so it can be called again for new data. The state is stored first because
// fitTitle(), initStyle() and updateView() read it from the members. bCanVote makes the row a
// choice, bShowVoters lets a click open the voters, and bShowResult shows the count and fills the
// bar.
void VoteMsgItemWidget::setOptionInfo(bool bShowResult, bool bCanVote, const VoteOptionData& option, int nVoteNum,
                                      bool bShowVoters, QString strVoteId, bool bAlreadyVoted, bool bPictureRow)
{
    m_optionItem = option;
    // The row shows one line: the rest of a title is never laid out (nor kept).
    m_optionItem.title = InertText::cut(option.title, OutsideBounds::kVoteOptionTitleChars);
    m_bCanVote = bCanVote;
    m_nSelectNum = option.selectNum;
    m_bSelected = option.optionSelect;
    m_strPercent = VoteWindowParts::percentShown(option.totalPercentage);
    m_nVoteNum = nVoteNum;
    m_bAlreadyVoted = bAlreadyVoted;
    m_bShowVoters = bShowVoters;
    m_bPictureRow = bPictureRow;
    m_strVoteId = strVoteId;
    m_strOptionId = option.optionId;
    m_bShowResult = bShowResult;
    // Reached by Tab only: a click chooses without leaving the hover look behind.
    setFocusPolicy(bCanVote ? Qt::TabFocus : Qt::NoFocus);

    if (bShowVoters) {
        widget->setCursor(Qt::PointingHandCursor);
        widget->setToolTip(tr("checkoptiondetail"));
    } else {
        widget->setCursor(Qt::ArrowCursor);
    }
    fitTitle();
    // A hidden result gives a ratio of 0, so the bar does not give the count away. The ratio comes
    // from the percentage text, which keeps bar and figure in step.
    m_fRatio = bShowResult ? VoteWindowParts::percentRatio(m_strPercent) : 0.0f;
    // initStyle() puts the unchecked icon on the row whatever its state; updateView() must follow
    // to bring a selected row's mark back.
    initStyle();
    updateView();
    installEventFilter(this);
}

// Host kinds other than 0 and 1 are stored, but the test below is false for them and no panel is
// made.
void VoteMsgItemWidget::setHostType(int nHostType)
{
    m_nHostType = nHostType;
    // A host window that does not exist yet is not made for this: the window comes with
    // the first opening then.
    const bool hostExists = nHostType == 0 ? VoteWidget::existing() != nullptr
                                           : nHostType == 1 && VoteDetailWidget::existing() != nullptr;
    if (hostExists)
        makeOptionDetail();
}

// One voters window per host kind, reused by every later opening.
void VoteMsgItemWidget::makeOptionDetail()
{
    if (m_nHostType != 0 && m_nHostType != 1)
        return;
    // The QPointer is null once the host has deleted the panel, so this test fails then and a new
    // one is made.
    if (m_pOptionDetail && m_nOptionDetailHost == m_nHostType)
        return;
    // The row has moved to the other kind of host, and the old panel lies on the wrong window.
    // deleteLater() lets an event it is handling finish first.
    if (m_pOptionDetail)
        m_pOptionDetail->deleteLater();
    m_nOptionDetailHost = m_nHostType;
    if (m_nHostType == 0) {
        VoteWidget* host = VoteWidget::instance();
        m_pOptionDetail = new VoteOptionDetail(host);
        connect(m_pOptionDetail, &VoteOptionDetail::signal_close, host, &VoteWidget::slot_closeMask);
    } else {
        VoteDetailWidget* host = VoteDetailWidget::instance();
        m_pOptionDetail = new VoteOptionDetail(host);
        connect(m_pOptionDetail, &VoteOptionDetail::signal_close, host, &VoteDetailWidget::slot_closeMask);
    }
    m_pOptionDetail->hide();
}

VoteOptionDetail* VoteMsgItemWidget::optionDetail() const
{
    return m_pOptionDetail;
}

// Nothing opens at once: the panel is made ready, the first page is asked for, and
// slot_getVoteUserFinished() shows the panel with the answer.
void VoteMsgItemWidget::openVoters()
{
    if (!MainEventProcess::isOnline()) {
        auto* dialog = new BaseDialogEx(nullptr, tr("tip"), tr("offlinenooptiondetail"), 180, 6, 0);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->setCloseOnOk(true);
        dialog->show();
        dialog->activateWindow();
        return;
    }
    makeOptionDetail();
    auto* request = new HttpVote;
    connect(request, &HttpVote::signal_getVoteUserFinished, this, &VoteMsgItemWidget::slot_getVoteUserFinished);
    // The page size must be the panel's own: showFirstPage() takes a page shorter than that as the
    // last one.
    request->getVoteUser(m_strVoteId, m_strOptionId, 1, VoteOptionDetail::kServerPageSize);
}

void VoteMsgItemWidget::slot_getVoteUserFinished(bool bSucced, const QList<VoteOptionSelectInfo>& list, int nCode,
                                                 int nStatusCode)
{
    // Code 1 leads to the deleted-vote view of the detail window; a row with another host kind
    // just opens nothing.
    if (nCode == 1) {
        if (m_nHostType == 1)
            VoteDetailWidget::instance()->showDeletedVote(m_strVoteId, m_strVoteTitle);
        return;
    }
    if (!m_pOptionDetail)
        return;
    QPoint position;
    QWidget* host = m_pOptionDetail->parentWidget();
    if (m_nHostType == 0 && m_nOptionDetailHost == 0) {
        static_cast<VoteWidget*>(host)->showMask();
    } else if (m_nHostType == 1 && m_nOptionDetailHost == 1) {
        static_cast<VoteDetailWidget*>(host)->showMask();
    } else {
        host = nullptr;
    }
    // Centred in the host's own coordinates, as the panel is its child: a host 800 wide and a
    // panel 520 wide give x = 140. With no matching host the position stays at 0, 0.
    if (host)
        position = QPoint((host->width() - m_pOptionDetail->width()) / 2,
                          (host->height() - m_pOptionDetail->height()) / 2);
    m_pOptionDetail->setOptionInfo(m_strVoteId, m_optionItem, m_bPictureRow);
    m_pOptionDetail->showFirstPage(bSucced, list, nStatusCode);
    m_pOptionDetail->show();
    m_pOptionDetail->raise();
    m_pOptionDetail->move(position);
}

void VoteMsgItemWidget::setSelected(bool bSelected)
{
    m_bSelected = bSelected;
    updateSelectedLook(bSelected);
}

void VoteMsgItemWidget::initStyle()
{
    // Mode 3 is the resting look of a row open to voting, which mode 4 replaces under the pointer
    // or with keyboard focus.
    widget->setProgress(m_bCanVote ? 3 : (m_bSelected ? 1 : 2), m_fRatio);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label_2->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const QString style = DpiScale::scaleStyleSheet(m_strLabelStyle.arg(QStringLiteral("130,130,130")).arg(255));
    for (QLabel* text : {label, label_2}) {
        text->setStyleSheet(style);
        text->setAttribute(Qt::WA_TranslucentBackground);
    }
    lblbtn->setStyleSheet(QStringLiteral("background:transparent;"));
    VoteIcons::setCheckIcon(lblbtn, VoteIcons::Normal);
}

void VoteMsgItemWidget::updateView()
{
    updateSelectedLook(m_bSelected);
    // The check mark serves the choosing and goes once the user has voted; only then does a
    // picture row show its picture.
    if (m_bAlreadyVoted) {
        lblbtn->hide();
        if (m_bPictureRow) {
            piclbl->show();
            setVoteItemPic(m_optionItem.objectId);
            piclbl->setCursor(Qt::PointingHandCursor);
        } else {
            piclbl->hide();
        }
    } else {
        lblbtn->show();
        piclbl->hide();
    }
    if (m_bShowResult) {
        label->setText(VoteWindowParts::countText(m_nSelectNum, m_nVoteNum, m_strPercent));
        label->show();
    } else {
        label->hide();
    }
}

void VoteMsgItemWidget::updateSelectedLook(bool bOn)
{
    if (bOn) {
        VoteIcons::setCheckIcon(lblbtn, VoteIcons::Chosen);
        widget->setShowBorder(m_bCanVote && bOn);
    } else {
        VoteIcons::setCheckIcon(lblbtn, VoteIcons::Normal);
        widget->setProgress(3, m_fRatio);
        widget->setShowBorder(false);
    }
}

// Measures with the label's real font and width, so it runs again when the label is resized. The
// tooltip holds the title only when the shown text differs from it.
void VoteMsgItemWidget::fitTitle()
{
    // Applies the style sheet now: before that, fontMetrics() could measure with another font.
    label_2->ensurePolished();
    const QString shown = InertText::elided(m_optionItem.title, label_2->fontMetrics(), label_2->contentsRect().width());
    label_2->setText(shown);
    label_2->setToolTip(shown == m_optionItem.title ? QString() : InertText::toolTip(m_optionItem.title));
}

// Watches the children, as clicks and hover land on them and not on the row. Nothing is swallowed:
// the event goes on to its widget.
bool VoteMsgItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    // The label already has its new size when this arrives. Setting the text cannot start a loop,
    // since the Ignored policy keeps the text out of the width.
    if (watched == label_2 && event->type() == QEvent::Resize)
        fitTitle();
    if (watched == widget && m_bCanVote) {
        if (event->type() == QEvent::Enter) {
            widget->setProgress(4, m_fRatio);
        } else if (event->type() == QEvent::Leave) {
            if (!m_bSelected)
                widget->setProgress(3, m_fRatio);
        } else if (event->type() == QEvent::MouseButtonPress
                   && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            emit signal_OptionSelect(m_strOptionId);
        }
    }
    // The choice goes out on press and the voters open on release, so a row that allows both does
    // both, in that order.
    if (watched == widget && m_bShowVoters && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        openVoters();
    if (watched == piclbl && event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        MainEventProcess::sendBrelinviewShowPicture(m_strPicPath, QStringList{m_strPicPath});
    return QWidget::eventFilter(watched, event);
}

void VoteMsgItemWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    if (m_bCanVote)
        widget->setProgress(4, m_fRatio);
}

// Under the pointer the look stays; the Leave event takes it away later.
void VoteMsgItemWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (m_bCanVote && !m_bSelected && !widget->underMouse())
        widget->setProgress(3, m_fRatio);
}

// Keys that do not choose go to the base class, which lets the parent have them.
void VoteMsgItemWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_bCanVote && VoteWindowParts::isChoiceKey(event))
        emit signal_OptionSelect(m_strOptionId);
    else
        QWidget::keyPressEvent(event);
}

void VoteMsgItemWidget::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Only the window title is set anew: retranslateUi() would empty the count and put the full
    // title in place of the elided one.
    if (event->type() == QEvent::LanguageChange) {
        setWindowTitle(QCoreApplication::translate("VoteMsgItemWidget", "Form"));
    }
}

void VoteMsgItemWidget::slot_skinChange(const SysUIData&)
{
    updateSelectedLook(m_bSelected);
}

// Shows a picture already at hand at once; otherwise fetchFor() starts a fetch and
// slot_pictureFetched() puts the picture on the label. The path is kept for the double click that
// opens the viewer.
void VoteMsgItemWidget::setVoteItemPic(const QString& strObjectId)
{
    const VoteOptionPicture::Shown shown = VoteOptionPicture::show(strObjectId, "VoteMsgItemWidget");
    m_strPicPath = shown.path;
    if (!shown.fetch.isEmpty()) {
        VoteOptionPicture::fetchFor(this, shown.fetch);
        return;
    }
    VoteOptionPicture::showOn(piclbl, m_strPicPath);
}

void VoteMsgItemWidget::slot_pictureFetched(const QString& final)
{
    if (final.isEmpty())
        return;
    m_strPicPath = final;
    VoteOptionPicture::showOn(piclbl, m_strPicPath);
}

void VoteMsgItemWidget::resizePic(QString strFilePath)
{
    VoteOptionPicture::resizePic(strFilePath, "VoteMsgItemWidget");
}
