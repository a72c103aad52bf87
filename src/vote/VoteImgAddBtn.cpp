/*
 * Stacks a background, a picture, a caption and a glyph in one small tile and turns presses on it
 * into signal_imgAdd. The owner answers with setImg, which swaps the glyph for the picture, and
 * later with showReUpload, which adds the caption. Visibility is the state here: a press counts
 * only while the glyph or the caption is visible.
 */
#include "vote/VoteImgAddBtn.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/PictureLabelBinder.h"

#include <QEvent>
#include <QLabel>

VoteImgAddBtn::VoteImgAddBtn(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setMouseTracking(true);
    m_strGlyphStyle = QStringLiteral("QLabel#label{background:transparent;color: %1;font: 19px;}");
    label->setFont(CommonFun::getIconFont());
    // Has to follow setupUi, whose retranslateUi empties this label.
    label->setText(QString(QChar(0xE691)));
    // The form's DPI pass scales this first sheet; later ones are scaled here.
    label->setStyleSheet(m_strGlyphStyle.arg(CommonFun::getSysUIData().getSecondaryTextColor()));
    // The widget filters its own events. Presses on the labels arrive here as well, because a
    // plain QLabel ignores them and Qt passes them to the parent.
    installEventFilter(this);
}

void VoteImgAddBtn::setupUi()
{
    setObjectName(QStringLiteral("VoteImgAddBtn"));
    resize(94, 50);
    setCursor(Qt::PointingHandCursor);
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    // Sizes are scaled by the form's DPI pass, positions here.
    widget->setFixedSize(50, 50);
    widget->setAttribute(Qt::WA_StyledBackground);
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background:#e7eaea;}"));
    // Siblings created later lie on top: picture over background, caption over picture, glyph
    // above them all.
    label_3 = new QLabel(this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setFixedSize(50, 50);
    label_2 = new QLabel(this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedSize(50, 18);
    // The caption is 18 high, so from 32 it ends at 50, flush with the tile's lower edge.
    label_2->move(DpiScale::scalePoint(0, 32));
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setStyleSheet(
        QStringLiteral("QLabel{color:#ffffff;font: 11px 'Microsoft Yahei';background:rgba(114,114,115,50);}"));
    label_2->hide();
    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(24, 24);
    label->move(DpiScale::scalePoint(15, 13));
    label->setAlignment(Qt::AlignCenter);
    retranslateUi();
    label_2->setText(QStringLiteral(" ") + tr("forceVoteReUpLoad"));
}

void VoteImgAddBtn::retranslateUi()
{
    setWindowTitle(QStringLiteral("VoteImgAddBtn"));
    label_3->setText(QString());
    label->setText(QString());
    label_2->setText(tr(" 重新上传"));
}

void VoteImgAddBtn::setGlyphColour(const QString& colour)
{
    label->setStyleSheet(DpiScale::scaleStyleSheet(m_strGlyphStyle.arg(colour)));
}

void VoteImgAddBtn::setImg(const QString& path)
{
    // Until showReUpload is called for the first time, neither glyph nor caption is visible, so
    // presses do nothing while the first upload runs. The caption is not hidden again, so later
    // uploads leave the button usable.
    label->hide();
    // The user's file: its format is read from its content and it is decoded off the GUI thread
    // at the label's size; nothing is written beside it.
    PictureLabelBinder::of(label_3)->show(path, QString(), PictureFile::Inside);
}

void VoteImgAddBtn::showReUpload()
{
    // Makes the button accept presses again once the glyph is gone.
    label_2->show();
}

bool VoteImgAddBtn::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        const QEvent::Type type = event->type();
        // isVisible is also false while a parent is hidden.
        if (type == QEvent::MouseButtonPress && (label->isVisible() || label_2->isVisible()))
            emit signal_imgAdd();
        // Asked again because a slot of signal_imgAdd may have run a file dialog and set a
        // picture, which hides the glyph.
        if (label->isVisible()) {
            if (type == QEvent::MouseButtonPress || type == QEvent::Enter)
                setGlyphColour(CommonFun::getSysUIData().getAccentColor());
            else if (type == QEvent::Leave)
                setGlyphColour(CommonFun::getSysUIData().getSecondaryTextColor());
        }
    }
    // The event is watched, not consumed: the base class result lets it go on to its normal
    // handling.
    return QWidget::eventFilter(watched, event);
}

void VoteImgAddBtn::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        label_2->setText(tr("forceVoteReUpLoad"));
    }
}
