#include "vote/VoterWorkbook.h"

#include "common/CLogManger.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cstdio>

namespace VoterWorkbook {

namespace {

bool writeText(lxw_worksheet* sheet, int row, int column, const QString& text)
{
    // Strings only: a text starting with "=" stays text.
    return worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(column), text.toUtf8().constData(), nullptr)
        == LXW_NO_ERROR;
}

bool fillWorkbook(lxw_workbook* book, const QList<VoteOptionSelectInfo>& voters, const QStringList& header)
{
    lxw_worksheet* sheet = nullptr;
    lxw_worksheet* first = nullptr;
    int row = 0;
    int sheetNumber = 1;
    for (const VoteOptionSelectInfo& voter : voters) {
        if (!sheet || row > kVotersPerSheet) {
            const QByteArray name = "Sheet" + QByteArray::number(sheetNumber++);
            sheet = workbook_add_worksheet(book, name.constData());
            if (!sheet)
                return false;
            if (!first)
                first = sheet;
            worksheet_set_column(sheet, 2, 2, 16.0, nullptr);
            for (int column = 0; column < 3; ++column) {
                if (!writeText(sheet, 0, column, header.value(column)))
                    return false;
            }
            row = 1;
        }
        const QString time =
            QDateTime::fromMSecsSinceEpoch(voter.subTime).toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        if (!writeText(sheet, row, 0, voter.employeeCode) || !writeText(sheet, row, 1, voter.userName)
            || !writeText(sheet, row, 2, time))
            return false;
        ++row;
    }
    if (!first)
        first = workbook_add_worksheet(book, "Sheet1");
    if (!first)
        return false;
    worksheet_activate(first);
    return true;
}

} // namespace

bool write(const QString& path, const QList<VoteOptionSelectInfo>& voters, const QStringList& header)
{
    const QFileInfo target(path);
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QStringLiteral(".XXXXXX"));
    if (!temporary.open()) {
        IMLOG_WARN << "VoterWorkbook::write cannot create a file beside " << path << "\n";
        return false;
    }
    temporary.close();
    const QByteArray temporaryName = QFile::encodeName(temporary.fileName());
    lxw_workbook* book = workbook_new(temporaryName.constData());
    if (!book)
        return false;
    const bool filled = fillWorkbook(book, voters, header);
    const lxw_error closed = workbook_close(book);
    if (!filled || closed != LXW_NO_ERROR) {
        IMLOG_WARN << "VoterWorkbook::write failed for " << path << "\n";
        return false;
    }
    // rename() replaces the old file in one step.
    if (std::rename(temporaryName.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        IMLOG_WARN << "VoterWorkbook::write cannot replace " << path << "\n";
        return false;
    }
    return true;
}

} // namespace VoterWorkbook
