#pragma once

#include <QPixmap>
#include <QString>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QValidator;
class QVBoxLayout;

// One row of a form: optional glyph, borderless edit, optional show/hide button for
// passwords, picture-captcha button, verification-code button and countdown label, with a
// thin line under it. The owner runs the countdown and writes each tick with setCountdown.
class InputBox : public QWidget
{
    Q_OBJECT

public:
    explicit InputBox(QWidget* parent = nullptr);
    ~InputBox() override;

    void setInputInfo(const QString& placeholder, int maxLength, const QString& pattern, bool showLeftGlyph,
                      const QString& leftGlyph, bool passwordMode, bool showCodeButton, bool showCountdown,
                      bool showPictureButton);
    QString text() const;
    void setText(const QString& text);
    void clear();
    void setPlaceholderText(const QString& text);
    void setReadOnly(bool readOnly);
    void setInputFocus();
    void setCountdown(int seconds);
    void setCountdownVisible(bool visible);
    void setVerifyCodeDisabled(bool disabled);
    void setVerifyCodeVisible(bool visible);
    void resetVerifyCodeText();
    void setPicture(const QPixmap& pixmap);
    void setPictureDisabled(bool disabled);

signals:
    void signal_clicked();
    void signal_clickedPic();
    void signal_textChanged(const QString& strText);

private:
    void setupForm();
    void onTextChanged(const QString& text);
    void onShowHideClicked();

    // form
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* backWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QWidget* widget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* lblLeft = nullptr;
    QLineEdit* lineEdit = nullptr;
    QPushButton* btnRight = nullptr;
    QPushButton* btnVerifyImage = nullptr;
    QPushButton* btnVerifiyCode = nullptr;
    QLabel* lblTime = nullptr;
    QFrame* line = nullptr;

    bool passwordMode = false;
    // The validator this row installed last (a child of lineEdit).
    QValidator* validator = nullptr;
};
