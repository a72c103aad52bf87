#pragma once

#include <QString>

#include "records/RecordField.h"

// One entry of the friend-request list the friend plugin hands to the shell. The shell
// only passes lists of it on to its windows; it reads no field itself.
class RequestData
{
public:
    RequestData() = default;

    VEMBRO_FIELD(QString, text1, Text1);
    VEMBRO_FIELD(QString, text2, Text2);
    VEMBRO_FIELD(QString, text3, Text3);
    VEMBRO_FIELD(QString, text4, Text4);
    VEMBRO_FIELD(QString, text5, Text5);
    VEMBRO_FIELD(QString, text6, Text6);
    VEMBRO_FIELD(QString, text7, Text7);
    VEMBRO_FIELD(QString, text8, Text8);
};
