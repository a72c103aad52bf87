#pragma once

// The hostile table for readers of head pictures and other pictures shown small: the files of
// HostilePictures, a sound small red picture and a large sound red one (8000 x 8000, 64
// megapixels: accepted, but a whole decode costs hundreds of megabytes and a second on the GUI
// thread), with what each row shows once settled.

#include "FifoReaderWatch.h"
#include "HostilePictures.h"
#include "TestWait.h"

#include "common/PictureCache.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

namespace HostileHeads {

inline QString sound()
{
    return QStringLiteral("sound.png");
}

inline QString big()
{
    return QStringLiteral("big.png");
}

// Columns "name", "red" (the picture itself shows, red, once decoded) and "refused" (what shows
// in its place is what shows for a missing file). A GIF of many tiny frames is a sound picture
// where only its first frame is read.
inline void addRows()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("red");
    QTest::addColumn<bool>("refused");
    QTest::newRow("sound 300x300") << sound() << true << false;
    QTest::newRow("8000x6400 PNG") << big() << true << false;
    for (const QString& name : HostilePictures::names())
        QTest::newRow(qPrintable(name)) << name << false << (name != QLatin1String("frames.gif"));
}

// Makes the table's files in folder; false when one is missing.
inline bool make(const QString& folder)
{
    HostilePictures::make(folder);
    const QString dir = folder + QLatin1Char('/');
    // Made once per program, as the hostile files are.
    static const QByteArray large = HostilePictures::png(8000, 6400, 0xff0000);
    return HostilePictures::write(dir + sound(), HostilePictures::png(300, 300, 0xff0000))
        && (QFileInfo(dir + big()).size() > 0 || HostilePictures::write(dir + big(), large));
}

// How far memory may rise while the workers decode the row's file: Qt's PNG reader decodes the
// large picture whole on a worker before scaling it (some 260 MiB), once and one at a time.
inline qint64 workerBoundMiB(const QString& name)
{
    return name == big() ? 512 : 64;
}

// The FIFOs of the table: no reader may open them.
inline QStringList fifos(const QString& folder)
{
    return {folder + QStringLiteral("/fifo.png"), HostilePictures::svgFifoTarget(folder)};
}

// One row's files, made in a temporary folder, with the table's FIFOs watched. With a target,
// the row's file is put there (a FIFO moves there), watched too and removed at the end. The
// picture cache starts empty.
class Row
{
public:
    explicit Row(const QString& name, const QString& target = QString())
        : m_name(name)
        , m_target(target)
        , m_made(make(m_dir.path()))
        , m_placed(target.isEmpty() || HostilePictures::place(m_dir.path(), name, target))
        , m_fifos(fifos(m_dir.path()) << target)
    {
        if (PictureCache* cache = PictureCache::instance())
            cache->clear();
    }
    ~Row()
    {
        if (!m_target.isEmpty())
            QFile::remove(m_target);
    }
    Row(const Row&) = delete;
    Row& operator=(const Row&) = delete;

    bool isValid() const { return m_made && m_placed; }
    // Where the row's file is read from.
    QString path() const { return m_target.isEmpty() ? m_dir.filePath(m_name) : m_target; }
    // The FIFOs a reader opened: none, for a reader that is right.
    QStringList fifosOpened() const { return m_fifos.opened(); }

private:
    QTemporaryDir m_dir;
    QString m_name;
    QString m_target;
    bool m_made;
    bool m_placed;
    FifoReaderWatch m_fifos;
};

// Waits until the workers (the picture cache's and the global pool's) are done and what they
// found has reached the GUI thread.
inline bool settle(int msecs = TestWait::bound(10000))
{
    for (int round = 0; round < 3; ++round) {
        if (!QThreadPool::globalInstance()->waitForDone(msecs))
            return false;
        QCoreApplication::sendPostedEvents();
        if (PictureCache* cache = PictureCache::instance()) {
            if (!cache->waitForIdle(msecs))
                return false;
        }
        QCoreApplication::sendPostedEvents();
    }
    return true;
}

inline bool isRed(const QColor& colour)
{
    return colour.red() > 230 && colour.green() < 30 && colour.blue() < 30 && colour.alpha() > 230;
}

} // namespace HostileHeads
