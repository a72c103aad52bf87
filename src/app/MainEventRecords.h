#pragma once

#include "app/PayloadReader.h"
#include "common/BaseEvent.h"
#include "common/CLogManger.h"

#include <QByteArray>
#include <QDataStream>

#include <memory>

// The record at a heap-copy address, owned by the caller; null (logged) when the event
// carries no such record.
template <class T>
std::unique_ptr<T> takeRecord(BaseEvent* event, qint64 address)
{
    if (address == 0) {
        IMLOG_WARN << "event " << event->code << " carries no record address" << "\n";
        return nullptr;
    }
    return event->takeHeapCopy<T>(address);
}

// Reads the record address that comes next in the stream and takes the record.
template <class T>
std::unique_ptr<T> readRecord(BaseEvent* event, PayloadReader& in)
{
    qint64 address = 0;
    in >> address;
    return takeRecord<T>(event, address);
}

// A query's answer: the fields written in order on a fresh array, which replaces the payload.
template <typename... Fields>
void answerQuery(BaseEvent* event, const Fields&... fields)
{
    QByteArray answer;
    QDataStream out(&answer, QIODevice::WriteOnly);
    (out << ... << fields);
    event->setAnswer(answer);
}
