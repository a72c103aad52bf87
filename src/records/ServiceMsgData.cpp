/*
 * Turns the text of a service notice, JSON or XML, into a ServiceMsgData, and converts the record
 * to and from smaller JSON texts. parse chooses the reader by the first character; in JSON the
 * type then decides through readKind which members are read, and types without a branch there go
 * to readTeamNotice, which composes sentences. Titles and contents are HTML-escaped as they are
 * read, and toDisplayContent adds links to the content afterwards, so that order must hold.
 * parseJson works on a copy and stores it at the end, while parseXml writes straight into the
 * record.
 */
#include "records/ServiceMsgData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QObject>

#include <json/json.h>

#include "common/CommonFun.h"
#include "common/MarkupLimits.h"
#include "records/ContactData.h"
#include "records/MessageBodyJson.h"
#include "records/RecordShared.h"
#include "records/StyledJson.h"

namespace {

// Members that are missing or null read as empty text or 0; values of another
// kind make jsoncpp throw, which parseJson catches.
QString jsonText(const Json::Value &object, const char *key)
{
    return BodyJson::toQString(object[key]);
}

// For titles, contents and names put into sentences: "1 < 2" becomes "1 &lt; 2". Links, ids and
// file names are read with jsonText and keep their characters.
QString escapedText(const Json::Value &object, const char *key)
{
    return jsonText(object, key).toHtmlEscaped();
}

// Looks at direct children only and takes the first of that name; a missing one gives empty text,
// since Qt reads a null element that way.
QString childText(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name).text();
}

// Mail notices come with a plk whose first client_id names a mail client;
// their content is shown as it is.
bool isMailNotice(const QString &plink)
{
    if (plink.isEmpty())
        return false;
    // Without a question mark lastIndexOf gives -1, so mid starts at 0 and the whole text is
    // searched.
    const QString query = plink.mid(plink.lastIndexOf(QLatin1Char('?')) + 1);
    const QStringList parameters = query.split(QLatin1Char('&'));
    for (const QString &parameter : parameters) {
        if (!parameter.contains(QLatin1String("client_id")))
            continue;
        // The first parameter that contains client_id decides and later ones are not looked at.
        // One without an equals sign has an empty value, so the notice is no mail notice.
        const QStringList pair = parameter.split(QLatin1Char('='));
        const QString value = pair.size() > 1 ? pair.at(1) : QString();
        return value.contains(QLatin1String("im_kvmail"))
            || value.contains(QLatin1String("im_korveltrelmo"));
    }
    return false;
}

// Changes content in place and expects it escaped already. Blanks are replaced before the links go
// in, so that blanks in the link markup itself are left alone.
void toDisplayContent(QString &content)
{
    CommonFun::blanksToNbsp(content);
    CommonFun::convertUrlToLink(content, QString());
}

// Extends vti by "^" + each part; hlink gets the same text.
void linkVti(ServiceMsgData &m, const QStringList &parts)
{
    // With vti "7" and the parts "A" and "u1", both fields become "7^A^u1". An empty part keeps
    // its place, as in "7^^u1", and no parts at all make hlink equal to vti. vti itself grows, so
    // a second call would append to the longer text.
    for (const QString &part : parts)
        m.vti += QLatin1Char('^') + part;
    m.hlink = m.vti;
}

// Items have no size of their own and take the notice's, so width and height must be read before
// this runs. Items are added behind those the record already holds.
void readItems(const Json::Value &root, ServiceMsgData &m)
{
    const Json::Value &items = BodyJson::arrayMember(root, "items");
    for (Json::ArrayIndex i = 0; i < items.size(); ++i) {
        const Json::Value &entry = items[i];
        ServiceItemData item;
        item.title = escapedText(entry, "t");
        item.content = escapedText(entry, "c");
        item.img = jsonText(entry, "img");
        item.hlink = jsonText(entry, "hlk");
        item.plink = jsonText(entry, "plk");
        item.mlink = jsonText(entry, "mlk");
        item.width = m.width;
        item.height = m.height;
        m.items.append(item);
    }
}

