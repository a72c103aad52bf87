#pragma once

#include <QLineEdit>
#include <QWidget>

#include "records/SysUIData.h"

class QHBoxLayout;
class QLabel;
class QValidator;

// The search box: a magnifier at the right end while it is empty, a clear cross while it
// holds text. Clicking into a filled box selects its whole text.
class CSearchLineEditEx : public QWidget
{
    Q_OBJECT

public:
    explicit CSearchLineEditEx(QWidget* parent = nullptr);
    ~CSearchLineEditEx() override;

    // Empties the box without a textChanged and takes the focus from it.
    void cancelSearch();
    void setShowSearchImg(bool show);
    void enableSearchBtnImg();
    // 0 plain; 1 search box; 2 and 3 search box on dark colours.
    void setType(int type);
    void setPasswordMode();
    void setMaxByteLength(int maximum);
    void setMaxLength(int maximum);
    void setSkin();

    // Trimmed, line feeds turned into blanks.
    QString text() const;
    QLineEdit* getLineEdit() const;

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
    void signal_setSelectAll();

protected slots:
    void slot_changeSearchBtnImg(QString strCurSearchStr);
    void slot_cursorchanged(int oldPos, int newPos);
    void slot_setSelectAll();
    void slot_TextChanged(QString text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSearchGlyph();
    void setGlyph(QChar glyph, int unscaledPixelSize);

    QHBoxLayout* horizontalLayout = nullptr;
    QLineEdit* lineEdit = nullptr;

    int maxLength = 16777215;
    QLabel* searchLabel = nullptr;
    QString normalStyleTemplate;
    QString hoverStyleTemplate;
    bool emitEmptyText = true;
    bool showSearchImg = true;
    bool charMode = false;
    SysUIData skin;
    int searchType = 0;
    QString backgroundColor;
    QString textColor;
    QString borderColor;
};
