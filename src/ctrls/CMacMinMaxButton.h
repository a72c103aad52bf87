#pragma once

#include <QSize>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QVBoxLayout;

// Title-bar buttons close, minimise, maximise and restore. At rest every dressed button
// shows the same dot in its own colour; while the pointer is over the group each shows
// the symbol its caller gave it.
class CMacMinMaxButton : public QWidget
{
    Q_OBJECT

public:
    explicit CMacMinMaxButton(QWidget* parent = nullptr);
    ~CMacMinMaxButton() override;

    // Dresses and shows one button: 0 restore, 1 close, 2 minimise, 3 maximise; any other
    // index acts as 0. hoverText is what the button shows under the pointer.
    void setButton(const QString& hoverText, int index);
    // Gives all four buttons the icon font at this (unscaled) size and hides them.
    void setIconPixelSize(int pixelSize);
    void setCloseVisible(bool visible);
    void setMinVisible(bool visible);
    void hideAllButtons();
    void setButtonsEnabled(bool enabled);
    bool isButtonsEnabled() const;
    void setButtonsDisabled(bool disabled);
    void setButtonsFlat(bool flat);
    void setButtonsDefault(bool isDefault);
    void setButtonsAutoDefault(bool autoDefault);
    void setButtonsIconSize(const QSize& size);

signals:
    void closeClicked();
    void minClicked();
    void maxClicked();
    void normalClicked();

public slots:
    void slot_close();
    void slot_min();
    void slot_max();
    void slot_normal();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setupForm();
    QPushButton* makeButton(const QString& name);

    // form
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* widgetBG = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* btnMin = nullptr;
    QPushButton* btnMax = nullptr;
    QPushButton* btnNormal = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QSpacerItem* verticalSpacer = nullptr;

    bool buttonsEnabled = true;
    QString minHoverText;
    QString maxHoverText;
    QString closeHoverText;
    QString normalHoverText;
    int iconPixelSize = 12;
};
