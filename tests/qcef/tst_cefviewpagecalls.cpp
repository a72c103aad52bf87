/*
 * Checks the numbers that CefViewPageCalls gives to the method names a web page can call. Both
 * data-driven tests reach the lookup functions through one list of tables: a row carries just the
 * text name of a table, and tableNamed() turns it into a callable. lookup() compares single names
 * with numbers written out by hand, while tablesFollowThePages() walks the method list of a page
 * in QCefPages and expects consecutive numbers. In both tests 500 is the expected answer for a
 * name the table does not hold.
 */
#include "qcef/CefViewPageCalls.h"
#include "webprocess/QCefPages.h"

#include <QtTest>

#include <functional>

namespace {

using Lookup = std::function<int(const QString&)>;

// The result type is deduced from the member pointer, so lookup functions with different result
// types all become one std::function that returns int.
template <typename Call>
Lookup lookupOf(Call (CefViewPageCalls::*function)(const QString&) const)
{
    // The lambda captures the member pointer alone and fetches the instance at call time, so
    // building the list of tables does not touch the singleton.
    return [function](const QString& name) { return int((CefViewPageCalls::instance().*function)(name)); };
}

struct Table
{
    const char* name;
    Lookup lookup;
};

// The list is built on the first call and lives until the program ends, so callers may keep
// references into it. A new table needs an entry here before a data row can name it.
const QList<Table>& tables()
{
    static const QList<Table> list = {
        {"chat view", lookupOf(&CefViewPageCalls::chatViewCall)},
        {"chat record", lookupOf(&CefViewPageCalls::chatRecordCall)},
        {"notice", lookupOf(&CefViewPageCalls::noticeCall)},
        {"user form", lookupOf(&CefViewPageCalls::userFormCall)},
        {"merged message", lookupOf(&CefViewPageCalls::mergeMsgCall)},
        {"burn message", lookupOf(&CefViewPageCalls::burnMsgCall)},
        {"complaints", lookupOf(&CefViewPageCalls::complaintsCall)},
        {"forum", lookupOf(&CefViewPageCalls::forumCall)},
        {"moments", lookupOf(&CefViewPageCalls::dynamicCall)},
        {"favourite moments", lookupOf(&CefViewPageCalls::favorDynamicCall)},
        {"customer chat log", lookupOf(&CefViewPageCalls::chatMsgLogCall)},
        {"video message", lookupOf(&CefViewPageCalls::videoChatCall)},
        {"nail message", lookupOf(&CefViewPageCalls::nailMsgCall)},
        {"upcoming items", lookupOf(&CefViewPageCalls::myUpcomingCall)},
        {"captcha", lookupOf(&CefViewPageCalls::captchaPlatformCall)},
        {"choose type", lookupOf(&CefViewPageCalls::noseyCall)},
    };
    return list;
}

// Exact, case-sensitive search. An unknown name gives an empty function, and calling that would
// throw std::bad_function_call, so both tests verify the result before they use it.
Lookup tableNamed(const QString& name)
{
    for (const Table& table : tables())
        if (name == QLatin1String(table.name))
            return table.lookup;
    return nullptr;
}

} // namespace

// The numbers of the page calls: lookups, and every table against its page's function list.
class TestCefViewPageCalls : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its rows through the _data suffix, so both names must change
    // together.
    void lookup_data();
    void lookup();
    void tablesFollowThePages_data();
    void tablesFollowThePages();
};

void TestCefViewPageCalls::lookup_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");

    // These numbers are literals on purpose of the check: if a page list and its table shifted
    // together, the walk over the list would still pass, but these rows would fail.
    QTest::newRow("chat view: show image") << "chat view" << "slot_showImage" << 13;
    // 0 is a valid call number, so a result of 0 must not be read as "not found"; that is 500.
    QTest::newRow("chat view: first name is a real call") << "chat view" << "slot_webViewLoadFinished" << 0;
    QTest::newRow("chat view: last") << "chat view" << "slot_showDuuDetail" << 75;
    QTest::newRow("chat view: other case") << "chat view" << "SLOT_SCROLL" << 500;
    QTest::newRow("chat view: empty") << "chat view" << "" << 500;
    // The same name can have a different number in each table: slot_showMenu is 3 for the notice,
    // 10 for the merged message, 8 for complaints, and unknown here and in the user form.
    QTest::newRow("chat view: another page's name") << "chat view" << "slot_showMenu" << 500;
    QTest::newRow("chat view: prefix of a name") << "chat view" << "slot_scrol" << 500;
    QTest::newRow("chat view: name with a blank") << "chat view" << "slot_scroll " << 500;
    QTest::newRow("chat record") << "chat record" << "slot_showImage" << 4;
    QTest::newRow("notice: show menu") << "notice" << "slot_showMenu" << 3;
    QTest::newRow("user form: show menu") << "user form" << "slot_showMenu" << 500;
    QTest::newRow("user form") << "user form" << "slot_onFileDblClicked" << 4;
    QTest::newRow("merged message: show menu") << "merged message" << "slot_showMenu" << 10;
    QTest::newRow("burn message: load finished") << "burn message" << "slot_webViewLoadFinished" << 500;
    QTest::newRow("burn message") << "burn message" << "slot_showImage" << 15;
    QTest::newRow("complaints: show menu") << "complaints" << "slot_showMenu" << 8;
    QTest::newRow("forum") << "forum" << "slot_closePromptDialog" << 41;
    QTest::newRow("moments") << "moments" << "slot_showShareLink" << 39;
    QTest::newRow("favourite moments: share link") << "favourite moments" << "slot_showShareLink" << 22;
    QTest::newRow("favourite moments: a moments call") << "favourite moments" << "slot_praise" << 500;
    QTest::newRow("customer chat log") << "customer chat log" << "slot_showImage" << 2;
    QTest::newRow("video message") << "video message" << "slot_showAtReaders" << 6;
    QTest::newRow("nail message") << "nail message" << "slot_showImage" << 5;
    QTest::newRow("upcoming items") << "upcoming items" << "slot_onScroll" << 3;
    QTest::newRow("captcha: set") << "captcha" << "slot_setToken" << 0;
    QTest::newRow("captcha: cancel") << "captcha" << "slot_cancelToken" << 1;
    QTest::newRow("choose type") << "choose type" << "slot_startAgentWorkGroupSession" << 1;
}

