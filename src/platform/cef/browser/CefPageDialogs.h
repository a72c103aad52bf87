#pragma once

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

struct CefRuntimeDialog;
struct CefRuntimeDialogAnswer;

// The dialogs one view's page raises (alerts, confirms, prompts, file choosers, a download's
// save place): one at a time, and a few per site at most. Each dialog a site gets counts, however
// long the user takes to answer it; the last of kBurst stops the site's dialogs until the
// program loads a page in the view, and a page of another site starts its own count. Closing
// the view's window stops them too.
class CefPageDialogs
{
public:
    static constexpr int kBurst = 3;
    // What a page may put in one dialog: its text is cut before any layout.
    static constexpr int kMaxTextChars = 2000;
    static constexpr int kMaxTextLines = 30;

    CefPageDialogs();
    ~CefPageDialogs();
    CefPageDialogs(const CefPageDialogs&) = delete;
    CefPageDialogs& operator=(const CefPageDialogs&) = delete;

    // Whether the page of `site` (its main document's origin) may show one now, on `window`;
    // each true is followed by end().
    bool begin(const char* what, QWidget* window, const QUrl& site);
    void end();
    // The program loads a page of its own choosing: dialogs are allowed again.
    void reset();
    void stop();
    bool isStopped() const { return stopped_; }
    // A dialog of the page's is up that no call on the stack waits for (a notice, a question
    // its document waits for in its own render process): the page raises no other meanwhile.
    void noticeShown(bool up) { noticeUp_ = up; }
    // A dialog's call is on the stack: what would free its page waits for whenEnded().
    bool isOpen() const { return open_; }
    void whenEnded(std::function<void()> then) { afterEnd_.push_back(std::move(then)); }

    // A page's dialog, modal to its window (never to the whole program) and ended with it, run
    // until answered; an alert is answered at once and stays up as a notice that holds nothing.
    static CefRuntimeDialogAnswer show(const CefRuntimeDialog& dialog);
    // The same dialog (not an alert), left to the event loop: `then` hears the answer, or an
    // empty one when the dialog went with its window.
    static void ask(const CefRuntimeDialog& dialog, std::function<void(const CefRuntimeDialogAnswer&)> then);
    // The site a page's dialogs count against.
    static QUrl siteOf(const QUrl& page);
    // The window goes: its pages' dialogs are rejected and they raise no more.
    static void endDialogsOf(QWidget* window);

    // Scope of one dialog of the page: taken when begin() said yes.
    class Turn
    {
    public:
        Turn(CefPageDialogs& dialogs, const char* what, QWidget* window, const QUrl& site)
            : dialogs_(dialogs), taken_(dialogs.begin(what, window, site))
        {
        }
        ~Turn()
        {
            if (taken_)
                dialogs_.end();
        }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        explicit operator bool() const { return taken_; }

    private:
        CefPageDialogs& dialogs_;
        const bool taken_;
    };

private:
    bool open_ = false;
    bool noticeUp_ = false;
    bool stopped_ = false;
    int count_ = 0;
    QUrl site_;
    QPointer<QWidget> window_;
    std::vector<std::function<void()>> afterEnd_;
};
