/*
 * Joins a QLineEdit and a glyph label at its right end into one widget and forwards many calls to
 * the edit. A text change runs through slot_TextChanged(), which restyles the edit and passes the
 * text on, and, once showSearchGlyph() has connected it, through slot_changeSearchBtnImg(), which
 * swaps the glyph. One event filter serves both inner widgets: the label clears the edit, and
 * focus on a filled edit reports its text again. The label stays hidden until enableSearchBtnImg()
 * or a setType() other than 0.
 */
#include "ctrls/CSearchLineEditEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/LineEditLimiter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>

namespace {

// Both code points lie in Unicode's private use area and have a picture only in the icon font, so
// setGlyph() sets font and text together.
const QChar kGlyphClear(0xE62C);
const QChar kGlyphSearch(0xE629);
const QString kDarkColour = QStringLiteral("#2D3030");

}

CSearchLineEditEx::CSearchLineEditEx(QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CSearchLineEditEx"));
    resize(164, 38);
    setStyleSheet(QString());
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    lineEdit = new QLineEdit(this);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    horizontalLayout->addWidget(lineEdit);

    QFont editFont = lineEdit->font();
    editFont.setPixelSize(DpiScale::scaleValue(12));
    lineEdit->setFont(editFont);
    DpiScale::scaleOwnContents(this);

    connect(lineEdit, &QLineEdit::textChanged, this, &CSearchLineEditEx::slot_TextChanged);
    connect(lineEdit, &QLineEdit::cursorPositionChanged, this, &CSearchLineEditEx::cursorPositionChanged);
    connect(lineEdit, &QLineEdit::cursorPositionChanged, this, &CSearchLineEditEx::slot_cursorchanged);
    // Queued because the focus arrives before the mouse press is handled: a selection made at once
    // would be lost when that press places the cursor.
    connect(this, &CSearchLineEditEx::signal_setSelectAll, this, &CSearchLineEditEx::slot_setSelectAll,
            Qt::QueuedConnection);

    // Must come before the label is made: this call fills skin, from which the label takes its
    // colour.
    setSkin();

    searchLabel = new QLabel(lineEdit);
    searchLabel->setFixedSize(DpiScale::scaleSize(QSize(18, 18)));
    searchLabel->setFocusPolicy(Qt::NoFocus);
    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(DpiScale::scaleValue(16));
    searchLabel->setFont(iconFont);
    searchLabel->setStyleSheet(QStringLiteral("color:%1;").arg(skin.getSecondaryTextColor()));
    // The layout sits on the edit itself. The stretch pushes the label to the right end, and the
    // right text margin below keeps typed text from running under it.
    auto* glyphLayout = new QHBoxLayout(lineEdit);
    glyphLayout->setContentsMargins(0, 0, 5, 2);
    glyphLayout->addStretch();
    glyphLayout->addWidget(searchLabel);
    lineEdit->setTextMargins(0, 1, searchLabel->width(), 1);
    lineEdit->installEventFilter(this);
    lineEdit->setMouseTracking(true);
    searchLabel->hide();
    searchLabel->clear();
}

CSearchLineEditEx::~CSearchLineEditEx()
{
    if (searchLabel) {
        // The label is also a descendant of this widget and dies with it. Qt then drops the
        // deferred delete, so it is not deleted twice.
        searchLabel->deleteLater();
        searchLabel = nullptr;
    }
}

void CSearchLineEditEx::cancelSearch()
{
    // QLineEdit emits textChanged inside clear(), so the flag has to be off before the call and
    // back on after it. The glyph slot does not look at the flag and still follows.
    emitEmptyText = false;
    lineEdit->clear();
    lineEdit->clearFocus();
    emitEmptyText = true;
}

void CSearchLineEditEx::setShowSearchImg(bool show)
{
    // Changes nothing on screen by itself; the next glyph change or showSearchGlyph() reads it.
    showSearchImg = show;
}

void CSearchLineEditEx::enableSearchBtnImg()
{
    showSearchGlyph();
}

void CSearchLineEditEx::setType(int type)
{
    // Stored first because setSkin() picks the colours by it. Type 0 ends here and leaves the
    // glyph as it is.
    searchType = type;
    if (type == 0)
        return;
    showSearchGlyph();
    setSkin();
}

void CSearchLineEditEx::setPasswordMode()
{
    lineEdit->setEchoMode(QLineEdit::Password);
    lineEdit->setPlaceholderText(tr("inputtamzopass"));
}

void CSearchLineEditEx::setMaxByteLength(int maximum)
{
    LineEditLimiter::cutToMaximum(lineEdit, maximum, false);
    maxLength = maximum;
}

// Differs from setMaxByteLength() in the true given to the limiter and in charMode, which
// slot_cursorchanged() hands on later.
void CSearchLineEditEx::setMaxLength(int maximum)
{
    LineEditLimiter::cutToMaximum(lineEdit, maximum, true);
    maxLength = maximum;
    charMode = true;
}

