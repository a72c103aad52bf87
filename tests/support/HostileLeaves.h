#pragma once

// A good answer turned hostile one leaf at a time: each text to kLeafChars characters, each
// list to kLeafElements copies of its first element. The variants come from the answer itself,
// so a field a fixture gains is swept without anyone naming it; each is named by its path.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>

#include <json/json.h>

#include <memory>
#include <string>
#include <vector>

namespace HostileLeaves {

constexpr int kLeafChars = 1000000;
constexpr int kLeafElements = 200000;

struct Step
{
    std::string key;  // empty: an index
    Json::ArrayIndex index = 0;
};

struct Variant
{
    QByteArray path;  // "result[0].sublist[0].title"
    bool list = false;
    std::vector<Step> steps;
};

inline void walk(const Json::Value& value, std::vector<Step>& steps, const QByteArray& path, QList<Variant>* out)
{
    if (value.isString()) {
        out->push_back(Variant{path, false, steps});
    } else if (value.isArray()) {
        out->push_back(Variant{path, true, steps});
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            steps.push_back(Step{{}, i});
            walk(value[i], steps, path + '[' + QByteArray::number(i) + ']', out);
            steps.pop_back();
        }
    } else if (value.isObject()) {
        for (const std::string& key : value.getMemberNames()) {
            steps.push_back(Step{key, 0});
            walk(value[key], steps, path.isEmpty() ? QByteArray::fromStdString(key)
                                                   : path + '.' + QByteArray::fromStdString(key), out);
            steps.pop_back();
        }
    }
}

inline QList<Variant> variants(const Json::Value& good)
{
    QList<Variant> out;
    std::vector<Step> steps;
    walk(good, steps, QByteArray(), &out);
    return out;
}

inline QByteArray written(const Json::Value& value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    builder["emitUTF8"] = true;
    return QByteArray::fromStdString(Json::writeString(builder, value));
}

// A text that compresses little and holds what views treat apart: markup, entities, breaks.
inline const QByteArray& longTextJson()
{
    static const QByteArray text = [] {
        QByteArray t;
        t.reserve(kLeafChars + 64);
        t += '"';
        quint32 seed = 4242;
        int chars = 0;
        while (chars < kLeafChars) {
            seed = seed * 1103515245u + 12345u;
            const int pick = (seed >> 16) % 64;
            if (pick == 0 && chars + 3 <= kLeafChars) {
                t += "<b>";
                chars += 3;
            } else if (pick == 1) {
                t += '&';
                ++chars;
            } else if (pick == 2) {
                t += "\\n";
                ++chars;
            } else if (pick < 12) {
                t += ' ';
                ++chars;
            } else {
                t += char('a' + pick % 26);
                ++chars;
            }
        }
        t += '"';
        return t;
    }();
    return text;
}

// A JSON list of times copies of element.
inline QByteArray repeated(const QByteArray& element, int times)
{
    QByteArray list;
    list.reserve((element.size() + 1) * times + 2);
    list += '[';
    for (int i = 0; i < times; ++i) {
        if (i)
            list += ',';
        list += element;
    }
    list += ']';
    return list;
}

// The good answer with the variant's leaf made hostile.
inline QByteArray hostile(const Json::Value& good, const Variant& variant)
{
    static const char* const kMark = "\x1fhostile-leaf\x1f";
    Json::Value copy = good;
    Json::Value* at = &copy;
    for (const Step& step : variant.steps)
        at = step.key.empty() ? &(*at)[step.index] : &(*at)[step.key];
    const Json::Value first = variant.list && at->size() > 0 ? (*at)[0] : Json::Value("x");
    *at = kMark;
    QByteArray bytes = written(copy);
    const QByteArray mark = written(Json::Value(kMark));
    const QByteArray leaf = variant.list ? repeated(written(first), kLeafElements) : longTextJson();
    const int where = bytes.indexOf(mark);
    return bytes.replace(where, mark.size(), leaf);
}

// Where a reader's good answer lies: fixtures/answers/<reader>.json beside this header.
inline QString fixtureFile(const char* reader)
{
    return QFileInfo(QStringLiteral(__FILE__))
        .dir()
        .filePath(QStringLiteral("fixtures/answers/%1.json").arg(QLatin1String(reader)));
}

// A fixture read from its file, or null (and a reason) if there is none or it is broken.
inline bool readFixture(const QString& file, Json::Value* root, QString* reason)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        *reason = QStringLiteral("no good answer at %1").arg(file);
        return false;
    }
    const QByteArray bytes = in.readAll();
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    if (!reader->parse(bytes.constData(), bytes.constData() + bytes.size(), root, &errors)) {
        *reason = QStringLiteral("%1 is not JSON: %2").arg(file, QString::fromStdString(errors));
        return false;
    }
    return true;
}

} // namespace HostileLeaves
