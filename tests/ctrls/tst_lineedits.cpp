/*
 * Qt Test cases for the line edit controls: they drive the inner QLineEdit with synthetic key,
 * mouse, focus and hover events and check the text, cursor, signals, style sheet and child buttons
 * that result. The length limits get the largest share, through tables of rows whose initial text,
 * limit and expected outcome are fed to one test body per table. The tests share global
 * application data set up once before the first of them, plus the process-wide skin and clipboard,
 * so a test that changes the skin has to put it back. One case renders a picture on request, and
 * the last two check that scaling for the screen resolution reaches nested buttons exactly once.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CLineEditEx.h"
#include "ctrls/CMenuEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/CSearchLineEditEx.h"
#include "ctrls/MyLabel.h"
#include "ctrls/TipLabel.h"

#include "DpiChild.h"
#include "TempHome.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QPainter>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// Selects the setter that setLimit calls. The rows fix what is counted: under Weighted a letter
// costs 1 and an ideograph or emoji 2, whatever the "Byte" in the setter's name suggests, while
// under Characters each of them costs 1.
enum Limit { Weighted, Characters };

// The kind is a plain int because it comes out of a test table; a value other than Weighted
// selects the character limit.
void setLimit(CLineEditEx& edit, int kind, int maximum)
{
    if (kind == Weighted)
        edit.setMaxByteLength(maximum);
    else
        edit.setMaxLength(maximum);
}

// QTest::keyClicks takes ASCII only; an ideograph arrives as a key event carrying its text,
// as an input method would hand over a committed character.
void typeText(QWidget* widget, const QString& text)
{
    // One key event per character: an emoji arrives as its surrogate pair, as input methods send it.
    for (int i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        // The ASCII branch has to finish with continue, or the same character would be sent a
        // second time by the key event below.
        if (ch.unicode() < 0x80) {
            QTest::keyClicks(widget, QString(ch));
            continue;
        }
        // A high surrogate takes the next unit with it. If it is the last unit of the string it
        // goes out alone, so mid never has to reach past the end.
        const int length = ch.isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, text.mid(i, length), Qt::NoModifier);
        // Together with the loop's own ++i this steps over the low surrogate. For "a", an emoji
        // and "b" the units are 0, 1-2 and 3: at i = 1 the length is 2, i becomes 2, and the loop
        // goes on at 3 with "b".
        i += length - 1;
    }
}

// Delivers the event straight to the widget, so the handlers run before this returns and the test
// needs neither an active window nor a focus change by the window system. The widget does not
// become the application's focus widget through this.
void sendFocus(QWidget* widget, QEvent::Type type)
{
    QFocusEvent event(type, Qt::OtherFocusReason);
    QApplication::sendEvent(widget, &event);
}

}

// Qt Test calls the private slots in the order of declaration, and runs a slot once per row when a
// slot of the same name with the suffix _data exists. The controls are local to each test, so only
// the two members, the skin and the clipboard outlive one.
class TestLineEdits : public QObject
{
    Q_OBJECT

private:
    // Declared before the global data so that it is also destroyed after it.
    std::unique_ptr<TempHome> m_home;
    // Owned here; CommonFun is handed only the raw pointer, which must be withdrawn before this is
    // reset.
    std::unique_ptr<CGlobalData> m_context;

private slots:
    // The home comes first and is checked before the global data is built, so that nothing is
    // constructed on top of an unusable one. If the check fails, Qt Test runs none of the test
    // functions.
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
    }

    // Undoes initTestCase in reverse: CommonFun lets go of the pointer before the object dies, and
    // the home goes last. Resetting is harmless if the setup stopped early and a member is still
    // null.
    void cleanupTestCase()
    {
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_home.reset();
    }

    // Each initial text already fits its limit, so the outcome is due to the typing alone. The
    // cursor column counts UTF-16 units, not characters, and the kind is cast to int because a
    // value must have exactly the type its column was declared with.
    void typingKeepsTheLimit_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursor");

        QTest::newRow("eleventh letter dropped")
            << int(Weighted) << 10 << QString() << QStringLiteral("abcdefghijk")
            << QStringLiteral("abcdefghij") << 10;
        // Nine letters weigh 9 and the ideograph 2, which makes 11 against 10, so the ideograph
        // goes although one unit of weight is left unused.
        QTest::newRow("ideograph after nine letters dropped")
            << int(Weighted) << 10 << QStringLiteral("abcdefghi") << QStringLiteral("中")
            << QStringLiteral("abcdefghi") << 9;
        QTest::newRow("tenth letter kept")
            << int(Weighted) << 10 << QStringLiteral("abcdefghi") << QStringLiteral("j")
            << QStringLiteral("abcdefghij") << 10;
        // The four ideographs arrive one at a time. The first brings the weight to 2; each later
        // one would make it 4 against 3 and is dropped in its turn.
        QTest::newRow("weighted 3 keeps one ideograph")
            << int(Weighted) << 3 << QString() << QStringLiteral("中文汉字") << QStringLiteral("中") << 1;
        QTest::newRow("characters 3 keeps three ideographs")
            << int(Characters) << 3 << QString() << QStringLiteral("中文汉字")
            << QStringLiteral("中文汉") << 3;
        // 2 for "ab" and 2 for the ideograph fill the limit of 4 exactly, so the ideograph stays
        // and the "c" after it is refused.
        QTest::newRow("ideograph on the edge of the weight")
            << int(Weighted) << 4 << QStringLiteral("ab") << QStringLiteral("中c")
            << QStringLiteral("ab中") << 3;
        // An emoji is two UTF-16 units: it goes whole or stays whole, never half.
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        QTest::newRow("emoji over the weight by one")
            << int(Weighted) << 10 << QStringLiteral("abcdefghi") << smile << QStringLiteral("abcdefghi") << 9;
        // 9 + 2 = 11 just fits. The cursor also ends at 11, here because the emoji occupies two
        // UTF-16 units.
        QTest::newRow("emoji fits the weight")
            << int(Weighted) << 11 << QStringLiteral("abcdefghi") << smile << QStringLiteral("abcdefghi") + smile
            << 11;
        // Two letters and one emoji make three characters, so the second emoji is dropped. The
        // cursor is 4, not 3, since it counts the emoji as two units.
        QTest::newRow("emoji is one character")
            << int(Characters) << 3 << QStringLiteral("ab") << smile + smile << QStringLiteral("ab") + smile << 4;
        QTest::newRow("emoji after a full field")
            << int(Characters) << 2 << QStringLiteral("ab") << smile << QStringLiteral("ab") << 2;
    }

    // The text is set before the limit and leaves the cursor at its end, which is where the typed
    // characters go in. They are sent to the inner line edit, as a user's keys would be.
    void typingKeepsTheLimit()
    {
        QFETCH(int, kind);
        QFETCH(int, maximum);
        QFETCH(QString, initial);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        QFETCH(int, cursor);

        CLineEditEx edit;
        edit.setText(initial);
        setLimit(edit, kind, maximum);
        typeText(edit.getLineEdit(), typed);
        QCOMPARE(edit.getLineEdit()->text(), expected);
        QCOMPARE(edit.cursorPosition(), cursor);
    }

    // The limit is applied after the character has gone in, not by refusing the key. A listener
    // therefore gets textChanged twice for one key, first with "abcd" over the limit and then with
    // the cut "abc", and must cope with the first.
    void listenersSeeTheLongTextFirst()
    {
        CLineEditEx edit;
        edit.setMaxByteLength(3);
        edit.setText(QStringLiteral("abc"));
        QSignalSpy changed(&edit, &CLineEditEx::textChanged);
        typeText(edit.getLineEdit(), QStringLiteral("d"));
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("abcd"));
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("abc"));
    }

    // Uses a field filled to its limit of 4, where a cut triggered by just any key would show.
    // Backspace at the end removes the ideograph, Delete at the start removes "a", and "b" is
    // left.
    void movingAndDeletingNeverCut()
    {
        CLineEditEx edit;
        edit.setMaxByteLength(4);
        typeText(edit.getLineEdit(), QStringLiteral("ab中"));
        QLineEdit* line = edit.getLineEdit();
        QTest::keyClick(line, Qt::Key_Left);
        QTest::keyClick(line, Qt::Key_Home);
        QTest::keyClick(line, Qt::Key_End);
        QTest::keyClick(line, Qt::Key_Backspace);
        QTest::keyClick(line, Qt::Key_Home);
        QTest::keyClick(line, Qt::Key_Delete);
        QCOMPARE(line->text(), QStringLiteral("b"));
        // The cursor is still at the start after Delete, so the ideograph lands before "b"; 2 + 1
        // = 3 is within 4 and nothing is cut.
        typeText(line, QStringLiteral("文"));
        QCOMPARE(line->text(), QStringLiteral("文b"));
    }

    // All limits here are weighted. The position is where the clipboard text goes in, and the rows
    // pin down which of the pasted characters give way; the text that was there before stays
    // whole.
    void pasteKeepsTheLimit_data()
    {
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursor");

        // 4 + 3 = 7 against 5: "Y" and "Z" go, and the cursor stands after the remaining "X" at 3.
        QTest::newRow("over by two: last two pasted dropped")
            << 5 << QStringLiteral("abcd") << 2 << QStringLiteral("XYZ") << QStringLiteral("abXcd") << 3;
        // 7 against 6: a single character has to go, and it is "X", the first one pasted. The
        // cursor ends after "YZ" at 4.
        QTest::newRow("over by one: first pasted dropped")
            << 6 << QStringLiteral("abcd") << 2 << QStringLiteral("XYZ") << QStringLiteral("abYZcd") << 4;
        // 2 + 6 = 8 against 6 is over by a weight of 2, which is one ideograph. As in the row
        // above, the first one pasted goes.
        QTest::newRow("ideographs over by one character")
            << 6 << QStringLiteral("ab") << 2 << QStringLiteral("中文字") << QStringLiteral("ab文字") << 4;
        QTest::newRow("fits") << 7 << QStringLiteral("abcd") << 4 << QStringLiteral("XYZ")
                              << QStringLiteral("abcdXYZ") << 7;
        // A full field has room for neither character, so both are dropped and the cursor is back
        // at 0.
        QTest::newRow("paste at the start of a full field")
            << 4 << QStringLiteral("abcd") << 0 << QStringLiteral("XY") << QStringLiteral("abcd") << 0;
    }

    // Each initial text fits its limit, so setting the limit cuts nothing and the position set
    // next is the one the paste uses. The clipboard has to be filled before Ctrl+V is sent.
    void pasteKeepsTheLimit()
    {
        QFETCH(int, maximum);
        QFETCH(QString, initial);
        QFETCH(int, position);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);
        QFETCH(int, cursor);

        CLineEditEx edit;
        edit.setText(initial);
        edit.setMaxByteLength(maximum);
        edit.setCursorPosition(position);
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(edit.getLineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.getLineEdit()->text(), expected);
        QCOMPARE(edit.cursorPosition(), cursor);
    }

    void pasteWithEmptyClipboardDoesNothing()
    {
        CLineEditEx edit;
        edit.setText(QStringLiteral("abcd"));
        // Selects "bc", so that a paste of nothing would have something to destroy.
        edit.getLineEdit()->setSelection(1, 2);
        QApplication::clipboard()->clear();
        QSignalSpy changed(&edit, &CLineEditEx::textChanged);
        // A bare QLineEdit would replace the selection with nothing.
        QTest::keyClick(edit.getLineEdit(), Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(edit.getLineEdit()->text(), QStringLiteral("abcd"));
        QCOMPARE(changed.count(), 0);
    }

    // A limit set on text that is too long removes characters backwards from the cursor until the
    // text fits or nothing is left before the cursor. Text after the cursor is never touched, so
    // the result may remain over the limit.
    void settingTheLimitCutsBeforeTheCursor_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<QString>("initial");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("cursor");

        QTest::newRow("weighted 4") << int(Weighted) << 4 << QStringLiteral("ab中文") << 4
                                    << QStringLiteral("ab中") << 3;
        // The weight is 6. Dropping the last ideograph gives 4, one under the limit, since half a
        // character cannot be kept.
        QTest::newRow("weighted 5 leaves one under") << int(Weighted) << 5 << QStringLiteral("ab中文") << 4
                                                     << QStringLiteral("ab中") << 3;
        // 6 against 4 with the cursor after "d": "d" and "c" are removed, "ef" stays, and the
        // cursor moves back from 4 to 2.
        QTest::newRow("cut in the middle") << int(Weighted) << 4 << QStringLiteral("abcdef") << 4
                                           << QStringLiteral("abef") << 2;
        QTest::newRow("characters 3") << int(Characters) << 3 << QStringLiteral("中文汉字") << 4
                                      << QStringLiteral("中文汉") << 3;
        QTest::newRow("fits already") << int(Weighted) << 6 << QStringLiteral("ab中文") << 1
                                      << QStringLiteral("ab中文") << 1;
        // The cut ends at the start of the text; what follows the cursor stays.
        QTest::newRow("runs out of text before the cursor")
            << int(Weighted) << 3 << QStringLiteral("abcdef") << 2 << QStringLiteral("cdef") << 0;
        // There is nothing before the cursor to remove, so the text keeps its weight of 6 under a
        // limit of 3.
        QTest::newRow("cursor at the start") << int(Weighted) << 3 << QStringLiteral("abcdef") << 0
                                             << QStringLiteral("abcdef") << 0;
        const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
        // 2 + 2 = 4 against 3. Both units of the emoji are removed together, which takes the
        // cursor from 4 to 2.
        QTest::newRow("emoji before the cursor goes whole")
            << int(Weighted) << 3 << QStringLiteral("ab") + smile << 4 << QStringLiteral("ab") << 2;
        // Six UTF-16 units but three characters, so the limit of 3 is met and nothing is cut.
        QTest::newRow("emoji counts one character")
            << int(Characters) << 3 << smile + smile + smile << 6 << smile + smile + smile << 6;
    }

    // The cursor is placed before the limit is set, because the cut starts from it. In the
    // opposite order the rows with a cursor inside the text would lose other characters.
    void settingTheLimitCutsBeforeTheCursor()
    {
        QFETCH(int, kind);
        QFETCH(int, maximum);
        QFETCH(QString, initial);
        QFETCH(int, position);
        QFETCH(QString, expected);
        QFETCH(int, cursor);

        CLineEditEx edit;
        edit.setText(initial);
        edit.setCursorPosition(position);
        setLimit(edit, kind, maximum);
        QCOMPARE(edit.getLineEdit()->text(), expected);
        QCOMPARE(edit.cursorPosition(), cursor);
    }

    void textIsTrimmedOnOneLine()
    {
        CLineEditEx edit;
        // Set on the inner line edit, past the wrapper's own setText, to show that text() still
        // returns it without the outer blanks and with the line break as a space.
        edit.getLineEdit()->setText(QStringLiteral("  a\nb  "));
        QCOMPARE(edit.text(), QStringLiteral("a b"));
    }

    // Gaining focus repeats textChanged with the current text, but only when there is some. Losing
    // focus is reported for every event, even two in a row.
    void focusSignals()
    {
        CLineEditEx edit;
        QSignalSpy changed(&edit, &CLineEditEx::textChanged);
        QSignalSpy focusOut(&edit, &CLineEditEx::signal_foucsout);

        sendFocus(edit.getLineEdit(), QEvent::FocusIn);
        QCOMPARE(changed.count(), 0);
        edit.setText(QStringLiteral("kept"));
        // Drops the signal caused by setText, so that the count below belongs to the focus event.
        changed.clear();
        sendFocus(edit.getLineEdit(), QEvent::FocusIn);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("kept"));
        sendFocus(edit.getLineEdit(), QEvent::FocusOut);
        sendFocus(edit.getLineEdit(), QEvent::FocusOut);
        QCOMPARE(focusOut.count(), 2);
    }

    // The style sheet is a snapshot of the skin. Setting a new skin does not alter a control that
    // already exists; it picks up the colours at the next HoverEnter.
    void skinIsReadAgainOnHover()
    {
        CLineEditEx edit;
        QVERIFY(edit.getLineEdit()->styleSheet().contains(QStringLiteral("background-color:#eeeff1;")));
        QVERIFY(edit.getLineEdit()->styleSheet().contains(
            QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid #34BB9C;}")));
        QVERIFY(edit.styleSheet().startsWith(QStringLiteral("QMenu{max-width:300px;")));

        SysUIData skin = CommonFun::getSysUIData();
        // Copied before the colour is changed. The skin is global, and later tests compare against
        // the default colours, so it is put back at the end.
        const SysUIData saved = skin;
        skin.setEditBgColor(QStringLiteral("#123456"));
        CommonFun::setSysUIData(skin);
        QVERIFY(!edit.getLineEdit()->styleSheet().contains(QStringLiteral("#123456")));
        // The old position lies outside the widget, as when the pointer has just come in.
        QHoverEvent enter(QEvent::HoverEnter, QPointF(2, 2), QPointF(-1, -1));
        QApplication::sendEvent(edit.getLineEdit(), &enter);
        QVERIFY(edit.getLineEdit()->styleSheet().contains(QStringLiteral("background-color:#123456;")));
        CommonFun::setSysUIData(saved);
    }

    // Adding the delete button a second time must not create a second one, nor make one click emit
    // signal_delete twice.
    void inlineButtons()
    {
        CLineEditEx edit;
        edit.addDeleteBtn();
        edit.addDeleteBtn();
        QCOMPARE(edit.findChildren<CIconButtonEx*>().size(), 1);
        auto* separator = edit.findChildren<QLabel*>().value(0);
        QVERIFY(separator);
        edit.show();
        // isVisible is true only once the window itself is shown, so the checks below have to wait
        // for this.
        QVERIFY(QTest::qWaitForWindowExposed(&edit));
        CIconButtonEx* button = edit.findChild<CIconButtonEx*>();
        QVERIFY(button->isVisible());
        QVERIFY(separator->isVisible());
        // The right text margin equals the width taken by the button and its separator, which
        // keeps typed text from running underneath them.
        QCOMPARE(edit.getLineEdit()->textMargins().right(), button->width() + separator->width());
        edit.showButtons(false);
        QVERIFY(!button->isVisible());
        QVERIFY(!separator->isVisible());

        QSignalSpy deleted(&edit, &CLineEditEx::signal_delete);
        edit.showButtons(true);
        // The click goes to the QPushButton inside the CIconButtonEx, which is the widget that
        // handles the mouse.
        QTest::mouseClick(button->findChild<QPushButton*>(), Qt::LeftButton);
        QCOMPARE(deleted.count(), 1);
    }

    // The button's glyph and the echo mode change together in setPasswordVisible: 0xF66F goes with
    // the hidden password and 0xF671 with the readable one. A click is reported through
    // signal_display.
    void passwordButton()
    {
        CLineEditEx edit;
        edit.addDisplayBtn();
        QSignalSpy display(&edit, &CLineEditEx::signal_display);
        auto* inner = edit.findChild<CIconButtonEx*>()->findChild<QPushButton*>();
        QCOMPARE(inner->text(), QString(QChar(0xF66F)));
        edit.setPasswordVisible(true);
        QCOMPARE(edit.getLineEdit()->echoMode(), QLineEdit::Normal);
        QCOMPARE(inner->text(), QString(QChar(0xF671)));
        edit.setPasswordVisible(false);
        QCOMPARE(edit.getLineEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(inner->text(), QString(QChar(0xF66F)));
        QTest::mouseClick(inner, Qt::LeftButton);
        QCOMPARE(display.count(), 1);
    }

    // The label inside the line edit shows 0xE629 while the field is empty and 0xE62C once it has
    // text. A left click on it then clears the field and emits textChanged once, while a right
    // click leaves the text alone.
    void searchGlyphFollowsTheText()
    {
        CSearchLineEditEx search;
        search.enableSearchBtnImg();
        auto* glyph = search.getLineEdit()->findChild<QLabel*>();
        QVERIFY(glyph);
        QCOMPARE(glyph->text(), QString(QChar(0xE629)));
        QSignalSpy changed(&search, &CSearchLineEditEx::textChanged);

        typeText(search.getLineEdit(), QStringLiteral("a"));
        QCOMPARE(glyph->text(), QString(QChar(0xE62C)));

        changed.clear();
        QTest::mouseClick(glyph, Qt::RightButton);
        QCOMPARE(search.getLineEdit()->text(), QStringLiteral("a"));
        QTest::mouseClick(glyph, Qt::LeftButton);
        QCOMPARE(search.getLineEdit()->text(), QString());
        QCOMPARE(glyph->text(), QString(QChar(0xE629)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QString());

        search.setShowSearchImg(false);
        typeText(search.getLineEdit(), QStringLiteral("b"));
        changed.clear();
        // Unlike the click on the glyph, cancelSearch empties the field without emitting
        // textChanged, so a listener is not told. The glyph stays blank because the search image
        // was switched off above.
        search.cancelSearch();
        QCOMPARE(search.getLineEdit()->text(), QString());
        QCOMPARE(glyph->text(), QString());
        QCOMPARE(changed.count(), 0);
        QVERIFY(!search.getLineEdit()->hasFocus());
    }

    void searchSelectsAllOnFocus()
    {
        CSearchLineEditEx search;
        search.setText(QStringLiteral("query"));
        // Starts without a selection, so that the one found at the end can only come from the
        // focus event.
        search.getLineEdit()->deselect();
        QSignalSpy selectAll(&search, &CSearchLineEditEx::signal_setSelectAll);
        sendFocus(search.getLineEdit(), QEvent::FocusIn);
        QCOMPARE(selectAll.count(), 1);
        // Queued: the selection follows once the event loop runs.
        QVERIFY(!search.getLineEdit()->hasSelectedText());
        QTRY_COMPARE(search.getLineEdit()->selectedText(), QStringLiteral("query"));
    }

    // Types 0 and 1 share the light colours and 2 and 3 the dark ones. Types 0 and 1 differ in the
    // glyph, which the test body checks as type != 0.
    void searchDarkColours_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("normal");
        QTest::newRow("plain") << 0
            << QStringLiteral("background-color:#eeeff1;border:1px solid #e0e0e0;color:#333333;");
        QTest::newRow("search box") << 1
            << QStringLiteral("background-color:#eeeff1;border:1px solid #e0e0e0;color:#333333;");
        QTest::newRow("dark 2") << 2
            << QStringLiteral("background-color:#2D3030;border:1px solid #2D3030;color:#ffffff;");
        QTest::newRow("dark 3") << 3
            << QStringLiteral("background-color:#2D3030;border:1px solid #2D3030;color:#ffffff;");
    }

    void searchDarkColours()
    {
        QFETCH(int, type);
        QFETCH(QString, normal);

        CSearchLineEditEx search;
        search.setType(type);
        const QString sheet = search.getLineEdit()->styleSheet();
        QVERIFY2(sheet.contains(normal), qPrintable(sheet));
        QVERIFY(sheet.endsWith(QStringLiteral("QLineEdit#lineEdit::hover{border: 1px solid #34BB9C;}")));
        // isVisibleTo asks whether the label would be visible if the search field were shown, so
        // no window has to be opened here.
        QCOMPARE(search.getLineEdit()->findChild<QLabel*>()->isVisibleTo(&search), type != 0);
    }

    void searchLimit()
    {
        CSearchLineEditEx search;
        search.setMaxByteLength(4);
        // 1 + 2 = 3 fits in 4, while the second ideograph would make 5. The search field thus
        // weighs characters like CLineEditEx.
        typeText(search.getLineEdit(), QStringLiteral("a中文"));
        QCOMPARE(search.getLineEdit()->text(), QStringLiteral("a中"));
    }

    // For a person's eye, under Xvfb: VEMBRO_SCREENSHOT=<png path>.
    void screenshotForTheEye()
    {
        const QString target = qEnvironmentVariable("VEMBRO_SCREENSHOT");
        if (target.isEmpty())
            QSKIP("set VEMBRO_SCREENSHOT to a PNG path to take the screenshot");
        const QString font = QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
        QVERIFY(!font.isEmpty());
        const QString previous = QDir::currentPath();
        // Two levels above the font's directory is the one that contains Resources. The former
        // directory is remembered first, because the setting applies to the whole process and is
        // undone at the end.
        QVERIFY(QDir::setCurrent(QFileInfo(font).absoluteDir().absoluteFilePath(QStringLiteral("../.."))));

        QWidget panel;
        panel.setStyleSheet(QStringLiteral("QWidget#panel{background:#ffffff;}"));
        panel.setObjectName(QStringLiteral("panel"));
        auto* layout = new QVBoxLayout(&panel);
        layout->setContentsMargins(16, 16, 16, 16);
        layout->setSpacing(10);
        auto* withDelete = new CLineEditEx(&panel);
        withDelete->setFixedSize(260, 30);
        withDelete->setText(QStringLiteral("联系人 contact"));
        withDelete->addDeleteBtn();
        auto* password = new CLineEditEx(&panel);
        password->setFixedSize(260, 30);
        password->setPasswordMode();
        password->setText(QStringLiteral("secret"));
        password->addDisplayBtn();
        auto* placeholder = new CLineEditEx(&panel);
        placeholder->setFixedSize(260, 30);
        placeholder->setPlaceholderText(QStringLiteral("请输入 placeholder"));
        auto* search = new CSearchLineEditEx(&panel);
        search->setFixedSize(260, 30);
        search->setType(1);
        search->setText(QStringLiteral("query 查询"));
        auto* emptySearch = new CSearchLineEditEx(&panel);
        emptySearch->setFixedSize(260, 30);
        emptySearch->setType(1);
        auto* dark = new CSearchLineEditEx(&panel);
        dark->setFixedSize(260, 30);
        dark->setType(2);
        dark->setText(QStringLiteral("dark 深色"));
        auto* label = new MyLabel(&panel);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        label->setText(QStringLiteral("可复制的标签 a label to copy"));
        // Selects the six ideographs at the start. This comes last because a QLabel needs the
        // interaction flag to hold a selection and setting its text would discard one.
        label->setSelection(0, 6);
        auto* tip = new TipLabel(&panel);
        tip->setTipSize(QSize(140, 60));
        tip->setTipText(QStringLiteral("点击更换皮肤 click here to change the skin of the program"));
        // The casts give all entries the type QWidget*; a braced list of different pointer types
        // has no common type to deduce for the loop.
        for (QWidget* w : {static_cast<QWidget*>(withDelete), static_cast<QWidget*>(password),
                           static_cast<QWidget*>(placeholder), static_cast<QWidget*>(search),
                           static_cast<QWidget*>(emptySearch), static_cast<QWidget*>(dark),
                           static_cast<QWidget*>(label), static_cast<QWidget*>(tip)})
            layout->addWidget(w);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));

        CMenuEx menu;
        menu.addAction(QStringLiteral("复制 copy"));
        menu.addAction(QStringLiteral("全选 select all"));
        menu.addAction(QStringLiteral("粘贴 paste"))->setEnabled(false);
        menu.addSeparator();
        menu.addAction(QStringLiteral("a very long item text that the menu must not let grow past its limit"));
        // popup returns at once, where exec would block until the menu is closed and the picture
        // would never be taken.
        menu.popup(panel.mapToGlobal(QPoint(300, 20)));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        // Highlights the second entry, so that the picture shows the selected look next to the
        // normal and disabled ones.
        menu.setActiveAction(menu.actions().at(1));

        const QPixmap left = panel.grab();
        const QPixmap right = menu.grab();
        // Leaves 10 pixels around and between the two pictures. For a panel 300 wide and a menu
        // 200 wide the image is 530 wide, with the menu starting at 320.
        QImage shot(left.width() + right.width() + 30, qMax(left.height(), right.height()) + 20,
                    QImage::Format_ARGB32);
        shot.fill(QColor(QStringLiteral("#d0d0d0")));
        QPainter painter(&shot);
        painter.drawPixmap(10, 10, left);
        painter.drawPixmap(left.width() + 20, 10, right);
        painter.end();
        // The working directory is still the changed one, so a relative target path is resolved
        // from there.
        QVERIFY(shot.save(target));
        menu.hide();
        QDir::setCurrent(previous);
    }

    // A form's scaling pass scales the composite controls, not again what they scaled inside.
    void insidesScaledOnce_data()
    {
        QTest::addColumn<bool>("buttonFirst");
        QTest::newRow("button added before the form is scaled") << true;
        QTest::newRow("button added after") << false;
    }

    // Runs the scaling pass with the password button either already present or still to come; both
    // orders must give the same size. With a factor of 2 the 30 by 30 button has to be 60 by 60,
    // while a second scaling would make it 120 by 120.
    void insidesScaledOnce()
    {
        QFETCH(bool, buttonFirst);

        QWidget form;
        form.setObjectName(QStringLiteral("form"));
        auto* layout = new QVBoxLayout(&form);
        layout->setContentsMargins(10, 10, 10, 10);
        auto* password = new CLineEditEx(&form);
        password->setObjectName(QStringLiteral("password"));
        password->setMinimumSize(200, 30);
        password->setMaximumSize(200, 30);
        layout->addWidget(password);
        auto* combo = new ComboboxEx(&form);
        combo->setObjectName(QStringLiteral("combo"));
        combo->setMinimumSize(200, 28);
        combo->setMaximumSize(200, 28);
        layout->addWidget(combo);
        if (buttonFirst)
            password->addDisplayBtn();
        DpiScale::scaleWidget(&form);
        if (!buttonFirst)
            password->addDisplayBtn();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Translates the part's rectangle into the owner's coordinates and requires all of it to
        // lie within the owner. mapTo demands that the owner is an ancestor of the part.
        const auto inside = [](QWidget* part, QWidget* owner) {
            return owner->rect().contains(QRect(part->mapTo(owner, QPoint(0, 0)), part->size()));
        };
        auto* eye = password->findChild<CIconButtonEx*>();
        QVERIFY(eye);
        QCOMPARE(eye->size(), DpiScale::scaleSize(QSize(30, 30)));
        QVERIFY(inside(eye, password));
        auto* arrow = combo->findChild<CIconButtonEx*>(QStringLiteral("arrowBtn"));
        QCOMPARE(arrow->size(), DpiScale::scaleSize(QSize(20, 20)));
        QVERIFY(inside(arrow, combo));
        QCOMPARE(password->height(), DpiScale::scaleValue(30));
    }

    // At a factor of 1, scaling once and scaling twice look the same, so insidesScaledOnce is
    // repeated in a child process with another setting. The isChild check keeps a child from
    // starting further children, and the child's output becomes the failure message.
    void otherFactors()
    {
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        QVERIFY2(DpiChild::run("192", &output, {QStringLiteral("insidesScaledOnce")}), output.constData());
    }
};

// Q_OBJECT sits in a .cpp here, so the generated moc code has to be included after the class.
QTEST_MAIN(TestLineEdits)
#include "tst_lineedits.moc"
