/*
 * Runs ServiceMsgData through Qt Test: notices arrive as JSON, XML or plain text, and the checks
 * cover the display fields, raw members, list items and status they leave behind. Team notices
 * depend on who is logged in, so init installs a login and an employee in the CommonFun globals
 * before each test row and cleanup takes the context away again. Other tests cover the
 * service-code JSON and its indented writer, the compact display JSON, copying one article out of
 * a notice, and the approval texts. Expected strings are compared exactly, so a change in wording,
 * key order or escaping shows up as a failure.
 */
#include <QtTest>

#include <memory>

#include <json/json.h>

#include "common/CGlobalData.h"
#include "common/CommonFun.h"
#include "common/LoginUserInfo.h"
#include "records/ServiceMsgData.h"
#include "records/StyledJson.h"

namespace {

// Company of the logged-in user. Rows call a notice "own" when its company code equals C1 and
// "foreign" when it differs, and the sentence changes with that.
const QString kOwnCompany = QStringLiteral("C1");
// Together with C1 this identifies the current user; the row "35 shared by me" matches both codes.
const QString kOwnEmployee = QStringLiteral("E9");

// Builds the expected anchor. The address goes into href and visible text unchanged, so callers
// must pass it already HTML-escaped, for example with &amp; for an ampersand.
QString webLink(const QString &address)
{
    return "<a onfocus='this.blur()' href='web://urllink//" + address + "' >" + address + "</a>";
}

// Ignores its argument, which lets otherKinds register a pointer that does not refer to a real
// cache.
QString monthDirOf(const CUserConfigCache *)
{
    return QStringLiteral("202405");
}

// The display fields and team members, for comparing whole outcomes.
QStringList dump(const ServiceMsgData &m)
{
    // Fields of one item are joined with a bar and the items later with a slash, so a changed,
    // lost or reordered item alters the dump.
    QStringList items;
    for (const ServiceItemData &i : m.items)
        items << QStringList{i.title, i.content, i.img, i.hlink, i.plink, i.mlink,
                             QString::number(i.width), QString::number(i.height)}.join('|');
    // Pictures enter only by their number, so a change inside a picture does not show here. A
    // field added to the record must be added here too, or whole-record comparisons will miss it.
    return {m.serviceCode, m.title, m.type, m.content, m.img, m.label, m.hlink, m.plink,
            m.mlink, m.reqId, QString::number(m.width), QString::number(m.height),
            QString::number(m.srvType), m.businessCode, QString::number(m.status),
            QString::number(m.flag1), QString::number(m.flag2), QString::number(m.intValue3),
            m.at, m.fileName, m.objectId, QString::number(m.duration), m.rId, m.ak, m.s, m.r,
            items.join('/'), QString::number(m.imgs.size()), m.uid, m.nn, m.cc, m.cn, m.vti,
            m.vtn, m.cuid, m.cec, m.cr, m.ccc, m.ccn, QString::number(m.au), m.monthDir};
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name without the suffix, which then runs once per row.
class TestSysNotice : public QObject
{
    Q_OBJECT

private:
    // The context is handed a raw pointer to the login object, so both live here for the length of
    // a test row.
    std::unique_ptr<CGlobalData> m_context;
    std::unique_ptr<LoginUserInfo> m_login;

private slots:
    // Runs before every test function and every data row, so no row sees a context or login left
    // over from another.
    void init()
    {
        m_context = std::make_unique<CGlobalData>();
        m_login = std::make_unique<LoginUserInfo>();
        m_login->companyCode = kOwnCompany;
        m_context->setLoginUserInfo(m_login.get());
        CommonFun::setGlobalData(m_context.get());
        UserInfoData me;
        me.card.employeeCode = kOwnEmployee;
        // The employee data is not cleared in cleanup; the next init sets it again.
        CommonFun::setUserInfoData(me);
    }

    void cleanup()
    {
        // The global pointer is cleared before the objects go, and the context goes before the
        // login it was given, so neither pointer outlives its target.
        CommonFun::setGlobalData(nullptr);
        m_context.reset();
        m_login.reset();
    }

    // Organisation notices: the sentence, the title and the link each kind makes.
    void teamNotices_data()
    {
        // Row values must follow the column order and types given here, and the QFETCH names in
        // teamNotices must match these names.
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("hlink");

        // The creator's company C1 is the user's own, so the sentence names no company. The link
        // is vti, ccc and uid joined by carets: T1^C1^u1. An empty cec adds no brackets.
        QTest::newRow("20 own, no cec")
            << R"({"tp":20,"uid":"u1","cr":"张三","ccc":"C1","cec":"","vti":"T1","vtn":"研发团"})"
            << "虚拟团队申请" << "张三申请创建研发团。" << "T1^C1^u1";
        QTest::newRow("20 own with cec")
            << R"({"tp":20,"uid":"u1","cr":"张三","ccc":"C1","cec":"007","vti":"T1","vtn":"研发团"})"
            << "虚拟团队申请" << "张三(007)申请创建研发团。" << "T1^C1^u1";
        // With ccc C2 the same kind turns into an invitation: other title, company name from ccn,
        // and the invited person from nn.
        QTest::newRow("20 foreign")
            << R"({"tp":20,"uid":"u1","nn":"李四","cr":"张三","ccc":"C2","ccn":"乙公司","vti":"T1","vtn":"研发团"})"
            << "虚拟团队邀请" << "乙公司的张三邀请您企业的李四加入研发团。" << "T1^C2^u1";
        QTest::newRow("21 own")
            << R"({"tp":21,"ccc":"C1","vtn":"研发团"})"
            << "" << "您创建研发团的申请已经被本企业管理员拒绝。" << "";
        QTest::newRow("21 foreign")
            << R"({"tp":21,"ccc":"C2","cn":"乙公司","nn":"李四","vtn":"研发团"})"
            << "" << "您邀请乙公司的李四加入研发团的申请已经被该企业管理员拒绝。" << "";
        // Carries no company code at all, so kind 22 has a single wording whoever is logged in.
        QTest::newRow("22")
            << R"({"tp":22,"cn":"乙公司","nn":"李四","vtn":"研发团"})"
            << "" << "您邀请乙公司的李四加入研发团的申请已经被该企业管理员拒绝。虚拟团队必须由2个企业以上组成，研发团创建失败！" << "";
        // The member's company cc is foreign, so the user is told as the inviter. Without vti its
        // slot in the link stays empty, which gives ^C1.
        QTest::newRow("23 foreign member")
            << R"({"tp":23,"cc":"C2","cn":"乙公司","nn":"李四","ccc":"C1","vtn":"研发团"})"
            << "虚拟团队通知" << "您邀请乙公司的李四加入研发团的申请已经被该企业管理员审核通过，快去通讯录-虚拟团队看看吧。" << "^C1";
        // Both cc and ccc are the own company: the user created the team, and the notice has
        // neither title nor link.
        QTest::newRow("23 own creator")
            << R"({"tp":23,"cc":"C1","ccc":"C1","vtn":"研发团"})"
            << "" << "您创建研发团的申请已经被本企业管理员审核通过。" << "";
        // Here cc is own but ccc is foreign, so the user is the invited one and the link carries
        // the creator's company C2.
        QTest::newRow("23 invited")
            << R"({"tp":23,"cc":"C1","ccc":"C2","ccn":"乙公司","cr":"张三","vtn":"研发团"})"
            << "虚拟团队通知" << "乙公司的张三邀请您加入研发团的申请已经被本企业管理员审核通过，快去通讯录-虚拟团队看看吧。" << "^C2";
        // Kind 24 describes the inviter in nn, cc and cn, where kind 20 uses cr, ccc and ccn; the
        // link still has the shape T1^C1^u1.
        QTest::newRow("24 own with cec")
            << R"({"tp":24,"uid":"u1","nn":"张三","cc":"C1","cec":"007","vti":"T1","vtn":"研发团","au":"3"})"
            << "虚拟团队邀请" << "张三(007)邀请您加入研发团" << "T1^C1^u1";
        QTest::newRow("24 own")
            << R"({"tp":24,"uid":"u1","nn":"张三","cc":"C1","vti":"T1","vtn":"研发团"})"
            << "虚拟团队邀请" << "张三邀请您加入研发团" << "T1^C1^u1";
        QTest::newRow("24 foreign")
            << R"({"tp":24,"uid":"u1","nn":"张三","cc":"C2","cn":"乙公司","vti":"T1","vtn":"研发团"})"
            << "虚拟团队邀请" << "乙公司的张三邀请您加入研发团" << "T1^C2^u1";
        // The company name cn is sent, but without a code in cc the sentence leaves it out.
        QTest::newRow("25 no company")
            << R"({"tp":25,"nn":"李四","cn":"乙公司","vtn":"研发团"})"
            << "" << "您邀请李四加入研发团的申请已经被拒绝。" << "";
        QTest::newRow("25 foreign")
            << R"({"tp":25,"nn":"李四","cc":"C2","cn":"乙公司","vtn":"研发团"})"
            << "" << "您邀请乙公司的李四加入研发团的申请已经被拒绝。" << "";
        QTest::newRow("26") << R"({"tp":26,"vtn":"研发团"})" << "" << "您已被移出研发团" << "";
        QTest::newRow("27 with company")
            << R"({"tp":27,"nn":"李四","cc":"C2","cn":"乙公司","vtn":"研发团"})"
            << "" << "乙公司的李四退出了研发团" << "";
        // As for kind 25, cn without cc is not shown.
        QTest::newRow("27 without company")
            << R"({"tp":27,"nn":"李四","cn":"乙公司","vtn":"研发团"})" << "" << "李四退出了研发团" << "";
        QTest::newRow("28") << R"({"tp":28,"vtn":"研发团"})" << "" << "研发团已解散！" << "";
        // The link is the bare team id; the ccc sent along must not be appended.
        QTest::newRow("29")
            << R"({"tp":29,"vti":"T1","vtn":"研发团","nn":"张三","ccc":"C9"})"
            << "虚拟团队通知" << "您已被张三添加到研发团虚拟团队，快去通讯录-虚拟团队看看吧。" << "T1";
        QTest::newRow("30")
            << R"({"tp":30,"vti":"T1","vtn":"研发团","nn":"张三"})"
            << "虚拟团队通知" << "张三同意加入研发团，快去通讯录-虚拟团队看看吧。" << "T1";
        QTest::newRow("31") << R"({"tp":31,"vtn":"研发团","nn":"张三"})"
                            << "" << "张三已将研发团管理权限转移给您。" << "";
        QTest::newRow("32") << R"({"tp":32,"vtn":"研发团","nn":"张三"})"
                            << "" << "张三已将您设为研发团的管理员，您可以去通讯录—虚拟团队添加或删除成员。" << "";
        QTest::newRow("33") << R"({"tp":33,"vtn":"研发团","nn":"张三"})"
                            << "" << "张三已取消您在研发团的管理权限。" << "";
        // The longest link has seven parts: vti, cc, uid, uuid, the sentence itself, info and id.
        // The brackets hold the employee code ec for an own applicant.
        QTest::newRow("34 own")
            << R"({"tp":34,"vti":"T1","vtn":"研发团","uid":"u1","nn":"张三","cc":"C1","ec":"007","uuid":"q","info":"i","id":"7"})"
            << "虚拟团队申请" << "张三(007)申请加入研发团" << "T1^C1^u1^q^张三(007)申请加入研发团^i^7";
        // A foreign applicant is shown with company name and mb instead of ec. Missing uuid, info
        // and id leave empty slots, so the sentence stays the fifth part.
        QTest::newRow("34 foreign")
            << R"({"tp":34,"vti":"T1","vtn":"研发团","uid":"u1","nn":"张三","cc":"C2","cn":"乙公司","mb":"138"})"
            << "虚拟团队申请" << "乙公司的张三(138)申请加入研发团" << "T1^C2^u1^^乙公司的张三(138)申请加入研发团^^";
        // Without cc the second slot is empty, T1^^u1, and the sentence names no company.
        QTest::newRow("34 no company")
            << R"({"tp":34,"vti":"T1","vtn":"研发团","uid":"u1","nn":"张三","mb":"138"})"
            << "虚拟团队申请" << "张三(138)申请加入研发团" << "T1^^u1^^张三(138)申请加入研发团^^";
        // Both scc and sec match the logged-in user, so the sharer is written as "me" and snn is
        // not used.
        QTest::newRow("35 shared by me")
            << R"({"tp":35,"vtn":"研发团","cc":"C1","nn":"张三","ec":"007","scc":"C1","sec":"E9","snn":"我自己"})"
            << "" << "张三(007)通过扫描我分享的二维码加入\"研发团\"虚拟团队" << "";
        // The sharer's company matches but the employee E1 does not, so the sharer is named with
        // that code. The scanner is from C2 and is shown with company and mb.
        QTest::newRow("35 colleague shared")
            << R"({"tp":35,"vtn":"研发团","cc":"C2","cn":"乙公司","nn":"李四","mb":"138","scc":"C1","sec":"E1","snn":"王五"})"
            << "" << "乙公司企业的李四(138)通过扫描王五(E1)分享的二维码加入\"研发团\"虚拟团队" << "";
        // A sharer from another company is shown with scn and smb instead of the employee code.
        QTest::newRow("35 foreign sharer")
            << R"({"tp":35,"vtn":"研发团","nn":"李四","mb":"138","scc":"C3","scn":"丙公司","snn":"赵六","smb":"139"})"
            << "" << "李四(138)通过扫描丙公司企业赵六(139)分享的二维码加入\"研发团\"虚拟团队" << "";
        QTest::newRow("35 sharer without company")
            << R"({"tp":35,"vtn":"研发团","nn":"李四","mb":"138","snn":"赵六","smb":"139"})"
            << "" << "李四(138)通过扫描赵六(139)分享的二维码加入\"研发团\"虚拟团队" << "";
        QTest::newRow("36") << R"({"tp":36,"vti":"T1","vtn":"研发团"})" << "虚拟团队通知"
                            << "您加入\"研发团虚拟团队\"的申请已经审核通过，快去通讯录-虚拟团队去查看吧！" << "T1";
        QTest::newRow("37") << R"({"tp":37,"vti":"T1","vtn":"研发团"})" << ""
                            << "您加入\"研发团虚拟团队\"的申请已经被管理员拒绝" << "";
        // For a kind that is not handled, the sent title and text are dropped and no link is made
        // even though vti is present, yet parse still succeeds.
        QTest::newRow("unknown kind") << R"({"tp":99,"vti":"T1","t":"x","c":"y"})" << ""
                                      << "unsupportedMessage" << "";
        // The kind may arrive as text: "26" gives the same notice as the number 26.
        QTest::newRow("kind as text") << R"({"tp":"26","vtn":"研发团"})" << ""
                                      << "您已被移出研发团" << "";
        // Text kinds are not converted to a number first: "026" would become 26 that way, but it
        // must count as unknown.
        QTest::newRow("padded kind text") << R"({"tp":"026","vtn":"研发团"})" << ""
                                          << "unsupportedMessage" << "";
        // A missing kind behaves like an unknown one, and the markup in c never reaches the
        // content.
        QTest::newRow("no kind at all") << R"({"vti":"T1","t":"x","c":"<b>y</b>"})" << ""
                                        << "unsupportedMessage" << "";
        QTest::newRow("empty object") << R"({})" << "" << "unsupportedMessage" << "";
    }

    void teamNotices()
    {
        QFETCH(QString, json);
        QFETCH(QString, title);
        QFETCH(QString, content);
        QFETCH(QString, hlink);

        ServiceMsgData m;
        // Starts out true so that the check below proves parse clears it, rather than finding a
        // default.
        m.flag1 = true;
        QVERIFY(m.parse(json));
        QCOMPARE(m.title, title);
        QCOMPARE(m.content, content);
        QCOMPARE(m.hlink, hlink);
        QVERIFY(!m.flag1);
        // When a link is made, parse also stores it in vti: the T1 sent in the first row ends up
        // as T1^C1^u1.
        if (!hlink.isEmpty())
            QCOMPARE(m.vti, hlink);
    }

    void teamNoticeKeepsRawMembers()
    {
        ServiceMsgData m;
        // Kind 24 moves nn, cc and cn into cr, ccc and ccn and leaves the first three empty. Code
        // reading the record afterwards must look in the creator members.
        QVERIFY(m.parse(R"({"tp":24,"uid":"u1","nn":"张三","cc":"C2","cn":"乙","cec":"e","vtn":"V","au":"42"})"));
        QCOMPARE(m.cr, QStringLiteral("张三"));
        QCOMPARE(m.ccc, QStringLiteral("C2"));
        QCOMPARE(m.ccn, QStringLiteral("乙"));
        QVERIFY(m.nn.isEmpty() && m.cc.isEmpty() && m.cn.isEmpty());
        QCOMPARE(m.au, 42);

        ServiceMsgData bad;
        // Text that is not a whole number gives 0 for au and does not make parse fail; "4x2" must
        // not become 4 or 42.
        QVERIFY(bad.parse(R"({"tp":34,"au":"4x2"})"));
        QCOMPARE(bad.au, 0);
    }

    void linkIgnoresEarlierCompany()
    {
        ServiceMsgData m;
        // The first notice leaves C7 in the record. The second names no company, so its link must
        // be T2 alone and not pick up the old code.
        QVERIFY(m.parse(R"({"tp":20,"uid":"u1","ccc":"C7","vti":"T1","vtn":"V"})"));
        QVERIFY(m.parse(R"({"tp":29,"vti":"T2","vtn":"V","nn":"n"})"));
        QCOMPARE(m.hlink, QStringLiteral("T2"));
        QCOMPARE(m.vti, QStringLiteral("T2"));
    }

    // Server text goes into HTML: escaped before blanks and links are added.
    void hostileTextIsEscaped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");

        // Escaping after the other steps would turn the anchors and non-breaking blanks into
        // visible text. Two blanks become two &nbsp; while a single one stays, and the ampersand
        // in the address is escaped in both href and text.
        QTest::newRow("json notice")
            << "{\"tp\":1,\"t\":\"<b>T</b>\",\"c\":\"<script>alert('x')</script> \\\"q\\\"  http://a.cn/?x=1&y=2\"}"
            << "&lt;b&gt;T&lt;/b&gt;"
            << "&lt;script&gt;alert('x')&lt;/script&gt; &quot;q&quot;&nbsp;&nbsp;"
                   + webLink("http://a.cn/?x=1&amp;y=2");
        // Names are escaped as they enter the sentence, so A&B and the quotes around V appear
        // literally.
        QTest::newRow("team notice")
            << "{\"tp\":27,\"nn\":\"<img src=x onerror=alert(1)>\",\"cc\":\"C2\",\"cn\":\"A&B\",\"vtn\":\"\\\"V\\\"\"}"
            << ""
            << "A&amp;B的&lt;img src=x onerror=alert(1)&gt;退出了&quot;V&quot;";
        // The XML reader turns the entities into real angle brackets, and the display step then
        // escapes them once. Double escaping would show as &amp;lt;.
        QTest::newRow("xml notice")
            << "<service><type>1</type><title>&lt;i&gt;</title><content>&lt;script&gt;x&lt;/script&gt;</content></service>"
            << "&lt;i&gt;" << "&lt;script&gt;x&lt;/script&gt;";
        QTest::newRow("plain text")
            << "<script>alert(1)</script>" << "" << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("broken json")
            << "{<script>" << "" << "{&lt;script&gt;";
    }

    void hostileTextIsEscaped()
    {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, content);
        ServiceMsgData m;
        // The result is not checked, since the table mixes readable and broken input;
        // plainAndLinkedContent checks return values.
        m.parse(text);
        QCOMPARE(m.title, title);
        QCOMPARE(m.content, content);
    }

