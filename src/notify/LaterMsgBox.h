#pragma once

#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;

// The lower-right reminder of messages marked to handle later: one message's text and
// time, or the count of those waiting. One instance, hidden on close, never deleted.
class LaterMsgBox : public QWidget
{
    Q_OBJECT

public:
    static LaterMsgBox* getInstance();

    // The id is accepted and not used.
    void showLaterMsg(const QString& id, const QString& text, const QString& time);
    void addLaterCount(int n);
    void showAtCorner();
    void updateTexts();

public slots:
    void slot_close();
    void slot_lookup();

protected:
    void changeEvent(QEvent* event) override;

private:
    explicit LaterMsgBox(QWidget* parent = nullptr);
    ~LaterMsgBox() override;

    void setupForm();
    void showCount();
    void setText(const QString& text);
    // The buttons take the width their texts need, at least the form's.
    void fitButtons();

    int m_nCount = 0;

    CBaseFormEx* m_backWidget = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    QLabel* m_lblTitle = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_lblText = nullptr;
    QLabel* m_lblTime = nullptr;
    PushButtonEx* m_btnOprate = nullptr;
    PushButtonEx* m_btnLaterDo = nullptr;
};
