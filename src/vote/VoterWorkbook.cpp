/*
 * Exports voters to an .xlsx file with one header row per sheet. write() clears old temporaries,
 * makes and locks its own beside the target, fills it through QuaZip and renames it over the
 * target, so a failed export leaves the previous file as it was. The XML parts are built in memory
 * by functions that go through document(), where an empty result stands for failure and makes
 * addEntry() stop the export. Sheet numbers, relationship ids and part names are made in separate
 * functions and have to agree.
 */
#include "vote/VoterWorkbook.h"

#include "common/CLogManger.h"
#include "common/InertText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QXmlStreamWriter>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// The workbook is written as SpreadsheetML parts in a zip through QuaZip: libxlsxwriter
// cannot share the process with QuaZip, whose exported zipOpen family captures the calls
// of libxlsxwriter's own zip library.
namespace VoterWorkbook {

namespace {

// Namespace names are identifiers that a reader compares as text; nothing is fetched from them.
const char* const kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const char* const kRelations = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const kDocumentRelations = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The characters XML 1.0 can hold: tab, line feed, carriage return, U+0020-U+D7FF,
// U+E000-U+FFFD and U+10000-U+10FFFF. The rest (other control characters, U+FFFE, U+FFFF,
// unpaired surrogates) are dropped: one voter's odd name never fails the export of all.
QString xmlText(const QString& text)
{
    QString clean;
    // Characters are only copied or dropped, so the result never outgrows the input.
    clean.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            // A valid pair is copied as a whole and the extra step of i skips its second half; a
            // high surrogate without a partner adds nothing.
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                clean += c;
                clean += text.at(++i);
            }
            continue;
        }
        // Pairs were consumed above, so a low surrogate met here has no partner.
        if (c.isLowSurrogate())
            continue;
        const ushort u = c.unicode();
        // The upper bound leaves out U+FFFE and U+FFFF; surrogates no longer reach this test.
        if (u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xFFFD))
            clean += c;
    }
    return clean;
}

// A reader turns a carriage return written as is into a line feed (XML's line-end
// handling); written as a character reference it stays.
void writeText(QXmlStreamWriter& xml, const QString& text)
{
    // Writes the stretches between carriage returns and a reference for each of them: "a", return,
    // "b" becomes a&#13;b. Without a carriage return the loop is skipped and the whole text is
    // written at the end.
    int from = 0;
    for (int at = text.indexOf(QLatin1Char('\r')); at >= 0; at = text.indexOf(QLatin1Char('\r'), from)) {
        xml.writeCharacters(text.mid(from, at - from));
        xml.writeEntityReference(QStringLiteral("#13"));
        from = at + 1;
    }
    xml.writeCharacters(text.mid(from));
}

// A hidden temporary of an export beside its target: "." + target name + this + six letters.
const char kTemporaryMark[] = ".vembro-";

// Removes the temporaries that killed exports left in the folder: hidden files of the
// export's pattern, of this user, that no running export holds (each holds its own locked).
void removeStaleTemporaries(const QString& folder)
{
    // The mark is escaped because its dot would otherwise match any character. For a target
    // votes.xlsx, ".votes.xlsx.vembro-a1B2c3" matches; a name with five or seven characters after
    // the mark does not.
    static const QRegularExpression pattern(QStringLiteral("^\\..+") + QRegularExpression::escape(QLatin1String(kTemporaryMark))
                                            + QStringLiteral("[A-Za-z0-9]{6}$"));
    // The wildcard is a first, coarse selection that the expression narrows. QDir::Hidden is
    // needed because the names start with a dot.
    const QStringList names = QDir(folder).entryList({QStringLiteral(".*") + QLatin1String(kTemporaryMark) + QLatin1Char('*')},
                                                     QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        // O_NOFOLLOW refuses a symbolic link put in place since the listing, O_NONBLOCK keeps the
        // open from waiting on a named pipe, and O_CLOEXEC keeps a started program from inheriting
        // the descriptor and with it the lock.
        const int fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat opened {};
        struct stat named {};
        // Only an unheld regular file of this user, still the one at that name.
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::getuid()
            && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.constData(), &named) == 0
            && named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            // The name is removed while the lock is still held; closing the descriptor then gives
            // the lock up.
            if (::unlink(path.constData()) == 0)
                IMLOG_INFO << "VoterWorkbook removed a stale temporary " << name << "\n";
        }
        ::close(fd);
    }
}

