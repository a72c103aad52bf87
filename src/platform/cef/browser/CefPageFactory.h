#pragma once

#include <QStringList>

class CefApp;
class CefBrowserImpl;
class CefPage;
class CefCookieManager;
template <class T> class CefRefPtr;
class QWebEngineProfile;

// The two backends of a browser's page.
CefPage* createWebEnginePage(CefBrowserImpl* browser);
CefPage* createScriptedPage(CefBrowserImpl* browser);

// Cookie store and scheme set-up, done by the runtime at start and stop (GUI thread).
namespace CefCookieStore {
void attachProfile(QWebEngineProfile* profile);
void detachProfile(QWebEngineProfile* profile);
void reset();
}
namespace CefSchemes {
// Asks the application for its custom schemes and registers them with the engine.
void registerCustomSchemes(CefApp* app, bool withEngine);
QStringList customSchemes();
// The engine hears only of scheme handlers that exist before its first page: every custom
// scheme gets one at start, and factories registered later are found at request time.
void attachEngine(QWebEngineProfile* profile);
void reset();
}
