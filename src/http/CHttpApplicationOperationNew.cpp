/*
 * Sends workbench requests as forms and turns their JSON answers into signals. A public request
 * method stores what its signal will need, then sendOperation records the operation type and posts
 * the form. readAnswer picks the reader for that type; a reader emits its success signal after the
 * whole answer has been parsed, or returns a failure without emitting. reportFailure then picks
 * the matching failure signal by the same type. The type and the stored arguments are single
 * members, so an object serves one request at a time.
 */
#include "http/CHttpApplicationOperationNew.h"

#include "common/CLogManger.h"
#include "constants/CUrlConfig.h"
#include "constants/OutsideBounds.h"
#include "records/AnswerCut.h"
#include "records/ServiceJson.h"
#include "records/StyledJson.h"

#include <QMetaType>

namespace {

const QString PC = QStringLiteral("pc");

void logWorkbenchLine(int line, const QString& text)
{
    CLogManger::instance()->writeLog(2, QStringLiteral("HttpApplicationOperationNew:%1").arg(line), text);
}

// A macro rather than a plain call, so that __LINE__ is the line of the method that logs and not
// that of the helper.
#define WORKBENCH_LOG(text) logWorkbenchLine(__LINE__, text)

// A form of name and value pairs, in this order.
FormFields form(std::initializer_list<QPair<QString, QString>> pairs)
{
    FormFields query;
    for (const auto& pair : pairs)
        query.addQueryItem(pair.first, pair.second);
    return query;
}

// A service code sent as text that is none of the accepted ones. Codes of other kinds
// (numbers, none) pass: the workbench service reports refusals as text.
bool textCodeRefused(const Json::Value& root, std::initializer_list<const char*> accepted)
{
    const Json::Value& code = ServiceJson::member(root, "code");
    // With "0" and "4" accepted, the text "7" is refused, while the number 7 or a missing code
    // passes. A reader that must refuse those as well compares ServiceJson::text with "0" instead,
    // as readChange and readSearch do.
    if (!code.isString())
        return false;
    const QString text = ServiceJson::valueText(code);
    for (const char* ok : accepted)
        if (text == QLatin1String(ok))
            return false;
    return true;
}

// The code when it is sent as text, else fallback.
QString textCode(const Json::Value& root, const QString& fallback)
{
    const Json::Value& code = ServiceJson::member(root, "code");
    return code.isString() ? ServiceJson::valueText(code) : fallback;
}

// A 64-bit version number as decimal text, "0" when absent; false when it is no integer.
bool versionText(const Json::Value& object, QString* text)
{
    const Json::Value& version = ServiceJson::member(object, "version");
    // An explicit JSON null is treated like an absent version.
    if (version.isNull()) {
        *text = QStringLiteral("0");
        return true;
    }
    // A version sent as text, such as "12", is refused here too, and so is a fraction such as 1.5.
    // Both signed and unsigned are tested so that values above the signed 64-bit range still pass.
    if (!version.isInt64() && !version.isUInt64())
        return false;
    *text = ServiceJson::valueText(version);
    return true;
}

// "result" as an array: false when present and of another kind.
bool resultArray(const Json::Value& root, const Json::Value** array)
{
    // Static because the caller gets a pointer to it and goes on using it after this function has
    // returned. A missing "result" thus reads as an empty list and not as a failure.
    static const Json::Value empty(Json::arrayValue);
    const Json::Value& result = ServiceJson::member(root, "result");
    if (result.isNull()) {
        *array = &empty;
        return true;
    }
    if (!result.isArray())
        return false;
    *array = &result;
    return true;
}

// The fields a search hit and the app details share.
void readAppBasics(const Json::Value& app, CApplicationDataNew* record)
{
    record->appCode = ServiceJson::text(app, "appCode");
    record->name = ServiceJson::text(app, "name");
    record->isAdded = ServiceJson::toBool(app, "isAdded");
    record->description = ServiceJson::text(app, "description");
    record->pcUrl = ServiceJson::text(app, "pcUrl");
    record->setIcon(ServiceJson::text(app, "icon"));
    record->frequentlyUsed = ServiceJson::toBool(app, "frequentlyUsed");
    record->defaultNavigator = ServiceJson::toBool(app, "defaultNavigator");
    // Anything but 0, which readPopular takes for a section whose children are listed in its
    // place.
    record->nodeKind = 2;
}

// One summary line "label：value" of an approval item; empty when it has no full-width colon.
QStringList contentLine(const Json::Value& element)
{
    // Texts are taken as they are: the styled writer would escape every character
    // beyond ASCII, the colon included.
    QString line = ServiceJson::valueText(element);
    if (!element.isString()) {
        // An element that is not a string is searched in its written JSON form. The line break the
        // styled writer puts at the end is cut off, or it would end up in the value.
        line = StyledJson::write(element);
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
    }
    // The split is at the first full-width colon, so a value may hold more of them: "Time：10：30"
    // gives "Time" and "10：30". A line that starts with the colon gives an empty label and is
    // still kept, since the returned list has two entries.
    const int colon = line.indexOf(QChar(0xFF1A));
    if (colon < 0)
        return QStringList();
    return QStringList{line.left(colon), line.mid(colon + 1)};
}

} // namespace

CHttpApplicationOperationNew::CHttpApplicationOperationNew(QObject* parent)
    : CHttpRequest(QStringLiteral("workBench"), QStringLiteral("Newworkbenchinterface"), parent)
{
    // Registered so that signals carrying a record by value can also be delivered over a queued
    // connection, which has to copy the argument by its type name.
    qRegisterMetaType<CApplicationDataNew>("CApplicationDataNew");
    addRawHeader("User-Agent", "PcClient");
}

