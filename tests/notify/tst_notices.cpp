/*
 * Drives the voice-call pop-up, the system notice and the quick-message notices as real widgets,
 * checking their texts, positions, timers and ways of closing. Before each test init() builds a
 * new TrayBench with one contact and one room, from which the widgets take names and to which a
 * reply reports. The call box and the notice manager come from getInstance() and instance() and
 * are not made per test, so a test sets the manager's pace first and hides what it showed. Long
 * waits are stepped by raising a timer's timeout by hand; the QTRY macros wait where a slide or a
 * short timer has to run.
 */
#include "common/InertText.h"
#include "TestWait.h"
#include "TrayBench.h"

#include "notify/CQuiclMsgNoticeMgr.h"
#include "notify/CQuickMsgNoticeWidget.h"
#include "notify/SipPhoneMsgBox.h"
#include "notify/SysMessage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTranslator>
#include <QtTest>

namespace {

const QString kCaller = QStringLiteral("u2002");
const QString kRoom = QStringLiteral("room7");

// Gives null when the form has no label of that object name. Callers use the result unchecked, so
// the names here must follow the form.
QLabel* label(QWidget* form, const char* name)
{
    return form->findChild<QLabel*>(QLatin1String(name));
}

// Type 2 is the one-to-one case and the default; noticeTexts_data() passes 3 for a room. The
// sender's jid goes into memberJid, while setMsgData() is given the chat's jid separately, so a
// room message can carry both.
MessageData message(const QString& sender, const QString& senderName, const QString& content, int chatType = 2)
{
    MessageData msg;
    msg.memberJid = sender;
    msg.senderNick = senderName;
    msg.content = content;
    msg.chatType = chatType;
    return msg;
}

// Spans the whole virtual desktop and not just one screen. With a desktop that begins at x 0 this
// is the first column past the right edge, where a notice waits unseen before and after its slide.
int desktopWidth()
{
    return QGuiApplication::primaryScreen()->virtualGeometry().width();
}

// Delivers the event straight to the window and returns once it is handled. A move carries no
// changed button, as in Qt's own events; the held ones go in buttons. The global point is taken
// from where the window stands at the time of the call, so it shifts if an earlier event moved the
// window.
void sendMouse(QWidget* window, QEvent::Type type, const QPoint& local, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, window->mapToGlobal(local), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

class TestQuickMsgNotice : public QObject
{
    Q_OBJECT

    std::unique_ptr<TrayBench> m_bench;
    // A member because the application keeps just a pointer to an installed translator, which
    // therefore has to outlive the tests. The burst test expects Chinese text from it.
    QTranslator m_translator;

    static SipPhoneMsgBox* call() { return SipPhoneMsgBox::getInstance(); }
    // Looks among the box's direct children, so a timer inside a nested button or label is not
    // taken by mistake. It relies on the box having one timer of its own.
    static QTimer* callTimer() { return call()->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly); }

    static QTimer* stayTimer(CQuickMsgNoticeWidget* notice) { return &notice->m_timer; }
    static QPropertyAnimation* animation(CQuickMsgNoticeWidget* notice) { return notice->m_pAnimation; }
    // The notice the manager shows at present. It can be null before the first one, which is why
    // noticesQueue() checks it before reading its labels.
    static CQuickMsgNoticeWidget* managed() { return CQuiclMsgNoticeMgr::instance()->m_notice; }
    // The expected place with the widget's own current size, so a comparison with geometry() tests
    // the position alone.
    static QRect at(int x, int y, QWidget* w) { return QRect(x, y, w->width(), w->height()); }

private slots:
    // The current directory has to be set first: the language file here and the photo path in
    // init() are relative to it. A failure here makes QtTest skip the test functions, so none runs
    // with untranslated texts.
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")));
        QCoreApplication::installTranslator(&m_translator);
    }

    void init()
    {
        m_bench = std::make_unique<TrayBench>();
        QVERIFY(m_bench->load());
        FriendData caller = contact(kCaller, QStringLiteral("Bo"));
        caller.card.photoPath = QStringLiteral("Resources/images/FriendDetail/defaultHead.png");
        m_bench->plugins.friends.contacts.insert(kCaller, caller);
        // The room's name holds angle brackets so that noticeTexts() can tell whether a name from
        // the contact data is shown as plain characters.
        m_bench->chat.groups.insert(kRoom, QStringLiteral("Planning <team>"));
    }

