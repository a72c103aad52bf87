#pragma once

#include <QByteArray>
#include <QDataStream>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

#include "common/BaseEvent.h"
#include "common/ModuleIds.h"
#include "records/ContactData.h"
#include "records/MessageData.h"
#include "records/MucData.h"
#include "records/ServiceNumData.h"

class DingMsgData;
class FavoriteWebData;
class PopupMsgData;
class ServiceMsgData;
class VoteMsgData;

// The shell's outgoing half of the event bus: every request the shell makes of a plugin
// (and a few it makes of itself) is one static sender here. No instance is needed.
//
// Records go out as heap copies owned by the event (BaseEvent::attachHeapCopy); the
// receiver takes them. Queries read their answer from BaseEvent::answerPayload, so a query
// nobody answered yields a default value, never its own request bytes.
class MainEventProcess : public QObject
{
    Q_OBJECT

public:
    explicit MainEventProcess(QObject* parent = nullptr);
    ~MainEventProcess() override;

    // ---- general ----
    static bool isOnline();
    static UserInfoData getUserInfoData();
    static bool isFeatureEnabled(int feature);

    // Returns the image to show for a head; asks the friend manager for a newer one.
    static QString getHeadImagePath(const QString& jid, const QString& path, int type, const QString& extra);

    enum : int
    {
        EVT_DOWNLOAD_HEAD_IMAGE = 4636,
        EVT_REFRESH_HEAD_IMAGE = 4637,
    };

    // ---- chat UI plugin ----
    enum : int
    {
        EVT_OPEN_CHAT = 4187,
        EVT_BRELINVIEW_4196 = 4196,
        EVT_OPEN_CHAT_SESSION = 4252,
        EVT_OPEN_MESSAGE_MANAGER = 4254,
        EVT_REMOVE_UNREAD_BY_ID = 4255,
        EVT_START_SCREENSHOT = 4257,
        EVT_BRELINVIEW_MESSAGES = 4259,
        EVT_BRELINVIEW_4260 = 4260,
        EVT_OPEN_LINK_IN_CHAT = 4261,
        EVT_BRELINVIEW_MESSAGE = 4347,
        EVT_BRELINVIEW_MESSAGE_FLAG = 4348,
        EVT_OPEN_CHAT_BY_JID = 4381,
        EVT_OPEN_GROUP_CHAT = 4382,
        EVT_SHARE_TO_CHAT = 4419,
        EVT_BRELINVIEW_4487 = 4487,
        EVT_BRELINVIEW_4493 = 4493,
        EVT_BRELINVIEW_SHOW_PICTURE = 4494,
        EVT_FORWARD_FAVORITE_FILE = 4495,
        EVT_BRELINVIEW_4514 = 4514,
        EVT_FAVORITE_FORWARD_MSG = 4523,
        EVT_VIEW_REMOTE_REQUEST = 4571,
        EVT_REFUSE_REMOTE_REQUEST = 4573,
        EVT_ACCEPT_REMOTE_REQUEST = 4574,
        EVT_LOGIN_SUCCESS_CHAT = 4600,
        EVT_FEATURES_CHANGED = 4602,
        EVT_FORWARD_FAVORITE = 4669,
        EVT_FORWARD_FAVORITE_TEXT = 4670,
        EVT_BRELINVIEW_4684 = 4684,
        EVT_CHAT_TAB_CLICKED = 4685,
        EVT_VOTE_LAUNCHED_TO_CHAT = 4716,
        EVT_VOTE_MENU = 4719,
        EVT_FORWARD_FAVORITE_ITEM = 4725,
        EVT_BRELINVIEW_BUSY = 4751,
        EVT_BRELINVIEW_4800 = 4800,
        EVT_VIEW_URGENT_MSG = 4837,
        EVT_APP_TASK_LIST = 4923,
        EVT_BRELINVIEW_LOGOUT = 4938,
        EVT_MAIL_SCHEDULE = 5008,
        EVT_MAIL_SCHEDULE_SELECT = 5009,
        EVT_BRELINVIEW_5064 = 5064,
        EVT_MAIN_WINDOW_RESIZING = 5074,
        EVT_MARK_URGENT_MSG_READ = 5093,
    };

