/*
 * Opens the skin chooser on prepared skin and bubble lists, checks what its two grids hold and
 * paint, and follows a pick from the mouse click to its effects. These are the current skin
 * record, the ini file, an event to the shell and the plugins, and a report to the service.
 * ServiceDouble owns the program context and answers the report, PluginBench records the plugins'
 * events, and ShellSkinReceiver those of the shell. A test sets the lists before it asks for the
 * chooser, and cleanup() closes the chooser before it finishes the double.
 */
#include "appcore/CLoadDefaultDataThread.h"
#include "mainwindow/CSkinChangeWidget.h"
#include "mainwindow/SkinBubbleTableView.h"
#include "mainwindow/SkinChangeDelegate.h"
#include "mainwindow/SkinSelectTableView.h"

#include "../http/ServiceDouble.h"
#include "../notify/PluginBench.h"

#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"

#include "HostileHeads.h"
#include "TestWait.h"
#include "WindowShots.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTranslator>
#include <QtTest>

#include <json/json.h>

namespace {

// The path whose requests count as skin reports; init() has it answered with code "0".
const QString SUBMIT = QStringLiteral("/center/client/log/submitLog.do");

// The shell's handler of the skin event: takes its copy of the record, as the real one does.
class ShellSkinReceiver : public QObject
{
public:
    // One entry for each skin event, in order of arrival, as "pack id/theme folder".
    QStringList packIds;

    bool event(QEvent* event) override
    {
        BaseEvent* busEvent = asBusEvent(event);
        if (!busEvent || busEvent->code != MainEventProcess::EVT_SKIN_CHANGED)
            return QObject::event(event);
        QDataStream in(busEvent->payload);
        // The payload carries the address of a heap copy of the record as a 64-bit number, not the
        // record itself.
        qint64 address = 0;
        in >> address;
        std::unique_ptr<SysUIData> skin = busEvent->takeHeapCopy<SysUIData>(address);
        // A theme pick gives "Personal2/Personal2"; a bubble pick changes only the folder and
        // gives "ThemeGreen/Bubble4".
        packIds << (skin ? skin->getPackId() + QLatin1Char('/') + skin->getThemeFolder() : QStringLiteral("<none>"));
        return true;
    }
};

// Must name the same plugins as initTestCase() loads, since expectBroadcast() waits for an event
// in each of them.
const char* const kSkinPlugins[] = {PLUGIN_ID_BRELINVIEW, PLUGIN_ID_HARRELVIEW, PLUGIN_ID_MISTOV,
                                    PLUGIN_ID_PESSAM,     PLUGIN_ID_TARNEL,     PLUGIN_ID_WENDRIX};

} // namespace

