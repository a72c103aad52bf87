#pragma once

#include "TestWait.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QStringList>
#include <QThread>
#include <QtTest>
#include <QTranslator>

// Pictures, list files and translations shared by the emoticon tests.
namespace EmoticonFixtures {

// A small PNG whose pixels depend on n, so every n gives other bytes.
inline QString writePicture(const QString& folder, int n, const QString& name = QString())
{
    QDir().mkpath(folder);
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(QColor::fromRgb(n * 37 % 256, n * 11 % 256, n / 256 % 256));
    const QString path = folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("p%1.png").arg(n) : name);
    image.save(path, "PNG");
    return path;
}

inline QStringList writePictures(const QString& folder, int count)
{
    QStringList paths;
    for (int n = 1; n <= count; ++n)
        paths << writePicture(folder, n);
    return paths;
}

inline void writeText(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(text);
}

inline QByteArray readText(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The texts of one field of every entry of a list file, in file order.
inline QStringList fieldValues(const QString& path, const QString& field)
{
    QDomDocument doc;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return {QStringLiteral("<unreadable>")};
    QStringList values;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        values << e.firstChildElement(field).text();
    return values;
}

// Waits, serving the event loop, until the job's thread has ended; joined even when the
// wait fails, as callers' spies and data go next.
inline void runToEnd(QThread& job)
{
    const auto join = qScopeGuard([&job] { job.wait(); });
    QTRY_VERIFY_WITH_TIMEOUT(job.isFinished(), TestWait::bound(3000));
}

// Shows each key with its arguments: "key[%1,%2,%3,%4]", so tests see what was filled in.
class KeyTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* key, const char*, int) const override
    {
        if (qstrcmp(context, "QObject") != 0)
            return QString();
        static const QStringList withArguments{
            QStringLiteral("addExpressSucc6M"), QStringLiteral("addExpressSuccExist6MHasFailure"),
            QStringLiteral("addExpressSuccExist6M"), QStringLiteral("addExpressSuccExistFail6M"),
            QStringLiteral("emoAlreadyAdd"), QStringLiteral("successAndFailToAddExpression"),
            QStringLiteral("successaddAndExistofExpression"), QStringLiteral("expressAddSomeSuccessExsit"),
            QStringLiteral("addExpressFailExist6M"), QStringLiteral("addExpressFail6M"),
            QStringLiteral("expressFailSomeExist")};
        const QString text = QLatin1String(key);
        return withArguments.contains(text) ? text + QStringLiteral("[%1,%2,%3,%4]") : QString();
    }
};

} // namespace EmoticonFixtures
