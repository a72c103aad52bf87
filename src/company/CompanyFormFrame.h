#pragma once

#include <QString>

class QHBoxLayout;
class QVBoxLayout;

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QStackedWidget;
class QWidget;

// The frame the company forms share: the body "backWidget" filling the form, a 36 high title
// row (the min/max group at the left, the title in the middle, "btnClose" at the right) over
// the page stack "stackedWidget". The names of the two cells and the title are the form's own.
struct CompanyFormFrame
{
    CBaseFormEx* backWidget = nullptr;
    QWidget* titleWidget = nullptr;
    QWidget* leftCell = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* title = nullptr;
    QWidget* rightCell = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;

    static CompanyFormFrame build(QWidget* form, int outerMargin, int bodyMargin, const char* leftCellName,
                                  const char* titleName, const char* rightCellName);
};

// A new widget of the form's tree with its object name.
template<typename T>
T* named(QWidget* parent, const char* name)
{
    auto* widget = new T(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// Puts the item in a row of its own, centred by stretches; returns the row.
QHBoxLayout* centred(QVBoxLayout* column, QWidget* item);
