/*
 * Supplies the active skin to the program and draws the pictures that depend on it, from icon
 * glyphs to chat backgrounds and watermark files. The skin lives in CGlobalData; getSysUIData
 * fills it with the green default while its pack id is empty, and the background painters read
 * their colours and picture paths through it. Watermark pictures are saved through savePng, and
 * apart from the agent one their MD5 digest goes into the signed-in user's settings, so a later
 * call can reuse the file instead of painting it again. The icon font is kept in one process-wide
 * state behind a mutex.
 */
#include "common/CommonFun.h"
#include "common/ScreenUnderCursor.h"

#include "common/CGlobalData.h"
#include "common/BuiltInSkin.h"
#include "common/CLogManger.h"
#include "common/CUserConfigCache.h"
#include "common/DpiScale.h"
#include "constants/SkinThemeBundle.h"

#include <QBrush>
#include <QCoreApplication>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSize>
#include <QTransform>

#include <cmath>

namespace {

const char* const kIconFontFile = "Resources/BaseConfig/korvelimiconfont.ttf";

// Referencing the bundle keeps it linked into every program that uses the skin helpers.
[[maybe_unused]] const bool s_bundleRegistered = SkinThemeBundle::ensureRegistered();

// Overwrites the skin field by field; a field not named here keeps what the object held before.
// green() passes a fresh object, getSysUIData the one stored in CGlobalData.
void fillDefaultSkin(SysUIData& d)
{
    const QString pack = QStringLiteral("ThemeGreen");
    const QString theme = QStringLiteral("#34BB9C");
    const QString text = QStringLiteral("#333333");

    d.setIsSkinPack(false);
    // A non-empty pack id is what getSysUIData takes as the sign of a filled skin, so it must not
    // be left out.
    d.setPackId(pack);
    // Only the shown name is translated; the pack id and the theme folder stay the same in every
    // language.
    d.setPackName(QObject::tr("ThemeGreen"));
    d.setThemeColor(theme);
    d.setMainWidgetLeftColorBegin(theme);
    d.setMainWidgetLeftColorEnd(theme);
    d.setChatWidgetBGColor(QStringLiteral("#f7f7f7"));
    d.setNormalWidgetLeftColor(QStringLiteral("#ffffff"));
    d.setNormalWidgetRightColor(QStringLiteral("#f7f7f7"));
    d.setListHoverColor(QStringLiteral("#f2f2f2"));
    d.setListSelectColor(QStringLiteral("#eeeff1"));
    d.setWaterMarkColor(QStringLiteral("#e1e2e1"));
    d.setMainWidgetIconNormalColor(QStringLiteral("#ffffff"));
    d.setMainWidgetIconPressColor(QStringLiteral("#ffffff"));
    d.setChatTitleColor(QStringLiteral("#7c7c7c"));
    d.setNailMsgBGColor(QStringLiteral("#ebfaeb"));
    d.setNailMsgNameColor(theme);
    d.setLeftBubbleImage(QStringLiteral("images/Bubbles/bg_chat_bubble_default_left_22_3_3_9.png"));
    d.setRightBubbleImage(QStringLiteral("images/Bubbles/bg_chat_bubble_default_right_22_9_3_3.png"));
    d.setThemeFolder(pack);

    // The pack id doubles as the theme key under which the bundle looks up the pictures.
    BuiltInSkin::setIcons(d, pack);

    // Palette colours 1 to 21; 3, 8, 9, 13 and 20 follow the theme colour.
    d.setButtonBorderColor(QStringLiteral("#e0e0e0"));
    d.setButtonBgColor(QStringLiteral("#ffffff"));
    d.setAccentColor(theme);
    d.setButtonDisabledBgColor(QStringLiteral("#ffffff"));
    d.setButtonTextColor(text);
    d.setButtonHoverTextColor(QStringLiteral("#ffffff"));
    d.setButtonDisabledTextColor(QStringLiteral("#999999"));
    d.setFillButtonBgColor(theme);
    d.setFillButtonHoverBgColor(theme);
    d.setFillButtonDisabledBgColor(QStringLiteral("#c8c8c8"));
    d.setFillButtonTextColor(QStringLiteral("#ffffff"));
    d.setSecondaryTextColor(QStringLiteral("#7c7c7c"));
    d.setAccentTextColor(theme);
    d.setIconButtonHoverColor(QStringLiteral("#7c7c7c"));
    d.setIconButtonLightHoverColor(QStringLiteral("#e0e0e0"));
    d.setIconButtonAlertColor(QStringLiteral("#e6513d"));
    d.setIconDisabledColor(QStringLiteral("#c8c8c8"));
    d.setEditBgColor(QStringLiteral("#eeeff1"));
    d.setEditBorderColor(QStringLiteral("#e0e0e0"));
    d.setEditHoverBorderColor(theme);
    d.setEditSeparatorColor(QStringLiteral("#e0e0e0"));

    // One fragment per state: this base one carries size, spacing and text colour, with %1
    // becoming #333333, while the hover and checked ones only swap the indicator picture.
    d.setCheckBoxStyle(
        QStringLiteral("QCheckBox{color:%1;spacing: 10px;}\t"
                       "QCheckBox::indicator{width: 16px;height: 16px;}"
                       "QCheckBox::indicator:unchecked{border-image: "
                       "url(Resources/images/icon/btn_checkbox_normal.png);}")
            .arg(text));
    d.setCheckBoxUncheckedHoverStyle(
        QStringLiteral("QCheckBox::indicator:unchecked:hover{border-image: "
                       "url(Resources/images/icon/btn_checkbox_normal_hover.png);}"));
    d.setCheckBoxCheckedStyle(
        QStringLiteral("QCheckBox::indicator:checked {border-image: "
                       "url(Resources/images/icon/btn_checkbox_pressed.png);}"));
    d.setCheckBoxCheckedHoverStyle(
        QStringLiteral("QCheckBox::indicator:checked:hover {border-image: "
                       "url(Resources/images/icon/btn_checkbox_pressed_hover.png);}"));
    d.setCheckBoxDisabledStyle(
        QStringLiteral("QCheckBox::indicator:disabled {border-image: "
                       "url(Resources/images/icon/btn_checkbox_disable.png);color:%1;}")
            .arg(text));
    // Split by state like the check box fragments; the base one also fixes the font size at 12px.
    d.setRadioButtonStyle(
        QStringLiteral("QRadioButton{font: 12px '微软雅黑';color:%1;}"
                       "QRadioButton::indicator{width: 16px;height: 16px;}"
                       "QRadioButton::indicator:unchecked{border-image: "
                       "url(Resources/images/icon/btn_radio_normal.png);\t}")
            .arg(text));
    d.setRadioButtonUncheckedHoverStyle(
        QStringLiteral("QRadioButton::indicator:unchecked:hover{border-image: "
                       "url(Resources/images/icon/btn_radio_hover.png);}"));
    d.setRadioButtonCheckedStyle(
        QStringLiteral("QRadioButton::indicator:checked{border-image: "
                       "url(Resources/images/icon/btn_radio_pressed.png);}"));
    d.setRadioButtonCheckedHoverStyle(
        QStringLiteral("QRadioButton::indicator:checked:hover{border-image: "
                       "url(Resources/images/icon/btn_radio_pressed_hover.png);}"));
    d.setRadioButtonDisabledStyle(
        QStringLiteral("QRadioButton::indicator:disabled{border-image: "
                       "url(Resources/images/icon/btn_radio_disable.png);color:%1;}")
            .arg(text));
}

} // namespace

