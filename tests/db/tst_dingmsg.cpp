/*
 * Runs the two urgent message tables, reached through DBDingMsg and DBDuuMsg, and the column texts
 * of UrgentMsgCodec against expected values. A slot ending in _data supplies the rows. Where both
 * tables share a test, its slot fetches a duu flag and calls a template for that message type, and
 * the template reaches the database through Store<Msg>. The list, count and search tests insert
 * the same kRows and expect message ids in a fixed order. The tests share the database that init()
 * opens before each data row and count on finding it empty; cleanup() then releases the fixture.
 */
#include "DBTestFixture.h"

#include "db/DBDingMsg.h"
#include "db/DBDuuMsg.h"
#include "db/DBInstall.h"
#include "db/UrgentMsgCodec.h"

#include <QtTest>

namespace {

// The account that init() opens the database for, and the creator of the rows marked as own. The
// confirm cases in singleColumnUpdates() use near misses of this id, such as u10011 and xu1001,
// and creatorsAndPaging() spells it out in SQL, so a new value must be carried there too.
const QString kMe = QStringLiteral("u1001");

// Works on whatever database is current, so it must run after init() has opened one.
// creatorsAndPaging() passes an INSERT and ignores the returned list.
QStringList rows(const QString& sql, const QVariantList& values = {})
{
    return DBTest::column(currentDatabase(), sql, values);
}

// The two urgent kinds behind one set of names, so each test runs for both tables.
template <typename Msg> struct Store;

// Plain forwarding, chosen at compile time by the message type. The primary template has no body,
// so using a further message type fails to compile until it gets its own specialization.
template <> struct Store<DingMsgData>
{
    static void save(const DingMsgData& m) { DBDingMsg::saveDingMsg(m); }
    static void update(const DingMsgData& m) { DBDingMsg::updateDingMsg(m); }
    static DingMsgData get(const QString& sid) { return DBDingMsg::getDingMsg(sid); }
    static QList<DingMsgData> all() { return DBDingMsg::getAllDingMsg(); }
    // Results are appended to out. A false return stands for a kind the query does not know, while
    // an empty result is still true.
    static bool list(int kind, const QString& time, int count, QList<DingMsgData>& out)
    {
        return DBDingMsg::getDingMsgList(kind, time, count, out);
    }
    static bool has(int kind) { return DBDingMsg::hasDingMsg(kind); }
    static int unAck() { return DBDingMsg::getUnAckCount(); }
    static bool exists(const QString& sid) { return DBDingMsg::isDingMsgExist(sid); }
    static bool search(int page, int size, const QString& key, QList<DingMsgData>& out,
                       QList<UrgentMsgStatusData>& creators)
    {
        return DBDingMsg::searchDingMsg(page, size, key, out, creators);
    }
    static bool byCreater(int page, int size, const QString& jid, QList<DingMsgData>& out)
    {
        return DBDingMsg::searchDingMsgByCreater(page, size, jid, out);
    }
    // The unacknowledged list comes first here, but ackLists() below hands back the acknowledged
    // one first. All parameters are QString, so swapped arguments would compile without a word.
    static void confirm(const QString& unAck, const QString& ack, const QString& sid)
    {
        DBDingMsg::updateConfirm(unAck, ack, sid);
    }
    // The flag is inverted on its way to the column: readed true is expected to read back as
    // isAtMyFlag false.
    static void atReply(bool readed, const QString& sid) { DBDingMsg::updateAtReply(readed, sid); }
    static void readSeq(qlonglong seq, const QString& sid) { DBDingMsg::updateReadSeq(seq, sid); }
    static void maxSeq(qlonglong seq, const QString& sid) { DBDingMsg::updateReplyCountSeq(seq, sid); }
    static void replied(bool on, const QString& sid) { DBDingMsg::updateRplyed(on, sid); }
    static void category(bool on, const QString& sid) { DBDingMsg::updateCategory(on, sid); }
    static bool ackLists(QString& ack, QString& unAck, const QString& sid)
    {
        return DBDingMsg::getAckUserList(ack, unAck, sid);
    }
    static bool saveFile(const QString& id, const QString& path) { return DBDingMsg::saveFileInfo(id, path); }
    static bool deleteFile(const QString& id) { return DBDingMsg::deleteFileInfo(id); }
    static QString filePath(const QString& id) { return DBDingMsg::getFilePath(id); }
};

// Needs the same names and signatures as the ding version, since each template test is compiled
// against both. Where the two tables behave differently, the difference sits in the expected
// values and not here.
template <> struct Store<DuuMsgData>
{
    static void save(const DuuMsgData& m) { DBDuuMsg::saveDuuMsg(m); }
    static void update(const DuuMsgData& m) { DBDuuMsg::updateDuuMsg(m); }
    static DuuMsgData get(const QString& sid) { return DBDuuMsg::getDuuMsg(sid); }
    static QList<DuuMsgData> all() { return DBDuuMsg::getAllDuuMsg(); }
    static bool list(int kind, const QString& time, int count, QList<DuuMsgData>& out)
    {
        return DBDuuMsg::getDuuMsgList(kind, time, count, out);
    }
    static bool has(int kind) { return DBDuuMsg::hasDuuMsg(kind); }
    static int unAck() { return DBDuuMsg::getUnAckCount(); }
    static bool exists(const QString& sid) { return DBDuuMsg::isDuuMsgExist(sid); }
    static bool search(int page, int size, const QString& key, QList<DuuMsgData>& out,
                       QList<UrgentMsgStatusData>& creators)
    {
        return DBDuuMsg::searchDuuMsg(page, size, key, out, creators);
    }
    static bool byCreater(int page, int size, const QString& jid, QList<DuuMsgData>& out)
    {
        return DBDuuMsg::searchDuuMsgByCreater(page, size, jid, out);
    }
    static void confirm(const QString& unAck, const QString& ack, const QString& sid)
    {
        DBDuuMsg::updateConfirm(unAck, ack, sid);
    }
    static void atReply(bool readed, const QString& sid) { DBDuuMsg::updateAtReply(readed, sid); }
    static void readSeq(qlonglong seq, const QString& sid) { DBDuuMsg::updateReadSeq(seq, sid); }
    static void maxSeq(qlonglong seq, const QString& sid) { DBDuuMsg::updateReplyCountSeq(seq, sid); }
    static void replied(bool on, const QString& sid) { DBDuuMsg::updateRplyed(on, sid); }
    static void category(bool on, const QString& sid) { DBDuuMsg::updateCategory(on, sid); }
    static bool ackLists(QString& ack, QString& unAck, const QString& sid)
    {
        return DBDuuMsg::getAckUserList(ack, unAck, sid);
    }
    static bool saveFile(const QString& id, const QString& path) { return DBDuuMsg::saveFileInfo(id, path); }
    static bool deleteFile(const QString& id) { return DBDuuMsg::deleteFileInfo(id); }
    static QString filePath(const QString& id) { return DBDuuMsg::getFilePath(id); }
};

// The last argument is the duration of a voice item, as the "du" value in itemJson() shows. Files
// and pictures leave it at 0.
UrgentMsgFileData file(const QString& id, const QString& name, qint64 size, int extra = 0)
{
    UrgentMsgFileData f;
    f.fileId = id;
    f.fileName = name;
    f.fileSize = size;
    f.extraNumber = extra;
    return f;
}

// Turns each item into one text, so QCOMPARE can work on string lists and print readable values on
// a mismatch. For example, file("old", "o.txt", 1) becomes "old|o.txt|1|0".
QStringList fileTexts(const QList<UrgentMsgFileData>& files)
{
    QStringList texts;
    for (const UrgentMsgFileData& f : files)
        texts << QStringLiteral("%1|%2|%3|%4").arg(f.fileId, f.fileName).arg(f.fileSize).arg(f.extraNumber);
    return texts;
}

// Sets the common fields that compareStored() checks, with values that are hard to store:
// separators and percent codes inside ids and names, a quote, Chinese text and numbers beyond 32
// bits. A new column has to be set here and compared there, or roundTrip() will not notice when it
// gets lost.
template <typename Msg>
Msg fullMsg(const QString& sid)
{
    Msg m;
    m.sessionId = sid;
    m.createrJid = QStringLiteral("c,reator@host");
    m.createrNickName = QStringLiteral("张三's");
    // The codec writes the voice part for this type; with type 0 the audio set below would not be
    // stored.
    m.type = 1;
    m.msgContent = QStringLiteral("urgent: meet at 10; bring 50% of it");
    m.fileList = {file(QStringLiteral("f:1"), QStringLiteral("a,b.txt"), 10),
                  file(QStringLiteral("f2"), QStringLiteral("c;d%2C.doc"), 5000000000LL)};
    m.picList = {file(QStringLiteral("p1"), QStringLiteral("x.png"), 7)};
    m.audio = file(QStringLiteral("au,1"), QStringLiteral("voice:1.amr"), 3000, 12);
    // This is 2 to the power 32, and maxSeq is 3 more. Cut to 32 bits they would read back as 0
    // and 3, so a narrow conversion on the way to the table shows up.
    m.readSeq = 4294967296LL;
    m.maxSeq = 4294967299LL;
    m.time = QStringLiteral("2024-05-01 10:00:00");
    m.updateTime = QStringLiteral("2024-05-02 11:00:00");
    m.isRecv = true;
    m.isMyAckFlag = true;
    m.ackUserPairs = {{QStringLiteral("u,2"), QStringLiteral("9")}, {QStringLiteral("u3;x"), QStringLiteral("10")}};
    // Has to agree with ackUserPairs, because reading rebuilds this list from the pairs with the
    // greatest value first. The value 10 comes before 9, so the order is the reverse of the pairs.
    m.ackUserIds = QStringList{QStringLiteral("u3;x"), QStringLiteral("u,2")};
    m.unAckUserIdList = QStringList{QStringLiteral("u4"), QStringLiteral("u:5")};
    m.newReplyTime = QStringLiteral("1714550000000");
    m.pcLink = QStringLiteral("https://example.test/ding?a=1&b=2");
    m.operatorIds = QStringList{QStringLiteral("op1"), QStringLiteral("op,2")};
    m.isAtMyFlag = true;
    m.category = false;
    m.replied = true;
    return m;
}

// The texts and their decoded forms must describe the same thing, since both are compared after
// reading. "x:1" belongs to the map entry x = 1, and "b1:Yes:1" to the button item b1, Yes, 1.
void fillDuu(DuuMsgData& m)
{
    m.level = 3;
    m.requestId = QStringLiteral("req-1");
    m.methods = QStringList{QStringLiteral("x:1"), QStringLiteral("y:2")};
    m.methodMap = {{QStringLiteral("x"), 1}, {QStringLiteral("y"), 2}};
    m.buttons = QStringList{QStringLiteral("b1:Yes:1"), QStringLiteral("b2:No:0")};
    m.buttonItems = {{QStringLiteral("b1"), QStringLiteral("Yes"), 1}, {QStringLiteral("b2"), QStringLiteral("No"), 0}};
    m.memberlist = QStringList{QStringLiteral("m1"), QStringLiteral("m,2")};
    m.buttonAcked = true;
}
// Does nothing, so that roundTrip() can make the same call for both message types and let overload
// resolution choose.
void fillDuu(DingMsgData&) {}

void compareDuu(const DuuMsgData& a, const DuuMsgData& b)
{
    QCOMPARE(a.level, b.level);
    QCOMPARE(a.requestId, b.requestId);
    QCOMPARE(a.methods, b.methods);
    QCOMPARE(a.methodMap, b.methodMap);
    QCOMPARE(a.buttons, b.buttons);
    // Compared before the loop on purpose: QCOMPARE leaves the function on a mismatch, so the loop
    // below cannot index past the end of the shorter list.
    QCOMPARE(a.buttonItems.size(), b.buttonItems.size());
    for (int i = 0; i < a.buttonItems.size(); ++i) {
        QCOMPARE(a.buttonItems[i].id, b.buttonItems[i].id);
        QCOMPARE(a.buttonItems[i].text, b.buttonItems[i].text);
        QCOMPARE(a.buttonItems[i].value, b.buttonItems[i].value);
    }
    QCOMPARE(a.memberlist, b.memberlist);
    QCOMPARE(a.buttonAcked, b.buttonAcked);
}
void compareDuu(const DingMsgData&, const DingMsgData&) {}

// A failing QCOMPARE returns from this helper, not from the test that called it. The failure is
// recorded, but the caller carries on with its next statement.
template <typename Msg>
void compareStored(const Msg& a, const Msg& b)
{
    QCOMPARE(a.sessionId, b.sessionId);
    QCOMPARE(a.createrJid, b.createrJid);
    QCOMPARE(a.createrNickName, b.createrNickName);
    QCOMPARE(a.type, b.type);
    QCOMPARE(a.msgContent, b.msgContent);
    QCOMPARE(fileTexts(a.fileList), fileTexts(b.fileList));
    QCOMPARE(fileTexts(a.picList), fileTexts(b.picList));
    // The single voice item is wrapped in a list so that fileTexts() can be used for it as well.
    QCOMPARE(fileTexts({a.audio}), fileTexts({b.audio}));
    QCOMPARE(a.readSeq, b.readSeq);
    QCOMPARE(a.maxSeq, b.maxSeq);
    QCOMPARE(a.time, b.time);
    QCOMPARE(a.updateTime, b.updateTime);
    QCOMPARE(a.isRecv, b.isRecv);
    QCOMPARE(a.isMyAckFlag, b.isMyAckFlag);
    QCOMPARE(a.ackUserPairs, b.ackUserPairs);
    QCOMPARE(a.ackUserIds, b.ackUserIds);
    QCOMPARE(a.unAckUserIdList, b.unAckUserIdList);
    QCOMPARE(a.newReplyTime, b.newReplyTime);
    QCOMPARE(a.pcLink, b.pcLink);
    QCOMPARE(a.operatorIds, b.operatorIds);
    QCOMPARE(a.isAtMyFlag, b.isAtMyFlag);
    QCOMPARE(a.category, b.category);
    QCOMPARE(a.replied, b.replied);
    compareDuu(a, b);
}

// Holds just the columns that the queries under test filter, sort or search by. saveRows() leaves
// the other message fields at their defaults.
struct Row
{
    const char* sid;
    // True makes kMe the creator, false makes it "other". In kRows the own rows are exactly those
    // that are not received.
    bool mine;
    bool recv;
    bool ack;
    bool replied;
    bool category;
    // A message has unread replies while readSeq is below maxSeq: 1 and 3 in m2 mean two unread, 5
    // and 5 in m4 mean none.
    qint64 readSeq;
    qint64 maxSeq;
    const char* time;
    // Sorts differently from time on purpose: m2 has u3 and m3 has u2, so a list ordered by update
    // time puts m2 before m3, while one ordered by time does the opposite.
    const char* updateTime;
    // The texts come in pairs that a careless LIKE pattern would mix up, such as "50%" with "500"
    // and "a_b" with "axb".
    const char* content;
};

// m1..m6: what the list kinds, has kinds and counts tell apart.
const Row kRows[] = {
    {"m1", false, true, true, false, false, 0, 0, "2024-01-01", "u1", "plan 50% done"},
    {"m2", false, true, false, false, false, 1, 3, "2024-01-02", "u3", "plan 500 items"},
    {"m3", true, false, false, false, false, 0, 2, "2024-01-03", "u2", "a_b here"},
    {"m4", false, true, false, true, false, 5, 5, "2024-01-04", "u4", "axb here"},
    {"m5", false, true, false, false, true, 0, 1, "2024-01-05", "u5", "path a/b"},
    {"m6", true, false, false, false, true, 2, 2, "2024-01-06", "u6", "it's ab"},
};

// Must run on a table without these ids, because saving an existing key changes nothing. It
// therefore depends on init() giving each data row its own database.
template <typename Msg>
void saveRows()
{
    for (const Row& r : kRows) {
        Msg m;
        m.sessionId = QLatin1String(r.sid);
        m.createrJid = r.mine ? kMe : QStringLiteral("other");
        m.isRecv = r.recv;
        m.isMyAckFlag = r.ack;
        m.replied = r.replied;
        m.category = r.category;
        m.readSeq = r.readSeq;
        m.maxSeq = r.maxSeq;
        m.time = QLatin1String(r.time);
        m.updateTime = QLatin1String(r.updateTime);
        m.msgContent = QString::fromUtf8(r.content);
        Store<Msg>::save(m);
    }
}

// Keeps the order of the list, so comparing the joined ids checks the sorting as well as which
// messages were found.
template <typename Msg>
QStringList ids(const QList<Msg>& list)
{
    QStringList result;
    for (const Msg& m : list)
        result << m.sessionId;
    return result;
}

} // namespace

