#pragma once

#include "ctrls/FramelessDrag.h"

#include <QDialog>
#include <QString>

class CBaseFormEx;
class CIconButtonEx;
class CLineEditEx;
class CMacMinMaxButton;
class PushButtonEx;
class QCheckBox;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QTextBrowser;
class QTextEdit;
class QVBoxLayout;

// The configurable modal dialog: a dialog type picks the content page and the size, a style
// type the status picture, button flags which of close, minimise, OK, cancel, ignore and the
// check box show. execDialog returns 1 OK, 0 cancel or closed, 2 ignore, 3 OK with the
// check box ticked.
class BaseDialogEx : public QDialog
{
    Q_OBJECT

public:
    // Button flags.
    enum ButtonFlag {
        BUTTON_MIN = 1,
        BUTTON_CLOSE = 2,
        BUTTON_OK = 4,
        BUTTON_CANCEL = 8,
        BUTTON_IGNORE = 16,
        BUTTON_CHECKBOX = 32
    };
    // Dialog types.
    enum DialogType {
        DIALOG_PROMPT = 180,
        DIALOG_TIP = 190,
        DIALOG_EDIT = 200,
        DIALOG_WIDE_TIP = 260,
        DIALOG_MULTI_EDIT = 275
    };
    // Result codes besides QDialog's Accepted (1) and Rejected (0).
    enum ResultCode { RESULT_IGNORE = 2, RESULT_CHECKED_OK = 3 };

    BaseDialogEx(QWidget* parent, const QString& title, const QString& content, int dialogType,
                 int buttonFlags, int styleType);
    explicit BaseDialogEx(QWidget* parent = nullptr);
    ~BaseDialogEx() override;

    int execDialog();
    // Rebuilds the content first, then opens window-modally without blocking.
    void open() override;
    // button: 4 OK, 8 cancel (also made the default), 16 ignore, 32 check box (text only).
    void setButtonText(int button, const QString& text, const QSize& size);
    void setCheckBoxText(const QString& text);
    bool isCheckBoxChecked() const;
    // button: 1 min, 2 close, 4 OK, 8 cancel, 16 ignore.
    void setDefaultButton(int button);
    void setCloseOnOk(bool closeOnOk);
    void setEditMaxLength(int length, bool cjkCountsTwo);
    void setEditText(const QString& text);
    void setContentText(const QString& text);
    void setCopyText(const QString& text);
    void setLineCount(int count);
    void adjustToContent();
    void resetStyleSheet();
    void setButtonFlags(int flags);

    QString editText;
    QString errorText;

signals:
    void signal_OkBtnClicked();
    void signal_CancleBtnClicked();
    void signal_CloseBtnClicked();

public slots:
    void slot_Close();
    void slot_Min();
    void slot_Ok();
    void slot_Cancle();
    void slot_Ignore();
    void slot_linkActivated(QString strLink);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setupForm();
    void retranslateForm();
    void makeConnections();
    void focusFirst();
    void initDialog();
    void applyStyleType();
    void fillContent();
    // The prompt's text wrapped to its label in at most lines lines (0: all).
    void fillPrompt(int lines);
    // The title, elided to the bar's room between the corner boxes.
    void fillTitle();
    void resizePrompt();

    // form
    QVBoxLayout* BaseDialogLayout = nullptr;
    CBaseFormEx* backWidget = nullptr;
    QVBoxLayout* backWidgetLayout = nullptr;
    QWidget* titleWidget = nullptr;
    QVBoxLayout* verticalLayout_6 = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_7 = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* titleLabel = nullptr;
    QWidget* widget1 = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QWidget* middleWidget = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    QStackedWidget* bodyPages = nullptr;
    QWidget* PromptPage = nullptr;
    QLabel* m_labContent = nullptr;
    QWidget* ModifyPage = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QHBoxLayout* labEditLayout = nullptr;
    QLabel* m_labEditName = nullptr;
    CLineEditEx* m_lineEdit = nullptr;
    QLabel* m_laberror = nullptr;
    QWidget* SetPage = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QLabel* setNameLabel = nullptr;
    QTextEdit* setContentEdit = nullptr;
    QWidget* UpDataPage = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* m_labtipIcon = nullptr;
    QTextBrowser* m_textBrowserTipString = nullptr;
    QWidget* bottomWidget = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QCheckBox* m_checkBox = nullptr;
    PushButtonEx* m_btnIgnore = nullptr;
    PushButtonEx* m_btnOk = nullptr;
    PushButtonEx* m_btnCancle = nullptr;

    FramelessDrag drag;
    QString title;
    QString content;
    int styleType = 0;
    int dialogType = DIALOG_PROMPT;
    int buttonFlags = BUTTON_CLOSE | BUTTON_OK | BUTTON_CANCEL;
    int editMaxLength = 32;
    int lineCount = 1;
    bool closeOnOk = false;
    QString copyText;
    // The form is scaled for DPI once; later runs of initDialog set scaled sizes directly.
    bool formScaled = false;
};
