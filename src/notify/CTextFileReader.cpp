/*
 * Loads a small text file into memory and keeps either its text or a translated reason for
 * refusing it. The constructor does the work through a chain of checks with early returns, and the
 * accessors hand back what it left; readLater() runs that same constructor on a worker.
 */
#include "notify/CTextFileReader.h"

#include "common/PictureFile.h"
#include "common/WorkerHandoff.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

CTextFileReader::CTextFileReader(const QString& path)
{
    QString filePath = path;
    if (!QFile::exists(filePath))
        filePath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + path;
    if (!QFile::exists(filePath))
        return;
    // A FIFO would block the read and a device would never end.
    if (!PictureFile::isRegularFile(filePath)) {
        m_error = QCoreApplication::translate("QObject", "textFileNotAFile");
        return;
    }
    const auto tooLarge = [] {
        return QCoreApplication::translate("QObject", "textFileTooLarge").arg(kMaxBytes / (1024 * 1024));
    };
    if (QFileInfo(filePath).size() > kMaxBytes) {
        m_error = tooLarge();
        return;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    // The file may have grown since it was measured.
    const QByteArray data = file.read(kMaxBytes + 1);
    // One byte more than the limit was asked for: exactly 1,048,576 bytes pass, 1,048,577 mean too
    // large.
    if (data.size() > kMaxBytes) {
        m_error = tooLarge();
        return;
    }
    m_content = QTextCodec::codecForName("UTF-8")->toUnicode(data);
}

QString CTextFileReader::content() const
{
    return m_content;
}

QString CTextFileReader::errorText() const
{
    return m_error;
}

void CTextFileReader::readLater(const QString& path, QObject* context,
                                std::function<void(const CTextFileReader&)> done)
{
    // The path is captured by value because the worker may run after the caller's string is gone.
    handOffToWorker(context, [path]() { return CTextFileReader(path); }, done);
}
