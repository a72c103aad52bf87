/*
 * Builds one form row and wires its parts, so the owner works with the row's methods and signals
 * and not with the child widgets. The constructor creates the children in setupForm, styles them
 * and connects them; setInputInfo then picks which parts this row keeps and how the edit behaves.
 * Text changes, typed or set, pass through onTextChanged, which handles the password button before
 * passing the text on. The code and picture buttons only report clicks: fetching, counting down
 * and re-enabling are left to the owner through the setters.
 */
#include "ctrls/InputBox.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const QChar kGlyphHidden(0xF66F);
const QChar kGlyphShown(0xF671);

} // namespace

InputBox::InputBox(QWidget* parent)
    : QWidget(parent)
{
    // Must come first: the style sheets and connections below use the children it creates.
    setupForm();

    const SysUIData skin = CommonFun::getSysUIData();
    lineEdit->setStyleSheet(QStringLiteral("QLineEdit{font-size: 12px;font-family:'microsoft yahei';border:none;}"));
    line->setStyleSheet(QStringLiteral("QFrame{border:1px solid #E1E2E1;}"));
    lblLeft->setStyleSheet(QStringLiteral("font-size:14px;border:none; color:#000000;"));
    btnRight->setStyleSheet(QStringLiteral("font-size:14px;border:none; color:#000000;"));
    // The selectors go by object name, so the names given in setupForm have to stay the same as
    // here.
    btnVerifiyCode->setStyleSheet(
        QStringLiteral("QPushButton#btnVerifiyCode{font-size: 12px; font-family:'microsoft yahei'; color:%1; "
                       "background:transparent; border-style:none;}")
            .arg(skin.getAccentColor())
        + QStringLiteral("QPushButton#btnVerifiyCode::disabled{font-size: 12px;font-family:'microsoft yahei'; "
                         "color:#E1E2E1; background:transparent; border-style:none;}"));
    btnVerifyImage->setStyleSheet(QStringLiteral("QPushButton#btnVerifyImage{border: none;}"));
    lblTime->setStyleSheet(
        QStringLiteral("font-size: 12px; font-family:'microsoft yahei'; border:none; color:#cccccc"));
    btnVerifiyCode->setText(tr("getVerifyCode"));

    connect(btnVerifiyCode, &QPushButton::clicked, this, &InputBox::signal_clicked);
    connect(btnVerifyImage, &QPushButton::clicked, this, &InputBox::signal_clickedPic);
    connect(lineEdit, &QLineEdit::textChanged, this, &InputBox::onTextChanged);
    connect(btnRight, &QPushButton::clicked, this, &InputBox::onShowHideClicked);
}

InputBox::~InputBox() = default;

// The order of the addWidget calls is the order on screen, left to right. Every child has a
// parent, so Qt deletes them together with the row.
void InputBox::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("InputBox"));
    resize(507, 40);
    setWindowTitle(QCoreApplication::translate("InputBox", "InputBox"));

    verticalLayout_2 = new QVBoxLayout(this);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);

    backWidget = new QWidget(this);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    backWidget->setMinimumSize(0, 40);
    // 16777215 is Qt's QWIDGETSIZE_MAX: the height is held at 40 while the width stays free.
    backWidget->setMaximumSize(16777215, 40);
    verticalLayout_2->addWidget(backWidget);

    verticalLayout = new QVBoxLayout(backWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    // Margin, field, spacing and line add up to the row's 40 pixels exactly.
    verticalLayout->setSpacing(5);
    verticalLayout->setContentsMargins(0, 6, 0, 0);

    widget = new QWidget(backWidget);
    widget->setObjectName(QStringLiteral("widget"));
    horizontalLayout = new QHBoxLayout(widget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);

    lblLeft = new QLabel(widget);
    lblLeft->setObjectName(QStringLiteral("lblLeft"));
    lblLeft->setFixedSize(14, 28);
    horizontalLayout->addWidget(lblLeft);

    // The gap is an item of its own, so it stays when setInputInfo hides the left glyph.
    horizontalLayout->addItem(new QSpacerItem(10, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));

    lineEdit = new QLineEdit(widget);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMinimumSize(0, 28);
    lineEdit->setMaximumSize(16777215, 28);
    horizontalLayout->addWidget(lineEdit);

    btnRight = new QPushButton(widget);
    btnRight->setObjectName(QStringLiteral("btnRight"));
    btnRight->setFixedSize(24, 24);
    btnRight->setFlat(true);
    horizontalLayout->addWidget(btnRight);

    btnVerifyImage = new QPushButton(widget);
    btnVerifyImage->setObjectName(QStringLiteral("btnVerifyImage"));
    btnVerifyImage->setFixedSize(75, 35);
    btnVerifyImage->setFlat(true);
    horizontalLayout->addWidget(btnVerifyImage);

    btnVerifiyCode = new QPushButton(widget);
    btnVerifiyCode->setObjectName(QStringLiteral("btnVerifiyCode"));
    btnVerifiyCode->setMinimumSize(60, 0);
    btnVerifiyCode->setMaximumSize(60, 16777215);
    btnVerifiyCode->setFlat(true);
    horizontalLayout->addWidget(btnVerifiyCode);

    lblTime = new QLabel(widget);
    lblTime->setObjectName(QStringLiteral("lblTime"));
    lblTime->setMinimumSize(60, 0);
    lblTime->setMaximumSize(60, 16777215);
    lblTime->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    horizontalLayout->addWidget(lblTime);

    verticalLayout->addWidget(widget);

    line = new QFrame(backWidget);
    line->setObjectName(QStringLiteral("line"));
    line->setMinimumSize(0, 1);
    line->setMaximumSize(16777215, 1);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    verticalLayout->addWidget(line);
}

