/*
 * Checks how Qt-side values and CEF containers turn into one another: an event into a dictionary
 * and a trigger message, a page call's argument list into variants, and a query into copies that
 * hold separate answers. The data-driven tests carry functions as row data: a row holds a closure
 * that fills a new event or argument list, and the test body runs it and compares the result with
 * plain expected values. Dictionaries are flattened to text first, so that key order, value type
 * and value are compared in one step. No view or browser is created, so a core application is
 * enough.
 */
#include "qcef/QCefProtocol.h"
#include "qcef/QCefEvent.h"
#include "qcef/QCefMessages.h"
#include "qcef/QCefQuery.h"

#include <QtTest>

#include <functional>

namespace {

// Passes the text on as UTF-16 with no 8-bit encoding in between, so the Chinese rows compare
// character by character.
QString toQt(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }

// "key=type:value" for each entry, in the dictionary's order.
QStringList describe(CefRefPtr<CefDictionaryValue> dictionary)
{
    CefDictionaryValue::KeyList keys;
    // The rows spell out their entries in order, so a change in key order fails a test even when
    // the values are right.
    dictionary->GetKeys(keys);
    QStringList out;
    for (const CefString& key : keys) {
        QString value;
        // The type is written next to the value because the value alone is ambiguous: an int 1
        // gives "int:1" and a double 1 gives "double:1".
        switch (dictionary->GetType(key)) {
        case VTYPE_BOOL: value = dictionary->GetBool(key) ? "bool:true" : "bool:false"; break;
        case VTYPE_INT: value = QStringLiteral("int:%1").arg(dictionary->GetInt(key)); break;
        case VTYPE_DOUBLE: value = QStringLiteral("double:%1").arg(dictionary->GetDouble(key)); break;
        case VTYPE_STRING: value = "string:" + toQt(dictionary->GetString(key)); break;
        // A type without a case still yields an entry, so an unexpected value shows up in the
        // comparison instead of vanishing.
        default: value = "other"; break;
        }
        out << toQt(key) + "=" + value;
    }
    return out;
}

using EventSetUp = std::function<void(QCefEvent&)>;
using ListBuild = std::function<void(CefRefPtr<CefListValue>)>;

} // namespace

// Lets the closures travel in a QVariant through addColumn() and QFETCH. The macro specialises a
// Qt template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(EventSetUp)
Q_DECLARE_METATYPE(ListBuild)

class TestQCefRecords : public QObject
{
    Q_OBJECT

private slots:
    void eventToDictionary_data();
    void eventToDictionary();
    void triggerEventMessage();
    void pageCallArguments();
    void pageCallReading_data();
    void pageCallReading();
    void queryCopiesKeepTheirOwnAnswers();
};

void TestQCefRecords::eventToDictionary_data()
{
    QTest::addColumn<EventSetUp>("setUp");
    QTest::addColumn<QStringList>("entries");

    QTest::newRow("each setter, in order") << EventSetUp([](QCefEvent& e) {
        e.setEventName("ChatViewEvent");
        e.setStringProperty("jsContents", "go()");
        e.setIntProperty("count", -3);
        e.setDoubleProperty("ratio", 2.5);
        e.setBoolProperty("flag", true);
    }) << QStringList{"name=string:ChatViewEvent", "jsContents=string:go()", "count=int:-3", "ratio=double:2.5",
                      "flag=bool:true"};
    // The event has no name here, yet a "name" entry with an empty string is expected in front.
    // "a" starts as int 1 and is set again after "b": it takes the new type and value but stays
    // ahead of "b".
    QTest::newRow("key set twice keeps its first place") << EventSetUp([](QCefEvent& e) {
        e.setIntProperty("a", 1);
        e.setStringProperty("b", "x");
        e.setStringProperty("a", "last");
    }) << QStringList{"name=string:", "a=string:last", "b=string:x"};
    // The event name and a property called "name" share one key, so the later value wins and a
    // single entry is left.
    QTest::newRow("name property replaces the event name") << EventSetUp([](QCefEvent& e) {
        e.setEventName("Original");
        e.setStringProperty("name", "Replaced");
    }) << QStringList{"name=string:Replaced"};
    // Setting "objectName" ends up in the "name" entry and leaves no entry of its own.
    QTest::newRow("objectName renames, adds nothing") << EventSetUp([](QCefEvent& e) {
        e.setEventName("Before");
        e.setStringProperty("objectName", "After");
    }) << QStringList{"name=string:After"};
    // Values that are left out leave no placeholder, and 1 << 40 does not fit a 32-bit int. The
    // flag set after them shows that the conversion goes on past a skipped property.
    QTest::newRow("unsigned is int, other types left out") << EventSetUp([](QCefEvent& e) {
        e.setProperty("u", QVariant(7u));
        e.setProperty("list", QVariantList{1, 2});
        e.setProperty("bytes", QByteArray("b"));
        e.setProperty("big", QVariant(qint64(1) << 40));
        e.setBoolProperty("end", false);
    }) << QStringList{"name=string:", "u=int:7", "end=bool:false"};
    QTest::newRow("Chinese text survives") << EventSetUp([](QCefEvent& e) {
        e.setEventName("事件");
        e.setStringProperty("jsContents", "alert('你好')");
    }) << QStringList{"name=string:事件", "jsContents=string:alert('你好')"};
}

