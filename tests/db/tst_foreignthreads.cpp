#include "DBTestFixture.h"
#include "../appcore/TestLog.h"
#include "MessageTestData.h"

#include "db/AgentDatabase.h"
#include "db/DBAgentMessage.h"
#include "db/DBLoginInfo.h"
#include "db/DBMessage.h"
#include "db/MessageDatabase.h"

#include <QScopeGuard>
#include <QtTest>

#include <atomic>
#include <functional>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kChatsPerBatch = 100;
constexpr int kReaders = 4;

QString chatId(int n)
{
    return QStringLiteral("c%1").arg(n);
}

QString yes(bool answer)
{
    return answer ? QStringLiteral("yes") : QString();
}

// One reader's call on chat n: empty when refused, else the answer the chat must give.
using ChatRead = std::function<QString(int n)>;

} // namespace

Q_DECLARE_METATYPE(ChatRead)

class TestForeignThreads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_log.start()); }
    void cleanupTestCase() { m_log.stop(); }

    // First: a caller's refusal is logged once per process, and the readers below are refused too.
    void refusalLoggedOncePerCaller_data();
    void refusalLoggedOncePerCaller();
    void readersBesideGrowingCache_data();
    void readersBesideGrowingCache();

private:
    TestLog m_log;
};

void TestForeignThreads::readersBesideGrowingCache_data()
{
    QTest::addColumn<bool>("agent");
    QTest::addColumn<int>("chats");
    QTest::addColumn<QList<ChatRead>>("reads");
    QTest::addColumn<QStringList>("answers");

    // The table probe answers from the cache without touching the file: the readers spend
    // their time where the GUI thread changes it.
    QTest::newRow("message readers")
        << false << 3000
        << QList<ChatRead>{[](int n) { return yes(isMessageTableExist(chatMessageTableName(chatId(n)))); },
                           [](int n) { return DBMessage::getLastMessageTime("u1001", chatId(n)); },
                           [](int n) { return DBMessage::getMessageById(chatId(n), "m" + chatId(n)).content; },
                           [](int n) { return yes(DBMessage::isMessageExist(chatId(n), "m" + chatId(n), false)); }}
        << QStringList{"yes", MessageTest::minute(1), "hello", "yes"};
    QTest::newRow("agent readers")
        << true << 1000
        << QList<ChatRead>{[](int n) { return yes(isAgentMessageTableExist(agentChatMessageTableName(chatId(n)))); },
                           [](int n) { return DBAgentMessage::getLastMessageTime("u1001", chatId(n)); },
                           [](int n) { return DBAgentMessage::getMessageById(chatId(n), "m" + chatId(n)).content; }}
        << QStringList{"yes", MessageTest::minute(1), "hello"};
}

