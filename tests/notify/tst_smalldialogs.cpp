/*
 * Tests four small windows: the gray-release prompt, the nickname notice, the mobile-client hint
 * and the face tip. Each is opened, operated through its child widgets or their signals, and
 * checked for what it reports, shows and leaves behind. One PluginBench serves the whole run, so
 * events received by the contacts plugin pile up until a test clears them. The windows differ in
 * lifetime: the prompt survives closing and is used again, while the hint and the face tip are
 * deleted, which the tests follow with QPointer.
 */
#include "PluginBench.h"
#include "TestWait.h"

#include "notify/CMobileDownUrl.h"
#include "notify/FaceUnregTips.h"
#include "notify/GrayUpdateMsgBox.h"
#include "notify/NicknameMsg.h"

#include "appcore/MainSignalSender.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/PushButtonEx.h"

#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTranslator>
#include <QtTest>

namespace {

// QRect::right() and bottom() name the last pixel inside the area, hence the + 1. On an area 1920
// wide starting at 0, a window 400 wide belongs at 1919 + 1 - 400 = 1520.
QPoint screenCorner(const QWidget* window)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    return QPoint(area.right() + 1 - window->width(), area.bottom() + 1 - window->height());
}

// PushButtonEx wraps a real QPushButton, and the click has to go to that inner button.
void press(QWidget* window, const char* name)
{
    QTest::mouseClick(window->findChild<PushButtonEx*>(name)->findChild<QPushButton*>(), Qt::LeftButton);
}

} // namespace

// The gray-release and nickname prompts, the mobile-client hint and the face tip.
class TestSmallDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<PluginBench> m_bench;

    // Puts up the prompt with the given change log. The log is stored in CGlobalData first because
    // setUpdateText takes no argument. A prompt that is still showing is closed before its text is
    // replaced.
    static GrayUpdateMsgBox* announce(const QString& changeLog)
    {
        CGlobalData::instance()->setUpgradeChangeLog(changeLog);
        GrayUpdateMsgBox* prompt = GrayUpdateMsgBox::getInstance();
        if (GrayUpdateMsgBox::isShown())
            prompt->closeMsgBox();
        prompt->setUpdateText();
        prompt->showMsgBox();
        return prompt;
    }

