#pragma once

#include "include/cef_base.h"

#include <functional>

class CefTask : public CefBaseRefCounted
{
public:
    virtual void Execute() = 0;
};

// Runs the task on the runtime thread; false when that thread is not running.
bool CefPostTask(CefThreadId threadId, CefRefPtr<CefTask> task);
bool CefPostDelayedTask(CefThreadId threadId, CefRefPtr<CefTask> task, int64 delay_ms);
bool CefCurrentlyOn(CefThreadId threadId);

// A task around a callable.
CefRefPtr<CefTask> CefCreateClosureTask(std::function<void()> closure);

#define CEF_REQUIRE_UI_THREAD() Q_ASSERT(CefCurrentlyOn(TID_UI))
#define CEF_REQUIRE_IO_THREAD() Q_ASSERT(CefCurrentlyOn(TID_IO))
#define CEF_REQUIRE_RENDERER_THREAD() Q_ASSERT(CefCurrentlyOn(TID_RENDERER))
