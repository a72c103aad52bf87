/*
 * Exercises the skin, icon font and watermark helpers of CommonFun against a throwaway user
 * profile and compares results as values, pixels and stored digests. Before each test or data row,
 * init builds a temporary home, a global context, a configuration cache and a login for user "u1",
 * then installs the context in CommonFun; cleanup takes it down again. The helpers read their
 * state from that context, so a test shapes a case by changing the context or the files in the
 * home and then calling the helper. The working folder and the registered fonts belong to the
 * process and outlive a test, which is why the font tests depend on order and set the folder
 * themselves.
 */
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"

#include "TempHome.h"

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QRawFont>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include <cmath>
#include <memory>

using SkinText = QString (SysUIData::*)() const;
// Lets QtTest carry a pointer to a SysUIData getter inside a QVariant, which addColumn and QFETCH
// need. One test body can then check many getters, with the getter itself as a table column.
Q_DECLARE_METATYPE(SkinText)

class TestSkin : public QObject
{
    Q_OBJECT

private:
    // The home and the three objects are owned here. The context and CommonFun are handed raw
    // pointers to them, so these must outlive any helper call.
    std::unique_ptr<TempHome> m_home;
    std::unique_ptr<CGlobalData> m_context;
    std::unique_ptr<CUserConfigCache> m_cache;
    std::unique_ptr<LoginUserInfo> m_login;

    // The same path goes into the cache in init, so the tests read the very file the helpers
    // write.
    QString settingsPath() const { return m_home->filePath(QStringLiteral("u1/newConfig.ini")); }

    // Opens the ini file anew on each call, so it reports what is stored at that moment. A missing
    // key gives an empty string, which the failure tests use as proof that no digest was stored.
    QString storedValue(const QString& key) const
    {
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        return settings.value(key).toString();
    }

    // QFINDTESTDATA gives an empty string when the font is not found, and sourceRoot passes that
    // emptiness on instead of building a path from it.
    static QString fontFile()
    {
        return QFINDTESTDATA("../../Resources/BaseConfig/korvelimiconfont.ttf");
    }

    // The folder holding Resources/, so the font's relative path resolves.
    static QString sourceRoot()
    {
        const QString file = fontFile();
        return file.isEmpty() ? QString() : QFileInfo(file).absoluteDir().absoluteFilePath(QStringLiteral("../.."));
    }

