/*
 * Fills the invitation, urgent message, login notice and main window forms with sample data and
 * passes each to shootOnDesk(), which must succeed. AVMsgBox and AndroidMsg are shared instances,
 * so their tests end them through their own slots. The other forms are local to their test and go
 * away with it.
 */
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/CBgMainWidgetEx.h"
#include "notify/AVMsgBox.h"
#include "notify/AndroidMsg.h"
#include "notify/BiuMsgBox.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"

#include "ShotDesk.h"

#include <QDir>
#include <QTranslator>
#include <QtTest>

// For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes one
// picture per pop-up form; without it the test only checks that every form paints.
class TestPopupShots : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    QTranslator m_translator;
    QString m_shots;

    // A failing QVERIFY returns from this helper only: the test is marked as failed, but the
    // caller goes on to its next form.
    void shoot(QWidget* widget, const QString& name) { QVERIFY(shootOnDesk(widget, m_shots, name)); }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }
    // The context is a member of this object, so the global pointer is cleared before it would
    // dangle.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void invitationBox()
    {
        FriendData inviter(QStringLiteral("u2"));
        inviter.card.nickName = QStringLiteral("张小明");
        // Keyed by "u2", the same id that both invitations name as their inviter.
        const QMap<QString, FriendData> names = {{QStringLiteral("u2"), inviter}};
        AVMsgBox* box = AVMsgBox::getInstance();
        box->showCallInvite(QStringLiteral("k1"), QStringLiteral("u2"), 1, QString(), QString());
        // The invitation carries only the inviter's id; the nickname arrives through this slot, so
        // it is called before the picture is taken.
        box->slot_updateStranger(names);
        shoot(box, QStringLiteral("AVMsgBox-call"));
        box->showConfInvite(QStringLiteral("k2"), QStringLiteral("u2"), QStringLiteral("季度计划评审"), QString(), 2);
        // The second invitation reuses the same box, so the names are handed over once more.
        box->slot_updateStranger(names);
        shoot(box, QStringLiteral("AVMsgBox-conference"));
        box->slot_refuse();
    }

    void urgentBoxes()
    {
        DingMsgData ding;
        ding.createrNickName = QStringLiteral("李雷");
        // The angle brackets and the ampersand would be taken for markup if they were shown as
        // rich text unescaped, and the length forces the text to wrap or be cut short.
        ding.msgContent = QStringLiteral("请在下午三点前提交周报 <附件> & 会议纪要，谢谢！这是一段较长的文字用于查看换行和省略的效果。");
        ding.type = 1;
        // Default entries are enough here: the list gives two pictures and the next one a single
        // file.
        ding.picList = {UrgentMsgFileData(), UrgentMsgFileData()};
        ding.fileList = {UrgentMsgFileData()};
        BiuMsgBox dingBox;
        dingBox.showDingMsg(ding);
        shoot(&dingBox, QStringLiteral("BiuMsgBox-urgent"));

        UrgentReplyData reply;
        reply.replierNickName = QStringLiteral("韩梅梅");
        // Begins with a mention mark, so the picture shows how the reply box renders it.
        reply.replyContent = QStringLiteral("{{@|王强}} 收到，马上处理");
        BiuMsgBox replyBox;
        replyBox.showUrgentReply(reply);
        shoot(&replyBox, QStringLiteral("BiuMsgBox-reply"));

        DuuMsgData duu;
        duu.sessionId = QStringLiteral("d1");
        duu.createrNickName = QStringLiteral("系统通知");
        duu.msgContent = QStringLiteral("服务器将于今晚 22:00 维护，请提前保存工作。");
        duu.level = 1;
        BiuMsgBox duuBox;
        duuBox.showDuuMsg(duu);
        shoot(&duuBox, QStringLiteral("BiuMsgBox-duu"));
    }

    void otherTerminalNotice()
    {
        UserInfoData me;
        me.jid = QStringLiteral("u1001");
        me.card.nickName = QStringLiteral("王小丫");
        // Set before the notice is opened, so the user's data is already in the context.
        m_context.setUserInfoData(me);
        AndroidMsg* notice = AndroidMsg::instance();
        notice->showAtScreenCorner();
        notice->setLoginInfo(1, true);
        shoot(notice, QStringLiteral("AndroidMsg"));
        notice->slot_close();
    }

    void activityIconAndBackground()
    {
        QWidget window;
        window.resize(DpiScale::scaleValue(400), DpiScale::scaleValue(300));
        window.setAutoFillBackground(true);
        window.setPalette(QPalette(Qt::white));
        // The window is the parent of this widget and of the icon, so both are deleted when the
        // local window goes out of scope.
        auto* background = new CBgMainWidgetEx(&window);
        background->setGeometry(10, 10, 300, 280);
        auto* icon = new ActivityWidget(&window);
        // Measured from the icon's own size, so it stays 20 pixels from the right and bottom edges
        // at any scale.
        icon->move(window.width() - icon->width() - 20, window.height() - icon->height() - 20);
        window.show();
        shoot(&window, QStringLiteral("ActivityWidget-on-CBgMainWidgetEx"));
    }
};

QTEST_MAIN(TestPopupShots)
#include "tst_popupshots.moc"
