/*
 * Holds the pixel lengths of several painted views as pairs of an unscaled base and a scaled
 * value, and hands out the scaled half through read-only references. One pass over a table of
 * pointers fills each value from its base, first during static initialisation and later when
 * DpiScale calls the hook registered here. The references are bound to the stored values
 * themselves, so a rescale reaches readers without a further step. The two functions at the end
 * work from the current values, so their results follow the screen too.
 */
#include "constants/LayoutConstants.h"

#include <QtGlobal>

#include "common/DpiScale.h"

namespace {

// Keeps the unscaled length beside the scaled one so that each pass can start from the base again.
// Scaling the value in place would compound: at a factor of 1.5, 76 becomes 114, and a second pass
// would make it 171.
struct ScaledLength
{
    int base;
    int value;
};

// Constant-initialised with the base as value, scaled once this file is initialised and
// again when the factor follows the screen.
ScaledLength s_packetRowHeight{76, 76};
ScaledLength s_packetListMaxHeight{550, 550};
ScaledLength s_packetCoverLeft{15, 15};
ScaledLength s_packetCoverTop{6, 6};
ScaledLength s_packetCoverSize{60, 60};
ScaledLength s_packetTextGap{8, 8};
ScaledLength s_packetTitleTop{18, 18};
ScaledLength s_packetTextWidth{516, 516};
ScaledLength s_packetTitleHeight{20, 20};
ScaledLength s_packetLineGap{3, 3};
ScaledLength s_packetDescHeight{20, 20};
ScaledLength s_packetButtonWidth{50, 50};
ScaledLength s_packetButtonHeight{24, 24};
ScaledLength s_packetButtonRadius{2, 2};
ScaledLength s_packetRightMargin{20, 20};
ScaledLength s_packetProgressWidth{44, 44};
ScaledLength s_packetProgressHeight{8, 8};
ScaledLength s_packetProgressRadius{4, 4};
ScaledLength s_emoticonCellSize{40, 40};
ScaledLength s_emoticonCellInset{4, 4};
ScaledLength s_favoriteRowWidth{249, 249};
ScaledLength s_favoriteRowHeight{125, 125};
ScaledLength s_favoriteShortRowHeight{117, 117};
ScaledLength s_favoriteTextRowHeight{127, 127};
ScaledLength s_favoriteTallRowHeight{167, 167};
ScaledLength s_companyRowWidth{270, 270};
ScaledLength s_companyRowHeight{50, 50};
ScaledLength s_companyAvatarSize{30, 30};
ScaledLength s_companyAvatarTop{12, 12};
ScaledLength s_companyTextGap{8, 8};
ScaledLength s_companyNameTop{8, 8};
ScaledLength s_companyNameWidth{200, 200};
ScaledLength s_companyNameHeight{20, 20};
ScaledLength s_companyDetailWidth{200, 200};
ScaledLength s_companyDetailHeight{17, 17};
ScaledLength s_companyMarkGap{10, 10};
ScaledLength s_companyMarkTop{24, 24};
ScaledLength s_companyMarkSize{16, 16};
ScaledLength s_hirePageWidth{880, 880};
ScaledLength s_hirePageHeight{610, 610};

// A new length has to be listed here as well as defined above: one left out would keep its base
// size while its neighbours are scaled. The order has no effect.
ScaledLength* const s_lengths[] = {
    &s_packetRowHeight, &s_packetListMaxHeight, &s_packetCoverLeft, &s_packetCoverTop,
    &s_packetCoverSize, &s_packetTextGap, &s_packetTitleTop, &s_packetTextWidth,
    &s_packetTitleHeight, &s_packetLineGap, &s_packetDescHeight, &s_packetButtonWidth,
    &s_packetButtonHeight, &s_packetButtonRadius, &s_packetRightMargin, &s_packetProgressWidth,
    &s_packetProgressHeight, &s_packetProgressRadius, &s_emoticonCellSize, &s_emoticonCellInset,
    &s_favoriteRowWidth, &s_favoriteRowHeight, &s_favoriteShortRowHeight,
    &s_favoriteTextRowHeight, &s_favoriteTallRowHeight, &s_companyRowWidth, &s_companyRowHeight,
    &s_companyAvatarSize, &s_companyAvatarTop, &s_companyTextGap, &s_companyNameTop,
    &s_companyNameWidth, &s_companyNameHeight, &s_companyDetailWidth, &s_companyDetailHeight,
    &s_companyMarkGap, &s_companyMarkTop, &s_companyMarkSize, &s_hirePageWidth,
    &s_hirePageHeight,
};

void rescaleLayout()
{
    for (ScaledLength* length : s_lengths)
        length->value = DpiScale::scaleValue(length->base);
}

// Evaluated for its side effects; the bool itself is not read. An initialiser in another file may
// run before this one and then reads base values, such as 76 for PACKET_ROW_HEIGHT.
[[maybe_unused]] const bool s_scaled = (rescaleLayout(), DpiScale::addRescaleHook(&rescaleLayout), true);

} // namespace

