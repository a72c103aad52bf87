#pragma once

#include "qcef/QCefViewBrowserApp.h"

#include <QObject>


// Starts the embedded browser for the first browser window of the process and counts the
// windows that use it. The browser is set up once per process and never shut down here.
class CCefManager : public QObject
{
    Q_OBJECT

public:
    static CCefManager* instance();

    void initializeCef();
    void deinitializeCef();

    // The application object while windows use it; null before and after.
    CefRefPtr<QCefViewBrowserApp> application() const { return app_; }
    qint64 useCount() const { return nBrowserRefCount_; }

protected slots:
    void releaseCef();

private:
    CCefManager();
    void setUp();

    CefRefPtr<QCefViewBrowserApp> app_;
    CefSettings cef_settings_;
    qint64 nBrowserRefCount_ = 0;
    bool setUpDone_ = false;
};