void CSearchLineEditEx::setSkin()
{
    normalStyleTemplate = QStringLiteral(
        "QLineEdit#lineEdit{border-radius:2px;background-color:%1;border:1px solid %2;color:%3;}");
    hoverStyleTemplate = QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid %1;}");
    // The dark types do not refresh skin. The hover colour below then comes from the last fetch,
    // at the latest the one in the constructor, where the type is still 0.
    if (searchType == 2 || searchType == 3) {
        backgroundColor = kDarkColour;
        borderColor = kDarkColour;
        textColor = QStringLiteral("#ffffff");
    } else {
        skin = CommonFun::getSysUIData();
        backgroundColor = skin.getEditBgColor();
        borderColor = skin.getEditBorderColor();
        textColor = QStringLiteral("#333333");
    }
    const QString sheet = normalStyleTemplate.arg(backgroundColor, borderColor, textColor)
                          + hoverStyleTemplate.arg(skin.getEditHoverBorderColor());
    // Runs on every text change and hover: an equal sheet would still repolish.
    if (lineEdit->styleSheet() != sheet)
        lineEdit->setStyleSheet(sheet);
}

QString CSearchLineEditEx::text() const
{
    // The ends are trimmed first, then inner line feeds replaced: " ab\ncd\n" gives "ab cd".
    return lineEdit->text().trimmed().replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QLineEdit* CSearchLineEditEx::getLineEdit() const
{
    return lineEdit;
}

void CSearchLineEditEx::clear()
{
    lineEdit->clear();
}

// Hides a QWidget method that is not virtual, as setEnabled() and setContextMenuPolicy() do: a
// call through a QWidget pointer acts on the outer widget instead of the edit.
void CSearchLineEditEx::clearFocus()
{
    lineEdit->clearFocus();
}

int CSearchLineEditEx::cursorPosition() const
{
    return lineEdit->cursorPosition();
}

void CSearchLineEditEx::setCursorPosition(int position)
{
    lineEdit->setCursorPosition(position);
}

void CSearchLineEditEx::selectAll()
{
    lineEdit->selectAll();
}

void CSearchLineEditEx::setText(const QString& text)
{
    lineEdit->setText(text);
}

void CSearchLineEditEx::setPlaceholderText(const QString& text)
{
    lineEdit->setPlaceholderText(text);
}

void CSearchLineEditEx::setEchoMode(QLineEdit::EchoMode mode)
{
    lineEdit->setEchoMode(mode);
}

void CSearchLineEditEx::setReadOnly(bool readOnly)
{
    lineEdit->setReadOnly(readOnly);
}

void CSearchLineEditEx::setFrame(bool frame)
{
    lineEdit->setFrame(frame);
}

void CSearchLineEditEx::setValidator(const QValidator* validator)
{
    lineEdit->setValidator(validator);
}

void CSearchLineEditEx::setEnabled(bool enabled)
{
    lineEdit->setEnabled(enabled);
}

void CSearchLineEditEx::setContextMenuPolicy(Qt::ContextMenuPolicy policy)
{
    lineEdit->setContextMenuPolicy(policy);
}

void CSearchLineEditEx::showSearchGlyph()
{
    // This method can run more than once, from setType() and enableSearchBtnImg(); without the
    // unique connection the slot would run several times for each change.
    connect(lineEdit, &QLineEdit::textChanged, this, &CSearchLineEditEx::slot_changeSearchBtnImg,
            Qt::UniqueConnection);
    searchLabel->removeEventFilter(this);
    searchLabel->installEventFilter(this);
    searchLabel->setCursor(Qt::ArrowCursor);
    if (showSearchImg)
        setGlyph(kGlyphSearch, 16);
    else
        searchLabel->clear();
    searchLabel->show();
}

void CSearchLineEditEx::setGlyph(QChar glyph, int unscaledPixelSize)
{
    QFont iconFont = CommonFun::getIconFont();
    iconFont.setPixelSize(DpiScale::scaleValue(unscaledPixelSize));
    searchLabel->setFont(iconFont);
    searchLabel->setText(QString(glyph));
}

void CSearchLineEditEx::slot_changeSearchBtnImg(QString strCurSearchStr)
{
    if (!strCurSearchStr.isEmpty())
        setGlyph(kGlyphClear, 14);
    else if (showSearchImg)
        setGlyph(kGlyphSearch, 16);
    else
        searchLabel->clear();
}

// Typing and pasting move the cursor, so new text reaches the limiter here, with the limit and the
// counting mode last set.
void CSearchLineEditEx::slot_cursorchanged(int oldPos, int newPos)
{
    LineEditLimiter::enforce(lineEdit, oldPos, newPos, maxLength, charMode);
}

void CSearchLineEditEx::slot_setSelectAll()
{
    // Works as a toggle: an existing selection is dropped, and only without one is the whole text
    // selected.
    if (lineEdit->hasSelectedText())
        lineEdit->deselect();
    else
        lineEdit->selectAll();
}

void CSearchLineEditEx::slot_TextChanged(QString text)
{
    setSkin();
    // Empty text is held back only while cancelSearch() runs; emptying the box in another way is
    // reported.
    if (emitEmptyText || !text.isEmpty())
        emit textChanged(text);
}

bool CSearchLineEditEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == searchLabel) {
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton
            && !lineEdit->text().isEmpty())
            lineEdit->clear();
    } else if (watched == lineEdit) {
        switch (event->type()) {
        case QEvent::FocusIn:
            if (!lineEdit->text().isEmpty()) {
                // Sent although nothing changed, so listeners get the same text at each focus. It
                // is the raw text, not the trimmed one of text().
                emit textChanged(lineEdit->text());
                emit signal_setSelectAll();
            } else {
                setSkin();
            }
            break;
        case QEvent::MouseButtonRelease:
            emit signal_click();
            break;
        case QEvent::HoverEnter:
            setSkin();
            break;
        default:
            break;
        }
    }
    // The base filter returns false, so label and edit still handle each event themselves.
    return QWidget::eventFilter(watched, event);
}
