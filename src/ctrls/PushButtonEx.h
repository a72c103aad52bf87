#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

// The program's captioned button: a QPushButton "btnEx" in a frame "widgetBG", both dressed
// from the skin. Type 1 (default) is bordered, type 0 filled, type 2 filled with rounded
// corners. The look is rebuilt from the skin whenever the pointer enters or leaves.
// The QPushButton-named setters act on btnEx, so forms written for a QPushButton work.
class PushButtonEx : public QWidget
{
    Q_OBJECT

public:
    explicit PushButtonEx(QWidget* parent = nullptr);
    ~PushButtonEx() override;

    void setText(const QString& text);
    QString text() const;
    // 0, 1 or 2; any other value shows the look of type 1 but is kept as given.
    void setButtonType(int type);
    // Rebuilds the three looks from the current skin; applies nothing by itself.
    void setStyleColor();
    void updateStyle();
    // Acts on btnEx; the outer widget stays enabled.
    void setEnabled(bool enabled);
    bool isEnabled() const;
    void setFontSize(int pixelSize);
    void setFlat(bool flat);
    void setDefault(bool isDefault);
    void setAutoDefault(bool autoDefault);
    void setCheckable(bool checkable);
    void setChecked(bool checked);
    bool isChecked() const;

signals:
    void clicked();

public slots:
    void slot_btnClicked();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct StyleSet
    {
        QString normal;
        QString hover;
        QString checked;
        QString disabled;
        QString frame;
    };

    void setupForm();
    const StyleSet& styleSet(int type) const;

    // form
    QVBoxLayout* verticalLayout_3 = nullptr;
    QWidget* widgetBG = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* btnEx = nullptr;

    int buttonType = 1;
    StyleSet filledStyle;    // type 0
    StyleSet borderedStyle;  // type 1
    StyleSet roundedStyle;   // type 2
};
