/*
 * Answers the program's cookie calls from an in-memory mirror and carries its changes on to the
 * web engine profiles. A set or delete changes the mirror first, then runs on the application's
 * thread against every current profile. In the other direction, each attached profile's added and
 * removed signals update the mirror. One process-wide manager holds this state under a single
 * mutex, which is released before engine stores or visitors are called. A profile must be attached
 * before its cookies show up, and detached while it is still alive.
 */
#include "browser/CefPageFactory.h"
#include "shared/CefQtText.h"
#include "browser/CefRuntime.h"
#include "include/cef_cookie.h"
#include "shared/CefThreads.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QMutex>
#include <QNetworkCookie>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>

#include <map>

// The cookie manager keeps its own mirror of the engine's store: the engine lists cookies
// only through change signals, so visits walk the mirror.
namespace {


CefTime toCefTime(const QDateTime& t)
{
    CefTime c;
    const QDateTime utc = t.toUTC();
    c.year = utc.date().year();
    c.month = utc.date().month();
    // Qt numbers Monday 1 to Sunday 7, while CefTime starts the week with Sunday as 0. The
    // remainder turns 7 into 0 and leaves 1 to 6 as they are.
    c.day_of_week = utc.date().dayOfWeek() % 7;
    c.day_of_month = utc.date().day();
    c.hour = utc.time().hour();
    c.minute = utc.time().minute();
    c.second = utc.time().second();
    c.millisecond = utc.time().msec();
    return c;
}

// The fields are read as UTC, matching toCefTime, and day_of_week is ignored because the date
// determines it. Out-of-range fields give an invalid date, which QNetworkCookie treats as having
// no expiry, so such a cookie becomes a session cookie.
QDateTime fromCefTime(const CefTime& c)
{
    return QDateTime(QDate(c.year, c.month, c.day_of_month), QTime(c.hour, c.minute, c.second, c.millisecond), Qt::UTC);
}

CefCookie toCefCookie(const QNetworkCookie& q)
{
    CefCookie c;
    c.name = CefString(q.name().toStdString());
    c.value = CefString(q.value().toStdString());
    c.domain = toCef(q.domain());
    c.path = toCef(q.path());
    c.secure = q.isSecure();
    c.httponly = q.isHttpOnly();
    // The expiry is filled in only for persistent cookies; a session cookie has no valid date to
    // convert.
    c.has_expires = !q.isSessionCookie();
    if (c.has_expires)
        c.expires = toCefTime(q.expirationDate());
    return c;
}

// Identity is name, domain and path; a different value or expiry is still the same cookie. The
// domain is compared exactly, so "example.com" (host-only) and ".example.com" (with subdomains)
// are two cookies.
bool sameCookie(const QNetworkCookie& a, const QNetworkCookie& b)
{
    return a.name() == b.name() && a.domain() == b.domain() && a.path() == b.path();
}

bool matchesUrl(const QNetworkCookie& c, const QUrl& url, bool includeHttpOnly)
{
    if (c.isHttpOnly() && !includeHttpOnly)
        return false;
    if (c.isSecure() && url.scheme() != QLatin1String("https"))
        return false;
    QString domain = c.domain();
    const QString host = url.host();
    const bool hostOnly = !domain.startsWith(QLatin1Char('.'));
    if (domain.startsWith(QLatin1Char('.')))
        domain = domain.mid(1);
    const bool domainOk = hostOnly ? host.compare(domain, Qt::CaseInsensitive) == 0
                                   : (host.compare(domain, Qt::CaseInsensitive) == 0
                                      || host.endsWith(QLatin1Char('.') + domain, Qt::CaseInsensitive));
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    return domainOk && (c.path().isEmpty() || path.startsWith(c.path()));
}

class CookieManager : public CefCookieManager
{
public:
    void SetSupportedSchemes(const std::vector<CefString>& schemes, bool include_defaults,
                             CefRefPtr<CefCompletionCallback> callback) override
    {
        {
            QMutexLocker lock(&mutex_);
            schemes_.clear();
            for (const CefString& s : schemes)
                schemes_ << toQt(s);
            includeDefaults_ = include_defaults;
        }
        complete(callback);
    }

