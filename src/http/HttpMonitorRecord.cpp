/*
 * Holds one request's monitoring data and turns it into a single text row, and filters secret
 * values out of request and answer texts. The start time is taken on construction, setAnswer fills
 * in the outcome, and toText joins the fields as they stand, so filtering has to happen before a
 * text is stored. Requests lose secret parameters and JSON members entirely. Answers that look
 * like JSON are scanned as text and keep the member name with a masked value, which also works on
 * JSON cut short. Both ways decide through isSecretName.
 */
#include "http/HttpMonitorRecord.h"

#include "constants/ConstDefine.h"
#include "constants/OutsideBounds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QUrl>

namespace {

// Parts of parameter names that mark a password, a one-time code, a login token or
// ticket, a signing key or a face picture. Compared after lower-casing and dropping
// "_" and "-".
const char* const kSecretParts[] = {
    "password", "passwd", "pwd", "verifycode", "smscode", "checkcode", "authcode",
    "validatecode", "captcha", "token", "ticket", "secret", "cookie", "authid", "tgc",
    "signature", "accesskey", "regfiledata", "facedata", "faceimage", "imagedata", "imagebase64",
};
// Whole names of picture payloads.
const char* const kSecretNames[] = {"image", "img", "photo", "picture", "face"};

// Nesting beyond this is kept out of the record altogether.
const int kMaxJsonDepth = 32;

QString parameterName(const QString& pair)
{
    // Without "=" indexOf gives -1, and left(-1) returns the whole pair, so a bare name is checked
    // too. Plus signs are turned into spaces before decoding, so that an encoded "%2B" stays a
    // plus.
    QString name = pair.left(pair.indexOf(QLatin1Char('=')));
    name.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(name.toLatin1());
}

QString queryWithoutSecrets(const QString& query)
{
    QStringList kept;
    for (const QString& pair : query.split(QLatin1Char('&'))) {
        // Names are decoded for the check alone; kept pairs retain their original encoding.
        // "a=1&pwd=2&b=3" becomes "a=1&b=3".
        if (!HttpMonitorRecord::isSecretName(parameterName(pair)))
            kept << pair;
    }
    return kept.join(QLatin1Char('&'));
}

// Declared ahead because objects and arrays nest in each other, so the two functions call one
// another.
bool stripJson(QJsonValue& value, int depth, bool& changed);

bool stripJsonObject(QJsonObject& object, int depth, bool& changed)
{
    for (auto it = object.begin(); it != object.end();) {
        if (HttpMonitorRecord::isSecretName(it.key())) {
            // erase returns the iterator to the next member, so this branch must not advance it
            // again.
            it = object.erase(it);
            changed = true;
            continue;
        }
        QJsonValue member = it.value();
        if (!stripJson(member, depth + 1, changed))
            return false;
        // The member was filtered as a copy and has to be written back to take effect.
        it.value() = member;
        ++it;
    }
    return true;
}

bool stripJson(QJsonValue& value, int depth, bool& changed)
{
    if (!value.isObject() && !value.isArray())
        return true;
    // The root has depth 0, so containers down to depth 32 are accepted and one at 33 fails the
    // whole text. Plain values have already returned above and pass at any depth.
    if (depth > kMaxJsonDepth)
        return false;
    if (value.isObject()) {
        QJsonObject object = value.toObject();
        if (!stripJsonObject(object, depth, changed))
            return false;
        value = object;
        return true;
    }
    QJsonArray array = value.toArray();
    for (int i = 0; i < array.size(); ++i) {
        QJsonValue item = array.at(i);
        if (!stripJson(item, depth + 1, changed))
            return false;
        array[i] = item;
    }
    value = array;
    return true;
}

QString jsonWithoutSecrets(const QString& body, bool* isJson)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body.toUtf8(), &error);
    *isJson = error.error == QJsonParseError::NoError && document.isObject();
    if (!*isJson)
        return body;
    QJsonValue root = document.object();
    bool changed = false;
    // Too deep a nesting gives an empty result while isJson stays true, so withoutSecrets returns
    // that empty text and does not fall back to treating the body as a query.
    if (!stripJson(root, 0, changed))
        return QString();
    // An untouched body is returned as it came, since writing it out again would change its
    // spacing and member order.
    return changed ? QString::fromUtf8(QJsonDocument(root.toObject()).toJson(QJsonDocument::Compact))
                   : body;
}

