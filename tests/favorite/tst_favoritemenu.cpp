/*
 * Builds a favorites list from nine hand-made records and checks which menu entries are enabled,
 * what each entry sends and what happens offline. Results are read where they arrive: events
 * recorded for the chat UI plugin, share records decoded by the shell recorder, URLs caught by a
 * desktop handler and requests counted by the service double. The fixture lives for the whole run,
 * while init() empties the recorders and restores the connection and switches before each data
 * row. Switches must be set before a view is built, and the tests make a row current before they
 * trigger an action, since the actions work on that row.
 */
#include "../http/ServiceDouble.h"
#include "ConvertFixture.h"
#include "FavoriteBench.h"
#include "FavoriteRecords.h"
#include "TestWait.h"

#include "appcore/EventManager.h"
#include "appcore/MainEventProcess.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CMenuEx.h"
#include "favorite/FavoriteListView.h"
#include "records/CircleData.h"
#include "records/FavoriteData.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QStandardItemModel>
#include <QTimer>

#include <memory>

namespace {

// Used both to script the server's answer and to count requests, so the two can't drift apart.
const QString kRemove = QStringLiteral("/center/favorites/removeFavorite.do");
// Too large for 32 bits: cut to its low 32 bits it would become 705032705, so a narrowing anywhere
// on the way to the server or back shows up as a wrong code.
const qint64 kBig = Q_INT64_C(5000000001);

// Rows 1 and 2 get the same link and differ only in code and noForward, so a difference between
// their menus comes from that flag.
FavoriteData serviceOf(qint64 code, bool noForward)
{
    return FavoriteRecords::service(code, QStringLiteral("https://news.example.com/a"), QString(), QString(), noForward);
}

using FavoriteRecords::chat;
using FavoriteRecords::web;

// A kind without a branch here gets a type and a code but no message, which is how the "oddKind"
// row becomes the invalid one.
FavoriteData otherOf(qint64 code, const QString& kind)
{
    FavoriteData favorite;
    favorite.favoriteType = kind;
    favorite.favoriteCode = code;
    if (kind == QLatin1String("dynamicMessage")) {
        DynamicResponseData post;
        post.content = QStringLiteral("post");
        favorite.setDynamicMessage(post);
    } else if (kind == QLatin1String("serviceMixMessage")) {
        FavoriteServiceMixData mix;
        mix.title = QStringLiteral("Mix");
        favorite.setServiceMixMessage(mix);
    }
    return favorite;
}

// One row of each kind, in this order.
QList<FavoriteData> everyKind()
{
    // Tests look rows up by code, so the codes must stay unique; kBig takes the place of 4. The
    // JSON of row 8 comes back in forwardFromMenu() as "c1", "plan.doc" and "2048", and row 9
    // carries a link that openLink() expects to stay closed.
    return {serviceOf(1, false), serviceOf(2, true), web(3, QStringLiteral("https://web.example.com/p")),
            chat(kBig, 1, QStringLiteral("hello")), otherOf(5, QStringLiteral("dynamicMessage")),
            otherOf(6, QStringLiteral("oddKind")), otherOf(7, QStringLiteral("serviceMixMessage")),
            chat(8, 23, QStringLiteral("{\"id\":\"c1\",\"n\":\"plan.doc\",\"sz\":2048}")),
            web(9, QStringLiteral("file:///etc/passwd"))};
}

// What the shell's own handler gets: the share records.
class ShellRecorder : public QObject
{
public:
    // Filled for each bus event, also when its record can't be decoded, so an empty list shows
    // that no bus event reached the shell.
    QList<int> codes;
    QList<DynamicServiceContent> services;
    QList<DynamicLinkContent> links;

protected:
    void customEvent(QEvent* event) override
    {
        // Other custom events may arrive at this object too; they are no bus events and are
        // ignored.
        auto* busEvent = dynamic_cast<BaseEvent*>(event);
        if (!busEvent)
            return;
        // QDataStream takes a pointer to a non-const array here, so it reads from a copy and the
        // event's payload stays as it was.
        QByteArray copy = busEvent->payload;
        QDataStream in(&copy, QIODevice::ReadOnly);
        qint64 address = 0;
        in >> address;
        codes << busEvent->code;
        // The payload holds a bare address without a type, so the event code alone decides which
        // type is asked for. Pairing a code with the other type would read the record wrongly. A
        // null result leaves the code recorded without a record.
        if (busEvent->code == 4692) {
            if (auto share = busEvent->takeHeapCopy<DynamicServiceContent>(address))
                services << *share;
        } else if (busEvent->code == 4693) {
            if (auto link = busEvent->takeHeapCopy<DynamicLinkContent>(address))
                links << *link;
        }
    }
};

// Stands in for the desktop's browser, so a test that opens a link starts no program.
class OpenedUrls : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> urls;

public slots:
    // Found by its name, passed as the string "open" in initTestCase(). Renaming it here alone
    // would still compile, but no URL would be recorded.
    void open(const QUrl& url) { urls << url; }
};

