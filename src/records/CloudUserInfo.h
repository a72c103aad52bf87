#pragma once

#include <QMetaType>
#include <QString>

// The signed-in user's cloud-disk identity; every text is empty when unknown.
struct CloudUserInfo
{
    QString extra1;
    QString extra2;
    QString imFolderId;
    QString rootId;
    QString userId;
};
Q_DECLARE_METATYPE(CloudUserInfo)
