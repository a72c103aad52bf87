#pragma once

#include "http/CHttpRequest.h"
#include "records/ApplicationData.h"
#include "records/MyUpcomingData.h"
#include "records/RoleInfo.h"

#include <QList>
#include <QMap>
#include <QString>

// The workbench app centre: roles, tasks, events, approvals, app lists and the centre
// tree, and adding, removing and searching apps. One object per call: create it, connect
// the result signal of the operation, call one builder. The call reports once on the
// signal of its own operation (a time-out too) or through signal_UserOverdue, and the
// object then releases itself. An answer that cannot be read is a failure.
class CHttpApplicationOperationNew : public CHttpRequest
{
    Q_OBJECT

public:
    explicit CHttpApplicationOperationNew(QObject* parent = nullptr);

    // Tasks, events, roles.
    void getAppTaskList();
    void getEventInfo();
    // Sends again while the answer is unusable, up to three sends in all.
    void getRoleList();

    // Approvals and usage statistics.
    void getWorkBenchAgencyInfo(int lastProcessId, int pageSize);
    void submitApproveProcess(QString strProcessId, QString strAdviceContent, QString strProcessStatus);
    // Only logged: usage statistics are not sent.
    void submitIappStatLogger(const QString& strAppCode, const QString& strExtra = QString());

    // Adding and removing apps. The role id is only logged; the widget type is handed back.
    void addApp(QString strRid, QString strAppCode, int nWidgetType);
    void addPopularApp(QString strRid, QString strAppCode, CApplicationDataNew searchAppData, int nWidgetType);
    void removeApp(QString strRid, QString strAppCode, int nWidgetType);
    void removePopularApp(QString strRid, QString strAppCode, int nWidgetType);
    void savePopularAppList(const QString& strRid, const QString& strPopularList);

    // My apps and popular apps.
    void getMyCommonApplication(QString strRid, QString strVersion);
    void getPopularAppList(const QString& strRid, const QString& strVersion);

    // The app centre.
    void listAppCenterTree(QString strRid, QString strVersion);
    void listAppsInCenterRequest(const QString& strRid);
    void listGroupApplication(QString strRid, QString strGroupId, int nParseMode);
    void listGroupTreeApplication(const QString& strGroupId);
    void getRecommendedAppList(const QString& strRid, const QString& strVersion);

    // Search, details, status.
    void searchRequest(QString strRid, QString strSearchKey);
    void getApplicationInfo(QString strRid, QString strAppCode);
    void checkWorkBenchStatus(const QString& strVersion);

    // The apps the caller already knows, by app code; the list readers compare with them.
    void setLocalAppMap(const QMap<QString, CApplicationDataNew>& map);

