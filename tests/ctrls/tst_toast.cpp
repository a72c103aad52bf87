/*
 * Checks two kinds of passing notice: a pill that fits its width to the text and deletes itself
 * when its time is up, and an icon notice that hides but stays with its owner. Timing is tested
 * through each notice's child QTimer, by reading its interval, by firing its timeout by hand or
 * with times of zero or less, so no case sits through a long delay. Activation is scripted in a
 * subclass, because real window focus can't be relied on in a test run. The cases share global
 * data and a working directory in the source tree, set up before the first and undone after the
 * last.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/NoticeWidget.h"
#include "ctrls/NoticeWidgetWithIcon.h"

#include <QLabel>
#include <QPaintEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A notice whose activation the test decides.
class ScriptedNotice : public NoticeWidgetWithIcon
{
public:
    using NoticeWidgetWithIcon::NoticeWidgetWithIcon;
    // What the notice is told when it asks whether it is active; set it before paintNow(), since
    // the paint is where a change is noticed.
    bool active = false;

    // Delivers the paint event directly, so each scripted step is exactly one paint. update()
    // would wait for the event loop and could merge several steps into one.
    void paintNow()
    {
        QPaintEvent event(rect());
        QCoreApplication::sendEvent(this, &event);
    }

protected:
    bool isNoticeActive() const override { return active; }
};

// The name must match the object name given inside the notice; findChild searches the whole
// subtree and returns null when nothing matches.
QLabel* label(QWidget* notice, const char* name)
{
    return notice->findChild<QLabel*>(QLatin1String(name));
}

} // namespace

class TestToast : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<CGlobalData> m_context;
    QString m_oldCurrent;

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        const QString font = QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
        // The working directory is derived from this path, so the run stops here if the font isn't
        // found.
        QVERIFY(!font.isEmpty());
        m_oldCurrent = QDir::currentPath();
        QVERIFY(QDir::setCurrent(QFileInfo(font).absoluteDir().absoluteFilePath(QStringLiteral("../.."))));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldCurrent);
        // Withdrawn before the reset, so that CommonFun isn't left with a pointer to freed data.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    // ---- NoticeWidget ----

    void pillWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("latin") << QStringLiteral("Saved to favorites");
        QTest::newRow("chinese") << QStringLiteral("该投票已删除，无法查看");
    }

    void pillWidth()
    {
        QFETCH(QString, text);

        QWidget owner;
        // Deleted by hand at the end: having dropped its parent, the notice would not be freed
        // with owner.
        QPointer<NoticeWidget> notice = new NoticeWidget(&owner);
        // Always a window of its own, whatever parent it was given.
        QVERIFY(!notice->parent());
        notice->setNoticeText(text, 2);

        // Measured with the label's style-sheet font, not the default one.
        QFont font(QStringLiteral("Microsoft YaHei"));
        font.setPixelSize(DpiScale::scaleValue(12));
        // The text's advance plus 50 scaled units for the rest of the pill. The empty row
        // therefore expects the bare scaled 50.
        const int expected = QFontMetrics(font).horizontalAdvance(text) + DpiScale::scaleValue(50);
        QCOMPARE(notice->width(), expected);
        QCOMPARE(label(notice, "noticeLabel")->width(), expected);
        QCOMPARE(label(notice, "noticeLabel")->text(), text);
        notice->show();
        // The height of a one-line pill; longPillWrapsOnScreen takes the same 24 as the limit that
        // a wrapped one must exceed.
        QCOMPARE(notice->height(), DpiScale::scaleValue(24));
        delete notice;
    }

    // Wider than the screen: the pill keeps to the screen and wraps its text.
    void longPillWrapsOnScreen_data()
    {
        QTest::addColumn<QString>("text");
        // At 12 pixels a glyph, 720 ideographs ask for about 8640 pixels but may break between
        // characters. The 3000 x's have no such place, so that row needs a break inside the word.
        QTest::newRow("720 ideographs") << QString(720, QChar(0x6D88));
        QTest::newRow("one long word") << QString(3000, QLatin1Char('x'));
    }

    void longPillWrapsOnScreen()
    {
        QFETCH(QString, text);

        QPointer<NoticeWidget> notice = new NoticeWidget;
        notice->setNoticeText(text, 2);
        notice->show();
        const QRect screen = notice->screen()->availableGeometry();
        QLabel* pill = label(notice, "noticeLabel");
        QVERIFY2(notice->width() <= screen.width(), qPrintable(QString::number(notice->width())));
        QVERIFY(pill->wordWrap());
        QVERIFY(notice->height() > DpiScale::scaleValue(24));
        // heightForWidth is what the wrapped text needs at the width the pill got; more than the
        // label's height would mean cut-off lines.
        QVERIFY(pill->heightForWidth(pill->width()) <= pill->height());
        delete notice;
    }

    void pillDeletesItself_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::newRow("0 s") << 0;
        QTest::newRow("negative") << -3;
    }

    void pillDeletesItself()
    {
        QFETCH(int, seconds);

        QPointer<NoticeWidget> notice = new NoticeWidget;
        notice->setNoticeText(QStringLiteral("done"), seconds);
        notice->show();
        // Even with 0 or -3 seconds the deletion has to wait for the event loop, so the caller's
        // pointer is still good right after show(). QTRY_VERIFY then runs the loop until the
        // QPointer turns null.
        QVERIFY(notice);
        QTRY_VERIFY(notice.isNull());
    }

    void pillKeepsOneTimer()
    {
        NoticeWidget notice;
        // Repeated calls must reuse the one timer; a second timer could end the notice at a time
        // that no longer applies.
        notice.initTimer();
        notice.initTimer();
        QCOMPARE(notice.findChildren<QTimer*>().size(), 1);
        notice.setNoticeText(QStringLiteral("x"), 2);
        QTimer* timer = notice.findChild<QTimer*>();
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 2000);
        // The notice is on the stack, so closing must not delete it as well.
        notice.setAttribute(Qt::WA_DeleteOnClose, false);
    }

    // ---- NoticeWidgetWithIcon ----

    void iconNoticeSizes()
    {
        QWidget owner;
        // Unlike the pill it remains a child of its owner, which frees it at the end of the test.
        auto* notice = new NoticeWidgetWithIcon(&owner);
        notice->setNoticeSize(264, 44);
        notice->setFontSize(12, 12);
        // Compared with the plain numbers: this setter takes the size as given, whereas the pill's
        // expected sizes go through DpiScale.
        QCOMPARE(notice->size(), QSize(264, 44));
        QCOMPARE(label(notice, "IconLabel")->height(), 34);
        QCOMPARE(label(notice, "IconLabel")->width(), 27);
        QCOMPARE(label(notice, "IconLabel")->font().family(), CommonFun::getIconFont().family());
    }

    // What ends a shown notice: its time, or losing the activation it had.
    void iconNoticeHides_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<QString>("script");  // paints: "a" active, "i" inactive; "t" the timer runs out
        QTest::addColumn<bool>("visible");

        QTest::newRow("never active: stays for its time") << false << "iii" << true;
        QTest::newRow("time up") << false << "it" << false;
        QTest::newRow("active, then lost") << false << "ai" << false;
        QTest::newRow("active throughout") << false << "aaa" << true;
        QTest::newRow("persistent, time up") << true << "t" << true;
        QTest::newRow("persistent, lost activation") << true << "ai" << true;
    }

    void iconNoticeHides()
    {
        QFETCH(bool, persistent);
        QFETCH(QString, script);
        QFETCH(bool, visible);

        QWidget owner;
        owner.show();
        auto* notice = new ScriptedNotice(&owner);
        notice->hide();
        notice->setNoticeSize(260, 50);
        // 60 seconds is far longer than the test lasts, so the time runs out only where the script
        // has a "t".
        notice->setNoticeText(QString(QChar(0xF657)), QStringLiteral("密码不能为空"), 60, persistent);
        notice->showNotice();
        QVERIFY(notice->isVisible());

        // In "ai" the first paint sees the notice active and the second finds that activation
        // lost, which ends it. "iii" never had one to lose, so it stays.
        for (const QChar step : script) {
            if (step == QLatin1Char('t')) {
                auto* timer = notice->findChild<QTimer*>();
                QVERIFY(timer->isActive());
                // Emits the signal by name instead of waiting 60 seconds. This alone doesn't stop
                // a QTimer, so the next check proves that the notice's own handler did.
                QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
                QVERIFY(!timer->isActive());
            } else {
                notice->active = step == QLatin1Char('a');
                notice->paintNow();
            }
        }
        // A hide is never done inside the paint; give it its turn.
        QCoreApplication::processEvents();
        QCOMPARE(notice->isVisible(), visible);
        QCOMPARE(notice->hasNotice(), visible);
        // The stored message must go with the window: once hidden, the same text no longer counts
        // as the one on show.
        QCOMPARE(notice->isSameNotice(QStringLiteral("密码不能为空")), visible);
        // Hiding never closes it: the owner still holds it.
        QCOMPARE(owner.findChild<NoticeWidgetWithIcon*>(), notice);
    }

    void iconNoticeTimer()
    {
        QWidget owner;
        owner.show();
        auto* notice = new NoticeWidgetWithIcon(&owner);
        notice->initTimer();
        QCOMPARE(notice->findChildren<QTimer*>().size(), 1);
        QTimer* timer = notice->findChild<QTimer*>();

        notice->setNoticeText(QStringLiteral("!"), QStringLiteral("first"), 2, false);
        // The later text takes over the running timer with its own time, so 5 seconds give an
        // interval of 5000 and the first 2 seconds no longer matter.
        notice->setNoticeText(QStringLiteral("!"), QStringLiteral("second"), 5, false);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 5000);

        // 0 seconds: gone at the next turn of the event loop.
        notice->setNoticeText(QStringLiteral("!"), QStringLiteral("now"), 0, false);
        notice->showNotice();
        QVERIFY(notice->isVisible());
        QTRY_VERIFY(!notice->isVisible());
        QVERIFY(!notice->hasNotice());

        // A persistent notice goes only through hideNotice.
        notice->setNoticeText(QStringLiteral("!"), QStringLiteral("kept"), 0, true);
        notice->showNotice();
        // The timer runs out for a persistent notice too. Waiting for that first shows that the
        // notice stayed visible after its timeout, not merely before it.
        QTRY_VERIFY(!timer->isActive());
        QVERIFY(notice->isVisible());
        notice->hideNotice();
        QVERIFY(!notice->isVisible());
        QVERIFY(!notice->hasNotice());
    }
};

QTEST_MAIN(TestToast)
#include "tst_toast.moc"
