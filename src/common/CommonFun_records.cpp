/*
 * Turns a text into full pinyin through the shared converter.
 */
#include "common/CommonFun.h"

#include "common/CChCharacterToPP.h"

QString CommonFun::toFullPinyin(const QString &text)
{
    return CChCharacterToPP::instance()->toFullPinyin(text, false);
}
