/*
 * Gives static access to the feature switches and meeting limits kept in CGlobalData. Each call
 * fetches the instance anew and holds no state here. Without an instance, getters return a fixed
 * fallback and setters drop the value.
 */
#include "common/CommonFun.h"

#include "common/CGlobalData.h"

// A missing instance reads as "switched off".
bool CommonFun::isFeatureEnabled(int feature)
{
    const CGlobalData* data = CGlobalData::instance();
    return data && data->isFeatureEnabled(feature);
}

QString CommonFun::getFeatureValue(int kind)
{
    const CGlobalData* data = CGlobalData::instance();
    return data ? data->getFeatureValue(kind) : QString();
}

void CommonFun::setFeatureSwitchMap(const QMap<QString, QString>& features)
{
    if (CGlobalData* data = CGlobalData::instance())
        data->setFeatureSwitchMap(features);
}

// The fallback 32 stands in only for a missing instance; a stored value is passed on unchanged,
// even if it is 0.
qint64 CommonFun::getVoicePersonSize()
{
    const CGlobalData* data = CGlobalData::instance();
    return data ? data->getVoicePersonSize() : 32;
}

void CommonFun::setVoicePersonSize(qint64 size)
{
    if (CGlobalData* data = CGlobalData::instance())
        data->setVoicePersonSize(size);
}

qint64 CommonFun::getVoiceMicSize()
{
    const CGlobalData* data = CGlobalData::instance();
    return data ? data->getVoiceMicSize() : 16;
}

// Without an instance the value is lost, not kept for later: after setVoiceMicSize(20) the getter
// still answers 16.
void CommonFun::setVoiceMicSize(qint64 size)
{
    if (CGlobalData* data = CGlobalData::instance())
        data->setVoiceMicSize(size);
}

qint64 CommonFun::getVideoPersonSize()
{
    const CGlobalData* data = CGlobalData::instance();
    return data ? data->getVideoPersonSize() : 8;
}

void CommonFun::setVideoPersonSize(qint64 size)
{
    if (CGlobalData* data = CGlobalData::instance())
        data->setVideoPersonSize(size);
}

qint64 CommonFun::getBigMeetingPersonSize()
{
    const CGlobalData* data = CGlobalData::instance();
    return data ? data->getBigMeetingPersonSize() : 50;
}

void CommonFun::setBigMeetingPersonSize(qint64 size)
{
    if (CGlobalData* data = CGlobalData::instance())
        data->setBigMeetingPersonSize(size);
}

// Falls back to 5 when there is no instance.
qint64 CommonFun::getLiveTestSecond()
{
    const CGlobalData* data = CGlobalData::instance();
    return data ? data->getLiveTestSecond() : 5;
}

void CommonFun::setLiveTestSecond(qint64 seconds)
{
    if (CGlobalData* data = CGlobalData::instance())
        data->setLiveTestSecond(seconds);
}
