#pragma once

#include "records/ApplicationData.h"
#include "records/DBApplicationDataNew.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// The workbench's local copy in "basicInfo.db": the application catalogue, the popular list,
// the application centre, each role's recommended, common and centre placements with their
// versions, the app-number lists, the browse history and the application task list.
//
// Group types of the desk lists: 0 recommended (per role), 1 popular (per user, the role is
// ignored), 2 common and 3 centre of a role (both kept in the role's relation rows).
class DBWorkBenchApp
{
public:
    // Catalogue and desk lists. A write answers whether its last statement succeeded.
    static bool saveApplication(const DBApplicationDataNew& app);
    static bool saveWorkBenchAllAplication(const QString& roleId, const DBApplicationDataNew& app,
                                           int nGroupType);
    // Not in popular: the popular row is removed instead.
    static bool savePopularApplication(const DBApplicationDataNew& app);
    static bool saveDeskRecommendApplication(const QString& roleId, const DBApplicationDataNew& app);
    // A new relation row starts outside the popular list; an update takes the record's mark.
    static bool saveRoleRelationApplication(const QString& roleId, const DBApplicationDataNew& app,
                                            int nGroupType);
    static bool saveWorkBenchAllCenterApplication(const DBApplicationDataNew& app);
    // Type 0 removes the recommended row, 1 clears the popular mark of the relation row,
    // others remove the relation row and, once nothing shows the application any more,
    // its catalogue row.
    static bool delApplicationInRole(const QString& roleId, const QString& appCode, int nType);
    static bool delApplicationInCenter(const QString& appCode);
    static bool clearPopularApplications();

    // Rows in database order; the caller sorts by its indexes.
    static QVector<DBApplicationDataNew> getWorkBenchApplications(const QString& roleId, int nGroupType);
    static QVector<DBApplicationDataNew> getPopularApplications();
    static QVector<DBApplicationDataNew> getCenterApplications();

    // Versions: opaque texts; "-1" when none or an empty one is stored.
    static bool saveWorkBenchVersion(const QString& roleId, int nGroupType, const QString& version);
    static bool savePopularVersion(const QString& version);
    static bool saveWorkBenchCenterVersion(const QString& version);
    static QString getWorkBenchVersion(const QString& roleId, int nGroupType);
    static QString getPopularVersion();
    static QString getWorkBenchCenterVersion();

    // Only an existing relation row is marked; false when there is none.
    static bool updateApplicationTip(const QString& roleId, const QString& appCode, bool bIsTip);

    // App numbers. Deleting only marks a row (and clears its tip); saving it again unmarks it.
    static bool saveRecommendApplication(const DBApplicationDataNew& app);
    static bool delRecommendApplication(const QString& appCode);
    static bool delCommonApplication(const QString& appCode);
    static QVector<DBApplicationDataNew> getCommonApplications();
    static QVector<DBApplicationDataNew> getRecommendApplications();
    static void saveAppNumberInfoVersion(const QString& myJid, const QString& version);
    // "-1" when the account has no row; a stored empty text is returned as it is.
    static QString getAppNumberInfoVersion(const QString& myJid);
    static bool updateApplication(const QString& appCode, bool bIsTip);

    // Browse history: the 10 newest pages by the text of their date.
    static void saveBrowserHistory(const QList<BrowserHistoryData>& listHistory);
    static QList<BrowserHistoryData> getBrowserHistory();

    // Task list: application code to menu name. Entries with an empty code or name are skipped.
    static void saveApplicationTaskList(const QMap<QString, QString>& mapAppTaskList);
    static void delApplicationTaskList(const QStringList& appTaskList);
    static QMap<QString, QString> getApplicationTaskList();
    static bool isApplicationTaskExist(const QString& appCode);
};