    // Replaces any earlier content, and returns true only if the whole byte array was accepted.
    // The file is closed when the function returns, so callers can read it back at once.
    static bool writeFile(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

private slots:
    // Runs before each data row too, so no row sees a skin or digest left by another. The home
    // comes first because the settings path is derived from it, and the context is published last,
    // once its cache and login are in place.
    void init()
    {
        m_home = std::make_unique<TempHome>();
        QVERIFY(m_home->isValid());
        m_context = std::make_unique<CGlobalData>();
        m_cache = std::make_unique<CUserConfigCache>();
        m_login = std::make_unique<LoginUserInfo>();
        m_login->userId = QStringLiteral("u1");
        QVERIFY(QDir().mkpath(m_home->filePath(QStringLiteral("u1"))));
        m_cache->m_strConfigIniPath = settingsPath();
        m_context->setUserConfigCache(m_cache.get());
        m_context->setLoginUserInfo(m_login.get());
        CommonFun::setGlobalData(m_context.get());
    }

    // Takes down in the reverse sense: CommonFun lets go of the context before it is destroyed,
    // and the context goes before the cache and login it was given pointers to. The home goes
    // last.
    void cleanup()
    {
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_cache.reset();
        m_login.reset();
        m_home.reset();
    }

    // Must run before any test registers the font: the working folder is a fresh
    // temporary home and the test program has no Resources beside it.
    void iconFontFallsBackWithoutFile()
    {
        // QtTest runs the slots in declaration order, so keeping this test first is what keeps the
        // font unregistered here.
        QVERIFY(QDir::setCurrent(m_home->path()));
        const QFont font = CommonFun::getIconFont();
        QCOMPARE(font.family(), QGuiApplication::font().family());
        QCOMPARE(font.pixelSize(), 12);
    }

    // Expected values of the built-in skin, one getter per row. The strings are compared character
    // for character, so a changed space or tab in a style sheet fails its row.
    void defaultSkin_data()
    {
        QTest::addColumn<SkinText>("field");
        QTest::addColumn<QString>("expected");
        // The typed parameters turn each getter and literal into exactly the column types,
        // SkinText and QString, that QFETCH later asks for.
        const auto row = [](const char* name, SkinText field, const QString& expected) {
            QTest::newRow(name) << field << expected;
        };
        row("packId", &SysUIData::getPackId, "ThemeGreen");
        row("packName", &SysUIData::getPackName, "ThemeGreen");
        row("themeColor", &SysUIData::getThemeColor, "#34BB9C");
        row("chatWidgetBGColor", &SysUIData::getChatWidgetBGColor, "#f7f7f7");
        row("waterMarkColor", &SysUIData::getWaterMarkColor, "#e1e2e1");
        row("nailMsgNameColor", &SysUIData::getNailMsgNameColor, "#34BB9C");
        // A null QString equals "" in this comparison, so the row accepts both an unset and an
        // empty field.
        row("chatWidgetBG stays empty", &SysUIData::getChatWidgetBG, "");
        row("chatMaskColor stays empty", &SysUIData::getChatMaskColor, "");
        row("previewBG", &SysUIData::getPreviewBG, ":/MainWindow/Resources/NewThemes/ThemeGreen/bg_preview.png");
        row("themeFolder", &SysUIData::getThemeFolder, "ThemeGreen");
        row("chatIcon", &SysUIData::getChatIcon, ":/MainWindow/Resources/NewThemes/ThemeGreen/icon_message.png");
        row("workBenchIconPress", &SysUIData::getWorkBenchIconPress,
            ":/MainWindow/Resources/NewThemes/ThemeGreen/icon_appNew_hover.png");
        row("left bubble", &SysUIData::getLeftBubbleImage,
            "url(images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png) 22 3 3 9 fill stretch stretch");
        // The widths run top, right, bottom, left and match the slice numbers 22 3 3 9 of the
        // image above. The right bubble mirrors them, with the 9px on its right side: 22 9 3 3.
        row("left bubble border", &SysUIData::getLeftBubbleBorder, "22px 3px 3px 9px");
        row("right bubble border", &SysUIData::getRightBubbleBorder, "22px 9px 3px 3px");
        row("palette 1", &SysUIData::getButtonBorderColor, "#e0e0e0");
        row("palette 7", &SysUIData::getButtonDisabledTextColor, "#999999");
        row("palette 16", &SysUIData::getIconButtonAlertColor, "#e6513d");
        row("palette 20", &SysUIData::getEditHoverBorderColor, "#34BB9C");
        row("palette 21", &SysUIData::getEditSeparatorColor, "#e0e0e0");
        row("checkBoxStyle", &SysUIData::getCheckBoxStyle,
            "QCheckBox{color:#333333;spacing: 10px;}\tQCheckBox::indicator{width: 16px;height: 16px;}"
            "QCheckBox::indicator:unchecked{border-image: url(Resources/images/icon/btn_checkbox_normal.png);}");
        row("checkBoxDisabledStyle", &SysUIData::getCheckBoxDisabledStyle,
            "QCheckBox::indicator:disabled {border-image: url(Resources/images/icon/"
            "btn_checkbox_disable.png);color:#333333;}");
        row("radioButtonStyle", &SysUIData::getRadioButtonStyle,
            QStringLiteral("QRadioButton{font: 12px '微软雅黑';color:#333333;}QRadioButton::indicator"
                           "{width: 16px;height: 16px;}QRadioButton::indicator:unchecked{border-image: "
                           "url(Resources/images/icon/btn_radio_normal.png);\t}"));
        row("radioButtonDisabledStyle", &SysUIData::getRadioButtonDisabledStyle,
            "QRadioButton::indicator:disabled{border-image: url(Resources/images/icon/"
            "btn_radio_disable.png);color:#333333;}");
    }

    // The context starts empty for each row, so the call has to produce the default skin. The
    // getter is then applied through the member pointer.
    void defaultSkin()
    {
        QFETCH(SkinText, field);
        QFETCH(QString, expected);
        const SysUIData skin = CommonFun::getSysUIData();
        QCOMPARE((skin.*field)(), expected);
        QVERIFY(!skin.getIsSkinPack());
    }

    // Shows that the first read fills the empty context and later reads leave it alone. The colour
    // "#123456" differs from the default "#34BB9C", so a rebuilt default would be noticed.
    void defaultSkinIsStoredOnce()
    {
        QVERIFY(m_context->getSysUIData().isEmpty());
        CommonFun::getSysUIData();
        QCOMPARE(m_context->getSysUIData().getPackId(), QStringLiteral("ThemeGreen"));

        // A later call hands back what the context holds, not a fresh default.
        SysUIData changed = m_context->getSysUIData();
        changed.setThemeColor(QStringLiteral("#123456"));
        m_context->setSysUIData(changed);
        QCOMPARE(CommonFun::getSysUIData().getThemeColor(), QStringLiteral("#123456"));
    }

    // An empty expected pack id means the context still holds no skin after the attempt to set
    // one.
    void changeRule_data()
    {
        QTest::addColumn<bool>("filledFirst");
        QTest::addColumn<QString>("expectedPack");
        QTest::newRow("before the first read nothing changes") << false << QString();
        QTest::newRow("after the first read the skin is replaced") << true << QStringLiteral("NewYear");
    }

    // A skin can only replace one that is already there: setSysUIData leaves an empty context
    // empty.
    void changeRule()
    {
        QFETCH(bool, filledFirst);
        QFETCH(QString, expectedPack);
        if (filledFirst)
            CommonFun::getSysUIData();
        SysUIData other;
        other.setPackId(QStringLiteral("NewYear"));
        other.setIsSkinPack(true);
        CommonFun::setSysUIData(other);
        QCOMPARE(m_context->getSysUIData().getPackId(), expectedPack);
        // The new skin has its pack flag set and the default does not, so the flag ends up true
        // exactly when the replacement took place, which is the value of filledFirst.
        QCOMPARE(m_context->getSysUIData().getIsSkinPack(), filledFirst);
    }

    // Without a context the getter returns an empty skin rather than the default, and the setter
    // does nothing. The fixture still owns the context, so cleanup works as usual.
    void skinWithoutContext()
    {
        CommonFun::setGlobalData(nullptr);
        QVERIFY(CommonFun::getSysUIData().isEmpty());
        SysUIData other;
        other.setPackId(QStringLiteral("NewYear"));
        CommonFun::setSysUIData(other);   // nothing to change, nothing to crash
        QVERIFY(CommonFun::getSysUIData().isEmpty());
    }

    // A font set in the context takes precedence over the icon font file. Size 30 tells it apart
    // from the 12 pixels the other paths give.
    void contextIconFontWins()
    {
        QFont font(QStringLiteral("Noto Sans CJK SC"));
        font.setPixelSize(30);
        m_context->setIconFont(&font);
        QCOMPARE(CommonFun::getIconFont().pixelSize(), 30);
        // The context was given the address of a local font, so it is withdrawn before that font
        // goes out of scope.
        m_context->setIconFont(nullptr);
    }

    void iconFontFromFile()
    {
        QVERIFY2(!sourceRoot().isEmpty(), "icon font file not found in the source tree");
        // The font is looked up by a path relative to the working folder, and init does not reset
        // that folder, so it is set here.
        QVERIFY(QDir::setCurrent(sourceRoot()));
        QFont font = CommonFun::getIconFont();
        QCOMPARE(font.family(), QStringLiteral("korvelimiconfont"));
        QCOMPARE(font.pixelSize(), 12);
        // Resizing the returned font must not leak into the next call, which has to report 12
        // again.
        font.setPixelSize(40);
        QCOMPARE(CommonFun::getIconFont().pixelSize(), 12);
    }

    // Every glyph the status icons can ask for is in the font.
    void statusGlyphsAreInFont()
    {
        const QRawFont raw(fontFile(), 16);
        QVERIFY(raw.isValid());
        // The range reaches kind -1 as well, so a fallback glyph is checked too. Taking at(0)
        // relies on getStatusIconGlyph returning a non-empty string for each pair.
        for (int kind = -1; kind <= 5; ++kind) {
            for (int variant = 0; variant <= 3; ++variant) {
                const QString glyph = CommonFun::getStatusIconGlyph(kind, variant);
                QVERIFY2(raw.supportsCharacter(glyph.at(0)),
                         qPrintable(QString::number(glyph.at(0).unicode(), 16)));
            }
        }
    }

    // Rows are named kind/variant. Kinds 2 and 3 share one glyph, and variants outside 0 to 3,
    // such as -3 and 9, still give a glyph that depends on the kind: 0xF624 for kind 0 and 0xE62D
    // for kind 1.
    void statusGlyph_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("variant");
        QTest::addColumn<int>("code");
        QTest::newRow("0/0") << 0 << 0 << 0xE628;
        QTest::newRow("2/0") << 2 << 0 << 0xE627;
        QTest::newRow("3/0") << 3 << 0 << 0xE627;
        QTest::newRow("4/0") << 4 << 0 << 0xE626;
        QTest::newRow("7/0") << 7 << 0 << 0xE625;
        QTest::newRow("0/1") << 0 << 1 << 0xE698;
        QTest::newRow("5/1") << 5 << 1 << 0xE6A1;
        QTest::newRow("0/2") << 0 << 2 << 0xE699;
        QTest::newRow("1/2") << 1 << 2 << 0xE69E;
        QTest::newRow("0/-3") << 0 << -3 << 0xF624;
        QTest::newRow("1/9") << 1 << 9 << 0xE62D;
    }

