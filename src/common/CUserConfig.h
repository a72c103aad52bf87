/*
 * Offers typed access to single settings of the signed-in user and declares no data member of its
 * own. What callers share is the INI file: a setter's value reaches another caller's getter once
 * the write has landed. CUserConfigCache holds a separate copy of many settings, taken by
 * loadUserConfig, so code that reads the cache members has to update them itself after calling a
 * setter here.
 */
#pragma once

#include <QSize>
#include <QString>
#include <QStringList>

// Static accessors of the signed-in user's newConfig.ini, one key at a time. The file is
// the one the settings cache has loaded last; before sign-in getters answer their default
// and setters write nothing. Getters read the file anew; setters queue their write, except
// the three window-close keys, which are on disk when the setter returns. The accessors do
// not update the settings cache.
class CUserConfig
{
public:
    // A getter called right after a queued setter can still answer the old value, because reads do
    // not wait for the writer. A caller that needs the new value at once keeps it itself.
    static bool getGiftEffectSwitch();
    static void setGiftEffectSwitch(bool on);
    static bool getActivityWidgetOpen();
    static void setActivityWidgetOpen(bool open);
    static bool getOnlineWdWidgetOpen();
    static void setOnlineWdWidgetOpen(bool open);
    static bool getSkinWidgetOpen();
    static void setSkinWidgetOpen(bool open);
    static int getSkinAlphaBackground();
    static void setSkinAlphaBackground(int alpha);
    static int getSkinAlphaWhite();
    static void setSkinAlphaWhite(int alpha);
    static QString getChatBubble();
    static void setChatBubble(const QString& bubble);
    static bool getIsSubmitSkinData();
    // Takes an int while the getter answers a bool: a bool passed here becomes 0 or 1, and no
    // other number can come back as itself.
    static void setIsSubmitSkinData(int submitted);
    static QString getSkinName();
    static void setSkinName(const QString& name);
    static bool getSkinPaintPic();
    static void setSkinPaintPic(bool paint);

    static QString getAlwaysCloseAllDialog();
    static void setAlwaysCloseAllDialog(const QString& value);
    static int getAutoLogin();
    static void setAutoLogin(int autoLogin);
    static int getAutoLoginStatus();
    static void setAutoLoginStatus(int status);
    // The cache keeps its copy of this choice as text in m_strCloseMainWindow. The setter leaves
    // that copy alone, so readers of the member see the old choice until it is assigned or
    // loadUserConfig runs again.
    static int getCloseMainWindow();
    static void setCloseMainWindow(int value);
    static int getHideMainWindow();
    static void setHideMainWindow(int value);
    static int getMainWindowWarn();
    static void setMainWindowWarn(int value);
    static bool getIsAgent();
    static void setIsAgent(bool agent);

    // Free texts of the user, stored as Base64 of their UTF-8 bytes.
    static QString getAutoReplyStr();
    // Pass plain text: "Hi" is stored as "SGk=", which keeps line breaks and quotes out of the INI
    // syntax. Text already encoded by the caller would come back still encoded.
    static void setAutoReplyStr(const QString& text);
    static QStringList getAutoReplyList();
    // The cache decodes its lists item by item, so each item is encoded on its own, not the list
    // as a whole.
    static void setAutoReplyList(const QStringList& list);
    static QString getFastReplyStr();
    static void setFastReplyStr(const QString& text);
    static QStringList getFastReplyList();
    static void setFastReplyList(const QStringList& list);

    static QString getBirthdayReminder();
    static void setBirthdayReminder(const QString& value);
    static QString getHireReminder();
    static void setHireReminder(const QString& value);
    static QStringList getEventRemindList();
    static void setEventRemindList(const QStringList& list);
    static int getChatDialogLeftWidth();
    static void setChatDialogLeftWidth(int width);
    static QString getNetworkName();
    static QString getNetworkType();
    // Name and type share one setter, so neither can be changed here without passing the other.
    static void setCurrentNetwork(const QString& name, const QString& type);

    // Folders last used in file dialogs; most default to the desktop.
    static QString getAddEmotionPath();
    static void setAddEmotionPath(const QString& path);
    static QString getAddFilePath();
    static void setAddFilePath(const QString& path);
    static QString getAddHeadPath();
    static void setAddHeadPath(const QString& path);
    static QString getAddPicturePath();
    static void setAddPicturePath(const QString& path);
    static QString getUploadPath();
    static void setUploadPath(const QString& path);
    static QString getReceiveFilePath();
    static void setReceiveFilePath(const QString& path);
    static QString getReceivePicPath();
    static void setReceivePicPath(const QString& path);
    static QString getReceiveVideoPath();
    static void setReceiveVideoPath(const QString& path);
    static QString getSavePicPath();
    static void setSavePicPath(const QString& path);

    static int getLatestStatusId();
    static void setLatestStatusId(int id);
    static QString getAirBubbleMode();
    static void setAirBubbleMode(const QString& mode);

    // Font families longer than 50 characters read and store as "微软雅黑".
    static QString getChatFontFamily();
    // A family of 50 characters is kept and one of 51 is replaced; the name passed is then lost,
    // not shortened.
    static void setChatFontFamily(const QString& family);
    static bool getChatFontBold();
    static void setChatFontBold(bool bold);
    static bool getChatFontItalic();
    static void setChatFontItalic(bool italic);
    static int getChatFontSize();
    // Whole sizes only, while the cache holds a double: 10.5 passed from there arrives as 10.
    static void setChatFontSize(int size);
    static bool getChatFontUnderline();
    static void setChatFontUnderline(bool underline);
    static QString getChatFontColor();
    // The cache builds a QColor from its stored colour text, so use a form QColor parses, such as
    // "#34BB9C"; other text gives an invalid colour there.
    static void setChatFontColor(const QString& color);
    static QString getAgentChatFontFamily();
    static void setAgentChatFontFamily(const QString& family);
    static bool getAgentChatFontBold();
    static void setAgentChatFontBold(bool bold);
    static bool getAgentChatFontItalic();
    static void setAgentChatFontItalic(bool italic);
    static int getAgentChatFontSize();
    static void setAgentChatFontSize(int size);
    static bool getAgentChatFontUnderline();
    static void setAgentChatFontUnderline(bool underline);
    static QString getAgentChatFontColor();
    static void setAgentChatFontColor(const QString& color);

    static QString getSendMsgHotkey();
    static void setSendMsgHotkey(const QString& hotkey);
    static QString getSnapHideHotkey();
    static void setSnapHideHotkey(const QString& hotkey);
    static QString getNailSnapHideHotkey();
    static void setNailSnapHideHotkey(const QString& hotkey);

    static int getMainRectLeftWidth();
    static void setMainRectLeftWidth(int width);
    static QSize getMainRectSize();
    static void setMainRectSize(const QSize& size);

private:
    // There is nothing for an object to hold, so "CUserConfig c;" is refused by the compiler and
    // calls go through the class name.
    CUserConfig() = delete;
};
