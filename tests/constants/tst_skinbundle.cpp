/*
 * Checks the skin themes in the program's resource bundle: the document for each language and the
 * pictures that belong to the packs. initTestCase registers the bundle first, because the paths
 * that the tests open come from SkinThemeBundle and lead into it. packs turns a document into its
 * array of packs, and the document tests compare ids, names and colours in that array.
 * everyPictureOpens_data walks the same arrays and gathers each picture once as a row;
 * everyPictureOpens then loads it and compares its size where expectedSize has one.
 */
#include "constants/SkinThemeBundle.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QtTest>

// The bundle is read without any window: a console application is enough.
class TestSkinBundle : public QObject
{
    Q_OBJECT

private:
    // The empty string asks for the default document, the others for the document of that
    // language.
    static QStringList languages()
    {
        return {QString(), QStringLiteral("zh_CN"), QStringLiteral("zh_TW"), QStringLiteral("ja"),
                QStringLiteral("uk")};
    }

    // A file that does not open gives no bytes, and packs then returns an empty array for it.
    static QByteArray readAll(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QJsonArray packs(const QString& language)
    {
        QByteArray bytes = readAll(SkinThemeBundle::documentPath(language));
        // The three bytes are the UTF-8 byte order mark, which is no part of the JSON. It is cut
        // from this copy only: documents checks on the raw bytes that the file begins with it.
        if (bytes.startsWith("\xEF\xBB\xBF"))
            bytes.remove(0, 3);
        // An absent or wrongly typed member becomes an empty object or array at each step, so a
        // damaged document ends as an empty list and fails in the comparison of ids.
        return QJsonDocument::fromJson(bytes).object().value("theme-configs").toObject().value("theme-config").toArray();
    }

    // Sizes of the bundle's pictures as stored (the ones the documents name and the
    // colour themes' own).
    static QSize expectedSize(const QString& folder, const QString& file)
    {
        // The three rules by file name hold for each folder and come before the table. This one
        // covers the _hover icons too, as they share the prefix.
        if (file.startsWith(QLatin1String("icon_")))
            return QSize(160, 160);
        if (file == QLatin1String("bg_preview.png"))
            return QSize(180, 150);
        if (file == QLatin1String("nail_on.png"))
            return QSize(80, 24);
        // Folder and file together form the key, because the same name differs in size between
        // packs: bg_chat.png is 1000 x 800 in NewYear and 660 x 610 in Taohua.
        const QMap<QString, QSize> sizes = {
            {"Anniversary/bg_left_pattern.png", QSize(70, 610)},
            {"Anniversary/bg_chat.png", QSize(2400, 1600)},
            {"Anniversary/bg_chat_pattern.png", QSize(2400, 1600)},
            {"NewYear/bg_left.png", QSize(64, 200)},
            {"NewYear/bg_left_pattern.png", QSize(70, 610)},
            {"NewYear/bg_chat.png", QSize(1000, 800)},
            {"LittleCat/bg_left.png", QSize(68, 609)},
            {"LittleCat/bg_chat.png", QSize(858, 808)},
            {"Taohua/bg_left.png", QSize(104, 371)},
            {"Taohua/bg_chat.png", QSize(660, 610)},
            {"MediterraneanSea/bg_chat.png", QSize(858, 808)},
        };
        return sizes.value(folder + QLatin1Char('/') + file);   // invalid: any size
    }

private slots:
    // When this check fails, QtTest does not run the test functions, so a bundle that is not
    // registered gives one failure instead of many.
    void initTestCase() { QVERIFY(SkinThemeBundle::ensureRegistered()); }

    void documents_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("anniversaryName");
        QTest::addColumn<QString>("newYearTitle");
        // The title colour belongs to the second pack. It is white in the Chinese documents and
        // #ea8613 in ja and uk, and uk carries an English pack name.
        QTest::newRow("default") << "" << QStringLiteral("司庆") << "#ffffff";
        QTest::newRow("zh_CN") << "zh_CN" << QStringLiteral("司庆") << "#ffffff";
        QTest::newRow("zh_TW") << "zh_TW" << QStringLiteral("司慶") << "#ffffff";
        QTest::newRow("ja") << "ja" << QStringLiteral("会社の誕生日") << "#ea8613";
        QTest::newRow("uk") << "uk" << QStringLiteral("Company birthday") << "#ea8613";
    }

    void documents()
    {
        QFETCH(QString, language);
        QFETCH(QString, anniversaryName);
        QFETCH(QString, newYearTitle);
        QVERIFY(readAll(SkinThemeBundle::documentPath(language)).startsWith("\xEF\xBB\xBF"));
        const QJsonArray list = packs(language);
        QStringList ids;
        for (const QJsonValue& pack : list)
            ids << pack.toObject().value("PackID").toString();
        // The order counts as well, since packs are picked by position: 0 is Anniversary, 1 is
        // NewYear and 2 is LittleCat.
        QCOMPARE(ids, QStringList({"Anniversary", "NewYear", "LittleCat", "Taohua", "MediterraneanSea"}));
        QCOMPARE(list.at(0).toObject().value("PackName").toString(), anniversaryName);
        QCOMPARE(list.at(1).toObject().value("colorlist").toObject().value("ChatTitleColor").toObject()
                     .value("color").toString(),
                 newYearTitle);
        for (const QJsonValue& pack : list) {
            const QJsonObject bubbles = pack.toObject().value("chatbubbles").toObject();
            QVERIFY(bubbles.value("LeftChatBubble").toObject().value("mainfile").toString().endsWith(".png"));
            // The margin has to give four lengths, which are counted by their unit: a text such as
            // "1px 2px 3px 4px" gives 4.
            QCOMPARE(bubbles.value("RightChatBubble").toObject().value("margin").toString().count("px"), 4);
        }
    }

