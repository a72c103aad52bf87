/*
 * Builds two lists for the context, one of skins and one of chat-bubble packs, from built-in
 * values and from the JSON and XML resources of the UI language. The thread runs the two loads one
 * after the other, and a failure in one does not stop the other. Each load fills a local list
 * first and passes it to CGlobalData only when complete. The skin list starts with the built-in
 * green skin, which is also the base that the other skins are copied from.
 */
#include "appcore/CLoadDefaultDataThread.h"

#include "common/BuiltInSkin.h"
#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "constants/SkinThemeBundle.h"

#include <QDomDocument>
#include <QFile>
#include <QObject>
#include <QTextCodec>

#include <json/json.h>

namespace {

// A missing group, item or key yields jsoncpp's null value and so an empty string. Numbers are not
// converted either: an alpha of 128 reads as empty, while "128" in quotes is taken.
QString text(const Json::Value& entry, const char* group, const char* item, const char* key)
{
    const Json::Value& value = entry[group][item][key];
    return value.isString() ? QString::fromStdString(value.asString()) : QString();
}

QString text(const Json::Value& entry, const char* key)
{
    const Json::Value& value = entry[key];
    return value.isString() ? QString::fromStdString(value.asString()) : QString();
}

// The two blue/grey themes start from green and change what differs.
SysUIData builtInTheme(const SysUIData& green, const QString& key, const QString& name, const QString& accent,
                       const QString& themeColor, const QString& alt, const QString& left,
                       const QString& nailBackground)
{
    // Everything not set below stays as in green, including the bubble image and the check box
    // styles, which only the blue theme replaces afterwards.
    SysUIData skin = green;
    skin.setPackId(key);
    skin.setPackName(name);
    skin.setThemeColor(themeColor);
    skin.setSpareText2(alt);
    skin.setMainWidgetLeftColorBegin(left);
    skin.setMainWidgetLeftColorEnd(left);
    skin.setNailMsgBGColor(nailBackground);
    skin.setNailMsgNameColor(accent);
    skin.setThemeFolder(key);
    BuiltInSkin::setIcons(skin, key);
    // The accent is separate from the theme colour: blue uses #2b83fd for both, but grey has the
    // accent #34BB9C beside the theme colour #41B24E.
    skin.setAccentColor(accent);
    skin.setFillButtonBgColor(accent);
    skin.setFillButtonHoverBgColor(accent);
    skin.setAccentTextColor(accent);
    skin.setEditHoverBorderColor(accent);
    return skin;
}

QList<SysUIData> builtInThemes()
{
    const SysUIData green = BuiltInSkin::green();
    SysUIData blue = builtInTheme(green, QStringLiteral("ThemeBlue"), QObject::tr("ThemeBlue"), QStringLiteral("#2b83fd"),
                                  QStringLiteral("#2b83fd"), QStringLiteral("#2b83fd"),
                                  QStringLiteral("#2b83fd"), QStringLiteral("#d8ebfb"));
    blue.setRightBubbleImage(QStringLiteral("images/Bubbles/bg_chat_bubble_default_right_blue_22_9_3_3.png"));
    blue.setCheckBoxCheckedStyle(QStringLiteral(
        "QCheckBox::indicator:checked {border-image: url(Resources/images/icon/btn_checkbox_pressed_02.png);}"));
    blue.setCheckBoxCheckedHoverStyle(QStringLiteral(
        "QCheckBox::indicator:checked:hover {border-image: url(Resources/images/icon/btn_checkbox_pressed_hover_02.png);}"));
    blue.setRadioButtonCheckedStyle(QStringLiteral(
        "QRadioButton::indicator:checked{border-image: url(Resources/images/icon/btn_radio_pressed_02.png);}"));
    blue.setRadioButtonCheckedHoverStyle(QStringLiteral(
        "QRadioButton::indicator:checked:hover{border-image: url(Resources/images/icon/btn_radio_pressed_hover_02.png);}"));
    const SysUIData grey = builtInTheme(green, QStringLiteral("ThemeGrey"), QObject::tr("ThemeGrey"), QStringLiteral("#34BB9C"),
                                        QStringLiteral("#41B24E"), QStringLiteral("#34BB9C"),
                                        QStringLiteral("#3c3d40"), QStringLiteral("#ebfaeb"));
    // Green has to stay first, because buildSkinList takes list.first() as the base for the themes
    // of the document.
    return {green, blue, grey};
}

SysUIData fileTheme(const SysUIData& green, const Json::Value& entry)
{
    // Only fields without a setter call below keep green's value. A key the entry leaves out is
    // passed on as an empty string and does not fall back to green.
    SysUIData skin = green;
    const QString pack = text(entry, "PackID");
    // The lambdas hold references to pack and entry, so they may be used only inside this
    // function.
    const auto path = [&pack](const QString& file) { return SkinThemeBundle::picturePath(pack, file); };
    const auto colour = [&entry](const char* item, const char* key) { return text(entry, "colorlist", item, key); };
    const auto background = [&entry](const char* item, const char* key) {
        return text(entry, "backgroundlist", item, key);
    };
    const auto icon = [&entry, &path](const char* item, const char* key) {
        return path(text(entry, "MainWidgetIcons", item, key));
    };

    skin.setIsSkinPack(true);
    skin.setPackId(pack);
    skin.setPackName(text(entry, "PackName"));
    const QString theme = colour("ThemeColor", "color");
    skin.setThemeColor(theme);
    skin.setMainWidgetLeftColorBegin(colour("MainWidgetLeftColor", "colorBegin"));
    skin.setMainWidgetLeftColorEnd(colour("MainWidgetLeftColor", "colorEnd"));
    skin.setChatWidgetBGColor(colour("ChatWidgetBGColor", "color"));
    skin.setNormalWidgetLeftColor(colour("NormalWidgetLeftColor", "color"));
    skin.setNormalWidgetRightColor(colour("NormalWidgetRightColor", "color"));
    skin.setListHoverColor(colour("ListColor", "hovercolor"));
    skin.setListSelectColor(colour("ListColor", "selectcolor"));
    skin.setWaterMarkColor(colour("WaterMarkColor", "color"));
    // The alpha is appended as text after the converted colour, separated by a comma, so it must
    // be a string in the document.
    skin.setChatMaskColor(colorHexToRgbText(colour("ChatMaskColor", "color")) + QLatin1Char(',')
                          + colour("ChatMaskColor", "alpha"));
    skin.setMainWidgetIconNormalColor(colour("MainWidgetIconColor", "normalcolor"));
    skin.setMainWidgetIconPressColor(colour("MainWidgetIconColor", "presscolor"));
    skin.setChatTitleColor(colour("ChatTitleColor", "color"));
    skin.setNailMsgBGColor(colour("NailMsgColor", "colorBG"));
    skin.setNailMsgNameColor(colour("NailMsgColor", "colorName"));

    QString leftStyle;
    const QString leftFile = background("MainWidgetLeftBG", "mainfile");
    // Builds a style fragment in which each property ends with a semicolon. With position "left
    // bottom" and repeat "no-repeat" it reads
    // background-image:url(...);background-attachment:fixed;background-position:left
    // bottom;background-repeat:no-repeat; and without a position the two middle properties are
    // left out. Without a picture the whole fragment stays empty.
    if (!leftFile.isEmpty()) {
        leftStyle = QStringLiteral("background-image:url(%1);").arg(path(leftFile));
        const QString position = background("MainWidgetLeftBG", "position");
        if (!position.isEmpty())
            leftStyle += QStringLiteral("background-attachment:fixed;background-position:%1;").arg(position);
        leftStyle += QStringLiteral("background-repeat:%1;").arg(background("MainWidgetLeftBG", "repeat"));
    }
    skin.setMainWidgetLeftBG(leftStyle);
    // Both values go into one arg call, so a "%2" inside the picture path is not taken for the
    // second placeholder.
    const QString patternFile = background("MainWidgetLeftBGPattern", "mainfile");
    skin.setMainWidgetLeftBGPattern(patternFile.isEmpty()
                                        ? QString()
                                        : QStringLiteral("background:url(%1) %2;")
                                              .arg(path(patternFile), background("MainWidgetLeftBGPattern", "repeat")));
    skin.setChatWidgetBG(path(background("ChatWidgetBG", "mainfile")));
    skin.setChatWidgetBGPattern(path(background("ChatWidgetBGPattern", "mainfile")));
    skin.setPreviewBG(path(background("PreviewBG", "mainfile")));
    skin.setThemeFolder(pack);
    skin.setChatIcon(icon("ChatIcon", "iconname"));
    skin.setChatIconPress(icon("ChatIcon", "pressiconname"));
    skin.setMainListIcon(icon("MainListIcon", "iconname"));
    skin.setMainListIconPress(icon("MainListIcon", "pressiconname"));
    skin.setApplicationIcon(icon("AppLicationIcon", "iconname"));
    skin.setApplicationIconPress(icon("AppLicationIcon", "pressiconname"));
    skin.setSocialityIcon(icon("SocialityIcon", "iconname"));
    skin.setSocialityIconPress(icon("SocialityIcon", "pressiconname"));
    skin.setWorkBenchIcon(icon("WorkBenchIcon", "iconname"));
    skin.setWorkBenchIconPress(icon("WorkBenchIcon", "pressiconname"));
    // The document has no accent of its own, so the theme colour fills all five accent fields.
    // Without this they would keep green's accent.
    skin.setAccentColor(theme);
    skin.setFillButtonBgColor(theme);
    skin.setFillButtonHoverBgColor(theme);
    skin.setAccentTextColor(theme);
    skin.setEditHoverBorderColor(theme);

    // Bubble pictures come from the shared bubble folder and not from the pack's, so path is not
    // used here. arg returns a new string, which lets the same template serve both sides.
    const QString bubbles = QStringLiteral("images/Bubbles/%1");
    skin.setLeftBubbleImage(bubbles.arg(text(entry, "chatbubbles", "LeftChatBubble", "mainfile")));
    skin.setLeftBubblePadding(text(entry, "chatbubbles", "LeftChatBubble", "margin"));
    skin.setRightBubbleImage(bubbles.arg(text(entry, "chatbubbles", "RightChatBubble", "mainfile")));
    skin.setRightBubblePadding(text(entry, "chatbubbles", "RightChatBubble", "margin"));
    return skin;
}

} // namespace

