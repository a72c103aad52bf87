#include "browser/CefPageBridge.h"
#include "shared/CefQtText.h"

#include "browser/CefBridgeChannel.h"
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
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineScriptCollection>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineUrlSchemeHandler>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcBridge, "vembro.cef.bridge")

constexpr char kScheme[] = "vembro-render";
constexpr char kChannelObject[] = "vembroBridge";
// Set by the sending page's own request filter, never by a script.
constexpr char kPageHeader[] = "X-Vembro-Page";
constexpr int kMaxPathLength = 32;
// A frame whose inbox request ended without an answer (its document went) and that has not
// asked again within this time is gone; one that never asked at all, after the longer time.
constexpr int kOrphanGraceMs = 2000;
constexpr int kSilentFrameMs = 10000;
// A page whose documents got no window objects because the render process was away is
// reloaded once it is back, a few times in a row at most.
constexpr int kMaxStarvedReloads = 3;

// Page functions the render side let go wait for the frame's next instructions, this many or
// this long at most: they free the page's hold on them and seldom need to travel on their own.
constexpr int kFreedBatch = 64;
constexpr int kFreedWaitMs = 500;
// Channel calls that left at once or were refused are told to their frame with its next
// instructions (a query's answer, as a rule), or on their own after this long.
constexpr int kSettledWaitMs = 20;

bool& functionCountShown()
{
    static bool shown = false;
    return shown;
}

// A document waits this long for its window objects; past it, it goes on without them.
int& windowTimeoutMs()
{
    static int ms = 3000;
    return ms;
}


QString randomHex()
{
    return QStringLiteral("%1%2")
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'))
        .arg(QRandomGenerator::system()->generate64(), 16, 16, QLatin1Char('0'));
}

void writeJsonString(QByteArray& out, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    out.reserve(out.size() + utf8.size() + 2);
    out += '"';
    for (const char c : utf8) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (uchar(c) < 0x20)
                out += "\\u00" + QByteArray::number(uchar(c) >> 4, 16) + QByteArray::number(uchar(c) & 15, 16);
            else
                out += c;
        }
    }
    out += '"';
}

// The JSON text of a value, written straight from it: one is written for each call of a page
// function, the answer to a query among them.
template <class Container, class Key>
void writeJson(QByteArray& out, Container& c, const Key& key)
{
    switch (c.GetType(key)) {
    case VTYPE_BOOL: out += c.GetBool(key) ? "true" : "false"; break;
    case VTYPE_INT: out += QByteArray::number(c.GetInt(key)); break;
    case VTYPE_DOUBLE: {
        const double d = c.GetDouble(key);
        out += std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : QByteArray("null");
        break;
    }
    case VTYPE_STRING: writeJsonString(out, toQt(c.GetString(key))); break;
    case VTYPE_LIST: {
        CefRefPtr<CefListValue> l = c.GetList(key);
        out += '[';
        for (size_t i = 0; i < l->GetSize(); ++i) {
            if (i)
                out += ',';
            writeJson(out, *l, i);
        }
        out += ']';
        break;
    }
    case VTYPE_DICTIONARY: {
        CefRefPtr<CefDictionaryValue> d = c.GetDictionary(key);
        CefDictionaryValue::KeyList keys;
        d->GetKeys(keys);
        out += '{';
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i)
                out += ',';
            writeJsonString(out, toQt(keys[i]));
            out += ':';
            writeJson(out, *d, keys[i]);
        }
        out += '}';
        break;
    }
    default: out += "null"; break;
    }
}

// Instructions waiting for a document: the JSON text of an array, written as they come.
class Inbox
{
public:
    bool isEmpty() const { return text_.isEmpty(); }
    void append(const QByteArray& instruction)
    {
        if (!text_.isEmpty())
            text_ += ',';
        text_ += instruction;
    }
    QByteArray take()
    {
        QByteArray all = '[' + text_ + ']';
        text_.clear();
        return all;
    }

private:
    QByteArray text_;
};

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
  var base = 'vembro-render:', token = '@TOKEN@', enc = encodeURIComponent, parse = JSON.parse;
  var stringify = JSON.stringify, frame = null;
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
  var info = parse(answer);
  frame = { frame: info.frame, secret: info.secret };
  // The main frame reaches the runtime through the channel only this world sees; other
  // frames through the bridge's scheme.
  var tp = window.top === window && typeof qt === 'object' && qt && qt.webChannelTransport || null;
  // Calls count here until the runtime tells that they are done or were refused, at most
  // @MAXQUEUED@ bytes of them: past that a call is refused to the page. Through the channel
  // at most @FLYING@ calls or @FLYINGBYTES@ bytes are on their way, through the scheme one
  // call of a frame: a frame that floods waits for its own calls and never fills the
  // engine's queues ahead of other pages.
  var calls = [], waiting = 0, sending = false, fullTold = false, flying = 0, flyingBytes = 0, part = '';
  function sendCalls() {
    while (tp && calls.length && (!flying || (flying < @FLYING@ && flyingBytes + calls[0].size <= @FLYINGBYTES@))) {
      var c = calls.shift();
      ++flying;
      flyingBytes += c.size;
      tp.send(stringify({type: 9, object: '@OBJECT@', property: @CALL@,
                         value: [info.frame, info.secret, c.path, c.args]}));
    }
    while (!tp && !sending && calls.length) {
      var x = new XMLHttpRequest(), call = calls.shift();
      try {
        open(x, 'call', call.query, true);
        x.onloadend = (function (size) {
          return function () { waiting -= size; showRoom(); sending = false; sendCalls(); };
        })(call.size);
        x.send();
        sending = true;
      } catch (e) { waiting -= call.size; showRoom(); }
    }
  }
  var port = document.createElement('span');
  // Once the frame was full, the page's world refuses a call that cannot fit before it writes
  // it out: a page that keeps calling while its frame is full costs next to nothing.
  function showRoom() { if (fullTold) port.setAttribute('data-room', String(@MAXQUEUED@ - waiting)); }
  // A call is its path's JSON, a line break (which JSON text never holds), then its arguments'.
  port.addEventListener('vembro-call', function () {
    var text = port.getAttribute('data-call'), cut = text.indexOf('\n');
    // A large call does not stay in the node until the next one.
    if (text.length > 4096) port.removeAttribute('data-call');
    var path = text.slice(0, cut), args = text.slice(cut + 1);
    var query = tp ? null : 'p=' + enc(path) + '&a=' + enc(args);
    var size = tp ? path.length + args.length : query.length;
    if (size > @MAXCALL@) {
      port.setAttribute('data-refused', String(size));
      ask('refused', 'size=' + size, false);
      return;
    }
    if (waiting + size > @MAXQUEUED@) {
      port.setAttribute('data-refused', 'full');
      if (!fullTold) ask('refused', 'size=' + size + '&waiting=' + waiting, false);
      fullTold = true;
      showRoom();
      return;
    }
    waiting += size;
    showRoom();
    calls.push({path: path, args: args, query: query, size: size});
    sendCalls();
  });
  port.setAttribute('data-window', stringify(info.window));
  if (info.probe) port.setAttribute('data-probe', '1');
  // The page's world takes the node from the first greeting it hears, whichever world ran first.
  function greet() {
    window.dispatchEvent(new MouseEvent('vembro-bridge', { relatedTarget: port }));
    if (!port.hasAttribute('data-ready')) return;
    window.removeEventListener('vembro-bridge-ready', greet, true);
    port.removeAttribute('data-window');
  }
  window.addEventListener('vembro-bridge-ready', greet, true);
  greet();
  // One event serves every crossing: a new one costs a wrapper in the other world each time.
  var runEvent = new Event('vembro-run');
  function run(text) {
    port.setAttribute('data-run', text);
    port.dispatchEvent(runEvent);
  }
  if (tp) {
    tp.onmessage = function (message) {
      var m = parse(message.data);
      if (m.type === 1 && m.signal === @RUN@ && m.args && m.args[0] === info.frame &&
                 m.args[1] === info.document) {
        flying -= m.args[2];
        flyingBytes -= m.args[3];
        waiting -= m.args[3];
        showRoom();
        // A large text comes in pieces; the last says no more.
        if (m.args[5]) {
          part += m.args[4];
        } else if (part || m.args[4]) {
          var text = part + m.args[4];
          part = '';
          run(text);
        }
        sendCalls();
      }
    };
    tp.send(stringify({type: 7, object: '@OBJECT@', signal: @RUN@}));
    tp.send(stringify({type: 6, object: '@OBJECT@', method: @HELLO@, args: [info.frame, info.secret], id: 0}));
    return;
  }
  (function poll() {
    ask('inbox', '', false, function (text) {
      poll();
      run(text);
    });
  })();
})();)JS";
    return QString::fromUtf8(source)
        .replace(QStringLiteral("@TOKEN@"), token)
        .replace(QStringLiteral("@OBJECT@"), QLatin1String(kChannelObject))
        .replace(QStringLiteral("@CALL@"), QString::number(CefBridgeChannel::callIndex()))
        .replace(QStringLiteral("@HELLO@"), QString::number(CefBridgeChannel::helloIndex()))
        .replace(QStringLiteral("@RUN@"), QString::number(CefBridgeChannel::runIndex()))
        .replace(QStringLiteral("@MAXCALL@"), QString::number(CefPageBridge::kMaxCallBytes))
        .replace(QStringLiteral("@MAXQUEUED@"), QString::number(CefPageBridge::kMaxQueuedCallBytes))
        .replace(QStringLiteral("@FLYING@"), QString::number(CefPageBridge::kMaxCallsInFlight))
        .replace(QStringLiteral("@FLYINGBYTES@"), QString::number(CefPageBridge::kMaxCallBytesInFlight));
}

