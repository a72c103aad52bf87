#include "browser/CefPageBridge.h"
#include "shared/CefQtText.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefLocalPages.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "shared/CefRenderProtocol.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <cmath>
#include <deque>
#include <map>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcBridge, "vembro.cef.bridge")

constexpr char kScheme[] = "vembro-render";
// A document waits this long for its window objects; past it, it goes on without them.
constexpr int kWindowTimeoutMs = 3000;
constexpr int kMaxPathLength = 32;


QString randomHex()
{
    return QStringLiteral("%1%2")
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

template <class Container, class Key>
QJsonValue jsonOf(Container& c, const Key& key)
{
    switch (c.GetType(key)) {
    case VTYPE_BOOL: return c.GetBool(key);
    case VTYPE_INT: return c.GetInt(key);
    case VTYPE_DOUBLE: return std::isfinite(c.GetDouble(key)) ? QJsonValue(c.GetDouble(key)) : QJsonValue();
    case VTYPE_STRING: return toQt(c.GetString(key));
    case VTYPE_LIST: {
        CefRefPtr<CefListValue> l = c.GetList(key);
        QJsonArray array;
        for (size_t i = 0; i < l->GetSize(); ++i)
            array.append(jsonOf(*l, i));
        return array;
    }
    case VTYPE_DICTIONARY: {
        CefRefPtr<CefDictionaryValue> d = c.GetDictionary(key);
        CefDictionaryValue::KeyList keys;
        d->GetKeys(keys);
        QJsonObject object;
        for (const CefString& k : keys)
            object.insert(toQt(k), jsonOf(*d, k));
        return object;
    }
    default: return QJsonValue();
    }
}

// JSON numbers that are whole and in range are ints, as script numbers are.
template <class Container, class Key>
void putJson(Container& c, const Key& key, const QJsonValue& v, int depth)
{
    if (depth > 32) {
        c.SetNull(key);
        return;
    }
    switch (v.type()) {
    case QJsonValue::Bool: c.SetBool(key, v.toBool()); break;
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (d == std::floor(d) && d >= -2147483648.0 && d <= 2147483647.0 && !(d == 0 && std::signbit(d)))
            c.SetInt(key, int(d));
        else
            c.SetDouble(key, d);
        break;
    }
    case QJsonValue::String: c.SetString(key, toCef(v.toString())); break;
    case QJsonValue::Array: {
        CefRefPtr<CefListValue> l = CefListValue::Create();
        const QJsonArray a = v.toArray();
        for (int i = 0; i < a.size(); ++i)
            putJson(*l, size_t(i), a.at(i), depth + 1);
        c.SetList(key, l);
        break;
    }
    case QJsonValue::Object: {
        CefRefPtr<CefDictionaryValue> d = CefDictionaryValue::Create();
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            putJson(*d, toCef(it.key()), it.value(), depth + 1);
        c.SetDictionary(key, d);
        break;
    }
    default: c.SetNull(key); break;
    }
}

