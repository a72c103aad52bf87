/*
 * Runs the dialogs BaseDialogEx and ErrorMessage as a user would and checks their results, focus,
 * layout, links, pasting and dragging. Calls such as execDialog block until the dialog closes, so
 * a test first builds a ModalDriver. Its action fires inside the modal run, clicks or types, and
 * leaves what it saw in captured locals, which are checked after the call returns. The tests share
 * a global context, a changed working folder and one UrlCatcher that stands in for the desktop;
 * init empties the catcher and the clipboard before each test.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CTextEditEx.h"
#include "ctrls/ErrorMessage.h"
#include "ctrls/HotLabel.h"
#include "ctrls/PushButtonEx.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDesktopServices>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Looks up in two steps, the composite by its object name and then the button inside it, because a
// click has to reach the real QPushButton. A missing composite gives null, but the owner itself
// must not be null.
QPushButton* inner(QWidget* owner, const char* child, const char* name)
{
    auto* composite = owner->findChild<QWidget*>(QLatin1String(child));
    return composite ? composite->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
}

// The inner QPushButton of a PushButtonEx, and of a CIconButtonEx.
QPushButton* button(QWidget* dialog, const char* name)
{
    return inner(dialog, name, "btnEx");
}

// The title-bar group has buttons of the same names; the icon button is the one meant.
QPushButton* iconButton(QWidget* dialog, const char* name)
{
    auto* composite = dialog->findChild<CIconButtonEx*>(QLatin1String(name));
    return composite ? composite->findChild<QPushButton*>(QStringLiteral("pushButton")) : nullptr;
}

// Returns null when no CLineEditEx has this name, so tests that depend on the field can check it
// before use.
QLineEdit* lineEditOf(QWidget* dialog, const char* name)
{
    auto* edit = dialog->findChild<CLineEditEx*>(QLatin1String(name));
    return edit ? edit->getLineEdit() : nullptr;
}

// Acts on the dialog once its modal run has started. Should the action leave the dialog
// open, the guard ends the run so a failing test reports instead of hanging.
class ModalDriver : public QObject
{
public:
    // Build the driver before the blocking call. A zero timer fires only once an event loop runs,
    // so the action starts inside the dialog's modal run. The action is copied, but whatever it
    // captures by reference must live until that run ends.
    ModalDriver(QDialog* dialog, std::function<void()> action)
        : m_dialog(dialog)
    {
        QTimer::singleShot(0, this, [this, action]() {
            // Visibility is noted before the action, since the action normally closes the dialog.
            m_sawVisible = m_dialog && m_dialog->isVisible();
            action();
        });
        m_guard.setSingleShot(true);
        // 20 seconds, in milliseconds. The action may itself wait for events, for example until a
        // window is exposed, so the limit has to stay well above that.
        m_guard.setInterval(20000);
        connect(&m_guard, &QTimer::timeout, this, [this]() {
            // A dialog closed in time is hidden or already deleted when the guard fires, so hung()
            // reports just those still open. Hiding a QDialog ends its modal loop, and the blocked
            // call in the test returns.
            if (m_dialog && m_dialog->isVisible()) {
                m_hung = true;
                m_dialog->hide();
            }
        });
        m_guard.start();
    }

    bool sawVisible() const { return m_sawVisible; }
    bool hung() const { return m_hung; }

private:
    // Some dialogs delete themselves on closing. The QPointer is null by then, so the guard does
    // not reach into a dead dialog.
    QPointer<QDialog> m_dialog;
    QTimer m_guard;
    bool m_sawVisible = false;
    bool m_hung = false;
};

// Records what reached the desktop instead of opening it.
class UrlCatcher : public QObject
{
    Q_OBJECT

public:
    // Addresses in the order they arrived. Links that were refused leave no entry, so an empty
    // list is the proof that nothing got out.
    QList<QUrl> opened;

public slots:
    // setUrlHandler finds this method by the string "open" through the meta-object system. It has
    // to stay a slot with this name and a QUrl argument; a rename would still compile but break
    // the hand-over.
    void open(const QUrl& url) { opened.append(url); }
};

// Holds the refused schemes too. Should a dialog let one of them through, the catcher records it
// and the test fails, instead of the machine running the tests really opening it.
const QStringList kCaughtSchemes = {QStringLiteral("http"),  QStringLiteral("https"),
                                    QStringLiteral("mailto"), QStringLiteral("file"),
                                    QStringLiteral("ftp"),    QStringLiteral("javascript")};

QString repeated(const QString& piece, int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

} // namespace

class TestDialogs : public QObject
{
    Q_OBJECT

private:
    // CommonFun holds the raw pointer between initTestCase and cleanupTestCase, so this must not
    // be reset earlier.
    std::unique_ptr<CGlobalData> m_context;
    QString m_oldCurrent;
    // QDesktopServices keeps a pointer to it while the handlers are set, so it is a member that
    // outlasts them.
    UrlCatcher m_urls;

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        // Fonts and the pictures of the style sheets are found relative to the working folder.
        const QString font = QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
        QVERIFY(!font.isEmpty());
        m_oldCurrent = QDir::currentPath();
        // The font sits in Resources/BaseConfig, so going up twice reaches the folder that
        // contains Resources.
        QVERIFY(QDir::setCurrent(QFileInfo(font).absoluteDir().absoluteFilePath(QStringLiteral("../.."))));
        for (const QString& scheme : kCaughtSchemes)
            QDesktopServices::setUrlHandler(scheme, &m_urls, "open");
    }

    void cleanupTestCase()
    {
        // The handlers are removed while the catcher is still alive, and the global pointer is
        // cleared below before the context it points to is destroyed.
        for (const QString& scheme : kCaughtSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        QDir::setCurrent(m_oldCurrent);
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void init()
    {
        // QtTest calls init before each test function and again before each of its data rows, so
        // no row sees links or clipboard text from the one before.
        m_urls.opened.clear();
        QApplication::clipboard()->clear();
    }

    // ---- generic dialog ----

    void resultCodes_data()
    {
        // The flags are bits that choose the parts: 1 btnMin, 2 btnClose, 4 m_btnOk, 8
        // m_btnCancle, 16 m_btnIgnore, 32 m_checkBox. The usual 14 is 2 + 4 + 8, that is title
        // close, OK and cancel.
        QTest::addColumn<int>("flags");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<QString>("action");
        // 0 means closed without consent, 1 OK, 2 ignore, and 3 OK with the visible check box
        // ticked.
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("signal");  // the one expected, the others must stay silent

        QTest::newRow("title close") << 14 << false << "close" << 0 << "close";
        QTest::newRow("cancel") << 14 << false << "cancel" << 0 << "cancel";
        // Escape returns the same 0 as cancel but sends none of the three signals, so a listener
        // waiting for the cancel signal does not hear of it.
        QTest::newRow("escape") << 14 << false << "escape" << 0 << "";
        QTest::newRow("ignore") << (14 | 16) << false << "ignore" << 2 << "";
        QTest::newRow("ok") << 14 << false << "ok" << 1 << "ok";
        QTest::newRow("ok, check box not ticked") << (14 | 32) << false << "ok" << 1 << "ok";
        QTest::newRow("ok, check box ticked") << (14 | 32) << true << "ok" << 3 << "ok";
        // Flag 32 is missing, so the tick sits on a check box the user cannot see. It must not
        // turn the result into 3.
        QTest::newRow("ok, hidden check box ticked") << 14 << true << "ok" << 1 << "ok";
        QTest::newRow("enter, check box ticked") << (14 | 32) << true << "enter" << 3 << "ok";
    }

    void resultCodes()
    {
        QFETCH(int, flags);
        QFETCH(bool, tick);
        QFETCH(QString, action);
        QFETCH(int, result);
        QFETCH(QString, signal);

        BaseDialogEx dialog(nullptr, QStringLiteral("标题"), QStringLiteral("内容"), 180, flags, 0);
        QSignalSpy ok(&dialog, &BaseDialogEx::signal_OkBtnClicked);
        QSignalSpy cancel(&dialog, &BaseDialogEx::signal_CancleBtnClicked);
        QSignalSpy close(&dialog, &BaseDialogEx::signal_CloseBtnClicked);
        dialog.findChild<QCheckBox*>(QStringLiteral("m_checkBox"))->setChecked(tick);

        // Capturing by reference is fine here because execDialog blocks: dialog and action stay
        // alive until the lambda has run.
        ModalDriver driver(&dialog, [&]() {
            if (action == QLatin1String("close"))
                QTest::mouseClick(iconButton(&dialog, "btnClose"), Qt::LeftButton);
            else if (action == QLatin1String("cancel"))
                QTest::mouseClick(button(&dialog, "m_btnCancle"), Qt::LeftButton);
            else if (action == QLatin1String("ignore"))
                QTest::mouseClick(button(&dialog, "m_btnIgnore"), Qt::LeftButton);
            else if (action == QLatin1String("ok"))
                QTest::mouseClick(button(&dialog, "m_btnOk"), Qt::LeftButton);
            else if (action == QLatin1String("enter"))
                QTest::keyClick(&dialog, Qt::Key_Return);
            else if (action == QLatin1String("escape"))
                QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        // This returns after the driver's action has closed the dialog, so the checks that follow
        // see its final state. The spies count from before it opened.
        QCOMPARE(dialog.execDialog(), result);
        QVERIFY(driver.sawVisible());
        QVERIFY(!driver.hung());
        QVERIFY(!dialog.isVisible());
        QCOMPARE(ok.count(), signal == QLatin1String("ok") ? 1 : 0);
        QCOMPARE(cancel.count(), signal == QLatin1String("cancel") ? 1 : 0);
        QCOMPARE(close.count(), signal == QLatin1String("close") ? 1 : 0);
        // The getter follows the same rule as the result code: a tick counts only while flag 32
        // shows the check box.
        QCOMPARE(dialog.isCheckBoxChecked(), bool(flags & 32) && tick);
    }

    void editEnter_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("editText");

        // Trimming takes the two blanks at the end and keeps the one inside, so "新名字 x  " is
        // stored as "新名字 x".
        QTest::newRow("enter stores the trimmed text") << int(Qt::Key_Return) << 1 << "新名字 x";
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << 1 << "新名字 x";
        QTest::newRow("escape keeps the old text") << int(Qt::Key_Escape) << 0 << "旧名";
    }

    void editEnter()
    {
        QFETCH(int, key);
        QFETCH(int, result);
        QFETCH(QString, editText);

        BaseDialogEx dialog(nullptr, QStringLiteral("重命名"), QStringLiteral("名称："), 200, 14, 0);
        dialog.setEditText(QStringLiteral("旧名"));
        QLineEdit* edit = lineEditOf(&dialog, "m_lineEdit");
        QVERIFY(edit);
        // setEditText leaves the whole text selected. The insert in the action relies on that;
        // without a selection it would add to the old name instead of replacing it.
        QCOMPARE(edit->selectedText(), QStringLiteral("旧名"));
        ModalDriver driver(&dialog, [&]() {
            // Typing replaces the selection; the field reports its text trimmed.
            edit->insert(QStringLiteral("新名字 x  "));
            QTest::keyClick(edit, Qt::Key(key));
        });
        QCOMPARE(dialog.execDialog(), result);
        QVERIFY(!driver.hung());
        // editText takes over what was typed when the dialog is accepted. After Escape it still
        // holds the name set beforehand, though the field itself had been changed.
        QCOMPARE(dialog.editText, editText);
    }

    void closeOnOkDeletes_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("ok") << "ok";
        QTest::newRow("title close") << "close";
        QTest::newRow("ignore") << "ignore";
    }

    void closeOnOkDeletes()
    {
        QFETCH(QString, action);
        // The dialog has to be on the heap, because it deletes itself after closing and a local
        // would be destroyed a second time.
        QPointer<BaseDialogEx> dialog = new BaseDialogEx(nullptr, QStringLiteral("t"), QStringLiteral("c"), 180,
                                                         14 | 16, 0);
        // Despite the setter's name, the title-bar close and the ignore button lead to deletion as
        // well as OK, which is what the three cases check.
        dialog->setCloseOnOk(true);
        ModalDriver driver(dialog, [&]() {
            const char* name = action == QLatin1String("ok") ? "m_btnOk" : "m_btnIgnore";
            if (action == QLatin1String("close"))
                QTest::mouseClick(iconButton(dialog, "btnClose"), Qt::LeftButton);
            else
                QTest::mouseClick(button(dialog, name), Qt::LeftButton);
        });
        dialog->execDialog();
        QVERIFY(!driver.hung());
        // QTRY_VERIFY keeps processing events while it waits, so a deletion that is put off until
        // the event loop runs still counts.
        QTRY_VERIFY(dialog.isNull());
    }

    void buttonFlags_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("okFilled");

        const QStringList all = {"btnMin", "btnClose", "m_btnOk", "m_btnCancle", "m_btnIgnore", "m_checkBox"};
        QTest::newRow("default 14") << 14 << QStringList{"btnClose", "m_btnOk", "m_btnCancle"} << true;
        // OK standing alone does not get the filled look. In the cases where another bottom button
        // is shown beside it, it does.
        QTest::newRow("ok alone keeps its type") << 4 << QStringList{"m_btnOk"} << false;
        QTest::newRow("ok and ignore") << (4 | 16) << QStringList{"m_btnOk", "m_btnIgnore"} << true;
        QTest::newRow("everything") << 63 << all << true;
        QTest::newRow("nothing") << 0 << QStringList() << false;
    }

    void buttonFlags()
    {
        QFETCH(int, flags);
        QFETCH(QStringList, shown);
        QFETCH(bool, okFilled);

        BaseDialogEx dialog(nullptr, QStringLiteral("t"), QStringLiteral("c"), 180, flags, 0);
        for (const char* name : {"btnMin", "btnClose", "m_btnOk", "m_btnCancle", "m_btnIgnore", "m_checkBox"}) {
            // Names that begin with btn exist twice in the dialog, so they are searched by type,
            // as in iconButton. The other names are searched as plain widgets.
            QWidget* widget = QByteArray(name).startsWith("btn")
                                  ? dialog.findChild<CIconButtonEx*>(QLatin1String(name))
                                  : dialog.findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(widget, name);
            // isVisibleTo tells whether the part would appear if the dialog were shown, so the
            // dialog need not be opened. Comparing with contains checks the hidden parts as
            // strictly as the shown ones.
            QVERIFY2(widget->isVisibleTo(&dialog) == shown.contains(QLatin1String(name)), name);
        }
        // The look of the filled type, as a lone button of that type has it.
        PushButtonEx filled;
        filled.setButtonType(0);
        const QString filledSheet = filled.findChild<QPushButton*>(QStringLiteral("btnEx"))->styleSheet();
        // Both directions are tested: a filled button fails a case that expects the plain look,
        // and the reverse.
        QCOMPARE(button(&dialog, "m_btnOk")->styleSheet() == filledSheet, okFilled);
    }

    // Enter presses the button under the focus; the first focus is the default button or
    // the input field, never a title-bar glyph.
    void keyboard_data()
    {
        // The type selects the kind of dialog: 180 is the plain prompt, 190 the tip, 200 has a
        // one-line field and 275 a multi-line one.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("defaultButton");  // 0: as built
        QTest::addColumn<QString>("firstFocus");
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("result");

        QTest::newRow("enter on first focus is OK") << 180 << 0 << "m_btnOk" << 0 << int(Qt::Key_Return) << 1;
        QTest::newRow("tab to cancel, enter cancels") << 180 << 0 << "m_btnOk" << 1 << int(Qt::Key_Return) << 0;
        QTest::newRow("tab to cancel, keypad enter cancels")
            << 180 << 0 << "m_btnOk" << 1 << int(Qt::Key_Enter) << 0;
        // Two Tabs lead back to OK, so the chain has just two stops, OK and cancel. The title-bar
        // close button is shown under flags 14 but is not one of them.
        QTest::newRow("tab wraps back to OK") << 180 << 0 << "m_btnOk" << 2 << int(Qt::Key_Return) << 1;
        // The 8 is the flag bit of the cancel button. Making it the default moves the first focus
        // there, so a bare Enter gives 0.
        QTest::newRow("cancel as default takes the focus")
            << 180 << 8 << "m_btnCancle" << 0 << int(Qt::Key_Return) << 0;
        QTest::newRow("escape") << 180 << 0 << "m_btnOk" << 0 << int(Qt::Key_Escape) << 0;
        QTest::newRow("edit type starts in its field") << 200 << 0 << "m_lineEdit" << 0 << int(Qt::Key_Return) << 1;
        QTest::newRow("multi-line type starts in its field")
            << 275 << 0 << "setContentEdit" << 0 << int(Qt::Key_Escape) << 0;
        QTest::newRow("tip type") << 190 << 0 << "m_btnOk" << 1 << int(Qt::Key_Return) << 0;
    }

    void keyboard()
    {
        QFETCH(int, type);
        QFETCH(int, defaultButton);
        QFETCH(QString, firstFocus);
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(int, result);

        BaseDialogEx dialog(nullptr, QStringLiteral("标题"), QStringLiteral("内容"), type, 14, 0);
        if (defaultButton)
            dialog.setDefaultButton(defaultButton);
        QString focused;
        ModalDriver driver(&dialog, [&]() {
            // Focus and key handling depend on an active window, which a test run without a window
            // manager may not get by itself.
            QApplication::setActiveWindow(&dialog);
            QWidget* focus = dialog.focusWidget();
            const QStringList parts = {"m_btnOk", "m_btnCancle", "m_btnIgnore", "m_lineEdit", "setContentEdit",
                                       "btnClose", "btnMin", "macMinMaxWidget"};
            // The focus can sit on an inner widget, such as the QPushButton within m_btnOk, so the
            // walk climbs the parents until it meets a known name. The title-bar names are in the
            // list so that a focus landing there shows up by name in the failure.
            for (QWidget* w = focus; w && w != &dialog && focused.isEmpty(); w = w->parentWidget()) {
                if (parts.contains(w->objectName()))
                    focused = w->objectName();
            }
            // focusWidget is asked again for each key because every Tab moves it. The name in
            // focused was taken before the first Tab.
            for (int i = 0; i < tabs; ++i)
                QTest::keyClick(dialog.focusWidget(), Qt::Key_Tab);
            QTest::keyClick(dialog.focusWidget(), Qt::Key(key));
        });
        QCOMPARE(dialog.execDialog(), result);
        QVERIFY(!driver.hung());
        QCOMPARE(focused, firstFocus);
    }

    void messageKeyboard_data()
    {
        QTest::addColumn<int>("tabs");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("accepted");

        QTest::newRow("enter accepts") << 0 << int(Qt::Key_Return) << true;
        QTest::newRow("tab to cancel, enter cancels") << 1 << int(Qt::Key_Return) << false;
        QTest::newRow("escape") << 0 << int(Qt::Key_Escape) << false;
    }

    void messageKeyboard()
    {
        QFETCH(int, tabs);
        QFETCH(int, key);
        QFETCH(bool, accepted);

        // The two constructor texts label the buttons here; in other tests setBtnText replaces
        // them before the dialog is shown.
        ErrorMessage box(QStringLiteral("删除"), QStringLiteral("取消"));
        QWidget* first = nullptr;
        ModalDriver driver(&box, [&]() {
            QApplication::setActiveWindow(&box);
            // Stored during the run and compared afterwards, so a mismatch is reported by the test
            // itself and cannot cut the action short and leave the dialog open.
            first = box.focusWidget();
            for (int i = 0; i < tabs; ++i)
                QTest::keyClick(box.focusWidget(), Qt::Key_Tab);
            QTest::keyClick(box.focusWidget(), Qt::Key(key));
        });
        // This is the blocking call for a confirmation. It is made after the driver exists, and
        // the answer is read from box.accepted once it returns.
        box.setConfirmMsg(QStringLiteral("删除会话"), QStringLiteral("确定要删除吗？"));
        QVERIFY(!driver.hung());
        QCOMPARE(first, button(&box, "acceptBtn"));
        QCOMPARE(box.accepted, accepted);
    }

    void tagDialogFocusesItsField()
    {
        ErrorMessage box(QStringLiteral("添加"), QStringLiteral("取消"));
        QWidget* first = nullptr;
        ModalDriver driver(&box, [&]() {
            QApplication::setActiveWindow(&box);
            first = box.focusWidget();
            // Hiding ends the modal run without a tag. The test is about the first focus, so it
            // ignores what showAddTag returns.
            box.hide();
        });
        box.showAddTag(QStringLiteral("添加标签"));
        QVERIFY(!driver.hung());
        QCOMPARE(first, lineEditOf(&box, "AddLineEdit"));
    }

    // Every shown part of a dialog lies inside its window.
    void partsInsideTheWindow_data()
    {
        QTest::addColumn<int>("type");
        for (int type : {180, 190, 200, 260, 275})
            QTest::newRow(qPrintable(QString::number(type))) << type;
    }

    void partsInsideTheWindow()
    {
        QFETCH(int, type);
        // Every flag but 16, so the ignore button is left out and is missing from the list of
        // parts below too.
        BaseDialogEx dialog(nullptr, QStringLiteral("标题"), QStringLiteral("内容"), type, 1 | 2 | 4 | 8 | 32, 0);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (const char* name : {"btnClose", "btnMin", "m_btnOk", "m_btnCancle", "m_checkBox", "titleLabel"}) {
            // The hidden title-bar group has buttons of the same names.
            QWidget* part = QByteArray(name).startsWith("btn")
                                ? dialog.findChild<CIconButtonEx*>(QLatin1String(name))
                                : dialog.findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(part && part->isVisible(), name);
            // mapTo converts the part's corner into dialog coordinates. The rectangle must lie
            // wholly inside, so a part cut off by one pixel at an edge fails as well.
            const QRect inDialog(part->mapTo(&dialog, QPoint(0, 0)), part->size());
            QVERIFY2(dialog.rect().contains(inDialog), name);
        }
    }

    // The message shows whole, up to the screen; beyond that it scrolls.
    void longMessageShowsWhole_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("short") << QStringLiteral("网络已断开") << false;
        // The text has no blank, so the label has to break between ideographs. 360 of them still
        // fit on the screen without scrolling, while the 20000 in the next case do not.
        QTest::newRow("360 ideographs") << QString(360, QChar(0x7F51)) << false;
        QTest::newRow("longer than the screen") << QString(20000, QChar(0x7F51)) << true;
    }

    void longMessageShowsWhole()
    {
        QFETCH(QString, message);
        QFETCH(bool, scrolls);

        ErrorMessage box(QString(), QStringLiteral("确定"));
        bool fits = false;
        bool scrolled = false;
        QString where;
        ModalDriver driver(&box, [&]() {
            auto* label = box.findChild<QLabel*>(QStringLiteral("msgLabel"));
            auto* area = box.findChild<QScrollArea*>(QStringLiteral("msgScroll"));
            auto* bottom = box.findChild<QWidget*>(QStringLiteral("bottomWidget"));
            // The viewport, not the label, is what the reader sees: a long label continues beyond
            // it.
            const QRect shown(area->viewport()->mapTo(&box, QPoint(0, 0)), area->viewport()->size());
            const int bottomTop = bottom->mapTo(&box, QPoint(0, 0)).y();
            where = QStringLiteral("viewport %1..%2, buttons at %3, label %4 needs %5")
                        .arg(shown.top()).arg(shown.bottom()).arg(bottomTop)
                        .arg(label->height()).arg(label->heightForWidth(label->width()));
            // heightForWidth is the height the wrapped text needs at the label's present width. A
            // label lower than that would clip its last lines, even if it lies neatly above the
            // buttons.
            fits = shown.bottom() < bottomTop && box.rect().contains(shown)
                   && label->height() >= label->heightForWidth(label->width());
            // A scroll range above 0 means the content is taller than the viewport.
            scrolled = area->verticalScrollBar()->maximum() > 0;
            // Without scrolling the whole label has to fit the viewport. With scrolling it may be
            // taller, since the rest can be reached.
            fits = fits && (scrolled || label->height() <= shown.height());
            box.hide();
        });
        box.setErrorMsg(QStringLiteral("提示"), message);
        QVERIFY(!driver.hung());
        // The numbers in where were collected during the run, because the geometry behind a
        // failure is hard to rebuild once the box is hidden.
        QVERIFY2(fits, qPrintable(where));
        QCOMPARE(scrolled, scrolls);
        QVERIFY(box.height() <= box.screen()->availableGeometry().height());
    }

    void defaultButtons()
    {
        BaseDialogEx dialog;
        QPushButton* ok = button(&dialog, "m_btnOk");
        QPushButton* cancel = button(&dialog, "m_btnCancle");
        dialog.setDefaultButton(4);
        QVERIFY(ok->isDefault());
        // A button that is already the default stays so when it gets a new text.
        dialog.setButtonText(4, QStringLiteral("好"), QSize(80, 30));
        QVERIFY(ok->isDefault());
        QCOMPARE(ok->text(), QStringLiteral("好"));
        // Setting the text of the other button also makes it the default, and OK loses that role.
        // The order of these calls therefore decides which button Enter presses. For 32, below,
        // the text goes to the check box.
        dialog.setButtonText(8, QStringLiteral("不"), QSize(80, 30));
        QVERIFY(cancel->isDefault());
        QVERIFY(!ok->isDefault());
        dialog.setButtonText(32, QStringLiteral("记住"), QSize(1, 1));
        QCOMPARE(dialog.findChild<QCheckBox*>(QStringLiteral("m_checkBox"))->text(), QStringLiteral("记住"));
    }

    void promptLayout_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<bool>("cut");

        QTest::newRow("one line is centred") << "确定删除吗？" << false << false;
        // The piece has 12 characters, so 4 of them make 48 and fit in three lines. The next case
        // has 72, which do not fit and are cut.
        QTest::newRow("three lines wrap to the left")
            << repeated(QStringLiteral("这是一段很长的提示内容，"), 4) << true << false;
        QTest::newRow("four lines: the third ends in …")
            << repeated(QStringLiteral("这是一段很长的提示内容，"), 6) << true << true;
        // 1 << 20 is 1048576 characters, far more than the label can hold, so the layout has to
        // cope with a text it shows almost nothing of.
        QTest::newRow("1 MB: the third line ends in …") << QString(1 << 20, QChar(0x7F51)) << true << true;
    }

    // The prompt shows what fits between its place and the buttons; a cut shows "…".
    void promptLayout()
    {
        QFETCH(QString, content);
        QFETCH(bool, wrapped);
        QFETCH(bool, cut);

        BaseDialogEx dialog(nullptr, QStringLiteral("提示"), content, 180, 4, 0);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("m_labContent"));
        QCOMPARE(dialog.findChild<QStackedWidget*>(QStringLiteral("bodyPages"))->currentIndex(), 0);
        QCOMPARE(dialog.size(), QSize(288, 158));
        QCOMPARE(label->font().pixelSize(), 12);
        QCOMPARE(label->pos(), QPoint(20, 15));
        QCOMPARE(label->alignment(), wrapped ? Qt::AlignLeft | Qt::AlignTop : Qt::AlignHCenter | Qt::AlignTop);
        QCOMPARE(label->text().contains(QLatin1Char('\n')), wrapped);
        // Wrapping is done by line feeds in the label's text. Taking them out must give back the
        // content exactly, which shows that no character was lost or doubled at a break.
        QString joined = label->text();
        joined.remove(QLatin1Char('\n'));
        if (cut) {
            QVERIFY(joined.endsWith(QChar(0x2026)));
            // chopped(1) drops the ellipsis. What is left has to be the unbroken beginning of the
            // content.
            QVERIFY(content.startsWith(joined.chopped(1)));
        } else {
            QCOMPARE(joined, content);
        }
        if (wrapped) {
            // Every wrapped line fits the label.
            const QFontMetrics metrics(label->font());
            // Each line is measured with the label's own font. A line that is too wide would run
            // out of the label, since the breaks are fixed in the text.
            for (const QString& line : label->text().split(QLatin1Char('\n')))
                QVERIFY2(metrics.horizontalAdvance(line) <= label->width(), qPrintable(line));
        }
        // Every line's glyphs stand above the buttons.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const QFontMetrics metrics(label->font());
        const int lines = label->text().count(QLatin1Char('\n')) + 1;
        // The last baseline is the label's top, plus one line height for each line above, plus the
        // ascent. For three lines with height 16 and ascent 12 that is 2 * 16 + 12 = 44 below the
        // top. The part of the glyphs under the baseline is not counted.
        const int lastBaseline =
            label->mapTo(&dialog, QPoint(0, 0)).y() + (lines - 1) * metrics.height() + metrics.ascent();
        const int buttons = dialog.findChild<QWidget*>(QStringLiteral("bottomWidget"))->mapTo(&dialog, QPoint(0, 0)).y();
        QVERIFY2(lastBaseline <= buttons, qPrintable(QStringLiteral("%1 > %2").arg(lastBaseline).arg(buttons)));
        if (cut)
            QCOMPARE(lines, 3);
    }

    void openRebuilds()
    {
        BaseDialogEx dialog(nullptr, QStringLiteral("改名"), QStringLiteral("名称："), 200, 14, 0);
        // What is set through the dialog's own methods, here the field's text and the OK label,
        // has to survive open().
        dialog.setEditText(QStringLiteral("原来"));
        dialog.setButtonText(4, QStringLiteral("保存"), QSize(70, 30));
        auto* title = dialog.findChild<QLabel*>(QStringLiteral("titleLabel"));
        auto* pages = dialog.findChild<QStackedWidget*>(QStringLiteral("bodyPages"));
        // From here to the size limits the test changes child widgets and limits behind the
        // dialog's back. open() has to put back title, page, cancel button, field and size.
        title->setText(QStringLiteral("x"));
        pages->setCurrentIndex(3);
        dialog.findChild<QWidget*>(QStringLiteral("m_btnCancle"))->hide();
        lineEditOf(&dialog, "m_lineEdit")->setText(QStringLiteral("changed"));
        dialog.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        dialog.setMinimumSize(0, 0);

        // open() returns at once, unlike execDialog, so no ModalDriver is needed and the checks
        // run while the dialog is showing.
        dialog.open();
        QVERIFY(dialog.isVisible());
        QCOMPARE(title->text(), QStringLiteral("改名"));
        // Page 1 belongs to the type with the one-line field; the plain prompt in promptLayout
        // uses page 0.
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(dialog.size(), QSize(288, 158));
        QVERIFY(dialog.findChild<QWidget*>(QStringLiteral("m_btnCancle"))->isVisible());
        QCOMPARE(lineEditOf(&dialog, "m_lineEdit")->text(), QStringLiteral("原来"));
        QCOMPARE(button(&dialog, "m_btnOk")->text(), QStringLiteral("保存"));
        dialog.reject();
    }

    void links_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QString>("opened");  // empty: nothing reaches the desktop

        // This address is a command rather than a target: the dialog copies the text given to
        // setCopyText and opens nothing.
        QTest::newRow("copy") << "http://copy" << true << "";
        QTest::newRow("copy with blanks and line feed") << " http://co\npy \n" << true << "";
        QTest::newRow("https") << "https://example.com/a?b=1" << false << "https://example.com/a?b=1";
        QTest::newRow("http") << "http://example.com/" << false << "http://example.com/";
        QTest::newRow("mailto") << "mailto:someone@example.com" << false << "mailto:someone@example.com";
        QTest::newRow("file") << "file:///etc/passwd" << false << "";
        QTest::newRow("ftp") << "ftp://example.com/x" << false << "";
        QTest::newRow("script") << "javascript:alert(1)" << false << "";
        // An allowed scheme is not enough. The address has no host, so it is refused like the
        // file, ftp and script links above.
        QTest::newRow("http without host") << "http:///x" << false << "";
    }

    void links()
    {
        QFETCH(QString, link);
        QFETCH(bool, copied);
        QFETCH(QString, opened);

        BaseDialogEx dialog(nullptr, QStringLiteral("邮箱"), QStringLiteral("a@example.com"), 180, 4, 0);
        dialog.setCopyText(QStringLiteral("a@example.com"));
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("m_labContent"));
        dialog.slot_linkActivated(link);
        // init emptied the clipboard, so an empty text here means that the link really copied
        // nothing.
        QCOMPARE(QApplication::clipboard()->text(), copied ? QStringLiteral("a@example.com") : QString());
        // The label shows the bare text key because the tests install no translator.
        if (copied)
            QCOMPARE(label->text(), QStringLiteral("copymailAddressSuccess"));
        QCOMPARE(m_urls.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});

        if (copied)
            return;
        // The message box's text follows the same scheme rule.
        m_urls.opened.clear();
        ErrorMessage box(QString(), QStringLiteral("确定"));
        // Emitting the label's signal goes through the connection made by the box, so the check
        // covers the wiring as well as the scheme rule.
        emit box.findChild<QLabel*>(QStringLiteral("msgLabel"))->linkActivated(link);
        QCOMPARE(m_urls.opened, opened.isEmpty() ? QList<QUrl>() : QList<QUrl>{QUrl(opened)});
    }

    // ---- message dialog ----

    void confirm_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("acceptText");

        QTest::newRow("accept") << "删除这条消息？" << "accept" << true << "删除";
        QTest::newRow("bottom close") << "删除这条消息？" << "closeBtn" << false << "删除";
        QTest::newRow("title close") << "删除这条消息？" << "btnClose" << false << "删除";
        QTest::newRow("escape keeps the flag") << "删除这条消息？" << "escape" << false << "删除";
        // A message that contains lookupHistoryMsg changes the accept button's text to readrecord,
        // overriding what setBtnText set. The match is case-sensitive, as the next case shows, and
        // the message itself is displayed unchanged.
        QTest::newRow("history message renames accept")
            << "消息已撤回 lookupHistoryMsg" << "accept" << true << "readrecord";
        QTest::newRow("other case does not rename")
            << "消息已撤回 lookuphistorymsg" << "accept" << true << "删除";
    }

    void confirm()
    {
        QFETCH(QString, message);
        QFETCH(QString, action);
        QFETCH(bool, accepted);
        QFETCH(QString, acceptText);

        ErrorMessage box(QString(), QStringLiteral("确定"));
        box.setBtnText(QStringLiteral("删除"), QStringLiteral("取消"));
        ModalDriver driver(&box, [&]() {
            // Inside the lambda QVERIFY returns from the lambda alone. If it fails, no button is
            // pressed, and the dialog stays open until the driver's guard hides it.
            QVERIFY(button(&box, "acceptBtn")->isDefault());
            QVERIFY(button(&box, "acceptBtn")->isEnabled());
            if (action == QLatin1String("accept"))
                QTest::mouseClick(button(&box, "acceptBtn"), Qt::LeftButton);
            else if (action == QLatin1String("closeBtn"))
                QTest::mouseClick(button(&box, "closeBtn"), Qt::LeftButton);
            else if (action == QLatin1String("btnClose"))
                QTest::mouseClick(iconButton(&box, "btnClose"), Qt::LeftButton);
            else
                QTest::keyClick(&box, Qt::Key_Escape);
        });
        box.setConfirmMsg(QStringLiteral("提示"), message);
        QVERIFY(driver.sawVisible());
        QVERIFY(!driver.hung());
        QVERIFY(!box.isVisible());
        // Of the four ways out, accept alone leaves this true. Both close buttons and Escape leave
        // it false.
        QCOMPARE(box.accepted, accepted);
        QCOMPARE(button(&box, "acceptBtn")->text(), acceptText);
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("msgLabel"))->text(), message);
    }

    void informationShowsWholeMessage()
    {
        const QString message = repeated(QStringLiteral("文件上传失败，请检查网络后重试。"), 8);
        ErrorMessage box(QString(), QStringLiteral("确定"));
        ModalDriver driver(&box, [&]() {
            // Plain information has nothing to accept, so the accept button is hidden and the
            // close button becomes the default. That is why Enter closes the box in the step
            // below.
            QVERIFY(!box.findChild<QWidget*>(QStringLiteral("acceptBtn"))->isVisible());
            QVERIFY(button(&box, "closeBtn")->isDefault());
            // Enter takes the default button.
            QTest::keyClick(&box, Qt::Key_Return);
        });
        box.setErrorMsg(QStringLiteral("提示"), message);
        QVERIFY(!driver.hung());
        QVERIFY(!box.isVisible());
        auto* label = box.findChild<QLabel*>(QStringLiteral("msgLabel"));
        QCOMPARE(label->text(), message);
        QVERIFY(label->wordWrap());
    }

    void tagPaste_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");

        // A tag holds 14 display units, an ideograph counting 2 and a letter 1. Eight ideographs
        // would be 16, so seven stay; six with two letters are exactly 14; after 13 letters an
        // ideograph would make 15 and is left out.
        const QString eight = QStringLiteral("一二三四五六七八");
        QTest::newRow("eight ideographs keep seven") << eight << eight.left(7);
        QTest::newRow("twenty letters keep fourteen")
            << QStringLiteral("abcdefghijklmnopqrst") << QStringLiteral("abcdefghijklmn");
        QTest::newRow("six ideographs and two letters fit")
            << QStringLiteral("一二三四五六ab") << QStringLiteral("一二三四五六ab");
        QTest::newRow("ideograph over the limit is left out")
            << QStringLiteral("abcdefghijklm一") << QStringLiteral("abcdefghijklm");
        // The four bytes are one character, which QString stores as two code units. After 13
        // letters there is room for one unit, and the character must go as a whole, not leave half
        // a pair behind.
        QTest::newRow("no pair is cut in half")
            << (QStringLiteral("abcdefghijklm") + QString::fromUtf8("\xF0\x9F\x98\x80"))
            << QStringLiteral("abcdefghijklm");
        QTest::newRow("empty clipboard changes nothing") << QString() << QStringLiteral("旧");
    }

    void tagPaste()
    {
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);

        ErrorMessage box(QString(), QStringLiteral("取消"));
        QLineEdit* edit = lineEditOf(&box, "AddLineEdit");
        QVERIFY(edit);
        // Before the tag page is shown, Ctrl+V does nothing at all.
        QApplication::clipboard()->setText(QStringLiteral("粘贴"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit->text(), QString());

        QString seen;
        ModalDriver driver(&box, [&]() {
            // The old text is in the field first. As it is missing from the expected results, they
            // show that a paste replaces the content rather than adding to it, except when the
            // clipboard is empty.
            edit->setText(QStringLiteral("旧"));
            if (clipboard.isEmpty())
                QApplication::clipboard()->clear();
            else
                QApplication::clipboard()->setText(clipboard);
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            seen = edit->text();
            QTest::mouseClick(button(&box, "acceptBtn"), Qt::LeftButton);
        });
        const QString tag = box.showAddTag(QStringLiteral("添加标签"));
        QVERIFY(!driver.hung());
        QCOMPARE(seen, expected);
        // The returned tag equals what the field showed, so accepting does not shorten it further.
        QCOMPARE(tag, expected);
        QVERIFY(box.accepted);
    }

    void blankTagIsRefused()
    {
        ErrorMessage box(QString(), QStringLiteral("取消"));
        QLineEdit* edit = lineEditOf(&box, "AddLineEdit");
        auto* error = box.findChild<QLabel*>(QStringLiteral("lblerror"));
        bool stayedOpen = false;
        ModalDriver driver(&box, [&]() {
            edit->setText(QStringLiteral("   "));
            // Blanks alone do not count as a tag, so the accept button is already disabled while
            // they are typed.
            QVERIFY(!button(&box, "acceptBtn")->isEnabled());
            // A click on the disabled button would do nothing, so the slot is called directly. It
            // has to refuse on its own, keep the dialog open and show the error.
            box.slot_clickedAccptBtn();
            stayedOpen = box.isVisible() && error->isVisible();
            QCOMPARE(error->text(), QStringLiteral("tagcannotspace"));
            // A real tag enables the button again, and this time the click ends the run.
            edit->setText(QStringLiteral("同事"));
            QVERIFY(button(&box, "acceptBtn")->isEnabled());
            QTest::mouseClick(button(&box, "acceptBtn"), Qt::LeftButton);
        });
        QCOMPARE(box.showAddTag(QStringLiteral("添加标签")), QStringLiteral("同事"));
        QVERIFY(!driver.hung());
        QVERIFY(stayedOpen);
    }

    void replyLength_data()
    {
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("cursorAt");  // -1: where the initial text leaves it
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("expectedCursor");

        // The reply limit is 200 display units, an ideograph counting 2, so 250 letters are cut to
        // 200 and 150 ideographs to 100. With 199 letters there is room for one more letter, but
        // not for an ideograph, which would make 201.
        const QString a199 = repeated(QStringLiteral("a"), 199);
        QTest::newRow("over-long latin set by code")
            << repeated(QStringLiteral("a"), 250) << -1 << "" << repeated(QStringLiteral("a"), 200) << 200;
        QTest::newRow("over-long ideographs set by code")
            << repeated(QStringLiteral("中"), 150) << -1 << "" << repeated(QStringLiteral("中"), 100) << 100;
        QTest::newRow("typing past the limit") << a199 << 199 << "bc" << a199 + "b" << 200;
        QTest::newRow("ideograph straddles the limit") << a199 << 199 << "中" << a199 << 199;
        // The text is already full at 200 units. Typing in the middle is refused and the cursor
        // stays at 100; the end of the text is not pushed out to make room.
        QTest::newRow("typing in the middle")
            << repeated(QStringLiteral("a"), 100) + repeated(QStringLiteral("b"), 100) << 100 << "xy"
            << repeated(QStringLiteral("a"), 100) + repeated(QStringLiteral("b"), 100) << 100;
        // 98 ideographs take 196 units, which leaves 4. Two of the three pasted ones fit, and the
        // cursor ends behind them at 100.
        QTest::newRow("paste over the limit keeps its head")
            << repeated(QStringLiteral("中"), 98) << 98 << "一二三" << repeated(QStringLiteral("中"), 98) + "一二"
            << 100;
        QTest::newRow("room left") << QStringLiteral("你好") << 2 << "abc" << QStringLiteral("你好abc") << 5;
    }

    void replyLength()
    {
        QFETCH(QString, initial);
        QFETCH(int, cursorAt);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, expectedCursor);

        ErrorMessage box(QString(), QStringLiteral("取消"));
        auto* edit = box.findChild<CTextEditEx*>(QStringLiteral("AutoReplytextEdit"));
        QVERIFY(edit);
        QString seen;
        int cursor = -1;
        ModalDriver driver(&box, [&]() {
            if (cursorAt >= 0) {
                // textCursor returns a copy, so the new position takes effect only once it is
                // handed back with setTextCursor.
                QTextCursor at = edit->textCursor();
                at.setPosition(cursorAt);
                edit->setTextCursor(at);
            }
            // One character at a time, as typed; a paste arrives in one piece.
            if (QTest::currentDataTag() == QByteArray("paste over the limit keeps its head"))
                edit->insertPlainText(typed);
            else
                for (const QChar ch : typed)
                    edit->insertPlainText(QString(ch));
            seen = edit->toPlainText();
            cursor = edit->textCursor().position();
            QTest::mouseClick(button(&box, "acceptBtn"), Qt::LeftButton);
        });
        const QString reply = box.showTextEdit(QStringLiteral("自动回复"), initial);
        QVERIFY(!driver.hung());
        QCOMPARE(seen, expected);
        QCOMPARE(cursor, expectedCursor);
        // Measured in display units, not characters: 100 ideographs already reach 200.
        QVERIFY(CommonFun::getDisplayLength(seen) <= 200);
        QCOMPARE(reply, expected);
    }

    void hotKeyNotice_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");

        // Types 0 and 1 have a first sentence of their own and share the second. Other types, here
        // 2, get the general pair.
        QTest::newRow("pick-up") << 0 << "yourPickMsgHotKeyUsedAndRevise" << "makeSureFunction";
        QTest::newRow("screenshot") << 1 << "yourScreenCutHotKeyUsedAndRevise" << "makeSureFunction";
        QTest::newRow("other") << 2 << "yourHotKeyUsedAndRevise" << "makeSureCanBeUsed";
    }

    void hotKeyNotice()
    {
        QFETCH(int, type);
        QFETCH(QString, first);
        QFETCH(QString, second);

        ErrorMessage box(QString(), QStringLiteral("确定"));
        QSignalSpy openSettings(&box, &ErrorMessage::signal_OpenSysSetUi);
        // This call does not block, so the test goes on while the notice is visible and needs no
        // ModalDriver.
        box.showHotKeyConflict(QStringLiteral("热键冲突"), type);
        QVERIFY(box.isVisible());
        QVERIFY(!box.isModal());
        auto* pages = box.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        auto* label8 = box.findChild<QLabel*>(QStringLiteral("label_8"));
        QCOMPARE(pages->currentIndex(), 4);
        QCOMPARE(label8->text(), first);
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("label_9"))->text(), second);
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("label_10"))->text(), QStringLiteral("period"));

        // A language change puts the notice back as it was.
        label8->clear();
        box.findChild<QLabel*>(QStringLiteral("titlelabel"))->clear();
        pages->setCurrentIndex(0);
        // The label, title and page were spoiled just above, so the checks after the event can
        // pass only if the notice is rebuilt. sendEvent delivers at once, without an event loop.
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(&box, &change);
        QCOMPARE(label8->text(), first);
        QCOMPARE(pages->currentIndex(), 4);
        QCOMPARE(box.findChild<QLabel*>(QStringLiteral("titlelabel"))->text(), QStringLiteral("热键冲突"));

        // Set to true first, so that the false further down is the work of the link and not just
        // the starting value.
        box.accepted = true;
        emit box.findChild<HotLabel*>(QStringLiteral("label_11"))->linkActivated(QStringLiteral("#"));
        QCOMPARE(openSettings.count(), 1);
        QVERIFY(!box.accepted);
        QVERIFY(!box.isVisible());
        // The "#" link is handled inside the box by signal_OpenSysSetUi and must not reach the
        // desktop.
        QVERIFY(m_urls.opened.isEmpty());
    }

    void dragStopsShortOfOrigin_data()
    {
        QTest::addColumn<bool>("messageBox");
        QTest::newRow("generic dialog") << false;
        QTest::newRow("message dialog") << true;
    }

    void dragStopsShortOfOrigin()
    {
        QFETCH(bool, messageBox);
        // Both kinds go through the QDialog base class, so one body tests the same dragging rule
        // for each.
        std::unique_ptr<QDialog> dialog;
        if (messageBox)
            dialog = std::make_unique<ErrorMessage>(QString(), QStringLiteral("确定"));
        else
            dialog = std::make_unique<BaseDialogEx>(nullptr, QStringLiteral("t"), QStringLiteral("c"), 180, 14, 0);
        dialog->move(100, 100);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        // Read back instead of assumed, because the platform may place the window somewhere other
        // than 100, 100.
        const QPoint start = dialog->frameGeometry().topLeft();

        // The events are built by hand to control the global position, which decides the drag. The
        // local position is worked out afresh for each event because the window may have moved. As
        // Qt does for real moves, a move names no button of its own and lists the held ones in
        // buttons.
        const auto send = [&](QEvent::Type type, const QPoint& global, Qt::MouseButtons buttons) {
            QMouseEvent event(type, dialog->mapFromGlobal(global), global,
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                              Qt::NoModifier);
            QApplication::sendEvent(dialog.get(), &event);
        };
        // Pressed 10, 10 inside the window: a pointer at 10, 10 would put it at 0, 0.
        send(QEvent::MouseButtonPress, start + QPoint(10, 10), Qt::LeftButton);
        send(QEvent::MouseMove, QPoint(10, 10), Qt::LeftButton);
        QCOMPARE(dialog->frameGeometry().topLeft(), start);
        // The window follows the pointer less the grip: 60, 70 minus 10, 10 gives 50, 60. The
        // refused move before it did not end the drag.
        send(QEvent::MouseMove, QPoint(60, 70), Qt::LeftButton);
        QTRY_COMPARE(dialog->frameGeometry().topLeft(), QPoint(50, 60));
        send(QEvent::MouseButtonRelease, QPoint(60, 70), Qt::NoButton);
        // After the release no button is held, so this move must leave the window where it is.
        send(QEvent::MouseMove, QPoint(200, 200), Qt::NoButton);
        QCOMPARE(dialog->frameGeometry().topLeft(), QPoint(50, 60));
    }

    // For a person's eye, under Xvfb: VEMBRO_SCREENSHOT=<png path>.
    void screenshotForTheEye()
    {
        const QString target = qEnvironmentVariable("VEMBRO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("set VEMBRO_SCREENSHOT to a PNG path to take the screenshot");

        QList<QPixmap> shots;
        // The caller owns the returned driver and has to keep it in a variable until the blocking
        // call has returned; destroying it earlier would cancel the pending grab. shots is
        // captured by reference, the dialog pointer by value.
        const auto grabLater = [&shots](QDialog* dialog, std::function<void()> prepare) {
            return new ModalDriver(dialog, [&shots, dialog, prepare]() {
                if (prepare)
                    prepare();
                // A dialog grabbed before it is exposed might not have its final look. If the wait
                // fails, the lambda returns without hiding the dialog, and the driver's guard does
                // that later.
                QVERIFY(QTest::qWaitForWindowExposed(dialog));
                shots.append(dialog->grab());
                dialog->hide();
            });
        };

        ErrorMessage confirm(QString(), QStringLiteral("确定"));
        confirm.setBtnText(QStringLiteral("删除"), QStringLiteral("取消"));
        std::unique_ptr<ModalDriver> d1(grabLater(&confirm, {}));
        confirm.setConfirmMsg(QStringLiteral("删除会话"),
                              QStringLiteral("确定要删除与张三的会话吗？删除后聊天记录将无法恢复。"));

        ErrorMessage info(QString(), QStringLiteral("确定"));
        std::unique_ptr<ModalDriver> d2(grabLater(&info, {}));
        info.setErrorMsg(QStringLiteral("提示"),
                         QStringLiteral("文件发送失败 (file too large). 详见 <a href=\"https://example.com\">帮助</a>"));

        ErrorMessage reply(QString(), QStringLiteral("取消"));
        reply.setBtnText(QStringLiteral("保存"), QStringLiteral("取消"));
        std::unique_ptr<ModalDriver> d3(grabLater(&reply, {}));
        reply.showTextEdit(QStringLiteral("自动回复"), QStringLiteral("您好，我现在有事不在，稍后回复您。"));

        ErrorMessage tag(QString(), QStringLiteral("取消"));
        tag.setBtnText(QStringLiteral("添加"), QStringLiteral("取消"));
        // Accept is triggered with nothing entered, so the picture is taken after the dialog has
        // dealt with an empty tag.
        std::unique_ptr<ModalDriver> d4(grabLater(&tag, [&tag]() { tag.slot_clickedAccptBtn(); }));
        tag.showAddTag(QStringLiteral("添加标签"));

        ErrorMessage hotKey(QString(), QStringLiteral("确定"));
        // The notice does not block, so it is grabbed directly here and not by a driver.
        hotKey.showHotKeyConflict(QStringLiteral("热键冲突"), 1);
        QVERIFY(QTest::qWaitForWindowExposed(&hotKey));
        shots.append(hotKey.grab());
        hotKey.hide();

        BaseDialogEx prompt(nullptr, QStringLiteral("提示"),
                            QStringLiteral("确定要退出当前企业吗？退出后将无法查看该企业的通讯录和应用。"), 180,
                            14 | 32, 0);
        std::unique_ptr<ModalDriver> d5(grabLater(&prompt, {}));
        prompt.execDialog();

        BaseDialogEx rename(nullptr, QStringLiteral("重命名分组"), QStringLiteral("分组名："), 200, 14, 0);
        rename.setEditText(QStringLiteral("我的表情"));
        std::unique_ptr<ModalDriver> d6(grabLater(&rename, {}));
        rename.execDialog();

        BaseDialogEx upgrade(nullptr, QStringLiteral("版本升级"),
                             QStringLiteral("发现新版本 3.2.0：\n1. 消息支持撤回后重新编辑\n2. 修复已知问题"), 260,
                             14 | 32, 5);
        std::unique_ptr<ModalDriver> d7(grabLater(&upgrade, {}));
        upgrade.execDialog();

        // Seven shots from the drivers and one of the hot-key notice. Fewer means that a grab was
        // skipped.
        QCOMPARE(shots.size(), 8);
        // Two columns on grey, so the translucent corners and the shadow show.
        const int columnWidth = 560;
        int rowHeight = 0;
        for (const QPixmap& shot : shots)
            rowHeight = qMax(rowHeight, shot.height());
        // Rounds up, so an odd number of shots would get a last row of its own: 8 give 4 rows, 7
        // would give 4 as well.
        const int rows = (shots.size() + 1) / 2;
        // Two columns of 560 with 10 pixels at the left, between them and at the right make 1150.
        // Every row takes the tallest shot's height plus 10.
        QImage sheet(2 * columnWidth + 30, rows * (rowHeight + 10) + 10, QImage::Format_ARGB32);
        sheet.fill(QColor(QStringLiteral("#c8c8c8")));
        QPainter painter(&sheet);
        // Fills row by row. Shot 3 goes to column 1 of row 1, at x = 10 + 570 = 580 and y = 10 +
        // rowHeight + 10.
        for (int i = 0; i < shots.size(); ++i)
            painter.drawPixmap(10 + (i % 2) * (columnWidth + 10), 10 + (i / 2) * (rowHeight + 10), shots.at(i));
        // The painter has to let go of the image before it is saved, so that all drawing has
        // reached it.
        painter.end();
        QVERIFY(sheet.save(target));
    }
};

// Creates the QApplication that widgets need and runs the test class. The moc include after it is
// required because classes with Q_OBJECT are defined in a source file.
QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