void TestQCefRecords::eventToDictionary()
{
    QFETCH(EventSetUp, setUp);
    QFETCH(QStringList, entries);
    QCefEvent event;
    setUp(event);
    QCOMPARE(describe(QCefMessages::eventToDictionary(event)), entries);
}

void TestQCefRecords::triggerEventMessage()
{
    QCefEvent event("CommonJsEvent");
    event.setStringProperty("jsContents", "1");
    CefRefPtr<CefProcessMessage> message = QCefMessages::makeTriggerEvent(0, "CommonJs", event);
    QCOMPARE(toQt(message->GetName()), QStringLiteral("QCefClient#TriggerEventNotify"));
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    // The cast is needed because QCOMPARE wants the same type on both sides and GetSize() is
    // unsigned.
    QCOMPARE(int(list->GetSize()), 3);
    QCOMPARE(list->GetInt(0), 0);
    QCOMPARE(toQt(list->GetString(1)), QStringLiteral("CommonJs"));
    // The parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(describe(list->GetDictionary(2)), (QStringList{"name=string:CommonJsEvent", "jsContents=string:1"}));
}

void TestQCefRecords::pageCallArguments()
{
    CefRefPtr<CefListValue> list = CefListValue::Create();
    list->SetInt(0, 1);
    list->SetNull(1);
    list->SetBool(2, true);
    list->SetDouble(3, 2.5);
    list->SetString(4, "文本");
    // From here on the list holds kinds that are expected to be dropped.
    list->SetDictionary(5, CefDictionaryValue::Create());
    list->SetList(6, CefListValue::Create());
    list->SetBinary(7, CefBinaryValue::Create("x", 1));
    const QVariantList values = QCefMessages::toVariantList(list, 0);
    // Eight slots give five values: null becomes int 0, while the dictionary, list and binary are
    // left out. A position in the result therefore need not match the slot in the list.
    QCOMPARE(values, (QVariantList{1, 0, true, 2.5, QStringLiteral("文本")}));
    // The types are checked on their own because QVariant's comparison may convert: an int 1 and a
    // bool true can compare equal.
    QCOMPARE(values[0].type(), QVariant::Int);
    QCOMPARE(values[1].type(), QVariant::Int);
    QCOMPARE(values[2].type(), QVariant::Bool);
    QCOMPARE(values[3].type(), QVariant::Double);
    // The second argument is the first slot to read. Starting at 3 skips the two ints and the
    // bool; a start beyond the end, as below, gives an empty list.
    QCOMPARE(QCefMessages::toVariantList(list, 3), (QVariantList{2.5, QStringLiteral("文本")}));
    QVERIFY(QCefMessages::toVariantList(list, 20).isEmpty());
}