// The document-creation scripts. The channel and everything that names the frame to the
// runtime live in an isolated world, out of reach of the page's scripts and of any builtin they
// replace; the page's world holds only the window objects, which hand their calls to it
// through a node the two worlds share.
QString channelScript(const QString& token)
{
    static const char source[] = R"JS((function () {
  'use strict';
  var base = 'vembro-render:', token = '@TOKEN@', enc = encodeURIComponent, frame = null;
  // The token and the frame's secret go in headers: an address shows in the page's resource
  // timing and in its console.
  function open(x, kind, query, async) {
    x.open('GET', base + kind + '?' + query, async);
    x.setRequestHeader('X-Vembro-Token', token);
    if (frame) {
      x.setRequestHeader('X-Vembro-Frame', String(frame.frame));
      x.setRequestHeader('X-Vembro-Secret', frame.secret);
    }
  }
  function ask(kind, query, wait, done) {
    var x = new XMLHttpRequest();
    try {
      open(x, kind, query, !wait);
      if (done) x.onload = function () { done(x.responseText); };
      x.send();
    } catch (e) { return null; }
    return wait && x.status === 200 ? x.responseText : null;
  }
  // Where the frame sits: its index among its parent's frames, for each ancestor.
  function place() {
    var path = [], w = window;
    try {
      for (var depth = 0; w.parent !== w && depth < 64; ++depth) {
        var p = w.parent, i = 0, n = p.length;
        while (i < n && p[i] !== w) ++i;
        path.unshift(i);
        w = p;
      }
    } catch (e) { return ''; }
    return path.join('.');
  }
  var answer = ask('context', 'main=' + (window.top === window ? 1 : 0) + '&url=' + enc(location.href) +
                   '&name=' + enc(window.name) + '&place=' + place(), true);
  if (!answer) return;
  var info = JSON.parse(answer);
  frame = { frame: info.frame, secret: info.secret };
  // One call of a frame on its way at a time: a frame that floods waits for its own answers and
  // never fills the engine's request queue ahead of other pages.
  var calls = [], sending = false;
  function sendCall() {
    while (!sending && calls.length) {
      var x = new XMLHttpRequest();
      try {
        open(x, 'call', calls.shift(), true);
        x.onloadend = function () { sending = false; sendCall(); };
        x.send();
        sending = true;
      } catch (e) {}
    }
  }
  var port = document.createElement('span');
  port.addEventListener('vembro-call', function () {
    var query = 'p=' + enc(port.getAttribute('data-path')) + '&a=' + enc(port.getAttribute('data-args'));
    if (query.length > @MAXCALL@) {
      port.setAttribute('data-refused', String(query.length));
      ask('refused', 'size=' + query.length, false);
      return;
    }
    calls.push(query);
    sendCall();
  });
  port.setAttribute('data-window', JSON.stringify(info.window));
  // The page's world takes the node from the first greeting it hears, whichever world ran first.
  function greet() {
    window.dispatchEvent(new MouseEvent('vembro-bridge', { relatedTarget: port }));
    if (!port.hasAttribute('data-ready')) return;
    window.removeEventListener('vembro-bridge-ready', greet, true);
    port.removeAttribute('data-window');
  }
  window.addEventListener('vembro-bridge-ready', greet, true);
  greet();
  (function poll() {
    ask('inbox', '', false, function (text) {
      poll();
      port.setAttribute('data-run', text);
      port.dispatchEvent(new Event('vembro-run'));
    });
  })();
})();)JS";
    return QString::fromUtf8(source)
        .replace(QStringLiteral("@TOKEN@"), token)
        .replace(QStringLiteral("@MAXCALL@"), QString::number(CefPageBridge::kMaxCallBytes));
}

