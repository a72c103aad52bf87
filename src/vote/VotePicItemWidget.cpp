/*
 * Draws one picture tile and turns mouse, focus and key events into looks and a choice signal.
 * setOptionInfo fills the tile, and setSelected then restyles it through applyLook, which builds
 * style sheets from the templates set in the constructor. A click on the check area or a choice
 * key emits signal_OptionSelect but leaves m_bSelected alone, so the receiver has to call
 * setSelected or setOptionInfo to make the choice stick. The picture appears at once or later
 * through slot_pictureFetched, and m_strPicPath names the file that the viewer and the save action
 * use.
 */
#include "vote/VotePicItemWidget.h"
#include "vote/VoteWindowParts.h"

#include "appcore/MainEventProcess.h"
#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "ctrls/CMenuEx.h"
#include "http/CHttpFunNew.h"
#include "vote/VoteIcons.h"
#include "vote/VoteOptionPicture.h"

#include <QAction>
#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSaveFile>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

const char* const kPressedFrame = "rgba(0,186,32,255)";

// Six significant digits drop the noise a float shows once widened: 0.999f becomes about
// 0.99900001 as a double and is written as 0.999 in the gradient.
QString ratioText(float value)
{
    return QString::number(double(value), 'g', 6);
}

} // namespace

// The order matters: setupUi makes the widgets that the filters and sheets refer to, and the three
// templates must be filled before setSelected, since applyLook builds its sheets from them.
VotePicItemWidget::VotePicItemWidget(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    m_pMenu = new CMenuEx(widget);
    m_pMenu->setMenuStyle(2);
    m_pActLookup = new QAction(tr("lookupOriginalPic"), widget);
    m_pActSaveAs = new QAction(tr("saveas"), widget);
    m_pMenu->addAction(m_pActLookup);
    m_pMenu->addAction(m_pActSaveAs);
    // The cast gives the braced list one element type. A press on lblbtn is ignored by the label
    // and passed up to btnWidget, where eventFilter acts on it.
    for (QWidget* watched : {btnWidget, widget, static_cast<QWidget*>(lblbtn), backWidget})
        watched->installEventFilter(this);

    m_strBgStyle = QStringLiteral("QWidget{background-color: rgba(%1, %2);}");
    m_strBorderStyle = QStringLiteral("QWidget#backWidget{border:1px solid %1;}");
    // The strip is a gradient of four stops: one colour from 0 to %5, another from %8 to 1, and
    // the change between them. Chained arg calls fill the lowest number still left, so the values
    // must be passed in the order %1 to %12.
    m_strProgressStyle = QStringLiteral(
        "padding-left:10px;color: rgba(%1, %2); font-size:12px;background-color: qlineargradient(spread : pad, "
        "x1 : 0, y1 : 0, x2 : 1, y2 : 0, stop : 0 rgba(%3, %4), stop : %5 rgba(%6, %7), stop : %8 rgba(%9, %10), "
        "stop : 1 rgba(%11, %12)); ");
    setSelected(false);
    setStyleSheet(m_strBgStyle.arg(QStringLiteral("244,244,244")).arg(255));
    lblbtn->setStyleSheet(QStringLiteral("background:transparent;"));
    VoteIcons::setCheckIcon(lblbtn, VoteIcons::Normal);
    lblInfo->setStyleSheet(QStringLiteral("font-family:Microsoft YaHei; font-size:12px;padding-left:8px;"));
    const QString white = QStringLiteral("255, 255, 255");
    const QString none = QStringLiteral("0,0,0");
    lblprogress->setStyleSheet(m_strProgressStyle.arg(QStringLiteral("148,148,148")).arg(255).arg(white).arg(255)
                                   .arg(0).arg(white).arg(255).arg(0).arg(none).arg(0).arg(none).arg(0));
    btnWidget->setStyleSheet(QStringLiteral("background:transparent;"));
    DpiScale::scaleWidget(this);
    connect(m_pMenu, &QMenu::triggered, this, &VotePicItemWidget::slot_menuClick);
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &VotePicItemWidget::slot_skinChange);
}

VotePicItemWidget::~VotePicItemWidget() = default;

