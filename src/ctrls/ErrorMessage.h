#pragma once

#include "ctrls/FramelessDrag.h"

#include <QDialog>
#include <QString>

#include "records/SysUIData.h"

class CBaseFormEx;
class CIconButtonEx;
class CLineEditEx;
class CMacMinMaxButton;
class CTextEditEx;
class HotLabel;
class QScrollArea;
class PushButtonEx;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;

// The program's small message box: an information box, a confirmation box (read the
// answer from `accepted` after the run), the non-modal hot-key conflict notice, and input
// pages for a line, a tag and a reply of limited length.
class ErrorMessage : public QDialog
{
    Q_OBJECT

public:
    // The tallest the box grows for its text, in unscaled pixels; a longer text scrolls.
    static constexpr int kMostHeight = 520;

    explicit ErrorMessage(const QString& acceptText = QString(), const QString& closeText = QString(),
                          QWidget* parent = nullptr);
    ~ErrorMessage() override;

    void setErrorMsg(const QString& title, const QString& message);
    void fillErrorMsg(const QString& title, const QString& message);
    void setConfirmMsg(const QString& title, const QString& message);
    // The fill* forms set the page up without running it: the caller shows the box.
    void fillConfirmMsg(const QString& title, const QString& message);
    void setBtnText(const QString& acceptText, const QString& closeText);
    // type: 0 message pick-up hot key, 1 screenshot hot key, 2 any other.
    void showHotKeyConflict(const QString& title, int type);
    QString showLineEdit(const QString& title);
    QString showAddTag(const QString& title);
    QString showTextEdit(const QString& title, const QString& text);
    int showInputKeywordTip();
    // true: the accept button is the default, false: the close button.
    void setDefaultButton(bool acceptDefault);
    void setSkin(const SysUIData& skin);
    void resetStyleSheet();

    bool accepted = false;

signals:
    void signal_OpenSysSetUi();

public slots:
    void slot_clickedAccptBtn();
    void slot_clickedCloseBtn();
    void slot_textChanged(QString text);
    void slot_textChanged();
    void slot_linkActivated(QString link);
    void slot_paste();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setupForm();
    void retranslateForm();
    // False for a type outside 0..2 (nothing changed).
    bool applyHotKeyTexts(int type);
    void pasteTag();
    // Grows the box so the message shows whole, up to the screen's height.
    void fitMessage();
    void setTitle(const QString& title);

    // form
    QVBoxLayout* verticalLayout = nullptr;
    CBaseFormEx* backWidget = nullptr;
    QVBoxLayout* backWidgetLayout = nullptr;
    QWidget* titleWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* widget_2 = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* titlelabel = nullptr;
    QWidget* widget = nullptr;
    QVBoxLayout* verticalLayout_4 = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* MsgShow = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QScrollArea* msgScroll = nullptr;
    QWidget* msgContents = nullptr;
    QLabel* msgLabel = nullptr;
    QWidget* TextEdit = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QLabel* autoReplyLabel = nullptr;
    CTextEditEx* AutoReplytextEdit = nullptr;
    QWidget* LineEdit = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QLabel* label_group = nullptr;
    CLineEditEx* lineEdit = nullptr;
    QWidget* AddLabel = nullptr;
    CLineEditEx* AddLineEdit = nullptr;
    QLabel* lblerror = nullptr;
    QWidget* page_MsgAndScreen = nullptr;
    QVBoxLayout* verticalLayout_3 = nullptr;
    QVBoxLayout* verticalLayout_8 = nullptr;
    QLabel* label_8 = nullptr;
    QHBoxLayout* horizontalLayout_7 = nullptr;
    QLabel* label_9 = nullptr;
    HotLabel* label_11 = nullptr;
    QLabel* label_10 = nullptr;
    QWidget* bottomWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    PushButtonEx* acceptBtn = nullptr;
    PushButtonEx* closeBtn = nullptr;

    FramelessDrag drag;
    bool tagPageActive = false;
    // -1 until showHotKeyConflict.
    int hotKeyType = -1;
    QString hotKeyTitle;
};