class TestDingMsg : public QObject
{
    Q_OBJECT

    std::unique_ptr<DBTestFixture> m_fx;

    // Slots cannot be templates, so the shared test bodies are ordinary private members. A slot of
    // the test picks the instance from its duu column.
    template <typename Msg> void roundTrip();
    template <typename Msg> void singleColumnUpdates();
    template <typename Msg> void listKinds(int kind, const QString& time, int count, const QString& expected);
    template <typename Msg> void countsAndKinds(const QString& hasExpected, int unAckExpected);
    template <typename Msg> void keywordSearch(const QString& keyword, int page, int size, const QString& expected);
    template <typename Msg> void attachmentPaths();

private slots:
    // Qt Test calls this once, before the first test function.
    void initTestCase() { DBInstall(); }

    // Called before each test function and again for each of its data rows, which is why tests can
    // insert the same ids over and over. The fixture comes first because the database is opened
    // under its root.
    void init()
    {
        m_fx = std::make_unique<DBTestFixture>(kMe);
        QVERIFY(openBasicInfoDatabase(kMe, m_fx->root(), true));
    }

    // Also called when the test has failed, so the fixture of one row does not live on into the
    // next.
    void cleanup() { m_fx.reset(); }

    // Column texts.
    void listCodec_data();
    void listCodec();
    void decodeStoredTexts_data();
    void decodeStoredTexts();
    void ackOrder_data();
    void ackOrder();
    void decodeAppendsAndReplaces();
    void itemJson();

