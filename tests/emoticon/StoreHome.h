#pragma once

#include "TempHome.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "emoticon/CEmoticonManager.h"

#include <QCoreApplication>
#include <QtTest>

// A signed-in user in a temporary home for tests that drive the process-wide emoticon
// store: its folders and group files live there while the object does.
class StoreHome
{
public:
    explicit StoreHome(const QString& userId)
    {
        m_user.userId = userId;
        m_context.setLoginUserInfo(&m_user);
        CommonFun::setGlobalData(&m_context);
    }
    ~StoreHome() { CommonFun::setGlobalData(nullptr); }
    StoreHome(const StoreHome&) = delete;
    StoreHome& operator=(const StoreHome&) = delete;

    bool isValid() const { return m_home.isValid() && m_pictures.isValid(); }
    CGlobalData& context() { return m_context; }
    // A folder for source pictures, apart from the store's.
    QString pictures() const { return m_pictures.path(); }

    // Serves the event loop until the store's jobs have ended.
    static void waitIdle()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!CEmoticonManager::instance()->hasPendingJobs(), 30000);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Replaces a group's records in the context by count copies of one record.
    void setGroupSize(const QString& group, int count, const GIFEMOTICON& record = GIFEMOTICON())
    {
        QMap<QString, QList<GIFEMOTICON>> groups = m_context.getEmoticonGroupMap();
        groups.insert(group, QVector<GIFEMOTICON>(count, record).toList());
        m_context.setEmoticonGroupMap(groups);
    }

private:
    TempHome m_home;
    QTemporaryDir m_pictures;
    CGlobalData m_context;
    LoginUserInfo m_user;
};
