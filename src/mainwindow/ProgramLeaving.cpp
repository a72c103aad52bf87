#include "mainwindow/ProgramLeaving.h"

#include <QCoreApplication>

namespace ProgramLeaving {
namespace {

bool s_quitRequested = false;

std::function<void()>& quitter()
{
    static std::function<void()> s_quitter;
    return s_quitter;
}

const void* s_ownExitOwner = nullptr;

std::function<void()>& ownExit()
{
    static std::function<void()> s_ownExit;
    return s_ownExit;
}

} // namespace

void quit()
{
    s_quitRequested = true;
    if (ownExit())
        ownExit()();
    else if (quitter())
        quitter()();
    else
        QCoreApplication::quit();
}

bool quitRequested()
{
    return s_quitRequested;
}

void setOwnExit(const void* owner, std::function<void()> exit)
{
    s_ownExitOwner = owner;
    ownExit() = std::move(exit);
}

void removeOwnExit(const void* owner)
{
    if (owner != s_ownExitOwner)
        return;
    s_ownExitOwner = nullptr;
    ownExit() = nullptr;
}

void setQuitter(std::function<void()> replacement)
{
    quitter() = std::move(replacement);
}

void resetForTests()
{
    s_quitRequested = false;
}

} // namespace ProgramLeaving
