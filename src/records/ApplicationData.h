#pragma once

#include <QList>
#include <QMap>
#include <QMultiMap>
#include <QString>
#include <QStringList>

#include "records/RecordField.h"

class AnswerCut;

namespace Json { class Value; }

// Picture of an application without an icon of its own.
extern const char *const DEFAULT_APP_ICON;   // "Resources/images/FriendDetail/ic_portrait_public.png"

// One node of the workbench trees: a folder, a category or group, or an
// application. A node holds its children.
class CApplicationDataNew
{
public:
    using KnownApps = QMap<QString, CApplicationDataNew>;

    // Reply modes of parseAppCenterJson.
    enum AppCenterMode {
        RecommendMode = 0,
        PopularMode = 1,
        CommonMode = 2,
        CenterMode = 4,
        AddedGroupMode = 5,
    };
    // parseAppGroup*Json computes remind marks only in this mode.
    static const int RemindMode = 3;

    CApplicationDataNew() = default;

    VEMBRO_FIELD(QString, appCode, AppCode);
    VEMBRO_FIELD(QString, parentId, ParentId);
    VEMBRO_FIELD(QString, name, Name);
    VEMBRO_FIELD(QString, description, Description);
    VEMBRO_FIELD(QString, pcUrl, PcUrl);
    VEMBRO_FIELD_GET(QString, icon, Icon);
    VEMBRO_FIELD(QString, iconPath, IconPath);
    VEMBRO_FIELD(bool, defaultNavigator, DefaultNavigator) = false;
    VEMBRO_FIELD(QString, menuName, MenuName);
    VEMBRO_FIELD(QString, contactWay, ContactWay);
    VEMBRO_FIELD(QString, appText1, AppText1);
    VEMBRO_FIELD(QString, appText2, AppText2);
    VEMBRO_FIELD(QString, subject, Subject);
    VEMBRO_FIELD(int, subType, SubType) = 0;
    VEMBRO_FIELD(bool, bindService, BindService) = false;
    VEMBRO_FIELD(bool, isAdd, IsAdd) = false;
    VEMBRO_FIELD(QList<CApplicationDataNew>, children, Children);
    VEMBRO_FIELD(QString, sortKey, SortKey);
    VEMBRO_FIELD(int, pclevel, Pclevel) = -1;
    VEMBRO_FIELD(int, remindVersion, RemindVersion) = 0;
    VEMBRO_FIELD(int, nodeKind, NodeKind) = 2;   // 0 folder, 1 category or group, 2 application
    VEMBRO_FIELD(KnownApps, knownApps, KnownApps);
    VEMBRO_FIELD(bool, hasRemind, HasRemind) = false;
    VEMBRO_FIELD(bool, hasNewRemind, HasNewRemind) = false;
    VEMBRO_FIELD(int, appNumber, AppNumber) = 0;
    VEMBRO_FIELD(bool, global, Global) = false;
    VEMBRO_FIELD(bool, immutable, Immutable) = false;
    VEMBRO_FIELD(bool, showName, ShowName) = false;
    VEMBRO_FIELD(bool, isAdded, IsAdded) = false;
    VEMBRO_FIELD(qint16, count, Count) = 0;
    VEMBRO_FIELD(QString, version, Version);
    VEMBRO_FIELD(int, centerIndex, CenterIndex) = 0;
    VEMBRO_FIELD(bool, frequentlyUsed, FrequentlyUsed) = false;
    VEMBRO_FIELD(QString, popularParentId, PopularParentId);
    VEMBRO_FIELD(QString, commonParentId, CommonParentId);
    VEMBRO_FIELD(int, popularIndex, PopularIndex) = -1;
    VEMBRO_FIELD(int, commonIndex, CommonIndex) = -1;
    VEMBRO_FIELD(bool, remind, Remind) = false;
    VEMBRO_FIELD(QList<CApplicationDataNew>, appList, AppList);
    VEMBRO_FIELD(bool, inFolder, InFolder) = false;
    VEMBRO_FIELD(QString, folderName, FolderName);
    VEMBRO_FIELD(int, folderIndex, FolderIndex) = -1;
    // Filled by the app-details request only.
    VEMBRO_FIELD(QString, contactUser, ContactUser);
    VEMBRO_FIELD(QString, groupName, GroupName);
    VEMBRO_FIELD(QStringList, pictureList, PictureList);

    // Stores the name and derives iconPath by the picture-path rule.
    void setIcon(const QString &name);

    bool operator==(const QString &code) const { return appCode == code; }

    // Every node below this one, in pre-order.
    QList<CApplicationDataNew> allDescendants() const;
    QStringList allDescendantCodes() const;
    // Children by code (a later child replaces an earlier one of the same code),
    // each followed by its own descendants, which may repeat a code.
    QMultiMap<QString, CApplicationDataNew> descendantMap() const;

    // Order of codes when sorting: case-sensitive, smaller first.
    static bool codeLessThan(const QString &left, const QString &right);

    // Readers of the application-centre and application-group replies. Each
    // fills this node and builds its children; false, and the node as it
    // was, when the reply is not an object or holds a value of a kind that
    // cannot be converted. Children are one level (or depth) below their
    // parent, all siblings on the same one. A reading builds at most
    // nodesLeft nodes below this one (OutsideBounds::kWorkbenchNodes when null), and
    // takes what it built off *nodesLeft, so readers of several trees share one budget.
    bool parseAppCenterJson(int level, const QString &parentId, const Json::Value &object, int mode,
                            qint64 *nodesLeft = nullptr);
    bool parseAppGroupJson(const QString &sortPrefix, const Json::Value &object, int mode,
                           qint64 *nodesLeft = nullptr);
    bool parseAppGroupLevelJson(const QString &sortPrefix, const Json::Value &object, int mode,
                                qint64 *nodesLeft = nullptr);
    bool parseAppGroupDepthJson(int depth, const QString &sortPrefix, const Json::Value &object, int mode,
                                qint64 *nodesLeft = nullptr);

private:
    enum class GroupReader { Plain, Level, Depth };

    void readAppCenter(int level, const QString &linkId, const Json::Value &object, int mode,
                       AnswerCut &cut, qint64 *nodesLeft);
    void readAppGroup(GroupReader reader, int depth, const QString &sortPrefix,
                      const Json::Value &object, int mode, AnswerCut &cut, qint64 *nodesLeft);
    void linkToParent(const QString &linkId, int mode);
    void updateRemindFromKnown();
};

// One visited workbench page (a mydeskbrowerhistory row).
class BrowserHistoryData
{
public:
    QString browerUrl;
    QString browerTitle;
    QString browerDate;
};
