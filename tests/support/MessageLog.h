#pragma once

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtGlobal>

#include <cstdio>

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
        guardTestLogger();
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

    // QtTest's handler reads the current test function and data row, which the test
    // thread frees between functions, without a lock: a line another thread logs (a
    // browser's UI thread) can read freed memory. Put over QtTest's handler once the test
    // runs (initTestCase), this passes only the GUI thread's lines to it and writes the
    // others straight to standard error. Repeated calls change nothing.
    static void guardTestLogger()
    {
        QMutexLocker lock(&mutex());
        const QtMessageHandler below = qInstallMessageHandler(&MessageLog::guard);
        // A live log already passes its lines to a guard below it.
        if (below == &MessageLog::handle)
            qInstallMessageHandler(below);
        else if (below != &MessageLog::guard)
            guarded() = below;
    }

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
    static QtMessageHandler& guarded()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void guard(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        const QCoreApplication* app = QCoreApplication::instance();
        const QtMessageHandler next = guarded();
        if (next && app && QThread::currentThread() == app->thread()) {
            next(type, context, text);
            return;
        }
        const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit();
        QMutexLocker lock(&mutex());
        std::fprintf(stderr, "%s\n", line.constData());
        std::fflush(stderr);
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