// The entries are read even when the menu is not visible, so a filled enabled list does not prove
// that it opened; only shown does.
struct MenuState
{
    bool shown = false;
    // Holds three values plus one for each share switch that was on when the view was built: four
    // by default, five with both.
    QList<bool> enabled; // open, forward, share..., delete
};

// Reads in the order of writing: first skipInts 32-bit integers, then count strings. A payload of
// 1 and "hello" read with 1 and 1 gives {"hello"}. One that ends early gives empty texts, not an
// error.
QStringList payloadTexts(const QByteArray& payload, int skipInts, int count)
{
    QDataStream in(payload);
    for (int i = 0; i < skipInts; ++i) {
        int value = 0;
        in >> value;
    }
    QStringList texts;
    for (int i = 0; i < count; ++i) {
        QString text;
        in >> text;
        texts << text;
    }
    return texts;
}

// The visible offline tip's content, or an empty text.
QString visibleTip()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<BaseDialogEx*>(widget);
        if (!dialog || !dialog->isVisible())
            continue;
        // The tip is known by the start of its untranslated key, such as "notdelete", so this
        // works only while no translation is loaded for these texts.
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().startsWith(QLatin1String("not")) || label->text().startsWith(QLatin1String("cannot")))
                return label->text();
        }
    }
    return QString();
}

void closeTips()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // Deletion is only requested here, so no dialog disappears while the loop still walks over
        // the list of widgets.
        if (qobject_cast<BaseDialogEx*>(widget))
            widget->deleteLater();
    }
    // Carries out the requested deletions at once. Left to the event loop, an old tip could still
    // be visible in the next data row and be taken for its result.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

// Lets QList<bool> be a test data column. The macro specializes a template of Qt, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(QList<bool>)