    void zhCnEqualsDefault()
    {
        QCOMPARE(readAll(SkinThemeBundle::documentPath(QStringLiteral("zh_CN"))),
                 readAll(SkinThemeBundle::documentPath(QString())));
    }

    void littleCatLeftPictureInTaiwanDocument()
    {
        // Position 2 is LittleCat. The Taiwan document names its left picture under
        // MainWidgetLeftBG, while the default one has a repeated MainWidgetLeftBGPattern.
        const QJsonObject tw = packs(QStringLiteral("zh_TW")).at(2).toObject().value("backgroundlist").toObject();
        QCOMPARE(tw.value("MainWidgetLeftBG").toObject().value("mainfile").toString(), QStringLiteral("bg_left.png"));
        const QJsonObject cn = packs(QString()).at(2).toObject().value("backgroundlist").toObject();
        QCOMPARE(cn.value("MainWidgetLeftBGPattern").toObject().value("repeat").toString(), QStringLiteral("repeat"));
    }

    void unknownLanguageHasNoDocument()
    {
        // Asks only that nothing exists at the path, whatever documentPath makes of an unknown
        // language.
        QVERIFY(!QFile::exists(SkinThemeBundle::documentPath(QStringLiteral("fr"))));
    }

    // Every picture that a skin document or a colour theme names opens from the bundle.
    void everyPictureOpens_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("file");
        // The documents describe the same packs, so a picture can come up once for each language.
        // The set keeps one row for it.
        QSet<QString> seen;
        const auto add = [&seen](const QString& folder, const QString& file) {
            const QString key = folder + QLatin1Char('/') + file;
            // An absent JSON member reads as an empty string, so a pack without that entry adds no
            // row.
            if (file.isEmpty() || seen.contains(key))
                return;
            seen.insert(key);
            QTest::newRow(qPrintable(key)) << folder << file;
        };
        const QStringList icons = {"icon_message", "icon_contact", "icon_appmanage", "icon_dynamic", "icon_appNew"};
        // Three themes with five icons, five hover icons and a preview give 33 rows. The two
        // nail_on.png pictures make it 35 before the first document is read.
        for (const QString& theme : QStringList{"ThemeGreen", "ThemeBlue", "ThemeGrey"}) {
            for (const QString& icon : icons) {
                add(theme, icon + ".png");
                add(theme, icon + "_hover.png");
            }
            add(theme, "bg_preview.png");
        }
        add("ThemeBlue", "nail_on.png");
        add("ThemeGrey", "nail_on.png");
        for (const QString& language : languages()) {
            for (const QJsonValue& value : packs(language)) {
                const QJsonObject pack = value.toObject();
                const QString id = pack.value("PackID").toString();
                const QJsonObject backgrounds = pack.value("backgroundlist").toObject();
                // Walks whatever keys the document has, so a background added there is tested
                // without a change here.
                for (const QString& key : backgrounds.keys())
                    add(id, backgrounds.value(key).toObject().value("mainfile").toString());
                const QJsonObject navigation = pack.value("MainWidgetIcons").toObject();
                for (const QString& key : navigation.keys()) {
                    add(id, navigation.value(key).toObject().value("iconname").toString());
                    add(id, navigation.value(key).toObject().value("pressiconname").toString());
                }
                // These files are required of each pack even if its document does not name them;
                // those already added above are passed over.
                for (const QString& icon : icons) {
                    add(id, icon + ".png");
                    add(id, icon + "_hover.png");
                }
                add(id, "bg_preview.png");
            }
        }
        // Pictures the folders hold without a document naming them.
        add("NewYear", "bg_left.png");
        add("NewYear", "bg_left_pattern.png");
        add("Anniversary", "bg_left_pattern.png");
    }

    void everyPictureOpens()
    {
        QFETCH(QString, folder);
        QFETCH(QString, file);
        const QString path = SkinThemeBundle::picturePath(folder, file);
        // The leading ":/" marks a Qt resource, so the picture comes from the bundle and not from
        // a file on disk.
        QVERIFY(path.startsWith(QLatin1String(":/MainWindow/Resources/NewThemes/")));
        // QImage loads without a GUI application, which QPixmap would need.
        const QImage image(path);
        QVERIFY2(!image.isNull(), qPrintable(path));
        const QSize size = expectedSize(folder, file);
        if (size.isValid())
            QCOMPARE(image.size(), size);
    }
};

QTEST_GUILESS_MAIN(TestSkinBundle)
#include "tst_skinbundle.moc"