// In every frame of any origin, in a world of its own: only the frame a press landed in hears
// it as the user's, and for a short while it tells the runtime, before the engine navigates,
// which links it asks for. Another frame's clicks are the page's scripts' alone. Desktop links
// asked without a press are refused anyway: past a few in one document they are dropped here,
// before the engine starts a navigation for each, and the runtime hears of it once.
QString pressScript(const QString& token)
{
    static const char source[] = R"JS((function () {
  'use strict';
  var token = '@TOKEN@', span = @SPANMS@, now = performance.now.bind(performance), pressedAt = -Infinity, left = 0;
  var ownSchemes = /^(https?|about|data|blob|javascript|file|ftp|wss?|qrc|qcef|vembro-[a-z-]+):/i;
  var unpressed = 0, droppedTold = false;
  function pressed(e) { if (e.isTrusted) { pressedAt = now(); left = @LINKS@; } }
  ['mousedown', 'keydown', 'touchstart'].forEach(function (type) { window.addEventListener(type, pressed, true); });
  function tell(kind, query, wait) {
    var x = new XMLHttpRequest();
    try {
      x.open('GET', 'vembro-render:' + kind + '?' + query, !wait);
      x.setRequestHeader('X-Vembro-Token', token);
      x.send();
    } catch (e) {}
  }
  function asked(e, link) {
    if (!link || link.length > @MAXCHARS@) return;
    if (now() - pressedAt > span) {
      if (ownSchemes.test(link) || ++unpressed <= @MAXUNPRESSED@) return;
      e.preventDefault();
      if (!droppedTold) tell('dropped', '', false);
      droppedTold = true;
      return;
    }
    if (left <= 0) return;
    --left;
    tell('asked', 'url=' + encodeURIComponent(link), true);
  }
  window.addEventListener('click', function (e) {
    var path = e.composedPath();
    for (var i = 0; i < path.length; ++i) {
      var n = path[i];
      if (n && (n.localName === 'a' || n.localName === 'area') && n.href) { asked(e, n.href); return; }
    }
  }, true);
  window.addEventListener('submit', function (e) { if (e.target && e.target.action) asked(e, e.target.action); }, true);
})();)JS";
    return QString::fromUtf8(source)
        .replace(QStringLiteral("@TOKEN@"), token)
        .replace(QStringLiteral("@SPANMS@"), QString::number(CefRuntime::userPressSpanMs()))
        .replace(QStringLiteral("@LINKS@"), QString::number(CefPageBridge::kMaxLinksPerPress))
        .replace(QStringLiteral("@MAXCHARS@"), QString::number(CefPageBridge::kMaxAskedLinkChars))
        .replace(QStringLiteral("@MAXUNPRESSED@"), QString::number(CefPageBridge::kMaxUnpressedDesktopLinks));
}

// In every frame of any origin, in a world of its own: the page's confirm and prompt are asked
// through the bridge's scheme, synchronously, so that the frame waits in its own render process
// while the program's side runs on. The page's world hands the question over a node the two
// worlds share; an answer the runtime leaves to the engine (or none at all) goes to the
// engine's own dialog call.
QString questionScript(const QString& token)
{
    static const char source[] = R"JS((function () {
  'use strict';
  var token = '@TOKEN@', enc = encodeURIComponent, parse = JSON.parse, port = document.createElement('span');
  port.addEventListener('vembro-ask', function () {
    var kind = port.getAttribute('data-kind'), text = port.getAttribute('data-text') || '';
    var value = port.getAttribute('data-value') || '';
    port.removeAttribute('data-text');
    port.removeAttribute('data-value');
    var x = new XMLHttpRequest();
    try {
      x.open('GET', 'vembro-render:question?kind=' + enc(kind) + '&text=' + enc(text) + '&value=' + enc(value), false);
      x.setRequestHeader('X-Vembro-Token', token);
      x.send();
    } catch (e) { return; }
    if (x.status !== 200) { port.setAttribute('data-answer', 'no'); return; }
    var a = parse(x.responseText);
    if (a.native) return;
    port.setAttribute('data-answer', a.ok ? 'yes' : 'no');
    if (a.ok && typeof a.text === 'string') port.setAttribute('data-input', a.text);
  });
  function greet() {
    window.dispatchEvent(new MouseEvent('vembro-questions', { relatedTarget: port }));
    if (port.hasAttribute('data-ready')) window.removeEventListener('vembro-questions-ready', greet, true);
  }
  window.addEventListener('vembro-questions-ready', greet, true);
  greet();
})();)JS";
    return QString::fromUtf8(source).replace(QStringLiteral("@TOKEN@"), token);
}

// The page's world of every frame: its confirm and prompt hand their question to the bridge's
// world, with what they were given cut to what a dialog shows. A frame that may show no dialog
// of its own (a sandbox without modals, an opaque origin, a frame of another origin whose
// sandbox cannot be read) keeps the engine's.
const char kQuestionPageScript[] = R"JS((function () {
  'use strict';
  var apply = Reflect.apply, define = Object.defineProperty, Ev = Event, Str = String;
  var on = EventTarget.prototype.addEventListener, off = EventTarget.prototype.removeEventListener;
  var fire = EventTarget.prototype.dispatchEvent, cut = String.prototype.slice, find = String.prototype.indexOf;
  var lower = String.prototype.toLowerCase, charAt = String.prototype.charAt;
  var getAttr = Element.prototype.getAttribute, setAttr = Element.prototype.setAttribute;
  var removeAttr = Element.prototype.removeAttribute, hasAttr = Element.prototype.hasAttribute;
  var related = Object.getOwnPropertyDescriptor(MouseEvent.prototype, 'relatedTarget').get;
  var frameOf = Object.getOwnPropertyDescriptor(window, 'frameElement') ||
                Object.getOwnPropertyDescriptor(Window.prototype, 'frameElement');
  frameOf = frameOf && frameOf.get;
  var mark = Symbol.for('vembro-bridge-questions');
  if (window[mark]) return;
  define(window, mark, { value: true });
  var nativeConfirm = window.confirm, nativePrompt = window.prompt, port = null, askEvent = new Ev('vembro-ask');
  var opaque = self.origin === 'null', top = window.top === window;
  function hello(e) {
    var node = apply(related, e, []);
    if (port || !node) return;
    apply(off, window, ['vembro-questions', hello, true]);
    port = node;
    apply(setAttr, port, ['data-ready', '1']);
  }
  apply(on, window, ['vembro-questions', hello, true]);
  apply(fire, window, [new Ev('vembro-questions-ready')]);
  function mayAsk() {
    if (!port || opaque) return false;
    if (top) return true;
    var frame = null;
    try { frame = frameOf ? apply(frameOf, window, []) : null; } catch (e) { return false; }
    if (!frame) return false;
    if (!apply(hasAttr, frame, ['sandbox'])) return true;
    return hasToken(apply(lower, Str(apply(getAttr, frame, ['sandbox'])), []), 'allow-modals');
  }
  // Read with the builtins this script found: the frame's own scripts cannot make it say yes.
  function hasToken(list, token) {
    for (var at = apply(find, list, [token]); at >= 0; at = apply(find, list, [token, at + 1])) {
      if ((at === 0 || space(apply(charAt, list, [at - 1]))) && space(apply(charAt, list, [at + token.length])))
        return true;
    }
    return false;
  }
  function space(c) { return c === '' || c === ' ' || c === '\t' || c === '\n' || c === '\f' || c === '\r'; }
  function text(v) { return v === undefined ? '' : apply(cut, Str(v), [0, @MAXCHARS@]); }
  // 'yes' or 'no', with a prompt's text; null leaves it to the engine.
  function ask(kind, message, value) {
    if (!mayAsk()) return null;
    apply(removeAttr, port, ['data-answer']);
    apply(removeAttr, port, ['data-input']);
    apply(setAttr, port, ['data-kind', kind]);
    apply(setAttr, port, ['data-text', message]);
    apply(setAttr, port, ['data-value', value]);
    apply(fire, port, [askEvent]);
    var answer = apply(getAttr, port, ['data-answer']);
    if (answer === null) return null;
    var input = apply(getAttr, port, ['data-input']);
    apply(removeAttr, port, ['data-answer']);
    apply(removeAttr, port, ['data-input']);
    return { yes: answer === 'yes', input: input === null ? '' : input };
  }
  define(window, 'confirm', { value: function confirm(message) {
    var a = ask('confirm', text(message), '');
    return a ? a.yes : apply(nativeConfirm, window, arguments);
  }, writable: true, enumerable: true, configurable: true });
  define(window, 'prompt', { value: function prompt(message, value) {
    var a = ask('prompt', text(message), text(value));
    return a ? (a.yes ? a.input : null) : apply(nativePrompt, window, arguments);
  }, writable: true, enumerable: true, configurable: true });
})();)JS";

