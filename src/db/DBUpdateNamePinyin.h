#pragma once

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThread>

class DBSignalSender;

// Fills in the pinyin initials of roster nick names on a worker thread: reads the rows of
// localfriendNew that have a nick name but no initials from its own connection to the file
// and hands the jid -> initials map to the relay's idPyData. It writes nothing itself.
//
// One object serves any number of fills: startUpdate may be called again at any time, and
// a request made while a fill runs is carried out right after it. The owner keeps the object
// and the relay alive for as long as it uses them and deletes the object first; the
// destructor waits for a running fill.
class DBUpdateNamePinyin : public QThread
{
    Q_OBJECT

public:
    explicit DBUpdateNamePinyin(QObject* parent = nullptr);
    ~DBUpdateNamePinyin() override;

    // Type 0 selects the fill of missing initials; other types find nothing.
    void startUpdate(const QString& strDBPath, DBSignalSender* receiver, int nType);

    // True when the current basic-data database has a roster row that needs a fill.
    static bool isFillNeeded();

protected:
    void run() override;

private:
    QMutex m_mutex;
    QString m_strDBPath;
    DBSignalSender* m_receiver = nullptr;
    int m_nType = 0;
    bool m_pending = false;
    bool m_working = false;
};

// The fill itself, one object per fill on the worker thread.
class DBUpdateNamePinyinObject : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void updateNamePinyin(const QString& strDBPath, DBSignalSender* receiver, int nType);
};
