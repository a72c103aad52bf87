/*
 * Interfaces through which a pending question is answered or a finished operation reported.
 */
#pragma once

#include "include/cef_base.h"

class CefCallback : public CefBaseRefCounted
{
public:
    virtual void Continue() = 0;
    virtual void Cancel() = 0;
};

class CefCompletionCallback : public CefBaseRefCounted
{
public:
    virtual void OnComplete() = 0;
};