// Code that copies one of these into its own int, or sizes a widget from it, has to read it again
// after a rescale; only the reference follows.
const int& PACKET_ROW_HEIGHT = s_packetRowHeight.value;
const int& PACKET_LIST_MAX_HEIGHT = s_packetListMaxHeight.value;
const int& PACKET_COVER_LEFT = s_packetCoverLeft.value;
const int& PACKET_COVER_TOP = s_packetCoverTop.value;
const int& PACKET_COVER_SIZE = s_packetCoverSize.value;
const int& PACKET_TEXT_GAP = s_packetTextGap.value;
const int& PACKET_TITLE_TOP = s_packetTitleTop.value;
const int& PACKET_TEXT_WIDTH = s_packetTextWidth.value;
const int& PACKET_TITLE_HEIGHT = s_packetTitleHeight.value;
const int& PACKET_LINE_GAP = s_packetLineGap.value;
const int& PACKET_DESC_HEIGHT = s_packetDescHeight.value;
const int& PACKET_BUTTON_WIDTH = s_packetButtonWidth.value;
const int& PACKET_BUTTON_HEIGHT = s_packetButtonHeight.value;
const int& PACKET_BUTTON_RADIUS = s_packetButtonRadius.value;
const int& PACKET_RIGHT_MARGIN = s_packetRightMargin.value;
const int& PACKET_PROGRESS_WIDTH = s_packetProgressWidth.value;
const int& PACKET_PROGRESS_HEIGHT = s_packetProgressHeight.value;
const int& PACKET_PROGRESS_RADIUS = s_packetProgressRadius.value;

const int& EMOTICON_CELL_SIZE = s_emoticonCellSize.value;
const int& EMOTICON_CELL_INSET = s_emoticonCellInset.value;

const int& FAVORITE_ROW_WIDTH = s_favoriteRowWidth.value;
const int& FAVORITE_ROW_HEIGHT = s_favoriteRowHeight.value;
const int& FAVORITE_SHORT_ROW_HEIGHT = s_favoriteShortRowHeight.value;
const int& FAVORITE_TEXT_ROW_HEIGHT = s_favoriteTextRowHeight.value;
const int& FAVORITE_TALL_ROW_HEIGHT = s_favoriteTallRowHeight.value;

const int& COMPANY_ROW_WIDTH = s_companyRowWidth.value;
const int& COMPANY_ROW_HEIGHT = s_companyRowHeight.value;
const int& COMPANY_AVATAR_SIZE = s_companyAvatarSize.value;
const int& COMPANY_AVATAR_TOP = s_companyAvatarTop.value;
const int& COMPANY_TEXT_GAP = s_companyTextGap.value;
const int& COMPANY_NAME_TOP = s_companyNameTop.value;
const int& COMPANY_NAME_WIDTH = s_companyNameWidth.value;
const int& COMPANY_NAME_HEIGHT = s_companyNameHeight.value;
const int& COMPANY_DETAIL_WIDTH = s_companyDetailWidth.value;
const int& COMPANY_DETAIL_HEIGHT = s_companyDetailHeight.value;
const int& COMPANY_MARK_GAP = s_companyMarkGap.value;
const int& COMPANY_MARK_TOP = s_companyMarkTop.value;
const int& COMPANY_MARK_SIZE = s_companyMarkSize.value;

const int& HIRE_PAGE_WIDTH = s_hirePageWidth.value;
const int& HIRE_PAGE_HEIGHT = s_hirePageHeight.value;

int packetListHeight(int rowCount)
{
    // A negative count is taken as no rows, and the product is formed in 64 bits so that a huge
    // count cannot overflow before the cap applies.
    const qint64 rows = qMax(0, rowCount) * qint64(PACKET_ROW_HEIGHT);
    // At base size 7 rows give 532 and 8 rows give 608, which is cut to 550. The cap is an int, so
    // the narrowing loses nothing.
    return int(qMin<qint64>(PACKET_LIST_MAX_HEIGHT, rows));
}

int favoritePageSize(int availableHeight)
{
    // The height must be in the same scaled pixels as the row height. At base size 1000 gives 8 +
    // 5 = 13, while 600 gives 4 + 5 = 9 and is raised to 10; a negative height counts as 0 and
    // also gives 10.
    return qMax(10, qMax(0, availableHeight) / FAVORITE_ROW_HEIGHT + 5);
}