    // Tables.
    void saveGetUpdate_data();
    void saveGetUpdate();
    // The data needed is just the ding/duu switch, so the existing table is reused;
    // filePaths_data() does the same.
    void updates_data() { saveGetUpdate_data(); }
    void updates();
    void listQueries_data();
    void listQueries();
    void counts_data();
    void counts();
    void duuUnread();
    void search_data();
    void search();
    void creatorsAndPaging();
    void filePaths_data() { saveGetUpdate_data(); }
    void filePaths();
    void duuColumns();
    void withoutDatabase();
};

// Each row: kind, the fields of the list (flattened), the column text.
void TestDingMsg::listCodec_data()
{
    // The kind decides how fields is cut up: three per item for files and pictures, exactly four
    // for audio, two per acknowledged user, and one per user for unack.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<QString>("text");

    QTest::newRow("files empty") << "file" << QStringList{} << "";
    QTest::newRow("files two") << "file" << QStringList{"f1", "a.txt", "10", "f2", "b.png", "20"}
                               << "f1,a.txt,10:f2,b.png,20";
    // Separators inside a value are written as percent codes, a comma as %2C and a colon as %3A.
    // Without that, this name would split the item into four fields, and decoding skips items that
    // do not have three.
    QTest::newRow("file name with comma") << "file" << QStringList{"f1", "a,b.txt", "1"} << "f1,a%2Cb.txt,1";
    QTest::newRow("file id with colon") << "file" << QStringList{"f:1", "a.txt", "1"} << "f%3A1,a.txt,1";
    // The percent sign is escaped too. Otherwise a name that really contains "%2C" would come back
    // with a comma in its place.
    QTest::newRow("file name with percent codes") << "file" << QStringList{"f1", "50%2C%.txt", "1"}
                                                  << "f1,50%252C%25.txt,1";
    QTest::newRow("pictures, semicolon and 64-bit size") << "pic" << QStringList{"p;1", "中文.png", "5000000000"}
                                                         << "p%3B1,中文.png,5000000000";
    QTest::newRow("audio") << "audio" << QStringList{"a1", "v,1:x.amr", "300", "12"} << "a1,v%2C1%3Ax.amr,300,12";
    QTest::newRow("ack pairs") << "ack" << QStringList{"u1", "5", "u,2", "9"} << "u1,5;u%2C2,9";
    QTest::newRow("ack empty") << "ack" << QStringList{} << "";
    QTest::newRow("ack id with semicolon") << "ack" << QStringList{"u;1", "7"} << "u%3B1,7";
    // The empty third entry keeps its place between two commas and must survive the way back.
    QTest::newRow("unack") << "unack" << QStringList{"u1", "u,2", "", "u:3"} << "u1,u%2C2,,u%3A3";
    QTest::newRow("unack empty") << "unack" << QStringList{} << "";
}