class TestSkinChange : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Tests switch m_bAirBubbleMode here to turn bubble picking on or off.
    CUserConfigCache m_cache;
    PluginBench m_plugins;
    ShellSkinReceiver m_shell;
    // Holds the preview pictures that theme() writes; the folder is removed along with this
    // object.
    QTemporaryDir m_pictures;
    QTranslator m_translator;
    QString m_shots;

    // A theme on the program's default skin, so its windows paint as in use.
    SysUIData theme(const QString& id, bool personal, const QColor& colour)
    {
        // A blank record makes getSysUIData() start from the default and not from a theme set
        // earlier. As a side effect the context is left with the blank record, so a caller that
        // wants a current theme must set it after this call.
        m_double.context().setSysUIData(SysUIData());
        SysUIData skin = CommonFun::getSysUIData();
        skin.setPackId(id);
        skin.setPackName(id + QStringLiteral("名"));
        skin.setThemeFolder(id);
        skin.setIsSkinPack(personal);
        skin.setSecondaryTextColor(QStringLiteral("#666666"));
        skin.setAccentTextColor(colour.name());
        QImage picture(180, 140, QImage::Format_RGB32);
        picture.fill(colour);
        // Named after the id, so a second theme with the same id overwrites the first one's
        // picture.
        const QString path = m_pictures.filePath(id + QStringLiteral(".png"));
        picture.save(path);
        skin.setPreviewBG(path);
        return skin;
    }

    // Fills the context with numbered entries, counted from 1, so that the tests can name a cell
    // by its id. A count of 0 leaves that group empty.
    void useLists(int colours, int personal, int packs)
    {
        QList<SysUIData> skins;
        // The hue moves on by 60 degrees and wraps at 360, so up to six colours differ: Colour1
        // has hue 60 and Colour4 has 240.
        for (int i = 1; i <= colours; ++i)
            skins << theme(QStringLiteral("Colour%1").arg(i), false, QColor::fromHsv(i * 60 % 360, 160, 200));
        // Steps of 90 degrees at a lower saturation set these apart from the colours above:
        // Personal1 has hue 90 and Personal2 has 180.
        for (int i = 1; i <= personal; ++i)
            skins << theme(QStringLiteral("Personal%1").arg(i), true, QColor::fromHsv(i * 90 % 360, 90, 160));
        QList<BubblePackData> bubbles;
        for (int i = 1; i <= packs; ++i) {
            // Odd numbers use Mint and even ones Sky, so two preview folders serve any number of
            // packs.
            const QString folder = i % 2 ? QStringLiteral("Mint") : QStringLiteral("Sky");
            BubblePackData pack;
            // The file name repeats the four margins given below, and its number lets bubblePick()
            // tell which pack was applied.
            pack.leftBubbleImage = QStringLiteral("images/Bubbles/bg_chat_%1_left_22_6_6_14.png").arg(i);
            pack.leftBubbleMargin = QStringLiteral("22px 6px 6px 14px");
            pack.rightBubbleImage = QStringLiteral("images/Bubbles/bg_chat_%1_right_22_14_6_6.png").arg(i);
            pack.rightBubbleMargin = QStringLiteral("22px 14px 6px 6px");
            pack.previewImage = QStringLiteral("Resources/NewBubbles/%1/preview.png").arg(folder);
            pack.packName = QStringLiteral("气泡%1").arg(i);
            pack.packId = QStringLiteral("Bubble%1").arg(i);
            bubbles << pack;
        }
        m_double.context().setSkinList(skins);
        m_double.context().setBubbleList(bubbles);
    }

    // Reads the ini file itself. A key that was not written gives an empty string, which
    // bubblePick() relies on for the skin name.
    QString stored(const char* key) const
    {
        QSettings settings(m_cache.m_strConfigIniPath, QSettings::IniFormat);
        settings.setIniCodec("UTF-8");
        return settings.value(QLatin1String(key)).toString();
    }

    // Ids of the cells, row by row: "#" a header, "-" an empty cell; a missing cell ends the row.
    static QStringList cells(const QStandardItemModel* model)
    {
        QStringList rows;
        for (int row = 0; row < model->rowCount(); ++row) {
            QStringList line;
            for (int column = 0; column < model->columnCount(); ++column) {
                const QStandardItem* item = model->item(row, column);
                // A cell without an item is not the same as an empty cell: the row "Colour4 -" has
                // an item with no id in its second column and no item in its third.
                if (!item)
                    break;
                const QString id = item->data(SkinCellRole::Id).toString();
                // The header flag is tested before the id, so a header reads "#" whatever its id
                // holds.
                line << (item->data(SkinCellRole::Header).toBool() ? QStringLiteral("#")
                                                                   : (id.isEmpty() ? QStringLiteral("-") : id));
            }
            rows << line.join(QLatin1Char(' '));
        }
        return rows;
    }

    static void click(SkinGridView* view, int row, int column)
    {
        const QModelIndex index = view->model()->index(row, column);
        // Scrolling comes first because visualRect() gives the position in the viewport as it is
        // scrolled now.
        view->scrollTo(index);
        const QRect cell = view->visualRect(index);
        // A point outside the viewport would miss the cell. A failure returns from this helper
        // before the click and marks the test as failed.
        QVERIFY(view->viewport()->rect().contains(cell.center()));
        // Sent to the viewport, since that is the widget of an item view that receives the mouse.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }

    // Every plugin and the shell received the skin event, the shell's copy naming the record.
    void expectBroadcast(const QString& shellRecord)
    {
        // The event may arrive after the pick has returned, so this waits. Comparing the whole
        // list checks both the record and that there is just one event.
        QTRY_COMPARE_WITH_TIMEOUT(m_shell.packIds, QStringList{shellRecord}, 10000);
        for (const char* plugin : kSkinPlugins)
            QTRY_COMPARE_WITH_TIMEOUT(PluginBench::received(plugin, {MainEventProcess::EVT_SKIN_CHANGED}).size(), 1, 10000);
    }

    // Waits for the single report, checks its type and returns its content as JSON. If a check
    // fails, the value returned may still be null, and the callers' own comparisons then fail too.
    Json::Value reported()
    {
        Json::Value root;
        // The checks sit in a lambda because a failing test macro executes a plain return, which a
        // function with a return value cannot contain.
        [&] {
            QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(SUBMIT).size(), 1, 15000);
            const LoopbackRequest request = m_double.requestsTo(SUBMIT).first();
            QCOMPARE(request.params.value(QStringLiteral("type")), QStringLiteral("10"));
            QVERIFY(Json::Reader().parse(request.params.value(QStringLiteral("content")).toStdString(), root));
        }();
        return root;
    }

    // A missing key gives a null value, which reads as an empty string, just like a key with an
    // empty value.
    static QString text(const Json::Value& root, const char* key) { return QString::fromStdString(root[key].asString()); }

    // Skin pictures are decoded on the cache's workers: the shot waits for them.
    void shoot(QWidget* widget, const QString& name)
    {
        QVERIFY(HostileHeads::settle());
        QVERIFY(WindowShots::shoot(widget, m_shots, name));
    }

