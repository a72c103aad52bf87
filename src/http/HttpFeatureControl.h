#pragma once

#include "http/CHttpRequest.h"

#include <QMap>
#include <QString>

// Asks the IM centre which client features are on for the user's company. One object per
// fetch; CFeatureControl makes it through the starter that installRequestStarter() sets.
class HttpFeatureControl : public CHttpRequest
{
    Q_OBJECT

public:
    explicit HttpFeatureControl(QObject* parent = nullptr);

    void getFeatureList();

    // Lets CFeatureControl::getFeatureList start this request.
    static void installRequestStarter();

signals:
    // listFeature is empty when bSuccess is false. An expired login reports through
    // signal_UserOverdue instead.
    void signal_getFeatureListDone(bool bSuccess, QMap<QString, QString> listFeature);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
};
