/*
 * Extends a label with controlled copying and link opening. The label filters its own events, so
 * Ctrl+C and a link flag set on the base class are dealt with before QLabel sees the event. The
 * menu and the key both take their text from selectionForClipboard, and activated links end in
 * openLink, which checks the label's own flag. The focus and leave handlers decide whether the
 * selection survives.
 */
#include "ctrls/MyLabel.h"

#include "common/CommonFun.h"
#include "ctrls/CMenuEx.h"
#include "platform/system/SystemProbe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QUrl>

MyLabel::MyLabel(QWidget* parent)
    : QLabel(parent)
{
    setStyleSheet(QStringLiteral("QLabel{font-family:'Microsoft YaHei';}"));
    // Markup is shown literally by default, so linkActivated can fire only after a caller has
    // chosen another text format.
    setTextFormat(Qt::PlainText);
    installEventFilter(this);
    connect(this, &QLabel::linkActivated, this, &MyLabel::openLink);
}

void MyLabel::setRemoveSpaces(bool remove)
{
    removeSpaces = remove;
}

int MyLabel::userValue() const
{
    return m_userValue;
}

void MyLabel::setUserValue(int value)
{
    m_userValue = value;
}

void MyLabel::setToolTipText(const QString& text)
{
    setToolTip(CommonFun::escapeHtmlLt(text));
}

QString MyLabel::insertLineBreaks(const QString& text, int n)
{
    if (n <= 0)
        return text;
    const int length = text.size();
    if (length / n == 0 || (length / n == 1 && length % n == 0))
        return text;
    QString result;
    result.reserve(length + length / n);
    int pos = 0;
    // Using > rather than >= avoids a trailing line feed: with n = 3, "abcdef" becomes "abc", a
    // feed and "def", while "abcdefg" gets two feeds.
    while (length - pos > n) {
        result += text.midRef(pos, n);
        result += QLatin1Char('\n');
        pos += n;
    }
    result += text.midRef(pos);
    return result;
}

void MyLabel::setOpenExternalLinks(bool open)
{
    m_openLinks = open;
    // The base flag stays false because QLabel would otherwise open the link itself and not emit
    // linkActivated, bypassing openLink.
    QLabel::setOpenExternalLinks(false);
}

bool MyLabel::openExternalLinks() const
{
    return m_openLinks;
}

QString MyLabel::selectionForClipboard() const
{
    // simplified trims the ends and turns each run of white space, tabs and line feeds included,
    // into one space. Removing plain spaces is then enough to join everything: " a  b" gives "a
    // b", or "ab" with removeSpaces.
    QString text = selectedText().simplified();
    if (removeSpaces)
        text.remove(QLatin1Char(' '));
    return text;
}

void MyLabel::slot_myCopy()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (clipboard->ownsClipboard())
        clipboard->clear();
    clipboard->setText(selectionForClipboard());
}

void MyLabel::slot_setSelectAll()
{
    setSelection(0, text().size());
}

void MyLabel::openLink(const QString& link)
{
    if (m_openLinks)
        SystemProbe::openLink(QUrl(link));
}

void MyLabel::contextMenuEvent(QContextMenuEvent* event)
{
    event->ignore();
    // Built on first use and kept, so the connections are made once; only the enabled states are
    // refreshed for each opening.
    if (!contextMenu) {
        contextMenu = new CMenuEx(this);
        contextMenu->setMenuStyle(2);
        copyAction = contextMenu->addAction(tr("duplicate"));
        copyAction->setShortcut(QKeySequence::Copy);
        connect(copyAction, &QAction::triggered, this, &MyLabel::slot_myCopy);
        selectAllAction = contextMenu->addAction(tr("selectAll"));
        selectAllAction->setShortcut(QKeySequence::SelectAll);
        connect(selectAllAction, &QAction::triggered, this, &MyLabel::slot_setSelectAll);
    }
    copyAction->setEnabled(hasSelectedText());
    selectAllAction->setEnabled(true);
    contextMenu->exec(event->globalPos());
}

bool MyLabel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        // Whoever switched on QLabel's own link opening through a QLabel pointer still
        // goes through the scheme check: taken over before the click or key reaches it.
        if (QLabel::openExternalLinks())
            setOpenExternalLinks(true);
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_C && (key->modifiers() & Qt::ControlModifier)) {
                QApplication::clipboard()->setText(selectionForClipboard());
                // Consumed here, or QLabel would go on to copy the selection in its own
                // unsimplified form.
                return true;
            }
        }
    }
    return QLabel::eventFilter(watched, event);
}

void MyLabel::focusOutEvent(QFocusEvent* event)
{
    event->ignore();
    // Opening the menu can take the focus away, and its copy action still needs the selection, so
    // the same range is set again. In other cases a length of 0 clears it.
    if (contextMenu && contextMenu->isActiveWindow() && hasSelectedText())
        setSelection(selectionStart(), selectedText().size());
    else
        setSelection(0, 0);
}

void MyLabel::leaveEvent(QEvent* event)
{
    event->ignore();
    if (hasSelectedText())
        setSelection(selectionStart(), selectedText().size());
}
