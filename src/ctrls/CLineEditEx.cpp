/*
 * Wraps a QLineEdit in a widget that forwards most calls to it and turns its signals and events
 * into signals of its own. The constructor builds the form, applies the skin and connects the
 * signals; the inline buttons are made later, on request, inside the line edit. The buttons only
 * report clicks, so the owner has to answer signal_delete and signal_display. The length limit is
 * stored by the two setters and applied from slot_cursorchanged each time the cursor moves.
 * Hovering applies the skin again, so a changed skin is picked up without a separate notice.
 */
#include "ctrls/CLineEditEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/CtrlsShared.h"
#include "ctrls/LineEditLimiter.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>

namespace {

const int kMaximumLength = 16777215;
// Left padding of the context-menu items; the plain menu look uses the same.
const int kMenuItemPadding = 15;

// The glyph tells the present state of the text, not what a click would do: hidden goes with
// masked input.
const QChar kGlyphPasswordHidden(0xF66F);
const QChar kGlyphPasswordShown(0xF671);

void setSheetIfChanged(QWidget* widget, const QString& sheet)
{
    // Setting an equal sheet would still repolish the whole tree on every hover.
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
}

}

CLineEditEx::CLineEditEx(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CLineEditEx"));
    resize(94, 30);
    const QFont textFont = CtrlFonts::textFont(QStringLiteral("微软雅黑"), 12);
    setFont(textFont);
    setMouseTracking(true);
    setStyleSheet(QString());

    horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    lineEditWidget = new QWidget(this);
    lineEditWidget->setObjectName(QStringLiteral("lineEditWidget"));
    lineEditWidget->setMinimumSize(0, 0);
    lineEditWidget->setFont(textFont);
    lineEditWidget->setMouseTracking(true);
    horizontalLayout = new QHBoxLayout(lineEditWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    lineEdit = new QLineEdit(lineEditWidget);
    // The skin's rules select QLineEdit#lineEdit, so under another object name the field would
    // lose its colours and border.
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lineEdit->setMinimumSize(0, 0);
    lineEdit->setFont(textFont);
    lineEdit->setContextMenuPolicy(Qt::DefaultContextMenu);
    lineEdit->setFrame(false);
    horizontalLayout->addWidget(lineEdit);
    horizontalLayout_2->addWidget(lineEditWidget);

    QFont editFont = lineEdit->font();
    editFont.setPixelSize(DpiScale::scaleValue(12));
    lineEdit->setFont(editFont);
    // These margins hold until the first inline button is added; updateTextMargins then replaces
    // them.
    lineEdit->setTextMargins(0, 1, 2, 1);
    lineEdit->installEventFilter(this);
    lineEdit->setMouseTracking(true);

    // Has to run before addDeleteBtn can be called, which uses the separator template and skin
    // data stored here.
    setSkin();

    connect(lineEdit, &QLineEdit::textChanged, this, &CLineEditEx::textChanged);
    connect(lineEdit, &QLineEdit::cursorPositionChanged, this, &CLineEditEx::cursorPositionChanged);
    // Typing moves the cursor, so this signal is enough to drive the limit. Slots run in the order
    // of connection, so outside listeners hear of a move before the limiter acts on it.
    connect(lineEdit, &QLineEdit::cursorPositionChanged, this, &CLineEditEx::slot_cursorchanged);
    // The buttons added later are sized for the factor when they are made.
    DpiScale::scaleOwnContents(this);
}

// The buttons and the separator sit in the line edit's layout and are therefore its children. They
// are deleted with it at the latest, and Qt then drops the pending deleteLater, so nothing is
// deleted twice.
CLineEditEx::~CLineEditEx()
{
    if (deleteBtn) {
        deleteBtn->deleteLater();
        deleteBtn = nullptr;
    }
    if (separatorLabel) {
        separatorLabel->deleteLater();
        separatorLabel = nullptr;
    }
    if (displayBtn) {
        displayBtn->deleteLater();
        displayBtn = nullptr;
    }
}

// The line edit starts without a layout, so the first call makes one and later calls find it
// again. The stretch comes first and takes the free width, which pushes whatever is appended to
// the right end.
QHBoxLayout* CLineEditEx::buttonLayout()
{
    if (auto* existing = qobject_cast<QHBoxLayout*>(lineEdit->layout()))
        return existing;
    auto* layout = new QHBoxLayout(lineEdit);
    layout->setContentsMargins(0, 0, 5, 0);
    layout->setSpacing(0);
    layout->addStretch();
    return layout;
}

// Adds up the widths of the parts that exist, hidden or not, so the text does not shift when
// showButtons toggles them. With unscaled sizes, separator 1, delete button 22 and display button
// 30 give a right margin of 53.
void CLineEditEx::updateTextMargins()
{
    // Keeps the text clear of whatever sits at the right end.
    int right = 0;
    if (separatorLabel)
        right += separatorLabel->width();
    if (deleteBtn)
        right += deleteBtn->width();
    if (displayBtn)
        right += displayBtn->width();
    lineEdit->setTextMargins(0, 1, right, 1);
}

// A second call does nothing. The button does not empty the field itself: a listener to
// signal_delete has to call clear().
void CLineEditEx::addDeleteBtn()
{
    if (deleteBtn)
        return;
    deleteBtn = new CIconButtonEx(this);
    const QSize size = DpiScale::scaleSize(QSize(22, 22));
    deleteBtn->setMinimumSize(size);
    deleteBtn->setMaximumSize(size);
    // updateTextMargins reads width() before the layout has run, so the size must be set by hand.
    deleteBtn->resize(size);
    // As a child of the line edit the button would otherwise inherit its text cursor.
    deleteBtn->setCursor(Qt::ArrowCursor);
    deleteBtn->setIconText(QString(kGlyphClose), 8, 0);
    if (!separatorLabel) {
        separatorLabel = new QLabel(this);
        separatorLabel->setFixedSize(DpiScale::scaleSize(QSize(1, 18)));
        separatorLabel->setStyleSheet(separatorStyleTemplate.arg(skin.getEditSeparatorColor()));
    }
    connect(deleteBtn, &CIconButtonEx::clicked, this, &CLineEditEx::signal_delete);

    QHBoxLayout* layout = buttonLayout();
    // Widgets are appended, so the separator stands left of the delete button, and a display
    // button lands left or right of both depending on which was added first.
    layout->addWidget(separatorLabel);
    layout->addWidget(deleteBtn);
    updateTextMargins();
}

// Starts with the glyph for masked text but leaves the echo mode alone, so the owner also has to
// call setPasswordMode or setPasswordVisible(false). A click only emits signal_display; the owner
// switches the state through setPasswordVisible.
void CLineEditEx::addDisplayBtn()
{
    if (displayBtn)
        return;
    displayBtn = new CIconButtonEx(this);
    const QSize size = DpiScale::scaleSize(QSize(30, 30));
    displayBtn->setMinimumSize(size);
    displayBtn->setMaximumSize(size);
    displayBtn->resize(size);
    displayBtn->setCursor(Qt::ArrowCursor);
    displayBtn->setIconText(QString(kGlyphPasswordHidden), 16, 0);
    connect(displayBtn, &CIconButtonEx::clicked, this, &CLineEditEx::signal_display);

    buttonLayout()->addWidget(displayBtn);
    updateTextMargins();
}

// The separator belongs to the delete button and is shown and hidden with it; the display button
// has its own switch. Without a delete button this does nothing.
void CLineEditEx::showButtons(bool show)
{
    if (deleteBtn)
        deleteBtn->setVisible(show);
    if (separatorLabel)
        separatorLabel->setVisible(show);
}

void CLineEditEx::showDisplayBtn(bool show)
{
    if (displayBtn)
        displayBtn->setVisible(show);
}

// Changes glyph and echo mode together so that they cannot disagree. The echo mode is set even
// when there is no display button.
void CLineEditEx::setPasswordVisible(bool visible)
{
    if (displayBtn)
        displayBtn->setIconText(QString(visible ? kGlyphPasswordShown : kGlyphPasswordHidden), 16, 0);
    lineEdit->setEchoMode(visible ? QLineEdit::Normal : QLineEdit::Password);
}

void CLineEditEx::setPasswordMode()
{
    lineEdit->setEchoMode(QLineEdit::Password);
    lineEdit->setPlaceholderText(tr("inputtamzopass"));
}

// The stored limit is applied only on cursor moves, so text already in the field is dealt with
// here. Ideographs count twice: a maximum of 4 admits four Latin letters or two ideographs.
void CLineEditEx::setMaxByteLength(int maximum)
{
    LineEditLimiter::cutToMaximum(lineEdit, maximum, false);
    maxLength = maximum;
}

// Counts characters instead, so a maximum of 4 admits four ideographs as well. charMode makes
// slot_cursorchanged count the same way.
void CLineEditEx::setMaxLength(int maximum)
{
    LineEditLimiter::cutToMaximum(lineEdit, maximum, true);
    maxLength = maximum;
    charMode = true;
}

// May be called at any time and runs on every hover; when the skin is unchanged the sheets come
// out equal and are not set again.
void CLineEditEx::setSkin()
{
    normalStyleTemplate = QStringLiteral(
        "QLineEdit#lineEdit{border-radius:2px;background-color:%1;border:1px solid %2;color:%3;}");
    hoverStyleTemplate = QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid %1;}");
    separatorStyleTemplate = QStringLiteral("QLabel{background-color:%1;}");
    skin = CommonFun::getSysUIData();

    setSheetIfChanged(lineEdit,
                      normalStyleTemplate.arg(skin.getEditBgColor(), skin.getEditBorderColor(),
                                              QStringLiteral("#333333"))
                          + hoverStyleTemplate.arg(skin.getEditHoverBorderColor()));
    // The line edit's context menu inherits this from its ancestors.
    setSheetIfChanged(this, QSS_MENU + QSS_MENU_ITEM.arg(kMenuItemPadding) + QSS_MENU_ITEM_SELECTED
                                + QSS_MENU_ITEM_DISABLED);
}

