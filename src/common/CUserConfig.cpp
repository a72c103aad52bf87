/*
 * Maps user preferences to keys in the INI file whose path the user configuration cache holds.
 * Getters read through one helper that supplies a default, and no value is kept here between
 * calls. Setters queue their write, except the three for the main window's close, hide and warn
 * choices, which write synchronously. Getter and setter of a preference must agree on both key and
 * stored form: "1"/"0" text, number, bool, or Base64 of UTF-8.
 */
#include "common/CUserConfig.h"

#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"

#include <QMap>
#include <QStandardPaths>
#include <QVariant>

namespace {

// Looked up anew on each call, so a changed path in the cache takes effect with the next read or
// write. Without a cache the path is empty.
QString configIniPath()
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    return cache ? cache->m_strConfigIniPath : QString();
}

// Without an explicit default the fallback is an invalid QVariant, which converts to an empty
// string, 0, false or an empty list. Keys pass through QLatin1String, so they must stay within
// Latin-1.
QVariant readValue(const char* key, const QVariant& defaultValue = QVariant())
{
    return CommonFun::getConfigValue(configIniPath(), QLatin1String(key), defaultValue);
}

// The final 1 selects the INI store kind. The path is resolved at the time of the call, not when
// the write is carried out.
void queueValue(const char* key, const QVariant& value)
{
    CommonFun::setConfigValueAsync(configIniPath(), QLatin1String(key), value, 1);
}

// The close dialog needs these on disk at once; going through the writer keeps them
// behind any write of the same file that is still queued.
void writeDecimalNow(const char* key, int value)
{
    // The number is stored as decimal text, 2 as "2", which the matching getters turn back with
    // toString() and a base 10 toInt().
    QMap<QString, QVariant> values;
    values.insert(QLatin1String(key), QString::number(value));
    CommonFun::setConfigValuesSync(configIniPath(), values, 1);
}

// Encodes each item separately, so item count and order survive and an empty item stays empty.
// "ok", for example, becomes "b2s=". Base64 output is pure ASCII, so the Latin-1 conversion loses
// nothing, whatever characters the item holds.
QStringList encodeBase64List(const QStringList& list)
{
    QStringList encoded;
    encoded.reserve(list.size());
    for (const QString& item : list)
        encoded.append(QString::fromLatin1(item.toUtf8().toBase64()));
    return encoded;
}

// Only names the folder: it may not exist yet, and the string is empty when Qt cannot determine
// the location.
QString standardFolder(QStandardPaths::StandardLocation location)
{
    return QStandardPaths::writableLocation(location);
}

// Swaps an overlong family name for a fixed font: 50 characters still pass, 51 do not. The length
// counts UTF-16 units, and an empty name is returned as it is.
QString fontFamilyRule(const QString& family)
{
    return family.size() > 50 ? QStringLiteral("微软雅黑") : family;
}

} // namespace

// On unless the file says otherwise, since the default is "1". Only the exact text "1" counts as
// on, so a stored "true" would read as off.
bool CUserConfig::getGiftEffectSwitch()
{
    return readValue("/LiveSetting/GiftEffectSwitch", QStringLiteral("1")).toString() == QLatin1String("1");
}

void CUserConfig::setGiftEffectSwitch(bool on)
{
    // Written as text rather than as a bool: a bool converts to "true", which the getter's
    // comparison with "1" would take for off.
    queueValue("/LiveSetting/GiftEffectSwitch", on ? QStringLiteral("1") : QStringLiteral("0"));
}

// Has no default, so this switch is off until "1" is stored, as are the two widget switches below.
bool CUserConfig::getActivityWidgetOpen()
{
    return readValue("/Activity/ActivityWidgetOpen").toString() == QLatin1String("1");
}