// Builds a new object on each call and leaves CGlobalData alone, so the caller may change the
// result without touching the active skin.
SysUIData BuiltInSkin::green()
{
    SysUIData skin;
    fillDefaultSkin(skin);
    return skin;
}

// Sets the preview picture and the normal and pressed icon pairs; the pressed icons come from the
// files ending in _hover. Other fields of the skin stay as they are.
void BuiltInSkin::setIcons(SysUIData& skin, const QString& themeKey)
{
    skin.setPreviewBG(SkinThemeBundle::picturePath(themeKey, QStringLiteral("bg_preview.png")));
    // Holds themeKey by reference, which is fine as long as the lambda is used only inside this
    // call.
    const auto icon = [&themeKey](const char* name) {
        return SkinThemeBundle::picturePath(themeKey, QLatin1String(name));
    };
    skin.setChatIcon(icon("icon_message.png"));
    skin.setChatIconPress(icon("icon_message_hover.png"));
    skin.setMainListIcon(icon("icon_contact.png"));
    skin.setMainListIconPress(icon("icon_contact_hover.png"));
    skin.setApplicationIcon(icon("icon_appmanage.png"));
    skin.setApplicationIconPress(icon("icon_appmanage_hover.png"));
    skin.setSocialityIcon(icon("icon_dynamic.png"));
    skin.setSocialityIconPress(icon("icon_dynamic_hover.png"));
    skin.setWorkBenchIcon(icon("icon_appNew.png"));
    skin.setWorkBenchIconPress(icon("icon_appNew_hover.png"));
}

