#pragma once

#include <QList>
#include <QNetworkProxy>
#include <QString>
#include <QStringList>
#include <QVariantList>

// One stored chat message: a row of msgrecord, of the per-chat tables and of
// agentMessage, which share its columns.
class DBMessageSave
{
public:
    // The columns that readRow expects, in this order.
    static QStringList rowColumns();

    // Replaces the row's fields with one row whose values follow rowColumns();
    // the extension columns land in the fields of the row's message_type. A
    // row with fewer values leaves the record as it was and gives false.
    bool readRow(const QVariantList &row);

    QString message_flag;
    QString jid;
    QString unique_jid;
    QString content;
    QString true_content;
    QString sender;
    QString time;
    QString ztime;
    QString title_color;
    QString id;
    int message_type = 0;
    QString locationExt1;
    QString locationExt2;
    QString mediaExt1;
    QString videoExt2;
    QString videoAtList;
    QString fileExt3 = QStringLiteral("1");
    QString videoRotateFor4;
    QString voiceExt2;
    QString cardExt3;
    QString cardExt2;
    QString cardExt1;
    QString receivedExt1;
    QString receivedExt2;
    QString messageid;
    QString receivetime;
    QString fileExt1;
    QString fileExt2;
    int readed = 0;
    QString videoRotate;
    QString senderJid;
    QString type20Ext1;
    QString msgStatus;
    QString burnFlag = QStringLiteral("F");
    QString atlist;
    QString sequenceId;
    int ext1Number = 0;
    QString textExt1;
    int textExt2Number = 0;
    QString textExt3;
    QString type44Ext1;
    QString type44Ext2;
    QString type51Text;
    int type51Number = 0;
    int ext2Number = 0;
    QString picSubDir;
    bool bIsSecurity = false;
    QString spareText48;
};

// Local copy of a transferred file (a localfileinfonew row).
class LocalFileData
{
public:
    QString spareText1;
    QString filepath;
    QString filetime;
    QString fromJid;
    QString fileId;
    QString fileSize;
    int type = 0;
    int sendType = 0;
};

// Remote-assistance request (kind 1) or the user's refusal (kind 2).
class PopupMsgData
{
public:
    int kind = 0;
    int requestNo = 0;
    QString spareText3;
    bool spareFlag4 = false;
    bool spareFlag5 = false;
    QString spareText6;
    QString peerJid;
    QString peerName;
    int spareNumber9 = 0;
    bool spareFlag10 = false;
    bool spareFlag11 = false;
    QString spareText12;
    QString spareText13;
    int spareNumber14 = 0;
    QString spareText15;
    QString spareText16;
    int spareNumber17 = 0;
    int spareNumber18 = 0;
};

// The login plugin's settings; the shell itself reads only userAccount, addMemberCheck
// and isAgent.
class NetworkSettingData
{
public:
    int spareNumber1 = 0;
    QString userAccount;
    QString spareText3;
    int spareNumber4 = 0;
    QString spareText5;
    QString spareText6;
    int spareNumber7 = 0;
    QString spareText8;
    QString spareText9;
    QString spareText10;
    int spareNumber11 = 0;
    bool spareFlag12 = false;
    bool spareFlag13 = false;
    QNetworkProxy proxy{QNetworkProxy::NoProxy};
    QString spareText15;
    QString spareText16;
    QString spareText17;
    QString spareText18;
    QString spareText19;
    QString spareText20;
    QString spareText21;
    QString spareText22;
    QString spareText23;
    bool addMemberCheck = false;
    QString spareText25;
    // The user signs in as a customer-service agent.
    bool isAgent = false;
    QString spareText27;
    QString spareText28;
    bool spareFlag29 = false;
    bool spareFlag30 = false;
    bool spareFlag31 = false;
    bool spareFlag32 = false;
    bool spareFlag33 = false;
    bool spareFlag34 = false;
    bool spareFlag35 = false;
    QString spareText36;
    bool spareFlag37 = false;
    bool spareFlag38 = false;
    bool spareFlag39 = false;
    bool spareFlag40 = true;
    bool spareFlag41 = false;
};

// Three texts carried together for the plugins.
class LaterMsgEntry
{
public:
    QString spareText1;
    QString spareText2;
    QString spareText3;
};

// A message the user chose to handle later.
class LaterMsgData
{
public:
    QString laterId;
    QString spareText2;
    QString spareText3;
    QString spareText4;
    QString laterContent;
    int spareNumber6 = 0;
    QString remindTime;
    bool spareFlag8 = false;
    QList<LaterMsgEntry> spareList9;
    QString spareText10;
    QString spareText11;
    QString spareText12;
};