// Written as the column text, and read back to the same values.
void TestDingMsg::listCodec()
{
    QFETCH(QString, kind);
    QFETCH(QStringList, fields);
    QFETCH(QString, text);

    DuuMsgData msg;
    // Needed for the audio branch, as the voice part is written for voice messages alone; the
    // other kinds do not depend on it here.
    msg.type = 1;
    if (kind == "file" || kind == "pic") {
        QList<UrgentMsgFileData>& list = kind == "file" ? msg.fileList : msg.picList;
        // Steps through complete triples, so leftover fields at the end would be ignored instead
        // of read out of range.
        for (int i = 0; i + 2 < fields.size(); i += 3)
            list << file(fields[i], fields[i + 1], fields[i + 2].toLongLong());
        const QString written = kind == "file" ? UrgentMsgCodec::getFileListString(msg)
                                               : UrgentMsgCodec::getPicListString(msg);
        QCOMPARE(written, text);
        // Decoding appends to the list, so it needs a fresh message; reusing msg would give each
        // file twice.
        DuuMsgData back;
        kind == "file" ? UrgentMsgCodec::decodeFileList(back, text) : UrgentMsgCodec::decodePicList(back, text);
        QCOMPARE(fileTexts(kind == "file" ? back.fileList : back.picList), fileTexts(list));
    } else if (kind == "audio") {
        msg.audio = file(fields[0], fields[1], fields[2].toLongLong(), fields[3].toInt());
        QCOMPARE(UrgentMsgCodec::getAudioString(msg), text);
        // Decoded into the other message type, so the codec is tried with both.
        DingMsgData back;
        UrgentMsgCodec::decodeAudio(back, text);
        QCOMPARE(fileTexts({back.audio}), fileTexts({msg.audio}));
    } else if (kind == "ack") {
        for (int i = 0; i + 1 < fields.size(); i += 2)
            msg.ackUserPairs << qMakePair(fields[i], fields[i + 1]);
        QCOMPARE(UrgentMsgCodec::getAckUserListString(msg), text);
        DuuMsgData back;
        UrgentMsgCodec::setAckUserList(back, text);
        QCOMPARE(back.ackUserPairs, msg.ackUserPairs);
    } else {
        msg.unAckUserIdList = fields;
        QCOMPARE(UrgentMsgCodec::getUnAckUserListString(msg), text);
        DuuMsgData back;
        UrgentMsgCodec::setUnAckUserList(back, text);
        QCOMPARE(back.unAckUserIdList, fields);
    }
}

// Stored texts, possibly of an older writer or damaged, and what they read as (rewritten).
void TestDingMsg::decodeStoredTexts_data()
{
    // The stored text is decoded and encoded again, and this is what must come out. Damaged parts
    // thus show up as dropped or replaced by a default.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("rewritten");

    QTest::newRow("trailing colon") << "file" << "a,b,1:" << "a,b,1";
    QTest::newRow("size not a number") << "file" << "a,b,x" << "a,b,0";
    // An item needs exactly three fields. "a,b" has two and "e,f,3,4" has four, so the middle item
    // alone is left.
    QTest::newRow("wrong field counts skipped") << "file" << "a,b:c,d,2:e,f,3,4" << "c,d,2";
    // "%x" is no known code and stays in the name as it is; writing the name again then escapes
    // the percent sign, giving "50%25x".
    QTest::newRow("unknown percent kept") << "file" << "a,50%x,1" << "a,50%25x,1";
    // A voice text needs exactly four parts. With any other number nothing is taken over, and the
    // untouched default item is written as ",,0,0".
    QTest::newRow("audio of three parts") << "audio" << "a,b,1" << ",,0,0";
    QTest::newRow("audio of five parts") << "audio" << "a,b,1,2,3" << ",,0,0";
    QTest::newRow("audio duration not a number") << "audio" << "a,b,1,x" << "a,b,1,0";
    QTest::newRow("ack malformed pairs skipped") << "ack" << "u1,0;u2;u3,4,5" << "u1,0";
    QTest::newRow("unack double comma") << "unack" << "a,,b" << "a,,b";
}

void TestDingMsg::decodeStoredTexts()
{
    QFETCH(QString, kind);
    QFETCH(QString, stored);
    QFETCH(QString, rewritten);

    DingMsgData msg;
    msg.type = 1;
    if (kind == "file") {
        UrgentMsgCodec::decodeFileList(msg, stored);
        QCOMPARE(UrgentMsgCodec::getFileListString(msg), rewritten);
    } else if (kind == "audio") {
        UrgentMsgCodec::decodeAudio(msg, stored);
        QCOMPARE(UrgentMsgCodec::getAudioString(msg), rewritten);
    } else if (kind == "ack") {
        UrgentMsgCodec::setAckUserList(msg, stored);
        QCOMPARE(UrgentMsgCodec::getAckUserListString(msg), rewritten);
    } else {
        UrgentMsgCodec::setUnAckUserList(msg, stored);
        QCOMPARE(UrgentMsgCodec::getUnAckUserListString(msg), rewritten);
        // The missing user between the two commas counts as an entry of its own, so three are
        // expected and not two.
        QCOMPARE(msg.unAckUserIdList.size(), 3);
    }
}

