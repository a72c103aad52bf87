/*
 * Helpers without state of their own for the vote windows: notices and failure texts, pictures,
 * percentages that come as text, and key checks. The percentage functions cut the text before
 * parsing it, so text and bar work from the same characters.
 */
#include "vote/VoteWindowParts.h"

#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "ctrls/NoticeWidget.h"
#include "vote/VoteIcons.h"

#include <QKeyEvent>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QVariant>
#include <QWidget>

namespace VoteWindowParts {

void showNotice(QWidget* over, const QString& text)
{
    auto* notice = new NoticeWidget;
    notice->setNoticeText(text, 2);
    // The size has to be settled before the centre is worked out from width and height.
    notice->adjustSize();
    // The notice has no parent, so it is placed in screen coordinates.
    const QPoint centre = over->mapToGlobal(over->rect().center());
    notice->move(centre - QPoint(notice->width() / 2, notice->height() / 2));
    notice->show();
}

QString failureText(int nStatusCode, const QString& actionKey)
{
    if (nStatusCode == 999)
        return QObject::tr("serviceUnavailableTryAgainLater");
    if (actionKey == QLatin1String("delete"))
        return QObject::tr("delete") + QObject::tr("fail");
    return QObject::tr("vote") + QObject::tr("fail");
}

void showPicture(QLabel* label, const QString& relativePath, Qt::AspectRatioMode aspect,
                 Qt::TransformationMode transform)
{
    const QString path = VoteIcons::programFile(relativePath);
    QPixmap picture(path);
    // A picture that cannot be loaded is not scaled; the label ends up empty, yet the path is
    // still recorded.
    if (!picture.isNull())
        picture = picture.scaled(label->size(), aspect, transform);
    label->setPixmap(picture);
    label->setProperty("picturePath", path);
}

QString countText(int selected, int total, const QString& percent)
{
    // One pass over the pattern: a "%1" inside the percentage stays as sent.
    return QStringLiteral("%1/%2(%3%)").arg(QString::number(selected), QString::number(total), percentShown(percent));
}

QString percentShown(const QString& percent)
{
    const QString shown = InertText::cut(percent, OutsideBounds::kVotePercentChars);
    bool ok = false;
    // "-5" becomes "0", while text that is no number is shown as it came, since ok is false.
    return shown.toDouble(&ok) < 0 && ok ? QStringLiteral("0") : shown;
}

float percentRatio(const QString& percent)
{
    bool ok = false;
    const double value = InertText::cut(percent, OutsideBounds::kVotePercentChars).toDouble(&ok);
    // Not "!(value > 0)" alone: a NaN reads as ok.
    if (!ok || !(value > 0))
        return 0.0f;
    // "45" gives 0.45 and "250" is capped to 1.
    return float(qMin(value, 100.0) / 100.0);
}

bool isCloseKey(const QKeyEvent* event)
{
    return event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier;
}

bool isChoiceKey(const QKeyEvent* event)
{
    const int key = event->key();
    // The Enter key of the number pad carries KeypadModifier, so that modifier is ignored.
    return (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)
           && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace VoteWindowParts
