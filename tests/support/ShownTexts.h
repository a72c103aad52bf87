#pragma once

// What widgets under a view hold of outside text: the longest text of any label, button, line,
// text box or item view role, the most rows of any item view, and whether any of a good
// answer's words is shown (else a sweep of its hostile variants would test nothing).

#include "constants/OutsideBounds.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTextEdit>
#include <QWidget>

#include <json/json.h>

namespace ShownTexts {

// What any label, button, line or cell may hold of outside text: the gate's default cut,
// escaped for rich text (a character takes six at most), and the view's own words.
constexpr qint64 kShownChars = 6 * qint64(OutsideBounds::kAnswerTextChars) + 400;

struct Shown
{
    qint64 longest = 0;
    QString longestAt;  // the widget's class and name
    qint64 rows = 0;
    bool found = false;
};

inline Shown under(const QWidget* root, const QStringList& expected = {})
{
    QList<const QWidget*> widgets{root};
    for (const QWidget* child : root->findChildren<QWidget*>())
        widgets << child;
    Shown shown;
    const auto keep = [&](const QWidget* widget, const QString& text) {
        if (text.size() > shown.longest) {
            shown.longest = text.size();
            shown.longestAt =
                QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName();
        }
        for (int i = 0; !shown.found && i < expected.size(); ++i)
            shown.found = text.contains(expected.at(i));
    };
    for (const QWidget* widget : widgets) {
        keep(widget, widget->toolTip());
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            keep(widget, label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            keep(widget, button->text());
        else if (const auto* line = qobject_cast<const QLineEdit*>(widget))
            keep(widget, line->text());
        else if (const auto* edit = qobject_cast<const QTextEdit*>(widget))
            keep(widget, edit->toPlainText());
        else if (const auto* view = qobject_cast<const QAbstractItemView*>(widget)) {
            const QAbstractItemModel* model = view->model();
            if (!model)
                continue;
            shown.rows = qMax<qint64>(shown.rows, model->rowCount());
            // Past the bound the count fails the row already; reading more costs only time.
            const int read = qMin<int>(model->rowCount(), OutsideBounds::kAnswerListElements);
            for (int row = 0; row < read; ++row) {
                // Every role a row holds text in: delegates paint their own roles.
                for (int column = 0; column < model->columnCount(); ++column) {
                    const QMap<int, QVariant> roles = model->itemData(model->index(row, column));
                    for (const QVariant& value : roles) {
                        if (value.type() == QVariant::String)
                            keep(widget, value.toString());
                    }
                }
            }
        }
    }
    return shown;
}

// The texts of a good answer a view could show whole: its words, not its ids.
inline QStringList wordsOf(const Json::Value& value)
{
    QStringList words;
    if (value.isString()) {
        const QString text = QString::fromStdString(value.asString());
        if (text.contains(QLatin1Char(' ')))
            words << text;
    } else if (value.isArray() || value.isObject()) {
        for (const Json::Value& member : value)
            words << wordsOf(member);
    }
    return words;
}

} // namespace ShownTexts