// Plugin threads read while the GUI thread creates chat tables, and closes and opens the
// file in between (the table-name cache is emptied then): nothing crashes, and every answer
// is a refusal or the right one.
void TestForeignThreads::readersBesideGrowingCache()
{
    QFETCH(bool, agent);
    QFETCH(int, chats);
    QFETCH(QList<ChatRead>, reads);
    QFETCH(QStringList, answers);

    DBTestFixture fx;
    const auto open = [&] {
        if (agent)
            openAgentDatabase(QStringLiteral("u1001"), fx.root());
        else
            openMessageDatabase(fx.userFolder());
    };
    open();

    std::atomic<bool> stop{false};
    std::atomic<int> chatsMade{0};
    // Chats made since the file was last opened, whose names the cache holds.
    std::atomic<int> cachedFrom{0};
    std::atomic<int> wrongAnswers{0};
    std::atomic<int> answered{0};
    std::atomic<int> readsDone{0};
    std::vector<std::thread> readers;
    {
        // Every way out stops and joins the readers before the fixture goes.
        const auto join = qScopeGuard([&] {
            stop = true;
            for (std::thread& reader : readers)
                reader.join();
        });
        for (int r = 0; r < kReaders; ++r) {
            readers.emplace_back([&, r] {
                const ChatRead& read = reads.at(r % reads.size());
                const QString& answer = answers.at(r % reads.size());
                for (int i = r; !stop; ++i) {
                    const int made = chatsMade.load();
                    // Once the file is reopened with no chat made since (as after the last
                    // batch), the earlier chats are read: the readers go on until told to stop,
                    // however late a loaded machine lets them start.
                    const int cached = cachedFrom.load();
                    const int from = cached < made ? cached : 0;
                    if (made > from) {
                        const QString got = read(from + i % (made - from));
                        if (!got.isEmpty() && got != answer)
                            ++wrongAnswers;
                        if (!got.isEmpty())
                            ++answered;
                        ++readsDone;
                    }
                    // The GUI thread must get on with its chats on a busy machine: readers
                    // that only yield take a processor each from it and the rest of the run.
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
        }
        for (int first = 0; first < chats; first += kChatsPerBatch) {
            QList<DBMessageSave> batch;
            for (int n = first; n < first + kChatsPerBatch; ++n)
                batch.append(MessageTest::text(chatId(n), "m" + chatId(n), MessageTest::minute(1)));
            QVERIFY(agent ? DBAgentMessage::saveMessage("u1001", batch) : DBMessage::saveMessage(batch, true));
            chatsMade = first + kChatsPerBatch;
            // Closing empties the cache under the readers' feet.
            if (chatsMade % 1000 == 0) {
                cachedFrom = chatsMade.load();
                if (agent)
                    closeAgentDatabase();
                else
                    closeMessageDatabase();
                open();
            }
        }
        QTRY_VERIFY(readsDone.load() > kReaders);
    }
    QCOMPARE(wrongAnswers.load(), 0);
    // Refused outright: the cache is the connection's, and Qt's containers, which the
    // sanitizer does not see into, would read freed names unnoticed.
    QCOMPARE(answered.load(), 0);
    // The owner itself reads through the cache it rebuilt.
    for (int i = 0; i < reads.size(); ++i) {
        QCOMPARE(reads.at(i)(chats - 1), answers.at(i));
        QCOMPARE(reads.at(i)(0), answers.at(i));
    }
}

void TestForeignThreads::refusalLoggedOncePerCaller_data()
{
    QTest::addColumn<bool>("messages");
    QTest::addColumn<QString>("said");
    QTest::newRow("message store") << true << "MessageRecord";
    QTest::newRow("saved logins") << false << "getAllLoginAccount";
}

// Plugin threads calling a reader a thousand times leave one line, naming the caller.
void TestForeignThreads::refusalLoggedOncePerCaller()
{
    QFETCH(bool, messages);
    QFETCH(QString, said);
    DBTestFixture fx;
    openMessageDatabase(fx.userFolder());
    QVERIFY(DBMessage::saveMessage({MessageTest::text("c1", "m1", MessageTest::minute(1))}, true));
    if (!messages)
        QVERIFY(openBasicInfoDatabase(QStringLiteral("u1001"), fx.root(), true));
    m_log.newLines();

    const auto read = [messages] {
        if (messages)
            DBMessage::getLastMessageTime("u1001", "c1");
        else
            DBLoginInfo::getAllLoginAccount();
    };
    const auto refusalsOf = [&](int calls) {
        std::thread worker([calls, &read] {
            for (int i = 0; i < calls; ++i)
                read();
        });
        worker.join();
        return m_log.newLines();
    };
    const QStringList once = refusalsOf(1);
    QVERIFY(!once.isEmpty());
    QVERIFY2(once.size() <= 2, qPrintable(once.join('\n')));
    // The refusal, and at most one line of the function that was refused.
    for (const QString& line : once)
        QVERIFY2(line.contains(said) || line.contains("foreign thread"), qPrintable(line));
    // Another thread of the same caller, a thousand calls: nothing more.
    QCOMPARE(refusalsOf(1000), QStringList());
    if (messages)
        QCOMPARE(DBMessage::getLastMessageTime("u1001", "c1"), MessageTest::minute(1));
    else
        QCOMPARE(m_log.newLines(), QStringList());
}

QTEST_GUILESS_MAIN(TestForeignThreads)
#include "tst_foreignthreads.moc"
