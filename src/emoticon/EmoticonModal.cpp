#include "emoticon/EmoticonModal.h"

#include "ctrls/BaseDialogEx.h"

#include <QMenu>

namespace {

EmoticonModal::Hook& hook()
{
    static EmoticonModal::Hook current;
    return current;
}

} // namespace

namespace EmoticonModal {

void setHook(Hook newHook)
{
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

} // namespace EmoticonModal
