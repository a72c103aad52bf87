/*
 * Holds the texts and flags of one skin as a plain record that is copied by value. Most members
 * are declared through a macro, while the bubble members have setters written by hand that derive
 * one text from another. The bubble image has to be set before the padding of the same side, since
 * the padding is worked out from the border stored with the image. The order of the members is
 * part of the record's form, so new ones cannot simply be put anywhere.
 */
#pragma once

#include <QColor>
#include <QString>

#include "records/RecordField.h"

// The skin record: two flags, then 73 style texts in a fixed order.
class SysUIData
{
public:
    SysUIData() = default;

    // Judged by packId alone: a record with colours but no packId counts as empty.
    bool isEmpty() const { return packId.isEmpty(); }
    // Copies the derived bubble texts as they stand; nothing is worked out again from a path or
    // margin.
    void assign(const SysUIData &other) { *this = other; }

    // The image name ends in _top_right_bottom_left (border widths in px).
    // A name with fewer than four such parts leaves the bubble unchanged.
    void setLeftBubbleImage(const QString &path);
    // Works on the right-hand members alone. A name ending in "_4_5_6_7.png" stores the border
    // "4px 5px 6px 7px" and an image text with the path and the widths 4 5 6 7.
    void setRightBubbleImage(const QString &path);
    // Padding inside the bubble: margin minus border; call after the image setter.
    void setLeftBubblePadding(const QString &margin);
    // Uses the border stored at the time of the call. Setting another image later does not update
    // the padding, so call this again after changing the image.
    void setRightBubblePadding(const QString &margin);

    // The initialiser after the macro applies to the member it declares. The two flags need it,
    // because a bool without one would start with an undefined value; the texts start empty by
    // themselves.
    VEMBRO_FIELD(bool, spareFlag, SpareFlag) = false;
    VEMBRO_FIELD(bool, isSkinPack, IsSkinPack) = false;

