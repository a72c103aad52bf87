/*
 * Feeds lists of reminders to the single RemidePage and checks the pages it builds, the ids it
 * stores as shown, the pictures it fetches and the links it opens. Before each case init resets
 * the service double, points its download address at the storage server and empties the stored
 * ids. A picture already in the receive folder is used from there; a missing one goes through the
 * redirect to the storage, and its page follows later. Settings are written through m_writer,
 * which is drained before they are read back.
 */
#include "../http/ServiceDouble.h"
#include "HostileHeads.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "WindowShots.h"

#include "common/CModifyConfigFile.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "constants/OutsideBounds.h"
#include "http/ViewDownloads.h"
#include "notify/RemidePage.h"

#include <QBuffer>
#include <QDesktopServices>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

const QString kDownload = QStringLiteral("/center/im/downloadObject.do");

// The type and id arrive as Latin-1 bytes and are copied into strings, so the caller's buffers
// need not outlive the call.
ReminderData reminder(const char* type, const char* id, const QString& objectId = QString(),
                      const QString& url = QString(), const QString& content = QString())
{
    ReminderData r;
    r.type = QLatin1String(type);
    r.id = QLatin1String(id);
    r.objectId = objectId;
    r.url = url;
    r.userName = QStringLiteral("张三");
    r.content = content;
    return r;
}

// The names come in stack order, so a comparison checks the order of the pages as well as which
// ones exist.
QStringList pageNames(RemidePage* page)
{
    auto* stack = page->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    QStringList names;
    for (int i = 0; i < stack->count(); ++i)
        names << stack->widget(i)->objectName();
    return names;
}

} // namespace