void VotePicItemWidget::setupUi()
{
    setObjectName(QStringLiteral("VotePicItemWidget"));
    // The parts add up to this size: 142 picture + 38 title + 25 strip + 2 margins of 1 = 207
    // high, and 142 + 2 = 144 wide. Resizing one part means changing this too.
    setFixedSize(144, 207);
    setWindowTitle(QCoreApplication::translate("VotePicItemWidget", "VotePicItemWidget"));
    auto* verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);
    backWidget = new QWidget(this);
    // applyLook addresses this widget by name in its border rule, so the frame is lost if the name
    // changes.
    backWidget->setObjectName(QStringLiteral("backWidget"));
    verticalLayout_3->addWidget(backWidget);
    auto* verticalLayout_2 = new QVBoxLayout(backWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(1, 1, 1, 1);
    widget = new QWidget(backWidget);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedSize(142, 142);
    widget->setCursor(Qt::ArrowCursor);
    verticalLayout_2->addWidget(widget);
    // The option's picture, under the check button; the picture cache fills it.
    pictureLabel = new QLabel(widget);
    pictureLabel->setObjectName(QStringLiteral("pictureLabel"));
    pictureLabel->setFixedSize(142, 142);
    // Lets clicks fall through to widget, where eventFilter waits for the double click that opens
    // the viewer.
    pictureLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
    pictureLabel->lower();
    auto* verticalLayout = new QVBoxLayout(widget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(12, 0, 0, 12);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnWidget = new QWidget(widget);
    btnWidget->setObjectName(QStringLiteral("btnWidget"));
    btnWidget->setFixedSize(48, 48);
    btnWidget->setCursor(Qt::PointingHandCursor);
    auto* verticalLayout_4 = new QVBoxLayout(btnWidget);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);
    // 15 + 18 + 15 = 48: the margins stretch the click area around the mark to the whole of
    // btnWidget.
    verticalLayout_4->setContentsMargins(15, 15, 15, 15);
    lblbtn = new QLabel(btnWidget);
    lblbtn->setObjectName(QStringLiteral("lblbtn"));
    lblbtn->setFixedSize(18, 18);
    lblbtn->setCursor(Qt::PointingHandCursor);
    verticalLayout_4->addWidget(lblbtn);
    horizontalLayout->addWidget(btnWidget);
    verticalLayout->addLayout(horizontalLayout);
    verticalLayout->addItem(new QSpacerItem(20, 121, QSizePolicy::Minimum, QSizePolicy::Expanding));
    lblInfo = new QLabel(backWidget);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setFixedSize(142, 38);
    lblInfo->setCursor(Qt::ArrowCursor);
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblInfo->setTextFormat(Qt::PlainText);
    verticalLayout_2->addWidget(lblInfo);
    lblprogress = new QLabel(backWidget);
    lblprogress->setObjectName(QStringLiteral("lblprogress"));
    lblprogress->setFixedHeight(25);
    lblprogress->setTextFormat(Qt::PlainText);
    lblprogress->setCursor(Qt::ArrowCursor);
    verticalLayout_2->addWidget(lblprogress);
    // Takes up the 25 pixels left when setOptionInfo hides the strip, so picture and title stay in
    // place.
    verticalLayout_2->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

void VotePicItemWidget::setOptionInfo(VoteOptionData option, bool bShowResult, bool bCanVote, int nVoteNum)
{
    m_strOptionId = option.optionId;
    m_bSelected = option.optionSelect;
    m_bCanVote = bCanVote;
    // Reached by Tab only: a click chooses without leaving the hover look behind.
    setFocusPolicy(bCanVote ? Qt::TabFocus : Qt::NoFocus);
    lblprogress->setVisible(bShowResult);
    setVoteItemPic(option.objectId);
    // Has to match the family and size in lblInfo's style sheet, or the title would be measured in
    // another font than it is drawn in. The wrap width keeps 8 pixels free on both sides:
    // unscaled, 142 - 16 = 126.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(DpiScale::scaleValue(12));
    const QFontMetrics metrics(font);
    // Cut before it is measured; the label is two lines high.
    lblInfo->setText(CommonFun::wrapTextByWidth(lblInfo->width() - 2 * DpiScale::scaleValue(8),
                                                InertText::cut(option.title, OutsideBounds::kVoteOptionTitleChars),
                                                metrics, OutsideBounds::kVotePictureTitleLines));
    lblprogress->setText(VoteWindowParts::countText(option.selectNum, nVoteNum, option.totalPercentage));
    m_fRatio = VoteWindowParts::percentRatio(option.totalPercentage);
    // A full strip would put its end stop at 1.001, outside the gradient's range of 0 to 1. With
    // 0.999 the end stop is 1.
    if (m_fRatio == 1.0f)
        m_fRatio = 0.999f;
    // The colour changes within this thousandth, which looks like a hard edge: at one half, the
    // strip runs to 0.5 and is transparent from 0.501.
    m_fRatioEnd = m_fRatio + 0.001f;
    // Comes last because applyLook writes both ratios into the strip's sheet.
    setSelected(m_bSelected);
}

// Emits nothing, so a receiver of signal_OptionSelect can call it without starting a loop. A tile
// that is no longer chosen returns to the hover look while m_bHovered holds.
void VotePicItemWidget::setSelected(bool bSelected)
{
    m_bSelected = bSelected;
    updateCheckIcon(bSelected);
    if (bSelected)
        applyLook(Look::Chosen, CommonFun::getSysUIData().getAccentColor());
    else
        applyLook(m_bHovered ? Look::Hovered : Look::Plain);
}

void VotePicItemWidget::updateCheckIcon(bool bOn)
{
    VoteIcons::setCheckIcon(lblbtn, bOn ? VoteIcons::Chosen : VoteIcons::Normal);
}

void VotePicItemWidget::applyLook(Look look, const QString& frame)
{
    const bool plain = look == Look::Plain;
    const QString background = plain ? QStringLiteral("244,244,244") : QStringLiteral("235,251,235");
    QString style = m_strBgStyle.arg(background).arg(255);
    if (look == Look::Chosen || look == Look::Pressed)
        style += m_strBorderStyle.arg(frame.isEmpty() ? QLatin1String(kPressedFrame) : frame);
    setStyleSheet(style);
    if (look == Look::Pressed)
        return;
    const QString strip = plain ? QStringLiteral("221,221,221") : QStringLiteral("165,231,176");
    const QString none = QStringLiteral("0,0,0");
    lblprogress->setStyleSheet(DpiScale::scaleStyleSheet(
        m_strProgressStyle.arg(QStringLiteral("148,148,148")).arg(255).arg(strip).arg(255).arg(ratioText(m_fRatio))
            .arg(strip).arg(255).arg(ratioText(m_fRatioEnd)).arg(none).arg(0).arg(none).arg(0)));
}

// Gathers mouse and focus into one flag. A chosen tile keeps its look and just swaps its frame,
// accent colour when on and kPressedFrame when off; without the right to vote nothing changes.
void VotePicItemWidget::showHover(bool bOn)
{
    if (!m_bCanVote)
        return;
    m_bHovered = bOn;
    if (m_bSelected)
        applyLook(Look::Chosen, bOn ? CommonFun::getSysUIData().getAccentColor() : QLatin1String(kPressedFrame));
    else
        applyLook(bOn ? Look::Hovered : Look::Plain);
}

void VotePicItemWidget::enterEvent(QEvent* event)
{
    QWidget::enterEvent(event);
    showHover(true);
}

void VotePicItemWidget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    // A focused tile keeps the hover look when the mouse goes; focusOutEvent makes the matching
    // check with underMouse.
    showHover(hasFocus());
}