void InputBox::onTextChanged(const QString& text)
{
    // The button is of use only with something to reveal; clear() comes through here as well and
    // hides it again.
    if (passwordMode)
        btnRight->setVisible(!text.isEmpty());
    emit signal_textChanged(text);
}

void InputBox::onShowHideClicked()
{
    if (lineEdit->echoMode() != QLineEdit::Normal) {
        lineEdit->setEchoMode(QLineEdit::Normal);
        btnRight->setText(QString(kGlyphShown));
    } else {
        lineEdit->setEchoMode(QLineEdit::Password);
        btnRight->setText(QString(kGlyphHidden));
    }
}

// Flags that are false hide their part, but true ones do not bring a hidden part back; for the
// code button and the countdown, setVerifyCodeVisible and setCountdownVisible do that.
void InputBox::setInputInfo(const QString& placeholder, int maxLength, const QString& pattern, bool showLeftGlyph,
                            const QString& leftGlyph, bool password, bool showCodeButton, bool showCountdown,
                            bool showPictureButton)
{
    QFont iconFont = CommonFun::getIconFont();
    // QFont accepts only pixel sizes above 0, hence the lower bound of 1.
    iconFont.setPixelSize(qMax(1, DpiScale::scaleValue(14)));

    if (!showCountdown)
        lblTime->hide();
    if (!showPictureButton)
        btnVerifyImage->hide();
    if (!showCodeButton)
        btnVerifiyCode->hide();

    passwordMode = password;
    // Hidden until there is text: onTextChanged shows it, and only once passwordMode is true.
    btnRight->hide();
    if (passwordMode) {
        btnRight->setFont(iconFont);
        btnRight->setText(QString(kGlyphHidden));
        lineEdit->setEchoMode(QLineEdit::Password);
    }

    if (showLeftGlyph) {
        lblLeft->setFont(iconFont);
        lblLeft->setText(leftGlyph);
    } else {
        lblLeft->hide();
    }

    lineEdit->setPlaceholderText(placeholder);
    lineEdit->setMaxLength(maxLength);

    // An empty pattern leaves the validator as it was.
    if (!pattern.isEmpty()) {
        // QRegExpValidator matches the pattern against the whole text: with [0-9]{6}, 123 is let
        // through as unfinished while 12a is refused.
        auto* next = new QRegExpValidator(QRegExp(pattern, Qt::CaseSensitive, QRegExp::RegExp), lineEdit);
        // Installed before the old one is deleted, so the edit never points to a freed validator;
        // on the first call the old one is null and delete does nothing.
        lineEdit->setValidator(next);
        // Only the one in use is kept.
        delete validator;
        validator = next;
    }
}

QString InputBox::text() const
{
    return lineEdit->text();
}

void InputBox::setText(const QString& text)
{
    // Reaches onTextChanged when the text differs, so the owner gets signal_textChanged for its
    // own calls too.
    lineEdit->setText(text);
}

void InputBox::clear()
{
    lineEdit->clear();
}

void InputBox::setPlaceholderText(const QString& text)
{
    lineEdit->setPlaceholderText(text);
}

void InputBox::setReadOnly(bool readOnly)
{
    lineEdit->setReadOnly(readOnly);
}

void InputBox::setInputFocus()
{
    // Unlike the tab and shortcut reasons, this one does not make QLineEdit select its text.
    lineEdit->setFocus(Qt::OtherFocusReason);
}

void InputBox::setCountdown(int seconds)
{
    lblTime->setText(QString::number(seconds) + tr("second"));
}

void InputBox::setCountdownVisible(bool visible)
{
    lblTime->setVisible(visible);
}

void InputBox::setVerifyCodeDisabled(bool disabled)
{
    btnVerifiyCode->setDisabled(disabled);
}

void InputBox::setVerifyCodeVisible(bool visible)
{
    btnVerifiyCode->setVisible(visible);
}

void InputBox::resetVerifyCodeText()
{
    btnVerifiyCode->setText(tr("getVerifyCode"));
}

void InputBox::setPicture(const QPixmap& pixmap)
{
    btnVerifyImage->setIcon(QIcon(pixmap));
    // The icon may fill the whole button; QIcon scales a larger picture down, keeping its
    // proportions, but does not enlarge a smaller one.
    btnVerifyImage->setIconSize(btnVerifyImage->size());
}

void InputBox::setPictureDisabled(bool disabled)
{
    btnVerifyImage->setDisabled(disabled);
}
