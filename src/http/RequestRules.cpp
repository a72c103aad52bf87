/*
 * Takes what callers need from a finished reply in one pass, then answers from those facts whether
 * the JSON root has the expected kind and which service code it holds.
 */
#include "http/RequestRules.h"

#include "common/CPassportLoginServer.h"
#include "http/CAnswerReply.h"
#include "http/HttpShared.h"

#include "records/ServiceJson.h"

#include <QNetworkReply>

#include <climits>

namespace RequestRules {

ReplyFacts read(QNetworkReply* reply)
{
    ReplyFacts facts;
    facts.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    facts.networkError = reply->error();
    facts.errorText = reply->errorString();
    // An answer of the transport hands its body over without a copy.
    auto* answer = qobject_cast<CAnswerReply*>(reply);
    // Reading a reply uses up its data, so later steps work from facts.body. A reply that is not
    // open gives an empty body instead of a read on a closed device.
    facts.body = !reply->isOpen() ? QByteArray() : answer ? answer->readBody() : reply->readAll();
    facts.document = AnswerGate::documentOf(reply, facts.body);
    facts.text = facts.document ? facts.document->text : QString::fromUtf8(facts.body);
    return facts;
}

const Json::Value* object(const ReplyFacts& facts)
{
    return AnswerGate::root(facts.document, Json::objectValue);
}

const Json::Value* array(const ReplyFacts& facts)
{
    return AnswerGate::root(facts.document, Json::arrayValue);
}

bool integerCode(const Json::Value& root, int* code)
{
    qint64 value = 0;
    // The code is read as 64 bits first, so 2147483648 is refused here instead of wrapping to a
    // negative int; *code stays untouched on false.
    if (!ServiceJson::serviceCode(root, &value) || value < INT_MIN || value > INT_MAX)
        return false;
    *code = static_cast<int>(value);
    return true;
}

void tellLoginExpired()
{
    if (CPassportLoginServer* server = passport())
        server->UserOverdue();
}

} // namespace RequestRules
