/*
 * Checks what a user gets from two emoticon windows: one picks or creates a group for new
 * pictures, the other asks what becomes of a deleted group's pictures. Data slots feed rows to
 * test slots, which build a fresh window, drive its slots directly and read back its combo box,
 * signals and visibility. The store is one instance shared by the whole run, so a group created in
 * one row is still there in the next. A hook set in initTestCase answers modal dialogs from
 * m_typed and logs message texts in m_nameTips, while cleanup lets jobs end between rows.
 */
#include "EmoticonFixtures.h"
#include "StoreHome.h"
#include "WindowShots.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/PushButtonEx.h"
#include "emoticon/AddEmoSelectWidget.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/DeleteEmoGroupWidget.h"
#include "emoticon/EmoticonModal.h"

#include <QLabel>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTranslator>
#include <QtTest>

#include <memory>

using namespace EmoticonFixtures;

namespace {

const QString kUser = QStringLiteral("u3001");

// The texts come in row order, so an index found in this list can be used as a row of the box;
// addToGroup relies on that.
QStringList entries(ComboboxEx* box)
{
    QStringList texts;
    for (int n = 0; n < box->count(); ++n)
        texts << box->itemText(n);
    return texts;
}

// A missing label gives an empty string instead of a crash. In the modal hook such a dialog simply
// fails the title comparison and is handled as a message dialog.
QString labelText(QWidget* window, const char* name)
{
    auto* label = window->findChild<QLabel*>(QLatin1String(name));
    return label ? label->text() : QString();
}

} // namespace