void readImages(const Json::Value &root, ServiceMsgData &m)
{
    const Json::Value &imgs = BodyJson::arrayMember(root, "imgs");
    for (Json::ArrayIndex i = 0; i < imgs.size(); ++i) {
        const Json::Value &entry = imgs[i];
        ImageMsgData image;
        image.imageId = jsonText(entry, "id");
        image.fid = jsonText(entry, "fid");
        // A missing number reads as 0; a text here makes jsoncpp throw, and parseJson then drops
        // the whole notice, not just this image.
        image.fileSize = entry["sz"].asInt64();
        image.width = entry["w"].asInt64();
        image.height = entry["h"].asInt64();
        image.tp = entry["type"].asInt64();
        m.imgs.append(image);
    }
}

// Pairs a JSON key with the field that takes it, so that each notice kind can simply list the keys
// it carries.
struct TeamKey
{
    const char *key;
    QString ServiceMsgData::*member;
};

// Keys of the organisation notices stored under their own names.
const TeamKey kTeamKeys[] = {
    {"uid", &ServiceMsgData::uid}, {"nn", &ServiceMsgData::nn}, {"cc", &ServiceMsgData::cc},
    {"cn", &ServiceMsgData::cn}, {"vti", &ServiceMsgData::vti}, {"vtn", &ServiceMsgData::vtn},
    {"cuid", &ServiceMsgData::cuid}, {"cec", &ServiceMsgData::cec}, {"cr", &ServiceMsgData::cr},
    {"ccc", &ServiceMsgData::ccc}, {"ccn", &ServiceMsgData::ccn},
};

// A listed key that the notice lacks empties its field; fields whose keys are not listed keep
// their values. A key that is absent from kTeamKeys is ignored, so a new one needs a row there
// first.
void readTeamKeys(const Json::Value &root, ServiceMsgData &m, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        for (const TeamKey &entry : kTeamKeys) {
            if (qstrcmp(entry.key, key) == 0)
                m.*entry.member = jsonText(root, key);
        }
    }
}

