#pragma once

#include <QString>

#include <functional>

class QObject;

// Reads a whole UTF-8 text file at construction. A relative path counts from the working
// folder and, when no file is there, from the program folder. Only regular files (or links
// to one) up to kMaxBytes are read; anything else leaves the text empty and says why in
// errorText. A missing file leaves both empty.
class CTextFileReader
{
public:
    static constexpr qint64 kMaxBytes = 1024LL * 1024;

    explicit CTextFileReader(const QString& path);

    QString content() const;
    QString errorText() const;

    // Reads on a worker thread and hands the reader to done on the GUI thread; nothing is
    // handed over when context (an object of the GUI thread) is gone by then.
    static void readLater(const QString& path, QObject* context, std::function<void(const CTextFileReader&)> done);

private:
    QString m_content;
    QString m_error;
};
