#include "browser/CefPageBridge.h"
#include "shared/CefQtText.h"

#include "browser/CefBrowserImpl.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "shared/CefRenderProtocol.h"

#include <QBuffer>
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
#include <map>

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

// The document-creation script. It keeps what it needs in its own closure, taken before any
// page script can replace it.
QString bridgeScript(const QString& token)
{
    static const char source[] = R"JS((function () {
  'use strict';
  var XHR = XMLHttpRequest, open = XHR.prototype.open, send = XHR.prototype.send;
  var parse = JSON.parse, stringify = JSON.stringify, enc = encodeURIComponent;
  var define = Object.defineProperty, geval = eval, isArray = Array.isArray;
  var base = 'vembro-render:', token = '@TOKEN@';
  function ask(kind, query, wait, done) {
    var x = new XHR();
    try {
      open.call(x, 'GET', base + kind + '?t=' + token + query, !wait);
      if (done) x.onload = function () { done(x.responseText); };
      send.call(x);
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
  var answer = ask('context', '&main=' + (window.top === window ? 1 : 0) + '&url=' + enc(location.href) +
                   '&name=' + enc(window.name) + '&place=' + place(), true);
  if (!answer) return;
  var info = parse(answer), frame = info.frame, secret = info.secret, fns = [];
  var who = '&f=' + frame + '&s=' + secret;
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
        var args = wire([].slice.call(arguments), 0);
        ask('call', who + '&p=' + enc(stringify(path)) + '&a=' + enc(stringify(args)), false);
        return true;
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
  build(window, info.window, []);
  function run(list) {
    list.forEach(function (i) {
      try {
        if ('code' in i) geval(i.code);
        else if (fns[i.fn - 1]) fns[i.fn - 1].apply(null, i.args);
      } catch (e) {}
    });
  }
  (function poll() { ask('inbox', who, false, function (text) { poll(); run(parse(text)); }); })();
})();)JS";
    return QString::fromUtf8(source).replace(QStringLiteral("@TOKEN@"), token);
}

void replyJson(QWebEngineUrlRequestJob* job, const QByteArray& body)
{
    auto* buffer = new QBuffer(job);
    buffer->setData(body);
    job->reply("application/json", buffer);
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
        QJsonArray inbox;
        QPointer<QWebEngineUrlRequestJob> waiting;
    };

    QString token;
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

    Frame* frame(const QUrlQuery& q)
    {
        auto it = frames.find(q.queryItemValue(QStringLiteral("f")).toLongLong());
        if (it == frames.end() || it->second.secret != q.queryItemValue(QStringLiteral("s")))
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

    // Sub-frame documents of the page that was.
    void dropSubFrames()
    {
        for (auto it = frames.begin(); it != frames.end();) {
            if (it->first == mainFrameId) {
                ++it;
                continue;
            }
            CefRenderProcess::contextReleased(browserId, it->first, true);
            if (CefBrowserImpl* browser = CefRuntime::browserById(browserId))
                browser->subFrameGone(it->first);
            if (it->second.waiting)
                it->second.waiting->fail(QWebEngineUrlRequestJob::RequestAborted);
            it = frames.erase(it);
        }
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
        auto it = pages().find(q.queryItemValue(QStringLiteral("t")));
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
            inbox(page, job, q);
        else
            job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    }

private:
    static void context(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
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
            frameId = CefBrowserImpl::newFrameId();
            parentId = page->parentOf(place);
            if (CefBrowserImpl* browser = CefRuntime::browserById(page->browserId))
                browser->subFrameCreated(frameId, q.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded),
                                         parentId);
        }
        CefPageBridge::Page::State::Frame& frame = page->frames[frameId];
        if (frame.waiting)
            frame.waiting->fail(QWebEngineUrlRequestJob::RequestAborted);
        frame = CefPageBridge::Page::State::Frame();
        frame.secret = randomHex();
        frame.place = main ? QString() : place;
        frame.serial = ++page->documents;
        const QString url = q.queryItemValue(QStringLiteral("url"), QUrl::FullyDecoded);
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
        CefRenderProcess::contextCreated(page->browserId, frameId, parentId, url,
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
        if (!page->frame(q)) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        const QJsonArray path =
            QJsonDocument::fromJson(q.queryItemValue(QStringLiteral("p"), QUrl::FullyDecoded).toUtf8()).array();
        const QJsonArray args =
            QJsonDocument::fromJson(q.queryItemValue(QStringLiteral("a"), QUrl::FullyDecoded).toUtf8()).array();
        QStringList names;
        for (const QJsonValue& name : path)
            names << name.toString();
        if (names.isEmpty() || names.size() > kMaxPathLength) {
            job->fail(QWebEngineUrlRequestJob::RequestDenied);
            return;
        }
        CefRefPtr<CefListValue> arguments = CefListValue::Create();
        for (int i = 0; i < args.size(); ++i)
            putJson(*arguments, size_t(i), args.at(i), 0);
        CefRenderProcess::call(page->browserId, q.queryItemValue(QStringLiteral("f")).toLongLong(), names, arguments);
        replyJson(job, "true");
    }

    static void inbox(CefPageBridge::Page::State* page, QWebEngineUrlRequestJob* job, const QUrlQuery& q)
    {
        CefPageBridge::Page::State::Frame* frame = page->frame(q);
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

CefPageBridge::Page::Page(QWebEnginePage* page, int browserId, int64 mainFrameId) : state_(new State)
{
    state_->token = randomHex();
    state_->browserId = browserId;
    state_->mainFrameId = mainFrameId;
    pages()[state_->token] = state_;
    QWebEngineScript script;
    script.setName(QStringLiteral("vembro-bridge"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(bridgeScript(state_->token));
    page->scripts().insert(script);
}

CefPageBridge::Page::~Page()
{
    pages().erase(state_->token);
    for (auto& entry : state_->frames)
        CefRenderProcess::contextReleased(state_->browserId, entry.first, true);
    delete state_;
}

void CefPageBridge::Page::mainFrameNavigating()
{
    state_->mainArmed = true;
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
