/*
 * Builds the title row and page stack that company forms share and returns pointers to the parts.
 * build nests one column in the form, backWidget in that column, and a second column in backWidget
 * with the title row above the stack, which the caller fills with pages. The widgets belong to the
 * form's tree, so the returned struct owns nothing and can be copied.
 */
#include "company/CompanyFormFrame.h"

#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A 24 wide cell of the title row holding one 24 x 24 button.
template<typename T>
T* cell(QWidget* titleWidget, QHBoxLayout* row, const char* cellName, const char* buttonName, QWidget** holder)
{
    *holder = named<QWidget>(titleWidget, cellName);
    (*holder)->setFixedWidth(24);
    auto* layout = new QHBoxLayout(*holder);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* button = named<T>(*holder, buttonName);
    button->setFixedSize(24, 24);
    layout->addWidget(button);
    row->addWidget(*holder);
    return button;
}

} // namespace

// The outer margin lies around backWidget and the body margin inside it: with 1 and 2 the content
// starts 3 pixels from the form's edge.
CompanyFormFrame CompanyFormFrame::build(QWidget* form, int outerMargin, int bodyMargin, const char* leftCellName,
                                         const char* titleName, const char* rightCellName)
{
    CompanyFormFrame frame;
    auto* outer = new QVBoxLayout(form);
    outer->setContentsMargins(outerMargin, outerMargin, outerMargin, outerMargin);
    outer->setSpacing(0);
    frame.backWidget = named<CBaseFormEx>(form, "backWidget");
    outer->addWidget(frame.backWidget);
    auto* body = new QVBoxLayout(frame.backWidget);
    body->setContentsMargins(bodyMargin, bodyMargin, bodyMargin, bodyMargin);
    body->setSpacing(0);

    frame.titleWidget = named<QWidget>(frame.backWidget, "titleWidget");
    frame.titleWidget->setFixedHeight(36);
    auto* row = new QHBoxLayout(frame.titleWidget);
    row->setContentsMargins(5, 0, 5, 0);
    frame.macMinMaxWidget =
        cell<CMacMinMaxButton>(frame.titleWidget, row, leftCellName, "macMinMaxWidget", &frame.leftCell);
    // Equal stretches on both sides of the title and cells of equal width at the ends keep it in
    // the middle.
    row->addStretch();
    frame.title = named<QLabel>(frame.titleWidget, titleName);
    row->addWidget(frame.title);
    row->addStretch();
    frame.btnClose = cell<CIconButtonEx>(frame.titleWidget, row, rightCellName, "btnClose", &frame.rightCell);
    frame.btnClose->setFlat(true);
    body->addWidget(frame.titleWidget);

    frame.stackedWidget = named<QStackedWidget>(frame.backWidget, "stackedWidget");
    body->addWidget(frame.stackedWidget);
    return frame;
}

// addLayout gives the row to the column, so the caller must not delete the returned pointer.
QHBoxLayout* centred(QVBoxLayout* column, QWidget* item)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(item);
    row->addStretch();
    column->addLayout(row);
    return row;
}
