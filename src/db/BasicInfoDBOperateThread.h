#pragma once

#include <QObject>
#include <QString>

// The request object through which the shell and the plugins change the basic-data
// database. Each request X emits signal_X, which runs slot_X on the object's thread: at once
// when asked on that thread, queued otherwise. Plugins use these names through the
// meta-object, so names and parameter lists must not change. Not a thread, despite its name.
class BasicInfoDBOperateThread : public QObject
{
    Q_OBJECT

public:
    BasicInfoDBOperateThread();
    ~BasicInfoDBOperateThread() override;

    // The first writer obtained from the context; kept when the context gets newer ones.
    static BasicInfoDBOperateThread* instance();

    void updateLastTime(const QString& strLastTime);
    void updateLatestSessionSettingTime(const QString& strLatestTime);
    void updateLatestGroupTime(const QString& strLatestTime);
    void saveMyFavRoomsVersion(qlonglong nVersion);
    void updateDingMsgLastTime(const QString& strLastTime);
    void updateEmoVersion(int type, const QString& version);

signals:
    void signal_updateLastTime(QString strLastTime);
    void signal_updateLatestSessionSettingTime(QString strLatestTime);
    void signal_updateLatestGroupTime(QString strLatestTime);
    void signal_saveMyFavRoomsVersion(qlonglong nVersion);
    void signal_updateDingMsgLastTime(QString strLastTime);
    void signal_updateEmoVersion(int type, QString version);

public slots:
    void slot_updateLastTime(QString strLastTime);
    void slot_updateLatestSessionSettingTime(QString strLatestTime);
    void slot_updateLatestGroupTime(QString strLatestTime);
    void slot_saveMyFavRoomsVersion(qlonglong nVersion);
    void slot_updateDingMsgLastTime(QString strLastTime);
    // Type 0: the cloud-image version; any other type: the promotion-image version.
    void slot_updateEmoVersion(int type, QString version);
};
