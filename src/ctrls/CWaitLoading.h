#pragma once

#include <QPoint>
#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QHBoxLayout;
class QLabel;
class QMovie;
class QSpacerItem;
class QVBoxLayout;

// A small frameless window with a title, a one-line message, a loading animation and a
// cancel button. Every dismissal by the user hides it and emits signal_cancel, which the
// owner takes as the request to abandon its job; the owner may show it again later.
class CWaitLoading : public QWidget
{
    Q_OBJECT

public:
    explicit CWaitLoading(QWidget* parent = nullptr);
    ~CWaitLoading() override;

    void setText(const QString& text);
    void setTitle(const QString& title);
    // The task bar's title; the window itself shows setTitle's text.
    void setDialogTitle(const QString& title);
    void enableCloseButton(bool enable);

signals:
    void signal_cancel();

public slots:
    void slot_close();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setupForm();
    void retranslateForm();
    void fitText();

    // form
    QVBoxLayout* verticalLayout_3 = nullptr;
    CBaseFormEx* mainWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QSpacerItem* horizontalSpacer_3 = nullptr;
    QLabel* lblTitle = nullptr;
    QSpacerItem* horizontalSpacer_4 = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QSpacerItem* horizontalSpacer = nullptr;
    QLabel* lblText = nullptr;
    QSpacerItem* horizontalSpacer_2 = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QSpacerItem* horizontalSpacer_5 = nullptr;
    QLabel* lblLoading = nullptr;
    QSpacerItem* horizontalSpacer_6 = nullptr;
    QSpacerItem* verticalSpacer = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QSpacerItem* horizontalSpacer_7 = nullptr;
    PushButtonEx* btnCancel = nullptr;

    QMovie* loadingMovie = nullptr;
    // Pointer position relative to the window during a left-button drag; (0, 0): none.
    QPoint dragOffset;
};