void CLineEditEx::setType(int type)
{
    if (type == 1)
        enableSearchBtnImg();
}

// The unique connection keeps repeated calls from connecting the slot twice.
void CLineEditEx::enableSearchBtnImg()
{
    connect(lineEdit, &QLineEdit::textChanged, this, &CLineEditEx::slot_changeSearchBtnImg,
            Qt::UniqueConnection);
}

// Trimming comes first, so line feeds at the ends vanish instead of turning into blanks: " a\nb\n"
// gives "a b". The textChanged signal carries the raw text, which can differ from this.
QString CLineEditEx::text() const
{
    return lineEdit->text().trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QLineEdit* CLineEditEx::getLineEdit() const
{
    return lineEdit;
}

// Hides the QWidget method, which is not virtual: called through a QWidget pointer, the outer
// widget would be addressed and not the line edit.
void CLineEditEx::setFocus()
{
    lineEdit->setFocus(Qt::OtherFocusReason);
}

void CLineEditEx::clear()
{
    lineEdit->clear();
}

void CLineEditEx::clearFocus()
{
    lineEdit->clearFocus();
}

int CLineEditEx::cursorPosition() const
{
    return lineEdit->cursorPosition();
}

void CLineEditEx::setCursorPosition(int position)
{
    lineEdit->setCursorPosition(position);
}

void CLineEditEx::selectAll()
{
    lineEdit->selectAll();
}

void CLineEditEx::setText(const QString& text)
{
    lineEdit->setText(text);
}

void CLineEditEx::setPlaceholderText(const QString& text)
{
    lineEdit->setPlaceholderText(text);
}

void CLineEditEx::setEchoMode(QLineEdit::EchoMode mode)
{
    lineEdit->setEchoMode(mode);
}

void CLineEditEx::setReadOnly(bool readOnly)
{
    lineEdit->setReadOnly(readOnly);
}

void CLineEditEx::setFrame(bool frame)
{
    lineEdit->setFrame(frame);
}

void CLineEditEx::setValidator(const QValidator* validator)
{
    lineEdit->setValidator(validator);
}

// Acts on the line edit, and through it on the inline buttons, which are its children. The outer
// widget itself stays enabled.
void CLineEditEx::setEnabled(bool enabled)
{
    lineEdit->setEnabled(enabled);
}

void CLineEditEx::setContextMenuPolicy(Qt::ContextMenuPolicy policy)
{
    lineEdit->setContextMenuPolicy(policy);
}

void CLineEditEx::slot_changeSearchBtnImg(QString strCurSearchStr)
{
    Q_UNUSED(strCurSearchStr)
}

void CLineEditEx::slot_cursorchanged(int oldPos, int newPos)
{
    LineEditLimiter::enforce(lineEdit, oldPos, newPos, maxLength, charMode);
}

// Watches the line edit, which gets nearly all of the field's input. Apart from the swallowed
// paste, events go on to the line edit, so the signals here are emitted before it has handled the
// event itself.
bool CLineEditEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != lineEdit)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonRelease:
        emit signal_click();
        break;
    case QEvent::HoverEnter:
        setSkin();
        break;
    // Repeats textChanged with the unchanged text when a filled field gains focus, so listeners
    // must not take the signal as proof of an edit.
    case QEvent::FocusIn:
        if (!lineEdit->text().isEmpty())
            emit textChanged(lineEdit->text());
        break;
    case QEvent::FocusOut:
        emit signal_foucsout();
        break;
    // Returning true keeps the shortcut from the line edit when the clipboard holds no text, for
    // example only an image.
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste)
            && QApplication::clipboard()->text().isEmpty())
            return true;
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
