/*
 * Checks the login notice: how it shortens names, what it shows, how it closes and deletes itself,
 * and how it takes a photo from outside. The tests share one global context, published before the
 * first test, and put the user's record into it before asking for the notice.
 * AndroidMsg::instance() hands out the same window until that window is deleted, so a test that
 * opens one closes it at its end.
 */
#include "notify/AndroidMsg.h"

#include "FifoReaderWatch.h"
#include "HostileHeads.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QTemporaryDir>
#include <QLabel>
#include <QPointer>
#include <QtTest>

class TestAndroidMsg : public QObject
{
    Q_OBJECT

    CGlobalData m_context;

private slots:
    void initTestCase()
    {
        // Relative paths used by the code under test resolve from the program's folder.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
    }
    // Withdraws the pointer before m_context is destroyed with the test object.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void getElidedText_data()
    {
        // The rows fit a limit of 12 units, with an ideograph counting 2 and a letter 1. Seven
        // ideographs make 14, so six stay (12) and "…" is added outside the limit. Eleven letters
        // and an ideograph make 13, so the ideograph goes and 11 letters remain.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven ideographs") << QStringLiteral("一二三四五六七") << QStringLiteral("一二三四五六…");
        QTest::newRow("twelve letters") << QStringLiteral("abcdefghijkl") << QStringLiteral("abcdefghijkl");
        QTest::newRow("thirteen letters") << QStringLiteral("abcdefghijklm") << QStringLiteral("abcdefghijkl…");
        QTest::newRow("mixed, ideograph would pass 12")
            << QStringLiteral("abcdefghijk一") << QStringLiteral("abcdefghijk…");
        QTest::newRow("empty") << QString() << QString();
    }

    void getElidedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AndroidMsg::getElidedText(text), expected);
    }

    void noticeShowsAndClosesItself()
    {
        UserInfoData me;
        me.jid = QStringLiteral("u1001");
        me.card.nickName = QStringLiteral("一二三四五六七");
        me.card.employeeCode = QStringLiteral("E1");
        m_context.setUserInfoData(me);

        QPointer<AndroidMsg> notice = AndroidMsg::instance();
        notice->showAtScreenCorner();
        notice->setLoginInfo(1, true);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("titleInfoLabel"))->text(), AndroidMsg::tr("login"));
        QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("logininfoLabel"))->text(), AndroidMsg::tr("login"));
        auto* name = notice->findChild<QLabel*>(QStringLiteral("nameLabel"));
        // Only the nickname is shortened; the employee code follows whole, in brackets.
        QCOMPARE(name->text(), QStringLiteral("一二三四五六…(E1)"));
        QCOMPARE(name->toolTip(), QStringLiteral("一二三四五六…(E1)"));
        auto* timer = notice->findChild<QTimer*>();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 15000);

        // A second notice while shown is the same window.
        QCOMPARE(AndroidMsg::instance(), notice.data());
        // Closing stops the timer at once but must delete the window later: the timer is the
        // notice's child and is still read on the next line.
        notice->slot_close();
        QVERIFY(!timer->isActive());
        QTRY_VERIFY(notice.isNull());
        AndroidMsg* next = AndroidMsg::instance();
        QVERIFY(next != nullptr);
        QVERIFY(!next->isVisible());
        next->close(); // deletes itself
    }

    void avatarFromOutside_data() { HostileHeads::addRows(); }

    // The notice shows the default head at once: the user's photo is decoded off the GUI
    // thread at the label's size, and what is refused keeps the default head.
    void avatarFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(HostileHeads::make(dir.path()));
        // The watch is set up before the notice is asked for the photo, so it covers the whole
        // load.
        FifoReaderWatch fifos(HostileHeads::fifos(dir.path()));
        // No row starts with pictures cached by an earlier one.
        PictureCache::instance()->clear();
        UserInfoData me;
        me.jid = QStringLiteral("u1001");
        me.card.nickName = QStringLiteral("Ann");
        me.card.photoPath = dir.filePath(name);
        m_context.setUserInfoData(me);

        QPointer<AndroidMsg> notice = AndroidMsg::instance();
        auto* head = notice->findChild<QLabel*>(QStringLiteral("headLabel"));
        QVERIFY(head);
        const int side = qMin(head->width(), head->height());
        notice->setMyprofile();
        const QImage first = head->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(first.size(), QSize(side, side));
        const QPoint centre(side / 2, side / 2);
        // Red at the centre marks the user's photo, so the first picture must not be red there.
        QVERIFY(!HostileHeads::isRed(first.pixelColor(centre)));
        // The memory peak is measured while the background work finishes, and the bound depends on
        // the picture file.
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        const QImage shown = head->pixmap(Qt::ReturnByValue).toImage();
        QCOMPARE(shown.size(), QSize(side, side));
        QCOMPARE(HostileHeads::isRed(shown.pixelColor(centre)), red);
        // A refused photo must leave the very same pixels, which a check of the centre alone would
        // not prove.
        if (refused)
            QCOMPARE(shown, first);
        // Opening a named pipe for reading can block until a writer comes, so the photo loader
        // must not open one.
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
        notice->close();
        QTRY_VERIFY(notice.isNull());
    }
};

QTEST_MAIN(TestAndroidMsg)
#include "tst_androidmsg.moc"
