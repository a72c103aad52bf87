#pragma once

#include "mainwindow/FrameParts.h"
#include "records/SysUIData.h"

#include <QDialog>
#include <QString>

class CBaseFormEx;
class CIconButtonEx;
class PushButtonEx;
class QBoxLayout;
class QCheckBox;
class QLabel;
class QRadioButton;
class QStackedWidget;
class QTimer;

// The one small dialog of the main window with two pages: hide or exit when the main window
// closes (page 0), and what to do about a colleague who has left the company (page 1).
// Created on first use without a parent; closing only hides it.
class MainWindowWarn : public DraggableWindow<QDialog>
{
    Q_OBJECT

public:
    static constexpr int HISTORY_DELAY_MS = 2000;

    static MainWindowWarn* instance();
    ~MainWindowWarn() override;

    // Prepares page 0; the caller runs the dialog with exec().
    void showCloseChoice();
    // Prepares and shows page 1 for the contact.
    void showDepartedContact(const QString& contactId, bool deleteFlag);

signals:
    void signal_close();
    void signal_hide();

public slots:
    void slot_confirm();
    void slot_cancel();
    void slot_deleFriendSucceed(QString strjid);
    void slot_skinChange(SysUIData skin);
    void slot_showRecord();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitDepartedChoices();
    MainWindowWarn();

    void setupForm();
    void retranslate();
    void applySkin(const SysUIData& skin);
    void makeDefault(PushButtonEx* button);
    // Clears both boxes and the contact, then closes: the common end of page 1.
    void finishDeparted();

    CBaseFormEx* backWidget = nullptr;
    QLabel* label_2 = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QRadioButton* radioButton_hide = nullptr;
    QRadioButton* radioButton_exit = nullptr;
    QLabel* label_leave = nullptr;
    QCheckBox* checkBox_history = nullptr;
    QCheckBox* checkBox_delete = nullptr;
    QBoxLayout* m_departedChoices = nullptr;
    QCheckBox* checkBox = nullptr;
    PushButtonEx* btnOk = nullptr;
    PushButtonEx* btnCancel = nullptr;

    QString m_contactId;
    bool m_deleteFlag = true;
    QString m_departedTitle;
    QTimer* m_historyTimer = nullptr;
};
