/*
 * Checks the widgets by what can be seen from outside: pixels of an off-screen rendering, emitted
 * signals, label texts and whether the object still exists. The picture cases run in two steps,
 * first what setHeadImage leaves on the label at once, then what is there after
 * HostileHeads::settle, with the growth of peak memory bounded in both. The connection state is
 * global and decides how the default head is painted, so the cases that look at the head set it
 * themselves.
 */
#include "notify/HeadLabel.h"
#include "notify/LoadingMaskWidget.h"
#include "notify/UserTipWidget.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/PictureCache.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/PushButtonEx.h"

#include "FifoReaderWatch.h"
#include "HostileHeads.h"
#include "HostilePictures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Alpha is not looked at, so an untouched transparent pixel (0, 0, 0, 0) counts as grey too;
// callers have to check qAlpha as well.
bool isGrey(QRgb pixel)
{
    return qRed(pixel) == qGreen(pixel) && qGreen(pixel) == qBlue(pixel);
}

QImage rendered(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels. Starting from transparent makes an alpha above 0 proof
    // that the widget painted there.
    image.fill(Qt::transparent);
    widget->render(&image);
    return image;
}

} // namespace

// The avatar label, the loading mask and the tip dialog of the company registration.
class TestRegisterTips : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    QTemporaryDir m_dir;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
    }
    // The context is a member of this test object, so the global pointer is cleared while the
    // object still exists.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    // Without a picture the default head shows, in colour online and grey offline.
    void headLabelDefaultPicture()
    {
        HeadLabel label;
        label.resize(50, 50);
        CommonFun::setConnected(true);
        // The label is rendered again after each change of the connection state, so the same pixel
        // can be compared in both states. Full alpha online rules out a blended or unpainted spot.
        const QRgb online = rendered(&label).pixel(25, 10);
        QVERIFY(qAlpha(online) == 255 && !isGrey(online));
        CommonFun::setConnected(false);
        const QRgb offline = rendered(&label).pixel(25, 10);
        QVERIFY(qAlpha(offline) > 0 && isGrey(offline));
    }

    void headLabelClicks_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("clicks");
        QTest::newRow("left") << int(Qt::LeftButton) << 1;
        QTest::newRow("right") << int(Qt::RightButton) << 0;
        QTest::newRow("middle") << int(Qt::MiddleButton) << 0;
    }
    void headLabelClicks()
    {
        QFETCH(int, button);
        QFETCH(int, clicks);
        HeadLabel label;
        label.resize(40, 40);
        QSignalSpy clicked(&label, &HeadLabel::signal_clickHeadLabel);
        QTest::mouseClick(&label, Qt::MouseButton(button));
        QCOMPARE(clicked.count(), clicks);
    }

    // The picture (or the default head for an unreadable file) fills the label, masked
    // to a rounded rectangle. The default head shows at once: the GUI thread never decodes the
    // file; the picture follows at the label's size. Hostile files are refused off the GUI
    // thread with little memory, no FIFO is opened.
    void headLabelSetImage_data()
    {
        HostileHeads::addRows();
        // The values follow the columns that the test fetches: the file name, red as false and
        // refused as true, so this row must end with the default head.
        QTest::newRow("an unreadable file") << "broken.png" << false << true;
    }
    void headLabelSetImage()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        QVERIFY(HostileHeads::make(m_dir.path()));
        const QString path = m_dir.filePath(name);
        if (name == QLatin1String("broken.png")) {
            QFile broken(path);
            QVERIFY(broken.open(QIODevice::WriteOnly) && broken.write("not a picture") > 0);
        }
        // The watch has to exist before setHeadImage runs, or a FIFO opened during that call would
        // go unnoticed.
        FifoReaderWatch fifos(HostileHeads::fifos(m_dir.path()));
        // The cache is shared by the whole process; emptying it keeps a picture decoded for an
        // earlier row from answering this one.
        PictureCache::instance()->clear();
        HeadLabel label;
        label.resize(60, 40);
        CommonFun::setConnected(true);
        QImage head;
        // Both the call and the reading of the pixmap are measured, so a decode put off until the
        // pixmap is asked for would count as well.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            label.setHeadImage(path);
            head = label.pixmap(Qt::ReturnByValue).toImage();
        });
        // Nothing decodes before the suffix is settled: the large picture was not read either.
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QCOMPARE(head.size(), QSize(60, 40));
        // This holds for the rows with a red picture too: the label may show only the default head
        // until the worker is done.
        QVERIFY(!HostileHeads::isRed(head.pixelColor(30, 5)));
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        const QPixmap picture = label.pixmap(Qt::ReturnByValue);
        QCOMPARE(picture.size(), QSize(60, 40));
        QCOMPARE(HostileHeads::isRed(picture.toImage().pixelColor(30, 5)), red);
        // A refused file must leave the label exactly as it was, pixel for pixel, and not merely
        // without red.
        if (refused)
            QCOMPARE(picture.toImage(), head);
        // The label is 60 by 40, so (30, 20) is its middle and (59, 39) its last pixel. The middle
        // is inside the mask and both tested corners are cut off by the rounding.
        QVERIFY(label.mask().contains(QPoint(30, 20)));
        QVERIFY(!label.mask().contains(QPoint(0, 0)));
        QVERIFY(!label.mask().contains(QPoint(59, 39)));
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }

    void loadingMask()
    {
        QWidget owner;
        // Declared after its owner, the mask is destroyed first and takes itself off the owner's
        // child list, so it is not deleted twice.
        LoadingMaskWidget mask(&owner);
        QCOMPARE(mask.windowModality(), Qt::ApplicationModal);
        QVERIFY(mask.testAttribute(Qt::WA_TranslucentBackground));
        QVERIFY(mask.windowFlags() & Qt::FramelessWindowHint);
        QCOMPARE(mask.findChild<QLabel*>("label")->text(), QStringLiteral("loading"));
        QMovie* movie = mask.findChild<QLabel*>("lblLoadingGif")->movie();
        QVERIFY(movie && movie->isValid());
        // Shown before it starts: the first frame, still.
        QCOMPARE(movie->state(), QMovie::NotRunning);
        // A movie that is not running can still hold a current frame, so the mask is not blank
        // before startMovie.
        QVERIFY(!movie->currentPixmap().isNull());
        mask.startMovie();
        QCOMPARE(movie->state(), QMovie::Running);
        mask.stopMovie();
        QCOMPARE(movie->state(), QMovie::NotRunning);
    }

    void tipTypes_data()
    {
        QTest::addColumn<QList<int>>("types");
        QTest::addColumn<QString>("tip");
        QTest::addColumn<QString>("button");
        QTest::newRow("none") << QList<int>{} << "" << "";
        QTest::newRow("0") << QList<int>{0} << "currentNetCannotUsed" << "sure";
        QTest::newRow("1") << QList<int>{1} << "enterpriseNameHasRegistered" << "sure";
        QTest::newRow("2") << QList<int>{2} << "enterpriseForShortHasRegistered" << "sure";
        // An unknown type leaves both texts alone: after 1 and then 3 the dialog still shows the
        // tip and the button of type 1.
        QTest::newRow("3 after 1 changes nothing") << QList<int>{1, 3} << "enterpriseNameHasRegistered" << "sure";
        QTest::newRow("-1 alone changes nothing") << QList<int>{-1} << "" << "";
    }
    void tipTypes()
    {
        QFETCH(QList<int>, types);
        QFETCH(QString, tip);
        QFETCH(QString, button);
        auto* dialog = new UserTipWidget();
        for (int type : types)
            dialog->setTipType(type);
        QCOMPARE(dialog->findChild<QLabel*>("lblTip")->text(), tip);
        QCOMPARE(dialog->findChild<PushButtonEx*>("btnAffirm")->text(), button);
        // This dialog was never shown or closed, so nothing else deletes it.
        delete dialog;
    }

    // Every way out closes the dialog, which deletes it; also without a tip type.
    void tipCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("confirm") << "confirm";
        QTest::newRow("close button") << "close";
        QTest::newRow("title-bar group") << "group";
    }
    void tipCloses()
    {
        QFETCH(QString, how);
        // QPointer turns null when its object is destroyed, which lets the test see the deletion
        // without touching freed memory.
        QPointer<UserTipWidget> dialog = new UserTipWidget();
        dialog->showNormal();
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);
        // The confirm button is a composite, so the click goes to the QPushButton inside it. The
        // other two ways emit the signal of the control directly, which tests the dialog's
        // connections without depending on where the controls lie.
        if (how == "confirm")
            QTest::mouseClick(dialog->findChild<PushButtonEx*>("btnAffirm")->findChild<QPushButton*>(), Qt::LeftButton);
        else if (how == "close")
            emit dialog->findChild<CIconButtonEx*>("btnClose")->clicked();
        else
            emit dialog->findChild<CMacMinMaxButton*>("macMinMaxWidget")->closeClicked();
        // The deletion may come through the event loop, so the pointer is polled while events are
        // processed.
        QTRY_VERIFY(dialog.isNull());
    }
};

QTEST_MAIN(TestRegisterTips)
#include "tst_registertips.moc"
