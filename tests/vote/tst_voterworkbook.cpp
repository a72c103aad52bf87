/*
 * Checks the voter export in two layers: the workbook writer is called directly, and the detail
 * panel is driven through its export with a service double answering for voters that are not
 * loaded yet. Written files are read back by a separate Python process, so the writer is not
 * judged by its own code. An event filter on the application counts the notices, and most export
 * rows wait on that count to know the export has ended. Each row starts from a reset double, a new
 * host widget and a zero count, and the host goes before the double is asked for its verdict.
 */
#include "../http/ServiceDouble.h"
#include "TestFiles.h"
#include "TestWait.h"
#include "VoteFixture.h"

#include "constants/OutsideBounds.h"
#include "ctrls/NoticeWidget.h"
#include "vote/VoteOptionDetail.h"
#include "vote/VoterWorkbook.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <QScopeGuard>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads a workbook with an independent reader: sheet names, the active sheet, and per
// sheet the row count, the width of column C and every cell as [type, value].
const char* const kReader = R"py(
import json, sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
out = {"sheets": book.sheetnames, "active": book.active.title, "content": {}}
for sheet in book.worksheets:
    rows = [[[c.data_type, c.value] for c in row] for row in sheet.iter_rows()]
    out["content"][sheet.title] = {"rows": rows, "widthC": sheet.column_dimensions["C"].width}
print(json.dumps(out, ensure_ascii=False))
)py";

// Returns an empty object on failure, so the caller's next comparison fails on a missing value or
// a row count of 0 and the warning tells why.
QJsonObject readBack(const QString& path)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kReader), path});
    // waitForFinished is also false when the interpreter never started. A workbook that openpyxl
    // cannot open raises in the script, which gives a non-zero exit code.
    if (!python.waitForFinished(60000) || python.exitCode() != 0) {
        qWarning("reader failed: %s", python.readAllStandardError().constData());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Index 0 is the header, so voter n of Sheet1 is at index n. An unknown sheet or an index past the
// end gives an empty array, not a crash.
QJsonArray row(const QJsonObject& book, const QString& sheet, int index)
{
    return book[QStringLiteral("content")][sheet][QStringLiteral("rows")].toArray().at(index).toArray();
}

int rowCount(const QJsonObject& book, const QString& sheet)
{
    return book[QStringLiteral("content")][sheet][QStringLiteral("rows")].toArray().size();
}

// The texts of a row; "s:" marks a string cell.
QStringList texts(const QJsonArray& cells)
{
    QStringList out;
    // toString() is empty for a JSON value that is no string, so a number cell would come out as
    // its type and a colon with nothing after it.
    for (const QJsonValue& cell : cells)
        out << cell.toArray().at(0).toString() + QLatin1Char(':') + cell.toArray().at(1).toString();
    return out;
}

// Counts the notices that show, and keeps their texts.
struct NoticeCounter : QObject
{
    // Counts Show events, so a notice hidden and shown again counts twice. The text is read during
    // the event and must be set before the notice is shown.
    int shown = 0;
    QStringList texts;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // As a filter on the application this sees the events of every object, so the cheap type
        // test comes before the cast.
        if (event->type() == QEvent::Show && qobject_cast<NoticeWidget*>(watched)) {
            ++shown;
            if (auto* label = watched->findChild<QLabel*>())
                texts << label->text();
        }
        // False lets the event go on to the widget; true would swallow it.
        return false;
    }
};

} // namespace

// The voters workbook: its layout read back by an independent reader, and the export's
// loading of missing voters from the voter service double.
class TestVoterWorkbook : public QObject
{
    Q_OBJECT

    ServiceDouble m_double;
    // Parent and owner of the panels that panel() makes; resetting it deletes them.
    std::unique_ptr<QWidget> m_host;
    NoticeCounter m_notices;

    // selectNum is the number of voters the option claims, loaded the number handed over as its
    // first page. The difference is what an export must fetch: panel(2000, 1000) leaves voters
    // 1001 to 2000 to the service, panel(3, 3) leaves none.
    VoteOptionDetail* panel(int selectNum, int loaded)
    {
        auto* detail = new VoteOptionDetail(m_host.get());
        detail->setOptionInfo(QStringLiteral("v1"), VoteFixture::option(QStringLiteral("o1"), QString(), selectNum),
                              false);
        detail->showFirstPage(true, VoteFixture::voters(1, loaded), 200);
        return detail;
    }