    // Doubles as the mark of a filled record, see isEmpty().
    VEMBRO_FIELD(QString, packId, PackId);
    VEMBRO_FIELD(QString, packName, PackName);
    VEMBRO_FIELD(QString, spareText1, SpareText1);
    VEMBRO_FIELD(QString, themeColor, ThemeColor);
    VEMBRO_FIELD(QString, spareText2, SpareText2);
    VEMBRO_FIELD(QString, mainWidgetLeftColorBegin, MainWidgetLeftColorBegin);
    VEMBRO_FIELD(QString, mainWidgetLeftColorEnd, MainWidgetLeftColorEnd);
    VEMBRO_FIELD(QString, chatWidgetBGColor, ChatWidgetBGColor);
    VEMBRO_FIELD(QString, normalWidgetLeftColor, NormalWidgetLeftColor);
    VEMBRO_FIELD(QString, normalWidgetRightColor, NormalWidgetRightColor);
    VEMBRO_FIELD(QString, listHoverColor, ListHoverColor);
    VEMBRO_FIELD(QString, listSelectColor, ListSelectColor);
    VEMBRO_FIELD(QString, waterMarkColor, WaterMarkColor);
    VEMBRO_FIELD(QString, chatMaskColor, ChatMaskColor);
    VEMBRO_FIELD(QString, mainWidgetIconNormalColor, MainWidgetIconNormalColor);
    VEMBRO_FIELD(QString, mainWidgetIconPressColor, MainWidgetIconPressColor);
    VEMBRO_FIELD(QString, chatTitleColor, ChatTitleColor);
    VEMBRO_FIELD(QString, nailMsgBGColor, NailMsgBGColor);
    VEMBRO_FIELD(QString, nailMsgNameColor, NailMsgNameColor);
    VEMBRO_FIELD(QString, mainWidgetLeftBG, MainWidgetLeftBG);
    VEMBRO_FIELD(QString, mainWidgetLeftBGPattern, MainWidgetLeftBGPattern);
    VEMBRO_FIELD(QString, chatWidgetBG, ChatWidgetBG);
    VEMBRO_FIELD(QString, chatWidgetBGPattern, ChatWidgetBGPattern);
    VEMBRO_FIELD(QString, previewBG, PreviewBG);
    // The six bubble texts use a different macro because the setters above fill them. Those
    // setters take a path or a margin, not the finished text, and the image setter writes the
    // border too, so the border has no setter of its own.
    VEMBRO_FIELD_GET(QString, leftBubbleImage, LeftBubbleImage);
    VEMBRO_FIELD_GET(QString, leftBubbleBorder, LeftBubbleBorder);
    VEMBRO_FIELD_GET(QString, leftBubblePadding, LeftBubblePadding);
    VEMBRO_FIELD_GET(QString, rightBubbleImage, RightBubbleImage);
    VEMBRO_FIELD_GET(QString, rightBubbleBorder, RightBubbleBorder);
    VEMBRO_FIELD_GET(QString, rightBubblePadding, RightBubblePadding);
    VEMBRO_FIELD(QString, themeFolder, ThemeFolder);
    VEMBRO_FIELD(QString, chatIcon, ChatIcon);
    VEMBRO_FIELD(QString, chatIconPress, ChatIconPress);
    VEMBRO_FIELD(QString, mainListIcon, MainListIcon);
    VEMBRO_FIELD(QString, mainListIconPress, MainListIconPress);
    VEMBRO_FIELD(QString, applicationIcon, ApplicationIcon);
    VEMBRO_FIELD(QString, applicationIconPress, ApplicationIconPress);
    VEMBRO_FIELD(QString, socialityIcon, SocialityIcon);
    VEMBRO_FIELD(QString, socialityIconPress, SocialityIconPress);
    VEMBRO_FIELD(QString, workBenchIcon, WorkBenchIcon);
    VEMBRO_FIELD(QString, workBenchIconPress, WorkBenchIconPress);
    // palette colours 1 to 21: buttonBorderColor .. editSeparatorColor
    VEMBRO_FIELD(QString, buttonBorderColor, ButtonBorderColor);
    VEMBRO_FIELD(QString, buttonBgColor, ButtonBgColor);
    VEMBRO_FIELD(QString, accentColor, AccentColor);
    VEMBRO_FIELD(QString, buttonDisabledBgColor, ButtonDisabledBgColor);
    VEMBRO_FIELD(QString, buttonTextColor, ButtonTextColor);
    VEMBRO_FIELD(QString, buttonHoverTextColor, ButtonHoverTextColor);
    VEMBRO_FIELD(QString, buttonDisabledTextColor, ButtonDisabledTextColor);
    VEMBRO_FIELD(QString, fillButtonBgColor, FillButtonBgColor);
    VEMBRO_FIELD(QString, fillButtonHoverBgColor, FillButtonHoverBgColor);
    VEMBRO_FIELD(QString, fillButtonDisabledBgColor, FillButtonDisabledBgColor);
    VEMBRO_FIELD(QString, fillButtonTextColor, FillButtonTextColor);
    VEMBRO_FIELD(QString, secondaryTextColor, SecondaryTextColor);
    VEMBRO_FIELD(QString, accentTextColor, AccentTextColor);
    VEMBRO_FIELD(QString, iconButtonHoverColor, IconButtonHoverColor);
    VEMBRO_FIELD(QString, iconButtonLightHoverColor, IconButtonLightHoverColor);
    VEMBRO_FIELD(QString, iconButtonAlertColor, IconButtonAlertColor);
    VEMBRO_FIELD(QString, iconDisabledColor, IconDisabledColor);
    VEMBRO_FIELD(QString, editBgColor, EditBgColor);
    VEMBRO_FIELD(QString, editBorderColor, EditBorderColor);
    VEMBRO_FIELD(QString, editHoverBorderColor, EditHoverBorderColor);
    VEMBRO_FIELD(QString, editSeparatorColor, EditSeparatorColor);
    // The texts number 41 up to workBenchIconPress, 21 palette colours and 11 from here to the
    // end, which makes the 73. Inserting, removing or moving one changes the position of those
    // after it.
    VEMBRO_FIELD(QString, spareText3, SpareText3);
    // The ten texts from here on are joined without a separator, in this order, into the style
    // sheet of the vote form. Each one therefore has to be complete in itself, and a later rule
    // can override an earlier one of equal weight.
    VEMBRO_FIELD(QString, checkBoxStyle, CheckBoxStyle);
    VEMBRO_FIELD(QString, checkBoxUncheckedHoverStyle, CheckBoxUncheckedHoverStyle);
    VEMBRO_FIELD(QString, checkBoxCheckedStyle, CheckBoxCheckedStyle);
    VEMBRO_FIELD(QString, checkBoxCheckedHoverStyle, CheckBoxCheckedHoverStyle);
    VEMBRO_FIELD(QString, checkBoxDisabledStyle, CheckBoxDisabledStyle);
    VEMBRO_FIELD(QString, radioButtonStyle, RadioButtonStyle);
    VEMBRO_FIELD(QString, radioButtonUncheckedHoverStyle, RadioButtonUncheckedHoverStyle);
    VEMBRO_FIELD(QString, radioButtonCheckedStyle, RadioButtonCheckedStyle);
    VEMBRO_FIELD(QString, radioButtonCheckedHoverStyle, RadioButtonCheckedHoverStyle);
    VEMBRO_FIELD(QString, radioButtonDisabledStyle, RadioButtonDisabledStyle);
};

// "#f7f7f7" -> "247,247,247"
QString colorHexToRgbText(const QString &text);
// "rrggbb" or "rrggbbaa" (no "#") -> colour; alpha 255 when absent.
QColor colorFromHexText(const QString &text);
