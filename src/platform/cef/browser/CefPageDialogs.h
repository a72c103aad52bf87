#pragma once

#include <QElapsedTimer>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

struct CefRuntimeDialog;
struct CefRuntimeDialogAnswer;

// The dialogs one view's page raises (alerts, confirms, prompts, file choosers, a download's
// save place): one at a time, and a few in a row at most. Dialogs that come one right after
// another are a burst; the last of a burst stops the page's dialogs until the program loads
// another page in the view. Closing the view's window stops them too.
class CefPageDialogs
{
public:
    static constexpr int kBurst = 3;
    // A dialog asked for within this long of the end of the page's previous one is of its burst.
    static constexpr int kBurstGapMs = 5000;
    // Test hook: a starved test machine can take longer than that to bring the next one.
    static void setBurstGapForTesting(int ms);

    CefPageDialogs();
    ~CefPageDialogs();
    CefPageDialogs(const CefPageDialogs&) = delete;
    CefPageDialogs& operator=(const CefPageDialogs&) = delete;

    // Whether the page may show one now, modal to `window`; each true is followed by end().
    bool begin(const char* what, QWidget* window);
    void end();
    // The program loads a page of its own choosing: dialogs are allowed again.
    void reset();
    void stop();
    bool isStopped() const { return stopped_; }
    // A dialog's call is on the stack: what would free its page waits for whenEnded().
    bool isOpen() const { return open_; }
    void whenEnded(std::function<void()> then) { afterEnd_.push_back(std::move(then)); }

    // A page's dialog, modal to its window (never to the whole program) and ended with it,
    // run until answered.
    static CefRuntimeDialogAnswer show(const CefRuntimeDialog& dialog);
    // The window goes: its pages' dialogs are rejected and they raise no more.
    static void endDialogsOf(QWidget* window);

    // Scope of one dialog of the page: taken when begin() said yes.
    class Turn
    {
    public:
        Turn(CefPageDialogs& dialogs, const char* what, QWidget* window)
            : dialogs_(dialogs), taken_(dialogs.begin(what, window))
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
    bool stopped_ = false;
    int burst_ = 0;
    QElapsedTimer lastEnd_;
    QPointer<QWidget> window_;
    std::vector<std::function<void()>> afterEnd_;
};