namespace {

// The icon font is registered once it is found; while the file is missing every call
// looks again, so a font that arrives later (tests, a repaired install) is still used.
struct IconFontState
{
    // Guards the three members below. getIconFont holds it from the check to the registration, so
    // two threads cannot register the file twice.
    QMutex mutex;
    // -1 until a file has been registered and has given a family name; after that the lookup is
    // skipped.
    int fontId = -1;
    QString family;
    QFont font;
};

// Created on first use, so it does not depend on the order in which static objects of other files
// are built.
IconFontState& iconFontState()
{
    static IconFontState state;
    return state;
}

// The working folder first, as the program is started from its own folder on Windows;
// then beside the program, which is where it lies on Linux.
QString findIconFontFile()
{
    const QString relative = QString::fromLatin1(kIconFontFile);
    // A relative path is resolved against the current working folder, so the answer can change
    // when that folder does.
    if (QFileInfo(relative).isFile())
        return relative;
    // applicationDirPath needs an application object; without one only the working folder is
    // searched.
    if (QCoreApplication::instance()) {
        const QString besideProgram = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative;
        if (QFileInfo(besideProgram).isFile())
            return besideProgram;
    }
    // An empty path makes getIconFont skip the registration and try again on its next call.
    return QString();
}

// "微软雅黑" is not installed here; Noto Sans CJK SC stands in for it.
QFont watermarkFont()
{
    QFont font(QStringLiteral("Microsoft YaHei"));
    // The order matters: the first family is preferred and the second is used where the first is
    // absent.
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("Noto Sans CJK SC")});
    // Pixels rather than points, so the measured text does not depend on the screen's DPI.
    font.setPixelSize(14);
    return font;
}

// The signed-in user's newConfig.ini; empty before sign-in.
QString userSettingsPath()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    if (!cache || cache->m_strConfigIniPath.isEmpty())
        return QString();
    // Made absolute so that the same file is meant even if the working folder changes later.
    return QFileInfo(cache->m_strConfigIniPath).absoluteFilePath();
}

// The word 00000005 gives /watermark/MD5_00000005. The user is not part of the key because the
// settings file already belongs to one user.
QString watermarkKey(const QString& word)
{
    return QStringLiteral("/watermark/") + QStringLiteral("MD5_") + word;
}

// True when the file exists and its digest is the one stored under key.
bool storedDigestMatches(const QString& settingsPath, const QString& key, const QString& file)
{
    // Before sign-in there is no settings path, so no digest can match and the callers paint the
    // picture again.
    if (settingsPath.isEmpty() || !QFileInfo(file).isFile())
        return false;
    // A key that was never written reads back as the empty default, which the next line refuses
    // even if the file's own digest were empty too.
    const QString stored = CommonFun::getConfigValue(settingsPath, key, QString()).toString();
    return !stored.isEmpty() && stored == CommonFun::getFileMd5(file);
}

// Hashes the file as it lies on disk, so it must run after a successful save. Without a settings
// path nothing is stored.
void storeDigest(const QString& settingsPath, const QString& key, const QString& file)
{
    if (settingsPath.isEmpty())
        return;
    CommonFun::setConfigValueAsync(settingsPath, key, CommonFun::getFileMd5(file), 1);
}

// Replaces the file in one step, so a reader never sees half a picture.
// Never through a link planted at the path.
bool savePng(const QPixmap& pixmap, const QString& path)
{
    const QFileInfo info(path);
    // An empty result from saveFileInFolder counts as failure. The path is split because that
    // function takes folder and file name separately.
    return !CommonFun::saveFileInFolder(info.absolutePath(), info.fileName(), [&](QIODevice* device) {
        // The format is named outright, so it does not hang on the suffix of whatever file the
        // device writes to.
        return pixmap.save(device, "png");
    }).isEmpty();
}

} // namespace

