/*
 * Checks the label, text edit, tip and dialog widgets, with most weight on text that comes from
 * outside: what is opened, loaded, laid out or pasted. Desktop URL handlers are redirected to a
 * recorder that is emptied before each test row, so a link that opens is seen in a list. Context
 * menus are modal, so a helper queues its inspection before it sends the request. The data-driven
 * tests feed one text through several widgets and measure the result by text, format, memory
 * growth, opened FIFOs or scaled pixels. A temporary home and one CGlobalData are shared by the
 * whole run.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/InertText.h"
#include "common/MarkupLimits.h"
#include "ctrls/BaseDialogEx.h"
#include "ctrls/CTextEditEx.h"
#include "ctrls/ErrorMessage.h"
#include "ctrls/HotLabel.h"
#include "ctrls/MyLabel.h"
#include "ctrls/TipLabel.h"

#include "HostileHeads.h"
#include "TempHome.h"
#include "TestWait.h"
#include "common/PictureCache.h"
#include "ctrls/PictureLabelBinder.h"

#include <QAction>
#include <QPainter>
#include <QBuffer>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include <functional>
#include <memory>

// Stands in for the desktop: records what would have been opened.
class UrlRecorder : public QObject
{
    Q_OBJECT

public:
    // In order of arrival; init() empties it, so a test sees just its own links.
    QList<QUrl> opened;

public slots:
    // QDesktopServices calls this slot by its name as a string, so renaming it breaks the
    // recording without a compile error.
    void openUrl(const QUrl& url) { opened << url; }
};

namespace {

// Covers the schemes that must not open as well as those that may: a link let through by mistake
// lands in the recorder instead of starting a program.
const QStringList kSchemes = {QStringLiteral("http"),  QStringLiteral("https"),
                              QStringLiteral("mailto"), QStringLiteral("file"),
                              QStringLiteral("ftp"),   QStringLiteral("javascript"),
                              QStringLiteral("web"),   QStringLiteral("data")};

// Sends a mouse context-menu request (to a scroll area's viewport, where the mouse is); while the modal menu runs, inspect gets it and may trigger
// one of its actions. The menu is closed afterwards in any case.
void runContextMenu(QWidget* widget, const std::function<void(QMenu*)>& inspect)
{
    bool seen = false;
    // Has to be queued before the event is sent. The menu runs its own event loop inside
    // sendEvent(), and this zero timer fires in that loop.
    QTimer::singleShot(0, widget, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        inspect(menu);
        // Triggering an action from code doesn't close the menu, and sendEvent() wouldn't return
        // while it stays open.
        if (menu->isVisible())
            menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(widget, &event);
    // Without this check a widget that opens no menu would pass, because inspect would never have
    // run.
    QVERIFY(seen);
}

// One digit for each action in menu order, 1 for enabled: "01" means the first is disabled and the
// second enabled.
QString enabledMask(QMenu* menu)
{
    QString mask;
    for (QAction* action : menu->actions())
        mask += action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    return mask;
}

// Where text from the clipboard is pasted: "paste" the rich edit, "dialog paste" the edit
// of the dialog's multi-line page.
struct PasteTarget
{
    // Builds one of the two owners and points edit into it; any name other than "dialog paste"
    // gives the plain rich edit.
    explicit PasteTarget(const QString& widget)
    {
        if (widget == QLatin1String("dialog paste")) {
            dialog = std::make_unique<BaseDialogEx>(nullptr, QStringLiteral("快捷回复"), QStringLiteral("回复内容："),
                                                    int(BaseDialogEx::DIALOG_MULTI_EDIT), 14, 0);
            // Null if the dialog's page has no edit of that name, which is why the tests check
            // edit before they paste.
            edit = dialog->findChild<QTextEdit*>(QStringLiteral("setContentEdit"));
        } else {
            richEdit = std::make_unique<CTextEditEx>();
            edit = richEdit.get();
        }
    }
    std::unique_ptr<BaseDialogEx> dialog;
    std::unique_ptr<CTextEditEx> richEdit;
    // Not owned: it belongs to the dialog or to richEdit and dies with this struct.
    QTextEdit* edit = nullptr;
};

}

class TestLabels : public QObject
{
    Q_OBJECT

private:
    // Created before the context and released after it, so the temporary home exists for the
    // context's whole life.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    // A member rather than a local, because the URL handlers keep pointing at it from the first
    // test to the last.
    UrlRecorder m_recorder;

private slots:
    void initTestCase()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        for (const QString& scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, &m_recorder, "openUrl");
    }

    void cleanupTestCase()
    {
        // Removes the handlers while the recorder still exists, so that none is left pointing at a
        // destroyed object.
        for (const QString& scheme : kSchemes)
            QDesktopServices::unsetUrlHandler(scheme);
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_home.reset();
    }

    // Qt Test calls this before every data row too, not just once for each test function.
    void init()
    {
        m_recorder.opened.clear();
    }

    void copySelection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("removeSpaces");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<QString>("expected");

        // Has blanks at both ends and a double one inside. Simplifying trims the ends and folds
        // the double blank, giving "12 34 56"; removing blanks gives "123456".
        const QString groups = QStringLiteral(" 12 34  56 ");
        QTest::newRow("menu, simplified") << groups << 0 << groups.size() << false << false
                                          << QStringLiteral("12 34 56");
        QTest::newRow("menu, no blanks") << groups << 0 << groups.size() << true << false
                                         << QStringLiteral("123456");
        QTest::newRow("key, simplified") << groups << 0 << groups.size() << false << true
                                         << QStringLiteral("12 34 56");
        QTest::newRow("key, no blanks") << groups << 0 << groups.size() << true << true
                                        << QStringLiteral("123456");
        // Six characters; the tab becomes one blank, and the line feed with the blank after it
        // becomes another.
        QTest::newRow("tab and line feed") << QStringLiteral("a\tb\n c") << 0 << 6 << false << true
                                           << QStringLiteral("a b c");
        QTest::newRow("part of the text") << QStringLiteral("hello world") << 6 << 5 << false << false
                                          << QStringLiteral("world");
        // Ctrl+C with nothing selected still writes the clipboard: the expected text is empty, not
        // the "before" put there by the test.
        QTest::newRow("key without selection") << QStringLiteral("abc") << 0 << 0 << false << true
                                               << QString();
    }

    void copySelection()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, length);
        QFETCH(bool, removeSpaces);
        QFETCH(bool, byKey);
        QFETCH(QString, expected);

        MyLabel label;
        // Without this flag a QLabel has no text control, and setSelection() would select nothing.
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        label.setText(text);
        label.setRemoveSpaces(removeSpaces);
        label.setSelection(start, length);
        // A known earlier value tells a copy that wrote nothing from one that wrote an empty text.
        QApplication::clipboard()->setText(QStringLiteral("before"));

        if (byKey) {
            QTest::keyClick(&label, Qt::Key_C, Qt::ControlModifier);
        } else {
            runContextMenu(&label, [](QMenu* menu) {
                // Copy is the first action. value(0) gives null for an empty menu, where at(0)
                // would assert.
                QAction* copy = menu->actions().value(0);
                if (copy && copy->isEnabled())
                    copy->trigger();
            });
        }
        QCOMPARE(QApplication::clipboard()->text(), expected);
    }

    void labelMenu_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("mask");
        QTest::newRow("with selection") << 2 << QStringLiteral("11");
        QTest::newRow("without selection") << 0 << QStringLiteral("01");
    }

    void labelMenu()
    {
        QFETCH(int, length);
        QFETCH(QString, mask);

        MyLabel label;
        label.setTextInteractionFlags(Qt::TextSelectableByMouse);
        label.setText(QStringLiteral("abcdef"));
        // Starts at the second letter, so "bc" is selected for length 2. The later full selection
        // can then come just from the menu.
        label.setSelection(1, length);
        QString shown;
        runContextMenu(&label, [&shown](QMenu* menu) {
            // The mask has to be read before the trigger, which changes the selection.
            shown = enabledMask(menu);
            menu->actions().at(1)->trigger();
        });
        QCOMPARE(shown, mask);
        QCOMPARE(label.selectedText(), QStringLiteral("abcdef"));

        // The menu is made once and kept.
        runContextMenu(&label, [](QMenu*) {});
        QCOMPARE(label.findChildren<QMenu*>().size(), 1);
    }

    void insertLineBreaks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        // Breaks go between groups of n characters: seven letters by three give two breaks and a
        // last group of one.
        QTest::newRow("seven by three") << QStringLiteral("abcdefg") << 3 << QStringLiteral("abc\ndef\ng");
        // A length that divides evenly gets no break at the end.
        QTest::newRow("six by three") << QStringLiteral("abcdef") << 3 << QStringLiteral("abc\ndef");
        QTest::newRow("exactly n") << QStringLiteral("abc") << 3 << QStringLiteral("abc");
        QTest::newRow("shorter") << QStringLiteral("ab") << 3 << QStringLiteral("ab");
        QTest::newRow("empty") << QString() << 3 << QString();
        QTest::newRow("one more than n") << QStringLiteral("abcd") << 3 << QStringLiteral("abc\nd");
        // Counts characters, not bytes, so two ideographs make a group of two.
        QTest::newRow("ideographs") << QStringLiteral("中文汉字") << 2 << QStringLiteral("中文\n汉字");
    }

    void insertLineBreaks()
    {
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(MyLabel::insertLineBreaks(text, n), expected);
    }

    void toolTipIsEscaped()
    {
        MyLabel label;
        label.setToolTipText(QStringLiteral("<b>x</b>"));
        // Escaping "<" alone is enough to keep a tag from being read as one, so ">" is expected
        // unchanged.
        QCOMPARE(label.toolTip(), QStringLiteral("&lt;b>x&lt;/b>"));
        label.setUserValue(7);
        QCOMPARE(label.userValue(), 7);
    }

    void linksOpenOnlyForWebAndMail_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("switchedOn");  // 0 off, 1 on the label, 2 through a QLabel pointer
        QTest::addColumn<bool>("opens");

        QTest::newRow("https") << QStringLiteral("https://example.org/a?b=1") << 1 << true;
        QTest::newRow("http") << QStringLiteral("http://example.org/") << 1 << true;
        QTest::newRow("mailto") << QStringLiteral("mailto:someone@example.org") << 1 << true;
        // Schemes compare without regard to case.
        QTest::newRow("upper-case scheme") << QStringLiteral("HTTPS://example.org/") << 1 << true;
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd") << 1 << false;
        QTest::newRow("ftp") << QStringLiteral("ftp://example.org/x") << 1 << false;
        QTest::newRow("javascript") << QStringLiteral("javascript:alert(1)") << 1 << false;
        QTest::newRow("program link") << QStringLiteral("web://urllink//example.org") << 1 << false;
        // An allowed scheme isn't enough for a web link: with three slashes the host is empty, and
        // the link must stay closed.
        QTest::newRow("https without host") << QStringLiteral("https:///path") << 1 << false;
        QTest::newRow("switched off") << QStringLiteral("https://example.org/") << 0 << false;
        QTest::newRow("via QLabel, https") << QStringLiteral("https://example.org/") << 2 << true;
        QTest::newRow("via QLabel, file") << QStringLiteral("file:///etc/passwd") << 2 << false;
    }

    // Clicks a real link in a shown label and compares what reached the recorder. Every row
    // expects linkActivated once, whether or not the link opens, while a plain QLabel with
    // external links on opens the link instead of emitting.
    void linksOpenOnlyForWebAndMail()
    {
        QFETCH(QString, link);
        QFETCH(int, switchedOn);
        QFETCH(bool, opens);

        MyLabel label;
        label.setTextFormat(Qt::RichText);
        // The link is escaped for the attribute, so characters such as "&" or quotes in an address
        // can't end or change the href.
        label.setText(QStringLiteral("<a href=\"%1\">open this link here</a>").arg(link.toHtmlEscaped()));
        if (switchedOn == 1)
            label.setOpenExternalLinks(true);
        else if (switchedOn == 2)
            static_cast<QLabel&>(label).setOpenExternalLinks(true);
        // Shrinks the label to its text, so that the centre clicked below lies on the link.
        label.adjustSize();
        label.show();
        QVERIFY(QTest::qWaitForWindowExposed(&label));
        QSignalSpy activated(&label, &QLabel::linkActivated);

        QTest::mouseClick(&label, Qt::LeftButton, Qt::NoModifier, label.rect().center());
        QCOMPARE(activated.count(), 1);
        QCOMPARE(m_recorder.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(m_recorder.opened.at(0), QUrl(link));
    }

    void hotLabel()
    {
        HotLabel label;
        QCOMPARE(label.objectName(), QStringLiteral("HotLabel"));
        // The size the label has from its constructor, before any text or layout.
        QCOMPARE(label.size(), QSize(400, 300));
        label.setText(QStringLiteral("owner"));
        QSignalSpy clicked(&label, &HotLabel::signal_clickNameLabel);

        // Hovering is simulated with bare events, since the label is never shown and the pointer
        // never moves. Entering replaces the owner's text with a link.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&label, &enter);
        QCOMPARE(label.text(), QStringLiteral("<a href=\"#\">modifyhotkey</a>"));
        QTest::mouseClick(&label, Qt::RightButton);
        QCOMPARE(clicked.count(), 0);
        QTest::mouseClick(&label, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        // The signal carries the text as it is while hovered, link markup included, not the
        // "owner" set above.
        QCOMPARE(clicked.at(0).at(0).toString(), label.text());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&label, &leave);
        // Leaving shows the plain caption and doesn't bring the owner's text back.
        QCOMPARE(label.text(), QStringLiteral("modifyhotkey"));
        QCOMPARE(m_recorder.opened.size(), 0);
    }

    void textEditMenu_data()
    {
        QTest::addColumn<int>("content");  // 0 empty, 1 text, 2 one picture
        QTest::addColumn<bool>("selectAll");
        QTest::addColumn<int>("clipboard");  // 0 empty, 1 text, 2 html only
        QTest::addColumn<QString>("mask");   // cut, copy, paste, clear, select all

        // With no content there is nothing to cut, copy, clear or select, but the clipboard text
        // can still be pasted.
        QTest::newRow("empty document") << 0 << false << 1 << QStringLiteral("00100");
        QTest::newRow("text, selected") << 1 << true << 1 << QStringLiteral("11111");
        QTest::newRow("text, nothing selected") << 1 << false << 1 << QStringLiteral("00111");
        // A selection that holds just a picture counts as no text: cut and copy stay off, while
        // clear and select all are on.
        QTest::newRow("pictures only selected") << 2 << true << 1 << QStringLiteral("00111");
        QTest::newRow("empty clipboard") << 1 << true << 0 << QStringLiteral("11011");
        // Paste is offered for HTML even when the clipboard has no plain text.
        QTest::newRow("html on the clipboard") << 1 << false << 2 << QStringLiteral("00111");
    }

    void textEditMenu()
    {
        QFETCH(int, content);
        QFETCH(bool, selectAll);
        QFETCH(int, clipboard);
        QFETCH(QString, mask);

        CTextEditEx edit;
        if (content == 1)
            edit.setPlainText(QStringLiteral("some text"));
        else if (content == 2)
            edit.textCursor().insertImage(QStringLiteral("picture.png"));
        if (selectAll)
            edit.selectAll();
        if (clipboard == 0) {
            QApplication::clipboard()->clear();
        } else if (clipboard == 1) {
            QApplication::clipboard()->setText(QStringLiteral("x"));
        } else {
            // The clipboard takes ownership of the data, so it must not be deleted here.
            auto* data = new QMimeData;
            data->setHtml(QStringLiteral("<b>x</b>"));
            QApplication::clipboard()->setMimeData(data);
        }

        QString shown;
        QStringList captions;
        runContextMenu(edit.viewport(), [&](QMenu* menu) {
            shown = enabledMask(menu);
            for (QAction* action : menu->actions())
                captions << action->text();
        });
        // Fixes the order as well as the captions; the masks above and the paste test's index 2
        // depend on it.
        QCOMPARE(captions, QStringList({QStringLiteral("cut"), QStringLiteral("duplicate"),
                                        QStringLiteral("paste"), QStringLiteral("clear"),
                                        QStringLiteral("allSelect")}));
        QCOMPARE(shown, mask);
        // Built for each request and gone after it.
        QTRY_COMPARE(edit.findChildren<QMenu*>().size(), 0);
    }

    void pasteHandedToTheOwner_data()
    {
        QTest::addColumn<bool>("bySignal");
        QTest::newRow("by signal") << true;
        QTest::newRow("pasted") << false;
    }

    // The same menu action either hands the paste to the owner and leaves the document empty, or
    // inserts the text and emits nothing. It must never do both.
    void pasteHandedToTheOwner()
    {
        QFETCH(bool, bySignal);

        CTextEditEx edit;
        edit.setPasteBySignal(bySignal);
        QApplication::clipboard()->setText(QStringLiteral("pasted"));
        QSignalSpy paste(&edit, &CTextEditEx::signal_paste);
        runContextMenu(edit.viewport(), [](QMenu* menu) { menu->actions().at(2)->trigger(); });
        QCOMPARE(paste.count(), bySignal ? 1 : 0);
        QCOMPARE(edit.toPlainText(), bySignal ? QString() : QStringLiteral("pasted"));
    }

    void textEditStyleFollowsTheSkin()
    {
        CTextEditEx edit;
        QCOMPARE(edit.styleSheet(),
                 QStringLiteral("QTextEdit{border-radius:2px;background-color:#eeeff1;border:1px solid "
                                "#e0e0e0;color:#333333;}QTextEdit::hover{border: 1px solid #34BB9C;}"));
        QCOMPARE(edit.font().pixelSize(), 12);

        // The skin is global state. A copy is kept and put back at the end, or later tests would
        // see the changed border colour.
        const SysUIData saved = CommonFun::getSysUIData();
        SysUIData skin = saved;
        // A colour that the default style doesn't contain, so finding it proves the style was
        // rebuilt.
        skin.setEditHoverBorderColor(QStringLiteral("#abcdef"));
        CommonFun::setSysUIData(skin);

        // While locked, an Enter event must not rebuild the style from the skin; once unlocked,
        // the next Leave event does.
        edit.setStyleLocked(true);
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(&edit, &enter);
        QVERIFY(!edit.styleSheet().contains(QStringLiteral("#abcdef")));
        edit.setStyleLocked(false);
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(&edit, &leave);
        QVERIFY(edit.styleSheet().endsWith(QStringLiteral("QTextEdit::hover{border: 1px solid #abcdef;}")));
        CommonFun::setSysUIData(saved);
    }

    void tipBubble()
    {
        TipLabel tip;
        tip.setTipSize(QSize(120, 35));
        QCOMPARE(tip.size(), QSize(120, 35));
        tip.setTipText(QStringLiteral("clickchangeskin"));
        // grab() paints the widget into a picture without showing it, so exact points of the
        // bubble can be sampled.
        const QImage image = tip.grab().toImage();
        // Looks at the red channel alone, which separates the dark bubble from a light surrounding
        // and from white text.
        auto dark = [&image](int x, int y) { return qRed(image.pixel(x, y)) < 100; };
        QVERIFY(!dark(3, 3));     // above the bubble, beside the arrow
        QVERIFY(dark(23, 5));     // the arrow
        QVERIFY(dark(3, 30));     // the body
        QVERIFY(!dark(110, 4));   // right of the arrow, above the body
        // White text somewhere in the middle of the body.
        bool white = false;
        // Scans x from 10 to 109 and y from 12 to 31, inside the body, and stops at the first
        // bright pixel. No exact glyph position is assumed, since fonts differ.
        for (int x = 10; x < 110 && !white; ++x)
            for (int y = 12; y < 32 && !white; ++y)
                white = qRed(image.pixel(x, y)) > 200;
        QVERIFY(white);
    }

    // A label shows markup that names nothing outside the program as markup; any other text that
    // would load something from outside shows as written, whole.
    void outsideNamesShowAsWritten_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<bool>("outside");
        const QString file = QStringLiteral("/tmp/outside.png");
        QTest::newRow("program markup") << "<p style='line-height:18px'><b>words</b> &amp; more</p>" << false;
        // A lone "<" doesn't make markup, so this keeps the ordinary automatic format.
        QTest::newRow("plain text") << "words < more" << false;
        // A path starting with ":/" is a resource compiled into the program, so it doesn't count
        // as outside.
        QTest::newRow("program picture") << "<p>words<img src=\":/qt-project.org/styles/commonstyle/images/file-16.png\"></p>"
                                         << false;
        QTest::newRow("img") << "<p>words<img src=\"" + file + "\"></p>" << true;
        QTest::newRow("img by file URL") << "<p>words<img src=\"file://" + file + "\"></p>" << true;
        QTest::newRow("relative img") << "<p>words<img src=\"outside.png\"></p>" << true;
        QTest::newRow("data URI") << "<p>words<img src=\"data:image/svg+xml;base64,PHN2Zy8+\"></p>" << true;
        QTest::newRow("table background") << "<table background=\"" + file + "\"><tr><td background=\"" + file
                                                 + "\">words</td></tr></table>"
                                          << true;
        QTest::newRow("body background") << "<body background=\"" + file + "\"><p>words</p></body>" << true;
        QTest::newRow("style background") << "<p style=\"background-image:url(" + file + ")\">words</p>" << true;
        // Names no file at all, but one level beyond the depth limit is handled like an outside
        // name.
        QTest::newRow("deep nesting") << QStringLiteral("<b>").repeated(MarkupLimits::kMaxDepth + 1) + "words" << true;
        QTest::newRow("style sheet link") << "<html><head><link rel=\"stylesheet\" type=\"text/css\" "
                                             "href=\"/tmp/outside.css\"></head><body><p>words</p></body></html>"
                                          << true;
    }

    void outsideNamesShowAsWritten()
    {
        QFETCH(QString, markup);
        QFETCH(bool, outside);
        QLabel label;
        // Starts from the format expected for outside text, so the AutoText rows pass just when
        // setLabelText() sets the format itself.
        label.setTextFormat(Qt::PlainText);
        InertText::setLabelText(&label, markup);
        // The text is never altered, whichever way it is shown; the decision is carried by the
        // format alone.
        QCOMPARE(label.text(), markup);
        QCOMPARE(label.textFormat(), outside ? Qt::PlainText : Qt::AutoText);
    }

    // Markup from outside that names a file as a picture: Qt would read and decode it on the GUI
    // thread while the widget shows the text, by whatever format the file turns out to be. Nothing
    // is read: no FIFO is opened, memory stays where it was, and the words still show.
    void outsideMarkupLoadsNothing_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("markup"); // %1: the file's path
        // Three ways for markup to name a picture: a tag, an old table attribute and a style
        // property. With three files and five widgets this makes 45 rows.
        const QList<QPair<const char*, QString>> shapes{
            {"img", QStringLiteral("<p>words <img src=\"%1\"></p>")},
            {"table background", QStringLiteral("<p>words</p><table background=\"%1\"><tr><td>x</td></tr></table>")},
            {"style background", QStringLiteral("<p style=\"background-image:url(%1)\">words</p>")}};
        const QStringList files{QStringLiteral("fifo.png"), QStringLiteral("svgz-bomb.png"), HostileHeads::big()};
        for (const char* widget : {"dialog", "text edit", "paste", "dialog paste", "tool tip"}) {
            for (const auto& shape : shapes) {
                for (const QString& file : files)
                    QTest::addRow("%s, %s: %s", widget, shape.first, qPrintable(file)) << widget << file << shape.second;
            }
        }
    }

    void outsideMarkupLoadsNothing()
    {
        QFETCH(QString, widget);
        QFETCH(QString, name);
        QFETCH(QString, markup);
        const HostileHeads::Row row(name);
        QVERIFY(row.isValid());
        // The path goes into the markup here because it isn't known before the row object exists.
        const QString text = markup.arg(row.path());
        QString shown;
        // The widget is created, shown, painted and destroyed inside the measured call, so memory
        // taken at any of these steps counts.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            if (widget == QLatin1String("dialog")) {
                BaseDialogEx dialog(nullptr, QStringLiteral("提示"), text, 180, 4, 0);
                dialog.show();
                // Forces layout and painting at once, the moment at which a named picture would be
                // loaded.
                dialog.grab();
                shown = dialog.findChild<QLabel*>(QStringLiteral("m_labContent"))->text();
            } else if (widget == QLatin1String("tool tip")) {
                QLabel owner;
                owner.setToolTip(InertText::toolTip(text));
                owner.show();
                // A tool tip normally waits for the pointer, so it is shown directly here to get
                // its text laid out.
                QToolTip::showText(owner.mapToGlobal(QPoint(1, 1)), owner.toolTip(), &owner);
                shown = owner.toolTip();
                QToolTip::hideText();
            } else if (widget == QLatin1String("text edit")) {
                CTextEditEx edit;
                edit.setHtml(text);
                edit.show();
                edit.grab();
                shown = edit.toPlainText();
            } else {
                // HTML alone, with no plain text beside it, so the paste has to deal with the
                // markup.
                auto* data = new QMimeData;
                data->setHtml(text);
                QApplication::clipboard()->setMimeData(data);
                PasteTarget target(widget);
                // Inside the lambda a failed check returns from the lambda alone; shown then stays
                // empty, so the test can't go on to pass.
                QVERIFY(target.edit);
                target.edit->paste();
                target.edit->show();
                target.edit->grab();
                shown = target.edit->toPlainText();
            }
        });
        // The bound leaves room for what widgets and fonts take by themselves.
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY2(row.fifosOpened().isEmpty(), qPrintable(row.fifosOpened().join(QLatin1Char(' '))));
        // Dropping the whole text would also load nothing, so the words have to survive.
        QVERIFY2(shown.contains(QLatin1String("words")), qPrintable(shown));
    }

    // Text from outside is cut before any layout: a million characters, or markup with
    // tables (whose rich-text layout grows far faster than their size), shows cut, with "…",
    // or as written; a paste with tables comes in as its plain text.
    void outsideTextIsBounded_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        // Twelve passes wrap the text in twelve tables. The result is just 629 characters, so its
        // cost lies in the nesting, not in the length.
        QString nested = QStringLiteral("words");
        for (int i = 0; i < 12; ++i)
            nested = QStringLiteral("<table border=1><tr><td>") + nested + QStringLiteral("</td><td>x</td></tr></table>");
        const QString rows = QStringLiteral("<table>") + QStringLiteral("<tr><td>words</td><td>cell</td></tr>").repeated(1000)
                             + QStringLiteral("</table>");
        // Nine characters repeated 111,112 times give 1,000,008, just over a million.
        const QString million = QStringLiteral("words 词语 ").repeated(111112);
        // Combining accents have no width of their own and stack on the letter before them, so a
        // line of them can be costly without growing wide.
        const QString marks(60000, QChar(0x0301));
        const QList<QPair<const char*, QString>> texts{{"a million characters", million},
                                                      {"12 nested tables", nested},
                                                      {"1,000-row table", rows},
                                                      {"a million characters of markup", QStringLiteral("<b>words</b> ") + million}};
        // Plain texts whose cost is not in their size.
        const QList<QPair<const char*, QString>> plainTexts{
            {"10 MB on one line", QStringLiteral("words,词语.").repeated(1048576)},
            {"2,000 empty lines", QString(2000, QLatin1Char('\n'))},
            {"a base and 100,000 marks", QStringLiteral("a") + QString(100000, QChar(0x0301))},
            {"zero-width run", QStringLiteral("a") + QString(9000, QChar(0x200B)) + QStringLiteral("words")}};
        for (const char* widget : {"dialog", "error message", "tool tip", "paste", "dialog paste", "tip dialog"}) {
            const bool paste = QByteArray(widget).endsWith("paste");
            // The prompt shows three lines: each of these texts takes more.
            const bool prompt = QByteArray(widget) == "dialog";
            for (const auto& text : texts) {
                // The paste rows skip the plain million, which has no markup to fall back from.
                // For the rest, cut is true in the prompt or above 8000 characters: the 629 of the
                // nested tables are cut in the prompt alone, the 36,015 of the long table
                // everywhere. Tool tip and paste rows don't read cut.
                if (!(paste && text.second == million))
                    QTest::addRow("%s, %s", widget, text.first)
                        << widget << text.second << (prompt || text.second.size() > 8000);
            }
            if (!paste)
                QTest::addRow("%s, <b>a and 60,000 marks", widget) << widget << QStringLiteral("<b>a") + marks << true;
            for (const auto& text : plainTexts) {
                // These texts go in as plain text, while the paste rows offer their text as HTML,
                // so they are left out there.
                if (!paste)
                    QTest::addRow("%s, %s", widget, text.first) << widget << text.second << true;
            }
        }
    }

    // Returns the length of the longest unbroken run of combining marks and format characters. For
    // "a", three accents, "b" and one accent it is 3; for an empty text it is 0.
    static int longestZeroWidthRun(const QString& text)
    {
        int longest = 0;
        int run = 0;
        for (const QChar ch : text) {
            // U+0301 falls in the first category and the zero-width space U+200B in the second.
            const bool zeroWidth = ch.category() == QChar::Mark_NonSpacing || ch.category() == QChar::Other_Format;
            run = zeroWidth ? run + 1 : 0;
            longest = qMax(longest, run);
        }
        return longest;
    }

    void outsideTextIsBounded()
    {
        QFETCH(QString, widget);
        QFETCH(QString, text);
        QFETCH(bool, cut);
        const QChar ellipsis(0x2026);
        if (widget == QLatin1String("tool tip")) {
            const QString tip = InertText::toolTip(text);
            QTextDocument shown;
            // Parsed again as the tool tip would do it, so the limits are checked on the
            // characters shown and not on the markup around them.
            shown.setHtml(tip);
            QVERIFY(shown.toPlainText().size() <= InertText::kToolTipChars);
            QVERIFY(shown.toPlainText().endsWith(ellipsis));
            // Tables become child frames of the root frame, so an empty list proves that none got
            // through.
            QVERIFY(shown.rootFrame()->childFrames().isEmpty());
            QVERIFY(longestZeroWidthRun(shown.toPlainText()) <= InertText::kCombiningRun);
            return;
        }
        if (widget == QLatin1String("tip dialog")) {
            // The change log of an update: a text browser, laid out whole.
            BaseDialogEx tipDialog(nullptr, QStringLiteral("提示"), text, BaseDialogEx::DIALOG_WIDE_TIP, 4, 0);
            auto* browser = tipDialog.findChild<QTextBrowser*>(QStringLiteral("m_textBrowserTipString"));
            QVERIFY(browser);
            const QTextDocument* laidOut = browser->document();
            // A document counts its closing paragraph separator as a character, hence the one
            // extra.
            QVERIFY2(laidOut->characterCount() <= InertText::kShownChars + 1,
                     qPrintable(QString::number(laidOut->characterCount())));
            // A given number of line breaks makes one block more than that.
            QVERIFY2(laidOut->blockCount() <= InertText::kShownLines + 1, qPrintable(QString::number(laidOut->blockCount())));
            QVERIFY(longestZeroWidthRun(laidOut->toPlainText()) <= InertText::kCombiningRun);
            QCOMPARE(laidOut->toPlainText().endsWith(ellipsis), cut);
            return;
        }
        if (widget.endsWith(QLatin1String("paste"))) {
            auto* data = new QMimeData;
            // Both forms are offered. The plain one says just "words", while the HTML holds more,
            // so the final comparison shows which of the two was taken.
            data->setHtml(text);
            data->setText(QStringLiteral("words"));
            QApplication::clipboard()->setMimeData(data);
            PasteTarget target(widget);
            QVERIFY(target.edit);
            target.edit->paste();
            QVERIFY(target.edit->document()->rootFrame()->childFrames().isEmpty());
            QCOMPARE(target.edit->toPlainText(), QStringLiteral("words"));
            return;
        }
        // Points into the dialog or the error box below; both are held to the end of the function
        // so the label stays alive for the checks.
        QLabel* label = nullptr;
        std::unique_ptr<BaseDialogEx> dialog;
        std::unique_ptr<ErrorMessage> error;
        if (widget == QLatin1String("dialog")) {
            dialog = std::make_unique<BaseDialogEx>(nullptr, QStringLiteral("提示"), text, 180, 4, 0);
            label = dialog->findChild<QLabel*>(QStringLiteral("m_labContent"));
        } else {
            error = std::make_unique<ErrorMessage>();
            // Must be queued before setErrorMsg(): if that call waits in a modal loop, this
            // reject() is what ends it.
            QTimer::singleShot(0, error.get(), [&] { error->reject(); });
            error->setErrorMsg(QStringLiteral("提示"), text);
            label = error->findChild<QLabel*>(QStringLiteral("msgLabel"));
        }
        QVERIFY(label);
        // Markup with tables shows as written.
        if (text.contains(QLatin1String("<table")))
            QCOMPARE(label->textFormat(), Qt::PlainText);
        // The dialog breaks its lines itself.
        const QString shown = QString(label->text()).remove(QLatin1Char('\n'));
        // Counted without line feeds, so breaks added for layout don't use up the text's
        // allowance.
        QVERIFY2(shown.size() <= InertText::kShownChars, qPrintable(QString::number(shown.size())));
        // The dialog's own line breaks are not the text's.
        const int lines = label->text().count(QLatin1Char('\n'));
        // Fewer than three line feeds means at most three lines in the prompt; the error box has
        // the wider general limit.
        QVERIFY2(widget == QLatin1String("dialog") ? lines < 3 : lines <= InertText::kShownLines,
                 qPrintable(QString::number(lines)));
        QVERIFY(longestZeroWidthRun(shown) <= InertText::kCombiningRun);
        QCOMPARE(shown.endsWith(ellipsis), cut);
        // Text within the limits must come through complete, not merely without an ellipsis.
        if (!cut)
            QCOMPARE(shown, text);
    }

    // Markup without plain text, pasted: its words come in, and markup beyond the bounds
    // (20,000 nested blocks) is read in one pass, never by the rich-text parser.
    void pasteOfMarkupAlone_data()
    {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("words");
        // The entity in the middle shows that the words are decoded as well as found, even at this
        // depth.
        const QString deep = QStringLiteral("<div>").repeated(20000) + QStringLiteral("deep &amp; words")
                             + QStringLiteral("</div>").repeated(20000);
        // The style rule must not turn up among the words. The last paragraph writes its two
        // ideographs as a decimal and a hexadecimal reference, so both forms have to be decoded.
        const QString styled = QStringLiteral("<style>p{color:red}</style>") + QStringLiteral("<p>one &lt;two&gt;</p>").repeated(600)
                               + QStringLiteral("<p>x&#20013;&#x6587;</p>");
        for (const char* widget : {"paste", "dialog paste"}) {
            QTest::addRow("%s, ordinary", widget) << widget << QStringLiteral("<p><b>bold</b> and <i>more</i></p>")
                                                  << QStringLiteral("bold and more");
            QTest::addRow("%s, 20,000 nested divs", widget) << widget << deep << QStringLiteral("deep & words");
            QTest::addRow("%s, 601 paragraphs", widget)
                << widget << styled << (QStringLiteral("one <two>\n").repeated(600) + QStringLiteral("x中文"));
            // None of the brackets starts a finished tag; the words end at the first of them,
            // leaving "a".
            QTest::addRow("%s, 100,000 unclosed brackets", widget)
                << widget << QStringLiteral("a") + QString(100000, QLatin1Char('<')) + QStringLiteral("<b>") << QStringLiteral("a");
            // Over the element bound: the end tag of a style or script whose ">" never comes
            // ends the words.
            for (const char* hidden : {"style", "script"})
                QTest::addRow("%s, %s never closed", widget, hidden)
                    << widget
                    << QStringLiteral("<p>w</p>").repeated(1001) + QStringLiteral("<%1>x</%1").arg(QLatin1String(hidden))
                    << QStringLiteral("w\n").repeated(1000) + QStringLiteral("w");
        }
    }

    void pasteOfMarkupAlone()
    {
        QFETCH(QString, widget);
        QFETCH(QString, html);
        QFETCH(QString, words);
        auto* data = new QMimeData;
        data->setHtml(html);
        QApplication::clipboard()->setMimeData(data);
        PasteTarget target(widget);
        QVERIFY(target.edit);
        target.edit->paste();
        // Trimmed because a line break after the last paragraph is of no interest here; breaks
        // between paragraphs still count.
        QCOMPARE(target.edit->toPlainText().trimmed(), words);
    }

    // A crop smaller than its label is enlarged to cover it at every show: only its middle,
    // the part that shows, is scaled, so a thin picture costs the label's area and no more.
    void cropCoversLabel_data()
    {
        QTest::addColumn<QByteArray>("picture");
        // The GIF rows have it false: for them the size and the scaling cost are checked, but no
        // colour.
        QTest::addColumn<bool>("redMiddle"); // red in the middle, blue at both ends
        using HostilePictures::stripe;
        QTest::newRow("1x284 PNG") << stripe(QSize(1, 284)) << true;
        QTest::newRow("284x1 PNG") << stripe(QSize(284, 1)) << true;
        QTest::newRow("1x284 GIF") << HostilePictures::gif(1, 284, 1) << false;
        QTest::newRow("284x1 GIF") << HostilePictures::gif(284, 1, 1) << false;
        QTest::newRow("wide, 100x40") << stripe(QSize(100, 40)) << true;
    }

    void cropCoversLabel()
    {
        QFETCH(QByteArray, picture);
        QFETCH(bool, redMiddle);
        // remove() applies to the part built from the row's name, giving for example
        // "/crop-1x284PNG". Blanks in the home path itself stay, or the path would point
        // elsewhere.
        const QString file = m_home->path() + QStringLiteral("/crop-%1").arg(QTest::currentDataTag()).remove(QLatin1Char(' '));
        QVERIFY(HostilePictures::write(file, picture));
        QLabel label;
        label.resize(284, 284);
        // The pixmap is made in device pixels: at a ratio of 2 the 284 by 284 label needs 568 by
        // 568.
        const QSize device = (QSizeF(label.size()) * label.devicePixelRatioF()).toSize();
        // The counter is shared and keeps running across rows, so just the difference from here on
        // belongs to this one.
        const qint64 before = PictureLabelBinder::scaledPixels();
        int shows = 0;
        for (; shows < 8; ++shows) {
            // Showing the same file again on the same label must not add up to more than the bound
            // checked below.
            PictureLabelBinder::of(&label)->show(file, QString(), PictureFile::CropCentre);
            // The picture may arrive after show() returns, so the event loop runs until the label
            // has a pixmap.
            QTRY_VERIFY_WITH_TIMEOUT(!label.pixmap(Qt::ReturnByValue).isNull(), TestWait::bound(1000));
        }
        const QImage shown = label.pixmap(Qt::ReturnByValue).toImage();
        // The crop must fill the label exactly, however thin the source is.
        QCOMPARE(shown.size(), device);
        if (redMiddle) {
            QCOMPARE(QColor(shown.pixel(device.width() / 2, device.height() / 2)), QColor(Qt::red));
        }
        // Each show scaled once, and one more when its picture came.
        const qint64 scaled = PictureLabelBinder::scaledPixels() - before;
        // At a ratio of 1 the bound is 2 * 8 * 284 * 284 = 1,290,496 pixels. Enlarging a whole
        // 1x284 picture to cover the label would take 284 by 80,656, about 22.9 million, so a
        // single full enlargement breaks it.
        QVERIFY2(scaled <= 2 * shows * qint64(device.width()) * device.height(), qPrintable(QString::number(scaled)));
    }
};

// Supplies main() with a QApplication, which the widgets, the clipboard and the menus need.
QTEST_MAIN(TestLabels)
#include "tst_labels.moc"
