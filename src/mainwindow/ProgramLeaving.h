#pragma once

#include <functional>

// Whether the program has been asked to end by a quit signal (SIGTERM, SIGINT, SIGHUP), and
// what such a request runs. The signal's handler only writes to a pipe; the event loop reads
// it and calls quit() here. A quit signal is an ordinary exit: once the program has an exit
// sequence of its own (the main window's: geometry stored, plugins told, logout record), the
// request runs it, and that sequence ends the event loop; before that it ends the loop at
// once. GUI thread only.
namespace ProgramLeaving {

// Notes the request and runs the program's own exit, or ends the event loop. Before the main
// loop runs (start-up marked by startUp()), it ends the modal loops of start-up and keeps the
// request for the main loop; after the main loop it only notes the request.
void quit();
bool quitRequested();

// main: start-up begins; a quit from here on waits for runMainLoop().
void startUp();
// main: runs the application's event loop; a quit kept from start-up is run once it runs.
int runMainLoop();

// The program's own exit, which ends the event loop when it is done; `owner` removes it.
void setOwnExit(const void* owner, std::function<void()> exit);
void removeOwnExit(const void* owner);

// Tests: what quit() calls instead of QCoreApplication::quit, and a fresh state.
void setQuitter(std::function<void()> quitter);
void resetForTests();

} // namespace ProgramLeaving
