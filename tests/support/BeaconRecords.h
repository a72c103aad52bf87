#pragma once

#include "LoopbackServer.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

// The business-error records that the monitor uploaded to a beacon double: every record
// of the requests to path, in the order sent.
QList<QJsonObject> businessErrorRecords(const QList<LoopbackRequest>& requests, const QByteArray& path);
