/*
 * Feeds hand-built events straight into MainEventHandler and checks which windows appear, what
 * they show and who frees the data sent along. The cases share one main window, brought up in
 * initTestCase and deleted in cleanupTestCase, and Qt Test runs them in the order they are
 * declared. That order matters: cloudImagesGoToStore needs the picker that emoticonPicker leaves
 * open. Message boxes never wait for a user, since a runner installed at the start closes and
 * counts them.
 */
#include "../mainwindow/MainWindowHome.h"
#include "EventPayload.h"

#include "app/MainEventHandler.h"
#include "common/BaseEvent.h"
#include "common/ModuleIds.h"
#include "constants/MetaTypeRegister.h"
#include "ctrls/ErrorMessage.h"
#include "emoticon/AddEmoSelectWidget.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CImageSelect.h"
#include "facelogin/ProgrammersDayWebPage.h"
#include "facelogin/ProgrammersDayWebPageManager.h"
#include "platform/cef/browser/CefRuntime.h"
#include "records/EmoticonData.h"
#include "vote/ForceVoteWidget.h"
#include "vote/VoteDetailWidget.h"
#include "vote/VoteWidget.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// The shell's cases for the campaign page, the festival icon, the votes and the emoticon
// windows, sent the way a plugin sends them.
class TestShellFeatures : public QObject
{
    Q_OBJECT

    MainWindowHome m_home;
    QTemporaryDir m_pictures;
    QString m_icon;
    // Raised by the message runner for each box it closes. A case that checks it sets it to zero
    // first, because the count runs on across cases.
    int m_boxes = 0;

    CMainWindowNew* window() { return CMainWindowNew::instance(); }

    // The caller owns the event, so it can still be questioned after it has been handled, as
    // cloudTaskListIsFreed does.
    static std::unique_ptr<BaseEvent> event(int code, const QByteArray& payload = QByteArray())
    {
        return std::make_unique<BaseEvent>(code, payload, QString::fromLatin1(PLUGIN_ID_MAIN),
                                           QString::fromLatin1(PLUGIN_ID_BRELINVIEW), QList<qint64>(), true, false);
    }

    static void handle(BaseEvent* e) { MainEventHandler::instance()->handleMainEvent(e); }
    // The temporary event lives until the end of the full expression, so it outlasts the handler's
    // call and is destroyed right after it.
    static void handle(int code, const QByteArray& payload = QByteArray()) { handle(event(code, payload).get()); }

