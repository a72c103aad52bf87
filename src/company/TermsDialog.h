#pragma once

#include "notify/FramedDialog.h"

#include <QHBoxLayout>
#include <QString>

class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QTextEdit;

// Frame shared by the terms windows: title bar, a read-only text whose scroll-bar handle
// shows only under the pointer, and a bottom row the window fills with its buttons.
// Frameless, application-modal, on top; deletes itself on close.
class TermsDialog : public FramedDialog
{
    Q_OBJECT

protected:
    TermsDialog(const QString& objectName, const QSize& size, QWidget* parent);
    ~TermsDialog() override;

    // The window's own part of construction is done: set its titles, scale the tree and
    // put in the terms text (a file below the program's folder), sized for the screen.
    void finishSetup(const QString& windowTitle, const QString& title, const QString& htmlPath);
    // Buttons that dismiss the window without agreeing call this.
    void connectDismissal(const char* slot);

    bool eventFilter(QObject* watched, QEvent* event) override;

    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* lblTitle = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QTextEdit* agreementTextEdit = nullptr;
    QHBoxLayout* buttonRow = nullptr;
};
