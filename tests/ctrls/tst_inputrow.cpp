/*
 * Drives an InputBox row without a real user and checks what its inner widgets show, looking them
 * up by object name. One shared CGlobalData is registered with CommonFun before the first row is
 * built, and the working directory is moved to the source root for the whole run; both are undone
 * at the end. Each test builds its own row, mostly through one setup helper, then clicks or types
 * and compares text, echo mode, visibility and signal counts. The verify-code countdown is driven
 * from outside the row, as an owner would do it.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "ctrls/InputBox.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QValidator>
#include <QtTest>

#include <memory>

class TestInputRow : public QObject
{
    Q_OBJECT

private:
    // CommonFun gets this object as a raw pointer, so it has to outlive every row the tests build.
    std::unique_ptr<CGlobalData> m_context;
    QString m_oldCurrent;

    // Finds an inner widget by type and object name together; a renamed widget or another class
    // gives null, and the callers dereference the result unchecked.
    template <typename T>
    static T* child(InputBox* row, const char* name)
    {
        return row->findChild<T*>(QLatin1String(name));
    }
    static QLineEdit* edit(InputBox* row) { return child<QLineEdit>(row, "lineEdit"); }
    static QPushButton* eye(InputBox* row) { return child<QPushButton>(row, "btnRight"); }
    static QLabel* timeLabel(InputBox* row) { return child<QLabel>(row, "lblTime"); }
    static QPushButton* codeButton(InputBox* row) { return child<QPushButton>(row, "btnVerifiyCode"); }

    // Can be called again on the same row, as pattern() does to test a second configuration.
    // Without a pattern argument a null string is passed.
    static void setUp(InputBox* row, bool password, const QString& pattern = QString())
    {
        row->setInputInfo(QStringLiteral("placeholder"), 20, pattern, true, QString(QChar(0xE6FC)), password,
                          true, true, false);
    }

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        // Yields an empty string when the font isn't found, and the check below then stops the run
        // before any test.
        const QString font = QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
        QVERIFY(!font.isEmpty());
        m_oldCurrent = QDir::currentPath();
        // Goes two levels up from the font's directory, so relative paths starting with Resources
        // resolve: /src/Resources/BaseConfig leads to /src.
        QVERIFY(QDir::setCurrent(QFileInfo(font).absoluteDir().absoluteFilePath(QStringLiteral("../.."))));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldCurrent);
        // The registered pointer is cleared before the object behind it is destroyed.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void countdownText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("59") << 59 << "59second";
        QTest::newRow("0") << 0 << "0second";
        // A full minute isn't converted: 60 stays "60second".
        QTest::newRow("60") << 60 << "60second";
    }

    void countdownText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        InputBox row;
        row.setCountdown(seconds);
        QCOMPARE(timeLabel(&row)->text(), text);
    }

    // The row keeps no timer: its owner ticks and writes each value. Here the owner's
    // ticks come every millisecond instead of every second.
    void ownerDrivenCountdown()
    {
        InputBox row;
        setUp(&row, false);
        // Searches the row's whole object tree, so a timer nested in an inner widget would be
        // found too.
        QVERIFY(row.findChildren<QTimer*>().isEmpty());

        QTimer tick;
        tick.setInterval(1);
        // The click writes 3 and the ticks write 2, 1 and 0, which makes four entries in shown.
        int left = 3;
        QStringList shown;
        connect(&row, &InputBox::signal_clicked, [&] {
            row.setVerifyCodeDisabled(true);
            row.setCountdownVisible(true);
            row.setCountdown(left);
            shown << timeLabel(&row)->text();
            tick.start();
        });
        // Counts down before writing, because the click handler has already shown the starting
        // value. At 0 it stops its own timer and gives the button back.
        connect(&tick, &QTimer::timeout, [&] {
            row.setCountdown(--left);
            shown << timeLabel(&row)->text();
            if (left == 0) {
                tick.stop();
                row.setVerifyCodeDisabled(false);
                row.resetVerifyCodeText();
            }
        });
        QSignalSpy clicked(&row, &InputBox::signal_clicked);
        // click() emits synchronously, so the handler has disabled the button and started the
        // timer by the next line.
        codeButton(&row)->click();
        QCOMPARE(clicked.count(), 1);
        QVERIFY(!codeButton(&row)->isEnabled());
        // A disabled button asks for no second code.
        codeButton(&row)->click();
        QCOMPARE(clicked.count(), 1);

        // Runs the event loop, without which no tick would be delivered, until the handler stops
        // the timer at 0.
        QTRY_VERIFY(!tick.isActive());
        QCOMPARE(shown, (QStringList{"3second", "2second", "1second", "0second"}));
        QVERIFY(codeButton(&row)->isEnabled());
        QCOMPARE(codeButton(&row)->text(), QStringLiteral("getVerifyCode"));
    }

    void showHideButton_data()
    {
        QTest::addColumn<bool>("password");
        QTest::addColumn<bool>("toggleFirst");  // switch to clear text before typing
        QTest::newRow("password") << true << false;
        QTest::newRow("password shown in clear") << true << true;
        QTest::newRow("plain") << false << false;
    }

    void showHideButton()
    {
        QFETCH(bool, password);
        QFETCH(bool, toggleFirst);

        InputBox row;
        setUp(&row, password);
        QSignalSpy changed(&row, &InputBox::signal_textChanged);
        // The row is never shown, so isVisible() would be false in any case; isHidden() tells
        // whether the button itself was hidden.
        QVERIFY(eye(&row)->isHidden());
        QCOMPARE(edit(&row)->echoMode(), password ? QLineEdit::Password : QLineEdit::Normal);
        // click() works on a hidden button as long as it is enabled, so the echo mode can be
        // switched while the field is still empty.
        if (toggleFirst)
            eye(&row)->click();

        QTest::keyClicks(edit(&row), QStringLiteral("a"));
        // For a password row the button appears with the first character, also when the text is
        // already shown in clear.
        QCOMPARE(eye(&row)->isHidden(), !password);
        QTest::keyClick(edit(&row), Qt::Key_Backspace);
        QVERIFY(eye(&row)->isHidden());
        // One signal for the typed letter and one for its removal; the echo switch must not add a
        // third.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(changed.at(1).at(0).toString(), QString());
    }

    void showHideGlyphFollowsEcho()
    {
        InputBox row;
        setUp(&row, true);
        QCOMPARE(eye(&row)->text(), QString(QChar(0xF66F)));
        eye(&row)->click();
        QCOMPARE(edit(&row)->echoMode(), QLineEdit::Normal);
        QCOMPARE(eye(&row)->text(), QString(QChar(0xF671)));
        eye(&row)->click();
        QCOMPARE(edit(&row)->echoMode(), QLineEdit::Password);
        QCOMPARE(eye(&row)->text(), QString(QChar(0xF66F)));
    }

    void pattern_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");

        // Keys arrive one at a time and the validator refuses each that breaks the pattern: a and
        // b are dropped, then 7 and 8, since six digits are already there.
        QTest::newRow("digits") << "[0-9]{0,6}" << QString() << "12ab345678" << "123456";
        QTest::newRow("empty pattern keeps the first") << "[0-9]{0,6}" << "" << "9x8" << "98";
        QTest::newRow("a later pattern replaces") << "[0-9]{0,6}" << "[a-z]*" << "a1b" << "ab";
        QTest::newRow("case-sensitive") << "[a-z]*" << QString() << "aBc" << "ac";
        QTest::newRow("no pattern") << QString() << QString() << "a1!" << "a1!";
    }

    void pattern()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, typed);
        QFETCH(QString, kept);

        InputBox row;
        setUp(&row, false, first);
        // Kept to compare object identity later: an empty second pattern must leave this very
        // validator in place, not an equal new one.
        const QValidator* installed = edit(&row)->validator();
        QCOMPARE(installed != nullptr, !first.isEmpty());
        setUp(&row, false, second);
        if (second.isEmpty())
            QCOMPARE(edit(&row)->validator(), installed);
        QTest::keyClicks(edit(&row), typed);
        QCOMPARE(row.text(), kept);
        // A replaced validator must not stay behind as a second child of the edit.
        QVERIFY(edit(&row)->findChildren<QValidator*>().size() <= 1);
    }

    void switchedOffPartsStayHidden()
    {
        QWidget window;
        // Owned by the window. Showing the window also shows the children that weren't explicitly
        // hidden, which gives isVisible() a meaning here.
        auto* row = new InputBox(&window);
        row->setInputInfo(QStringLiteral("code"), 6, QString(), false, QString(), false, false, false, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char* name : {"lblLeft", "btnRight", "btnVerifyImage", "btnVerifiyCode", "lblTime"})
            QVERIFY2(!row->findChild<QWidget*>(QLatin1String(name))->isVisible(), name);
        QCOMPARE(edit(row)->placeholderText(), QStringLiteral("code"));
        QCOMPARE(edit(row)->maxLength(), 6);

        QSignalSpy picture(row, &InputBox::signal_clickedPic);
        auto* pictureButton = child<QPushButton>(row, "btnVerifyImage");
        // The button is still hidden, yet a programmatic click must reach signal_clickedPic.
        pictureButton->click();
        QCOMPARE(picture.count(), 1);
        QPixmap captcha(75, 35);
        captcha.fill(Qt::blue);
        row->setPicture(captcha);
        QCOMPARE(pictureButton->iconSize(), QSize(75, 35));
        row->setPictureDisabled(true);
        QVERIFY(!pictureButton->isEnabled());

        // Parts switched off at setup can be brought back later through their own setters.
        row->setVerifyCodeVisible(true);
        row->setCountdownVisible(true);
        QVERIFY(codeButton(row)->isVisible());
        QVERIFY(timeLabel(row)->isVisible());
    }
};

QTEST_MAIN(TestInputRow)
#include "tst_inputrow.moc"
