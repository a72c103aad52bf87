#pragma once

#include "ctrls/FramelessDrag.h"

#include <QWidget>

class PushButtonEx;
class QLabel;

// Lower-right notice that the user has no nickname yet; its button asks the contacts
// plugin to open the profile settings. Closing only hides it.
class NicknameMsg : public QWidget
{
    Q_OBJECT

public:
    // Created on the first call, without parent; the caller shows it.
    static NicknameMsg* getInstance();

public slots:
    void slot_showProfileSetting();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit NicknameMsg(QWidget* parent = nullptr);
    ~NicknameMsg() override;

    void setupForm();
    void retranslateForm();

    static NicknameMsg* s_instance;

    FramelessDrag m_drag;
    QLabel* label3 = nullptr;
    QLabel* nameLabel = nullptr;
    QLabel* label_4 = nullptr;
    PushButtonEx* setBtn = nullptr;
};