// The focus shows as the mouse does.
void VotePicItemWidget::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    showHover(true);
}

void VotePicItemWidget::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    showHover(underMouse());
}

void VotePicItemWidget::keyPressEvent(QKeyEvent* event)
{
    if (m_bCanVote && VoteWindowParts::isChoiceKey(event))
        emit signal_OptionSelect(m_strOptionId);
    else
        QWidget::keyPressEvent(event);
}

bool VotePicItemWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Qt reports the second of two quick clicks as a double click instead of a press, so without
    // the second test that click would be lost.
    const bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
    const bool left = press && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
    if (watched == btnWidget && left) {
        // The click is still consumed; passed on, a double click here would reach widget and open
        // the viewer.
        if (!m_bCanVote)
            return true;
        // Applied before the signal, because a directly connected slot may call setSelected at
        // once and its look must come last.
        applyLook(Look::Pressed);
        emit signal_OptionSelect(m_strOptionId);
        return true;
    }
    if (watched == widget && type == QEvent::MouseButtonDblClick && left)
        MainEventProcess::sendBrelinviewShowPicture(m_strPicPath, QStringList{m_strPicPath});
    if (watched == backWidget && !m_bSelected) {
        if (type == QEvent::Enter)
            VoteIcons::setCheckIcon(lblbtn, VoteIcons::Hover);
        else if (type == QEvent::Leave)
            VoteIcons::setCheckIcon(lblbtn, VoteIcons::Normal);
    }
    return QWidget::eventFilter(watched, event);
}

