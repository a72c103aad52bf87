#include "TrayBench.h"
#include "../db/DBTestFixture.h"

#include "appcore/MainSignalSender.h"
#include "ctrls/PushButtonEx.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "ctrls/HeadPicture.h"
#include "notify/BiuMsgBox.h"
#include "notify/RequestListDelegate.h"
#include "HostilePictures.h"
#include "TestWait.h"

#include <QDir>
#include <QListView>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <QLabel>
#include <QStandardItem>
#include "common/InertText.h"

#include <QtTest>

using MEP = MainEventProcess;

class TestSystemTray : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;
    std::unique_ptr<TrayBench> m_bench;

    static SystemTrayManager* tray() { return SystemTrayManager::getInstance(); }
    static SmallMsgBox* box() { return SmallMsgBox::getInstance(); }

    static QString senderJid(int n) { return QStringLiteral("u%1").arg(n, 4, 10, QLatin1Char('0')); }

    static void click(QSystemTrayIcon::ActivationReason reason) { tray()->slot_trayActivated(reason); }

    static QStringList duuSessions()
    {
        QStringList sessions;
        for (const DuuMsgData& msg : tray()->duuQueue())
            sessions << msg.sessionId;
        return sessions;
    }

    static DuuMsgData duu(const char* session, const char* time)
    {
        DuuMsgData msg;
        msg.sessionId = QLatin1String(session);
        msg.time = QLatin1String(time);
        msg.createrNickName = QStringLiteral("Cy");
        return msg;
    }

    static PopupMsgData request(int kind, const QString& jid)
    {
        PopupMsgData req;
        req.kind = kind;
        req.requestNo = 7;
        req.peerJid = jid;
        req.peerName = QStringLiteral("Bo <b>");
        return req;
    }

    // A name as it stands among the program's words: in a first-strong isolate.
    static QString isolated(const QString& name) { return QChar(0x2068) + name + QChar(0x2069); }

    static PushButtonEx* button(QWidget* form, const char* name)
    {
        return form->findChild<PushButtonEx*>(QLatin1String(name));
    }
    static QLabel* label(QWidget* form, const char* name) { return form->findChild<QLabel*>(QLatin1String(name)); }

