#pragma once

#include "render/CefRenderSide.h"

// The browser side's view of a frame of an in-process render side: what the browser side
// sends to the renderer through it arrives there.
class CefLoopFrame : public CefPassiveFrame
{
public:
    CefLoopFrame(CefRenderSide* side, int browserId, int64 id, bool main)
        : side_(side), browserId_(browserId), id_(id), main_(main)
    {
    }
    bool IsValid() override { return true; }
    void ExecuteJavaScript(const CefString&, const CefString&, int) override {}
    bool IsMain() override { return main_; }
    CefString GetName() override { return CefString(); }
    int64 GetIdentifier() override { return id_; }
    CefRefPtr<CefFrame> GetParent() override { return nullptr; }
    CefString GetURL() override { return CefString(); }
    CefRefPtr<CefBrowser> GetBrowser() override { return side_->browser(browserId_); }
    void SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) override
    {
        if (target == PID_RENDERER)
            side_->processMessage(browserId_, id_, message->Copy());
    }

private:
    CefRenderSide* side_;
    int browserId_;
    int64 id_;
    bool main_;
    IMPLEMENT_REFCOUNTING(CefLoopFrame);
};