void TestDingMsg::ackOrder_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("ordered");

    QTest::newRow("greatest first") << "u1,5;u2,9;u3,7" << QStringList{"u2", "u3", "u1"};
    // Compared as texts, "9" would come before "10" in descending order and a would wrongly lead.
    QTest::newRow("as numbers, not texts") << "a,9;b,10" << QStringList{"b", "a"};
    // The first value has 13 digits and the second 12, so a text comparison would put b first.
    // Neither fits into 32 bits.
    QTest::newRow("millisecond times") << "a,1714550000000;b,999999999999" << QStringList{"a", "b"};
    // Users with the same value must not replace each other, as they would in a map keyed by that
    // value; a and b also keep their stored order.
    QTest::newRow("equal values keep every user") << "a,5;b,5;c,6" << QStringList{"c", "a", "b"};
}

void TestDingMsg::ackOrder()
{
    QFETCH(QString, stored);
    QFETCH(QStringList, ordered);
    DuuMsgData msg;
    UrgentMsgCodec::setAckUserList(msg, stored);
    QCOMPARE(msg.ackUserIds, ordered);
    QCOMPARE(msg.ackUserPairs.size(), ordered.size());
}

void TestDingMsg::decodeAppendsAndReplaces()
{
    // Starts from a message that already holds data, to tell apart the decoders that add to a list
    // from the one that replaces it.
    DingMsgData msg;
    msg.fileList << file("old", "o.txt", 1);
    msg.ackUserPairs << qMakePair(QStringLiteral("old"), QStringLiteral("1"));
    msg.ackUserIds << "old";
    msg.unAckUserIdList << "gone";
    UrgentMsgCodec::decodeFileList(msg, "new,n.txt,2");
    UrgentMsgCodec::setAckUserList(msg, "x,3;y,4");
    UrgentMsgCodec::setUnAckUserList(msg, "z");
    QCOMPARE(fileTexts(msg.fileList), (QStringList{"old|o.txt|1|0", "new|n.txt|2|0"}));
    QCOMPARE(msg.ackUserPairs.size(), 3);
    // The ids are rebuilt from all three pairs and not just from the new ones: y has 4, x has 3
    // and the earlier entry has 1, so it moves to the end.
    QCOMPARE(msg.ackUserIds, (QStringList{"y", "x", "old"}));
    QCOMPARE(msg.unAckUserIdList, QStringList{"z"});

    // Empty texts change nothing; the voice part is written only for voice messages.
    UrgentMsgCodec::setUnAckUserList(msg, "");
    UrgentMsgCodec::decodeFileList(msg, "");
    QCOMPARE(msg.unAckUserIdList, QStringList{"z"});
    QCOMPARE(msg.fileList.size(), 2);
    // A user without a value is written with 0, so the pair still has the two parts that decoding
    // asks for.
    msg.ackUserPairs = {qMakePair(QStringLiteral("e"), QString())};
    QCOMPARE(UrgentMsgCodec::getAckUserListString(msg), QStringLiteral("e,0"));
    msg.audio = file("a", "b", 1, 2);
    msg.type = 0;
    QCOMPARE(UrgentMsgCodec::getAudioString(msg), QString());
}

void TestDingMsg::itemJson()
{
    const UrgentMsgFileData item = file(QStringLiteral("id\"1"), QStringLiteral("名.txt"), 5000000000LL, 7);
    QCOMPARE(UrgentMsgCodec::toJson(item), QStringLiteral(R"({"id":"id\"1","n":"\u540d.txt","sz":5000000000})"));
    QCOMPARE(UrgentMsgCodec::audioToJson(item),
             QStringLiteral(R"({"du":7,"id":"id\"1","n":"\u540d.txt","sz":5000000000})"));

    UrgentMsgFileData back;
    QVERIFY(UrgentMsgCodec::fromJson(back, UrgentMsgCodec::toJson(item)));
    // The last number is 0 because toJson() did not write the duration, so there was nothing to
    // read back.
    QCOMPARE(fileTexts({back}), QStringList{"id\"1|名.txt|5000000000|0"});

    UrgentMsgFileData audio = file("keep", "k", 9, 1);
    // Id, name and duration are taken from the text, but the size keeps its old 9 although the
    // text says 100.
    QVERIFY(UrgentMsgCodec::audioFromJson(audio, R"({"id":"v","n":"v.amr","du":30,"sz":100})"));
    QCOMPARE(fileTexts({audio}), QStringList{"v|v.amr|9|30"});

    // Covers text that is no JSON, JSON that is no object, and objects whose values have the wrong
    // type. In each case the target must stay as it was, not half filled.
    for (const char* bad : {"not json", "[1,2]", R"({"id":{"x":1}})", R"({"sz":"many"})"}) {
        UrgentMsgFileData unchanged = file("keep", "k", 9, 1);
        QVERIFY2(!UrgentMsgCodec::fromJson(unchanged, QString::fromUtf8(bad)), bad);
        QCOMPARE(fileTexts({unchanged}), QStringList{"keep|k|9|1"});
    }
}

void TestDingMsg::saveGetUpdate_data()
{
    QTest::addColumn<bool>("duu");
    QTest::newRow("ding") << false;
    QTest::newRow("duu") << true;
}

// Takes one message through save, a refused second save, and a read, change and update. The quote
// in the session id makes sure the key is handled correctly in each of these statements.
template <typename Msg>
void TestDingMsg::roundTrip()
{
    Msg msg = fullMsg<Msg>(QStringLiteral("s'1"));
    fillDuu(msg);
    QVERIFY(!Store<Msg>::exists(msg.sessionId));
    Store<Msg>::save(msg);
    QVERIFY(Store<Msg>::exists(msg.sessionId));
    compareStored(Store<Msg>::get(msg.sessionId), msg);

    // A second save of the key fails and changes nothing.
    Msg other = msg;
    other.msgContent = QStringLiteral("other");
    Store<Msg>::save(other);
    QCOMPARE(Store<Msg>::get(msg.sessionId).msgContent, msg.msgContent);

    // Read, change, write back: every column follows, the reply time included.
    Msg changed = Store<Msg>::get(msg.sessionId);
    changed.msgContent = QStringLiteral("changed");
    changed.fileList.removeFirst();
    // No longer a voice message, so the update writes an empty audio text; the expected record is
    // adjusted to that below.
    changed.type = 0;
    changed.readSeq = 9;
    changed.isRecv = false;
    Store<Msg>::update(changed);
    changed.audio = UrgentMsgFileData();   // not stored for a message that is no voice message
    compareStored(Store<Msg>::get(msg.sessionId), changed);

    QCOMPARE(Store<Msg>::get(QStringLiteral("missing")).sessionId, QString());
    // Still one row: neither the refused second save nor the update added another.
    QCOMPARE(Store<Msg>::all().size(), 1);
}

