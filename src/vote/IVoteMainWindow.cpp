/*
 * Keeps one process-wide window pointer, null until install is called, without owning it.
 */
#include "vote/IVoteMainWindow.h"

namespace {

IVoteMainWindow* s_window = nullptr;

} // namespace

void IVoteMainWindow::install(IVoteMainWindow* window)
{
    s_window = window;
}

IVoteMainWindow* IVoteMainWindow::installed()
{
    return s_window;
}