    bool VisitAllCookies(CefRefPtr<CefCookieVisitor> visitor) override
    {
        return visit(visitor, [](const QNetworkCookie&) { return true; });
    }

    bool VisitUrlCookies(const CefString& url, bool includeHttpOnly, CefRefPtr<CefCookieVisitor> visitor) override
    {
        const QUrl target(toQt(url));
        // An invalid address returns false and the visitor is not called.
        if (!target.isValid())
            return false;
        return visit(visitor, [target, includeHttpOnly](const QNetworkCookie& c) { return matchesUrl(c, target, includeHttpOnly); });
    }

    bool SetCookie(const CefString& url, const CefCookie& cookie, CefRefPtr<CefSetCookieCallback> callback) override
    {
        const QUrl target(toQt(url));
        // A rejected cookie is reported twice, by the return value and by the posted callback, and
        // neither the mirror nor a profile is touched.
        if (!target.isValid() || target.host().isEmpty() || cookie.name.empty()) {
            answer(callback, false);
            return false;
        }
        QNetworkCookie q(QByteArray::fromStdString(cookie.name.ToString()), QByteArray::fromStdString(cookie.value.ToString()));
        // No domain makes a host-only cookie; no path is the root.
        q.setDomain(cookie.domain.empty() ? target.host() : toQt(cookie.domain));
        q.setPath(cookie.path.empty() ? QStringLiteral("/") : toQt(cookie.path));
        q.setSecure(cookie.secure);
        q.setHttpOnly(cookie.httponly);
        if (cookie.has_expires)
            q.setExpirationDate(fromCefTime(cookie.expires));
        // Updates the mirror at once, so a visit right after this call finds the cookie without
        // waiting for the engine's signal. It has to come before the block below, since remember
        // takes the same non-recursive mutex.
        remember(q);
        {
            QMutexLocker lock(&mutex_);
            // Keeps one entry per cookie in set_, so a later profile receives only the latest
            // value.
            for (int i = set_.size() - 1; i >= 0; --i)
                if (sameCookie(set_[i].first, q))
                    set_.removeAt(i);
            set_.append({q, target});
        }
        // Runs directly when already on the application's thread and is queued otherwise, so the
        // cookie and address are captured by value. Success is reported without waiting for the
        // profiles.
        QMetaObject::invokeMethod(qApp, [q, target]() {
            for (QWebEngineProfile* profile : CefRuntime::profiles())
                profile->cookieStore()->setCookie(q, target);
        }, Qt::AutoConnection);
        answer(callback, true);
        return true;
    }

    bool DeleteCookies(const CefString& url, const CefString& cookie_name, CefRefPtr<CefDeleteCookiesCallback> callback) override
    {
        const QUrl target(toQt(url));
        const QByteArray name = QByteArray::fromStdString(cookie_name.ToString());
        QList<QNetworkCookie> removed;
        {
            QMutexLocker lock(&mutex_);
            for (int i = cookies_.size() - 1; i >= 0; --i) {
                const QNetworkCookie& c = cookies_[i];
                // An empty address or name acts as a wildcard: both empty remove everything, an
                // address alone removes all that match it, HTTP-only ones included.
                if ((url.empty() || matchesUrl(c, target, true)) && (name.isEmpty() || c.name() == name)) {
                    // The copy must come before removeAt, since c refers into the list.
                    removed << c;
                    cookies_.removeAt(i);
                }
            }
        }
        erase(removed);
        if (callback) {
            // The count is of cookies taken from the mirror, not of confirmed engine deletions.
            const int count = removed.size();
            CefThreads::post(TID_UI, [callback, count]() { callback->OnComplete(count); });
        }
        return true;
    }

