/*
 * Checks a small progress dialog by calling its timer slot directly, so that the bar's steps can
 * be compared without waiting for real seconds. The bar and the timer are found through the
 * dialog's object tree. The dialog deletes itself when closed, which the ending test observes
 * through a QPointer; the other tests delete theirs by hand. The global context must be in place
 * before a dialog is made and is taken away after the last test.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "ctrls/CIconButtonEx.h"
#include "emoticon/ImageExportDialog.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The tests use the result unchecked, so the bar has to keep this object name.
QProgressBar* bar(ImageExportDialog* dialog)
{
    return dialog->findChild<QProgressBar*>(QStringLiteral("progressBar"));
}

QTimer* progressTimer(ImageExportDialog* dialog)
{
    // An empty name matches any timer; the limit to direct children keeps timers inside nested
    // widgets out of the search.
    return dialog->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

class TestImageExportDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void form();
    void ticksHoldAt99();
    void drag_data();
    void drag();
    void endingDeletesIt_data();
    void endingDeletesIt();

private:
    // Handed out by address, so it has to outlive the dialogs; cleanupTestCase withdraws the
    // address first.
    CGlobalData m_context;
};

void TestImageExportDialog::initTestCase()
{
    // The skin's colours and the icon font come from the context and the program's folder.
    CommonFun::setGlobalData(&m_context);
    QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
}

void TestImageExportDialog::cleanupTestCase()
{
    CommonFun::setGlobalData(nullptr);
}

// Under Xvfb, for a person's eye:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SHOT_DIR=<folder> tst_imageexportdialog form
void TestImageExportDialog::form()
{
    QPointer<ImageExportDialog> dialog = new ImageExportDialog(nullptr);
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Compares the whole flag word, so a flag that is added fails just as one that is dropped.
    QCOMPARE(int(dialog->windowFlags()), 0x46803);
    QCOMPARE(dialog->minimumWidth(), 340);
    QCOMPARE(dialog->maximumWidth(), 340);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("exportExpressPacket"));
    QCOMPARE(bar(dialog)->value(), 0);
    QVERIFY(!bar(dialog)->isTextVisible());
    QVERIFY(progressTimer(dialog)->isActive());
    QCOMPARE(progressTimer(dialog)->interval(), 1000);

    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    const QByteArray shots = qgetenv("VEMBRO_SHOT_DIR");
    if (!shots.isEmpty()) {
        // Five ticks from the start take the bar through 0, 10, 20 and 30 to 40, so the picture
        // has a partly filled bar.
        for (int tick = 0; tick < 5; ++tick)
            dialog->slot_timeOut();
        const QPixmap shot = dialog->grab();
        // The 40 extra pixels leave a grey margin of 20 on each side, against which a see-through
        // edge shows up.
        QImage desk(shot.size() + QSize(40, 40), QImage::Format_ARGB32);
        desk.fill(QColor(QStringLiteral("#9aa0a6")));
        QPainter painter(&desk);
        painter.drawPixmap(20, 20, shot);
        painter.end();
        QVERIFY(desk.save(QString::fromLocal8Bit(shots) + QStringLiteral("/ImageExportDialog.png")));
    }
    delete dialog;
}

void TestImageExportDialog::ticksHoldAt99()
{
    ImageExportDialog* dialog = new ImageExportDialog(nullptr);
    QList<int> shown;
    // No event loop runs in here, so these calls alone move the bar. The eleventh would reach 100
    // but is held at 99, and the twelfth leaves it there.
    for (int tick = 0; tick < 12; ++tick) {
        dialog->slot_timeOut();
        shown << bar(dialog)->value();
    }
    QCOMPARE(shown, (QList<int>{0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 99, 99}));
    QVERIFY(!progressTimer(dialog)->isActive());
    delete dialog;
}

void TestImageExportDialog::drag_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("moves");
    QTest::newRow("left button drags") << int(Qt::LeftButton) << true;
    QTest::newRow("right button does not") << int(Qt::RightButton) << false;
}

void TestImageExportDialog::drag()
{
    QFETCH(int, button);
    QFETCH(bool, moves);

    QPointer<ImageExportDialog> dialog = new ImageExportDialog(nullptr);
    dialog->move(100, 100);
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    // Read back after the window is exposed, since a window manager may not place it at (100,
    // 100).
    const QPoint start = dialog->frameGeometry().topLeft();
    const QPoint local(170, 100); // on the progress area
    const auto send = [&dialog](QEvent::Type type, QPoint at, Qt::MouseButton which, Qt::MouseButtons held) {
        // The global point is worked out at sending, from where the dialog stands then. The move
        // is sent before the dialog shifts, so its point lies (30, 20) from the press.
        QMouseEvent event(type, at, dialog->mapToGlobal(at), which, held, Qt::NoModifier);
        QCoreApplication::sendEvent(dialog, &event);
    };
    const auto pressed = Qt::MouseButton(button);
    send(QEvent::MouseButtonPress, local, pressed, pressed);
    // Qt reports a move with no button of its own; the held one is in the last argument.
    send(QEvent::MouseMove, local + QPoint(30, 20), Qt::NoButton, pressed);
    send(QEvent::MouseButtonRelease, local + QPoint(30, 20), pressed, Qt::NoButton);
    QCOMPARE(dialog->frameGeometry().topLeft(), moves ? start + QPoint(30, 20) : start);
    delete dialog;
}

void TestImageExportDialog::endingDeletesIt_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("byCloseButton");
    QTest::addColumn<int>("shownAtEnd");
    // Three ticks show 0, 10 and 20.
    QTest::newRow("export ends after three ticks") << 3 << false << 20;
    QTest::newRow("export ends at 99") << 11 << false << 99;
    QTest::newRow("closed by the user") << 1 << true << 0;
}

void TestImageExportDialog::endingDeletesIt()
{
    QFETCH(int, ticks);
    QFETCH(bool, byCloseButton);
    QFETCH(int, shownAtEnd);

    QPointer<ImageExportDialog> dialog = new ImageExportDialog(nullptr);
    dialog->show();
    for (int tick = 0; tick < ticks; ++tick)
        dialog->slot_timeOut();
    QCOMPARE(bar(dialog)->value(), shownAtEnd);
    if (byCloseButton) {
        // The named control is a wrapper, and the click has to reach the push button inside it.
        QPushButton* close = dialog->findChild<CIconButtonEx*>(QStringLiteral("btnClose"))->findChild<QPushButton*>();
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
    } else {
        dialog->slot_imageExportFinished();
    }
    // Closing posts the deletion to the event loop, so the check polls until the QPointer turns
    // null.
    QTRY_VERIFY(dialog.isNull());
}

QTEST_MAIN(TestImageExportDialog)
#include "tst_imageexportdialog.moc"
