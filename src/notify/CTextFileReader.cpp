#include "notify/CTextFileReader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

CTextFileReader::CTextFileReader(const QString& path)
{
    QString filePath = path;
    if (!QFile::exists(filePath))
        filePath = QCoreApplication::applicationDirPath() + QLatin1Char('/') + path;
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream stream(&file);
    stream.setCodec("UTF-8");
    m_content = stream.readAll();
}

QString CTextFileReader::content() const
{
    return m_content;
}
