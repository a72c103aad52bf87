#pragma once

#include "render/CefRenderSide.h"

#include <memory>

class CefWireConnection;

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
    CefWireConnection* connection_;
    std::unique_ptr<CefRenderSide> side_;
};