private slots:
    void initTestCase()
    {
        QDir::setCurrent(QStringLiteral(VEMBRO_BIN_DIR));
        QVERIFY(m_pictures.isValid());
        QVERIFY(m_double.start());
        // The settings file lies in the double's own home, so the user's settings stay untouched.
        m_cache.m_strConfigIniPath = m_double.home().filePath(QStringLiteral("newConfig.ini"));
        m_double.context().setUserConfigCache(&m_cache);
        QVERIFY(m_plugins.load({QStringLiteral("BrelinView"), QStringLiteral("HarrelView"), QStringLiteral("Mistov")},
                               {QStringLiteral("Pessam"), QStringLiteral("Tarnel"), QStringLiteral("Wendrix")}));
        // The manager is given the address of a member, which is why cleanupTestCase() takes it
        // back.
        EventManager::instance()->setMainReceiver(&m_shell);
        if (m_translator.load(QStringLiteral("Resources/Language/IM_zh_CN.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_shots = qEnvironmentVariable("VEMBRO_SHOT_DIR");
    }

    void cleanupTestCase()
    {
        EventManager::instance()->setMainReceiver(nullptr);
        m_double.stop();
    }

    void init()
    {
        m_double.reset();
        m_double.answerAt(SUBMIT, 200, "{\"code\":\"0\"}");
        QFile::remove(m_cache.m_strConfigIniPath);
        m_cache.m_bAirBubbleMode = true;
        // theme() blanks the current record, but as an argument it is evaluated before the setter
        // runs, so ThemeGreen is what the context holds afterwards.
        m_double.context().setSysUIData(theme(QStringLiteral("ThemeGreen"), false, QColor(QStringLiteral("#2bb673"))));
        m_shell.packIds.clear();
        for (const char* plugin : kSkinPlugins)
            PluginBench::clear(plugin);
    }

    void cleanup()
    {
        // Looks through the open windows instead of calling instance(), which would create a
        // chooser where none is open.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (QPointer<CSkinChangeWidget> open = qobject_cast<CSkinChangeWidget*>(window)) {
                open->slot_close();
                // The window need not be destroyed yet when slot_close() returns. The QPointer
                // turns null once it is, and only then does cleanup go on.
                QTRY_VERIFY(open.isNull());
            }
        }
        // Comes after the choosers are gone, so none of them can still use the double while it
        // finishes.
        QVERIFY(m_double.finish());
    }

    void gridsFollowTheLists_data()
    {
        QTest::addColumn<int>("colours");
        QTest::addColumn<int>("personal");
        QTest::addColumn<int>("packs");
        QTest::addColumn<QStringList>("themeCells");
        QTest::addColumn<QStringList>("bubbleCells");
        // Three columns: four colours take one full row and start a second. The personal themes do
        // not fill up that row but follow under a heading of their own.
        QTest::newRow("4+2 themes, 3 packs")
            << 4 << 2 << 3
            << QStringList{"# # #", "Colour1 Colour2 Colour3", "Colour4 -", "# # #", "Personal1 Personal2 -"}
            << QStringList{"# # #", "Bubble1 Bubble2 Bubble3"};
        // The fourth pack starts a new row, while the theme grid stays as in the row above.
        QTest::newRow("4 packs") << 4 << 2 << 4
                                 << QStringList{"# # #", "Colour1 Colour2 Colour3", "Colour4 -", "# # #",
                                                "Personal1 Personal2 -"}
                                 << QStringList{"# # #", "Bubble1 Bubble2 Bubble3", "Bubble4 -"};
        // Headings stay when there is nothing under them: two in the theme grid, one in the bubble
        // grid.
        QTest::newRow("empty lists") << 0 << 0 << 0 << QStringList{"# # #", "# # #"} << QStringList{"# # #"};
    }

    void gridsFollowTheLists()
    {
        QFETCH(int, colours);
        QFETCH(int, personal);
        QFETCH(int, packs);
        QFETCH(QStringList, themeCells);
        QFETCH(QStringList, bubbleCells);
        useLists(colours, personal, packs);
        CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
        auto* themes = chooser->findChild<SkinSelectTableView*>();
        auto* bubbles = chooser->findChild<SkinBubbleTableView*>();
        QCOMPARE(cells(themes->gridModel()), themeCells);
        QCOMPARE(cells(bubbles->gridModel()), bubbleCells);
        QCOMPARE(themes->columnWidth(2), DpiScale::scaleValue(190));
        QCOMPARE(themes->rowHeight(0), DpiScale::scaleValue(30));
        // Row 1 is the first row of themes only if there are colours. With none it is the second
        // heading, so the height of a theme row does not apply.
        if (colours > 0)
            QCOMPARE(themes->rowHeight(1), DpiScale::scaleValue(180));
    }

    void skinPicturesFromOutside_data() { HostileHeads::addRows(); }

    // A theme's picture may come from the service: the grid decodes it once, on a worker, at the
    // size drawn; the paint that first asks for it draws without it. What is refused shows
    // nothing; no FIFO is opened; memory stays bounded.
    void skinPicturesFromOutside()
    {
        QFETCH(QString, name);
        QFETCH(bool, red);
        // Lives to the end of the test, since both the picture's path and the record of opened
        // FIFOs come from it.
        const HostileHeads::Row row(name);
        QVERIFY(row.isValid());
        // The theme's own picture is blue, so red in the cell can only come from the picture set
        // below.
        SysUIData skin = theme(QStringLiteral("Colour1"), false, QColor(Qt::blue));
        skin.setPreviewBG(row.path());
        m_double.context().setSkinList({skin});
        m_double.context().setBubbleList({});
        CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
        auto* themes = chooser->findChild<SkinSelectTableView*>();
        // Declared outside the lambda because the pixels are compared after the measurement has
        // ended.
        QImage first;
        QImage shown;
        // Showing, painting and decoding all happen inside the measured call, so the peak covers
        // each of them.
        const qint64 grown = HostilePictures::peakGrowthMiB([&] {
            chooser->show();
            // This paint is the one that asks for the picture, so it must come out without red.
            first = themes->viewport()->grab().toImage();
            themes->viewport()->grab();
            // A failure returns from the lambda only; shown then stays a null image.
            QVERIFY(HostileHeads::settle());
            shown = themes->viewport()->grab().toImage();
        });
        QVERIFY2(grown < HostileHeads::workerBoundMiB(name), qPrintable(QStringLiteral("%1 MiB").arg(grown)));
        QVERIFY2(row.fifosOpened().isEmpty(), qPrintable(row.fifosOpened().join(QLatin1Char(' '))));
        // Row 0 is the heading, so the only theme sits at row 1, column 0.
        const QRect cell = themes->visualRect(themes->model()->index(1, 0));
        // Takes off the gap on the right and the name band below, then finds the middle of the
        // picture: at scale 1 a cell of 190 by 180 leaves 180 by 150. The grabbed image is in
        // device pixels, hence the ratio.
        const QPoint centre =
            cell.adjusted(0, 0, -DpiScale::scaleValue(10), -DpiScale::scaleValue(30)).center() * shown.devicePixelRatio();
        QVERIFY(!HostileHeads::isRed(first.pixelColor(centre)));
        QCOMPARE(HostileHeads::isRed(shown.pixelColor(centre)), red);
    }

    void builtInThemesShow_data()
    {
        QTest::addColumn<QString>("language");
        QTest::newRow("zh_CN") << "zh_CN";
        QTest::newRow("en") << "en";
    }

    // The program's own themes: every cell shows its preview (a picture of the program's
    // resources) and its name.
    void builtInThemesShow()
    {
        QFETCH(QString, language);
        QList<SysUIData> skins;
        // The skins come from the program's own loader and not from useLists(), so the pictures
        // under test are the real ones.
        QVERIFY(CLoadDefaultDataThread::buildSkinList(language, &skins));
        // Every language has cells under the personality heading, not only its colours.
        QVERIFY(std::any_of(skins.cbegin(), skins.cend(), [](const SysUIData& skin) { return skin.getIsSkinPack(); }));
        m_double.context().setSkinList(skins);
        m_double.context().setBubbleList({});
        CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
        auto* themes = chooser->findChild<SkinSelectTableView*>();
        chooser->show();
        const QStandardItemModel* model = themes->gridModel();
        const int inset = DpiScale::scaleValue(10);
        int seen = 0;
        for (int row = 0; row < model->rowCount(); ++row) {
            for (int column = 0; column < model->columnCount(); ++column) {
                const QStandardItem* item = model->item(row, column);
                // Skips columns without an item, headings and empty filler cells, so seen counts
                // only cells that carry a skin.
                if (!item || item->data(SkinCellRole::Header).toBool() || item->data(SkinCellRole::Id).toString().isEmpty())
                    continue;
                const QString id = item->data(SkinCellRole::Id).toString();
                QVERIFY2(!item->data(SkinCellRole::Name).toString().isEmpty(), qPrintable(id));
                // Only what lies in the viewport is grabbed, so each cell is scrolled into view
                // first.
                themes->scrollTo(model->index(row, column));
                // This paint requests the picture. Its result is dropped, and the grab after
                // settle() is the one examined.
                themes->viewport()->grab();
                QVERIFY(HostileHeads::settle(TestWait::bound(2000)));
                const QImage shown = themes->viewport()->grab().toImage();
                const qreal ratio = shown.devicePixelRatio();
                const QRect cell = themes->visualRect(model->index(row, column));
                const QRect area = cell.adjusted(0, 0, -inset, -DpiScale::scaleValue(30));
                // Taken half a gap in from the top right corner, to the right of the picture and
                // above the name, so it gives the plain background colour.
                const QColor ground = shown.pixelColor((cell.topRight() + QPoint(-inset / 2, inset / 2)) * ratio);
                // A picture: several colours over its area. A name: ink in the band below it.
                QSet<QRgb> colours;
                // Samples the middle of each tile in an 8 by 8 division: over a width of 180 the
                // offsets run 11, 33 and so on up to 168, which keeps clear of the edges.
                for (int y = 0; y < 8; ++y) {
                    for (int x = 0; x < 8; ++x)
                        colours.insert(shown.pixel((area.topLeft() + QPoint(area.width() * (2 * x + 1) / 16, area.height() * (2 * y + 1) / 16)) * ratio));
                }
                // A plain fill or an unpainted area would give a single colour, so at least three
                // are asked for.
                QVERIFY2(colours.size() >= 3, qPrintable(id));
                const QRect band(area.bottomLeft() * ratio, (cell.bottomRight() - QPoint(inset, inset)) * ratio);
                int ink = 0;
                for (int y = band.top(); y <= band.bottom(); ++y) {
                    for (int x = band.left(); x <= band.right(); ++x)
                        ink += shown.pixelColor(x, y) != ground ? 1 : 0;
                }
                QVERIFY2(ink > 10, qPrintable(id));
                ++seen;
            }
        }
        // Ties the cells checked to the skins supplied. Without it an empty grid would pass, as
        // the loop would have nothing to test.
        QCOMPARE(seen, skins.size());
    }

    void themePick()
    {
        useLists(4, 2, 3);
        CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
        chooser->show();
        shoot(chooser, QStringLiteral("CSkinChangeWidget-themes"));
        // Row 0 is a heading, rows 1 and 2 hold the four colours, row 3 is the second heading and
        // row 4 the personal themes, so column 1 is Personal2.
        click(chooser->findChild<SkinSelectTableView*>(), 4, 1);
        // The record and the file are compared without waiting, so both have to be changed by the
        // time click() returns.
        QCOMPARE(CommonFun::getSysUIData().getPackId(), QStringLiteral("Personal2"));
        QCOMPARE(stored("/SkinSetting/SkinName"), QStringLiteral("Personal2"));
        // A theme brings its own bubbles, so the bubble key takes the theme's id as well.
        QCOMPARE(stored("/SkinSetting/ChatBubble"), QStringLiteral("Personal2"));
        expectBroadcast(QStringLiteral("Personal2/Personal2"));
        const Json::Value root = reported();
        QCOMPARE(text(root, "clientResource"), QStringLiteral("pc"));
        QCOMPARE(text(root, "pcTheme"), QStringLiteral("Personal2"));
        QCOMPARE(text(root, "mobileTheme"), QString());
        QCOMPARE(text(root, "pcBubble"), QStringLiteral("Personal2"));
    }

    void bubblePick()
    {
        useLists(4, 2, 4);
        CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
        chooser->show();
        // The bubble grid must be the page on show before it is clicked, because the chooser opens
        // with the themes.
        chooser->slot_BubbleWidgetShow();
        QCOMPARE(chooser->findChild<QStackedWidget*>()->currentIndex(), 1);
        QVERIFY(chooser->findChild<QPushButton*>(QStringLiteral("btnBubble"))->isChecked());
        QVERIFY(!chooser->findChild<QPushButton*>(QStringLiteral("btnTheme"))->isChecked());
        shoot(chooser, QStringLiteral("CSkinChangeWidget-bubbles"));
        // Row 1 holds the first three packs, so the fourth is at row 2, column 0.
        click(chooser->findChild<SkinBubbleTableView*>(), 2, 0);
        const SysUIData skin = CommonFun::getSysUIData();
        // A bubble pick keeps the theme's id; the folder and the two bubble images are what come
        // from the pack.
        QCOMPARE(skin.getPackId(), QStringLiteral("ThemeGreen"));
        QCOMPARE(skin.getThemeFolder(), QStringLiteral("Bubble4"));
        // Only the file name is looked for, so the check does not depend on the folder in front of
        // it.
        QVERIFY(skin.getRightBubbleImage().contains(QStringLiteral("bg_chat_4_right_22_14_6_6.png")));
        QVERIFY(skin.getLeftBubbleImage().contains(QStringLiteral("bg_chat_4_left_22_6_6_14.png")));
        QCOMPARE(stored("/SkinSetting/ChatBubble"), QStringLiteral("Bubble4"));
        // init() removed the file, so an empty value shows that a bubble pick does not write the
        // skin name.
        QCOMPARE(stored("/SkinSetting/SkinName"), QString());
        expectBroadcast(QStringLiteral("ThemeGreen/Bubble4"));
        const Json::Value root = reported();
        // The report names the theme that stays in use together with the newly picked bubble.
        QCOMPARE(text(root, "pcTheme"), QStringLiteral("ThemeGreen"));
        QCOMPARE(text(root, "pcBubble"), QStringLiteral("Bubble4"));
    }

    // Clicks that pick nothing: no change, no event, no report.
    void clicksThatPickNothing_data()
    {
        QTest::addColumn<bool>("bubbleGrid");
        QTest::addColumn<bool>("bubbleMode");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::newRow("theme header") << false << true << 0 << 0;
        // With four colours, row 2 holds Colour4 and then an empty cell, which is the one clicked
        // here.
        QTest::newRow("empty theme cell") << false << true << 2 << 1;
        QTest::newRow("bubble header") << true << true << 0 << 1;
        // Row 1, column 0 is a real pack, Bubble1, so only the switched-off mode keeps the click
        // from picking it.
        QTest::newRow("bubble, mode off") << true << false << 1 << 0;
    }

    void clicksThatPickNothing()
    {
        QFETCH(bool, bubbleGrid);
        QFETCH(bool, bubbleMode);
        QFETCH(int, row);
        QFETCH(int, column);
        useLists(4, 2, 3);
        // Set before the chooser is asked for, so the mode is in place for its whole life.
        m_cache.m_bAirBubbleMode = bubbleMode;
        CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
        chooser->show();
        SkinGridView* view = chooser->findChild<SkinSelectTableView*>();
        if (bubbleGrid) {
            chooser->slot_BubbleWidgetShow();
            view = chooser->findChild<SkinBubbleTableView*>();
        }
        // Sent by hand, so the result does not depend on where the real pointer is.
        QEvent enter(QEvent::Enter);
        QCoreApplication::sendEvent(view, &enter);
        // Entering the grid turns the delegate's hover on only while the bubble mode is on.
        QCOMPARE(view->delegate()->hover(), bubbleMode);
        click(view, row, column);
        // A pick would have posted its skin event by now, and sent its report before that.
        m_double.settle(3);
        // A pick would have put its own id here, as bubblePick() shows for Bubble4.
        QCOMPARE(CommonFun::getSysUIData().getThemeFolder(), QStringLiteral("ThemeGreen"));
        // The file was removed in init(), so finding one would mean that the click had stored
        // something.
        QVERIFY(!QFile::exists(m_cache.m_strConfigIniPath));
        QVERIFY(m_shell.packIds.isEmpty());
        QCOMPARE(m_double.requestsTo(SUBMIT).size(), 0);
    }

    void skinChangeRecoloursTabs()
    {
        useLists(1, 0, 0);
        CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
        // QColor::name() writes "#rrggbb" in lower case, so the accent colour set here is the very
        // text searched for in both style sheets.
        chooser->slot_skinChange(theme(QStringLiteral("Red"), false, QColor(QStringLiteral("#e0301e"))));
        QVERIFY(chooser->findChild<QPushButton*>(QStringLiteral("btnTheme"))->styleSheet().contains(QStringLiteral("#e0301e")));
        QVERIFY(chooser->findChild<QPushButton*>(QStringLiteral("btnBubble"))->styleSheet().contains(QStringLiteral("#e0301e")));
    }

    void oneWindowWhileOpen()
    {
        useLists(1, 0, 0);
        // A QPointer, so the test can see when the window is really gone.
        QPointer<CSkinChangeWidget> first = CSkinChangeWidget::instance();
        // While the window is open, a second call must give the same object.
        QCOMPARE(CSkinChangeWidget::instance(), first.data());
        first->slot_close();
        QTRY_VERIFY(first.isNull());
        // After the first window is destroyed, instance() has to make a new one instead of
        // returning the old pointer.
        QVERIFY(CSkinChangeWidget::instance() != nullptr);
    }
};

QTEST_MAIN(TestSkinChange)
#include "tst_skinchange.moc"
