#pragma once

#include "http/CHttpRequest.h"
#include "records/AnswerCut.h"

#include <QString>

// Asks the IM centre whether a newer client exists. A gray release in the answer goes to
// the context for the upgrade dialogs. Installer addresses count only when they are https
// addresses of the service's own hosts; any other reads as empty.
class CHttpCheckVersion : public CHttpRequest
{
    Q_OBJECT

public:
    explicit CHttpCheckVersion(QObject* parent = nullptr);

    void checkVersion();

    // url when it is an https address of a service host, else "".
    static QString acceptedInstallerUrl(const QString& url);

signals:
    // On failure: false, empty texts, 0 and -1.
    void signal_CheckVersionResult(bool bSuccess, QString strNewestVersion, bool bNeedUpdate,
                                   QString strChangeLog, QString strDownlaodUrl, QString strFileName,
                                   QString strAlternativeUrl, qint64 nPostponeTime, qint64 nVersionType);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;

private:
    static void storeGrayRelease(const Json::Value& grayRelease, AnswerCut& cut);
};
