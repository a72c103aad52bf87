#pragma once

#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include <atomic>

// A text document for markup from outside. Qt's rich-text parser loads a background picture
// named by the markup while it parses, and a picture of <img> when it lays it out, from any
// local path: a FIFO there blocks the thread, a device never ends, a picture is decoded whole
// by any format Qt knows. This one loads only the program's own resources (qrc); any other
// picture shows as missing, and nothing else is read.
class InertTextDocument : public QTextDocument
{
public:
    using QTextDocument::QTextDocument;

    // A name in the program's own resources (":/…" or "qrc:").
    static bool isProgramResource(const QUrl& name);
    // Asks for anything outside the program's resources so far.
    int refusedLoads() const { return m_refused.load(); }

protected:
    QVariant loadResource(int type, const QUrl& name) override;

private:
    std::atomic<int> m_refused{0};
};
