/*
 * Scans the program's sources for picture paths written in the code and checks that each one found
 * exists on disk. Each data row pairs a source folder with a regular expression whose first group
 * captures the path, and one test body walks the folder, collects the missing files and reports
 * them together.
 */
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QtTest>

// Pictures that the style sheets and the widget library name are files under Resources/.
class TestResources : public QObject
{
    Q_OBJECT

private slots:
    void namedPicturesExist_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("pattern");
        // Style sheets anywhere in the program; every picture path in the widget library.
        QTest::newRow("style sheets") << "src" << "url\\(\\s*['\"]?(Resources/[^)'\"]+)['\"]?\\s*\\)";
        // The quotes must enclose the path alone, so a url(...) inside a longer style string is
        // left to the other row.
        QTest::newRow("widget library") << "src/ctrls" << "\"(Resources/[A-Za-z0-9_./-]+\\.(?:png|gif|jpg|svg|ttf))\"";
    }

    void namedPicturesExist()
    {
        QFETCH(QString, folder);
        QFETCH(QString, pattern);

        const QString root = QFINDTESTDATA("../../Resources");
        QVERIFY(!root.isEmpty());
        // The parent of Resources/ is the base, since the captured paths begin with "Resources/"
        // themselves.
        const QDir top(QFileInfo(root).absolutePath());
        const QRegularExpression named(pattern);
        QVERIFY(named.isValid());

        QStringList missing;
        int seen = 0;
        QDirIterator files(top.absoluteFilePath(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            auto matches = named.globalMatch(text);
            while (matches.hasNext()) {
                const QString picture = matches.next().captured(1);
                ++seen;
                if (!QFileInfo::exists(top.absoluteFilePath(picture)))
                    missing << QStringLiteral("%1 (%2)").arg(picture, top.relativeFilePath(path));
            }
        }
        // Without this, a wrong folder or a pattern that matches nothing would pass with an empty
        // list.
        QVERIFY(seen > 0);
        // Entries carry picture and source file, so a picture named twice in one file is listed
        // once, but in two files twice.
        missing.removeDuplicates();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(TestResources)
#include "tst_resources.moc"
