/*
 * Qt tests that drive a ComboboxEx from outside: synthetic mouse events go to its line edit, its
 * arrow and the rows of its popup, and the emitted signals, the shown text and the popup's
 * geometry are compared with expected values. initTestCase registers a global context and changes
 * the working folder, and cleanupTestCase undoes both, so the tests between them rely on that
 * state. Each test builds its own box. Where signals matter, recordSignals is hooked up after the
 * set-up calls and its log is compared as a whole list, so order and silence count as much as
 * presence.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/ComboboxEx.h"
#include "ctrls/ListV.h"

#include <QAbstractItemDelegate>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include <memory>

namespace {

// The mode 1 rows of rowPress store their text under this role, while its mode 0 rows go in
// through addItems without naming one.
const int kReplyRole = Qt::UserRole + 109;
// Marks a reply as kept. In the rowPress data an empty text lets the discard glyph report, while
// both "can_not_del" and "x" silence it.
const int kKeepRole = Qt::UserRole + 13;

// Every signal of the box, in the order it came, in one list.
QStringList* recordSignals(ComboboxEx* box)
{
    // The list is freed by the box's destroyed signal, so the caller does not own it and must not
    // read it once the box is gone.
    auto* log = new QStringList;
    QObject::connect(box, &QObject::destroyed, [log] { delete log; });
    // activated, currentIndexChanged and highlighted each have an int and a text overload, so
    // qOverload has to say which is meant. Both overloads log under the same name: a choice of row
    // 1 can give "activated(1)" and then "activated(beta)".
    QObject::connect(box, qOverload<int>(&ComboboxEx::activated),
                     [log](int i) { *log << QStringLiteral("activated(%1)").arg(i); });
    QObject::connect(box, qOverload<const QString&>(&ComboboxEx::activated),
                     [log](const QString& t) { *log << QStringLiteral("activated(%1)").arg(t); });
    QObject::connect(box, qOverload<int>(&ComboboxEx::currentIndexChanged),
                     [log](int i) { *log << QStringLiteral("currentIndexChanged(%1)").arg(i); });
    QObject::connect(box, qOverload<const QString&>(&ComboboxEx::currentIndexChanged),
                     [log](const QString& t) { *log << QStringLiteral("currentIndexChanged(%1)").arg(t); });
    QObject::connect(box, qOverload<int>(&ComboboxEx::highlighted),
                     [log](int i) { *log << QStringLiteral("highlighted(%1)").arg(i); });
    QObject::connect(box, qOverload<const QString&>(&ComboboxEx::highlighted),
                     [log](const QString& t) { *log << QStringLiteral("highlighted(%1)").arg(t); });
    QObject::connect(box, &ComboboxEx::signal_pressEditArea, [log](int i, const QString& t) {
        *log << QStringLiteral("pressEdit(%1,%2)").arg(i).arg(t);
    });
    // The arguments come in the opposite order to signal_pressEditArea: text first, then row. Row
    // 1 therefore logs as pressThrow(reply two,1) here, but as pressEdit(1,reply two) above.
    QObject::connect(box, &ComboboxEx::signal_pressThrowArea, [log](const QString& t, int r) {
        *log << QStringLiteral("pressThrow(%1,%2)").arg(t).arg(r);
    });
    return log;
}

// Takes the line height of the icon font at 14 scaled pixels as the side of a glyph. rowPress
// derives its press points from it, so they hit the glyphs just as long as the rows paint them
// with this font and size.
int glyphSide()
{
    QFont font = CommonFun::getIconFont();
    font.setPixelSize(DpiScale::scaleValue(14));
    return QFontMetrics(font).height();
}

} // namespace

class TestComboBox : public QObject
{
    Q_OBJECT

private:
    // CommonFun is given the raw pointer, so the context has to live from initTestCase to
    // cleanupTestCase and cannot be a local.
    std::unique_ptr<CGlobalData> m_context;
    QString m_oldCurrent;

    // These helpers find children by object name and yield null when a name no longer matches, so
    // a renamed child in the box breaks the tests at run time, not at compile time.
    static QLineEdit* edit(ComboboxEx* box) { return box->findChild<QLineEdit*>(QStringLiteral("lineEdit")); }
    static CIconButtonEx* arrow(ComboboxEx* box) { return box->findChild<CIconButtonEx*>(QStringLiteral("arrowBtn")); }
    static ListV* list(ComboboxEx* box) { return qobject_cast<ListV*>(box->view()); }

    // Sends a press without a release, so the popup has to react to the press alone. The point is
    // in the line edit's own coordinates.
    static void pressLineEdit(ComboboxEx* box) { QTest::mousePress(edit(box), Qt::LeftButton, {}, QPoint(5, 5)); }

    // Presses the row at a point of its rectangle, as the popup delivers it: on the viewport.
    static void pressRow(ComboboxEx* box, const QPoint& at)
    {
        // visualRect gives a row in viewport coordinates, so a point taken from it can be passed
        // on without conversion.
        QTest::mousePress(list(box)->viewport(), Qt::LeftButton, {}, at);
    }

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        // QFINDTESTDATA returns an empty string when it finds nothing. The check after it stops
        // the run before a meaningless folder is made current.
        const QString font = QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
        QVERIFY(!font.isEmpty());
        m_oldCurrent = QDir::currentPath();
        // The font lies in Resources/BaseConfig, so two levels up is the folder that holds
        // Resources. Relative paths then resolve from there, wherever the test was started.
        QVERIFY(QDir::setCurrent(QFileInfo(font).absoluteDir().absoluteFilePath(QStringLiteral("../.."))));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldCurrent);
        // The pointer is withdrawn before the context is destroyed, so CommonFun is not left with
        // a dangling one.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    void popupOpens_data()
    {
        // The popup needs three things at once: rows, an editable box and an enabled arrow. Each
        // failing case takes away exactly one of them, so a failure points at the condition that
        // was missed.
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("editable");
        QTest::addColumn<bool>("arrowEnabled");
        QTest::addColumn<bool>("opens");

        QTest::newRow("rows") << 3 << true << true << true;
        QTest::newRow("no rows") << 0 << true << true << false;
        QTest::newRow("not editable") << 3 << false << true << false;
        QTest::newRow("arrow disabled") << 3 << true << false << false;
    }

    void popupOpens()
    {
        QFETCH(int, rows);
        QFETCH(bool, editable);
        QFETCH(bool, arrowEnabled);
        QFETCH(bool, opens);

        QWidget window;
        auto* box = new ComboboxEx(&window);
        for (int i = 0; i < rows; ++i)
            box->addItem(QStringLiteral("row %1").arg(i), ListV::TEXT_ROLE);
        box->setEditable(editable);
        box->setEnabled(arrowEnabled);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        pressLineEdit(box);
        QCOMPARE(list(box)->isVisible(), opens);
        if (!opens)
            return;
        // Right under the line edit, as wide as the box.
        // (The offscreen platform may add its 2-pixel frame margin.)
        const QPoint under = edit(box)->mapToGlobal(QPoint(0, edit(box)->height()));
        // manhattanLength adds the horizontal and vertical offsets, so a margin of 2 pixels each
        // way gives 2 + 2 = 4 and still passes.
        QVERIFY2((list(box)->pos() - under).manhattanLength() <= 4, qPrintable(QStringLiteral("%1,%2").arg(list(box)->x()).arg(list(box)->y())));
        QCOMPARE(list(box)->width(), box->width());
        // A second press on the line edit closes it, and so does one outside the rows.
        pressLineEdit(box);
        QVERIFY(!list(box)->isVisible());
        pressLineEdit(box);
        QVERIFY(list(box)->isVisible());
        // The point lies outside the list's rectangle, yet the event goes to the list itself, as
        // an open popup receives presses made elsewhere.
        QTest::mousePress(list(box), Qt::LeftButton, {}, QPoint(-20, -20));
        QVERIFY(!list(box)->isVisible());
        // The arrow toggles it the same way.
        auto* arrowButton = arrow(box)->findChild<QPushButton*>(QStringLiteral("pushButton"));
        // The arrow is a composite, so the click goes to the QPushButton inside it. mouseClick
        // sends press and release, both of which a button needs before it emits clicked.
        QTest::mouseClick(arrowButton, Qt::LeftButton);
        QVERIFY(list(box)->isVisible());
        QTest::mouseClick(arrowButton, Qt::LeftButton);
        QVERIFY(!list(box)->isVisible());
    }

    // A press on a row: what the box says, in order, and what it then shows.
    void rowPress_data()
    {
        // The cases name an area instead of a coordinate, because glyph positions depend on font
        // and scale. rowPress turns the name into a point once the list is open.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("area");  // "text", "edit", "throw", "middle"
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("keep");  // keep-role text of the pressed row
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<QString>("shown");  // line edit afterwards; the box starts on row 0

        // Mode 0 rows: "alpha", "beta", "notaddnewreply". Mode 1 rows: "reply one",
        // "reply two", "addnewreply", "notaddnewreply".
        QTest::newRow("mode 0 row")
            << 0 << "middle" << 1 << ""
            << QStringList{"currentIndexChanged(1)", "currentIndexChanged(beta)", "activated(1)", "activated(beta)"}
            << "beta";
        // An empty log demands silence: the "notaddnewreply" row closes the list without changing
        // the choice or reporting anything.
        QTest::newRow("mode 0 cannot-add row") << 0 << "middle" << 2 << "" << QStringList() << "alpha";
        QTest::newRow("mode 1 reply text")
            << 1 << "text" << 1 << ""
            << QStringList{"currentIndexChanged(1)", "currentIndexChanged(reply two)", "activated(1)",
                           "activated(reply two)"}
            << "reply two";
        // A press on a glyph reports the row but does not choose it, so the line edit still shows
        // row 0 afterwards.
        QTest::newRow("mode 1 edit glyph") << 1 << "edit" << 1 << "" << QStringList{"pressEdit(1,reply two)"}
                                           << "reply one";
        QTest::newRow("mode 1 discard glyph") << 1 << "throw" << 1 << "" << QStringList{"pressThrow(reply two,1)"}
                                              << "reply one";
        QTest::newRow("mode 1 discard of a kept reply") << 1 << "throw" << 1 << "can_not_del" << QStringList()
                                                        << "reply one";
        QTest::newRow("mode 1 discard, keep holds other text") << 1 << "throw" << 1 << "x" << QStringList()
                                                               << "reply one";
        // The add row reports through the same signal as the edit glyph, with its own row number
        // and an empty text.
        QTest::newRow("mode 1 add row") << 1 << "middle" << 2 << "" << QStringList{"pressEdit(2,)"} << "reply one";
        QTest::newRow("mode 1 cannot-add row") << 1 << "middle" << 3 << "" << QStringList() << "reply one";
    }

    void rowPress()
    {
        QFETCH(int, mode);
        QFETCH(QString, area);
        QFETCH(int, row);
        QFETCH(QString, keep);
        QFETCH(QStringList, log);
        QFETCH(QString, shown);

        QWidget window;
        auto* box = new ComboboxEx(&window);
        box->setListMode(mode);
        if (mode == 0) {
            box->addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("notaddnewreply")});
        } else {
            for (const char* text : {"reply one", "reply two", "addnewreply", "notaddnewreply"})
                box->addItem(QString::fromLatin1(text), kReplyRole);
        }
        // Cases with an empty keep still store an empty string, so they cover a role that is set
        // but blank, not one that is absent.
        box->setItemData(row, keep, kKeepRole);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        box->setCurrentIndex(0);
        QStringList* seen = recordSignals(box);

        pressLineEdit(box);
        QVERIFY(list(box)->isVisible());
        const QRect r = list(box)->visualRect(box->model()->index(row, 0));
        const int g = glyphSide();
        QPoint at = r.center();
        // Glyph points count from the row's right edge. The discard glyph starts g + 10 to the
        // left of it, the edit glyph another g + 10 further, both 8 below the top, and g / 2 aims
        // at the middle. With scale 1 and g = 16 the presses land at right - 18 for discard and
        // right - 44 for edit.
        if (area == QLatin1String("text"))
            at = QPoint(r.x() + 20, r.center().y());
        else if (area == QLatin1String("edit"))
            at = QPoint(r.right() - 2 * g - DpiScale::scaleValue(20) + g / 2, r.y() + DpiScale::scaleValue(8) + g / 2);
        else if (area == QLatin1String("throw"))
            at = QPoint(r.right() - g - DpiScale::scaleValue(10) + g / 2, r.y() + DpiScale::scaleValue(8) + g / 2);
        pressRow(box, at);
        // The release that follows must not choose a second time.
        QTest::mouseRelease(list(box)->viewport(), Qt::LeftButton, {}, at);

        QCOMPARE(*seen, log);
        QCOMPARE(edit(box)->text(), shown);
        // In mode 1 the text is compared with itemText of the expected row, row 1 for "reply two"
        // and row 0 otherwise, so the check holds whichever role the two getters read.
        QCOMPARE(box->currentText(), mode == 0 ? shown : box->itemText(shown == "reply two" ? 1 : 0));
        // Every press closes the list.
        QVERIFY(!list(box)->isVisible());
    }

    // The view's own activation and hover signals.
    void viewSignals()
    {
        // Emitting on the view directly tests the forwarding without a mouse or an open popup.
        // Unlike a row press, this path gives no currentIndexChanged.
        ComboboxEx box;
        box.addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
        box.setCurrentIndex(0);
        QStringList* seen = recordSignals(&box);
        const QModelIndex beta = box.model()->index(1, 0);

        emit box.view()->entered(beta);
        emit box.view()->activated(beta);
        QCOMPARE(*seen, (QStringList{"highlighted(1)", "highlighted(beta)", "activated(1)", "activated(beta)"}));
        // Activation reports, but leaves the choice alone.
        QCOMPARE(box.currentText(), QStringLiteral("alpha"));
        QCOMPARE(edit(&box)->text(), QStringLiteral("alpha"));
    }

    void setCurrentIndexShowsElided_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("cut");
        QTest::newRow("short") << "short" << false;
        QTest::newRow("wider than the edit") << QString(80, QLatin1Char('W')) << true;
    }

    void setCurrentIndexShowsElided()
    {
        QFETCH(QString, text);
        QFETCH(bool, cut);

        ComboboxEx box;
        box.setFixedWidth(200);
        box.addItems({QStringLiteral("first"), text});
        QStringList* seen = recordSignals(&box);
        box.setCurrentIndex(1);

        // A choice made by code is silent, whereas a row press reports it. The box keeps the full
        // text even when the line edit shows a shortened one.
        QVERIFY(seen->isEmpty());
        QCOMPARE(box.currentIndex(), 1);
        QCOMPARE(box.currentText(), text);
        const QString shown = edit(&box)->text();
        QCOMPARE(shown != text, cut);
        const QFontMetrics metrics(edit(&box)->font());
        // The text has to leave 25 scaled pixels of the 200 free, so at scale 1 it may be at most
        // 175 wide.
        QVERIFY(metrics.horizontalAdvance(shown) <= 200 - DpiScale::scaleValue(25));
        if (cut)
            QVERIFY(shown.endsWith(QChar(0x2026)));
    }

    // Index and text part ways here: after "gamma" is finished the index is 2, while currentText
    // still answers "alpha". Callers that read both must not assume they name the same row.
    void editingFinishedMovesListOnly()
    {
        ComboboxEx box;
        box.addItems({QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
        box.setCurrentIndex(0);
        QStringList* seen = recordSignals(&box);
        box.setCurrentText(QStringLiteral("gamma"));
        emit edit(&box)->editingFinished();

        QCOMPARE(box.currentIndex(), 2);
        QCOMPARE(box.currentText(), QStringLiteral("alpha"));
        QVERIFY(seen->isEmpty());

        // A text no row has changes nothing.
        box.setCurrentText(QStringLiteral("delta"));
        emit edit(&box)->editingFinished();
        QCOMPARE(box.currentIndex(), 2);
    }

    void rowsAndHeights()
    {
        // One box goes through the whole sequence, so each count, index and height below depends
        // on the steps before it.
        ComboboxEx box;
        QStringList hours;
        for (int h = 0; h < 24; ++h)
            hours << QString::number(h).rightJustified(2, QLatin1Char('0'));
        box.addItems(hours);
        QCOMPARE(box.count(), 24);
        // The product is scaled as a whole, 24 * 30 = 720. Scaling 30 first and then multiplying
        // could round differently.
        QCOMPARE(list(&box)->height(), DpiScale::scaleValue(24 * 30));
        // The argument is not the height that results: 210 gives 152 and 100 gives 102, both
        // before scaling.
        box.setListHeight(210);
        QCOMPARE(list(&box)->height(), DpiScale::scaleValue(152));
        box.setListHeight(100);
        QCOMPARE(list(&box)->height(), DpiScale::scaleValue(102));

        box.setListScrollEnabled(true);
        QCOMPARE(list(&box)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QVERIFY(list(&box)->hasAutoScroll());
        box.setListScrollEnabled(false);
        QCOMPARE(list(&box)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(list(&box)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(!list(&box)->hasAutoScroll());

        // Out-of-range removals do nothing.
        box.removeItem(24);
        box.removeItem(-1);
        box.setMaxCount(24);
        box.setMaxCount(-1);
        QCOMPARE(box.count(), 24);
        // A maximum below the count drops rows, here four, and not from the front: after the next
        // removal row 0 is "01", so "00" was still first.
        box.setMaxCount(20);
        QCOMPARE(box.count(), 20);
        box.removeItem(0);
        QCOMPARE(box.count(), 19);
        QCOMPARE(box.itemText(0), QStringLiteral("01"));
        // The height follows the row count again, so the value from setListHeight does not outlast
        // a change of rows.
        QCOMPARE(list(&box)->height(), DpiScale::scaleValue(19 * 30));

        // Inserts land in range, also from an index past either end.
        box.insertItem(99, QStringLiteral("last"), ListV::TEXT_ROLE);
        box.insertItem(-5, QStringLiteral("first"), ListV::TEXT_ROLE);
        box.insertItems(1, {QStringLiteral("a"), QStringLiteral("b")});
        // 19 rows plus two single inserts plus a pair make 23. "last" went in at 19 and was pushed
        // to 22 by the three rows inserted ahead of it.
        QCOMPARE(box.count(), 23);
        QCOMPARE(box.itemText(0), QStringLiteral("first"));
        QCOMPARE(box.itemText(1), QStringLiteral("a"));
        QCOMPARE(box.itemText(2), QStringLiteral("b"));
        QCOMPARE(box.itemText(22), QStringLiteral("last"));
        QCOMPARE(box.findText(QStringLiteral("b")), 2);
        QCOMPARE(box.findText(QStringLiteral("B")), -1);
        QCOMPARE(list(&box)->height(), DpiScale::scaleValue(23 * 30));

        QVERIFY(!box.setItemData(23, 1, Qt::UserRole));
        QVERIFY(box.setItemData(3, 7, Qt::UserRole));
        QCOMPARE(box.findData(7), 3);

        box.setCurrentIndex(2);
        box.clear();
        QCOMPARE(box.count(), 0);
        // clear drops the rows but leaves the line edit alone, so it still shows the "b" chosen
        // just before. clearEditText is needed to empty the text as well.
        QCOMPARE(edit(&box)->text(), QStringLiteral("b"));
        box.clearEditText();
        QVERIFY(edit(&box)->text().isEmpty());
        QVERIFY(box.currentText().isEmpty());
    }

    void popupModelDelegateGoWithTheBox()
    {
        auto* window = new QWidget;
        auto* box = new ComboboxEx(window);
        box->addItems({QStringLiteral("alpha"), QStringLiteral("beta")});
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        pressLineEdit(box);
        // A QPointer turns null when its object is destroyed, which is how the checks after the
        // delete can tell without touching freed memory.
        QPointer<QListView> popup = box->view();
        QPointer<QAbstractItemModel> model = box->model();
        QPointer<QAbstractItemDelegate> delegate = box->view()->itemDelegateForColumn(0);
        QVERIFY(popup && popup->isVisible() && model && delegate);
        // Without a parent the popup is not freed by Qt's object tree, so the box has to see to
        // it. The window is deleted while the popup is still open, which covers the harder case.
        QVERIFY(!popup->parent());

        delete window;
        QVERIFY(popup.isNull());
        QVERIFY(model.isNull());
        QVERIFY(delegate.isNull());
    }
};

QTEST_MAIN(TestComboBox)
#include "tst_combobox.moc"