const char kPageWorldScript[] = R"JS((function () {
  'use strict';
  var apply = Reflect.apply, parse = JSON.parse, stringify = JSON.stringify, define = Object.defineProperty;
  var geval = eval, isArray = Array.isArray, slice = Array.prototype.slice, Ev = Event;
  var on = EventTarget.prototype.addEventListener, off = EventTarget.prototype.removeEventListener;
  var fire = EventTarget.prototype.dispatchEvent;
  var getAttr = Element.prototype.getAttribute, setAttr = Element.prototype.setAttribute;
  var removeAttr = Element.prototype.removeAttribute, limit = @MAXCALL@;
  var related = Object.getOwnPropertyDescriptor(MouseEvent.prototype, 'relatedTarget').get;
  var port = null, fns = [];
  function wire(v, depth) {
    if (typeof v === 'function') { fns.push(v); var r = {}; r['\u0001fn'] = fns.length; return r; }
    if (v === undefined || depth > 30) return null;
    if (isArray(v)) return v.map(function (e) { return wire(e, depth + 1); });
    if (v && typeof v === 'object') { var o = {}; for (var k in v) o[k] = wire(v[k], depth + 1); return o; }
    return v;
  }
  function make(path, v) {
    if (v && typeof v === 'object' && !isArray(v)) {
      if ('\u0001function' in v) return function () {
        apply(setAttr, port, ['data-path', stringify(path)]);
        apply(setAttr, port, ['data-args', stringify(wire(apply(slice, arguments, []), 0))]);
        apply(fire, port, [new Ev('vembro-call')]);
        apply(removeAttr, port, ['data-args']);
        var refused = apply(getAttr, port, ['data-refused']);
        if (refused === null) return true;
        apply(removeAttr, port, ['data-refused']);
        throw new RangeError('page call of ' + refused + ' bytes refused: the limit is ' + limit);
      };
      if ('\u0001object' in v) { var o = {}; build(o, v['\u0001object'], path); return o; }
      if ('\u0001array' in v) return v['\u0001array'].map(function (e, i) { return make(path.concat([String(i)]), e); });
    }
    return v;
  }
  function build(target, properties, path) {
    properties.forEach(function (p) {
      define(target, p[0], { value: make(path.concat([p[0]]), p[2]), writable: !(p[1] & 1),
                             enumerable: !(p[1] & 2), configurable: !(p[1] & 4) });
    });
  }
  function run(list) {
    list.forEach(function (i) {
      try {
        if ('code' in i) geval(i.code);
        else if (fns[i.fn - 1]) apply(fns[i.fn - 1], null, i.args);
      } catch (e) {}
    });
  }
  function hello(e) {
    var node = apply(related, e, []);
    if (port || !node) return;
    apply(off, window, ['vembro-bridge', hello, true]);
    port = node;
    build(window, parse(apply(getAttr, port, ['data-window'])), []);
    apply(on, port, ['vembro-run', function () { run(parse(apply(getAttr, port, ['data-run']))); }]);
    apply(setAttr, port, ['data-ready', '1']);
  }
  apply(on, window, ['vembro-bridge', hello, true]);
  apply(fire, window, [new Ev('vembro-bridge-ready')]);
})();)JS";

int bridgeDefaultPort(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.port(scheme == QLatin1String("https") ? 443 : scheme == QLatin1String("http") ? 80 : -1);
}

// The engine's word on who sent a request against what a document says it is: the scheme,
// host and port must be those of the request's initiator. A blank or inline document takes
// its creator's origin, so it says nothing either way.
bool bridgeSameOrigin(const QUrl& initiator, const QUrl& url)
{
    if (url.scheme() == QLatin1String("about"))
        return !initiator.isEmpty();
    return !initiator.isEmpty() && initiator.scheme().compare(url.scheme(), Qt::CaseInsensitive) == 0
           && initiator.host().compare(url.host(), Qt::CaseInsensitive) == 0
           && bridgeDefaultPort(initiator) == bridgeDefaultPort(url);
}

// A request header of the channel, whatever case the engine hands its name in.
QString bridgeHeader(const QWebEngineUrlRequestJob* job, const QByteArray& name)
{
    const QMap<QByteArray, QByteArray> headers = job->requestHeaders();
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(it.value());
    return QString();
}

void replyJson(QWebEngineUrlRequestJob* job, const QByteArray& body)
{
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    job->reply("application/json", buffer);
}

// Page calls wait in one queue per frame and leave in turn, one frame after another, and only
// while the render link has little left to write: a flood from one frame cannot stand between
// another page and its window objects, which go out at once.
struct BridgeQueuedCall
{
    QString path;
    QString args;
};

struct BridgeCallQueues
{
    std::map<std::pair<int, int64>, std::deque<BridgeQueuedCall>> calls;
    std::map<std::pair<int, int64>, qint64> bytes;
    std::deque<std::pair<int, int64>> turns;
    bool pumpScheduled = false;
};

BridgeCallQueues& callQueues()
{
    static BridgeCallQueues queues;
    return queues;
}

void sendBridgeCall(int browserId, int64 frameId, const BridgeQueuedCall& call)
{
    const QJsonArray path = QJsonDocument::fromJson(call.path.toUtf8()).array();
    const QJsonArray args = QJsonDocument::fromJson(call.args.toUtf8()).array();
    QStringList names;
    for (const QJsonValue& name : path)
        names << name.toString();
    CefRefPtr<CefListValue> arguments = CefListValue::Create();
    for (int i = 0; i < args.size(); ++i)
        putJson(*arguments, size_t(i), args.at(i), 0);
    CefRenderProcess::call(browserId, frameId, names, arguments);
}

