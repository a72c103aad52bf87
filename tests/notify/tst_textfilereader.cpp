#include "notify/CTextFileReader.h"

#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// The reader is tried from a temporary working folder; the program folder is the test's own.
class TestTextFileReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;
    QString m_programFile; // a file of this run in the program folder
    QString m_name;

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        QVERIFY(QDir::setCurrent(m_work.path()));
        m_name = QStringLiteral("textreader-%1.html").arg(QCoreApplication::applicationPid());
        m_programFile = QCoreApplication::applicationDirPath() + QLatin1Char('/') + m_name;
        QVERIFY(TestFiles::writeFile(m_programFile, "program folder"));
    }
    void cleanupTestCase() { QFile::remove(m_programFile); }

    void resolvesAndReads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("workingFile"); // written at path in the working folder; null: none
        QTest::addColumn<QString>("expected");
        const QString name = QStringLiteral("textreader-%1.html").arg(QCoreApplication::applicationPid());
        QTest::newRow("working folder first") << name << QByteArray("working folder") << QStringLiteral("working folder");
        QTest::newRow("program folder second") << name << QByteArray() << QStringLiteral("program folder");
        QTest::newRow("missing everywhere") << QStringLiteral("nowhere.html") << QByteArray() << QString();
        QTest::newRow("empty file") << QStringLiteral("empty.html") << QByteArray("") << QString();
        QTest::newRow("line breaks become line feeds, UTF-8")
            << QStringLiteral("sub/t.html") << QByteArray("<p>模板</p>\r\n@Text@\r\n") << QStringLiteral("<p>模板</p>\n@Text@\n");
        QTest::newRow("folder is not a file") << QStringLiteral(".") << QByteArray() << QString();
    }

    void resolvesAndReads()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, workingFile);
        QFETCH(QString, expected);
        const QString local = m_work.filePath(path);
        if (!workingFile.isNull()) {
            QDir().mkpath(QFileInfo(local).absolutePath());
            QVERIFY(TestFiles::writeFile(local, workingFile));
        }
        QCOMPARE(CTextFileReader(path).content(), expected);
        if (!workingFile.isNull())
            QFile::remove(local);
    }
};

QTEST_MAIN(TestTextFileReader)
#include "tst_textfilereader.moc"