// The one way out for the requests of this class. The type is set before the post because
// readAnswer and reportFailure both choose by it; a second request on the same object would
// overwrite it and have the first answer read by the wrong reader. Stored arguments such as
// m_strAppCode must likewise be set before this call.
void CHttpApplicationOperationNew::sendOperation(OperateType type, const QString& url, const FormFields& body)
{
    m_operateType = type;
    postForm(QUrl(url), body, QStringLiteral("application/x-www-form-urlencoded; charset=UTF-8;"));
}

// ---- tasks, events, roles ----

void CHttpApplicationOperationNew::getAppTaskList()
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun getAppTaskList "));
    FormFields body;
    body.addQueryItem(QStringLiteral("dcType"), PC);
    sendOperation(OperateTaskList, CUrlConfig::getTaskAppListUrl(), body);
}

void CHttpApplicationOperationNew::getEventInfo()
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun getEventInfo "));
    FormFields body;
    body.addQueryItem(QStringLiteral("dcType"), PC);
    sendOperation(OperateEventInfo, CUrlConfig::getEventInfoUrl(), body);
}

void CHttpApplicationOperationNew::getRoleList()
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun getRoleList tryCount :%1").arg(attempt() - 1));
    // Sets how often the role list may be sent in all; the other requests here leave the base
    // class's number as it is. The count takes effect together with repeatsUnusableAnswer, which
    // allows the repeat for this operation alone.
    setMaxAttempts(ROLE_LIST_SENDS);
    sendOperation(OperateRoleList, CUrlConfig::getRoleListUrl(), FormFields());
}

bool CHttpApplicationOperationNew::isRepeatable(int) const
{
    // Only an answer that came but could not be used is asked again.
    return false;
}

