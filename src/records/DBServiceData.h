/*
 * Plain values with no logic of their own: subtype and the flags start at 0 or false, and version
 * starts as the text "-1".
 */
#pragma once

#include <QString>

// One row of "servicenumber" or "localservicenumber".
class DBServiceData
{
public:
    QString servicecode;
    QString name;
    QString description;
    QString serviceicon;
    int subtype = 0;
    bool issub = false;
    bool isInteractive = false;
    QString subject;
    QString contactWay;
    QString menu;
    bool isFold = false;
    QString channelId;
    QString version = QStringLiteral("-1");
    QString namePY;
    bool isOpenWaterMark = false;
};
