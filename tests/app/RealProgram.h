/*
 * Lets a test launch the built VembroIM executable and then inspect the files it wrote. start()
 * prepares the environment and an optional plugin, and returns without waiting; the caller waits
 * on the QProcess and then uses the log and probe readers. Those readers return empty results for
 * files that don't exist, so a test can poll them while the program is still starting.
 */
#pragma once

#include "TempHome.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

// Runs the real program under a temporary home and reads what it left behind.
namespace RealProgram {

// Returns the first match the directory walk yields. That order is not sorted, so with several
// logs of the same name the choice between them is open.
inline QString findLog(const QString& root, const QString& name)
{
    // Hidden is needed to descend into folders whose names begin with a dot, not just to list
    // hidden files.
    QDirIterator it(root, {name}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The slashes require a whole folder name: "IMLog/Debug.log" under the root matches,
        // "IMLogOld/Debug.log" does not.
        if (path.contains(QStringLiteral("/IMLog/")))
            return path;
    }
    return QString();
}

inline QString readLog(const QString& root, const QString& name = QStringLiteral("Debug.log"))
{
    const QString path = findLog(root, name);
    QFile log(path);
    if (path.isEmpty() || !log.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(log.readAll());
}

inline QStringList logLines(const QString& root, const QString& name = QStringLiteral("Debug.log"))
{
    // Dropping empty parts keeps the final newline from adding an entry: "a\n\nb\n" gives two
    // lines. A missing log gives an empty list.
    return readLog(root, name).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

inline QString appDataDir()
{
    // Worked out in the calling test's process on each call, not in the started program's
    // environment.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QStringLiteral("/VembroIM");
}

// Four characters followed by 49 dashes, 53 in all.
inline QString startLine() { return QStringLiteral("IM启动") + QString(49, QLatin1Char('-')); }
inline QString exitLine() { return QStringLiteral("IM退出") + QString(49, QLatin1Char('-')); }

inline QString probePath(const TempHome& home) { return home.filePath(QStringLiteral("probe.txt")); }

// Starts the real program; when `plugin` names a built test plugin, it is loaded at start
// as "<home>/plugins/<plugin>.dll", with VEMBRO_TEST_PROBE_FILE at probePath(home).
inline void start(QProcess& program, const TempHome& home, const QString& plugin = QString(),
                  const QString& launcher = QString(), const QMap<QString, QString>& environmentAdded = {})
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!plugin.isEmpty()) {
        // QFile::copy neither creates folders nor replaces an existing file, so the folder comes
        // first, and a second start in the same home keeps the earlier copy.
        QDir().mkpath(home.filePath(QStringLiteral("plugins")));
        QFile::copy(QStringLiteral(VEMBRO_TEST_PLUGIN_DIR "/lib") + plugin + QStringLiteral(".so"),
                    home.filePath(QStringLiteral("plugins/lib") + plugin + QStringLiteral(".so")));
        environment.insert(QStringLiteral("VEMBRO_TEST_LOAD_PLUGIN"),
                           home.filePath(QStringLiteral("plugins/") + plugin + QStringLiteral(".dll")));
        environment.insert(QStringLiteral("VEMBRO_TEST_PROBE_FILE"), probePath(home));
    }
    // Inserted last, so a caller's values win over inherited ones and over the plugin settings
    // above.
    for (auto it = environmentAdded.begin(); it != environmentAdded.end(); ++it)
        environment.insert(it.key(), it.value());
    program.setProcessEnvironment(environment);
    const QString exe = QStringLiteral(VEMBRO_BIN_DIR "/VembroIM");
    if (launcher.isEmpty()) {
        program.setProgram(exe);
    } else {
        program.setProgram(launcher);
        // The launcher gets the executable's path as its only argument.
        program.setArguments({exe});
    }
    program.start();
}

inline QByteArray probe(const TempHome& home)
{
    // An absent file and an empty one look the same to the caller.
    QFile file(probePath(home));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines a test plugin appended to its probe file.
inline QStringList probeLines(const TempHome& home)
{
    return QString::fromUtf8(probe(home)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace RealProgram
