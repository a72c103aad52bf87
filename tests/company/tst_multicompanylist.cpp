/*
 * Checks the list of companies a user can switch between: its height, its data roles, the entry a
 * click hands on, and the drawing done by its delegate. Cards made by the helpers go in through
 * setCompanyList, and the results are read from the view's model, its click signal or the pixels
 * of an image. The global data holds a login whose company code is C1, so a card with that code is
 * the current company throughout. Colours are judged by the darkest pixel of an area, which works
 * because each image starts out white.
 */
#include "company/MultiCompanyListView.h"
#include "company/MultiCompanyListViewDelegate.h"
#include "common/PictureCache.h"
#include "constants/LayoutConstants.h"
#include "HostileHeads.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "http/HttpGetVcardByMobile.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTextDocument>
#include <QtTest>

namespace {

// Without a user id the card gets one derived from its code, C0 giving u-C0, so a test can tell
// from the id which entry came back.
MULTIPLEVCARD card(const QString& code, const QString& name, const QString& userId = QString())
{
    MULTIPLEVCARD c;
    c.companyCode = code;
    c.companyName = name;
    c.userId = userId.isEmpty() ? QStringLiteral("u-") + code : userId;
    c.mobile = QStringLiteral("13800000000");
    return c;
}

QList<MULTIPLEVCARD> cards(int count)
{
    QList<MULTIPLEVCARD> list;
    for (int i = 0; i < count; ++i)
        list << card(QStringLiteral("C%1").arg(i), QStringLiteral("Company %1").arg(i));
    return list;
}

// visualRect answers in viewport coordinates, so the point has to be used on the viewport and not
// on the view.
QPoint rowCentre(MultiCompanyListView& view, int row)
{
    return view.visualRect(view.model()->index(row, 0)).center();
}

// The darkest pixel of the rectangle: the ink where text or glyph is drawn on white.
QColor inkOf(const QImage& image, const QRect& rect)
{
    // Starting from white means that an area without ink gives exactly white, which the last check
    // in painting() relies on.
    QColor darkest(Qt::white);
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (qGray(image.pixel(x, y)) < qGray(darkest.rgb()))
                darkest = QColor(image.pixel(x, y));
    return darkest;
}

// Green ink (the current company) against grey ink (the others).
bool isGreen(const QColor& ink)
{
    // The saturation limit keeps out greys, whose hue means nothing.
    return ink.hsvSaturation() > 60 && ink.hsvHue() >= 150 && ink.hsvHue() <= 180;
}

bool isGrey(const QColor& ink)
{
    // White has no saturation either, so it is ruled out by name; otherwise an empty area would
    // pass for grey ink.
    return ink != QColor(Qt::white) && ink.hsvSaturation() < 20;
}

} // namespace

class TestMultiCompanyList : public QObject
{
    Q_OBJECT

