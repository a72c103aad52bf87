#pragma once

#include "HeldFile.h"
#include "TestFiles.h"
#include "TestWait.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

// What someone who can write into a download's folder does to it.
namespace PlantedFiles {

// The plain file a running download of target is writing now: the target itself or a file
// beside it named after it, holding at least minimum bytes; empty while there is none.
inline QString writtenFile(const QString& target, qint64 minimum)
{
    const QFileInfo info(target);
    const QFileInfoList beside = QDir(info.absolutePath())
                                     .entryInfoList({info.fileName() + QLatin1Char('*')},
                                                    QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo& file : beside)
        if (!file.isSymLink() && file.size() >= minimum)
            return file.absoluteFilePath();
    return QString();
}

// Files in folder other than those named, links included.
inline QStringList othersIn(const QString& folder, const QStringList& named)
{
    QStringList others = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : named)
        others.removeAll(name);
    return others;
}

// One row of a download into "<folder>/<name>" that must change the target only to a
// whole answer. plant: "target" (a link to an outside file at the target), "hard target"
// (the target a hard link of an outside file), "part" (a link at "<target>.part"),
// "swapped" (the file being written becomes such a link), "hard linked" (the file being
// written gets a second name outside), "twice" (a second download of the target at once),
// "empty" (Content-Length 0), "cut" (the body ends halfway), "chunked" (a whole chunked
// body), "cut chunked" (a chunked body whose connection closes halfway, after a whole chunk
// and before the last, empty one), "part folder" and "part fifo"
// (a folder or a FIFO at "<target>.part"), "held part" (another process holds a
// "<target>.part" open), "user parts" (the user's "<target>.part", "<target>.old.part" and
// "<target>.1.part", nobody holding them, and "<target>.w.part" that another process has
// open for writing: no record of the program's names them), "user lock" (the user's own "<target>.lock"), "long name" and
// "longest name" (names of 253 and 255 bytes: "<target>.part" would be too long); the target
// holds "earlier" unless a link is planted there.
class DownloadRow
{
public:
    DownloadRow(const QString& folder, const QString& name, const QString& plant)
        : m_folder(folder), m_name(name), m_plant(plant)
    {
    }

    QString target() const { return m_folder + QLatin1Char('/') + name(); }
    bool is(const char* plant) const { return m_plant == QLatin1String(plant); }
    // Slow enough for a second download to start while the first is written: 64 KiB pieces
    // with this pause.
    int pieceDelayMs() const { return is("twice") ? 50 : 0; }
    // For "swapped" and "hard linked", the served body stops after its first piece until
    // swapWhileWritten() has acted.
    std::shared_ptr<std::atomic<bool>> resumeAfterFirstPiece() const
    {
        return is("swapped") || is("hard linked") ? m_resume : nullptr;
    }
    QByteArray served(const QByteArray& body) const { return is("empty") ? QByteArray() : body; }
    int cutAfter(const QByteArray& body) const { return is("cut") || is("cut chunked") ? body.size() / 2 : -1; }
    bool chunked() const { return is("chunked") || is("cut chunked"); }

    bool plant()
    {
        if (!QDir().mkpath(m_folder) || !TestFiles::writeFile(victim(), "secret"))
            return false;
        if (is("target"))
            return QFile::link(victim(), target());
        if (is("hard target"))
            return ::link(QFile::encodeName(victim()).constData(), QFile::encodeName(target()).constData()) == 0;
        if (!TestFiles::writeFile(target(), "earlier"))
            return false;
        if (is("part"))
            return QFile::link(victim(), part());
        if (is("part folder"))
            return QDir().mkpath(part());
        if (is("part fifo"))
            return ::mkfifo(QFile::encodeName(part()).constData(), 0644) == 0;
        if (is("user lock"))
            return TestFiles::writeFile(target() + QStringLiteral(".lock"), "mine");
        if (is("held part") || is("user parts")) {
            for (const QString& file : besideParts()) {
                const bool writer = file.endsWith(QLatin1String(".w.part"));
                m_holders << std::make_shared<HeldFile>(file, QByteArray(1000, 'k'), !writer);
                if (!m_holders.last()->isHeld())
                    return false;
                if (is("user parts") && !writer)
                    m_holders.last()->kill();
            }
        }
        return true;
    }

