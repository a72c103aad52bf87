/*
 * Fills the unread-message box, the file offer and the remote request box with made-up data and
 * passes each to one shared picture helper. The global data, translator and picture folder are set
 * up once, before the test slots run. The pop-ups are shared instances, so each slot empties or
 * closes what it filled before the next one starts.
 */
#include "notify/FileMsgBox.h"
#include "notify/SmallMsgBox.h"
#include "notify/SystemTrayManager.h"
#include "notify/VNCMsgBox.h"

#include "WindowShots.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QTranslator>
#include <QtTest>

// For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes one
// picture per form of the tray's pop-ups; without it the test only checks that each paints.
class TestTrayShots : public QObject
{
    Q_OBJECT

    TempHome m_home;
    CGlobalData m_context;
    QTranslator m_translator;
    QString m_shots;

    // A failed check returns from this helper only, so the calling slot still goes on to its
    // clean-up.
    void shoot(QWidget* widget, const QString& name) { QVERIFY(WindowShots::shoot(widget, m_shots, name)); }

private slots:
    void initTestCase()
    {
        // The language file's path below is relative, so the working folder has to be set first.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }
    // The context is a member of this object, so the global pointer is cleared before it dies.
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void unreadBox()
    {
        SmallMsgBox* box = SmallMsgBox::getInstance();
        const QStringList senders = {QStringLiteral("room7"), QStringLiteral("u2002"), QStringLiteral("KFCNL1"),
                                     QStringLiteral("s1")};
        for (int i = 0; i < senders.size(); ++i) {
            MessageData msg;
            msg.time = QString::number(i);
            // At i = 3 the sender is s1 and gets type 38; the three before it get 0.
            msg.messageType = senders.at(i) == QLatin1String("s1") ? 38 : 0;
            msg.spareText8 = QStringLiteral("一个名字很长很长的服务号用于查看省略效果");
            box->setdata(senders.at(i), msg);
        }
        box->showSmallMsgBox(0, 0);
        shoot(box, QStringLiteral("SmallMsgBox"));
        box->removeAll();
    }

    void fileOffer()
    {
        MessageData msg;
        msg.messageType = 1;
        msg.fileName = QStringLiteral("2026年第一季度项目计划与预算评审材料（终稿）.pdf");
        FileMsgBox* offer = FileMsgBox::getInstance();
        offer->setdata(QStringLiteral("u2002"), msg);
        shoot(offer, QStringLiteral("FileMsgBox"));
        // The record is reused, so the file name set above carries over into this second form.
        msg.messageType = 17;
        msg.chatType = 3;
        msg.groupJid = QStringLiteral("room7");
        offer->setdata(QStringLiteral("room7"), msg);
        shoot(offer, QStringLiteral("FileMsgBox-shared"));
        offer->slot_close();
        // Runs pending deferred deletions now instead of leaving them to a later event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void remoteRequest()
    {
        PopupMsgData req;
        req.kind = 1;
        req.peerJid = QStringLiteral("u2002");
        req.peerName = QStringLiteral("欧阳诸葛慕容上官司马");
        VNCMsgBox* box = VNCMsgBox::getInstance();
        box->setRemoteRequest(req);
        shoot(box, QStringLiteral("VNCMsgBox"));
        box->slot_close();
        SystemTrayManager::getInstance()->clearRemoteRequest();
    }
};

QTEST_MAIN(TestTrayShots)
#include "tst_trayshots.moc"