// The organisation notices of the cross-enterprise teams. Member values are
// kept as sent; the sentences take their escaped forms.
void readTeamNotice(const Json::Value &root, ServiceMsgData &m)
{
    const QString own = CommonFun::getCompanyCode();
    const auto h = [](const QString &value) { return value.toHtmlEscaped(); };
    // Kinds match as text: "020" or " 20" is no kind of this table.
    bool isNumber = false;
    // The number has to turn back into the same text: "020" gives 20, whose text is "20", so kind
    // becomes -1 and the default row applies.
    int kind = m.type.toInt(&isNumber);
    if (!isNumber || QString::number(kind) != m.type)
        kind = -1;

    const auto readKeys = [&](std::initializer_list<const char *> keys) {
        readTeamKeys(root, m, keys);
    };
    // The joiner of kinds 34 and 35, by the company that "cc" names.
    const auto joiner = [&](const QString &foreignJoin) {
        // Needs cc and nn read beforehand. The own company gives nn(ec), another company cn, the
        // joining words and nn(mb), and an empty cc just nn(mb).
        if (!m.cc.isEmpty() && m.cc == own)
            return h(m.nn) + "(" + escapedText(root, "ec") + ")";
        if (!m.cc.isEmpty()) {
            // Kinds 34 and 35 do not list "cn" among their keys, so it is read here, in the one
            // form that shows it.
            m.cn = jsonText(root, "cn");
            return h(m.cn) + foreignJoin + h(m.nn) + "(" + escapedText(root, "mb") + ")";
        }
        return h(m.nn) + "(" + escapedText(root, "mb") + ")";
    };

    switch (kind) {
    case 20:
        readKeys({"uid", "nn", "cc", "cn", "vti", "vtn", "cuid", "cec", "cr", "ccc", "ccn"});
        // One kind serves two readers: where ccc is the own company the notice is an application
        // to create the team, elsewhere an invitation to the company.
        if (m.ccc == own) {
            m.title = QStringLiteral("虚拟团队申请");
            m.content = m.cec.isEmpty()
                ? h(m.cr) + "申请创建" + h(m.vtn) + "。"
                : h(m.cr) + "(" + h(m.cec) + ")" + "申请创建" + h(m.vtn) + "。";
        } else {
            m.title = QStringLiteral("虚拟团队邀请");
            m.content = h(m.ccn) + "的" + h(m.cr) + "邀请您企业的" + h(m.nn) + "加入" + h(m.vtn) + "。";
        }
        // Gives vti^ccc^uid, for instance "9^C1^u7".
        linkVti(m, {m.ccc, m.uid});
        break;
    case 21:
        readKeys({"uid", "nn", "cc", "cn", "vtn", "cuid", "ccc"});
        // The record starts as a copy of the object's earlier state, so a kind without a title has
        // to clear the old one.
        m.title.clear();
        m.content = m.ccc == own
            ? "您创建" + h(m.vtn) + "的申请已经被本企业管理员拒绝。"
            : "您邀请" + h(m.cn) + "的" + h(m.nn) + "加入" + h(m.vtn) + "的申请已经被该企业管理员拒绝。";
        break;
    case 22:
        readKeys({"uid", "nn", "cc", "cn", "vtn", "cuid", "ccc"});
        m.title.clear();
        m.content = "您邀请" + h(m.cn) + "的" + h(m.nn) + "加入" + h(m.vtn) + "的申请已经被该企业管理员拒绝。"
            + "虚拟团队必须由2个企业以上组成，" + h(m.vtn) + "创建失败！";
        break;
    case 23:
        readKeys({"uid", "nn", "cc", "cn", "vtn", "cuid", "cr", "ccc", "ccn"});
        // cc is tested before ccc. A foreign cc gets the wording for the inviter, cc and ccc both
        // own the wording for the creator, and an own cc with a foreign ccc the wording for the
        // invited user.
        if (m.cc != own) {
            m.title = QStringLiteral("虚拟团队通知");
            m.content = "您邀请" + h(m.cn) + "的" + h(m.nn) + "加入" + h(m.vtn)
                + "的申请已经被该企业管理员审核通过，快去通讯录-虚拟团队看看吧。";
            linkVti(m, {m.ccc});
        } else if (m.ccc == own) {
            m.title.clear();
            m.content = "您创建" + h(m.vtn) + "的申请已经被本企业管理员审核通过。";
            // This wording leads nowhere, so a link from an earlier notice must not stay.
            m.hlink.clear();
        } else {
            m.title = QStringLiteral("虚拟团队通知");
            m.content = h(m.ccn) + "的" + h(m.cr) + "邀请您加入" + h(m.vtn)
                + "的申请已经被本企业管理员审核通过，快去通讯录-虚拟团队看看吧。";
            linkVti(m, {m.ccc});
        }
        break;
    case 24:
        // In this kind "nn", "cc" and "cn" describe the inviter, so they go to cr, ccc and ccn
        // instead of the fields of their own names.
        m.uid = jsonText(root, "uid");
        m.cr = jsonText(root, "nn");
        m.ccc = jsonText(root, "cc");
        m.ccn = jsonText(root, "cn");
        readKeys({"cec", "vti", "vtn"});
        m.au = decimal(jsonText(root, "au"));
        m.title = QStringLiteral("虚拟团队邀请");
        linkVti(m, {m.ccc, m.uid});
        if (m.ccc == own) {
            m.content = m.cec.isEmpty()
                ? h(m.cr) + "邀请您加入" + h(m.vtn)
                : h(m.cr) + "(" + h(m.cec) + ")" + "邀请您加入" + h(m.vtn);
        } else {
            m.content = h(m.ccn) + "的" + h(m.cr) + "邀请您加入" + h(m.vtn);
        }
        break;
    case 25:
        readKeys({"uid", "nn", "cc", "cn", "vti", "vtn"});
        m.title.clear();
        // An empty cc is treated like the own company: the sentence leaves the company name out.
        m.content = m.cc.isEmpty() || m.cc == own
            ? "您邀请" + h(m.nn) + "加入" + h(m.vtn) + "的申请已经被拒绝。"
            : "您邀请" + h(m.cn) + "的" + h(m.nn) + "加入" + h(m.vtn) + "的申请已经被拒绝。";
        break;
    case 26:
        readKeys({"vti", "vtn"});
        m.title.clear();
        m.content = "您已被移出" + h(m.vtn);
        break;
    case 27:
        readKeys({"uid", "nn", "cc", "cn", "vti", "vtn"});
        m.title.clear();
        // Differs from kind 25: the company name is dropped only when cc is empty, so a member of
        // the own company is shown with it.
        m.content = m.cc.isEmpty()
            ? h(m.nn) + "退出了" + h(m.vtn)
            : h(m.cn) + "的" + h(m.nn) + "退出了" + h(m.vtn);
        break;
    case 28:
        readKeys({"vti", "vtn"});
        m.title.clear();
        m.content = h(m.vtn) + "已解散！";
        break;
    case 29:
    case 30:
        readKeys({"vti", "vtn", "nn"});
        m.title = QStringLiteral("虚拟团队通知");
        // The two kinds share keys, title and link; just the sentence differs.
        m.content = kind == 29
            ? "您已被" + h(m.nn) + "添加到" + h(m.vtn) + "虚拟团队，快去通讯录-虚拟团队看看吧。"
            : h(m.nn) + "同意加入" + h(m.vtn) + "，快去通讯录-虚拟团队看看吧。";
        // Only what this notice carries: a company code left by an earlier
        // notice must not end up in the link.
        linkVti(m, {});
        break;
    case 31:
        readKeys({"vti", "vtn", "nn"});
        m.title.clear();
        m.content = h(m.nn) + "已将" + h(m.vtn) + "管理权限转移给您。";
        break;
    case 32:
        readKeys({"vti", "vtn", "nn"});
        m.title.clear();
        m.content = h(m.nn) + "已将您设为" + h(m.vtn) + "的管理员，您可以去通讯录—虚拟团队添加或删除成员。";
        break;
    case 33:
        readKeys({"vti", "vtn", "nn"});
        m.title.clear();
        m.content = h(m.nn) + "已取消您在" + h(m.vtn) + "的管理权限。";
        break;
    case 34: {
        readKeys({"vti", "vtn", "uid", "nn", "cc"});
        const QString uuid = jsonText(root, "uuid");
        const QString info = jsonText(root, "info");
        const QString id = jsonText(root, "id");
        m.au = decimal(jsonText(root, "au"));
        m.title = QStringLiteral("虚拟团队申请");
        // Composed before the link, because the sentence is one of its parts. The link therefore
        // holds the escaped sentence as it stands before toDisplayContent changes the content.
        m.content = joiner(QStringLiteral("的")) + "申请加入" + h(m.vtn);
        // The parts follow vti in a fixed order, and empty ones keep their places, so the position
        // tells which is which.
        linkVti(m, {m.cc, m.uid, uuid, m.content, info, id});
        break;
    }
    case 35: {
        readKeys({"vti", "vtn", "cc", "nn"});
        const QString scc = jsonText(root, "scc");
        const QString snn = jsonText(root, "snn");
        // Must follow readKeys, since joiner looks at cc and nn.
        const QString member = joiner(QStringLiteral("企业的"));
        QString sharer;
        // The sharer is named by the company in scc. In the own company it is "我" when sec is the
        // user's own employee code, otherwise name and code; another company puts its name in
        // front; an empty scc leaves name and smb.
        if (!scc.isEmpty() && scc == own) {
            const QString sec = jsonText(root, "sec");
            sharer = sec == CommonFun::getUserInfoData().card.employeeCode
                ? QStringLiteral("我")
                : h(snn) + "(" + h(sec) + ")";
        } else if (!scc.isEmpty()) {
            sharer = escapedText(root, "scn") + "企业" + h(snn) + "(" + escapedText(root, "smb") + ")";
        } else {
            sharer = h(snn) + "(" + escapedText(root, "smb") + ")";
        }
        m.title.clear();
        m.content = member + "通过扫描" + sharer + "分享的二维码加入\"" + h(m.vtn) + "\"虚拟团队";
        break;
    }
    case 36:
        readKeys({"vti", "vtn"});
        m.title = QStringLiteral("虚拟团队通知");
        m.content = "您加入\"" + h(m.vtn) + "虚拟团队\"的申请已经审核通过，快去通讯录-虚拟团队去查看吧！";
        // The link is vti alone, with no parts added.
        m.hlink = m.vti;
        break;
    case 37:
        readKeys({"vti", "vtn"});
        m.title.clear();
        m.content = "您加入\"" + h(m.vtn) + "虚拟团队\"的申请已经被管理员拒绝";
        break;
    default:
        // Takes unknown numbers as well as types that are no plain number. The names are still
        // read, though the sentence does not use them.
        readKeys({"vti", "vtn", "nn"});
        m.title.clear();
        m.content = QObject::tr("unsupportedMessage");
        break;
    }
    // Applies to every kind above, the unsupported ones included.
    m.flag1 = false;
}