void TestCefViewPageCalls::lookup()
{
    QFETCH(QString, table);
    QFETCH(QString, name);
    QFETCH(int, number);
    const Lookup lookup = tableNamed(table);
    QVERIFY(lookup);
    QCOMPARE(lookup(name), number);
}

// A call's number is its place in the function list of the page's bridge, from the first
// number of the table's range; names the table leaves out must not be found.
void TestCefViewPageCalls::tablesFollowThePages_data()
{
    QTest::addColumn<QString>("table");
    // The page travels as an int and is cast back in the test, so the enum needs no metatype of
    // its own.
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("first");
    QTest::addColumn<QStringList>("leftOut");

    using P = QCefPages::Page;
    QTest::newRow("chat view") << "chat view" << int(P::ChatView) << 0 << QStringList();
    QTest::newRow("chat record") << "chat record" << int(P::ChatRecord) << 0 << QStringList();
    QTest::newRow("notice") << "notice" << int(P::Announce) << 0 << QStringList();
    // This range starts at 4, so the first method in the page's list must get 4 and the second 5.
    // lookup_data() expects 4 for slot_onFileDblClicked, which therefore has to head that list.
    QTest::newRow("user form") << "user form" << int(P::ChkUsrForm) << 4 << QStringList();
    QTest::newRow("complaints") << "complaints" << int(P::Complaint) << 8 << QStringList();
    QTest::newRow("merged message") << "merged message" << int(P::MergeMsg) << 9 << QStringList();
    // The page lists slot_webViewLoadFinished but the table does not, so that name must give 500
    // while the remaining ones count up from 15.
    QTest::newRow("burn message") << "burn message" << int(P::BurnMsg) << 15
                                  << QStringList{"slot_webViewLoadFinished"};
    QTest::newRow("forum") << "forum" << int(P::Forum) << 0 << QStringList();
    QTest::newRow("moments") << "moments" << int(P::Dynamic) << 0 << QStringList();
    QTest::newRow("favourite moments") << "favourite moments" << int(P::FavorDynamic) << 0 << QStringList();
    QTest::newRow("customer chat log") << "customer chat log" << int(P::ChatMsgLog) << 0 << QStringList();
    QTest::newRow("video message") << "video message" << int(P::VideoChatMsg) << 0 << QStringList();
    QTest::newRow("nail message") << "nail message" << int(P::NailMsg) << 0 << QStringList();
    QTest::newRow("upcoming items") << "upcoming items" << int(P::MyUpcoming) << 0 << QStringList();
    QTest::newRow("captcha") << "captcha" << int(P::CaptchaPlatform) << 0 << QStringList();
    QTest::newRow("choose type") << "choose type" << int(P::Nosey) << 0 << QStringList();
}

void TestCefViewPageCalls::tablesFollowThePages()
{
    QFETCH(QString, table);
    QFETCH(int, page);
    QFETCH(int, first);
    QFETCH(QStringList, leftOut);
    const Lookup lookup = tableNamed(table);
    QVERIFY(lookup);
    int number = first;
    for (const std::string& method : QCefPages::values(QCefPages::Page(page)).methods) {
        const QString name = QString::fromStdString(method);
        // A left-out name uses up no number: with 15 as the next number, the method after it is
        // still expected at 15.
        if (leftOut.contains(name)) {
            QCOMPARE(lookup(name), 500);
            continue;
        }
        QVERIFY2(lookup(name) == number, qPrintable(name));
        ++number;
    }
    // Catches a page whose list is empty or wholly left out, for which the loop above would have
    // compared no number.
    QVERIFY(number > first);
}

QTEST_GUILESS_MAIN(TestCefViewPageCalls)
#include "tst_cefviewpagecalls.moc"