    CGlobalData m_context;
    LoginUserInfo m_login;

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        // QSignalSpy can record an argument of this type once it is registered; click() reads the
        // card back from the spy.
        qRegisterMetaType<MULTIPLEVCARD>();
        m_login.companyCode = QStringLiteral("C1");
        m_context.setLoginUserInfo(&m_login);
        CommonFun::setGlobalData(&m_context);
    }
    void cleanupTestCase()
    {
        // The links are undone from the outside in: first the global data, then the login it
        // refers to, both being members of this object.
        CommonFun::setGlobalData(nullptr);
        m_context.setLoginUserInfo(nullptr);
    }

    void height_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("empty") << 0 << 0 << false;
        QTest::newRow("one") << 1 << 50 << false;
        // A row is 50 high, so six make 6 x 50 = 300, exactly the maximum, with nothing to scroll.
        // Seven would need 350, so the height stays at 300 and the scroll bar gets a range.
        QTest::newRow("six fill the cap") << 6 << 300 << false;
        QTest::newRow("seven are capped") << 7 << 300 << true;
    }
    void height()
    {
        QFETCH(int, count);
        QFETCH(int, height);
        QFETCH(bool, scrolls);
        QWidget host;
        host.resize(300, 400);
        // Created on the heap because host owns it as its parent and deletes it.
        auto& view = *new MultiCompanyListView(&host);
        view.setFrameShape(QFrame::NoFrame);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The maximum is set before the list is filled, so that it is in force when the height is
        // worked out from the rows.
        view.setMaximumHeight(300);
        view.resize(280, 300);
        view.setCompanyList(cards(count));
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        QCOMPARE(view.height(), height);
        QCOMPARE(view.model()->rowCount(), count);
        // The scroll bar gets its range when the view lays out its rows, which may come after the
        // window is exposed.
        QTRY_COMPARE(view.verticalScrollBar()->maximum() > 0, scrolls);
    }

    // The company picture is decoded off the GUI thread at the avatar's size: a paint never
    // reads it; the shared fallback shows until it arrives.
    void companyPictureOffThePaint()
    {
        // An empty cache makes the first request below miss, whatever ran before.
        PictureCache::instance()->clear();
        MultiCompanyListViewDelegate delegate;
        const QImage first = delegate.companyPicture().toImage();
        QVERIFY(!first.isNull());
        QCOMPARE(first.size(), QSize(COMPANY_AVATAR_SIZE, COMPANY_AVATAR_SIZE));
        // Asking for the picture has started the decoding, and the call came back without waiting
        // for it.
        QVERIFY(PictureCache::instance()->pendingCount() > 0);
        QVERIFY(HostileHeads::settle());
        const QImage shown = delegate.companyPicture().toImage();
        QCOMPARE(shown.size(), QSize(COMPANY_AVATAR_SIZE, COMPANY_AVATAR_SIZE));
        // Both pictures have the same size, so the content has to show that the fallback was
        // replaced.
        QVERIFY(shown != first);
        QCOMPARE(PictureCache::instance()->pendingCount(), 0);
    }

    void replacesRows()
    {
        MultiCompanyListView view;
        view.setMaximumHeight(300);
        view.setCompanyList(cards(5));
        view.setCompanyList(cards(2));
        QCOMPARE(view.model()->rowCount(), 2);
        // Two rows of 50 give 100. The second list replaces the first, and the view shrinks again
        // from 250.
        QCOMPARE(view.height(), 100);
    }

    // Rows keep the list's order; the current company is marked; a click hands on the entry
    // kept for the row's code, the last one when codes repeat.
    void click_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("userId");
        QTest::newRow("first") << 0 << int(Qt::LeftButton) << "u-C0";
        // Rows 1 and 2 share the code C1, and the later card took the place of the earlier one, so
        // both rows hand on u-last.
        QTest::newRow("repeated code, first row") << 1 << int(Qt::LeftButton) << "u-last";
        QTest::newRow("repeated code, second row") << 2 << int(Qt::LeftButton) << "u-last";
        // The personal account has an empty code, which must work as a key like any other.
        QTest::newRow("personal account") << 3 << int(Qt::LeftButton) << "u-personal";
        QTest::newRow("right button") << 0 << int(Qt::RightButton) << "";
        // Row 9 does not exist among the four, which makes the test click at a fixed point near
        // the bottom instead.
        QTest::newRow("below the rows") << 9 << int(Qt::LeftButton) << "";
    }
    void click()
    {
        QFETCH(int, row);
        QFETCH(int, button);
        QFETCH(QString, userId);
        MultiCompanyListView view;
        view.setMaximumHeight(300);
        view.resize(280, 300);
        view.setCompanyList({card("C0", "Zero"), card("C1", "One", "u-first"), card("C1", "One again", "u-last"),
                             card(QString(), QString(), "u-personal")});
        // Four rows would make the view 200 high. Forcing 300 leaves an empty strip below them,
        // where the point (100, 290) lies.
        view.setMaximumHeight(300);
        view.setMinimumHeight(300);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QSignalSpy clicked(&view, &MultiCompanyListView::signal_ItemClicked);
        const QPoint at = row < view.model()->rowCount() ? rowCentre(view, row) : QPoint(100, 290);
        QTest::mouseClick(view.viewport(), Qt::MouseButton(button), Qt::NoModifier, at);
        if (userId.isEmpty()) {
            QCOMPARE(clicked.count(), 0);
            return;
        }
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().value<MULTIPLEVCARD>().userId, userId);
    }

    void roles()
    {
        MultiCompanyListView view;
        view.setCompanyList({card("C0", "Zero"), card("C1", "One <b>")});
        const QAbstractItemModel* model = view.model();
        QCOMPARE(model->index(0, 0).data(MultiCompanyListView::RoleIsCurrentCompany).toBool(), false);
        QCOMPARE(model->index(1, 0).data(MultiCompanyListView::RoleIsCurrentCompany).toBool(), true);
        QCOMPARE(model->index(1, 0).data(MultiCompanyListView::RoleCompanyName).toString(), QStringLiteral("One <b>"));
        // The tool tip shows the name as written, as a person reads it.
        const auto shownTip = [](const QString& tip) {
            // A tool tip that looks like rich text is rendered as such, so the raw name would lose
            // its tag on the screen. The lambda follows the same decision and returns what a
            // reader sees, so the name has to be escaped to pass.
            if (!Qt::mightBeRichText(tip))
                return tip;
            QTextDocument document;
            document.setHtml(tip);
            return document.toPlainText();
        };
        QCOMPARE(shownTip(model->index(1, 0).data(Qt::ToolTipRole).toString()), QStringLiteral("One <b>"));
        // A name without markup goes into the tip unchanged.
        QCOMPARE(model->index(0, 0).data(Qt::ToolTipRole).toString(), QStringLiteral("Zero"));
        QCOMPARE(model->index(0, 0).data(Qt::SizeHintRole).toSize(), QSize(270, 50));
    }

    // The signed-in company is drawn in green with the filled mark, the others grey.
    void painting()
    {
        MultiCompanyListView view;
        view.setCompanyList({card("C0", "Zero"), card("C1", "One")});
        auto* delegate = qobject_cast<MultiCompanyListViewDelegate*>(view.itemDelegate());
        QVERIFY(delegate);
        // The mark starts at x = 30 + 8 + 200 + 10 = 248, to the right of the 200 wide text column
        // that begins at 38. With a width of 16 it ends at 264, inside the 270 of the row.
        const QRect markRect(30 + 8 + 200 + 10, 24, 16, 16);
        for (int row = 0; row < 2; ++row) {
            QImage image(270, 50, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 270, 50);
            delegate->paint(&painter, option, view.model()->index(row, 0));
            // The painter has to let go of the image before its pixels are read.
            painter.end();
            const QColor mark = inkOf(image, markRect);
            const QColor name = inkOf(image, QRect(38, 8, 200, 20));
            const QColor code = inkOf(image, QRect(38, 28, 200, 17));
            // Row 1 holds C1, the code of the login, so its mark, name and code must all be green.
            if (row == 1) {
                QVERIFY2(isGreen(mark) && isGreen(name) && isGreen(code), qPrintable(mark.name() + name.name()));
            } else {
                QVERIFY2(isGrey(mark) && isGrey(name) && isGrey(code), qPrintable(mark.name() + name.name()));
                // Among the grey rows the name still stands out: it is drawn darker than the code
                // below it.
                QVERIFY(name.lightness() < code.lightness());
            }
        }
        // No row is painted for a model that is not the view's kind.
        QStringListModel other({QStringLiteral("x")});
        QImage image(270, 50, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        // The delegate gets an index with ordinary text in it and must leave the image untouched,
        // rather than fall back to drawing that text.
        delegate->paint(&painter, option, other.index(0, 0));
        painter.end();
        QCOMPARE(inkOf(image, image.rect()), QColor(Qt::white));
    }
};

QTEST_MAIN(TestMultiCompanyList)
#include "tst_multicompanylist.moc"