const char kPageWorldScript[] = R"JS((function () {
  'use strict';
  var apply = Reflect.apply, parse = JSON.parse, stringify = JSON.stringify, define = Object.defineProperty;
  var geval = eval, isArray = Array.isArray, slice = Array.prototype.slice, Ev = Event;
  var on = EventTarget.prototype.addEventListener, off = EventTarget.prototype.removeEventListener;
  var fire = EventTarget.prototype.dispatchEvent;
  var getAttr = Element.prototype.getAttribute, setAttr = Element.prototype.setAttribute;
  var removeAttr = Element.prototype.removeAttribute, limit = @MAXCALL@;
  var related = Object.getOwnPropertyDescriptor(MouseEvent.prototype, 'relatedTarget').get;
  // The engine may run these scripts twice in one document: the first copy serves it.
  var mark = Symbol.for('vembro-bridge-page');
  if (window[mark]) return;
  define(window, mark, { value: true });
  // Functions handed to the runtime, by id, until the runtime lets them go. Ids start anywhere,
  // so that a late word about a function of the frame's last document finds nothing here.
  var callEvent = new Ev('vembro-call');
  var port = null, fns = Object.create(null), live = 0, nextFn = (Math.random() * 0x3fffffff) | 0;
  // The message router's queries of this document, by id, until answered or cancelled.
  var queries = Object.create(null), open = 0, nextQuery = 0, routerPath = stringify(['\u0001router']);
  // Whether a call of at least this many characters may fit in what the frame may have waiting
  // (one too big to be taken at all is refused as such where it is sent).
  function fits(length) {
    var room = apply(getAttr, port, ['data-room']);
    return room === null || length > limit || length - 1 <= +room;
  }
  // False when the frame has as much waiting as it may: the call is not made.
  function send(text) {
    if (!fits(text.length)) return false;
    apply(setAttr, port, ['data-call', text]);
    apply(fire, port, [callEvent]);
    var refused = apply(getAttr, port, ['data-refused']);
    if (refused === null) return true;
    apply(removeAttr, port, ['data-refused']);
    if (refused === 'full') return false;
    throw new RangeError('page call of ' + refused + ' bytes refused: the limit is ' + limit);
  }
  function query(options) {
    var request = arguments.length === 1 && options && typeof options === 'object' ? options.request : null;
    if (typeof request !== 'string')
      throw new Error('Invalid arguments; expecting a single object with a request string');
    var persistent = options.persistent === true, ok = options.onSuccess, fail = options.onFailure;
    if (!fits(request.length)) return false;
    var id = nextQuery = nextQuery % 0x7fffffff + 1;
    if (!send(routerPath + '\n' + stringify(['query', id, request, persistent]))) return false;
    queries[id] = { s: typeof ok === 'function' ? ok : null, f: typeof fail === 'function' ? fail : null,
                    p: persistent };
    ++open;
    return id;
  }
  function cancel(id) {
    if (arguments.length !== 1 || typeof id !== 'number' || (id | 0) !== id)
      throw new Error('Invalid arguments; expecting a single query id');
    if (!(id in queries)) return false;
    delete queries[id];
    --open;
    send(routerPath + '\n' + stringify(['cancel', id]));
    return true;
  }
  function answer(i) {
    var q = queries[i.q];
    if (!q) return;
    if (!i.ok || !q.p) { delete queries[i.q]; --open; }
    if (i.ok) { if (q.s) apply(q.s, null, [i.text]); }
    else if (q.f) apply(q.f, null, [i.error, i.text]);
  }
  function wire(v, depth) {
    if (typeof v === 'function') { fns[++nextFn] = v; ++live; var r = {}; r['\u0001fn'] = nextFn; return r; }
    if (v === undefined || depth > 30) return null;
    if (isArray(v)) return v.map(function (e) { return wire(e, depth + 1); });
    if (v && typeof v === 'object') { var o = {}; for (var k in v) o[k] = wire(v[k], depth + 1); return o; }
    return v;
  }
  function make(path, v) {
    if (v && typeof v === 'object' && !isArray(v)) {
      if ('\u0001router' in v && path.length === 1) return v['\u0001router'][0] === 'query' ? query : cancel;
      if ('\u0001function' in v) {
        var pathText = stringify(path);
        return function () { return send(pathText + '\n' + stringify(wire(apply(slice, arguments, []), 0))); };
      }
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
        else if ('free' in i) for (var j = 0, ids = i.free; j < ids.length; ++j) { if (ids[j] in fns) { delete fns[ids[j]]; --live; } }
        else if ('q' in i) answer(i);
        else if (fns[i.fn]) apply(fns[i.fn], null, i.args);
      } catch (e) {}
    });
  }
  function hello(e) {
    var node = apply(related, e, []);
    if (port || !node) return;
    apply(off, window, ['vembro-bridge', hello, true]);
    port = node;
    build(window, parse(apply(getAttr, port, ['data-window'])), []);
    if (apply(getAttr, port, ['data-probe']) === '1')
      define(window, 'vembroPageFunctions', { get: function () { return live + open; } });
    apply(on, port, ['vembro-run', function () { run(parse(apply(getAttr, port, ['data-run']))); }]);
    apply(setAttr, port, ['data-ready', '1']);
  }
  apply(on, window, ['vembro-bridge', hello, true]);
  apply(fire, window, [new Ev('vembro-bridge-ready')]);
  // The engine's fetch does not serve the program's own scheme, its requests do: a page of the
  // program fetches its own files through them.
  var local = '@LOCALSCHEME@:', nativeFetch = window.fetch, Xhr = XMLHttpRequest, Res = Response;
  if (location.protocol === local && typeof nativeFetch === 'function') {
    window.fetch = function (input, init) {
      var target = new URL(typeof input === 'string' ? input : input.url, location.href);
      var method = (init && init.method) || (typeof input === 'string' ? 'GET' : input.method);
      if (target.protocol !== local || String(method).toUpperCase() !== 'GET')
        return apply(nativeFetch, window, arguments);
      return new Promise(function (resolve, reject) {
        var x = new Xhr();
        x.open('GET', target.href);
        x.responseType = 'arraybuffer';
        x.onload = function () {
          resolve(new Res(x.response, { status: x.status || 200,
                                       headers: { 'Content-Type': x.getResponseHeader('Content-Type') || '' } }));
        };
        x.onerror = function () { reject(new TypeError('Failed to fetch')); };
        x.send();
      });
    };
  }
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

// Page calls wait in one queue per frame and leave in turn, one frame after another, while
// their page has fewer calls in flight than its bound and the render link has little left to
// write: a flood from one page cannot stand between another page and its window objects or
// calls. A call leaves at once when its frame has none waiting and there is room. Whoever
// sent a call hears when it is done (the render process handled it, or is gone): a request
// of the scheme gets its answer then, the channel a notice.
struct BridgeQueuedCall
{
    QString path;
    QString args;
    QPointer<QWebEngineUrlRequestJob> job;
    // The main frame's document whose channel sent it; 0: a request of the scheme.
    quint64 channelDocument = 0;
    // The document that sent it.
    quint64 document = 0;
    // A query or cancellation of the message router, which the program takes itself.
    bool router = false;
};

// The path the page's router functions send under: no window object is named so.
bool isRouterPath(const QString& path)
{
    return path == QLatin1String("[\"\\u0001router\"]");
}

struct BridgeCallInFlight
{
    int sequence = 0;
    int64 frameId = 0;
    qint64 bytes = 0;
    QPointer<QWebEngineUrlRequestJob> job;
    quint64 channelDocument = 0;
};

