/*
 * Runs on the render side and gives matching frames a script object whose calls travel to the
 * browser process as messages. OnWebKitInitialized has to run first, because the context and
 * message callbacks call through the two routers it creates. OnContextCreated then picks a router
 * for the frame and installs the object. OnProcessMessageReceived serves the other direction:
 * router traffic first, then the request for extra information, then events that carry script.
 */
#include "CefProbeApp.h"

namespace {

// One handler backs all functions of a frame's testObject and tells them apart by the name passed
// to Execute.
class ProbeHandler : public CefV8Handler
{
public:
    ProbeHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) : browser_(browser), frame_(frame) {}

    bool Execute(const CefString& name, CefRefPtr<CefV8Value>, const CefV8ValueList& arguments,
                 CefRefPtr<CefV8Value>& retval, CefString&) override
    {
        // The script's arguments start at index 3, after frame id, module and method:
        // testObject.call(true, 7) sends [id, "Probe", "call", true, 7].
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("QCefClient#InvokeMethodNotify");
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        args->SetInt(0, static_cast<int>(frame_->GetIdentifier()));
        args->SetString(1, "Probe");
        args->SetString(2, name);
        for (size_t i = 0; i < arguments.size(); ++i) {
            const CefRefPtr<CefV8Value>& value = arguments[i];
            // Int is tested before double, so a whole number is sent as an int even if it also
            // counts as a double. Other types, such as objects, become null, which keeps later
            // arguments at their positions.
            if (value->IsBool())
                args->SetBool(3 + i, value->GetBoolValue());
            else if (value->IsInt())
                args->SetInt(3 + i, value->GetIntValue());
            else if (value->IsDouble())
                args->SetDouble(3 + i, value->GetDoubleValue());
            else if (value->IsString())
                args->SetString(3 + i, value->GetStringValue());
            else
                args->SetNull(3 + i);
        }
        // "parent" adds the id of the frame's parent as the render side sees it (0: none).
        if (name == "parent") {
            CefRefPtr<CefFrame> parent = frame_->GetParent();
            // GetSize() is the first free index here: 3 for parent(), 5 for parent(1, 2).
            args->SetInt(args->GetSize(), parent ? static_cast<int>(parent->GetIdentifier()) : 0);
        }
        const bool sent = browser_ != nullptr;
        // The message goes through the main frame even when a subframe made the call; the id at
        // index 0 tells the browser side which frame it was. Without a browser nothing is sent and
        // the script gets false.
        if (sent)
            browser_->GetMainFrame()->SendProcessMessage(PID_BROWSER, message);
        retval = CefV8Value::CreateBool(sent);
        return true;
    }

private:
    CefRefPtr<CefBrowser> browser_;
    CefRefPtr<CefFrame> frame_;
    IMPLEMENT_REFCOUNTING(ProbeHandler);
};

// A srcdoc frame's URL is the same for all; such frames are named instead.
bool isProbe(CefRefPtr<CefFrame> frame)
{
    return frame->GetURL().ToString().find("probe") != std::string::npos
           || frame->GetName().ToString().find("probe") != std::string::npos;
}

// Only the URL counts, so a frame that matches by its name alone gets the first router. A URL with
// "probe-sub" also passes isProbe.
bool isProbeSub(CefRefPtr<CefFrame> frame)
{
    return frame->GetURL().ToString().find("probe-sub") != std::string::npos;
}

} // namespace

const char* const CefProbeApp::kMethods[] = {"call", "other", "parent"};
const char CefProbeApp::kExtraInfoMessage[] = "Probe#ExtraInfo";

void CefProbeApp::OnWebKitInitialized()
{
    CefMessageRouterConfig config;
    config.js_query_function = "QCefQuery";
    config.js_cancel_function = "QCefQueryCancel";
    router = CefMessageRouterRendererSide::Create(config);
    // Both routers share one configuration, so a page finds the same function names whichever
    // router serves it.
    subRouter = CefMessageRouterRendererSide::Create(config);
}

void CefProbeApp::OnContextCreated(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                   CefRefPtr<CefV8Context> context)
{
    if (!isProbe(frame))
        return;
    (isProbeSub(frame) ? subRouter : router)->OnContextCreated(browser, frame, context);
    CefRefPtr<CefV8Value> object = CefV8Value::CreateObject(nullptr, nullptr);
    CefRefPtr<CefV8Handler> handler = new ProbeHandler(browser, frame);
    for (const char* method : kMethods)
        object->SetValue(method, CefV8Value::CreateFunction(method, handler), V8_PROPERTY_ATTRIBUTE_READONLY);
    context->GetGlobal()->SetValue("testObject", object, V8_PROPERTY_ATTRIBUTE_READONLY);
}

void CefProbeApp::OnContextReleased(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                    CefRefPtr<CefV8Context> context)
{
    // Both routers are told, since the choice made in OnContextCreated is not stored.
    router->OnContextReleased(browser, frame, context);
    subRouter->OnContextReleased(browser, frame, context);
}

bool CefProbeApp::OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                           CefProcessId source_process, CefRefPtr<CefProcessMessage> message)
{
    // The second router sees a message only if the first did not take it.
    if (router->OnProcessMessageReceived(browser, frame, source_process, message)
        || subRouter->OnProcessMessageReceived(browser, frame, source_process, message))
        return true;
    if (message->GetName() == kExtraInfoMessage) {
        CefRefPtr<CefProcessMessage> reply = CefProcessMessage::Create(kExtraInfoMessage);
        // SetList can take over the list it is given, so a copy goes in and extraInfo stays usable
        // for the next request.
        reply->GetArgumentList()->SetList(0, extraInfo ? extraInfo->Copy() : CefListValue::Create());
        frame->SendProcessMessage(PID_BROWSER, reply);
        return true;
    }
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (message->GetName() != "QCefClient#TriggerEventNotify" || args->GetSize() < 3 || args->GetType(0) != VTYPE_INT
        || args->GetType(2) != VTYPE_DICTIONARY)
        return false;
    std::vector<int64> frames;
    // Frame id 0 addresses all frames of the browser; another value addresses that one frame.
    if (args->GetInt(0) != 0)
        frames.push_back(args->GetInt(0));
    else
        browser->GetFrameIdentifiers(frames);
    CefRefPtr<CefDictionaryValue> event = args->GetDictionary(2);
    for (int64 id : frames) {
        CefRefPtr<CefFrame> target = browser->GetFrame(id);
        // A frame that is gone or is no probe is skipped, as is an event without a "jsContents"
        // string. The message still counts as handled.
        if (target && isProbe(target) && event->GetType("jsContents") == VTYPE_STRING)
            target->ExecuteJavaScript(event->GetString("jsContents"), target->GetURL(), 0);
    }
    return true;
}
