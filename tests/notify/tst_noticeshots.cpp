/*
 * Puts each reminder and notice on screen with sample Chinese text and hands it to WindowShots,
 * which paints it and can save the picture. The tests share one global context, set before the
 * first and withdrawn after the last, and one shot folder read from the environment. Where a
 * widget comes from getInstance(), the test closes or hides it at its end; the others live on the
 * stack.
 */
#include "notify/CQuickMsgNoticeWidget.h"
#include "notify/LaterMsgBox.h"
#include "notify/LiveAppointTip.h"
#include "notify/SipPhoneMsgBox.h"
#include "notify/SysMessage.h"

#include "TempHome.h"
#include "WindowShots.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QTranslator>
#include <QtTest>

// For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes one
// picture per reminder and notice; without it the test only checks that each paints.
class TestNoticeShots : public QObject
{
    Q_OBJECT

    TempHome m_home;
    // Declared after m_home, so it is built once the temporary home exists and destroyed before
    // that goes.
    CGlobalData m_context;
    QTranslator m_translator;
    QString m_shots;

    // QVERIFY returns from this helper alone: a failed picture marks the test as failed, but the
    // calling test goes on to its next step.
    void shoot(QWidget* widget, const QString& name) { QVERIFY(WindowShots::shoot(widget, m_shots, name)); }

    static MessageData message(const QString& name, const QString& content)
    {
        MessageData msg;
        msg.memberJid = QStringLiteral("u2002");
        msg.senderNick = name;
        msg.content = content;
        return msg;
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }
    // Withdraws the pointer while m_context still exists.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void laterBox()
    {
        LaterMsgBox* box = LaterMsgBox::getInstance();
        box->showLaterMsg(QStringLiteral("l1"), QStringLiteral("下午三点前把季度预算表发给财务部的王经理审核"),
                          QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        shoot(box, QStringLiteral("LaterMsgBox"));
        box->addLaterCount(4);
        shoot(box, QStringLiteral("LaterMsgBox-count"));
        box->slot_close();
    }

    void liveAppointment()
    {
        LiveAppointTip* tip = LiveAppointTip::getInstance();
        // The fourth line of data is the kind: 2 gives the picture named live, 1 the one named
        // meeting. Both use the same tip object, refilled.
        tip->setData(QStringLiteral("a1"), QStringLiteral("2026-03-04 15:00"), 2, 0, 0);
        shoot(tip, QStringLiteral("LiveAppointTip-live"));
        tip->setData(QStringLiteral("a2"), QStringLiteral("2026-03-04 15:00"), 1, 0, 0);
        shoot(tip, QStringLiteral("LiveAppointTip-meeting"));
        tip->close();
        // Carries out pending deleteLater() calls now, since no event loop runs between here and
        // the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void voiceCall()
    {
        SipPhoneMsgBox* box = SipPhoneMsgBox::getInstance();
        box->setdata(message(QStringLiteral("欧阳诸葛慕容上官司马东方西门"), QString()));
        shoot(box, QStringLiteral("SipPhoneMsgBox"));
        box->hide();
    }

    void systemNotice()
    {
        SysMessage notice;
        QMetaObject::invokeMethod(&notice, "slot_showMessage",
                                  Q_ARG(MessageData, message(QString(), QStringLiteral(
                                      "系统将于今晚 22:00 至 23:00 进行升级维护，期间消息可能延迟送达，请提前保存工作。"))));
        shoot(&notice, QStringLiteral("SysMessage"));
    }

    void quickNotice()
    {
        CQuickMsgNoticeWidget notice;
        notice.setMsgData(QStringLiteral("u2002"), message(QStringLiteral("王经理"),
                                                           QStringLiteral("季度预算表已经收到，明天上午的评审会再细看一下各部门的数字")));
        shoot(&notice, QStringLiteral("QuickMsgNotice"));
    }
};

QTEST_MAIN(TestNoticeShots)
#include "tst_noticeshots.moc"
