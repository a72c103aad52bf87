/*
 * Fetches the feature list and passes it to CFeatureControl. The installed starter creates a
 * request for a control, connects it and sends it; the answer is parsed and stored through
 * CFeatureControl's static functions, then announced by signal.
 */
#include "http/HttpFeatureControl.h"

#include "common/CFeatureControl.h"
#include "constants/CUrlConfig.h"
#include "records/ServiceJson.h"

HttpFeatureControl::HttpFeatureControl(QObject* parent)
    : CHttpRequest(QStringLiteral("listCAuth"), QStringLiteral("Functioncontrol"), parent)
{
}

void HttpFeatureControl::getFeatureList()
{
    FormFields query;
    query.addQueryItem(QStringLiteral("dcType"), QStringLiteral("pc"));
    // The parameter travels in the address and the form stays empty, so the address is put in the
    // record's body field to show what was asked.
    const QUrl url = withQuery(CUrlConfig::listCAuthUrl(), query);
    postForm(url, FormFields());
    m_httpRecord.requestBody = url.toString();
}

void HttpFeatureControl::installRequestStarter()
{
    CFeatureControl::setRequestStarter([](CFeatureControl* control) {
        // The control is the parent, so a request still running is destroyed with it. The signal
        // is connected before the request is sent.
        auto* request = new HttpFeatureControl(control);
        connect(request, &HttpFeatureControl::signal_getFeatureListDone,
                control, &CFeatureControl::slot_getFeatureListDone);
        request->getFeatureList();
    });
}

CHttpRequest::Answer HttpFeatureControl::readAnswer(const Json::Value& root)
{
    // Taken before the list is parsed, so a refused answer keeps its code as well.
    setResultCode(ServiceJson::text(root, "code"));
    FeatureListReply reply;
    if (!CFeatureControl::readFeatureList(root, &reply))
        return Answer::Failure;
    // Stored before the signal, so a receiver that looks up the stored reply finds the new one.
    CFeatureControl::storeFeatureListReply(reply);
    emit signal_getFeatureListDone(true, reply.features);
    return Answer::Success;
}

void HttpFeatureControl::reportFailure(int)
{
    emit signal_getFeatureListDone(false, QMap<QString, QString>());
}
