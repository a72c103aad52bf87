#pragma once

#include "records/VoteData.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// The voters of an option as an .xlsx workbook: sheets "Sheet1", "Sheet2", ... of 4999
// voters under a header row; job number, name and time of the vote, every cell text.
namespace VoterWorkbook {

constexpr int kVotersPerSheet = 4999;
// The most characters a cell of the format holds; a longer text is cut, with "…".
constexpr int kCellChars = 32767;

// Writes a new workbook beside path and moves it over path once complete, so an existing
// file stays until then. header: the three column titles.
// progress, when given, hears the count of voters written so far after each sheet (on the
// writing thread).
bool write(const QString& path, const QList<VoteOptionSelectInfo>& voters, const QStringList& header,
           const std::function<void(int written)>& progress = {});

} // namespace VoterWorkbook
