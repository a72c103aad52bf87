#include "CefProbeApp.h"

// Stands in for VembroIMWeb in tests: the probe render application on the runtime's wire.
int main(int argc, char* argv[])
{
    CefRefPtr<CefApp> app = new CefProbeApp;
    const int code = CefExecuteProcess(CefMainArgs(argc, argv), app, nullptr);
    return code >= 0 ? code : 0;
}
