#pragma once

#include "include/cef_app.h"

#include <QString>
#include <QStringList>

#include <functional>

// The runtime's one render process, shared by every browser. It is started from the path in
// the settings with the runtime's switches and reached over a link only the user can open;
// if it ends, every live browser hears of it and it is started again for as long as the
// runtime runs, after a pause that grows while it keeps dying young. Everything here runs on
// the GUI thread.
namespace CefRenderProcess {

// A process that lived this long died of something new: the next start comes at once.
constexpr int kSettledLifeMs = 30000;
constexpr int kFirstPauseMs = 500;
constexpr int kLongestPauseMs = 30000;

using WindowDone = std::function<void(CefRefPtr<CefListValue> description)>;

// Tests: the pause after the second young death in a row (it doubles with each further one),
// and how long a process must live to count as settled. The deaths so far are forgotten.
void setBackOff(int firstPauseMs, int settledLifeMs);

void start(CefRefPtr<CefApp> app, const CefSettings& settings);
void stop();
// A render program is configured and has not been stopped.
bool isRunning();
// The render process is up and its link is open.
bool isReady();
qint64 processId();
// Starts after the first one, over the whole run.
int restarts();
// Calls `ready` once the link is open (at once when it is); false when no process will come.
bool whenReady(std::function<void()> ready);

void browserCreated(int browserId);
void browserDestroyed(int browserId);
// A new document: `done` gets what its window must hold (null when the process cannot answer).
void contextCreated(int browserId, int64 frameId, int64 parentId, const QString& url, const QString& name,
                    WindowDone done);
void contextReleased(int browserId, int64 frameId, bool frameGone);
void sendMessage(int browserId, int64 frameId, CefRefPtr<CefProcessMessage> message);
// The number of the last call or message sent for the browser (0: none).
int lastSequence(int browserId);
// The render process handled everything up to that number, or is gone with it: what it made
// of it has reached the program.
bool handled(int sequence);
// Whether the link has room for another page call: little enough is still unwritten that
// what is sent next does not wait behind a flood.
bool takesCalls();
// A page's call of a function on its window, named by its path from the window. Returns the
// call's sequence number, or 0 when it will not reach a render process (it is done at once).
int call(int browserId, int64 frameId, const QStringList& path, CefRefPtr<CefListValue> arguments);
// Hears the sequence number up to which calls are done: handled by the render process, or
// lost with it.
void setCallsDone(std::function<void(int sequence)> done);

} // namespace CefRenderProcess
