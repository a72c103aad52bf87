#pragma once

#include <QString>

// One row of the workbench desk tables and of the app-number lists: the union of their
// columns; each table reads and writes only the members it has.
class DBApplicationDataNew
{
public:
    QString appcode;
    QString name;
    QString description;
    QString pcappurl;
    QString appicon;
    bool innerbrower = false;
    bool isbindservice = false;
    QString sortid;
    int level = 0;
    // App numbers; the role centre (group type 3) keeps its parent here too.
    QString parentid;
    int grouptype = 0;
    int remindversion = -1;
    int istip = 0;
    int isdelete = 0;
    int isshowname = 0;
    int isimutable = 0;
    QString appmenuname;
    QString appsubject;
    QString appcontactway;
    bool inpopular = false;
    QString popularparentid;
    // Parent of the role's common placement (group type 2).
    QString commonparentid;
    int popularindex = 0;
    int orderindex = 0;
    QString version;
    bool remind = false;
    bool infolder = false;
    QString foldername;
    int folderindex = 0;
};
