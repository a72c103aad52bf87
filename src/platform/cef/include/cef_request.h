/*
 * Plain holders for a resource request and its answer, shared by reference count and made through
 * a static Create. Getters give copies, so a changed header map counts only once it goes back
 * through SetHeaderMap. Setters store what they get without checking it, and there is no lock, so
 * holders of one object see each other's changes.
 */
#pragma once

#include "include/cef_base.h"

#include <map>

class CefRequest : public CefBaseRefCounted
{
public:
    typedef std::multimap<CefString, CefString> HeaderMap;
    static CefRefPtr<CefRequest> Create();

    bool IsReadOnly() { return false; }
    CefString GetURL() { return url_; }
    void SetURL(const CefString& url) { url_ = url; }
    CefString GetMethod() { return method_; }
    void SetMethod(const CefString& method) { method_ = method; }
    /* Replaces what the caller's map held instead of adding to it. Repeated header names survive,
       since the map is a multimap. */
    void GetHeaderMap(HeaderMap& headers) { headers = headers_; }
    void SetHeaderMap(const HeaderMap& headers) { headers_ = headers; }
    uint64_t GetIdentifier() { return identifier_; }

private:
    CefString url_;
    CefString method_ = "GET";
    HeaderMap headers_;
    /* Has no setter, so it stays 0 unless Create gives it another value. */
    uint64_t identifier_ = 0;
    IMPLEMENT_REFCOUNTING(CefRequest);
};

class CefResponse : public CefBaseRefCounted
{
public:
    typedef std::multimap<CefString, CefString> HeaderMap;
    static CefRefPtr<CefResponse> Create();

    bool IsReadOnly() { return false; }
    int GetError() { return error_; }
    void SetError(int error) { error_ = error; }
    int GetStatus() { return status_; }
    void SetStatus(int status) { status_ = status; }
    CefString GetStatusText() { return statusText_; }
    void SetStatusText(const CefString& text) { statusText_ = text; }
    CefString GetMimeType() { return mimeType_; }
    void SetMimeType(const CefString& mimeType) { mimeType_ = mimeType; }
    void GetHeaderMap(HeaderMap& headers) { headers = headers_; }
    void SetHeaderMap(const HeaderMap& headers) { headers_ = headers; }

private:
    int error_ = 0;
    int status_ = 0;
    CefString statusText_;
    CefString mimeType_;
    HeaderMap headers_;
    IMPLEMENT_REFCOUNTING(CefResponse);
};