// Returns a copy of the active skin and installs the default one when none is set. Without a
// CGlobalData the caller gets a bare SysUIData with no default colours.
SysUIData CommonFun::getSysUIData()
{
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return SysUIData();
    SysUIData data = context->getSysUIData();
    if (!data.getPackId().isEmpty())
        return data;
    fillDefaultSkin(data);
    // Stored back so that the next call returns early and other readers of CGlobalData see the
    // same default.
    context->setSysUIData(data);
    return data;
}

void CommonFun::setSysUIData(const SysUIData& data)
{
    CGlobalData* context = CGlobalData::instance();
    if (!context)
        return;
    SysUIData current = context->getSysUIData();
    if (!current.isEmpty())
        current.assign(data);
    context->setSysUIData(current);
}

// A font held by CGlobalData wins and is returned as a copy. Otherwise the font file is registered
// once under the lock, and the caller gets its own 12 pixel copy to resize freely.
QFont CommonFun::getIconFont()
{
    if (CGlobalData* context = CGlobalData::instance()) {
        if (QFont* font = context->getIconFont())
            return *font;
    }

    IconFontState& state = iconFontState();
    QMutexLocker locker(&state.mutex);
    if (state.fontId < 0) {
        const QString file = findIconFontFile();
        // The font database needs a QGuiApplication, not just a QCoreApplication. Without one the
        // id stays -1 and a later call tries again.
        if (!file.isEmpty() && qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            const int id = QFontDatabase::addApplicationFont(file);
            // Registration can fail with -1, or succeed without yielding a family; in both cases
            // the list is empty and the font is not used.
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (!families.isEmpty()) {
                state.fontId = id;
                state.family = families.first();
                state.font = QFont(state.family);
            } else {
                // Each call retries while the id is -1, so a file that loaded without a family is
                // unregistered here or it would be registered again every time.
                if (id >= 0)
                    QFontDatabase::removeApplicationFont(id);
                IMLOG_WARN << "icon font cannot be registered" << "\n";
            }
        }
    }

    // Without the file the glyphs cannot show, but sizes and layout stay right.
    QFont font = state.fontId >= 0 ? state.font : QFont();
    font.setPixelSize(12);
    font.setStyleStrategy(QFont::PreferAntialias);
    if (state.fontId >= 0)
        state.font = font;
    return font;
}

// Draws the glyph centred on a transparent picture. The size is used as given; only pixelSize goes
// through DpiScale, so a large scale can push the glyph beyond the picture's edge.
QPixmap CommonFun::getIconFontPixmap(const QString& glyph, const QColor& colour, const QSize& size,
                                     int pixelSize)
{
    if (size.isEmpty())
        return QPixmap();
    QImage image(size, QImage::Format_ARGB32);
    // A new QImage holds undefined memory, so it is cleared to transparent before painting.
    image.fill(0);

    QPainter painter(&image);
    // Paints beneath what is already there; on a fully transparent image the glyph comes out
    // unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    QPen pen = painter.pen();
    pen.setColor(colour);
    painter.setPen(pen);
    QFont font = getIconFont();
    // Qt accepts only pixel sizes above 0, so a value scaled down to 0 is raised to 1.
    font.setPixelSize(qMax(1, DpiScale::scaleValue(pixelSize)));
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, glyph);
    painter.end();
    return QPixmap::fromImage(image);
}

// Picks a private-use character that shows only in a font defining it, such as the icon font.
// Variant 0 tells several kinds apart: kind 3 gives 0xE627. The other variants only separate kind
// 0 from the rest, so kind 3 with variant 1 gives 0xE6A1. An unknown variant, negative ones
// included, takes the last pair.
QString CommonFun::getStatusIconGlyph(int kind, int variant)
{
    ushort code = 0;
    if (variant == 0) {
        if (kind == 0)
            code = 0xE628;
        else if (kind == 2 || kind == 3)
            code = 0xE627;
        else if (kind == 4)
            code = 0xE626;
        else
            code = 0xE625;
    } else if (variant == 1) {
        code = kind == 0 ? 0xE698 : 0xE6A1;
    } else if (variant == 2) {
        code = kind == 0 ? 0xE699 : 0xE69E;
    } else {
        code = kind == 0 ? 0xF624 : 0xE62D;
    }
    return QString(QChar(code));
}

