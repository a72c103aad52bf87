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
    // Called once when the dialog is gone. A page's alert is answered at once and stays up as a
    // notice, without holding anything: this tells when the notice went.
    std::function<void()> closed;
    // A page's question that is moot once this object is gone (the request that waits for the
    // answer): the dialog goes with it.
    QPointer<QObject> owner;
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

    // Every dialog of the runtime goes through this function; null restores the default. The
    // dialog's `closed` is called after the function returned.
    static void setDialogFunction(DialogFunction function);
    static CefRuntimeDialogAnswer runDialog(const CefRuntimeDialog& dialog);
    // A page's dialog left to the event loop: `then` hears its answer once it is given.
    static void askDialog(const CefRuntimeDialog& dialog, std::function<void(const CefRuntimeDialogAnswer&)> then);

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
    // Inside OnRenderProcessTerminated: the runtime ended the page's renderer because a script in
    // it never returned (the page's, or one of the pages' beside it, which cannot be told apart);
    // loading the page again by itself could only hang it again.
    static bool renderEndWasHung();
    class RenderEndScope
    {
    public:
        explicit RenderEndScope(bool helper, bool hung = false);
        ~RenderEndScope();
        RenderEndScope(const RenderEndScope&) = delete;
        RenderEndScope& operator=(const RenderEndScope&) = delete;

    private:
        bool outer_;
        bool outerHung_;
    };

    // A page's render process that runs for this many seconds of its own processor time without
    // answering a tiny script of the runtime's is ended: a script of one of its pages never
    // returns, and the pages beside it in that process wait with it. Far above what a busy page
    // takes between two of its tasks; a process that the machine did not let run waits longer.
    static constexpr int kRenderAnswerSeconds = 10;
    // Ends a render process of the engine by its id; false when the id is no renderer of ours
    // (at any depth below the program) or it could not be ended.
    static bool endRenderProcess(qint64 pid);
    // The processor time a render process of ours spent running its pages, in ms; -1 when the id
    // is none of ours.
    static qint64 renderProcessCpuMs(qint64 pid);
    // How many times the main thread of a render process of ours waited of its own accord (for
    // a task, a message, a lock); -1 when the id is none of ours. A script that never returns
    // never waits.
    static qint64 renderProcessWaits(qint64 pid);

    // Where downloads the user places are written until they are whole and placed: a folder of
    // the program's own. What a killed program left there is removed when the engine starts
    // again: files of that folder named as the program names them, and nothing else.
    static QString downloadPartFolder();
    static QString downloadPartName(const QString& ownName, quint32 id);

    static QList<CefBrowserImpl*> browsers();
    static CefBrowserImpl* browserById(int id);
    static CefBrowserImpl* browserByWindow(CefWindowHandle window);

    // Internal
    // The program's own pages (its local pages, its schemes) live in one profile and share its
    // one render process, but those of a browser made with a context of its own (the chat view)
    // have a profile of their own, and so a process no other page shares. Pages from the network
    // live in a profile of their browser's own, made when the browser first shows one and
    // released with the browser: the engine never puts pages of two profiles in one render
    // process, so one window's hung page holds no other window. Cookies the program sets go to
    // every profile, those made later too; what pages store themselves stays in their profile and
    // goes with it.
    // Each costs a render process (some 40 MB): past this many browsers with pages from outside,
    // a new one shares the profile of the oldest still open.
    static constexpr int kMaxOutsideProfiles = 6;
    static QWebEngineProfile* profile();
    static QWebEngineProfile* outsideProfile(int browserId);
    static QWebEngineProfile* programProfile(int browserId);
    // The browser is gone: its profiles go after the pages they still hold.
    static void releaseBrowserProfiles(int browserId);
    static bool isOutsideProfile(const QWebEngineProfile* profile);
    static QList<QWebEngineProfile*> profiles();
    // Whether a main-frame document (by the address the program knows it by) comes from the
    // network, and so which profile holds it.
    static bool isOutsidePage(const QUrl& document);
    static QWebEngineProfile* profileFor(const QUrl& document, int browserId);
    static const CefSettings& settings();
    static void addBrowser(CefBrowserImpl* browser);
    static void removeBrowser(CefBrowserImpl* browser);
};
