#include "MessageLog.h"

#include <QAtomicInt>
#include <QThread>
#include <QtTest>

// Another thread logs all the time while the test thread runs through functions and data
// rows, which QtTest creates and frees as it goes: lines of that thread must never reach
// QtTest's handler, and a live log still records them.
class TestMessageLog : public QObject
{
    Q_OBJECT

    QAtomicInt m_stop;
    QThread* m_chatter = nullptr;

private slots:
    void initTestCase()
    {
        MessageLog::guardTestLogger();
        m_chatter = QThread::create([this]() {
            while (!m_stop.loadAcquire()) {
                qDebug() << "line from another thread";
                QThread::usleep(100);
            }
        });
        m_chatter->start();
    }

    void cleanupTestCase()
    {
        m_stop.storeRelease(1);
        m_chatter->wait();
        delete m_chatter;
    }

    void rows_data()
    {
        QTest::addColumn<int>("row");
        for (int i = 0; i < 200; ++i)
            QTest::addRow("row %d", i) << i;
    }

    void rows()
    {
        QFETCH(int, row);
        qDebug() << "row" << row;
    }

    void moreRows_data() { rows_data(); }
    void moreRows() { rows(); }

    void logRecordsOtherThreads()
    {
        MessageLog log;
        QTRY_VERIFY_WITH_TIMEOUT(log.lines(QtDebugMsg).contains(QStringLiteral("line from another thread")), 10000);
    }
};

QTEST_GUILESS_MAIN(TestMessageLog)
#include "tst_messagelog.moc"
