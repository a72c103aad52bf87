#pragma once

// Colours, style sheets and sizes that many windows share. The texts are defined once in
// StyleConstants.cpp and read through these references; built before main and only read
// afterwards, from any thread. Values marked "scaled" already carry the DPI factor
// (DpiScale) and must not be scaled again.

#include <QColor>
#include <QRect>
#include <QSize>
#include <QString>

// ---- palette ----
extern const QString& COLOR_THEME;           // "#34BB9C"
extern const QString& COLOR_TEXT;            // "#333333"
extern const QString& COLOR_TEXT_SECONDARY;  // "#666666"
extern const QString& COLOR_TEXT_WEAK;       // "#999999"
extern const QString& COLOR_ICON;            // "#7c7c7c"
extern const QString& COLOR_TEXT_BLACK;      // "#000000"
extern const QString& COLOR_WHITE;           // "#ffffff"
extern const QString& COLOR_LINE;            // "#e0e0e0"
extern const QString& COLOR_DISABLED;        // "#c8c8c8"
extern const QString& COLOR_BACKGROUND;      // "#eeeff1"
extern const QString& COLOR_PANEL;           // "#f7f7f7"
extern const QString& COLOR_ALERT;           // "#e6513d"
extern const QString& COLOR_BADGE;           // "#ff6562"
extern const QString& COLOR_MENTION_SELF;    // "#F8A00D"
extern const QString& COLOR_ALERT_LIGHT;     // "#fca498"
extern const QString& COLOR_BLUE;            // "#2b83fd"
extern const QString& COLOR_DARK;            // "#3c3d40"

// ---- menu pieces ----
extern const QString& QSS_MENU;
// Still holds "%2", the left padding that the menu style fills in.
extern const QString& QSS_MENU_ITEM;
extern const QString& QSS_MENU_ITEM_SELECTED;
extern const QString& QSS_MENU_ITEM_DISABLED;
extern const QString& QSS_MENU_ICON;
extern const QString& QSS_MENU_CHECK_EXCLUSIVE;
extern const QString& QSS_MENU_CHECK_NONEXCLUSIVE;

// The scaled style sheet of a menu: style 0 with icons, 1 with check marks, any other
// value (the menu control's default, 2) plain.
QString menuStyleSheet(int style);

// ---- vertical scroll bars (scaled) ----
// Set on a view's vertical scroll bar while the mouse is over the view, and while it is not.
extern const QString& QSS_SCROLLBAR_HOVER;
extern const QString& QSS_SCROLLBAR_IDLE;

// ---- emoticon picker ----
extern const QString& QSS_PICKER_FRAME;
extern const QString& QSS_PICKER_SET_TAB;        // %1 a skin colour
extern const QString& QSS_PICKER_IMAGE_BUTTON;   // %1 the picture's path
extern const QString& QSS_PICKER_GROUP_TAB;      // %1, %2 skin colours; scale after filling
extern const QString& QSS_PICKER_LABEL;
extern const QString& QSS_PICKER_LINK_BUTTON;

// ---- other style sheets and painted colours ----
extern const QString& QSS_VOTE_TITLE;

extern const QColor& COLOR_BAR_TRACK;          // vote bar, normal pair
extern const QColor& COLOR_BAR_FILL;
extern const QColor& COLOR_BAR_TRACK_ACTIVE;   // vote bar, active pair
extern const QColor& COLOR_BAR_FILL_ACTIVE;
extern const QColor& COLOR_PROGRESS_BACKGROUND;
extern const QColor& COLOR_PROGRESS;
extern const QColor& COLOR_CITY_SELECTED;
extern const QColor& COLOR_CITY_HOVER;

// ---- sizes (logical pixels at 96 DPI unless scaled) ----
extern const QSize& ICON_SIZE_20;   // scaled
inline constexpr QSize DIALOG_SIZE_TIP(288, 158);
inline constexpr QSize DIALOG_SIZE_CONFIRM(288, 192);
inline constexpr QSize DIALOG_SIZE_NOTICE(288, 158);
inline constexpr QSize DIALOG_SIZE_WIDE(548, 308);
inline constexpr QSize DIALOG_SIZE_TALL(243, 328);
// Within a row of the request list; offset by the row's rectangle when painted.
inline constexpr QRect REQUEST_AVATAR_RECT(10, 2, 26, 26);
