#pragma once

#include <QString>

// Value of the context's flagged-text map; the plugins decide what the flag means.
struct FlaggedText
{
    QString text;
    bool flag = false;
};