void TestDingMsg::saveGetUpdate()
{
    QFETCH(bool, duu);
    duu ? roundTrip<DuuMsgData>() : roundTrip<DingMsgData>();
}

template <typename Msg>
void TestDingMsg::singleColumnUpdates()
{
    // Just the key is set. Each setter below changes one thing in this row, which is then read
    // back with a full get.
    Msg msg;
    msg.sessionId = QStringLiteral("s1");
    Store<Msg>::save(msg);
    const QString sid = msg.sessionId;

    Store<Msg>::atReply(true, sid);
    QCOMPARE(Store<Msg>::get(sid).isAtMyFlag, false);
    Store<Msg>::atReply(false, sid);
    QCOMPARE(Store<Msg>::get(sid).isAtMyFlag, true);
    Store<Msg>::replied(true, sid);
    Store<Msg>::category(true, sid);
    // Both sequence numbers are beyond 32 bits, to catch a setter that binds them as int.
    Store<Msg>::readSeq(9000000000LL, sid);
    Store<Msg>::maxSeq(9000000005LL, sid);
    const Msg after = Store<Msg>::get(sid);
    QVERIFY(after.replied && after.category);
    QCOMPARE(after.readSeq, 9000000000LL);
    QCOMPARE(after.maxSeq, 9000000005LL);

    // The second argument is the acknowledged list; the flag looks for the user's whole id.
    const struct
    {
        const char* unAck;
        bool acked;
    } confirms[] = {{"u10011,xu1001", true}, {"a,u1001", false}, {"", true}, {"u1001", false}};
    // In "u10011,xu1001" the account id occurs merely inside longer ids, so the user counts as
    // having acknowledged; in "a,u1001" it is a whole entry and the flag is false. The expected
    // flag alternates, so each call after the first has to change it.
    for (const auto& c : confirms) {
        Store<Msg>::confirm(QLatin1String(c.unAck), QStringLiteral("z,1"), sid);
        QCOMPARE(Store<Msg>::get(sid).isMyAckFlag, c.acked);
        QString ack, unAck;
        QVERIFY(Store<Msg>::ackLists(ack, unAck, sid));
        QCOMPARE(ack, QStringLiteral("z,1"));
        QCOMPARE(unAck, QLatin1String(c.unAck));
    }
    QString ack = "kept";
    QString unAck = "kept";
    // An unknown session reports false and must not overwrite what the caller passed in.
    QVERIFY(!Store<Msg>::ackLists(ack, unAck, QStringLiteral("missing")));
    QCOMPARE(ack, QStringLiteral("kept"));
}

void TestDingMsg::updates()
{
    QFETCH(bool, duu);
    duu ? singleColumnUpdates<DuuMsgData>() : singleColumnUpdates<DingMsgData>();
}

void TestDingMsg::listQueries_data()
{
    QTest::addColumn<bool>("duu");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");   // "fail" when the call reports failure

    // Read these against kRows. The time is an exclusive upper bound: "2024-01-04" drops m4 and m5
    // from kind 0, while kind 7 ignores it. Kind 6 holds messages with unread replies, sorted by
    // update time, so m2 (u3) precedes m3 (u2). The tables differ in three kinds: duu leaves out
    // the category rows m6 in kind 1 and m5 in kind 6, and in kind 3 it keeps the replied m4,
    // which ding drops.
    const struct
    {
        int kind;
        const char* time;
        int count;
        const char* ding;
        const char* duu;
    } cases[] = {
        {0, "", 20, "m5 m4 m2 m1", "m5 m4 m2 m1"},
        {0, "2024-01-04", 20, "m2 m1", "m2 m1"},
        {1, "", 20, "m6 m3", "m3"},
        {2, "", 20, "m1", "m1"},
        {3, "", 20, "m2", "m4 m2"},
        {4, "", 20, "m6 m5", "m6 m5"},
        {5, "", 20, "m4 m3 m2 m1", "m4 m3 m2 m1"},
        {6, "", 20, "m5 m2 m3", "m2 m3"},
        {7, "2024-01-02", 20, "m6 m5 m4 m3 m2 m1", "m6 m5 m4 m3 m2 m1"},
        {7, "", 2, "m6 m5", "m6 m5"},
        {8, "", 20, "fail", "fail"},
        {-1, "", 20, "fail", "fail"},
    };
    for (const auto& c : cases) {
        QTest::addRow("ding kind %d %s/%d", c.kind, c.time, c.count)
            << false << c.kind << QString(c.time) << c.count << QString(c.ding);
        QTest::addRow("duu kind %d %s/%d", c.kind, c.time, c.count)
            << true << c.kind << QString(c.time) << c.count << QString(c.duu);
    }
}

template <typename Msg>
void TestDingMsg::listKinds(int kind, const QString& time, int count, const QString& expected)
{
    saveRows<Msg>();
    QList<Msg> list;
    list << Msg();   // appended to, never cleared
    const bool ok = Store<Msg>::list(kind, time, count, list);
    // Takes off the placeholder added before the call. Had the query cleared the list, this would
    // remove a real message and the ids would no longer match.
    list.removeFirst();
    if (expected == QLatin1String("fail")) {
        QVERIFY(!ok);
        // A failed call must not have appended anything either.
        QVERIFY(list.isEmpty());
        return;
    }
    QVERIFY(ok);
    QCOMPARE(ids(list).join(' '), expected);
}

void TestDingMsg::listQueries()
{
    QFETCH(bool, duu);
    QFETCH(int, kind);
    QFETCH(QString, time);
    QFETCH(int, count);
    QFETCH(QString, expected);
    duu ? listKinds<DuuMsgData>(kind, time, count, expected) : listKinds<DingMsgData>(kind, time, count, expected);
}

