#pragma once

#include <QObject>
#include <QString>

// Conversions between emoticon codes ("/:" + letters) and their pictures or names.
// Every call reads a fresh copy of the context's tables; without a context, or before
// the emoticon loader has filled them, no code is known and texts pass unchanged.
class EmoCommon : public QObject
{
    Q_OBJECT

public:
    explicit EmoCommon(QObject* parent = nullptr);

    // Picture path of the code; empty for an unknown code.
    static QString getFaceImage(const QString& code);
    // The first code (in key order) whose picture path equals path; empty when none.
    static QString getFaceCode(const QString& path);
    static bool containsFaceCode(const QString& text);

    // Codes become picture tags. useSize with a non-zero size fixes the picture's size;
    // otherwise the size follows the picture's set. A code standing as the source of an
    // existing picture tag gets its URL and attributes in place. Past maxFaces codes (when
    // not negative) the rest of the text stays as written.
    // made, when given, receives the count of codes converted.
    static QString convertFaceToHtml(const QString& text, bool useSize, qint64 size, int maxFaces = -1,
                                     int* made = nullptr);
    // Picture tags whose source is a code ("<img src=\"/:x\"/>") become the bare code.
    static QString convertFaceHtmlToText(const QString& html);
    // Codes become "[" + name + "]" (pop-up boxes show no pictures).
    static QString convertFaceToText(const QString& text);
};
