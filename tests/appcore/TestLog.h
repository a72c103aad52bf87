#pragma once

#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CLogFile.h"
#include "common/CLogManger.h"
#include "common/CLogThread.h"
#include "common/CommonFun.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStringList>
#include <QTest>

#include <memory>

// The process's real log, in a file under a temporary home. The log front end keeps the
// first writer and thread it finds, so a test case starts this before anything logs
// (initTestCase) and stops it at the very end (cleanupTestCase).
class TestLog
{
public:
    bool start()
    {
        if (!m_home.isValid())
            return false;
        m_path = CLogFile::logFilePath(0);
        m_file = std::make_unique<CLogFile>(m_path);
        m_thread = std::make_unique<CLogThread>();
        m_context.setLogFile(m_file.get());
        m_context.setLogThread(m_thread.get());
        m_thread->start();
        CGlobalData* previous = CGlobalData::instance();
        CommonFun::setGlobalData(&m_context);
        // Binds the front end to this writer; later contexts of the tests do not matter.
        CLogManger::instance()->writeLog(3, QStringLiteral("TestLog"), QStringLiteral("test log start"));
        CommonFun::setGlobalData(previous);
        return m_file->isOpen() && !newLines().isEmpty();
    }

    void stop()
    {
        m_thread->stop();
        m_thread->wait(TestWait::scaled(60000));
        m_file->close();
    }

    // The lines logged since the previous call, once the log thread has written them all.
    QStringList newLines()
    {
        const QString marker = QStringLiteral("test log mark %1").arg(++m_marks);
        CLogManger::instance()->writeLog(3, QStringLiteral("TestLog"), marker);
        QDeadlineTimer deadline(30000);
        while (!deadline.hasExpired()) {
            CLogManger::instance()->flush();
            QFile file(m_path);
            if (file.open(QIODevice::ReadOnly)) {
                const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
                const int end = lines.indexOf(QRegExp(QStringLiteral(".*") + QRegExp::escape(marker)));
                if (end >= 0) {
                    const QStringList fresh = lines.mid(m_read, end - m_read);
                    m_read = end + 1;
                    return fresh;
                }
            }
            QTest::qWait(10);
        }
        return {QStringLiteral("log mark never written")};
    }

    // The new lines holding every one of the texts.
    QStringList newLinesWith(const QStringList& texts)
    {
        QStringList found;
        for (const QString& line : newLines()) {
            bool all = true;
            for (const QString& text : texts)
                all = all && line.contains(text);
            if (all)
                found << line;
        }
        return found;
    }

private:
    TempHome m_home;
    CGlobalData m_context;
    std::unique_ptr<CLogFile> m_file;
    std::unique_ptr<CLogThread> m_thread;
    QString m_path;
    int m_marks = 0;
    int m_read = 0;
};