struct BridgeCallQueues
{
    std::map<std::pair<int, int64>, std::deque<BridgeQueuedCall>> calls;
    std::map<std::pair<int, int64>, qint64> bytes;
    std::deque<std::pair<int, int64>> turns;
    // By browser, in the order they left.
    std::map<int, std::deque<BridgeCallInFlight>> inFlight;
    std::map<int, qint64> inFlightBytes;
    // By browser: what it moved through the bridge (calls taken, instructions sent) in the
    // pump's current turn, and its credit of bytes. Each page's pace is its own: nothing here
    // depends on what other views do.
    struct Pace
    {
        quint64 turn = 0;
        qint64 turnBytes = 0;
        double credit = double(CefPageBridge::kBurstBytes);
        qint64 creditAtMs = 0;
    };
    std::map<int, Pace> pace;
    quint64 turn = 0;
    // Frames whose instructions wait for their page's next turn or credit.
    std::set<std::pair<int, int64>> waitingOutput;
    // Everything the bridge moved, for tests.
    qint64 movedBytes = 0;
    // A real timer, not a posted event: the thread's timers and input get their turn between
    // two of the pump's.
    QTimer* pump = nullptr;
};

BridgeCallQueues& callQueues()
{
    static BridgeCallQueues queues;
    return queues;
}

void callSettled(int browserId, quint64 document, qint64 bytes);

qint64 callSize(const BridgeQueuedCall& call)
{
    return call.path.size() + call.args.size();
}

qint64 bridgeClockMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

// Every byte of a page's calls and instructions costs the program's thread work (the channel's
// conversions, the program's answer, the way back): a page moves at most kTurnBytes a turn,
// and spends credit that comes back at kBytesPerSecond. A call or piece that finds room for
// one byte goes whole; the page pays for it afterwards.
BridgeCallQueues::Pace& paceOf(int browserId)
{
    BridgeCallQueues& q = callQueues();
    BridgeCallQueues::Pace& p = q.pace[browserId];
    if (p.turn != q.turn) {
        p.turn = q.turn;
        p.turnBytes = 0;
    }
    const qint64 now = bridgeClockMs();
    if (p.creditAtMs != now) {
        p.credit = std::min(double(CefPageBridge::kBurstBytes),
                            p.credit + double(now - p.creditAtMs) * CefPageBridge::kBytesPerSecond / 1000.0);
        p.creditAtMs = now;
    }
    return p;
}

// How many bytes the page may still move in this turn (0: none).
qint64 bridgeRoom(int browserId)
{
    const BridgeCallQueues::Pace& p = paceOf(browserId);
    if (p.credit <= 0)
        return 0;
    return std::max<qint64>(0, CefPageBridge::kTurnBytes - p.turnBytes);
}

void spendBridge(int browserId, qint64 bytes)
{
    BridgeCallQueues::Pace& p = paceOf(browserId);
    p.turnBytes += bytes;
    p.credit -= double(bytes);
    callQueues().movedBytes += bytes;
}

// When a page that has no room now has some again: the next turn, or once its credit is back.
int msUntilRoom(int browserId)
{
    const BridgeCallQueues::Pace& p = paceOf(browserId);
    if (p.credit > 0)
        return 0;
    return int(qBound<qint64>(1, qint64(-p.credit * 1000.0 / CefPageBridge::kBytesPerSecond) + 1, 60000));
}

// Whether a page may have another call of this size on its way.
bool pageHasRoom(int browserId, qint64 size)
{
    BridgeCallQueues& q = callQueues();
    auto it = q.inFlight.find(browserId);
    if (it == q.inFlight.end() || it->second.empty())
        return true;
    return int(it->second.size()) < CefPageBridge::kMaxCallsInFlight
           && q.inFlightBytes[browserId] + size <= CefPageBridge::kMaxCallBytesInFlight;
}

// A router call waits until every earlier call of its page is done: the browser side hears
// the page's calls and queries in the order the page made them.
bool callMayLeave(int browserId, const BridgeQueuedCall& call)
{
    // A page that moved its share of this turn, or spent its credit, sends nothing yet.
    if (bridgeRoom(browserId) <= 0)
        return false;
    if (!call.router)
        return pageHasRoom(browserId, call.path.size() + call.args.size());
    BridgeCallQueues& q = callQueues();
    auto it = q.inFlight.find(browserId);
    return it == q.inFlight.end() || it->second.empty();
}

void dispatchRouterCall(int browserId, int64 frameId, const BridgeQueuedCall& call);

void callDone(int browserId, const BridgeCallInFlight& call)
{
    if (call.job)
        replyJson(call.job, "true");
    if (call.channelDocument)
        callSettled(browserId, call.channelDocument, call.bytes);
}

void sendBridgeCallNow(int browserId, int64 frameId, const BridgeQueuedCall& call);

void sendBridgeCall(int browserId, int64 frameId, const BridgeQueuedCall& call)
{
    spendBridge(browserId, callSize(call));
    sendBridgeCallNow(browserId, frameId, call);
}

void sendBridgeCallNow(int browserId, int64 frameId, const BridgeQueuedCall& call)
{
    if (call.router) {
        dispatchRouterCall(browserId, frameId, call);
        callDone(browserId, BridgeCallInFlight{0, frameId, callSize(call), call.job, call.channelDocument});
        return;
    }
    const QJsonArray path = QJsonDocument::fromJson(call.path.toUtf8()).array();
    QStringList names;
    for (const QJsonValue& name : path)
        names << name.toString();
    CefRefPtr<CefListValue> arguments = CefListValue::Create();
    if (call.args != QLatin1String("[]")) {
        const QJsonArray args = QJsonDocument::fromJson(call.args.toUtf8()).array();
        for (int i = 0; i < args.size(); ++i)
            putJson(*arguments, size_t(i), args.at(i), 0);
    }
    BridgeCallInFlight flying{0, frameId, callSize(call), call.job, call.channelDocument};
    flying.sequence = CefRenderProcess::call(browserId, frameId, names, arguments);
    if (!flying.sequence) {
        callDone(browserId, flying);
        return;
    }
    BridgeCallQueues& q = callQueues();
    q.inFlightBytes[browserId] += flying.bytes;
    q.inFlight[browserId].push_back(std::move(flying));
}

BridgeQueuedCall takeBridgeCall(const std::pair<int, int64>& key)
{
    BridgeCallQueues& q = callQueues();
    std::deque<BridgeQueuedCall>& queue = q.calls[key];
    BridgeQueuedCall call = std::move(queue.front());
    queue.pop_front();
    q.bytes[key] -= callSize(call);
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
    if (!q.pump) {
        q.pump = new QTimer;
        q.pump->setSingleShot(true);
        QObject::connect(q.pump, &QTimer::timeout, []() { pumpBridgeCalls(); });
    }
    if (q.pump->isActive() && q.pump->remainingTime() <= delayMs)
        return;
    q.pump->start(delayMs);
}

void flushWaitingOutput();

// Every page that waits for room comes back in the next turn, or once its credit is back;
// one that waits for its calls in flight hears when they are done.
void wakeForWaitingPages()
{
    BridgeCallQueues& q = callQueues();
    int due = -1;
    const auto waits = [&due](int browserId) {
        const int ms = msUntilRoom(browserId);
        due = due < 0 ? ms : std::min(due, ms);
    };
    for (const auto& entry : q.calls)
        if (bridgeRoom(entry.first.first) <= 0)
            waits(entry.first.first);
    for (const auto& entry : q.waitingOutput)
        waits(entry.first);
    if (due >= 0)
        scheduleBridgePump(due);
}

void pumpBridgeCalls()
{
    BridgeCallQueues& q = callQueues();
    ++q.turn;
    flushWaitingOutput();
    QElapsedTimer spent;
    spent.start();
    // Frames whose page has no room wait for its calls to be done, which pumps again.
    size_t waiting = 0;
    while (waiting < q.turns.size()) {
        if (!CefRenderProcess::takesCalls()) {
            scheduleBridgePump(5);
            return;
        }
        // The thread has other work.
        if (spent.elapsed() > 20) {
            scheduleBridgePump(0);
            return;
        }
        const std::pair<int, int64> key = q.turns.front();
        q.turns.pop_front();
        auto queue = q.calls.find(key);
        if (queue == q.calls.end())
            continue;
        if (!callMayLeave(key.first, queue->second.front())) {
            q.turns.push_back(key);
            ++waiting;
            continue;
        }
        waiting = 0;
        const BridgeQueuedCall call = takeBridgeCall(key);
        if (q.calls.count(key))
            q.turns.push_back(key);
        sendBridgeCall(key.first, key.second, call);
    }
    wakeForWaitingPages();
}

void releaseHeldAnswers();

// The render process handled every call up to `sequence`, or is gone with them.
void bridgeCallsDone(int sequence)
{
    BridgeCallQueues& q = callQueues();
    std::vector<std::pair<int, BridgeCallInFlight>> done;
    for (auto& entry : q.inFlight) {
        std::deque<BridgeCallInFlight>& flying = entry.second;
        while (!flying.empty() && qint32(quint32(flying.front().sequence) - quint32(sequence)) <= 0) {
            q.inFlightBytes[entry.first] -= flying.front().bytes;
            done.emplace_back(entry.first, std::move(flying.front()));
            flying.pop_front();
        }
    }
    for (const auto& call : done)
        callDone(call.first, call.second);
    releaseHeldAnswers();
    if (!q.turns.empty())
        scheduleBridgePump(0);
}

