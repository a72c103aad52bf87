/*
 * Routes a request to quit according to the phase the program is in, which startUp() and
 * runMainLoop() advance. The request flag outlives start-up, so the main loop can act on it.
 */
#include "mainwindow/ProgramLeaving.h"

#include <QApplication>
#include <QTimer>

namespace ProgramLeaving {
namespace {

enum class Phase { Running, StartUp, Ended };

bool s_quitRequested = false;
Phase s_phase = Phase::Running;

// Held in a function-local static, so it is constructed at first use, whatever the order of static
// initialisation.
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
    if (s_phase == Phase::Ended)
        return;
    if (s_phase == Phase::StartUp) {
        // QCoreApplication::exec() forgets a quit asked before it: the request waits for it.
        QCoreApplication::quit();
        return;
    }
    // The program's own exit goes first, then the replacement quitter, then Qt's quit.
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

void startUp()
{
    s_phase = Phase::StartUp;
}

int runMainLoop()
{
    s_phase = Phase::Running;
    // The zero timer fires only once exec() is processing events, when a quit takes effect.
    if (s_quitRequested)
        QTimer::singleShot(0, qApp, [] { quit(); });
    const int rc = QApplication::exec();
    s_phase = Phase::Ended;
    return rc;
}

void setOwnExit(const void* owner, std::function<void()> exit)
{
    s_ownExitOwner = owner;
    ownExit() = std::move(exit);
}

void removeOwnExit(const void* owner)
{
    // An owner whose exit was replaced must not remove its successor's.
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
    s_phase = Phase::Running;
}

} // namespace ProgramLeaving