QString CommonFun::getSessionGroupIcon(qint64 index)
{
    // The index counts from 0 and the files from 1: 0 gives SessionGroup1 and 3 gives
    // SessionGroup4, while -1 or 7 falls back to SessionGroup1.
    const qint64 number = (index < 0 || index > 3) ? 1 : index + 1;
    return QStringLiteral("Resources/images/SessionGroupIcon/SessionGroup%1.png").arg(number);
}

// Paints three layers in order: ground colour, pattern strip, picture. It covers the full screen
// geometry, while getWatermarkBackground covers only the available area without task bars.
QPixmap CommonFun::getChatBackgroundPixmap()
{
    const SysUIData skin = getSysUIData();
    QScreen* screen = screenUnderCursor();
    if (!screen)
        return QPixmap();

    QPixmap pixmap(screen->geometry().size());
    QColor ground;
    ground.setNamedColor(skin.getChatWidgetBGColor());
    pixmap.fill(ground);

    QPainter painter(&pixmap);
    if (!skin.getChatWidgetBGPattern().isEmpty()) {
        const QPixmap pattern(skin.getChatWidgetBGPattern());
        // The brush tiles the pattern sideways, and the rectangle is one pattern high, so a single
        // strip runs along the top. A 200 pixel wide pattern on 1920 pixels gives nine whole tiles
        // and a piece of 120.
        if (!pattern.isNull())
            painter.fillRect(QRect(0, 0, pixmap.width(), pattern.height()), QBrush(pattern));
    }
    if (!skin.getChatWidgetBG().isEmpty()) {
        const QPixmap picture(skin.getChatWidgetBG());
        // Drawn unscaled from the top left corner and last, so it covers the strip where both
        // overlap.
        if (!picture.isNull())
            painter.drawPixmap(0, 0, picture);
    }
    painter.end();
    return pixmap;
}

// Stretches a picture without distorting its corners by cutting it into three rows and three
// columns. A source or target too small for the cut is scaled as a whole, and a null source or
// empty size gives a null pixmap.
QPixmap CommonFun::paintNineSlice(const QSize& size, const QPixmap& source)
{
    if (size.isEmpty())
        return QPixmap();
    const int W = size.width();
    const int H = size.height();
    const int w = source.width();
    const int h = source.height();
    // Where the right column starts, placed so that it keeps its source width of w - 19. With W =
    // 100 and w = 40, R is 79: the last 21 pixels come from source 19 to 40, and the middle 69 are
    // stretched from 9.
    const int R = W - w + 19;
    const int B = H - h + 19;
    // The cut needs a source larger than its corners and a target that holds them.
    if (source.isNull() || w < 20 || h < 20 || R < 10 || B < 10)
        return source.isNull() ? QPixmap() : source.scaled(size);

    QPixmap pixmap(size);
    // Starts out fully transparent, so see-through parts of the source stay see-through in the
    // result.
    pixmap.fill(QColor(255, 255, 255, 0));
    QPainter painter(&pixmap);
    // Cell i runs from entry i up to entry i + 1. Target and source tables must keep the same cell
    // order, or pieces land in the wrong place.
    const int targetX[4] = {0, 10, R, W};
    const int sourceX[4] = {0, 10, 19, w};
    const int targetY[4] = {0, 10, B, H};
    const int sourceY[4] = {0, 10, 19, h};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const QRect target(targetX[column], targetY[row], targetX[column + 1] - targetX[column],
                               targetY[row + 1] - targetY[row]);
            const QRect from(sourceX[column], sourceY[row], sourceX[column + 1] - sourceX[column],
                             sourceY[row + 1] - sourceY[row]);
            // Corner cells have equal target and source sizes and are copied as they are; edge
            // cells stretch one way and the middle cell both ways.
            painter.drawPixmap(target, source, from);
        }
    }
    painter.end();
    return pixmap;
}