    QString path(const QString& name) const { return m_double.home().filePath(name); }
    int userRequests() const { return m_double.requestsTo(VoteFixture::USERS).size(); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_double.start());
        VoteFixture::signIn(m_double.context(), QStringLiteral("me"));
        VoteFixture::setUserDataDir(m_double.home().filePath(QStringLiteral("files")));
        // Installed on the application, as a notice is created inside the panel's code and there
        // is no widget to watch beforehand.
        qApp->installEventFilter(&m_notices);
    }
    void cleanupTestCase()
    {
        qApp->removeEventFilter(&m_notices);
        m_double.stop();
    }
    // The rows compare the notice count with exact numbers, so it has to start at zero each time.
    void init()
    {
        m_double.reset();
        m_host = std::make_unique<QWidget>();
        m_notices.shown = 0;
        m_notices.texts.clear();
    }
    void cleanup()
    {
        // The panels go first, while the double they send requests to is still running.
        m_host.reset();
        QVERIFY(m_double.finish());
    }

    // 4999 voters fill Sheet1; the 5000th opens Sheet2 under its own header row.
    void sheets_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QStringList>("sheets");
        // 4999 voters and the header make 5000 rows. With 5000 voters Sheet1 is still 5000 rows,
        // and Sheet2 has 2: its header and voter 5000.
        QTest::newRow("4999") << 4999 << QStringList{"Sheet1"};
        QTest::newRow("5000") << 5000 << QStringList{"Sheet1", "Sheet2"};
    }

    void sheets()
    {
        QFETCH(int, count);
        QFETCH(QStringList, sheets);
        QList<VoteOptionSelectInfo> voters = VoteFixture::voters(1, count);
        // A name that reads like a formula. openpyxl reports a formula cell with type "f", so the
        // "s:=1+1" expected below proves that it was stored as text.
        voters[1].userName = QStringLiteral("=1+1");
        const QString file = path(QStringLiteral("voters.xlsx"));
        QVERIFY(VoterWorkbook::write(file, voters, {QStringLiteral("工号"), QStringLiteral("姓名"),
                                                     QStringLiteral("投票时间")}));
        const QJsonObject book = readBack(file);
        QCOMPARE(book[QStringLiteral("sheets")].toVariant().toStringList(), sheets);
        QCOMPARE(book[QStringLiteral("active")].toString(), QStringLiteral("Sheet1"));
        QCOMPARE(rowCount(book, QStringLiteral("Sheet1")), 5000);
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 0)), (QStringList{"s:工号", "s:姓名", "s:投票时间"}));
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 1)), (QStringList{"s:E00001", "s:投票人1", "s:2025-05-06 07:09"}));
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 2)), (QStringList{"s:E00002", "s:=1+1", "s:2025-05-06 07:10"}));
        const double width = book[QStringLiteral("content")][QStringLiteral("Sheet1")][QStringLiteral("widthC")].toDouble();
        // Column C holds times such as "2025-05-06 07:09", 16 characters, so the width must be at
        // least 16. The upper bound leaves room for a fraction only.
        QVERIFY2(width >= 16.0 && width < 17.0, qPrintable(QString::number(width)));
        if (count == 5000) {
            QCOMPARE(rowCount(book, QStringLiteral("Sheet2")), 2);
            QCOMPARE(texts(row(book, QStringLiteral("Sheet2"), 0)), (QStringList{"s:工号", "s:姓名", "s:投票时间"}));
            QCOMPARE(texts(row(book, QStringLiteral("Sheet2"), 1)).first(), QStringLiteral("s:E05000"));
        }
    }

    // An existing file stays when loading fails, and is replaced once every voter is in.
    void existingFileReplacedOnlyAfterSuccess()
    {
        const QString file = path(QStringLiteral("old.xlsx"));
        QVERIFY(TestFiles::writeFile(file, "an earlier export"));
        // One page of 1000 is missing, so the export must ask the service before it can write.
        VoteOptionDetail* detail = panel(2000, 1000);
        m_double.answerAt(VoteFixture::USERS, 500, "oops");
        detail->startExport(file);
        QTRY_COMPARE_WITH_TIMEOUT(m_notices.shown, 1, 20000);
        QCOMPARE(TestFiles::readFile(file), QByteArray("an earlier export"));
        // The button must be usable again after a failure, or the user could not retry as the next
        // lines do.
        QVERIFY(detail->findChild<QPushButton*>(QStringLiteral("btnExport"))->isEnabled());

        m_double.answerAt(VoteFixture::USERS, 200, VoteFixture::votersAnswer(1001, 1000));
        detail->startExport(file);
        QTRY_COMPARE_WITH_TIMEOUT(m_notices.shown, 2, 20000);
        const QJsonObject book = readBack(file);
        // 2000 voters and the header; index 2000 is therefore the last row, voter E02000.
        QCOMPARE(rowCount(book, QStringLiteral("Sheet1")), 2001);
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 2000)).first(), QStringLiteral("s:E02000"));
        // The failed load must not move the page on: the retry asks for page 2 again. Skipping to
        // page 3 would lose voters 1001 to 2000.
        QCOMPARE(m_double.requestsTo(VoteFixture::USERS).last().params.value(QStringLiteral("pageNo")),
                 QStringLiteral("2"));
    }

    // An export chosen while a scroll prefetch runs joins it: one write, one notice.
    void exportJoinsPrefetch()
    {
        // The answer given with status 0 is the one that heldCount() reports below and
        // releaseHeld() lets go, which keeps the prefetch under way while the export is started.
        m_double.answerAt(VoteFixture::USERS, 0, VoteFixture::votersAnswer(1001, 500));
        VoteOptionDetail* detail = panel(1500, 1000);
        QScrollBar* bar = detail->findChild<QTableView*>(QStringLiteral("tableView"))->verticalScrollBar();
        // Calls the slot directly with the bar's end position, over and over. However many calls
        // ask for more, one request may come of it, as the count at the end checks.
        for (int i = 0; i < 65; ++i)
            detail->slot_ScrollBarValueChang(bar->maximum());
        QTRY_COMPARE_WITH_TIMEOUT(m_double.service().heldCount(), 1, 20000);
        const QString file = path(QStringLiteral("joined.xlsx"));
        detail->startExport(file);
        // Page 2 is still out, so nothing may be written yet, and the disabled button keeps a
        // second export from being started.
        QVERIFY(!QFile::exists(file));
        QVERIFY(!detail->findChild<QPushButton*>(QStringLiteral("btnExport"))->isEnabled());
        m_double.service().releaseHeld();
        QTRY_COMPARE_WITH_TIMEOUT(m_notices.shown, 1, 20000);
        QVERIFY(detail->findChild<QPushButton*>(QStringLiteral("btnExport"))->isEnabled());
        QCOMPARE(rowCount(readBack(file), QStringLiteral("Sheet1")), 1501);
        // The export took the page the prefetch had asked for; a request of its own would make
        // this 2.
        QCOMPARE(userRequests(), 1);
        QCOMPARE(m_notices.shown, 1);
    }

    // A service that claims ten million voters and answers every page: the export stops at the
    // panel's page bound, writes what it loaded, says that it is not all, and frees its button.
    void exportStopsAtPageBound()
    {
        // Answers for pages 2 to kVoterPages + 2, two more than the export may ask for. An export
        // that ran past its bound would get an answer and show up in the request count. Page 2
        // starts at voter (2 - 1) * 1000 + 1 = 1001.
        QList<ServiceDouble::Answer> pages;
        for (int page = 2; page <= OutsideBounds::kVoterPages + 2; ++page)
            pages << ServiceDouble::Answer(200, VoteFixture::votersAnswer((page - 1) * 1000 + 1, 1000));
        m_double.answersAt(VoteFixture::USERS, pages);
        VoteOptionDetail* detail = panel(10000000, 1000);
        auto* button = detail->findChild<QPushButton*>(QStringLiteral("btnExport"));
        const QString file = path(QStringLiteral("bounded.xlsx"));
        detail->startExport(file);
        QVERIFY(!button->isEnabled());
        QTRY_COMPARE_WITH_TIMEOUT(m_notices.shown, 1, TestWait::bound(30000));
        // The notice may show before the button is freed, so this waits instead of checking at
        // once.
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), TestWait::bound(1000));
        // One less than the bound, because page 1 came from panel() and was never requested.
        QCOMPARE(userRequests(), OutsideBounds::kVoterPages - 1);
        // The number in the text counts voters, the first page included, not the claimed ten
        // million.
        const QString cut = VoteOptionDetail::tr("exportVotingOptionDetailsCut")
                                .arg(OutsideBounds::kVoterPages * VoteOptionDetail::kServerPageSize);
        QCOMPARE(m_notices.texts, QStringList{cut});
        QVERIFY(QFileInfo(file).size() > 0);

        // Exporting again writes at once what is loaded, with the same notice, asking nothing.
        detail->startExport(file);
        QTRY_COMPARE_WITH_TIMEOUT(m_notices.shown, 2, TestWait::bound(30000));
        QTRY_VERIFY_WITH_TIMEOUT(button->isEnabled(), TestWait::bound(1000));
        QCOMPARE(m_notices.texts.last(), cut);
        QCOMPARE(userRequests(), OutsideBounds::kVoterPages - 1);
    }

    // Characters XML 1.0 cannot hold are dropped (one odd name never fails the export of
    // all); a written file gets the mode of any document the user saves.
    void writeChecksAndMode_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mask");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("mode");
        // The expected mode is 0666 less the umask: 022 leaves 0644, 077 leaves 0600.
        QTest::newRow("usual umask") << QStringLiteral("投票人") << 022 << QStringLiteral("投票人") << 0644;
        QTest::newRow("strict umask") << QStringLiteral("投票人") << 077 << QStringLiteral("投票人") << 0600;
        QTest::newRow("U+FFFF") << QStringLiteral("a\uffffb") << 022 << QStringLiteral("ab") << 0644;
        QTest::newRow("U+FFFE") << QStringLiteral("\ufffea") << 022 << QStringLiteral("a") << 0644;
        QTest::newRow("unpaired surrogate") << QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b") << 022
                                            << QStringLiteral("ab") << 0644;
        QTest::newRow("unpaired low surrogate") << QStringLiteral("x") + QChar(0xDC00) << 022 << QStringLiteral("x")
                                                << 0644;
        QTest::newRow("control characters") << QStringLiteral("a\u0001\u001fb\tc") << 022 << QStringLiteral("ab\tc")
                                            << 0644;
        // U+1F600 is two UTF-16 units, a high and a low surrogate. Looked at one by one they
        // resemble the unpaired ones above, so the writer must check them together.
        QTest::newRow("pair kept") << QStringLiteral("a\U0001F600") << 022 << QStringLiteral("a\U0001F600") << 0644;
        // An XML parser turns a plain carriage return into a line feed, so it comes back as \r
        // only when written in a form that survives parsing.
        QTest::newRow("carriage return") << QStringLiteral("a\rb\r\nc\r") << 022 << QStringLiteral("a\rb\r\nc\r") << 0644;
    }

    // The odd name goes into three places, a user name, an employee code and a header, since each
    // of them must be filtered.
    void writeChecksAndMode()
    {
        QFETCH(QString, name);
        QFETCH(int, mask);
        QFETCH(QString, shown);
        QFETCH(int, mode);
        const QString file = path(QStringLiteral("checked.xlsx"));
        QVERIFY(TestFiles::writeFile(file, "an earlier export"));
        QList<VoteOptionSelectInfo> voters = VoteFixture::voters(1, 3);
        voters[2].userName = name;
        voters[1].employeeCode = name;
        // The umask belongs to the whole process. It is put back before the first check, as a
        // failing QVERIFY returns and would leave it set for the later rows.
        const mode_t previous = ::umask(mode_t(mask));
        const bool result = VoterWorkbook::write(file, voters, {QStringLiteral("工号") + name});
        ::umask(previous);
        QVERIFY(result);
        // The temporary starts with a dot, so it is found only with QDir::Hidden.
        QCOMPARE(QDir(m_double.home().path()).entryList({QStringLiteral(".checked.xlsx*")}, QDir::Hidden | QDir::Files),
                 QStringList());
        struct stat info {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &info), 0);
        QCOMPARE(int(info.st_mode & 0777), mode);
        const QJsonObject book = readBack(file);
        // Row 3 is voters[2], whose name is in column 1; row 2 is voters[1], whose code is in
        // column 0.
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 3)).value(1), QStringLiteral("s:") + shown);
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 2)).value(0), QStringLiteral("s:") + shown);
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 0)).value(0), QStringLiteral("s:工号") + shown);
    }

    // A text longer than a cell holds is cut to the format's limit, with "…".
    void longCellIsCut()
    {
        QList<VoteOptionSelectInfo> voters = VoteFixture::voters(1, 2);
        voters[0].userName = QStringLiteral("名").repeated(100000);
        // Exactly at the limit: this one must come back whole, which catches a cut made one
        // character too early.
        voters[1].userName = QStringLiteral("名").repeated(VoterWorkbook::kCellChars);
        const QString file = path(QStringLiteral("long.xlsx"));
        QVERIFY(VoterWorkbook::write(file, voters, {QStringLiteral("工号"), QStringLiteral("姓名")}));
        const QJsonObject book = readBack(file);
        const QString cut = texts(row(book, QStringLiteral("Sheet1"), 1)).value(1);
        // The 2 is the "s:" that texts() puts in front. The "…" counts within the limit, so the
        // cut text is kCellChars long with it, not one more.
        QCOMPARE(cut.size(), 2 + VoterWorkbook::kCellChars);
        QVERIFY(cut.endsWith(QChar(0x2026)));
        QCOMPARE(texts(row(book, QStringLiteral("Sheet1"), 2)).value(1), QStringLiteral("s:") + voters[1].userName);
    }

    // A writer thread that cannot start is an ordinary failure: a notice, and the button
    // back as it was.
    void writerThatCannotStart()
    {
        // All three voters are loaded, so the export goes straight to the writer and the service
        // plays no part.
        VoteOptionDetail* detail = panel(3, 3);
        VoteOptionDetail::setWriterStackSize(1);
        // The stack size is static and outlives the panel. The guard resets it even when a check
        // below returns early.
        const auto restore = qScopeGuard([] { VoteOptionDetail::setWriterStackSize(0); });
        const QString file = path(QStringLiteral("unstarted.xlsx"));
        detail->startExport(file);
        QTRY_COMPARE(m_notices.shown, 1);
        auto* button = detail->findChild<QPushButton*>(QStringLiteral("btnExport"));
        QVERIFY(button->isEnabled());
        QCOMPARE(button->text(), VoteOptionDetail::tr("export"));
        QVERIFY(!QFile::exists(file));

        // With the size back at 0 the same panel must export normally, so the failed start has
        // left no state behind that blocks it.
        VoteOptionDetail::setWriterStackSize(0);
        detail->startExport(file);
        QTRY_COMPARE_WITH_TIMEOUT(m_notices.shown, 2, 20000);
        QVERIFY(QFile::exists(file));
        QCOMPARE(button->text(), VoteOptionDetail::tr("export"));
    }

    // A real write error still fails, and leaves nothing beside the target.
    void writeErrorFails()
    {
        // The folder "none" does not exist, so not even a temporary can be created.
        QVERIFY(!VoterWorkbook::write(path(QStringLiteral("none/x.xlsx")), VoteFixture::voters(1, 3),
                                      {QStringLiteral("工号")}));
        const QString folder = path(QStringLiteral("readonly"));
        QVERIFY(QDir().mkpath(folder));
        // Without write permission no file can be created inside, while read and execute still
        // allow the listing below.
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        });
        // Root writes anywhere: the check holds only for an ordinary user.
        if (::geteuid() != 0) {
            QVERIFY(!VoterWorkbook::write(folder + QStringLiteral("/x.xlsx"), VoteFixture::voters(1, 3),
                                          {QStringLiteral("工号")}));
            QCOMPARE(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        }
    }

    // Run as a child by killedExportThenNewOne: an export it never finishes.
    void childExport()
    {
        const QString target = qEnvironmentVariable("VOTER_CHILD_EXPORT");
        if (target.isEmpty())
            QSKIP("runs only as the child of killedExportThenNewOne");
        // Long enough to be killed in the middle of it.
        const QList<VoteOptionSelectInfo> voters = VoteFixture::voters(1, 400000);
        // Repeated to keep the child writing until it is killed. The parent expects no file at the
        // target, so the kill has to fall within the first write.
        for (int i = 0; i < 100; ++i)
            VoterWorkbook::write(target, voters, {QStringLiteral("工号")});
    }

    // An export killed midway leaves its hidden temporary; the next export removes it, but
    // never one a running export holds, nor a file that only looks alike.
    void killedExportThenNewOne()
    {
        // The child inherits the variable; this stops it from starting a child of its own should
        // it ever get here.
        if (!qEnvironmentVariableIsEmpty("VOTER_CHILD_EXPORT"))
            QSKIP("the child runs childExport only");
        const QString folder = path(QStringLiteral("killed"));
        QVERIFY(QDir().mkpath(folder));
        const QString file = folder + QStringLiteral("/voters.xlsx");
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("VOTER_CHILD_EXPORT"), file);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("childExport")});
        QVERIFY(child.waitForStarted(30000));
        const auto temporaries = [&folder] {
            return QDir(folder).entryList({QStringLiteral(".voters.xlsx.vembro-*")}, QDir::Hidden | QDir::Files);
        };
        // The temporary's appearance is the sign that the child is in the middle of writing.
        QTRY_VERIFY_WITH_TIMEOUT(!temporaries().isEmpty(), 60000);
        // SIGKILL cannot be caught, so no cleanup code of the child runs and its temporary stays.
        QCOMPARE(::kill(pid_t(child.processId()), SIGKILL), 0);
        // Once the process is gone the kernel has closed its files and dropped their locks, so the
        // next export can tell the leftover from one in use.
        QVERIFY(child.waitForFinished(30000));
        const QStringList left = temporaries();
        QCOMPARE(left.size(), 1);
        QVERIFY(!QFile::exists(file));

        // A running export's temporary, held as an export holds it, and a look-alike that is
        // no temporary of an export.
        const QString heldPath = folder + QStringLiteral("/.other.xlsx.vembro-Ab12Cd");
        QVERIFY(TestFiles::writeFile(heldPath, "held"));
        // O_CLOEXEC keeps the descriptor out of the Python reader started later. An inherited copy
        // would share the lock.
        const int held = ::open(QFile::encodeName(heldPath).constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([held] { ::close(held); });
        // The lock lasts as long as this open file, hence the guard that closes it only at the end
        // of the row. LOCK_NB makes a conflict fail instead of hang.
        QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
        const QString lookAlike = folder + QStringLiteral("/.notes.vembro-keep");
        QVERIFY(TestFiles::writeFile(lookAlike, "mine"));

        QVERIFY(VoterWorkbook::write(file, VoteFixture::voters(1, 3), {QStringLiteral("工号")}));
        // Empty on two counts: the killed child's file is removed, and this export has left none
        // of its own.
        QCOMPARE(temporaries(), QStringList());
        QVERIFY(QFile::exists(heldPath));
        QVERIFY(QFile::exists(lookAlike));
        QCOMPARE(rowCount(readBack(file), QStringLiteral("Sheet1")), 4);
    }

    // A file that cannot be written is refused before anything is loaded.
    void unwritableTarget()
    {
        // 1000 voters are missing, so an export that went ahead would have to send a request.
        VoteOptionDetail* detail = panel(2000, 1000);
        detail->startExport(path(QStringLiteral("no/such/folder/x.xlsx")));
        // Compared without waiting: the refusal comes within startExport() itself.
        QCOMPARE(m_notices.shown, 1);
        // Gives a request sent by mistake time to arrive; without it the zero below could pass too
        // early.
        ServiceDouble::settle();
        QCOMPARE(userRequests(), 0);
        QVERIFY(detail->findChild<QPushButton*>(QStringLiteral("btnExport"))->isEnabled());
    }
};

// Creates the QApplication that the widgets and the event filter need, and runs only the functions
// named on the command line, which is how the child is limited to childExport.
QTEST_MAIN(TestVoterWorkbook)
#include "tst_voterworkbook.moc"
