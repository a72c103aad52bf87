#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// Writes zip files: a list of files under their bare names, or a whole folder tree under
// names relative to it. Runs on the caller's thread; one object per packing.
class PackZip : public QObject
{
    Q_OBJECT

public:
    PackZip();
    ~PackZip() override;

    // List mode: m_fileList into the zip file m_strTargetPath.
    void zipFiles();
    // Folder mode: m_strSourceDir into m_strTargetPath + the folder's name + ".zip". Both
    // paths must contain "/" and end with it.
    void zipFolder();
    void collectFiles(const QString& folder);

    static QString formatSize(int bytes);
    // Writes path + ".gz" (level 6); false when either file cannot be opened or read.
    static bool gzipFile(const QString& path);

    QString m_strOldCurrentDir;
    QStringList m_fileList;
    QString m_strSourceDir;
    QString m_strTargetPath;
    QString m_strZipPath;
    QString m_strZipName;

signals:
    void ZipEnd(QString fileresult);
    void ZipError();
    void Status(int o);

private:
    void zipList(const QString& stripPrefix);
    void fail();
    void collectFiles(const QString& folder, int depth);
};
