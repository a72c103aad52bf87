#pragma once

#include "ctrls/FramelessDrag.h"
#include "emoticon/EmoticonWindowTitle.h"

#include <QStringList>
#include <QWidget>

class CBaseFormEx;
class ComboboxEx;
class PushButtonEx;
class QRadioButton;

// Asks how a group that still holds emoticons is deleted: with them, or after moving them
// into another group. The picker keeps one and reopens it with showForGroup.
class DeleteEmoGroupWidget : public QWidget
{
    Q_OBJECT

public:
    explicit DeleteEmoGroupWidget(QWidget* parent = nullptr);
    ~DeleteEmoGroupWidget() override;

    void showForGroup(QString group, QStringList groups);

signals:
    // deltype 0: delete the emoticons too (strSaveGroupName empty); 1: move them first.
    void signal_delEmoGroup(int deltype, QString strDelGroupName, QString strSaveGroupName);

public slots:
    void slot_close();
    void slot_getDelInfo();
    void slot_getDelType();

protected:
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setupForm();
    void retranslateForm();

    // form
    CBaseFormEx* widget = nullptr;
    EmoticonWindowTitle title;
    QWidget* midWidget = nullptr;
    QRadioButton* deleteAllRadioBtn = nullptr;
    QRadioButton* deleteSaveRadioBtn = nullptr;
    ComboboxEx* comboBox = nullptr;
    QWidget* bottomWidget = nullptr;
    PushButtonEx* btnSure = nullptr;
    PushButtonEx* btnCancel = nullptr;

    int m_nDelType = 1;
    QString m_strDelGroup;
    QStringList m_groupNames;
    FramelessDrag m_drag;
};
