/*
 * Exercises two widgets, a popup menu and a push button that opens one, by sending them synthetic
 * mouse events and checking what they emit, their style sheets and their geometry. One home folder
 * and one global context serve the whole run, and the context is registered before the first test
 * and unregistered before it is freed. The button tests share a pattern: opening the menu blocks
 * inside the mouse press, so a zero timer armed beforehand does its work from within the menu's
 * own event loop. After each test or data row, popups still open are closed so that they cannot
 * affect the next one.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/CPushBttonWithMenu.h"

#include "TempHome.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QStyle>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The menu parts as the program fills them at start-up (96 DPI).
const QString kFrame = QStringLiteral(
    "QMenu{max-width:300px;border-radius:2px;background-color:#ffffff;border: 1px solid #e0e0e0;"
    "padding-top:5px;font-size:12px;color:#333333;}");
const QString kSelected = QStringLiteral("QMenu::item:selected{background: #e0e0e0;color:#333333;}");
const QString kDisabled = QStringLiteral("QMenu::item:disabled{color:#c8c8c8;}");
// The left padding is filled in per style: 35 where icons or check marks need room, 15 for plain
// items.
const QString kItem =
    QStringLiteral("QMenu::item{color:#333333;height:30px; padding-left:%1px;padding-right:20px;}");
// Keeps long items inside the menu's right padding and border (300 - 2 - left - 20).
const QString kItemLimit = QStringLiteral("QMenu::item{max-width:%1px;}");
const QString kIcon = QStringLiteral("QMenu::icon{padding-left:20px;}");
const QString kCheckNonExclusive = QStringLiteral(
    "QMenu::indicator:non-exclusive:checked {margin-left:10px;width:15;height:15;"
    "border-image:url(Resources/images/CommonCtrls/kvim_list_ic_selected.png);}");
const QString kCheckExclusive = QStringLiteral(
    "QMenu::indicator:exclusive:checked {margin-left:10px;width:15;height:15;"
    "border-image:url(Resources/images/CommonCtrls/kvim_list_ic_selected.png);}");

}

class TestMenus : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;

    // Presses and releases the button over the action of a shown menu; returns the
    // number of times the action fired.
    static int clickAction(QMenu* menu, QAction* action, Qt::MouseButton button)
    {
        // The spy is attached before the popup opens, so no firing can be missed. A menu that is
        // never exposed yields -1, which matches neither expected count (0 or 1) and so fails the
        // row.
        QSignalSpy triggered(action, &QAction::triggered);
        menu->popup(QPoint(50, 50));
        if (!QTest::qWaitForWindowExposed(menu))
            return -1;
        // Item geometry is in the menu's own coordinates, which is what the QTest mouse calls
        // take.
        const QPoint centre = menu->actionGeometry(action).center();
        QTest::mouseMove(menu, centre);
        // The action is made current explicitly, so the result does not depend on how the platform
        // handles the simulated move.
        menu->setActiveAction(action);
        QTest::mousePress(menu, button, Qt::NoModifier, centre);
        QTest::mouseRelease(menu, button, Qt::NoModifier, centre);
        QCoreApplication::processEvents();
        menu->hide();
        return triggered.count();
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        // Only a raw pointer is passed; m_context keeps ownership and must outlive the
        // registration.
        CommonFun::setGlobalData(m_context.get());
    }

    void cleanupTestCase()
    {
        // Unregister first: after the reset the registered pointer would dangle. The home goes
        // last, in reverse order of creation.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_home.reset();
    }

    void cleanup()
    {
        // A failed check returns from a test early and can leave its menu open. The loop takes one
        // popup at a time, so nested ones are closed as well.
        while (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
    }

    void releaseTriggersOnlyWithoutRightButton_data()
    {
        QTest::addColumn<bool>("ownMenu");
        // The button travels as an int and is cast back in the test; QFETCH needs exactly the type
        // declared for the column.
        QTest::addColumn<int>("buttonValue");
        QTest::addColumn<int>("expected");
        QTest::newRow("left release") << true << int(Qt::LeftButton) << 1;
        QTest::newRow("right release") << true << int(Qt::RightButton) << 0;
        // A plain QMenu here triggers on a right release: the case the control exists for.
        QTest::newRow("plain QMenu, right release") << false << int(Qt::RightButton) << 1;
    }

    void releaseTriggersOnlyWithoutRightButton()
    {
        QFETCH(bool, ownMenu);
        QFETCH(int, buttonValue);
        const auto button = static_cast<Qt::MouseButton>(buttonValue);
        QFETCH(int, expected);

        std::unique_ptr<QMenu> menu(ownMenu ? new CMenuEx() : new QMenu());
        menu->addAction(QStringLiteral("first"));
        QAction* second = menu->addAction(QStringLiteral("second"));
        QCOMPARE(clickAction(menu.get(), second, button), expected);
    }

    void styleSheetPerMenuStyle_data()
    {
        QTest::addColumn<int>("menuStyle");
        QTest::addColumn<QString>("expected");
        // Sheets are compared as whole strings, so the order of the rules and their spacing count.
        // The item limit follows from the left padding: 300 - 2 - 35 - 20 = 243 with icons or
        // check marks, and 300 - 2 - 15 - 20 = 263 for plain items.
        const QString head = kFrame + kSelected + kDisabled;
        QTest::newRow("0 icons") << 0 << head + kItem.arg(35) + kIcon + kItemLimit.arg(243);
        QTest::newRow("1 check marks")
            << 1 << head + kItem.arg(35) + kCheckNonExclusive + kCheckExclusive + kItemLimit.arg(243);
        QTest::newRow("2 plain") << 2 << head + kItem.arg(15) + kItemLimit.arg(263);
        // Values other than 0 and 1, negative ones included, are expected to give the same sheet
        // as 2.
        QTest::newRow("other plain") << 7 << head + kItem.arg(15) + kItemLimit.arg(263);
        QTest::newRow("negative plain") << -1 << head + kItem.arg(15) + kItemLimit.arg(263);
    }

    void styleSheetPerMenuStyle()
    {
        QFETCH(int, menuStyle);
        QFETCH(QString, expected);

        CMenuEx menu;
        // A new menu starts with the plain sheet. setMenuStyle() has to replace it, not append to
        // it: for style 0 the 15px item rule must be gone.
        QCOMPARE(menu.styleSheet(), kFrame + kSelected + kDisabled + kItem.arg(15) + kItemLimit.arg(263));
        menu.setMenuStyle(menuStyle);
        QCOMPARE(menu.styleSheet(), expected);
        // The scrolling style stays underneath the style sheet.
        QCOMPARE(menu.style()->pixelMetric(QStyle::PM_MenuScrollerHeight, nullptr, &menu), 15);
        QCOMPARE(menu.style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, &menu), 1);
        QCOMPARE(menu.style()->styleHint(QStyle::SH_Menu_MouseTracking, nullptr, &menu), 1);
    }

    void titleAndWidthLimit()
    {
        CMenuEx menu(QStringLiteral("title"));
        QCOMPARE(menu.title(), QStringLiteral("title"));
        QCOMPARE(menu.maximumWidth(), 300);
        // 200 wide letters need far more than 300 pixels, so the limit is really put to work.
        // Sizes are read only once the menu is exposed and laid out.
        QAction* longItem = menu.addAction(QString(200, QLatin1Char('W')));
        menu.popup(QPoint(10, 10));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY(menu.width() <= 300);
        // The item ends before the right padding, so the border stays visible.
        QVERIFY(menu.actionGeometry(longItem).right() < menu.width() - 1);
        menu.hide();
    }

    void buttonMenuReportsBothCaptions()
    {
        CPushBttonWithMenu button;
        button.setText(QStringLiteral("button"));
        button.addMenuItem(QStringLiteral("alpha"));
        button.addMenuItem(QStringLiteral("beta"));
        button.setMenuFlag(true);
        QVERIFY(button.menuFlag());
        QSignalSpy chosen(&button, &CPushBttonWithMenu::signal_triggerAction);

        // The menu runs modally from the press; choose an item from inside it.
        QString shown;
        // Must be armed before the press, which does not return while the menu is open. If no
        // popup is found, the string stays empty and the comparison below fails.
        QTimer::singleShot(0, &button, [&shown] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                shown += action->text() + QLatin1Char(';');
            // Index 1 is "beta". Closing the menu then ends its event loop and lets the press
            // return.
            menu->actions().at(1)->trigger();
            menu->close();
        });
        QTest::mousePress(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QTest::mouseRelease(&button, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));

        QCOMPARE(shown, QStringLiteral("alpha;beta;"));
        // Waits with the event loop running, so the signal may also arrive after the press has
        // returned. Its arguments are the button's text, then the item's caption.
        QTRY_COMPARE(chosen.count(), 1);
        QCOMPARE(chosen.at(0).at(0).toString(), QStringLiteral("button"));
        QCOMPARE(chosen.at(0).at(1).toString(), QStringLiteral("beta"));
        QCOMPARE(button.text(), QStringLiteral("button"));
    }

    void handlerMayDeleteTheButton()
    {
        // The QPointer turns null when the handler deletes the button, which is how the test sees
        // the deletion.
        QPointer<CPushBttonWithMenu> button = new CPushBttonWithMenu;
        button->addMenuItem(QStringLiteral("delete me"));
        button->setMenuFlag(true);
        QString chosen;
        // The handler destroys the sender during its own signal. The caption is copied first,
        // since item is a reference whose string might go with the button.
        connect(button.data(), &CPushBttonWithMenu::signal_triggerAction, this,
                [&](const QString&, const QString& item) {
                    chosen = item;
                    delete button.data();
                });
        // The context object is the test, not the button, because the button is deleted along the
        // way.
        QTimer::singleShot(0, this, [] {
            if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
                menu->actions().at(0)->trigger();
                menu->close();
            }
        });
        // No release follows: by then there may be no button left to receive it.
        QTest::mousePress(button.data(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
        QTRY_VERIFY(button.isNull());
        QCOMPARE(chosen, QStringLiteral("delete me"));
    }

    void buttonMenuStaysClosed_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<bool>("withItems");
        QTest::addColumn<int>("buttonValue");
        // Each row breaks just one of the three conditions for opening: flag set, at least one
        // item, right button.
        QTest::newRow("flag off") << false << true << int(Qt::RightButton);
        QTest::newRow("no items") << true << false << int(Qt::RightButton);
        QTest::newRow("left press") << true << true << int(Qt::LeftButton);
    }

    void buttonMenuStaysClosed()
    {
        QFETCH(bool, flag);
        QFETCH(bool, withItems);
        QFETCH(int, buttonValue);
        const auto button = static_cast<Qt::MouseButton>(buttonValue);

        CPushBttonWithMenu pushButton;
        if (withItems)
            pushButton.addMenuItem(QStringLiteral("alpha"));
        pushButton.setMenuFlag(flag);
        QSignalSpy clicked(&pushButton, &QPushButton::clicked);

        // Should a menu wrongly open, close it so the test reports instead of hanging.
        bool popupSeen = false;
        // Without a menu the timer fires in processEvents() at the latest, finds no popup and
        // leaves popupSeen false.
        QTimer::singleShot(0, &pushButton, [&popupSeen] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                popupSeen = true;
                popup->close();
            }
        });
        QTest::mouseClick(&pushButton, button, Qt::NoModifier, QPoint(5, 5));
        QCoreApplication::processEvents();
        QVERIFY(!popupSeen);
        // A left press still clicks the button.
        QCOMPARE(clicked.count(), button == Qt::LeftButton ? 1 : 0);
    }

    void itemEnablingByCaption()
    {
        CPushBttonWithMenu button;
        button.addMenuItem(QStringLiteral("same"));
        button.addMenuItem(QStringLiteral("other"));
        button.addMenuItem(QStringLiteral("same"));
        // Relies on the menu being a child object of the button. Its actions come in the order
        // they were added: "same", "other", "same".
        auto* menu = button.findChild<CMenuEx*>();
        QVERIFY(menu);
        const QList<QAction*> actions = menu->actions();
        QCOMPARE(actions.size(), 3);

        // An unknown caption must change nothing, so all three actions stay enabled.
        button.setItemEnabled(QStringLiteral("never added"), false);
        for (QAction* action : actions)
            QVERIFY(action->isEnabled());

        // The caption reaches the action added last; the first stays in the menu.
        button.setItemEnabled(QStringLiteral("same"), false);
        QVERIFY(actions.at(0)->isEnabled());
        QVERIFY(actions.at(1)->isEnabled());
        QVERIFY(!actions.at(2)->isEnabled());
    }
};

QTEST_MAIN(TestMenus)
#include "tst_menus.moc"