enum class Admitted { Left, Waits, Refused };

// A call of a frame: it leaves at once when nothing of its frame waits and there is room,
// else it waits its turn; past the frame's bound it is refused.
Admitted admitBridgeCall(int browserId, int64 frameId, BridgeQueuedCall call)
{
    BridgeCallQueues& q = callQueues();
    const std::pair<int, int64> key(browserId, frameId);
    const qint64 size = callSize(call);
    if (!q.calls.count(key) && CefRenderProcess::takesCalls() && callMayLeave(browserId, call)) {
        sendBridgeCall(browserId, frameId, call);
        return Admitted::Left;
    }
    if (q.bytes[key] + size > CefPageBridge::kMaxQueuedCallBytes) {
        if (q.calls.count(key) == 0)
            q.bytes.erase(key);
        return Admitted::Refused;
    }
    if (q.calls.count(key) == 0)
        q.turns.push_back(key);
    q.calls[key].push_back(std::move(call));
    q.bytes[key] += size;
    if (bridgeRoom(browserId) <= 0)
        wakeForWaitingPages();
    else
        scheduleBridgePump(CefRenderProcess::takesCalls() ? 0 : 5);
    return Admitted::Waits;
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
    q.inFlight.erase(browserId);
    q.inFlightBytes.erase(browserId);
    q.pace.erase(browserId);
    for (auto it = q.waitingOutput.begin(); it != q.waitingOutput.end();)
        it = it->first == browserId ? q.waitingOutput.erase(it) : std::next(it);
}

void logRefusedCall(qint64 size)
{
    qCWarning(lcBridge) << "refused a page call of" << size << "bytes; the limit is" << CefPageBridge::kMaxCallBytes;
}

void logFullFrame()
{
    qCWarning(lcBridge) << "refused a page call: its frame has" << CefPageBridge::kMaxQueuedCallBytes
                        << "bytes of calls waiting";
}

// A path from the window: a list of 1 to kMaxPathLength names.
bool validPath(const QString& path)
{
    const QJsonArray names = QJsonDocument::fromJson(path.toUtf8()).array();
    return !names.isEmpty() && names.size() <= kMaxPathLength;
}

} // namespace

struct CefPageBridge::Page::State
{
    struct Frame
    {
        QString secret;
        // Instructions on their way to the main frame's document, a piece at a time (UTF-8).
        QByteArray sending;
        // The frame's place in the tree when its document was made, and in which order the
        // documents came, so the newest document at a place is its parent's.
        QString place;
        quint64 serial = 0;
        // Who the engine says made the document; every later request must come from there.
        QUrl origin;
        Inbox inbox;
        // The frame's channel calls that are done or were refused, and their bytes, not yet
        // told: they go with the next instructions, at once when enough of the page's bound
        // waits on them, or on their own a little later.
        int doneCalls = 0;
        qint64 doneBytes = 0;
        // Page functions the render side let go, not yet told; they go with the next instructions
        // or on their own once due.
        QJsonArray freed;
        bool freedDue = false;
        // The document listens on the channel (the main frame's) instead of asking its inbox.
        bool channel = false;
        QPointer<QWebEngineUrlRequestJob> waiting;
        QMetaObject::Connection watch;
        // The inbox request ended unanswered: the document went, or is asking again.
        bool orphaned = false;
        QElapsedTimer seen;
        // The message router the document's engine serves for the render side, if any: its
        // ids, the names of its messages, and the queries sent and not yet answered for good
        // (id, persistent).
        bool routed = false;
        int routerId = 0;
        int contextId = 0;
        QString queryMessage;
        QString cancelMessage;
        QString responseMessage;
        std::map<int, bool> openQueries;
    };

    // Query answers wait here while the render process still handles what was sent to it for
    // the browser before them (up to `after`): what it makes of that reaches the page first, as
    // it would if the answer went through it. What is sent later does not hold them.
    struct HeldAnswer
    {
        int64 frameId;
        quint64 document;
        int after;
        QByteArray instruction;
    };
    std::deque<HeldAnswer> heldAnswers;

    QString token;
    std::function<void(const QUrl&, const QUrl&)> linkAsked;
    std::function<void(const CefPageBridge::Question&, QObject*, std::function<void(const CefPageBridge::Reply&)>)> questionAsked;
    bool droppedLogged = false;
    bool refusedLogged = false;
    bool frameBoundLogged = false;
    bool fullLogged = false;
    int browserId = 0;
    int64 mainFrameId = 0;
    bool mainArmed = true;
    quint64 documents = 0;
    bool reloadPending = false;
    int starvedReloads = 0;
    std::map<int64, Frame> frames;
    QPointer<QWebEnginePage> engine;
    QWebChannel* channel = nullptr;
    CefBridgeChannel* channelObject = nullptr;
    // Send page functions let go, and settled calls, that found no instructions to go with
    // (owned by the channel).
    QTimer* freedTimer = nullptr;
    QTimer* settledTimer = nullptr;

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

    // The main frame's document that speaks through the channel with this secret.
    Frame* channelFrame(double frameId, const QString& secret)
    {
        if (int64(frameId) != mainFrameId)
            return nullptr;
        auto it = frames.find(mainFrameId);
        if (it == frames.end() || secret.isEmpty() || it->second.secret != secret)
            return nullptr;
        return &it->second;
    }

    void deliver(int64 frameId, const QByteArray& instruction)
    {
        auto it = frames.find(frameId);
        if (it == frames.end())
            return;
        it->second.inbox.append(instruction);
        flush(frameId, it->second);
    }


    void release(int64 frameId, int functionId);
    bool takeRouterMessage(int64 frameId, CefRefPtr<CefProcessMessage> message);
    void releaseHeld()
    {
        while (!heldAnswers.empty() && CefRenderProcess::handled(heldAnswers.front().after)) {
            HeldAnswer held = std::move(heldAnswers.front());
            heldAnswers.pop_front();
            auto it = frames.find(held.frameId);
            if (it != frames.end() && it->second.serial == held.document)
                deliver(held.frameId, held.instruction);
        }
    }

    // Queries of a document that goes are cancelled, as the render side's router does for its own.
    void cancelOpenQueries(int64 frameId, Frame& f)
    {
        std::map<int, bool> open;
        open.swap(f.openQueries);
        CefBrowserImpl* browser = CefRuntime::browserById(browserId);
        if (!f.routed || !browser || browser->isClosed())
            return;
        for (const auto& entry : open)
            browser->processMessageReceived(routerMessage(f.cancelMessage, f, entry.first), frameId);
    }

    // A message of the router as its render side sends it: [router, context, query id, ...].
    static CefRefPtr<CefProcessMessage> routerMessage(const QString& name, const Frame& f, int id)
    {
        CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(toCef(name));
        CefRefPtr<CefListValue> args = message->GetArgumentList();
        args->SetInt(0, f.routerId);
        args->SetInt(1, f.contextId);
        args->SetInt(2, id);
        return message;
    }

    // Freed functions go after every instruction that may still call them.
    static void takeFreed(Frame& f)
    {
        f.freedDue = false;
        if (f.freed.isEmpty())
            return;
        f.inbox.append("{\"free\":" + QJsonDocument(f.freed).toJson(QJsonDocument::Compact) + '}');
        f.freed = QJsonArray();
    }

    void settle(qint64 bytes);

    // Instructions leave within the page's room: a large text (a big answer) goes in pieces,
    // one turn after another, so the thread serves other views and its own timers in between.
    // Word of settled calls is small and goes at once.
    void flush(int64 frameId, Frame& f, bool settledDue = false)
    {
        const bool freedDue = !f.freed.isEmpty() && (f.freedDue || f.freed.size() >= kFreedBatch);
        const std::pair<int, int64> key(browserId, frameId);
        if (f.channel) {
            const bool doneDue = f.doneCalls
                                 && (settledDue || f.doneCalls >= CefPageBridge::kMaxCallsInFlight / 2
                                     || f.doneBytes >= CefPageBridge::kMaxCallBytesInFlight / 2);
            if (f.sending.isEmpty() && (!f.inbox.isEmpty() || freedDue)) {
                takeFreed(f);
                f.sending = f.inbox.take();
            }
            QByteArray piece;
            if (!f.sending.isEmpty()) {
                const qint64 room = bridgeRoom(browserId);
                if (room > 0) {
                    int size = int(std::min<qint64>({room, CefPageBridge::kPieceBytes, f.sending.size()}));
                    // Whole characters only.
                    while (size < f.sending.size() && (uchar(f.sending.at(size)) & 0xc0) == 0x80)
                        ++size;
                    piece = f.sending.left(size);
                    f.sending.remove(0, size);
                    spendBridge(browserId, size);
                }
            }
            const bool more = !f.sending.isEmpty();
            if (more) {
                callQueues().waitingOutput.insert(key);
                wakeForWaitingPages();
            } else {
                callQueues().waitingOutput.erase(key);
            }
            if (piece.isEmpty() && !doneDue)
                return;
            const int calls = f.doneCalls;
            const qint64 bytes = f.doneBytes;
            f.doneCalls = 0;
            f.doneBytes = 0;
            emit channelObject->run(double(frameId), double(f.serial), double(calls), double(bytes),
                                    QString::fromUtf8(piece), more);
            return;
        }
        // A frame without its inbox request is served when the request comes.
        if (!f.waiting || (f.inbox.isEmpty() && !freedDue)) {
            callQueues().waitingOutput.erase(key);
            return;
        }
        if (bridgeRoom(browserId) <= 0) {
            callQueues().waitingOutput.insert(key);
            wakeForWaitingPages();
            return;
        }
        callQueues().waitingOutput.erase(key);
        takeFreed(f);
        QWebEngineUrlRequestJob* job = f.waiting;
        f.waiting = nullptr;
        QObject::disconnect(f.watch);
        f.seen.restart();
        const QByteArray text = f.inbox.take();
        spendBridge(browserId, text.size());
        replyJson(job, text);
    }

