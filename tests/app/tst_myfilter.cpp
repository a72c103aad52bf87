/*
 * Checks which native messages MyFilter stops and when it turns a wheel message into a scroll
 * command. The Windows rule is called directly with made-up message values and a FakeWindows
 * object, which answers the window questions and records the scrolls that would be posted, so no
 * Windows desktop is needed. The xcb case goes through the ordinary filter entry instead.
 */
#include "app/MyFilter.h"

#include <QtTest>

namespace {

struct FakeWindows : MyFilter::WindowQuery
{
    // The title reported for whatever window is asked about; a row sets it before the call.
    QString title;
    QList<QPair<quintptr, int>> posted;
    // The null point means that no window is under the cursor; any other position gives window 42,
    // the handle a posted scroll must name.
    quintptr windowAt(const QPoint& pos) override { return pos.isNull() ? 0 : 42; }
    QString windowTitle(quintptr) override { return title; }
    void postVerticalScroll(quintptr window, int code) override { posted.append({window, code}); }
};

// Puts the delta into the upper half of a 32-bit value: 120 becomes 0x00780000 and -120 becomes
// 0xFF880000. The step through quint16 keeps a negative delta from filling the bits above.
quint64 wheel(int delta)
{
    return quint64(quint16(qint16(delta))) << 16;
}

} // namespace

class TestMyFilter : public QObject
{
    Q_OBJECT

private slots:
    void xcbEventsPass()
    {
        MyFilter filter;
        long result = 7;
        // The filter must let the event through and leave the result alone, hence the start value
        // 7.
        QVERIFY(!filter.nativeEventFilter("xcb_generic_event_t", nullptr, &result));
        QCOMPARE(result, 7L);
    }

    void windowsRule_data()
    {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<uint>("message");
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QPoint>("cursor");
        QTest::addColumn<bool>("stopped");
        QTest::addColumn<int>("scroll"); // -1 nothing posted
        const QString browser = QString::fromLatin1(MyFilter::kBrowserChildTitle);
        QTest::newRow("wheel up over browser") << QByteArray("windows_generic_MSG") << 0x020Au << 120 << browser
                                               << QPoint(5, 5) << false << MyFilter::kScrollLineUp;
        QTest::newRow("wheel down over browser") << QByteArray("windows_dispatcher_MSG") << 0x020Au << -120
                                                 << browser << QPoint(5, 5) << false << MyFilter::kScrollLineDown;
        // Up needs a delta above zero, so 0 counts as down.
        QTest::newRow("zero delta scrolls down") << QByteArray("windows_generic_MSG") << 0x020Au << 0 << browser
                                                 << QPoint(5, 5) << false << MyFilter::kScrollLineDown;
        QTest::newRow("wheel over another window") << QByteArray("windows_generic_MSG") << 0x020Au << 120
                                                   << "Other" << QPoint(5, 5) << false << -1;
        QTest::newRow("wheel over no window") << QByteArray("windows_generic_MSG") << 0x020Au << 120 << browser
                                              << QPoint() << false << -1;
        QTest::newRow("accessibility query") << QByteArray("windows_generic_MSG") << 0x003Du << 0 << browser
                                             << QPoint(5, 5) << true << -1;
        QTest::newRow("accessibility whatever the type") << QByteArray("other") << 0x003Du << 0 << browser
                                                         << QPoint(5, 5) << true << -1;
        QTest::newRow("wheel of another type") << QByteArray("other") << 0x020Au << 120 << browser << QPoint(5, 5)
                                               << false << -1;
    }

    void windowsRule()
    {
        QFETCH(QByteArray, type);
        QFETCH(uint, message);
        QFETCH(int, delta);
        QFETCH(QString, title);
        QFETCH(QPoint, cursor);
        QFETCH(bool, stopped);
        QFETCH(int, scroll);
        FakeWindows windows;
        windows.title = title;
        QCOMPARE(MyFilter::filterWindowsMessage(type, message, wheel(delta), cursor, windows), stopped);
        if (scroll < 0) {
            QVERIFY(windows.posted.isEmpty());
        } else {
            // Exactly one scroll per message; the size is checked before first(), which must not
            // be called on an empty list.
            QCOMPARE(windows.posted.size(), 1);
            QCOMPARE(windows.posted.first().first, quintptr(42));
            QCOMPARE(windows.posted.first().second, scroll);
        }
    }
};

QTEST_GUILESS_MAIN(TestMyFilter)
#include "tst_myfilter.moc"
