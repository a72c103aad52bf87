#pragma once

class CIconButtonEx;
class CMacMinMaxButton;
class QBoxLayout;
class QHBoxLayout;
class QLabel;
class QWidget;

// The title row of the emoticon group windows: the hidden title-bar group in "widget11",
// the title label, and the close glyph in "widget12", on a widget of the given height.
// The owner gives the close glyph its tool tip.
struct EmoticonWindowTitle
{
    QWidget* titleWidget = nullptr;
    QHBoxLayout* layout = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* label = nullptr;
    CIconButtonEx* btnClose = nullptr;

    void build(QWidget* parent, QBoxLayout* into, int height, const char* labelName);
};
