#include "http/AnswerGate.h"

#include "http/CAnswerReply.h"

#include "constants/OutsideBounds.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>
#include <QThread>
#include <QThreadPool>

#include <malloc.h>

namespace AnswerGate {

namespace {

// Documents of more values are freed on the gate's threads: freeing one is a walk of it.
constexpr qint64 kFreedInPlace = 2000;
// Bodies of more bytes too: the allocator may tidy a whole arena when one goes.
constexpr int kBodyFreedInPlace = 256 * 1024;
// Bodies of more bytes build documents of tens of MB.
constexpr int kBodyTrimmed = 1024 * 1024;

QThreadPool* s_pool = nullptr;
// Frees have a thread of their own: a free never waits behind a parse.
QThreadPool* s_freePool = nullptr;
// So do answers small on the wire: an ordinary call never waits behind a burst.
QThreadPool* s_smallPool = nullptr;
// Held while a large body is built on the gate's threads.
QMutex s_largeParse;

void stopPool()
{
    QThreadPool* pool = s_pool;
    QThreadPool* frees = s_freePool;
    QThreadPool* small = s_smallPool;
    s_pool = nullptr;
    s_freePool = nullptr;
    s_smallPool = nullptr;
    if (small) {
        small->clear();
        small->waitForDone();
        delete small;
    }
    if (pool) {
        // Nobody waits for an answer that has not started at the exit.
        pool->clear();
        pool->waitForDone();
        delete pool;
    }
    if (frees) {
        frees->waitForDone();
        delete frees;
    }
}

QThreadPool* pool()
{
    if (!s_pool && QCoreApplication::instance()) {
        // A large document freed here leaves a million small chunks on an arena's fast
        // lists; the next large free in that arena sorts them all at once under its lock,
        // tens of ms in which the GUI thread may wait for that lock. Without fast lists each
        // free settles its own chunk.
        mallopt(M_MXFAST, 0);
        s_pool = new QThreadPool;
        // Two answers parse at once; others wait their turn, the GUI thread never does.
        s_pool->setMaxThreadCount(2);
        s_freePool = new QThreadPool;
        s_freePool->setMaxThreadCount(1);
        s_smallPool = new QThreadPool;
        s_smallPool->setMaxThreadCount(1);
        qAddPostRoutine(&stopPool);
    }
    return s_pool;
}

QThreadPool* freePool()
{
    return pool() ? s_freePool : nullptr;
}

bool onGuiThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void freeDocument(Document* document)
{
    QThreadPool* gate = document->shape.values > kFreedInPlace && onGuiThread() ? freePool() : nullptr;
    if (gate)
        gate->start([document] { delete document; });
    else
        delete document;
}

} // namespace

void cutToBounds(Json::Value* root, const Fields* fields, qint64* textsCut, qint64* elementsCut)
{
    DefaultCuts::Counts counts;
    DefaultCuts::cutJson(root, fields, &counts);
    if (textsCut)
        *textsCut += counts.texts;
    if (elementsCut)
        *elementsCut += counts.elements;
}

bool looksLikeJson(const QByteArray& body)
{
    for (const char c : body) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        return c == '{' || c == '[' || c == '/';
    }
    return false;
}

DocumentPtr parseNow(const QByteArray& body, const Fields* fields)
{
    DocumentPtr document(new Document, &freeDocument);
    document->verdict = ServiceJson::parseBounded(body, &document->root, &document->shape);
    if (document->verdict == ServiceJson::Parsed::Ok)
        cutToBounds(&document->root, fields, &document->textsCut, &document->elementsCut);
    document->text = QString::fromUtf8(body);
    return document;
}

void parseLater(const QByteArray& body, QObject* context, const std::function<void(DocumentPtr)>& done,
                const Fields* fields)
{
    QThreadPool* gate = pool();
    QCoreApplication* app = QCoreApplication::instance();
    // Answers come back through the application object, which outlives the gate's threads;
    // a receiver on another thread than the GUI's parses in place.
    if (!gate || !context || context->thread() != app->thread()) {
        done(parseNow(body, fields));
        return;
    }
    const QPointer<QObject> receiver(context);
    gate->start([body, receiver, done, app, fields] {
        const DocumentPtr document = parseInTurn(body, fields);
        QMetaObject::invokeMethod(app, [receiver, document, done] {
            // The receiver went while its answer was parsed: nobody waits for it.
            if (receiver)
                done(document);
        }, Qt::QueuedConnection);
    });
}

DocumentPtr parseInTurn(const QByteArray& body, const Fields* fields)
{
    if (body.size() < OutsideBounds::kSmallAnswerBytes || onGuiThread())
        return parseNow(body, fields);
    QMutexLocker turn(&s_largeParse);
    DocumentPtr document = parseNow(body, fields);
    // What the cut let go of stays in this thread's arena, and the next large body may be built
    // in another thread's: given back now, a burst holds about one document's memory.
    if (body.size() >= kBodyTrimmed)
        malloc_trim(0);
    return document;
}

bool run(const std::function<void()>& work, bool smallAnswer)
{
    QThreadPool* gate = pool();
    if (!gate)
        return false;
    (smallAnswer ? s_smallPool : gate)->start(work);
    return true;
}

void release(QByteArray&& body)
{
    QThreadPool* gate = body.size() > kBodyFreedInPlace && onGuiThread() ? freePool() : nullptr;
    QByteArray held = std::move(body);
    if (gate)
        gate->start([held]() mutable { held.clear(); });
}

DocumentPtr documentOf(const QNetworkReply* reply, const QByteArray& body)
{
    if (const auto* answer = qobject_cast<const CAnswerReply*>(reply)) {
        if (answer->document())
            return answer->document();
    }
    return looksLikeJson(body) ? parseNow(body) : DocumentPtr();
}

const Json::Value* root(const DocumentPtr& document, Json::ValueType kind)
{
    if (!document || document->verdict != ServiceJson::Parsed::Ok || document->root.type() != kind)
        return nullptr;
    return &document->root;
}

} // namespace AnswerGate
