/*
 * Drives the packet manager window, its list and its detail page with mouse clicks and platform
 * signals, and checks the page shown, the row states, the requests made and the pictures drawn. A
 * service double stands behind the platform; it refuses requests or holds them, and the tests emit
 * the platform's signals themselves to play the answers. Tests of the whole window go through
 * openWindow() and m_window, and cleanup() lets held requests finish before deleting it, so that
 * no late answer reaches the next test. Other tests build a list or a detail page alone. Tests
 * that depend on the screen's scale are run again in a child process.
 */
#include "DpiChild.h"
#include "EmojiPacketFixtures.h"
#include "HostilePictures.h"
#include "TestWait.h"
#include "WindowShots.h"
#include "../appcore/TestLog.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "constants/OutsideBounds.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/PushButtonEx.h"
#include "emoticon/CloudEmoticonManagerListView.h"
#include "emoticon/CloudEmoticonManagerListViewDelegate.h"
#include "emoticon/CloudEmoticonManagerWidget.h"
#include "emoticon/CImageTable.h"
#include "emoticon/EmojiPlatform.h"
#include "emoticon/EmoticonModal.h"
#include "emoticon/EmotionDetail.h"
#include "http/ViewDownloads.h"

#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTranslator>

using namespace EmojiPacketFixtures;
using Delegate = CloudEmoticonManagerListViewDelegate;
using View = CloudEmoticonManagerListView;

namespace {

// The two values together choose what a row or page offers: 0 and 0 give add, 1 and 1 give added,
// and downloadStatus 2 gives a retry whether the packet is added or not.
EmojiPacketDetail packetWith(const QString& id, int status, int downloadStatus, int emojis = 2)
{
    EmojiPacketDetail p = packet(id, emojis);
    p.status = status;
    p.downloadStatus = downloadStatus;
    return p;
}

// The ids count up from P0, so a packet's number is also its row until something is removed. A
// count of 0 gives an empty list.
QList<EmojiPacketDetail> packets(int count)
{
    QList<EmojiPacketDetail> list;
    for (int n = 0; n < count; ++n)
        list << packetWith(QStringLiteral("P%1").arg(n), 0, 0);
    return list;
}

// The qualified call takes QListView's own model(), whatever View declares under that name. This
// model holds the rows built so far, so a row not built yet gives an invalid index.
QModelIndex rowIndex(const View* list, int row)
{
    return list->QListView::model()->index(row, 0);
}

// Takes the rectangle from the delegate, so the click follows the layout it uses. The point is in
// viewport coordinates and must be sent to list->viewport(). It is given for rows that draw no
// button as well.
QPoint buttonPoint(const View* list, int row)
{
    return Delegate::buttonRect(list->visualRect(rowIndex(list, row))).center();
}

// A third of the way across and at half height, away from the button: a row 480 wide starting at 0
// is clicked at x 160.
QPoint textPoint(const View* list, int row)
{
    const QRect rect = list->visualRect(rowIndex(list, row));
    return QPoint(rect.x() + rect.width() / 3, rect.center().y());
}

// Records the texts of the modal dialogs the program opens instead of running them.
struct DialogAnswers
{
    // One entry for each dialog, in the order they were opened.
    QStringList texts;

    // The hook keeps a pointer to this object, which therefore has to stay where it was made. It
    // answers 1 at once, as a modal dialog would otherwise block the test at the click that opened
    // it.
    DialogAnswers()
    {
        EmoticonModal::setHook([this](QWidget* window) {
            texts << window->findChild<QLabel*>(QStringLiteral("m_labContent"))->text();
            return 1;
        });
    }
    // Takes the hook away before texts is destroyed; a dialog opened later would write into a dead
    // list.
    ~DialogAnswers() { EmoticonModal::setHook({}); }
};

} // namespace

class TestEmojiPacketWindows : public QObject
{
    Q_OBJECT

    TestLog m_log;
    EmojiService m_service;
    // Null in tests that open no window, where the delete in cleanup() then does nothing.
    QPointer<CloudEmoticonManagerWidget> m_window;
    // Held list requests, answered before the next test opens its window.
    int m_heldLists = 0;

    // Signals are public in Qt, so the tests can emit them on this shared object and play the
    // service's answer.
    static EmojiPlatformInterface* platform() { return EmojiPlatform::instance(); }

    // Finds a child by type and object name at any depth. The result is null when none fits, and
    // the callers use it unchecked, so a renamed widget shows up as a crash and not as a failed
    // comparison.
    template <typename T>
    T* child(const char* name) const
    {
        return m_window->findChild<T*>(QLatin1String(name));
    }

    // The window, shown, on these packets. Its own request for them is held back (and so
    // is every later list request) until the test ends; without packets the double's
    // refusal answers it.
    void openWindow(const QList<EmojiPacketDetail>& all)
    {
        // The spy has to exist before the window, which asks for its packets by itself.
        QSignalSpy answered(platform(), &EmojiPlatformInterface::signal_GetAllEmojiPacket);
        if (!all.isEmpty()) {
            // Has to come before the window is made, or its request would be answered and not
            // held. Counting it tells cleanup() how many answers to wait for.
            m_service.service().answerAt(LIST, 0, QByteArray());
            ++m_heldLists;
        }
        m_window = new CloudEmoticonManagerWidget;
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
        if (all.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(answered.size(), 1, 20000);
            return;
        }
        // Waits until the request has reached the double, so the answer played below does not run
        // ahead of it and later counts of list requests start from 1.
        QTRY_COMPARE_WITH_TIMEOUT(m_service.service().requestsTo(LIST).size(), 1, 20000);
        // The slots run within the emit, so a test can check the window as soon as this helper
        // returns.
        emit platform()->signal_GetAllEmojiPacket(0, all);
    }

