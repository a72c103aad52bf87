/*
 * Runs the image helpers of CommonFun on real files and checks both what they return and what they
 * leave on disk. init() makes a new home folder before a test row and cleanup() drops it
 * afterwards, so no row sees the files of another. A typical test writes its picture under that
 * home, passes the path to a helper, then compares the answer, the pixels or the remaining files
 * with the values of the row. Two of the tests also measure how far memory grows, to show that
 * large or odd pictures are not decoded in full.
 */
#include "common/CommonFun.h"

#include "HostilePictures.h"
#include "TempHome.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QtTest>

#include <limits>

#include <memory>

// Qt Test calls the private slots as tests and takes the rows for a slot from the one with the
// same name plus _data. A _data slot and its test must therefore be renamed together, and the
// column names and types must match the QFETCH lines.
class TestImages : public QObject
{
    Q_OBJECT

private:
    // Null outside a running row. file() dereferences it without a check, so it may be called only
    // between init() and cleanup(), which rules out the _data slots.
    std::unique_ptr<TempHome> m_home;

    // JPEG/GIF/PNG/BMP headers followed by bytes no decoder accepts.
    static QByteArray broken(const QByteArray& head) { return head + QByteArray(40, '\x11'); }
    // Ten header bytes and 40 filler bytes. The header is enough to be recognised as JPEG while
    // the picture itself cannot be loaded, so a test using it shows that the suffix was chosen
    // from the first bytes.
    static QByteArray jfif() { return broken(QByteArray::fromHex("FFD8FFE000104A464946")); }

    // Encodes a one-colour picture in memory, so the result really loads, unlike that of broken().
    // Callers choose the colour to recognise the picture again later by a single pixel.
    static QByteArray pngBytes(const QColor& colour, const QSize& size = QSize(8, 8))
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // Only builds the path. The pics folder does not exist until writeFile() or the test itself
    // creates it.
    QString file(const QString& name) const { return m_home->filePath(QStringLiteral("pics/") + name); }

