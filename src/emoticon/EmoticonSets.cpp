/*
 * Holds the table of built-in emoticon sets and turns a set's key into its folder, description
 * file, JSON text and parsed records. The table and the JSON texts are each built once, at first
 * use, and then shared by later calls. Loading the texts walks the table and reads one compiled-in
 * resource per key; parse takes such a text and a folder from its caller and keeps no state.
 */
#include "emoticon/EmoticonSets.h"

#include "common/CommonFun.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

// Stands outside every namespace because Q_INIT_RESOURCE declares a function that has to be found
// in the global one.
static void initEmoticonSetTexts()
{
    // Resources of a static library are registered by name.
    Q_INIT_RESOURCE(emoticonsets);
}

namespace {

QList<EmoticonSet> makeSets()
{
    const auto set = [](const char* key, const char* folder, const char* prefix) {
        return EmoticonSet{QLatin1String(key), QLatin1String(folder), QLatin1String(prefix)};
    };
    // The empty prefix of the emoji set makes descriptionPath return an empty path for it.
    return {
        set("pellowemotion", "Resources/Emotion", "Resources/Emotion/Emotcion_"),
        set("classicemotion", "Resources/Emotion/classic", "Resources/Emotion/classic/ClassicEmotcion_"),
        set("smalltarnemotion", "Resources/Emotion/kvtarn", "Resources/Emotion/kvtarn/TarnEmotcion_"),
        set("pearlemotion", "Resources/Emotion/pearl", "Resources/Emotion/pearl/PearlEmotcion_"),
        set("mowtremotion", "Resources/Emotion/mwtr", "Resources/Emotion/mwtr/MwtrEmotcion_"),
        set("emoji", "Resources/Emotion/emoji", ""),
        set("tarnarriveemotion", "Resources/Emotion/tarnarrive",
            "Resources/Emotion/tarnarrive/TarnArriveEmotcion_"),
        set("tvemojiemotion", "Resources/Emotion/tvemoji", "Resources/Emotion/tvemoji/tavikEmojiEmotcion_"),
    };
}

QHash<QString, QString> loadTexts()
{
    // Has to come before the first open: until the resources are registered, the ":/emoticonsets/"
    // paths may not be found.
    initEmoticonSetTexts();
    QHash<QString, QString> texts;
    for (const EmoticonSet& set : EmoticonSets::all()) {
        QFile file(QStringLiteral(":/emoticonsets/%1.json").arg(set.key));
        if (file.open(QIODevice::ReadOnly))
            texts.insert(set.key, QString::fromUtf8(file.readAll()));
    }
    return texts;
}

} // namespace

const QList<EmoticonSet>& EmoticonSets::all()
{
    // Built once and not changed afterwards, so the pointers that find returns into this list stay
    // valid while the program runs.
    static const QList<EmoticonSet> sets = makeSets();
    return sets;
}

const EmoticonSet* EmoticonSets::find(const QString& name)
{
    for (const EmoticonSet& set : all()) {
        // The key is translated at each call, so a name matches in the language installed at that
        // moment.
        if (set.key == name || QObject::tr(set.key.toLatin1().constData()) == name)
            return &set;
    }
    return nullptr;
}

QString EmoticonSets::jsonText(const QString& key)
{
    // Looked up by key alone: a translated name, which find accepts, gives an empty text here. A
    // resource that failed to open stays empty too, since the texts are loaded once.
    static const QHash<QString, QString> texts = loadTexts();
    return texts.value(key);
}

QString EmoticonSets::absoluteFolder(const QString& key)
{
    const EmoticonSet* set = find(key);
    if (!set)
        return QString();
    // The relative folder resolves against the working folder. Without an application object there
    // is no program folder to fall back on, so that path is returned even when the folder is not
    // there.
    if (QFileInfo(set->folder).isDir() || !QCoreApplication::instance())
        return QFileInfo(set->folder).absoluteFilePath();
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(set->folder);
}

QString EmoticonSets::descriptionPath(const QString& key)
{
    const EmoticonSet* set = find(key);
    if (!set || set->descriptionPrefix.isEmpty())
        return QString();
    return QFileInfo(set->descriptionPrefix + CommonFun::getLanguage() + QStringLiteral(".xml"))
        .absoluteFilePath();
}

QString EmoticonSets::playedFile(const QString& imagePath)
{
    // Cutting four characters removes "webp" but keeps the dot: "kvim_small_1.webp" becomes
    // "kvim_small_1.gif".
    if (imagePath.contains(QLatin1String("Resources/Emotion/kvim_small_")) && imagePath.endsWith(QLatin1String(".webp")))
        return imagePath.left(imagePath.size() - 4) + QLatin1String("gif");
    return imagePath;
}

EmoticonSets::ParsedSet EmoticonSets::parse(const QString& text, const QString& folder, bool emoji)
{
    ParsedSet parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    // Each step yields an empty value when the one before it failed, so bad JSON or a missing
    // "emoticons" array ends in zero rows without an error check.
    const QJsonArray rows = doc.object().value(QStringLiteral("emoticons")).toArray();
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        GIFEMOTICON record;
        record.strExplain = emoji ? QObject::tr("emotion") : row.value(QStringLiteral("explain")).toString();
        record.strShortCut = row.value(QStringLiteral("shortcut")).toString();
        record.strImagePath = folder + QLatin1Char('/') + row.value(QStringLiteral("image")).toString();
        record.strShowImagePath = folder + QLatin1Char('/') + row.value(QStringLiteral("showimage")).toString();
        parsed.records.append(record);
        if (emoji) {
            bool ok = false;
            // "1F600" gives 128512. A code that does not parse still adds a 0, which keeps codes
            // and records the same length, so one index serves both.
            const int code = row.value(QStringLiteral("shortcode")).toString().toInt(&ok, 16);
            parsed.codes.append(ok ? code : 0);
        }
    }
    return parsed;
}