    // Hides the call box while the bench still exists, so that no visible call is carried into the
    // next test.
    void cleanup()
    {
        call()->hide();
        m_bench.reset();
    }

    // ---- voice-call pop-up ----

    void callLine_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("elided");
        QTest::newRow("short") << QStringLiteral("Bo") << false;
        QTest::newRow("markup") << QStringLiteral("<b>B") << false;
        // Twenty full-width characters do not fit beside the request text, so this row alone
        // expects an ellipsis.
        QTest::newRow("long") << QStringLiteral("欧阳诸葛慕容上官司马东方西门南宫长孙宇文") << true;
        // An override, and an isolate's end that would close the program's isolate early.
        QTest::newRow("override") << QStringLiteral("\u202EBo\u2069\u202E") << false;
    }

    // The name gives way; the words after it stay whole, and the tool tip keeps it all. The
    // name stands in an isolate without direction controls, so it reorders no word of ours.
    void callLine()
    {
        QFETCH(QString, name);
        QFETCH(bool, elided);
        // setdata() both fills the box and shows it; there is no separate show call.
        call()->setdata(message(kCaller, name, QString()));
        QVERIFY(call()->isVisible());
        const QString request = SipPhoneMsgBox::tr("requestcall");
        QLabel* line = label(call(), "lbl_text");
        QVERIFY(line->text().endsWith(request));
        const QChar fsi(0x2068);
        const QChar pdi(0x2069);
        // What should remain of the name. The override row goes in as U+202E, Bo, U+2069, U+202E
        // and comes out as plain Bo; the other rows hold neither character and stay as they are.
        const QString drawn = QString(name).remove(QChar(0x202E)).remove(pdi);
        // Taking the request text off the end leaves U+2068, the name and U+2069. After both marks
        // are checked, the next step strips them, so that the last character is the name's own or
        // the ellipsis.
        QString shownName = line->text().chopped(request.size());
        QVERIFY(shownName.startsWith(fsi) && shownName.endsWith(pdi));
        shownName = shownName.mid(1).chopped(1);
        QCOMPARE(shownName.endsWith(QChar(0x2026)), elided);
        if (!elided)
            QCOMPARE(shownName, drawn);
        // Allows two pixels over the label's width, as measured by the label's own font.
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->width() + 2);
        // The tip is compared with the uncut name, so the long row proves that eliding touches the
        // line and not the tip.
        QCOMPARE(shownToolTip(line->toolTip()), fsi + drawn + pdi + request);
        QCOMPARE(label(call(), "Sender_lab")->text(), SipPhoneMsgBox::tr("callingtip"));
        QCOMPARE(callTimer()->interval(), 5000);
    }

    // closeMsgBox() compares its jid with the memberJid last given to setdata(). A call that ends
    // for u9999 leaves the box of u2002 standing.
    void callClosedOnlyByItsCaller()
    {
        call()->setdata(message(kCaller, QStringLiteral("Bo"), QString()));
        call()->closeMsgBox(QStringLiteral("u9999"));
        QVERIFY(call()->isVisible());
        call()->closeMsgBox(kCaller);
        QVERIFY(!call()->isVisible());
    }

    void callButtonsHide_data()
    {
        QTest::addColumn<QString>("button");
        QTest::newRow("accept") << QStringLiteral("Accept_btn");
        QTest::newRow("refuse") << QStringLiteral("Refuse_btn");
        QTest::newRow("view") << QStringLiteral("Lookup_btn");
        QTest::newRow("close") << QStringLiteral("btnClose");
    }

    void callButtonsHide()
    {
        QFETCH(QString, button);
        // Every row shows the box anew, because the row before it has hidden it. The final check
        // does not wait, so the hiding has to happen within the click itself.
        call()->setdata(message(kCaller, QStringLiteral("Bo"), QString()));
        QWidget* holder = call()->findChild<QWidget*>(button);
        QVERIFY(holder);
        // The glyph button reports its press through its own signal.
        if (auto* pressed = holder->findChild<QAbstractButton*>())
            pressed->click();
        else
            QVERIFY(QMetaObject::invokeMethod(holder, "clicked"));
        QVERIFY(!call()->isVisible());
    }

    // The pointer inside keeps it up; a second after it leaves, it hides.
    void callHover()
    {
        QSignalSpy entered(call(), &SipPhoneMsgBox::signal_enterEvent);
        QSignalSpy left(call(), &SipPhoneMsgBox::signal_leaveEvent);
        call()->setdata(message(kCaller, QStringLiteral("Bo"), QString()));
        // The events are sent by hand, so the test does not depend on where the real pointer is.
        // Entering has to stop the five-second timer, and leaving starts it again with one second.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(call(), &enter);
        QVERIFY(!callTimer()->isActive());
        QCOMPARE(entered.count(), 1);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(call(), &leave);
        QCOMPARE(left.count(), 1);
        QVERIFY(callTimer()->isActive());
        QCOMPARE(callTimer()->interval(), 1000);
        // The macro's default limit of five seconds leaves ample room for the one-second timer.
        QTRY_VERIFY(!call()->isVisible());
    }

    // ---- system notice ----

    void systemNotice()
    {
        SysMessage notice;
        const QRect desktop = QGuiApplication::primaryScreen()->virtualGeometry();
        // QRect::right() is the last column inside, hence the added 1. On a desktop 1920 wide
        // starting at 0, right() is 1919, and a notice 300 wide gets x = 1920 - 300 - 15 = 1605.
        // The gap below is 40 pixels.
        const QPoint corner(desktop.right() + 1 - notice.width() - 15, desktop.bottom() + 1 - notice.height() - 40);
        // Called by name through the meta-object. Within one thread the slot runs before
        // invokeMethod() returns, so the checks can follow at once.
        QVERIFY(QMetaObject::invokeMethod(&notice, "slot_showMessage",
                                          Q_ARG(MessageData, message(QString(), QString(), QStringLiteral("first")))));
        QVERIFY(notice.isVisible());
        QCOMPARE(notice.pos(), corner);
        // Pushes the notice away, so the second message has to bring it back to the corner;
        // without the move the position check below would prove nothing new.
        notice.move(corner - QPoint(100, 100));
        const QString markup = QStringLiteral("<b>second</b> & more");
        QVERIFY(QMetaObject::invokeMethod(&notice, "slot_showMessage", Q_ARG(MessageData, message(QString(), QString(), markup))));
        QCOMPARE(notice.pos(), corner);
        QCOMPARE(notice.findChild<QTextEdit*>(QStringLiteral("textEdit"))->toPlainText(), markup);
        // The title's icon place shows the program's picture.
        QLabel* icon = label(&notice, "title_icon");
        // The picture may arrive after the notice is already up, so its label is polled instead of
        // read once.
        QTRY_VERIFY_WITH_TIMEOUT(!icon->pixmap(Qt::ReturnByValue).isNull(), TestWait::bound(2000));
        notice.findChild<QWidget*>(QStringLiteral("CloseButton"))->findChild<QPushButton*>()->click();
        QVERIFY(!notice.isVisible());
    }

    void systemNoticeDrag_data()
    {
        QTest::addColumn<QPoint>("press");
        QTest::addColumn<bool>("moves");
        QTest::newRow("inside") << QPoint(30, 20) << true;
        // A press on the very first pixel begins no drag, so the move that follows leaves the
        // window at 200, 200.
        QTest::newRow("top-left pixel") << QPoint(0, 0) << false;
    }

    void systemNoticeDrag()
    {
        QFETCH(QPoint, press);
        QFETCH(bool, moves);
        SysMessage notice;
        notice.move(200, 200);
        notice.show();
        sendMouse(&notice, QEvent::MouseButtonPress, press, Qt::LeftButton);
        sendMouse(&notice, QEvent::MouseMove, press + QPoint(40, 25), Qt::LeftButton);
        // The pointer went 40 right and 25 down while the button was held, so the window goes from
        // 200, 200 to 240, 225. The grabbed point stays under the pointer.
        QCOMPARE(notice.pos(), moves ? QPoint(240, 225) : QPoint(200, 200));
        sendMouse(&notice, QEvent::MouseButtonRelease, press + QPoint(40, 25), Qt::NoButton);
        const QPoint after = notice.pos();
        // After the release a move without a held button must not drag the window on; a drag state
        // left set would show up here.
        sendMouse(&notice, QEvent::MouseMove, QPoint(5, 5), Qt::NoButton);
        QCOMPARE(notice.pos(), after);
    }

    // ---- quick-message notices ----

    void noticeSlides()
    {
        CQuickMsgNoticeWidget notice;
        const int d = desktopWidth();
        // A new notice parks itself just past the right edge, at y 1. The wait also lets a slide
        // begun by the constructor finish before the next step.
        QTRY_COMPARE(notice.geometry(), at(d, 1, &notice));
        QTRY_COMPARE(animation(&notice)->state(), QAbstractAnimation::Stopped);
        // Hiding a notice that is not on screen must start no slide.
        notice.slot_hideWindow();
        QCOMPARE(animation(&notice)->state(), QAbstractAnimation::Stopped);

        notice.setMsgData(kCaller, message(kCaller, QStringLiteral("Bo"), QStringLiteral("hello")));
        notice.slot_showWindow();
        QCOMPARE(animation(&notice)->startValue().toRect(), at(d, 100, &notice));
        // It slides in along y 100 and stops 50 pixels short of the edge. With a desktop of 1920
        // and a notice 300 wide, x goes from 1920 to 1570.
        QTRY_COMPARE(notice.geometry(), at(d - notice.width() - 50, 100, &notice));
        QCOMPARE(stayTimer(&notice)->interval(), 5000);
        // Raises the stay timer's signal by name instead of waiting five seconds. The slide back
        // out has to end with the timer stopped.
        QVERIFY(QMetaObject::invokeMethod(stayTimer(&notice), "timeout"));
        QTRY_COMPARE(notice.geometry(), at(d, 100, &notice));
        QVERIFY(!stayTimer(&notice)->isActive());
    }

    // Reply opens the chat at once and slides out; the stay timer firing later changes nothing.
    void noticeReply()
    {
        CQuickMsgNoticeWidget notice;
        const int d = desktopWidth();
        notice.setMsgData(kCaller, message(kCaller, QStringLiteral("Bo"), QStringLiteral("hello")));
        notice.slot_showWindow();
        QTRY_COMPARE(notice.geometry(), at(d - notice.width() - 50, 100, &notice));
        notice.findChild<QWidget*>(QStringLiteral("btnReply"))->findChild<QPushButton*>()->click();
        // Checked with no wait, before the slide out has finished: the bench's main window has
        // already noted the chat to open.
        QCOMPARE(m_bench->mainWindow.chats, QStringList{kCaller + QStringLiteral(" 0 1")});
        QTRY_COMPARE(notice.geometry(), at(d, 100, &notice));
        QTRY_COMPARE(animation(&notice)->state(), QAbstractAnimation::Stopped);
        // Reply leaves the stay timer running, so its timeout later meets a notice that is already
        // out. Raising it by hand shows that no second slide starts.
        QVERIFY(stayTimer(&notice)->isActive());
        QVERIFY(QMetaObject::invokeMethod(stayTimer(&notice), "timeout"));
        QCOMPARE(animation(&notice)->state(), QAbstractAnimation::Stopped);
        QCOMPARE(notice.geometry(), at(d, 100, &notice));
    }

    void noticeTexts_data()
    {
        QTest::addColumn<int>("chatType");
        QTest::addColumn<QString>("jid");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("sender");
        QTest::newRow("person") << 2 << kCaller << QStringLiteral("<i>hi</i>") << QStringLiteral("Bo <b>");
        // The message still names Bo as its sender, but for a room the title comes from the name
        // stored under the room's jid.
        QTest::newRow("group: the room's name") << 3 << kRoom << QStringLiteral("hi") << QStringLiteral("Planning <team>");
        QTest::newRow("too wide") << 2 << kCaller << QStringLiteral("一段很长很长的消息内容，一行放不下，结尾要省略") << QStringLiteral("Bo <b>");
    }

    void noticeTexts()
    {
        QFETCH(int, chatType);
        QFETCH(QString, jid);
        QFETCH(QString, content);
        QFETCH(QString, sender);
        CQuickMsgNoticeWidget notice;
        notice.setMsgData(jid, message(kCaller, QStringLiteral("Bo <b>"), content, chatType));
        QCOMPARE(label(&notice, "label_sender")->text(), sender);
        QLabel* shown = label(&notice, "label_content");
        // The text may use the label's width less 10 pixels. The expected string is worked out
        // with the label's own font metrics, so the test holds with whichever font the machine
        // has.
        const int room = shown->width() - 10;
        const bool fits = shown->fontMetrics().horizontalAdvance(content) <= room;
        QCOMPARE(shown->text(), fits ? content : shown->fontMetrics().elidedText(content, Qt::ElideRight, room));
        // The ellipsis has to appear exactly when the text was cut, so a text that fits must not
        // gain one.
        QCOMPARE(shown->text().endsWith(QChar(0x2026)), !fits);
        QCOMPARE(shownToolTip(shown->toolTip()), content);
    }

    // A million characters from outside show cut, with "…", in each notice; a tool tip holds
    // a few hundred of them.
    void millionCharacters_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::newRow("system notice") << "system notice";
        QTest::newRow("quick notice") << "quick notice";
        QTest::newRow("summary") << "summary";
    }

    void millionCharacters()
    {
        QFETCH(QString, widget);
        // The piece is ten characters long, so 100,000 repeats give the million.
        const QString text = QStringLiteral("通知 notice ").repeated(100000);
        const QChar ellipsis(0x2026);
        if (widget == QLatin1String("system notice")) {
            SysMessage notice;
            QVERIFY(QMetaObject::invokeMethod(&notice, "slot_showMessage",
                                              Q_ARG(MessageData, message(QString(), QString(), text))));
            const QString shown = notice.findChild<QTextEdit*>(QStringLiteral("textEdit"))->toPlainText();
            QVERIFY2(shown.size() <= InertText::kShownChars, qPrintable(QString::number(shown.size())));
            QVERIFY(shown.endsWith(ellipsis));
            // Without its final ellipsis, the shown text has to be an unchanged beginning of the
            // input.
            QVERIFY(text.startsWith(shown.chopped(1)));
            return;
        }
        CQuickMsgNoticeWidget* notice = nullptr;
        // Owns the notice in the quick-notice row alone. In the summary row the widget belongs to
        // the manager and must not be deleted here; the end of the test uses this difference to
        // decide on the tidying.
        std::unique_ptr<CQuickMsgNoticeWidget> own;
        CQuiclMsgNoticeMgr* manager = CQuiclMsgNoticeMgr::instance();
        if (widget == QLatin1String("quick notice")) {
            own = std::make_unique<CQuickMsgNoticeWidget>();
            notice = own.get();
            notice->setMsgData(kCaller, message(kCaller, text, text));
        } else {
            // A pace of one hour keeps the timer from firing during the test. Stopping it as well
            // makes the first message show at once instead of joining the queue.
            manager->m_paceMs = 3600000;
            manager->m_timer.stop();
            // Two above the limit is the least that merges. With a limit of five, seven messages
            // give one shown, four waiting singly and a last entry that stands for two.
            for (int i = 0; i < CQuiclMsgNoticeMgr::kWaitingLimit + 2; ++i)
                QVERIFY(manager->addNotice(kCaller, message(kCaller, text, text)));
            while (!manager->m_queue.isEmpty())
                manager->slot_timeout();
            notice = managed();
        }
        const bool summary = widget == QLatin1String("summary");
        // In a summary the sender label holds the message count, not text from outside, so just
        // the content label is measured.
        const QList<const char*> names = summary ? QList<const char*>{"label_content"}
                                                 : QList<const char*>{"label_sender", "label_content"};
        for (const char* name : names) {
            QLabel* shown = label(notice, name);
            QVERIFY2(shown->text().size() <= InertText::charsFor(shown->width()), name);
            QVERIFY2(shown->text().endsWith(ellipsis), name);
            const QString tip = shownToolTip(shown->toolTip());
            QVERIFY2(tip.size() <= InertText::kToolTipChars, name);
            QVERIFY2(tip.endsWith(ellipsis), name);
        }
        if (!own) {
            manager->m_timer.stop();
            notice->slot_hideWindow();
        }
    }

    // Queued notices show one after another, paced by the manager's timer.
    void noticesQueue()
    {
        CQuiclMsgNoticeMgr* manager = CQuiclMsgNoticeMgr::instance();
        // Short enough to wait for. The first notice shows without waiting for a tick and the
        // second comes with the next one.
        manager->m_paceMs = 100;
        QVERIFY(manager->addNotice(kCaller, message(kCaller, QStringLiteral("first"), QStringLiteral("1"))));
        QVERIFY(manager->addNotice(kCaller, message(kCaller, QStringLiteral("second"), QStringLiteral("2"))));
        QVERIFY(managed());
        QCOMPARE(label(managed(), "label_sender")->text(), QStringLiteral("first"));
        QTRY_COMPARE(label(managed(), "label_sender")->text(), QStringLiteral("second"));
        // The timer runs on after the last notice and stops at a tick that finds the queue empty.
        // From then on a new notice shows at once, as the third does.
        QTRY_VERIFY(!manager->m_timer.isActive());
        QVERIFY(manager->addNotice(kCaller, message(kCaller, QStringLiteral("third"), QStringLiteral("3"))));
        QCOMPARE(label(managed(), "label_sender")->text(), QStringLiteral("third"));
        managed()->slot_hideWindow();
    }

    // A burst never stacks up hours of pop-ups: at most five wait, the last of them counting
    // every message beyond, so 10,000 messages give six.
    void noticeBurstMerges()
    {
        CQuiclMsgNoticeMgr* manager = CQuiclMsgNoticeMgr::instance();
        manager->m_paceMs = 3600000; // the test steps the queue itself
        manager->m_timer.stop();
        const int total = 10000;
        for (int i = 0; i < total; ++i)
            QVERIFY(manager->addNotice(kCaller, message(kCaller, QStringLiteral("s%1").arg(i), QString::number(i))));
        QStringList senders{label(managed(), "label_sender")->text()};
        // The size check ends the loop even if the queue never empties, so such an error fails the
        // count below instead of hanging the test.
        while (!manager->m_queue.isEmpty() && senders.size() <= total) {
            manager->slot_timeout();
            senders << label(managed(), "label_sender")->text();
        }
        QCOMPARE(senders.size(), CQuiclMsgNoticeMgr::kWaitingLimit + 1);
        // s0 to s4 are shown singly, so of 10,000 messages the summary counts s5 to s9999, which
        // is 9,995.
        const int merged = total - CQuiclMsgNoticeMgr::kWaitingLimit;
        QCOMPARE(senders, (QStringList{"s0", "s1", "s2", "s3", "s4", QStringLiteral("%1条新消息").arg(merged)}));
        // It names the sender of the newest message, whose chat its reply opens.
        QVERIFY2(label(managed(), "label_content")->text().startsWith(QStringLiteral("s%1").arg(total - 1)),
                 qPrintable(label(managed(), "label_content")->text()));
        QCOMPARE(managed()->m_strJid, kCaller);

        // Once shown, the count starts again.
        manager->slot_timeout();
        // The extra step found an empty queue and so stopped the timer; otherwise the next notice
        // would have to wait out the hour.
        QVERIFY(!manager->m_timer.isActive());
        QVERIFY(manager->addNotice(kCaller, message(kCaller, QStringLiteral("later"), QStringLiteral("x"))));
        QCOMPARE(label(managed(), "label_sender")->text(), QStringLiteral("later"));
        // Adding a notice started the timer again, so it is stopped before the test ends.
        manager->m_timer.stop();
        managed()->slot_hideWindow();
    }
};

QTEST_MAIN(TestQuickMsgNotice)
#include "tst_notices.moc"
