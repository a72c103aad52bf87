#pragma once

#include "http/CHttpSession.h"

// Session of the transfer objects: it does not follow a redirect to a signed storage
// address, so the transfer object gets the redirect and fetches the target itself, on its
// own network manager and without the login cookies.
class HttpFileDownload : public CHttpSession
{
    Q_OBJECT

public:
    HttpFileDownload();

    bool allowRedirect(const QString& strUrl) override;
};