// Creates the folder when needed and returns it with a trailing slash. An empty result means there
// is no data location or the folder could not be made.
QString CommonFun::getWatermarkDir()
{
    const QString base = getDataLocation();
    if (base.isEmpty())
        return QString();
    const QString folder = base + QStringLiteral("/waterMark/");
    if (!makePath(folder))
        return QString();
    return folder;
}

// True means a usable picture lies at path, either reused because its digest matches or newly
// painted and saved.
bool CommonFun::createTextWatermark(const QString& path, const QString& note, const QString& name)
{
    if (path.isEmpty())
        return false;
    const QString target = QFileInfo(path).absoluteFilePath();
    const QString settings = userSettingsPath();
    // The word is fixed, so each user has a single digest entry for the text watermark, whatever
    // path is passed.
    const QString key = watermarkKey(QStringLiteral("00000005"));

    // Comes before the screen check, so a picture that still matches can be reused even where
    // nothing could be painted.
    if (storedDigestMatches(settings, key, target))
        return true;
    // A stale or damaged picture is replaced as a whole below; it is not removed first,
    // so a failed save leaves no gap.

    QScreen* screen = qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                          ? QGuiApplication::primaryScreen()
                          : nullptr;
    if (!screen)
        return false;

    const QString first = QObject::tr("pellow");
    // The name Ann with the note Sales gives Ann(Sales); an empty note leaves just the name.
    const QString label = note.isEmpty() ? name : name + QLatin1Char('(') + note + QLatin1Char(')');

    const QRect available = screen->availableGeometry();
    const int W = available.width();
    const int H = available.height();
    const QFont font = watermarkFont();
    const QFontMetrics metrics(font);
    const int w1 = metrics.horizontalAdvance(first);
    const int w2 = metrics.horizontalAdvance(label);
    const int lh = metrics.height();
    const int rowHeight = lh + 50;
    // 16 degrees in radians, the same slant as the painter's rotation below, since the canvas size
    // and the cut are worked out from it.
    const double angle = 16 * 3.14 / 180;
    const double tanA = std::tan(angle);
    // The canvas is larger than the screen area to leave room for the slanted lines: 1920 by 1080
    // gives 1997 by 1630.
    const int pw = int(W / std::cos(angle));
    const int ph = int(tanA * W + H);
    if (pw <= 0 || ph <= 0)
        return false;

    QPixmap pixmap(pw, ph);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(font);
    // Black with an alpha of 10 out of 255, about 4 percent, so the text is only faintly visible.
    painter.setPen(QColor(0, 0, 0, 10));
    QTransform transform;
    // With Qt's downward y axis a negative angle turns anticlockwise, so the lines climb to the
    // right.
    transform.rotate(-16, Qt::ZAxis);
    painter.setWorldTransform(transform);

    const int rows = ph / rowHeight;
    const int columns = pw / qMax(1, w1 + w2 + 110);
    for (int r = 0; r < rows; ++r) {
        // The rows start well down the rotated y axis, because the climb carries the end of each
        // line upwards. A canvas height of 1630 starts them at 467.
        const int y = int(ph * tanA + r * rowHeight);
        // Going down the rotated axis also drifts to the right. Moving each row left by its depth
        // times the tangent cancels that, about 20 pixels for a row height of 69, so rows begin in
        // one vertical line.
        const double shift = r * rowHeight * tanA;
        for (int c = 0; c < columns; ++c) {
            // One step holds both texts and two gaps of 100: widths 50 and 90 give 340.
            const double x = c * (w1 + w2 + 200);
            // Even rows begin with the label; odd rows swap the two texts and move 60 pixels
            // right, so equal texts do not stand directly below each other.
            if (r % 2 == 0) {
                painter.drawText(QPoint(int(x - shift), y), label);
                painter.drawText(QPoint(int(x + w2 + 100 - shift), y), first);
            } else {
                painter.drawText(QPoint(int(x + 60 - shift), y), first);
                painter.drawText(QPoint(int(x + 60 + w1 + 100 - shift), y), label);
            }
        }
    }
    transform.rotate(16, Qt::ZAxis);
    painter.setWorldTransform(transform);
    painter.end();

    const double sinA = std::sin(angle);
    // Cuts away the top, which the slanted lines do not fill evenly, and the left margin caused by
    // the start depth. Only the part inside the canvas is copied: 1630 rows less 550 leaves the
    // 1080 of the screen area.
    const QPixmap cut = pixmap.copy(int(ph * tanA * sinA) - 3, int(pw * sinA), pw, ph);
    if (!savePng(cut, target)) {
        IMLOG_WARN << "cannot save the text watermark" << "\n";
        return false;
    }
    storeDigest(settings, key, target);
    return true;
}

