#pragma once

#include <QObject>

// A request of a form for one call: it goes with the form, or after its one report (an
// expired login included).
template<typename Request, typename Finished>
Request* oneCall(QObject* form, Finished finished)
{
    auto* request = new Request(form);
    QObject::connect(request, finished, request, &QObject::deleteLater);
    QObject::connect(request, &Request::signal_UserOverdue, request, &QObject::deleteLater);
    return request;
}

// The same for a call the form waits for: an expired login ends the wait as a failed call
// does (failed runs on the form), while the request has told the passport already.
template<typename Request, typename Finished, typename Failed>
Request* oneCall(QObject* form, Finished finished, Failed failed)
{
    auto* request = oneCall<Request>(form, finished);
    QObject::connect(request, &Request::signal_UserOverdue, form, failed);
    return request;
}
