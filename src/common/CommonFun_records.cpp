#include "common/CommonFun.h"

#include <atomic>

namespace {

std::atomic<CommonFun::PinyinConverter> &pinyinConverter()
{
    static std::atomic<CommonFun::PinyinConverter> converter{nullptr};
    return converter;
}

} // namespace

void CommonFun::setPinyinConverter(PinyinConverter converter)
{
    pinyinConverter().store(converter);
}

QString CommonFun::toFullPinyin(const QString &text)
{
    if (text.isEmpty())
        return QString();
    if (PinyinConverter converter = pinyinConverter().load())
        return converter(text);
    return text.toLower();
}