// The favorites list's right-click menu, its actions and the window's forward and delete
// buttons, against the loopback favorites service and recording plugins.
class TestFavoriteMenu : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Holds a pointer to the double's context, so it is made after the double has started and
    // released before it stops.
    std::unique_ptr<ConvertFixture> m_fx;
    FavoriteBench m_bench;
    ShellRecorder m_shell;
    OpenedUrls m_opened;

    // Replaces the whole map. A switch that is off is left out rather than stored as "0".
    void setSwitches(bool weiboTopic, bool bbs)
    {
        QMap<QString, QString> map;
        if (weiboTopic)
            map.insert(QStringLiteral("WEIBO_TOPIC"), QStringLiteral("1"));
        if (bbs)
            map.insert(QStringLiteral("BBS"), QStringLiteral("1"));
        m_double.context().setFeatureSwitchMap(map);
    }

    // The window is made tall so that the centre of a row can be clicked without scrolling. The
    // rows come in through the slot for server search results, as they would from a real search.
    std::unique_ptr<FavoriteListView> listOfEveryKind()
    {
        auto view = std::make_unique<FavoriteListView>();
        view->resize(300, 2000);
        view->show();
        view->slot_showServerSearchedResult(everyKind());
        return view;
    }

    // An unknown code gives an invalid index, for which visualRect() is empty.
    static QModelIndex rowOf(FavoriteListView& view, qint64 code)
    {
        QStandardItem* item = view.itemOf(code);
        return item ? item->index() : QModelIndex();
    }

    // Opens the menu over the row (or at the point) and reads it while it is up.
    static MenuState openMenuAt(FavoriteListView& view, const QPoint& point)
    {
        MenuState state;
        // Queued before the event is sent, because a menu that runs its own event loop would hold
        // sendEvent() until it is closed. The timer then fires inside that loop, reads the entries
        // and closes the menu.
        QTimer::singleShot(0, &view, [&] {
            CMenuEx* menu = view.contextMenu();
            state.shown = menu->isVisible();
            for (QAction* action : menu->actions())
                state.enabled << action->isEnabled();
            menu->close();
        });
        // Sent to the viewport, because item views receive their mouse and context events there,
        // in viewport coordinates.
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, view.viewport()->mapToGlobal(point));
        QCoreApplication::sendEvent(view.viewport(), &event);
        // If no menu held the call, the timer has not fired yet. It must do so before this
        // function returns, since the lambda refers to its local variables.
        QTest::qWait(0);
        return state;
    }

    // Only the position tells the view which row is meant; the row is not pressed first.
    static MenuState openMenu(FavoriteListView& view, qint64 code)
    {
        return openMenuAt(view, view.visualRect(rowOf(view, code)).center());
    }

    // Presses the row as the user does before choosing an entry.
    static void pressRow(FavoriteListView& view, qint64 code, Qt::MouseButton button = Qt::RightButton)
    {
        const QModelIndex index = rowOf(view, code);
        QTest::mousePress(view.viewport(), button, {}, view.visualRect(index).center());
        QTest::mouseRelease(view.viewport(), button, {}, view.visualRect(index).center());
        // Makes the row current whatever the view did with the press and the button used.
        view.setCurrentIndex(index);
    }

    // Posted events are delivered first.
    static QList<ReceivedEvent> sent(int code)
    {
        // The first call delivers what waits on the event bus; the second delivers what that
        // delivery posted to other objects. With the first alone, an event could still be on its
        // way when the records are read.
        QCoreApplication::sendPostedEvents(EventManager::instance(), BaseEvent::EventType);
        QCoreApplication::sendPostedEvents();
        return FavoriteBench::received(PLUGIN_ID_BRELINVIEW, code);
    }

    // One code for each kind that can be forwarded: 4669 service, 4670 web, 4725 chat text and
    // 4495 chat file, as forwardFromMenu() shows. A new forward code must be added here, or the
    // checks for "nothing sent" will miss it.
    static QList<ReceivedEvent> forwards()
    {
        QList<ReceivedEvent> all;
        for (int code : {4669, 4670, 4725, 4495})
            all << sent(code);
        return all;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_double.start());
        m_fx = std::make_unique<ConvertFixture>(&m_double.context());
        QVERIFY(m_bench.load());
        EventManager::instance()->setMainReceiver(&m_shell);
        // The file scheme is caught as well, so an attempt to open a local file would be counted
        // instead of passing unseen.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), &m_opened, "open");
    }

    // Undoes the setup in reverse: the handlers and the main receiver are detached while the
    // objects they point to still exist.
    void cleanupTestCase()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        EventManager::instance()->setMainReceiver(nullptr);
        m_fx.reset();
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        FavoriteBench::clear();
        m_shell.codes.clear();
        m_shell.services.clear();
        m_shell.links.clear();
        m_opened.urls.clear();
        // offline() and enablingCarriesOverAndOffline() switch the connection off, and a failed
        // check there returns before it could be switched on again.
        CommonFun::setConnected(true);
        // The default is one share entry, so tests that don't set the switches see four menu
        // entries, and the first share action is the one to friends.
        setSwitches(true, false);
    }

    void cleanup()
    {
        // Comes before the check, because a failing QVERIFY returns at once and would leave the
        // tips open for the next data row.
        closeTips();
        QVERIFY(m_double.finish());
    }

    void switches_data()
    {
        QTest::addColumn<bool>("weiboTopic");
        QTest::addColumn<bool>("bbs");
        QTest::addColumn<QStringList>("texts");
        // Share entries go between forward and delete, friends before forum, so delete stays last
        // whatever the switches say.
        QTest::newRow("both off") << false << false << QStringList{"favorite_openurl", "transmit", "delete"};
        QTest::newRow("share to friends")
            << true << false << QStringList{"favorite_openurl", "transmit", "shareToFriends", "delete"};
        QTest::newRow("forum") << false << true << QStringList{"favorite_openurl", "transmit", "分享到论坛", "delete"};
        QTest::newRow("both")
            << true << true << QStringList{"favorite_openurl", "transmit", "shareToFriends", "分享到论坛", "delete"};
    }

    // The switches are read when the view is built; later changes do not touch it.
    void switches()
    {
        QFETCH(bool, weiboTopic);
        QFETCH(bool, bbs);
        QFETCH(QStringList, texts);
        setSwitches(weiboTopic, bbs);
        FavoriteListView view;
        // Turns both switches round after the view is built. In the "both off" row both are now
        // on, so a menu that read them again would show two entries too many.
        setSwitches(!weiboTopic, !bbs);
        QStringList seen;
        for (QAction* action : view.contextMenu()->actions())
            seen << action->text();
        QCOMPARE(seen, texts);
        QCOMPARE(view.shareActions().size(), int(weiboTopic) + int(bbs));
    }

    void enabling_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QList<bool>>("enabled"); // open, forward, share to friends, forum, delete
        // The service mix row is missing here because its state depends on the menu opened before
        // it.
        QTest::newRow("service") << qint64(1) << QList<bool>{true, true, true, true, true};
        QTest::newRow("service, no forward") << qint64(2) << QList<bool>{true, false, false, false, true};
        QTest::newRow("web") << qint64(3) << QList<bool>{true, true, true, true, true};
        QTest::newRow("chat") << kBig << QList<bool>{false, true, false, false, true};
        QTest::newRow("post") << qint64(5) << QList<bool>{false, false, false, false, true};
        QTest::newRow("invalid") << qint64(6) << QList<bool>{false, false, false, false, true};
    }

    // With both share switches on, both share entries follow the same rules.
    void enabling()
    {
        QFETCH(qint64, code);
        QFETCH(QList<bool>, enabled);
        setSwitches(true, true);
        auto view = listOfEveryKind();
        const MenuState state = openMenu(*view, code);
        QVERIFY(state.shown);
        QCOMPARE(state.enabled, enabled);
    }

    // A service mix row keeps what the previous opening set; offline everything is off;
    // empty space below the rows opens no menu.
    void enablingCarriesOverAndOffline()
    {
        auto view = listOfEveryKind();
        QCOMPARE(openMenu(*view, 2).enabled, (QList<bool>{true, false, false, true}));
        // Opened after two different rows, the mix row shows two different states. One opening
        // alone could not tell a carried-over state from a fixed one.
        QCOMPARE(openMenu(*view, 7).enabled, (QList<bool>{true, false, false, true}));
        QCOMPARE(openMenu(*view, 3).enabled, (QList<bool>{true, true, true, true}));
        QCOMPARE(openMenu(*view, 7).enabled, (QList<bool>{true, true, true, true}));

        CommonFun::setConnected(false);
        // Row 1 has its entries enabled while connected, so the connection alone turns them off
        // here, delete included.
        QCOMPARE(openMenu(*view, 1).enabled, (QList<bool>{false, false, false, false}));

        CommonFun::setConnected(true);
        const QRect last = view->visualRect(view->favoriteModel()->index(view->favoriteModel()->rowCount() - 1, 0));
        QVERIFY(!openMenuAt(*view, QPoint(10, last.bottom() + 20)).shown);
    }

    // What each forward entry sends to the chat UI plugin.
    void forwardFromMenu()
    {
        auto view = listOfEveryKind();

        // The action is triggered without opening the menu, so its enabled state has not been set
        // for this row and the handler decides by the row's kind.
        pressRow(*view, 1);
        view->transmitAction()->trigger();
        QCOMPARE(sent(4669).size(), 1);
        QCOMPARE(payloadTexts(sent(4669).first().payload, 0, 1), QStringList{QString()});

        pressRow(*view, 3);
        view->transmitAction()->trigger();
        QCOMPARE(sent(4670).size(), 1);

        pressRow(*view, kBig);
        view->transmitAction()->trigger();
        QCOMPARE(sent(4725).size(), 1);
        // A chat text payload starts with the sub type as an integer, followed by the text, so the
        // two must be read in this order.
        QDataStream in(sent(4725).first().payload);
        int subType = 0;
        QString before;
        in >> subType >> before;
        QCOMPARE(subType, 1);
        QCOMPARE(before, QStringLiteral("hello"));

        pressRow(*view, 8);
        view->transmitAction()->trigger();
        QCOMPARE(sent(4495).size(), 1);
        // After an empty first text come the id, name and size from the JSON of row 8; the size, a
        // number there, arrives as text.
        QCOMPARE(payloadTexts(sent(4495).first().payload, 0, 5),
                 (QStringList{QString(), "c1", "plan.doc", "2048", "favoriteFile"}));

        // Post and service mix rows forward nothing.
        FavoriteBench::clear();
        // The records of the four forwards above have just been cleared, so what forwards() finds
        // below can only come from these two rows.
        for (qint64 code : {qint64(5), qint64(7)}) {
            pressRow(*view, code);
            view->transmitAction()->trigger();
        }
        QVERIFY(forwards().isEmpty());
    }

    // A row whose favorite went away forwards and shares nothing.
    void forwardOfVanishedFavorite()
    {
        auto view = listOfEveryKind();
        pressRow(*view, 1);
        // Reports a successful deletion of code 1 to the view, without a request to the server.
        view->slot_deleteFavoriteResult(true, 1, 200);
        // A row that still names a kind and code 1, though that favorite has been deleted. The
        // model owns the item once it is appended.
        QStandardItem* ghost = new QStandardItem();
        ghost->setData(QStringLiteral("serviceMessage"), FavoriteListView::FavoriteKindRole);
        ghost->setData(qint64(1), FavoriteListView::FavoriteCodeRole);
        view->favoriteModel()->appendRow(ghost);
        view->setCurrentIndex(ghost->index());
        view->transmitAction()->trigger();
        view->shareActions().first()->trigger();
        view->slot_forwardFavorite();
        QVERIFY(forwards().isEmpty());
        // Shares travel as posted events. Unless they are delivered first, the empty list would
        // only mean that nothing had arrived yet.
        QCoreApplication::sendPostedEvents(EventManager::instance(), BaseEvent::EventType);
        QVERIFY(m_shell.codes.isEmpty());
    }

    // Sharing goes to the shell; with both switches on, both entries share.
    void share()
    {
        setSwitches(true, true);
        auto view = listOfEveryKind();
        pressRow(*view, 1);
        view->shareActions().at(0)->trigger();
        pressRow(*view, 3);
        view->shareActions().at(1)->trigger();
        // The chat row triggers the share action too, but the two codes expected below leave no
        // room for a third share.
        pressRow(*view, kBig);
        view->shareActions().at(0)->trigger();
        QCoreApplication::sendPostedEvents(EventManager::instance(), BaseEvent::EventType);
        QTRY_COMPARE_WITH_TIMEOUT(m_shell.codes, (QList<int>{4692, 4693}), TestWait::bound(500));
        QCOMPARE(m_shell.services.first().iServiceCode, QStringLiteral("svc1"));
        QCOMPARE(m_shell.services.first().hlink, QStringLiteral("https://news.example.com/a"));
        QCOMPARE(QStringList({m_shell.links.first().t, m_shell.links.first().img, m_shell.links.first().hlk}),
                 (QStringList{"Page title", "pic1", "https://web.example.com/p"}));
    }

    void openLink_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<QString>("opened");
        QTest::newRow("service") << qint64(1) << "https://news.example.com/a";
        QTest::newRow("web") << qint64(3) << "https://web.example.com/p";
        // An empty text means that no URL may reach the handler.
        QTest::newRow("file link") << qint64(9) << "";
        QTest::newRow("chat, no link") << kBig << "";
    }

    void openLink()
    {
        QFETCH(qint64, code);
        QFETCH(QString, opened);
        auto view = listOfEveryKind();
        pressRow(*view, code);
        view->openUrlAction()->trigger();
        QCOMPARE(m_opened.urls.size(), opened.isEmpty() ? 0 : 1);
        if (!opened.isEmpty())
            QCOMPARE(m_opened.urls.first(), QUrl(opened));
    }

    // Delete from the menu and the button: the server is asked for the pressed code (also
    // one above 2^31) and the row goes when it answers.
    void deleteOnline()
    {
        // Set before the first delete, since the row leaves the list only after the answer.
        m_double.answerAt(kRemove, 200, "{\"code\":0}");
        auto view = listOfEveryKind();
        pressRow(*view, kBig);
        view->deleteAction()->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!view->itemOf(kBig), 10000);
        // Counted before the second delete, which sends a request of its own.
        QCOMPARE(m_double.requestsTo(kRemove).size(), 1);
        QCOMPARE(m_double.requestsTo(kRemove).first().params.value(QStringLiteral("favoriteCode")),
                 QString::number(kBig));

        pressRow(*view, 3);
        view->slot_deleteFavorite();
        QTRY_VERIFY_WITH_TIMEOUT(!view->itemOf(3), 10000);
    }

    // The forward tip depends on the row: a chat text gets the same one as a service, a chat file
    // has its own.
    void offline_data()
    {
        QTest::addColumn<qint64>("code");
        QTest::addColumn<int>("action"); // 0 delete button, 1 forward button, 2 delete entry
        QTest::addColumn<QString>("tip");
        QTest::newRow("delete button") << qint64(1) << 0 << "notdelete";
        QTest::newRow("delete entry") << qint64(1) << 2 << "notdelete";
        QTest::newRow("forward service") << qint64(1) << 1 << "notforwardoffline";
        QTest::newRow("forward text") << kBig << 1 << "notforwardoffline";
        QTest::newRow("forward file") << qint64(8) << 1 << "cannotTransmitFileForSelfOffLine";
    }

    // Offline: a tip, nothing sent, the server never asked.
    void offline()
    {
        QFETCH(qint64, code);
        QFETCH(int, action);
        QFETCH(QString, tip);
        auto view = listOfEveryKind();
        pressRow(*view, code);
        // The row is pressed while connected, so only the action itself runs offline.
        CommonFun::setConnected(false);
        if (action == 0)
            view->slot_deleteFavorite();
        else if (action == 1)
            view->slot_forwardFavorite();
        else
            view->deleteAction()->trigger();
        // Looked for as soon as the call returns, so the tip must still be open then and must not
        // hold the call.
        QCOMPARE(visibleTip(), tip);
        QVERIFY(forwards().isEmpty());
        // Absence needs time to show: a late request gets up to 300 ms to arrive, and the wait
        // ends early, failing the test, if one does.
        QVERIFY(!QTest::qWaitFor([this] { return !m_double.requestsTo(kRemove).isEmpty(); }, 300));
    }
};

// The widgets need the QApplication this macro creates. The moc output is included below because
// classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(TestFavoriteMenu)
#include "tst_favoritemenu.moc"