private slots:
    void initTestCase()
    {
        // The program runs in its own folder, where its pictures are.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(tray());
    }

    void init()
    {
        m_fx = std::make_unique<DBTestFixture>(QStringLiteral("u1001"));
        UserInfoData me;
        me.setJid(QStringLiteral("u1001"));
        me.card.nickName = QStringLiteral("Ann");
        m_fx->context->setUserInfoData(me);
        m_bench = std::make_unique<TrayBench>();
        QVERIFY(m_bench->load());
        m_bench->plugins.friends.contacts.insert(QStringLiteral("u2002"), contact(QStringLiteral("u2002"), QStringLiteral("Bo")));
        m_bench->plugins.friends.contacts.insert(QStringLiteral("u3003"), contact(QStringLiteral("u3003"), QStringLiteral("Cy")));
    }

    void cleanup()
    {
        m_bench.reset();
        m_fx.reset();
    }

    // The most recent sender leads once; a service number opens as one.
    void activeListAndServiceChat()
    {
        tray()->addUnreadMsg(QStringLiteral("u2002"), unreadMessage(0));
        tray()->addUnreadMsg(QStringLiteral("u3003"), unreadMessage(0));
        tray()->addUnreadMsg(QStringLiteral("u2002"), unreadMessage(0));
        QCOMPARE(tray()->activeJids(), (QStringList{QStringLiteral("u2002"), QStringLiteral("u3003")}));
        QVERIFY(tray()->shakeTimer()->isActive());
        QVERIFY(tray()->mousePosTimer()->isActive());
        QVERIFY(tray()->trayIcon()->toolTip().isEmpty());

        tray()->addUnreadMsg(QStringLiteral("s9"), unreadMessage(38));
        tray()->addUnreadMsg(QStringLiteral("s9"), unreadMessage(38));
        QCOMPARE(tray()->serviceJids(), QStringList{QStringLiteral("s9")});
        QVERIFY(box()->shownItem(QStringLiteral("s9"))->data(SmallMsgBox::RoleIsService).toBool());
        tray()->clickTrayIcon();
        QCOMPARE(m_bench->mainWindow.chats, QStringList{QStringLiteral("s9 1 1")});
        QVERIFY(tray()->activeJids().isEmpty());
        QVERIFY(!tray()->mousePosTimer()->isActive());
        // The flash ends on its own, on the presence picture.
        QTRY_VERIFY(!tray()->shakeTimer()->isActive());
        QVERIFY(!tray()->trayIcon()->toolTip().isEmpty());
    }

    void fileTypesOpenTheOffer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("offered");
        for (int type : {1, 14, 17, 18})
            QTest::addRow("type %d", type) << type << true;
        QTest::newRow("type 12") << 12 << false;
        QTest::newRow("text") << 0 << false;
    }

    void fileTypesOpenTheOffer()
    {
        QFETCH(int, type);
        QFETCH(bool, offered);
        tray()->addUnreadMsg(QStringLiteral("u2002"), unreadMessage(type));
        QCOMPARE(FileMsgBox::current() != nullptr, offered);
        QVERIFY(box()->shownItem(QStringLiteral("u2002")));
    }

    void delfrdMsgById_data()
    {
        QTest::addColumn<QString>("jid");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("left");
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QStringList>("rows");
        const QStringList both = {QStringLiteral("u3003"), QStringLiteral("u2002")};
        QTest::newRow("all") << QString() << QString() << 0 << QStringList() << QStringList();
        QTest::newRow("one chat") << QStringLiteral("u2002") << QString() << 5 << QStringList{QStringLiteral("u3003")}
                                  << QStringList{QStringLiteral("u3003")};
        QTest::newRow("one message, some left") << QStringLiteral("u2002") << QStringLiteral("m1") << 2 << both
                                                << QStringList{QStringLiteral("u2002"), QStringLiteral("u3003")};
        QTest::newRow("one message, none left") << QStringLiteral("u2002") << QStringLiteral("m1") << 0
                                                << QStringList{QStringLiteral("u3003")}
                                                << QStringList{QStringLiteral("u3003")};
    }

    void delfrdMsgById()
    {
        QFETCH(QString, jid);
        QFETCH(QString, id);
        QFETCH(int, left);
        QFETCH(QStringList, active);
        QFETCH(QStringList, rows);
        tray()->addUnreadMsg(QStringLiteral("u2002"), unreadMessage(0, QStringLiteral("1")));
        tray()->addUnreadMsg(QStringLiteral("u3003"), unreadMessage(0, QStringLiteral("2")));
        m_bench->chat.unread.insert(QStringLiteral("u2002"), left);
        tray()->delfrdMsgById(jid, id);
        QCOMPARE(tray()->activeJids(), active);
        QCOMPARE(box()->shownJids(), rows);
        if (!id.isEmpty() && left > 0)
            QCOMPARE(box()->shownItem(jid)->data(SmallMsgBox::RoleCountText).toString(), SmallMsgBox::countText(left));
    }

    void clickPriority_data()
    {
        QTest::addColumn<bool>("remote");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("request first") << true << true << true << "4571";
        QTest::newRow("unread chat") << false << true << false << "chat";
        QTest::newRow("signed out") << false << false << false << "4230";
        QTest::newRow("signed in") << false << false << true << "main window";
    }

    void clickPriority()
    {
        QFETCH(bool, remote);
        QFETCH(bool, unread);
        QFETCH(bool, signedIn);
        QFETCH(QString, outcome);
        if (remote)
            tray()->addRemoteRequest(0, request(1, QStringLiteral("u2002")));
        if (unread)
            tray()->addUnreadMsg(QStringLiteral("u3003"), unreadMessage(0));
        if (signedIn)
            emit MainSignalSender::getInstance()->signal_login();
        QCOMPARE(tray()->isLoginMenu(), !signedIn);
        QSignalSpy mainWindow(tray(), &SystemTrayManager::signal_showMainWindow);
        // A context-menu request does nothing.
        click(QSystemTrayIcon::Context);
        QVERIFY(m_bench->mainWindow.chats.isEmpty());
        click(QSystemTrayIcon::DoubleClick);

        const auto outcomes = [&] {
            QStringList seen;
            if (!m_bench->mainWindow.chats.isEmpty())
                seen << QStringLiteral("chat");
            if (!mainWindow.isEmpty())
                seen << QStringLiteral("main window");
            if (!TrayBench::codes(PLUGIN_ID_BRELINVIEW, {MEP::EVT_VIEW_REMOTE_REQUEST}).isEmpty())
                seen << QStringLiteral("4571");
            if (!TrayBench::codes(PLUGIN_ID_DOVANEVIEW, {MEP::EVT_SHOW_LOGIN_WINDOW}).isEmpty())
                seen << QStringLiteral("4230");
            return seen;
        };
        QTRY_COMPARE(outcomes(), QStringList{outcome});
        QVERIFY(!tray()->hasRemoteRequest());
        QCOMPARE(tray()->hasUnreadMsg(), remote && unread);
    }

    void urgentQueue()
    {
        tray()->showDuuMsg(duu("a", "10"));
        tray()->showDuuMsg(duu("b", "05")); // older: waits behind
        tray()->showDuuMsg(duu("c", "20")); // newer: shown at once
        QCOMPARE(duuSessions(), (QStringList{"c", "a", "b"}));
        tray()->showDuuMsg(duu("a", "30")); // same session replaces its waiting entry
        QCOMPARE(duuSessions(), (QStringList{"a", "c", "b"}));
        QVERIFY(tray()->duuBox()->isVisible());

        QString key = QStringLiteral("a");
        tray()->slot_closeBiuWidget(key);
        QCOMPARE(duuSessions(), (QStringList{"c", "b"}));
        QVERIFY(tray()->duuBox()->isVisible());
        key = QStringLiteral("c");
        tray()->slot_closeBiuWidget(key);
        key = QStringLiteral("b");
        tray()->slot_closeBiuWidget(key);
        QVERIFY(duuSessions().isEmpty());
        QVERIFY(!tray()->duuBox()->isVisible());

        // With the box hidden nothing is shown, so an older message must not wait.
        tray()->showDuuMsg(duu("d", "01"));
        QCOMPARE(duuSessions(), QStringList{"d"});
        QVERIFY(tray()->duuBox()->isVisible());
        key = QStringLiteral("d");
        tray()->slot_closeBiuWidget(key);
    }

    // The 11th sender pushes the oldest row into the overflow; a removal brings it back.
    void unreadBoxOverflow()
    {
        tray()->addUnreadMsg(senderJid(0), unreadMessage(38, QStringLiteral("t00")));
        for (int n = 1; n < 10; ++n)
            tray()->addUnreadMsg(senderJid(n), unreadMessage(0, QStringLiteral("t%1").arg(n, 2, 10, QLatin1Char('0'))));
        box()->updateShowSmallMsgBox();
        tray()->addUnreadMsg(senderJid(10), unreadMessage(0, QStringLiteral("t10")));
        QCOMPARE(box()->visibleCount(), 10);
        QCOMPARE(box()->hiddenJids(), QStringList{senderJid(0)});
        QCOMPARE(box()->shownJids().last(), senderJid(10));

        // A waiting sender is counted where it waits, never shown twice.
        m_bench->chat.unread.insert(senderJid(0), 4);
        tray()->addUnreadMsg(senderJid(0), unreadMessage(38, QStringLiteral("t11")));
        QCOMPARE(box()->visibleCount(), 10);
        QVERIFY(!box()->shownItem(senderJid(0)));
        QCOMPARE(box()->hiddenItem(senderJid(0))->data(SmallMsgBox::RoleCountText).toString(), QStringLiteral("(4)"));

        tray()->delfrdMsgById(senderJid(5), QString());
        QVERIFY(box()->hiddenJids().isEmpty());
        QStandardItem* restored = box()->shownItem(senderJid(0));
        QVERIFY(restored);
        QVERIFY(restored->data(SmallMsgBox::RoleIsService).toBool());
        QCOMPARE(restored->data(SmallMsgBox::RoleCountText).toString(), QStringLiteral("(4)"));
        QCOMPARE(box()->visibleCount(), 10);
    }

    void countText_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("sorted");
        QTest::newRow("none") << 0 << "(0)" << false;
        QTest::newRow("999") << 999 << "(999)" << true;
        QTest::newRow("1000") << 1000 << "(999+)" << true;
    }

    void countText()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QFETCH(bool, sorted);
        m_bench->chat.unread.insert(QStringLiteral("u2002"), count);
        box()->setdata(QStringLiteral("u2002"), unreadMessage(0, QStringLiteral("t1")));
        QStandardItem* row = box()->shownItem(QStringLiteral("u2002"));
        QCOMPARE(row->data(SmallMsgBox::RoleCountText).toString(), text);
        QCOMPARE(row->data(SmallMsgBox::RoleSortKey).isValid(), sorted);
        QCOMPARE(row->data(SmallMsgBox::RoleShowName).toString(), QStringLiteral("Bo"));
    }

    // Rows by sender kind; the team account is matched on the whole JID only.
    void rowKinds_data()
    {
        QTest::addColumn<QString>("jid");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("group");
        QTest::newRow("group") << "room42" << 0 << SmallMsgBox::tr("muc") + QStringLiteral("：Team A") << true;
        QTest::newRow("unknown group") << "room43" << 0 << SmallMsgBox::tr("muc") + QStringLiteral("：") + SmallMsgBox::tr("muc") << true;
        QTest::newRow("service") << "s1" << 38 << SmallMsgBox::tr("service") + QStringLiteral(":") + SmallMsgBox::tr("service") << false;
        QTest::newRow("team") << "team@vembro.local" << 0 << QStringLiteral("Vembro团队") << false;
        QTest::newRow("team id inside") << "xteam@vembro.localx" << 0 << QStringLiteral("Xavier") << false;
        QTest::newRow("person") << "u3003" << 0 << QStringLiteral("Cy") << false;
    }

    void rowKinds()
    {
        QFETCH(QString, jid);
        QFETCH(int, type);
        QFETCH(QString, name);
        QFETCH(bool, group);
        m_bench->chat.groups.insert(QStringLiteral("room42"), QStringLiteral("Team A"));
        m_bench->plugins.friends.contacts.insert(QStringLiteral("xteam@vembro.localx"),
                                                 contact(QStringLiteral("xteam@vembro.localx"), QStringLiteral("Xavier")));
        box()->setdata(jid, unreadMessage(type));
        QStandardItem* row = box()->shownItem(jid);
        QCOMPARE(row->data(SmallMsgBox::RoleShowName).toString(), name);
        QCOMPARE(row->data(SmallMsgBox::RoleIsGroup).toBool(), group);
    }

    void rowClickAndReadAll()
    {
        tray()->addUnreadMsg(QStringLiteral("u2002"), unreadMessage(0, QStringLiteral("2")));
        tray()->addUnreadMsg(QStringLiteral("u3003"), unreadMessage(0, QStringLiteral("1")));
        box()->updateShowSmallMsgBox();
        box()->slot_openAllMsgsDialogs(); // the newest message sorts last
        QCOMPARE(m_bench->mainWindow.chats, QStringList{QStringLiteral("u2002 0 1")});
        QCOMPARE(box()->visibleCount(), 0);
        QVERIFY(!tray()->hasUnreadMsg());
        box()->slot_openAllMsgsDialogs(); // empty: nothing more
        QCOMPARE(m_bench->mainWindow.chats.size(), 1);
    }

    void fileOffer_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("chatType");
        QTest::addColumn<bool>("threeButtons");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString group = FileMsgBox::tr("muc") + QLatin1Char(':') + isolated(QStringLiteral("Team A"));
        const QString bo = isolated(QStringLiteral("Bo"));
        const QString cy = isolated(QStringLiteral("Cy "));
        QTest::newRow("file, chat") << 1 << 2 << true << bo << FileMsgBox::tr("sendYouFile");
        QTest::newRow("cloud, chat") << 14 << 2 << true << bo << FileMsgBox::tr("sendYouCloudFile");
        QTest::newRow("shared, chat") << 17 << 2 << false << bo << FileMsgBox::tr("sendYouFile");
        QTest::newRow("file, group") << 18 << 3 << true << group << cy + FileMsgBox::tr("sendDiscussGroupFile");
        QTest::newRow("cloud, group") << 14 << 3 << true << group << cy + FileMsgBox::tr("sendCloudFile");
        QTest::newRow("shared, group") << 17 << 3 << false << group
                                       << cy + FileMsgBox::tr("uploadedDiscussGroupShareFile");
    }

    void fileOffer()
    {
        QFETCH(int, type);
        QFETCH(int, chatType);
        QFETCH(bool, threeButtons);
        QFETCH(QString, title);
        QFETCH(QString, text);
        m_bench->chat.groups.insert(QStringLiteral("room42"), QStringLiteral("Team A"));
        m_bench->chat.offerText = QStringLiteral("Cy ");
        MessageData msg = unreadMessage(type);
        msg.chatType = chatType;
        msg.groupJid = QStringLiteral("room42");
        msg.memberJid = QStringLiteral("u3003");
        msg.fileName = QStringLiteral("../plan <v2>.pdf");
        tray()->addUnreadMsg(QStringLiteral("u2002"), msg);
        FileMsgBox* offer = FileMsgBox::current();
        QVERIFY(offer && offer->isVisible());
        QCOMPARE(button(offer, "Accept_btn")->isVisible(), threeButtons);
        QCOMPARE(button(offer, "Refuse_btn")->isVisible(), threeButtons);
        QCOMPARE(button(offer, "SaveAs_btn")->text(), threeButtons ? FileMsgBox::tr("saveas") : FileMsgBox::tr("download"));
        QCOMPARE(label(offer, "Sender_lab")->text(), title);
        QCOMPARE(label(offer, "Text_lab")->text(), text);
        QCOMPARE(label(offer, "FileName_lab")->textFormat(), Qt::PlainText);
        QCOMPARE(m_bench->chat.offerQueries.size(), chatType == 3 ? 1 : 0);
    }

    // Direction controls in names from outside (an override, an isolate's end that would close
    // the program's isolate early) reorder neither the names nor the program's words, and a
    // file name shows its real extension.
    void namesReorderNothing()
    {
        const QChar rlo(0x202E);
        const QChar pdi(0x2069);
        m_bench->chat.groups.insert(QStringLiteral("room42"), QStringLiteral("Team ") + pdi + rlo + QStringLiteral("A"));
        m_bench->chat.offerText = rlo + QStringLiteral("Cy") + pdi + rlo;
        MessageData msg = unreadMessage(18);
        msg.chatType = 3;
        msg.groupJid = QStringLiteral("room42");
        msg.memberJid = QStringLiteral("u3003");
        msg.fileName = QStringLiteral("invoice") + rlo + QStringLiteral("fdp.exe");
        tray()->addUnreadMsg(QStringLiteral("u2002"), msg);
        FileMsgBox* offer = FileMsgBox::current();
        QVERIFY(offer && offer->isVisible());
        QCOMPARE(label(offer, "Sender_lab")->text(), FileMsgBox::tr("muc") + QLatin1Char(':') + isolated(QStringLiteral("Team A")));
        QCOMPARE(label(offer, "Text_lab")->text(), isolated(QStringLiteral("Cy")) + FileMsgBox::tr("sendDiscussGroupFile"));
        QCOMPARE(label(offer, "FileName_lab")->text(), QStringLiteral("invoicefdp.exe"));
        QVERIFY(!shownToolTip(label(offer, "FileName_lab")->toolTip()).contains(rlo));
        offer->slot_close();

        VNCMsgBox* vnc = VNCMsgBox::getInstance();
        PopupMsgData remote = request(1, QStringLiteral("u2002"));
        remote.peerName = QStringLiteral("Bo") + pdi + rlo;
        tray()->addRemoteRequest(0, remote);
        QVERIFY(vnc->isVisible());
        const QString words = isolated(QStringLiteral("Bo")) + VNCMsgBox::tr("requestremote");
        QCOMPARE(label(vnc, "lbl_text")->text(), words);
        QCOMPARE(shownToolTip(label(vnc, "lbl_text")->toolTip()), words);
        tray()->addRemoteRequest(0, request(3, QStringLiteral("u2002")));
    }

    // Invisible characters go before the name is cut: a run of them cannot push a file's
    // real ending out of view, however long (a name past what is read is read at both ends).
    // A name too long for the box is cut in its middle, in the box and in its tip.
    void fileNameShowsItsEnding_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("middle");
        QTest::addColumn<QString>("ending");
        const QString invisible(QChar(0x200B));
        QTest::newRow("9,000 invisible") << "invoice.pdf" << invisible.repeated(9000) << ".exe";
        QTest::newRow("1,000,000 invisible") << "invoice.pdf" << invisible.repeated(1000000) << ".exe";
        QTest::newRow("too long for the box")
            << "Quarterly" << QStringLiteral(" budget review for the regional offices").repeated(4) << " final.xlsx";
        QTest::newRow("a megabyte") << "invoice" << QStringLiteral("a").repeated(1 << 20) << ".pdf.exe";
    }

    void fileNameShowsItsEnding()
    {
        QFETCH(QString, start);
        QFETCH(QString, middle);
        QFETCH(QString, ending);
        MessageData msg = unreadMessage(18);
        msg.fileName = start + middle + ending;
        tray()->addUnreadMsg(QStringLiteral("u2002"), msg);
        FileMsgBox* offer = FileMsgBox::current();
        QVERIFY(offer && offer->isVisible());
        const QLabel* name = label(offer, "FileName_lab");
        const QString shown = name->text();
        QVERIFY2(shown.endsWith(ending), qPrintable(shown.right(20)));
        QVERIFY(shown.startsWith(start));
        QVERIFY(shown.count(QChar(0x200B)) <= InertText::kCombiningRun);
        QVERIFY(QFontMetrics(name->font()).horizontalAdvance(shown) <= name->contentsRect().width());
        // Its line breaks aside.
        const QString tip = shownToolTip(name->toolTip()).remove(QLatin1Char('\n'));
        QVERIFY2(tip.endsWith(ending), qPrintable(tip.right(20)));
        QVERIFY(tip.startsWith(start));
        offer->slot_close();
    }

    void fileOfferAnswers_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("opensChat");
        QTest::addColumn<bool>("escape");
        QTest::newRow("receive") << "Receive" << true << false;
        QTest::newRow("save") << "Save" << true << false;
        QTest::newRow("reject") << "Reject" << false << false;
        QTest::newRow("close") << QString() << false << false;
        QTest::newRow("Esc closes") << QString() << false << true;
    }

    void fileOfferAnswers()
    {
        QFETCH(QString, action);
        QFETCH(bool, opensChat);
        QFETCH(bool, escape);
        MessageData msg = unreadMessage(1);
        msg.fileName = QStringLiteral("a.txt");
        tray()->addUnreadMsg(QStringLiteral("u2002"), msg);
        QPointer<FileMsgBox> offer = FileMsgBox::current();
        if (action == QLatin1String("Receive"))
            offer->slot_accept();
        else if (action == QLatin1String("Save"))
            offer->slot_save();
        else if (action == QLatin1String("Reject"))
            offer->slot_reject();
        else if (escape)
            QTest::keyClick(offer, Qt::Key_Escape);
        else
            offer->slot_close();
        QTRY_VERIFY(offer.isNull());
        QCOMPARE(m_bench->mainWindow.chats.size(), opensChat ? 1 : 0);
        QCOMPARE(tray()->hasUnreadMsg(), action.isEmpty());
        const QList<int> code = {MEP::EVT_FAVORITE_FORWARD_MSG};
        if (action.isEmpty()) {
            QCoreApplication::sendPostedEvents();
            QVERIFY(PluginBench::received(PLUGIN_ID_BRELINVIEW, code).isEmpty());
            return;
        }
        QTRY_COMPARE(PluginBench::received(PLUGIN_ID_BRELINVIEW, code).size(), 1);
        const QList<ReceivedEvent> answers = PluginBench::received(PLUGIN_ID_BRELINVIEW, code);
        QByteArray payload = answers.first().payload;
        QDataStream in(&payload, QIODevice::ReadOnly);
        QString jid, sent;
        qint64 address = 0;
        in >> jid >> address >> sent;
        QCOMPARE(jid, QStringLiteral("u2002"));
        QCOMPARE(sent, action);
        QCOMPARE(answers.first().values, QList<qint64>{address});
        QVERIFY(address != 0);
    }

    void remoteRequest()
    {
        VNCMsgBox* vnc = VNCMsgBox::getInstance();
        tray()->addRemoteRequest(0, request(1, QStringLiteral("u2002")));
        QVERIFY(vnc->isVisible());
        QVERIFY(tray()->hasRemoteRequest());
        QVERIFY(label(vnc, "lbl_text")->text().endsWith(VNCMsgBox::tr("requestremote")));
        QCOMPARE(shownToolTip(label(vnc, "lbl_text")->toolTip()), isolated(QStringLiteral("Bo <b>")) + VNCMsgBox::tr("requestremote"));
        // Another requester's withdrawal changes nothing.
        vnc->closeMsgBox(QStringLiteral("u9999"));
        tray()->addRemoteRequest(0, request(0, QStringLiteral("u9999")));
        QVERIFY(vnc->isVisible());
        QVERIFY(tray()->hasRemoteRequest());
        // Closing keeps the request waiting in the tray.
        vnc->slot_close();
        QVERIFY(!vnc->isVisible());
        QVERIFY(tray()->hasRemoteRequest());
        // The requester withdraws: hidden, nothing sent.
        tray()->addRemoteRequest(0, request(1, QStringLiteral("u2002")));
        tray()->addRemoteRequest(0, request(3, QStringLiteral("u2002")));
        QVERIFY(!vnc->isVisible());
        QVERIFY(!tray()->hasRemoteRequest());
        QCoreApplication::sendPostedEvents();
        const QList<int> answers = {MEP::EVT_REFUSE_REMOTE_REQUEST, MEP::EVT_ACCEPT_REMOTE_REQUEST,
                                    MEP::EVT_VIEW_REMOTE_REQUEST};
        QVERIFY(TrayBench::codes(PLUGIN_ID_BRELINVIEW, answers).isEmpty());
    }

    void refuseRemoteRequest()
    {
        VNCMsgBox* vnc = VNCMsgBox::getInstance();
        tray()->addRemoteRequest(0, request(1, QStringLiteral("u2002")));
        vnc->slot_refuse();
        QVERIFY(!vnc->isVisible());
        QVERIFY(!tray()->hasRemoteRequest());
        QTRY_COMPARE(TrayBench::codes(PLUGIN_ID_HARREL, {MEP::EVT_REMOTE_REQUEST_REFUSED}).size(), 1);
        QTRY_COMPARE(TrayBench::codes(PLUGIN_ID_BRELINVIEW, {MEP::EVT_REFUSE_REMOTE_REQUEST}).size(), 1);
    }

    void parseMention_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty id keeps the text") << "{{@|TeamA}}" << "@TeamA";
        QTest::newRow("own id") << "hi {{@u1001|x}}" << "hi @Ann";
        QTest::newRow("contact, then empty id") << "{{@u2002|b}}{{@|<i>}}" << "@Bo@<i>";
        QTest::newRow("no markup") << "{{plain}}" << "{{plain}}";
    }

    void parseMention()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        m_bench->plugins.friends.contacts.insert(QStringLiteral("u2002"), contact(QStringLiteral("u2002"), QStringLiteral("Bo")));
        VNCMsgBox::parseMention(text);
        QCOMPARE(text, expected);
    }

    void presence_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("tip");
        QTest::newRow("offline") << 0 << SystemTrayManager::tr("offline") << SystemTrayManager::tr("offline");
        QTest::newRow("busy") << 4 << SystemTrayManager::tr("busy") << SystemTrayManager::tr("busy");
        QTest::newRow("code 3") << 3 << SystemTrayManager::tr("online") << QString();
    }

    void presence()
    {
        QFETCH(int, status);
        QFETCH(QString, shown);
        QFETCH(QString, tip);
        tray()->loginFinished(status);
        QVERIFY(tray()->trayIcon()->toolTip().endsWith(QStringLiteral("：") + shown));
        tray()->slot_setSystemToolTip();
        QVERIFY(tray()->trayIcon()->toolTip().endsWith(QStringLiteral("：") + tip));
    }

    void unreadRowAvatars_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("sound") << "sound.png";
        for (const QString& name : HostilePictures::names())
            QTest::newRow(qPrintable(name)) << name;
    }

    // Avatars in the unread box come from the service: a paint never reads them, and
    // hostile ones are refused off the GUI thread with little memory.
    void unreadRowAvatars()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        HostilePictures::make(dir.path());
        QVERIFY(HostilePictures::write(dir.filePath(QStringLiteral("sound.png")), HostilePictures::png(300, 300, 0xff0000)));
        QListView view;
        view.resize(300, 120);
        auto* model = new QStandardItemModel(&view);
        auto* row = new QStandardItem;
        row->setData(QStringLiteral("Bo"), SmallMsgBox::RoleShowName);
        row->setData(dir.filePath(name), SmallMsgBox::RoleHeadPath);
        row->setSizeHint(QSize(280, 30));
        model->appendRow(row);
        view.setModel(model);
        view.setItemDelegate(new RequestListDelegate(&view));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        PictureCache* cache = PictureCache::instance();
        // Whatever the first paint asked for is forgotten: the grab below asks anew.
        cache->clear();
        QImage first;
        QImage shot;
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            first = view.viewport()->grab().toImage();
            // The paint only asks: the avatar is still on its way when it returns.
            QVERIFY(cache->pendingCount() > 0);
            QVERIFY(cache->waitForIdle(TestWait::bound(6000)));
            shot = view.viewport()->grab().toImage();
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const QRect avatar(10, 2, DpiScale::scaleValue(26), DpiScale::scaleValue(26));
        const QPoint centre = avatar.center();
        // The default head meanwhile, from the first paint on.
        const QColor defaultHead = HeadPicture::fallback(HeadPicture::defaultHead(), avatar.size(), 1.0, PictureFile::Circle)
                                       .toImage()
                                       .pixelColor(centre - avatar.topLeft());
        QVERIFY(defaultHead.isValid() && defaultHead.alpha() == 255);
        QCOMPARE(first.pixelColor(centre), defaultHead);
        QCOMPARE(shot.pixelColor(centre) == QColor(Qt::red), name == QLatin1String("sound.png"));
    }

    void trayFlashPhoto_data() { unreadRowAvatars_data(); }

    // The tray flashes the latest sender's photo twice a second: a hostile photo is refused
    // quickly each time, with little memory.
    void trayFlashPhoto()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        HostilePictures::make(dir.path());
        QVERIFY(HostilePictures::write(dir.filePath(QStringLiteral("sound.png")), HostilePictures::png(300, 300, 0xff0000)));
        FriendData sender = contact(QStringLiteral("u2002"), QStringLiteral("Bo"));
        sender.card.photoPath = dir.filePath(name);
        m_bench->plugins.friends.contacts.insert(QStringLiteral("u2002"), sender);
        tray()->addUnreadMsg(QStringLiteral("u2002"), unreadMessage(0));
        tray()->shakeTimer()->stop();
        PictureCache* cache = PictureCache::instance();
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            for (int n = 0; n < 2; ++n)
                QVERIFY(QMetaObject::invokeMethod(tray(), "slot_timeOutShakeHead"));
            // The flash only asks: the photo is shaped elsewhere.
            QVERIFY(cache->pendingCount() > 0);
            QVERIFY(cache->waitForIdle(TestWait::bound(6000)));
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        // Shaped or refused once: later flashes ask for nothing more.
        for (int n = 0; n < 4; ++n) {
            QVERIFY(QMetaObject::invokeMethod(tray(), "slot_timeOutShakeHead"));
            QCOMPARE(cache->pendingCount(), 0);
        }
        tray()->clickTrayIcon();
    }

    // A network loss after another device took the account over changes nothing.
    void networkLoss()
    {
        QSignalSpy reconnect(tray(), &SystemTrayManager::signal_pAct1);
        tray()->loginFinished(1);
        tray()->setLoggerChanged(false);
        emit MainSignalSender::getInstance()->signal_loggerChanged(QStringLiteral("pad"));
        emit MainSignalSender::getInstance()->signal_disConnectNetForSys();
        QCOMPARE(tray()->status(), 1);
        QVERIFY(reconnect.isEmpty());
        tray()->setLoggerChanged(false);
        emit MainSignalSender::getInstance()->signal_disConnectNetForSys();
        QCOMPARE(tray()->status(), 0);
        QCOMPARE(reconnect.size(), 1);
        QVERIFY(tray()->connectTimer()->isActive());
        tray()->loginFinished(1);
        QVERIFY(!tray()->connectTimer()->isActive());
    }
};

QTEST_MAIN(TestSystemTray)
#include "tst_systemtray.moc"
