#pragma once

#include "ctrls/FramelessDrag.h"
#include "records/MessageData.h"

#include <QString>
#include <QWidget>

class PushButtonEx;
class QLabel;
class QTextEdit;

// A system message near the lower-right corner of the desktop until the user closes it;
// the main window holds the one instance and shows it through slot_showMessage.
class SysMessage : public QWidget
{
    Q_OBJECT

public:
    explicit SysMessage(QWidget* parent = nullptr);
    ~SysMessage() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void slot_showMessage(const MessageData& data);
    void slot_close();

private:
    void setupForm();
    void retranslateForm();

    FramelessDrag m_pointDrag;
    QString m_strBackgroundStyle;
    QString m_strTitleStyle;

    QLabel* m_titleLabel = nullptr;
    QTextEdit* m_textEdit = nullptr;
    PushButtonEx* m_closeButton = nullptr;
};