private slots:
    void initTestCase()
    {
        // Set before the bench loads, and also needed by languageChange, which opens its
        // translation file by a relative path.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        m_bench = std::make_unique<PluginBench>();
        QVERIFY(m_bench->load({QStringLiteral("HarrelView")}));
        QVERIFY(PluginBench::probe(PLUGIN_ID_HARRELVIEW));
    }
    void cleanupTestCase() { m_bench.reset(); }

    // Answers are only reported, once each; closing reports nothing. The main window
    // closes the prompt after an answer.
    void grayAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("accepted");
        QTest::addColumn<int>("refused");
        QTest::addColumn<bool>("stillShown");
        QTest::newRow("experience now") << "Accept_btn" << 1 << 0 << true;
        QTest::newRow("never update") << "Refuse_btn" << 0 << 1 << true;
        QTest::newRow("close button") << "btnClose" << 0 << 0 << false;
        QTest::newRow("title-bar close") << "macMinMaxWidget" << 0 << 0 << false;
    }
    void grayAnswers()
    {
        QFETCH(QString, how);
        QFETCH(int, accepted);
        QFETCH(int, refused);
        QFETCH(bool, stillShown);
        GrayUpdateMsgBox* prompt = announce(QStringLiteral("1. faster"));
        QVERIFY(GrayUpdateMsgBox::isShown());
        // The spies are new for each row, so their counts start at zero although the prompt itself
        // is the same object throughout.
        QSignalSpy accepts(prompt, &GrayUpdateMsgBox::signal_updateNewestGrayVersion);
        QSignalSpy refusals(prompt, &GrayUpdateMsgBox::signal_noMoreRemind);
        // The two close controls are worked by emitting their signals; the answer buttons get a
        // real mouse click.
        if (how == "btnClose")
            emit prompt->findChild<CIconButtonEx*>("btnClose")->clicked();
        else if (how == "macMinMaxWidget")
            emit prompt->findChild<CMacMinMaxButton*>("macMinMaxWidget")->closeClicked();
        else
            press(prompt, how.toLatin1());
        QCOMPARE(accepts.count(), accepted);
        QCOMPARE(refusals.count(), refused);
        QCOMPARE(GrayUpdateMsgBox::isShown(), stillShown);
        // In the rows that closed the prompt already this is a second close, which must do no
        // harm.
        prompt->closeMsgBox();
        QVERIFY(!GrayUpdateMsgBox::isShown());
        // Closing keeps the object: the same prompt comes back for the next announcement, unlike
        // the hint and the face tips.
        QCOMPARE(GrayUpdateMsgBox::getInstance(), prompt);
    }

    // A second announcement while the first shows replaces the change log, which is shown
    // as written, at the lower right.
    void grayReannounced()
    {
        announce(QStringLiteral("old"));
        const QString log = QStringLiteral("1. <b>bold</b> & <a href=\"http://x\">link</a>\n2. fixes");
        GrayUpdateMsgBox* prompt = announce(log);
        QVERIFY(prompt->isVisible());
        QCOMPARE(prompt->pos(), screenCorner(prompt));
        // Had the log been read as HTML, the tags would be missing from the plain text, so an
        // exact match shows that it was taken literally.
        QCOMPARE(prompt->findChild<QTextBrowser*>("textBrowserTip")->toPlainText(), log);
        QVERIFY(!(prompt->windowFlags() & Qt::WindowStaysOnTopHint));
        prompt->closeMsgBox();
    }

    // A change log of megabytes, or of thousands of lines, is cut to what the small box lays
    // out, with "…".
    void grayLogCut_data()
    {
        QTest::addColumn<QString>("log");
        // Nine characters repeated 1,048,576 times make 9,437,184 on a single line, so only the
        // limit on characters can cut this one.
        QTest::newRow("10 MB on one line") << QStringLiteral("words,词语.").repeated(1048576);
        // 5,000 short lines come to just 30,000 characters; this row is there for the limit on
        // lines.
        QTest::newRow("5,000 lines") << QStringLiteral("- fix\n").repeated(5000);
    }

    void grayLogCut()
    {
        QFETCH(QString, log);
        GrayUpdateMsgBox* prompt = announce(log);
        const QTextDocument* laidOut = prompt->findChild<QTextBrowser*>("textBrowserTip")->document();
        // A QTextDocument counts its closing paragraph separator as a character, so even an empty
        // one reports 1. The + 1 allows for it.
        QVERIFY2(laidOut->characterCount() <= GrayUpdateMsgBox::kShownLogChars + 1,
                 qPrintable(QString::number(laidOut->characterCount())));
        QVERIFY(laidOut->blockCount() <= GrayUpdateMsgBox::kShownLogLines + 1);
        QVERIFY(laidOut->toPlainText().endsWith(QChar(0x2026)));
        prompt->closeMsgBox();
    }

    // Each press posts one request for the profile settings to the contacts plugin and
    // hides the notice, which stays at its corner.
    void nicknamePostsOnEachPress()
    {
        // The bench is shared by all tests, so earlier requests must go before this test starts
        // counting.
        PluginBench::clear(PLUGIN_ID_HARRELVIEW);
        NicknameMsg* notice = NicknameMsg::getInstance();
        QCOMPARE(NicknameMsg::getInstance(), notice);
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Works from the area's size alone, where screenCorner also adds its origin; the two agree
        // when the area starts at 0, 0.
        QCOMPARE(notice->pos(), QPoint(area.width() - notice->width(), area.height() - notice->height()));
        // The second round shows the same notice again: the total must be 1 after the first press
        // and 2 after the second, so a press can neither be lost nor counted twice.
        for (int showing = 1; showing <= 2; ++showing) {
            notice->show();
            press(notice, "setBtn");
            QVERIFY(!notice->isVisible());
            QTRY_COMPARE_WITH_TIMEOUT(PluginBench::received(PLUGIN_ID_HARRELVIEW, {4282}).count(), showing, TestWait::bound(500));
        }
        // Lets a surplus request arrive before the final count, which the retried comparison above
        // would not have waited for.
        QCoreApplication::processEvents();
        const QList<ReceivedEvent> seen = PluginBench::received(PLUGIN_ID_HARRELVIEW, {4282});
        QCOMPARE(seen.count(), 2);
        for (const ReceivedEvent& event : seen) {
            QVERIFY(event.async);
            QVERIFY(event.flag);
            QVERIFY(event.payload.isEmpty());
            QCOMPARE(event.senderId, QLatin1String(PLUGIN_ID_MAIN));
            QCOMPARE(event.receiverId, QLatin1String(PLUGIN_ID_HARRELVIEW));
        }
    }

    // The forms' texts give way to the translated keys; the change log stays.
    void languageChange()
    {
        const QString log = QStringLiteral("1. faster");
        GrayUpdateMsgBox* prompt = announce(log);
        NicknameMsg* notice = NicknameMsg::getInstance();
        // No translator is installed yet, so this is the text written in the form itself. It makes
        // sure that the change below is a real one.
        QCOMPARE(notice->findChild<QLabel*>("nameLabel")->text(), QStringLiteral("您还没有设置昵称！"));
        QTranslator english;
        QVERIFY(english.load(QStringLiteral("Resources/Language/IM_en.qm")));
        QCoreApplication::installTranslator(&english);
        // Widgets learn of the new language through posted events, so their texts change only once
        // these have been processed.
        QCoreApplication::processEvents();
        QCOMPARE(notice->findChild<QLabel*>("nameLabel")->text(), QStringLiteral("You have not set a nickname yet!"));
        QCOMPARE(notice->findChild<PushButtonEx*>("setBtn")->text(), QStringLiteral("Set now"));
        QCOMPARE(prompt->findChild<PushButtonEx*>("Accept_btn")->text(), QStringLiteral("Try it now"));
        QCOMPARE(prompt->findChild<QLabel*>("updateTipLab")->text(), QStringLiteral("What's new:"));
        QCOMPARE(prompt->findChild<QTextBrowser*>("textBrowserTip")->toPlainText(), log);
        // The translator is local to this test. Taking it out and processing events puts the
        // shared windows back to their own texts for the tests that follow.
        QCoreApplication::removeTranslator(&english);
        QCoreApplication::processEvents();
        prompt->closeMsgBox();
    }

    // One window at a time; a skin change recolours the headline and the address only.
    void mobileHintFollowsSkin()
    {
        QPointer<CMobileDownUrl> hint = CMobileDownUrl::getInstance();
        QCOMPARE(CMobileDownUrl::getInstance(), hint.data());
        hint->show();
        // A local copy with another theme colour, sent only with the signal, so the hint has to
        // take the colour from the signal's argument.
        SysUIData skin = CommonFun::getSysUIData();
        skin.setThemeColor(QStringLiteral("#2b83fd"));
        emit MainSignalSender::getInstance()->signal_skinChange(skin);
        for (const char* name : {"lblTip", "lblDownUrl"})
            QVERIFY2(hint->findChild<QLabel*>(name)->styleSheet().contains("color: #2b83fd;"), name);
        // These two labels keep their fixed grey; a skin change that reached them would show up
        // here.
        for (const char* name : {"lblDownTip", "lblInstall"})
            QVERIFY2(hint->findChild<QLabel*>(name)->styleSheet().contains("color: #333333;"), name);
        QVERIFY(!hint->findChild<QLabel*>("lblDownUrl")->text().isEmpty());
        hint->close();
        QTRY_VERIFY(hint.isNull());
    }

    // Escape and the close buttons close and delete the window; other keys do nothing.
    void mobileHintCloses_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("closes");
        QTest::newRow("escape") << "escape" << true;
        QTest::newRow("another key") << "a" << false;
        QTest::newRow("return") << "return" << false;
        QTest::newRow("close button") << "btnClose" << true;
        QTest::newRow("title-bar close") << "macMinMaxWidget" << true;
    }
    void mobileHintCloses()
    {
        QFETCH(QString, how);
        QFETCH(bool, closes);
        QPointer<CMobileDownUrl> hint = CMobileDownUrl::getInstance();
        hint->show();
        if (how == "escape")
            QTest::keyClick(hint, Qt::Key_Escape);
        else if (how == "a")
            QTest::keyClick(hint, Qt::Key_A);
        else if (how == "return")
            QTest::keyClick(hint, Qt::Key_Return);
        else if (how == "btnClose")
            emit hint->findChild<CIconButtonEx*>("btnClose")->clicked();
        else
            emit hint->findChild<CMacMinMaxButton*>("macMinMaxWidget")->closeClicked();
        if (!closes) {
            // Runs any pending deleteLater at once. If the key had wrongly closed the window, it
            // would be gone by the next line instead of merely waiting to be deleted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(hint && hint->isVisible());
            hint->close();
        }
        QTRY_VERIFY(hint.isNull());
        // With the old window deleted, getInstance() makes a new, hidden one. It is closed and its
        // deletion forced here so that the next row does not inherit it.
        CMobileDownUrl* next = CMobileDownUrl::getInstance();
        QVERIFY(!next->isVisible());
        next->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // No singleton: two tips stay open side by side; each way out deletes one.
    void faceTips_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("acknowledge") << "btnOk";
        QTest::newRow("close button") << "btnClose";
        QTest::newRow("title-bar close") << "macMinMaxWidget";
    }
    void faceTips()
    {
        QFETCH(QString, how);
        // Created with new because every way out tested here deletes the window; on the stack it
        // would be destroyed twice.
        QPointer<FaceUnregTips> first = new FaceUnregTips();
        QPointer<FaceUnregTips> second = new FaceUnregTips();
        first->show();
        second->show();
        QVERIFY(first->windowFlags() & Qt::WindowStaysOnTopHint);
        auto* picture = first->findChild<QLabel*>("label_6");
        const QPixmap shown = picture->pixmap(Qt::ReturnByValue);
        QVERIFY(!shown.isNull());
        // The picture must fill its label exactly, so a pixmap left at another size fails here.
        QCOMPARE(shown.size(), picture->size());
        if (how == "btnOk")
            QTest::mouseClick(first->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        else if (how == "btnClose")
            emit first->findChild<CIconButtonEx*>("btnClose")->clicked();
        else
            emit first->findChild<CMacMinMaxButton*>("macMinMaxWidget")->closeClicked();
        QTRY_VERIFY(first.isNull());
        // Closing the first tip must not touch the second, which is still open and is deleted by
        // hand below.
        QVERIFY(second && second->isVisible());
        delete second;
    }

    void faceTipMinimises()
    {
        FaceUnregTips tip;
        tip.show();
        emit tip.findChild<CIconButtonEx*>("btnMin")->clicked();
        QTRY_VERIFY(tip.windowState() & Qt::WindowMinimized);
        // Restored in between, as otherwise the second check would pass on the state left by the
        // first button.
        tip.showNormal();
        emit tip.findChild<CMacMinMaxButton*>("macMinMaxWidget")->minClicked();
        QTRY_VERIFY(tip.windowState() & Qt::WindowMinimized);
    }
};

// Supplies main(); the .moc include below brings in the meta-object code for the class declared
// above.
QTEST_MAIN(TestSmallDialogs)
#include "tst_smalldialogs.moc"