void TestDingMsg::counts_data()
{
    QTest::addColumn<bool>("duu");
    QTest::addColumn<QString>("has");   // kinds -1, 0, 1, 2, 3, 7
    QTest::addColumn<int>("unAck");
    // Of the received messages m2, m4 and m5 are not acknowledged, which makes three. The duu
    // count leaves out m5, which has its category flag set, and gives two. Kind 3 is expected to
    // be false although the list query has rows for its own kind 3, so the two numberings must not
    // be mixed.
    QTest::newRow("ding") << false << "F T T T F T" << 3;
    QTest::newRow("duu") << true << "F T T T F T" << 2;
}

template <typename Msg>
void TestDingMsg::countsAndKinds(const QString& hasExpected, int unAckExpected)
{
    QStringList empty;
    // The order must match the letters in the has column, here and in the second loop below.
    for (int kind : {-1, 0, 1, 2, 3, 7})
        empty << (Store<Msg>::has(kind) ? "T" : "F");
    QCOMPARE(empty.join(' '), QStringLiteral("F F F F F F"));
    QCOMPARE(Store<Msg>::unAck(), 0);

    saveRows<Msg>();
    QStringList has;
    for (int kind : {-1, 0, 1, 2, 3, 7})
        has << (Store<Msg>::has(kind) ? "T" : "F");
    QCOMPARE(has.join(' '), hasExpected);
    QCOMPARE(Store<Msg>::unAck(), unAckExpected);

    // Kind 7 of the duu table leaves replied messages out.
    for (const Row& r : kRows)
        Store<Msg>::replied(true, QLatin1String(r.sid));
    // With each row marked as replied, the ding table still answers true for kind 7 and the duu
    // table false.
    const bool dingCountsReplied = !std::is_same<Msg, DuuMsgData>::value;
    QCOMPARE(Store<Msg>::has(7), dingCountsReplied);
}

void TestDingMsg::counts()
{
    QFETCH(bool, duu);
    QFETCH(QString, has);
    QFETCH(int, unAck);
    duu ? countsAndKinds<DuuMsgData>(has, unAck) : countsAndKinds<DingMsgData>(has, unAck);
}

void TestDingMsg::duuUnread()
{
    QCOMPARE(DBDuuMsg::getTotalUnreadCount(), qint64(0));
    saveRows<DuuMsgData>();
    // m2: 2 unread, m3: 2, m5 filed away.
    QCOMPARE(DBDuuMsg::getTotalUnreadCount(), qint64(4));
    DuuMsgData big;
    big.sessionId = "big";
    big.readSeq = 1;
    // Adds 5000000001 - 1 = 5000000000 unread to the 4 from before. The sum has to be formed in 64
    // bits to come out right.
    big.maxSeq = 5000000001LL;
    DBDuuMsg::saveDuuMsg(big);
    QCOMPARE(DBDuuMsg::getTotalUnreadCount(), qint64(5000000004LL));

    QStringList unread = DBDuuMsg::getUnreadSessionIds();
    // Sorted here, so the test does not depend on the order in which the ids are returned.
    unread.sort();
    QCOMPARE(unread, (QStringList{"big", "m2", "m3"}));
    QStringList unAck = DBDuuMsg::getUnAckSessionIds();
    unAck.sort();
    // Being received does not matter for this list: m3 is an own message and still appears. m1 is
    // missing because it is acknowledged, m5 and m6 because of their category flag.
    QCOMPARE(unAck, (QStringList{"big", "m2", "m3", "m4"}));
}

void TestDingMsg::search_data()
{
    QTest::addColumn<bool>("duu");
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("expected");

    // Pages start at 1. The keyword is meant literally: as a LIKE wildcard, the percent sign in
    // "50%" would also find "plan 500 items" in m2, and the underscore in "a_b" would also find
    // "axb" in m4. Two messages contain "here", so with one per page the third page is empty, and
    // a page size of 0 gives nothing.
    const struct
    {
        const char* keyword;
        int page;
        int size;
        const char* expected;
    } cases[] = {
        {"50%", 1, 20, "m1"},
        {"a_b", 1, 20, "m3"},
        {"a/b", 1, 20, "m5"},
        {"it's", 1, 20, "m6"},
        {"plan", 1, 20, "m2 m1"},
        {"here", 1, 1, "m4"},
        {"here", 2, 1, "m3"},
        {"here", 3, 1, ""},
        {"here", 1, 0, ""},
        {"nothing", 1, 20, ""},
    };
    for (const auto& c : cases) {
        for (bool duu : {false, true})
            QTest::addRow("%s %s p%d/%d", duu ? "duu" : "ding", c.keyword, c.page, c.size)
                << duu << QString(c.keyword) << c.page << c.size << QString(c.expected);
    }
}

template <typename Msg>
void TestDingMsg::keywordSearch(const QString& keyword, int page, int size, const QString& expected)
{
    saveRows<Msg>();
    QList<Msg> list;
    QList<UrgentMsgStatusData> creators;
    // Finding nothing still counts as success, so this holds for the empty cases as well.
    QVERIFY(Store<Msg>::search(page, size, keyword, list, creators));
    QCOMPARE(ids(list).join(' '), expected);
}

void TestDingMsg::search()
{
    QFETCH(bool, duu);
    QFETCH(QString, keyword);
    QFETCH(int, page);
    QFETCH(int, size);
    QFETCH(QString, expected);
    duu ? keywordSearch<DuuMsgData>(keyword, page, size, expected)
        : keywordSearch<DingMsgData>(keyword, page, size, expected);
}

