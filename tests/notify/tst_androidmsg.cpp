#include "notify/AndroidMsg.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QtTest>

class TestAndroidMsg : public QObject
{
    Q_OBJECT

    CGlobalData m_context;

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
    }
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void getElidedText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("seven ideographs") << QStringLiteral("一二三四五六七") << QStringLiteral("一二三四五六…");
        QTest::newRow("twelve letters") << QStringLiteral("abcdefghijkl") << QStringLiteral("abcdefghijkl");
        QTest::newRow("thirteen letters") << QStringLiteral("abcdefghijklm") << QStringLiteral("abcdefghijkl…");
        QTest::newRow("mixed, ideograph would pass 12")
            << QStringLiteral("abcdefghijk一") << QStringLiteral("abcdefghijk…");
        QTest::newRow("empty") << QString() << QString();
    }

    void getElidedText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(AndroidMsg::getElidedText(text), expected);
    }

    void noticeShowsAndClosesItself()
    {
        UserInfoData me;
        me.jid = QStringLiteral("u1001");
        me.card.nickName = QStringLiteral("一二三四五六七");
        me.card.employeeCode = QStringLiteral("E1");
        m_context.setUserInfoData(me);

        QPointer<AndroidMsg> notice = AndroidMsg::instance();
        notice->showAtScreenCorner();
        notice->setLoginInfo(1, true);
        QVERIFY(notice->isVisible());
        QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("titleInfoLabel"))->text(), AndroidMsg::tr("login"));
        QCOMPARE(notice->findChild<QLabel*>(QStringLiteral("logininfoLabel"))->text(), AndroidMsg::tr("login"));
        auto* name = notice->findChild<QLabel*>(QStringLiteral("nameLabel"));
        QCOMPARE(name->text(), QStringLiteral("一二三四五六…(E1)"));
        QCOMPARE(name->toolTip(), QStringLiteral("一二三四五六…(E1)"));
        auto* timer = notice->findChild<QTimer*>();
        QVERIFY(timer && timer->isActive());
        QCOMPARE(timer->interval(), 15000);

        // A second notice while shown is the same window.
        QCOMPARE(AndroidMsg::instance(), notice.data());
        notice->slot_close();
        QVERIFY(!timer->isActive());
        QTRY_VERIFY(notice.isNull());
        AndroidMsg* next = AndroidMsg::instance();
        QVERIFY(next != nullptr);
        QVERIFY(!next->isVisible());
        next->close(); // deletes itself
    }
};

QTEST_MAIN(TestAndroidMsg)
#include "tst_androidmsg.moc"
