/*
 * Gives a web page, in the render process, an object on `window` whose functions call the program,
 * and carries the program's events back into that page. A delegate first completes its list of URL
 * markers, then creates its message router, and from then on decides for each new script context
 * whether the frame's URL is one of its pages. For such a frame it builds a bridge, sets it on the
 * global object and records it in frames_ by browser and frame. Page calls leave through the
 * bridge's handler as process messages. Events are taken only for browsers recorded in frames_,
 * and reach only frames that still have a bridge there.
 */
#include "webprocess/QCefPageBridge.h"

#include "qcef/QCefProtocol.h"

#include <QUrl>

#include <algorithm>

namespace {

// Undefined, null, objects, arrays and functions all arrive as null, so a page that wants to pass
// a structure has to turn it into a string first. A call with (3, {a: 1}, "x") becomes int 3,
// null, "x".
void setArgument(CefListValue& list, size_t index, const CefRefPtr<CefV8Value>& value)
{
    // The order of the tests matters: an integral number is also a double.
    if (value->IsBool())
        list.SetBool(index, value->GetBoolValue());
    else if (value->IsInt())
        list.SetInt(index, value->GetIntValue());
    else if (value->IsDouble())
        list.SetDouble(index, value->GetDoubleValue());
    else if (value->IsString())
        list.SetString(index, value->GetStringValue());
    else
        list.SetNull(index); // keeps the later arguments in their places
}

// Puts the host-built markers before those already in the list, in the order of indexes; matches()
// tells the two kinds apart by position alone. With hosts "a", "" and "b" and the path
// "/ewpMobile", the list starts with "a/ewpMobile", "b/ewpMobile".
void addHostMarkers(std::vector<std::string>& markers, CefRefPtr<CefListValue> extra, std::vector<int> indexes,
                    const char* path, const char* scheme = "")
{
    // Moves on only when a marker is inserted, so a skipped host leaves no gap and the order is
    // kept.
    size_t at = 0;
    for (int index : indexes) {
        if (!extra || extra->GetType(size_t(index)) != VTYPE_STRING)
            continue;
        const std::string host = extra->GetString(size_t(index)).ToString();
        // Without a host the path alone would match far too many pages.
        if (!host.empty())
            markers.insert(markers.begin() + long(at++), scheme + host + path);
    }
}

} // namespace

// Keeps a reference to page, not a copy, so the values must outlive each script function that
// holds this handler.
QCefPageBridge::V8Handler::V8Handler(const QCefPageValues& page, CefRefPtr<CefBrowser> browser,
                                     CefRefPtr<CefFrame> frame)
    : page_(page), browser_(browser), frame_(frame)
{
}

// Runs when script calls one of the bridge's functions; name is the one the function was created
// with and travels on as the method name.
bool QCefPageBridge::V8Handler::Execute(const CefString& name, CefRefPtr<CefV8Value>,
                                        const CefV8ValueList& arguments, CefRefPtr<CefV8Value>& retval, CefString&)
{
    // The functions made by the bridge's constructor carry names from page_.methods and pass this
    // test; it stops any other function bound to the same handler. Returning false tells CEF that
    // the call was not handled.
    if (page_.ownMethodsOnly
        && std::find(page_.methods.begin(), page_.methods.end(), name.ToString()) == page_.methods.end())
        return false;
    // The script receives only whether the call could be sent. The program's answer, if there is
    // one, has to come back separately, as an event or a router query.
    retval = CefV8Value::CreateBool(sendInvokeMethodNotify(page_.invokeModule, browser_, frame_, name, arguments));
    return true;
}

