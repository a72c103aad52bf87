#pragma once

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <utility>
#include <vector>

// Keeps what is logged while it lives, from whatever thread logs it (the runtime's threads
// log while the test thread does), and passes every message on to the handler it replaced,
// which it puts back at the end.
class MessageLog
{
public:
    MessageLog()
    {
        instance() = this;
        previous_ = qInstallMessageHandler(&MessageLog::handle);
    }
    ~MessageLog()
    {
        qInstallMessageHandler(previous_);
        QMutexLocker lock(&mutex());
        instance() = nullptr;
    }
    MessageLog(const MessageLog&) = delete;
    MessageLog& operator=(const MessageLog&) = delete;

    QStringList lines(QtMsgType type) const
    {
        QMutexLocker lock(&mutex());
        QStringList out;
        for (const auto& entry : entries_)
            if (entry.first == type)
                out << entry.second;
        return out;
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        entries_.clear();
    }

private:
    static MessageLog*& instance()
    {
        static MessageLog* current = nullptr;
        return current;
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        QtMessageHandler next = nullptr;
        {
            QMutexLocker lock(&mutex());
            if (MessageLog* log = instance()) {
                log->entries_.emplace_back(type, text);
                next = log->previous_;
            }
        }
        if (next)
            next(type, context, text);
    }

    QtMessageHandler previous_ = nullptr;
    std::vector<std::pair<QtMsgType, QString>> entries_;
};