    void statusGlyph()
    {
        QFETCH(int, kind);
        QFETCH(int, variant);
        QFETCH(int, code);
        QCOMPARE(CommonFun::getStatusIconGlyph(kind, variant), QString(QChar(code)));
    }

    void glyphPixmap_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("title-bar dot") << 0xF6ED;
        QTest::newRow("status away") << 0xE628;
        QTest::newRow("status filled") << 0xF624;
        QTest::newRow("eye") << 0xF66F;
        QTest::newRow("warning") << 0xF657;
        QTest::newRow("contacts") << 0xE740;
        QTest::newRow("contacts selected") << 0xF740;
    }

    // Scans the picture for drawn pixels and gathers their bounding box, because the outline
    // differs from glyph to glyph and no fixed pixel could be tested.
    void glyphPixmap()
    {
        QFETCH(int, code);
        QVERIFY(QDir::setCurrent(sourceRoot()));
        const QColor colour(QStringLiteral("#e6513d"));
        const QPixmap pixmap = CommonFun::getIconFontPixmap(QString(QChar(code)), colour, QSize(48, 48), 32);
        QCOMPARE(pixmap.size(), QSize(48, 48));
        const QImage image = pixmap.toImage();
        // The symbol is drawn in the colour and centred; a symbol may be hollow in the middle.
        QRect inked;
        bool inColour = false;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel.alpha() == 0)
                    continue;
                // Uniting with a null rectangle gives the other one, so the first drawn pixel
                // starts the box without a special case.
                inked |= QRect(x, y, 1, 1);
                // Smoothed edge pixels are partly transparent and do not equal the colour, so this
                // needs at least one fully opaque pixel.
                inColour = inColour || pixel == colour;
            }
        }
        QVERIFY(inColour);
        // The middle of a 48 pixel square is 24. Four pixels of slack allow for glyphs whose
        // outline sits unevenly in its cell.
        QVERIFY2(qAbs(inked.center().x() - 24) <= 4 && qAbs(inked.center().y() - 24) <= 4,
                 qPrintable(QStringLiteral("inked %1,%2 %3x%4").arg(inked.x()).arg(inked.y())
                                .arg(inked.width()).arg(inked.height())));
        // A transparent corner shows that the ground is not filled.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
    }

    // Indexes 0 to 3 map to pictures 1 to 4, so 3 gives SessionGroup4.png. Anything outside that
    // range falls back to picture 1.
    void sessionGroupIcon_data()
    {
        QTest::addColumn<qint64>("index");
        QTest::addColumn<int>("picture");
        QTest::newRow("negative") << qint64(-1) << 1;
        QTest::newRow("first") << qint64(0) << 1;
        QTest::newRow("last") << qint64(3) << 4;
        QTest::newRow("beyond") << qint64(4) << 1;
    }

    void sessionGroupIcon()
    {
        QFETCH(qint64, index);
        QFETCH(int, picture);
        QCOMPARE(CommonFun::getSessionGroupIcon(index),
                 QStringLiteral("Resources/images/SessionGroupIcon/SessionGroup%1.png").arg(picture));
    }

    // The 29 by 29 source has a different colour at each pixel, with channels up to 28 * 8 = 224,
    // so a pixel of the result reveals which source pixel it came from.
    void nineSlice()
    {
        QImage source(29, 29, QImage::Format_ARGB32);
        for (int y = 0; y < 29; ++y)
            for (int x = 0; x < 29; ++x)
                source.setPixelColor(x, y, QColor(x * 8, y * 8, (x + y) * 4));
        const QPixmap pixmap = QPixmap::fromImage(source);

        // At the source's own size nothing stretches, so the result must equal the source. The
        // format is converted first because images of different formats may not compare equal.
        QCOMPARE(CommonFun::paintNineSlice(QSize(29, 29), pixmap).toImage().convertToFormat(QImage::Format_ARGB32),
                 source);

        // Corners keep their pixels; the middle band stretches.
        const QImage wide = CommonFun::paintNineSlice(QSize(80, 50), pixmap).toImage();
        QCOMPARE(wide.size(), QSize(80, 50));
        QCOMPARE(wide.pixelColor(0, 0), source.pixelColor(0, 0));
        QCOMPARE(wide.pixelColor(9, 9), source.pixelColor(9, 9));
        // Right and bottom corners keep their distance from the far edge: x 79 of 80 takes source
        // x 28 of 29, and x 70 takes 19, both nine pixels from the last column.
        QCOMPARE(wide.pixelColor(79, 49), source.pixelColor(28, 28));
        QCOMPARE(wide.pixelColor(70, 0), source.pixelColor(19, 0));
    }

    // The red picture is 100 by 50, so (10, 10) lies on it and (150, 10) beside it. The second
    // point must show the plain colour, which rules out stretching or tiling. The pattern file is
    // missing on purpose and must not disturb the rest.
    void chatBackground()
    {
        const QString picture = m_home->filePath(QStringLiteral("bg.png"));
        QPixmap red(100, 50);
        red.fill(Qt::red);
        QVERIFY(red.save(picture));
        // Fills the context with the default skin, so only the three background fields differ from
        // it.
        CommonFun::getSysUIData();
        SysUIData skin = m_context->getSysUIData();
        skin.setChatWidgetBGColor(QStringLiteral("#102030"));
        skin.setChatWidgetBG(picture);
        skin.setChatWidgetBGPattern(m_home->filePath(QStringLiteral("missing.png")));
        m_context->setSysUIData(skin);

        const QImage image = CommonFun::getChatBackgroundPixmap().toImage();
        QCOMPARE(image.size(), QGuiApplication::primaryScreen()->geometry().size());
        QCOMPARE(image.pixelColor(10, 10), QColor(Qt::red));
        QCOMPARE(image.pixelColor(150, 10), QColor(QStringLiteral("#102030")));
    }

    void textWatermarkWrittenOnceAndReused()
    {
        const QString path = m_home->filePath(QStringLiteral("wm/text.png"));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        const QString key = QStringLiteral("/watermark/MD5_00000005");

        QVERIFY(CommonFun::createTextWatermark(path, QStringLiteral("note"), QStringLiteral("name")));
        const QImage first(path);
        QVERIFY(!first.isNull());
        // Drawn at int(W / cos a) x int(tan a * W + H), then cut from the slanted offset.
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        // Uses 3.14 as the angle's factor, since the sizes are cut to whole numbers and another
        // value of pi could shift them by a pixel. For a 1000 by 500 area, the drawing is 1040 by
        // 786, the cut starts at (59, 286), and the picture is 981 by 500.
        const double angle = 16 * 3.14 / 180;
        const int drawnWidth = int(available.width() / std::cos(angle));
        const int drawnHeight = int(std::tan(angle) * available.width() + available.height());
        const int cutX = int(drawnHeight * std::tan(angle) * std::sin(angle)) - 3;
        const int cutY = int(drawnWidth * std::sin(angle));
        QCOMPARE(first.size(), QSize(drawnWidth - cutX, drawnHeight - cutY));
        QCOMPARE(storedValue(key), CommonFun::getFileMd5(path));

        // A picture whose digest matches the stored one is kept as it is.
        QPixmap other(10, 10);
        other.fill(Qt::blue);
        QVERIFY(other.save(path));
        QSettings settings(settingsPath(), QSettings::IniFormat);
        settings.setValue(key, CommonFun::getFileMd5(path));
        settings.sync();
        QVERIFY(CommonFun::createTextWatermark(path, QStringLiteral("note"), QStringLiteral("name")));
        QCOMPARE(QImage(path).size(), QSize(10, 10));

        // A changed picture is drawn again and its new digest stored.
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("tampered");
        file.close();
        QVERIFY(CommonFun::createTextWatermark(path, QStringLiteral("note"), QStringLiteral("name")));
        QCOMPARE(QImage(path).size(), first.size());
        QCOMPARE(storedValue(key), CommonFun::getFileMd5(path));
    }

    void textWatermarkFailure()
    {
        // The folder does not exist: nothing saved, nothing stored.
        const QString path = m_home->filePath(QStringLiteral("no/such/folder/text.png"));
        QVERIFY(!CommonFun::createTextWatermark(path, QString(), QStringLiteral("name")));
        QVERIFY(!QFileInfo::exists(path));
        QVERIFY(storedValue(QStringLiteral("/watermark/MD5_00000005")).isEmpty());
    }

    // The expected colours are those of white laid over pure red: at alpha 225, green and blue
    // rise from 0 to 225, and at 200 to 200. The Anniversary row expects the plain colour
    // "#ffeeee". Only the NewYear file name also carries the colour, without its "#".
    void watermarkBackground_data()
    {
        QTest::addColumn<QString>("packId");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QColor>("onPicture");
        QTest::newRow("NewYear: picture under alpha 225")
            << "NewYear" << "u1_NewYearffeeee.png" << QColor(255, 225, 225);
        QTest::newRow("Anniversary: no picture") << "Anniversary" << "u1_Anniversary.png" << QColor(0xff, 0xee, 0xee);
        QTest::newRow("other skin: picture under alpha 200")
            << "LittleCat" << "u1_LittleCat.png" << QColor(255, 200, 200);
    }

    // Calls the helper with empty texts, so the sampled pixel shows the ground alone, and checks
    // the file name, the colour and the stored digest.
    void watermarkBackground()
    {
        QFETCH(QString, packId);
        QFETCH(QString, fileName);
        QFETCH(QColor, onPicture);
        const QString picture = m_home->filePath(QStringLiteral("bg.png"));
        QPixmap red(100, 50);
        red.fill(Qt::red);
        QVERIFY(red.save(picture));
        SysUIData skin;
        skin.setPackId(packId);
        skin.setChatWidgetBGColor(QStringLiteral("#ffeeee"));
        skin.setChatWidgetBG(picture);
        m_context->setSysUIData(skin);

        const QString path = CommonFun::getWatermarkBackground(QString(), QString(), false);
        QCOMPARE(path, CommonFun::getWatermarkDir() + fileName);
        const QImage image(path);
        QVERIFY(!image.isNull());
        // Blending may round by one step, so green gets a tolerance. Red is 255 in the picture and
        // in the layer, so it must be exact.
        QVERIFY(qAbs(image.pixelColor(5, 5).green() - onPicture.green()) <= 1);
        QCOMPARE(image.pixelColor(5, 5).red(), onPicture.red());
        // Dropping the three characters of "u1_" leaves the word that also ends the settings key:
        // "u1_LittleCat.png" gives "MD5_LittleCat".
        const QString word = QFileInfo(fileName).completeBaseName().mid(3);
        QCOMPARE(storedValue(QStringLiteral("/watermark/MD5_") + word), CommonFun::getFileMd5(path));

        // With both texts the picture has a name of its own.
        const QString named = CommonFun::getWatermarkBackground(QStringLiteral("n"), QStringLiteral("t"), false);
        QCOMPARE(QFileInfo(named).fileName(), QStringLiteral("u1_") + word + QStringLiteral("waterMark.png"));
    }

    // Damaging the file makes its digest differ from the stored one, so the next call draws it
    // again. Getting the first digest back also shows that the same input gives the same bytes.
    void watermarkBackgroundRedrawnWhenChanged()
    {
        SysUIData skin;
        skin.setPackId(QStringLiteral("Taohua"));
        skin.setChatWidgetBGColor(QStringLiteral("#fcdce2"));
        m_context->setSysUIData(skin);
        const QString path = CommonFun::getWatermarkBackground(QString(), QString(), false);
        const QString digest = CommonFun::getFileMd5(path);
        QVERIFY(!digest.isEmpty());
        // Without a skin picture the ground is "#f7f7f7".
        QCOMPARE(QImage(path).pixelColor(3, 3), QColor(QStringLiteral("#f7f7f7")));

        QVERIFY(writeFile(path, "not a picture"));
        QCOMPARE(CommonFun::getWatermarkBackground(QString(), QString(), false), path);
        QCOMPARE(CommonFun::getFileMd5(path), digest);
    }

    // No skin is set here, and the agent picture's name and ground do not depend on one. Unlike
    // the skin backgrounds, an existing file is returned without comparing digests, so even the
    // bytes "kept" stay.
    void agentWatermark()
    {
        const QString path = CommonFun::getWatermarkBackground(QString(), QString(), true);
        QCOMPARE(path, CommonFun::getWatermarkDir() + QStringLiteral("u1_Agent.png"));
        QCOMPARE(QImage(path).pixelColor(1, 1), QColor(QStringLiteral("#f9f9f9")));
        // Reused whenever it exists.
        QVERIFY(writeFile(path, "kept"));
        QCOMPARE(CommonFun::getWatermarkBackground(QString(), QString(), true), path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("kept"));
    }

    // A background that is not on disk is no background: no path, no digest.
    void watermarkNotSavedGivesNoPath_data()
    {
        QTest::addColumn<bool>("agent");
        QTest::addColumn<bool>("link");
        QTest::newRow("folder in the way") << false << false;
        QTest::newRow("link planted") << false << true;
        QTest::newRow("agent, folder in the way") << true << false;
        QTest::newRow("agent, link planted") << true << true;
    }

    // Occupies the target name beforehand, with a folder or with a link, and expects an empty path
    // back in either case.
    void watermarkNotSavedGivesNoPath()
    {
        QFETCH(bool, agent);
        QFETCH(bool, link);
        SysUIData skin;
        skin.setPackId(QStringLiteral("Taohua"));
        skin.setChatWidgetBGColor(QStringLiteral("#fcdce2"));
        m_context->setSysUIData(skin);
        const QString fileName = agent ? QStringLiteral("u1_Agent.png") : QStringLiteral("u1_Taohua.png");
        const QString target = CommonFun::getWatermarkDir() + fileName;
        // Sits beside the watermark folder and does not exist, so the link dangles. A save that
        // followed the link would create this file, which the later check would notice.
        const QString victim = QFileInfo(CommonFun::getWatermarkDir()).absolutePath() + QStringLiteral("/../victim.png");
        if (link)
            QVERIFY(QFile::link(victim, target));
        else
            QVERIFY(QDir().mkpath(target));

        QCOMPARE(CommonFun::getWatermarkBackground(QString(), QString(), agent), QString());
        QVERIFY(!QFileInfo::exists(victim));
        QCOMPARE(storedValue(QStringLiteral("/watermark/MD5_Taohua")), QString());
    }

    // The id contains path separators and parent steps. The folder part of the returned path must
    // still equal the watermark folder, so the id may affect the file name only.
    void watermarkUserIdStaysInFolder()
    {
        m_login->userId = QStringLiteral("../../escape");
        const QString path = CommonFun::getWatermarkBackground(QString(), QString(), true);
        QCOMPARE(QFileInfo(path).absolutePath() + QLatin1Char('/'), CommonFun::getWatermarkDir());
    }
};

// Creates the application object before the tests run, which QPixmap, QFont and the screen queries
// need.
QTEST_MAIN(TestSkin)
#include "tst_skin.moc"
