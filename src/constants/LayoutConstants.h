#pragma once

// Lengths of the hand-painted views, given at 96 DPI and already scaled for the screen
// (DpiScale::scaleValue). Use them as they are; never scale one again.

// ---- emoji packet list (CloudEmoticonManagerListView and its delegate) ----
extern const int& PACKET_ROW_HEIGHT;          // 76
extern const int& PACKET_LIST_MAX_HEIGHT;     // 550
extern const int& PACKET_COVER_LEFT;          // 15
extern const int& PACKET_COVER_TOP;           // 6
extern const int& PACKET_COVER_SIZE;          // 60
extern const int& PACKET_TEXT_GAP;            // 8
extern const int& PACKET_TITLE_TOP;           // 18
extern const int& PACKET_TEXT_WIDTH;          // 516
extern const int& PACKET_TITLE_HEIGHT;        // 20
extern const int& PACKET_LINE_GAP;            // 3
extern const int& PACKET_DESC_HEIGHT;         // 20
extern const int& PACKET_BUTTON_WIDTH;        // 50
extern const int& PACKET_BUTTON_HEIGHT;       // 24
extern const int& PACKET_BUTTON_RADIUS;       // 2
extern const int& PACKET_RIGHT_MARGIN;        // 20
extern const int& PACKET_PROGRESS_WIDTH;      // 44
extern const int& PACKET_PROGRESS_HEIGHT;     // 8
extern const int& PACKET_PROGRESS_RADIUS;     // 4

// ---- emoticon grid (CImageTable, ImageTableDelegate) ----
extern const int& EMOTICON_CELL_SIZE;         // 40
extern const int& EMOTICON_CELL_INSET;        // 4

// ---- favorites list ----
extern const int& FAVORITE_ROW_WIDTH;         // 249
extern const int& FAVORITE_ROW_HEIGHT;        // 125
extern const int& FAVORITE_SHORT_ROW_HEIGHT;  // 117
extern const int& FAVORITE_TEXT_ROW_HEIGHT;   // 127
extern const int& FAVORITE_TALL_ROW_HEIGHT;   // 167

// ---- company list (MultiCompanyListView and its delegate) ----
extern const int& COMPANY_ROW_WIDTH;          // 270
extern const int& COMPANY_ROW_HEIGHT;         // 50
extern const int& COMPANY_AVATAR_SIZE;        // 30
extern const int& COMPANY_AVATAR_TOP;         // 12
extern const int& COMPANY_TEXT_GAP;           // 8
extern const int& COMPANY_NAME_TOP;           // 8
extern const int& COMPANY_NAME_WIDTH;         // 200
extern const int& COMPANY_NAME_HEIGHT;        // 20
extern const int& COMPANY_DETAIL_WIDTH;       // 200
extern const int& COMPANY_DETAIL_HEIGHT;      // 17
extern const int& COMPANY_MARK_GAP;           // 10
extern const int& COMPANY_MARK_TOP;           // 24
extern const int& COMPANY_MARK_SIZE;          // 16

// ---- hire-anniversary page (RemindHirePage) ----
extern const int& HIRE_PAGE_WIDTH;            // 880
extern const int& HIRE_PAGE_HEIGHT;           // 610

// Fixed height of the emoji packet list: the rows, capped at PACKET_LIST_MAX_HEIGHT.
int packetListHeight(int rowCount);
// Favorites asked for per page: the available desktop height in rows, plus 5, at least 10.
int favoritePageSize(int availableHeight);
