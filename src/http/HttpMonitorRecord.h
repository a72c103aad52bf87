#pragma once

#include <QDateTime>
#include <QString>

// One server call as the monitor reports it. Request objects fill it, hand it to
// CMonitorLogProxy::addHttpRecord and may keep using it: the logger takes a copy.
class HttpMonitorRecord
{
public:
    HttpMonitorRecord();

    // Empties errorInfo and errorCode, nothing else.
    void clearResult();
    // Fields beginTime to errorCode joined with "|".
    QString toText() const;
    // statusCode of 400 or more, or an errorCode, or a resCode.
    bool isError() const;

    // The answer's part: cost and length (milliseconds from startMs to now), responseSize,
    // statusCode and, when networkError is not 0, errorCode and errorInfo.
    void setAnswer(qint64 startMs, int status, qint64 responseBytes, int networkError, const QString& errorText);

    // "yyyyMMddhhmmsszzz" in local time, the time text of every monitor record.
    static QString timeText(const QDateTime& moment);
    static QString currentTimeText();

    // A form body, a query string or an address with its query, less the parameters
    // that carry passwords, codes, tokens, tickets or face pictures. A JSON object body
    // loses members of those names at any depth. Other text is returned unchanged.
    static QString withoutSecrets(const QString& requestBody);
    // The start of a service answer for a log line (OutsideBounds::kRecordedAnswerChars),
    // the values of members of those names masked. The answer is never parsed for it (the
    // answer gate parses it off the GUI thread): one pass over its start, which may be cut
    // anywhere. Text that is no JSON loses its secret parameters as withoutSecrets does.
    static QString answerWithoutSecrets(const QString& answer);
    // The start of answer (OutsideBounds::kRecordedAnswerChars) without its secrets, for a log
    // line: only a little more than the start is read.
    static QString loggedAnswer(const QString& answer);
    // Whether a parameter or member of this name carries such a value.
    static bool isSecretName(const QString& name);

    QString beginTime;
    QString url;
    QString reserved;
    QString statusCode;
    QString cost;
    QString length;
    QString responseSize;
    QString errorInfo;
    QString errorCode;
    QString requestBody;
    QString resCode;
};