// Creates V8 values, so it has to run while a script context is entered, as it is during
// OnContextCreated.
QCefPageBridge::QCefPageBridge(const QCefPageValues& page, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
    : object_(CefV8Value::CreateObject(nullptr, nullptr)), browser_(browser), frame_(frame)
{
    CefRefPtr<CefV8Handler> handler = new V8Handler(page, browser, frame);
    for (const std::string& method : page.methods)
        object_->SetValue(method, CefV8Value::CreateFunction(method, handler), V8_PROPERTY_ATTRIBUTE_READONLY);
}

// Static and free of bridge state, so a call can also be sent without a bridge object.
bool QCefPageBridge::sendInvokeMethodNotify(const char* module, CefRefPtr<CefBrowser> browser,
                                            CefRefPtr<CefFrame> frame, const CefString& name,
                                            const CefV8ValueList& arguments)
{
    CefRefPtr<CefFrame> mainFrame = browser ? browser->GetMainFrame() : nullptr;
    if (!mainFrame || !frame)
        return false;
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(QCefProtocol::kInvokeMethodNotify);
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    list->SetInt(QCefProtocol::kIdxFrameId, static_cast<int>(frame->GetIdentifier()));
    list->SetString(QCefProtocol::kIdxModuleName, module);
    list->SetString(QCefProtocol::kIdxMethodName, name);
    // The page's arguments follow the fixed entries in their own order: the third one lands at
    // kIdxArguments + 2.
    for (size_t i = 0; i < arguments.size(); ++i)
        setArgument(*list, QCefProtocol::kIdxArguments + i, arguments[i]);
    mainFrame->SendProcessMessage(PID_BROWSER, message);
    return true;
}

// Null when the browser or the frame has no bridge of this page; looking up never adds an entry to
// frames_.
CefRefPtr<QCefPageBridge> QCefPageDelegate::bridge(int browserId, int64 frameId) const
{
    auto browser = frames_.find(browserId);
    if (browser == frames_.end())
        return nullptr;
    auto frame = browser->second.find(frameId);
    return frame == browser->second.end() ? nullptr : frame->second;
}

void QCefPageDelegate::OnRenderThreadCreated(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefListValue> extra_info)
{
    // Starts again from the page's own markers, so a repeated call does not pile up host markers.
    markers_ = page_.markers;
    // The service marker is the only kind with a scheme, because it is compared with the start of
    // the whole URL; its closing "/" ends the host, so a longer host name with the same beginning
    // does not match.
    if (page_.hostMarkers == QCefPageValues::HostMarkers::Mail)
        addHostMarkers(markers_, extra_info, {QCefProtocol::kExtraMailDomain}, "/mail");
    else if (page_.hostMarkers == QCefPageValues::HostMarkers::Portal)
        addHostMarkers(markers_, extra_info,
                       {QCefProtocol::kExtraPortalHostPrd, QCefProtocol::kExtraPortalHostSit,
                        QCefProtocol::kExtraPortalHostPre},
                       "/ewpMobile");
    else if (page_.hostMarkers == QCefPageValues::HostMarkers::Service)
        addHostMarkers(markers_, extra_info, {QCefProtocol::kExtraServiceHost}, "/", "https://");
}

// The browser side's router has to be configured with the same two function names, or queries from
// the page find no partner.
void QCefPageDelegate::OnWebKitInitialized(CefRefPtr<QCefViewRenderApp>)
{
    CefMessageRouterConfig config;
    config.js_query_function = QCefProtocol::kQueryFunction;
    config.js_cancel_function = QCefProtocol::kQueryCancelFunction;
    router_ = CefMessageRouterRendererSide::Create(config);
}

// Decides by URL alone whether a frame belongs to this page; the first marker that fits settles
// it.
bool QCefPageDelegate::matches(CefRefPtr<CefFrame> frame) const
{
    const std::string url = frame->GetURL().ToString();
    // A service address quoted inside another page's URL does not make that page the service's.
    if (page_.hostMarkers == QCefPageValues::HostMarkers::Service)
        return std::any_of(markers_.begin(), markers_.end(),
                           [&url](const std::string& marker) { return url.compare(0, marker.size(), marker) == 0; });
    // A marker names a page by its path (and the fragment a page routes by), never by text in
    // the query; a marker built from a host names the host in front of the path.
    const QUrl parsed(QString::fromStdString(url));
    // The query is left out, so "/index.html?x=1#/chooseType" is tested as
    // "/index.html#/chooseType". Path and fragment stay percent-encoded, and markers have to be
    // written that way too.
    std::string place = parsed.path(QUrl::FullyEncoded).toStdString();
    if (parsed.hasFragment())
        place += "#" + parsed.fragment(QUrl::FullyEncoded).toStdString();
    // The host comes without scheme or port, so a host marker fits whatever port the page is
    // served from.
    const std::string hostAndPlace = parsed.host(QUrl::FullyEncoded).toStdString() + place;
    const bool withHost = page_.hostMarkers != QCefPageValues::HostMarkers::None;
    // Works because host markers are only ever put in front. Seven own markers and one mail host
    // give 8 - 7 = 1: marker 0 is sought in host and path, markers 1 to 7 in the path alone.
    const size_t hostMarkerCount = markers_.size() - page_.markers.size();
    for (size_t i = 0; i < markers_.size(); ++i) {
        const std::string& where = withHost && i < hostMarkerCount ? hostAndPlace : place;
        if (where.find(markers_[i]) != std::string::npos)
            return true;
    }
    return false;
}

// The point where QCefPageDelegateFor substitutes a page's own bridge class.
CefRefPtr<QCefPageBridge> QCefPageDelegate::createBridge(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame)
{
    return new QCefPageBridge(page_, browser, frame);
}

// Frames that do not match get neither the bridge nor the router's query functions.
void QCefPageDelegate::OnContextCreated(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser> browser,
                                        CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    if (!browser || !frame || !context || !matches(frame))
        return;
    if (router_)
        router_->OnContextCreated(browser, frame, context);
    CefRefPtr<QCefPageBridge> created = createBridge(browser, frame);
    context->GetGlobal()->SetValue(page_.windowProperty, created->object(), V8_PROPERTY_ATTRIBUTE_READONLY);
    // A frame has one entry at most; a new context in the same frame replaces the bridge recorded
    // before.
    frames_[browser->GetIdentifier()][frame->GetIdentifier()] = created;
}

// Does not ask matches() again, since the entry is found by its ids whatever the frame's URL is by
// now.
void QCefPageDelegate::OnContextReleased(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser> browser,
                                         CefRefPtr<CefFrame> frame, CefRefPtr<CefV8Context> context)
{
    if (!browser || !frame)
        return;
    if (router_)
        router_->OnContextReleased(browser, frame, context);
    auto entry = frames_.find(browser->GetIdentifier());
    if (entry == frames_.end())
        return;
    entry->second.erase(frame->GetIdentifier());
    // An empty browser entry must not stay: onTriggerEventNotify takes its presence to mean that
    // some frame there has a bridge.
    if (entry->second.empty())
        frames_.erase(entry);
}

// The router goes first and claims only its own messages; what it leaves is tried as a page event.
bool QCefPageDelegate::OnProcessMessageReceived(CefRefPtr<QCefViewRenderApp>, CefRefPtr<CefBrowser> browser,
                                                CefRefPtr<CefFrame> frame, CefProcessId source_process,
                                                CefRefPtr<CefProcessMessage> message)
{
    if (router_ && router_->OnProcessMessageReceived(browser, frame, source_process, message))
        return true;
    return onTriggerEventNotify(browser, source_process, message);
}

// True means the event was meant for this page's module, even if no frame ran anything; false
// leaves the message unhandled here.
bool QCefPageDelegate::onTriggerEventNotify(CefRefPtr<CefBrowser> browser, CefProcessId,
                                            CefRefPtr<CefProcessMessage> message)
{
    if (!browser || !message || frames_.count(browser->GetIdentifier()) == 0)
        return false;
    if (message->GetName() != QCefProtocol::kTriggerEventNotify)
        return false;
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    // Types are tested before values are read, so a malformed message is declined and not half
    // applied.
    if (!list || list->GetSize() < 3 || list->GetType(QCefProtocol::kIdxFrameId) != VTYPE_INT
        || list->GetType(QCefProtocol::kIdxModuleName) != VTYPE_STRING
        || list->GetString(QCefProtocol::kIdxModuleName) != page_.triggerModule
        || list->GetType(QCefProtocol::kIdxEventDictionary) != VTYPE_DICTIONARY)
        return false;
    std::vector<int64> frameIds;
    // Frame id 0 addresses the whole browser. If it has frames 4, 7 and 9 and only 7 has a bridge,
    // the event runs in 7 alone.
    if (const int frameId = list->GetInt(QCefProtocol::kIdxFrameId))
        frameIds.push_back(int64(frameId));
    else
        browser->GetFrameIdentifiers(frameIds);
    CefRefPtr<CefDictionaryValue> event = list->GetDictionary(QCefProtocol::kIdxEventDictionary);
    if (page_.eventAction == QCefPageValues::EventAction::SetPropertiesThenGetShareMember)
        runGetShareMember(browser, frameIds, event);
    else
        executeJsContents(browser, frameIds, event);
    return true;
}

template <class Visit>
void QCefPageDelegate::forEachBridgeFrame(CefRefPtr<CefBrowser> browser, const std::vector<int64>& frameIds,
                                          Visit visit)
{
    for (int64 id : frameIds) {
        CefRefPtr<CefFrame> frame = browser->GetFrame(id);
        // Looked up afresh for each frame: a script may have released bridges meanwhile.
        CefRefPtr<QCefPageBridge> held = bridge(browser->GetIdentifier(), id);
        if (frame && held)
            visit(frame, held);
    }
}

void QCefPageDelegate::executeJsContents(CefRefPtr<CefBrowser> browser, const std::vector<int64>& frameIds,
                                         CefRefPtr<CefDictionaryValue> event)
{
    // Without a script string nothing runs, yet the caller still reports the event as handled.
    if (event->GetType(QCefProtocol::kJsContentsKey) != VTYPE_STRING)
        return;
    const CefString script = event->GetString(QCefProtocol::kJsContentsKey);
    forEachBridgeFrame(browser, frameIds, [&script](CefRefPtr<CefFrame> frame, CefRefPtr<QCefPageBridge>) {
        frame->ExecuteJavaScript(script, frame->GetURL(), 0);
    });
}

// Hands the event's data over as properties of the bridge object, then lets the page fetch them
// through its own global function.
void QCefPageDelegate::runGetShareMember(CefRefPtr<CefBrowser> browser, const std::vector<int64>& frameIds,
                                         CefRefPtr<CefDictionaryValue> event)
{
    CefDictionaryValue::KeyList keys;
    event->GetKeys(keys);
    forEachBridgeFrame(browser, frameIds, [&](CefRefPtr<CefFrame> frame, CefRefPtr<QCefPageBridge> held) {
        CefRefPtr<CefV8Value> object = held->object();
        for (const CefString& key : keys) {
            // Declared inside the loop so that a key of an unsupported type, such as a list, is
            // skipped and does not receive the previous key's value.
            CefRefPtr<CefV8Value> value;
            switch (event->GetType(key)) {
            case VTYPE_BOOL: value = CefV8Value::CreateBool(event->GetBool(key)); break;
            case VTYPE_INT: value = CefV8Value::CreateInt(event->GetInt(key)); break;
            case VTYPE_DOUBLE: value = CefV8Value::CreateDouble(event->GetDouble(key)); break;
            case VTYPE_STRING: value = CefV8Value::CreateString(event->GetString(key)); break;
            default: break;
            }
            if (value)
                object->SetValue(key, value, V8_PROPERTY_ATTRIBUTE_READONLY);
        }
        // Comes after the loop so that the function finds all of the event's properties in place.
        frame->ExecuteJavaScript("getShareMember()", frame->GetURL(), 0);
    });
}
