/*
 * Paints a ProWidget into a transparent picture and compares single pixels of the middle row with
 * a table, then checks that its colours follow the state and its ratio can change alone. A last
 * test looks at the height, text and icon size of DeleteStatusWidget. The global data is set for
 * the whole run and cleared at its end.
 */
#include "vote/DeleteStatusWidget.h"
#include "vote/ProWidget.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QImage>
#include <QLabel>
#include <QtTest>

using Pixels = QList<QPair<int, QString>>;
// QFETCH needs the column's type to be a metatype. The alias is needed too, as the comma inside
// the QPair would split the macro's argument.
Q_DECLARE_METATYPE(Pixels)

// The percentage bar painted into a picture, and the deleted-vote placeholder.
class TestVoteStatus : public QObject
{
    Q_OBJECT

    CGlobalData m_context;

private slots:
    void initTestCase() { CommonFun::setGlobalData(&m_context); }
    void cleanupTestCase() { CommonFun::setGlobalData(nullptr); }

    void paintsBar_data()
    {
        QTest::addColumn<bool>("bordered");
        QTest::addColumn<float>("ratio");
        QTest::addColumn<int>("state");
        QTest::addColumn<Pixels>("pixels");   // colour at x, in the middle row; "" untouched
        // Lower case, because QColor::name() gives lower-case digits and the colours are compared
        // as strings.
        const QString accent = CommonFun::getSysUIData().getAccentColor().toLower();
        const QString greyFill = QStringLiteral("#dddddd");
        const QString greyTrack = QStringLiteral("#f4f4f4");
        const QString greenFill = QStringLiteral("#a5e6ae");
        // 0.333 of 100 pixels is a fill of 33, so x 0 to 32. With both parts drawn x 99 stays
        // untouched, while a bar of one part reaches it.
        QTest::newRow("plain, a third: fill 33, track from 33")
            << false << 0.333f << 2
            << Pixels{{0, greyFill}, {32, greyFill}, {33, greyTrack}, {98, greyTrack}, {99, QString()}};
        QTest::newRow("plain, none: all track") << false << 0.0f << 3 << Pixels{{0, greyTrack}, {99, greyTrack}};
        QTest::newRow("plain, full: all fill") << false << 1.0f << 1 << Pixels{{0, greenFill}, {99, greenFill}};
        // The outline stands at x 0 and x 98, which leaves 1 to 97 for the inside.
        QTest::newRow("bordered, none: track inside the outline")
            << true << 0.0f << 2 << Pixels{{0, accent}, {1, greyTrack}, {97, greyTrack}, {98, accent}, {99, QString()}};
        QTest::newRow("bordered, full: fill inside the outline")
            << true << 1.0f << 4 << Pixels{{0, accent}, {1, greenFill}, {97, greenFill}, {98, accent}, {99, QString()}};
    }

    void paintsBar()
    {
        QFETCH(bool, bordered);
        QFETCH(float, ratio);
        QFETCH(int, state);
        QFETCH(Pixels, pixels);
        ProWidget bar;
        bar.resize(100, 10);
        bar.setProgress(state, ratio);
        bar.setShowBorder(bordered);
        QImage image(100, 10, QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        // Without DrawWindowBackground a pixel that the bar doesn't paint keeps its alpha of 0.
        bar.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        for (const auto& pixel : pixels) {
            const QColor seen = image.pixelColor(pixel.first, 5);
            // An untouched pixel has to become an empty string here, as name() would call it
            // #000000.
            const QString name = seen.alpha() == 0 ? QString() : seen.name();
            QVERIFY2(name == pixel.second, qPrintable(QStringLiteral("x %1: %2, expected %3")
                                                          .arg(pixel.first).arg(name, pixel.second)));
        }
    }

    // The colour pair follows the state; the ratio stays.
    void stateSwitchesPairOnly()
    {
        ProWidget bar;
        bar.setProgress(4, 0.5f);
        QCOMPARE(bar.fillColor(), QStringLiteral("#a5e6ae"));
        bar.setProgress(3, 0.5f);
        QCOMPARE(bar.fillColor(), QStringLiteral("#dddddd"));
        QCOMPARE(bar.trackColor(), QStringLiteral("#f4f4f4"));
        // A new ratio alone must keep the grey of state 3.
        bar.setRatio(0.25f);
        QCOMPARE(bar.ratio(), 0.25f);
        QCOMPARE(bar.fillColor(), QStringLiteral("#dddddd"));
    }

    void placeholder()
    {
        DeleteStatusWidget placeholder;
        QCOMPARE(placeholder.minimumHeight(), 190);
        auto* text = placeholder.findChild<QLabel*>(QStringLiteral("deleteTextLabel"));
        QVERIFY(text);
        QCOMPARE(text->text(), QStringLiteral("该投票已删除"));
        QCOMPARE(placeholder.findChild<QLabel*>(QStringLiteral("deleteIconLabel"))->size(), QSize(120, 93));
    }
};

QTEST_MAIN(TestVoteStatus)
#include "tst_votestatus.moc"