    // The window on its list of added packets, with these packets.
    void showAddedList(const QList<EmojiPacketDetail>& added)
    {
        // Needs a window opened with packets: its held request is the first, and the click makes
        // the second, so m_heldLists becomes 2 and the double must have seen 2. A window opened
        // without packets has had its request answered, and the counts would not agree.
        child<QPushButton>("btnManager")->click();
        ++m_heldLists;
        QTRY_COMPARE_WITH_TIMEOUT(m_service.service().requestsTo(LIST).size(), m_heldLists, 20000);
        emit platform()->signal_GetSelfEmojiPacket(0, added);
    }

    void changeLanguage()
    {
        // Sent straight to the window and handled before the call returns. No translator changes,
        // so what the tests see is which text the window chooses again, not another language.
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(m_window, &change);
    }

    int state(const View* list, int row) const { return rowIndex(list, row).data(View::ROLE_STATE).toInt(); }

    // The pages are nested: managerPage holds a second stack, stackedWidget_2. While managerPage
    // is up, the inner page's name is the useful answer; otherwise the outer page's name is.
    QString currentPage() const
    {
        auto* pages = child<QStackedWidget>("stackedWidget");
        if (pages->currentWidget()->objectName() != QLatin1String("managerPage"))
            return pages->currentWidget()->objectName();
        return child<QStackedWidget>("stackedWidget_2")->currentWidget()->objectName();
    }

private slots:
    void initTestCase()
    {
        // Relative paths, such as the translation file loaded in shots(), are looked up from this
        // folder.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_log.start());
        QVERIFY(m_service.start());
        m_service.reset(QStringLiteral("windows"));
        CommonFun::setConnected(true);
    }

    void cleanupTestCase()
    {
        // The reverse of the starting order, so the log is still running while the double stops.
        m_service.stop();
        m_log.stop();
    }

    // Clears the requests recorded so far; the tests compare their numbers with exact counts from
    // the start of the test.
    void init() { m_service.service().reset(); }

    void cleanup()
    {
        if (m_heldLists > 0) {
            // Both spies are set before the release, and their sizes are added up because a held
            // request may be for all packets or for the added ones. The window is still alive here
            // and takes these answers; deleted first, it would leave them to arrive during the
            // next test.
            QSignalSpy all(platform(), &EmojiPlatformInterface::signal_GetAllEmojiPacket);
            QSignalSpy self(platform(), &EmojiPlatformInterface::signal_GetSelfEmojiPacket);
            m_service.service().service().releaseHeld();
            QTRY_COMPARE_WITH_TIMEOUT(all.size() + self.size(), m_heldLists, 20000);
            m_heldLists = 0;
        }
        delete m_window;
        // Undoes offlineClickShowsNotice(), also when that test stopped halfway.
        CommonFun::setConnected(true);
        QVERIFY(m_service.finish());
        ServiceDouble::settle(2);
    }

    // ---- the packet list ----

