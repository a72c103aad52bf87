#pragma once

#include "records/DBServiceData.h"
#include "records/ServiceNumData.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

// Service numbers in "basicInfo.db": the subscribed ones ("servicenumber"), a local copy of
// details kept apart from the subscription ("localservicenumber"), and per user JID the
// version of the user's list ("servicenumberversion").
class DBServiceNumber
{
public:
    // A new subscribed row is always marked subscribed; an update leaves the mark alone.
    static bool saveSericeNum(const DBServiceData& data);
    // Stores the record's own subscription mark.
    static bool saveLocalServiceNumberData(const DBServiceData& data);
    static void delSericeNum(QStringList codes);
    static void saveServiceVersion(const QString& myJid, const QString& version);
    // "-1" without a row; a stored empty text is returned as it is.
    static QString getServiceVersion(const QString& myJid);

    static QList<CServiceNumData> getAllServiceNumbers();
    static QMap<QString, CServiceNumData> getServiceNumbersByCodes(QStringList codes);
    // Fills out from the row of code; false, and out unchanged, when there is none.
    static bool getLocalServiceNumberData(const QString& code, DBServiceData& out);
    // Name or pinyin containing the keyword, taken literally.
    static QVector<DBServiceData> searchServiceNumbers(QString keyword);
};
