/*
 * Checks CommonFun::getProvinceNames and CommonFun::readXmlTable against a fixture, the shipped
 * province file and small documents made on the spot. The made documents go through write() into
 * one temporary directory shared by the test functions, and the reader under test gets the
 * returned path. The table cases pair XML text with the expected list of maps, header first, then
 * one map per row.
 */
#include "common/CommonFun.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using Table = QList<QMap<QString, QString>>;
using Row = QMap<QString, QString>;

class TestXmlTables : public QObject
{
    Q_OBJECT

private slots:
    void provinceNamesFromFixture();
    void provinceNamesUnreadable();
    void shippedProvinceFile();
    void readXmlTable_data();
    void readXmlTable();

private:
    QString write(const QString& name, const QByteArray& content);
    QTemporaryDir m_dir;
};

// Returns the path of the new file, or an empty string if opening fails or fewer bytes than given
// are written. The file is closed when the function returns, so its content is on disk before a
// reader opens it.
QString TestXmlTables::write(const QString& name, const QByteArray& content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return QString();
    return path;
}

void TestXmlTables::provinceNamesFromFixture()
{
    const QString fixture = QFINDTESTDATA("../support/fixtures/ProvinceWeath.xml");
    QVERIFY(!fixture.isEmpty());
    // Document order and duplicates kept; an empty group adds nothing, a missing
    // "Name" adds an empty text, and deeper elements are not read.
    QCOMPARE(CommonFun::getProvinceNames(fixture),
             QStringList({"北京市", "天津市", "", "浙江省", "北京市"}));
}

void TestXmlTables::provinceNamesUnreadable()
{
    QVERIFY(CommonFun::getProvinceNames(m_dir.filePath("missing.xml")).isEmpty());
    QVERIFY(CommonFun::readXmlTable(m_dir.filePath("missing.xml")).isEmpty());
    QVERIFY(CommonFun::getProvinceNames(write("broken.xml", "<a><b Name=\"x\"></a>")).isEmpty());
    // The plain form reads beside the program, never from the working folder.
    const bool besideProgram = QFile::exists(QCoreApplication::applicationDirPath()
                                             + "/Resources/BaseConfig/ProvinceWeath.xml");
    // Holds in both setups: with the file beside the program the list must have names, without it
    // the list must be empty.
    QCOMPARE(CommonFun::getProvinceNames().isEmpty(), !besideProgram);
}

void TestXmlTables::shippedProvinceFile()
{
    const QString shipped = QFINDTESTDATA("../../Resources/BaseConfig/ProvinceWeath.xml");
    QVERIFY(!shipped.isEmpty());
    const QStringList names = CommonFun::getProvinceNames(shipped);
    // The shipped file lists provinces with their cities: the names read are the cities.
    QVERIFY(names.size() >= 20);
    QVERIFY(names.contains("杭州市"));
    // A null QString equals an empty one, so this also rules out entries with empty text.
    QVERIFY(!names.contains(QString()));
}

void TestXmlTables::readXmlTable_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<Table>("expected");

    const Row header{{"title", "T"}, {"version", "2"}, {"author", "me"}, {"date", "2024"}};
    // Leaves root and table open, so that a case can append rows before it closes them.
    const QByteArray head = "<root><table><title>T</title><version>2</version>"
                            "<author>me</author><date>2024</date>";

    QTest::newRow("header only") << head + "</table></root>" << Table{header};
    QTest::newRow("header and two rows")
        << head + "<row><id>1</id><name>a</name></row><row><id>2</id></row></table></root>"
        << Table{header, Row{{"id", "1"}, {"name", "a"}}, Row{{"id", "2"}}};
    QTest::newRow("empty row kept")
        << head + "<row/></table></root>" << Table{header, Row{}};
    QTest::newRow("same name: last wins")
        << head + "<row><id>1</id><id>9</id></row></table></root>"
        << Table{header, Row{{"id", "9"}}};
    // Text at any depth is joined in document order, "a" + "b" + "c", and the inner element gets
    // no key of its own.
    QTest::newRow("nested text content")
        << head + "<row><cell>a<b>b</b>c</cell></row></table></root>"
        << Table{header, Row{{"cell", "abc"}}};
    QTest::newRow("fewer than four: no header")
        << QByteArray("<root><table><title>T</title><version>2</version></table></root>")
        << Table{};
    // Four elements make a header even if names repeat: a, a, b, c give three keys, and the later
    // a, "2", replaces "1".
    QTest::newRow("duplicate header names")
        << QByteArray("<root><t><a>1</a><a>2</a><b>3</b><c>4</c></t></root>")
        << Table{Row{{"a", "2"}, {"b", "3"}, {"c", "4"}}};
    QTest::newRow("not well-formed") << QByteArray("<root><table>") << Table{};
}

void TestXmlTables::readXmlTable()
{
    QFETCH(QByteArray, xml);
    QFETCH(Table, expected);
    QVERIFY(m_dir.isValid());
    const QString path = write(QStringLiteral("%1.xml").arg(QTest::currentDataTag()), xml);
    QVERIFY(!path.isEmpty());
    QCOMPARE(CommonFun::readXmlTable(path), expected);
}

QTEST_GUILESS_MAIN(TestXmlTables)
#include "tst_xmltables.moc"
