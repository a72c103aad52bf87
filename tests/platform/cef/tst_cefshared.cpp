/*
 * Checks value containers, process messages, command line and task posting inside one process. The
 * value tests fill a container, change it and read it back by index or key, which pins down
 * copying, gaps, wrong types and key order. The command line test feeds rows of switches in and
 * compares the argument list that comes out. The task test brings its own thread, registers it as
 * TID_UI and must unregister it at the end, since the registry is reached through static calls and
 * not through an object of the test.
 */
#include "include/cef_command_line.h"
#include "include/cef_process_message.h"
#include "shared/CefThreads.h"

#include <QThread>
#include <QtTest>

#include <atomic>

// Values, process messages, command lines and tasks: the pieces both halves share.
class TestCefShared : public QObject
{
    Q_OBJECT

private slots:
    void messageCopyIsDeep();
    void listTypesAndBounds();
    void dictionaryKeepsFirstPlaceOnReplace();
    void commandLineSwitches_data();
    void commandLineSwitches();
    void tasksRunOnTheirThread();
};

void TestCefShared::messageCopyIsDeep()
{
    CefRefPtr<CefProcessMessage> original = CefProcessMessage::Create("QCefClient#TriggerEventNotify");
    CefRefPtr<CefListValue> args = original->GetArgumentList();
    CefRefPtr<CefDictionaryValue> event = CefDictionaryValue::Create();
    event->SetString("jsContents", "a()");
    args->SetInt(0, 7);
    args->SetDictionary(2, event);

    // The copy is taken between two rounds of writes. Index 0 goes from 7 to 8 and the text from
    // a() to b() only afterwards, so a copy sharing the list or the nested dictionary would show
    // the newer value.
    CefRefPtr<CefProcessMessage> copy = original->Copy();
    args->SetInt(0, 8);
    event->SetString("jsContents", "b()");

    QCOMPARE(copy->GetName().ToString(), std::string("QCefClient#TriggerEventNotify"));
    QCOMPARE(copy->GetArgumentList()->GetInt(0), 7);
    QCOMPARE(copy->GetArgumentList()->GetType(1), VTYPE_NULL); // the gap a later index leaves
    QCOMPARE(copy->GetArgumentList()->GetDictionary(2)->GetString("jsContents").ToString(), std::string("a()"));
    // Unicode survives the trip through UTF-16.
    args->SetString(3, "打开文件");
    QCOMPARE(QString::fromStdString(original->Copy()->GetArgumentList()->GetString(3).ToString()), QStringLiteral("打开文件"));
}

void TestCefShared::listTypesAndBounds()
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetBool(0, true);
    list->SetDouble(1, 2.5);
    list->SetBinary(2, CefBinaryValue::Create("ab", 2));
    list->SetList(3, CefListValue::Create());
    QCOMPARE(list->GetSize(), size_t(4));
    QCOMPARE(list->GetType(0), VTYPE_BOOL);
    QCOMPARE(list->GetType(1), VTYPE_DOUBLE);
    QCOMPARE(list->GetType(2), VTYPE_BINARY);
    QCOMPARE(list->GetType(3), VTYPE_LIST);
    // Index 9 lies past the four entries and has no type, unlike a gap inside the list, which
    // reads as VTYPE_NULL.
    QCOMPARE(list->GetType(9), VTYPE_INVALID);
    // Asking for the wrong type gives the empty value, never another field.
    QCOMPARE(list->GetInt(1), 0);
    QVERIFY(list->GetString(0).empty());
    QVERIFY(!list->SetList(4, list)); // a list cannot hold itself
    QVERIFY(list->Remove(0));
    QVERIFY(!list->Remove(9));
    // Removing index 0 moved the rest down by one: the double stored at index 1 now answers at
    // index 0.
    QCOMPARE(list->GetType(0), VTYPE_DOUBLE);
}

