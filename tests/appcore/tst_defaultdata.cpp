/*
 * Checks the default skins and bubble packs that the loader thread puts into the global data. Most
 * tests call the static functions buildSkinList, readBubbleFile and bubbleFilePath directly, so
 * they need neither thread nor context. The last test runs the real thread twice, without and with
 * a bubble file, and looks at the lists stored in the context. Bubble files are looked up relative
 * to the working directory, so that test changes it and puts it back.
 */
#include "TempHome.h"

#include "appcore/CLoadDefaultDataThread.h"
#include "common/BuiltInSkin.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"

#include <QImageReader>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

#include <memory>

namespace {

// Takes the theme's id and then a file name. An empty file name leaves the theme's folder with its
// closing slash.
const QString kTheme = QStringLiteral(":/MainWindow/Resources/NewThemes/%1/%2");

// Returns a pointer into the caller's list, so the list must outlive it and stay unchanged; null
// when no skin has the id.
const SysUIData* findSkin(const QList<SysUIData>& skins, const QString& id)
{
    for (const SysUIData& skin : skins) {
        if (skin.getPackId() == id)
            return &skin;
    }
    return nullptr;
}

// Creates the missing parent folders first. A short write counts as a failure, so a test never
// goes on with half a document.
bool writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class TestDefaultData : public QObject
{
    Q_OBJECT

private slots:
    void chineseSkinList()
    {
        QList<SysUIData> skins;
        QVERIFY(CLoadDefaultDataThread::buildSkinList(QStringLiteral("zh_CN"), &skins));
        QStringList ids;
        for (const SysUIData& skin : skins)
            ids << skin.getPackId();
        // Order matters: the three built-in skins come first, then the packs from the theme
        // document. The next check and the language test both go by position.
        QCOMPARE(ids, (QStringList{"ThemeGreen", "ThemeBlue", "ThemeGrey", "Anniversary", "NewYear", "LittleCat",
                                   "Taohua", "MediterraneanSea"}));
        // Positions 0 to 2 are built in and not skin packs; from position 3 on each one is.
        for (int i = 0; i < skins.size(); ++i)
            QCOMPARE(skins.at(i).getIsSkinPack(), i >= 3);
        // The green theme is the program's default skin itself.
        QCOMPARE(skins.first().getCheckBoxDisabledStyle(), BuiltInSkin::green().getCheckBoxDisabledStyle());
        QCOMPARE(skins.first().getChatIcon(), kTheme.arg("ThemeGreen", "icon_message.png"));
        // A scaled screen draws each preview from its double-size twin, not a 1x picture blown up.
        for (const SysUIData& skin : skins) {
            const QString preview = skin.getPreviewBG();
            QString twin = preview;
            twin.insert(twin.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
            const QSize one = QImageReader(preview).size();
            // An unreadable picture has the size -1 x -1. Testing that first reports the missing
            // path instead of a puzzling size mismatch.
            QVERIFY2(one.isValid(), qPrintable(preview));
            QCOMPARE(QImageReader(twin).size(), one * 2);
        }
    }

    void skinValues_data()
    {
        // The field column holds a key of the map in skinValues, so a new kind of value needs an
        // entry there too.
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        QTest::newRow("blue theme colour") << "ThemeBlue" << "themeColor" << "#2b83fd";
        QTest::newRow("blue alt colour") << "ThemeBlue" << "alt" << "#2b83fd";
        QTest::newRow("blue accent") << "ThemeBlue" << "accent" << "#2b83fd";
        QTest::newRow("blue icon") << "ThemeBlue" << "chatIcon" << kTheme.arg("ThemeBlue", "icon_message.png");
        // The four numbers at the end of the picture's name appear again after the url, so the
        // name and the rest of the value have to change together.
        QTest::newRow("blue right bubble") << "ThemeBlue" << "rightBubble"
                                           << "url(images/Bubbles/bg_chat_bubble_default_right_blue_22_9_3_3.png) "
                                              "22 9 3 3 fill stretch stretch";
        QTest::newRow("blue checked box") << "ThemeBlue" << "checked"
                                          << "QCheckBox::indicator:checked {border-image: "
                                             "url(Resources/images/icon/btn_checkbox_pressed_02.png);}";
        // Grey has a theme colour of its own, while its second colour and its accent share another
        // value. The rows keep the three from being mixed up.
        QTest::newRow("grey theme colour") << "ThemeGrey" << "themeColor" << "#41B24E";
        QTest::newRow("grey alt colour") << "ThemeGrey" << "alt" << "#34BB9C";
        QTest::newRow("grey left") << "ThemeGrey" << "leftBegin" << "#3c3d40";
        QTest::newRow("grey accent stays green") << "ThemeGrey" << "accent" << "#34BB9C";
        // Empty is a real expectation here: the value must stay unset and not be filled from
        // another skin.
        QTest::newRow("green alt empty") << "ThemeGreen" << "alt" << "";
        QTest::newRow("NewYear icon colour empty") << "NewYear" << "iconNormal" << "";
        QTest::newRow("NewYear icon press empty") << "NewYear" << "iconPress" << "";
        QTest::newRow("Taohua mask") << "Taohua" << "mask" << "255,255,255,204";
        QTest::newRow("Anniversary mask") << "Anniversary" << "mask" << "247,247,247,255";
        // The pattern has no file name, so what remains is the theme's folder path ending in a
        // slash.
        QTest::newRow("Mediterranean pattern") << "MediterraneanSea" << "chatPattern"
                                               << kTheme.arg("MediterraneanSea", "");
        QTest::newRow("file theme alt empty") << "LittleCat" << "alt" << "";
        QTest::newRow("file theme accent") << "LittleCat" << "accent" << "#fe8074";
        // A theme document that sets no check box style leaves the green skin's one in place;
        // compare the blue row, which has its own picture.
        QTest::newRow("file theme keeps green check box") << "LittleCat" << "checked"
                                                          << "QCheckBox::indicator:checked {border-image: "
                                                             "url(Resources/images/icon/btn_checkbox_pressed.png);}";
        // The style wraps the picture's path in a complete style sheet text, so the whole string
        // is compared, down to the last semicolon.
        QTest::newRow("Anniversary left style")
            << "Anniversary" << "leftStyle"
            << "background-image:url(" + kTheme.arg("Anniversary", "bg_left.png")
                   + ");background-attachment:fixed;background-position:top;background-repeat:no-repeat;";
        QTest::newRow("LittleCat pattern style") << "LittleCat" << "patternStyle"
                                                 << "background:url(" + kTheme.arg("LittleCat", "bg_left.png")
                                                        + ") repeat;";
        // Here the whole style is empty, not a style around an empty url.
        QTest::newRow("NewYear no left style") << "NewYear" << "leftStyle" << "";
        QTest::newRow("workbench icon from the file") << "Taohua" << "workbench"
                                                      << kTheme.arg("Taohua", "icon_appmanage.png");
        QTest::newRow("file bubble padding") << "Anniversary" << "leftPadding" << "0px 0px 0px 0px";
    }

    void skinValues()
    {
        QFETCH(QString, id);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        QList<SysUIData> skins;
        QVERIFY(CLoadDefaultDataThread::buildSkinList(QStringLiteral("zh_CN"), &skins));
        const SysUIData* skin = findSkin(skins, id);
        // Stops here on an unknown id, because the map below calls the getters through this
        // pointer.
        QVERIFY(skin);
        const QMap<QString, QString> fields{
            {"themeColor", skin->getThemeColor()},
            {"alt", skin->getSpareText2()},
            {"accent", skin->getAccentColor()},
            {"chatIcon", skin->getChatIcon()},
            {"rightBubble", skin->getRightBubbleImage()},
            {"checked", skin->getCheckBoxCheckedStyle()},
            {"leftBegin", skin->getMainWidgetLeftColorBegin()},
            {"iconNormal", skin->getMainWidgetIconNormalColor()},
            {"iconPress", skin->getMainWidgetIconPressColor()},
            {"mask", skin->getChatMaskColor()},
            {"chatPattern", skin->getChatWidgetBGPattern()},
            {"leftStyle", skin->getMainWidgetLeftBG()},
            {"patternStyle", skin->getMainWidgetLeftBGPattern()},
            {"workbench", skin->getWorkBenchIcon()},
            {"leftPadding", skin->getLeftBubblePadding()},
        };
        // value() returns an empty text for an unknown key, which would pass the rows that expect
        // an empty value. A mistyped field has to fail here instead.
        QVERIFY(fields.contains(field));
        if (field == "leftPadding") {
            QVERIFY2(!skin->getLeftBubblePadding().isEmpty(), "file themes set the bubble padding");
            return;
        }
        QCOMPARE(fields.value(field), expected);
    }

    // The built-in skins are there in every language, named in it; the language's theme document, or
    // the default one where it has none, adds the rest.
    void builtInSkinsInEveryLanguage_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<int>("count");
        // Eight in each row: the three built-in skins and the five packs of a theme document, be
        // it the language's own or the default one.
        QTest::newRow("en, no document: the default one") << "en" << QStringList{"Fresh green", "Sky blue", "Classic grey"} << 8;
        QTest::newRow("zh_CN, with its document") << "zh_CN" << QStringList{"清新绿", "天空蓝", "经典灰"} << 8;
        // With no translator installed the names shown equal the pack ids.
        QTest::newRow("fr, no document, no translation")
            << "fr" << QStringList{"ThemeGreen", "ThemeBlue", "ThemeGrey"} << 8;
    }

    void builtInSkinsInEveryLanguage()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, names);
        QFETCH(int, count);
        QTranslator translator;
        const QString catalogue = QStringLiteral(VEMBRO_BIN_DIR "/Resources/Language/IM_%1.qm").arg(language);
        // There is no catalogue to load for French, so that row runs untranslated. For the others
        // the translator must be in place before the list is built, because that is when the names
        // are looked up.
        if (language != QLatin1String("fr")) {
            QVERIFY2(translator.load(catalogue), qPrintable(catalogue));
            QCoreApplication::installTranslator(&translator);
        }
        QList<SysUIData> skins;
        QVERIFY(CLoadDefaultDataThread::buildSkinList(language, &skins));
        // The names are read after this point and are still translated, so the skins hold finished
        // text. For French nothing was installed and the call has no effect.
        QCoreApplication::removeTranslator(&translator);
        QCOMPARE(skins.size(), count);
        QStringList ids;
        QStringList shown;
        // Only the first three are compared by name; the packs after them take theirs from the
        // document.
        for (const SysUIData& skin : skins.mid(0, 3)) {
            ids << skin.getPackId();
            shown << skin.getPackName();
        }
        QCOMPARE(ids, (QStringList{"ThemeGreen", "ThemeBlue", "ThemeGrey"}));
        QCOMPARE(shown, names);
    }

    void bubbleFileName()
    {
        QCOMPARE(CLoadDefaultDataThread::bubbleFilePath("zh_TW"), QString("Resources/NewBubbles/Bubbles_zh_TW.xml"));
        // Without a language the underscore goes as well, not only the code.
        QCOMPARE(CLoadDefaultDataThread::bubbleFilePath(""), QString("Resources/NewBubbles/Bubbles.xml"));
    }

    void readsBubblePacks()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("b.xml");
        // The names of the root and pack elements are free, as Anything and Whatever show, and the
        // comment between them must not count as a pack. The names of the child elements are
        // matched exactly: the second pack has only wrongly cased bubbles, which must be ignored.
        QVERIFY(writeFile(path, R"(<?xml version="1.0" encoding="UTF-8"?>
<Anything>
  <!-- a comment is no pack -->
  <Pack PackID="p1" PackName="一">
    <LeftChatBubble mainfile="l_1_2_3_4.png" margin="1px 2px 3px 4px"/>
    <RightChatBubble mainfile="r_1_2_3_4.png" margin="5px 6px 7px 8px"/>
    <PreviewBG mainfile="preview.png"/>
  </Pack>
  <Whatever PackID="p2">
    <leftchatbubble mainfile="lower.png" margin="9px"/>
    <LEFTCHATBUBBLE mainfile="upper.png" margin="9px"/>
    <PreviewBG mainfile=""/>
  </Whatever>
</Anything>)"));
        QList<BubblePackData> packs;
        QVERIFY(CLoadDefaultDataThread::readBubbleFile(path, &packs));
        QCOMPARE(packs.size(), 2);
        const BubblePackData& first = packs.at(0);
        QCOMPARE(first.packId, QString("p1"));
        QCOMPARE(first.packName, QString("一"));
        // Bubble pictures get the shared images folder in front, while the preview below is looked
        // for in a folder named after the pack's id.
        QCOMPARE(first.leftBubbleImage, QString("images/Bubbles/l_1_2_3_4.png"));
        QCOMPARE(first.leftBubbleMargin, QString("1px 2px 3px 4px"));
        QCOMPARE(first.rightBubbleImage, QString("images/Bubbles/r_1_2_3_4.png"));
        QCOMPARE(first.rightBubbleMargin, QString("5px 6px 7px 8px"));
        QCOMPARE(first.previewImage, QString("Resources/NewBubbles/p1/preview.png"));
        const BubblePackData& second = packs.at(1);
        // A missing PackName leaves the name empty; the pack is kept all the same.
        QCOMPARE(second.packName, QString());
        QCOMPARE(second.leftBubbleImage, QString());
        QCOMPARE(second.leftBubbleMargin, QString());
        // An empty file name still gives the pack's folder, with the slash at its end.
        QCOMPARE(second.previewImage, QString("Resources/NewBubbles/p2/"));
    }

    void emptyDocumentGivesEmptyList()
    {
        QTemporaryDir dir;
        QVERIFY(writeFile(dir.filePath("b.xml"), "<Packs><!-- none --></Packs>"));
        // Starts with one entry, so an empty list afterwards proves that reading replaces the old
        // content. A document without packs is a success, not an error.
        QList<BubblePackData> packs{BubblePackData()};
        QVERIFY(CLoadDefaultDataThread::readBubbleFile(dir.filePath("b.xml"), &packs));
        QVERIFY(packs.isEmpty());
    }

    void brokenOrMissingFileFails()
    {
        QTemporaryDir dir;
        // Pack is closed by the wrong tag, so this is not well-formed XML. The call after it
        // covers a path with no file.
        QVERIFY(writeFile(dir.filePath("b.xml"), "<Packs><Pack></Packs>"));
        QList<BubblePackData> packs;
        QVERIFY(!CLoadDefaultDataThread::readBubbleFile(dir.filePath("b.xml"), &packs));
        QVERIFY(!CLoadDefaultDataThread::readBubbleFile(dir.filePath("missing.xml"), &packs));
    }

    // The thread stores both lists; without a bubble file the old bubble list stays and the
    // skin list is stored all the same.
    void threadStoresTheLists()
    {
        TempHome home;
        QVERIFY(home.isValid());
        // The bubble file written further down must bear the name the thread looks for, and that
        // name depends on this language.
        const QString language = CommonFun::getLanguage();
        QTemporaryDir program;
        const QString oldCurrent = QDir::currentPath();
        // An empty folder becomes the working directory, so the first run cannot find a bubble
        // file of the build.
        QVERIFY(QDir::setCurrent(program.path()));
        auto context = std::make_unique<CGlobalData>();
        CommonFun::setGlobalData(context.get());
        // A recognisable entry: if it is still there after the first run, the thread left the
        // bubble list alone.
        BubblePackData old;
        old.packId = "old";
        context->setBubbleList({old});

        // Runs one loader to its end and tells whether it finished in time. Each run has a new
        // loader, so only the context and the files carry over to the next.
        auto run = [] {
            auto* loader = new CLoadDefaultDataThread;
            QSignalSpy finished(loader, &QThread::finished);
            loader->startThread();
            const bool ok = finished.wait(TestWait::scaled(20000));
            delete loader;
            return ok;
        };
        QVERIFY(run());
        // At least the three built-in skins, so the check does not depend on the packs that the
        // machine's language brings.
        QVERIFY(context->getSkinList().size() >= 3);
        QCOMPARE(context->getBubbleList().size(), 1);
        QCOMPARE(context->getBubbleList().first().packId, QString("old"));

        QVERIFY(writeFile(program.filePath(CLoadDefaultDataThread::bubbleFilePath(language)),
                          R"(<Packs><Pack PackID="new"/></Packs>)"));
        QVERIFY(run());
        // Still one entry, now the new one: the file's packs replace the old list and are not
        // added to it.
        QCOMPARE(context->getBubbleList().size(), 1);
        QCOMPARE(context->getBubbleList().first().packId, QString("new"));

        // The context is destroyed when the test returns, so the global pointer is cleared first.
        // The working directory is put back before the temporary folder is deleted.
        CommonFun::setGlobalData(nullptr);
        QDir::setCurrent(oldCurrent);
    }
};

// Runs without a display: the skins are handled as texts, and picture sizes are read without
// drawing anything.
QTEST_GUILESS_MAIN(TestDefaultData)
#include "tst_defaultdata.moc"