// Types are compared as text. Whatever has no branch here, an empty type included, is handed to
// readTeamNotice. Number conversions may throw, which parseJson catches.
void readKind(const Json::Value &root, ServiceMsgData &m)
{
    const QString &type = m.type;
    if (type == QLatin1String("1")) {
        m.title = escapedText(root, "t");
        m.content = escapedText(root, "c");
    } else if (type == QLatin1String("2")) {
        m.title = escapedText(root, "t");
        m.content = escapedText(root, "c");
        m.img = jsonText(root, "img");
        m.hlink = jsonText(root, "hlk");
        m.plink = jsonText(root, "plk");
        m.mlink = jsonText(root, "mlk");
        m.width = root["w"].asInt64();
        m.height = root["h"].asInt64();
        m.label = jsonText(root, "lb");
        // Comes after width and height, which the items copy from m.
        readItems(root, m);
    } else if (type == QLatin1String("3")) {
        m.fileName = jsonText(root, "fn");
        m.objectId = jsonText(root, "obj");
        m.duration = root["du"].asInt();
    } else if (type == QLatin1String("5")) {
        m.title = escapedText(root, "t");
        m.content = escapedText(root, "c");
        m.reqId = jsonText(root, "reqId");
        m.hlink = jsonText(root, "hlk");
        m.plink = jsonText(root, "plk");
        m.mlink = jsonText(root, "mlk");
        m.status = 3;
    } else if (type == QLatin1String("7")) {
        m.title = escapedText(root, "t");
        m.content = escapedText(root, "c");
        readImages(root, m);
        // The month is that of the moment of reading; nothing in the notice sets it.
        m.monthDir = CommonFun::getCurrentMonthDir();
    } else if (type == QLatin1String("11")) {
        m.s = jsonText(root, "s");
        m.ak = jsonText(root, "ak");
        m.rId = jsonText(root, "rId");
        m.r = jsonText(root, "r");
    } else {
        readTeamNotice(root, m);
    }
}