void CUserConfig::setActivityWidgetOpen(bool open)
{
    queueValue("/Activity/ActivityWidgetOpen", open ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CUserConfig::getOnlineWdWidgetOpen()
{
    return readValue("/RedStarTip/OnlineWdWidgetOpen").toString() == QLatin1String("1");
}

void CUserConfig::setOnlineWdWidgetOpen(bool open)
{
    queueValue("/RedStarTip/OnlineWdWidgetOpen", open ? QStringLiteral("1") : QStringLiteral("0"));
}

bool CUserConfig::getSkinWidgetOpen()
{
    return readValue("/SkinSetting/SkinWidgetOpen").toString() == QLatin1String("1");
}

void CUserConfig::setSkinWidgetOpen(bool open)
{
    queueValue("/SkinSetting/SkinWidgetOpen", open ? QStringLiteral("1") : QStringLiteral("0"));
}

// Gives 0 both when nothing is stored and when the stored text is not a number.
int CUserConfig::getSkinAlphaBackground()
{
    return readValue("/SkinSetting/AlphaBackground", 0).toInt();
}

void CUserConfig::setSkinAlphaBackground(int alpha)
{
    queueValue("/SkinSetting/AlphaBackground", alpha);
}

int CUserConfig::getSkinAlphaWhite()
{
    return readValue("/SkinSetting/AlphaWhite", 0).toInt();
}

void CUserConfig::setSkinAlphaWhite(int alpha)
{
    queueValue("/SkinSetting/AlphaWhite", alpha);
}

QString CUserConfig::getChatBubble()
{
    return readValue("/SkinSetting/ChatBubble").toString();
}

void CUserConfig::setChatBubble(const QString& bubble)
{
    queueValue("/SkinSetting/ChatBubble", bubble);
}

// Any non-zero number counts as submitted. The conversion goes through toInt(), so the setter must
// keep storing a number: the text "true" would convert to 0 and read as false.
bool CUserConfig::getIsSubmitSkinData()
{
    return readValue("/SkinSetting/IsSubmitSkinData").toInt() != 0;
}

void CUserConfig::setIsSubmitSkinData(int submitted)
{
    queueValue("/SkinSetting/IsSubmitSkinData", submitted);
}

QString CUserConfig::getSkinName()
{
    return readValue("/SkinSetting/SkinName").toString();
}

void CUserConfig::setSkinName(const QString& name)
{
    queueValue("/SkinSetting/SkinName", name);
}

// toBool() takes empty text, "0" and "false" as false and other text as true, so it accepts both
// the bool the setter stores and numeric text.
bool CUserConfig::getSkinPaintPic()
{
    return readValue("/SkinSetting/BPaintPic").toBool();
}

void CUserConfig::setSkinPaintPic(bool paint)
{
    queueValue("/SkinSetting/BPaintPic", paint);
}

QString CUserConfig::getAlwaysCloseAllDialog()
{
    return readValue("/basicSetting/alwaysCloseAllDialog").toString();
}

void CUserConfig::setAlwaysCloseAllDialog(const QString& value)
{
    queueValue("/basicSetting/alwaysCloseAllDialog", value);
}

int CUserConfig::getAutoLogin()
{
    return readValue("/basicSetting/autoLogin", 0).toInt();
}

void CUserConfig::setAutoLogin(int autoLogin)
{
    queueValue("/basicSetting/autoLogin", autoLogin);
}

int CUserConfig::getAutoLoginStatus()
{
    return readValue("/basicSetting/autoLogin_statu", 0).toInt();
}

void CUserConfig::setAutoLoginStatus(int status)
{
    queueValue("/basicSetting/autoLogin_statu", status);
}

// Goes through text to match the decimal string the setter writes. The default 0 takes the same
// route, and text that is no decimal number ends as 0.
int CUserConfig::getCloseMainWindow()
{
    return readValue("/basicSetting/closeMainWindow", 0).toString().toInt(nullptr, 10);
}

// Uses the synchronous write, so unlike most setters here it can hold up the caller while the file
// is written.
void CUserConfig::setCloseMainWindow(int value)
{
    writeDecimalNow("/basicSetting/closeMainWindow", value);
}

int CUserConfig::getHideMainWindow()
{
    return readValue("/basicSetting/hideMainWindow", 0).toString().toInt(nullptr, 10);
}

void CUserConfig::setHideMainWindow(int value)
{
    writeDecimalNow("/basicSetting/hideMainWindow", value);
}

int CUserConfig::getMainWindowWarn()
{
    return readValue("/basicSetting/mainwindowWarn", 0).toString().toInt(nullptr, 10);
}

void CUserConfig::setMainWindowWarn(int value)
{
    writeDecimalNow("/basicSetting/mainwindowWarn", value);
}

bool CUserConfig::getIsAgent()
{
    return readValue("/basicSetting/isagent").toBool();
}

void CUserConfig::setIsAgent(bool agent)
{
    queueValue("/basicSetting/isagent", agent);
}

// The decoder gets the raw variant because the setter stores a QByteArray, not a string. The text
// is UTF-8 under the Base64, so both sides must change together.
QString CUserConfig::getAutoReplyStr()
{
    return CUserConfigCache::decodeBase64Text(readValue("/statusSetting/NewAutoReplyStr"));
}

void CUserConfig::setAutoReplyStr(const QString& text)
{
    queueValue("/statusSetting/NewAutoReplyStr", text.toUtf8().toBase64());
}

// A single stored string becomes a one-item list in toStringList(), so a list of one entry still
// decodes as a list.
QStringList CUserConfig::getAutoReplyList()
{
    return CUserConfigCache::decodeBase64List(readValue("/statusSetting/NewAutoReplyList").toStringList());
}

void CUserConfig::setAutoReplyList(const QStringList& list)
{
    // Items must be encoded one by one, as the getter decodes them one by one; encoding the joined
    // list would not read back.
    queueValue("/statusSetting/NewAutoReplyList", encodeBase64List(list));
}

QString CUserConfig::getFastReplyStr()
{
    return CUserConfigCache::decodeBase64Text(readValue("/statusSetting/NewFastReplyStr"));
}

void CUserConfig::setFastReplyStr(const QString& text)
{
    queueValue("/statusSetting/NewFastReplyStr", text.toUtf8().toBase64());
}

QStringList CUserConfig::getFastReplyList()
{
    return CUserConfigCache::decodeBase64List(readValue("/statusSetting/NewFastReplyList").toStringList());
}

void CUserConfig::setFastReplyList(const QStringList& list)
{
    queueValue("/statusSetting/NewFastReplyList", encodeBase64List(list));
}

QString CUserConfig::getBirthdayReminder()
{
    return readValue("/reminder/birthday").toString();
}

void CUserConfig::setBirthdayReminder(const QString& value)
{
    queueValue("/reminder/birthday", value);
}

QString CUserConfig::getHireReminder()
{
    return readValue("/reminder/hire").toString();
}

void CUserConfig::setHireReminder(const QString& value)
{
    queueValue("/reminder/hire", value);
}

// Unlike the reply lists, these entries are stored as they are, so neither side may add Base64
// alone.
QStringList CUserConfig::getEventRemindList()
{
    return readValue("/reminder/evremindList").toStringList();
}

void CUserConfig::setEventRemindList(const QStringList& list)
{
    queueValue("/reminder/evremindList", list);
}

int CUserConfig::getChatDialogLeftWidth()
{
    return readValue("/chatDialogSize/leftWidth", 0).toInt();
}

void CUserConfig::setChatDialogLeftWidth(int width)
{
    queueValue("/chatDialogSize/leftWidth", width);
}

// Falls back to the desktop folder, which is looked up on each call even when a path is stored.
QString CUserConfig::getAddEmotionPath()
{
    return readValue("/defaulOpenPath/addEmotionPath", standardFolder(QStandardPaths::DesktopLocation)).toString();
}

void CUserConfig::setAddEmotionPath(const QString& path)
{
    queueValue("/defaulOpenPath/addEmotionPath", path);
}

QString CUserConfig::getAddFilePath()
{
    return readValue("/defaulOpenPath/addFilePath", standardFolder(QStandardPaths::DesktopLocation)).toString();
}

void CUserConfig::setAddFilePath(const QString& path)
{
    queueValue("/defaulOpenPath/addFilePath", path);
}

// No standard folder stands in here, so the caller gets an empty string until a path is stored.
QString CUserConfig::getAddHeadPath()
{
    return readValue("/defaulOpenPath/addHeadPath").toString();
}

void CUserConfig::setAddHeadPath(const QString& path)
{
    queueValue("/defaulOpenPath/addHeadPath", path);
}

QString CUserConfig::getAddPicturePath()
{
    // The key's spelling is part of the file format: the setter uses the same one, and changing it
    // would leave stored paths unread.
    return readValue("/defaulOpenPath/addPictruePath", standardFolder(QStandardPaths::DesktopLocation)).toString();
}

void CUserConfig::setAddPicturePath(const QString& path)
{
    queueValue("/defaulOpenPath/addPictruePath", path);
}

QString CUserConfig::getUploadPath()
{
    return readValue("/uploadpath/path", standardFolder(QStandardPaths::DesktopLocation)).toString();
}

void CUserConfig::setUploadPath(const QString& path)
{
    queueValue("/uploadpath/path", path);
}

// Falls back to the documents folder, whereas received pictures and videos fall back to the
// desktop.
QString CUserConfig::getReceiveFilePath()
{
    return readValue("/defaulOpenPath/RecevieFilePath", standardFolder(QStandardPaths::DocumentsLocation)).toString();
}

void CUserConfig::setReceiveFilePath(const QString& path)
{
    queueValue("/defaulOpenPath/RecevieFilePath", path);
}

QString CUserConfig::getReceivePicPath()
{
    return readValue("/defaulOpenPath/ReceviePicPath", standardFolder(QStandardPaths::DesktopLocation)).toString();
}

void CUserConfig::setReceivePicPath(const QString& path)
{
    queueValue("/defaulOpenPath/ReceviePicPath", path);
}

QString CUserConfig::getReceiveVideoPath()
{
    return readValue("/defaulOpenPath/RecevieVedioPath", standardFolder(QStandardPaths::DesktopLocation)).toString();
}

void CUserConfig::setReceiveVideoPath(const QString& path)
{
    queueValue("/defaulOpenPath/RecevieVedioPath", path);
}

// Returns an empty string while no path is stored, with no folder substituted.
QString CUserConfig::getSavePicPath()
{
    return readValue("/defaulOpenPath/savePicPath").toString();
}

void CUserConfig::setSavePicPath(const QString& path)
{
    queueValue("/defaulOpenPath/savePicPath", path);
}

int CUserConfig::getLatestStatusId()
{
    return readValue("/dynamic/latestStatusId", 0).toInt();
}

void CUserConfig::setLatestStatusId(int id)
{
    queueValue("/dynamic/latestStatusId", id);
}

QString CUserConfig::getAirBubbleMode()
{
    return readValue("/msgSetting/airBubbleMode").toString();
}

void CUserConfig::setAirBubbleMode(const QString& mode)
{
    queueValue("/msgSetting/airBubbleMode", mode);
}

// The length rule runs on reading as well as on writing, so an overlong name already in the file
// is replaced in the result while the file itself stays unchanged.
QString CUserConfig::getChatFontFamily()
{
    return fontFamilyRule(readValue("/chatFontSetting/fontfamily").toString());
}

void CUserConfig::setChatFontFamily(const QString& family)
{
    queueValue("/chatFontSetting/fontfamily", fontFamilyRule(family));
}

bool CUserConfig::getChatFontBold()
{
    return readValue("/chatFontSetting/isbold").toBool();
}

void CUserConfig::setChatFontBold(bool bold)
{
    queueValue("/chatFontSetting/isbold", bold);
}

bool CUserConfig::getChatFontItalic()
{
    return readValue("/chatFontSetting/isitalic").toBool();
}

void CUserConfig::setChatFontItalic(bool italic)
{
    queueValue("/chatFontSetting/isitalic", italic);
}

// 0 means no usable size is stored, so a caller needs its own default before building a font from
// it.
int CUserConfig::getChatFontSize()
{
    return readValue("/chatFontSetting/fontsize", 0).toInt();
}

void CUserConfig::setChatFontSize(int size)
{
    queueValue("/chatFontSetting/fontsize", size);
}

bool CUserConfig::getChatFontUnderline()
{
    return readValue("/chatFontSetting/hasunderline").toBool();
}

void CUserConfig::setChatFontUnderline(bool underline)
{
    queueValue("/chatFontSetting/hasunderline", underline);
}

QString CUserConfig::getChatFontColor()
{
    return readValue("/chatFontSetting/textcolor").toString();
}

void CUserConfig::setChatFontColor(const QString& color)
{
    queueValue("/chatFontSetting/textcolor", color);
}

// Agent chats keep their font under a separate group with the same keys and the same length rule,
// so changing one set leaves the other alone.
QString CUserConfig::getAgentChatFontFamily()
{
    return fontFamilyRule(readValue("/agentChatFontSetting/fontfamily").toString());
}

void CUserConfig::setAgentChatFontFamily(const QString& family)
{
    queueValue("/agentChatFontSetting/fontfamily", fontFamilyRule(family));
}

bool CUserConfig::getAgentChatFontBold()
{
    return readValue("/agentChatFontSetting/isbold").toBool();
}

void CUserConfig::setAgentChatFontBold(bool bold)
{
    queueValue("/agentChatFontSetting/isbold", bold);
}

bool CUserConfig::getAgentChatFontItalic()
{
    return readValue("/agentChatFontSetting/isitalic").toBool();
}

void CUserConfig::setAgentChatFontItalic(bool italic)
{
    queueValue("/agentChatFontSetting/isitalic", italic);
}

int CUserConfig::getAgentChatFontSize()
{
    return readValue("/agentChatFontSetting/fontsize", 0).toInt();
}

void CUserConfig::setAgentChatFontSize(int size)
{
    queueValue("/agentChatFontSetting/fontsize", size);
}

bool CUserConfig::getAgentChatFontUnderline()
{
    return readValue("/agentChatFontSetting/hasunderline").toBool();
}

void CUserConfig::setAgentChatFontUnderline(bool underline)
{
    queueValue("/agentChatFontSetting/hasunderline", underline);
}

QString CUserConfig::getAgentChatFontColor()
{
    return readValue("/agentChatFontSetting/textcolor").toString();
}

void CUserConfig::setAgentChatFontColor(const QString& color)
{
    queueValue("/agentChatFontSetting/textcolor", color);
}

// The hotkey comes back as stored text, with no check that it forms a valid key sequence; empty
// means none is stored.
QString CUserConfig::getSendMsgHotkey()
{
    return readValue("/hotkeySetting/SendMsgFastkey").toString();
}

void CUserConfig::setSendMsgHotkey(const QString& hotkey)
{
    queueValue("/hotkeySetting/SendMsgFastkey", hotkey);
}

QString CUserConfig::getSnapHideHotkey()
{
    return readValue("/hotkeySetting/SnapHide").toString();
}

void CUserConfig::setSnapHideHotkey(const QString& hotkey)
{
    queueValue("/hotkeySetting/SnapHide", hotkey);
}

QString CUserConfig::getNailSnapHideHotkey()
{
    return readValue("/hotkeySetting/NailSnapHide").toString();
}

void CUserConfig::setNailSnapHideHotkey(const QString& hotkey)
{
    queueValue("/hotkeySetting/NailSnapHide", hotkey);
}

// Shares the "RectNew" group with the main window's width and height but is read and written apart
// from them.
int CUserConfig::getMainRectLeftWidth()
{
    return readValue("/RectNew/leftwidth", 0).toInt();
}

void CUserConfig::setMainRectLeftWidth(int width)
{
    queueValue("/RectNew/leftwidth", width);
}

QString CUserConfig::getNetworkName()
{
    return readValue("/CurrentNetwork/NetworkName", QString()).toString();
}

QString CUserConfig::getNetworkType()
{
    return readValue("/CurrentNetwork/NetworkType", QString()).toString();
}

// Both keys are written on each call, even when one string is empty, so an old type is not
// deliberately kept beside a new name.
void CUserConfig::setCurrentNetwork(const QString& name, const QString& type)
{
    queueValue("/CurrentNetwork/NetworkName", name);
    queueValue("/CurrentNetwork/NetworkType", type);
}

// With nothing stored this is QSize(0, 0), which Qt treats as valid, so test isEmpty() rather than
// isValid() to detect a missing size.
QSize CUserConfig::getMainRectSize()
{
    return QSize(readValue("/RectNew/width", 0).toInt(), readValue("/RectNew/height", 0).toInt());
}

// The size is not checked: a default-constructed QSize() would store -1 for both sides and be read
// back as such.
void CUserConfig::setMainRectSize(const QSize& size)
{
    queueValue("/RectNew/height", size.height());
    queueValue("/RectNew/width", size.width());
}