    static void forwardFavoriteFile(const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                                    const QString& s5);
    static void acceptRemoteRequest(const PopupMsgData& request);
    static void sendChatTabClicked();
    static void sendBrelinview4196(const QString& s1, const QString& s2);
    static void sendFavoriteForwardMsg(const QString& s1, const MessageData& message, const QString& s2);
    static void sendLoginSuccessChat();
    static QStringList sendAppTaskList();
    static QMap<QString, QList<MessageData>> sendBrelinviewMessages();
    static int sendBrelinviewLogout();
    static QString openLinkInChat(const QString& link);
    static QString sendBrelinview4260(const QString& text);
    static int removeUnreadById(const QString& id);
    static QString sendMailScheduleSelect(int value);
    static QString sendMailSchedule(int value, bool flag);
    static void notifyMainWindowResizing();
    static void sendBrelinviewBusy(bool busy);
    static void sendBrelinviewMessageFlag(qint64 address, bool flag);
    static void viewUrgentMsg(const DingMsgData& message, int value);
    static void markUrgentMsgRead(const QString& msgKey, bool read);
    static void viewRemoteRequest(const PopupMsgData& request);
    static void sendFeaturesChanged();
    static void sendBrelinview4487(bool flag, const QString& text);
    static void sendLaunchedVoteToChat(const QString& targetId, const VoteMsgData& vote);
    static void sendBrelinview4800(const QString& text);
    static void openChat(const QString& jid, bool flag1, bool flag2);
    static void sendShareToChat(const QString& s1, const QString& s2, const QStringList& list);
    static void sendBrelinview5064();
    static void openGroupChat(const MucData& muc, bool flag);
    static void sendBrelinview4684();
    static void sendRefuseRemoteRequest(const PopupMsgData& request);
    static void sendBrelinviewMessage(qint64 address);
    static void openChatByJid(const QString& jid, bool flag);
    static void sendBrelinview4514(const QString& text);
    static void openChatSession(const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                                bool flag);
    static void openMessageManager(const QString& jid);
    static void sendBrelinview4493(const QString& text);
    static void forwardFavoriteItem(int value, const QString& s1, const QString& s2);
    static void forwardFavorite(const QString& target, const ServiceMsgData& message);
    static void forwardFavoriteText(const QString& target, const FavoriteWebData& web);
    static void startScreenshot();
    static void sendVoteMenu(const VoteMsgData& vote);
    static void sendBrelinviewShowPicture(const QString& current, const QStringList& pictures);

    // ---- chat manager and data cache plugins ----
    enum : int
    {
        EVT_QUERY_FRIEND_DATA = 4156,
        EVT_CANCEL_FAVORITE_FILE_DOWNLOAD = 4292,
        EVT_FILE_OPERATION = 4296,
        EVT_BRELIN_4298 = 4298,
        EVT_BRELIN_CONNECTION = 4299,
        EVT_REQUEST_HEAD_IMAGE = 4338,
        EVT_SET_MY_STATUS = 4400,
        EVT_QUERY_GROUP = 4421,
        EVT_FILE_OFFER = 4456,
        EVT_SERVICE_NUM_SUBSCRIBE = 4624,
        EVT_OSKARY_4625 = 4625,
        EVT_QUERY_SERVICE_NUM = 4630,
        EVT_BRELIN_FILE = 4722,
        EVT_QUERY_AGENT = 4753,
        EVT_QUERY_CHANNEL = 4804,
        EVT_FRIEND_NAME_PINYIN = 5006,
    };

    static void cancelFavoriteFileDownload(const QString& fileId);
    static bool sendFileOperation(const QString& text);
    static MucData queryGroup(const QString& roomId);
    static QString sendFileOffer(const QString& s1, const QString& s2, const QString& s3);
    static bool sendBrelin4298();
    static void sendBrelinFile(const QString& s1, const QString& s2, const QString& s3, const QString& s4,
                               const QString& s5, qint64 fileSize);
    static void sendBrelinConnection(bool connected);