// Replaces type and content and leaves the other members alone. Callers run toDisplayContent
// themselves, because the JSON path first asks whether this is a mail notice.
void readPlainText(ServiceMsgData &m, const QString &text)
{
    m.type = QStringLiteral("1");
    m.content = text.toHtmlEscaped();
}

} // namespace

// Article 0 is the notice itself and article n its item n - 1. With 3 items, 3 takes items.at(2),
// while 4 or -1 takes just serviceCode and intValue3. The list of items is not carried over.
ServiceMsgData::ServiceMsgData(const ServiceMsgData &notice, int articleNo)
{
    serviceCode = notice.serviceCode;
    if (articleNo == 0) {
        type = notice.type;
        title = notice.title;
        content = notice.content;
        img = notice.img;
        hlink = notice.hlink;
        plink = notice.plink;
        mlink = notice.mlink;
        flag2 = notice.flag2;
    } else if (articleNo >= 1 && articleNo <= notice.items.size()) {
        const ServiceItemData &item = notice.items.at(articleNo - 1);
        type = notice.type;
        flag2 = notice.flag2;
        title = item.title;
        content = item.content;
        img = item.img;
        hlink = item.hlink;
        plink = item.plink;
        mlink = item.mlink;
    }
    intValue3 = notice.intValue3;
}