    bool FlushStore(CefRefPtr<CefCompletionCallback> callback) override
    {
        complete(callback);
        return true;
    }

    void remember(const QNetworkCookie& cookie)
    {
        QMutexLocker lock(&mutex_);
        for (QNetworkCookie& c : cookies_)
            if (sameCookie(c, cookie)) {
                // Replacing in place keeps the cookie's position in the visiting order.
                c = cookie;
                return;
            }
        cookies_ << cookie;
    }

    void forget(const QNetworkCookie& cookie)
    {
        QMutexLocker lock(&mutex_);
        for (int i = cookies_.size() - 1; i >= 0; --i)
            if (sameCookie(cookies_[i], cookie))
                cookies_.removeAt(i);
        // Also dropped from set_, or the next profile to attach would bring the cookie back.
        for (int i = set_.size() - 1; i >= 0; --i)
            if (sameCookie(set_[i].first, cookie))
                set_.removeAt(i);
    }

    void clear()
    {
        QMutexLocker lock(&mutex_);
        cookies_.clear();
        set_.clear();
        seen_.clear();
    }

    // A profile made after the program set its cookies gets them too; the mirror follows its
    // store as long as it lives.
    void attach(QWebEngineProfile* profile)
    {
        QWebEngineCookieStore* store = profile->cookieStore();
        QList<QPair<QNetworkCookie, QUrl>> set;
        {
            QMutexLocker lock(&mutex_);
            // Copied so that the engine is called without the lock held.
            set = set_;
        }
        for (const auto& cookie : set)
            store->setCookie(cookie.first, cookie.second);
        CefRefPtr<CookieManager> self(this);
        // Serves only as a map key and is not dereferenced.
        const QObject* key = profile;
        QObject::connect(store, &QWebEngineCookieStore::cookieAdded, store, [self, key](const QNetworkCookie& c) {
            // remember locks and unlocks by itself, so it must finish before the lock below is
            // taken; the other order would deadlock.
            self->remember(c);
            QMutexLocker lock(&self->mutex_);
            QList<QNetworkCookie>& seen = self->seen_[key];
            for (int i = seen.size() - 1; i >= 0; --i)
                if (sameCookie(seen[i], c))
                    seen.removeAt(i);
            seen.append(c);
        });
        QObject::connect(store, &QWebEngineCookieStore::cookieRemoved, store, [self, key](const QNetworkCookie& c) {
            {
                QMutexLocker lock(&self->mutex_);
                QList<QNetworkCookie>& seen = self->seen_[key];
                for (int i = seen.size() - 1; i >= 0; --i)
                    if (sameCookie(seen[i], c))
                        seen.removeAt(i);
            }
            self->forget(c);
        });
        // Comes after both connections, so that cookies already in the store are reported through
        // cookieAdded and reach the mirror.
        store->loadAllCookies();
    }