// Where the JSON text that starts at from (a quote) ends: past its closing quote, or at the end.
int stringEnd(const QString& text, int from)
{
    int at = from + 1;
    while (at < text.size()) {
        const QChar c = text.at(at);
        if (c == QLatin1Char('\\')) {
            // An escaped character is skipped with its backslash, so an escaped quote does not end
            // the text. A backslash as the last character moves past the end, which qMin corrects.
            at += 2;
            continue;
        }
        ++at;
        if (c == QLatin1Char('"'))
            break;
    }
    return qMin(at, text.size());
}

// The name a JSON text between from and end (quotes included) stands for; escapes decoded.
QString memberName(const QString& text, int from, int end)
{
    QString name;
    for (int at = from + 1; at < end - 1; ++at) {
        QChar c = text.at(at);
        if (c == QLatin1Char('\\') && at + 1 < end - 1) {
            c = text.at(++at);
            bool hex = false;
            if (c == QLatin1Char('u') && at + 4 < end - 1) {
                const ushort code = text.mid(at + 1, 4).toUShort(&hex, 16);
                if (hex) {
                    c = QChar(code);
                    at += 4;
                }
            }
        }
        name += c;
    }
    return name;
}

// Where the JSON value that starts at from ends: a text, an object or array with all it
// holds, or a bare word; at the end of text when it is cut.
int valueEnd(const QString& text, int from)
{
    if (from >= text.size())
        return from;
    const QChar first = text.at(from);
    if (first == QLatin1Char('"'))
        return stringEnd(text, from);
    int at = from;
    if (first == QLatin1Char('{') || first == QLatin1Char('[')) {
        int depth = 0;
        while (at < text.size()) {
            const QChar c = text.at(at);
            if (c == QLatin1Char('"')) {
                // Texts are skipped whole, so brackets inside them do not count: in {"a":"}"} the
                // depth returns to 0 at the last brace.
                at = stringEnd(text, at);
                continue;
            }
            ++at;
            if (c == QLatin1Char('{') || c == QLatin1Char('['))
                ++depth;
            else if ((c == QLatin1Char('}') || c == QLatin1Char(']')) && --depth == 0)
                break;
        }
        return at;
    }
    // A number or bare word stops before its delimiter, which the caller then copies.
    while (at < text.size() && !QStringLiteral(",}] \t\r\n").contains(text.at(at)))
        ++at;
    return at;
}

// text with the value of every member of a secret name replaced by a mask, in one forward
// pass that builds nothing.
QString jsonTextWithoutSecrets(const QString& text)
{
    static const QString kMask = QStringLiteral("\"******\"");
    QString kept;
    kept.reserve(text.size());
    int at = 0;
    while (at < text.size()) {
        const int quote = text.indexOf(QLatin1Char('"'), at);
        if (quote < 0) {
            kept += text.midRef(at);
            break;
        }
        const int end = stringEnd(text, quote);
        kept += text.midRef(at, end - at);
        at = end;
        int colon = end;
        while (colon < text.size() && text.at(colon).isSpace())
            ++colon;
        // Only a text followed by a colon is a member name. A value that is not secret is not
        // skipped, so members nested in it are examined as the scan goes on.
        if (colon >= text.size() || text.at(colon) != QLatin1Char(':')
            || !HttpMonitorRecord::isSecretName(memberName(text, quote, end)))
            continue;
        int value = colon + 1;
        while (value < text.size() && text.at(value).isSpace())
            ++value;
        // The colon and spacing are kept: {"pwd": 12, "a":1} becomes {"pwd": "******", "a":1}. A
        // secret object or array is replaced as a whole.
        kept += text.midRef(end, value - end);
        kept += kMask;
        at = valueEnd(text, value);
    }
    return kept;
}

} // namespace

HttpMonitorRecord::HttpMonitorRecord() : beginTime(currentTimeText()) {}

