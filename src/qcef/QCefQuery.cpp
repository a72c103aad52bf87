/*
 * Carries one page query, its text and id, to whoever answers it, and brings the answer back to
 * the view in the same object.
 */
#include "qcef/QCefQuery.h"

int QCefQuery::TYPEID = 0;

QCefQuery::QCefQuery() = default;

QCefQuery::QCefQuery(QString req, qint64 id) : id_(id), reqeust_(std::move(req)) {}

QCefQuery::QCefQuery(const QCefQuery& other) = default;

QCefQuery& QCefQuery::operator=(const QCefQuery& other) = default;

const QString QCefQuery::reqeust() const { return reqeust_; }
qint64 QCefQuery::id() const { return id_; }
const QString QCefQuery::response() const { return response_; }
bool QCefQuery::result() const { return result_; }
int QCefQuery::error() const { return error_; }

// A copy has its own answer fields, so hand the view the object this was called on.
void QCefQuery::setResponseResult(bool result, const QString& response, int error) const
{
    result_ = result;
    response_ = response;
    error_ = error;
}

void QCefQuery::registerType()
{
    TYPEID = qRegisterMetaType<QCefQuery>("QCefQuery");
}
