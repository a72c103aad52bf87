/*
 * Reads the favorites and vote sources at run time, makes a test row for each distinct picture
 * path quoted there and looks for that picture below the program's folder. New pictures are thus
 * covered without a change here, but the source tree must be present when the test runs.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

// Every picture the favorites and vote code names by a fixed path is shipped beside the
// program, under that exact (case-sensitive) name, and reads as a picture.
class TestFavoritePictures : public QObject
{
    Q_OBJECT

private slots:
    void namedPicturesAreShipped_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::addColumn<QString>("source");

        // The optional slash stays outside the captured group, so "/Resources/a.png" and
        // "Resources/a.png" count as one path.
        const QRegularExpression literal(
            QStringLiteral("\"/?(Resources/[^\"]+\\.(?:png|gif|jpg))\""));
        QSet<QString> seen;
        for (const char* folder : {"src/favorite", "src/vote"}) {
            // Looks at the folder itself only; subfolders are not entered.
            QDirIterator it(QStringLiteral(VEMBRO_SOURCE_DIR "/") + QLatin1String(folder),
                            {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files);
            while (it.hasNext()) {
                QFile file(it.next());
                QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
                const QString text = QString::fromUtf8(file.readAll());
                auto matches = literal.globalMatch(text);
                while (matches.hasNext()) {
                    const QString relative = matches.next().captured(1);
                    // A path named in several files gets one row, which reports the first file
                    // found.
                    if (seen.contains(relative))
                        continue;
                    seen.insert(relative);
                    QTest::newRow(qPrintable(relative)) << relative << it.fileName();
                }
            }
        }
        // A scan that finds nothing would pass for the wrong reason.
        QVERIFY(seen.size() >= 20);
        QVERIFY(seen.contains(QStringLiteral("Resources/images/favorite/iconVedio.png")));
    }

    void namedPicturesAreShipped()
    {
        QFETCH(QString, relative);
        QFETCH(QString, source);
        const QString path = QStringLiteral(VEMBRO_BIN_DIR "/") + relative;
        QVERIFY2(QFileInfo::exists(path), qPrintable(relative + QStringLiteral(" named in ") + source));
        QImageReader reader(path);
        QVERIFY2(reader.canRead(), qPrintable(relative + QStringLiteral(": ") + reader.errorString()));
        // The size is asked of the reader, without decoding the whole picture.
        QVERIFY(!reader.size().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestFavoritePictures)
#include "tst_favoritepictures.moc"
