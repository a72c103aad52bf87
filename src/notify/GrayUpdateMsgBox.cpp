/*
 * Runs the corner pop-up that announces a new version and shows its change log. A caller gets the
 * one instance, fills the log with setUpdateText and shows it with showMsgBox. The two answer
 * buttons only emit signals, so acting on the choice is left to whoever is connected. The
 * constructor does not ask for deletion on close, so closing merely hides the window and the same
 * object can be shown again.
 */
#include "notify/GrayUpdateMsgBox.h"

#include "common/InertText.h"

#include "common/CGlobalData.h"
#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "notify/FramedDialog.h"
#include "notify/NotifyLog.h"
#include "notify/NotifyShared.h"
#include "notify/PopupText.h"
#include "notify/PopupForm.h"
#include "notify/ScreenCorner.h"

#include <QEvent>
#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

QFont buttonFont()
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(12);
    return font;
}

} // namespace

GrayUpdateMsgBox* GrayUpdateMsgBox::s_instance = nullptr;

GrayUpdateMsgBox* GrayUpdateMsgBox::getInstance()
{
    if (!s_instance)
        s_instance = new GrayUpdateMsgBox();
    return s_instance;
}

// Looks at s_instance directly, so asking does not create the window.
bool GrayUpdateMsgBox::isShown()
{
    return s_instance && s_instance->isVisible();
}

GrayUpdateMsgBox::GrayUpdateMsgBox(QWidget* parent)
    : QWidget(parent)
{
    // Creates the widgets and gives them base texts, which retranslateTexts below replaces with
    // the ones the user sees.
    setupForm();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    retranslateTexts();
    // Automatic default handling is switched off for all three before one button is made the
    // default, which leaves Accept_btn as the only candidate.
    Accept_btn->setAutoDefault(false);
    Refuse_btn->setAutoDefault(false);
    btnClose->setAutoDefault(false);
    Accept_btn->setFocus();
    Accept_btn->setDefault(true);
    Accept_btn->setButtonType(0);
    backWidget->setTitleHeight(36);
    backWidget->setTranslucent(true);
    titleLab->setStyleSheet(QStringLiteral("QLabel#titleLab{font:14px '微软雅黑'; font-weight:bold}"));
    updateTipLab->setStyleSheet(
        QStringLiteral("font-family:Microsoft YaHei; font-size:12px; color:%1;").arg(QLatin1String(kGrey)));
    // The QTextEdit selector also matches the browser, as QTextBrowser derives from it; the object
    // name limits the rule to this one widget.
    textBrowserTip->setStyleSheet(QStringLiteral("QTextEdit#textBrowserTip{font-size: 12px;color:%1;background: "
                                                 "transparent;border-width: 0px;}")
                                      .arg(QLatin1String(kGrey)));
    connect(Accept_btn, &PushButtonEx::clicked, this, &GrayUpdateMsgBox::slot_accept);
    connect(Refuse_btn, &PushButtonEx::clicked, this, &GrayUpdateMsgBox::slot_refuse);
    connect(btnClose, &CIconButtonEx::clicked, this, &GrayUpdateMsgBox::slot_close);
    // The hidden title buttons are wired as well, so either close button ends in slot_close.
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &GrayUpdateMsgBox::slot_close);
    DpiScale::scaleWidget(this);
    // After the scaling, since fitButtons passes a minimum that is already scaled. At 1.5 the 70
    // becomes 105; scaled once more it would be about 158.
    fitButtons();
}

void GrayUpdateMsgBox::fitButtons()
{
    // "Don't remind me" is wider than the button's design width in English.
    for (PushButtonEx* button : {Refuse_btn, Accept_btn})
        fitButtonToText(button, DpiScale::scaleValue(70));
}

// Lets a later getInstance build a new window instead of returning a dangling pointer.
GrayUpdateMsgBox::~GrayUpdateMsgBox()
{
    if (s_instance == this)
        s_instance = nullptr;
}

