// A push's payload as a plugin sends it: the shell reads the fields its case names, in the
// stream format. Whatever the bytes, a read either fails with DroppedEvent or builds no more
// than the bytes can hold, in time linear in them.
//
// Input: one byte for the number of fields (1 to 8), one byte for each field's type, then the
// payload.
#include "app/PayloadReader.h"

#include <QByteArray>
#include <QMap>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace {

// The UTF-16 characters a text of the payload can hold.
qint64 charsAtMost(const QByteArray& payload)
{
    return payload.size() / 2;
}

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int fields = 1 + data[0] % 8;
    if (size < size_t(1 + fields))
        return 0;
    const QByteArray payload(reinterpret_cast<const char*>(data + 1 + fields), int(size - 1 - fields));
    PayloadReader in(payload);
    qint64 chars = 0;
    try {
        for (int i = 0; i < fields; ++i) {
            switch (data[1 + i] % 8) {
            case 0: {
                QString text;
                in >> text;
                chars += text.size();
                break;
            }
            case 1: {
                bool value = false;
                in >> value;
                break;
            }
            case 2: {
                qint32 value = 0;
                in >> value;
                break;
            }
            case 3: {
                qint64 value = 0;
                in >> value;
                break;
            }
            case 4: {
                QPoint value;
                in >> value;
                break;
            }
            case 5: {
                QStringList list;
                in >> list;
                // Each text has at least its length word.
                check(list.size() <= payload.size() / 4);
                for (const QString& text : list)
                    chars += text.size();
                break;
            }
            case 6: {
                QMap<QString, QString> map;
                in >> map;
                check(map.size() <= payload.size() / 8);
                for (auto it = map.cbegin(); it != map.cend(); ++it)
                    chars += it.key().size() + it.value().size();
                break;
            }
            default: {
                QString text;
                in >> text;
                requireText(text, "text");
                chars += text.size();
                break;
            }
            }
        }
    } catch (const DroppedEvent&) {
        return 0;
    }
    check(chars <= charsAtMost(payload));
    return 0;
}