BridgeQueuedCall takeBridgeCall(const std::pair<int, int64>& key)
{
    BridgeCallQueues& q = callQueues();
    std::deque<BridgeQueuedCall>& queue = q.calls[key];
    BridgeQueuedCall call = std::move(queue.front());
    queue.pop_front();
    q.bytes[key] -= call.path.size() + call.args.size();
    if (queue.empty()) {
        q.calls.erase(key);
        q.bytes.erase(key);
    }
    return call;
}

void pumpBridgeCalls();

void scheduleBridgePump(int delayMs)
{
    BridgeCallQueues& q = callQueues();
    if (q.pumpScheduled)
        return;
    q.pumpScheduled = true;
    QTimer::singleShot(delayMs, []() { pumpBridgeCalls(); });
}

void pumpBridgeCalls()
{
    BridgeCallQueues& q = callQueues();
    q.pumpScheduled = false;
    QElapsedTimer spent;
    spent.start();
    while (!q.turns.empty()) {
        if (!CefRenderProcess::takesCalls()) {
            scheduleBridgePump(5);
            return;
        }
        // The GUI thread has other pages to serve.
        if (spent.elapsed() > 20) {
            scheduleBridgePump(0);
            return;
        }
        const std::pair<int, int64> key = q.turns.front();
        q.turns.pop_front();
        if (!q.calls.count(key))
            continue;
        const BridgeQueuedCall call = takeBridgeCall(key);
        if (q.calls.count(key))
            q.turns.push_back(key);
        sendBridgeCall(key.first, key.second, call);
    }
}

bool queueBridgeCall(int browserId, int64 frameId, BridgeQueuedCall call)
{
    BridgeCallQueues& q = callQueues();
    const std::pair<int, int64> key(browserId, frameId);
    const qint64 size = call.path.size() + call.args.size();
    if (q.bytes[key] + size > CefPageBridge::kMaxQueuedCallBytes) {
        if (q.calls.count(key) == 0)
            q.bytes.erase(key);
        return false;
    }
    if (q.calls.count(key) == 0)
        q.turns.push_back(key);
    q.calls[key].push_back(std::move(call));
    q.bytes[key] += size;
    scheduleBridgePump(0);
    return true;
}

// What a frame asked before the render side hears that its document changed goes out first,
// so no call is taken for the next document's.
void flushBridgeCalls(int browserId, int64 frameId)
{
    const std::pair<int, int64> key(browserId, frameId);
    while (callQueues().calls.count(key))
        sendBridgeCall(browserId, frameId, takeBridgeCall(key));
}

