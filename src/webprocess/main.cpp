#include "webprocess/QCefViewRenderApp.h"

// The render process of the embedded browser. Started without the runtime's switches it
// ends at once with 0.
int main(int argc, char* argv[])
{
    CefEnableHighDPISupport();
    CefRefPtr<CefApp> app = new QCefViewRenderApp;
    CefMainArgs args(argc, argv);
    const int code = CefExecuteProcess(args, app, nullptr);
    app = nullptr;
    return code >= 0 ? code : 0;
}
