#pragma once

#include <QString>

#include "records/RecordField.h"

// A member's nickname inside one group chat, as handed to the batch signature save.
class MucMemberSignatureData
{
public:
    MucMemberSignatureData() = default;

    VEMBRO_FIELD(QString, spareText, SpareText);
    VEMBRO_FIELD(QString, mucSignature, MucSignature);
    VEMBRO_FIELD(QString, mucSignaturePY, MucSignaturePY);
};
