#include "common/InertTextDocument.h"

#include <QImage>

namespace {

// Qt shows a picture it cannot load as this; it must not be null, or Qt reads the file by
// its name itself.
QImage missingPicture()
{
    static const QImage picture = [] {
        QImage shown(QStringLiteral(":/qt-project.org/styles/commonstyle/images/file-16.png"));
        if (shown.isNull()) {
            shown = QImage(16, 16, QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::transparent);
        }
        return shown;
    }();
    return picture;
}

} // namespace

bool InertTextDocument::isProgramResource(const QUrl& name)
{
    return name.scheme() == QLatin1String("qrc") || (name.scheme().isEmpty() && name.path().startsWith(QLatin1String(":/")));
}

QVariant InertTextDocument::loadResource(int type, const QUrl& name)
{
    if (isProgramResource(name))
        return QTextDocument::loadResource(type, name);
    ++m_refused;
    return type == QTextDocument::ImageResource ? QVariant(missingPicture()) : QVariant();
}
