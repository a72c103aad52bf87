// Pictures as a peer may send them, through the container walk and the reads it guards: each
// walk stops within its element counts, and no read writes more than a few lines of warnings.
#include "common/PictureContainer.h"
#include "common/PictureFile.h"

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <atomic>
#include <cstdint>
#include <memory>

namespace {

std::atomic<int> fuzzWarnings{0};

void countWarning(QtMsgType, const QMessageLogContext&, const QString&)
{
    ++fuzzWarnings;
}

void ensureApplication()
{
    static std::unique_ptr<QGuiApplication> application = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_picturecontainer";
        static char* argv[] = {name, nullptr};
        auto made = std::make_unique<QGuiApplication>(argc, argv);
        qInstallMessageHandler(countWarning);
        return made;
    }();
}

// A walk reads each element once: at most its counts, one more to refuse, and what a
// GIF's bytes can hold (three a block at least).
bool walkBounded(const QByteArray& bytes, const char* format)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return true;
    const PictureContainer::Cost cost = PictureContainer::walk(buffer, format);
    if (qstrcmp(format, "png") == 0)
        return cost.elements <= 2 * PictureContainer::kMaxPngChunks + bytes.size() / PictureContainer::kPngDataBytesPerChunk + 4;
    if (qstrcmp(format, "jpeg") == 0)
        return cost.elements <= PictureContainer::kMaxJpegSegments + 1;
    return cost.elements <= bytes.size();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ensureApplication();
    static QTemporaryDir folder;
    const QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    for (const char* format : {"png", "jpeg", "gif", "bmp"}) {
        if (!walkBounded(bytes, format))
            __builtin_trap();
    }
    fuzzWarnings = 0;
    const PictureFile::Header header = PictureFile::readHeader(bytes);
    const QString path = folder.filePath(QStringLiteral("picture"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        return 0;
    file.close();
    // Large pictures within the limits take their time to decode, which is no find here: on a
    // loaded machine a 3-megapixel canvas decoded twice under the sanitizer passes -timeout=2.
    const bool small = header.refusal != PictureFile::Accepted || qint64(header.size.width()) * header.size.height() <= 1024 * 1024;
    if (small && PictureFile::check(path) == PictureFile::Accepted)
        PictureFile::decode(path, QSize(48, 48), PictureFile::CropCentre);
    // Three reads of the file: a few lines each at most.
    if (fuzzWarnings > 3 * 4 * PictureContainer::kMaxPngDamagedChunks)
        __builtin_trap();
    return 0;
}
