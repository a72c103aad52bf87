#pragma once

#include "records/DefaultCuts.h"
#include "records/ServiceJson.h"

#include <QByteArray>
#include <QString>

#include <json/json.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QNetworkReply;
class QObject;

// The one gate of the service's answers: a body that reads as JSON is counted (values and
// nesting, ServiceJson::parseBounded) and parsed on the gate's own threads, and the thread
// that asked gets the parsed document. An answer past the bounds is never built; its call
// fails as any unreadable answer does. A large document is freed off the GUI thread too, on a
// thread of its own, so a free never waits behind a parse.
//
// Deny by default: after the parse every text of a document is cut to
// OutsideBounds::kAnswerTextChars characters and every array to kAnswerListElements elements,
// unless its reader's row of the table (fieldsOf) names a longer bound for that field. An
// object's members are read by name, and a reader that walks them cuts them itself. What is
// cut is counted in the document.
namespace AnswerGate {

// A field of an answer that its reader keeps past the default (DefaultCuts::Field).
using Field = DefaultCuts::Field;
using Fields = DefaultCuts::Fields;
// The row of the reader named so (a request class, or another reader of service answers);
// null, the defaults alone, for a reader without a row.
const Fields* fieldsOf(const char* reader);
// The names of the table's rows.
std::vector<std::string> readersWithFields();

struct Document
{
    ServiceJson::Parsed verdict = ServiceJson::Parsed::Broken;
    ServiceJson::Shape shape;
    Json::Value root;
    // The body as UTF-8, decoded beside the parse (for logs and records).
    QString text;
    // Texts and elements the default bounds cut off after the parse.
    qint64 textsCut = 0;
    qint64 elementsCut = 0;
};
using DocumentPtr = std::shared_ptr<Document>;

// Whether body starts (after white space) as a JSON object, array or comment does; other
// bodies (pictures, files, HTML) pass the gate untouched.
bool looksLikeJson(const QByteArray& body);

// Parses body on the calling thread (for bodies that did not come through a session) and
// cuts it to the default bounds but for fields.
DocumentPtr parseNow(const QByteArray& body, const Fields* fields = nullptr);
// Cuts root to the default bounds but for fields; adds what it cut to *textsCut, *elementsCut.
void cutToBounds(Json::Value* root, const Fields* fields, qint64* textsCut, qint64* elementsCut);
// Parses body on the gate's threads, then calls done with the document on context's thread.
// done is never called once context is destroyed.
void parseLater(const QByteArray& body, QObject* context, const std::function<void(DocumentPtr)>& done,
                const Fields* fields = nullptr);

// Runs work on the gate's threads (for the transport, which inflates answers there); false,
// and nothing runs, when there is no application object to own them. Work for an answer small
// on the wire (under OutsideBounds::kSmallAnswerBytes) has a thread of its own: an ordinary
// answer never waits behind the parses of large ones.
bool run(const std::function<void()>& work, bool smallAnswer = false);
// parseNow for the gate's threads: a body past kSmallAnswerBytes is built only once no other
// such body is being built there, so a burst of large answers holds one document at a time.
DocumentPtr parseInTurn(const QByteArray& body, const Fields* fields);

// Lets go of body on the gate's threads when it is large and this is the GUI thread: freeing
// a large block can stall the thread that does it.
void release(QByteArray&& body);

// The document of a reply: the one the session's gate parsed (a CAnswerReply), else body
// parsed here when it reads as JSON; null for other bodies.
DocumentPtr documentOf(const QNetworkReply* reply, const QByteArray& body);

// The root of a document parsed within its bounds when it is of kind, else null.
const Json::Value* root(const DocumentPtr& document, Json::ValueType kind);

} // namespace AnswerGate
