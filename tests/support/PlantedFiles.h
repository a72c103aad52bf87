#pragma once

#include "TestFiles.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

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
// "empty" (Content-Length 0), "cut" (the body ends halfway); the target holds "earlier"
// unless a link is planted there.
class DownloadRow
{
public:
    DownloadRow(const QString& folder, const QString& name, const QString& plant)
        : m_folder(folder), m_name(name), m_plant(plant)
    {
    }

    QString target() const { return m_folder + QLatin1Char('/') + m_name; }
    bool is(const char* plant) const { return m_plant == QLatin1String(plant); }
    // Slow enough to be caught while it is written: 64 KiB pieces with this pause.
    int pieceDelayMs() const { return is("swapped") || is("hard linked") || is("twice") ? 50 : 0; }
    QByteArray served(const QByteArray& body) const { return is("empty") ? QByteArray() : body; }
    int cutAfter(const QByteArray& body) const { return is("cut") ? body.size() / 2 : -1; }

    bool plant()
    {
        if (!QDir().mkpath(m_folder) || !TestFiles::writeFile(victim(), "secret"))
            return false;
        if (is("target"))
            return QFile::link(victim(), target());
        if (is("hard target"))
            return ::link(QFile::encodeName(victim()).constData(), QFile::encodeName(target()).constData()) == 0;
        return TestFiles::writeFile(target(), "earlier") && (!is("part") || QFile::link(victim(), part()));
    }

    // For "swapped" and "hard linked": once the download has bytes on disk, its file
    // becomes a link, or gets a second name.
    bool swapWhileWritten() const
    {
        if (!is("swapped") && !is("hard linked"))
            return true;
        QString written;
        if (!QTest::qWaitFor([&] { return !(written = writtenFile(target(), 64 * 1024)).isEmpty(); }, 15000))
            return false;
        if (is("hard linked"))
            return ::link(QFile::encodeName(written).constData(), QFile::encodeName(held()).constData()) == 0;
        return QFile::remove(written) && QFile::link(victim(), written);
    }

    // Empty when the ended download (errorText empty: it said it succeeded) left what it
    // must; one of bodies when it succeeded.
    QString problem(const QString& errorText, const QList<QByteArray>& bodies) const
    {
        const bool success = is("part") || is("twice") || is("hard target");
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
        const QStringList planted = is("part") || is("swapped") || is("hard linked")
                                        ? QStringList{m_name + QStringLiteral(".part")}
                                        : QStringList();
        const QStringList others = othersIn(m_folder, {m_name});
        return others == planted ? QString() : QStringLiteral("left beside it: ") + others.join(QLatin1Char(' '));
    }

private:
    QString victim() const { return m_folder + QStringLiteral("-victim.txt"); }
    QString part() const { return target() + QStringLiteral(".part"); }
    QString held() const { return m_folder + QStringLiteral("-held"); }

    QString m_folder;
    QString m_name;
    QString m_plant;
};

} // namespace PlantedFiles