    // Reads a my-apps answer and emits signal_getMyCommonApplicationFinish; false, and no
    // signal, when the answer is no JSON object, a service failure or unreadable.
    bool parseMyCommonApplication(const QString& strJson);

signals:
    void signal_addPopularAppFinish(bool bSuccess, QString strAppCode, CApplicationDataNew m_searchAppData, int nWidgetType);
    void signal_removePopularAppFinish(bool bSuccess, QString strAppCode, int nWidgetType);
    void signal_addAppFinish(bool bSuccess, QString strAppCode, CApplicationDataNew groupAppData, int nWidgetType);
    void signal_removeAppFinish(bool bSuccess, QString strAppCode, int nWidgetType);
    // Declared for the plugins; never emitted.
    void signal_myNewApplications(CApplicationDataNew recommendAppInfo, QList<CApplicationDataNew> commonAppList,
                                  QString strVersion, CApplicationDataNew eventData);
    void signal_getMyCommonApplicationFinish(QString strCode, QList<CApplicationDataNew> commonAppList, QString strVersion);
    void signal_getMyApplicationFail();
    void signal_getNewApplicationInfo(bool bSuccess, CApplicationDataNew appInfo);
    void signal_applicationSearchFinish(bool bSuccess, QList<CApplicationDataNew> applicationList);
    // A service failure gives the service's code with an empty list; any other failure
    // signal_listAppCenterTreeFail.
    void signal_listAppCenterTreeFinish(QString strCode, QList<CApplicationDataNew> commonAppList, QString strVersion);
    void signal_listAppCenterTreeFail();
    void signal_listAppsInCenterFinish(bool bSuccess, QList<CApplicationDataNew> applicationList);
    void signal_listGroupApplicationFinish(bool bSuccess, QString strGroupId, CApplicationDataNew appInfo);
    void signal_listGroupTreeApplicationFinish(bool bSuccess, QString strGroupId, QList<CApplicationDataNew> applicationList);
    // False on every failure as well as when no update is needed.
    void signal_applicationStatusFinish(bool bNeedUpdated);
    void signal_getAppTaskListFinish(bool bSuccess, QMap<QString, QString> mapAppList);
    void signal_getEventinfoFinish(bool bSuccess, CApplicationDataNew eventData);
    void signal_getRoleListFinish(bool bSuccess, QList<RoleInfo> roleInfoList);
    void signal_getRecommendedApplicationFinish(bool bSuccess, QString strCode, QList<CApplicationDataNew> recommededAppList,
                                                QString strNewVersion);
    void signal_getPopularAppListFinish(bool bSuccess, QString strCode, QList<CApplicationDataNew> popularAppList,
                                        QString strNewVersion);
    void signal_savePopularAppListFinish(bool bSuccess, QString strRid);
    void signal_getWorkBenchAgencyInfo(bool bSuccess, MyUpcomingData datalist);
    // strMsg is the server's message, also on a refusal; empty on other failures.
    void signal_submitApproveProcess(bool bSuccess, QString strMsg);

protected:
    Answer readAnswer(const Json::Value& root) override;
    void reportFailure(int status) override;
    bool repeatsUnusableAnswer() override;
    bool isRepeatable(int status) const override;

private:
    // One value per operation, so that every operation reports on its own signal.
    enum OperateType {
        OperateNone = -1,
        OperateAddApp = 0,
        OperateRemoveApp = 1,
        OperateSearch = 2,
        OperateListAppsInCenter = 3,
        OperateListGroup = 4,
        OperateAppInfo = 5,
        OperateRecommended = 6,
        OperatePopular = 7,
        OperateSavePopular = 8,
        OperateMyCommon = 9,
        OperateRoleList = 10,
        OperateTaskList = 11,
        OperateEventInfo = 12,
        OperateAgencyInfo = 13,
        OperateSubmitApprove = 14,
        OperateAddPopularApp = 15,
        OperateRemovePopularApp = 16,
        OperateListAppCenterTree = 17,
        OperateListGroupTree = 18,
        OperateCheckStatus = 19,
    };

    void sendOperation(OperateType type, const QString& url, const FormFields& body);
    // The four add and remove builders: the role id is only logged.
    void sendAppChange(OperateType type, const QString& builder, const QString& strRid, const QString& strAppCode,
                       int nWidgetType, const QString& url, const FormFields& body);

    Answer readTaskList(const Json::Value& root);
    Answer readEventInfo(const Json::Value& root);
    Answer readRoleList(const Json::Value& root);
    Answer readAgencyInfo(const Json::Value& root);
    Answer readSubmitApprove(const Json::Value& root);
    Answer readChange(const Json::Value& root);
    Answer readMyCommon(const Json::Value& root);
    Answer readPopular(const Json::Value& root);
    Answer readCenterTree(const Json::Value& root);
    Answer readAppsInCenter(const Json::Value& root);
    Answer readGroup(const Json::Value& root);
    Answer readGroupTree(const Json::Value& root);
    Answer readRecommended(const Json::Value& root);
    Answer readSearch(const Json::Value& root);
    Answer readAppInfo(const Json::Value& root);
    Answer readStatus(const Json::Value& root);

    // Every element of root's "result" through parseAppCenterJson, its index stored in
    // position when given; false when "result" is present but no array or an element
    // cannot be read.
    bool readCenterList(const Json::Value& root, int mode, bool withKnownApps, int CApplicationDataNew::*position,
                        QList<CApplicationDataNew>* list) const;

    QString m_strAppCode;
    QString m_strGroupId;
    OperateType m_operateType = OperateNone;
    QList<CApplicationDataNew> m_appDataList;
    QMap<QString, CApplicationDataNew> m_appDataMap;
    int m_nParseMode = 0;
    // Approvals a to-do page asked for.
    int m_nAgencyPageSize = 0;
    QString m_strRid;
    static constexpr int ROLE_LIST_SENDS = 3;
    int m_nWidgetType = 0;
    CApplicationDataNew m_searchAppData;
    // A service refusal that the failure signal carries.
    QString m_strFailCode;
    QString m_strFailVersion;
    QString m_strFailMessage;
};