    static void sendOskary4625(const QString& s1, const QString& s2);
    static AgentData queryAgent(const QString& userId);
    static CSChannelData queryChannel(const QString& channelJid);
    static FriendData getFriendData(const QString& jid);
    static CServiceNumData queryServiceNum(const QString& serviceId);
    static bool requestHeadImage(const QString& jid);
    static void setMyStatus(int status);
    static void sendFriendNamePinyin(const QMap<QString, QString>& pinyinByJid);
    static void sendServiceNumSubscribe(const CServiceNumData& serviceNum);

    // ---- login, friend, other plugins and several receivers ----
    enum : int
    {
        EVT_LOGIN_UPDATE_STATE = 4100,
        EVT_REQUEST_VCARD = 4157,
        EVT_REQUEST_VCARDS = 4158,
        EVT_START_LOGIN = 4178,
        EVT_DOVANEVIEW_4199 = 4199,
        EVT_HARRELVIEW_4200 = 4200,
        EVT_HARRELVIEW_SHOW = 4202,
        EVT_RELOGIN_AFTER_REGISTER = 4205,
        EVT_RELOGIN_AFTER_CHANGE_COMPANY = 4206,
        EVT_GRAY_UPDATE_CHECK = 4207,
        EVT_OPEN_HOTKEY_SETTINGS = 4227,
        EVT_SHOW_LOGIN_WINDOW = 4230,
        EVT_QUIT_LOGIN_WINDOW = 4231,
        EVT_RELOGIN_WITH_SETTINGS = 4235,
        EVT_PASSWORD_CHANGED = 4245,
        EVT_HARRELVIEW_4247 = 4247,
        EVT_SHOW_USER_CARD_AT = 4271,
        EVT_HARRELVIEW_SIGN_SHOW = 4272,
        EVT_SHOW_USER_CARD = 4278,
        EVT_PRESENCE_STATUS_CHANGED = 4279,
        EVT_OPEN_SETTINGS_PAGE = 4305,
        EVT_WENDRIX_OPEN = 4310,
        EVT_WENDRIX_4314 = 4314,
        EVT_LOGOUT = 4326,
        EVT_QUERY_NETWORK_SETTING = 4340,
        EVT_HARREL_MESSAGE = 4343,
        EVT_CONNECTION_RESTORED = 4355,
        EVT_DELETE_CONTACT = 4364,
        EVT_HARREL_4365 = 4365,
        EVT_HARREL_FLAG = 4492,
        EVT_WENDRIX_NOTICE = 4502,
        EVT_SKIN_CHANGED = 4524,
        EVT_OPEN_CLEAR_FILE_UI = 4538,
        EVT_DOVANE_STOP = 4578,
        EVT_PESSAM_OPEN = 4579,
        EVT_EXIT_NOTICE = 4599,
        EVT_QUERY_PRESENCE = 4604,
        EVT_DOVANEVIEW_4606 = 4606,
        EVT_REMOTE_REQUEST_REFUSED = 4618,
        EVT_MAXIMIZE_MAIN_WINDOW = 4663,
        EVT_OPEN_CONTACT_PAGE = 4668,
        EVT_OPEN_CONTACT_PAGE_FLAG = 4673,
        EVT_HARRELVIEW_4686 = 4686,
        EVT_SHARE_SERVICE_MSG_TO_FORUM = 4692,
        EVT_SHARE_LINK_TO_FORUM = 4693,
        EVT_WENDRIX_SIGN_SHOW = 4695,
        EVT_WENDRIX_4697 = 4697,
        EVT_WENDRIX_4698 = 4698,
        EVT_VOTE_LAUNCHED_TO_FORUM = 4715,
        EVT_AV_INVITE_REPLY = 4744,
        EVT_SARVIN_4746 = 4746,
        EVT_OPEN_CALDUNE = 4752,
        EVT_EMOTICON_SELECTED = 4812,
        EVT_EMOTICON_SELECTED_2 = 4813,
        EVT_EMOTICON_PICKER_HIDDEN = 4818,
        EVT_AV_INVITE_ANSWER = 4871,
        EVT_LORVICK_EXIT = 4872,
        EVT_JOIN_LIVE = 4877,
        EVT_LORVICK_4900 = 4900,
        EVT_LORVICK_4901 = 4901,
        EVT_LORVICK_4902 = 4902,
        EVT_SHOW_HARRELVIEW = 4908,
        EVT_SHOW_TARNEL = 4909,
        EVT_HARRELVIEW_4910 = 4910,
        EVT_REFRESH_ORG_WIDGET = 4914,
        EVT_REFRESH_LOGIN_DATA = 4915,
        EVT_WENDRIX_OPEN_2 = 4928,
        EVT_TARNEL_SHOW = 4952,
        EVT_TARNEL_FLAG = 5001,
        EVT_LORVICK_CONNECTION = 5045,
        EVT_LORVICK_MENU = 5058,
        EVT_LIVE_APPOINT = 5070,
        EVT_LIVE_LINK = 5071,
    };

