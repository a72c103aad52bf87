#pragma once

#include "records/EmoticonData.h"

#include <QList>
#include <QString>
#include <QStringList>

// The built-in emoticon sets: key (its translation names the group), picture folder, the
// prefix of its description file and its JSON text, compiled into the program.
struct EmoticonSet
{
    QString key;
    QString folder;
    QString descriptionPrefix;
};

namespace EmoticonSets {

// All eight sets, in a fixed order.
const QList<EmoticonSet>& all();
// The set whose key or translated key is name; null when there is none.
const EmoticonSet* find(const QString& name);
// The JSON text of the set; empty for a name that is no set.
QString jsonText(const QString& key);
// The file of a set's picture that is played and sent: the default set names WebP
// animations, which this Qt cannot read; the GIF beside each is used instead.
QString playedFile(const QString& imagePath);
// The set's folder, absolute: below the working folder when it is there (the program is
// started from its own folder on Windows), otherwise beside the program.
QString absoluteFolder(const QString& key);
// The description file: prefix + language + ".xml"; empty for sets without one.
QString descriptionPath(const QString& key);

// The rows of a set's JSON text as records with pictures below folder; for the emoji set
// also each row's code point ("shortcode" in hexadecimal, 0 when it is none). A text that
// does not parse gives no rows.
struct ParsedSet
{
    QList<GIFEMOTICON> records;
    QList<int> codes;
};
ParsedSet parse(const QString& text, const QString& folder, bool emoji);

} // namespace EmoticonSets
