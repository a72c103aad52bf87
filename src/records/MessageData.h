/*
 * Holds one chat message as a plain value: common fields, one body member for each kind of
 * message, and spare fields that the shell carries along unread. Every body member exists in every
 * message, so a reader picks the one to use from the type fields and not from a member's presence.
 * Copying copies all of it, and a later change to one copy does not reach the others. Equality
 * looks only at the two id fields, so containers that search by == find a message by identity,
 * whatever its content.
 */
#pragma once

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include "records/MergedMsgData.h"
#include "records/MessageBody.h"
#include "records/MessageEventData.h"
#include "records/ServiceMsgData.h"

// Carried for the plugins.
class MessageExtraData
{
public:
    QString spareText1;
    QString spareText2;
    qint64 spareNumber1 = 0;
    // Default-constructed, this is an invalid QDateTime, not the epoch; test isValid() before
    // using it.
    QDateTime spareTime;
    QString spareText3;
    QString spareText4;
    int spareNumber2 = 0;
    int spareNumber3 = 0;
    QString spareText5;
    QString spareText6;
};

// Carried for the plugins.
class MessageSpareEntry
{
public:
    QString spareText1;
    QString spareText2;
    QString spareText3;
    QString spareText4;
    int spareNumber = 0;
};

// Carried for the plugins.
class MessageSpareTriple
{
public:
    QString spareText1;
    QString spareText2;
    QString spareText3;
};

// A chat message as every part of the program shares it. The fields named
// spare belong to the chat plugins; the shell only stores and copies them.
class MessageData
{
public:
    // A one-to-one message that carries a service-account body.
    bool hasServiceContent() const;

    // Same message: same relatedId and msgId; nothing else counts.
    bool operator==(const MessageData &other) const;
    // The negation of ==, so two copies of one message with different content are still not
    // "different"; compare the fields themselves to detect an edit.
    bool operator!=(const MessageData &other) const { return !(*this == other); }

    QString fromJid;
    QString memberJid;
    QString content;
    QString time;
    // A fresh record already counts as one-to-one, so in hasServiceContent only the empty service
    // code keeps it from passing.
    int chatType = 2;   // 2 one-to-one chat, 3 group chat
    bool spareFlag6 = false;
    QString groupJid;
    QString spareText8;
    bool spareFlag9 = false;
    QString nameColor;   // "#rrggbb" of the sender name in rendered views
    QString senderNick;
    QString displayName;
    bool spareFlag13 = false;
    // Half of the identity used by ==. Messages with relatedId "a" and msgId "1" or "2" differ,
    // while two records with both ids empty compare equal, so fill the ids before searching a
    // list.
    QString msgId;
    bool spareFlag15 = false;
    // Text, as are the size and rotation below: convert before calculating, and expect an empty
    // text when nothing was set.
    QString mediaDuration;
    QString mediaName;
    QString mediaSizeText;
    QString mediaLocalPath;
    QString mediaId;
    QString previewId;
    QString previewLocalPath;
    QString spareText23;
    QString previewName;
    QString videoRotation;
    bool spareFlag26 = false;
    bool spareFlag27 = false;
    bool spareFlag28 = false;
    bool spareFlag29 = false;
    // Type 39 makes hasServiceContent false even when serviceMsg holds a service code.
    int messageType = 0;   // numbering of the store's message_type column
    QString latitudeText;
    QString longitudeText;
    QString address;
    QString mapLink;
    QString cardPicture;
    // Copied with the record, so a copy taken while this is raised stays raised until it is
    // lowered there too.
    bool cardBusy = false;   // raised while the card's avatar path is resolved
    QString cardCode;
    QString cardUid;
    QString cardName;
    QString spareText40;
    QString spareText41;
    QString fileName;
    QString fileSizeText;
    QString fileTime;
    QString fileId;
    bool spareFlag46 = false;
    QString cloudFileId;
    QString spareText48;
    MessageExtraData extra;
    bool spareFlag50 = false;
    // Starts at 1 where the other spare numbers start at 0, so clearing it to 0 does not restore a
    // fresh record.
    int spareNumber51 = 1;
    QString summaryText;
    QString spareText53;
    QString spareText54;
    QString spareText55;
    // One value per key: inserting a key again replaces its value, and iteration runs in key
    // order, not in order of arrival.
    QMap<QString, QString> propertyMap;
    QString rawContent;   // content as received when it is no JSON
    bool burnAfterReading = false;
    QString spareText59;
    QString spareText60;
    // The other half of the identity; changing it on one copy makes that copy unequal to the rest.
    QString relatedId;
    GroupEventMsgData groupEvent;
    ServiceMsgData serviceMsg;
    VoteMsgData vote;
    // A default kind of 0 also stands for "201", so kind alone does not show that a message
    // carries an agent event.
    AgentEventMsgData agentEvent;
    int spareNumber66 = 0;
    QStringList spareList67;
    QString spareText68;
    bool spareFlag69 = false;
    bool spareFlag70 = false;
    QString spareText71;
    QString spareText72;
    int contentType = 0;   // body kind of content
    QString spareText74;
    bool spareFlag75 = false;
    QString spareText76;
    QString spareText77;
    QString spareText78;
    QString spareText79;
    QString spareText80;
    QList<SubMsgData> subMessages;
    QStringList spareList82;
    QString spareText83;
    QString spareText84;
    QString spareText85;
    QString spareText86;
    QString spareText87;
    QString spareText88;
    QString spareText89;
    // Unlike propertyMap, a list of pairs keeps its order and may hold the same first text twice.
    QList<QPair<QString, QString>> spareList90;
    QString spareText91;
    int spareNumber92 = 0;
    bool spareFlag93 = false;
    QString spareText94;
    QString spareText95;
    QString spareText96;
    QString spareText97;
    int spareNumber98 = 0;
    QString spareText99;
    QString spareText100;
    QString spareText101;
    QString spareText102;
    int spareNumber103 = 0;
    int spareNumber104 = 0;
    int spareNumber105 = 0;
    QString spareText106;
    QString spareText107;
    QString spareText108;
    QString spareText109;
    int spareNumber110 = 0;
    int spareNumber111 = 0;
    QString spareText112;
    QString spareText113;
    QString spareText114;
    QString spareText115;
    QString spareText116;
    QString spareText117;
    int spareNumber118 = 0;
    int spareNumber119 = 0;
    QString spareText120;
    QString spareText121;
    int spareNumber122 = 0;
    QString spareText123;
    int spareNumber124 = 0;
    QString spareText125;
    QString spareText126;
    QString spareText127;
    QString spareText128;
    QString spareText129;
    QString spareText130;
    QString spareText131;
    QString spareText132;
    int spareNumber133 = 0;
    QString spareText134;
    QString spareText135;
    QString spareText136;
    QString spareText137;
    QString spareText138;
    QString spareText139;
    QString spareText140;
    QString spareText141;
    QString spareText142;
    QString spareText143;
    QString spareText144;
    QString spareText145;
    QString spareText146;
    int spareNumber147 = 0;
    QList<MessageSpareEntry> spareList148;
    QList<MessageSpareEntry> spareList149;
    QList<MessageSpareEntry> spareList150;
    QList<MessageSpareTriple> spareList151;
    QString spareText152;
    QString spareText153;
    // The default 0 falls under plain recall, so this value alone does not tell whether a message
    // was recalled.
    int recallType = 0;   // 1 sender, 2 administrator, 3 reported; else a plain recall
};
