#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include "records/RecordField.h"

namespace Json { class Value; }

extern const char *const DEFAULT_CUSTOMER_ICON;    // "Resources/images/CommonCtrls/kvim_customer.png"

// Local file of a customer-service picture name.
QString customerIconPath(const QString &name);

// One workgroup of a customer-service channel.
class CSWorkGroupData
{
public:
    CSWorkGroupData() = default;

    VEMBRO_FIELD(QString, workgroupId, WorkgroupId);
    VEMBRO_FIELD(QString, channelId, ChannelId);
    VEMBRO_FIELD(QString, workgroupName, WorkgroupName);
    VEMBRO_FIELD(QString, welcome, Welcome);
    VEMBRO_FIELD(int, status, Status) = -2;
};

// One customer-service channel (a cs_channel row).
class CSChannelData
{
public:
    CSChannelData() = default;

    // Reads the "channel" object of a service number. On a value of the
    // wrong kind the record is left untouched and false is returned.
    bool parseJson(const Json::Value &channel);

    VEMBRO_FIELD(QString, channelId, ChannelId);
    VEMBRO_FIELD(QString, channelName, ChannelName);
    VEMBRO_FIELD(QString, photoName, PhotoName);
    VEMBRO_FIELD(QString, welcome, Welcome);
    VEMBRO_FIELD(QList<CSWorkGroupData>, workgroupList, WorkgroupList);
    VEMBRO_FIELD(int, status, Status) = 0;
    VEMBRO_FIELD(bool, allowClose, AllowClose) = false;
    VEMBRO_FIELD(qint64, version, Version) = 0;
    VEMBRO_FIELD(bool, allowOpen, AllowOpen) = false;
    VEMBRO_FIELD(bool, isAgentFormExist, IsAgentFormExist) = false;
    VEMBRO_FIELD(bool, isEnableRobot, IsEnableRobot) = false;
    VEMBRO_FIELD(QString, namePY, NamePY);
    VEMBRO_FIELD(QString, robotNickName, RobotNickName);
    VEMBRO_FIELD(QString, robotIcon, RobotIcon);
};

// One customer-service agent (a cs_agentInfo row).
class AgentData
{
public:
    AgentData() = default;

    bool operator==(const QString &jid) const { return agentJid == jid; }

    // Stores the name and derives iconPath by the icon path rule.
    void setIconName(const QString &name);

    VEMBRO_FIELD(QString, agentJid, AgentJid);
    VEMBRO_FIELD(QString, userName, UserName);
    VEMBRO_FIELD(QStringList, workGroupIds, WorkGroupIds);
    VEMBRO_FIELD(QString, channelId, ChannelId);
    VEMBRO_FIELD(QString, name, Name);
    VEMBRO_FIELD_GET(QString, iconName, IconName);
    VEMBRO_FIELD_GET(QString, iconPath, IconPath);
    VEMBRO_FIELD(int, agentExtra1, AgentExtra1) = 0;
    VEMBRO_FIELD(int, agentExtra2, AgentExtra2) = 0;
    VEMBRO_FIELD(int, maxChats, MaxChats) = 0;
    VEMBRO_FIELD(int, status, Status) = 0;
    VEMBRO_FIELD(qint64, version, Version) = -1;
};

// One chat-summary entry (a cs_chatsummary row); an entry may be a group.
class ChatSummaryData
{
public:
    ChatSummaryData() = default;

    VEMBRO_FIELD(QString, chatsumId, ChatsumId);
    VEMBRO_FIELD(bool, chatsumIsGrp, ChatsumIsGrp) = false;
    VEMBRO_FIELD(QString, chatsumName, ChatsumName);
    VEMBRO_FIELD(QString, chatsumCont, ChatsumCont);
    VEMBRO_FIELD(QString, chatsumPId, ChatsumPId);
};

// Sign-in status per workgroup id; carried between plugins.
class SignWorkGroupStatusData
{
public:
    SignWorkGroupStatusData() = default;

    VEMBRO_FIELD(QString, statusOwner, StatusOwner);
    using StatusMap = QMap<QString, int>;
    VEMBRO_FIELD(StatusMap, workGroupStatus, WorkGroupStatus);
};

// One entry of a service number's menu: an action (leaf) or a submenu.
class ServiceMenuItem
{
public:
    ServiceMenuItem() = default;

    // Reads one menu entry; unnamed children are dropped with their subtrees.
    // Throws what jsoncpp throws on a value of the wrong kind.
    static ServiceMenuItem fromJson(const Json::Value &entry);

    VEMBRO_FIELD(QString, name, Name);
    VEMBRO_FIELD(bool, leaf, Leaf) = false;
    VEMBRO_FIELD(int, type, Type) = 0;
    VEMBRO_FIELD(QString, value, Value);
    VEMBRO_FIELD(QString, pcLink, PcLink);
    VEMBRO_FIELD(QString, moLink, MoLink);
    VEMBRO_FIELD(QList<ServiceMenuItem>, children, Children);
};

// One official service number (a servicenumber / localservicenumber row).
class CServiceNumData
{
public:
    CServiceNumData() = default;

    // Stores the name and derives iconPath by the icon path rule.
    void setIcon(const QString &name);

    // Appends the named entries of the menu array to menuList and keeps the
    // text. A text that is not a JSON array leaves the record unchanged and
    // gives false.
    bool setMenuJson(const QString &text);

    // Reads one service-number object. On a value of the wrong kind the
    // record is left untouched and false is returned.
    bool parseJson(const Json::Value &object);

    VEMBRO_FIELD(QString, iServiceCode, IServiceCode);
    VEMBRO_FIELD(QString, name, Name);
    VEMBRO_FIELD(QString, description, Description);
    VEMBRO_FIELD_GET(QString, icon, Icon);
    VEMBRO_FIELD_GET(QString, iconPath, IconPath);
    VEMBRO_FIELD(int, subType, SubType) = 0;
    VEMBRO_FIELD(bool, isSub, IsSub) = false;
    VEMBRO_FIELD(bool, isInteractive, IsInteractive) = false;
    VEMBRO_FIELD(QString, subject, Subject);
    VEMBRO_FIELD(QString, contactWay, ContactWay);
    VEMBRO_FIELD(QList<ServiceMenuItem>, menuList, MenuList);
    VEMBRO_FIELD_GET(QString, menuJson, MenuJson);
    VEMBRO_FIELD(bool, fold, Fold) = false;
    VEMBRO_FIELD(bool, serviceFlag, ServiceFlag) = false;
    VEMBRO_FIELD(int, status, Status) = 0;
    VEMBRO_FIELD(CSChannelData, channel, Channel);
    VEMBRO_FIELD(QString, version, Version) = QStringLiteral("-1");
    VEMBRO_FIELD(QString, namePY, NamePY);
    VEMBRO_FIELD(bool, openWatermark, OpenWatermark) = false;

private:
    void appendMenuArray(const Json::Value &array);
};