    // A profile that goes takes the cookies only its pages set with it from the mirror.
    void detach(QWebEngineProfile* profile)
    {
        // Disconnecting first keeps a late signal from creating the seen_ entry again after it is
        // erased.
        QObject::disconnect(profile->cookieStore(), nullptr, nullptr, nullptr);
        QMutexLocker lock(&mutex_);
        const QList<QNetworkCookie> gone = seen_[profile];
        // Erased before the check below, so the leaving profile does not count as another holder.
        // If profiles A and B both hold a cookie, detaching A keeps it; detaching B afterwards
        // removes it, unless the program set it itself.
        seen_.erase(profile);
        const auto heldElsewhere = [this](const QNetworkCookie& c) {
            for (const auto& s : set_)
                if (sameCookie(s.first, c))
                    return true;
            for (const auto& entry : seen_)
                for (const QNetworkCookie& other : entry.second)
                    if (sameCookie(other, c))
                        return true;
            return false;
        };
        for (const QNetworkCookie& c : gone) {
            if (heldElsewhere(c))
                continue;
            for (int i = cookies_.size() - 1; i >= 0; --i)
                if (sameCookie(cookies_[i], c))
                    cookies_.removeAt(i);
        }
    }

private:
    // Copies the matching cookies under the lock and visits the copy later on the UI thread, so a
    // visitor may call back into the manager. The keep filter runs with the lock held and must not
    // do so. With no match the visitor is not called, yet the result is still that of posting.
    bool visit(CefRefPtr<CefCookieVisitor> visitor, std::function<bool(const QNetworkCookie&)> keep)
    {
        if (!visitor)
            return false;
        QList<QNetworkCookie> snapshot;
        {
            QMutexLocker lock(&mutex_);
            for (const QNetworkCookie& c : cookies_)
                if (keep(c))
                    snapshot << c;
        }
        CefRefPtr<CookieManager> self(this);
        return CefThreads::post(TID_UI, [self, visitor, snapshot]() {
            QList<QNetworkCookie> doomed;
            const int total = snapshot.size();
            for (int i = 0; i < total; ++i) {
                bool deleteCookie = false;
                const bool more = visitor->Visit(toCefCookie(snapshot[i]), i, total, deleteCookie);
                // Checked before the stop, so a visitor can delete a cookie and end the visit in
                // the same call.
                if (deleteCookie)
                    doomed << snapshot[i];
                if (!more)
                    break;
            }
            // Deletions wait until the loop ends; index and total describe the snapshot
            // throughout.
            for (const QNetworkCookie& c : doomed)
                self->forget(c);
            self->erase(doomed);
        });
    }

    // Deletes from the engine's stores only; callers take the cookies out of the mirror
    // themselves.
    void erase(const QList<QNetworkCookie>& cookies)
    {
        if (cookies.isEmpty())
            return;
        QMetaObject::invokeMethod(qApp, [cookies]() {
            for (QWebEngineProfile* profile : CefRuntime::profiles())
                for (const QNetworkCookie& c : cookies)
                    profile->cookieStore()->deleteCookie(c);
        }, Qt::AutoConnection);
    }

    static void complete(CefRefPtr<CefCompletionCallback> callback)
    {
        if (callback)
            CefThreads::post(TID_UI, [callback]() { callback->OnComplete(); });
    }

    static void answer(CefRefPtr<CefSetCookieCallback> callback, bool success)
    {
        if (callback)
            CefThreads::post(TID_UI, [callback, success]() { callback->OnComplete(success); });
    }

    // Guards every field below and is not recursive: a method holding it must not call remember,
    // forget or clear.
    QMutex mutex_;
    QList<QNetworkCookie> cookies_;
    // What the program set itself, with the address it was set for; and what each profile's
    // store holds.
    QList<QPair<QNetworkCookie, QUrl>> set_;
    // Keyed by profile address. detach erases the entry, so a new profile at a reused address
    // starts empty.
    std::map<const QObject*, QList<QNetworkCookie>> seen_;
    QStringList schemes_;
    bool includeDefaults_ = true;
    IMPLEMENT_REFCOUNTING(CookieManager);
};

CefRefPtr<CookieManager>& manager()
{
    static CefRefPtr<CookieManager> instance(new CookieManager);
    return instance;
}

} // namespace

CefRefPtr<CefCookieManager> CefCookieManager::GetGlobalManager(CefRefPtr<CefCompletionCallback> callback)
{
    if (callback)
        CefThreads::post(TID_UI, [callback]() { callback->OnComplete(); });
    return manager().get();
}

namespace CefCookieStore {

// The program's view is every profile's cookies together; what it sets reaches every profile,
// those made later too.
void attachProfile(QWebEngineProfile* profile)
{
    manager()->attach(profile);
}

void detachProfile(QWebEngineProfile* profile)
{
    manager()->detach(profile);
}

// Empties the mirror and the list replayed to new profiles, but deletes nothing from the engine's
// stores and leaves attached profiles connected.
void reset()
{
    manager()->clear();
}

} // namespace CefCookieStore
