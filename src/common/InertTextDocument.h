#pragma once

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

// A text document for markup from outside. Qt's rich-text parser loads a background picture
// named by the markup while it parses, from any local path: a FIFO there blocks the thread, a
// device never ends, a picture is decoded whole by any format Qt knows. This one loads nothing.
class InertTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int, const QUrl&) override { return QVariant(); }
};
