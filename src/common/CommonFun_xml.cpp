/*
 * Reads two kinds of small XML file into Qt containers: a flat list of names and a list of string
 * maps. Both public readers go through one loader, which checks the nesting depth before it builds
 * the DOM. A file that can't be opened, is nested too deeply or doesn't parse gives an empty
 * result, so callers can't tell a failed read from an empty file.
 */
#include "common/CommonFun.h"

#include "common/MarkupLimits.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>

namespace {

bool loadDocument(const QString& path, QDomDocument* document)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    // The DOM is built and freed recursively: a deeper file is a failed read.
    return MarkupLimits::xmlWithinDepth(data) && document->setContent(data);
}

QString textContent(const QDomNode& node)
{
    if (node.isElement())
        return node.toElement().text();
    return node.nodeValue();
}

} // namespace

QStringList CommonFun::getProvinceNames()
{
    // applicationDirPath() needs the application object; before it exists the list is empty.
    if (!QCoreApplication::instance())
        return {};
    return getProvinceNames(QCoreApplication::applicationDirPath()
                            + QStringLiteral("/Resources/BaseConfig/ProvinceWeath.xml"));
}

QStringList CommonFun::getProvinceNames(const QString& path)
{
    QDomDocument document;
    if (!loadDocument(path, &document))
        return {};
    QStringList names;
    for (QDomNode group = document.documentElement().firstChild(); !group.isNull();
         group = group.nextSibling()) {
        if (!group.isElement())
            continue;
        for (QDomNode item = group.firstChild(); !item.isNull(); item = item.nextSibling()) {
            // An element without a Name attribute adds an empty string, so names match the
            // elements one to one.
            if (item.isElement())
                names.append(item.toElement().attribute(QStringLiteral("Name")));
        }
    }
    return names;
}

QList<QMap<QString, QString>> CommonFun::readXmlTable(const QString& path)
{
    QList<QMap<QString, QString>> table;
    QDomDocument document;
    if (!loadDocument(path, &document))
        return table;

    const QDomNodeList nodes = document.documentElement().firstChild().childNodes();
    QMap<QString, QString> header;
    for (int i = 0; i < nodes.size(); ++i) {
        const QDomNode node = nodes.at(i);
        // The first four nodes share one map, added at the fourth. Six nodes give three entries:
        // nodes 0 to 3 merged, then 4 and 5.
        if (i < 4) {
            header.insert(node.nodeName(), textContent(node));
            if (i == 3)
                table.append(header);
            continue;
        }
        QMap<QString, QString> row;
        const QDomNodeList cells = node.childNodes();
        for (int k = 0; k < cells.size(); ++k)
            row.insert(cells.at(k).nodeName(), textContent(cells.at(k)));
        table.append(row);
    }
    return table;
}