    // Collects only visible top-level composers, so a hidden one is neither counted nor removed by
    // closeComposers.
    static QList<ForceVoteWidget*> composers()
    {
        QList<ForceVoteWidget*> found;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* composer = qobject_cast<ForceVoteWidget*>(widget); composer && composer->isVisible())
                found << composer;
        }
        return found;
    }

    static void closeComposers()
    {
        for (ForceVoteWidget* composer : composers())
            composer->deleteLater();
        // deleteLater only posts the deletion. Delivering it here means the composers are gone on
        // return; otherwise the next case could still count them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase()
    {
        MetaTypeRegister::registerAll();
        // The backend is picked before any case opens a web page.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        QVERIFY(m_pictures.isValid());
        m_icon = m_pictures.filePath(QStringLiteral("icon.png"));
        QImage image(40, 40, QImage::Format_ARGB32);
        image.fill(Qt::darkGreen);
        QVERIFY(image.save(m_icon));
        QVERIFY(m_home.start());
        CEmoticonManager::setTipHook([](const QString&, const QString&) {});
        // Closing the box at once keeps a modal wait from blocking the run, while the count still
        // shows that one was raised.
        window()->setMessageRunner([this](ErrorMessage* box) {
            ++m_boxes;
            box->slot_clickedCloseBtn();
        });
        window()->setGeometry(100, 80, 900, 640);
        window()->show();
    }

    void cleanupTestCase()
    {
        closeComposers();
        // Emoticon jobs get time to finish before the widgets and the window are torn down. A
        // timeout here returns from the function, so the steps below are then skipped.
        QTRY_VERIFY_WITH_TIMEOUT(!CEmoticonManager::instance()->hasPendingJobs(), TestWait::scaled(30000));
        // Deleting null is harmless, so this also holds when no add window was ever created.
        delete window()->addEmoticonWidget();
        if (ProgrammersDayWebPage* page = ProgrammersDayWebPageManager::instance()->webPage())
            delete page;
        // The QPointer turns null when the thread object is destroyed, so the wait below ends only
        // once the loader is gone, and the window is deleted after that.
        QPointer<QThread> loader = window()->defaultDataLoader();
        QTRY_VERIFY_WITH_TIMEOUT(!loader, TestWait::scaled(15000));
        delete window();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CEmoticonManager::setTipHook(nullptr);
        m_home.stop();
    }

    // A waiting activity shows its icon once event 4620 names its downloaded file; 4999 shows
    // one directly.
    void festivalIcon()
    {
        CApplicationDataNew app;
        app.setAppCode(QStringLiteral("a7"));
        app.setName(QStringLiteral("Spring"));
        app.setPcUrl(QStringLiteral("https://campaign.example/spring"));
        // No file is ever written at this path, so the activity has to wait instead of showing its
        // icon.
        app.setIconPath(m_pictures.filePath(QStringLiteral("not-yet.png")));
        window()->slot_getEventInfoFinish(true, app);
        QVERIFY(!window()->festivalWidget());

        // The code "other" does not match the waiting "a7", so even a readable picture must not
        // bring up the icon.
        handle(MainEventHandler::EVT_APP_ICON_RESULT, payloadOf(QStringLiteral("other"), m_icon));
        QVERIFY(!window()->festivalWidget());
        handle(MainEventHandler::EVT_APP_ICON_RESULT, payloadOf(QStringLiteral("a7"), m_icon));
        QVERIFY(window()->festivalWidget() && window()->festivalWidget()->isVisible());

        // A failed result takes the icon down, so the check after the next event cannot pass on
        // the widget left from above.
        window()->slot_getEventInfoFinish(false, CApplicationDataNew());
        QVERIFY(!window()->festivalWidget());
        handle(MainEventHandler::EVT_SHOW_FESTIVAL_ICON,
               payloadOf(QStringLiteral("Spring"), QStringLiteral("https://campaign.example/spring"), m_icon));
        QVERIFY(window()->festivalWidget() && window()->festivalWidget()->isVisible());
    }

    void campaignPage()
    {
        ProgrammersDayWebPageManager* manager = ProgrammersDayWebPageManager::instance();
        // The file: address goes first, while no page exists yet; after the https one, a null
        // check could no longer tell that it was refused.
        handle(MainEventHandler::EVT_PROGRAMMERS_DAY,
               payloadOf(QStringLiteral("Code day"), QStringLiteral("file:///etc/passwd")));
        QVERIFY(!manager->webPage());
        handle(MainEventHandler::EVT_PROGRAMMERS_DAY,
               payloadOf(QStringLiteral("Code day"), QStringLiteral("https://campaign.example/day")));
        QVERIFY(manager->webPage() && manager->webPage()->isVisible());
        QCOMPARE(manager->webPage()->windowTitle(), QStringLiteral("Code day"));
    }

    // 4713 opens a composer of its own; 4714 one for the chat it names.
    void voteComposers()
    {
        closeComposers();
        handle(MainEventHandler::EVT_VOTE_LAUNCH);
        QCOMPARE(composers().size(), 1);
        QVERIFY(composers().first()->targetId().isEmpty());
        closeComposers();

        handle(MainEventHandler::EVT_VOTE_LAUNCH_FOR, payloadOf(QStringLiteral("room@muc")));
        QCOMPARE(composers().size(), 1);
        QCOMPARE(composers().first()->targetId(), QStringLiteral("room@muc"));
        closeComposers();
    }

    void voteWindows()
    {
        const QString info = QStringLiteral("/center/vote/getVoteInfo.do");
        // The answer is set before the event that triggers the request. It carries only a code, so
        // the id and title checked below can come only from the event's payload.
        m_home.service.answerAt(info, 200, QByteArray("{\"code\":1}"));
        handle(MainEventHandler::EVT_VOTE_INFO, payloadOf(QStringLiteral("v1"), QStringLiteral("午饭吃什么")));
        VoteDetailWidget* detail = VoteDetailWidget::instance();
        QTRY_VERIFY_WITH_TIMEOUT(detail->isVisible(), TestWait::scaled(15000));
        QCOMPARE(detail->currentVoteId(), QStringLiteral("v1"));
        QCOMPARE(detail->findChild<QLabel*>(QStringLiteral("voteTitleLabel"))->text(), QStringLiteral("午饭吃什么"));
        detail->hide();

        handle(MainEventHandler::EVT_VOTE_SHOW);
        QVERIFY(VoteWidget::instance()->isVisible());
        VoteWidget::instance()->hide();
    }

    // The picker opens at the event's point, in its mode; near the top it opens below it.
    void emoticonPicker()
    {
        // The point's y of 50 is near the top, so the picker's own top left corner lands exactly
        // on (300, 50). The picker is left open for cloudImagesGoToStore.
        handle(MainEventHandler::EVT_SHOW_EMOTICON_PICKER,
               payloadOf(QStringLiteral("chat@x"), QPoint(300, 50), 1, true, false));
        CImageSelect* picker = window()->emoticonPicker();
        QVERIFY(picker && picker->isVisible());
        QCOMPARE(picker->pickerMode(), 1);
        QCOMPARE(picker->pos(), QPoint(300, 50));
        QVERIFY(window()->isEmoticonPickerVisible());
    }

    void addEmoticonWindow()
    {
        handle(MainEventHandler::EVT_ADD_EMOTICON, payloadOf(QStringList{m_icon}));
        QPointer<AddEmoSelectWidget> first = window()->addEmoticonWidget();
        QVERIFY(first && first->isVisible());
        handle(MainEventHandler::EVT_ADD_EMOTICON, payloadOf(QStringList{m_icon}));
        // A second event must reuse the open window. Had it been replaced, the QPointer would be
        // null and differ from the new window's address.
        QCOMPARE(window()->addEmoticonWidget(), first.data());
        first->hide();
    }

    void cloudImagesGoToStore()
    {
        QVERIFY(window()->emoticonPicker() && !window()->emoticonPicker()->isCloudLoading());
        // The spy must exist before the event is sent, since the first signal is expected while
        // the event is still being handled.
        QSignalSpy adding(CEmoticonManager::instance(), &CEmoticonManager::signal_isCloudTableMenuEnable);
        m_boxes = 0;
        handle(MainEventHandler::EVT_CLOUD_IMAGE, payloadOf(QStringList{m_icon}));
        QVERIFY(!adding.isEmpty());
        QCOMPARE(m_boxes, 0);
        // The store runs on after the handler returns; it counts as finished when the latest
        // signal carries true.
        QTRY_VERIFY_WITH_TIMEOUT(adding.last().first().toBool(), TestWait::scaled(30000));
    }

    // The sender's list is freed by the handler whether the picker takes the task or not.
    void cloudTaskListIsFreed()
    {
        auto e = event(MainEventHandler::EVT_EMOTICON_CLOUD);
        auto* list = new QList<CloudEmotionData>{CloudEmotionData()};
        const qint64 address = e->attachHeapCopy(list);
        // The payload is set only now because it must carry the address that attachHeapCopy
        // returned for this very event.
        e->payload = payloadOf(3, address, QStringLiteral("text"));
        handle(e.get());
        // The test never deletes the list itself; the event no longer holding that address is the
        // sign that the handler released it.
        QVERIFY(!e->holdsHeapCopy<QList<CloudEmotionData>>(address));

        // A payload naming no list does nothing.
        handle(MainEventHandler::EVT_EMOTICON_CLOUD, payloadOf(3, qint64(0), QStringLiteral("text")));
    }
};

QTEST_MAIN(TestShellFeatures)
#include "tst_shellfeatures.moc"
