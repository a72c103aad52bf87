#pragma once

#include "webprocess/QCefViewRenderApp.h"

#include "include/wrapper/cef_message_router.h"

#include <string>
#include <unordered_map>
#include <vector>

// What makes one kind of page: where its bridge goes, what it is called on `window`, the
// modules of its calls and events, and its functions in the order they are put on it.
struct QCefPageValues
{
    // Markers built from the hosts the program hands over at start: the mail domain before
    // "/mail", each portal host before "/ewpMobile"; the service host's https pages, matched
    // from the start of the URL only.
    enum class HostMarkers { None, Mail, Portal, Service };
    // What an accepted event does in the page's frames.
    enum class EventAction { RunScripts, SetPropertiesThenGetShareMember };

    const char* page;
    std::vector<std::string> markers;
    HostMarkers hostMarkers;
    const char* windowProperty;
    const char* invokeModule;
    const char* triggerModule;
    std::vector<std::string> methods;
    EventAction eventAction;
    // The handler refuses names that are not the page's own.
    bool ownMethodsOnly;
};

// The object a page finds on `window`: one function per method, all sharing one handler that
// turns a call into a page call to the program.
class QCefPageBridge : public CefBaseRefCounted
{
public:
    class V8Handler : public CefV8Handler
    {
    public:
        V8Handler(const QCefPageValues& page, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
        bool Execute(const CefString& name, CefRefPtr<CefV8Value> object, const CefV8ValueList& arguments,
                     CefRefPtr<CefV8Value>& retval, CefString& exception) override;

    private:
        const QCefPageValues& page_;
        CefRefPtr<CefBrowser> browser_;
        CefRefPtr<CefFrame> frame_;
        IMPLEMENT_REFCOUNTING(V8Handler);
    };

    QCefPageBridge(const QCefPageValues& page, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);
    ~QCefPageBridge() override = default;

    CefRefPtr<CefV8Value> object() const { return object_; }

    // Sends the call through the browser's main frame, naming the calling frame; false when
    // there is no browser to send it through.
    static bool sendInvokeMethodNotify(const char* module, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                       const CefString& name, const CefV8ValueList& arguments);

private:
    CefRefPtr<CefV8Value> object_;
    CefRefPtr<CefBrowser> browser_;
    CefRefPtr<CefFrame> frame_;
    IMPLEMENT_REFCOUNTING(QCefPageBridge);
};

// The delegate of one kind of page: attaches its bridge in frames whose URL holds a marker,
// keeps the bridges by browser and frame, and takes the page's events.
class QCefPageDelegate : public QCefViewRenderApp::RenderDelegate
{
public:
    explicit QCefPageDelegate(const QCefPageValues& page) : page_(page), markers_(page.markers) {}

    const QCefPageValues& page() const { return page_; }
    const std::vector<std::string>& markers() const { return markers_; }
    CefRefPtr<QCefPageBridge> bridge(int browserId, int64 frameId) const;

    void OnRenderThreadCreated(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefListValue> extra_info) override;
    void OnWebKitInitialized(CefRefPtr<QCefViewRenderApp> app) override;
    void OnContextCreated(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                          CefRefPtr<CefV8Context> context) override;
    void OnContextReleased(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                           CefRefPtr<CefV8Context> context) override;
    bool OnProcessMessageReceived(CefRefPtr<QCefViewRenderApp> app, CefRefPtr<CefBrowser> browser,
                                  CefRefPtr<CefFrame> frame, CefProcessId source_process,
                                  CefRefPtr<CefProcessMessage> message) override;

    bool onTriggerEventNotify(CefRefPtr<CefBrowser> browser, CefProcessId source_process,
                              CefRefPtr<CefProcessMessage> message);
    void executeJsContents(CefRefPtr<CefBrowser> browser, const std::vector<int64>& frameIds,
                           CefRefPtr<CefDictionaryValue> event);
    void runGetShareMember(CefRefPtr<CefBrowser> browser, const std::vector<int64>& frameIds,
                           CefRefPtr<CefDictionaryValue> event);

protected:
    virtual CefRefPtr<QCefPageBridge> createBridge(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame);

private:
    bool matches(CefRefPtr<CefFrame> frame) const;
    // Each listed frame that still exists and holds this page's bridge.
    template <class Visit>
    void forEachBridgeFrame(CefRefPtr<CefBrowser> browser, const std::vector<int64>& frameIds, Visit visit);

    const QCefPageValues& page_;
    std::vector<std::string> markers_;
    CefRefPtr<CefMessageRouterRendererSide> router_;
    std::unordered_map<int, std::unordered_map<int64, CefRefPtr<QCefPageBridge>>> frames_;
    IMPLEMENT_REFCOUNTING(QCefPageDelegate);
};

// A page's delegate that attaches the page's own bridge class.
template <class Bridge>
class QCefPageDelegateFor : public QCefPageDelegate
{
public:
    using QCefPageDelegate::QCefPageDelegate;

protected:
    CefRefPtr<QCefPageBridge> createBridge(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame) override
    {
        return new Bridge(page(), browser, frame);
    }
};
