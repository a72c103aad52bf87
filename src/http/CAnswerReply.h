#pragma once

#include "http/AnswerGate.h"

#include <QByteArray>
#include <QNetworkReply>

// A finished reply whose body the transport has already read, within its size limit and
// decompressed: what a request object gets in place of the network's own reply. Status,
// headers, address and error are those of the network reply, unless the transport refused
// the answer (then the error says why).
class CAnswerReply : public QNetworkReply
{
    Q_OBJECT

public:
    CAnswerReply(QNetworkReply* from, const QByteArray& body, QObject* parent = nullptr);
    ~CAnswerReply() override;

    // The answer was refused: the request object sees this error and text.
    void refuse(NetworkError error, const QString& reason);
    // True when the body was refused (too large, broken, or past its deadline).
    bool isRefused() const;
    // The body as the answer gate parsed it (off the GUI thread); null for a body that does
    // not read as JSON or did not pass a session.
    void setDocument(const AnswerGate::DocumentPtr& document);
    const AnswerGate::DocumentPtr& document() const;
    const QByteArray& body() const;
    // The unread rest of the body, shared rather than copied; the reply reads as empty after.
    QByteArray readBody();

    void abort() override;
    bool isSequential() const override;
    qint64 bytesAvailable() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;

private:
    QByteArray m_body;
    qint64 m_nRead = 0;
    bool m_bRefused = false;
    AnswerGate::DocumentPtr m_document;
};