    // Login manager and login pages. The relogin with settings goes to the login manager
    // when `toLoginManager`, else to the friend manager, with the same payload.
    static void sendReloginWithSettings(const QString& s1, const QString& s2,
                                        const class NetworkSettingData& settings, bool toLoginManager);
    static void sendDovaneStop();
    // The login manager's settings as a new record the caller owns; a default record when
    // the login manager did not answer.
    static std::unique_ptr<class NetworkSettingData> queryNetworkSetting();
    static void refreshLoginData(const QString& companyName, const QString& s2);
    static void sendPasswordChanged(const QString& employeeCode, const QString& newPassword);
    static void showLoginWindow();
    static void sendDovaneview4606();
    static void sendLoginUpdateState(bool state);
    static void sendQuitLoginWindow();
    static void sendReloginAfterChangeCompany(const QString& companyCode, const QString& account,
                                              const QString& password);
    static void sendReloginAfterRegister(const QString& userPhone, const QString& password);
    // The answer as given, all 64 bits; 0 when nobody answered.
    static qint64 sendDovaneview4199();
    static void startLogin(const QString& action, const QString& userId, bool flag, const QString& extra);

    // Friend manager and contact pages.
    static QString sendHarrel4365();
    static PresenceData queryPresence(const QString& jid);
    static void requestVcards(const QStringList& jids, const QStringList& versions, bool flag);
    static void requestVcard(const QString& jid);
    static void deleteContact(const QString& jid, bool flag);
    static void sendHarrelFlag(bool flag);
    static void sendHarrelMessage(qint64 address);
    static void sendHarrelviewSignShow();
    static bool sendHarrelview4200(const QString& text);
    static void showUserCard(const QString& jid);
    static void openContactPage(const QString& jid);
    static void openContactPageFlag(const QString& jid, bool flag);
    static void refreshOrgWidget();
    static void sendHarrelviewShow(bool maximized);
    static void sendHarrelview4686();
    static void sendHarrelview4247();
    static void showUserCardAt(const QString& userId, int x, int y, int value, bool flag1, bool flag2);
    static void sendHarrelview4910();
    static void showHarrelview();

    // Settings, workbench, customer service, files and voice.
    static void openClearFileUi();
    static void openHotKeySettings();
    static void openSettingsPage(int page);
    static void showTarnel();
    static void sendTarnelShow(bool flag);
    static void sendTarnelFlag(bool flag);
    static void openCaldune();
    static void sendPessamOpen(const QString& s1, const QString& s2);
    static void sendSarvin4746();

    // Moments.
    static void sendWendrixSignShow();
    static void sendLaunchedVoteToForum(const VoteMsgData& vote);
    static void sendWendrixNotice(bool flag, int value1, int value2, const QString& text);
    static void sendWendrixOpen(bool flag, const QString& text, const QByteArray& data, int type);
    static void sendWendrix4697();
    static void sendWendrix4314(bool flag);
    static void sendWendrixOpen2(bool flag, const QString& text, const QByteArray& data, int type);
    static void sendWendrix4698(int value);

