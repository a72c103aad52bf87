#pragma once

#include "http/AnswerGate.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <json/json.h>

class QNetworkReply;

// The rules the request bases share, so that they cannot drift apart.
namespace RequestRules {

// What a request reads of a finished reply.
struct ReplyFacts
{
    int status = 0;          // 0 when the reply carries none
    int networkError = 0;
    QString errorText;
    QByteArray body;
    QString text;            // the body as UTF-8
    // The body as the answer gate parsed it: off the GUI thread for a reply of a session,
    // here for another reply; null for a body that does not read as JSON.
    AnswerGate::DocumentPtr document;

    // A network error fails the call whatever the status: a body cut short still came
    // with its 200.
    bool failedInTransport() const { return networkError != 0; }
};

ReplyFacts read(QNetworkReply* reply);
// The answer's root when the gate parsed it within its bounds as a JSON object (or array),
// else null. Valid while facts lives.
const Json::Value* object(const ReplyFacts& facts);
const Json::Value* array(const ReplyFacts& facts);

// The service code "code" when it is an integer in int range; false for a missing code, a
// text or any other kind: such an answer is a failure, never a success with code 0.
bool integerCode(const Json::Value& root, int* code);

// Tells the login holder that the service said the login expired.
void tellLoginExpired();

// Runs report (which emits the call's one result) and says whether object outlived it: a
// receiver may delete the object, or its parent, inside its handler, and then nothing of
// the object may run afterwards.
template <typename Report>
bool survives(QObject* object, Report report)
{
    const QPointer<QObject> guard(object);
    report();
    return !guard.isNull();
}

} // namespace RequestRules
