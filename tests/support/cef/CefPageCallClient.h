#pragma once

#include "CefRecordingClient.h"

#include "include/wrapper/cef_message_router.h"

// A recording client that keeps every page call a render program forwards: its frame, module,
// function and values, kinds included. Messages its router takes are page queries.
class CefPageCallClient : public CefRecordingClient
{
public:
    struct PageCall
    {
        int frame = 0;
        QString module;
        QString method;
        QStringList values; // "kind:value"
    };

    bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId source,
                                  CefRefPtr<CefProcessMessage> message) override;
    // The router hears of navigations, as the program's client tells it.
    bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                        bool user_gesture, bool is_redirect) override;

    // Starts the runtime with `renderProgram` as its render process and waits until it is
    // ready; the client's router hands page queries to `handler`. Null when the runtime fails.
    static CefRefPtr<CefPageCallClient> start(const char* renderProgram, CefMessageRouterBrowserSide::Handler* handler);
    // Lets the handler go and ends the runtime.
    void stop(CefMessageRouterBrowserSide::Handler* handler);

    QList<PageCall> pageCalls() const;
    QList<PageCall> withFirstValue(const QString& value) const;
    QList<PageCall> withMethod(const QString& method) const;

    // Raises a page event under `module` whose script runs in `frame` (0: every frame).
    static void sendEvent(CefRefPtr<CefBrowser> browser, int frame, const char* module, const char* script);

    CefRefPtr<CefMessageRouterBrowserSide> router;

private:
    template <class Test>
    QList<PageCall> where(Test test) const;

    mutable QMutex mutex_;
    QList<PageCall> calls_;
};