// Looks at the very first character: a text with a blank before the brace goes to parseXml, which
// takes it as plain text.
bool ServiceMsgData::parse(const QString &text)
{
    if (text.startsWith(QLatin1Char('{')))
        return parseJson(text);
    return parseXml(text);
}

bool ServiceMsgData::parseJson(const QString &text)
{
    // An object without "tp" is still a notice: it takes the row of unknown kinds.
    Json::Value root;
    // A text that is no JSON object still ends up shown as a plain notice, yet the result is
    // false. plink is the one the record already had, since the text gives none.
    if (!BodyJson::parse(text, root) || !root.isObject()) {
        readPlainText(*this, text);
        if (!isMailNotice(plink))
            toDisplayContent(content);
        return false;
    }

    // Reading may throw halfway through; with a copy, the object then keeps its old state instead
    // of a mix of two notices.
    ServiceMsgData read = *this;
    try {
        // The number 2 and the text "2" both give type "2". A "tp" of another kind, or a number
        // beyond int, leaves the type that the record had.
        const Json::Value &tp = root["tp"];
        if (tp.isInt())
            read.type = QString::number(tp.asInt());
        else if (tp.isString())
            read.type = BodyJson::toQString(tp);
        if (root["at"].isString())
            read.at = BodyJson::toQString(root["at"]);
        readKind(root, read);
    } catch (const Json::Exception &) {
        // Unlike a text that cannot be parsed, a notice with a value of the wrong kind changes
        // nothing in the object.
        return false;
    }
    // Uses the plk just read, so this has to wait until readKind is done.
    if (!isMailNotice(read.plink))
        toDisplayContent(read.content);
    *this = std::move(read);
    return true;
}

