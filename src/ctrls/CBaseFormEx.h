#pragma once

#include <QString>
#include <QWidget>

#include "records/SysUIData.h"

// Background of a frameless dialog: a two-ring shadow, the body in a skin colour, a
// near-transparent cover over the title area, the line under the title and the tiled
// background picture. Dialogs place it as their outermost child and call setTitleHeight.
class CBaseFormEx : public QWidget
{
    Q_OBJECT

public:
    explicit CBaseFormEx(QWidget* parent = nullptr);
    ~CBaseFormEx() override;

    // Height of the title area in unscaled pixels; the line runs 2 pixels below it.
    void setTitleHeight(int height);
    void setRawTitleHeight(int height);
    // Takes the body colour from the skin; shows at the next paint.
    void setSkin(const SysUIData& skin);
    void setNoBgImage(bool noBgImage);
    // Every paint then starts from the standard picture opacity again.
    void setTranslucent(bool translucent);
    void setNoPaint(bool noPaint);
    // Left inset of the line and the picture: offset - 3 for offsets above 3, else unchanged.
    void setLeftOffset(int offset);
    void setNoBottomRadius(bool noBottomRadius);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int opacity = 230;
    int titleHeight = 0;
    bool translucent = false;
    bool noPaint = false;
    int leftOffset = 0;
    bool noBgImage = false;
    bool noBottomRadius = false;
    QString fillColor;
};