void dropBridgeCalls(int browserId)
{
    BridgeCallQueues& q = callQueues();
    for (auto it = q.calls.begin(); it != q.calls.end();) {
        if (it->first.first == browserId) {
            q.bytes.erase(it->first);
            it = q.calls.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace

struct CefPageBridge::Page::State
{
    struct Frame
    {
        QString secret;
        // The frame's place in the tree when its document was made, and in which order the
        // documents came, so the newest document at a place is its parent's.
        QString place;
        quint64 serial = 0;
        // Who the engine says made the document; every later request must come from there.
        QUrl origin;
        QJsonArray inbox;
        QPointer<QWebEngineUrlRequestJob> waiting;
    };

    QString token;
    bool refusalLogged = false;
    bool frameBoundLogged = false;
    int browserId = 0;
    int64 mainFrameId = 0;
    bool mainArmed = true;
    quint64 documents = 0;
    std::map<int64, Frame> frames;

    // The frame that holds a frame at this place; the main frame when none is known.
    int64 parentOf(const QString& place) const
    {
        const int cut = place.lastIndexOf(QLatin1Char('.'));
        if (cut < 0)
            return mainFrameId;
        const QString parentPlace = place.left(cut);
        int64 parent = mainFrameId;
        quint64 newest = 0;
        for (const auto& entry : frames) {
            if (entry.first != mainFrameId && entry.second.place == parentPlace && entry.second.serial > newest) {
                parent = entry.first;
                newest = entry.second.serial;
            }
        }
        return parent;
    }

    Frame* frame(const QWebEngineUrlRequestJob* job)
    {
        auto it = frames.find(bridgeHeader(job, "X-Vembro-Frame").toLongLong());
        if (it == frames.end() || it->second.secret != bridgeHeader(job, "X-Vembro-Secret")
            || it->second.origin != job->initiator())
            return nullptr;
        return &it->second;
    }

    void deliver(int64 frameId, const QJsonObject& instruction)
    {
        auto it = frames.find(frameId);
        if (it == frames.end())
            return;
        Frame& f = it->second;
        f.inbox.append(instruction);
        flush(f);
    }

    static void flush(Frame& f)
    {
        if (!f.waiting || f.inbox.isEmpty())
            return;
        QWebEngineUrlRequestJob* job = f.waiting;
        f.waiting = nullptr;
        replyJson(job, QJsonDocument(f.inbox).toJson(QJsonDocument::Compact));
        f.inbox = QJsonArray();
    }

    void dropFrame(int64 frameId, bool frameGone)
    {
        auto it = frames.find(frameId);
        if (it == frames.end())
            return;
        flushBridgeCalls(browserId, frameId);
        CefRenderProcess::contextReleased(browserId, frameId, frameGone);
        if (frameGone)
            if (CefBrowserImpl* browser = CefRuntime::browserById(browserId))
                browser->subFrameGone(frameId);
        if (it->second.waiting)
            it->second.waiting->fail(QWebEngineUrlRequestJob::RequestAborted);
        frames.erase(it);
    }

    // Sub-frame documents of the page that was.
    void dropSubFrames()
    {
        std::vector<int64> gone;
        for (const auto& entry : frames)
            if (entry.first != mainFrameId)
                gone.push_back(entry.first);
        for (int64 frameId : gone)
            dropFrame(frameId, true);
    }
};

namespace {

std::map<QString, CefPageBridge::Page::State*>& pages()
{
    static std::map<QString, CefPageBridge::Page::State*> map;
    return map;
}

class Handler : public QWebEngineUrlSchemeHandler
{
public:
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const QUrlQuery q(url);
        auto it = pages().find(bridgeHeader(job, "X-Vembro-Token"));
        if (it == pages().end()) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        CefPageBridge::Page::State* page = it->second;
        const QString kind = url.path();
        if (kind == QLatin1String("context"))
            context(page, job, q);
        else if (kind == QLatin1String("call"))
            call(page, job, q);
        else if (kind == QLatin1String("inbox"))
            inbox(page, job);
        else if (kind == QLatin1String("refused"))
            refusedCall(page, job, q);
        else
            job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    }

private:
    static void context(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
        const QUrl address(q.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded));
        // The program knows a local page by its file address. A local document gets window
        // objects only when the engine holds it under the program's scheme, with an origin of
        // its own: every other local file shares the file origin.
        const QUrl url = CefLocalPages::fromEngine(address);
        if (!bridgeSameOrigin(job->initiator(), address) || address.isLocalFile() || !CefRuntime::isPageTrusted(url)) {
            // Only the origin: addresses may carry tickets.
            if (!page->refusalLogged)
                qCWarning(lcBridge).noquote() << "no window objects for a document of"
                                              << job->initiator().toString(QUrl::RemoveUserInfo | QUrl::RemovePath
                                                                           | QUrl::RemoveQuery | QUrl::RemoveFragment);
            page->refusalLogged = true;
            // A new main document that gets nothing still ends what the old one had.
            if (page->mainArmed && q.queryItemValue(QStringLiteral("main")) == QLatin1String("1")) {
                page->mainArmed = false;
                page->dropSubFrames();
                page->dropFrame(page->mainFrameId, false);
            }
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // Only the first document after a main-frame navigation is the main frame's, whatever
        // a frame says of itself.
        const bool main = page->mainArmed && q.queryItemValue(QStringLiteral("main")) == QLatin1String("1");
        int64 frameId = page->mainFrameId;
        int64 parentId = 0;
        const QString place = placeOf(q);
        if (main) {
            page->mainArmed = false;
            page->dropSubFrames();
        } else {
            if (page->frames.size() >= size_t(CefPageBridge::kMaxFrames)) {
                if (!page->frameBoundLogged)
                    qCWarning(lcBridge) << "no window objects for more than" << CefPageBridge::kMaxFrames
                                        << "frames of one browser";
                page->frameBoundLogged = true;
                job->fail(QWebEngineUrlRequestJob::RequestDenied);
                return;
            }
            frameId = CefBrowserImpl::newFrameId();
            parentId = page->parentOf(place);
            if (CefBrowserImpl* browser = CefRuntime::browserById(page->browserId))
                browser->subFrameCreated(frameId, url.toString(), parentId);
        }
        flushBridgeCalls(page->browserId, frameId);
        CefPageBridge::Page::State::Frame& frame = page->frames[frameId];
        if (frame.waiting)
            frame.waiting->fail(QWebEngineUrlRequestJob::RequestAborted);
        frame = CefPageBridge::Page::State::Frame();
        frame.secret = randomHex();
        frame.place = main ? QString() : place;
        frame.serial = ++page->documents;
        frame.origin = job->initiator();
        const QString secret = frame.secret;
        QPointer<QWebEngineUrlRequestJob> guarded(job);
        auto answered = std::make_shared<bool>(false);
        auto answer = [guarded, answered, frameId, secret, url](CefRefPtr<CefListValue> window) {
            if (*answered)
                return;
            *answered = true;
            if (!window)
                qCWarning(lcBridge) << "no window objects for" << url;
            if (!guarded)
                return;
            QJsonObject reply;
            reply.insert(QStringLiteral("frame"), double(frameId));
            reply.insert(QStringLiteral("secret"), secret);
            QJsonArray properties;
            for (size_t i = 0; window && i < window->GetSize(); ++i)
                properties.append(jsonOf(*window, i));
            reply.insert(QStringLiteral("window"), properties);
            replyJson(guarded, QJsonDocument(reply).toJson(QJsonDocument::Compact));
        };
        QTimer::singleShot(kWindowTimeoutMs, job, [answer]() { answer(nullptr); });
        CefRenderProcess::contextCreated(page->browserId, frameId, parentId, url.toString(),
                                         q.queryItemValue(QStringLiteral("name"), QUrl::FullyDecoded), answer);
    }

    // Indexes joined by dots, as the document-creation script sends them; anything else is
    // no place (the frame then hangs from the main frame).
    static QString placeOf(const QUrlQuery& q)
    {
        const QString place = q.queryItemValue(QStringLiteral("place"));
        static const QRegularExpression form(QStringLiteral("^\\d{1,6}(\\.\\d{1,6}){0,63}$"));
        return form.match(place).hasMatch() ? place : QString();
    }

    static void call(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
        if (!page->frame(job)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const int64 frameId = bridgeHeader(job, "X-Vembro-Frame").toLongLong();
        BridgeQueuedCall call{q.queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded),
                              q.queryItemValue(QStringLiteral("a"), QUrl::FullyDecoded)};
        const QJsonArray path = QJsonDocument::fromJson(call.path.toUtf8()).array();
        if (path.isEmpty() || path.size() > kMaxPathLength) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (job->requestUrl().query(QUrl::FullyEncoded).size() > CefPageBridge::kMaxCallBytes + 1024) {
            refused(job->requestUrl().query(QUrl::FullyEncoded).size());
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (!queueBridgeCall(page->browserId, frameId, std::move(call))) {
            qCWarning(lcBridge) << "refused a page call: its frame has" << CefPageBridge::kMaxQueuedCallBytes
                                << "bytes of calls waiting";
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        replyJson(job, "true");
    }

    static void refused(qint64 size)
    {
        qCWarning(lcBridge) << "refused a page call of" << size << "bytes; the limit is"
                            << CefPageBridge::kMaxCallBytes;
    }

    // The channel refused a call itself, before sending it.
    static void refusedCall(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
        if (!page->frame(job)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        refused(q.queryItemValue(QStringLiteral("size")).toLongLong());
        replyJson(job, "false");
    }

    static void inbox(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job)
    {
        CefPageBridge::Page::State::Frame* frame = page->frame(job);
        if (!frame) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (frame->waiting)
            frame->waiting->fail(QWebEngineUrlRequestJob::RequestAborted);
        frame->waiting = job;
        CefPageBridge::Page::State::flush(*frame);
    }
};

Handler*& handler()
{
    static Handler* h = nullptr;
    return h;
}

} // namespace

void CefPageBridge::registerScheme()
{
    if (QWebEngineUrlScheme::schemeByName(kScheme).name() == kScheme)
        return;
    QWebEngineUrlScheme scheme(kScheme);
    scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::CorsEnabled
                    | QWebEngineUrlScheme::ContentSecurityPolicyIgnored | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(scheme);
}


void CefPageBridge::attachEngine(QWebEngineProfile* profile)
{
    if (handler())
        return;
    handler() = new Handler;
    profile->installUrlSchemeHandler(kScheme, handler());
}

void CefPageBridge::detachEngine()
{
    delete handler();
    handler() = nullptr;
}

namespace {

// The document-creation scripts of a page, with the token they name it by.
void installBridgeScripts(QWebEnginePage* page, const QString& token)
{
    // The page's world first: it listens for the channel, which calls it once it has its answer.
    const auto add = [page](const QString& name, QWebEngineScript::ScriptWorldId world, const QString& source) {
        QWebEngineScript script;
        script.setName(name);
        script.setInjectionPoint(QWebEngineScript::DocumentCreation);
        script.setWorldId(world);
        script.setRunsOnSubFrames(true);
        script.setSourceCode(source);
        page->scripts().insert(script);
    };
    add(QStringLiteral("vembro-bridge-page"), QWebEngineScript::MainWorld,
        QString::fromUtf8(kPageWorldScript).replace(QStringLiteral("@MAXCALL@"), QString::number(CefPageBridge::kMaxCallBytes)));
    add(QStringLiteral("vembro-bridge-channel"), QWebEngineScript::ApplicationWorld, channelScript(token));
}

} // namespace

CefPageBridge::Page::Page(QWebEnginePage* page, int browserId, int64 mainFrameId) : state_(new State)
{
    state_->token = randomHex();
    state_->browserId = browserId;
    state_->mainFrameId = mainFrameId;
    pages()[state_->token] = state_;
    installBridgeScripts(page, state_->token);
}

CefPageBridge::Page::~Page()
{
    pages().erase(state_->token);
    dropBridgeCalls(state_->browserId);
    for (auto& entry : state_->frames)
        CefRenderProcess::contextReleased(state_->browserId, entry.first, true);
    delete state_;
}

void CefPageBridge::Page::mainFrameNavigating()
{
    state_->mainArmed = true;
}

void CefPageBridge::Page::replacePage(QWebEnginePage* page)
{
    state_->dropSubFrames();
    state_->dropFrame(state_->mainFrameId, false);
    state_->mainArmed = true;
    // What the old page's documents still ask is not heard.
    pages().erase(state_->token);
    state_->token = randomHex();
    pages()[state_->token] = state_;
    if (page)
        installBridgeScripts(page, state_->token);
}

void CefPageBridge::Page::runScript(int64 frameId, const QString& code)
{
    state_->deliver(frameId, QJsonObject{{QStringLiteral("code"), code}});
}

void CefPageBridge::Page::callFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments)
{
    QJsonArray args;
    for (size_t i = 0; arguments && i < arguments->GetSize(); ++i)
        args.append(jsonOf(*arguments, i));
    state_->deliver(frameId, QJsonObject{{QStringLiteral("fn"), functionId}, {QStringLiteral("args"), args}});
}