bool ServiceMsgData::parseXml(const QString &text)
{
    QDomDocument document;
    // The opening tag must stand at the very start and have no attributes; anything else is shown
    // as plain text and counts as a success. A text that does start so but is too deep or
    // malformed is shown the same way, with the result false.
    const bool isService = text.startsWith(QLatin1String("<service>"));
    // The DOM is built and freed recursively: a deeper notice is a failed read.
    if (!isService || !MarkupLimits::xmlWithinDepth(text) || !document.setContent(text)) {
        readPlainText(*this, text);
        toDisplayContent(content);
        // A text that is not a service document is a plain notice of its own.
        return !isService;
    }

    const QDomElement root = document.documentElement();
    type = childText(root, QStringLiteral("type"));
    content = childText(root, QStringLiteral("content")).toHtmlEscaped();
    // A title set before the call wins over the one in the document.
    if (title.isEmpty())
        title = childText(root, QStringLiteral("title")).toHtmlEscaped();

    if (type == QLatin1String("2")) {
        img = childText(root, QStringLiteral("img"));
        label = childText(root, QStringLiteral("label"));
        hlink = childText(root, QStringLiteral("hlink"));
        plink = childText(root, QStringLiteral("plink"));
        mlink = childText(root, QStringLiteral("mlink"));
        const QDomElement sub = root.firstChildElement(QStringLiteral("sub"));
        // Takes the item elements directly under the first "sub"; without a "sub" the element is
        // null and the loop does not run. Unlike in JSON, the items get no size here.
        for (QDomElement entry = sub.firstChildElement(QStringLiteral("item")); !entry.isNull();
             entry = entry.nextSiblingElement(QStringLiteral("item"))) {
            ServiceItemData item;
            item.title = childText(entry, QStringLiteral("title")).toHtmlEscaped();
            item.content = childText(entry, QStringLiteral("content")).toHtmlEscaped();
            item.img = childText(entry, QStringLiteral("img"));
            item.hlink = childText(entry, QStringLiteral("hlink"));
            item.plink = childText(entry, QStringLiteral("plink"));
            item.mlink = childText(entry, QStringLiteral("mlink"));
            items.append(item);
        }
    } else if (type == QLatin1String("3")) {
        fileName = childText(root, QStringLiteral("fileName"));
        objectId = childText(root, QStringLiteral("objectId"));
        // A missing or non-numeric duration reads as 0.
        duration = decimal(childText(root, QStringLiteral("duration")));
    }
    // No mail check on this path: the content gets its links whatever plink says.
    toDisplayContent(content);
    return true;
}

// businessCode and status are written under the same condition, srvType not 0, under which
// fromServiceJson reads them; change both together.
QString ServiceMsgData::toServiceJson() const
{
    Json::Value root;
    root["srvType"] = srvType;
    root["sc"] = BodyJson::fromQString(serviceCode);
    if (srvType != 0) {
        root["businessCode"] = BodyJson::fromQString(businessCode);
        root["status"] = status;
    }
    return StyledJson::write(root);
}

bool ServiceMsgData::fromServiceJson(const QString &text)
{
    // An empty text stands for service type 0 and leaves the other members as they are.
    if (text.isEmpty()) {
        srvType = 0;
        return true;
    }
    return BodyJson::read(*this, text, {"srvType", "sc", "businessCode", "status"},
                          [](const Json::Value &root, ServiceMsgData &m) {
        m.srvType = root["srvType"].asInt();
        // A missing or null "sc" keeps the serviceCode already known instead of emptying it.
        if (!root["sc"].isNull())
            m.serviceCode = jsonText(root, "sc");
        // For type 0, businessCode and status keep their earlier values.
        if (m.srvType != 0) {
            m.businessCode = jsonText(root, "businessCode");
            m.status = root["status"].asInt();
        }
    });
}

// Uses the short keys that readKind knows, but leaves out items, size and label. Title and content
// go out as the record holds them, so what was escaped on reading stays escaped.
QString ServiceMsgData::toJson() const
{
    Json::Value root;
    // Written as a number; a type that is no number becomes 0.
    root["tp"] = decimal(type);
    root["t"] = BodyJson::fromQString(title);
    root["c"] = BodyJson::fromQString(content);
    root["img"] = BodyJson::fromQString(img);
    root["hlk"] = BodyJson::fromQString(hlink);
    root["plk"] = BodyJson::fromQString(plink);
    root["mlk"] = BodyJson::fromQString(mlink);
    return BodyJson::write(root);
}

QString ServiceMsgData::approvalStatusText(const QString &code)
{
    // The code is compared as a number, so "01" also counts as 1. Text that is no number becomes 0
    // and, like unknown codes, gives an empty result.
    switch (decimal(code)) {
    case 1:
        return QObject::tr("agreed");
    case 2:
        return QObject::tr("disagreed");
    case 3:
        return QObject::tr("rejected");
    case 4:
        return QObject::tr("approved");
    default:
        return QString();
    }
}