void VotePicItemWidget::contextMenuEvent(QContextMenuEvent* event)
{
    const QRect picture(QPoint(0, 0), widget->size());
    const QRect check(lblbtn->pos(), lblbtn->size());
    if (picture.contains(event->pos()) && !check.contains(event->pos()))
        m_pMenu->exec(QCursor::pos());
}

void VotePicItemWidget::slot_menuClick(QAction* action)
{
    if (action == m_pActLookup)
        MainEventProcess::sendBrelinviewShowPicture(m_strPicPath, QStringList{m_strPicPath});
    else if (action == m_pActSaveAs)
        saveCopy();
}

void VotePicItemWidget::saveCopy()
{
    // One kind of slash throughout, so the comparison at the end takes C:\Pics and C:/Pics for the
    // same folder.
    QString folder = CUserConfig::getSavePicPath().replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    const QString suffix = QFileInfo(m_strPicPath).suffix();
    const QString proposed = QFileInfo(folder + QLatin1Char('/') + tr("pellowPhoto")
                                       + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"))
                                       + QLatin1Char('.') + suffix)
                                 .absoluteFilePath();
    const QString chosen = QFileDialog::getSaveFileName(nullptr, tr("saveas"), proposed,
                                                        CommonFun::getImageFileFilter(suffix));
    if (QFileInfo::exists(m_strPicPath)) {
        if (!chosen.isEmpty()) {
            // The target is replaced only by a complete copy.
            QFile source(QFileInfo(m_strPicPath).absoluteFilePath());
            QSaveFile target(chosen);
            bool copied = source.open(QIODevice::ReadOnly) && target.open(QIODevice::WriteOnly);
            if (copied) {
                // write gives -1 on error. commit is then skipped, and QSaveFile discards its
                // temporary file on destruction, leaving a file already at chosen as it was.
                copied = target.write(source.readAll()) >= 0;
                copied = copied && target.commit();
            }
            if (!copied)
                IMLOG_WARN << "VotePicItemWidget::slot_menuClick save as failed" << "\n";
        }
        if (window())
            window()->activateWindow();
    }
    const QString normalised = QString(chosen).replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QString chosenFolder = normalised.left(normalised.lastIndexOf(QLatin1Char('/')));
    // Stored when it differs from the proposed folder, so accepting the desktop fallback stores
    // nothing. A cancelled dialog gives an empty path and is passed over.
    if (!chosenFolder.isEmpty() && !chosen.isEmpty() && chosenFolder != folder)
        CUserConfig::setSavePicPath(chosenFolder);
}

void VotePicItemWidget::slot_skinChange(const SysUIData&)
{
    updateCheckIcon(m_bSelected);
}

void VotePicItemWidget::showPicture()
{
    VoteOptionPicture::showOn(pictureLabel, m_strPicPath);
}

// Draws the picture at once or, when show names something to fetch, starts that and returns,
// leaving the drawing to slot_pictureFetched. Until then m_strPicPath holds the path from show.
void VotePicItemWidget::setVoteItemPic(const QString& strObjectId)
{
    const VoteOptionPicture::Shown shown = VoteOptionPicture::show(strObjectId, "VotePicItemWidget");
    m_strPicPath = shown.path;
    if (!shown.fetch.isEmpty()) {
        VoteOptionPicture::fetchFor(this, shown.fetch);
        return;
    }
    showPicture();
}

void VotePicItemWidget::slot_pictureFetched(const QString& final)
{
    if (final.isEmpty())
        return;
    m_strPicPath = final;
    showPicture();
}

void VotePicItemWidget::resizePic(QString strFilePath)
{
    VoteOptionPicture::resizePic(strFilePath, "VotePicItemWidget");
}