// Decides by the recorded operation whether an answer that could not be used is asked for again.
// This matters for requests that change something, such as adding an app or submitting an
// approval: they get false here and are not sent twice on account of a bad answer.
bool CHttpApplicationOperationNew::repeatsUnusableAnswer()
{
    if (m_operateType != OperateRoleList)
        return false;
    WORKBENCH_LOG(QStringLiteral("Entry Fun getRoleList tryCount :%1").arg(attempt()));
    return true;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readTaskList(const Json::Value& root)
{
    const Json::Value* result = nullptr;
    if (!resultArray(root, &result))
        return Answer::Failure;
    AnswerCut cut("CHttpApplicationOperationNew::getAppTaskList");
    QMap<QString, QString> tasks;
    for (const Json::Value& element : cut.first(*result, OutsideBounds::kServiceListElements)) {
        const QString menuName = ServiceJson::text(element, "menuName");
        const QString appCode = ServiceJson::text(element, "appCode");
        // An element lacking either text is skipped and does not fail the whole answer. When two
        // elements share an appCode the first one stands: "a1" named "Mail" and then "a1" named
        // "Post" leaves "Mail". The map is ordered by appCode, so the order the service sent is
        // not kept.
        if (!menuName.isEmpty() && !appCode.isEmpty() && !tasks.contains(appCode))
            tasks.insert(appCode, menuName);
    }
    emit signal_getAppTaskListFinish(true, tasks);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readEventInfo(const Json::Value& root)
{
    // No "result" means no event right now: the default record.
    CApplicationDataNew event;
    const Json::Value& result = ServiceJson::member(root, "result");
    // The default record is emitted as a success, so a receiver must look into the record to learn
    // whether there is an event. A result that is present but cannot be parsed is a failure
    // instead.
    if (!result.isNull() && !event.parseAppGroupJson(QString(), result, 0))
        return Answer::Failure;
    emit signal_getEventinfoFinish(true, event);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readRoleList(const Json::Value& root)
{
    const Json::Value* result = nullptr;
    if (!resultArray(root, &result))
        return Answer::Failure;
    AnswerCut cut("CHttpApplicationOperationNew::getRoleList");
    QList<RoleInfo> roles;
    for (const Json::Value& element : cut.first(*result, OutsideBounds::kServiceListElements)) {
        RoleInfo role{ServiceJson::text(element, "rid"), ServiceJson::text(element, "rname")};
        // Both texts are needed for a usable role; an incomplete entry is dropped and the rest of
        // the list stays valid, in the service's order.
        if (!role.rid.isEmpty() && !role.rname.isEmpty())
            roles.append(role);
    }
    emit signal_getRoleListFinish(true, roles);
    return Answer::Success;
}

// ---- approvals and statistics ----

void CHttpApplicationOperationNew::getWorkBenchAgencyInfo(int lastProcessId, int pageSize)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun getWorkBenchAgencyInfo strLastProcessId:%1;nPageSize: %2")
                      .arg(lastProcessId)
                      .arg(pageSize));
    FormFields body;
    body.addQueryItem(QStringLiteral("id"), QString::number(lastProcessId));
    body.addQueryItem(QStringLiteral("pageSize"), QString::number(pageSize));
    // Kept for readAgencyInfo, which takes no more entries than were asked for: with a page size
    // of 20, an answer holding 25 entries fills the page with 20.
    m_nAgencyPageSize = pageSize;
    sendOperation(OperateAgencyInfo, CUrlConfig::getWorkBenchAgencyInfoUrl(), body);
}

void CHttpApplicationOperationNew::submitApproveProcess(QString strProcessId, QString strAdviceContent,
                                                        QString strProcessStatus)
{
    // The advice text stays out of the log.
    WORKBENCH_LOG(QStringLiteral("Entry Fun submitApproveProcess strProcessId:%1;strProcessStatusTemp: %2")
                      .arg(strProcessId, strProcessStatus));
    FormFields body;
    body.addQueryItem(QStringLiteral("processId"), strProcessId);
    body.addQueryItem(QStringLiteral("adviceContentTemp"), strAdviceContent);
    body.addQueryItem(QStringLiteral("processStatusTemp"), strProcessStatus);
    sendOperation(OperateSubmitApprove, CUrlConfig::submitApproveProcessUrl(), body);
}

void CHttpApplicationOperationNew::submitIappStatLogger(const QString& strAppCode, const QString&)
{
    WORKBENCH_LOG(QStringLiteral("Entry CHttpApplicationOperationNew::submitIappStatLogger-strAppCode: ") + strAppCode);
}

CHttpRequest::Answer CHttpApplicationOperationNew::readAgencyInfo(const Json::Value& root)
{
    const QString code = ServiceJson::text(root, "code");
    // The code must read "0". A missing code is therefore a refusal here, unlike in the readers
    // that use textCodeRefused.
    if (code != QLatin1String("0")) {
        setResultCode(code);
        return Answer::QuietFailure;
    }
    const Json::Value& data = ServiceJson::object(root, "data");
    MyUpcomingData page;
    // A page number of another kind, such as a text, is passed over and leaves the field as
    // MyUpcomingData initialises it. The entries below are still read, so a bad counter does not
    // cost the user the list.
    if (ServiceJson::member(data, "pageCount").isIntegral())
        page.pageCount = ServiceJson::toInt(data, "pageCount");
    if (ServiceJson::member(data, "pageNumber").isIntegral())
        page.pageNumber = ServiceJson::toInt(data, "pageNumber");
    page.isLastPage = ServiceJson::toBool(data, "isLastPage");
    AnswerCut cut("CHttpApplicationOperationNew::getWorkBenchAgencyInfo");
    for (const Json::Value& element : cut.first(ServiceJson::array(data, "dataList"), m_nAgencyPageSize)) {
        MyUpcomingItem item;
        item.time = ServiceJson::text(element, "time");
        item.title = ServiceJson::text(element, "title");
        item.pcUrl = ServiceJson::text(element, "pcUrl");
        item.id = ServiceJson::text(element, "id");
        item.processId = ServiceJson::text(element, "processId");
        for (const Json::Value& content :
             cut.first(ServiceJson::array(element, "contentJsonStr"), OutsideBounds::kApprovalSummaryLines)) {
            const QStringList line = contentLine(content);
            // A line without the colon is left out, but its item stays in the page. Each list
            // appended here has two entries, label and value, so a receiver can index both.
            if (!line.isEmpty())
                item.contentList.append(line);
        }
        page.dataList.append(item);
    }
    emit signal_getWorkBenchAgencyInfo(true, page);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readSubmitApprove(const Json::Value& root)
{
    const Json::Value& data = ServiceJson::object(root, "data");
    const QString retCode = ServiceJson::text(data, "retCode");
    const QString retMsg = ServiceJson::text(data, "retMsg");
    // Success is judged by retCode inside "data", where "1" means done, and not by the outer
    // "code" the other readers look at. Copying the usual test against "0" to this place would
    // turn the result round.
    if (retCode == QLatin1String("1")) {
        emit signal_submitApproveProcess(true, retMsg);
        return Answer::Success;
    }
    setResultCode(retCode);
    // The service's own words reach the user through reportFailure, which runs later and has no
    // access to the answer.
    m_strFailMessage = retMsg;
    return Answer::QuietFailure;
}

// ---- adding and removing apps ----

void CHttpApplicationOperationNew::sendAppChange(OperateType type, const QString& builder, const QString& strRid,
                                                 const QString& strAppCode, int nWidgetType, const QString& url,
                                                 const FormFields& body)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun %1 appcode=%2roleId= %3").arg(builder, strAppCode, strRid));
    // The signals of a change name the app and the widget type, and on a failure there may be no
    // answer to take them from. They are kept here for both readChange and reportFailure.
    m_strAppCode = strAppCode;
    m_nWidgetType = nWidgetType;
    sendOperation(type, url, body);
}

void CHttpApplicationOperationNew::addApp(QString strRid, QString strAppCode, int nWidgetType)
{
    // addApp and removeApp send the app code under the name "code", while the two popular-app
    // requests send it as "appCode". The names belong to the service's interface and cannot be
    // made uniform on this side alone.
    sendAppChange(OperateAddApp, QStringLiteral("addApp"), strRid, strAppCode, nWidgetType, CUrlConfig::addAppUrl(),
                  form({{QStringLiteral("dcType"), PC}, {QStringLiteral("code"), strAppCode}}));
}

void CHttpApplicationOperationNew::addPopularApp(QString strRid, QString strAppCode,
                                                 CApplicationDataNew searchAppData, int nWidgetType)
{
    // readChange takes no record from the answer to this request, so the one the caller passed in
    // is kept and handed back with the signal, on success as well as on failure.
    m_searchAppData = searchAppData;
    sendAppChange(OperateAddPopularApp, QStringLiteral("addPopularApp"), strRid, strAppCode, nWidgetType,
                  CUrlConfig::addPopularAppUrl(),
                  form({{QStringLiteral("dcType"), PC}, {QStringLiteral("appCode"), strAppCode}}));
}

void CHttpApplicationOperationNew::removeApp(QString strRid, QString strAppCode, int nWidgetType)
{
    sendAppChange(OperateRemoveApp, QStringLiteral("removeApp"), strRid, strAppCode, nWidgetType,
                  CUrlConfig::removeAppUrl(),
                  form({{QStringLiteral("code"), strAppCode}, {QStringLiteral("dcType"), PC}}));
}

void CHttpApplicationOperationNew::removePopularApp(QString strRid, QString strAppCode, int nWidgetType)
{
    sendAppChange(OperateRemovePopularApp, QStringLiteral("removePopularApp"), strRid, strAppCode, nWidgetType,
                  CUrlConfig::removePopularAppUrl(),
                  form({{QStringLiteral("appCode"), strAppCode}, {QStringLiteral("dcType"), PC}}));
}

void CHttpApplicationOperationNew::savePopularAppList(const QString& strRid, const QString& strPopularList)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun savePopularAppList roleid = %1 popularList: %2").arg(strRid, strPopularList));
    // The role id is not part of the form. It is kept so that the finished signal can tell the
    // receiver which role's list was saved.
    m_strRid = strRid;
    FormFields body;
    body.addQueryItem(QStringLiteral("dcType"), PC);
    body.addQueryItem(QStringLiteral("sortList"), strPopularList);
    sendOperation(OperateSavePopular, CUrlConfig::savePopularAppListUrl(), body);
}

