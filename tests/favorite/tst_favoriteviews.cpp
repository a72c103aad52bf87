/*
 * Paints single rows with the favorites delegate into an image and checks pixels, then drives the
 * link dialog through its load calls and slots and checks which page it shows. Each row is painted
 * on a larger canvas of a marker colour, so a helper can find drawing that left the row. Positions
 * are given unscaled and pass through s(), which lets the tests with a "Scaled" twin run again in
 * a child process at factor 1.5. The setup chooses the scripted browser backend and installs known
 * skin colours first, because both parts depend on them.
 */
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "favorite/FavoriteDelegate.h"
#include "favorite/FavoriteUrlDialog.h"
#include "records/SysUIData.h"

#include "common/PictureCache.h"

#include "CefScriptedDriver.h"
#include "DpiChild.h"
#include "FifoReaderWatch.h"
#include "HostilePictures.h"
#include "MessageLog.h"
#include "TempHome.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// These differ from the delegate's built-in colours, so a match proves that the skin was used. The
// canvas colour marks pixels that were not painted.
const QColor kSelect(QStringLiteral("#102030"));
const QColor kHover(QStringLiteral("#405060"));
const QColor kCanvas(QStringLiteral("#ff00ff"));
const QColor kRed(Qt::red);

// Converts an unscaled length to pixels: s(12) is 12 at factor 1 and 18 at 1.5.
int s(int value)
{
    return DpiScale::scaleValue(value);
}

int rowWidth()
{
    return s(249);
}

// Braced lists in the tests fill these in order. In the chat and moments rows, layout 1 is text, 2
// a picture and 3 text above a picture; chat rows use 4 for a file.
struct Row
{
    QString kind;
    int layout = 1;
    QString text;
    QString picture;
    int lines = 1;
};

// One row in a model of its own, painted at the top of a larger canvas.
class RowPainter
{
public:
    // Mind the units: height is unscaled and scaled here, while top is taken in pixels, so callers
    // scale it themselves, as oddNames() does with s(80).
    explicit RowPainter(const Row& row, int height = 167, int top = 0)
    {
        auto* item = new QStandardItem;
        // These role numbers must match the ones the delegate reads. Role 372, the avatar, is left
        // unset; the picture tests add it themselves.
        item->setData(row.kind, 368);
        item->setData(row.lines, 370);
        item->setData(row.layout, 371);
        item->setData(QStringLiteral("Name(001)"), 373);
        item->setData(row.text, 374);
        item->setData(row.picture, 375);
        item->setData(QStringLiteral("12/31"), 376);
        model.appendRow(item);
        rect = QRect(0, top, rowWidth(), s(height));
    }

    // The first paint asks the picture cache; the row is painted again once its pictures
    // are decoded, as the list repaints on the cache's signal.
    QImage paint(QStyle::State state, QAbstractItemModel* other = nullptr)
    {
        paintOnce(state, other);
        if (PictureCache* cache = PictureCache::instance())
            cache->waitForIdle(60000);
        // Starts on a fresh canvas, so nothing from the first paint shows in the result.
        return paintOnce(state, other);
    }

    // Paints without waiting for the cache, for tests that care about what a single paint does.
    QImage paintOnce(QStyle::State state, QAbstractItemModel* other = nullptr)
    {
        // Leaves s(120) of canvas to the right and below. At factor 1 a row of 249 by 167 at top 0
        // gets an image of 369 by 287. Space above exists only if the row has a top offset.
        QImage image(rect.width() + s(120), rect.bottom() + 1 + s(120), QImage::Format_ARGB32);
        image.fill(kCanvas);
        QPainter painter(&image);
        QStyleOptionViewItem option;
        option.rect = rect;
        option.state = state;
        // Another model can supply the index while the rectangle stays that of this row.
        delegate.paint(&painter, option, other ? other->index(0, 0) : model.index(0, 0));
        // The painter must let go of the image before it is returned.
        painter.end();
        return image;
    }

    FavoriteDelegate delegate;
    QStandardItemModel model;
    QRect rect;
};

// One stray pixel is enough. The row must have been painted on a canvas filled with kCanvas, or
// the background itself would count.
bool anyPixelOutside(const QImage& image, const QRect& allowed)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (!allowed.contains(x, y) && image.pixelColor(x, y) != kCanvas)
                return true;
    return false;
}