    void dropFrame(int64 frameId, bool frameGone)
    {
        auto it = frames.find(frameId);
        if (it == frames.end())
            return;
        flushBridgeCalls(browserId, frameId);
        it = frames.find(frameId);
        if (it == frames.end())
            return;
        cancelOpenQueries(frameId, it->second);
        CefRenderProcess::contextReleased(browserId, frameId, frameGone);
        if (frameGone)
            if (CefBrowserImpl* browser = CefRuntime::browserById(browserId))
                browser->subFrameGone(frameId);
        QObject::disconnect(it->second.watch);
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

    // Sub-frame documents that are gone: their inbox request ended and no new one came, or
    // they never asked for a long time.
    void dropSilentFrames()
    {
        std::vector<int64> gone;
        for (const auto& entry : frames) {
            const Frame& f = entry.second;
            if (entry.first != mainFrameId && !f.waiting && !f.channel
                && (f.orphaned || !f.seen.isValid() || f.seen.elapsed() > kSilentFrameMs))
                gone.push_back(entry.first);
        }
        for (int64 frameId : gone)
            dropFrame(frameId, true);
    }

    void starved();
    void showIn(QWebEnginePage* page);

    // The router functions among the document's window objects name the router it speaks for.
    void bindRouter(int64 frameId, quint64 document, CefRefPtr<CefListValue> window)
    {
        auto it = frames.find(frameId);
        if (it == frames.end() || it->second.serial != document)
            return;
        Frame& f = it->second;
        for (size_t i = 0; i < window->GetSize(); ++i) {
            CefRefPtr<CefListValue> property = window->GetType(i) == VTYPE_LIST ? window->GetList(i) : nullptr;
            CefRefPtr<CefDictionaryValue> value =
                property && property->GetType(2) == VTYPE_DICTIONARY ? property->GetDictionary(2) : nullptr;
            CefRefPtr<CefListValue> spec = value && value->GetType(CefRenderProtocol::kRouterKey) == VTYPE_LIST
                                               ? value->GetList(CefRenderProtocol::kRouterKey)
                                               : nullptr;
            if (!spec || spec->GetType(1) != VTYPE_INT || spec->GetType(2) != VTYPE_INT
                || spec->GetType(3) != VTYPE_STRING || spec->GetType(4) != VTYPE_STRING
                || spec->GetType(5) != VTYPE_STRING)
                continue;
            f.routed = true;
            f.routerId = spec->GetInt(1);
            f.contextId = spec->GetInt(2);
            f.queryMessage = toQt(spec->GetString(3));
            f.cancelMessage = toQt(spec->GetString(4));
            f.responseMessage = toQt(spec->GetString(5));
        }
    }

    // A query or cancellation of the page's router goes to the browser side as the render
    // side's router would send it; a cancellation only for a query still open.
    void routerCall(int64 frameId, const BridgeQueuedCall& call)
    {
        auto it = frames.find(frameId);
        CefBrowserImpl* browser = CefRuntime::browserById(browserId);
        if (it == frames.end() || it->second.serial != call.document || !it->second.routed || !browser
            || browser->isClosed())
            return;
        Frame& f = it->second;
        const QJsonArray args = QJsonDocument::fromJson(call.args.toUtf8()).array();
        const QString kind = args.at(0).toString();
        const double id = args.at(1).toDouble();
        if (id < 1 || id > 0x7fffffff || id != std::floor(id))
            return;
        CefRefPtr<CefProcessMessage> message;
        if (kind == QLatin1String(CefRenderProtocol::kRouterQuery) && args.at(2).isString()) {
            const bool persistent = args.at(3).toBool();
            message = routerMessage(f.queryMessage, f, int(id));
            message->GetArgumentList()->SetString(3, toCef(args.at(2).toString()));
            message->GetArgumentList()->SetBool(4, persistent);
            f.openQueries[int(id)] = persistent;
        } else if (kind == QLatin1String(CefRenderProtocol::kRouterCancel) && f.openQueries.erase(int(id))) {
            message = routerMessage(f.cancelMessage, f, int(id));
        }
        if (message)
            browser->processMessageReceived(message, frameId);
    }
};

namespace {

std::map<QString, CefPageBridge::Page::State*>& pages()
{
    static std::map<QString, CefPageBridge::Page::State*> map;
    return map;
}

CefPageBridge::Page::State* pageOfBrowser(int browserId)
{
    for (const auto& entry : pages())
        if (entry.second->browserId == browserId)
            return entry.second;
    return nullptr;
}

CefPageBridge::Page::State* pageOfToken(const QString& token)
{
    auto it = pages().find(token);
    return it == pages().end() ? nullptr : it->second;
}

void dispatchRouterCall(int browserId, int64 frameId, const BridgeQueuedCall& call)
{
    if (CefPageBridge::Page::State* page = pageOfBrowser(browserId))
        page->routerCall(frameId, call);
}

void releaseHeldAnswers()
{
    for (const auto& entry : pages())
        entry.second->releaseHeld();
}

// Frames whose instructions waited for their page's room go on where there is some.
void flushWaitingOutput()
{
    BridgeCallQueues& q = callQueues();
    const std::set<std::pair<int, int64>> waiting = q.waitingOutput;
    for (const auto& key : waiting) {
        CefPageBridge::Page::State* page = pageOfBrowser(key.first);
        auto frame = page ? page->frames.find(key.second) : std::map<int64, CefPageBridge::Page::State::Frame>::iterator();
        if (!page || frame == page->frames.end()) {
            q.waitingOutput.erase(key);
            continue;
        }
        // Each flush sends at most a piece: the page's turn may hold a few.
        for (int i = 0; i <= CefPageBridge::kTurnBytes / CefPageBridge::kPieceBytes && bridgeRoom(key.first) > 0
                        && q.waitingOutput.count(key);
             ++i)
            page->flush(frame->first, frame->second);
    }
}

// Only the document that sent the call counts it.
void callSettled(int browserId, quint64 document, qint64 bytes)
{
    CefPageBridge::Page::State* page = pageOfBrowser(browserId);
    if (!page)
        return;
    auto main = page->frames.find(page->mainFrameId);
    if (main != page->frames.end() && main->second.serial == document)
        page->settle(bytes);
}

// The frame's inbox request ended without an answer: unless the document asks again soon,
// it is gone.
void inboxEnded(const QString& token, int64 frameId, quint64 serial)
{
    CefPageBridge::Page::State* page = pageOfToken(token);
    if (!page)
        return;
    auto it = page->frames.find(frameId);
    if (it == page->frames.end() || it->second.serial != serial || it->second.waiting)
        return;
    it->second.orphaned = true;
    QTimer::singleShot(kOrphanGraceMs, [token, frameId, serial]() {
        CefPageBridge::Page::State* page = pageOfToken(token);
        if (!page)
            return;
        auto it = page->frames.find(frameId);
        if (it != page->frames.end() && it->second.serial == serial && it->second.orphaned && !it->second.waiting)
            page->dropFrame(frameId, frameId != page->mainFrameId);
    });
}

} // namespace

void CefPageBridge::Page::State::release(int64 frameId, int functionId)
{
    auto it = frames.find(frameId);
    if (it == frames.end())
        return;
    Frame& f = it->second;
    f.freed.append(functionId);
    if (f.freed.size() >= kFreedBatch) {
        flush(frameId, f);
        return;
    }
    if (!freedTimer) {
        freedTimer = new QTimer(channel);
        freedTimer->setSingleShot(true);
        freedTimer->setInterval(kFreedWaitMs);
        QObject::connect(freedTimer, &QTimer::timeout, [this]() {
            for (auto& entry : frames) {
                if (entry.second.freed.isEmpty())
                    continue;
                entry.second.freedDue = true;
                flush(entry.first, entry.second);
            }
        });
    }
    if (!freedTimer->isActive())
        freedTimer->start();
}

// The answer to a query of the page's router goes straight to the page, behind whatever the
// render process still makes of what was sent to it before.
bool CefPageBridge::Page::State::takeRouterMessage(int64 frameId, CefRefPtr<CefProcessMessage> message)
{
    auto it = frames.find(frameId);
    if (it == frames.end() || !it->second.routed || !message || toQt(message->GetName()) != it->second.responseMessage)
        return false;
    Frame& f = it->second;
    CefRefPtr<CefListValue> args = message->GetArgumentList();
    if (args->GetType(0) != VTYPE_INT || args->GetType(1) != VTYPE_INT || args->GetType(2) != VTYPE_INT
        || args->GetInt(0) != f.routerId || args->GetInt(1) != f.contextId)
        return false;
    const int id = args->GetInt(2);
    auto open = f.openQueries.find(id);
    // Not one the page sent, or one it waits for no longer: the render side's router may know it.
    if (open == f.openQueries.end())
        return false;
    const bool success = args->GetType(3) == VTYPE_BOOL && args->GetBool(3);
    if (!success || !open->second)
        f.openQueries.erase(open);
    QByteArray instruction = "{\"q\":" + QByteArray::number(id) + ",\"ok\":" + (success ? "true" : "false") + ",\"text\":";
    writeJsonString(instruction, args->GetType(4) == VTYPE_STRING ? toQt(args->GetString(4)) : QString());
    instruction += ",\"error\":" + QByteArray::number(args->GetType(5) == VTYPE_INT ? args->GetInt(5) : 0) + '}';
    const int after = CefRenderProcess::lastSequence(browserId);
    if (heldAnswers.empty() && CefRenderProcess::handled(after))
        deliver(frameId, instruction);
    else
        heldAnswers.push_back({frameId, f.serial, after, std::move(instruction)});
    return true;
}

// The main frame's document hears of its settled calls with its next instructions, or as soon
// as it may be waiting on them.
void CefPageBridge::Page::State::settle(qint64 bytes)
{
    auto it = frames.find(mainFrameId);
    if (it == frames.end())
        return;
    it->second.doneCalls += 1;
    it->second.doneBytes += bytes;
    if (it->second.doneCalls >= CefPageBridge::kMaxCallsInFlight / 2
        || it->second.doneBytes >= CefPageBridge::kMaxCallBytesInFlight / 2) {
        flush(it->first, it->second);
        return;
    }
    if (!settledTimer) {
        settledTimer = new QTimer(channel);
        settledTimer->setSingleShot(true);
        settledTimer->setInterval(kSettledWaitMs);
        QObject::connect(settledTimer, &QTimer::timeout, [this]() {
            auto main = frames.find(mainFrameId);
            if (main != frames.end())
                flush(main->first, main->second, true);
        });
    }
    if (!settledTimer->isActive())
        settledTimer->start();
}

// A document went without its window objects because no render process answered in time:
// once one is there, the page loads again and asks anew.
void CefPageBridge::Page::State::starved()
{
    if (reloadPending || starvedReloads >= kMaxStarvedReloads)
        return;
    reloadPending = true;
    const QString pageToken = token;
    const bool comes = CefRenderProcess::whenReady([pageToken]() {
        // Not inside the render link's own reading.
        QTimer::singleShot(0, [pageToken]() {
            State* page = pageOfToken(pageToken);
            if (!page || !page->reloadPending)
                return;
            page->reloadPending = false;
            ++page->starvedReloads;
            CefBrowserImpl* browser = CefRuntime::browserById(page->browserId);
            if (browser && !browser->isClosed()) {
                qCWarning(lcBridge) << "reloading a page whose window objects did not come";
                browser->Reload();
            }
        });
    });
    if (!comes)
        reloadPending = false;
}

namespace {

class Handler : public QWebEngineUrlSchemeHandler
{
public:
    void requestStarted(QWebEngineUrlRequestJob* job) override
    {
        const QUrl url = job->requestUrl();
        const QUrlQuery q(url);
        const QString token = bridgeHeader(job, "X-Vembro-Token");
        CefPageBridge::Page::State* page = pageOfToken(token);
        if (!page || bridgeHeader(job, kPageHeader) != token) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QString kind = url.path();
        if (kind == QLatin1String("context"))
            context(page, job, q);
        else if (kind == QLatin1String("call"))
            call(page, job, q);
        else if (kind == QLatin1String("inbox"))
            inbox(page, job);
        else if (kind == QLatin1String("refused"))
            refusedCall(page, job, q);
        else if (kind == QLatin1String("asked"))
            askedLink(page, job, q);
        else if (kind == QLatin1String("dropped"))
            droppedLinks(page, job);
        else if (kind == QLatin1String("question"))
            question(page, job, q);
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
            if (!page->refusedLogged)
                qCWarning(lcBridge).noquote() << "no window objects for a document of"
                                              << job->initiator().toString(QUrl::RemoveUserInfo | QUrl::RemovePath
                                                                           | QUrl::RemoveQuery | QUrl::RemoveFragment);
            page->refusedLogged = true;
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
            // The bound counts the frames that are there: documents that went free their place.
            if (page->frames.size() >= size_t(CefPageBridge::kMaxFrames))
                page->dropSilentFrames();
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
        page->cancelOpenQueries(frameId, frame);
        QObject::disconnect(frame.watch);
        if (frame.waiting)
            frame.waiting->fail(QWebEngineUrlRequestJob::RequestAborted);
        frame = CefPageBridge::Page::State::Frame();
        frame.secret = randomHex();
        frame.place = main ? QString() : place;
        frame.serial = ++page->documents;
        frame.origin = job->initiator();
        frame.seen.start();
        const QString secret = frame.secret;
        const quint64 document = frame.serial;
        const QString token = page->token;
        QPointer<QWebEngineUrlRequestJob> guarded(job);
        auto answered = std::make_shared<bool>(false);
        auto answer = [guarded, answered, frameId, secret, document, url, token](CefRefPtr<CefListValue> window) {
            if (*answered)
                return;
            *answered = true;
            CefPageBridge::Page::State* page = pageOfToken(token);
            if (!window) {
                qCWarning(lcBridge) << "no window objects for" << url;
                if (page && CefRenderProcess::isRunning())
                    page->starved();
            } else if (page) {
                page->starvedReloads = 0;
                page->bindRouter(frameId, document, window);
            }
            if (!guarded)
                return;
            QByteArray reply = "{\"frame\":" + QByteArray::number(qlonglong(frameId)) + ",\"secret\":";
            writeJsonString(reply, secret);
            reply += ",\"document\":" + QByteArray::number(document) + ",\"window\":[";
            for (size_t i = 0; window && i < window->GetSize(); ++i) {
                if (i)
                    reply += ',';
                writeJson(reply, *window, i);
            }
            reply += ']';
            // Whichever page's copy of the scripts serves the document shows the count.
            if (functionCountShown())
                reply += ",\"probe\":true";
            replyJson(guarded, reply + '}');
        };
        QTimer::singleShot(windowTimeoutMs(), job, [answer]() { answer(nullptr); });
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
        CefPageBridge::Page::State::Frame* frame = page->frame(job);
        if (!frame) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const int64 frameId = bridgeHeader(job, "X-Vembro-Frame").toLongLong();
        BridgeQueuedCall call{q.queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded),
                              q.queryItemValue(QStringLiteral("a"), QUrl::FullyDecoded), nullptr, 0, frame->serial};
        call.router = isRouterPath(call.path);
        if (!validPath(call.path)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (job->requestUrl().query(QUrl::FullyEncoded).size() > CefPageBridge::kMaxCallBytes + 1024) {
            logRefusedCall(job->requestUrl().query(QUrl::FullyEncoded).size());
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        // The answer goes when the call is done: the frame's script holds the rest.
        call.job = job;
        if (admitBridgeCall(page->browserId, frameId, std::move(call)) == Admitted::Refused) {
            logFullFrame();
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
        }
    }

    // The channel refused a call itself, before sending it.
    static void refusedCall(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
        if (!page->frame(job)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (q.hasQueryItem(QStringLiteral("waiting"))) {
            if (!page->fullLogged)
                logFullFrame();
            page->fullLogged = true;
        } else {
            logRefusedCall(q.queryItemValue(QStringLiteral("size")).toLongLong());
        }
        replyJson(job, "false");
    }

    // Any frame of the page may tell: its document needs no window objects for it.
    static void askedLink(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
        const QString link = q.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
        if (job->initiator().isEmpty() || link.isEmpty() || link.size() > CefPageBridge::kMaxAskedLinkChars) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (page->linkAsked)
            page->linkAsked(job->initiator(), QUrl(link));
        replyJson(job, "true");
    }

    // The frame waits for the answer in its render process; the request holds it.
    static void question(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
        const QString kind = q.queryItemValue(QStringLiteral("kind"));
        if (kind != QLatin1String("confirm") && kind != QLatin1String("prompt")) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        if (!page->questionAsked || job->initiator().isEmpty()) {
            replyJson(job, "{\"native\":true}");
            return;
        }
        CefPageBridge::Question question;
        question.origin = job->initiator();
        question.prompt = kind == QLatin1String("prompt");
        question.text = q.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded).left(CefPageBridge::kMaxQuestionChars);
        question.value = q.queryItemValue(QStringLiteral("value"), QUrl::FullyDecoded).left(CefPageBridge::kMaxQuestionChars);
        const QPointer<QWebEngineUrlRequestJob> guarded(job);
        page->questionAsked(question, job, [guarded](const CefPageBridge::Reply& reply) {
            if (!guarded)
                return;
            QByteArray body = reply.native ? QByteArray("{\"native\":true") : "{\"ok\":" + QByteArray(reply.accepted ? "true" : "false");
            if (reply.accepted) {
                body += ",\"text\":";
                writeJsonString(body, reply.text);
            }
            replyJson(guarded, body + '}');
        });
    }

    static void droppedLinks(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job)
    {
        if (!page->droppedLogged)
            qCWarning(lcBridge).noquote() << "dropping the desktop links a document of"
                                          << job->initiator().toString(QUrl::RemoveUserInfo | QUrl::RemovePath
                                                                       | QUrl::RemoveQuery | QUrl::RemoveFragment)
                                          << "asks for without the user's press, past"
                                          << CefPageBridge::kMaxUnpressedDesktopLinks;
        page->droppedLogged = true;
        replyJson(job, "true");
    }

    static void inbox(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job)
    {
        CefPageBridge::Page::State::Frame* frame = page->frame(job);
        if (!frame) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const int64 frameId = bridgeHeader(job, "X-Vembro-Frame").toLongLong();
        QObject::disconnect(frame->watch);
        if (frame->waiting)
            frame->waiting->fail(QWebEngineUrlRequestJob::RequestAborted);
        frame->waiting = job;
        frame->orphaned = false;
        frame->seen.restart();
        const QString token = page->token;
        const quint64 serial = frame->serial;
        frame->watch = QObject::connect(job, &QObject::destroyed, [token, frameId, serial]() {
            inboxEnded(token, frameId, serial);
        });
        page->flush(frameId, *frame);
    }
};

Handler*& handler()
{
    static Handler* h = nullptr;
    return h;
}

int methodIndex(const char* signature)
{
    return CefBridgeChannel::staticMetaObject.indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
}

} // namespace

int CefBridgeChannel::callIndex()
{
    static const int index = CefBridgeChannel::staticMetaObject.indexOfProperty("call");
    return index;
}

int CefBridgeChannel::helloIndex()
{
    static const int index = methodIndex("hello(double,QString)");
    return index;
}

int CefBridgeChannel::runIndex()
{
    static const int index = methodIndex("run(double,double,double,double,QString,bool)");
    return index;
}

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
    if (!handler()) {
        handler() = new Handler;
        CefRenderProcess::setCallsDone(bridgeCallsDone);
    }
    if (profile->urlSchemeHandler(kScheme) != handler())
        profile->installUrlSchemeHandler(kScheme, handler());
}

void CefPageBridge::detachEngine()
{
    CefRenderProcess::setCallsDone(nullptr);
    delete handler();
    handler() = nullptr;
    delete callQueues().pump;
    callQueues().pump = nullptr;
}

void CefPageBridge::setWindowTimeout(int ms)
{
    windowTimeoutMs() = qMax(1, ms);
}

void CefPageBridge::showFunctionCount(bool shown)
{
    functionCountShown() = shown;
}

qint64 CefPageBridge::bytesMoved()
{
    return callQueues().movedBytes;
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
        QString::fromUtf8(kPageWorldScript)
            .replace(QStringLiteral("@MAXCALL@"), QString::number(CefPageBridge::kMaxCallBytes))
            .replace(QStringLiteral("@LOCALSCHEME@"), QLatin1String(CefLocalPages::kScheme)));
    add(QStringLiteral("vembro-bridge-channel"), QWebEngineScript::ApplicationWorld, channelScript(token));
    add(QStringLiteral("vembro-bridge-press"), QWebEngineScript::ApplicationWorld, pressScript(token));
    add(QStringLiteral("vembro-bridge-questions-page"), QWebEngineScript::MainWorld,
        QString::fromUtf8(kQuestionPageScript)
            .replace(QStringLiteral("@MAXCHARS@"), QString::number(CefPageBridge::kMaxQuestionChars)));
    add(QStringLiteral("vembro-bridge-questions"), QWebEngineScript::ApplicationWorld, questionScript(token));
}

} // namespace

