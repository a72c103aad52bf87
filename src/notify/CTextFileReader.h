#pragma once

#include <QString>

// Reads a whole UTF-8 text file at construction. A relative path counts from the working
// folder and, when no file is there, from the program folder. A missing or unreadable file
// leaves the text empty.
class CTextFileReader
{
public:
    explicit CTextFileReader(const QString& path);

    QString content() const;

private:
    QString m_content;
};
