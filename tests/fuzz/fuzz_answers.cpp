// A service answer through the answer gate (the counting pass, the bounded parse and the cut to
// the default bounds or to the reader's own row) and then through the reading of every request
// class of the table test (tests/http/AnswerReaders.h), each fed the document cut as the
// session would cut it for that class: the gate never builds past its counts, no text or list
// passes the bounds its reader may keep, and every list reader reports once and hands on at
// most its bound, whatever the answer holds.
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

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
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

// The longest text (in characters) and list a document cut for fields may hold: the default,
// or the longest that fields names.
std::pair<qint64, qint64> boundsOf(const AnswerGate::Fields* fields)
{
    qint64 text = OutsideBounds::kAnswerTextChars;
    qint64 list = OutsideBounds::kAnswerListElements;
    if (fields) {
        for (const AnswerGate::Field& field : *fields) {
            qint64& bound = field.kind == AnswerGate::Field::Text ? text : list;
            bound = std::max(bound, field.bound);
        }
    }
    return {text, list};
}

// Fails unless every text and list of a cut document is within the bounds of fields. Member
// names are read by name and are not cut.
void checkCut(const Json::Value& root, const AnswerGate::Fields* fields, const char* who)
{
    const auto [textBound, listBound] = boundsOf(fields);
    std::vector<const Json::Value*> pending{&root};
    while (!pending.empty()) {
        const Json::Value* value = pending.back();
        pending.pop_back();
        const char* begin = nullptr;
        const char* end = nullptr;
        if (value->getString(&begin, &end)) {
            qint64 characters = 0;
            for (const char* at = begin; at != end; ++at)
                characters += (static_cast<unsigned char>(*at) & 0xC0) != 0x80;
            if (characters > textBound)
                fail("kept a text past its bound:", who);
        } else if (value->isArray() || value->isObject()) {
            if (value->isArray() && qint64(value->size()) > listBound)
                fail("kept a list past its bound:", who);
            for (const Json::Value& child : *value)
                pending.push_back(&child);
        }
    }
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

    checkCut(document->root, nullptr, "the default cut");

    // Every reader, fed the document as the session cuts it for that reader: the default cut,
    // or the whole document cut for the reader's own row (once per row).
    Json::Value whole;
    ServiceJson::parseBounded(body, &whole);
    std::map<const AnswerGate::Fields*, Json::Value> cutForRow;
    for (const AnswerReaders::Reader& reader : AnswerReaders::all()) {
        const AnswerGate::Fields* fields = AnswerGate::fieldsOf(reader.className);
        const Json::Value* root = &document->root;
        if (fields) {
            auto [at, fresh] = cutForRow.emplace(fields, Json::Value());
            if (fresh) {
                at->second = whole;
                AnswerGate::cutToBounds(&at->second, fields, nullptr, nullptr);
                checkCut(at->second, fields, reader.className);
            }
            root = &at->second;
        }
        AnswerReaders::Reading reading;
        reader.feed(reading, *root);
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
