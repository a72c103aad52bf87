#pragma once

#include "render/CefRenderSide.h"

#include <memory>

class CefWireConnection;
class QTimer;

// The render side on the far end of the wire: operations from the program reach the
// application's render-process handler, and what the handler asks for goes back. Runs on the
// thread of its connection.
class CefRenderEndpoint
{
public:
    CefRenderEndpoint(CefRefPtr<CefApp> app, CefWireConnection* connection);
    ~CefRenderEndpoint();

    CefRenderSide& side() { return *side_; }
    // Applies one operation; false when it is unknown or malformed (it is then dropped).
    bool handle(CefRefPtr<CefListValue> operation);

    // Conversions between script values and wire values; functions of the page keep their id.
    static void toWire(CefListValue& list, size_t index, CefRefPtr<CefV8Value> value);
    static CefRefPtr<CefV8Value> fromWire(CefListValue& list, size_t index, CefRefPtr<CefV8Context> context);
    // What the page's window must be given: every property the handler put on the global.
    static CefRefPtr<CefListValue> describeWindow(CefRefPtr<CefV8Value> global);

private:
    // Every operation leaves after the page functions let go before it.
    void send(CefRefPtr<CefListValue> op);
    void sendReleased();
    CefRefPtr<CefListValue> takeReleased();

    CefWireConnection* connection_;
    // Page functions let go, as browser, frame and function id, not yet sent: they go with
    // the next operation, or a little later on their own.
    CefRefPtr<CefListValue> released_;
    std::unique_ptr<QTimer> releaseTimer_;
    // The last call handled, told once per batch read, with what the calls sent: the program
    // lets a page's next calls go only as the earlier ones are done.
    int callsDone_ = 0;
    bool callsDoneDue_ = false;
    std::unique_ptr<CefRenderSide> side_;
};