CLoadDefaultDataThread::CLoadDefaultDataThread(QObject* parent)
    : QThread(parent)
{
}

void CLoadDefaultDataThread::startThread()
{
    start(QThread::InheritPriority);
}

void CLoadDefaultDataThread::run()
{
    loadSkinThemes();
    loadBubblePacks();
}

// Parses into a local list and assigns *skins just before returning. A document that is missing,
// malformed or of another shape therefore still leaves the three built-in skins.
bool CLoadDefaultDataThread::buildSkinList(const QString& language, QList<SysUIData>* skins)
{
    QList<SysUIData> list = builtInThemes();
    QFile file(SkinThemeBundle::documentPath(language));
    // A language without a document of its own shows the default document's themes, so the
    // personality heading never stands over an empty grid.
    if (!file.open(QIODevice::ReadOnly))
        file.setFileName(SkinThemeBundle::documentPath(QString()));
    // When the first open succeeded, isOpen ends the test here and the file is not opened again.
    // Otherwise the name is now that of the default document, and this is the only attempt to open
    // it.
    if (!file.isOpen() && !file.open(QIODevice::ReadOnly)) {
        *skins = list;
        return true;
    }
    QString content = QTextCodec::codecForName("UTF-8")->toUnicode(file.readAll());
    file.close();
    // The mark is dropped so that the text handed to the parser begins with the JSON itself.
    if (content.startsWith(QChar(0xFEFF)))
        content.remove(0, 1);

    Json::Value root;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = true;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The parser gets raw pointers into this string, so it has to outlive the parse call.
    const std::string bytes = content.toStdString();
    std::string errors;
    bool parsed = false;
    // jsoncpp reports ordinary syntax errors through the return value but throws when the nesting
    // is too deep. An exception leaving run would end the program, so it is treated as a failed
    // parse.
    try {
        parsed = reader->parse(bytes.data(), bytes.data() + bytes.size(), &root, &errors);
    } catch (const std::exception&) {
        parsed = false;
    }
    // The checks run from the outside in, because looking up a name in a value that is neither an
    // object nor null is an error in jsoncpp.
    if (parsed && root.isObject() && root["theme-configs"].isObject()) {
        const Json::Value& entries = root["theme-configs"]["theme-config"];
        // A single theme written as an object instead of an array adds nothing.
        if (entries.isArray()) {
            for (const Json::Value& entry : entries) {
                // Document themes follow the built-in ones in document order, so two valid entries
                // make a list of five. Entries that are not objects are skipped, and a repeated
                // PackID is not filtered out.
                if (entry.isObject())
                    list.append(fileTheme(list.first(), entry));
            }
        }
    }
    *skins = list;
    return true;
}