// The group chooser for pictures from a chat and the delete-group window, on the real
// store in a temporary home; their modal dialogs are answered by the test.
class TestEmoticonGroupDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<StoreHome> m_home;
    // Tips raised by the store itself; the texts of message dialogs go to m_nameTips instead.
    QStringList m_tips;
    QStringList m_typed;        // names the input dialog is given, in turn; then it is cancelled
    QStringList m_nameTips;     // texts of the message dialogs shown meanwhile

    CEmoticonManager* store() { return CEmoticonManager::instance(); }

    static ComboboxEx* groupBox(QWidget* window)
    {
        return window->findChild<ComboboxEx*>(QStringLiteral("comboBox"));
    }

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<StoreHome>(kUser);
        QVERIFY(m_home->isValid());
        CEmoticonManager::setTipHook([this](const QString&, const QString& text) { m_tips << text; });
        // The return value stands for the dialog's result: 1 accepts, 0 cancels. A dialog titled
        // "newgroup" takes the next name from m_typed and is cancelled once the list is empty,
        // which also ends the asking after a refused name. Another BaseDialogEx counts as a
        // message: its text is logged and it is accepted. A window of a different type is
        // cancelled.
        EmoticonModal::setHook([this](QWidget* window) {
            auto* dialog = qobject_cast<BaseDialogEx*>(window);
            if (!dialog)
                return 0;
            if (labelText(dialog, "titleLabel") == QLatin1String("newgroup")) {
                if (m_typed.isEmpty())
                    return 0;
                dialog->editText = m_typed.takeFirst();
                return 1;
            }
            m_nameTips << labelText(dialog, "m_labContent");
            return 1;
        });
        // "g1" serves the row with an existing name and the size tests, "Mine" the row on upper
        // and lower case.
        store()->addGroup(QStringLiteral("g1"));
        store()->addGroup(QStringLiteral("Mine"));
    }

    void cleanupTestCase()
    {
        // Jobs end first, while the hooks and the home are still there. The hooks capture this
        // object, so they have to be taken out before it goes away.
        StoreHome::waitIdle();
        EmoticonModal::setHook({});
        CEmoticonManager::setTipHook({});
        m_home.reset();
    }

    void init()
    {
        m_tips.clear();
        m_typed.clear();
        m_nameTips.clear();
    }

    void cleanup() { StoreHome::waitIdle(); }

    void newGroupName_data()
    {
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("accepted");   // empty: none
        QTest::addColumn<QStringList>("tips");
        const QStringList none;
        const QString noNull = QStringLiteral("groupNameNoNull");
        const QString existed = QStringLiteral("groupNameExisted");
        QTest::newRow("commas removed") << QStringList{"a,b"} << "ab" << none;
        // Removing the commas from ",," leaves an empty name, so one groupNameNoNull message
        // appears and the input dialog opens again, now answered with "n1".
        QTest::newRow("only commas count as empty") << QStringList{",,", "n1"} << "n1" << QStringList{noNull};
        QTest::newRow("empty, then a name") << QStringList{"", "n2"} << "n2" << QStringList{noNull};
        QTest::newRow("existing group") << QStringList{"g1", "n3"} << "n3" << QStringList{existed};
        // The store already holds "Mine" from initTestCase, yet "mine" is accepted without a
        // message.
        QTest::newRow("compared case-sensitively") << QStringList{"mine"} << "mine" << none;
        QTest::newRow("default") << QStringList{"default", "n4"} << "n4" << QStringList{existed};
        // Both fixed names are refused in turn, each with its own message, before "n5" goes
        // through; hence three typed names and two tips.
        QTest::newRow("fixed names") << QStringList{"cloudImg", "classicemotion", "n5"} << "n5"
                                     << QStringList{existed, existed};
        QTest::newRow("slashes removed") << QStringList{"s/l\\h"} << "slh" << none;
        QTest::newRow("only slashes") << QStringList{"/\\", "n6"} << "n6" << QStringList{noNull};
        // The empty name is refused first; the dialog then opens again, finds m_typed used up and
        // is cancelled.
        QTest::newRow("cancelled") << QStringList{"", } << "" << QStringList{noNull};
    }

    void newGroupName()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, accepted);
        QFETCH(QStringList, tips);

        AddEmoSelectWidget window;
        window.setEmoticonFiles({writePicture(m_home->pictures(), 1)});
        // Taken anew for each row, since the groups accepted in earlier rows are already in the
        // box.
        const QStringList before = entries(groupBox(&window));
        QCOMPARE(before.first(), QStringLiteral("default"));
        m_typed = typed;
        window.slot_AddGroup();
        QCOMPARE(m_nameTips, tips);
        // An empty list proves that the window kept asking until the last name was used and did
        // not stop at a refusal.
        QVERIFY(m_typed.isEmpty());
        if (accepted.isEmpty()) {
            QCOMPARE(entries(groupBox(&window)), before);
            return;
        }
        // The new group goes to the end of the box and becomes the selected one, and the store
        // knows it as well.
        QCOMPARE(entries(groupBox(&window)), before + QStringList{accepted});
        QCOMPARE(groupBox(&window)->currentText(), accepted);
        QVERIFY(store()->userGroups().contains(accepted));
    }

    void addToGroup_data()
    {
        QTest::addColumn<int>("groupSize");
        QTest::addColumn<bool>("started");
        // The limit looks at what the group holds before the add. Two pictures are offered in both
        // rows, so with 499 held the job starts even though 499 + 2 is 501; with 500 held it does
        // not start.
        QTest::newRow("499 held: added") << 499 << true;
        QTest::newRow("500 held: refused") << 500 << false;
    }

    void addToGroup()
    {
        QFETCH(int, groupSize);
        QFETCH(bool, started);
        m_home->setGroupSize(QStringLiteral("g1"), groupSize);
        AddEmoSelectWidget window;
        window.setEmoticonFiles({writePicture(m_home->pictures(), 2), writePicture(m_home->pictures(), 3)});
        groupBox(&window)->setCurrentIndex(entries(groupBox(&window)).indexOf(QStringLiteral("g1")));
        window.show();
        // The spy has to exist before the slot runs, or a finish reported early would be missed.
        QSignalSpy finished(store(), &CEmoticonManager::signal_addEmoticonFinished);
        window.slot_addEmoToGroup();
        // The window closes when the add starts and stays open when it is refused, so the user can
        // pick another group.
        QCOMPARE(window.isVisible(), !started);
        QCOMPARE(m_tips, started ? QStringList() : QStringList{"emoGrpMaxSize"});
        if (started) {
            QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 30000);
            QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("g1"));
        }
    }

    void vanishedPicture_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<bool>("reported");
        // A single missing picture is reported by the window through signal_picNotexist. With two
        // files the window stays silent about the missing one and hands both on. It closes either
        // way.
        QTest::newRow("the one picture is gone") << 1 << true;
        QTest::newRow("several: left to the job") << 2 << false;
    }

    void vanishedPicture()
    {
        QFETCH(int, files);
        QFETCH(bool, reported);
        QStringList pictures;
        pictures << m_home->pictures() + QStringLiteral("/gone.png");
        if (files > 1)
            pictures << writePicture(m_home->pictures(), 4);
        // An empty target group keeps the size limit from deciding the outcome.
        m_home->setGroupSize(QStringLiteral("default"), 0);
        AddEmoSelectWidget window;
        window.setEmoticonFiles(pictures);
        window.show();
        QSignalSpy missing(&window, &AddEmoSelectWidget::signal_picNotexist);
        window.slot_addEmoToGroup();
        QCOMPARE(missing.size(), reported ? 1 : 0);
        QVERIFY(!window.isVisible());
    }

    void deleteWindowGroups_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("offered");
        // "default" comes first in the box, and the group being deleted is left out, as its
        // pictures cannot be moved into itself.
        QTest::newRow("middle group") << "b" << QStringList{"a", "b", "c"} << QStringList{"default", "a", "c"};
        QTest::newRow("only group") << "a" << QStringList{"a"} << QStringList{"default"};
        QTest::newRow("no second default") << "a" << QStringList{"default", "a", "b"} << QStringList{"default", "b"};
        // Both entries named "a" disappear, not just the first, leaving "default" and "b".
        QTest::newRow("repeated name") << "a" << QStringList{"a", "b", "a"} << QStringList{"default", "b"};
    }

    void deleteWindowGroups()
    {
        QFETCH(QString, group);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, offered);
        DeleteEmoGroupWidget window;
        window.showForGroup(group, groups);
        QVERIFY(window.isVisible());
        QCOMPARE(entries(groupBox(&window)), offered);
        QCOMPARE(groupBox(&window)->currentText(), QStringLiteral("default"));
    }

    void deleteChoice_data()
    {
        QTest::addColumn<bool>("deleteAll");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("saveGroup");
        // Type 1 moves the pictures into saveGroup, type 0 deletes them and sends an empty
        // saveGroup. The window is shown for "b" out of "a" and "b", so row 0 of the box is
        // "default" and row 1 is "a".
        QTest::newRow("start: move into default") << false << 0 << 1 << "default";
        QTest::newRow("move into another group") << false << 1 << 1 << "a";
        QTest::newRow("delete all, whatever the box shows") << true << 1 << 0 << "";
    }

    void deleteChoice()
    {
        QFETCH(bool, deleteAll);
        QFETCH(int, row);
        QFETCH(int, type);
        QFETCH(QString, saveGroup);
        DeleteEmoGroupWidget window;
        auto* all = window.findChild<QRadioButton*>(QStringLiteral("deleteAllRadioBtn"));
        auto* save = window.findChild<QRadioButton*>(QStringLiteral("deleteSaveRadioBtn"));
        QVERIFY(save->isChecked());
        window.showForGroup(QStringLiteral("b"), {QStringLiteral("a"), QStringLiteral("b")});
        if (deleteAll)
            all->click();
        groupBox(&window)->setCurrentIndex(row);
        QSignalSpy chosen(&window, &DeleteEmoGroupWidget::signal_delEmoGroup);
        // The button's slot is called directly, so the test does not depend on mouse events or the
        // button's position.
        window.findChild<PushButtonEx*>(QStringLiteral("btnSure"))->slot_btnClicked();
        QCOMPARE(chosen.size(), 1);
        QCOMPARE(chosen.at(0), (QList<QVariant>{type, "b", saveGroup}));
        QVERIFY(!window.isVisible());
        // The choice is kept for the next use.
        window.showForGroup(QStringLiteral("a"), {QStringLiteral("a")});
        QCOMPARE(all->isChecked(), deleteAll);
    }

    // For a person's eye, under Xvfb:
    //   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SHOT_DIR=<folder> [VEMBRO_DPI=192] tst_emoticongroupdialogs shots
    void shots()
    {
        const QString folder = qEnvironmentVariable("VEMBRO_SHOT_DIR");
        // The icon font and the skin's pictures are read from the program's folder.
        const QString previous = QDir::currentPath();
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QTranslator chinese;
        QVERIFY(chinese.load(QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_zh_CN.qm")));
        QCoreApplication::installTranslator(&chinese);
        // Made after the translator and before the windows, so on leaving, early or not, the
        // windows are destroyed first, then the translator is removed and the folder restored
        // while the translator still exists.
        const auto restore = qScopeGuard([&] {
            QCoreApplication::removeTranslator(&chinese);
            QDir::setCurrent(previous);
        });
        AddEmoSelectWidget add;
        add.setEmoticonFiles({writePicture(m_home->pictures(), 5)});
        add.show();
        QVERIFY(QTest::qWaitForWindowExposed(&add));
        QVERIFY(WindowShots::shoot(&add, folder, QStringLiteral("AddEmoSelectWidget")));

        DeleteEmoGroupWidget remove;
        remove.showForGroup(QStringLiteral("g1"), store()->userGroups());
        QVERIFY(QTest::qWaitForWindowExposed(&remove));
        QVERIFY(WindowShots::shoot(&remove, folder, QStringLiteral("DeleteEmoGroupWidget")));
    }
};

QTEST_MAIN(TestEmoticonGroupDialogs)
#include "tst_emoticongroupdialogs.moc"
