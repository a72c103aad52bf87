/*
 * Renders the forms and the group of title buttons off screen and checks single pixels, texts,
 * style sheets and signals against expected values. initTestCase runs first and sets up what the
 * widgets read: the shared global data, the background picture beside the program and the working
 * folder for the icon font. init puts the default skin back before each test, as several tests
 * change it. Rows for another scale factor run in a second process, started by otherFactors. The
 * screenshot test compares no pixels; it saves one composed window as a picture when a path is
 * given.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/BaseMainFormEx.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/CPushButtonIconEx.h"
#include "ctrls/PushButtonEx.h"

#include "DpiChild.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <cstdlib>
#include <memory>

namespace {

// What a title button shows while the pointer is away, once setButton has filled it. The text
// given to setButton appears on hover.
const QString kRestGlyph = QString(QChar(0xF6ED));
const QColor kLine(224, 224, 224);

// The widget alone on a transparent image, as a translucent window shows it.
QImage renderAlone(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground keeps Qt from filling in the palette background,
    // so what the widget doesn't paint stays transparent. That needs the fill above too, since a
    // new QImage holds undefined pixels.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

// Within one step per premultiplied channel: the near-transparent outlines of the cover
// and the picture touch neighbouring pixels, which shifts the colour of a faint pixel.
bool near(const QColor& actual, const QColor& expected, int tolerance = 1)
{
    // Premultiplying weighs a colour by its alpha, so fully transparent pixels match whatever
    // their colour. At alpha 20, a red of 255 against 245 becomes 20 against 19, one step, though
    // the plain values differ by 10.
    const QRgb a = qPremultiply(actual.rgba());
    const QRgb e = qPremultiply(expected.rgba());
    return std::abs(qRed(a) - qRed(e)) <= tolerance && std::abs(qGreen(a) - qGreen(e)) <= tolerance
           && std::abs(qBlue(a) - qBlue(e)) <= tolerance && std::abs(qAlpha(a) - qAlpha(e)) <= tolerance;
}

QByteArray describe(const QImage& image, int x, int y, const QColor& expected)
{
    return QStringLiteral("(%1,%2) is %3 alpha %4, expected %5 alpha %6")
        .arg(x)
        .arg(y)
        .arg(image.pixelColor(x, y).name())
        .arg(image.pixelColor(x, y).alpha())
        .arg(expected.name())
        .arg(expected.alpha())
        .toUtf8();
}

// A macro rather than a function, because the return inside QVERIFY2 has to leave the test itself,
// and a failure then names the line of the check. The image argument is written twice, so a call
// such as renderAlone(form) may draw the form once more for the message.
#define CHECK_PIXEL(image, x, y, expected)                                                      \
    QVERIFY2(near((image).pixelColor((x), (y)), (expected)), describe((image), (x), (y), (expected)))

bool rowApplies(double factor)
{
    return qFuzzyCompare(factor, DpiScale::scaleFactor());
}

} // namespace

class TestBaseForm : public QObject
{
    Q_OBJECT

private:
    // Owned here, while CommonFun is handed the bare pointer, so it has to live until
    // cleanupTestCase takes that pointer back.
    std::unique_ptr<CGlobalData> m_context;
    SysUIData m_defaultSkin;
    QImage m_picture;
    QString m_oldCurrent;

    // The picture over the body at 230/255, tiled from the widget's origin.
    QColor pictureOver(const QColor& body, int x, int y) const
    {
        const QColor p = m_picture.pixelColor(x % m_picture.width(), y % m_picture.height());
        // The body gets the remaining 25/255: a picture channel of 200 over a body channel of 32
        // gives 180.39 + 3.14 = 183.53, rounded to 184.
        const double a = 230.0 / 255.0;
        return QColor(qRound(p.red() * a + body.red() * (1 - a)), qRound(p.green() * a + body.green() * (1 - a)),
                      qRound(p.blue() * a + body.blue() * (1 - a)));
    }

    static QPushButton* titleButton(CMacMinMaxButton& group, const QString& name)
    {
        return group.findChild<QPushButton*>(name);
    }

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        m_defaultSkin = CommonFun::getSysUIData();
        // The child runs at a scaled DPI; unscaled it would pass the 1.0 rows unseen.
        if (DpiChild::isChild())
            QVERIFY(DpiScale::isScaled());

        // The background picture is read from beside the program.
        const QString source = QFINDTESTDATA("../../Resources/images/commonctrls/bg_main.png");
        QVERIFY(!source.isEmpty());
        m_picture = QImage(source).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!m_picture.isNull());
        const QString target =
            QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/images/commonctrls/bg_main.png");
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        // QFile::copy refuses to overwrite, so a picture left by an earlier run has to go first.
        // The result is ignored because there may be none.
        QFile::remove(target);
        QVERIFY(QFile::copy(source, target));

        // The icon font is found relative to the working folder.
        m_oldCurrent = QDir::currentPath();
        // Three levels up from Resources/images/commonctrls is the folder that contains Resources.
        QVERIFY(QDir::setCurrent(QFileInfo(source).absoluteDir().absoluteFilePath(QStringLiteral("../../.."))));
    }

    void cleanupTestCase()
    {
        QDir::setCurrent(m_oldCurrent);
        // The pointer is cleared before the object goes, so CommonFun isn't left holding a
        // dangling one.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    // QtTest calls this before each test and each data row. A failed check returns from its test
    // at once, so a restore at the end of the test could be skipped; this one can't.
    void init() { CommonFun::setSysUIData(m_defaultSkin); }

    // ---- CBaseFormEx ----

    void noPaint()
    {
        CBaseFormEx form;
        form.resize(120, 80);
        form.setTitleHeight(30);
        form.setNoPaint(true);
        const QImage image = renderAlone(form);
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                QVERIFY2(image.pixelColor(x, y).alpha() == 0, describe(image, x, y, Qt::transparent));
        }
    }

    void layers_data()
    {
        QTest::addColumn<int>("titleHeight");
        QTest::addColumn<int>("leftOffsetArgument");
        QTest::addColumn<bool>("noBgImage");
        QTest::addColumn<int>("leftInset");

        // An offset above 3 moves the left edge by what goes beyond 3: 10 gives 7 and 20 gives 17,
        // while 3 itself gives 0.
        QTest::newRow("title 36") << 36 << 0 << false << 0;
        QTest::newRow("title 0: line at y 2") << 0 << 0 << false << 0;
        QTest::newRow("left offset 10 insets 7") << 30 << 10 << false << 7;
        QTest::newRow("left offset 3 changes nothing") << 30 << 3 << false << 0;
        QTest::newRow("no picture") << 24 << 0 << true << 0;
        QTest::newRow("no picture, offset 20") << 24 << 20 << true << 17;
    }

    void layers()
    {
        QFETCH(int, titleHeight);
        QFETCH(int, leftOffsetArgument);
        QFETCH(bool, noBgImage);
        QFETCH(int, leftInset);

        // A dark body, so the picture over it shows plainly.
        const QColor body(QStringLiteral("#204060"));
        SysUIData skin = m_defaultSkin;
        skin.setNormalWidgetRightColor(body.name());

        CBaseFormEx form;
        form.resize(200, 120);
        form.setSkin(skin);
        // Raw means unscaled: the line is expected at titleHeight + 2 as given, whereas
        // setTitleHeight scales its argument first.
        form.setRawTitleHeight(titleHeight);
        form.setLeftOffset(leftOffsetArgument);
        form.setNoBgImage(noBgImage);
        const QImage image = renderAlone(form);
        const int w = image.width();
        const int h = image.height();
        const int mid = h / 2;

        // Shadow rings on all four sides, the outer one fainter.
        const QColor outer(0, 0, 0, DpiScale::scaleValue(50) - 30);
        // At factor 1.0 the rings have alpha 50 and 20, at 1.5 they have 75 and 45: the inner
        // value scales, the difference of 30 does not.
        const QColor inner(0, 0, 0, DpiScale::scaleValue(50));
        CHECK_PIXEL(image, 0, mid, outer);
        CHECK_PIXEL(image, 1, mid, inner);
        CHECK_PIXEL(image, w - 1, mid, outer);
        CHECK_PIXEL(image, w - 2, mid, inner);
        CHECK_PIXEL(image, w / 2, 0, outer);
        CHECK_PIXEL(image, w / 2, h - 1, outer);
        CHECK_PIXEL(image, w / 2, h - 2, inner);

        // Title area: the plain body, whatever the picture.
        if (titleHeight > 4)
            CHECK_PIXEL(image, w / 2, titleHeight / 2 + 1, body);

        // The line, from the left inset to the inner ring.
        const int lineY = titleHeight + 2;
        // At width 200 without an inset the line runs from x 2 to x 197, between the two ring
        // columns on each side. An inset of 7 moves its start to 9, and x 8 still shows the body.
        CHECK_PIXEL(image, leftInset + 2, lineY, kLine);
        CHECK_PIXEL(image, w / 2, lineY, kLine);
        CHECK_PIXEL(image, w - 3, lineY, kLine);
        if (lineY > 4)  // clear of the rings' rounded corner
            CHECK_PIXEL(image, w - 2, lineY, inner);
        if (leftInset > 0)
            CHECK_PIXEL(image, leftInset + 1, lineY, body);
        // The wide tolerance makes this check stricter, not looser: the pixel above must differ
        // from the line colour by more than 10 in some channel, so the line doesn't reach up into
        // the title.
        if (titleHeight > 0)
            QVERIFY(!near(image.pixelColor(w / 2, lineY - 1), kLine, 10));

        // The picture below the line, from the left inset on; the body elsewhere.
        const int pictureTop = titleHeight + 3;
        // With the title at 36 and no inset the points are (100, 39), (2, 65), (192, 114) and (40,
        // 77): the first row below the line, the left edge, close to the bottom right corner, and
        // one inside. Together they show that the tiling starts at the widget's origin, not at the
        // inset or below the line.
        for (const QPoint& p : {QPoint(w / 2, pictureTop), QPoint(leftInset + 2, mid + 5), QPoint(w - 8, h - 6),
                                QPoint(leftInset + 40, h / 2 + 17)}) {
            const QColor expected = noBgImage ? body : pictureOver(body, p.x(), p.y());
            QVERIFY2(near(image.pixelColor(p), expected, 2), describe(image, p.x(), p.y(), expected));
        }
        if (leftInset > 0)
            CHECK_PIXEL(image, leftInset + 1, mid, body);
    }

    void skinColour()
    {
        SysUIData skin = m_defaultSkin;
        skin.setNormalWidgetRightColor(QStringLiteral("#336699"));
        CommonFun::setSysUIData(skin);

        // The body colour is taken from the skin when the form is built...
        CBaseFormEx form;
        form.resize(100, 80);
        form.setRawTitleHeight(30);
        CHECK_PIXEL(renderAlone(form), 50, 15, QColor(QStringLiteral("#336699")));

        // ...and later only through setSkin.
        CommonFun::setSysUIData(m_defaultSkin);
        CHECK_PIXEL(renderAlone(form), 50, 15, QColor(QStringLiteral("#336699")));
        form.setSkin(m_defaultSkin);
        CHECK_PIXEL(renderAlone(form), 50, 15, QColor(QStringLiteral("#f7f7f7")));

        // The standard opacity holds with translucent set.
        form.setTranslucent(true);
        form.setNoBgImage(false);
        const QImage image = renderAlone(form);
        CHECK_PIXEL(image, 50, 60, pictureOver(QColor(QStringLiteral("#f7f7f7")), 50, 60));
    }

    void scaledShadowAndTitle_data()
    {
        QTest::addColumn<int>("innerAlpha");
        QTest::addColumn<int>("outerAlpha");
        QTest::addColumn<int>("lineY");
        // The expected values are written out instead of computed with scaleValue, so a wrong
        // scaling can't hide in both sides. At 1.5 the title of 20 becomes 30 and the line lies at
        // 32, as the 2 pixels stay unscaled.
        struct Row { double factor; int inner; int outer; int lineY; };
        // setTitleHeight(20) is scaled; the line runs 2 pixels below the title.
        const Row rows[] = {{1.0, 50, 20, 22}, {1.5, 75, 45, 32}};
        for (const Row& row : rows) {
            if (rowApplies(row.factor))
                QTest::addRow("x%g", row.factor) << row.inner << row.outer << row.lineY;
        }
    }

    void scaledShadowAndTitle()
    {
        QFETCH(int, innerAlpha);
        QFETCH(int, outerAlpha);
        QFETCH(int, lineY);

        CBaseFormEx form;
        form.resize(160, 100);
        form.setTitleHeight(20);
        form.setNoBgImage(true);
        const QImage image = renderAlone(form);
        CHECK_PIXEL(image, 1, 60, QColor(0, 0, 0, innerAlpha));
        CHECK_PIXEL(image, 0, 60, QColor(0, 0, 0, outerAlpha));
        CHECK_PIXEL(image, 80, lineY, kLine);
        CHECK_PIXEL(image, 160 - 2 - DpiScale::scaleValue(1), lineY, kLine);
        // With the picture off, the neighbours show the default body, 247 per channel against the
        // line's 224. That difference of 23 is well past the tolerance of 10, so the line has to
        // be exactly one pixel high at either factor.
        QVERIFY(!near(image.pixelColor(80, lineY - 1), kLine, 10));
        QVERIFY(!near(image.pixelColor(80, lineY + 1), kLine, 10));
    }

    void otherFactors()
    {
        // The child must not start children of its own. The parent starts this program again at
        // 144 DPI, 1.5 times 96, for scaledShadowAndTitle alone, where rowApplies then picks the
        // 1.5 row.
        if (DpiChild::isChild())
            QSKIP("runs in the parent process");
        QByteArray output;
        QVERIFY2(DpiChild::run("144", &output, {QStringLiteral("scaledShadowAndTitle")}), output.constData());
    }

    // ---- BaseMainFormEx ----

    void mainForm()
    {
        BaseMainFormEx form;
        QCOMPARE(form.objectName(), QStringLiteral("BaseMainFormEx"));
        QCOMPARE(form.size(), QSize(400, 300));
        form.resize(100, 80);
        QImage image = renderAlone(form);
        CHECK_PIXEL(image, 50, 40, QColor(QStringLiteral("#f7f7f7")));
        // The near-transparent wash covers the corner outside the body.
        CHECK_PIXEL(image, 99, 79, QColor(0, 0, 0, 1));

        SysUIData skin = m_defaultSkin;
        skin.setNormalWidgetRightColor(QStringLiteral("#102030"));
        form.setSkin(skin);
        image = renderAlone(form);
        CHECK_PIXEL(image, 50, 40, QColor(QStringLiteral("#102030")));

        form.setNoPaint(true);
        image = renderAlone(form);
        QCOMPARE(image.pixelColor(50, 40).alpha(), 0);
        QCOMPARE(image.pixelColor(99, 79).alpha(), 0);
    }

    // ---- CMacMinMaxButton ----

    void titleButtons_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("packId");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("sheet");

        // Style sheets are compared as plain text, so blanks count: this one has blanks inside its
        // braces, the others don't.
        const QString normal = QStringLiteral("QPushButton{ color:#34BB9C; background:transparent; }");
        QTest::newRow("0 restore") << 0 << "" << "btnNormal" << normal;
        QTest::newRow("1 close") << 1 << "" << "btnClose"
                                 << "QPushButton{color:#FF7968; background:transparent;}";
        QTest::newRow("1 close, LittleCat") << 1 << "LittleCat" << "btnClose"
                                            << "QPushButton{color:#e35050; background:transparent;}";
        // The pack name is matched with its case, so this row keeps the usual close colour.
        QTest::newRow("1 close, littlecat is another skin") << 1 << "littlecat" << "btnClose"
                                                            << "QPushButton{color:#FF7968; background:transparent;}";
        QTest::newRow("2 minimise") << 2 << "" << "btnMin" << "QPushButton{color:#FFBE2D; background:transparent;}";
        QTest::newRow("3 maximise") << 3 << "" << "btnMax" << "QPushButton{color:#63EA78; background:transparent;}";
        QTest::newRow("7 acts as 0") << 7 << "" << "btnNormal" << normal;
        QTest::newRow("-1 acts as 0") << -1 << "" << "btnNormal" << normal;
    }

    void titleButtons()
    {
        QFETCH(int, index);
        QFETCH(QString, packId);
        QFETCH(QString, button);
        QFETCH(QString, sheet);

        // The skin is changed before the group is built, so the group meets the pack name from the
        // start. init undoes it before the next row.
        if (!packId.isEmpty()) {
            SysUIData skin = m_defaultSkin;
            skin.setPackId(packId);
            CommonFun::setSysUIData(skin);
        }
        CMacMinMaxButton group;
        // A new group shows all four buttons. Hidden first, the one that setButton fills is the
        // one that may be visible afterwards.
        group.hideAllButtons();
        group.setButton(QStringLiteral("x"), index);
        for (const char* name : {"btnClose", "btnMin", "btnMax", "btnNormal"}) {
            QPushButton* other = titleButton(group, QLatin1String(name));
            QVERIFY(other);
            if (other->objectName() == button) {
                QVERIFY(!other->isHidden());
                QCOMPARE(other->styleSheet(), sheet);
                QCOMPARE(other->text(), kRestGlyph);
                QCOMPARE(other->font().pixelSize(), DpiScale::scaleValue(12));
                QCOMPARE(other->font().family(), CommonFun::getIconFont().family());
            } else {
                QVERIFY(other->isHidden());
                QVERIFY(other->styleSheet().isEmpty());
            }
        }
    }

    void titleHoverSwap()
    {
        CMacMinMaxButton group;
        QCOMPARE(group.objectName(), QStringLiteral("CMacMinMaxButton"));
        group.setButton(QStringLiteral("r"), 0);
        group.setButton(QStringLiteral("c"), 1);
        group.setButton(QStringLiteral("n"), 2);
        group.setButton(QStringLiteral("m"), 3);
        // Entering changes the text of all four buttons but must not bring this hidden one back.
        group.setMinVisible(false);
        const QStringList names{"btnNormal", "btnClose", "btnMin", "btnMax"};
        const QStringList hover{"r", "c", "n", "m"};

        // The events go straight to the group, so neither a shown window nor a real pointer is
        // needed, and sendEvent returns after they have been handled.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(&group, &enter);
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(titleButton(group, names[i])->text(), hover[i]);
        QVERIFY(titleButton(group, QStringLiteral("btnMin"))->isHidden());

        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(&group, &leave);
        for (const QString& name : names)
            QCOMPARE(titleButton(group, name)->text(), kRestGlyph);
        // Colours stay.
        QCOMPARE(titleButton(group, QStringLiteral("btnMin"))->styleSheet(),
                 QStringLiteral("QPushButton{color:#FFBE2D; background:transparent;}"));
    }

    void titleIconPixelSize()
    {
        CMacMinMaxButton group;
        // A new group shows four blank buttons.
        for (const QString& name : QStringList{"btnNormal", "btnClose", "btnMin", "btnMax"}) {
            QVERIFY(!titleButton(group, name)->isHidden());
            QVERIFY(titleButton(group, name)->text().isEmpty());
            QCOMPARE(titleButton(group, name)->size(), QSize(20, 20));
        }
        // Sets the font size and also hides all four buttons. setButton shows the one it fills, so
        // the size has to be set before the buttons, as the screenshot test does too.
        group.setIconPixelSize(16);
        for (const QString& name : QStringList{"btnNormal", "btnClose", "btnMin", "btnMax"}) {
            QVERIFY(titleButton(group, name)->isHidden());
            QCOMPARE(titleButton(group, name)->font().pixelSize(), DpiScale::scaleValue(16));
        }
        group.setButton(QString(QChar(0xE62A)), 2);
        QVERIFY(!titleButton(group, QStringLiteral("btnMin"))->isHidden());
        QVERIFY(titleButton(group, QStringLiteral("btnClose"))->isHidden());
        QCOMPARE(titleButton(group, QStringLiteral("btnMin"))->font().pixelSize(), DpiScale::scaleValue(16));
        group.setCloseVisible(true);
        QVERIFY(!titleButton(group, QStringLiteral("btnClose"))->isHidden());
    }

    void titleSignals()
    {
        CMacMinMaxButton group;
        QSignalSpy close(&group, &CMacMinMaxButton::closeClicked);
        QSignalSpy min(&group, &CMacMinMaxButton::minClicked);
        QSignalSpy max(&group, &CMacMinMaxButton::maxClicked);
        QSignalSpy normal(&group, &CMacMinMaxButton::normalClicked);
        const QList<QPair<QString, QSignalSpy*>> wiring{
            {"btnClose", &close}, {"btnMin", &min}, {"btnMax", &max}, {"btnNormal", &normal}};
        // Each pass clicks one button and counts all four spies: after the second click the counts
        // are 1, 1, 0, 0. A button wired to a wrong or an additional signal breaks one of them.
        for (int i = 0; i < wiring.size(); ++i) {
            titleButton(group, wiring[i].first)->click();
            for (int j = 0; j < wiring.size(); ++j)
                QCOMPARE(wiring[j].second->count(), j <= i ? 1 : 0);
        }

        group.setButtonsEnabled(false);
        QVERIFY(!group.isButtonsEnabled());
        for (const auto& entry : wiring)
            QVERIFY(!titleButton(group, entry.first)->isEnabled());
        titleButton(group, QStringLiteral("btnClose"))->click();
        QCOMPARE(close.count(), 1);
        group.setButtonsDisabled(false);
        QVERIFY(titleButton(group, QStringLiteral("btnMax"))->isEnabled());
        // setButtonsDisabled does not touch the stored flag.
        QVERIFY(!group.isButtonsEnabled());
    }

    // Under Xvfb, for a person's eye:
    //   xvfb-run -a env QT_QPA_PLATFORM=xcb VEMBRO_SCREENSHOT=/tmp/frame.png tst_baseform screenshot
    void screenshot()
    {
        const QString path = qEnvironmentVariable("VEMBRO_SCREENSHOT");
        if (path.isEmpty())
            QSKIP("set VEMBRO_SCREENSHOT to a PNG path");

        QWidget window;
        window.setWindowFlags(Qt::FramelessWindowHint);
        window.setAttribute(Qt::WA_TranslucentBackground);
        window.resize(460, 300);
        // The widgets made with new have back or window as their parent and are destroyed with the
        // window when the function ends, also when a check returns early.
        auto* back = new CBaseFormEx(&window);
        back->setGeometry(0, 0, 460, 300);
        back->setTitleHeight(36);

        auto* group = new CMacMinMaxButton(back);
        group->move(12, 10);
        group->setIconPixelSize(12);
        group->setButton(QString(QChar(0xE62C)), 1);
        group->setButton(QString(QChar(0xE62A)), 2);
        group->setButton(QString(QChar(0xE62B)), 3);
        // A second group, sent an Enter event below, shows the hover glyphs beside the first one
        // at rest.
        auto* hovered = new CMacMinMaxButton(back);
        hovered->move(80, 10);
        hovered->setIconPixelSize(12);
        hovered->setButton(QString(QChar(0xE62C)), 1);
        hovered->setButton(QString(QChar(0xE62A)), 2);
        hovered->setButton(QString(QChar(0xE62B)), 3);
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(hovered, &enter);

        auto* title = new QLabel(QStringLiteral("消息提示"), back);
        title->setGeometry(190, 8, 120, 24);

        auto* minimise = new CIconButtonEx(back);
        minimise->setGeometry(460 - 70, 6, 30, 28);
        minimise->setIconText(QString(QChar(0xE62A)), 12, 2);
        auto* close = new CIconButtonEx(back);
        close->setGeometry(460 - 38, 6, 30, 28);
        close->setIconText(QString(QChar(0xE62C)), 12, 3);

        auto* text = new QLabel(QStringLiteral("确定要删除这条消息吗？删除后不可恢复。"), back);
        text->setGeometry(30, 70, 400, 30);

        auto* iconPush = new CPushButtonIconEx(back);
        iconPush->setGeometry(30, 120, 140, 30);
        iconPush->setIconAndText(QString(QChar(0xE62B)), QStringLiteral("添加选项"), 2);
        iconPush->setColorMode(0);
        auto* iconPushLit = new CPushButtonIconEx(back);
        iconPushLit->setGeometry(190, 120, 140, 30);
        iconPushLit->setIconAndText(QString(QChar(0xE62B)), QStringLiteral("添加选项"), 1);
        iconPushLit->setHighlighted(true);

        auto* disabled = new PushButtonEx(back);
        disabled->setGeometry(30, 240, 80, 30);
        disabled->setText(QStringLiteral("禁用"));
        disabled->setEnabled(false);
        auto* rounded = new PushButtonEx(back);
        rounded->setGeometry(130, 240, 80, 30);
        rounded->setText(QStringLiteral("圆角"));
        rounded->setButtonType(2);
        auto* cancel = new PushButtonEx(back);
        cancel->setGeometry(250, 240, 80, 30);
        cancel->setText(QStringLiteral("取消"));
        auto* confirm = new PushButtonEx(back);
        confirm->setGeometry(350, 240, 80, 30);
        confirm->setText(QStringLiteral("确定"));
        confirm->setButtonType(0);

        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The pointer rests on the close button, to show its hover look.
        QTest::mouseMove(close, QPoint(15, 14));
        // The move arrives as an event, so the state is polled with the event loop running until
        // it holds or the time runs out.
        QTRY_VERIFY(close->underMouse());
        const QPixmap shot = window.grab();
        // On a grey desk, so the shadow and the transparent margin show.
        QImage desk(shot.size() + QSize(40, 40), QImage::Format_ARGB32);
        // The desk is 40 pixels wider and higher than the shot, which is drawn at (20, 20),
        // leaving a rim of 20 on each side.
        desk.fill(QColor(QStringLiteral("#9aa0a6")));
        QPainter painter(&desk);
        painter.drawPixmap(20, 20, shot);
        painter.end();
        QVERIFY(desk.save(path));
    }
};

// Widgets need a full QApplication, which QTEST_MAIN creates when QtWidgets is in use. The moc
// output is included below because the Q_OBJECT class stands in a .cpp.
QTEST_MAIN(TestBaseForm)
#include "tst_baseform.moc"
