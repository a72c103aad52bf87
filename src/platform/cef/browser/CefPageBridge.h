#pragma once

#include "include/cef_process_message.h"
#include "include/cef_values.h"

#include <QString>
#include <QUrl>

#include <functional>

class QObject;
class QWebEngineProfile;
class QWebEnginePage;
class QWebEngineUrlRequestInfo;

// Puts the render side's window objects into real pages before their own scripts run, and
// carries page calls and instructions between the page and the render process. A script
// made at document creation in every frame asks, synchronously, through a private scheme
// what its window must hold; the runtime relays the question to the render process. That
// script runs in a world of its own, so the page's scripts never see its token or the
// frame's secret, which travel in request headers, never in an address (the page's resource
// timing and console show addresses); the engine names the origin of every request, and a
// document whose address does not match its origin, or whose address the program does not
// trust, or a local document that the engine does not hold under the program's own scheme,
// gets nothing. The main frame's calls and instructions then travel through a QWebChannel
// whose transport the engine gives that world of the main frame alone; sub-frames use the
// scheme.
namespace CefPageBridge {

// Frames of one browser that may hold window objects, the main frame among them.
constexpr int kMaxFrames = 64;
// Links a frame tells it asked for after one press of the user's in it.
constexpr int kMaxLinksPerPress = 4;
// The longest address of such a link.
constexpr int kMaxAskedLinkChars = 8192;
// What of a page's question (its text, a prompt's proposed text) travels: no more than its
// dialog shows.
constexpr int kMaxQuestionChars = 2000;
// Desktop links (mail, telephone, schemes the program does not own) one document may ask for
// without the user's press: the policy refuses them, and past this many they are dropped in
// the frame before the engine navigates (each costs a navigation of the engine's, and a flood
// of them holds the page's next load).
constexpr int kMaxUnpressedDesktopLinks = 16;
// The longest page call, as it travels: a longer one is refused and the page told so.
constexpr int kMaxCallBytes = 1024 * 1024;
// Calls of one frame that its script holds until they are done: past this bound the script
// refuses a call (the page's function returns false).
constexpr qint64 kMaxQueuedCallBytes = 32 * 1024 * 1024;
// Calls of one page in flight, from its scripts to the render process and until that has
// handled them: whichever bound comes first, the page's next call waits for earlier ones.
// One page's flood so never stands long ahead of another page's load or calls.
constexpr int kMaxCallsInFlight = 64;
constexpr qint64 kMaxCallBytesInFlight = 256 * 1024;
// What the bridge moves for one page (calls it takes, instructions it sends) in one turn of the
// pump, a real timer: past it the page's next call or piece waits for the next turn, so the
// program's timers and input and other views run in between. A call that finds any room goes
// whole, as the first of its turn.
constexpr qint64 kTurnBytes = 128 * 1024;
// Instructions for a main frame (a big answer among them) travel in pieces of at most this.
constexpr int kPieceBytes = 64 * 1024;
// A page moves a burst of this many bytes at full pace, then this many a second: a flood has a
// bounded share of the program's thread. Each page's pace is its own, whatever other views do,
// so no page can time another's.
constexpr qint64 kBurstBytes = 16 * 1024 * 1024;
constexpr qint64 kBytesPerSecond = 8 * 1024 * 1024;

// A page's confirm or prompt, asked through the bridge: its frame waits in its own render
// process for the answer, and nothing of the program's side does.
struct Question
{
    QUrl origin; // the engine's word on the asking frame's origin
    bool prompt = false;
    QString text;
    QString value; // a prompt's proposed text
};

// The answer to a page's question; `native` leaves it to the engine's own dialog call.
struct Reply
{
    bool native = false;
    bool accepted = false;
    QString text;
};

// Tests: how long a document waits for its window objects before it goes on without them
// (3 s by default).
void setWindowTimeout(int ms);
// Tests: pages made from now on show how many of their functions the runtime may still call
// (queries not yet answered for good among them), as window.vembroPageFunctions.
void showFunctionCount(bool shown);
// Tests: every byte the bridge moved so far (calls taken, instructions sent), all pages together.
qint64 bytesMoved();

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
    // The browser moved to another engine page (null: one without scripts); every document of
    // the old one is gone.
    void replacePage(QWebEnginePage* page);
    void runScript(int64 frameId, const QString& code);
    // What the engine page's own request filter stamps on the channel's requests: the engine
    // may run one page's document-creation scripts in another page's documents.
    QString token() const;
    void callFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments);
    // The render side will not call that page function again.
    void releaseFunction(int64 frameId, int functionId);
    // The answer to a query the page's own router sent: it goes to the page from here (true),
    // never through the render process.
    bool takeRouterMessage(int64 frameId, CefRefPtr<CefProcessMessage> message);
    // A frame of the page, any origin, that got the user's press asked for a link (a link's
    // click or a form's submission) soon after: its own script says so, before the engine
    // navigates; the origin is the engine's word on who sent it.
    void onLinkAsked(std::function<void(const QUrl& origin, const QUrl& link)> heard);
    // A document of the page asks a question. `reply` may come late, or never: `request` is the
    // one waiting, and once it is gone the question is moot.
    void onQuestion(std::function<void(const Question& question, QObject* request, std::function<void(const Reply&)> reply)> asked);

    struct State;

    // Marks a request of the channel as sent by the engine page whose bridge has this token
    // (empty: a page without one). Only the page's own filter may call it.
    static void stampRequest(QWebEngineUrlRequestInfo& info, const QString& token);

private:
    State* state_;
};

} // namespace CefPageBridge