    // Multimedia.
    static void sendLorvickConnection(const QString& text);
    static void sendLorvickExit();
    static void joinLive(const QString& text);
    static void sendAvInviteReply(const QString& text, int reply);
    static void sendAvInviteAnswer(const QString& text, int value1, int value2);
    static void sendLorvick4900();
    static void sendLorvick4901();
    static void sendLorvick4902();
    static void sendLiveLink(const QString& text);
    static void sendLiveAppoint(const QString& text, int value);
    static void sendLorvickMenu();

    // The shell itself: handled later by its own handler.
    static void sendGrayUpdateCheck();
    static void shareServiceMsgToForum(const class DynamicServiceContent& share);
    static void shareLinkToForum(const class DynamicLinkContent& link);

    // Several receivers: one event per receiver, in a fixed order; a record goes out as one
    // heap copy per event.
    static void notifyConnectionRestored();
    static void notifyEmoticonPickerHidden(bool flag, int value);
    static void sendSelectedEmoticon(const QString& s1, const QString& s2, const QString& s3, int value);
    static void sendSelectedEmoticonToChat(const QString& s1, const QString& s2, const QString& s3, int value);
    static void logout();
    static void setPresenceStatus(int status, int previousStatus);
    static void notifyExit();
    static void refuseRemoteRequest(const PopupMsgData& request);
    static void broadcastSkinChange(const class SysUIData& skin);
    static void broadcastMaximizeMainWindow();

    // The SIP phone pop-up's actions: nothing is sent.
    static void acceptSipPhoneCall(const QString& s1, const QString& s2);
    static void lookupSipPhoneCall(const QString& s1, const QString& s2);
    static void refuseSipPhoneCall(const QString& s1, const QString& s2);

    // ---- end of senders ----

private:
    // One outgoing event under construction: fields are written straight into its
    // payload, heap copies are attached to it (the event frees any copy nobody takes).
    class Outgoing
    {
    public:
        Outgoing(int code, const QString& receiver, bool async, const QString& sender = shellId());
        ~Outgoing();
        Outgoing(const Outgoing&) = delete;
        Outgoing& operator=(const Outgoing&) = delete;

        template <class T>
        Outgoing& operator<<(const T& field)
        {
            out() << field;
            return *this;
        }

        // Writes a heap copy of the record as its address.
        template <class T>
        qint64 writeCopy(const T& record)
        {
            const qint64 address = m_event->attachHeapCopy(new T(record));
            out() << address;
            return address;
        }

        // Also carries the address in the event's `values`.
        Outgoing& withValue(qint64 address);
        Outgoing& withFlag(bool flag);

        // Posted: Qt owns the event from here. Synchronous: delivered at once.
        void deliver();
        // Synchronous delivery; the answer, or an empty array when nobody answered.
        QByteArray ask();
        // The answer's record address, taken from the delivered event. `Owned`: the sender
        // deletes the answering plugin's record; otherwise it only reads it.
        template <class T>
        T askRecord(bool owned)
        {
            const QByteArray answer = ask();
            QDataStream in(answer);
            qint64 address = 0;
            in >> address;
            if (address == 0)
                return T();
            // A plugin may lend the record even where the shell would own a copy.
            if (owned && m_event->holdsHeapCopy<T>(address)) {
                if (std::unique_ptr<T> record = m_event->takeHeapCopy<T>(address))
                    return *record;
            }
            // A lent record, or one left to the plugin.
            if (const T* record = m_event->peekRecord<T>(address))
                return *record;
            return T();
        }

    private:
        // A receiver that writes its answer straight into the payload is not heard; say
        // so, so the plugin's author learns why.
        static void warnUnmarkedAnswer(int code, const QString& receiver);
        // A reference, so no sender function builds and drops a string of its own.
        static const QString& shellId();
        // Made on the first field: most events carry none, and a stream costs a buffer object.
        QDataStream& out();

        std::optional<BaseEvent> m_local;
        BaseEvent* m_event = nullptr;
        std::optional<QDataStream> m_out;
        bool m_async;
        bool m_delivered = false;
    };
};