// With equal set it counts pixels of the colour, otherwise those that differ: in a 2 by 2 area
// with three grey pixels, grey gives 3 or 1. The bounds are inclusive because QRect::bottom() is
// the last row inside.
int countPixels(const QImage& image, const QRect& area, const QColor& colour, bool equal)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if ((image.pixelColor(x, y) == colour) == equal)
                ++count;
    return count;
}

// Mixes Latin words with Chinese text, so lines can break at spaces and also between characters.
QString longText()
{
    QString text;
    for (int i = 0; i < 40; ++i)
        text += QStringLiteral("wordy%1 收藏内容 ").arg(i);
    return text;
}

} // namespace

class TestFavoriteViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempHome> m_home;
    // Only its raw pointer is handed on, so it must live until cleanupTestCase() has replaced that
    // pointer with null.
    std::unique_ptr<CGlobalData> m_context;
    QString m_picture;

    // Runs one test function, with its data rows, in a child process. The value "144" gives the
    // child the factor 1.5 that initTestCase() checks, and its output is printed only when it
    // fails.
    bool runScaled(const char* function)
    {
        // The child must not start another child, so there a scaled twin passes at once.
        if (DpiChild::isChild())
            return true;
        QByteArray output;
        const bool ok = DpiChild::run("144", &output, {QString::fromLatin1(function)});
        if (!ok)
            qWarning("%s", output.constData());
        return ok;
    }