void TestCefShared::dictionaryKeepsFirstPlaceOnReplace()
{
    CefRefPtr<CefDictionaryValue> dict = CefDictionaryValue::Create();
    dict->SetString("name", "ChatViewEvent");
    dict->SetInt("a", 1);
    // Written again after "a", yet the key must stay first. Sorted keys, or a replace that removes
    // and appends, would both put "a" in front.
    dict->SetString("name", "other");
    CefDictionaryValue::KeyList keys;
    dict->GetKeys(keys);
    QCOMPARE(keys.size(), size_t(2));
    QCOMPARE(keys[0].ToString(), std::string("name"));
    QCOMPARE(dict->GetString("name").ToString(), std::string("other"));
    QCOMPARE(dict->GetType("missing"), VTYPE_INVALID);
}

void TestCefShared::commandLineSwitches_data()
{
    QTest::addColumn<QStringList>("appended"); // "name" or "name=value"
    QTest::addColumn<QStringList>("argv");

    QTest::newRow("order kept") << QStringList{"disable-spell-checking", "renderer-process-limit=1"}
                                << QStringList{"--disable-spell-checking", "--renderer-process-limit=1"};
    // The second proxy-server takes the slot of the first, so b:2 comes out ahead of no-sandbox
    // and three entries become two.
    QTest::newRow("again replaces in place") << QStringList{"proxy-server=a:1", "no-sandbox", "proxy-server=b:2"}
                                             << QStringList{"--proxy-server=b:2", "--no-sandbox"};
    QTest::newRow("socks value") << QStringList{"proxy-server=socks5://10.0.0.1:1080"}
                                 << QStringList{"--proxy-server=socks5://10.0.0.1:1080"};
}

void TestCefShared::commandLineSwitches()
{
    QFETCH(QStringList, appended);
    QFETCH(QStringList, argv);
    CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
    for (const QString& a : appended) {
        // Only the first '=' splits. In "proxy-server=a:1" it is at 12, so the name is left(12)
        // and the value mid(13), "a:1".
        const int eq = a.indexOf('=');
        if (eq < 0)
            line->AppendSwitch(a.toStdString());
        else
            line->AppendSwitchWithValue(a.left(eq).toStdString(), a.mid(eq + 1).toStdString());
    }
    std::vector<CefString> out;
    line->GetArgv(out);
    QStringList got;
    for (const CefString& s : out)
        got << QString::fromStdString(s.ToString());
    QCOMPARE(got, argv);
    QVERIFY(line->HasSwitch(appended.first().section('=', 0, 0).toStdString()));
}

void TestCefShared::tasksRunOnTheirThread()
{
    QVERIFY(!CefPostTask(TID_UI, CefCreateClosureTask([] {})));
    QThread thread;
    QObject anchor;
    anchor.moveToThread(&thread);
    thread.start();
    CefThreads::registerThread(TID_UI, &anchor);

    std::atomic<int> ran{0};
    std::atomic<bool> onUi{false};
    QVERIFY(CefPostTask(TID_UI, CefCreateClosureTask([&] {
        onUi = CefCurrentlyOn(TID_UI) && !CefCurrentlyOn(TID_IO);
        ++ran;
    })));
    QVERIFY(CefPostDelayedTask(TID_UI, CefCreateClosureTask([&] { ++ran; }), 20));
    // Two is reached only once both the immediate and the delayed task have run. The first stores
    // onUi before it counts, so the flag is final here, and no task still refers to these locals.
    QTRY_COMPARE(ran.load(), 2);
    QVERIFY(onUi);
    QVERIFY(!CefCurrentlyOn(TID_UI));
    // A blocking call from this thread waits for its answer.
    int answer = 0;
    QVERIFY(CefThreads::runBlocking(TID_UI, [&] { answer = CefCurrentlyOn(TID_UI) ? 42 : -1; }));
    QCOMPARE(answer, 42);

    // Unregister first, while the event loop still runs, then stop the thread. The wait is needed
    // because destroying a QThread that is still running aborts the program.
    CefThreads::unregisterThread(TID_UI);
    thread.quit();
    thread.wait();
    QVERIFY(!CefPostTask(TID_UI, CefCreateClosureTask([] {})));
}

QTEST_GUILESS_MAIN(TestCefShared)
#include "tst_cefshared.moc"
