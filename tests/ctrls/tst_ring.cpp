#include "FifoReaderWatch.h"
#include "HostileHeads.h"
#include "TempHome.h"

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/PictureCache.h"
#include "ctrls/CircleProgressBar.h"
#include "ctrls/VcardHeadLabel.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtMath>
#include <QtTest>

#include <memory>

namespace {

const QColor kTrack(QStringLiteral("#f0f1f0"));
const QColor kProgress(QStringLiteral("#46b754"));
const QColor kWhite(Qt::white);

int S(int value)
{
    return DpiScale::scaleValue(value);
}

bool near(const QColor& a, const QColor& b, int tolerance = 10)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance && qAbs(a.alpha() - b.alpha()) <= tolerance;
}

QString describe(const QColor& colour)
{
    return colour.name(QColor::HexArgb);
}

QImage render(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    // Without the window background: only what the widget paints itself.
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// Colour in the middle of the ring at a Qt angle (0 at three o'clock, counter-clockwise).
QColor ringAt(const QImage& image, double degrees)
{
    const double centre = S(200) / 2.0;
    const double radius = S(98);
    const double rad = qDegreesToRadians(degrees);
    return image.pixelColor(qFloor(centre + radius * qCos(rad)), qFloor(centre - radius * qSin(rad)));
}

// Three vertical bands: left and right red, the centred square (or the middle band of a
// tall picture) green.
QImage bandedPicture(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    const int side = qMin(size.width(), size.height());
    painter.fillRect(QRect((size.width() - side) / 2, (size.height() - side) / 2, side, side), Qt::green);
    return image;
}

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A JPEG header over bytes no decoder accepts: only the suffix check can recognise it.
QByteArray brokenJpeg()
{
    return QByteArray::fromHex("FFD8FFE000104A464946") + QByteArray(40, '\x11');
}

bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestRing : public QObject
{
    Q_OBJECT

    std::unique_ptr<CGlobalData> m_context;
    std::unique_ptr<TempHome> m_home;
    QString m_headDir;
    QImage m_defaultHead;

    // The default head cut round at the side, at a point.
    QColor defaultHeadAt(int side, const QPoint& at) const
    {
        return CommonFun::roundPixmap(QPixmap::fromImage(m_defaultHead), side).toImage().pixelColor(at);
    }

private slots:
    void initTestCase()
    {
        m_context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(m_context.get());
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_headDir = m_home->filePath(QStringLiteral("designHeadImage"));
        QVERIFY(QDir().mkpath(m_headDir));
        CommonFun::setHeadImageDir(m_headDir);

        // The default head picture is read from beside the program.
        const QString source = QFINDTESTDATA("../../Resources/images/frienddetail/defaultHead.png");
        QVERIFY(!source.isEmpty());
        m_defaultHead = QImage(source);
        QVERIFY(!m_defaultHead.isNull());
        const QString target = QCoreApplication::applicationDirPath()
            + QStringLiteral("/Resources/images/frienddetail/defaultHead.png");
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        QFile::remove(target);
        QVERIFY(QFile::copy(source, target));
    }

    void cleanupTestCase()
    {
        CommonFun::setHeadImageDir(QString());
        m_home.reset();
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
    }

    // ---- CircleProgressBar ----

    void ringAngles_data()
    {
        QTest::addColumn<double>("current");
        QTest::addColumn<double>("total");
        QTest::addColumn<int>("arc");
        QTest::newRow("three of seven") << 3.0 << 7.0 << 141;
        QTest::newRow("six of seven truncates") << 6.0 << 7.0 << 282;
        QTest::newRow("all seven") << 7.0 << 7.0 << 330;
        QTest::newRow("more than the total") << 9.0 << 7.0 << 330;
        QTest::newRow("nothing done") << 0.0 << 7.0 << 0;
        QTest::newRow("total zero") << 3.0 << 0.0 << 0;
        QTest::newRow("negative total") << 3.0 << -7.0 << 0;
        QTest::newRow("negative current") << -2.0 << 7.0 << 0;
        QTest::newRow("not a number") << qQNaN() << 7.0 << 0;
        QTest::newRow("infinite of infinite") << qInf() << qInf() << 0;
        QTest::newRow("infinite of seven") << qInf() << 7.0 << 330;
        QTest::newRow("three of infinite") << 3.0 << qInf() << 0;
    }

    void ringAngles()
    {
        QFETCH(double, current);
        QFETCH(double, total);
        QFETCH(int, arc);

        CircleProgressBar ring;
        ring.setPercent(current, total);
        const QImage image = render(ring);

        // The opening is centred on six o'clock whatever the progress.
        QVERIFY2(near(ringAt(image, -90), kWhite), qPrintable(describe(ringAt(image, -90))));
        // Progress runs clockwise from the left edge of the opening (-105 degrees).
        const double end = -105.0 - arc;
        if (arc > 0) {
            QVERIFY2(near(ringAt(image, -105.0 - arc / 2.0), kProgress), "middle of the arc");
            QVERIFY2(near(ringAt(image, end + 2), kProgress), qPrintable(describe(ringAt(image, end + 2))));
        }
        if (arc < 330)
            QVERIFY2(near(ringAt(image, end - 2), kTrack), qPrintable(describe(ringAt(image, end - 2))));
        else
            QVERIFY2(near(ringAt(image, end - 2), kWhite), "a full ring still leaves the opening");
        // The inner circle stays white: no picture was set.
        QVERIFY(near(image.pixelColor(S(100), S(100)), kWhite));
    }

    void ringPicture_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("fromFile");
        QTest::addColumn<QColor>("leftEdge");
        QTest::newRow("wide keeps its middle square") << QSize(300, 200) << false << QColor(Qt::green);
        QTest::newRow("tall keeps its middle square") << QSize(200, 300) << false << QColor(Qt::green);
        QTest::newRow("file is stretched") << QSize(300, 200) << true << QColor(Qt::red);
    }

    void ringPicture()
    {
        QFETCH(QSize, size);
        QFETCH(bool, fromFile);
        QFETCH(QColor, leftEdge);

        CircleProgressBar ring;
        const QImage picture = bandedPicture(size);
        if (fromFile) {
            const QString path = m_home->filePath(QStringLiteral("banded.png"));
            QVERIFY(picture.save(path, "PNG"));
            ring.setPixmapFile(path);
            // Decoded off the GUI thread: the centre stays clear until then.
            QVERIFY(near(render(ring).pixelColor(S(100), S(100)), kWhite));
            QVERIFY(HostileHeads::settle());
        } else {
            ring.setPixmap(QPixmap::fromImage(picture));
        }
        const QImage image = render(ring);

        // The picture fills the circle of diameter 184 from (8, 8).
        const int c = S(100);
        QVERIFY(near(image.pixelColor(c, c), Qt::green));
        QVERIFY2(near(image.pixelColor(S(12), c), leftEdge), qPrintable(describe(image.pixelColor(S(12), c))));
        QVERIFY(near(image.pixelColor(c, S(12)), Qt::green));
        // Cut round: just outside the picture's circle the white inner disc shows.
        const int corner = c - qRound(S(94) / std::sqrt(2.0));
        QVERIFY2(near(image.pixelColor(corner, corner), kWhite), qPrintable(describe(image.pixelColor(corner, corner))));

        // A null picture clears the centre again.
        ring.setPixmap(QPixmap());
        QVERIFY(near(render(ring).pixelColor(c, c), kWhite));
    }

    // ---- VcardHeadLabel ----

    void headImageRoundMask()
    {
        const QString path = m_headDir + QStringLiteral("/red.png");
        QImage red(40, 40, QImage::Format_ARGB32);
        red.fill(Qt::red);
        QVERIFY(red.save(path, "PNG"));

        VcardHeadLabel label;
        label.resize(60, 60);
        label.setText(QStringLiteral("not drawn"));
        label.setHeadImage(path);
        QVERIFY(HostileHeads::settle());
        const QImage image = render(label);
        QVERIFY(near(image.pixelColor(30, 30), Qt::red));
        QVERIFY(near(image.pixelColor(3, 30), Qt::red));
        // Outside the circle nothing is painted, not even the label's text.
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        QCOMPARE(image.pixelColor(57, 57).alpha(), 0);
    }

    void headImageMissingShowsDefault()
    {
        VcardHeadLabel label;
        label.resize(60, 60);
        label.setHeadImage(m_headDir + QStringLiteral("/nobody.jpg"));
        const QImage image = render(label);
        const QImage expected =
            CommonFun::roundPixmap(QPixmap::fromImage(m_defaultHead), 60).toImage();
        for (const QPoint& at : {QPoint(30, 30), QPoint(30, 55), QPoint(10, 30)})
            QVERIFY2(near(image.pixelColor(at), expected.pixelColor(at), 2),
                     qPrintable(describe(image.pixelColor(at))));
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
    }

    void headImageSuffix_data()
    {
        QTest::addColumn<bool>("inHeadFolder");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("shownName");   // "" when nothing is renamed
        QTest::addColumn<bool>("originalKept");
        QTest::addColumn<bool>("painted");
        QTest::newRow("misnamed in the head folder")
            << true << "head.png" << brokenJpeg() << "head.jpg" << false << false;
        QTest::newRow("misnamed outside the program's folders")
            << false << "head.png" << brokenJpeg() << "head.jpg" << true << false;
        QTest::newRow("loads under its wrong name")
            << true << "head.jpg" << pngBytes(bandedPicture(QSize(20, 20))) << "" << true << true;
    }

    // A misnamed picture gets its real suffix; the misnamed file goes only where the
    // program owns it, and never before the copy exists.
    void headImageSuffix()
    {
        QFETCH(bool, inHeadFolder);
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, shownName);
        QFETCH(bool, originalKept);
        QFETCH(bool, painted);

        QTemporaryDir outside;
        QVERIFY(outside.isValid());
        QDir folder(inHeadFolder ? m_headDir : outside.path());
        for (const QString& old : folder.entryList(QDir::Files))
            QVERIFY(folder.remove(old));
        const QString source = folder.filePath(name);
        QVERIFY(writeFile(source, content));
        // The cache looks at a file again only once a second: the row before wrote this name.
        PictureCache::instance()->clear();

        VcardHeadLabel label;
        label.resize(40, 40);
        label.setHeadImage(source);
        // The suffix is settled off the GUI thread.
        QVERIFY(HostileHeads::settle());

        QCOMPARE(QFileInfo::exists(source), originalKept);
        if (shownName.isEmpty())
            QCOMPARE(folder.entryList(QDir::Files), QStringList{name});
        else
            QCOMPARE(readFile(folder.filePath(shownName)), content);
        const QImage image = render(label);
        if (painted)
            QVERIFY(near(image.pixelColor(20, 20), Qt::green));
        else // refused: the default head, as for a missing file
            QVERIFY2(near(image.pixelColor(20, 20), defaultHeadAt(40, QPoint(20, 20)), 2),
                     qPrintable(describe(image.pixelColor(20, 20))));
    }

    // ---- pictures from outside ----

    void headPicturesFromOutside_data() { HostileHeads::addRows(); }

    // A head label shows the default head at once, whatever the file: the GUI thread never
    // decodes it. The picture follows at the size shown, decoded by a worker; what is refused
    // keeps the default head. No FIFO is opened, memory stays bounded.
    void headPicturesFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(HostileHeads::make(dir.path()));
        const QString path = dir.filePath(name);
        FifoReaderWatch fifos(HostileHeads::fifos(dir.path()));
        PictureCache::instance()->clear();

        VcardHeadLabel label;
        label.resize(60, 60);
        const QPoint centre(30, 30);
        const QColor head = defaultHeadAt(60, centre);
        QImage at;
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            label.setHeadImage(path);
            at = render(label);
        });
        QVERIFY2(near(at.pixelColor(centre), head, 2), qPrintable(describe(at.pixelColor(centre))));
        // Nothing decodes before the suffix is settled: the large picture was not read either.
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        const QImage image = render(label);
        QCOMPARE(HostileHeads::isRed(image.pixelColor(centre)), red);
        if (refused)
            QVERIFY2(near(image.pixelColor(centre), head, 2), qPrintable(describe(image.pixelColor(centre))));
        QCOMPARE(image.pixelColor(2, 2).alpha(), 0);
        if (red) {
            // Decoded at the size shown, not at its own.
            const QPixmap shown = PictureCache::instance()->picture(path, QSize(60, 60), 1.0, PictureFile::Circle);
            QCOMPARE(shown.size(), QSize(60, 60));
        }
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }

    void ringPictureFromOutside_data() { HostileHeads::addRows(); }

    // The ring's picture file is decoded off the GUI thread at the size shown; the centre stays
    // clear until then, and for what is refused.
    void ringPictureFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(HostileHeads::make(dir.path()));
        FifoReaderWatch fifos(HostileHeads::fifos(dir.path()));
        PictureCache::instance()->clear();
        CircleProgressBar ring;
        const int c = S(100);
        QImage at;
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            ring.setPixmapFile(dir.filePath(name));
            at = render(ring);
        });
        QVERIFY(near(at.pixelColor(c, c), kWhite));
        if (name != HostileHeads::big())
            QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        const qint64 settled = HostilePictures::peakGrowthMiB([&] { QVERIFY(HostileHeads::settle()); });
        QVERIFY2(settled < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(settled)));
        const QColor centre = render(ring).pixelColor(c, c);
        QCOMPARE(HostileHeads::isRed(centre), red);
        if (refused)
            QVERIFY(near(centre, kWhite));
        QVERIFY2(fifos.opened().isEmpty(), qPrintable(fifos.opened().join(QLatin1Char(' '))));
    }
};

QTEST_MAIN(TestRing)
#include "tst_ring.moc"
