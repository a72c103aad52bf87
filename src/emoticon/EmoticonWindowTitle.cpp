/*
 * Builds the title row of a window and adds it to the caller's layout. Both end widgets sit in
 * boxes of the same width with the label between two stretches, and the pointers stay in the
 * struct for the owner to use.
 */
#include "emoticon/EmoticonWindowTitle.h"

#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"

#include <QBoxLayout>
#include <QLabel>

namespace {

// Takes over content, which is created without a parent, so it is deleted with the box. The
// stretch below keeps it at the top when the row is taller than 24.
QWidget* squareBox(QWidget* parent, const char* name, QWidget* content)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedWidth(24);
    auto* layout = new QVBoxLayout(box);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    content->setParent(box);
    content->setFixedSize(24, 24);
    layout->addWidget(content);
    layout->addStretch();
    return box;
}

} // namespace

void EmoticonWindowTitle::build(QWidget* parent, QBoxLayout* into, int height, const char* labelName)
{
    titleWidget = new QWidget(parent);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(height);
    layout = new QHBoxLayout(titleWidget);
    layout->setSpacing(0);

    macMinMaxWidget = new CMacMinMaxButton;
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    layout->addWidget(squareBox(titleWidget, "widget11", macMinMaxWidget));
    // Equal stretches on both sides of the label, with a 24 wide box at each end, keep the title
    // centred.
    layout->addStretch();
    label = new QLabel(titleWidget);
    label->setObjectName(QLatin1String(labelName));
    layout->addWidget(label);
    layout->addStretch();
    btnClose = new CIconButtonEx;
    btnClose->setObjectName(QStringLiteral("btnClose"));
    layout->addWidget(squareBox(titleWidget, "widget12", btnClose));
    into->addWidget(titleWidget);

    // Only the button is hidden; its box keeps its width of 24, so the label stays centred.
    macMinMaxWidget->hide();
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
}
