#pragma once

#include "include/cef_task.h"

#include <QObject>

#include <functional>

// The runtime's named threads. A thread registers an object that lives in it; tasks for the
// thread are posted to that object's event loop.
namespace CefThreads {

void registerThread(CefThreadId id, QObject* anchor);
void unregisterThread(CefThreadId id);
bool post(CefThreadId id, std::function<void()> work, int64 delayMs = 0);
// Runs the work on the thread and waits for it; runs it at once when already there.
// Only the GUI thread calls this: the runtime's threads never wait for each other.
bool runBlocking(CefThreadId id, const std::function<void()>& work);

} // namespace CefThreads
