#pragma once

// The chat-record dialog on the scripted browser backend: answers the page loads the
// dialog asks for and reads back the scripts it ran in the page.

#include "CefScriptedDriver.h"
#include "include/cef_task.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCefProtocol.h"

#include "favorite/FavoriteChatMsgDialog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>
#include <type_traits>

// How long the pages' loads may take in tests: nothing waits for a page, and every load is
// answered, so only a slow, busy machine comes near it.
constexpr int kPageLoadLimitMs = 60000;

class ChatPageBench
{
public:
    // Makes and shows the dialog; the page answers the dialog's loads in turn with `loads` (true a
    // successful load, false a failed one) and any further load not at all. `beforeLoad` acts
    // on the dialog before any load is answered.
    template <class Dialog = FavoriteChatMsgDialog>
    std::unique_ptr<Dialog> open(QList<bool> loads, int* browsersSeen = nullptr,
                                 const std::function<void(std::common_type_t<Dialog>&)>& beforeLoad = {})
    {
        std::unique_ptr<Dialog> dialog;
        const int seen = answer(loads, [&] {
            dialog = std::make_unique<Dialog>();
            if (beforeLoad)
                beforeLoad(*dialog);
            // The page's browser is made on the first show, if no call has made it yet.
            dialog->show();
        });
        if (browsersSeen)
            *browsersSeen = seen;
        return dialog;
    }

    // Runs `act`, then answers the loads of the browsers made meanwhile in turn with `loads`,
    // as open() does; the number of browsers seen.
    int answer(QList<bool> loads, const std::function<void()>& act)
    {
        int seen = 0;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            for (CefBrowserImpl* browser : CefRuntime::browsers()) {
                const int id = browser->GetIdentifier();
                if (browser->isClosed() || m_seen.contains(id) || !CefScriptedPage::forBrowser(id))
                    continue;
                m_seen.insert(id);
                m_browsers << id;
                m_last = browser;
                ++seen;
                if (!loads.isEmpty())
                    CefScriptedDriver(browser).load(answerAs ? answerAs(requestedPage(browser)) : requestedPage(browser),
                                                    loads.takeFirst());
            }
        });
        poll.start();
        act();
        (void)QTest::qWaitFor([&] { return loads.isEmpty(); }, TestWait::scaled(10000));
        settle();
        poll.stop();
        return seen;
    }

    // The page of the last browser is left for another address (a link followed in it); the
    // browsers made meanwhile have their loads answered with `loads`. The number of them.
    int leavePage(const QList<bool>& loads)
    {
        return answer(loads, [this] {
            CefScriptedDriver(m_last).load(QUrl(QStringLiteral("file:///elsewhere/other.html")));
        });
    }

    // The address the page answers the dialog's loads as, from the one asked for; unset, that one.
    std::function<QUrl(const QUrl& asked)> answerAs;

    // The address the dialog asked the browser to load: its page answers as that address.
    static QUrl requestedPage(CefBrowserImpl* browser)
    {
        CefScriptedPage* page = CefScriptedPage::forBrowser(browser->GetIdentifier());
        const QStringList actions = page ? page->actions() : QStringList();
        for (int i = actions.size() - 1; i >= 0; --i)
            if (actions.at(i).startsWith(QLatin1String("load ")))
                return QUrl(actions.at(i).mid(5));
        return QUrl(QStringLiteral("file:///index/index.html"));
    }

    static void settle()
    {
        std::atomic<bool> done{false};
        CefPostTask(TID_UI, CefCreateClosureTask([&done]() { done = true; }));
        (void)QTest::qWaitFor([&] { return done.load(); }, TestWait::scaled(5000));
        QCoreApplication::processEvents();
    }

    static QString toQt(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }

    // Browsers open now are another dialog's: this bench leaves them alone.
    void ignoreOpenBrowsers() { m_seen.unite(browserIds()); }

    static QSet<int> browserIds()
    {
        QSet<int> ids;
        for (CefBrowserImpl* browser : CefRuntime::browsers())
            ids.insert(browser->GetIdentifier());
        return ids;
    }

    // Scripts run in the page of the last browser, in order.
    QStringList scripts() const
    {
        settle();
        return m_last ? scriptsOf(m_last->GetIdentifier()) : QStringList();
    }

    // Scripts run in the pages of every browser this bench saw, browser by browser.
    QStringList scriptsOfAll() const
    {
        settle();
        QStringList found;
        for (int id : m_browsers)
            found << scriptsOf(id);
        return found;
    }

    static QStringList scriptsOf(int browserId)
    {
        QStringList found;
        CefScriptedPage* page = CefScriptedPage::forBrowser(browserId);
        if (!page)
            return found;
        for (const CefRefPtr<CefProcessMessage>& message : page->outgoingMessages()) {
            if (!message || message->GetName() != QCefProtocol::kTriggerEventNotify)
                continue;
            CefRefPtr<CefDictionaryValue> values =
                message->GetArgumentList()->GetDictionary(QCefProtocol::kIdxEventDictionary);
            if (values && values->HasKey("jsContents"))
                found << toQt(values->GetString("jsContents"));
        }
        return found;
    }

    // Scripts since the last call.
    QStringList newScripts()
    {
        const QStringList all = scripts();
        const QStringList fresh = all.mid(m_read);
        m_read = all.size();
        return fresh;
    }

    // The HTML of the last fnAppendMessage script.
    static QString appended(const QStringList& scripts)
    {
        for (int i = scripts.size() - 1; i >= 0; --i) {
            static const QString head = QStringLiteral("fnAppendMessage(\"favorite\",true,true,");
            if (scripts.at(i).startsWith(head)) {
                const QString json = scripts.at(i).mid(head.size()).chopped(1);
                return QJsonDocument::fromJson("[" + json.toUtf8() + "]").array().at(0).toString();
            }
        }
        return QString();
    }

    QStringList pageActions() const
    {
        CefScriptedPage* page = m_last ? CefScriptedPage::forBrowser(m_last->GetIdentifier()) : nullptr;
        return page ? page->actions() : QStringList();
    }

    static QCefChatView* view(FavoriteChatMsgDialog& dialog)
    {
        return dialog.findChild<QCefChatView*>(QStringLiteral("webEngineView"));
    }

private:
    QSet<int> m_seen;
    QList<int> m_browsers;
    CefBrowserImpl* m_last = nullptr;
    int m_read = 0;
};
