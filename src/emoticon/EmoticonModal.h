#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class BaseDialogEx;
class QMenu;
class QPoint;
class QWidget;

// Runs the modal windows of the emoticon views (dialogs and context menus). A hook, when
// installed, answers in their place: it gets the prepared window and returns its result.
namespace EmoticonModal {

using Hook = std::function<int(QWidget* window)>;

void setHook(Hook hook);
// The dialog's result: 1 OK, 0 cancel or closed (BaseDialogEx::execDialog).
int exec(BaseDialogEx* dialog);
// Runs the menu at a global position; its actions report through their own signals.
void popup(QMenu* menu, const QPoint& at);

// The file dialogs of the views. A hook, when installed, answers in their place: it gets
// the kind and the caption and returns the chosen paths (none: cancelled).
enum class FileKind { Open, OpenMany, Save };
using FileHook = std::function<QStringList(FileKind kind, const QString& caption)>;

void setFileHook(FileHook hook);
QStringList chooseFiles(FileKind kind, const QString& caption, const QString& start, const QString& filter);

} // namespace EmoticonModal
