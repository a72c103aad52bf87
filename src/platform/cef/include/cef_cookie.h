/*
 * Reads, sets and deletes cookies in one shared store. CefCookie carries the data, and the results
 * of the manager's calls come back through the visitor or completion callback passed in, so code
 * that depends on a change has to go on from that callback.
 */
#pragma once

#include "include/cef_callback.h"

#include <vector>

struct cef_time_t
{
    int year = 0, month = 0, day_of_week = 0, day_of_month = 0;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};
using CefTime = cef_time_t;

struct CefCookie
{
    CefString name;
    CefString value;
    CefString domain;
    CefString path;
    int secure = 0;
    int httponly = 0;
    CefTime creation;
    CefTime last_access;
    // Non-zero makes expires count; at 0 the cookie has no expiry date and expires, all zeros by
    // default, means nothing.
    int has_expires = 0;
    CefTime expires;
};

class CefCookieVisitor : public CefBaseRefCounted
{
public:
    // Called per cookie, so a store without matches gives no call to wait for. deleteCookie is a
    // reference that the visitor sets to have this cookie removed.
    virtual bool Visit(const CefCookie& cookie, int count, int total, bool& deleteCookie) = 0;
};

class CefSetCookieCallback : public CefBaseRefCounted
{
public:
    virtual void OnComplete(bool success) = 0;
};

class CefDeleteCookiesCallback : public CefBaseRefCounted
{
public:
    virtual void OnComplete(int num_deleted) = 0;
};

// The one cookie store of the runtime. Callbacks run on the UI thread.
class CefCookieManager : public CefBaseRefCounted
{
public:
    static CefRefPtr<CefCookieManager> GetGlobalManager(CefRefPtr<CefCompletionCallback> callback);

    virtual void SetSupportedSchemes(const std::vector<CefString>& schemes, bool include_defaults,
                                     CefRefPtr<CefCompletionCallback> callback) = 0;
    virtual bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) = 0;
    virtual bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) = 0;
    virtual bool SetCookie(const CefString& url, const CefCookie& cookie, CefRefPtr<CefSetCookieCallback> callback) = 0;
    virtual bool DeleteCookies(const CefString& url, const CefString& cookie_name,
                               CefRefPtr<CefDeleteCookiesCallback> callback) = 0;
    virtual bool FlushStore(CefRefPtr<CefCompletionCallback> callback) = 0;
};