// The reminder pages against temporary user settings and the loopback object storage.
class TestRemidePage : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // A second server, apart from the service double: the double only answers with a redirect, and
    // the picture bytes come from here.
    LoopbackServer m_storage{LoopbackServer::Http};
    // CommonFun gets only the raw pointer; cleanupTestCase clears it before this member is
    // destroyed.
    std::unique_ptr<CUserConfigCache> m_cache;
    CModifyConfigFile* m_writer = nullptr;
    QList<QUrl> m_opened;
    QString m_folder;

    RemidePage* page() { return RemidePage::getInstance(); }
    QPushButton* button(const char* name) { return page()->findChild<QPushButton*>(QLatin1String(name)); }

    // A plain red square of 20 by 20 pixels. The bytes are PNG whatever name they are stored
    // under, even for pic2.jpg.
    static QByteArray png()
    {
        QImage image(20, 20, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Sets the starting point of a case. The drain at the end keeps a pending write from landing
    // after the page has begun to store its own ids.
    void store(const QString& birthday, const QString& hire, const QStringList& events)
    {
        CUserConfig::setBirthdayReminder(birthday);
        CUserConfig::setHireReminder(hire);
        CUserConfig::setEventRemindList(events);
        m_writer->drain();
    }

public slots:
    // It has to be a slot, because QDesktopServices calls the handler by its name through the
    // meta-object.
    void recordUrl(const QUrl& url) { m_opened << url; }

private slots:
    void initTestCase()
    {
        // The fallback answers a request for any path with the red picture, so the object name in
        // the redirect does not matter.
        m_storage.setFallback(LoopbackServer::answer(200, png(), {}, "application/octet-stream"));
        QVERIFY(m_double.start());
        QVERIFY(m_storage.start());
        m_writer = new CModifyConfigFile;
        // The writer is registered before the cache is created and loaded, so the settings code
        // finds it from its first use.
        m_double.context().setModifyConfigFile(m_writer);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadMsgFileSavePath();
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        m_folder = CommonFun::getPicRecPath(QString());
        QVERIFY(!m_folder.isEmpty());
        QVERIFY(CommonFun::makePath(m_folder));
        // With these handlers a link the page opens ends up in m_opened instead of starting a
        // browser. "file" is included so that opening a local link would be noticed too.
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::setUrlHandler(QLatin1String(scheme), this, "recordUrl");
    }
    void cleanupTestCase()
    {
        for (const char* scheme : {"http", "https", "file"})
            QDesktopServices::unsetUrlHandler(QLatin1String(scheme));
        // The page goes first, while the writer and the settings cache it works with are still
        // there.
        delete RemidePage::getInstance();
        CommonFun::releaseModifyConfigFile();
        CommonFun::setUserConfigCache(nullptr);
        m_double.stop();
    }
    void init()
    {
        m_double.reset();
        // The redirect is set again for each case after the reset. It leads to /bucket/obj?sig=s
        // on the storage server, so a fetched picture takes two requests.
        m_double.answerAt(kDownload, 302, QByteArray(),
                          {{"Location", m_storage.url(QStringLiteral("/bucket/obj")).toEncoded() + "?sig=s"}});
        m_opened.clear();
        store(QString(), QString(), {});
    }
    void cleanup()
    {
        page()->close();
        QVERIFY(m_double.finish());
    }

    void birthdayBeforeHire_data()
    {
        QTest::addColumn<bool>("hireFirst");
        QTest::newRow("birthday first") << false;
        QTest::newRow("hire first") << true;
    }
    void birthdayBeforeHire()
    {
        QFETCH(bool, hireFirst);
        QList<ReminderData> list{reminder("birthday", "b1"),
                                 reminder("hire", "h1", {}, {}, QStringLiteral("五周年"))};
        // Both rows expect the same pages, so the order of the incoming list must not decide which
        // page comes first.
        if (hireFirst)
            std::swap(list[0], list[1]);
        page()->showReminders(list);
        QVERIFY(page()->isVisible());
        QCOMPARE(page()->pageCount(), 2);
        QCOMPARE(page()->currentPage()->objectName(), QStringLiteral("birthWidget"));
        // The buttons show where one can go: on the first of two pages only the next button, on
        // the last only the previous one.
        QVERIFY(button("nextPageBtn")->isVisible());
        QVERIFY(!button("prePageBtn")->isVisible());
        QTest::keyClick(page(), Qt::Key_Right);
        QCOMPARE(page()->currentPage()->objectName(), QStringLiteral("hireWidget"));
        QVERIFY(!button("nextPageBtn")->isVisible());
        QVERIFY(button("prePageBtn")->isVisible());
        QVERIFY(!button("pushButton")->isVisible()); // no hire link
        m_writer->drain();
        QCOMPARE(CUserConfig::getBirthdayReminder(), QStringLiteral("b1"));
        QCOMPARE(CUserConfig::getHireReminder(), QStringLiteral("h1"));

        // Shown once: the same list again shows nothing.
        page()->showReminders(list);
        QVERIFY(!page()->isVisible());
    }

    void storedIdsAreSkipped_data()
    {
        QTest::addColumn<QString>("birthday");
        QTest::addColumn<QString>("hire");
        QTest::addColumn<int>("pages");
        QTest::newRow("nothing stored") << QString() << QString() << 2;
        QTest::newRow("birthday stored") << QStringLiteral("b1") << QString() << 1;
        QTest::newRow("hire stored") << QString() << QStringLiteral("h1") << 1;
        // Each id is compared with its own key only.
        QTest::newRow("birthday id stored as hire") << QString() << QStringLiteral("b1") << 2;
        QTest::newRow("hire id stored as birthday") << QStringLiteral("h1") << QString() << 2;
        // With both ids known no page is left, and the window must then stay hidden rather than
        // open empty.
        QTest::newRow("both stored") << QStringLiteral("b1") << QStringLiteral("h1") << 0;
    }
    void storedIdsAreSkipped()
    {
        QFETCH(QString, birthday);
        QFETCH(QString, hire);
        QFETCH(int, pages);
        store(birthday, hire, {});
        page()->showReminders({reminder("birthday", "b1"), reminder("hire", "h1")});
        QCOMPARE(page()->pageCount(), pages);
        QCOMPARE(page()->isVisible(), pages > 0);
    }

    // Cached pictures show at once; the known event stays stored, the dropped one goes.
    void eventListReplaced()
    {
        // The object id "pic1" has no dot and is looked up as pic1.png, while "pic2.jpg" keeps its
        // own name. Both files are in place before the showing, so no download is needed.
        QVERIFY(TestFiles::writeFile(m_folder + QStringLiteral("pic1.png"), png()));
        QVERIFY(TestFiles::writeFile(m_folder + QStringLiteral("pic2.jpg"), png()));
        store(QString(), QString(), {QStringLiteral("e0"), QStringLiteral("gone")});
        page()->showReminders({reminder("event", "e0", QStringLiteral("pic0")),
                               reminder("event", "e1", QStringLiteral("pic1"), QStringLiteral("www.example.com/a")),
                               reminder("event", "e2", QStringLiteral("pic2.jpg")),
                               reminder("other", "x1")});
        // Of four entries two become pages: e0 is already stored and "other" is not a type the
        // page shows, which leaves e1 and e2.
        QCOMPARE(page()->pageCount(), 2);
        QCOMPARE(page()->linkOfCurrentPage(), QStringLiteral("www.example.com/a"));
        QCOMPARE(page()->cursor().shape(), Qt::PointingHandCursor);
        m_writer->drain();
        // The stored list is rebuilt from the incoming one: e0 stays because it was sent again,
        // "gone" is dropped because it was not, and e1 and e2 are added.
        QCOMPARE(CUserConfig::getEventRemindList(), (QStringList{"e0", "e1", "e2"}));
        QVERIFY(m_double.requestsTo(kDownload).isEmpty());

        QTest::mouseClick(page(), Qt::LeftButton, {}, QPoint(300, 300));
        QCOMPARE(m_opened, (QList<QUrl>{QUrl(QStringLiteral("http://www.example.com/a"))}));
        QTest::keyClick(page(), Qt::Key_Right);
        // The second page, e2, has no link, so the hand cursor must not stay on from the first.
        QCOMPARE(page()->cursor().shape(), Qt::ArrowCursor);
    }

    // A list of any length builds a bounded count of pages (and asks for a bounded count of
    // pictures); what is left is not marked shown, so a later showing takes it.
    void longList_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("entries");
        QTest::newRow("1,000 hire reminders") << "hire" << 1000;
        QTest::newRow("1,000 birthdays") << "birthday" << 1000;
        QTest::newRow("1,000 events with their pictures") << "event" << 1000;
        QTest::newRow("1,000 events to fetch") << "fetch" << 1000;
        QTest::newRow("three events") << "event" << 3;
    }

    void longList()
    {
        QFETCH(QString, type);
        QFETCH(int, entries);
        // "fetch" is no reminder type but a mark for events whose pictures are not in the folder.
        // Each gets an object id of its own, while the other rows share "listed".
        const bool fetch = type == QLatin1String("fetch");
        QVERIFY(TestFiles::writeFile(m_folder + QStringLiteral("listed.png"), png()));
        QList<ReminderData> list;
        for (int i = 0; i < entries; ++i) {
            const QByteArray id = type.toLatin1() + QByteArray::number(i);
            const QString objectId = fetch ? QStringLiteral("fetched%1").arg(i) : QStringLiteral("listed");
            list << reminder(fetch ? "event" : type.toLatin1().constData(), id.constData(), objectId);
        }
        // The double holds requests answered with status 0, so started downloads stay running and
        // the counts below stand still while they are compared.
        m_double.answerAt(kDownload, 0, QByteArray());
        page()->showReminders(list);
        // The expected count is the smaller of the list and the limit. The row with three events
        // covers a short list, the rows with 1,000 a long one.
        const int taken = qMin(entries, OutsideBounds::kReminderPages);
        auto* stack = page()->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        if (fetch) {
            // A few pictures are fetched at once, the rest of the showing's wait their turn.
            const ViewDownloads* downloads = page()->pictureDownloads();
            // The sum shows that entries beyond the limit are not even queued; they would
            // otherwise still be fetched later.
            QCOMPARE(downloads->runningCount() + downloads->waitingCount(), taken);
            QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), qMin(taken, OutsideBounds::kViewDownloadsAtOnce),
                                      TestWait::bound(2000));
            // The highest number ever running is checked besides the present one, so a short burst
            // above the limit would show as well.
            QCOMPARE(downloads->mostRunning(), qMin(taken, OutsideBounds::kViewDownloadsAtOnce));
            // An event whose picture is still on its way has no page yet, not even an empty one.
            QCOMPARE(stack->count(), 0);
        } else {
            QCOMPARE(page()->pageCount(), taken);
            QCOMPARE(stack->count(), taken);
        }
        m_writer->drain();
        // Only the ids that got a page are stored. Storing the whole list would hide the remaining
        // events for good.
        if (type == QLatin1String("event"))
            QCOMPARE(CUserConfig::getEventRemindList().size(), taken);
        // The held pictures' answers belong to this showing: a new one leaves them unheard.
        page()->showReminders({});
        QFile::remove(m_folder + QStringLiteral("listed.png"));
    }

    void eventPictureFromOutside_data() { HostileHeads::addRows(); }

    // An event page's picture came from the service: no style sheet names it and nothing is
    // decoded while the page is made; it shows once decoded off the GUI thread at the page's
    // size, a refused one shows nothing, and no FIFO is opened.
    void eventPictureFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        // The hash gives each row its own file name and event id. It need only be stable within
        // this run, as both uses are in this function.
        const QString objectId = QStringLiteral("h%1.png").arg(qHash(name));
        // The row's file is put where the page looks for a picture already received, so the page
        // is made at once and no download comes between.
        const HostileHeads::Row row(name, m_folder + objectId);
        QVERIFY(row.isValid());
        const QByteArray id = "h" + QByteArray::number(qHash(name));
        const qint64 grown = HostilePictures::peakGrowthMiB(
            [&] { page()->showReminders({reminder("event", id.constData(), objectId)}); });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QCOMPARE(page()->pageCount(), 1);
        auto* stack = page()->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        auto* shownPage = qobject_cast<QLabel*>(stack->currentWidget());
        QVERIFY(shownPage);
        QVERIFY(!shownPage->styleSheet().contains(objectId));
        // The page is already up while its picture is still empty, which shows that the file was
        // not decoded during showReminders.
        QVERIFY(shownPage->pixmap(Qt::ReturnByValue).isNull());
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        const QImage shown = shownPage->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(shown.isNull(), refused);
        if (!refused) {
            // The picture is measured in device pixels: at a ratio of 2 a stack of 400 by 300
            // would need 800 by 600.
            QCOMPARE(shown.size(), stack->size() * shownPage->devicePixelRatioF());
            QCOMPARE(HostileHeads::isRed(shown.pixelColor(shown.rect().center())), red);
        }
        QVERIFY2(row.fifosOpened().isEmpty(), qPrintable(row.fifosOpened().join(QLatin1Char(' '))));
        m_writer->drain();
    }

    void downloadedEventPage()
    {
        // The picture is not in the folder, so the page comes only after the download has followed
        // the redirect; the wait below keeps the event loop running for it.
        page()->showReminders({reminder("event", "e5", QStringLiteral("../x"), QStringLiteral("https://example.com/e"))});
        QTRY_COMPARE_WITH_TIMEOUT(page()->pageCount(), 1, 20000);
        QVERIFY(page()->isVisible());
        // The name holds a dot, so no ".png" is added; only its last part counts.
        QVERIFY(QFile::exists(m_folder + QStringLiteral("x")));
        // The object id comes from outside, so its "../" must not lead the saved file out of the
        // receive folder.
        QVERIFY(!QFile::exists(QDir(m_folder).filePath(QStringLiteral("../x"))));
        QCOMPARE(page()->linkOfCurrentPage(), QStringLiteral("https://example.com/e"));
        m_writer->drain();
        QCOMPARE(CUserConfig::getEventRemindList(), QStringList{"e5"});
        // A file left here would be taken as an already received picture the next time this id is
        // shown.
        QFile::remove(m_folder + QStringLiteral("x"));
    }

    // A download of an earlier showing ends with it, and an answer nobody asked for adds nothing.
    void earlierDownloadDropped()
    {
        const QString late = m_folder + QStringLiteral("late.png");
        page()->showReminders({reminder("event", "e7", QStringLiteral("late"))});
        // The only entry is still being fetched, so there is no page and the window stays hidden.
        QVERIFY(!page()->isVisible());
        const ViewDownloads* downloads = page()->pictureDownloads();
        QCOMPARE(downloads->runningCount(), 1);
        page()->showReminders({reminder("birthday", "b9")});
        // Checked before any event is processed: the new showing has to drop the old download
        // during the call itself.
        QCOMPARE(downloads->runningCount() + downloads->waitingCount(), 0);
        // Gives an answer that was already queued the chance to arrive, so that the page list
        // below would reveal it.
        QCoreApplication::processEvents();
        QCOMPARE(pageNames(page()), QStringList{"birthWidget"});

        // Calls the slot directly with a file path the present showing never asked for, as a late
        // answer would.
        HttpResponseData stray;
        stray.filePath = late;
        page()->slot_downloadFinished(stray);
        QCOMPARE(pageNames(page()), QStringList{"birthWidget"});
        m_writer->drain();
        // The event e7 never had a page, so its id must not be stored; otherwise it would not be
        // offered again.
        QCOMPARE(CUserConfig::getEventRemindList(), QStringList());
        QFile::remove(late);
    }

    void browserLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("opened");
        QTest::newRow("scheme-less") << "www.example.com" << "http://www.example.com";
        // The scheme is recognised whatever its case, and the link is passed on as written.
        QTest::newRow("upper case") << "HTTP://example.com" << "HTTP://example.com";
        QTest::newRow("https") << "https://example.com" << "https://example.com";
        // A colon alone does not make a scheme: "example.com" before ":8080" is a host, so the
        // prefix is still added.
        QTest::newRow("host and port") << "example.com:8080/a" << "http://example.com:8080/a";
        QTest::newRow("file keeps its scheme") << "file:///etc/passwd" << "file:///etc/passwd";
    }
    void browserLink()
    {
        QFETCH(QString, link);
        QFETCH(QString, opened);
        QCOMPARE(RemidePage::browserLink(link), opened);
    }

    void fileLinkNotOpened()
    {
        QVERIFY(TestFiles::writeFile(m_folder + QStringLiteral("f.png"), png()));
        page()->showReminders({reminder("event", "e8", QStringLiteral("f"), QStringLiteral("file:///etc/passwd"))});
        QCOMPARE(page()->pageCount(), 1);
        // browserLink hands a file link on unchanged, so the refusal has to come from
        // slot_openLink. The handler for "file" would have recorded an opening.
        page()->slot_openLink();
        QVERIFY(m_opened.isEmpty());
    }

    void hireContentWithoutBreak()
    {
        page()->showReminders({reminder("hire", "h2", {}, QStringLiteral("example.com/h"), QStringLiteral("<标题>"))});
        auto* label = page()->currentPage()->findChild<QLabel*>();
        QVERIFY(label);
        // Content is split into a bold title and an indented text at its first line break. Without
        // one the whole content is the title and nothing follows the indent. The angle brackets
        // are escaped, so they show as text and not as markup.
        QVERIFY(label->text().contains(QStringLiteral("<b>&lt;标题&gt;</b></p>&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;")));
        QVERIFY(label->text().endsWith(QStringLiteral("&nbsp;")));
        // The hire reminder carries a link here, so the button is shown, unlike in
        // birthdayBeforeHire, where it has none.
        QVERIFY(button("pushButton")->isVisible());
        QVERIFY(!button("nextPageBtn")->isVisible());
        // With a single page neither arrow key may leave it or run past the ends of the stack.
        QTest::keyClick(page(), Qt::Key_Left);
        QTest::keyClick(page(), Qt::Key_Right);
        QCOMPARE(page()->currentPage()->objectName(), QStringLiteral("hireWidget"));
        // Esc closes the page as its close button does.
        QTest::keyClick(page(), Qt::Key_Escape);
        QVERIFY(!page()->isVisible());
    }

    // For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI).
    void shots()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        // The value only goes into the file name here, so pictures taken at different settings do
        // not overwrite each other; 96 is used when none is given.
        const QString dpi = qEnvironmentVariable("VEMBRO_DPI", QStringLiteral("96"));
        page()->showReminders({reminder("birthday", "b3"),
                               reminder("hire", "h3", {}, QStringLiteral("example.com/h"),
                                        QStringLiteral("入职五周年\n感谢你五年来的付出与陪伴。"))});
        QVERIFY(WindowShots::shoot(page(), folder, QStringLiteral("remidepage-birthday-") + dpi));
        // Both pages come from one showing, so the hire page is reached by key before the second
        // shot.
        QTest::keyClick(page(), Qt::Key_Right);
        QVERIFY(WindowShots::shoot(page(), folder, QStringLiteral("remidepage-hire-") + dpi));
    }
};

QTEST_MAIN(TestRemidePage)
#include "tst_remidepage.moc"