// The engine page that holds the browser's documents from now on (null: one without scripts),
// with the channel and the scripts under the current token; the old one hears nothing more.
void CefPageBridge::Page::State::showIn(QWebEnginePage* page)
{
    if (engine)
        engine->setWebChannel(nullptr, QWebEngineScript::ApplicationWorld);
    engine = page;
    if (!page)
        return;
    page->setWebChannel(channel, QWebEngineScript::ApplicationWorld);
    installBridgeScripts(page, token);
}

CefPageBridge::Page::Page(QWebEnginePage* page, int browserId, int64 mainFrameId) : state_(new State)
{
    state_->token = randomHex();
    state_->browserId = browserId;
    state_->mainFrameId = mainFrameId;
    pages()[state_->token] = state_;
    State* state = state_;
    CefBridgeChannel::Receiver receiver;
    receiver.call = [state](double frame, const QString& secret, const QString& path, const QString& args) {
        State::Frame* f = state->channelFrame(frame, secret);
        if (!f || !f->channel)
            return;
        BridgeQueuedCall call{path, args, nullptr, f->serial, f->serial, isRouterPath(path)};
        const qint64 size = callSize(call);
        if (!validPath(path)) {
            state->settle(size);
            return;
        }
        if (size > CefPageBridge::kMaxCallBytes + 1024) {
            logRefusedCall(size);
            state->settle(size);
            return;
        }
        // It is told when it is done.
        if (admitBridgeCall(state->browserId, state->mainFrameId, std::move(call)) != Admitted::Refused)
            return;
        logFullFrame();
        state->settle(size);
    };
    receiver.hello = [state](double frame, const QString& secret) {
        if (State::Frame* f = state->channelFrame(frame, secret)) {
            f->channel = true;
            state->flush(state->mainFrameId, *f);
        }
    };
    state_->channel = new QWebChannel;
    state_->channelObject = new CefBridgeChannel(std::move(receiver), state_->channel);
    state_->channel->registerObject(QLatin1String(kChannelObject), state_->channelObject);
    state_->showIn(page);
}

