/*
 * Styles a QTextEdit from the skin, replaces its context menu and routes inserted data through
 * InertText first. The edit filters its own events, so that entering and leaving it picks up the
 * current skin unless the style is locked. The menu is built anew for each request, with its items
 * enabled by the selection, the document and the clipboard at that moment.
 */
#include "ctrls/CTextEditEx.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CMenuEx.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMimeData>
#include <QPointer>
#include <QTextCursor>
#include <QTextDocumentFragment>

CTextEditEx::CTextEditEx(QWidget* parent)
    : QTextEdit(parent)
{
    QFont textFont;
    textFont.setPixelSize(DpiScale::scaleValue(12));
    setFont(textFont);
    // What is pasted may come from a web page or another program.
    InertText::makeInert(this);
    applyStyle();
    installEventFilter(this);
}

void CTextEditEx::setPasteBySignal(bool bySignal)
{
    pasteBySignal = bySignal;
}

void CTextEditEx::setStyleLocked(bool locked)
{
    styleLocked = locked;
}

void CTextEditEx::applyStyle()
{
    // The lock is tested in eventFilter(), not here, so a direct call restyles a locked edit too.
    normalStyleTemplate =
        QStringLiteral("QTextEdit{border-radius:2px;background-color:%1;border:1px solid %2;color:%3;}");
    hoverStyleTemplate = QStringLiteral("QTextEdit::hover{border: 1px solid %1;}");
    const SysUIData skin = CommonFun::getSysUIData();
    // Both templates use %1, so each is filled before they are joined; one arg() on the joined
    // text would put the same colour into both.
    const QString hoverPart = hoverStyleTemplate.arg(skin.getEditHoverBorderColor());
    const QString normalPart = normalStyleTemplate.arg(skin.getEditBgColor(), skin.getEditBorderColor(),
                                                       QStringLiteral("#333333"));
    styleSheetText = normalPart + hoverPart;
    // Runs on every enter and leave: an equal sheet would still repolish.
    if (styleSheet() != styleSheetText)
        setStyleSheet(styleSheetText);
}

bool CTextEditEx::canCopySelection() const
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return false;
    // Embedded objects appear as U+FFFC in the plain text. A selected picture alone leaves an
    // empty string and gives false; a picture followed by "a" leaves "a" and gives true.
    QString text = cursor.selection().toPlainText();
    text.remove(QChar::ObjectReplacementCharacter);
    return !text.isEmpty();
}

void CTextEditEx::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is a child of this edit and is deleted with it. The QPointer then turns null, and
    // the delete at the end does nothing.
    QPointer<CMenuEx> menu = new CMenuEx(this);
    menu->setMenuStyle(2);
    const bool canCopy = canCopySelection();
    // Counts pictures as well: with one picture selected as the whole content, cut is disabled
    // while clear stays enabled.
    const bool hasContent = !document()->isEmpty();
    const QMimeData* clipboardData = QApplication::clipboard()->mimeData();
    // Only text or HTML enables the item, also when the paste goes out as signal_paste.
    const bool canPaste = clipboardData && (clipboardData->hasText() || clipboardData->hasHtml());

    QAction* cutAction = menu->addAction(tr("cut"));
    cutAction->setShortcut(QKeySequence::Cut);
    cutAction->setEnabled(canCopy);
    connect(cutAction, &QAction::triggered, this, &QTextEdit::cut);

    QAction* copyAction = menu->addAction(tr("duplicate"));
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(canCopy);
    connect(copyAction, &QAction::triggered, this, &QTextEdit::copy);

    QAction* pasteAction = menu->addAction(tr("paste"));
    pasteAction->setEnabled(canPaste);
    if (pasteBySignal)
        connect(pasteAction, &QAction::triggered, this, &CTextEditEx::signal_paste);
    else
        connect(pasteAction, &QAction::triggered, this, &QTextEdit::paste);

    QAction* clearAction = menu->addAction(tr("clear"));
    clearAction->setShortcut(QKeySequence());
    clearAction->setEnabled(hasContent);
    connect(clearAction, &QAction::triggered, this, &QTextEdit::clear);

    QAction* selectAllAction = menu->addAction(tr("allSelect"));
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(hasContent);
    connect(selectAllAction, &QAction::triggered, this, &QTextEdit::selectAll);

    menu->setContentsMargins(2, 2, 2, 2);
    // Blocks until the menu closes. The chosen action's slot runs within this call, and no member
    // may be used after it.
    menu->exec(event->globalPos());
    // The edit may have gone while the menu ran.
    delete menu.data();
}

bool CTextEditEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        if (!styleLocked)
            applyStyle();
        // Consumed whether locked or not, so QTextEdit does not get its own enter and leave
        // events.
        return true;
    }
    return QTextEdit::eventFilter(watched, event);
}

void CTextEditEx::inputMethodEvent(QInputMethodEvent* event)
{
    QTextEdit::inputMethodEvent(event);
}

void CTextEditEx::insertFromMimeData(const QMimeData* source)
{
    // QTextEdit brings both pastes and drops here. Its normal insertion follows only when
    // pasteBounded() returns false.
    if (!InertText::pasteBounded(this, source))
        QTextEdit::insertFromMimeData(source);
}