void TestQCefRecords::pageCallReading_data()
{
    using Build = ListBuild;
    QTest::addColumn<QString>("name");
    QTest::addColumn<ListBuild>("build");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("argumentCount");

    // The typed parameters turn a lambda into a ListBuild and a literal into a QString before
    // streaming, since the streamed types must match the columns.
    const auto row = [](const char* tag, const QString& name, Build build, bool read, const QString& method, int n) {
        QTest::newRow(tag) << name << build << read << method << n;
    };
    row("call without arguments", "QCefClient#InvokeMethodNotify", [](CefRefPtr<CefListValue> l) {
        l->SetInt(0, 7);
        l->SetString(1, "ChatView");
        l->SetString(2, "slot_open");
    }, true, "slot_open", 0);
    // Slots 0 to 2 hold frame id, module and method, so the arguments begin at slot 3 and two of
    // them are counted.
    row("call with arguments", "QCefClient#InvokeMethodNotify", [](CefRefPtr<CefListValue> l) {
        l->SetInt(0, 7);
        l->SetString(1, "ChatView");
        l->SetString(2, "slot_open");
        l->SetInt(3, 1);
        l->SetString(4, "a");
    }, true, "slot_open", 2);
    // The method may be absent: the call is still read, with an empty name.
    row("no method gives an empty name", "QCefClient#InvokeMethodNotify", [](CefRefPtr<CefListValue> l) {
        l->SetInt(0, 7);
        l->SetString(1, "ChatView");
    }, true, "", 0);
    // The 5 in the method's slot is neither taken as a name nor counted as an argument.
    row("method not a string", "QCefClient#InvokeMethodNotify", [](CefRefPtr<CefListValue> l) {
        l->SetInt(0, 7);
        l->SetString(1, "ChatView");
        l->SetInt(2, 5);
    }, true, "", 0);
    row("list too short", "QCefClient#InvokeMethodNotify", [](CefRefPtr<CefListValue> l) { l->SetInt(0, 7); },
        false, "", 0);
    // A whole number is not enough: 7 stored as a double is refused.
    row("frame id not int", "QCefClient#InvokeMethodNotify", [](CefRefPtr<CefListValue> l) {
        l->SetDouble(0, 7);
        l->SetString(1, "ChatView");
    }, false, "", 0);
    row("module not string", "QCefClient#InvokeMethodNotify", [](CefRefPtr<CefListValue> l) {
        l->SetInt(0, 7);
        l->SetInt(1, 1);
    }, false, "", 0);
    // The list itself is well formed, so the message name alone decides the refusal.
    row("another message", "QCefClient#TriggerEventNotify", [](CefRefPtr<CefListValue> l) {
        l->SetInt(0, 7);
        l->SetString(1, "ChatView");
    }, false, "", 0);
}

void TestQCefRecords::pageCallReading()
{
    QFETCH(QString, name);
    QFETCH(ListBuild, build);
    QFETCH(bool, read);
    QFETCH(QString, method);
    QFETCH(int, argumentCount);
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name.toStdString());
    build(message->GetArgumentList());
    QCefMessages::PageCall call;
    QCOMPARE(QCefMessages::readPageCall(message, &call), read);
    // After a refusal the call's contents are not looked at, so the method and count in such rows
    // are mere fillers.
    if (!read)
        return;
    QCOMPARE(call.frameId, 7);
    QCOMPARE(call.module, QStringLiteral("ChatView"));
    QCOMPARE(call.method, method);
    QCOMPARE(call.arguments.size(), argumentCount);
}

void TestQCefRecords::queryCopiesKeepTheirOwnAnswers()
{
    const QCefQuery fresh;
    QCOMPARE(fresh.id(), qint64(-1));
    QVERIFY(!fresh.result());
    QCOMPARE(fresh.error(), 0);

    const QCefQuery query(QStringLiteral("ask"), 42);
    // One copy is made before the answer by construction, the other after it by assignment, so
    // both ways of copying are covered.
    const QCefQuery before = query;
    query.setResponseResult(true, QStringLiteral("ASK"), 3);
    QCefQuery assigned;
    assigned = query;
    // Written last on purpose: if copies shared their answer, query and assigned would now show
    // "other" and 9.
    before.setResponseResult(false, QStringLiteral("other"), 9);

    QCOMPARE(query.reqeust(), QStringLiteral("ask"));
    QCOMPARE(query.id(), qint64(42));
    QVERIFY(query.result());
    QCOMPARE(query.response(), QStringLiteral("ASK"));
    QCOMPARE(query.error(), 3);
    QCOMPARE(assigned.response(), QStringLiteral("ASK"));
    QCOMPARE(assigned.error(), 3);
    QVERIFY(!before.result());
    QCOMPARE(before.response(), QStringLiteral("other"));
    QCOMPARE(before.reqeust(), QStringLiteral("ask"));

    // Travels through a queued signal by its registered name.
    QCefQuery::registerType();
    QVERIFY(QMetaType::type("QCefQuery") != QMetaType::UnknownType);
    // The copy inside the QVariant must carry the answer along, not just the request and id.
    const QVariant carried = QVariant::fromValue(query);
    QCOMPARE(carried.value<QCefQuery>().response(), QStringLiteral("ASK"));
}

QTEST_GUILESS_MAIN(TestQCefRecords)
#include "tst_qcefrecords.moc"
