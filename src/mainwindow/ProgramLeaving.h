#pragma once

#include <functional>

// Whether the program has been asked to end by a quit signal (SIGTERM, SIGINT, SIGHUP).
// The signal's handler only writes to a pipe; the event loop reads it and calls quit() here.
// A restart waiting behind a modal box looks here once the box returns: a quit asked
// meanwhile ends the program, and no new instance is started. GUI thread only.
namespace ProgramLeaving {

// Notes the request and ends the event loop (nested loops too: their exec returns).
void quit();
bool quitRequested();

// Tests: what quit() calls instead of QCoreApplication::quit, and a fresh state.
void setQuitter(std::function<void()> quitter);
void resetForTests();

} // namespace ProgramLeaving
