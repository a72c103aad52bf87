#pragma once

// Looks for what a person would see as broken in a shown window: a label, button or line
// edit whose text does not fit its own rectangle (and is neither elided nor wrapped), a
// child that lies outside its parent, an elided text without a tool tip. Header only: the
// test support library does not link Qt Widgets.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <QWidget>

namespace WindowFit {

inline QString fitName(const QWidget* widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QLatin1String(widget->metaObject()->className()), widget->objectName());
}

// Room above and below the ink that the font keeps for itself: text whose ink fits is whole.
inline int fitFontSlack(const QFontMetrics& metrics)
{
    return qMax(0, metrics.height() - metrics.tightBoundingRect(QStringLiteral("国Agy")).height());
}

// The size the text needs: its ink height on one line, its laid-out height over several.
inline QSize fitTextNeed(const QString& text, const QFont& font, bool rich, int wrapWidth)
{
    const QFontMetrics metrics(font);
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(font);
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (wrapWidth > 0)
            document.setTextWidth(wrapWidth);
        const int width = wrapWidth > 0 ? wrapWidth : qCeil(document.idealWidth());
        return QSize(width, qCeil(document.size().height()) - fitFontSlack(metrics));
    }
    if (wrapWidth > 0) {
        const QRect laid = metrics.boundingRect(QRect(0, 0, wrapWidth, 1 << 20), Qt::TextWordWrap, text);
        return QSize(laid.width(), laid.height() - fitFontSlack(metrics));
    }
    const QStringList lines = text.split(QLatin1Char('\n'));
    int width = 0;
    for (const QString& line : lines)
        width = qMax(width, metrics.horizontalAdvance(line));
    const int ink = lines.size() == 1 ? metrics.tightBoundingRect(text).height()
                                      : metrics.height() - fitFontSlack(metrics);
    return QSize(width, (lines.size() - 1) * metrics.lineSpacing() + ink);
}

inline void fitCompare(QStringList* problems, const QWidget* widget, const QString& text, const QSize& need,
                       const QRect& room, bool checkWidth = true)
{
    // One pixel for rounding of the text's advance.
    if ((checkWidth && need.width() > room.width() + 1) || need.height() > room.height() + 1)
        *problems << QStringLiteral("%1 shows \"%2\" needing %3x%4 in %5x%6")
                         .arg(fitName(widget), text.left(40))
                         .arg(need.width()).arg(need.height()).arg(room.width()).arg(room.height());
}

inline bool fitIsElided(const QString& text)
{
    return text.contains(QChar(0x2026));
}

inline void checkLabel(QStringList* problems, const QLabel* label)
{
    if (label->text().isEmpty() || label->movie())
        return;
    QString text = label->text();
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    const int margin = label->margin();
    QRect room = label->contentsRect().adjusted(margin, margin, -margin, -margin);
    if (label->indent() > 0)
        room.setWidth(room.width() - label->indent());
    fitCompare(problems, label, text, fitTextNeed(text, label->font(), rich, label->wordWrap() ? room.width() : 0), room);
    if (fitIsElided(text) && label->toolTip().isEmpty())
        *problems << QStringLiteral("%1 elides \"%2\" without a tool tip").arg(fitName(label), text.left(40));
}

inline void checkButton(QStringList* problems, const QAbstractButton* button)
{
    const QString text = button->text();
    if (text.isEmpty())
        return;
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement element = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        element = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        element = QStyle::SE_RadioButtonContents;
    else if (!qobject_cast<const QPushButton*>(button))
        return;
    if (const auto* push = qobject_cast<const QPushButton*>(button); push && push->isFlat())
        option.features |= QStyleOptionButton::Flat;
    const QRect room = button->style()->subElementRect(element, &option, button);
    if (element != QStyle::SE_PushButtonContents) {
        // A check mark that keeps its size while the text grows with the screen is too small
        // to hit.
        const QStyle::SubElement mark = element == QStyle::SE_CheckBoxContents ? QStyle::SE_CheckBoxIndicator
                                                                                : QStyle::SE_RadioButtonIndicator;
        const QRect indicator = button->style()->subElementRect(mark, &option, button);
        const int ascent = QFontMetrics(button->font()).ascent();
        if (indicator.height() * 4 < ascent * 3)
            *problems << QStringLiteral("%1 has a mark of %2 px beside text %3 px high")
                             .arg(fitName(button)).arg(indicator.height()).arg(ascent);
    }
    QSize need = fitTextNeed(QString(text).remove(QLatin1Char('&')), button->font(), false, 0);
    if (element == QStyle::SE_PushButtonContents && !button->icon().isNull())
        need.rwidth() += button->iconSize().width() + 4;
    fitCompare(problems, button, text, need, room);
    if (fitIsElided(text) && button->toolTip().isEmpty())
        *problems << QStringLiteral("%1 elides \"%2\" without a tool tip").arg(fitName(button), text.left(40));
}

// A line edit scrolls its text sideways, so only its height must hold the text.
inline void checkLineEdit(QStringList* problems, const QLineEdit* edit)
{
    const QString text = edit->text().isEmpty() ? edit->placeholderText() : edit->text();
    if (text.isEmpty())
        return;
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    QRect room = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    room = room.marginsRemoved(edit->textMargins()).adjusted(0, 1, 0, -1);
    const QString shown = edit->echoMode() == QLineEdit::Normal ? text : QString(text.size(), QChar(0x25cf));
    fitCompare(problems, edit, shown, fitTextNeed(shown, edit->font(), false, 0), room, false);
}

inline bool fitScrolls(const QWidget* widget, const QWidget* window)
{
    for (const QWidget* up = widget->parentWidget(); up && up != window; up = up->parentWidget()) {
        if (qobject_cast<const QAbstractScrollArea*>(up))
            return true;
    }
    return false;
}

// Every problem of the window's visible widgets, one line each; empty when all fits.
inline QStringList problems(QWidget* window)
{
    QStringList found;
    const QList<QWidget*> widgets = window->findChildren<QWidget*>();
    for (const QWidget* widget : widgets) {
        if (!widget->isVisibleTo(window) || widget->isWindow() || widget->size().isEmpty())
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            checkLabel(&found, label);
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            checkButton(&found, button);
        else if (const auto* edit = qobject_cast<const QLineEdit*>(widget))
            checkLineEdit(&found, edit);
        // What a scroll area holds may lie beyond its view; the rest must lie inside its parent.
        const QWidget* parent = widget->parentWidget();
        if (parent && !fitScrolls(widget, window) && !qobject_cast<const QAbstractScrollArea*>(parent)
            && !parent->rect().contains(widget->geometry()))
            found << QStringLiteral("%1 at %2,%3 %4x%5 lies outside %6 of %7x%8")
                         .arg(fitName(widget))
                         .arg(widget->x()).arg(widget->y()).arg(widget->width()).arg(widget->height())
                         .arg(fitName(parent)).arg(parent->width()).arg(parent->height());
    }
    return found;
}

} // namespace WindowFit
