#pragma once

#include "emoticon/EmoticonWindowTitle.h"
#include "ctrls/FramelessDrag.h"
#include "records/SysUIData.h"

#include <QStringList>
#include <QWidget>

class CBaseFormEx;
class ComboboxEx;
class PushButtonEx;
class QLabel;
class QPushButton;

// Asks into which of the user's groups pictures from a chat go, and can make a new group
// on the way. The owner keeps one, fills it with setEmoticonFiles and shows it.
class AddEmoSelectWidget : public QWidget
{
    Q_OBJECT

public:
    explicit AddEmoSelectWidget(QWidget* parent = nullptr);
    ~AddEmoSelectWidget() override;

    void setEmoticonFiles(QStringList files);

signals:
    void signal_picNotexist();

public slots:
    void slot_SkinChange(SysUIData skin);
    void slot_Close();
    void slot_addEmoToGroup();
    void slot_cancel();
    void slot_AddGroup();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void setupForm();
    void fillGroupBox();
    // Runs the name dialog until a usable name or a cancel; empty on cancel.
    QString askGroupName();

    // form
    CBaseFormEx* backWidget = nullptr;
    EmoticonWindowTitle title;
    QWidget* middleWidget = nullptr;
    QLabel* label_2 = nullptr;
    ComboboxEx* comboBox = nullptr;
    QPushButton* pbtnIcon = nullptr;
    QPushButton* pbtnAddGroup = nullptr;
    QWidget* bottomWidget = nullptr;
    PushButtonEx* pbtnConfirm = nullptr;
    PushButtonEx* pbtnCancel = nullptr;

    QStringList m_fileList;
    QStringList m_groupNames;
    QStringList m_userGroups;
    QStringList m_defaultNames;
    FramelessDrag m_drag;
};