// Empty when the writer failed.
QByteArray document(const std::function<void(QXmlStreamWriter&)>& body)
{
    // The writer fills this array directly, and body runs before the function returns, so callers
    // may capture their locals by reference.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    body(xml);
    xml.writeEndDocument();
    return xml.hasError() ? QByteArray() : bytes;
}

// Names the type of each part in the package. A Default goes by file extension and an Override by
// part name; the workbook, styles and sheets need an Override because the default for xml is only
// plain XML.
QByteArray contentTypes(int sheets)
{
    return document([sheets](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Types"));
        xml.writeDefaultNamespace(QStringLiteral("http://schemas.openxmlformats.org/package/2006/content-types"));
        const auto addDefault = [&xml](const char* extension, const char* type) {
            xml.writeEmptyElement(QStringLiteral("Default"));
            xml.writeAttribute(QStringLiteral("Extension"), QLatin1String(extension));
            xml.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        };
        const auto addOverride = [&xml](const QString& part, const char* type) {
            xml.writeEmptyElement(QStringLiteral("Override"));
            xml.writeAttribute(QStringLiteral("PartName"), part);
            xml.writeAttribute(QStringLiteral("ContentType"), QLatin1String(type));
        };
        addDefault("rels", "application/vnd.openxmlformats-package.relationships+xml");
        addDefault("xml", "application/xml");
        addOverride(QStringLiteral("/xl/workbook.xml"),
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml");
        addOverride(QStringLiteral("/xl/styles.xml"),
                    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml");
        // Part names count from 1 and have to match the entry names that write() uses.
        for (int k = 1; k <= sheets; ++k)
            addOverride(QStringLiteral("/xl/worksheets/sheet%1.xml").arg(k),
                        "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml");
        xml.writeEndElement();
    });
}

// Each target is a pair of relationship kind and path. Ids follow the position in the list, from
// rId1, so the order of the list matters to whoever refers to them.
QByteArray relations(const QList<QPair<QString, QString>>& targets)
{
    return document([&targets](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("Relationships"));
        xml.writeDefaultNamespace(QLatin1String(kRelations));
        for (int i = 0; i < targets.size(); ++i) {
            xml.writeEmptyElement(QStringLiteral("Relationship"));
            xml.writeAttribute(QStringLiteral("Id"), QStringLiteral("rId%1").arg(i + 1));
            // The kind completes the address: "worksheet" gives the document relationships
            // namespace followed by "/worksheet".
            xml.writeAttribute(QStringLiteral("Type"), QLatin1String(kDocumentRelations) + QLatin1Char('/')
                                                           + targets.at(i).first);
            xml.writeAttribute(QStringLiteral("Target"), targets.at(i).second);
        }
        xml.writeEndElement();
    });
}

// Lists the sheets by name and ties each to its part: sheet k refers to rId k, which holds because
// write() puts the worksheets first in the relationships.
QByteArray workbook(int sheets)
{
    return document([sheets](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("workbook"));
        xml.writeDefaultNamespace(QLatin1String(kMain));
        // Declared on the root so that the id attribute of each sheet can use the prefix r.
        xml.writeNamespace(QLatin1String(kDocumentRelations), QStringLiteral("r"));
        xml.writeStartElement(QStringLiteral("bookViews"));
        // The schema wants bookViews before sheets. Tab 0 is the first sheet, the same one that is
        // written as selected.
        xml.writeEmptyElement(QStringLiteral("workbookView"));
        xml.writeAttribute(QStringLiteral("activeTab"), QStringLiteral("0"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("sheets"));
        for (int k = 1; k <= sheets; ++k) {
            xml.writeEmptyElement(QStringLiteral("sheet"));
            xml.writeAttribute(QStringLiteral("name"), QStringLiteral("Sheet%1").arg(k));
            xml.writeAttribute(QStringLiteral("sheetId"), QString::number(k));
            xml.writeAttribute(QLatin1String(kDocumentRelations), QStringLiteral("id"), QStringLiteral("rId%1").arg(k));
        }
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// A fixed minimal style sheet. The cells written by sheet() name no style, so they take format 0,
// the single entry in cellXfs; the count attributes have to follow if entries are added.
QByteArray styles()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
        "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
        "<fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill>"
        "<fill><patternFill patternType=\"gray125\"/></fill></fills>"
        "<borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
        "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/></cellXfs>"
        "<cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/></cellStyles>"
        "</styleSheet>");
}

// One sheet: the header row, then voters first .. last - 1; every cell an inline string, so
// a text starting with "=" stays text.
QByteArray sheet(const QList<VoteOptionSelectInfo>& voters, int first, int last, const QStringList& header,
                 bool selected)
{
    return document([&](QXmlStreamWriter& xml) {
        xml.writeStartElement(QStringLiteral("worksheet"));
        xml.writeDefaultNamespace(QLatin1String(kMain));
        xml.writeStartElement(QStringLiteral("sheetViews"));
        xml.writeEmptyElement(QStringLiteral("sheetView"));
        // Set for the first sheet alone, since spreadsheet programs treat several selected tabs as
        // a group and edit them together.
        if (selected)
            xml.writeAttribute(QStringLiteral("tabSelected"), QStringLiteral("1"));
        xml.writeAttribute(QStringLiteral("workbookViewId"), QStringLiteral("0"));
        xml.writeEndElement();
        // The cols element has to come before sheetData. It widens column 3, the time column, to
        // 16 characters, the length of "yyyy-MM-dd hh:mm".
        xml.writeStartElement(QStringLiteral("cols"));
        xml.writeEmptyElement(QStringLiteral("col"));
        xml.writeAttribute(QStringLiteral("min"), QStringLiteral("3"));
        xml.writeAttribute(QStringLiteral("max"), QStringLiteral("3"));
        xml.writeAttribute(QStringLiteral("width"), QStringLiteral("16"));
        xml.writeAttribute(QStringLiteral("customWidth"), QStringLiteral("1"));
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("sheetData"));
        const auto writeRow = [&xml](int row, const QStringList& cells) {
            xml.writeStartElement(QStringLiteral("row"));
            xml.writeAttribute(QStringLiteral("r"), QString::number(row));
            for (int column = 0; column < cells.size(); ++column) {
                xml.writeStartElement(QStringLiteral("c"));
                // Builds the cell reference: column index 1 in row 5 gives "B5". One letter per
                // column covers indexes 0 to 25.
                xml.writeAttribute(QStringLiteral("r"), QChar(QLatin1Char('A').unicode() + column) + QString::number(row));
                xml.writeAttribute(QStringLiteral("t"), QStringLiteral("inlineStr"));
                xml.writeStartElement(QStringLiteral("is"));
                xml.writeStartElement(QStringLiteral("t"));
                // Without this a reader may drop spaces at the start or end of the text.
                xml.writeAttribute(QStringLiteral("xml:space"), QStringLiteral("preserve"));
                // Cut first, then cleaned: cleaning only removes characters, so the text cannot
                // grow past the cut again.
                writeText(xml, xmlText(InertText::cut(cells.at(column), kCellChars)));
                xml.writeEndElement();
                xml.writeEndElement();
                xml.writeEndElement();
            }
            xml.writeEndElement();
        };
        writeRow(1, header);
        // Row numbers start again on each sheet, below its header, while i runs on through the
        // whole voter list.
        int row = 2;
        for (int i = first; i < last; ++i, ++row) {
            const VoteOptionSelectInfo& voter = voters.at(i);
            // The cells go out as code, name and time, so the caller's header has to use that
            // order. subTime is in milliseconds since 1970 and is shown in local time.
            writeRow(row, {voter.employeeCode, voter.userName,
                           QDateTime::fromMSecsSinceEpoch(voter.subTime).toString(QStringLiteral("yyyy-MM-dd hh:mm"))});
        }
        xml.writeEndElement();
        xml.writeEndElement();
    });
}

// Read, not set and restored: umask() would briefly change it for every thread.
mode_t workbookUmask()
{
    // Linux lists the process's mask in this file, on a line of its own.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // For "Umask:", a tab and "0022", mid(6) drops the six characters of the label,
                // trimming leaves "0022", and base 8 reads it as octal 022.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    // Used when the file cannot be opened or has no readable mask line; the export then gets mode
    // 0666 without 022, which is 0644.
    return 022;
}

bool addEntry(QuaZip& zip, const QString& name, const QByteArray& bytes)
{
    // Empty bytes are how document() reports failure, so no empty part gets into the package.
    if (bytes.isEmpty())
        return false;
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name)))
        return false;
    const bool written = entry.write(bytes) == bytes.size();
    // Closing finishes the entry and can itself fail, so the error is read only afterwards.
    entry.close();
    return written && entry.getZipError() == 0;
}

} // namespace

