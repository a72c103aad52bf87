/*
 * Checks how pictures from outside are read at three levels: the container walk that counts costs,
 * the header, check and decode calls on one file, and the cache that decodes on worker threads.
 * Data slots build pictures in memory, often a pair with one at a limit and one a step past it;
 * the matching slot writes them to a temporary directory and compares refusal, size or colour.
 * Cache tests ask, let the event loop run and ask again, because results arrive through that loop.
 * initTestCase writes files that later slots read, so it must run first.
 */
#include "HostilePictures.h"
#include "MessageLog.h"
#include "TestWait.h"
#include "common/PictureCache.h"
#include "common/PictureContainer.h"
#include "common/PictureFile.h"

#include <QBuffer>
#include <QDirIterator>
#include <QImageWriter>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// Outside pictures: hostile files are refused from their header or a bounded decode, sound
// ones are decoded at the size asked for, and the cache decodes off the GUI thread.
class TestPictureFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every slot shares one directory, so writing a name again replaces the file an earlier row or
    // slot left there. The directory goes with the test object, and slots need not clean up.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Qt's own encoding of a picture of noise, which deflate cannot shrink.
    static QByteArray noise(const QSize& size, const char* format, bool progressive = false)
    {
        // With 32 bits a pixel, each step of the generator fills one whole pixel, alpha included.
        QImage image(size, QImage::Format_ARGB32);
        // The seed is fixed, so each run encodes the same noise and a failing row can be repeated.
        quint32 seed = 12345;
        for (int y = 0; y < size.height(); ++y) {
            for (int x = 0; x < size.width(); ++x) {
                // Unsigned arithmetic wraps at 2^32 by definition, and the generator relies on
                // that wrap.
                seed = seed * 1103515245u + 12345u;
                image.setPixel(x, y, seed);
            }
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        if (!buffer.open(QIODevice::WriteOnly))
            return QByteArray();
        QImageWriter writer(&buffer, format);
        // Set before write(), since the writer takes its options when it encodes. The plain PNG
        // and JPEG rows leave it false.
        writer.setProgressiveScanWrite(progressive);
        // An encoding that fails yields an empty array, with no message of its own. The rows built
        // on noise() all expect Accepted.
        return writer.write(image) ? bytes : QByteArray();
    }

    // A flat red picture encoded by Qt, used for JPEG, BMP and ICO rows. The format has to be
    // named because a buffer has no file name to take it from. As in noise(), a failure gives an
    // empty array.
    static QByteArray encoded(const QSize& size, const char* format)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        return buffer.open(QIODevice::WriteOnly) && image.save(&buffer, format) ? bytes : QByteArray();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Fills the directory with the hostile files that the rows of refusedOrScaled and the
        // cache tests name. HostilePictures::names() later lists them for cacheDecodesElsewhere.
        HostilePictures::make(m_dir.path());
        // The sound pictures differ in size on purpose: 64x32 is smaller than some boxes asked for
        // and larger than others, 4000x3000 is costly enough to watch memory, and 400x300 serves
        // as filler for the cache's queue and budget.
        QVERIFY(HostilePictures::write(path(QStringLiteral("sound.png")), HostilePictures::png(64, 32)));
        QVERIFY(HostilePictures::write(path(QStringLiteral("photo.png")), HostilePictures::png(4000, 3000)));
        QVERIFY(HostilePictures::write(path(QStringLiteral("small.png")), HostilePictures::png(400, 300)));
        // PNG bytes under a .gif name: the row "format from content" passes only if the first
        // bytes decide the format, not the suffix.
        QVERIFY(HostilePictures::write(path(QStringLiteral("renamed.gif")), HostilePictures::png(20, 10)));
    }

    void refusedOrScaled_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("refusal"); // of check(): header, frame count and a small decode
        QTest::addColumn<QSize>("shown"); // decode into 48x48, Inside; empty when refused
        QTest::addColumn<int>("maxMiB"); // peak memory growth of check and decode
        // At four bytes a pixel 16000x16000 would take 1,024,000,000 bytes, about 977 MiB. Staying
        // under 16 MiB shows that the refusal came before any such buffer was filled.
        QTest::newRow("16000x16000 PNG") << "huge.png" << int(PictureFile::TooLarge) << QSize() << 16;
        QTest::newRow("16000x16000 GIF") << "huge.gif" << int(PictureFile::TooLarge) << QSize() << 16;
        // The one row with both a refusal and a size: check() refuses the file for its frame
        // count, while decode() still gives a still picture of 16x16.
        QTest::newRow("5000-frame GIF") << "frames.gif" << int(PictureFile::TooManyFrames) << QSize(16, 16) << 16;
        QTest::newRow("truncated PNG") << "truncated.png" << int(PictureFile::Broken) << QSize() << 16;
        QTest::newRow("text named .png") << "text.png" << int(PictureFile::NotAPicture) << QSize() << 16;
        // Reading from a device or a FIFO might not end, so the kind of file has to be settled
        // before its content is read. A hang here would show as a test timeout.
        QTest::newRow("link to /dev/zero") << "zero.png" << int(PictureFile::NotAFile) << QSize() << 16;
        QTest::newRow("FIFO") << "fifo.png" << int(PictureFile::NotAFile) << QSize() << 16;
        QTest::newRow("missing") << "none.png" << int(PictureFile::Unreadable) << QSize() << 16;
        QTest::newRow("svgz bomb named .png") << "svgz-bomb.png" << int(PictureFile::FormatRefused) << QSize() << 16;
        QTest::newRow("SVG of huge data: images") << "svg-data-uris.png" << int(PictureFile::FormatRefused) << QSize() << 16;
        QTest::newRow("SVG naming a FIFO") << "svg-fifo-image.gif" << int(PictureFile::FormatRefused) << QSize() << 16;
        QTest::newRow("ICO listing 256x256, holding 16000x16000")
            << "lying-directory.ico" << int(PictureFile::TooLarge) << QSize() << 16;
        QTest::newRow("1x1 PNG, 10 zTXt of 7.9 MB") << "texts-10.png" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("1x1 PNG, 50 zTXt of 7.9 MB") << "texts-50.png" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("ICO holding the 10-zTXt PNG") << "texts.ico" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("progressive JPEG of 20000 scans") << "scans.jpg" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("16-bit RGBA PNG, 64 megapixels") << "deep.png" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("interlaced RGBA PNG, 64 megapixels") << "interlaced.png" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("progressive JPEG 7999x7999 of no data")
            << "lying-progressive.jpg" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("1x1 PNG, 500,000 empty tIME of bad CRCs") << "empty-chunks.png" << int(PictureFile::Broken) << QSize() << 16;
        QTest::newRow("1x1 PNG, 450,000 private chunks of bad CRCs") << "bad-crcs.png" << int(PictureFile::Broken) << QSize() << 16;
        QTest::newRow("JPEG after 50,000 COM") << "segments.jpg" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("20000 scans behind FF 00") << "hidden-scans.jpg" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("1x1 PNG of 1 GiB image data") << "surplus.png" << int(PictureFile::TooCostly) << QSize() << 16;
        QTest::newRow("1 MB 64x64 GIF of 4,091-pixel codes") << "lzw-runs.gif" << int(PictureFile::Broken) << QSize() << 16;
        // 64x32 fitted into 48x48 keeps its 2:1 shape: the width is the tighter side, 48/64 =
        // 0.75, so the height becomes 24.
        QTest::newRow("sound, small") << "sound.png" << int(PictureFile::Accepted) << QSize(64, 32).scaled(48, 48, Qt::KeepAspectRatio) << 16;
        // Twelve megapixels take about 46 MiB at four bytes a pixel, so this row needs a wider
        // memory bound than the others.
        QTest::newRow("4000x3000 photo") << "photo.png" << int(PictureFile::Accepted) << QSize(48, 36) << 160;
        // 20x10 is already inside 48x48 and is returned at its own size: Inside shrinks but does
        // not enlarge.
        QTest::newRow("format from content") << "renamed.gif" << int(PictureFile::Accepted) << QSize(20, 10) << 16;
    }

    void refusedOrScaled()
    {
        QFETCH(QString, name);
        QFETCH(int, refusal);
        QFETCH(QSize, shown);
        QFETCH(int, maxMiB);
        QImage image;
        // Starts as Accepted so that the comparison after the decode has a defined value to look
        // at. decode() replaces it when it refuses.
        PictureFile::Refusal why = PictureFile::Accepted;
        // Both calls run inside the measured function, so the growth covers the check and the
        // decode together. QCOMPARE returns from the lambda alone: when it fails, the decode is
        // skipped and the lines below still run.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            QCOMPARE(int(PictureFile::check(path(name))), refusal);
            image = PictureFile::decode(path(name), QSize(48, 48), PictureFile::Inside, &why);
        });
        // QSize() is -1 by -1 and so not valid. An invalid expected size is how a row says that no
        // image may come out.
        QCOMPARE(image.isNull(), !shown.isValid());
        if (shown.isValid())
            QCOMPARE(image.size(), shown);
        // Compared with the size, not with the refusal column: for the 5000-frame GIF check()
        // gives TooManyFrames while decode() leaves Accepted. A null image without a reason, or a
        // reason beside an image, fails here.
        QCOMPARE(why == PictureFile::Accepted, shown.isValid());
        if (refusal != PictureFile::Accepted)
            QVERIFY(!PictureFile::refusalText(PictureFile::Refusal(refusal)).isEmpty());
        QVERIFY2(grown < maxMiB, qPrintable(QStringLiteral("%1 MiB").arg(grown)));
    }

    void limits_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("refusal");
        // 8000x8000 is exactly 64,000,000 pixels; one more row adds 8,000 and crosses the limit.
        // The pair fixes the comparison as "at most", so an off-by-one in either direction fails
        // one of the two.
        QTest::newRow("64 megapixels") << HostilePictures::pngOf(8000, 8000, 8, false) << int(PictureFile::Accepted);
        QTest::newRow("one row more") << HostilePictures::pngOf(8000, 8001, 8, false) << int(PictureFile::TooLarge);
        // One pixel high, so the area is tiny and the side length alone decides: 16384 passes and
        // 16385 does not.
        QTest::newRow("longest side") << HostilePictures::png(16384, 1) << int(PictureFile::Accepted);
        QTest::newRow("one pixel longer") << HostilePictures::png(16385, 1) << int(PictureFile::TooLarge);
        // A GIF has a lower area limit than a PNG: 4096x4096 is 16,777,216 pixels, and a single
        // row more is refused.
        QTest::newRow("GIF canvas at its limit") << HostilePictures::gif(4096, 4096, 1) << int(PictureFile::Accepted);
        QTest::newRow("GIF canvas one row more") << HostilePictures::gif(4096, 4097, 1) << int(PictureFile::TooLarge);
        // What the decoder and Qt hold: four bytes a pixel; a byte for grey or a palette and
        // the copy of four a scale makes; eight at 16 bits and a copy as large; the whole
        // picture and its copy when interlaced; the coefficients of every block when
        // progressive. Each held whole beside a copy with the decoder's rows.
        using HostilePictures::pngOf;
        using HostilePictures::progressiveJpeg;
        // The sizes below are worked out from the program's own constants. If a limit is changed
        // there, the "at its limit" rows move with it, while the fixed sizes beside them may need
        // another look.
        const qint64 rows = PictureContainer::kDecoderOverheadBytes;
        const qint64 memory = PictureContainer::kMaxDecodeBytes;
        // Five bytes a pixel: one of grey and four of the scaled copy. The integer divisions round
        // down, so the picture lands at or just under the bound. The next row needs 64,000,000 x 5
        // = 320,000,000 bytes and is refused, although an RGBA picture of the same area passed
        // above.
        QTest::newRow("grey, 51 megapixels") << HostilePictures::png(8000, int((memory - rows) / 5 / 8000)) << int(PictureFile::Accepted);
        QTest::newRow("grey, 64 megapixels") << HostilePictures::png(8000, 8000) << int(PictureFile::TooCostly);
        QTest::newRow("palette, 64 megapixels") << HostilePictures::png(8000, 8000, 0x102030) << int(PictureFile::TooCostly);
        // Sixteen bytes a pixel: eight for the 16-bit channels and eight for the copy. The
        // 4096x4096 row after it needs 268,435,456 bytes before the decoder's rows are added,
        // which is too much.
        QTest::newRow("16-bit at its limit") << pngOf(4096, int((memory - rows) / 16 / 4096), 16, false) << int(PictureFile::Accepted);
        QTest::newRow("16-bit, 16 megapixels") << pngOf(4096, 4096, 16, false) << int(PictureFile::TooCostly);
        QTest::newRow("16-bit, 32 megapixels") << pngOf(8192, 4096, 16, false) << int(PictureFile::TooCostly);
        // Eight bytes a pixel, four for the whole picture and four for its copy, since an
        // interlaced picture is complete only after its last pass. 8192x4096 comes to 268,435,456
        // bytes again, the same as the 16-bit row with half the pixels.
        QTest::newRow("interlaced at its limit") << pngOf(8192, int((memory - rows) / 8 / 8192), 8, true) << int(PictureFile::Accepted);
        QTest::newRow("interlaced, 32 megapixels") << pngOf(8192, 4096, 8, true) << int(PictureFile::TooCostly);
        // Both pictures have 40,000,000 pixels. The coefficients of a progressive JPEG are held
        // per component until the last scan, so three components cost what one does not.
        QTest::newRow("progressive grey, 40 megapixels") << progressiveJpeg(8000, 5000, 1) << int(PictureFile::Accepted);
        QTest::newRow("progressive colour, 40 megapixels") << progressiveJpeg(8000, 5000, 1, 3) << int(PictureFile::TooCostly);
        // 64x64 makes memory negligible, so the number of scans alone is tested: each scan is
        // another pass over the picture.
        QTest::newRow("progressive, 100 scans") << progressiveJpeg(64, 64, 100) << int(PictureFile::Accepted);
        QTest::newRow("progressive, 101 scans") << progressiveJpeg(64, 64, 101) << int(PictureFile::TooCostly);
        // Compressed texts and profiles are measured by what they inflate to: each costs the
        // decoder as much at every read.
        using HostilePictures::compressedTexts;
        using HostilePictures::detail::chunk;
        using HostilePictures::detail::zlibRun;
        // Kept as qint64 because the rows below add one to it and halve it; the compressed size in
        // the file says little about this figure.
        const qint64 inflated = PictureContainer::kMaxPngInflatedBytes;
        QTest::newRow("one zTXt of 7.9 MB") << pngOf(1, 1, 8, false, compressedTexts(1)) << int(PictureFile::TooCostly);
        // 8 * 1024 * 1000 is 8,192,000 bytes inflated from about 8 KiB stored, so a limit on file
        // size or chunk length would not notice it.
        QTest::newRow("zTXt of 8 KiB inflating 1000 times") << pngOf(1, 1, 8, false, compressedTexts(1, 8 * 1024 * 1000)) << int(PictureFile::TooCostly);
        QTest::newRow("zTXt at the inflated limit") << pngOf(1, 1, 8, false, compressedTexts(1, inflated)) << int(PictureFile::Accepted);
        QTest::newRow("a byte more") << pngOf(1, 1, 8, false, compressedTexts(1, inflated + 1)) << int(PictureFile::TooCostly);
        // Two texts of half the limit each add up to the limit, showing that splitting a text
        // costs nothing extra.
        QTest::newRow("zTXt at the limit in two") << pngOf(1, 1, 8, false, compressedTexts(2, inflated / 2)) << int(PictureFile::Accepted);
        // The length 22 is given because the literal holds NUL bytes: 17 of keyword, its NUL, the
        // flag 1 for compressed, the method, and two empty strings for language and translated
        // keyword. The deflated text follows.
        QTest::newRow("compressed iTXt over the limit") << pngOf(1, 1, 8, false, chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\1\0\0\0", 22) + zlibRun(' ', inflated + 1)))
                                                        << int(PictureFile::TooCostly);
        // An iCCP chunk starts with the profile's name, a NUL and the compression method, five
        // bytes here, and the deflated profile follows. It is measured by its inflated size like
        // the texts.
        QTest::newRow("iCCP over the limit") << pngOf(1, 1, 8, false, chunk("iCCP", QByteArray("ICC\0\0", 5) + zlibRun(' ', inflated + 1)))
                                             << int(PictureFile::TooCostly);
        QTest::newRow("iCCP of a real size") << pngOf(1, 1, 8, false, chunk("iCCP", QByteArray("ICC\0\0", 5) + zlibRun(' ', 3144))) << int(PictureFile::Accepted);
        // Only the chunks libpng keeps count toward the kept bytes.
        const qint64 kept = PictureContainer::kMaxPngKeptBytes;
        // The keyword takes 7 bytes, so kept - 7 NULs bring the chunk to exactly the limit; the
        // first NUL ends the keyword. With kept - 6 the next row is one byte over.
        QTest::newRow("kept text at the limit") << pngOf(1, 1, 8, false, chunk("tEXt", "Comment" + QByteArray(int(kept) - 7, '\0'))) << int(PictureFile::Accepted);
        QTest::newRow("a byte more") << pngOf(1, 1, 8, false, chunk("tEXt", "Comment" + QByteArray(int(kept) - 6, '\0'))) << int(PictureFile::TooCostly);
        // The same 22 bytes as in the compressed iTXt above but with the flag 0, so the text
        // stands as it is. 100,022 bytes of metadata is a size real pictures carry and has to
        // pass.
        QTest::newRow("100 KB of plain XMP") << pngOf(1, 1, 8, false, chunk("iTXt", QByteArray("XML:com.adobe.xmp\0\0\0\0\0", 22) + QByteArray(100000, ' ')))
                                             << int(PictureFile::Accepted);
        // A plain PNG to cut apart: the first 33 bytes are the signature (8) and the IHDR chunk
        // (25), the last 12 are IEND, and the size - 45 between them is the image data.
        const QByteArray still = pngOf(1, 1, 8, false);
        const QByteArray frameControl = chunk("fcTL", QByteArray(26, '\0'));
        // Animation chunks go where APNG wants them: acTL and a first fcTL before the image data,
        // then pairs of fcTL and fdAT before IEND. Twenty pieces of 100,000 bytes make the 2 MB,
        // none of which counts as kept.
        QTest::newRow("APNG of 2 MB of frames") << still.left(33) + chunk("acTL", QByteArray("\0\0\0\x14\0\0\0\0", 8)) + frameControl
                                                       + still.mid(33, still.size() - 45)
                                                       + (frameControl + chunk("fdAT", QByteArray(100000, '\0'))).repeated(20) + still.right(12)
                                                << int(PictureFile::Accepted);
        // Two megabytes pass here although a text of that size would not, because libpng drops an
        // unknown chunk by default after checking it.
        QTest::newRow("a private chunk of 2 MB") << pngOf(1, 1, 8, false, chunk("prVt", QByteArray(2000000, 'x'))) << int(PictureFile::Accepted);
        // The decode tells a damaged body; the header is sound.
        QTest::newRow("PNG cut short") << pngOf(40, 40, 8, false).chopped(12) << int(PictureFile::Accepted);
        // Twenty bytes end inside IHDR: 8 of signature, 4 of length, 4 of type and 4 of width. The
        // height is missing, so the header cannot be used, unlike the row above that lacks only
        // IEND.
        QTest::newRow("PNG cut in its header") << pngOf(40, 40, 8, false).left(20) << int(PictureFile::Broken);
        // The canvas is a harmless 16x16; the frame's own size must be looked at too, or 256
        // megapixels would go unnoticed.
        QTest::newRow("GIF of clipped 16000x16000 frames") << HostilePictures::gif(16, 16, 1, QSize(16000, 16000)) << int(PictureFile::TooLarge);
        // Work is pixels times frames: 4096 x 4096 x 512 is 8,589,934,592, beyond 32 bits, so the
        // count needs a 64-bit type. One frame more goes over.
        QTest::newRow("GIF work at its limit") << HostilePictures::gif(4096, 4096, 512) << int(PictureFile::Accepted);
        QTest::newRow("GIF work one frame more") << HostilePictures::gif(4096, 4096, 513) << int(PictureFile::TooCostly);
        // What a GIF's codes yield is followed, code by code: the decoder writes all of it.
        using HostilePictures::gifOfCodes;
        using HostilePictures::gifOfRuns;
        using HostilePictures::detail::lzwRuns;
        const qint64 surplus = PictureContainer::kGifSurplusPixels;
        QTest::newRow("GIF of long strings filling its frame") << gifOfRuns(64, 64, 64 * 64) << int(PictureFile::Accepted);
        // The last code of a frame may stand for a long string that runs past the frame's end, so
        // some surplus has to be allowed. The next row is one pixel beyond that allowance.
        QTest::newRow("GIF codes a last code past their frame") << gifOfRuns(64, 64, 64 * 64 + surplus) << int(PictureFile::Accepted);
        QTest::newRow("a pixel more") << gifOfRuns(64, 64, 64 * 64 + surplus + 1) << int(PictureFile::Broken);
        // 4091 is the longest string a GIF table can hold when codes 0 to 3 are colours, 4 clears
        // and 5 ends: code 6 stands for two pixels, and each later one for one more, up to 4095 -
        // 4. The LL matters: 4,091,000,000 does not fit a signed 32-bit int.
        QTest::newRow("GIF of 4,000 megapixels of codes in a 4096x4096 frame") << gifOfRuns(4096, 4096, 1000000LL * 4091) << int(PictureFile::Broken);
        // The decoder takes no code after the end code.
        QTest::newRow("GIF of a megabyte of codes after its end code") << gifOfCodes(64, 64, lzwRuns(64 * 64) + lzwRuns(690000LL * 4091))
                                                                       << int(PictureFile::Accepted);
        // Codes no encoder writes, from which the decoder's strings may loop (3 bits each):
        // clear, a first code that is no colour, end; clear, a colour, a code past the next
        // string, end.
        QTest::newRow("GIF whose first code is no colour") << gifOfCodes(16, 16, QByteArray("\x74\x01", 2)) << int(PictureFile::Broken);
        // 0x0bc4 gives 4, 0, 7, 5: after the clear and colour 0 the next free string is 6, so 7
        // refers to one that does not exist yet. Code 6 itself would be legal there.
        QTest::newRow("GIF with a code past the next string") << gifOfCodes(16, 16, QByteArray("\xc4\x0b", 2)) << int(PictureFile::Broken);
        // Elements are counted, whatever their length.
        using HostilePictures::chunks;
        const int most = PictureContainer::kMaxPngChunks;
        // The picture's own IHDR, IDAT and IEND come on top of these and do not push the count
        // over.
        QTest::newRow("empty private chunks at the limit") << pngOf(1, 1, 8, false, chunks("prVt", {}, most)) << int(PictureFile::Accepted);
        QTest::newRow("one more") << pngOf(1, 1, 8, false, chunks("prVt", {}, most + 1)) << int(PictureFile::TooCostly);
        const int damaged = PictureContainer::kMaxPngDamagedChunks;
        // The last argument false writes wrong CRCs. A few damaged chunks are tolerated because
        // libpng warns and goes on; past the limit the file is Broken rather than TooCostly.
        QTest::newRow("bad CRCs at the limit") << pngOf(1, 1, 8, false, chunks("prVt", "x", damaged, false)) << int(PictureFile::Accepted);
        QTest::newRow("one bad CRC more") << pngOf(1, 1, 8, false, chunks("prVt", "x", damaged + 1, false)) << int(PictureFile::Broken);
        // Seven bytes for tIME and four for gAMA are the lengths PNG prescribes, so neither chunk
        // counts as damaged.
        QTest::newRow("one tIME and one gAMA") << pngOf(1, 1, 8, false, chunks("tIME", QByteArray(7, '\1'), 1) + chunks("gAMA", QByteArray("\0\0\xb1\x8f", 4), 1))
                                                << int(PictureFile::Accepted);
        // These chunks have sound CRCs but one byte where tIME needs seven; a wrong length counts
        // as damage just as a wrong CRC does.
        QTest::newRow("tIME of the wrong length, repeated") << pngOf(1, 1, 8, false, chunks("tIME", "x", damaged + 1)) << int(PictureFile::Broken);
        // 300 texts of 13 bytes are 3,900 bytes, within both the chunk count and the kept bytes.
        QTest::newRow("many texts") << pngOf(1, 1, 8, false, chunks("tEXt", QByteArray("Comment\0hello", 13), 300)) << int(PictureFile::Accepted);
        QTest::newRow("IDAT in 512 pieces") << HostilePictures::pngOfEmptyDataChunks(most) << int(PictureFile::Accepted);
        // Its image data and a chunk, then more empty image data.
        const QByteArray interrupted = pngOf(1, 1, 8, false).chopped(12) + chunks("prVt", {}, 1);
        QTest::newRow("IDAT after another chunk, at the limit") << interrupted + chunks("IDAT", {}, damaged) + chunks("IEND", {}, 1)
                                                                << int(PictureFile::Accepted);
        QTest::newRow("one more") << interrupted + chunks("IDAT", {}, damaged + 1) + chunks("IEND", {}, 1) << int(PictureFile::Broken);
        QTest::newRow("IDAT in 513 pieces") << HostilePictures::pngOfEmptyDataChunks(most + 1) << int(PictureFile::TooCostly);
        // Image data beyond what the rows need (with a deflate's overhead at worst) is inflated
        // after the last row.
        QTest::newRow("1x1, 1 KiB more to inflate") << pngOf(1, 1, 8, false, {}, 1024) << int(PictureFile::Accepted);
        QTest::newRow("1x1, 1 GiB more to inflate") << pngOf(1, 1, 8, false, {}, 1LL << 30) << int(PictureFile::TooCostly);
        // Noise is the worst case for an honest encoder, as its compressed data is no smaller than
        // its rows. This row and the stored ones below guard against a surplus limit so tight that
        // it refuses real pictures.
        QTest::newRow("noise as Qt encodes it") << noise(QSize(300, 200), "PNG") << int(PictureFile::Accepted);
        QTest::newRow("a stored block a row") << HostilePictures::pngStored(301, 199, false) << int(PictureFile::Accepted);
        // Odd sides leave the passes of an interlaced picture with uneven rows, so a row size
        // worked out for the whole picture would not do.
        QTest::newRow("interlaced, stored") << HostilePictures::pngStored(301, 199, true) << int(PictureFile::Accepted);
        // A row holds a single pixel, so the five-byte header of its stored block is a large share
        // of the data. An allowance in proportion to the pixels alone would fall short.
        QTest::newRow("1x1 rows, a stored block each") << HostilePictures::pngStored(1, 4000, false) << int(PictureFile::Accepted);
        QTest::newRow("progressive noise JPEG") << noise(QSize(300, 200), "JPG", true) << int(PictureFile::Accepted);
        // The result still has to be positive after the subtraction; the four segments are part of
        // what the walk counts.
        const int segments = PictureContainer::kMaxJpegSegments - 4; // the picture's own four
        QTest::newRow("COM segments at the limit") << HostilePictures::jpegWithSegments(0xfe, segments) << int(PictureFile::Accepted);
        QTest::newRow("one more") << HostilePictures::jpegWithSegments(0xfe, segments + 1) << int(PictureFile::TooCostly);
        QTest::newRow("noise as Qt encodes it, JPEG") << noise(QSize(300, 200), "JPG") << int(PictureFile::Accepted);
        // mid(2) drops the encoder's own start marker, and the four bytes put it back with a stray
        // FF 00 after it. The walk has to step over that pair and still find the frame.
        QTest::newRow("FF 00 before the frame") << QByteArray("\xff\xd8\xff\x00", 4) + noise(QSize(30, 20), "JPG").mid(2)
                                               << int(PictureFile::Accepted);
        // The same bounds as for plain progressive scans: hiding scans behind FF 00 must not
        // change their count.
        QTest::newRow("100 scans behind FF 00") << HostilePictures::jpegOfHiddenScans(64, 64, 100) << int(PictureFile::Accepted);
        QTest::newRow("101 scans behind FF 00") << HostilePictures::jpegOfHiddenScans(64, 64, 101) << int(PictureFile::TooCostly);
    }

    // From the header alone.
    void limits()
    {
        // Each row overwrites limit.png. GIF and JPEG rows use that name too, which works because
        // the format is known by the content.
        QFETCH(QByteArray, data);
        QFETCH(int, refusal);
        QVERIFY(HostilePictures::write(path(QStringLiteral("limit.png")), data));
        // readHeader() runs no decoder, which is why a PNG without its end can be Accepted here
        // and pictures of 64 megapixels cost little to test.
        QCOMPARE(int(PictureFile::readHeader(path(QStringLiteral("limit.png"))).refusal), refusal);
    }

    // The floods of empty or small elements: each is refused from the header after a few
    // hundred elements at most, and no decode of it writes more than a few lines.
    void everyElementCounted_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<int>("maxElements");
        using namespace HostilePictures;
        // The limit plus two: IHDR comes first, and the walk stops at the chunk that crosses the
        // limit. With a limit of 512 that is 1 + 513 = 514 elements out of 500,000.
        const int chunkBound = PictureContainer::kMaxPngChunks + 2;
        // Counted the same way: IHDR, the tolerated damaged chunks, and the one too many.
        const int damageBound = PictureContainer::kMaxPngDamagedChunks + 2;
        const int segmentBound = PictureContainer::kMaxJpegSegments + 1;
        // 6 MB each.
        QTest::newRow("500,000 empty tIME, bad CRCs") << pngOf(1, 1, 8, false, chunks("tIME", {}, 500000, false))
                                                   << QByteArray("png") << int(PictureFile::Broken) << damageBound;
        // The CRCs are right here, but an empty tIME has the wrong length, so the damage bound
        // applies instead of the larger chunk bound.
        QTest::newRow("500,000 empty tIME") << pngOf(1, 1, 8, false, chunks("tIME", {}, 500000)) << QByteArray("png")
                                         << int(PictureFile::Broken) << damageBound;
        QTest::newRow("500,000 private chunks, bad CRCs") << pngOf(1, 1, 8, false, chunks("prVt", "x", 500000, false))
                                                       << QByteArray("png") << int(PictureFile::Broken) << damageBound;
        QTest::newRow("500,000 empty private chunks") << pngOf(1, 1, 8, false, chunks("prVt", {}, 500000))
                                                   << QByteArray("png") << int(PictureFile::TooCostly) << chunkBound;
        QTest::newRow("500,000 empty IDAT") << pngOfEmptyDataChunks(500000) << QByteArray("png")
                                         << int(PictureFile::TooCostly) << chunkBound;
        // Two elements: IHDR and the one IDAT, whose inflation is stopped as soon as the surplus
        // is too large.
        QTest::newRow("1x1 IDAT of 1 GiB") << pngOf(1, 1, 8, false, {}, 1LL << 30) << QByteArray("png")
                                        << int(PictureFile::TooCostly) << 2;
        // Accepted, so the walk reaches the end and meets IHDR, the damaged chunks, IDAT and IEND:
        // the limit plus three, one more than damageBound.
        QTest::newRow("bad CRCs at the limit") << pngOf(1, 1, 8, false, chunks("prVt", "x", PictureContainer::kMaxPngDamagedChunks, false))
                                            << QByteArray("png") << int(PictureFile::Accepted) << damageBound + 1;
        QTest::newRow("50,000 COM") << jpegWithSegments(0xfe, 50000) << QByteArray("jpeg") << int(PictureFile::TooCostly)
                                 << segmentBound;
        QTest::newRow("50,000 APP1") << jpegWithSegments(0xe1, 50000) << QByteArray("jpeg") << int(PictureFile::TooCostly)
                                  << segmentBound;
        QTest::newRow("50,000 APP2") << jpegWithSegments(0xe2, 50000) << QByteArray("jpeg") << int(PictureFile::TooCostly)
                                  << segmentBound;
        // Scans are limited separately from segments; the four extra leave room for the elements
        // that are not scans.
        QTest::newRow("20,000 scans behind FF 00") << jpegOfHiddenScans(2048, 2048, 20000) << QByteArray("jpeg")
                                                << int(PictureFile::TooCostly) << PictureContainer::kMaxJpegScans + 4;
    }

    void everyElementCounted()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, format);
        QFETCH(int, refusal);
        QFETCH(int, maxElements);
        QBuffer buffer(&data);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        // The walk is called directly, without PictureFile around it, because its element count is
        // what shows that it stopped early. A refusal alone would not tell a quick stop from a
        // full read.
        const PictureContainer::Cost cost = PictureContainer::walk(buffer, format);
        QVERIFY2(cost.elements <= maxElements, qPrintable(QString::number(cost.elements)));
        const QString file = path(QStringLiteral("flood.") + format);
        QVERIFY(HostilePictures::write(file, data));
        // The log has to exist before the first call that may run a decoder, so that the messages
        // of the check, the decode and the cache all land in it.
        MessageLog log;
        QCOMPARE(int(PictureFile::check(file)), refusal);
        PictureFile::decode(file, QSize(48, 48), PictureFile::Inside);
        PictureCache cache(1024 * 1024);
        cache.picture(file, QSize(48, 48), 1.0, PictureFile::Inside);
        // The cache decodes on another thread, so its messages are complete only when it is idle.
        // Reading the log earlier could miss them.
        QVERIFY(cache.waitForIdle(TestWait::bound(6000)));
        const QStringList lines = log.lines(QtWarningMsg) + log.lines(QtInfoMsg) + log.lines(QtDebugMsg);
        // Three passes read the file: check, decode and cache. Each may report up to the tolerated
        // number of damaged chunks, hence the factor of three.
        QVERIFY2(lines.size() <= 3 * PictureContainer::kMaxPngDamagedChunks, qPrintable(lines.mid(0, 5).join('\n')));
    }

    void fits_data()
    {
        QTest::addColumn<QSize>("box");
        QTest::addColumn<int>("fit");
        QTest::addColumn<QSize>("expected");
        // A 4000x3000 picture.
        QTest::newRow("inside") << QSize(100, 100) << int(PictureFile::Inside) << QSize(100, 75);
        QTest::newRow("stretch") << QSize(60, 20) << int(PictureFile::Stretch) << QSize(60, 20);
        QTest::newRow("crop to a wide box") << QSize(300, 100) << int(PictureFile::CropCentre) << QSize(300, 100);
        QTest::newRow("crop to a square") << QSize(100, 100) << int(PictureFile::CropCentre) << QSize(100, 100);
        QTest::newRow("circle") << QSize(20, 20) << int(PictureFile::Circle) << QSize(20, 20);
    }

    void fits()
    {
        QFETCH(QSize, box);
        QFETCH(int, fit);
        QFETCH(QSize, expected);
        const QImage image = PictureFile::decode(path(QStringLiteral("photo.png")), box, PictureFile::Fit(fit));
        QCOMPARE(image.size(), expected);
        if (fit == PictureFile::Circle) {
            // The corner lies outside the circle and must be fully transparent; the centre of the
            // 20x20 picture must be opaque.
            QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
            QCOMPARE(qAlpha(image.pixel(10, 10)), 255);
        }
    }

    // A small picture keeps its own size in logical pixels on a 2x screen.
    void smallPictureAtDeviceRatio()
    {
        // The 200x200 box is in logical pixels. The 64x32 picture fits, so it is not grown to fill
        // the box but drawn with two device pixels for each of its own: 128x64.
        const QImage image =
            PictureFile::decode(path(QStringLiteral("sound.png")), QSize(200, 200), PictureFile::Inside, nullptr, 2.0);
        QCOMPARE(image.size(), QSize(128, 64));
    }

    // The cache answers at once; the decode happens on another thread and is announced.
    void cacheDecodesElsewhere()
    {
        PictureCache cache(8 * 1024 * 1024);
        // pictureReady comes through the event loop. Nothing below runs the loop until
        // waitForIdle(), so the count of pending requests in between is exact.
        QSignalSpy ready(&cache, &PictureCache::pictureReady);
        const QString big = path(QStringLiteral("photo.png"));
        QVERIFY(cache.picture(big, QSize(40, 40), 1.0, PictureFile::Inside).isNull());
        const QStringList hostile = HostilePictures::names();
        for (const QString& name : hostile)
            QVERIFY(cache.picture(path(name), QSize(40, 40), 1.0, PictureFile::Inside).isNull());
        // Each ask returned with its picture still on its way.
        QCOMPARE(cache.pendingCount(), 1 + hostile.size());
        QVERIFY(cache.waitForIdle(TestWait::bound(6000)));
        // One signal for each request, refused ones included: a caller waiting for a picture that
        // will not come must hear of it too.
        QCOMPARE(ready.size(), 1 + hostile.size());
        const QPixmap shown = cache.picture(big, QSize(40, 40), 1.0, PictureFile::Inside);
        QCOMPARE(shown.size(), QSize(40, 30));
        // Refused files are remembered: nothing is queued again.
        QVERIFY(cache.picture(path(QStringLiteral("text.png")), QSize(40, 40), 1.0, PictureFile::Inside).isNull());
        QCOMPARE(cache.pendingCount(), 0);
        // Device pixels: a 2x screen gets twice the pixels at the same logical size.
        QVERIFY(cache.picture(big, QSize(40, 40), 2.0, PictureFile::Inside).isNull());
        QVERIFY(cache.waitForIdle(60000));
        const QPixmap sharp = cache.picture(big, QSize(40, 40), 2.0, PictureFile::Inside);
        QCOMPARE(sharp.size(), QSize(80, 60));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
    }

    // Only PNG, JPEG, GIF, BMP and ICO are read, known by their first bytes; an icon's size
    // is that of the image it holds, and a directory that disagrees with it is refused.
    void allowList_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QSize>("size"); // from the header, when accepted
        using namespace HostilePictures;
        const QByteArray bitmapIcon = encoded(QSize(32, 32), "ICO");
        QByteArray shortIcon = bitmapIcon;
        // An icon file starts with a six-byte header; in the first entry, byte 6 of the file is
        // the width and byte 7 the height.
        shortIcon[7] = char(16); // listed 16 high, holding 32
        QTest::newRow("PNG") << png(30, 20) << int(PictureFile::Accepted) << QSize(30, 20);
        QTest::newRow("JPEG") << encoded(QSize(30, 20), "JPG") << int(PictureFile::Accepted) << QSize(30, 20);
        QTest::newRow("GIF") << gif(30, 20, 1) << int(PictureFile::Accepted) << QSize(30, 20);
        // Built without a length, the array ends at the NUL and holds seven bytes, so the file
        // stops in the middle of the canvas width.
        QTest::newRow("GIF signature alone") << QByteArray("GIF89a\1\0") << int(PictureFile::Broken) << QSize();
        QTest::newRow("BMP") << encoded(QSize(30, 20), "BMP") << int(PictureFile::Accepted) << QSize(30, 20);
        QTest::newRow("ICO of bitmaps") << bitmapIcon << int(PictureFile::Accepted) << QSize(32, 32);
        QTest::newRow("ICO holding a PNG as listed") << icoHolding(png(256, 256)) << int(PictureFile::Accepted) << QSize(256, 256);
        // An embedded PNG smaller than its entry says is accepted, and the size reported is the
        // PNG's own 16x16, not the listed 256.
        QTest::newRow("ICO listing 256, holding a 16x16 PNG") << icoHolding(png(16, 16)) << int(PictureFile::Accepted) << QSize(16, 16);
        QTest::newRow("ICO bitmap taller than listed") << shortIcon << int(PictureFile::Broken) << QSize();
        // Thirty bytes are cut from the end, so the entry's offset plus its length now points past
        // the file.
        QTest::newRow("ICO entry past the end") << icoHolding(png(16, 16)).chopped(30) << int(PictureFile::Broken) << QSize();
        QTest::newRow("ICO of no entries") << QByteArray("\0\0\1\0\0\0", 6) << int(PictureFile::Broken) << QSize();
        // The directory is really there: 65,535 entries of 16 bytes are 1,048,560, and 1,048,576
        // bytes follow the header. But each offset reads 0x01010101, or 16,843,009, far past the
        // end of the file.
        QTest::newRow("ICO of 65535 entries") << QByteArray("\0\0\1\0\xff\xff", 6) + QByteArray(1 << 20, '\1')
                                             << int(PictureFile::Broken) << QSize();
        // The third byte is the type, 1 for an icon and 2 for a cursor. The rest is a valid icon,
        // so the type alone causes the refusal.
        QTest::newRow("cursor") << QByteArray("\0\0\2\0", 4) + icoHolding(png(16, 16)).mid(4) << int(PictureFile::FormatRefused) << QSize();
        QTest::newRow("SVG") << svg("<rect width=\"64\" height=\"64\"/>") << int(PictureFile::FormatRefused) << QSize();
        QTest::newRow("SVG after blanks") << "\n  " + svg(QByteArray()) << int(PictureFile::FormatRefused) << QSize();
        // chopped(6) takes off the closing "</svg>", which is put back after the blanks, so the
        // inflated text is a complete SVG.
        QTest::newRow("small svgz") << gzipOfBlanks(svg(QByteArray()).chopped(6), 10, "</svg>") << int(PictureFile::FormatRefused) << QSize();
        QTest::newRow("XPM") << QByteArray("/* XPM */\nstatic const char* x[] = {\"1 1 1 1\", \"a c #ff0000\", \"a\"};\n")
                             << int(PictureFile::FormatRefused) << QSize();
        QTest::newRow("PBM") << QByteArray("P1\n1 1\n0\n") << int(PictureFile::FormatRefused) << QSize();
    }

    void allowList()
    {
        QFETCH(QByteArray, data);
        QFETCH(int, refusal);
        QFETCH(QSize, size);
        const QString file = path(QStringLiteral("format.png"));
        QVERIFY(HostilePictures::write(file, data));
        QCOMPARE(int(PictureFile::check(file)), refusal);
        // check() and readHeader() must agree on these files, as each fault lies in the header. In
        // refusedOrScaled, a file may pass its header and still be refused by check().
        const PictureFile::Header header = PictureFile::readHeader(file);
        QCOMPARE(int(header.refusal), refusal);
        if (size.isValid())
            QCOMPARE(header.size, size);
        if (refusal != PictureFile::Accepted)
            QVERIFY(!PictureFile::refusalText(PictureFile::Refusal(refusal)).isEmpty());
    }

    // Header and decode read one opened file: with two pictures renamed over the path by
    // turns, each decode has the shape and the colour of one of them.
    void swappedWhileDecoding()
    {
        const QString wide = path(QStringLiteral("wide.png"));
        const QString tall = path(QStringLiteral("tall.png"));
        const QString target = path(QStringLiteral("swapped.png"));
        QVERIFY(HostilePictures::write(wide, HostilePictures::png(64, 32, 0xff0000)));
        QVERIFY(HostilePictures::write(tall, HostilePictures::png(32, 64, 0x0000ff)));
        QVERIFY(HostilePictures::write(target, HostilePictures::png(64, 32, 0xff0000)));
        // The swapper starts renaming at once, so the three files must exist by now. It works
        // until it goes out of scope at the end of the slot.
        HostilePictures::Swapper swapper(wide, tall, target);
        for (int n = 0; n < 300; ++n) {
            const QImage image = PictureFile::decode(target, QSize(48, 48), PictureFile::Inside);
            // A rename replaces the path in one step, so there is no moment without a whole file
            // there, and no decode may fail.
            QVERIFY(!image.isNull());
            const QRgb centre = image.pixel(image.width() / 2, image.height() / 2);
            const bool red = qRed(centre) > 200 && qBlue(centre) < 50;
            // Colour comes from the pixels and shape from the header. Red means 64x32, scaled to
            // 48x24; blue means 32x64, scaled to 24x48. A header read from one file and pixels
            // from the other would pair them wrongly.
            QVERIFY2(image.size() == (red ? QSize(48, 24) : QSize(24, 48)),
                     qPrintable(QStringLiteral("%1x%2 %3").arg(image.width()).arg(image.height()).arg(centre, 0, 16)));
        }
    }

    // A copy that keeps size and times (cp -p in place, or tar renaming a new file over the
    // old) is still a new picture.
    void cacheSeesReplacementWithSameTimes_data()
    {
        QTest::addColumn<bool>("inPlace");
        QTest::newRow("rewritten in place") << true;
        QTest::newRow("renamed over") << false;
    }

    void cacheSeesReplacementWithSameTimes()
    {
        QFETCH(bool, inPlace);
        PictureCache cache(1024 * 1024);
        const QString file = path(QStringLiteral("kept-times.png"));
        QVERIFY(HostilePictures::write(file, HostilePictures::png(40, 40, 0xff0000)));
        // Each call asks the cache anew, and this is what lets it notice the change. While there
        // is no picture it gives 0, which equals neither of the awaited colours; the mask drops
        // the alpha byte.
        const auto centre = [&] {
            const QPixmap shown = cache.picture(file, QSize(40, 40), 1.0, PictureFile::Inside);
            return shown.isNull() ? QRgb(0) : shown.toImage().pixel(20, 20) & 0xffffff;
        };
        QTRY_COMPARE_WITH_TIMEOUT(centre(), QRgb(0xff0000), TestWait::scaled(10000));
        QThread::msleep(20); // past the file system's clock grain
        // Size and times stay as they were, so the cache has to tell the files apart by something
        // else. Rewriting in place keeps the same file; renaming puts another one under the name.
        QVERIFY(HostilePictures::replaceKeepingTimes(file, HostilePictures::png(40, 40, 0x0000ff), inPlace));
        QTRY_COMPARE_WITH_TIMEOUT(centre(), QRgb(0x0000ff), TestWait::scaled(10000));
    }

    // A changed file is decoded again; the budget bounds what is kept.
    void cacheFollowsFilesWithinItsBudget()
    {
        // 64 KiB holds few pictures: the smallest asked for below, 60x60 at four bytes a pixel,
        // takes 14,400 bytes, so four of them fit and a fifth does not.
        PictureCache cache(64 * 1024);
        const QString file = path(QStringLiteral("changing.png"));
        QVERIFY(HostilePictures::write(file, HostilePictures::png(30, 30)));
        cache.picture(file, QSize(100, 100), 1.0, PictureFile::Inside);
        QVERIFY(cache.waitForIdle(30000));
        QCOMPARE(cache.picture(file, QSize(100, 100), 1.0, PictureFile::Inside).size(), QSize(30, 30));
        // Lets the file system's clock move on, so that the new file gets a later time than the
        // old one.
        QThread::msleep(20);
        QVERIFY(HostilePictures::write(file, HostilePictures::png(50, 50)));
        QTRY_COMPARE_WITH_TIMEOUT(cache.picture(file, QSize(100, 100), 1.0, PictureFile::Inside).size(),
                                  QSize(50, 50), TestWait::bound(1000));

        // Stretch makes each picture exactly the size asked for, so the forty requests are forty
        // separate entries, from 60x60 to 99x99.
        for (int n = 0; n < 40; ++n)
            cache.picture(path(QStringLiteral("small.png")), QSize(60 + n, 60 + n), 1.0, PictureFile::Stretch);
        QVERIFY(cache.waitForIdle(60000));
        int kept = 0;
        for (int n = 0; n < 40; ++n)
            kept += cache.picture(path(QStringLiteral("small.png")), QSize(60 + n, 60 + n), 1.0, PictureFile::Stretch)
                        .isNull()
                ? 0
                : 1;
        // By the sizes above about four can be kept; ten leaves some room for how the cache counts
        // while still showing that most of the forty were dropped.
        QVERIFY2(kept < 10, qPrintable(QString::number(kept)));
    }

    // The queue serves what was asked last, and what is asked again moves to its front. The
    // two workers are kept busy by two first requests: nothing finishes before the loop runs.
    void queueServesTheNewest_data()
    {
        QTest::addColumn<int>("askedAgain"); // 0: none
        QTest::addColumn<QList<int>>("firstReady"); // the first of the queued to be ready is one of these
        // Two workers take the two newest, 6 and 5, and either may finish first. Once 3 is asked
        // for again it goes ahead of 6, so the first ready is one of those two.
        QTest::newRow("newest first") << 0 << QList<int>{6, 5};
        QTest::newRow("asked again: to the front") << 3 << QList<int>{3, 6};
    }

    void queueServesTheNewest()
    {
        QFETCH(int, askedAgain);
        QFETCH(QList<int>, firstReady);
        PictureCache cache(8 * 1024 * 1024);
        QSignalSpy ready(&cache, &PictureCache::pictureReady);
        const auto queued = [this](int n) { return path(QStringLiteral("queued%1.png").arg(n)); };
        for (int n = 1; n <= 6; ++n)
            QVERIFY(HostilePictures::write(queued(n), HostilePictures::png(30 + n, 30)));
        // These two go in before the numbered files and occupy both workers, so the six that
        // follow really have to queue.
        for (const char* busy : {"sound.png", "small.png"})
            cache.picture(path(QLatin1String(busy)), QSize(40, 40), 1.0, PictureFile::Inside);
        for (int n = 1; n <= 6; ++n)
            cache.picture(queued(n), QSize(40, 40), 1.0, PictureFile::Inside);
        if (askedAgain)
            cache.picture(queued(askedAgain), QSize(40, 40), 1.0, PictureFile::Inside);
        // Two busy requests and six queued make eight. Asking again for a waiting picture moves it
        // and must not add a ninth.
        QCOMPARE(cache.pendingCount(), 8);
        QVERIFY(cache.waitForIdle(60000));
        QStringList order;
        // The first argument of the signal is the file's path. The busy pictures are left out,
        // since they finish at a time that says nothing about the queue.
        for (const QList<QVariant>& signal : ready) {
            if (signal.at(0).toString().contains(QLatin1String("queued")))
                order << signal.at(0).toString();
        }
        QCOMPARE(order.size(), 6);
        QVERIFY2(order.first() == queued(firstReady.at(0)) || order.first() == queued(firstReady.at(1)),
                 qPrintable(order.join(QLatin1Char(' '))));
    }

    // A request is dropped when it waited while newer ones came for longer than a paint
    // takes to ask again, or when too many wait; whoever waits hears pictureReady and, asking
    // again, is queued anew. A request that waits while nothing newer is asked is kept.
    void queueDropsWhatIsNoLongerAsked_data()
    {
        QTest::addColumn<int>("waitMs"); // before the newer requests
        QTest::addColumn<int>("newer"); // requests after the first, each of its own size
        QTest::addColumn<bool>("dropped");
        QTest::newRow("asked again in time") << 0 << 10 << false;
        QTest::newRow("a second old when newer came") << 1100 << 1 << true;
        // Age alone does not drop a request: with nothing newer there is no sign that the view has
        // moved on.
        QTest::newRow("a second old, nothing newer") << 1100 << 0 << false;
        QTest::newRow("over a thousand newer") << 0 << 1024 << true;
    }

    void queueDropsWhatIsNoLongerAsked()
    {
        QFETCH(int, waitMs);
        QFETCH(int, newer);
        QFETCH(bool, dropped);
        PictureCache cache(8 * 1024 * 1024);
        QSignalSpy ready(&cache, &PictureCache::pictureReady);
        const QString first = path(QStringLiteral("sound.png"));
        const QString other = path(QStringLiteral("small.png"));
        // These files are left from queueServesTheNewest, which runs earlier. They occupy the
        // workers, so the request for the first picture is the oldest one waiting.
        for (const QString& busy : {path(QStringLiteral("queued1.png")), path(QStringLiteral("queued2.png"))})
            cache.picture(busy, QSize(40, 40), 1.0, PictureFile::Inside);
        cache.picture(first, QSize(40, 40), 1.0, PictureFile::Inside);
        // Time passing is what is tested; no event is handled meanwhile, so nothing is decoded.
        QThread::msleep(waitMs);
        // Each size is a request of its own, which is needed for them to count as newer ones; the
        // same size again would merge into one.
        for (int n = 0; n < newer; ++n)
            cache.picture(other, QSize(41 + n, 41), 1.0, PictureFile::Inside);
        const int requests = 3 + newer;
        // Three requests come before the newer ones. In the last row 1,027 are asked for and 1,026
        // remain: one is dropped, the oldest waiting.
        QCOMPARE(cache.pendingCount(), dropped ? requests - 1 : requests);
        // A finished decode is announced by the same signal. For a kept request the condition
        // holds at the first look, before the loop has run; for a dropped one the loop has to
        // deliver the notice.
        QTRY_VERIFY_WITH_TIMEOUT(dropped == ready.contains({first}), TestWait::scaled(10000));
        if (!dropped)
            return;
        // The one waiting asks again: it is queued anew and served.
        cache.clear();
        QVERIFY(cache.picture(first, QSize(40, 40), 1.0, PictureFile::Inside).isNull());
        QVERIFY(cache.waitForIdle(60000));
        QCOMPARE(cache.picture(first, QSize(40, 40), 1.0, PictureFile::Inside).size(), QSize(40, 20));
    }

    // Quitting does not wait for decodes that take long (within every limit and the budget,
    // a progressive picture of ten scans): the cache goes, they end by themselves and report
    // nowhere.
    void destroyedWhileDecoding()
    {
        const QString first = path(QStringLiteral("slow1.jpg"));
        const QString second = path(QStringLiteral("slow2.jpg"));
        for (const QString& file : {first, second}) {
            QVERIFY(HostilePictures::write(file, HostilePictures::progressiveJpeg(8000, 5000, 10)));
            // Both files must pass their headers; otherwise they would be refused at once and no
            // decode would be running when the cache is deleted.
            QCOMPARE(int(PictureFile::readHeader(file).refusal), int(PictureFile::Accepted));
        }
        auto* cache = new PictureCache(8 * 1024 * 1024);
        QSignalSpy ready(cache, &PictureCache::pictureReady);
        cache->picture(first, QSize(40, 40), 1.0, PictureFile::Inside);
        cache->picture(second, QSize(40, 40), 1.0, PictureFile::Inside);
        // Both passed on to the worker of larger pictures, which decodes one.
        QTRY_VERIFY_WITH_TIMEOUT(cache->lanes().passedOn == 2 && PictureCache::runningDecodes() == 1, TestWait::bound(100));
        delete cache;
        // The count belongs to the class and not to the object, so it can still be read after the
        // delete. It has to reach zero before the last check, or a late report could be missed.
        QTRY_COMPARE_WITH_TIMEOUT(PictureCache::runningDecodes(), 0, TestWait::bound(20000));
        // Delivers whatever the ended decodes might have posted, so that a signal still on its way
        // would show up in the spy.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ready.size(), 0);
    }

    // A decode's steps are counted from the header before any decoder runs: over its budget
    // it is refused undecoded, and the count tells how far over.
    void decodeBudget_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<qint64>("budget");
        QTest::addColumn<bool>("decoded");
        using namespace HostilePictures;
        using HostilePictures::detail::chunk;
        const qint64 moment = PictureCache::kMomentWork;
        const qint64 job = PictureCache::kJobWork;
        QTest::newRow("64x64 in a moment") << png(64, 64, 0x336699) << moment << true;
        QTest::newRow("a megapixel in a moment") << pngOf(1000, 1000, 8, false) << moment << true;
        QTest::newRow("3000x3000 over a moment") << png(3000, 3000) << moment << false;
        // The same picture is refused with the smaller budget and decoded with the larger one: the
        // budget decides, not the file.
        QTest::newRow("3000x3000 within a job") << png(3000, 3000) << job << true;
        QTest::newRow("progressive 8000x5000, 100 scans") << progressiveJpeg(8000, 5000, 100) << job << false;
        QTest::newRow("progressive 8000x5000, 10 scans") << progressiveJpeg(8000, 5000, 10) << moment << false;
        // libpng reads every byte of a chunk it does not keep, to check it.
        QTest::newRow("1x1 with 30 MB of private data over a moment")
            << pngOf(1, 1, 8, false, chunk("prVt", QByteArray(30 * 1024 * 1024, 'x'))) << moment << false;
        QTest::newRow("1x1 with 30 MB of private data within a job")
            << pngOf(1, 1, 8, false, chunk("prVt", QByteArray(30 * 1024 * 1024, 'x'))) << job << true;
    }

    void decodeBudget()
    {
        QFETCH(QByteArray, data);
        QFETCH(qint64, budget);
        QFETCH(bool, decoded);
        const QString file = path(QStringLiteral("budget.png"));
        QVERIFY(HostilePictures::write(file, data));
        // Every row passes the header limits, so a refusal below can come only from the budget.
        QCOMPARE(int(PictureFile::readHeader(file).refusal), int(PictureFile::Accepted));
        // Starts at -1 so that the check for a positive count proves decode() filled it in, also
        // where it refused.
        qint64 work = -1;
        PictureFile::Refusal why = PictureFile::Accepted;
        const QImage image = PictureFile::decode(file, QSize(48, 48), PictureFile::Inside, &why, 1.0, budget, &work);
        QCOMPARE(!image.isNull(), decoded);
        // The count and the outcome must agree: at most the budget means decoded, more means
        // refused with TooCostly.
        QCOMPARE(work <= budget, decoded);
        QVERIFY(work > 0);
        QCOMPARE(int(why), int(decoded ? PictureFile::Accepted : PictureFile::TooCostly));
    }

    // Files that take long, asked for last (so taken first), hold no worker of the pictures of
    // a moment: each is passed on undecoded, to be decoded by a worker of its own or refused
    // over the larger budget, while the others are served.
    void slowFilesHoldNoWorkerOfOthers()
    {
        PictureCache cache(8 * 1024 * 1024);
        const QString over = path(QStringLiteral("slow-scans.jpg"));
        const QString large = path(QStringLiteral("slow-large.png"));
        QVERIFY(HostilePictures::write(over, HostilePictures::progressiveJpeg(8000, 5000, 100)));
        QVERIFY(HostilePictures::write(large, HostilePictures::png(3000, 3000)));
        QStringList sound;
        qint64 soundWork = 0;
        for (int n = 0; n < 12; ++n) {
            sound << path(QStringLiteral("moment%1.png").arg(n));
            QVERIFY(HostilePictures::write(sound.last(), HostilePictures::png(64, 64, 0x010203 * n)));
            qint64 work = 0;
            // Asked for with the same size, fit and ratio as the cache will use, so that the sum
            // can be compared step for step with what the cache reports.
            PictureFile::decode(sound.last(), QSize(40, 40), PictureFile::Inside, nullptr, 1.0, 0, &work);
            soundWork += work;
        }
        // As a grid paints them, the slow ones in its last cells: every ask in this order.
        const auto shown = [&] {
            bool whole = true;
            for (const QString& file : sound + QStringList{over, large}) {
                if (cache.picture(file, QSize(40, 40), 1.0, PictureFile::Inside).isNull() && sound.contains(file))
                    whole = false;
            }
            return whole;
        };
        QVERIFY(!shown());
        QTRY_VERIFY_WITH_TIMEOUT(shown(), TestWait::bound(1000));
        // Two are handed on: the 100-scan JPEG and the 3000x3000 PNG. They are not handed on again
        // although shown() keeps asking for them.
        QCOMPARE(cache.lanes().passedOn, 2);
        // Equality shows two things at once: each sound picture was decoded exactly once, and no
        // step of a slow file was done by the workers of the moment lane.
        QCOMPARE(cache.lanes().momentSteps, soundWork);
        QVERIFY(cache.waitForIdle(TestWait::bound(5000)));
        bool refused = false;
        QVERIFY(cache.picture(over, QSize(40, 40), 1.0, PictureFile::Inside, &refused).isNull());
        QVERIFY(refused);
        // One of the two passed on was over the larger budget as well. The other was decoded, as
        // the next line shows, and its steps alone exceed a moment's budget.
        QCOMPARE(cache.lanes().overBudget, 1);
        QCOMPARE(cache.picture(large, QSize(40, 40), 1.0, PictureFile::Inside).size(), QSize(40, 40));
        QVERIFY(cache.lanes().longSteps > PictureCache::kMomentWork);
    }

    // Two GIFs whose codes would hold a worker each for seconds, asked for last (so taken
    // first), are refused from their containers: the grid's other pictures come without
    // waiting for them, and nothing of theirs is decoded.
    void hostileGifsHoldNoWorker()
    {
        PictureCache cache(8 * 1024 * 1024);
        const QStringList hostile{path(QStringLiteral("lzw-runs.gif")), path(QStringLiteral("lzw-runs-2.gif"))};
        // QFile::copy() does not overwrite, so a copy left from before has to go first. Two files
        // are needed, as there are two workers to hold.
        QFile::remove(hostile.last());
        QVERIFY(QFile::copy(hostile.first(), hostile.last()));
        QStringList sound;
        for (int n = 0; n < 12; ++n) {
            sound << path(QStringLiteral("cell%1.png").arg(n));
            QVERIFY(HostilePictures::write(sound.last(), HostilePictures::png(64, 64, 0x030201 * n)));
        }
        const auto shown = [&] {
            bool whole = true;
            for (const QString& file : sound + hostile) {
                if (cache.picture(file, QSize(40, 40), 1.0, PictureFile::Inside).isNull() && sound.contains(file))
                    whole = false;
            }
            return whole;
        };
        // The same pattern of asking as for the slow files: the hostile pair comes last and is
        // therefore taken first, yet the twelve cells have to appear.
        QTRY_VERIFY_WITH_TIMEOUT(shown(), TestWait::bound(1000));
        QVERIFY(cache.waitForIdle(TestWait::bound(1000)));
        for (const QString& file : hostile) {
            bool refused = false;
            QVERIFY(cache.picture(file, QSize(40, 40), 1.0, PictureFile::Inside, &refused).isNull());
            QVERIFY(refused);
            QCOMPARE(int(PictureFile::readHeader(file).refusal), int(PictureFile::Broken));
        }
        // Refused from the container, the files are not passed on either. This differs from the
        // slow pictures above, whose headers are sound.
        QCOMPARE(cache.lanes().passedOn, 0);
        QCOMPARE(cache.lanes().longSteps, 0);
    }

    // The program's own GIFs, as their encoders wrote them, are read as before: each a
    // picture of a moment for the cache.
    void builtInGifsAccepted()
    {
        QDirIterator gifs(QStringLiteral(VEMBRO_BIN_DIR "/Resources"), {QStringLiteral("*.gif")}, QDir::Files,
                          QDirIterator::Subdirectories);
        int checked = 0;
        int animated = 0;
        while (gifs.hasNext()) {
            const QString file = gifs.next();
            // The header also gives the frame count, which tells the animated GIFs from the still
            // ones further down.
            const PictureFile::Header header = PictureFile::readHeader(file, true);
            QVERIFY2(header.refusal == PictureFile::Accepted, qPrintable(file));
            qint64 work = 0;
            PictureFile::decode(file, QSize(48, 48), PictureFile::Inside, nullptr, 1.0, 0, &work);
            QVERIFY2(work <= PictureCache::kMomentWork, qPrintable(QStringLiteral("%1: %2").arg(file).arg(work)));
            ++checked;
            if (header.frames > 1)
                ++animated;
        }
        // With a wrong or empty directory the loop would not run at all and the slot would pass;
        // these two counts prevent that.
        QVERIFY(checked > 100);
        QVERIFY(animated > 100);
    }

    // A file that appears right after a failed ask is asked for again.
    void failedFileThatAppears()
    {
        PictureCache cache(1024 * 1024);
        QSignalSpy ready(&cache, &PictureCache::pictureReady);
        const QString file = path(QStringLiteral("late.png"));
        // Removed so that the first ask surely fails, even if a file of this name was left behind.
        QFile::remove(file);
        bool refused = false;
        cache.picture(file, QSize(40, 40), 1.0, PictureFile::Inside, &refused);
        QVERIFY(cache.waitForIdle(TestWait::bound(100)));
        // The first ask only queued the file. Once the cache is idle, the second one learns that
        // the read failed.
        cache.picture(file, QSize(40, 40), 1.0, PictureFile::Inside, &refused);
        QVERIFY(refused);
        QVERIFY(HostilePictures::write(file, HostilePictures::png(30, 20)));
        // Drops the signal of the failed ask, so that the wait below can end only on a new one.
        ready.clear();
        // No ask is made between the write and this wait. The cache has to look for the failed
        // file by itself and announce it.
        QVERIFY(ready.wait(TestWait::bound(1000)));
        QCOMPARE(ready.first().first().toString(), file);
        QTRY_COMPARE_WITH_TIMEOUT(cache.picture(file, QSize(40, 40), 1.0, PictureFile::Inside).size(), QSize(30, 20),
                                  TestWait::bound(100));
    }
};

// QPixmap needs a GUI application, and this macro creates one before the slots run. They run in
// the order of declaration, each with its rows from the matching _data slot.
QTEST_MAIN(TestPictureFile)
#include "tst_picturefile.moc"
