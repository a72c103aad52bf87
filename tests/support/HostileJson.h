#pragma once

// JSON made on the fly for tests of readers of service answers: far past what any reader
// keeps, yet within the answer gate's bounds unless said otherwise.

#include <QByteArray>

// A list of times objects that differ, so that it does not compress like a bomb on its way;
// two values each, so that 200,000 of them pass the gate.
inline QByteArray distinctElements(int times)
{
    QByteArray list;
    list.reserve(times * 16 + 2);
    list += '[';
    for (int i = 0; i < times; ++i)
        list += (i ? ",{\"id\":\"" : "{\"id\":\"") + QByteArray::number(i * 7919) + "\"}";
    return list + ']';
}

// levels of arrays, one inside the other: past the gate's depth bound from 129 on.
inline QByteArray deepNesting(int levels)
{
    return QByteArray(levels, '[') + QByteArray(levels, ']');
}