// Returns true only once the finished file has taken the target's place. progress may be empty;
// otherwise it is called after each sheet, on the calling thread.
bool write(const QString& path, const QList<VoteOptionSelectInfo>& voters, const QStringList& header,
           const std::function<void(int written)>& progress)
{
    const QFileInfo target(path);
    removeStaleTemporaries(target.absolutePath());
    // Made in the target's folder because rename() cannot move a file between file systems.
    // QTemporaryFile replaces the six X with random letters and deletes the file when an early
    // return destroys the object.
    QTemporaryFile temporary(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                             + QLatin1String(kTemporaryMark) + QStringLiteral("XXXXXX"));
    if (!temporary.open()) {
        IMLOG_WARN << "VoterWorkbook::write cannot create a file beside " << path << "\n";
        return false;
    }
    // Held while this export runs (the lock lives while any descriptor of it is open), so
    // another export never takes it for a killed one's.
    const int held = ::dup(temporary.handle());
    if (held < 0 || ::flock(held, LOCK_EX | LOCK_NB) != 0) {
        if (held >= 0)
            ::close(held);
        IMLOG_WARN << "VoterWorkbook::write cannot hold its file beside " << path << "\n";
        return false;
    }
    // Frees the lock on every later way out. Being declared after the temporary file object, it
    // runs before that object's destructor.
    const auto release = qScopeGuard([held] { ::close(held); });
    // QuaZip opens the file by name; closing a QTemporaryFile keeps both the file and its name.
    temporary.close();
    // Rounds up: exactly kVotersPerSheet voters fit on one sheet and one more needs a second. With
    // no voters there is still one sheet, holding just the header.
    const int sheets = qMax(1, (voters.size() + kVotersPerSheet - 1) / kVotersPerSheet);
    QList<QPair<QString, QString>> parts;
    for (int k = 1; k <= sheets; ++k)
        parts << qMakePair(QStringLiteral("worksheet"), QStringLiteral("worksheets/sheet%1.xml").arg(k));
    // Added after the worksheets so that rId1 to rId of the last sheet stay with them; styles
    // takes the next id.
    parts << qMakePair(QStringLiteral("styles"), QStringLiteral("styles.xml"));

    bool written = false;
    {
        QuaZip zip(temporary.fileName());
        if (zip.open(QuaZip::mdCreate)) {
            // The chain stops at the first entry that fails, and the sheet loop below is then
            // skipped.
            written = addEntry(zip, QStringLiteral("[Content_Types].xml"), contentTypes(sheets))
                && addEntry(zip, QStringLiteral("_rels/.rels"),
                            relations({qMakePair(QStringLiteral("officeDocument"), QStringLiteral("xl/workbook.xml"))}))
                && addEntry(zip, QStringLiteral("xl/workbook.xml"), workbook(sheets))
                && addEntry(zip, QStringLiteral("xl/_rels/workbook.xml.rels"), relations(parts))
                && addEntry(zip, QStringLiteral("xl/styles.xml"), styles());
            for (int k = 0; written && k < sheets; ++k) {
                // Sheet k covers voters first to last - 1: the second sheet starts at index
                // kVotersPerSheet, and the last one ends at the number of voters.
                const int first = k * kVotersPerSheet;
                const int last = qMin(voters.size(), first + kVotersPerSheet);
                written = addEntry(zip, QStringLiteral("xl/worksheets/sheet%1.xml").arg(k + 1),
                                   sheet(voters, first, last, header, k == 0));
                // Reports the running total rather than the size of this sheet; an empty list
                // gives a single call with 0.
                if (progress)
                    progress(last);
            }
            // Closing writes the zip's central directory, without which the archive cannot be
            // read, so an error here fails the export as well.
            zip.close();
            written = written && zip.getZipError() == 0;
        }
    }
    // The QuaZip object is gone by now, so nothing in this function has the archive open for
    // writing when it is renamed.
    if (!written) {
        IMLOG_WARN << "VoterWorkbook::write failed for " << path << "\n";
        return false;
    }
    // The temporary file is private; the export is an ordinary document of the user.
    if (::chmod(QFile::encodeName(temporary.fileName()).constData(), 0666 & ~workbookUmask()) != 0) {
        IMLOG_WARN << "VoterWorkbook::write cannot set the mode of " << path << "\n";
        return false;
    }
    // rename() replaces the old file in one step.
    if (std::rename(QFile::encodeName(temporary.fileName()).constData(),
                    QFile::encodeName(target.absoluteFilePath()).constData())
        != 0) {
        // The old target is still in place here, and the temporary is deleted on return.
        IMLOG_WARN << "VoterWorkbook::write cannot replace " << path << "\n";
        return false;
    }
    // After the rename the temporary name no longer exists, so the clean-up of the temporary
    // object does not touch the export.
    return true;
}

} // namespace VoterWorkbook