// The five changes succeed on the code "0" only.
CHttpRequest::Answer CHttpApplicationOperationNew::readChange(const Json::Value& root)
{
    // Reads the answer to any of the five changes. The code is compared as text whatever its kind,
    // so the number 0 is expected to pass as well as the text; a missing code is a refusal.
    const QString code = ServiceJson::text(root, "code");
    if (code != QLatin1String("0")) {
        setResultCode(code);
        return Answer::Failure;
    }
    switch (m_operateType) {
    case OperateAddApp: {
        CApplicationDataNew group;
        const Json::Value& groupInfo = ServiceJson::member(root, "groupInfo");
        // Without "groupInfo" the app still counts as added and the signal carries an empty group.
        // A group that is present but malformed turns the answer into a failure, so the receiver
        // never gets a half-read one.
        if (!groupInfo.isNull()
            && !group.parseAppCenterJson(1, QString(), groupInfo, CApplicationDataNew::AddedGroupMode))
            return Answer::Failure;
        emit signal_addAppFinish(true, m_strAppCode, group, m_nWidgetType);
        break;
    }
    case OperateAddPopularApp:
        emit signal_addPopularAppFinish(true, m_strAppCode, m_searchAppData, m_nWidgetType);
        break;
    case OperateRemoveApp:
        emit signal_removeAppFinish(true, m_strAppCode, m_nWidgetType);
        break;
    case OperateRemovePopularApp:
        emit signal_removePopularAppFinish(true, m_strAppCode, m_nWidgetType);
        break;
    // Stands for OperateSavePopular, since readAnswer sends just the five change types here. A
    // further type routed to this reader needs its own case, or it would be reported as a saved
    // popular list.
    default:
        emit signal_savePopularAppListFinish(true, m_strRid);
        break;
    }
    return Answer::Success;
}

// ---- my apps and popular apps ----

void CHttpApplicationOperationNew::getMyCommonApplication(QString strRid, QString strVersion)
{
    WORKBENCH_LOG(QStringLiteral("Entry fun getMyCommonApplication roleid=%1 version = %2").arg(strRid, strVersion));
    FormFields body;
    body.addQueryItem(QStringLiteral("rid"), strRid);
    body.addQueryItem(QStringLiteral("dcType"), PC);
    body.addQueryItem(QStringLiteral("version"), strVersion);
    sendOperation(OperateMyCommon, CUrlConfig::myAppsByGroupUrl(), body);
}

void CHttpApplicationOperationNew::getPopularAppList(const QString& strRid, const QString& strVersion)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun getPopularAppList roleid = %1 version = %2").arg(strRid, strVersion));
    FormFields body;
    body.addQueryItem(QStringLiteral("dcType"), PC);
    body.addQueryItem(QStringLiteral("ignoreSub"), QStringLiteral("true"));
    body.addQueryItem(QStringLiteral("merged"), QStringLiteral("true"));
    body.addQueryItem(QStringLiteral("version"), strVersion);
    sendOperation(OperatePopular, CUrlConfig::getPopularAppListUrl(), body);
}

// Must be called before the answer arrives to have an effect. readMyCommon, readPopular,
// readCenterTree and readGroup give this map to the records they parse; the other readers work
// without it.
void CHttpApplicationOperationNew::setLocalAppMap(const QMap<QString, CApplicationDataNew>& map)
{
    m_appDataMap = map;
}

