/*
 * Declares a Qt form that gathers a vote in its child controls and reports the outcome by signal.
 * User edits arrive through the slots, and the server's answer comes back to the form as a slot
 * call with a success flag, a vote id and a code. Callers set the target id and sharing options
 * through plain setters, while the form's clock is static and so shared by all instances.
 */
#pragma once

#include "records/VoteData.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QWidget>

// These types appear below only as pointers, so declaring their names is enough here; source that
// calls into them needs their full headers.
class BaseMainFormEx;
class CIconButtonEx;
class CLineEditEx;
class CMacMinMaxButton;
class CPushButtonIconEx;
class ComboboxEx;
class PushButtonEx;
class QDateEdit;
class QGroupBox;
class QLabel;
class QRadioButton;
class QScrollArea;
class QVBoxLayout;
class VoteImgUpLoad;

// The vote composer: title, two to fifty options with optional pictures, choice mode, end
// time, result visibility, anonymity and sharing; creates the vote on the server.
class ForceVoteWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kMaxOptions = 50;

    explicit ForceVoteWidget(QWidget* parent = nullptr);
    ~ForceVoteWidget() override;

    void setFixedSharing(bool bSharing);
    void setShareChoiceVisible(bool bVisible);
    // Only stores the id: no control is touched and no signal is emitted.
    void setTargetId(const QString& strTargetId) { m_strTargetId = strTargetId; }
    QString targetId() const { return m_strTargetId; }
    // Returns the stored counter and does not count the row widgets, so code that adds or removes
    // a row must keep the counter in step with optionRows().
    int optionCount() const { return m_nOptionCount; }
    QList<VoteImgUpLoad*> optionRows() const;

    // The time the form reads as now; the system clock unless a test sets one.
    using Clock = QDateTime (*)();
    // Takes a plain function pointer, so a lambda that captures variables will not convert. The
    // setting is static and outlives any one form, so a test that replaces the clock affects forms
    // created later too.
    static void setClock(Clock clock);

signals:
    // Carries the vote data but not the result code that slot_createVoteFinished receives, so
    // listeners learn of a failure only through bSuccess. A queued connection needs VoteCreateData
    // known to Qt's meta-type system.
    void signal_launchVoteFinished(bool bSuccess, QString strVoteId, VoteCreateData voteData);

public slots:
    void slot_close();
    void slot_radioClicked();
    void slot_addChoice();
    // No argument names the row to remove, so the slot has to learn it another way.
    void slot_deleteVoteChoice();
    void slot_showDateChoice();
    void slot_datechange(QDate date);
    void slot_timeChange();
    void slot_setVoteBtnEnable();
    void slot_setVoteBtnDisable();
    void slot_forceVote();
    void slot_createVoteFinished(bool isSuccessed, QString strVoteId, int nCode);

protected:
    void changeEvent(QEvent* event) override;
    // Qt calls this only for objects on which this form was installed as a filter; returning true
    // stops the event from reaching the watched object.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QDateTime now();
    void setupUi();
    void retranslateUi();
    void fitCaptions();
    void initForm();
    void initCombos();
    void initCalendarLocale();
    VoteImgUpLoad* createRow(int nIndex);
    void orderOptionFocus();
    void refillMaxChoices();
    // The bool gives the verdict and the time itself travels out through the pointer.
    bool checkEndTime(qint64* pEndTime);
    bool maySpeak() const;

    // The control pointers start null, so nothing may use them before the interface is built.
    BaseMainFormEx* verticalWidget = nullptr;
    QWidget* titleWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* titleLabel = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QLabel* titleLabel_2 = nullptr;
    CLineEditEx* lineEdit = nullptr;
    QLabel* label = nullptr;
    QVBoxLayout* verticalLayout_8 = nullptr;
    CPushButtonIconEx* addChoiceBtn = nullptr;
    QLabel* labChoiceCount = nullptr;
    QLabel* voteModelLabel = nullptr;
    QGroupBox* groupBox = nullptr;
    QRadioButton* singleSelectRadio = nullptr;
    QRadioButton* multiSelectRadio = nullptr;
    QLabel* maxNumberDescriptionLabel = nullptr;
    QWidget* maxNumberWidget = nullptr;
    ComboboxEx* selectNumCombo = nullptr;
    QLabel* itemDescriptionLabel = nullptr;
    QLabel* label_5 = nullptr;
    CLineEditEx* lineEdit_4 = nullptr;
    QDateEdit* dateEditnext_2 = nullptr;
    ComboboxEx* hourCombo = nullptr;
    QLabel* labHour = nullptr;
    ComboboxEx* minuteCombo = nullptr;
    QLabel* labMinute = nullptr;
    QWidget* widget_9 = nullptr;
    QLabel* label_14 = nullptr;
    QLabel* label_6 = nullptr;
    QRadioButton* votePeopleSeeRadio = nullptr;
    QRadioButton* everySeeRadio = nullptr;
    QWidget* widget_7 = nullptr;
    QLabel* labPrivate = nullptr;
    QRadioButton* anonymousRadio = nullptr;
    QRadioButton* makePublicRadio = nullptr;
    QWidget* shareModeWidget = nullptr;
    QLabel* label_7 = nullptr;
    QRadioButton* permitShareRadio = nullptr;
    QRadioButton* denyShareRadio = nullptr;
    PushButtonEx* forceVoteBtn = nullptr;
    PushButtonEx* btnCancel = nullptr;
    QLabel* label_13 = nullptr;

    int m_nPressX = 0;
    int m_nPressY = 0;
    // Starts at zero, below the two options a vote needs, until rows are counted in.
    int m_nOptionCount = 0;
    QString m_strTargetId;
    // Held by value, which needs the complete type and hence the VoteData.h include.
    VoteCreateData m_voteData;
    bool m_bShareChoiceVisible = false;
    bool m_bFixedSharing = false;
};
