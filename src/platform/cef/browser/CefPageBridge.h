#pragma once

#include "include/cef_values.h"

#include <QString>

class QWebEngineProfile;
class QWebEnginePage;

// Puts the render side's window objects into real pages before their own scripts run, and
// carries page calls and instructions between the page and the render process. A script
// made at document creation in every frame asks, synchronously, through a private scheme
// what its window must hold; the runtime relays the question to the render process. Every
// later exchange names the frame by the id and secret that answer gave it, never by what
// the page says about itself.
namespace CefPageBridge {

// Before the engine's first object.
void registerScheme();
void attachEngine(QWebEngineProfile* profile);
void detachEngine();

// One page of one browser; lives as long as the page.
class Page
{
public:
    Page(QWebEnginePage* page, int browserId, int64 mainFrameId);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // The main frame is about to get a new document.
    void mainFrameNavigating();
    void runScript(int64 frameId, const QString& code);
    void callFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments);

    struct State;

private:
    State* state_;
};

} // namespace CefPageBridge
