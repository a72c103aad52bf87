/*
 * Defines only the constructor, which passes the parent to QObject.
 */
#include "common/CommonFun.h"

CommonFun::CommonFun(QObject* parent)
    : QObject(parent)
{
}