    // Creates the parent folder first because QFile::open() does not. Old content is cut off by
    // WriteOnly. An empty array still makes an empty file and returns true, as 0 bytes written
    // equals size 0.
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    // A missing file and an empty one both give an empty array, so tests that must tell them apart
    // also ask QFileInfo::exists().
    static QByteArray readFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Brings the pixmap into a format with plain, unmultiplied alpha, so colours and alpha can be
    // compared exactly whatever format the pixmap uses inside.
    static QImage argb(const QPixmap& pixmap) { return pixmap.toImage().convertToFormat(QImage::Format_ARGB32); }

private slots:
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
    }

    void cleanup() { m_home.reset(); }

    void detectImageType_data()
    {
        QTest::addColumn<QByteArray>("data");
        // Expected codes are 1 for BMP, 2 for JPEG, 3 for GIF, 4 for PNG and 0 when nothing
        // matches.
        QTest::addColumn<int>("type");
        QTest::newRow("BMP, any size") << QByteArray("BM\x01\x02", 4) << 1;
        QTest::newRow("JPEG JFIF") << QByteArray::fromHex("FFD8FFE0") << 2;
        // Differs from the JFIF row only in the fourth byte, E1 instead of E0, so three matching
        // bytes must not be enough.
        QTest::newRow("JPEG Exif is not known") << QByteArray::fromHex("FFD8FFE1") << 0;
        QTest::newRow("GIF") << QByteArray("GIF89a") << 3;
        QTest::newRow("PNG") << QByteArray::fromHex("89504E470D0A1A0A") << 4;
        // Starts with BM like the first row but is one byte shorter. Input below four bytes gives
        // 0 even when the start fits.
        QTest::newRow("three bytes") << QByteArray("BM\x01") << 0;
        QTest::newRow("empty") << QByteArray() << 0;
        QTest::newRow("text") << QByteArray("hello") << 0;
    }

    void detectImageType()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, type);
        QCOMPARE(CommonFun::detectImageType(data), type);
    }

    void imageFileFilter_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("filter");
        // The format of the picture itself leads the list, so it is the first choice offered, and
        // the case of the suffix does not matter.
        QTest::newRow("JPEG") << "JPEG" << "JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp)";
        QTest::newRow("png") << "png" << "PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)";
        QTest::newRow("bmp") << "bmp" << "BMP (*.bmp);;PNG (*.png);;JPEG (*.jpg *.jpeg)";
        // GIF appears in the filter only when the picture is a GIF already. The other rows leave
        // it out.
        QTest::newRow("gif") << "GIF" << "GIF (*.gif);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)";
        QTest::newRow("tiff") << "tiff" << "";
    }

    void imageFileFilter()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, filter);
        QCOMPARE(CommonFun::getImageFileFilter(suffix), filter);
        // Independent of the row. The order of the list is compared as well as its content.
        QCOMPARE(CommonFun::getImageSuffixList(),
                 QStringList({"png", "jpg", "jpeg", "bmp", "gif"}));
    }

    // Suffix correction. "existing" is written beside the picture first (empty: nothing).
    void checkImageFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("existingName");
        QTest::addColumn<QByteArray>("existing");
        QTest::addColumn<bool>("changed");
        QTest::addColumn<QString>("newName");

        QTest::newRow("JPEG named png") << "a.png" << jfif() << "" << QByteArray() << true << "a.jpg";
        QTest::newRow("GIF named jpg") << "g.jpg" << broken("GIF89a") << "" << QByteArray() << true << "g.gif";
        // Both suffixes stand for the same format, so b.jpeg with a JPEG header is right as it is
        // and must not become b.jpg.
        QTest::newRow("jpeg and jpg are the same") << "b.jpeg" << jfif() << "" << QByteArray() << false << "b.jpeg";
        QTest::newRow("loads as it is") << "c.png" << pngBytes(Qt::red) << "" << QByteArray() << false << "c.png";
        QTest::newRow("unknown content keeps its name") << "d.png" << QByteArray("plain text") << ""
                                                        << QByteArray() << false << "d.png";
        QTest::newRow("no suffix gets one in its folder") << "picture" << broken("GIF89a") << ""
                                                          << QByteArray() << true << "picture.gif";
        // e.jpg already holds the same bytes, so it serves as the result and e.png goes away. No
        // numbered copy such as e_1.jpg is expected.
        QTest::newRow("same picture already there") << "e.png" << jfif() << "e.jpg" << jfif() << true << "e.jpg";
        // Here f.jpg holds different bytes. It must not be overwritten, so the picture moves on to
        // the first free numbered name, f_1.jpg.
        QTest::newRow("another file already there is kept") << "f.png" << jfif() << "f.jpg"
                                                            << QByteArray("other") << true << "f_1.jpg";
    }

    void checkImageFile()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, existingName);
        QFETCH(QByteArray, existing);
        QFETCH(bool, changed);
        QFETCH(QString, newName);

        QVERIFY(writeFile(file(name), content));
        if (!existingName.isEmpty())
            QVERIFY(writeFile(file(existingName), existing));

        // The helper rewrites its argument with the path to use from then on, so it gets a
        // variable of its own and file(name) still gives the old place.
        QString path = file(name);
        QCOMPARE(CommonFun::checkImageFile(path), changed);
        QCOMPARE(path, file(newName));
        QCOMPARE(readFile(path), content);
        // A corrected picture is moved, not copied: the old name is gone exactly when the helper
        // answered true. For a.png with a JPEG header, a.jpg exists and a.png does not.
        QCOMPARE(QFileInfo::exists(file(name)), !changed);
        // Holds in both rows with a neighbour: e.jpg because it had the same bytes, f.jpg because
        // the picture went to f_1.jpg instead.
        if (!existingName.isEmpty())
            QCOMPARE(readFile(file(existingName)), existing);
    }

    void checkImageFileUnreadable_data()
    {
        QTest::addColumn<bool>("create");
        QTest::newRow("missing") << false;
        QTest::newRow("empty") << true;
    }

    // A false answer does not mean that the path is unchanged. For a file that is missing or empty
    // the helper puts the default head picture into the path, so callers must read the path back
    // after either answer.
    void checkImageFileUnreadable()
    {
        QFETCH(bool, create);
        if (create)
            QVERIFY(writeFile(file("x.png"), QByteArray()));
        QString path = file("x.png");
        QVERIFY(!CommonFun::checkImageFile(path));
        QCOMPARE(path, QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
        // The empty file is neither deleted nor moved, and the missing one is not created.
        QCOMPARE(QFileInfo::exists(file("x.png")), create);
    }

    // When the picture cannot be placed under a new name it stays where it was.
    void checkImageFileNeverLosesThePicture()
    {
        QVERIFY(writeFile(file("h.png"), jfif()));
        // Together with the loop below, h.jpg and h_1.jpg to h_99.jpg are taken by other content,
        // 100 names in all. The checks that follow rely on the helper giving up by then; if it
        // tried higher numbers, this loop would have to grow with it.
        QVERIFY(writeFile(file("h.jpg"), "taken"));
        for (int i = 1; i < 100; ++i)
            QVERIFY(writeFile(file(QStringLiteral("h_%1.jpg").arg(i)), "taken"));
        QString path = file("h.png");
        QVERIFY(!CommonFun::checkImageFile(path));
        QCOMPARE(path, file("h.png"));
        QCOMPARE(readFile(path), jfif());

        // Called with removal of the original switched on, and the picture still must not be lost.
        // The answer is the old path and not the fallback "fb", since the file can be read and
        // only the new name is unavailable.
        QCOMPARE(CommonFun::getImageRealSuffix(file("h.png"), QStringLiteral("fb"), true), file("h.png"));
        QCOMPARE(readFile(file("h.png")), jfif());
    }

    void imageRealSuffix_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("removeOriginal");
        QTest::addColumn<QString>("result");   // "fallback" for the caller's fallback
        QTest::newRow("kept original") << "a.png" << jfif() << false << "a.jpg";
        QTest::newRow("removed original") << "a.png" << jfif() << true << "a.jpg";
        QTest::newRow("loads") << "c.png" << pngBytes(Qt::green) << true << "c.png";
        // Content of no known type leaves the name alone, including its capitals: d.PNG does not
        // turn into d.png.
        QTest::newRow("unknown keeps own case") << "d.PNG" << QByteArray("text") << true << "d.PNG";
        QTest::newRow("jpeg") << "b.jpeg" << jfif() << true << "b.jpeg";
        // Only a file whose start cannot be read leads to the fallback, and an empty file counts
        // as such.
        QTest::newRow("empty file") << "e.png" << QByteArray() << true << "fallback";
    }

    void imageRealSuffix()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(bool, removeOriginal);
        QFETCH(QString, result);
        QVERIFY(writeFile(file(name), content));
        const QString answer = CommonFun::getImageRealSuffix(file(name), QStringLiteral("fallback"), removeOriginal);
        // The fallback is handed back as given and is no file under pics, so the checks on files
        // below do not apply to it.
        if (result == QLatin1String("fallback")) {
            QCOMPARE(answer, result);
            return;
        }
        QCOMPARE(answer, file(result));
        QCOMPARE(readFile(answer), content);
        // The original disappears only when removal was asked for and the result has another name.
        // With removal on, a.png becomes a.jpg and is deleted, while c.png is its own result and
        // must stay.
        QCOMPARE(QFileInfo::exists(file(name)), !(removeOriginal && result != name));
    }

    void imageSuffixFromContent_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("loads") << "a.PNG" << pngBytes(Qt::blue) << "PNG";
        // Four matching bytes decide for png against the name's jpg. The filler behind them
        // prevents loading, so the answer can come only from the header.
        QTest::newRow("PNG bytes named jpg") << "b.jpg" << broken(QByteArray::fromHex("89504E47")) << "png";
        QTest::newRow("jpeg stays jpeg") << "c.JPEG" << jfif() << "JPEG";
        QTest::newRow("unknown") << "d.webp" << QByteArray("xxxxxxxx") << "webp";
        // Empty content tells the test not to create the file at all. The answer then comes from
        // the name alone.
        QTest::newRow("missing") << "none.gif" << QByteArray() << "gif";
    }

    void imageSuffixFromContent()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, suffix);
        if (!content.isEmpty())
            QVERIFY(writeFile(file(name), content));
        QCOMPARE(CommonFun::getImageSuffixFromContent(file(name)), suffix);
    }

    void masks_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("roundPixmap") << 0;
        QTest::newRow("getRoundPixmap") << 1;
        QTest::newRow("getRoundImagePixmap") << 2;
        QTest::newRow("roundedRectPixmap") << 3;
        QTest::newRow("getRoundedRectPixmap") << 4;
    }

    void masks()
    {
        QFETCH(int, kind);
        // The source is 50 by 30, neither square nor of a requested size, so the size check below
        // fails if a helper returns the picture without fitting it to the shape.
        QVERIFY(writeFile(file("red.png"), pngBytes(Qt::red, QSize(50, 30))));
        QPixmap source(50, 30);
        source.fill(Qt::red);

        QPixmap shaped;
        // The side of the three circles. The two rectangle cases replace it with 60 by 40, and the
        // positions checked later are derived from it.
        QSize size(40, 40);
        switch (kind) {
        case 0: shaped = CommonFun::roundPixmap(source, 40); break;
        case 1: shaped = CommonFun::getRoundPixmap(file("red.png"), 40); break;
        case 2: shaped = CommonFun::getRoundImagePixmap(file("red.png"), 40); break;
        case 3: size = QSize(60, 40); shaped = CommonFun::roundedRectPixmap(source, size, 10); break;
        default: size = QSize(60, 40); shaped = CommonFun::getRoundedRectPixmap(file("red.png"), size, 10); break;
        }
        QCOMPARE(shaped.size(), size);
        const QImage image = argb(shaped);
        const QPoint centre(size.width() / 2, size.height() / 2);
        QCOMPARE(image.pixelColor(centre), QColor(Qt::red));
        QCOMPARE(image.pixelColor(centre.x(), 1).alpha(), 255);   // edge middle stays
        QCOMPARE(image.pixelColor(1, centre.y()).alpha(), 255);
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);              // corners are cut
        QCOMPARE(image.pixelColor(size.width() - 1, size.height() - 1).alpha(), 0);
        // At side 40 the centre of pixel (4, 4) lies 15.5 pixels from the middle both ways, about
        // 21.9 in all, which is outside the circle's radius of 20. With corner radius 10 the same
        // pixel would be covered, so this tells a circle from a rounded square. The rectangle is
        // checked at x = 10, where its straight edge begins.
        if (kind < 3) {
            // A circle also cuts well inside the corner.
            QCOMPARE(image.pixelColor(4, 4).alpha(), 0);
        } else {
            // A rounded rectangle keeps everything beyond its radius.
            QCOMPARE(image.pixelColor(10, 1).alpha(), 255);
        }
    }

    // A source that is null or missing, or a size without area, gives a null pixmap, so callers
    // have one value to test for.
    void masksOfNothing()
    {
        QVERIFY(CommonFun::roundPixmap(QPixmap(), 40).isNull());
        QVERIFY(CommonFun::getRoundPixmap(file("missing.png"), 40).isNull());
        QVERIFY(CommonFun::getRoundImagePixmap(file("missing.png"), 40).isNull());
        QPixmap source(10, 10);
        source.fill(Qt::red);
        QVERIFY(CommonFun::roundPixmap(source, 0).isNull());
        QVERIFY(CommonFun::roundedRectPixmap(source, QSize(0, 5), 2).isNull());
        // Shapes are drawn at twice their side: a side whose double leaves int gives nothing.
        QVERIFY(writeFile(file("red.png"), pngBytes(Qt::red)));
        // 2147483647 / 2 + 1 is 1073741824, the smallest side whose double, 2147483648, no longer
        // fits an int.
        const int huge = std::numeric_limits<int>::max() / 2 + 1;
        QVERIFY(CommonFun::roundPixmap(source, huge).isNull());
        QVERIFY(CommonFun::getRoundPixmap(file("red.png"), huge).isNull());
        QVERIFY(CommonFun::getRoundImagePixmap(file("red.png"), huge).isNull());
        // One oversized side is enough to refuse the rectangle, although the other is only 5.
        QVERIFY(CommonFun::roundedRectPixmap(source, QSize(huge, 5), 2).isNull());
        QVERIFY(CommonFun::getTopicMaskPixmap(file("red.png"), huge).isNull());
    }

    // The shipped mask: a rounded square with a tail at its lower right corner.
    void topicMask()
    {
        QVERIFY(writeFile(file("red.png"), pngBytes(Qt::red, QSize(50, 50))));
        const QString oldCurrent = QDir::currentPath();
        // The mask is found by a path relative to the working folder, so the test moves to the
        // folder that holds Resources. The mask is loaded directly first, so that a missing file
        // shows up there and not as a wrong shape further down.
        QVERIFY(QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR)));
        QVERIFY(!QPixmap(QStringLiteral("Resources/images/Dynamic/topic_mask.png")).isNull());
        const QPixmap shaped = CommonFun::getTopicMaskPixmap(file("red.png"), 40);
        // Goes back before the pixel checks, because a failing QCOMPARE leaves the slot at once
        // and the later tests would then run in the wrong folder.
        QVERIFY(QDir::setCurrent(oldCurrent));

        QCOMPARE(shaped.size(), QSize(40, 40));
        const QImage image = argb(shaped);
        QCOMPARE(image.pixelColor(20, 20), QColor(Qt::red));
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);     // rounded corner
        QCOMPARE(image.pixelColor(39, 2).alpha(), 0);    // beside the square
        QCOMPARE(image.pixelColor(2, 39).alpha(), 0);    // below the square
        QCOMPARE(image.pixelColor(37, 37).alpha(), 255); // the tail
    }

    void scaledPixmap_data()
    {
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("result");
        QTest::newRow("wide and tall: middle square") << QSize(400, 300) << QSize(100, 100) << QSize(100, 100);
        QTest::newRow("small stays") << QSize(80, 60) << QSize(100, 100) << QSize(80, 60);
        // Only the side that is too long is cut: the width goes from 300 to 100 and the height
        // stays 80. The picture is not shrunk to 100 by 27 to keep its proportions.
        QTest::newRow("too wide only") << QSize(300, 80) << QSize(100, 100) << QSize(100, 80);
        QTest::newRow("too tall only") << QSize(80, 300) << QSize(100, 100) << QSize(80, 100);
        QTest::newRow("tall into wide box") << QSize(200, 400) << QSize(100, 50) << QSize(100, 50);
        // QSize() is -1 by -1 and therefore not valid, which the test reads as "expect a null
        // pixmap".
        QTest::newRow("box without area") << QSize(80, 60) << QSize(0, 100) << QSize();
        QTest::newRow("negative box") << QSize(80, 60) << QSize(-1, 100) << QSize();
    }

    void scaledPixmap()
    {
        QFETCH(QSize, picture);
        QFETCH(QSize, box);
        QFETCH(QSize, result);
        // Blue margins around a red middle: the crop must keep the middle.
        QImage image(picture, QImage::Format_ARGB32);
        image.fill(Qt::blue);
        // The red square takes the shorter side and sits in the middle. For 400 by 300 the side is
        // 300 and the offset (50, 0); after the inset of 2, red covers x from 52 to 347 and y from
        // 2 to 297. A crop taken from the wrong end would bring blue towards the centre.
        const int side = qMin(picture.width(), picture.height());
        QPainter painter(&image);
        painter.fillRect(QRect(QPoint(0, 0), QSize(side, side)).translated(
                             (picture.width() - side) / 2, (picture.height() - side) / 2).adjusted(2, 2, -2, -2),
                         Qt::red);
        painter.end();
        // QImage::save() does not create folders, and writeFile(), which does, is not used here.
        QVERIFY(QDir().mkpath(QFileInfo(file("p.png")).absolutePath()));
        QVERIFY(image.save(file("p.png")));

        const QPixmap scaled = CommonFun::getScaledPixmap(file("p.png"), box);
        if (!result.isValid()) {
            QVERIFY(scaled.isNull());
            return;
        }
        QCOMPARE(scaled.size(), result);
        QCOMPARE(argb(scaled).pixelColor(result.width() / 2, result.height() / 2), QColor(Qt::red));
    }

    // The suffix helpers run on the GUI thread (favorite rows, an emoticon chosen): a large
    // sound picture keeps its name and is not decoded to find that out.
    void suffixHelpersDecodeNothing()
    {
        const QString folder = m_home->filePath(QStringLiteral("large"));
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QStringLiteral("/big.png");
        QVERIFY(HostilePictures::write(path, HostilePictures::png(8000, 6400, 0xff0000)));
        // At four bytes a pixel, 8000 by 6400 takes 204,800,000 bytes, about 195 MiB, so one full
        // decode would go far beyond the limit of 64 below. A failed check inside the lambda
        // leaves only the lambda, and the growth is still compared.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            QString checked = path;
            QVERIFY(!CommonFun::checkImageFile(checked));
            QCOMPARE(checked, path);
            QCOMPARE(CommonFun::getImageRealSuffix(path, QStringLiteral("fallback"), true), path);
            QCOMPARE(CommonFun::getImageSuffixFromContent(path), QStringLiteral("png"));
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
    }

    void hostileHeadPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("picture");  // shaped helpers give a picture
        QTest::addColumn<bool>("readable"); // the suffix helpers can read its first bytes
        QTest::newRow("sound") << "sound.png" << true << true;
        // Of the hostile names only frames.gif must give a picture. zero.png and fifo.png are the
        // two whose first bytes must not be read, so for them the suffix helpers answer as for an
        // unreadable file.
        for (const QString& name : HostilePictures::names()) {
            const bool special = name == QLatin1String("zero.png") || name == QLatin1String("fifo.png");
            QTest::newRow(qPrintable(name)) << name << (name == QLatin1String("frames.gif")) << !special;
        }
    }

    // Head pictures and avatars arrive from the service and from files a user picks: each
    // helper that reads one by path reads the header first, decodes at the size it shapes,
    // and never blocks on a FIFO or reads a device.
    void hostileHeadPictures()
    {
        QFETCH(QString, name);
        QFETCH(bool, picture);
        QFETCH(bool, readable);
        const QString folder = m_home->filePath(QStringLiteral("hostile"));
        HostilePictures::make(folder);
        QVERIFY(HostilePictures::write(folder + QStringLiteral("/sound.png"), pngBytes(Qt::red, QSize(300, 200))));
        const QString path = folder + QLatin1Char('/') + name;
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            const QList<QPixmap> shaped{CommonFun::getRoundPixmap(path, 40),
                                        CommonFun::getRoundImagePixmap(path, 40),
                                        CommonFun::getRoundedRectPixmap(path, QSize(60, 40), 6),
                                        CommonFun::getTopicMaskPixmap(path, 40),
                                        CommonFun::getScaledPixmap(path, QSize(100, 100))};
            // All five helpers must agree on whether the path yields a picture.
            for (const QPixmap& pixmap : shaped)
                QCOMPARE(!pixmap.isNull(), picture);
            if (picture) {
                QCOMPARE(shaped.at(0).size(), QSize(40, 40));
                QCOMPARE(shaped.at(2).size(), QSize(60, 40));
                QVERIFY(shaped.at(4).width() <= 100 && shaped.at(4).height() <= 100);
            }
            QString checked = path;
            // False for every row: a readable file keeps its name, and an unreadable one gets the
            // default path without being renamed.
            QVERIFY(!CommonFun::checkImageFile(checked));
            QCOMPARE(checked, readable ? path : QStringLiteral("Resources/images/FriendDetail/defaultHead.png"));
            QCOMPARE(CommonFun::getImageRealSuffix(path, QStringLiteral("fallback"), false),
                     readable ? path : QStringLiteral("fallback"));
            QCOMPARE(CommonFun::getImageSuffixFromContent(path), QFileInfo(path).suffix());
        });
        QVERIFY2(grown < 64, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        // exists() follows links and is false for one whose target is missing, so a link is
        // accepted by itself. Either way the helpers have not removed the entry.
        QVERIFY(QFileInfo::exists(path) || QFileInfo(path).isSymLink());
    }

    void systemFileIcon()
    {
        QVERIFY(writeFile(file("doc.txt"), "hello"));
        QCOMPARE(CommonFun::getSystemFileIcon(file("doc.txt"), false).size(), QSize(16, 16));
        QCOMPARE(CommonFun::getSystemFileIcon(file("doc.txt"), true).size(), QSize(48, 48));
        // The pics folder exists because writeFile() made it for doc.txt. Folders get an icon of
        // the same size as files.
        QCOMPARE(CommonFun::getSystemFileIcon(m_home->filePath("pics"), true).size(), QSize(48, 48));
        QVERIFY(CommonFun::getSystemFileIcon(file("missing.txt"), true).isNull());
    }

    void fileIconPath_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("size");
        QTest::addColumn<QString>("cacheName");
        QTest::newRow("32 pixels") << "report.pdf" << 32 << "pdf.png";
        // 32 is the plain case and leaves no trace in the name. Another size is added to it, so 48
        // gives txt_x48.png and the two do not overwrite each other.
        QTest::newRow("other size") << "notes.txt" << 48 << "txt_x48.png";
        QTest::newRow("odd suffix stays out of the name") << "x.a b" << 32 << ".png";
        // In a regular expression "$" also matches before a final line feed, so a check ending
        // that way would take "pdf\n" for a clean suffix. The expected name is the bare .png, as
        // for the suffix with a space.
        QTest::newRow("suffix with a line feed stays out") << "x.pdf\n" << 32 << ".png";
    }

    void fileIconPath()
    {
        QFETCH(QString, fileName);
        QFETCH(int, size);
        QFETCH(QString, cacheName);
        const QString expected = CommonFun::getDataLocation() + QStringLiteral("/icon/") + cacheName;
        QCOMPARE(CommonFun::getFileIconPath(fileName, size), expected);
        QCOMPARE(QImage(expected).size(), QSize(size, size));
        // The cached picture answers the next call.
        QVERIFY(writeFile(expected, pngBytes(Qt::green, QSize(size, size))));
        QCOMPARE(CommonFun::getFileIconPath(fileName, size), expected);
        // Still green, so the second call used the file written over the cache. Had it drawn the
        // icon again, the colour would be gone.
        QCOMPARE(argb(QPixmap(expected)).pixelColor(0, 0), QColor(Qt::green));
    }

    void fileIconPixmap()
    {
        const QPixmap pixmap = CommonFun::getFileIconPixmap(QStringLiteral("sheet.csv"));
        QCOMPARE(pixmap.size(), QSize(32, 32));
        QVERIFY(QFileInfo::exists(CommonFun::getDataLocation() + QStringLiteral("/icon/csv.png")));
    }

    void cloudFileIcon_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("large");
        QTest::addColumn<bool>("folder");
        QTest::addColumn<QString>("cacheName");
        QTest::addColumn<int>("size");
        QTest::newRow("small file") << "plan.pdf" << false << false << "pdf.png" << 16;
        // Large icons get a B behind the suffix and are 48 pixels wide instead of 16, so both
        // sizes of one type can lie side by side in the cache.
        QTest::newRow("large file") << "plan.pdf" << true << false << "pdfB.png" << 48;
        QTest::newRow("no suffix") << "README" << true << false << "unknownB.png" << 48;
        QTest::newRow("path in the name") << "../../../evil.sh" << false << false << "sh.png" << 16;
        // The text behind the last dot is "/c", which must not become part of a file name, so the
        // entry counts as one without a suffix.
        QTest::newRow("suffix with a path") << "a.b/../../c" << false << false << "unknown.png" << 16;
        QTest::newRow("folder") << "docs" << false << true << "folder.png" << 16;
        QTest::newRow("large folder") << "docs" << true << true << "folderB.png" << 48;
    }

    void cloudFileIcon()
    {
        QFETCH(QString, name);
        QFETCH(bool, large);
        QFETCH(bool, folder);
        QFETCH(QString, cacheName);
        QFETCH(int, size);
        const QString cache = CommonFun::getDataLocation() + QStringLiteral("/CloudIcon/");
        const QPixmap pixmap = CommonFun::getCloudFileIcon(name, large, folder);
        QCOMPARE(pixmap.size(), QSize(size, size));
        // The home is new for this row, so the cache must hold exactly the one file. Hidden files
        // are listed too, as a name starting with a dot would otherwise go unseen.
        QCOMPARE(QDir(cache).entryList(QDir::Files | QDir::Hidden), QStringList{cacheName});
        // Nothing named after the entry was made anywhere in the home.
        QDirIterator it(m_home->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            QVERIFY2(!it.next().contains(QLatin1String("evil")), qPrintable(it.filePath()));
    }
};

// QPixmap needs a GUI application object, which this macro creates before the tests run. The moc
// file is included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestImages)
#include "tst_images.moc"
