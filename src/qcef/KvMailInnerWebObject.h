#pragma once

#include <QObject>
#include <QString>

// The in-app browser's page object: two read-only texts that stay empty, and three slots
// that pass their number on as signals of the same names.
class KvMailInnerWebObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString mailNotifyUserIds READ mailNotifyUserIds)
    Q_PROPERTY(QString groupId READ groupId)

public:
    explicit KvMailInnerWebObject(QObject* parent = nullptr);
    ~KvMailInnerWebObject() override;

    QString mailNotifyUserIds() const { return m_mailNotifyUserIds; }
    QString groupId() const { return m_groupId; }

signals:
    void signal_mailShare(int nMaxCount);
    void signal_scheduleSelect(int nMaxCount);
    void signal_onLineDocShare(int nMaxCount);

public slots:
    void slot_mailShare(int nMaxCount);
    void slot_scheduleSelect(int nMaxCount);
    void slot_onLineDocShare(int nMaxCount);

private:
    QString m_mailNotifyUserIds;
    QString m_groupId;
};
