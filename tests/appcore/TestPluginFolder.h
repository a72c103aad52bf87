#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

// A temporary "<program folder>/plugins" holding copies of the built test plugins, so tests
// running in parallel never share a plugin folder. Each copy is a library of its own.
class TestPluginFolder
{
public:
    TestPluginFolder()
        : m_path(m_dir.path() + QStringLiteral("/plugins"))
    {
        m_valid = m_dir.isValid() && QDir().mkpath(m_path);
    }

    bool isValid() const { return m_valid; }
    QString path() const { return m_path; }
    QString filePath(const QString& relative) const { return m_path + QLatin1Char('/') + relative; }

    static QString builtPlugin(const QString& name)
    {
        return QStringLiteral(VEMBRO_TEST_PLUGIN_DIR "/lib") + name + QStringLiteral(".so");
    }

    // Copies the built test plugin "name" under "relative" ("libName.so" when empty).
    bool add(const QString& name, const QString& relative = QString())
    {
        const QString target = filePath(relative.isEmpty() ? QStringLiteral("lib%1.so").arg(name) : relative);
        QDir().mkpath(QFileInfo(target).absolutePath());
        return QFile::copy(builtPlugin(name), target);
    }

    // A file that is no plugin at all.
    bool addJunk(const QString& relative)
    {
        QFile file(filePath(relative));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        return file.write("not a library") > 0;
    }

private:
    QTemporaryDir m_dir;
    QString m_path;
    bool m_valid = false;
};