private slots:
    void initTestCase()
    {
        // Chosen before anything can create a browser.
        CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
        MessageLog::guardTestLogger();
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        SysUIData skin = CommonFun::getSysUIData();
        skin.setListSelectColor(kSelect.name());
        skin.setListHoverColor(kHover.name());
        CommonFun::setSysUIData(skin);
        // Without this check, a child that stayed at factor 1 would repeat the plain run and pass.
        if (DpiChild::isChild())
            QCOMPARE(DpiScale::scaleFactor(), 1.5);
        m_picture = m_home->filePath(QStringLiteral("red.png"));
        // Without an alpha channel and saved without loss, the picture gives exact kRed pixels
        // that can be compared directly.
        QImage red(40, 40, QImage::Format_RGB32);
        red.fill(kRed);
        QVERIFY(red.save(m_picture));
    }

    void cleanupTestCase()
    {
        CommonFun::setGlobalData(nullptr);
        CefScriptedDriver::stop();
    }

    void rowBackground_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QColor>("expected");
        // Kept as int, which needs no registration as a data column, and turned back into a state
        // for the paint.
        const int selected = QStyle::State_Selected;
        const int hovered = QStyle::State_MouseOver;
        QTest::newRow("chat selected") << "chatMessage" << selected << kSelect;
        QTest::newRow("chat hovered") << "chatMessage" << hovered << kHover;
        QTest::newRow("chat idle") << "chatMessage" << 0 << QColor(Qt::white);
        QTest::newRow("moments selected") << "dynamicMessage" << selected << kSelect;
        // Service and web rows use the hover colour when selected too, unlike chat and moments
        // rows.
        QTest::newRow("service selected") << "serviceMessage" << selected << kHover;
        QTest::newRow("service hovered") << "serviceMessage" << hovered << kHover;
        QTest::newRow("web selected") << "webMessage" << selected << kHover;
        // The delegate fills no background for a kind it doesn't know, so the canvas shows
        // through; the separator is expected all the same.
        QTest::newRow("other kind") << "noSuchKind" << selected << kCanvas;
    }

    // The background under the header and the separator at the foot of the row.
    void rowBackground()
    {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(QColor, expected);
        RowPainter row({kind, 1, QString(), QString(), 1});
        const QImage image = row.paint(QStyle::State(state));
        // The point lies left of s(12), where pictures and the file box begin, so it shows the
        // bare background.
        QCOMPARE(image.pixelColor(s(4), s(38)), expected);
        QCOMPARE(image.pixelColor(rowWidth() / 2, row.rect.bottom() - s(2)), kHover);
    }

    void rowBackgroundScaled() { QVERIFY(runScaled("rowBackground")); }

    void skinWithoutListColours_data()
    {
        QTest::addColumn<QString>("colour");
        QTest::newRow("empty") << "";
        // A text that QColor can't read must fall back like an empty one.
        QTest::newRow("unreadable") << "no colour";
    }

    // A skin without list colours paints the built-in ones, never black bands.
    void skinWithoutListColours()
    {
        QFETCH(QString, colour);
        const SysUIData before = CommonFun::getSysUIData();
        SysUIData skin = before;
        skin.setListSelectColor(colour);
        skin.setListHoverColor(colour);
        CommonFun::setSysUIData(skin);
        RowPainter row({QStringLiteral("chatMessage"), 1, QString(), QString(), 1});
        const QImage selected = row.paint(QStyle::State_Selected);
        const QImage hovered = row.paint(QStyle::State_MouseOver);
        // Put back before the checks, because a failing QCOMPARE returns at once and the later
        // tests would be left with this skin.
        CommonFun::setSysUIData(before);
        QCOMPARE(selected.pixelColor(s(4), s(38)), QColor(QStringLiteral("#eeeff1")));
        QCOMPARE(hovered.pixelColor(s(4), s(38)), QColor(QStringLiteral("#f2f2f2")));
        // The separator falls back to the built-in hover colour, even in the selected row.
        QCOMPARE(selected.pixelColor(rowWidth() / 2, row.rect.bottom() - s(2)), QColor(QStringLiteral("#f2f2f2")));
    }

    // A service row of another model type is left unpainted.
    void serviceRowNeedsItemModel()
    {
        RowPainter row({QStringLiteral("serviceMessage"), 1, QStringLiteral("title"), QString(), 1});
        QStringListModel plain({QStringLiteral("serviceMessage")});
        // With its own item model a selected service row is filled with kHover at this point, as
        // rowBackground() checks; the canvas colour here therefore means no background was drawn.
        QImage image = row.paint(QStyle::State_Selected, &plain);
        QCOMPARE(image.pixelColor(s(4), s(38)), kCanvas);
    }

    void pictureBelowText_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("top");
        // Tops are unscaled. Layout 2 starts its picture at 42 although a text and two lines are
        // passed, so it leaves no room for them; layout 3 puts it 45 lower, below two lines of
        // text.
        QTest::newRow("chat picture") << "chatMessage" << 2 << 42;
        QTest::newRow("chat two lines") << "chatMessage" << 3 << 87;
        QTest::newRow("moments picture") << "dynamicMessage" << 2 << 42;
        QTest::newRow("moments two lines") << "dynamicMessage" << 3 << 87;
    }

    void pictureBelowText()
    {
        QFETCH(QString, kind);
        QFETCH(int, layout);
        QFETCH(int, top);
        RowPainter row({kind, layout, QStringLiteral("a"), m_picture, 2}, 207);
        const QImage image = row.paint(QStyle::State_None);
        const int x = s(12) + 2;
        // Tests the edge from both sides, with a little slack for rounding. At factor 1 and top
        // 87, row 88 must be red and row 85 must not.
        QCOMPARE(image.pixelColor(x, s(top) + 1), kRed);
        QVERIFY(image.pixelColor(x, s(top) - 2) != kRed);
    }

    void pictureBelowTextScaled() { QVERIFY(runScaled("pictureBelowText")); }

    void hostilePictures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("name");
        for (const QString& name : HostilePictures::names()) {
            QTest::newRow(qPrintable(QStringLiteral("chat ") + name)) << "chatMessage" << 2 << name;
            QTest::newRow(qPrintable(QStringLiteral("moments ") + name)) << "dynamicMessage" << 2 << name;
            QTest::newRow(qPrintable(QStringLiteral("service ") + name)) << "serviceMessage" << 1 << name;
        }
    }

    // Pictures and avatars from outside are read off the paint and refused or drawn small;
    // a paint never blocks on them.
    void hostilePictures()
    {
        QFETCH(QString, kind);
        QFETCH(int, layout);
        QFETCH(QString, name);
        const QString folder = m_home->filePath(QStringLiteral("hostile"));
        HostilePictures::make(folder);
        const QString file = folder + QLatin1Char('/') + name;
        RowPainter row({kind, layout, QStringLiteral("a"), file, 1});
        // The same file serves as avatar too, so both ways of loading a picture meet it.
        row.model.item(0)->setData(file, 372);
        {
            // The one kind of file that would hold a paint for good, were it opened there.
            const FifoReaderWatch watch({file});
            // paint() can't be used inside this block: it waits for the cache, which may open the
            // file away from the paint.
            row.paintOnce(QStyle::State_None);
            QVERIFY2(watch.opened().isEmpty(), "the paint opened the file");
        }
        QImage image;
        // Covers both paints and the decoding between them, so a picture unpacked at full size
        // would count against the limit.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] { image = row.paint(QStyle::State_None); });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY(!anyPixelOutside(image, row.rect));
    }

    // A photo is decoded once at the size drawn, not at every paint.
    void pictureDecodedOnce()
    {
        const QString photo = m_home->filePath(QStringLiteral("photo.png"));
        // At four bytes per pixel, a full decode takes 48,000,000 bytes, about 46 MiB, far too
        // much to repeat for each paint.
        QVERIFY(HostilePictures::write(photo, HostilePictures::png(4000, 3000)));
        RowPainter row({QStringLiteral("chatMessage"), 2, QString(), photo, 1});
        row.model.item(0)->setData(photo, 372);
        // Waits for the decode, so the cache is filled and idle when the loop starts.
        row.paint(QStyle::State_None);
        // Later paints draw what the cache holds and ask for no decode.
        for (int n = 0; n < 5; ++n)
            row.paintOnce(QStyle::State_None);
        // Read without waiting, so a decode requested by the last paints gets no extra time to
        // finish unseen.
        QCOMPARE(PictureCache::instance()->pendingCount(), 0);
    }

    void textStaysInRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("layout");
        QTest::newRow("chat text") << "chatMessage" << 1;
        QTest::newRow("chat text with picture") << "chatMessage" << 3;
        QTest::newRow("moments text") << "dynamicMessage" << 1;
        QTest::newRow("service") << "serviceMessage" << 1;
        QTest::newRow("plain") << "invalidMessage" << 1;
    }

    // Long texts wrap inside the row at every scale.
    void textStaysInRow()
    {
        QFETCH(QString, kind);
        QFETCH(int, layout);
        // No picture is given, so layout 3 is tested here for its text alone.
        RowPainter row({kind, layout, longText(), QString(), 3});
        const QImage image = row.paint(QStyle::State_None);
        QVERIFY(!anyPixelOutside(image, row.rect));
    }

    void textStaysInRowScaled() { QVERIFY(runScaled("textStaysInRow")); }

    void fileRow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("texts");
        // Split at "<>" this gives "", "report.pdf" and "12 KB"; the empty first part counts.
        // Without the leading mark only two parts remain, and the box stays blank.
        QTest::newRow("three parts") << "<>report.pdf<>12 KB" << true;
        QTest::newRow("two parts") << "report.pdf<>12 KB" << false;
        QTest::newRow("four parts") << "<>report.pdf<>12 KB<>x" << false;
    }

    // Only a text of three parts fills the grey box.
    void fileRow()
    {
        QFETCH(QString, text);
        QFETCH(bool, texts);
        RowPainter row({QStringLiteral("chatMessage"), 4, text, QString(), 1}, 117);
        const QImage image = row.paint(QStyle::State_Selected);
        const QColor grey(QStringLiteral("#f0f0f0"));
        // The box keeps its grey in a selected row, and the point lies three pixels inside its
        // corner.
        QCOMPARE(image.pixelColor(s(12) + 3, s(47) + 3), grey);
        const QRect textArea(s(72), s(53), s(160), s(44));
        // Pixels that aren't grey can only be drawn text here, so their presence must match the
        // texts column.
        QCOMPARE(countPixels(image, textArea, grey, false) > 0, texts);
    }

    void fileRowScaled() { QVERIFY(runScaled("fileRow")); }

    // A file name with line breaks draws on one line: nothing below the name's box.
    void fileNameOnOneLine()
    {
        // Tries a line feed, a carriage return pair and the Unicode line separator. The last part
        // is empty, so no size is drawn and a mark below the name could only come from the name.
        RowPainter row({QStringLiteral("chatMessage"), 4,
                        QStringLiteral("<>report\nSECOND LINE\r\nTHIRD\u2028.pdf<>"), QString(), 1}, 117);
        const QImage image = row.paint(QStyle::State_Selected);
        const QColor grey(QStringLiteral("#f0f0f0"));
        // The two areas split the 44 units of text height used in fileRow() into the name's 20 and
        // the 24 below it.
        QVERIFY(countPixels(image, QRect(s(72), s(53), s(160), s(20)), grey, false) > 0);
        QCOMPARE(countPixels(image, QRect(s(72), s(53) + s(20), s(160), s(24)), grey, false), 0);
        QVERIFY(!FavoriteDelegate::boxText(QStringLiteral("a\nb"), 100, 1, Qt::ElideRight).isEmpty());
    }

    void fileNameOnOneLineScaled() { QVERIFY(runScaled("fileNameOnOneLine")); }

    // A service favorite titled with 10 MB: the row's text is cut to what its box can show
    // before any layout, and laid out on the lines the box holds.
    void tenMegabyteTitle_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("layout");
        QTest::newRow("service") << "serviceMessage" << 1;
        QTest::newRow("chat text") << "chatMessage" << 1;
        QTest::newRow("moments text") << "dynamicMessage" << 1;
    }

    void tenMegabyteTitle()
    {
        QFETCH(QString, kind);
        QFETCH(int, layout);
        QString title;
        title.reserve(10 * 1024 * 1024);
        const QString words = QStringLiteral("Quarterly service notice 季度服务通知 ");
        // size() counts UTF-16 units of two bytes each, so the finished string takes about 20 MiB.
        while (title.size() < 10 * 1024 * 1024)
            title += words;
        QStandardItemModel model;
        auto* item = new QStandardItem;
        item->setData(kind, 368);
        item->setData(layout, 371);
        item->setData(QStringLiteral("Service"), 373);
        item->setData(title, 374);
        item->setData(QStringLiteral("12/31"), 376);
        model.appendRow(item);
        const QRect rect(0, 0, rowWidth(), s(167));
        QImage image(rect.size() + QSize(s(120), s(120)), QImage::Format_ARGB32);
        image.fill(kCanvas);
        FavoriteDelegate delegate;
        QStyleOptionViewItem option;
        option.rect = rect;
        // The image isn't cleared between the paints, so a stray pixel from one of them would
        // still be there at the end.
        for (int paint = 0; paint < 3; ++paint) {
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(0, 0));
        }
        QVERIFY(!anyPixelOutside(image, rect));
        const QStringList laid = delegate.laidOutTexts();
        // An empty list would skip the loop below and pass without testing anything.
        QVERIFY(!laid.isEmpty());
        for (const QString& text : laid) {
            // The row is at most a few hundred pixels wide and three lines high.
            QVERIFY2(text.size() <= 3 * (rowWidth() + 2), qPrintable(QString::number(text.size())));
            // Two separators make three lines.
            QVERIFY(text.count(QChar::LineSeparator) <= 2);
        }
        // Makes sure that the title was shortened and not dropped altogether.
        QVERIFY(laid.join(QString()).contains(QLatin1String("Quarterly")));
        // The cut itself: at most a character per pixel and line, never half a pair.
        const QString cut = FavoriteDelegate::boxText(title, s(125), 3, Qt::ElideRight);
        // At factor 1 this allows 3 * (125 + 2) = 381 characters out of more than ten million.
        QVERIFY(cut.size() <= 3 * (s(125) + 2));
        // The cut text is a plain beginning of the title, with no ellipsis added.
        QVERIFY(title.startsWith(cut));
        // Each of these characters takes two UTF-16 units, so a cut at an odd count would split
        // one. Eliding on the right keeps the beginning, so its last unit is checked; eliding on
        // the left keeps the end, so its first unit is.
        const QString pairs = QString(QStringLiteral("\U0001F600")).repeated(1000);
        QVERIFY(!QChar(FavoriteDelegate::boxText(pairs, 100, 1, Qt::ElideRight).back()).isHighSurrogate());
        QVERIFY(!QChar(FavoriteDelegate::boxText(pairs, 101, 1, Qt::ElideLeft).front()).isLowSurrogate());
    }

    // Names as sent: leading invisible characters draw as nothing, and a long run of
    // combining marks would stack over the rows above; the name shows, inside its row.
    void oddNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("file");
        // None of these leaves a visible mark, so a name cut to its box while they still lead
        // could come out blank.
        const QString zeroWidth = QStringLiteral("\u200B\u200C\u200D\u2060\uFEFF\u3164");
        const QString marks = QString(QChar(0x0301)).repeated(600);
        QTest::newRow("nick after zero-width characters") << zeroWidth + "Alice" << "Alice" << false;
        QTest::newRow("file name after zero-width characters") << zeroWidth + "report.pdf" << "report.pdf" << true;
        // Only the run of marks is shortened, to kCombiningRun; the letters before and after it
        // stay.
        QTest::newRow("nick with 600 marks") << "A" + marks + "lice" << "A" + marks.left(InertText::kCombiningRun) + "lice"
                                             << false;
        QTest::newRow("file name with 600 marks") << "r" + marks + ".pdf" << "r" + marks.left(InertText::kCombiningRun) + ".pdf"
                                                  << true;
    }

    void oddNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shown);
        QFETCH(bool, file);
        const QString text = file ? QStringLiteral("<>") + name + QStringLiteral("<>12 KB") : QStringLiteral("words");
        // The row starts at s(80), which leaves canvas above it where marks that stack too high
        // would show up. At top 0 they would fall off the image unnoticed.
        RowPainter row({QStringLiteral("chatMessage"), file ? 4 : 1, text, QString(), 1}, file ? 117 : 167, s(80));
        if (!file)
            row.model.item(0)->setData(name, 373);
        const QImage image = row.paint(QStyle::State_None);
        QVERIFY(!anyPixelOutside(image, row.rect));
        QVERIFY2(row.delegate.laidOutTexts().contains(shown), qPrintable(row.delegate.laidOutTexts().join(QLatin1Char('|'))));
        // Something is drawn in the name's box.
        const QRect box = file ? QRect(s(72), row.rect.top() + s(53), s(160), s(20))
                               : QRect(s(38), row.rect.top() + s(12), s(125), s(20));
        const QColor background = file ? QColor(QStringLiteral("#f0f0f0")) : QColor(Qt::white);
        // An expected string in the list doesn't prove that it became visible, so the pixels of
        // the name's box are checked as well.
        QVERIFY(countPixels(image, box, background, false) > 0);
    }

    void listHoveredFlag()
    {
        FavoriteDelegate delegate;
        QVERIFY(!delegate.isListHovered());
        delegate.setListHovered(true);
        QVERIFY(delegate.isListHovered());
    }

    void linkCompletion_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("loaded");
        QTest::newRow("no scheme") << "www.example.com/a" << "http://www.example.com/a";
        QTest::newRow("http") << "http://example.com" << "http://example.com";
        // The scheme is recognized in upper case too, and the link keeps its spelling.
        QTest::newRow("upper-case https") << "HTTPS://example.com" << "HTTPS://example.com";
        // Anything but http and https gets the prefix, even in front of another scheme, so this
        // link is no longer a file URL.
        QTest::newRow("other scheme") << "file:///etc/passwd" << "http://file:///etc/passwd";
    }

    void linkCompletion()
    {
        QFETCH(QString, url);
        QFETCH(QString, loaded);
        FavoriteUrlDialog dialog;
        auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        QVERIFY(stack);
        QCOMPARE(stack->currentIndex(), int(FavoriteUrlDialog::BrowserPage));
        // The event loop doesn't run between this call and the checks, so the link and the loading
        // page must be set before it returns.
        dialog.loadUrl(url);
        QCOMPARE(dialog.currentUrl(), loaded);
        QCOMPARE(stack->currentIndex(), int(FavoriteUrlDialog::LoadingPage));
    }

    // The dialog makes its browser with the first link, and shows later links in it.
    void browserWithFirstLink()
    {
        // Browsers are counted for the whole process and earlier tests may have left some, so each
        // check subtracts those that existed before.
        auto browsers = [] {
            QSet<int> ids;
            for (CefBrowserImpl* browser : CefRuntime::browsers())
                if (!browser->isClosed())
                    ids.insert(browser->GetIdentifier());
            return ids;
        };
        const QSet<int> before = browsers();
        FavoriteUrlDialog dialog;
        dialog.show();
        // Gives a browser created on showing the dialog time to appear, so the empty difference
        // means something.
        QTest::qWait(50);
        QCOMPARE(browsers() - before, QSet<int>());
        dialog.loadUrl(QStringLiteral("http://example.com/a"));
        QTRY_COMPARE_WITH_TIMEOUT((browsers() - before).size(), 1, TestWait::bound(2000));
        const QSet<int> first = browsers() - before;
        dialog.loadUrl(QStringLiteral("http://example.com/b"));
        QTest::qWait(50);
        // The same identifier proves reuse; a count of one would also fit a browser that was
        // replaced.
        QCOMPARE(browsers() - before, first);
    }

    // Which page a finished load leaves, after a load (or none) was started.
    void loadOutcome_data()
    {
        QTest::addColumn<bool>("started");
        QTest::addColumn<QList<bool>>("results");
        QTest::addColumn<int>("page");
        QTest::newRow("good page") << true << QList<bool>{true} << int(FavoriteUrlDialog::BrowserPage);
        QTest::newRow("failed page") << true << QList<bool>{false} << int(FavoriteUrlDialog::FailedPage);
        QTest::newRow("good then failed link") << true << QList<bool>{true, false} << int(FavoriteUrlDialog::FailedPage);
        // Once a load has failed, a later good result does not bring the page back; only the
        // opposite order changes the page.
        QTest::newRow("failed then good") << true << QList<bool>{false, true} << int(FavoriteUrlDialog::FailedPage);
        // A good result with no load under way also ends on the failure page.
        QTest::newRow("nothing started") << false << QList<bool>{true} << int(FavoriteUrlDialog::FailedPage);
    }

    void loadOutcome()
    {
        QFETCH(bool, started);
        QFETCH(QList<bool>, results);
        QFETCH(int, page);
        FavoriteUrlDialog dialog;
        if (started)
            dialog.loadUrl(QStringLiteral("example.com"));
        for (bool result : results)
            dialog.slot_loadFinished(result);
        QCOMPARE(dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex(), page);
    }

    // A load that takes too long shows the failure page, and a late answer keeps it.
    void loadTimeout()
    {
        FavoriteUrlDialog dialog;
        // Set before the load whose time it limits.
        dialog.setLoadTimeout(50);
        auto* stack = dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
        dialog.loadUrl(QStringLiteral("http://example.com"));
        QTRY_COMPARE_WITH_TIMEOUT(stack->currentIndex(), int(FavoriteUrlDialog::FailedPage), TestWait::bound(2000));
        // The timeout has already ended the load, so this result counts like one that came with
        // nothing started.
        dialog.slot_loadFinished(true);
        QCOMPARE(stack->currentIndex(), int(FavoriteUrlDialog::FailedPage));
    }

    // A good load stops the timer, so the page stays.
    void goodLoadStopsTimer()
    {
        FavoriteUrlDialog dialog;
        dialog.setLoadTimeout(50);
        dialog.loadUrl(QStringLiteral("http://example.com"));
        dialog.slot_loadFinished(true);
        // Only the dialog's direct children, so that timers inside its child widgets don't disturb
        // the check. Looking at their state avoids waiting for the 50 ms to pass.
        const auto timers = dialog.findChildren<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
        for (QTimer* timer : timers)
            QVERIFY(!timer->isActive());
        QCOMPARE(dialog.findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex(),
                 int(FavoriteUrlDialog::BrowserPage));
    }

    void languageChange()
    {
        FavoriteUrlDialog dialog;
        QEvent change(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&dialog, &change);
        // The generated object names don't tell the labels apart: "label" is the failure text and
        // "label_2" the loading text.
        auto* failed = dialog.findChild<QLabel*>(QStringLiteral("label"));
        auto* loading = dialog.findChild<QLabel*>(QStringLiteral("label_2"));
        QCOMPARE(failed->text(), FavoriteUrlDialog::tr("favoriteUrlLoadFail"));
        QCOMPARE(loading->text(), FavoriteUrlDialog::tr("favoriteUrlLoading"));
        dialog.slot_loadProgress(42);
        // The percentage is added to the translated text, so 42 gives that text followed by "42%".
        QCOMPARE(loading->text(), FavoriteUrlDialog::tr("favoriteUrlLoading") + QStringLiteral("42%"));
    }
};

QTEST_MAIN(TestFavoriteViews)
#include "tst_favoriteviews.moc"