    void hostileMembersStayRaw()
    {
        ServiceMsgData m;
        // Only the display fields are escaped. Code that puts nn or another member into HTML has
        // to escape it itself.
        QVERIFY(m.parse(R"({"tp":27,"nn":"<b>","vtn":"V"})"));
        QCOMPARE(m.nn, QStringLiteral("<b>"));
    }

    void plainAndLinkedContent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("content");

        QTest::newRow("plain text with two blanks")
            << "hello  world" << true << "1" << "" << "hello&nbsp;&nbsp;world";
        // An address without a scheme is recognised too, and the single blanks around it stay
        // ordinary blanks.
        QTest::newRow("json with address")
            << R"({"tp":1,"t":"通知","c":"见 www.example.com 详情"})" << true << "1" << "通知"
            << "见 " + webLink("www.example.com") + " 详情";
        // The closing brace is missing. parse reports false but still fills the record, with the
        // whole source shown as escaped text of type 1.
        QTest::newRow("unreadable json is plain text")
            << R"({"tp":1,"c":"a  b")" << false << "1" << "" << R"({&quot;tp&quot;:1,&quot;c&quot;:&quot;a&nbsp;&nbsp;b&quot;)";
        // A readable object without tp is not plain text: parse returns true, but type stays
        // empty.
        QTest::newRow("json without tp takes the unknown-kind row")
            << R"({"c":"x"})" << true << "" << "" << "unsupportedMessage";
        // Valid JSON that is not an object is shown as plain text and counts as read.
        QTest::newRow("json array") << "[1,2]" << true << "1" << "" << "[1,2]";
        // 5000 unclosed brackets: nesting this deep must end in an ordinary false result with the
        // text shown, not in an escaping exception or an exhausted stack.
        const QString deep = R"({"tp":)" + QString(5000, '[');
        QTest::newRow("deeply nested json") << deep << false << "1" << "" << deep.toHtmlEscaped();
        QTest::newRow("malformed service xml")
            << "<service><type>2</type>" << false << "1" << "" << "&lt;service&gt;&lt;type&gt;2&lt;/type&gt;";
        // Well-formed XML with another root is plain text and returns true, unlike the unclosed
        // service element above, which returns false.
        QTest::newRow("xml without service root")
            << "<other><type>2</type></other>" << true << "1" << ""
            << "&lt;other&gt;&lt;type&gt;2&lt;/type&gt;&lt;/other&gt;";
        QTest::newRow("empty text") << "" << true << "1" << "" << "";
    }

    void plainAndLinkedContent()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(QString, type);
        QFETCH(QString, title);
        QFETCH(QString, content);
        ServiceMsgData m;
        QCOMPARE(m.parse(text), read);
        QCOMPARE(m.type, type);
        QCOMPARE(m.title, title);
        QCOMPARE(m.content, content);
    }

    void wrongKindLeavesRecord_data()
    {
        QTest::addColumn<QString>("json");
        // Each row puts a value of the wrong JSON kind under a known key. Unlike unreadable text,
        // which is shown as plain text, such a notice must be refused as a whole.
        QTest::newRow("object title") << R"({"tp":1,"t":{"a":1},"c":"x"})";
        QTest::newRow("items not an array") << R"({"tp":2,"t":"x","items":{"t":"a"}})";
        QTest::newRow("item not an object") << R"({"tp":2,"t":"x","items":[5]})";
        QTest::newRow("text size") << R"({"tp":7,"c":"x","imgs":[{"sz":"big"}]})";
        QTest::newRow("text width") << R"({"tp":2,"w":"wide"})";
        QTest::newRow("text duration") << R"({"tp":3,"du":"long"})";
        QTest::newRow("array name") << R"({"tp":20,"nn":[1],"ccc":"C1"})";
    }

    void wrongKindLeavesRecord()
    {
        QFETCH(QString, json);
        ServiceMsgData m;
        // Fills the record first, so that any partial write by the refused notice becomes visible.
        QVERIFY(m.parse(R"({"tp":5,"t":"before","c":"kept","plk":"p"})"));
        const QStringList before = dump(m);
        QVERIFY(!m.parse(json));
        // In the row "object title" the valid c "x" must not replace "kept", so no field may be
        // written before all values have proved usable.
        QCOMPARE(dump(m), before);
    }

    void textKindEqualsNumberKind()
    {
        // The items carry no w or h of their own, which the size checks below rely on.
        const QString items = R"("items":[{"t":"a","c":"1"},{"t":"b","c":"2","img":"i2"},{"t":"c","hlk":"h3","plk":"p3","mlk":"m3"}])";
        ServiceMsgData byNumber;
        ServiceMsgData byText;
        // The raw string ends in a comma so that the shared items and the closing brace can be
        // appended.
        QVERIFY(byNumber.parse(R"({"tp":2,"t":"T","c":"C","w":640,"h":480,"lb":"L","img":"I",)" + items + "}"));
        QVERIFY(byText.parse(R"({"tp":"2","t":"T","c":"C","w":640,"h":480,"lb":"L","img":"I",)" + items + "}"));
        QCOMPARE(dump(byText), dump(byNumber));

        QCOMPARE(byNumber.type, QStringLiteral("2"));
        QCOMPARE(byNumber.label, QStringLiteral("L"));
        QCOMPARE(byNumber.width, qint64(640));
        QCOMPARE(byNumber.items.size(), 3);
        const QStringList titles = {byNumber.items[0].title, byNumber.items[1].title,
                                    byNumber.items[2].title};
        QCOMPARE(titles, (QStringList{"a", "b", "c"}));
        // Each item takes over the size of the notice, 640 by 480.
        for (const ServiceItemData &item : byNumber.items) {
            QCOMPARE(item.width, qint64(640));
            QCOMPARE(item.height, qint64(480));
        }
        QCOMPARE(byNumber.items[1].img, QStringLiteral("i2"));
        QCOMPARE(byNumber.items[2].plink, QStringLiteral("p3"));
    }

    void otherKinds()
    {
        ServiceMsgData file;
        QVERIFY(file.parse(R"({"tp":3,"fn":"a.doc","obj":"o1","du":12,"t":"ignored","at":"all"})"));
        QCOMPARE(file.fileName, QStringLiteral("a.doc"));
        QCOMPARE(file.objectId, QStringLiteral("o1"));
        QCOMPARE(file.duration, 12);
        QCOMPARE(file.at, QStringLiteral("all"));
        // Kind 3 does not read t, although the notice sends one.
        QVERIFY(file.title.isEmpty());

        ServiceMsgData request;
        QVERIFY(request.parse(R"({"tp":5,"t":"审批","c":"c","reqId":"r1","hlk":"h","mlk":"m"})"));
        // No status is sent; kind 5 sets this value itself.
        QCOMPARE(request.status, 3);
        QCOMPARE(request.reqId, QStringLiteral("r1"));

        ServiceMsgData app;
        // The number under at neither fails the notice nor is stored: kind 11 does not take at,
        // whereas kind 3 above does.
        QVERIFY(app.parse(R"({"tp":11,"s":"S","ak":"AK","rId":"R","r":"RR","at":5})"));
        QCOMPARE((QStringList{app.s, app.ak, app.rId, app.r, app.at}),
                 (QStringList{"S", "AK", "R", "RR", ""}));

        // Only the address matters, as a non-null cache pointer. It must never be read as a cache,
        // which holds because monthDirOf ignores its argument.
        static char cacheTag;
        CommonFun::setMonthDirReader(&monthDirOf);
        CommonFun::setUserConfigCache(reinterpret_cast<CUserConfigCache *>(&cacheTag));
        ServiceMsgData pictures;
        // The result is kept rather than checked at once: a failing QVERIFY returns from the
        // function and would leave the cache pointer and reader set for later tests.
        const bool read = pictures.parse(
            R"({"tp":7,"t":"图","c":"c","imgs":[{"id":"a","fid":"f","sz":9,"w":3,"h":4,"type":2},{"id":"b"}]})");
        CommonFun::setUserConfigCache(nullptr);
        CommonFun::setMonthDirReader(nullptr);
        QVERIFY(read);
        QCOMPARE(pictures.monthDir, QStringLiteral("202405"));
        // Also guards the first() call below, because a failed comparison returns before it.
        QCOMPARE(pictures.imgs.size(), 2);
        const ImageMsgData &first = pictures.imgs.first();
        QCOMPARE((QStringList{first.imageId, first.fid}), (QStringList{"a", "f"}));
        QCOMPARE((QList<qint64>{first.fileSize, first.width, first.height, first.tp}),
                 (QList<qint64>{9, 3, 4, 2}));
    }

    void mailNoticeKeepsContent_data()
    {
        QTest::addColumn<QString>("plk");
        QTest::addColumn<bool>("converted");
        // The content stays as sent when client_id in plk names a mail client; text after
        // im_kvmail does not prevent the match.
        QTest::newRow("mail client") << "https://m.cn/open?a=1&client_id=im_kvmail_pc" << false;
        QTest::newRow("second mail client") << "https://m.cn/?client_id=x_im_korveltrelmo" << false;
        QTest::newRow("other client") << "https://m.cn/open?client_id=portal" << true;
        // The second client_id would match, but only the first one counts, so the content is
        // converted.
        QTest::newRow("first client_id decides")
            << "https://m.cn/?client_id=portal&client_id=im_kvmail" << true;
        // A client_id without a value still counts as found; the search does not move on to the
        // value of x.
        QTest::newRow("client_id without value") << "https://m.cn/?client_id&x=im_kvmail" << true;
        // Without a question mark the whole text is taken as the query, so this one matches.
        QTest::newRow("no query") << "client_id=im_kvmail" << false;
        // The query starts after the last question mark, which leaves client_id=no, and the
        // content is converted.
        QTest::newRow("last question mark") << "https://m.cn/?client_id=im_kvmail?client_id=no" << true;
    }

    void mailNoticeKeepsContent()
    {
        QFETCH(QString, plk);
        QFETCH(bool, converted);
        // Writing the notice through JsonCpp quotes any plk correctly, whatever characters a new
        // row contains.
        Json::Value root;
        root["tp"] = 5;
        root["c"] = "a  b http://x.cn";
        root["plk"] = plk.toStdString();
        Json::StreamWriterBuilder builder;
        ServiceMsgData m;
        QVERIFY(m.parse(QString::fromStdString(Json::writeString(builder, root))));
        // For a mail client the content is exactly the text sent: no &nbsp;, no anchor.
        const QString plain = QStringLiteral("a  b http://x.cn");
        const QString display = "a&nbsp;&nbsp;b " + webLink("http://x.cn");
        QCOMPARE(m.content, converted ? display : plain);
    }

    void xmlNotices()
    {
        ServiceMsgData m;
        // A title already present survives the title element of this type 2 notice, while the type
        // 3 notice below fills an empty one.
        m.title = QStringLiteral("kept");
        QVERIFY(m.parse("<service><type>2</type><title>new</title><content>see  www.a.cn</content>"
                        "<img>I</img><label>L</label><hlink>H</hlink><plink>P</plink><mlink>M</mlink>"
                        "<sub><item><title>one</title><content>c1</content><img>i1</img></item>"
                        "<other/><item><title>two</title><hlink>h2</hlink><plink>p2</plink>"
                        "<mlink>m2</mlink></item></sub></service>"));
        QCOMPARE(m.type, QStringLiteral("2"));
        QCOMPARE(m.title, QStringLiteral("kept"));
        QCOMPARE(m.content, "see&nbsp;&nbsp;" + webLink("www.a.cn"));
        QCOMPARE((QStringList{m.img, m.label, m.hlink, m.plink, m.mlink}),
                 (QStringList{"I", "L", "H", "P", "M"}));
        // The element named other between the two items is skipped and does not end the list or
        // add an empty entry.
        QCOMPARE(m.items.size(), 2);
        QCOMPARE(m.items[0].title, QStringLiteral("one"));
        QCOMPARE(m.items[0].img, QStringLiteral("i1"));
        QCOMPARE((QStringList{m.items[1].title, m.items[1].hlink, m.items[1].plink, m.items[1].mlink}),
                 (QStringList{"two", "h2", "p2", "m2"}));
        QCOMPARE(m.items[1].width, qint64(0));

        ServiceMsgData file;
        QVERIFY(file.parse("<service><type>3</type><title>t</title><fileName>f.amr</fileName>"
                           "<objectId>o</objectId><duration>17</duration></service>"));
        QCOMPARE(file.title, QStringLiteral("t"));
        QCOMPARE((QStringList{file.fileName, file.objectId}), (QStringList{"f.amr", "o"}));
        QCOMPARE(file.duration, 17);

        // No mail check in the XML form.
        ServiceMsgData mail;
        QVERIFY(mail.parse("<service><type>1</type><content>a  b</content>"
                           "<plink>x?client_id=im_kvmail</plink></service>"));
        QCOMPARE(mail.content, QStringLiteral("a&nbsp;&nbsp;b"));
    }

    void serviceCodec_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<int>("srvType");
        QTest::addColumn<QString>("serviceCode");
        QTest::addColumn<QString>("businessCode");
        QTest::addColumn<int>("status");

        // Starting from srvType 4, serviceCode "old", businessCode "oldBc", status 9.
        QTest::newRow("type 0 keeps business code")
            << R"({"srvType":0,"sc":"svc","businessCode":"bc","status":2})" << true << 0 << "svc" << "oldBc" << 9;
        // A type other than 0 also reads businessCode and status; the type 0 row above sends both,
        // yet keeps "oldBc" and 9.
        QTest::newRow("full") << R"({"srvType":3,"sc":"svc","businessCode":"bc","status":2})"
                              << true << 3 << "svc" << "bc" << 2;
        // A null sc leaves the old code, but with type 1 the missing businessCode and status are
        // reset to empty and 0.
        QTest::newRow("null sc") << R"({"srvType":1,"sc":null})" << true << 1 << "old" << "" << 0;
        // Empty text counts as read and only sets the type to 0.
        QTest::newRow("empty text") << "" << true << 0 << "old" << "oldBc" << 9;
        QTest::newRow("not json") << "{srvType" << false << 4 << "old" << "oldBc" << 9;
        // Readable JSON with neither srvType nor sc is refused and changes nothing.
        QTest::newRow("no expected key") << R"({"x":1})" << false << 4 << "old" << "oldBc" << 9;
        // The valid sc must not be stored when the type is unusable, so both are checked before
        // anything is written.
        QTest::newRow("text type") << R"({"srvType":"one","sc":"svc"})" << false << 4 << "old" << "oldBc" << 9;
    }

    void serviceCodec()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(int, srvType);
        QFETCH(QString, serviceCode);
        QFETCH(QString, businessCode);
        QFETCH(int, status);
        ServiceMsgData m;
        // These start values differ from the defaults and from what the rows send, so an untouched
        // field can be told from one that was reset or read.
        m.srvType = 4;
        m.serviceCode = QStringLiteral("old");
        m.businessCode = QStringLiteral("oldBc");
        m.status = 9;
        QCOMPARE(m.fromServiceJson(text), read);
        QCOMPARE(m.srvType, srvType);
        QCOMPARE(m.serviceCode, serviceCode);
        QCOMPARE(m.businessCode, businessCode);
        QCOMPARE(m.status, status);
    }

    void serviceCodecWrites()
    {
        ServiceMsgData m;
        m.serviceCode = QStringLiteral("服务");
        // Type 0 writes only sc and srvType. The comparison pins the exact layout: keys in
        // alphabetical order, three blanks of indent, blanks around the colon and a final newline.
        QCOMPARE(m.toServiceJson(), QStringLiteral("{\n   \"sc\" : \"\\u670d\\u52a1\",\n   \"srvType\" : 0\n}\n"));
        m.srvType = 2;
        m.businessCode = QStringLiteral("b");
        m.status = 1;
        const QString written = m.toServiceJson();
        QCOMPARE(written, QStringLiteral("{\n   \"businessCode\" : \"b\",\n   \"sc\" : \"\\u670d\\u52a1\",\n"
                                         "   \"srvType\" : 2,\n   \"status\" : 1\n}\n"));
        ServiceMsgData back;
        QVERIFY(back.fromServiceJson(written));
        // The whole records match because m has only the four fields set that this form carries;
        // any other field would be lost on the way.
        QCOMPARE(dump(back), dump(m));
    }

    // The indented writer escapes text as the peers' writer does: everything outside ASCII
    // and every control character as \uXXXX (lower-case hex), above the BMP as a pair.
    void styledEscapes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("ascii") << "a/b" << R"("a/b")";
        QTest::newRow("ideographs") << "服务" << R"("\u670d\u52a1")";
        QTest::newRow("latin-1") << "é" << R"("\u00e9")";
        // U+1F600 minus 0x10000 is 0xF600; its upper ten bits give d83d and its lower ten give
        // de00.
        QTest::newRow("above the BMP") << QString::fromUtf8("\xF0\x9F\x98\x80") << R"("\ud83d\ude00")";
        QTest::newRow("controls") << QString("\x01\t\n\"\\") << "\"\\u0001\\t\\n\\\"\\\\\"";
        QTest::newRow("line separator") << QString(QChar(0x2028)) << R"("\u2028")";
    }

    void styledEscapes()
    {
        QFETCH(QString, text);
        QFETCH(QString, written);
        Json::Value root(Json::objectValue);
        // The text serves as key and as value, so one row checks the escaping of both.
        root[text.toStdString()] = text.toStdString();
        QCOMPARE(StyledJson::write(root), "{\n   " + written + " : " + written + "\n}\n");
    }

    void displayJson()
    {
        ServiceMsgData m;
        m.type = QStringLiteral("5");
        m.title = QStringLiteral("T");
        m.content = QStringLiteral("c");
        m.hlink = QStringLiteral("h");
        // The compact form writes empty fields too, in alphabetical key order, and the type text
        // "5" becomes the number 5.
        QCOMPARE(m.toJson(), QStringLiteral(R"({"c":"c","hlk":"h","img":"","mlk":"","plk":"","t":"T","tp":5})"));
        // A type that is not a number is written as 0, and the output stays valid JSON.
        m.type = QStringLiteral("x1");
        QVERIFY(m.toJson().endsWith(QLatin1String("\"tp\":0}")));
    }

    void singleArticle_data()
    {
        QTest::addColumn<int>("articleNo");
        QTest::addColumn<QStringList>("fields");   // type, title, content, img, hlink, plink, mlink
        QTest::addColumn<bool>("flag2");
        // Article 0 is the notice itself and items count from 1, so article 2 is items[1].
        QTest::newRow("notice") << 0 << QStringList{"2", "T", "C", "I", "H", "P", "M"} << true;
        QTest::newRow("first item") << 1 << QStringList{"2", "t1", "c1", "i1", "h1", "p1", "m1"} << true;
        QTest::newRow("second item") << 2 << QStringList{"2", "t2", "c2", "i2", "h2", "p2", "m2"} << true;
        // Numbers outside 0 to 2 give an article with empty display fields and flag2 false,
        // although the notice has the flag set.
        QTest::newRow("past the items") << 3 << QStringList{"", "", "", "", "", "", ""} << false;
        QTest::newRow("negative") << -1 << QStringList{"", "", "", "", "", "", ""} << false;
    }

    void singleArticle()
    {
        QFETCH(int, articleNo);
        QFETCH(QStringList, fields);
        QFETCH(bool, flag2);
        ServiceMsgData notice;
        notice.serviceCode = QStringLiteral("svc");
        notice.type = QStringLiteral("2");
        notice.title = QStringLiteral("T");
        notice.content = QStringLiteral("C");
        notice.img = QStringLiteral("I");
        notice.hlink = QStringLiteral("H");
        notice.plink = QStringLiteral("P");
        notice.mlink = QStringLiteral("M");
        notice.label = QStringLiteral("never copied");
        notice.flag2 = true;
        notice.intValue3 = 77;
        for (int i = 1; i <= 2; ++i) {
            ServiceItemData item;
            const QString n = QString::number(i);
            item.title = "t" + n;
            item.content = "c" + n;
            item.img = "i" + n;
            item.hlink = "h" + n;
            item.plink = "p" + n;
            item.mlink = "m" + n;
            notice.items.append(item);
        }

        const ServiceMsgData article(notice, articleNo);
        QCOMPARE(article.serviceCode, QStringLiteral("svc"));
        // The service code and intValue3 are copied even when the article number is out of range.
        QCOMPARE(article.intValue3, 77);
        QCOMPARE((QStringList{article.type, article.title, article.content, article.img,
                              article.hlink, article.plink, article.mlink}), fields);
        QCOMPARE(article.flag2, flag2);
        // The label and the item list are not carried over for any number, so an article never
        // contains further articles.
        QVERIFY(article.label.isEmpty());
        QVERIFY(article.items.isEmpty());
    }

    void approvalStatus_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("1") << "1" << "agreed";
        QTest::newRow("2") << "2" << "disagreed";
        QTest::newRow("3") << "3" << "rejected";
        QTest::newRow("4") << "4" << "approved";
        // Codes outside 1 to 4, as well as text and an empty code, give an empty string rather
        // than an error text.
        QTest::newRow("0") << "0" << "";
        QTest::newRow("5") << "5" << "";
        QTest::newRow("text") << "x" << "";
        QTest::newRow("empty") << "" << "";
    }

    void approvalStatus()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        QCOMPARE(ServiceMsgData::approvalStatusText(code), text);
    }
};

// Runs with a core application only, so no display is needed. The moc include after it is required
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSysNotice)
#include "tst_sysnotice.moc"