bool CHttpApplicationOperationNew::readCenterList(const Json::Value& root, int mode, bool withKnownApps,
                                                  int CApplicationDataNew::*position,
                                                  QList<CApplicationDataNew>* list) const
{
    // Shared by the readers whose "result" is a list of app-centre elements. The caller says how
    // they are parsed (mode), whether the records see the local apps (withKnownApps), and which
    // field takes an element's place in the list (position, null for none). One element that
    // cannot be parsed fails the whole list. Records read before it are then already in list, so
    // callers pass a list of their own and drop it on false.
    const Json::Value* result = nullptr;
    if (!resultArray(root, &result))
        return false;
    // The elements and their trees share one budget of nodes.
    AnswerCut cut("CHttpApplicationOperationNew::readCenterList");
    // The same counter goes to takeOne and by address into the parser, so one deeply nested
    // element uses up room the later ones would have had. Running out at this level ends the loop
    // and still returns true: the caller gets the leading elements as a valid, shorter list.
    qint64 nodesLeft = OutsideBounds::kWorkbenchNodes;
    for (Json::ArrayIndex i = 0; i < result->size() && cut.takeOne(&nodesLeft); ++i) {
        CApplicationDataNew record;
        // Set before parsing so that the parser can use it. QMap shares its data until one side
        // changes it, so giving the map to every record does not copy the apps each time.
        if (withKnownApps)
            record.knownApps = m_appDataMap;
        if (!record.parseAppCenterJson(1, QString(), (*result)[i], mode, &nodesLeft))
            return false;
        // Since a bad element ends the whole read, none is skipped and i is also the record's
        // index in a list that started empty: the fourth element gets 3.
        if (position)
            record.*position = int(i);
        list->append(record);
    }
    return true;
}

// Feeds a text the caller already has through the same reader as a network answer. On success the
// finished signal is emitted just as after a request; on failure false is the only notice, because
// reportFailure is not involved. Text that is no JSON object fails before readMyCommon runs and
// leaves m_appDataList as it was.
bool CHttpApplicationOperationNew::parseMyCommonApplication(const QString& strJson)
{
    Json::Value root;
    return ServiceJson::parseObject(strJson, &root) && readMyCommon(root) == Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readMyCommon(const Json::Value& root)
{
    // Emptied before any check, so a refused or malformed answer does not leave the apps of an
    // earlier one behind.
    m_appDataList.clear();
    if (textCodeRefused(root, {"0", "4"})) {
        setResultCode(textCode(root, QString()));
        return Answer::Failure;
    }
    QString version;
    QList<CApplicationDataNew> list;
    // Version and list go into locals first and the member is filled after both have succeeded, so
    // m_appDataList never holds part of a failed answer.
    if (!versionText(root, &version) || !readCenterList(root, CApplicationDataNew::CommonMode, true,
                                                     &CApplicationDataNew::commonIndex, &list))
        return Answer::Failure;
    m_appDataList = list;
    // A code that is not text is passed on as "0"; an accepted text keeps its value, so the
    // receiver can tell "0" from "4".
    emit signal_getMyCommonApplicationFinish(textCode(root, QStringLiteral("0")), m_appDataList, version);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readPopular(const Json::Value& root)
{
    if (textCodeRefused(root, {"0", "4"})) {
        setResultCode(textCode(root, QString()));
        return Answer::Failure;
    }
    QString version;
    QList<CApplicationDataNew> list;
    // No position field is given, as the loop below sets popularIndex itself, and just for the
    // apps taken out of a section.
    if (!versionText(root, &version) || !readCenterList(root, CApplicationDataNew::PopularMode, true, nullptr, &list))
        return Answer::Failure;
    // Flattens the list in its order. For an app A followed by a section holding B and C, the apps
    // A, B and C are appended, and B and C both get popularIndex 1, the place of their section.
    // The section record itself is not handed on.
    for (int i = 0; i < list.size(); ++i) {
        const CApplicationDataNew& record = list.at(i);
        if (record.nodeKind != 0) {
            m_appDataList.append(record);
            continue;
        }
        // A section stands for its apps.
        for (CApplicationDataNew child : qAsConst(record.children)) {
            child.popularIndex = i;
            m_appDataList.append(child);
        }
    }
    emit signal_getPopularAppListFinish(true, ServiceJson::text(root, "code"), m_appDataList, version);
    return Answer::Success;
}

// ---- the app centre ----

void CHttpApplicationOperationNew::listAppCenterTree(QString strRid, QString strVersion)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun listAppCenterTree roleid = %1version = %2").arg(strRid, strVersion));
    FormFields body;
    // An empty role id is left out of the form altogether instead of being sent as an empty value.
    if (!strRid.isEmpty())
        body.addQueryItem(QStringLiteral("rid"), strRid);
    body.addQueryItem(QStringLiteral("dcType"), PC);
    body.addQueryItem(QStringLiteral("version"), strVersion);
    sendOperation(OperateListAppCenterTree, CUrlConfig::listAppCenterTreeUrl(), body);
}

void CHttpApplicationOperationNew::listAppsInCenterRequest(const QString& strRid)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun listAppsInCenterRequest roleid = ") + strRid);
    FormFields body;
    body.addQueryItem(QStringLiteral("dcType"), PC);
    body.addQueryItem(QStringLiteral("rid"), strRid);
    sendOperation(OperateListAppsInCenter, CUrlConfig::listAppsInCenterUrl(), body);
}

void CHttpApplicationOperationNew::listGroupApplication(QString strRid, QString strGroupId, int nParseMode)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun listGroupApplication roleid = %1groupId = %2").arg(strRid, strGroupId));
    // The answer is parsed long after this call has returned, so the mode the caller wants is kept
    // for readGroup. The group id is kept too, because both the success and the failure signal
    // name the group.
    m_nParseMode = nParseMode;
    m_strGroupId = strGroupId;
    FormFields body;
    body.addQueryItem(QStringLiteral("id"), strGroupId);
    body.addQueryItem(QStringLiteral("rid"), strRid);
    body.addQueryItem(QStringLiteral("dcType"), PC);
    sendOperation(OperateListGroup, CUrlConfig::expandGroupUrl(), body);
}

