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

#include <memory>

class ChatPageBench
{
public:
    // Makes the dialog; the page answers the dialog's loads in turn with `loads` (true a
    // successful load, false a failed one) and any further load not at all.
    template <class Dialog = FavoriteChatMsgDialog>
    std::unique_ptr<Dialog> open(QList<bool> loads, int* browsersSeen = nullptr)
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
                m_last = browser;
                ++seen;
                if (!loads.isEmpty())
                    CefScriptedDriver(browser).load(QUrl(QStringLiteral("file:///index/index.html")), loads.takeFirst());
            }
        });
        poll.start();
        auto dialog = std::make_unique<Dialog>();
        (void)QTest::qWaitFor([&] { return loads.isEmpty(); }, 10000);
        settle();
        poll.stop();
        if (browsersSeen)
            *browsersSeen = seen;
        return dialog;
    }

    static void settle()
    {
        std::atomic<bool> done{false};
        CefPostTask(TID_UI, CefCreateClosureTask([&done]() { done = true; }));
        (void)QTest::qWaitFor([&] { return done.load(); }, 5000);
        QCoreApplication::processEvents();
    }

    static QString toQt(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }

    // Scripts run in the page of the last browser, in order.
    QStringList scripts() const
    {
        settle();
        QStringList found;
        CefScriptedPage* page = m_last ? CefScriptedPage::forBrowser(m_last->GetIdentifier()) : nullptr;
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
    CefBrowserImpl* m_last = nullptr;
    int m_read = 0;
};
