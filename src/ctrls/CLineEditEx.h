#pragma once

#include <QLineEdit>
#include <QWidget>

#include "records/SysUIData.h"

class CIconButtonEx;
class QHBoxLayout;
class QLabel;
class QValidator;

// The general input field: a frameless QLineEdit coloured from the skin, with an
// optional delete or show-password button inside it and a length limit that counts
// ideographs twice (or, after setMaxLength, characters).
class CLineEditEx : public QWidget
{
    Q_OBJECT

public:
    explicit CLineEditEx(QWidget* parent = nullptr);
    ~CLineEditEx() override;

    void addDeleteBtn();
    void addDisplayBtn();
    void showButtons(bool show);
    void showDisplayBtn(bool show);
    void setPasswordVisible(bool visible);
    void setPasswordMode();
    void setMaxByteLength(int maximum);
    void setMaxLength(int maximum);
    void setSkin();
    void setType(int type);
    void enableSearchBtnImg();

    // Trimmed, line feeds turned into blanks.
    QString text() const;
    QLineEdit* getLineEdit() const;

    void setFocus();
    void clear();
    void clearFocus();
    int cursorPosition() const;
    void setCursorPosition(int position);
    void selectAll();
    void setText(const QString& text);
    void setPlaceholderText(const QString& text);
    void setEchoMode(QLineEdit::EchoMode mode);
    void setReadOnly(bool readOnly);
    void setFrame(bool frame);
    void setValidator(const QValidator* validator);
    void setEnabled(bool enabled);
    void setContextMenuPolicy(Qt::ContextMenuPolicy policy);

signals:
    void textChanged(QString text);
    void cursorPositionChanged(int oldps, int newpos);
    void signal_click();
    void signal_foucsout();
    void signal_delete();
    void signal_display();

protected slots:
    void slot_changeSearchBtnImg(QString strCurSearchStr);
    void slot_cursorchanged(int oldPos, int newPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The line edit's own layout that keeps the inline buttons at its right end.
    QHBoxLayout* buttonLayout();
    void updateTextMargins();

    QHBoxLayout* horizontalLayout_2 = nullptr;
    QWidget* lineEditWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* lineEdit = nullptr;

    int maxLength = 16777215;
    CIconButtonEx* deleteBtn = nullptr;
    QLabel* separatorLabel = nullptr;
    CIconButtonEx* displayBtn = nullptr;
    bool charMode = false;
    QString normalStyleTemplate;
    QString hoverStyleTemplate;
    QString separatorStyleTemplate;
    SysUIData skin;
};