void GrayUpdateMsgBox::setupForm()
{
    setObjectName(QStringLiteral("GrayUpdateMsgBox"));
    // With 36 for the title row, 48 for the buttons and 8 for the frame's margins, 100 of the 192
    // remain for the middle.
    setFixedSize(286, 192);
    QVBoxLayout* column = nullptr;
    // This class is a plain QWidget, so it takes the frame from the free function and has no
    // dragging of its own.
    backWidget = layPaintedFrame(this, QMargins(4, 4, 4, 4), &column);

    QHBoxLayout* topRow = addTitleRow(column, backWidget, "TopWid", 36);
    QWidget* top = topRow->parentWidget();
    macMinMaxWidget = addHiddenMacButtons(addTitleColumn(topRow, top, "widget11", 24));
    titleLab = new QLabel(top);
    titleLab->setObjectName(QStringLiteral("titleLab"));
    titleLab->setMinimumWidth(10);
    titleLab->setMaximumHeight(18);
    topRow->addWidget(titleLab, 1);
    btnClose = addTitleGlyph(addTitleColumn(topRow, top, "widget12", 24), "btnClose", 0xE62C, 3, QString());

    auto* mid = new QWidget(backWidget);
    mid->setObjectName(QStringLiteral("MidWidget"));
    mid->setMinimumSize(230, 80);
    auto* midColumn = new QVBoxLayout(mid);
    midColumn->setSpacing(3);
    // Of the middle's 100, the top margin takes 10, the heading 16 and the spacing 3, which leaves
    // 71 for the log. Longer text scrolls.
    midColumn->setContentsMargins(20, 10, 2, 0);
    updateTipLab = new QLabel(mid);
    updateTipLab->setObjectName(QStringLiteral("updateTipLab"));
    updateTipLab->setFixedHeight(16);
    textBrowserTip = new QTextBrowser(mid);
    textBrowserTip->setObjectName(QStringLiteral("textBrowserTip"));
    textBrowserTip->setFrameShape(QFrame::NoFrame);
    textBrowserTip->setReadOnly(true);
    // Has to follow setReadOnly, which sets interaction flags of its own; in the reverse order
    // text selection would come back.
    textBrowserTip->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    textBrowserTip->setFont(QFont(QStringLiteral("微软雅黑")));
    midColumn->addWidget(updateTipLab);
    midColumn->addWidget(textBrowserTip, 1);
    column->addWidget(mid, 1);

    auto* bottom = new QWidget(backWidget);
    bottom->setObjectName(QStringLiteral("BottomWid"));
    bottom->setFixedHeight(48);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setSpacing(10);
    bottomRow->setContentsMargins(10, 5, 10, 5);
    bottomRow->addStretch(1);
    Refuse_btn = addRowButton(bottomRow, bottom, "Refuse_btn", 70);
    Accept_btn = addRowButton(bottomRow, bottom, "Accept_btn", 70);
    for (PushButtonEx* button : {Refuse_btn, Accept_btn})
        button->setFont(buttonFont());
    column->addWidget(bottom);
    retranslateForm();
}

// Also empties the title, the heading and the log. After any call, retranslateTexts and
// setUpdateText must run again, or the window stays blank there.
void GrayUpdateMsgBox::retranslateForm()
{
    titleLab->setText(QString());
    updateTipLab->setText(QString());
    textBrowserTip->clear();
    Refuse_btn->setText(tr("忽略"));
    Accept_btn->setText(tr("确定"));
}

// Overwrites both button texts from retranslateForm, so it has to run second. The new texts may
// differ in width, which is why fitButtons follows it in the constructor and in changeEvent.
void GrayUpdateMsgBox::retranslateTexts()
{
    Accept_btn->setText(tr("experenceNow"));
    Refuse_btn->setText(tr("neverUpdate"));
    titleLab->setText(tr("pellowHasPublishGrayVersion"));
    updateTipLab->setText(tr("updateContent"));
    btnClose->setToolTip(tr("close"));
}

void GrayUpdateMsgBox::setUpdateText()
{
    NOTIFY_FUN_SCOPE(2, "GrayUpdateMsgBox::setUpdateText()");
    // May be null, in which case an empty log is shown.
    const CGlobalData* context = CGlobalData::instance();
    // The server's text is shown as written, never read as markup, and only as much as a
    // reader scrolls through in this small box; the update dialog has more of it.
    textBrowserTip->setPlainText(
        InertText::shown(context ? context->getUpgradeChangeLog() : QString(), kShownLogChars, kShownLogLines));
}

// Only places and shows the window; the log is whatever setUpdateText last put there. The move
// comes first, so the window does not appear elsewhere and jump.
void GrayUpdateMsgBox::showMsgBox()
{
    NOTIFY_FUN_SCOPE(2, "GrayUpdateMsgBox::showMsgBox()");
    moveToScreenCorner(this);
    show();
}

void GrayUpdateMsgBox::closeMsgBox()
{
    NOTIFY_FUN_SCOPE(2, "GrayUpdateMsgBox::closeMsgBox()");
    close();
}

void GrayUpdateMsgBox::slot_close()
{
    if (isVisible())
        close();
}

// Leaves the window open; a receiver that wants it gone calls closeMsgBox. The same holds for
// slot_refuse.
void GrayUpdateMsgBox::slot_accept()
{
    emit signal_updateNewestGrayVersion();
}

void GrayUpdateMsgBox::slot_refuse()
{
    emit signal_noMoreRemind();
}

void GrayUpdateMsgBox::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // The order counts: the first call clears texts, the next two fill them again from the new
        // language and the stored change log, and the buttons are measured once their texts are
        // final.
        retranslateForm();
        retranslateTexts();
        setUpdateText();
        fitButtons();
    }
}
