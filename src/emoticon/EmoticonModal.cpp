/*
 * Opens dialogs, menus and file choosers, or lets an installed hook answer instead. Each call
 * looks at the current hook first, so setting one takes effect from the next window on.
 */
#include "emoticon/EmoticonModal.h"

#include "ctrls/BaseDialogEx.h"

#include <QFileDialog>
#include <QMenu>

namespace {

EmoticonModal::Hook& hook()
{
    // Built at first use, so it exists however early setHook is called.
    static EmoticonModal::Hook current;
    return current;
}

EmoticonModal::FileHook& fileHook()
{
    static EmoticonModal::FileHook current;
    return current;
}

} // namespace

namespace EmoticonModal {

void setHook(Hook newHook)
{
    // An empty function removes the hook: the test in exec and popup then fails and real windows
    // open.
    hook() = std::move(newHook);
}

int exec(BaseDialogEx* dialog)
{
    return hook() ? hook()(dialog) : dialog->execDialog();
}

void popup(QMenu* menu, const QPoint& at)
{
    if (hook())
        hook()(menu);
    else
        menu->exec(at);
}

void setFileHook(FileHook hook)
{
    fileHook() = std::move(hook);
}

QStringList chooseFiles(FileKind kind, const QString& caption, const QString& start, const QString& filter)
{
    if (fileHook())
        return fileHook()(kind, caption);
    QString one;
    switch (kind) {
    case FileKind::OpenMany:
        return QFileDialog::getOpenFileNames(nullptr, caption, start, filter);
    case FileKind::Open:
        one = QFileDialog::getOpenFileName(nullptr, caption, start, filter);
        break;
    case FileKind::Save:
        one = QFileDialog::getSaveFileName(nullptr, caption, start, filter);
        break;
    }
    // A cancelled dialog gives an empty path; it becomes an empty list, not a list holding one
    // empty string.
    return one.isEmpty() ? QStringList() : QStringList{one};
}

} // namespace EmoticonModal
