/*
 * Names each product page once and gives each one a bridge class and a delegate class to go with
 * it. The enumerator is what ties the parts together: the macro passes it to values(), and the
 * result goes to the delegate's base class, so a RenderDelegate needs no constructor arguments.
 * createDelegates() hands back the finished set, which the render application stores and walks
 * through for its callbacks. A new page therefore needs an enumerator, its values and a macro
 * line, plus a delegate in createDelegates().
 */
#pragma once

#include "webprocess/QCefPageBridge.h"

// The twenty-one kinds of product page, in the order their delegates are created and visited.
namespace QCefPages {

enum Page {
    ChatView,
    ChatRecord,
    MergeMsg,
    BurnMsg,
    NailMsg,
    Announce,
    ChkUsrForm,
    Complaint,
    FavorDynamic,
    ChatMsgLog,
    Forum,
    Dynamic,
    WorkBench,
    Mail,
    LoginTray,
    VideoChatMsg,
    WebTabInner,
    CaptchaPlatform,
    Nosey,
    MyUpcoming,
    Campaign,
    // Not a page: it stands last so that its value equals the number of pages, 21 with ChatView at
    // 0 and Campaign at 20. New pages go before it.
    PageCount
};

const std::vector<QCefPageValues>& table();
// Called from the constructor of each RenderDelegate below, so a page's values must be obtainable
// by the time its delegate is created.
const QCefPageValues& values(Page page);
// One delegate per page, in table order.
QCefViewRenderApp::DelegateSet createDelegates();

} // namespace QCefPages

// Each page's named bridge and delegate classes: thin, the table gives them their values.
#define VEMBRO_PAGE_CLASSES(Bridge, Delegate, page)                                                              \
    class Bridge : public QCefPageBridge                                                                         \
    {                                                                                                            \
    public:                                                                                                      \
        using QCefPageBridge::QCefPageBridge;                                                                    \
    };                                                                                                           \
    class Delegate                                                                                               \
    {                                                                                                            \
    public:                                                                                                      \
        class RenderDelegate : public QCefPageDelegateFor<Bridge>                                                \
        {                                                                                                        \
        public:                                                                                                  \
            RenderDelegate() : QCefPageDelegateFor<Bridge>(QCefPages::values(QCefPages::page)) {}                \
        };                                                                                                       \
    }

// Expands to QChatView, which inherits the bridge constructors, and QChatViewRD, whose nested
// RenderDelegate is built with values(ChatView). The macro body ends without a semicolon, so each
// use supplies its own.
VEMBRO_PAGE_CLASSES(QChatView, QChatViewRD, ChatView);
VEMBRO_PAGE_CLASSES(QChatRecord, QChatRecordRD, ChatRecord);
VEMBRO_PAGE_CLASSES(QBrelinViewMergeMsg, QBrelinViewMergeMsgRD, MergeMsg);
VEMBRO_PAGE_CLASSES(QBrelinViewBurnMsg, QBrelinViewBurnMsgRD, BurnMsg);
VEMBRO_PAGE_CLASSES(QNailMsg, QNailMsgRD, NailMsg);
VEMBRO_PAGE_CLASSES(QBrelinViewAnnounce, QBrelinViewAnnounceRD, Announce);
VEMBRO_PAGE_CLASSES(QBrelinViewChkUsrForm, QBrelinViewChkUsrFormRD, ChkUsrForm);
VEMBRO_PAGE_CLASSES(QBrelinViewComplaint, QBrelinViewComplaintRD, Complaint);
VEMBRO_PAGE_CLASSES(QFavorDynamic, QFavorDynamicRD, FavorDynamic);
VEMBRO_PAGE_CLASSES(QChatMsgLog, QChatMsgLogRD, ChatMsgLog);
VEMBRO_PAGE_CLASSES(QForum, QForumRD, Forum);
VEMBRO_PAGE_CLASSES(QDynamic, QDynamicRD, Dynamic);
VEMBRO_PAGE_CLASSES(QWorkBenchCefClient, QWorkBenchRenderDelegate, WorkBench);
VEMBRO_PAGE_CLASSES(QMailCefClient, QMailRenderDelegate, Mail);
VEMBRO_PAGE_CLASSES(QLoginTray, QLoginTrayRD, LoginTray);
VEMBRO_PAGE_CLASSES(QVideoChatMsg, QVideoChatMsgRD, VideoChatMsg);
VEMBRO_PAGE_CLASSES(QWebTabInner, QWebTabInnerRD, WebTabInner);
VEMBRO_PAGE_CLASSES(QCaptchaPlatform, QCaptchaPlatformRD, CaptchaPlatform);
VEMBRO_PAGE_CLASSES(QNosey, QNoseyRD, Nosey);
VEMBRO_PAGE_CLASSES(QMyUpcoming, QMyUpcomingRD, MyUpcoming);
// The class names need not match the enumerator; only the third argument, here Campaign, decides
// which values the delegate gets.
VEMBRO_PAGE_CLASSES(QProgrammersDay, QProgrammersDayRD, Campaign);

#undef VEMBRO_PAGE_CLASSES