void CLoadDefaultDataThread::loadSkinThemes()
{
    QList<SysUIData> skins;
    if (!buildSkinList(CommonFun::getLanguage(), &skins))
        return;
    // Without a context the finished list is simply dropped.
    if (CGlobalData* context = CGlobalData::instance())
        context->setSkinList(skins);
}

QString CLoadDefaultDataThread::bubbleFilePath(const QString& language)
{
    // The paths are relative and resolve against the current folder, which main sets to the
    // program folder during start-up.
    if (language.isEmpty())
        return QStringLiteral("Resources/NewBubbles/Bubbles.xml");
    return QStringLiteral("Resources/NewBubbles/Bubbles_%1.xml").arg(language);
}

// *packs is assigned only after a successful parse, so on false the caller's list is unchanged. A
// document whose root has no child elements is still a success and gives an empty list.
bool CLoadDefaultDataThread::readBubbleFile(const QString& path, QList<BubblePackData>* packs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument document;
    const bool parsed = document.setContent(&file);
    file.close();
    if (!parsed)
        return false;

    QList<BubblePackData> list;
    // Every child element of the root counts as a pack, whatever its tag. Walking by element skips
    // comments and text between them.
    for (QDomElement pack = document.documentElement().firstChildElement(); !pack.isNull();
         pack = pack.nextSiblingElement()) {
        BubblePackData data;
        data.packId = pack.attribute(QStringLiteral("PackID"));
        data.packName = pack.attribute(QStringLiteral("PackName"));
        for (QDomElement part = pack.firstChildElement(); !part.isNull(); part = part.nextSiblingElement()) {
            const QString tag = part.tagName();
            const QString file = part.attribute(QStringLiteral("mainfile"));
            // Parts may come in any order, and unknown tags are ignored. If a tag is repeated, the
            // last one wins.
            if (tag == QLatin1String("LeftChatBubble")) {
                data.leftBubbleImage = QStringLiteral("images/Bubbles/%1").arg(file);
                data.leftBubbleMargin = part.attribute(QStringLiteral("margin"));
            } else if (tag == QLatin1String("RightChatBubble")) {
                data.rightBubbleImage = QStringLiteral("images/Bubbles/%1").arg(file);
                data.rightBubbleMargin = part.attribute(QStringLiteral("margin"));
            } else if (tag == QLatin1String("PreviewBG")) {
                // Unlike the bubbles, the preview lies in the pack's own folder: PackID "7" with
                // mainfile "p.png" gives Resources/NewBubbles/7/p.png. This needs packId, which is
                // read before the parts.
                data.previewImage = QStringLiteral("Resources/NewBubbles/%1/%2").arg(data.packId, file);
            }
        }
        list.append(data);
    }
    *packs = list;
    return true;
}

void CLoadDefaultDataThread::loadBubblePacks()
{
    QList<BubblePackData> packs;
    // There is no fallback to the default file here, unlike for the skins: if the language's file
    // cannot be read, the context's bubble list is left as it was.
    if (!readBubbleFile(bubbleFilePath(CommonFun::getLanguage()), &packs))
        return;
    if (CGlobalData* context = CGlobalData::instance())
        context->setBubbleList(packs);
}