// Creators are counted through their contact row; the duu search also finds messages by it.
void TestDingMsg::creatorsAndPaging()
{
    rows("INSERT INTO localfriendNew (jid, mysetname, nickname, accountuid, accountno) VALUES "
         "('other', 'Li Si', 'lisi', 'uid-9', 'no-9'), ('u1001', 'Me', 'me', 'uid-1', 'no-1')");
    saveRows<DingMsgData>();
    saveRows<DuuMsgData>();

    QList<DingMsgData> dings;
    QList<UrgentMsgStatusData> creators;
    QVERIFY(DBDingMsg::searchDingMsg(1, 20, "Li Si", dings, creators));
    QVERIFY(dings.isEmpty());
    QCOMPARE(creators.size(), 1);
    QCOMPARE(creators[0].createrJid, QStringLiteral("other"));
    // "other" created m1, m2, m4 and m5. The total covers the creator's messages, although none of
    // them contains the keyword.
    QCOMPARE(creators[0].total, 4);

    // Newest creator first, one per page.
    creators.clear();
    // "uid-" occurs in both account ids but in no message text. The own account comes first
    // because its newest message, m6, is later than m5 from "other". The pages add up in creators
    // since the list is not cleared between the calls.
    QVERIFY(DBDingMsg::searchDingMsg(1, 1, "uid-", dings, creators));
    QVERIFY(DBDingMsg::searchDingMsg(2, 1, "uid-", dings, creators));
    QCOMPARE(creators.size(), 2);
    QCOMPARE(creators[0].createrJid, QStringLiteral("u1001"));
    QCOMPARE(creators[1].createrJid, QStringLiteral("other"));

    QList<DuuMsgData> duus;
    creators.clear();
    // Unlike the ding search above, this one returns the messages of a matching creator. Four
    // would fit, and the page size of 3 cuts off m1.
    QVERIFY(DBDuuMsg::searchDuuMsg(1, 3, "Li Si", duus, creators));
    QCOMPARE(ids(duus).join(' '), QStringLiteral("m5 m4 m2"));

    QList<DingMsgData> mine;
    QVERIFY(DBDingMsg::searchDingMsgByCreater(1, 1, kMe, mine));
    QVERIFY(DBDingMsg::searchDingMsgByCreater(2, 1, kMe, mine));
    // The own account has two messages, so this page is past the end; the call still succeeds and
    // adds nothing.
    QVERIFY(DBDingMsg::searchDingMsgByCreater(3, 1, kMe, mine));
    QCOMPARE(ids(mine).join(' '), QStringLiteral("m6 m3"));
}

// Saving a known id again replaces its path, and deleting one id must leave the others alone. The
// quote in "f'1" checks the handling of the key, and "f1" must not be taken for the same id.
template <typename Msg>
void TestDingMsg::attachmentPaths()
{
    QCOMPARE(Store<Msg>::filePath(QStringLiteral("f'1")), QString());
    QVERIFY(Store<Msg>::saveFile(QStringLiteral("f'1"), QStringLiteral("/tmp/a one.txt")));
    QVERIFY(Store<Msg>::saveFile(QStringLiteral("f2"), QStringLiteral("/tmp/b.txt")));
    QVERIFY(Store<Msg>::saveFile(QStringLiteral("f'1"), QStringLiteral("/tmp/a two.txt")));
    QCOMPARE(Store<Msg>::filePath(QStringLiteral("f'1")), QStringLiteral("/tmp/a two.txt"));
    QCOMPARE(Store<Msg>::filePath(QStringLiteral("f1")), QString());
    QVERIFY(Store<Msg>::deleteFile(QStringLiteral("f'1")));
    QCOMPARE(Store<Msg>::filePath(QStringLiteral("f'1")), QString());
    QCOMPARE(Store<Msg>::filePath(QStringLiteral("f2")), QStringLiteral("/tmp/b.txt"));
}

void TestDingMsg::filePaths()
{
    QFETCH(bool, duu);
    duu ? attachmentPaths<DuuMsgData>() : attachmentPaths<DingMsgData>();
}

void TestDingMsg::duuColumns()
{
    // Empty columns read as empty lists.
    DuuMsgData plain;
    plain.sessionId = "d1";
    DBDuuMsg::saveDuuMsg(plain);
    DuuMsgData read = DBDuuMsg::getDuuMsg("d1");
    QVERIFY(read.memberlist.isEmpty() && read.methods.isEmpty() && read.methodMap.isEmpty());
    QVERIFY(read.buttons.isEmpty() && read.buttonItems.isEmpty() && read.operatorIds.isEmpty());

    // Malformed items stay in the texts and are left out of the decoded forms.
    DBDuuMsg::setButtonList(read, "a:b:1,c:d", "r9");
    // For a repeated name the last value wins, so x is 2; "bad" has no value and is skipped.
    DBDuuMsg::setMethodMap(read, "x:1,x:2,bad");
    QCOMPARE(read.buttons, (QStringList{"a:b:1", "c:d"}));
    QCOMPARE(read.buttonItems.size(), 1);
    QCOMPARE(read.buttonItems[0].text, QStringLiteral("b"));
    QCOMPARE(read.requestId, QStringLiteral("r9"));
    QCOMPARE(read.methodMap, (QMap<QString, int>{{"x", 2}}));

    // The button acknowledgement is its own operation's; the whole-record update leaves it.
    DBDuuMsg::saveButtonAck("d1", "req-7", true);
    // Read again, because the acknowledgement was written straight to the table and the local copy
    // still has the old request id.
    read = DBDuuMsg::getDuuMsg("d1");
    QVERIFY(read.buttonAcked);
    QCOMPARE(read.requestId, QStringLiteral("req-7"));
    // Changed together with level, so the checks below can tell an update that spares the
    // acknowledgement from one that did not run: the flag stays true while level becomes 4. Saving
    // a new message does store the flag, as roundTrip() shows.
    read.buttonAcked = false;
    read.level = 4;
    DBDuuMsg::updateDuuMsg(read);
    QVERIFY(DBDuuMsg::getDuuMsg("d1").buttonAcked);
    QCOMPARE(DBDuuMsg::getDuuMsg("d1").level, 4);

    // Replaces the stored method text, and the next read decodes the map from it: "call:1" gives
    // call = 1.
    DBDuuMsg::updateMethod("d1", "call:1");
    QCOMPARE(DBDuuMsg::getDuuMsg("d1").methodMap, (QMap<QString, int>{{"call", 1}}));
}

void TestDingMsg::withoutDatabase()
{
    // From here on there is no open database, and each call has to return its empty answer.
    // Queries for a list still report success with nothing found, while storing a file path
    // reports failure.
    closeAllDatabases();
    DBDingMsg::saveDingMsg(fullMsg<DingMsgData>("x"));
    QCOMPARE(DBDingMsg::getDingMsg("x").sessionId, QString());
    QList<DingMsgData> list;
    QVERIFY(DBDingMsg::getDingMsgList(0, QString(), 10, list));
    QVERIFY(list.isEmpty());
    QVERIFY(!DBDingMsg::hasDingMsg(0));
    QCOMPARE(DBDuuMsg::getTotalUnreadCount(), qint64(0));
    QVERIFY(!DBDuuMsg::saveFileInfo("f", "p"));
    QCOMPARE(DBDuuMsg::getFilePath("f"), QString());
}

// Runs the tests under a QCoreApplication, so no display is needed. The moc output is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestDingMsg)
#include "tst_dingmsg.moc"
