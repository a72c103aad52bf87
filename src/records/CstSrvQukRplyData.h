#pragma once

#include <QString>

#include "records/RecordField.h"

// One quick-reply node, personal or of a channel; a node is a group or a reply text.
class CstSrvQukRplyData
{
public:
    CstSrvQukRplyData() = default;

    VEMBRO_FIELD(QString, quikrplyId, QuikrplyId);
    VEMBRO_FIELD(bool, quikrplyIsGrp, QuikrplyIsGrp) = false;
    VEMBRO_FIELD(QString, quikrplyName, QuikrplyName);
    VEMBRO_FIELD(QString, quikrplyCont, QuikrplyCont);
    VEMBRO_FIELD(QString, quikrplyPId, QuikrplyPId);
};