    // For "swapped" and "hard linked": once the download has bytes on disk, its file
    // becomes a link, or gets a second name.
    bool swapWhileWritten() const
    {
        if (!is("swapped") && !is("hard linked"))
            return true;
        const auto resume = qScopeGuard([this] { *m_resume = true; });
        QString written;
        if (!QTest::qWaitFor([&] { return !(written = writtenFile(target(), 64 * 1024)).isEmpty(); },
                             TestWait::bound(1500)))
            return false;
        if (is("hard linked"))
            return ::link(QFile::encodeName(written).constData(), QFile::encodeName(held()).constData()) == 0;
        return QFile::remove(written) && QFile::link(victim(), written);
    }

    // Empty when the ended download (errorText empty: it said it succeeded) left what it
    // must; one of bodies when it succeeded.
    QString problem(const QString& errorText, const QList<QByteArray>& bodies) const
    {
        const bool success = is("part") || is("twice") || is("hard target") || is("part folder") || is("part fifo")
                              || is("held part") || is("user parts") || is("user lock") || is("long name")
                              || is("longest name") || is("chunked");
        if (TestFiles::readFile(victim()) != "secret")
            return QStringLiteral("the outside file changed");
        if (errorText.isEmpty() != success)
            return QStringLiteral("ended with \"%1\"").arg(errorText);
        if (QFileInfo(target()).isSymLink() != is("target"))
            return QStringLiteral("the target is a link, or no longer one");
        const QByteArray now = TestFiles::readFile(target());
        if (!is("target") && (success ? !bodies.contains(now) : now != "earlier"))
            return QStringLiteral("the target holds %1 other bytes").arg(now.size());
        // Only what was planted stays beside it (a file with a second name is not ours to remove).
        QStringList planted;
        if (is("part") || is("swapped") || is("hard linked") || is("part fifo") || is("held part"))
            planted << name() + QStringLiteral(".part");
        if (is("user lock")) {
            planted << name() + QStringLiteral(".lock");
            if (TestFiles::readFile(target() + QStringLiteral(".lock")) != "mine")
                return QStringLiteral("the user's .lock changed");
        }
        if (is("user parts"))
            for (const QString& file : besideParts())
                planted << QFileInfo(file).fileName();
        for (const QString& file : besideParts())
            if ((is("held part") || is("user parts")) && TestFiles::readFile(file) != QByteArray(1000, 'k'))
                return QStringLiteral("%1 changed").arg(QFileInfo(file).fileName());
        if (is("part folder") && !QFileInfo(part()).isDir())
            return QStringLiteral("the folder at .part is gone");
        QStringList others = othersIn(m_folder, {name()});
        others.sort();
        planted.sort();
        return others == planted ? QString() : QStringLiteral("left beside it: ") + others.join(QLatin1Char(' '));
    }

private:
    QString name() const
    {
        if (is("long name"))
            return QString(83, QChar(0x56FE)) + QStringLiteral(".jpg");
        return is("longest name") ? QString(83, QChar(0x56FE)) + QStringLiteral("ab.jpg") : m_name;
    }
    QStringList besideParts() const
    {
        if (!is("user parts"))
            return QStringList{part()};
        return QStringList{part(), target() + QStringLiteral(".old.part"), target() + QStringLiteral(".1.part"),
                           target() + QStringLiteral(".w.part")};
    }
    QString victim() const { return m_folder + QStringLiteral("-victim.txt"); }
    QString part() const { return target() + QStringLiteral(".part"); }
    QString held() const { return m_folder + QStringLiteral("-held"); }

    QString m_folder;
    QString m_name;
    QString m_plant;
    // Shared: a row is copied into server handlers.
    QList<std::shared_ptr<HeldFile>> m_holders;
    std::shared_ptr<std::atomic<bool>> m_resume = std::make_shared<std::atomic<bool>>(false);
};

// Rows of a "plant" column (a QString) for what stands in a download's way beside its
// target without being a link.
inline void addGuardRows()
{
    QTest::newRow("folder at the temporary") << QStringLiteral("part folder");
    QTest::newRow("FIFO at the temporary") << QStringLiteral("part fifo");
    QTest::newRow("temporary held by another process") << QStringLiteral("held part");
    QTest::newRow("the user's .part files beside") << QStringLiteral("user parts");
    QTest::newRow("the user's .lock beside") << QStringLiteral("user lock");
    QTest::newRow("name of 253 bytes") << QStringLiteral("long name");
    QTest::newRow("name of 255 bytes") << QStringLiteral("longest name");
}

} // namespace PlantedFiles
