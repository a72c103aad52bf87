#pragma once

#include "include/cef_app.h"

#include <QList>
#include <QPointer>
#include <QSslCertificate>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <functional>

class CefBrowserImpl;
class QWebEngineProfile;

// A dialog that the runtime itself shows (file choosers, save places, page dialogs).
struct CefRuntimeDialog
{
    enum Kind { OpenFile, OpenFiles, OpenFolder, SaveFile, Alert, Confirm, Prompt };
    Kind kind = OpenFile;
    QString title;
    QString text;         // message of a page dialog
    QString defaultValue; // proposed path, or the prompt's default text
    QStringList filters;
    // A page's dialog is modal to its view's window only, and ends with it; none is shown
    // once that window is gone. The program's own dialogs have no such window.
    bool fromPage = false;
    QPointer<QWidget> window;
};

struct CefRuntimeDialogAnswer
{
    bool accepted = false;
    QStringList paths;
    QString text;
};

// Process-wide state of the runtime's browser side. Everything here runs on the GUI thread.
class CefRuntime
{
public:
    enum class Backend { WebEngine, Scripted };
    using DialogFunction = std::function<CefRuntimeDialogAnswer(const CefRuntimeDialog&)>;

    // Chosen before CefInitialize; the scripted backend runs pages in-process, without the
    // engine, so tests can drive every callback offscreen.
    static void selectBackend(Backend backend);
    static Backend backend();
    static bool isInitialized();

    // Every dialog of the runtime goes through this function; null restores the default.
    static void setDialogFunction(DialogFunction function);
    static CefRuntimeDialogAnswer runDialog(const CefRuntimeDialog& dialog);

    // Test hook, not a feature: a server presenting exactly this certificate is accepted
    // by the engine although no known authority signed it.
    static void trustCertificateForTesting(const QSslCertificate& certificate);
    static bool isTrustedForTesting(const QList<QSslCertificate>& chain);

    // How long a press of the user's lets a page hand a link to the desktop (a second; a window
    // may come as late as the engine's own activation allows, if that is longer). Test hook: a
    // starved test machine can take longer than that to carry a press to the page and back.
    static int userPressSpanMs();
    static void setUserPressSpanForTesting(int ms);

    // Which pages the program trusts: only those get window objects. A trusted local page is
    // loaded through the runtime's own scheme, with an origin of its own; an untrusted local
    // document runs no script and reaches nothing outside the machine (CefLocalPages). Unset,
    // every page is trusted.
    static void setPageTrust(std::function<bool(const QUrl& page)> trusted);
    static bool isPageTrusted(const QUrl& page);

    // The switches the engine was started with, and the schemes registered as custom schemes.
    static QStringList engineSwitches();
    static QStringList customSchemes();

    // Inside OnRenderProcessTerminated: whether the render process that ended is the one the
    // runtime starts beside the engine (VembroIMWeb), which no page can end by itself, rather
    // than the page's own renderer.
    static bool renderEndIsHelpers();
    class RenderEndScope
    {
    public:
        explicit RenderEndScope(bool helper);
        ~RenderEndScope();
        RenderEndScope(const RenderEndScope&) = delete;
        RenderEndScope& operator=(const RenderEndScope&) = delete;

    private:
        bool outer_;
    };

    static QList<CefBrowserImpl*> browsers();
    static CefBrowserImpl* browserById(int id);
    static CefBrowserImpl* browserByWindow(CefWindowHandle window);

    // Internal
    static QWebEngineProfile* profile();
    static const CefSettings& settings();
    static void addBrowser(CefBrowserImpl* browser);
    static void removeBrowser(CefBrowserImpl* browser);
};
