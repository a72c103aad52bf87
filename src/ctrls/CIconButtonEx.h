#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

// A glyph button: one icon-font character on a QPushButton "pushButton" inside "widgetBG",
// coloured from the skin by its style type (3 close, 2 minimise/maximise/restore, 0 other
// glyphs, 5 round toggle). It emits its own clicked() on a release other than the right
// button inside it; the inner button never goes down.
class CIconButtonEx : public QWidget
{
    Q_OBJECT

public:
    explicit CIconButtonEx(QWidget* parent = nullptr);
    ~CIconButtonEx() override;

    void setIconText(const QString& glyph, int pixelSize, int styleType);
    void applyStyle(int styleType);
    // An empty colour keeps the current one; either way the style type is applied again.
    void setIconColor(const QString& colour);
    void setHoverColor(const QString& colour);
    void setTextColor(const QString& colour);
    void setHighlighted(bool highlighted);
    void setEnabled(bool enabled);
    void setDisabled(bool disabled);
    bool isEnabled() const;
    void setCheckable(bool checkable);
    bool isCheckable() const;
    void setChecked(bool checked);
    bool isChecked() const;
    void updateStyle();
    void resetStyle();
    void setWhiteStyle(bool white);
    void setWarnStyle(bool warn);
    void setTextFlat(const QString& text);
    void setIconSize(const QSize& size);
    void setFlat(bool flat);
    void setDefault(bool isDefault);
    void setAutoDefault(bool autoDefault);

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setupForm();
    void resetRules();
    QString normalText(const QString& colour) const;
    QString hoverText(const QString& colour) const;
    QString background(const QString& colour, int alpha) const;
    QString roundBackground(const QString& colour, int alpha) const;
    QString hoverBackground(const QString& colour) const;

    // form
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widgetBG = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QPushButton* pushButton = nullptr;

    bool enabled = true;
    bool checkable = true;
    bool checked = false;
    QString iconColor;
    QString hoverColor;
    int styleType = 0;
    bool warnStyle = false;
    QString normalRule;
    QString hoverRule;
    QString bgRule;
    QString roundBgRule;
    QString hoverBgRule;
    bool whiteStyle = false;
};
