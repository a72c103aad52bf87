#pragma once

#include <QString>
#include <QWidget>

#include "records/SysUIData.h"

class QHBoxLayout;
class QPushButton;
class QTimer;

// A left-aligned button with an icon-font glyph before its caption, coloured from the
// skin. A press starts a 300 ms timer and clicked() follows when it fires, so a burst of
// presses gives one click.
class CPushButtonIconEx : public QWidget
{
    Q_OBJECT

public:
    explicit CPushButtonIconEx(QWidget* parent = nullptr);
    ~CPushButtonIconEx() override;

    // Mode 1 gives the bordered white look; the mode itself is not kept.
    void setIconAndText(const QString& glyph, const QString& text, int mode);
    void setHighlighted(bool highlighted);
    // 0 and 2: skin text colours at rest; 1: the light colours.
    void setColorMode(int mode);
    void resetStyle();
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setChecked(bool checked);
    bool isChecked() const;
    bool isCheckable() const;
    void setCheckable(bool checkable);
    void setFlat(bool flat);
    void setDefault(bool isDefault);
    void setAutoDefault(bool autoDefault);
    void setText(const QString& text);
    QString buttonText() const;
    // Emits clicked() at once.
    void click();

signals:
    void clicked();

public slots:
    void slot_click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupForm();
    void paintColours(const QString& caption, const QString& glyphColour);
    void paintRest();
    void paintLight();
    void paintHighlight();

    // form
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* pushButton = nullptr;

    bool enabled = true;
    int colorMode = 0;
    QString glyph;
    QString styleRule;
    SysUIData skin;
    QTimer* clickTimer = nullptr;
};