    void listHeight_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        // A row is 76 high before scaling and the list stops growing at 550: 3 rows make 228,
        // while 8 would make 608 and are cut to 550.
        QTest::newRow("3 packets") << 3 << 3 * DpiScale::scaleValue(76);
        QTest::newRow("8 packets") << 8 << DpiScale::scaleValue(550);
        QTest::newRow("none") << 0 << 0;
    }

    void listHeight()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        View list;
        // The list is never shown here, so the height must be set by setPacketList() itself and
        // not by a later layout.
        list.setPacketList(packets(count));
        QCOMPARE(list.height(), height);
        if (count == 0)
            return;
        // Removing a row must shrink the list again: 3 packets go from 228 to 152, and 8 go from
        // the cap of 550 to 7 rows and 532.
        list.removePacket(QStringLiteral("P0"));
        QCOMPARE(list.height(), qMin(DpiScale::scaleValue(550), (count - 1) * DpiScale::scaleValue(76)));
    }

    // Which request a release on a row makes: the button takes clicks only where the row
    // draws one now, whatever it drew before.
    void rowClicks_data()
    {
        QTest::addColumn<bool>("removeMode");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("downloadStatus");
        QTest::addColumn<int>("stateNow");
        QTest::addColumn<bool>("onButton");
        QTest::addColumn<int>("mouseButton");
        QTest::addColumn<QString>("request");
        // A stateNow of -1 leaves the state the packet itself gave the row. An empty request means
        // that the click must ask for nothing.
        QTest::newRow("add") << false << 0 << 0 << -1 << true << int(Qt::LeftButton) << "add";
        QTest::newRow("retry of a failed packet") << false << 0 << 2 << -1 << true << int(Qt::LeftButton) << "add";
        QTest::newRow("retry of an added packet") << false << 1 << 2 << -1 << true << int(Qt::LeftButton) << "add";
        // The point is where a button would be, but an added packet shows text there, so the click
        // counts as one on the row. In remove mode the same packet has a button at that place.
        QTest::newRow("added text") << false << 1 << 1 << -1 << true << int(Qt::LeftButton) << "detail";
        QTest::newRow("remove") << true << 1 << 1 << -1 << true << int(Qt::LeftButton) << "remove";
        QTest::newRow("beside the button") << false << 0 << 0 << -1 << false << int(Qt::LeftButton) << "detail";
        QTest::newRow("remove list row") << true << 1 << 1 << -1 << false << int(Qt::LeftButton) << "detail";
        QTest::newRow("add now downloading") << false << 0 << 0 << 3 << true << int(Qt::LeftButton) << "detail";
        QTest::newRow("retry now added") << false << 0 << 2 << 1 << true << int(Qt::LeftButton) << "detail";
        QTest::newRow("right button") << false << 0 << 0 << -1 << true << int(Qt::RightButton) << "";
    }

    void rowClicks()
    {
        QFETCH(bool, removeMode);
        QFETCH(int, status);
        QFETCH(int, downloadStatus);
        QFETCH(int, stateNow);
        QFETCH(bool, onButton);
        QFETCH(int, mouseButton);
        QFETCH(QString, request);

        View list;
        list.resize(500, 300);
        list.setRemoveMode(removeMode);
        list.setPacketList({packetWith(QStringLiteral("A"), status, downloadStatus)});
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Changed after the window is up, so the row has already been shown with its earlier
        // button. A click that went by that button would ask for an add where the detail is
        // expected.
        if (stateNow >= 0)
            list.setPacketState(QStringLiteral("A"), stateNow, 0.5);
        QSignalSpy add(&list, &View::signal_addEmoticonPacket);
        QSignalSpy remove(&list, &View::signal_removeEmotionPacket);
        QSignalSpy detail(&list, &View::signal_detailEmotionPacket);

        const QPoint at = onButton ? buttonPoint(&list, 0) : textPoint(&list, 0);
        QTest::mouseClick(list.viewport(), Qt::MouseButton(mouseButton), {}, at);

        // All three signals are counted for each data row, so a click that makes the right request
        // and a second one fails too.
        QCOMPARE(add.size(), request == "add" ? 1 : 0);
        QCOMPARE(remove.size(), request == "remove" ? 1 : 0);
        QCOMPARE(detail.size(), request == "detail" ? 1 : 0);
        // With an empty request this falls through to detail, which is then not read.
        const QSignalSpy& sent = request == "add" ? add : request == "remove" ? remove : detail;
        if (!request.isEmpty())
            QCOMPARE(sent.first().at(0).toString(), QStringLiteral("A"));
        // The detail request carries the name as well as the id.
        if (request == "detail")
            QCOMPARE(detail.first().at(1).toString(), QStringLiteral("name A"));
    }

    // ---- the manager window ----

    // Covers from the service are decoded once, off the paint, at the size drawn; hostile
    // ones are refused and the default cover stands in.
    void hostileCovers()
    {
        QTemporaryDir dir;
        const QStringList names = HostilePictures::make(dir.path());
        const QString photo = dir.filePath(QStringLiteral("photo.png"));
        QVERIFY(HostilePictures::write(photo, HostilePictures::png(1500, 1500)));
        View list;
        list.resize(500, 600);
        // One packet more than there are hostile files; the last one gets the sound photo.
        list.setPacketList(packets(names.size() + 1));
        for (int n = 0; n < names.size(); ++n)
            list.setPacketCover(QStringLiteral("P%1").arg(n), dir.filePath(names.at(n)));
        list.setPacketCover(QStringLiteral("P%1").arg(names.size()), photo);
        list.show();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        PictureCache* cache = PictureCache::instance();
        // grab() paints the list at once and so starts the decoding. This first round is waited
        // for and then cleared away, so the measured round below starts from an empty cache.
        list.grab();
        QVERIFY(cache->waitForIdle(TestWait::bound(6000)));
        cache->clear();
        // The paint only asks: every cover is still on its way when it returns.
        list.grab();
        QVERIFY(cache->pendingCount() > 0);
        // Measures the memory peak while the covers are decoded and painted. The sound photo alone
        // takes about 8.6 MiB in full (1500 x 1500 x 4 bytes), so 64 leaves room for honest work
        // but not for a hostile picture unpacked at its claimed size.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            QVERIFY(cache->waitForIdle(TestWait::bound(6000)));
            list.grab();
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        // Decoded once: later paints, refused covers included, ask for nothing more.
        for (int n = 0; n < 5; ++n) {
            list.grab();
            QCOMPARE(cache->pendingCount(), 0);
        }
    }

    // 100,000 packets from the service: the window keeps its bound, builds a turn of rows and
    // the next as the end scrolls into view, fetches the covers of built rows only, a few at
    // a time, and keeps what came for rows not built yet.
    void packetListBuildsInTurns()
    {
        openWindow(packets(100000));
        auto* list = child<View>("addListView");
        const int turn = OutsideBounds::kEmojiPacketRowsPerTurn;
        // Two counts differ on purpose: the model has the rows built so far, and list->rowCount()
        // has the packets kept, built or not. Of the 100,000 sent, the rest beyond the bound is
        // dropped.
        QCOMPARE(list->QListView::model()->rowCount(), turn);
        QCOMPARE(list->rowCount(), OutsideBounds::kEmojiPacketRows);
        auto* covers = list->findChild<ViewDownloads*>();
        QVERIFY(covers);
        // Started and waiting downloads together may not exceed the rows built, since a cover is
        // asked for when its row is built.
        QVERIFY(covers->startedCount() + covers->waitingCount() <= turn);

        // Both packets lie beyond the first turn, so they have no row yet. The new state and the
        // removal have to be remembered until their turn is built.
        list->setPacketState(QStringLiteral("P%1").arg(turn + 3), Delegate::STATE_DOWNLOADING, 0.5);
        list->removePacket(QStringLiteral("P%1").arg(turn + 4));
        QScrollBar* bar = list->verticalScrollBar();
        int turns = 1;
        // Each pass scrolls to the end, which makes the list build its next turn. The layout comes
        // first because it sets the scroll bar's range; without it maximum() would still be that
        // of the earlier rows. The limit on turns ends the loop if no more rows are built.
        while (list->QListView::model()->rowCount() < list->rowCount() && turns <= list->rowCount() / turn) {
            list->doItemsLayout();
            bar->setValue(bar->maximum());
            ++turns;
        }
        // One less than the bound, for the packet removed above.
        QCOMPARE(list->QListView::model()->rowCount(), OutsideBounds::kEmojiPacketRows - 1);
        QCOMPARE(rowIndex(list, turn + 3).data(View::ROLE_ID).toString(), QStringLiteral("P%1").arg(turn + 3));
        QCOMPARE(state(list, turn + 3), int(Delegate::STATE_DOWNLOADING));
        // With that packet gone, the later ones move up by one: if a turn were 50 rows, row 54
        // would hold P55.
        QCOMPARE(rowIndex(list, turn + 4).data(View::ROLE_ID).toString(), QStringLiteral("P%1").arg(turn + 5));
        QVERIFY(covers->startedCount() + covers->waitingCount() <= OutsideBounds::kEmojiPacketRows);
        // Looks at the highest number ever running together, so a short burst in the middle of the
        // scrolling is caught as well.
        QVERIFY(covers->mostRunning() <= covers->atOnce());
        QVERIFY(covers->atOnce() <= OutsideBounds::kViewDownloadsAtOnce);
    }

    void offlineClickShowsNotice()
    {
        openWindow(packets(2));
        auto* list = child<View>("addListView");
        CommonFun::setConnected(false);
        // Has to be in place before the clicks, which open modal dialogs while offline.
        DialogAnswers answers;
        QSignalSpy add(list, &View::signal_addEmoticonPacket);
        QSignalSpy detail(list, &View::signal_detailEmotionPacket);

        // An add on the first row and a detail on the second: each is stopped by its own notice,
        // hence the same text twice.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonPoint(list, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textPoint(list, 1));

        QCOMPARE(answers.texts, (QStringList{QObject::tr("notexecuteoperation"), QObject::tr("notexecuteoperation")}));
        // The list itself stays silent when offline, so nobody further on has to check the
        // connection again; the row keeps its add button and the page stays.
        QCOMPARE(add.size() + detail.size(), 0);
        QCOMPARE(state(list, 0), int(Delegate::STATE_ADD));
        QCOMPARE(currentPage(), QStringLiteral("addPage"));
    }

    // A row follows the add, the platform's refusal, the download and its end.
    void rowFollowsThePlatform()
    {
        openWindow({packetWith("A", 0, 0), packetWith("B", 0, 0)});
        auto* list = child<View>("addListView");
        QCOMPARE(currentPage(), QStringLiteral("addPage"));
        QSignalSpy added(platform(), &EmojiPlatformInterface::signal_AddEmojiPacket);

        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, buttonPoint(list, 0));
        // The row changes on the click itself, before an answer has come, and starts at progress
        // 0.
        QCOMPARE(state(list, 0), int(Delegate::STATE_DOWNLOADING));
        QCOMPARE(rowIndex(list, 0).data(View::ROLE_PROGRESS).toDouble(), 0.0);
        // The double refuses the add: the row offers a retry.
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 20000);
        QVERIFY(added.first().at(0).toInt() != 0);
        QCOMPARE(state(list, 0), int(Delegate::STATE_RETRY));

        // 1 of 2 gives 0.5. The signal alone turns a row that offers a retry back into a
        // downloading one.
        emit platform()->signal_downloadPackageProgress(QStringLiteral("A"), 1, 2);
        QCOMPARE(state(list, 0), int(Delegate::STATE_DOWNLOADING));
        QCOMPARE(rowIndex(list, 0).data(View::ROLE_PROGRESS).toDouble(), 0.5);
        // A total of 0 counts as complete, 1.0, and must not end in a division by zero.
        emit platform()->signal_downloadPackageProgress(QStringLiteral("A"), 0, 0);
        QCOMPARE(rowIndex(list, 0).data(View::ROLE_PROGRESS).toDouble(), 1.0);
        emit platform()->signal_downloadPackageFinish(QStringLiteral("A"), true);
        // B was never clicked: the end of a download sets the row's state whatever it was before.
        emit platform()->signal_downloadPackageFinish(QStringLiteral("B"), false);
        QCOMPARE(state(list, 0), int(Delegate::STATE_ADDED));
        QCOMPARE(state(list, 1), int(Delegate::STATE_RETRY));
    }

    // A refused list is treated like an empty one: the window leaves its list for the empty page,
    // with the text for all packets.
    void emptyAnswersShowTheEmptyPage()
    {
        openWindow({});
        // The double refused the list of all packets.
        QCOMPARE(currentPage(), QStringLiteral("noEmojiePacketPage"));
        QCOMPARE(child<QLabel>("noEmojiPacketTip")->text(), QObject::tr("noEmojiPacket"));
        // Back on the manager page keeps it while the last answer was empty.
        child<CPushButtonIconEx>("btnBack")->click();
        QCOMPARE(currentPage(), QStringLiteral("noEmojiePacketPage"));
        // A language change titles the empty page as not being the list of all packets.
        changeLanguage();
        QCOMPARE(child<QLabel>("lbltitle")->text(), QObject::tr("manageEmojisAdded"));
    }

    void removingTheLastAddedPacket()
    {
        // A is in both lists, so its removal has to be seen in both.
        openWindow({packetWith("A", 1, 1), packetWith("B", 0, 0)});
        showAddedList({packetWith("A", 1, 1)});
        QCOMPARE(currentPage(), QStringLiteral("removePage"));
        QCOMPARE(child<QLabel>("lbltitle")->text(), QObject::tr("manageEmojisAdded"));

        // Any code other than 0 is a refusal here: the packet stays in the list and the page does
        // not change.
        emit platform()->signal_DeleteEmojiPacket(5, QStringLiteral("A"));
        QCOMPARE(currentPage(), QStringLiteral("removePage"));
        // Success removes the row, and as it was the last, the empty page takes over with the text
        // for added packets.
        emit platform()->signal_DeleteEmojiPacket(0, QStringLiteral("A"));

        QCOMPARE(currentPage(), QStringLiteral("noEmojiePacketPage"));
        QCOMPARE(child<QLabel>("noEmojiPacketTip")->text(), QObject::tr("noEmojiPacketAdded"));
        // The list of all packets keeps A, but its row goes back from added to add.
        QCOMPARE(state(child<View>("addListView"), 0), int(Delegate::STATE_ADD));
    }

    void backReturnsToItsList_data()
    {
        QTest::addColumn<bool>("fromAdded");
        QTest::newRow("all packets") << false;
        QTest::newRow("added packets") << true;
    }

    void backReturnsToItsList()
    {
        QFETCH(bool, fromAdded);
        const EmojiPacketDetail a = packetWith("A", 1, 1);
        openWindow({a});
        if (fromAdded)
            showAddedList({a});
        auto* list = child<View>(fromAdded ? "removeListView" : "addListView");

        // Opens the detail page. The title comes from the name sent with the click, so it is right
        // before the details arrive.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textPoint(list, 0));
        QCOMPARE(currentPage(), QStringLiteral("showDetailPage"));
        QCOMPARE(child<QLabel>("lbltitle")->text(), a.packetName);
        QCOMPARE(m_window->windowTitle(), a.packetName);
        emit platform()->signal_PacketDetail(0, a);
        QCOMPARE(child<QLabel>("lblEmotionName")->text(), a.packetName);
        // The window titles itself anew on a language change and must keep the packet's name while
        // its details are shown.
        changeLanguage();
        QCOMPARE(m_window->windowTitle(), a.packetName);

        // One button serves both lists, so the window has to remember which of them the detail
        // page was opened from.
        child<CPushButtonIconEx>("btnBack")->click();
        QCOMPARE(currentPage(), QString::fromLatin1(fromAdded ? "removePage" : "addPage"));
        QCOMPARE(child<QLabel>("lbltitle")->text(),
                 fromAdded ? QObject::tr("manageEmojisAdded") : QObject::tr("addemotion"));
    }

    // ---- the detail page ----

    // A packet of 10,000 emojis: its page shows at most its bound and fetches only those cells'
    // files, a few at a time; going back or closing drops what runs and waits.
    void detailPageFetchesWhatItShows()
    {
        const QString id = QStringLiteral("H10k");
        const EmojiPacketDetail huge = packetWith(id, 0, 0, 10000);
        const int bound = OutsideBounds::kEmojiPacketPageEmojis;
        QStringList shownFiles;
        // Each cell needs two files, its thumbnail and its emoji, so the page may ask for 2 *
        // bound files and no others.
        for (const EmojiDetail& emoji : huge.emojis.mid(0, bound))
            shownFiles << emoji.thumbnailId << emoji.emojiId;
        // Held files keep their downloads running, which gives the counts below time to be read.
        for (const QString& file : shownFiles)
            m_service.hold(file);
        auto* page = new EmotionDetail;
        page->resize(524, 507);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        auto* downloads = page->findChild<ViewDownloads*>();
        QVERIFY(downloads);
        auto* grid = page->findChild<CImageTable*>(QStringLiteral("listEmotionView"));

        page->setPacketDetail(huge);
        QTRY_COMPARE_WITH_TIMEOUT(downloads->runningCount(), downloads->atOnce(), 20000);
        // All files are asked for at once but few run: with a bound of 100 and 4 at once, for
        // example, 196 would be waiting.
        QCOMPARE(downloads->waitingCount(), 2 * bound - downloads->atOnce());
        // Going back calls this; it has to end the running downloads as well as empty the queue.
        page->resetDetail();
        QCOMPARE(downloads->runningCount() + downloads->waitingCount(), 0);

        // Let through, they all come in, and the grid shows its bound.
        m_service.releasePictures();
        page->setPacketDetail(huge);
        QTRY_COMPARE_WITH_TIMEOUT(downloads->runningCount() + downloads->waitingCount(), 0, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(grid->model()->rowCount(), bound, 20000);
        QVERIFY(downloads->mostRunning() <= downloads->atOnce());
        // The second round starts each file once; the extra atOnce() stands for the downloads that
        // the first round started and dropped.
        QVERIFY(downloads->startedCount() <= 2 * bound + downloads->atOnce());
        for (const QString& asked : m_service.requestedPictures())
            QVERIFY2(shownFiles.contains(asked), qPrintable(asked));

        // Closing the page with downloads running drops them with it.
        page->resetDetail();
        for (const EmojiDetail& emoji : huge.emojis.mid(0, bound)) {
            // The thumbnails were stored by the round before, so they are removed to make the page
            // fetch again, and held so that the downloads are still running when the page is
            // deleted.
            QFile::remove(packetFolder(id) + emoji.thumbnailName);
            m_service.hold(emoji.thumbnailId);
        }
        page->setPacketDetail(huge);
        QTRY_COMPARE_WITH_TIMEOUT(downloads->runningCount(), downloads->atOnce(), 20000);
        // Goes null when its object is destroyed, which shows that the downloads belong to the
        // page and die with it.
        QPointer<ViewDownloads> gone(downloads);
        delete page;
        QVERIFY(gone.isNull());
    }

    void detailStates_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("downloadStatus");
        QTest::addColumn<bool>("buttonShown");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("text");
        QTest::newRow("added, downloaded") << 1 << 1 << true << false << QObject::tr("added");
        QTest::newRow("added, failed") << 1 << 2 << true << true << QObject::tr("retry");
        QTest::newRow("not added") << 0 << 0 << true << true << QObject::tr("add");
        QTest::newRow("not added, failed") << 0 << 2 << true << true << QObject::tr("retry");
        // While downloading there is no button, only the progress display, so enabled and text are
        // not looked at in this row.
        QTest::newRow("not added, downloading") << 0 << 1 << false << false << QString();
    }

    void detailStates()
    {
        QFETCH(int, status);
        QFETCH(int, downloadStatus);
        QFETCH(bool, buttonShown);
        QFETCH(bool, enabled);
        QFETCH(QString, text);
        EmotionDetail page;
        page.setPacketDetail(packetWith("A", status, downloadStatus));
        auto* button = page.findChild<PushButtonEx*>(QStringLiteral("btnOperate"));
        auto* progress = page.findChild<QWidget*>(QStringLiteral("processWidget"));
        // The page is never shown, so isVisible() would be false for all its children.
        // isVisibleTo() asks whether the child would show if the page did.
        QCOMPARE(button->isVisibleTo(&page), buttonShown);
        QCOMPARE(progress->isVisibleTo(&page), !buttonShown);
        if (!buttonShown)
            return;
        QCOMPARE(button->isEnabled(), enabled);
        QCOMPARE(button->text(), text);
    }

    void detailFollowsItsDownload()
    {
        EmotionDetail page;
        page.setPacketDetail(packetWith("A", 0, 0));
        auto* button = page.findChild<PushButtonEx*>(QStringLiteral("btnOperate"));
        auto* progress = page.findChild<QWidget*>(QStringLiteral("processWidget"));
        auto* bar = page.findChild<QProgressBar*>(QStringLiteral("progressBar"));

        // Signals carry the id of their packet and reach every page. B's must leave A's page
        // alone, here and at the end of the download.
        emit platform()->signal_downloadPackageProgress(QStringLiteral("B"), 1, 2);
        QVERIFY(button->isVisibleTo(&page));
        emit platform()->signal_downloadPackageProgress(QStringLiteral("A"), 3, 10);
        QVERIFY(!button->isVisibleTo(&page));
        QVERIFY(progress->isVisibleTo(&page));
        // 3 of 10 on a bar counted in percent. A total of 0 counts as complete below, as it does
        // for a list row.
        QCOMPARE(bar->value(), 30);
        emit platform()->signal_downloadPackageProgress(QStringLiteral("A"), 0, 0);
        QCOMPARE(bar->value(), 100);

        emit platform()->signal_downloadPackageFinish(QStringLiteral("B"), true);
        QVERIFY(progress->isVisibleTo(&page));
        // A failed download brings the button back, enabled and with the retry text, and hides the
        // progress display.
        emit platform()->signal_downloadPackageFinish(QStringLiteral("A"), false);
        QVERIFY(button->isVisibleTo(&page));
        QVERIFY(!progress->isVisibleTo(&page));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), QObject::tr("retry"));
    }

    // The platform refuses the add the page asked for: the page offers a retry.
    void detailRefusedAddOffersRetry()
    {
        EmotionDetail page;
        page.setPacketDetail(packetWith("A", 0, 0));
        auto* button = page.findChild<PushButtonEx*>(QStringLiteral("btnOperate"));
        QSignalSpy added(platform(), &EmojiPlatformInterface::signal_AddEmojiPacket);

        // PushButtonEx holds the real QPushButton as a child, and the click has to go to that one.
        // The button is hidden at once, before the double has answered, so a second click cannot
        // ask again.
        button->findChild<QPushButton*>()->click();
        QVERIFY(!button->isVisibleTo(&page));
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), 1, 20000);
        QCOMPARE(m_service.service().requestsTo(ADD).size(), 1);
        QVERIFY(button->isVisibleTo(&page));
        QCOMPARE(button->text(), QObject::tr("retry"));
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes the
    // list of all packets in its four button states, the added list, the empty page and the
    // detail page; without it the test only checks that each paints.
    // The page scrolls its contents; a window's one scaling pass must still reach them.
    void detailPageScalesOnce()
    {
        QWidget window;
        auto* page = new EmotionDetail(&window);
        page->setObjectName(QStringLiteral("detailWidget"));
        // One pass from the window, as a parent would make it. At a factor of 2 the limit of 240
        // should read 480; a page that had also scaled itself would read 960, and one the pass did
        // not reach 240.
        DpiScale::scaleWidget(&window);
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("lblBackGroudImage"))->maximumHeight(),
                 DpiScale::scaleValue(240));
        QCOMPARE(page->findChild<QWidget*>(QStringLiteral("operateWidget"))->maximumHeight(), DpiScale::scaleValue(30));
        QCOMPARE(page->findChild<QWidget*>(QStringLiteral("processWidget"))->maximumWidth(), DpiScale::scaleValue(100));
        QCOMPARE(page->findChild<QProgressBar*>()->maximumHeight(), DpiScale::scaleValue(10));
        // The font size lives in the style sheet as text, so the pass has to rewrite the number
        // there: 16px becomes 32px at a factor of 2.
        QVERIFY(page->findChild<QLabel*>(QStringLiteral("lblEmotionName"))
                    ->styleSheet()
                    .contains(QStringLiteral("font-size:%1px").arg(DpiScale::scaleValue(16))));
    }
    // The cancel mark is drawn from the double-size picture on a 2x screen, at the
    // button's icon size grown with the screen.
    void cancelMark_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("shown");
        struct Row { double factor; int picture; int shown; };
        // The scale is fixed while the program runs, so just the row that fits it is added. The
        // icon size is 16 and its picture 20 pixels wide; a factor of 2 makes them 32 and 40.
        for (const Row& row : {Row{1.0, 20, 16}, Row{2.0, 40, 32}}) {
            if (qFuzzyCompare(row.factor, DpiScale::scaleFactor()))
                QTest::addRow("x%g", row.factor) << QSize(row.picture, row.picture) << QSize(row.shown, row.shown);
        }
    }
    void cancelMark()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, shown);
        EmotionDetail page;
        const auto* cancel = page.findChild<QPushButton*>(QStringLiteral("btnCancel"));
        // Exactly one size: the icon holds the picture for this screen and not both.
        QCOMPARE(cancel->icon().availableSizes(), QList<QSize>{picture});
        QCOMPARE(cancel->iconSize(), shown);
    }
    // The banner shown before a packet's own is drawn from its double-size twin on a 2x
    // screen, the same picture at twice the pixels.
    void defaultBanner_data()
    {
        QTest::addColumn<QSize>("picture");
        for (const double factor : {1.0, 2.0}) {
            if (qFuzzyCompare(factor, DpiScale::scaleFactor()))
                QTest::addRow("x%g", factor) << QSize(520, 240) * factor;
        }
    }
    void defaultBanner()
    {
        QFETCH(QSize, picture);
        const QString path = EmotionDetail::defaultBackgroundPath();
        const QImage banner(path);
        QCOMPARE(banner.size(), picture);
        // The plain picture is read from the source folder as the measure. Both are brought to the
        // same format, so their pixels can be compared directly.
        const QImage plain = QImage(QFINDTESTDATA("../../Resources/images/emotion/emotionDetailBackGroup.png"))
                                 .convertToFormat(QImage::Format_ARGB32);
        // Brought down to the plain picture's size, so each pixel has its counterpart; at a factor
        // of 1 the size does not change.
        const QImage halved = banner.scaled(plain.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        // Same ground and faces: no pixel far from the plain picture's.
        int far = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb a = plain.pixel(x, y);
                const QRgb b = halved.pixel(x, y);
                // Adds up the differences in red, green and blue, which can reach 765. Smoothing
                // shifts edges a little, so small differences pass and only a sum over 96 counts.
                if (qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b)) > 96)
                    ++far;
            }
        }
        // Fewer than one pixel in a hundred may be far off: at 520 x 240 that is fewer than 1,248
        // of 124,800.
        QVERIFY2(far < plain.width() * plain.height() / 100, qPrintable(QString::number(far)));
    }
    void detailPageOnAScaledScreen()
    {
        // The child runs this same program, so without the skip it could start children of its
        // own.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        // 192 is twice the usual 96 dpi, which gives the factor 2 rows of cancelMark and
        // defaultBanner their run. The child's output becomes the message if it fails.
        QVERIFY2(DpiChild::run("192", &output,
                               {QStringLiteral("detailPageScalesOnce"), QStringLiteral("cancelMark"),
                                QStringLiteral("defaultBanner")}),
                 output.constData());
    }

    void shots()
    {
        QTranslator translator;
        const QString language = qEnvironmentVariable("VEMBRO_SHOT_LANGUAGE", QStringLiteral("zh_CN"));
        // Without the file the texts simply stay untranslated.
        if (translator.load(QStringLiteral("Resources/Language/IM_%1.qm").arg(language)))
            QCoreApplication::installTranslator(&translator);
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        EmojiPacketDetail a = packetWith("A", 0, 0, 10);
        a.packetName = QStringLiteral("小塔的日常");
        a.introduction = QStringLiteral("上班路上的小塔，一天的好心情");
        a.description = QStringLiteral("小塔陪你上班、开会、加班和下班，十六个动态表情。");
        EmojiPacketDetail b = packetWith("B", 1, 1);
        b.packetName = QStringLiteral("Office cats");
        EmojiPacketDetail c = packetWith("C", 0, 2);
        c.packetName = QStringLiteral("一个名字很长很长很长很长很长很长很长很长很长的表情包");
        c.introduction = QStringLiteral("下载失败后可以重试");
        EmojiPacketDetail d = packetWith("D", 0, 0);
        // A shows add, B added and C a retry; D becomes the downloading row with the progress sent
        // below. C's long name shows how a row deals with text that does not fit.
        openWindow({a, b, c, d});
        // The QVERIFY returns from the lambda only: a failed shot is recorded and the following
        // ones are still taken.
        const auto shoot = [&](const QString& name) { QVERIFY(WindowShots::shoot(m_window, folder, name)); };

        emit platform()->signal_downloadPackageProgress(QStringLiteral("D"), 1, 2);
        emit platform()->signal_downloadPackageCoverFinish(
            QStringLiteral("B"), true, QFINDTESTDATA("../../Resources/images/emotion/emotionDetailBackGroup.png"));
        shoot(QStringLiteral("CloudEmoticonManagerWidget-all"));

        showAddedList({b});
        shoot(QStringLiteral("CloudEmoticonManagerWidget-added"));
        // B is the only added packet, so this leads to the empty page; the back button then
        // returns to the list of all packets.
        emit platform()->signal_DeleteEmojiPacket(0, QStringLiteral("B"));
        shoot(QStringLiteral("CloudEmoticonManagerWidget-empty"));
        child<CPushButtonIconEx>("btnBack")->click();

        auto* list = child<View>("addListView");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, textPoint(list, 0));
        emit platform()->signal_PacketDetail(0, a);
        shoot(QStringLiteral("EmotionDetail-add"));
        emit platform()->signal_downloadPackageProgress(QStringLiteral("A"), 2, 5);
        shoot(QStringLiteral("EmotionDetail-downloading"));
        // The thumbnails arrive: round faces in a few colours.
        const QStringList colours{"#f6c344", "#34bb9c", "#f0806b", "#6aa6f8"};
        for (int n = 0; n < a.emojis.size(); ++n) {
            QImage face(64, 64, QImage::Format_ARGB32);
            face.fill(Qt::transparent);
            QPainter painter(&face);
            painter.setRenderHint(QPainter::Antialiasing);
            // Ten emojis share four colours in turn: the fifth, n = 4, starts again with the
            // first.
            painter.setBrush(QColor(colours.at(n % colours.size())));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(4, 4, 56, 56);
            painter.end();
            // Saved where the page looks for the packet's thumbnails, before the signal below
            // tells it that they are there.
            QVERIFY(face.save(packetFolder("A") + a.emojis.at(n).thumbnailName));
        }
        emit platform()->signal_downloadPackageThumbnailsFinish(QStringLiteral("A"), true);
        // The grid lays its cells out on a timer of its own; the shot must not wait for it.
        m_window->findChild<CImageTable*>()->doItemsLayout();
        shoot(QStringLiteral("EmotionDetail-grid"));
        // The translator is local to this test, and the tests after it compare with untranslated
        // texts.
        QCoreApplication::removeTranslator(&translator);
    }

    void detailGridHeight_data()
    {
        QTest::addColumn<int>("emojis");
        QTest::addColumn<int>("rows");
        // The expected rows fit emojis / 4 + 1 in whole numbers: 12 and 13 both give 4, and 7
        // gives 2.
        QTest::newRow("12") << 12 << 4;
        QTest::newRow("13") << 13 << 4;
        QTest::newRow("7") << 7 << 2;
        QTest::newRow("none: left as it was") << 0 << 0;
    }

    void detailGridHeight()
    {
        QFETCH(int, emojis);
        QFETCH(int, rows);
        EmotionDetail page;
        page.resize(524, 507);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto* grid = page.findChild<CImageTable*>(QStringLiteral("listEmotionView"));
        // Read after the page is shown, so it is the laid-out height that a packet without emojis
        // must leave alone.
        const int before = grid->height();

        page.setPacketDetail(packetWith("A", 1, 1, emojis));

        QCOMPARE(grid->model()->rowCount(), emojis);
        if (rows == 0) {
            QCOMPARE(grid->height(), before);
            return;
        }
        // Makes the next comparison mean something: with a cell width of 0 any number of rows
        // would have the height 0.
        QVERIFY(grid->cellWidth() > 40);
        QCOMPARE(grid->height(), grid->cellWidth() * rows);
        const QModelIndex first = grid->model()->index(0, 0);
        // Each cell carries two paths in the packet's folder, the moving picture and its still
        // preview; the names come from the fixture packet.
        QCOMPARE(first.data(CImageTable::ImagePathRole).toString(), packetFolder("A") + "Ae0.gif");
        QCOMPARE(first.data(CImageTable::PreviewPathRole).toString(), packetFolder("A") + "At0.png");

        // A packet that is not added clears the grid; another packet's thumbnails leave it.
        page.setPacketDetail(packetWith("B", 0, 0, emojis));
        QCOMPARE(grid->model()->rowCount(), 0);
        emit platform()->signal_downloadPackageThumbnailsFinish(QStringLiteral("A"), true);
        QCOMPARE(grid->model()->rowCount(), 0);
        // The page's own packet: its thumbnails fill the grid even though the packet is not added.
        emit platform()->signal_downloadPackageThumbnailsFinish(QStringLiteral("B"), true);
        QCOMPARE(grid->model()->rowCount(), emojis);
        page.resetDetail();
        QCOMPARE(grid->model()->rowCount(), 0);
    }

    void detailBackground_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("shown");
        QTest::newRow("sound background") << "" << true;
        // Of the hostile files only frames.gif ends up as a picture of its own; the others must
        // give way to the default background.
        for (const QString& name : HostilePictures::names())
            QTest::newRow(qPrintable(name)) << name << (name == QLatin1String("frames.gif"));
    }

    // Backgrounds come from the service: decoded off the GUI thread at the label's size; what
    // is refused shows the default background.
    void detailBackground()
    {
        QFETCH(QString, name);
        QFETCH(bool, shown);
        QTemporaryDir dir;
        const QStringList names = HostilePictures::make(dir.path());
        // Each data row gets a packet id of its own, and with it a file of its own, so no picture
        // cached for an earlier row can answer: the empty name has index -1 and gives bg0, the
        // first hostile name bg1.
        EmojiPacketDetail packet = packetWith(QStringLiteral("bg%1").arg(names.indexOf(name) + 1), 0, 0);
        packet.backgroundName = QStringLiteral("background.png");
        const QString background = CommonFun::getEmojiPacketBackgroundDir(packet.packetId, packet.backgroundName);
        QVERIFY(!background.isEmpty());
        // The sound picture is plain red so that it can be told from the default by one pixel. In
        // full it takes about 7.6 MiB (2000 x 1000 x 4 bytes).
        if (name.isEmpty())
            QVERIFY(HostilePictures::write(background, HostilePictures::png(2000, 1000, 0xff0000)));
        else
            QVERIFY(HostilePictures::place(dir.path(), name, background));

        EmotionDetail page;
        page.resize(524, 507);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        PictureCache* cache = PictureCache::instance();
        // Nothing may be pending from before, or the count checked below could be someone else's
        // work.
        QVERIFY(cache->waitForIdle(TestWait::bound(1000)));
        auto* label = page.findChild<QLabel*>(QStringLiteral("lblBackGroudImage"));
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            page.setPacketDetail(packet);
            // The page only asks: the background is still on its way when it returns.
            QVERIFY(label->pixmap(Qt::ReturnByValue).isNull());
            QVERIFY(cache->pendingCount() > 0);
            QVERIFY(cache->waitForIdle(TestWait::bound(6000)));
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const QImage picture = label->pixmap(Qt::ReturnByValue).toImage();
        QVERIFY(!picture.isNull());
        QVERIFY(picture.width() <= label->width() && picture.height() <= label->height());
        // Holds in both directions: red in the middle for the sound picture, and not red for any
        // hostile one.
        QCOMPARE(picture.pixelColor(picture.rect().center()) == QColor(Qt::red), name.isEmpty());
        if (!shown) {
            // The default is fetched through the same cache with the label's size and pixel ratio,
            // so the two pictures can be compared pixel by pixel.
            const QImage drawn = cache->picture(QFileInfo(EmotionDetail::defaultBackgroundPath()).absoluteFilePath(),
                                                label->size(), label->devicePixelRatioF(), PictureFile::Inside)
                                     .toImage();
            QCOMPARE(picture, drawn);
        }
    }

    // Presses and releases on the grid never reach it; a grid of its own shows that the
    // same click would have chosen the cell.
    void detailGridTakesNoPresses()
    {
        EmotionDetail page;
        page.resize(524, 507);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const EmojiPacketDetail a = packetWith("A", 1, 1, 1);
        page.setPacketDetail(a);
        auto* grid = page.findChild<CImageTable*>(QStringLiteral("listEmotionView"));
        // The counterpart to the page's grid: it gets the same click, and its signal proves that
        // the click does land on a cell.
        CImageTable plain;
        plain.resize(300, 300);
        plain.setColumnCount(4);
        GIFEMOTICON cell;
        // A cell is chosen only for a file that is there.
        cell.strImagePath = packetFolder("A") + "Ae0.gif";
        QDir().mkpath(packetFolder("A"));
        // An earlier page may have fetched the double's stand-in bytes under this name.
        QFile::remove(cell.strImagePath);
        // QFile::copy() does not write over an existing file, which is why the old one has to go
        // first.
        QVERIFY(QFile::copy(QFINDTESTDATA("../../Resources/emotion/classic/0_weixiao.gif"), cell.strImagePath));
        plain.setEmoticonList({cell});
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));

        for (CImageTable* view : {grid, &plain}) {
            // A new spy for each view, as both would send the same signal. The grid's must stay
            // empty while the plain one's gets a single entry.
            QSignalSpy chosen(view, &CImageTable::signal_selectEmoticon);
            const QPoint at = view->visualRect(view->model()->index(0, 0)).center();
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(chosen.size(), view == grid ? 0 : 1);
        }
    }
};

// Widgets need a full QApplication, which this main creates before the test object.
QTEST_MAIN(TestEmojiPacketWindows)
#include "tst_emojipacketwindows.moc"
