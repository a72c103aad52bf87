#include "notify/CTextFileReader.h"

#include "FifoReaderWatch.h"
#include "HostilePictures.h"
#include "TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

// The reader is tried from a temporary working folder; the program folder is the test's own,
// where the build puts one file for it (the test writes nothing there).
class TestTextFileReader : public QObject
{
    Q_OBJECT

    QTemporaryDir m_work;

private slots:
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        QVERIFY(QDir::setCurrent(m_work.path()));
        QVERIFY(QFileInfo(QCoreApplication::applicationDirPath() + QStringLiteral("/textreader-program.html")).isFile());
    }

    void resolvesAndReads_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("workingFile"); // written at path in the working folder; null: none
        QTest::addColumn<QString>("expected");
        const QString name = QStringLiteral("textreader-program.html");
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

    // Nothing but a regular file up to the limit is read: a FIFO would block, a device
    // never end, and a huge file cost the GUI thread seconds and hundreds of megabytes.
    void refusesWhatIsNoTextFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("refused");
        QTest::newRow("FIFO") << "fifo.png" << true;
        QTest::newRow("link to /dev/zero") << "zero.png" << true;
        QTest::newRow("200 MB text file") << "big.txt" << true;
        QTest::newRow("just over the limit") << "over.txt" << true;
        QTest::newRow("at the limit") << "limit.txt" << false;
    }

    void refusesWhatIsNoTextFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, refused);
        const QString folder = m_work.filePath(QStringLiteral("hostile"));
        HostilePictures::make(folder);
        QVERIFY(HostilePictures::bigText(folder + QStringLiteral("/big.txt"), 200LL * 1024 * 1024));
        QVERIFY(HostilePictures::bigText(folder + QStringLiteral("/over.txt"), CTextFileReader::kMaxBytes + 1));
        QVERIFY(HostilePictures::bigText(folder + QStringLiteral("/limit.txt"), CTextFileReader::kMaxBytes));
        const QString path = folder + QLatin1Char('/') + name;
        const FifoReaderWatch watch({path});
        const CTextFileReader reader(path);
        QVERIFY2(watch.opened().isEmpty(), "the reader opened a FIFO");
        QCOMPARE(reader.content().isEmpty(), refused);
        QCOMPARE(reader.errorText().isEmpty(), !refused);
    }

    // The read runs on a worker; the result comes back on the GUI thread.
    void readsOffTheGuiThread()
    {
        const QString file = m_work.filePath(QStringLiteral("later.html"));
        QVERIFY(TestFiles::writeFile(file, "<p>later</p>"));
        QObject context;
        QString text;
        QThread* deliveredOn = nullptr;
        CTextFileReader::readLater(file, &context, [&](const CTextFileReader& reader) {
            text = reader.content();
            deliveredOn = QThread::currentThread();
        });
        QTRY_COMPARE(text, QStringLiteral("<p>later</p>"));
        QCOMPARE(deliveredOn, QThread::currentThread());

        // A context gone before the read ends hears nothing.
        bool called = false;
        auto* gone = new QObject;
        CTextFileReader::readLater(file, gone, [&](const CTextFileReader&) { called = true; });
        delete gone;
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestTextFileReader)
#include "tst_textfilereader.moc"
