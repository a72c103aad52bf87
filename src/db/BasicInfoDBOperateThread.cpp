#include "db/BasicInfoDBOperateThread.h"

#include "common/CommonFun.h"
#include "db/DBCloudImg.h"
#include "db/DBDingLastTime.h"
#include "db/DBLastTime.h"

#include <QMap>
#include <QMetaType>

BasicInfoDBOperateThread::BasicInfoDBOperateThread()
    : QObject(nullptr)
{
    qRegisterMetaType<QMap<QString, QString>>("QMap<QString,QString>");

    connect(this, &BasicInfoDBOperateThread::signal_updateLastTime, this,
            &BasicInfoDBOperateThread::slot_updateLastTime);
    connect(this, &BasicInfoDBOperateThread::signal_updateLatestSessionSettingTime, this,
            &BasicInfoDBOperateThread::slot_updateLatestSessionSettingTime);
    connect(this, &BasicInfoDBOperateThread::signal_updateLatestGroupTime, this,
            &BasicInfoDBOperateThread::slot_updateLatestGroupTime);
    connect(this, &BasicInfoDBOperateThread::signal_saveMyFavRoomsVersion, this,
            &BasicInfoDBOperateThread::slot_saveMyFavRoomsVersion);
    connect(this, &BasicInfoDBOperateThread::signal_updateDingMsgLastTime, this,
            &BasicInfoDBOperateThread::slot_updateDingMsgLastTime);
    connect(this, &BasicInfoDBOperateThread::signal_updateEmoVersion, this,
            &BasicInfoDBOperateThread::slot_updateEmoVersion);
}

BasicInfoDBOperateThread::~BasicInfoDBOperateThread() = default;

BasicInfoDBOperateThread* BasicInfoDBOperateThread::instance()
{
    static BasicInfoDBOperateThread* first = nullptr;
    if (!first)
        first = CommonFun::getBasicInfoDBOperateThread();
    return first;
}

void BasicInfoDBOperateThread::updateLastTime(const QString& strLastTime)
{
    emit signal_updateLastTime(strLastTime);
}

void BasicInfoDBOperateThread::updateLatestSessionSettingTime(const QString& strLatestTime)
{
    emit signal_updateLatestSessionSettingTime(strLatestTime);
}

void BasicInfoDBOperateThread::updateLatestGroupTime(const QString& strLatestTime)
{
    emit signal_updateLatestGroupTime(strLatestTime);
}

void BasicInfoDBOperateThread::saveMyFavRoomsVersion(qlonglong nVersion)
{
    emit signal_saveMyFavRoomsVersion(nVersion);
}

void BasicInfoDBOperateThread::updateDingMsgLastTime(const QString& strLastTime)
{
    emit signal_updateDingMsgLastTime(strLastTime);
}

void BasicInfoDBOperateThread::updateEmoVersion(int type, const QString& version)
{
    emit signal_updateEmoVersion(type, version);
}

void BasicInfoDBOperateThread::slot_updateLastTime(QString strLastTime)
{
    DBLastTime::updateLastTime(strLastTime);
}

void BasicInfoDBOperateThread::slot_updateLatestSessionSettingTime(QString strLatestTime)
{
    DBLastTime::updateLatestSessionSettingTime(strLatestTime);
}

void BasicInfoDBOperateThread::slot_updateLatestGroupTime(QString strLatestTime)
{
    DBLastTime::updateLatestGroupTime(strLatestTime);
}

void BasicInfoDBOperateThread::slot_saveMyFavRoomsVersion(qlonglong nVersion)
{
    DBLastTime::saveMyFavRoomsVersion(nVersion);
}

void BasicInfoDBOperateThread::slot_updateDingMsgLastTime(QString strLastTime)
{
    DBDingLastTime::updateLastTime(strLastTime);
}

void BasicInfoDBOperateThread::slot_updateEmoVersion(int type, QString version)
{
    if (type == 0)
        DBCloudImg::updateCloudImgVersion(version);
    else
        DBCloudImg::updatePromotionImgVersion(version);
}