void HttpMonitorRecord::clearResult()
{
    // setAnswer writes these two fields only on a network error, so a reused record would
    // otherwise still show the earlier failure in toText and isError.
    errorInfo.clear();
    errorCode.clear();
}

QString HttpMonitorRecord::toText() const
{
    // Position identifies a field, and empty ones keep their place. resCode counts in isError but
    // is not part of the row.
    return QStringList{beginTime, url, reserved, statusCode, cost, length, responseSize, errorInfo, errorCode}
        .join(SEPARATOR_FIELD);
}

bool HttpMonitorRecord::isError() const
{
    bool isNumber = false;
    const int status = statusCode.toInt(&isNumber);
    // A status that is empty or not a number is no error by itself; the two codes decide then.
    return (isNumber && status >= 400) || !errorCode.isEmpty() || !resCode.isEmpty();
}

QString HttpMonitorRecord::timeText(const QDateTime& moment)
{
    // Fixed-width parts from year to millisecond make the texts sort by time; 14:07:09.042 ends in
    // "140709042".
    return moment.toString(QStringLiteral("yyyyMMddhhmmsszzz"));
}

QString HttpMonitorRecord::currentTimeText()
{
    return timeText(QDateTime::currentDateTime());
}

void HttpMonitorRecord::setAnswer(qint64 startMs, int status, qint64 responseBytes, int networkError,
                                  const QString& errorText)
{
    // startMs must be milliseconds since the epoch, as the difference is taken against the wall
    // clock.
    const QString elapsed = QString::number(QDateTime::currentMSecsSinceEpoch() - startMs);
    cost = elapsed;
    length = elapsed;
    responseSize = QString::number(responseBytes);
    statusCode = QString::number(status);
    if (networkError != 0) {
        errorCode = QString::number(networkError);
        errorInfo = errorText;
    }
}

QString HttpMonitorRecord::loggedAnswer(const QString& answer)
{
    // Masked before the final cut, so that a secret across the cut is masked too.
    constexpr int kMargin = 1024;
    // The mask can be longer than the value it replaces, so the result is cut to the limit again.
    return answerWithoutSecrets(answer.left(OutsideBounds::kRecordedAnswerChars + kMargin))
        .left(OutsideBounds::kRecordedAnswerChars);
}

QString HttpMonitorRecord::answerWithoutSecrets(const QString& answer)
{
    const QString start = answer.left(OutsideBounds::kRecordedAnswerChars);
    const QString trimmed = start.trimmed();
    if (trimmed.startsWith(QLatin1Char('{')) || trimmed.startsWith(QLatin1Char('[')))
        return jsonTextWithoutSecrets(start);
    return withoutSecrets(start);
}

bool HttpMonitorRecord::isSecretName(const QString& name)
{
    // "Access-Key" and "access_key" both become "accesskey". Entries in the two lists must
    // therefore be lower case without "_" or "-", or they would never match.
    QString plain = name.trimmed().toLower();
    plain.remove(QLatin1Char('_'));
    plain.remove(QLatin1Char('-'));
    for (const char* part : kSecretParts) {
        if (plain.contains(QLatin1String(part)))
            return true;
    }
    // These short words must match the whole name; as parts they would also hit names such as
    // "surface" or "imageUrl".
    for (const char* whole : kSecretNames) {
        if (plain == QLatin1String(whole))
            return true;
    }
    return false;
}

QString HttpMonitorRecord::withoutSecrets(const QString& requestBody)
{
    const QString trimmed = requestBody.trimmed();
    if (trimmed.startsWith(QLatin1Char('{'))) {
        bool isJson = false;
        const QString result = jsonWithoutSecrets(trimmed, &isJson);
        // A body that merely starts with a brace but does not parse as an object goes on to the
        // query handling below.
        if (isJson)
            return result;
    }
    const int query = requestBody.indexOf(QLatin1Char('?'));
    if (query >= 0)
        return requestBody.left(query + 1) + queryWithoutSecrets(requestBody.mid(query + 1));
    // An address without a query has nothing to lose.
    if (requestBody.contains(QLatin1String("://")))
        return requestBody;
    return queryWithoutSecrets(requestBody);
}
