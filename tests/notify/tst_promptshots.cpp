/*
 * Puts every notification window on show with sample content and passes it to WindowShots::shoot
 * together with the folder from VEMBRO_SHOT_DIR, an empty string when that is unset. initTestCase
 * prepares what the slots share: the working directory, the global data and the Chinese
 * translation. The windows fetched through getInstance outlive their slot, so each slot hides or
 * closes the one it showed; the tip and the two lists are stack objects and go at the end of
 * theirs.
 */
#include "notify/CMobileDownUrl.h"
#include "notify/CityDelegate.h"
#include "notify/CityListView.h"
#include "notify/FaceUnregTips.h"
#include "notify/GrayUpdateMsgBox.h"
#include "notify/NicknameMsg.h"
#include "notify/SearchCityListView.h"

#include "WindowShots.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTranslator>
#include <QtTest>

// For a person's eye, under Xvfb: VEMBRO_SHOT_DIR=<folder> (and VEMBRO_DPI) writes one
// picture per prompt; without it the test only checks that each paints.
class TestPromptShots : public QObject
{
    Q_OBJECT

    TempHome m_home;
    CGlobalData m_context;
    QTranslator m_translator;
    QString m_shots;

    // QVERIFY returns from this helper only, so after a failed shot the calling slot still goes on
    // to close or hide its window.
    void shoot(QWidget* widget, const QString& name) { QVERIFY(WindowShots::shoot(widget, m_shots, name)); }

    static QStandardItemModel* cities(QObject* owner, const QStringList& names)
    {
        auto* model = new QStandardItemModel(owner);
        for (const QString& name : names)
            model->appendRow(new QStandardItem(name));
        return model;
    }

private slots:
    void initTestCase()
    {
        // Comes first because the translation below is loaded by a relative path.
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        CommonFun::setGlobalData(&m_context);
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void grayPrompt()
    {
        // The log is in the global data before the prompt is asked to set its text; its three
        // lines give the picture a text of several rows.
        m_context.setUpgradeChangeLog(QStringLiteral("1. 会话列表支持置顶分组\n2. 文件传输更稳定\n3. 修复若干已知问题"));
        GrayUpdateMsgBox* prompt = GrayUpdateMsgBox::getInstance();
        prompt->setUpdateText();
        prompt->showMsgBox();
        shoot(prompt, QStringLiteral("GrayUpdateMsgBox"));
        prompt->closeMsgBox();
    }

    void nickname()
    {
        NicknameMsg* notice = NicknameMsg::getInstance();
        notice->show();
        shoot(notice, QStringLiteral("NicknameMsg"));
        notice->hide();
    }

    void mobileHint()
    {
        CMobileDownUrl* hint = CMobileDownUrl::getInstance();
        hint->show();
        shoot(hint, QStringLiteral("CMobileDownUrl"));
        hint->close();
        // A deferred delete normally waits for the event loop. Delivering it here means that an
        // instance which close() marked for deletion is gone before the next slot runs.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void faceTip()
    {
        FaceUnregTips tip;
        tip.show();
        shoot(&tip, QStringLiteral("FaceUnregTips"));
    }

    void cityLists()
    {
        CityListView chosen;
        // The model is a child of the view because setModel does not take ownership. The second
        // name is far too long for the 200 pixel width set below, so the picture shows how such a
        // row is drawn.
        chosen.setModel(cities(&chosen, {QStringLiteral("北京"), QStringLiteral("乌鲁木齐市沙依巴克区很长的名字"),
                                         QStringLiteral("深圳")}));
        chosen.setItemDelegate(new CityDelegate(&chosen));
        chosen.setCurrentIndex(chosen.model()->index(2, 0));
        chosen.resize(200, 120);
        chosen.show();
        shoot(&chosen, QStringLiteral("CityListView"));

        SearchCityListView found;
        found.setModel(cities(&found, {QStringLiteral("广州"), QStringLiteral("广元"), QStringLiteral("广安")}));
        found.setCurrentIndex(found.model()->index(1, 0));
        found.resize(160, 110);
        found.show();
        shoot(&found, QStringLiteral("SearchCityListView"));
    }
};

QTEST_MAIN(TestPromptShots)
#include "tst_promptshots.moc"
