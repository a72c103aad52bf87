#pragma once

#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;
class QTextBrowser;

// Lower-right prompt announcing a version released to part of the users. It only reports
// the answer; the main window records it and closes the prompt.
class GrayUpdateMsgBox : public QWidget
{
    Q_OBJECT

public:
    // Created hidden, without parent, on the first call; never deleted before exit.
    static GrayUpdateMsgBox* getInstance();
    // Does not create the prompt.
    static bool isShown();

    // Most characters and lines of the change log that the prompt lays out.
    static constexpr int kShownLogChars = 2000;
    static constexpr int kShownLogLines = 100;

    // Takes the change log from the application context.
    void setUpdateText();
    void showMsgBox();
    void closeMsgBox();

signals:
    void signal_updateNewestGrayVersion();
    void signal_noMoreRemind();

public slots:
    void slot_close();
    void slot_accept();
    void slot_refuse();

protected:
    void changeEvent(QEvent* event) override;

private:
    explicit GrayUpdateMsgBox(QWidget* parent = nullptr);
    ~GrayUpdateMsgBox() override;

    void setupForm();
    void retranslateForm();
    void retranslateTexts();
    void fitButtons();

    static GrayUpdateMsgBox* s_instance;

    CBaseFormEx* backWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* titleLab = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QLabel* updateTipLab = nullptr;
    QTextBrowser* textBrowserTip = nullptr;
    PushButtonEx* Refuse_btn = nullptr;
    PushButtonEx* Accept_btn = nullptr;
};
