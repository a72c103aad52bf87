// A service answer through the answer gate (the counting pass and the bounded parse) and then
// through the reading of every request class of the table test (tests/http/AnswerReaders.h),
// each fed the same document: the gate never builds past its counts, and every list reader
// reports once and hands on at most its bound, whatever the answer holds.
#include "../http/AnswerReaders.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "constants/OutsideBounds.h"
#include "http/AnswerGate.h"
#include "http/CHttpSession.h"
#include "records/ServiceJson.h"

#include <QCoreApplication>

#include <json/json.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

void ensureApplication()
{
    // Ended only at the process's exit: the fuzzer ends the process from anywhere.
    static QCoreApplication* application = [] {
        static int argc = 1;
        static char name[] = "fuzz_answers";
        static char* argv[] = {name, nullptr};
        auto* app = new QCoreApplication(argc, argv);
        // Aborted calls and refused answers say so on every input; nothing of it is a find.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        // The readers are handed their answers here: the calls they start are never sent.
        CHttpSession::holdCalls(true);
        static LoginUserInfo user;
        user.userId = QStringLiteral("u100");
        static CGlobalData context;
        context.setLoginUserInfo(&user);
        CommonFun::setGlobalData(&context);
        // The application's end releases the session pool before the statics it uses go.
        std::atexit([] { delete QCoreApplication::instance(); });
        return app;
    }();
    Q_UNUSED(application)
}

[[noreturn]] void fail(const char* what, const char* who = "")
{
    std::fprintf(stderr, "fuzz_answers: %s %s\n", what, who);
    std::abort();
}

// Values and depth of a built document, walked without recursion.
std::pair<qint64, int> shapeOf(const Json::Value& root)
{
    qint64 values = 0;
    int deepest = 0;
    std::vector<std::pair<const Json::Value*, int>> pending{{&root, 1}};
    while (!pending.empty()) {
        const auto [value, depth] = pending.back();
        pending.pop_back();
        ++values;
        if (value->isObject() || value->isArray()) {
            deepest = std::max(deepest, depth);
            for (const Json::Value& child : *value)
                pending.emplace_back(&child, depth + 1);
        }
    }
    return {values, deepest};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    const QByteArray body(reinterpret_cast<const char*>(data), static_cast<int>(size));

    // The gate: what it builds is within the counts it took before building.
    const AnswerGate::DocumentPtr document = AnswerGate::parseNow(body);
    if (document->verdict != ServiceJson::Parsed::Ok)
        return 0;
    const auto [values, depth] = shapeOf(document->root);
    if (values > document->shape.values || values > OutsideBounds::kAnswerValues)
        fail("built more values than counted");
    if (depth > OutsideBounds::kAnswerDepth || depth > document->shape.depth)
        fail("built deeper than counted");

    // Every reader, fed the same document.
    for (const AnswerReaders::Reader& reader : AnswerReaders::all()) {
        AnswerReaders::Reading reading;
        reader.feed(reading, document->root);
        if (reading.reports > 1)
            fail("reported more than once:", reader.className);
        // Texts are held to their bounds by the table test; here the lists.
        if (!reader.text && reading.delivered > reader.bound)
            fail("handed on more than its bound:", reader.className);
    }
    // The readers' objects that delete themselves later go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