// Returns the path of a background picture on disk, reused or newly painted, or an empty string on
// failure. The agent picture is one plain file per user; the other depends on the skin.
QString CommonFun::getWatermarkBackground(const QString& name, const QString& note, bool agent)
{
    const QString folder = getWatermarkDir();
    if (folder.isEmpty())
        return QString();
    const QString user = getUserId();
    // Looked up early but checked only where something must be painted, so an existing picture can
    // be returned without a screen.
    QScreen* screen = screenUnderCursor();

    if (agent) {
        const QString path = writableChildPath(folder, user + QStringLiteral("_Agent.png"));
        // An existing agent picture is returned as it is, with no digest check; its colour does
        // not depend on the skin.
        if (path.isEmpty() || QFileInfo(path).isFile())
            return path;
        if (!screen)
            return QString();
        QPixmap pixmap(screen->availableGeometry().size());
        QPainter painter(&pixmap);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(QStringLiteral("#f9f9f9")));
        painter.drawRect(pixmap.rect());
        painter.end();
        if (!savePng(pixmap, path)) {
            IMLOG_WARN << "cannot save the watermark background" << "\n";
            return QString();
        }
        return path;
    }

    const SysUIData skin = getSysUIData();
    const QString packId = skin.getPackId();
    QString word = packId;
    // The colour joins the word without its #, so #f7f7f7 gives NewYearf7f7f7 and each colour has
    // its own file and digest.
    if (packId == QLatin1String("NewYear"))
        word += QString(skin.getChatWidgetBGColor()).remove(QLatin1Char('#'));

    // Name and note only choose the file name here and are not drawn. User 42 with ThemeGreen gets
    // 42_ThemeGreenwaterMark.png when both are given, otherwise 42_ThemeGreen.png.
    const bool withText = !name.isEmpty() && !note.isEmpty();
    const QString fileName = user + QLatin1Char('_') + word
        + (withText ? QStringLiteral("waterMark.png") : QStringLiteral(".png"));
    const QString path = writableChildPath(folder, fileName);
    if (path.isEmpty())
        return QString();

    const QString settings = userSettingsPath();
    // Built from the word alone, so both file names share one digest entry.
    const QString key = watermarkKey(word);
    if (QFileInfo(path).isFile()) {
        if (storedDigestMatches(settings, key, path))
            return path;
        // A picture whose digest differs or was never stored is dropped before repainting, so a
        // failure further down does not leave the stale one in use.
        QFile::remove(path);
    }
    if (!screen)
        return QString();

    QPixmap pixmap(screen->availableGeometry().size());
    const QRect whole(QPoint(0, 0), pixmap.size());
    QPainter painter(&pixmap);
    painter.setPen(Qt::NoPen);
    QColor ground;
    ground.setNamedColor(skin.getChatWidgetBGColor());
    painter.setBrush(ground);
    painter.drawRect(whole);
    if (!skin.getChatWidgetBG().isEmpty()) {
        // Anniversary skips its picture and keeps the plain ground colour painted above.
        if (packId != QLatin1String("Anniversary")) {
            painter.drawPixmap(0, 0, QPixmap(skin.getChatWidgetBG()));
            // White veil over the picture that keeps chat text readable: 225 of 255 lets about 12
            // percent of it through, 200 about 22 percent.
            const int alpha = packId == QLatin1String("NewYear") ? 225 : 200;
            painter.setBrush(QColor(255, 255, 255, alpha));
            painter.drawRect(whole);
        }
    } else {
        // Without a picture this grey covers the skin's ground colour completely.
        painter.setBrush(QColor(QStringLiteral("#f7f7f7")));
        painter.drawRect(whole);
    }
    painter.end();

    // A picture that is not on disk is no background.
    if (!savePng(pixmap, path)) {
        IMLOG_WARN << "cannot save the watermark background" << "\n";
        return QString();
    }
    // Only after the save, because the digest is taken from the file on disk.
    storeDigest(settings, key, path);
    return path;
}
