/*
 * Starts the login record's flags at false and its watermark status at zero; the strings start
 * empty.
 */
#include "common/LoginUserInfo.h"

LoginUserInfo::LoginUserInfo()
    : loginFlag1(false)
    , loginFlag2(false)
    , loginFlag3(false)
    , loginFlag4(false)
    , loginFlag5(false)
    , isEnterpriseManager(false)
    , loginFlag6(false)
    , roomWatermarkStatus(0)
    , singleSessionWatermark(false)
    , loginFlag7(false)
{
}