CefPageBridge::Page::~Page()
{
    pages().erase(state_->token);
    dropBridgeCalls(state_->browserId);
    for (auto& entry : state_->frames) {
        QObject::disconnect(entry.second.watch);
        CefRenderProcess::contextReleased(state_->browserId, entry.first, true);
    }
    if (state_->engine)
        state_->engine->setWebChannel(nullptr, QWebEngineScript::ApplicationWorld);
    delete state_->channel;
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
    state_->showIn(page);
}

QString CefPageBridge::Page::token() const
{
    return state_->token;
}

void CefPageBridge::Page::stampRequest(QWebEngineUrlRequestInfo& info, const QString& token)
{
    if (info.requestUrl().scheme() == QLatin1String(kScheme))
        info.setHttpHeader(kPageHeader, token.toLatin1());
}

void CefPageBridge::Page::runScript(int64 frameId, const QString& code)
{
    QByteArray instruction = "{\"code\":";
    writeJsonString(instruction, code);
    state_->deliver(frameId, instruction + '}');
}

bool CefPageBridge::Page::takeRouterMessage(int64 frameId, CefRefPtr<CefProcessMessage> message)
{
    return state_->takeRouterMessage(frameId, message);
}

void CefPageBridge::Page::onLinkAsked(std::function<void(const QUrl& origin, const QUrl& link)> heard)
{
    state_->linkAsked = std::move(heard);
}

void CefPageBridge::Page::onQuestion(
    std::function<void(const Question& question, QObject* request, std::function<void(const Reply&)> reply)> asked)
{
    state_->questionAsked = std::move(asked);
}

void CefPageBridge::Page::releaseFunction(int64 frameId, int functionId)
{
    state_->release(frameId, functionId);
}

void CefPageBridge::Page::callFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments)
{
    QByteArray instruction = "{\"fn\":" + QByteArray::number(functionId) + ",\"args\":[";
    for (size_t i = 0; arguments && i < arguments->GetSize(); ++i) {
        if (i)
            instruction += ',';
        writeJson(instruction, *arguments, i);
    }
    state_->deliver(frameId, instruction + "]}");
}
