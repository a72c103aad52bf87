#pragma once

#include "records/UserSearchData.h"

#include <QList>
#include <QString>

// One node of the organisation tree: an organisation or an employee.
class OrgElement
{
public:
    QString id;            // organisation id, or the employee's user id
    QString name;          // organisation name, or the nick name
    QString fullName;      // the organisation's full name (search results only)
    QString spelling;      // pinyin of the name
    QString employeeCode;
    QString parentId;      // the parent organisation, or the employee's organisation
    QString duty;
    QString email;
    QString photoName;     // the head-image name as the server gives it
    int pcShowType = 0;
    int mobilePlatform = 0;
    bool isEmployee = false;
    // The located organisation's authentication type; -1 for every other node.
    int authType = -1;
};

using OrgElementList = QList<OrgElement>;

// The people found by a search of the organisation.
class SearchResponseData
{
public:
    int userCount = 0;
    QList<OrgSearchUser> userList;
};