void CHttpApplicationOperationNew::listGroupTreeApplication(const QString& strGroupId)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun listGroupTreeApplication "));
    // Used twice later: to name the group in the signal, and as the parent of the top records in
    // readGroupTree.
    m_strGroupId = strGroupId;
    FormFields body;
    body.addQueryItem(QStringLiteral("groupId"), strGroupId);
    sendOperation(OperateListGroupTree, CUrlConfig::listGroupTreeUrl(), body);
}

void CHttpApplicationOperationNew::getRecommendedAppList(const QString& strRid, const QString& strVersion)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun getRecommendedAppList roleid = %1 version = %2").arg(strRid, strVersion));
    FormFields body;
    body.addQueryItem(QStringLiteral("rid"), strRid);
    body.addQueryItem(QStringLiteral("dcType"), PC);
    body.addQueryItem(QStringLiteral("version"), strVersion);
    sendOperation(OperateRecommended, CUrlConfig::getRecommendedAppListUrl(), body);
}

CHttpRequest::Answer CHttpApplicationOperationNew::readCenterTree(const Json::Value& root)
{
    const QString code = textCode(root, QStringLiteral("0"));
    // Taken as plain text and not through versionText, so an odd version does not fail the tree
    // here. It is read before the code is checked because a refusal passes it on as well.
    const QString version = ServiceJson::text(root, "version");
    if (code != QLatin1String("0") && code != QLatin1String("4")) {
        setResultCode(code);
        // A refusal with a code of its own is still told to the receiver through the finished
        // signal, with an empty tree. The code and version are stored because reportFailure sends
        // that signal, and a filled m_strFailCode is how it recognises this case.
        m_strFailCode = code;
        m_strFailVersion = version;
        return Answer::Failure;
    }
    QList<CApplicationDataNew> tree;
    if (!readCenterList(root, CApplicationDataNew::CenterMode, true, &CApplicationDataNew::centerIndex, &tree))
        return Answer::Failure;
    emit signal_listAppCenterTreeFinish(code, tree, version);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readAppsInCenter(const Json::Value& root)
{
    const QString code = textCode(root, QStringLiteral("0"));
    // Unlike the tree, this list accepts "0" alone, so a text "4" is a failure here. A code that
    // is no text reads as "0" through the fallback and passes.
    if (code != QLatin1String("0")) {
        setResultCode(code);
        return Answer::Failure;
    }
    QList<CApplicationDataNew> apps;
    // The records are parsed without the local apps, so setLocalAppMap has no influence on this
    // list.
    if (!readCenterList(root, CApplicationDataNew::CenterMode, false, &CApplicationDataNew::centerIndex, &apps))
        return Answer::Failure;
    emit signal_listAppsInCenterFinish(true, apps);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readGroup(const Json::Value& root)
{
    if (textCodeRefused(root, {"0"})) {
        setResultCode(textCode(root, QString()));
        return Answer::Failure;
    }
    CApplicationDataNew group;
    group.knownApps = m_appDataMap;
    // Here "result" is one group and not a list, so it bypasses resultArray and readCenterList.
    // Whether a missing one is acceptable is left to the parser, and no node budget is passed in.
    if (!group.parseAppCenterJson(1, QString(), ServiceJson::member(root, "result"), m_nParseMode))
        return Answer::Failure;
    emit signal_listGroupApplicationFinish(true, m_strGroupId, group);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readGroupTree(const Json::Value& root)
{
    // The IM centre sends its code as a number.
    qint64 code = 0;
    // The refusal needs both a code that could be read and a value other than 0: 5 is refused with
    // the result code "5", while an answer without a readable code goes on to its list.
    if (ServiceJson::serviceCode(root, &code) && code != 0) {
        setResultCode(QString::number(code));
        return Answer::Failure;
    }
    const Json::Value* result = nullptr;
    if (!resultArray(root, &result))
        return Answer::Failure;
    AnswerCut cut("CHttpApplicationOperationNew::listGroupTreeApplication");
    qint64 nodesLeft = OutsideBounds::kWorkbenchNodes;
    QList<CApplicationDataNew> tree;
    // Its own loop instead of readCenterList, because these elements go through the group-level
    // parser and get a parent in place of an index. The node budget works the same way: used up,
    // it shortens the tree without failing it.
    for (Json::ArrayIndex i = 0; i < result->size() && cut.takeOne(&nodesLeft); ++i) {
        const Json::Value& element = (*result)[i];
        CApplicationDataNew record;
        if (!record.parseAppGroupLevelJson(QString(), element, CApplicationDataNew::CenterMode, &nodesLeft))
            return Answer::Failure;
        // The top records are tied to the group that was asked for, so a receiver can hang them
        // under the node it is expanding. Set after parsing, so that nothing the parser puts there
        // replaces it.
        record.parentId = m_strGroupId;
        tree.append(record);
    }
    emit signal_listGroupTreeApplicationFinish(true, m_strGroupId, tree);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readRecommended(const Json::Value& root)
{
    if (textCodeRefused(root, {"0", "4"})) {
        setResultCode(textCode(root, QString()));
        return Answer::Failure;
    }
    QString version;
    QList<CApplicationDataNew> list;
    // commonIndex is given before the icon filter below runs, so it may have gaps: of three apps
    // whose second is dropped, the remaining ones carry 0 and 2. It is the place in the service's
    // list, not in the emitted one.
    if (!versionText(root, &version) || !readCenterList(root, CApplicationDataNew::RecommendMode, false,
                                                     &CApplicationDataNew::commonIndex, &list))
        return Answer::Failure;
    for (const CApplicationDataNew& record : qAsConst(list)) {
        // Apps without an icon of their own are not recommended.
        if (!record.iconPath.isEmpty() && !record.iconPath.contains(QLatin1String(DEFAULT_APP_ICON)))
            m_appDataList.append(record);
    }
    emit signal_getRecommendedApplicationFinish(true, ServiceJson::text(root, "code"), m_appDataList, version);
    return Answer::Success;
}

// ---- search, details, status ----

void CHttpApplicationOperationNew::searchRequest(QString strRid, QString strSearchKey)
{
    WORKBENCH_LOG(QStringLiteral("Entry fun searchRequest SearchKey=%1roleId: %2").arg(strSearchKey, strRid));
    FormFields body;
    body.addQueryItem(QStringLiteral("dcType"), PC);
    // An empty key leaves "name" out, so the service gets a search without a name condition.
    // Otherwise the key is sent in lower case, whatever the user typed.
    if (!strSearchKey.isEmpty())
        body.addQueryItem(QStringLiteral("name"), strSearchKey.toLower());
    sendOperation(OperateSearch, CUrlConfig::searchAppByNameUrl(), body);
}

void CHttpApplicationOperationNew::getApplicationInfo(QString strRid, QString strAppCode)
{
    WORKBENCH_LOG(QStringLiteral("Entry fun getApplicationInfo appcode=%1 roleid = %2").arg(strAppCode, strRid));
    m_strAppCode = strAppCode;
    FormFields body;
    body.addQueryItem(QStringLiteral("code"), strAppCode);
    body.addQueryItem(QStringLiteral("dcType"), PC);
    sendOperation(OperateAppInfo, CUrlConfig::workbenchGetAppInfoUrl(), body);
}

void CHttpApplicationOperationNew::checkWorkBenchStatus(const QString& strVersion)
{
    WORKBENCH_LOG(QStringLiteral("Entry Fun checkWorkBenchStatus "));
    FormFields body;
    body.addQueryItem(QStringLiteral("version"), strVersion);
    sendOperation(OperateCheckStatus, CUrlConfig::checkWorkBenchStatusUrl(), body);
}

CHttpRequest::Answer CHttpApplicationOperationNew::readSearch(const Json::Value& root)
{
    // Whatever its kind, the code must read "0"; a missing one is a refusal.
    const QString code = ServiceJson::text(root, "code");
    if (code != QLatin1String("0")) {
        setResultCode(code);
        return Answer::Failure;
    }
    const Json::Value* result = nullptr;
    if (!resultArray(root, &result))
        return Answer::Failure;
    AnswerCut cut("CHttpApplicationOperationNew::searchRequest");
    QList<CApplicationDataNew> hits;
    for (const Json::Value& element : cut.first(*result, OutsideBounds::kServiceListElements)) {
        CApplicationDataNew record;
        readAppBasics(element, &record);
        // A hit without an app code could not be opened or added later, as those requests name the
        // app by it. It is dropped and the remaining hits are kept.
        if (!record.appCode.isEmpty())
            hits.append(record);
    }
    emit signal_applicationSearchFinish(true, hits);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readAppInfo(const Json::Value& root)
{
    // A code text that is no number reads as 0, as the service has always been read.
    const QString code = ServiceJson::text(root, "code");
    // toInt() gives 0 for whatever it cannot convert, so "0", an empty code and "ok" all pass,
    // while "12" is refused and becomes the result code. Comparing with the text "0", as
    // readSearch does, would turn answers accepted now into failures.
    if (code.toInt() != 0) {
        setResultCode(code);
        return Answer::Failure;
    }
    const Json::Value& app = ServiceJson::member(root, "result");
    CApplicationDataNew record;
    // The details must be an object, so a missing "result" is a failure here, whereas readSearch
    // takes it for an empty list. A missing version is fine and is stored as "0".
    if (!app.isObject() || !versionText(app, &record.version))
        return Answer::Failure;
    readAppBasics(app, &record);
    record.contactUser = ServiceJson::text(app, "contactUser");
    record.contactWay = ServiceJson::text(app, "contactWay");
    record.groupName = ServiceJson::text(app, "groupName");
    record.pclevel = ServiceJson::toInt(app, "pclevel");
    // The exact text "true" is needed; another spelling such as "TRUE" or "1" leaves the flag off.
    record.bindService = ServiceJson::text(app, "bindService") == QLatin1String("true");
    AnswerCut cut("CHttpApplicationOperationNew::getApplicationInfo");
    for (const Json::Value& picture : cut.first(ServiceJson::array(app, "pictureList"), OutsideBounds::kAppInfoPictures)) {
        const QString text = ServiceJson::valueText(picture);
        if (!text.isEmpty())
            record.pictureList.append(text);
    }
    emit signal_getNewApplicationInfo(true, record);
    return Answer::Success;
}

CHttpRequest::Answer CHttpApplicationOperationNew::readStatus(const Json::Value& root)
{
    // acceptServiceCode may replace this with the kind of failure it wants reported; the initial
    // value holds if it returns false without setting one.
    Answer refusal = Answer::Failure;
    if (!acceptServiceCode(root, &refusal))
        return refusal;
    emit signal_applicationStatusFinish(ServiceJson::toBool(root, "needUpdate"));
    return Answer::Success;
}

// ---- answers and failures ----

CHttpRequest::Answer CHttpApplicationOperationNew::readAnswer(const Json::Value& root)
{
    // There is no default case, so a compiler that checks switches over enums can point out an
    // operation added without a reader. A new one needs an entry here and another in
    // reportFailure, or its caller would wait for a signal that does not come.
    switch (m_operateType) {
    case OperateTaskList:
    case OperateEventInfo:
    case OperateRoleList:
        // These three refuse with a code sent as text.
        if (textCodeRefused(root, {"0"})) {
            setResultCode(textCode(root, QString()));
            return Answer::Failure;
        }
        if (m_operateType == OperateTaskList)
            return readTaskList(root);
        return m_operateType == OperateEventInfo ? readEventInfo(root) : readRoleList(root);
    case OperateAgencyInfo:
        return readAgencyInfo(root);
    case OperateSubmitApprove:
        return readSubmitApprove(root);
    case OperateAddApp:
    case OperateAddPopularApp:
    case OperateRemoveApp:
    case OperateRemovePopularApp:
    case OperateSavePopular:
        return readChange(root);
    case OperateMyCommon:
        return readMyCommon(root);
    case OperatePopular:
        return readPopular(root);
    case OperateListAppCenterTree:
        return readCenterTree(root);
    case OperateListAppsInCenter:
        return readAppsInCenter(root);
    case OperateListGroup:
        return readGroup(root);
    case OperateListGroupTree:
        return readGroupTree(root);
    case OperateRecommended:
        return readRecommended(root);
    case OperateSearch:
        return readSearch(root);
    case OperateAppInfo:
        return readAppInfo(root);
    case OperateCheckStatus:
        return readStatus(root);
    case OperateNone:
        break;
    }
    // Reached when no operation was recorded; there is no reader and no receiver to tell.
    return Answer::QuietFailure;
}

// The counterpart of readAnswer for requests that failed, whatever the reason. Most cases emit the
// signal of the success with false and empty data, plus the stored arguments that tell the
// receiver which request it was. The status goes to the log and is not passed to the receivers.
void CHttpApplicationOperationNew::reportFailure(int status)
{
    WORKBENCH_LOG(QStringLiteral("enter fun reportFailure operateType = %1 status = %2").arg(m_operateType).arg(status));
    switch (m_operateType) {
    case OperateAddApp:
        emit signal_addAppFinish(false, m_strAppCode, CApplicationDataNew(), m_nWidgetType);
        break;
    case OperateAddPopularApp:
        // The app record is handed back with the failure, so the receiver knows which entry the
        // refused request was about without keeping it itself.
        emit signal_addPopularAppFinish(false, m_strAppCode, m_searchAppData, m_nWidgetType);
        break;
    case OperateRemoveApp:
        emit signal_removeAppFinish(false, m_strAppCode, m_nWidgetType);
        break;
    case OperateRemovePopularApp:
        emit signal_removePopularAppFinish(false, m_strAppCode, m_nWidgetType);
        break;
    case OperateSavePopular:
        emit signal_savePopularAppListFinish(false, m_strRid);
        break;
    case OperateSearch:
        emit signal_applicationSearchFinish(false, QList<CApplicationDataNew>());
        break;
    case OperateListAppCenterTree:
        // An empty code means the request failed without a refusal by the service, for example on
        // the network or through a malformed list. With a stored code such as "7" the finished
        // signal is sent instead, carrying that code, an empty tree and the version from the
        // answer.
        if (m_strFailCode.isEmpty())
            emit signal_listAppCenterTreeFail();
        else
            emit signal_listAppCenterTreeFinish(m_strFailCode, QList<CApplicationDataNew>(), m_strFailVersion);
        break;
    case OperateListAppsInCenter:
        emit signal_listAppsInCenterFinish(false, QList<CApplicationDataNew>());
        break;
    case OperateListGroup:
        emit signal_listGroupApplicationFinish(false, m_strGroupId, CApplicationDataNew());
        break;
    case OperateListGroupTree:
        emit signal_listGroupTreeApplicationFinish(false, m_strGroupId, QList<CApplicationDataNew>());
        break;
    case OperateAppInfo:
        emit signal_getNewApplicationInfo(false, CApplicationDataNew());
        break;
    case OperateCheckStatus:
        // The same value as for a workbench that needs no update, so a failed check leads the
        // receiver to keep what it has.
        emit signal_applicationStatusFinish(false);
        break;
    case OperateRecommended:
        emit signal_getRecommendedApplicationFinish(false, QString(), QList<CApplicationDataNew>(), QString());
        break;
    case OperatePopular:
        emit signal_getPopularAppListFinish(false, QString(), QList<CApplicationDataNew>(), QString());
        break;
    case OperateMyCommon:
        // The finished signal of this list has no success flag, so the failure has a signal of its
        // own. It carries no code, and the receiver cannot learn the reason from it.
        emit signal_getMyApplicationFail();
        break;
    case OperateRoleList:
        emit signal_getRoleListFinish(false, QList<RoleInfo>());
        break;
    case OperateTaskList:
        emit signal_getAppTaskListFinish(false, QMap<QString, QString>());
        break;
    case OperateEventInfo:
        emit signal_getEventinfoFinish(false, CApplicationDataNew());
        break;
    case OperateAgencyInfo:
        emit signal_getWorkBenchAgencyInfo(false, MyUpcomingData());
        break;
    case OperateSubmitApprove:
        // Holds the service's message when readSubmitApprove refused the answer. If the request
        // failed before an answer was read, nothing in this request has filled it.
        emit signal_submitApproveProcess(false, m_strFailMessage);
        break;
    case OperateNone:
        break;
    }
}
