#pragma once

#include <QTextEdit>

// A rich-text edit coloured from the skin, with its own context menu (cut, copy, paste,
// clear, select all). Paste can be handed to the owner through signal_paste.
class CTextEditEx : public QTextEdit
{
    Q_OBJECT

public:
    explicit CTextEditEx(QWidget* parent = nullptr);

    void setPasteBySignal(bool bySignal);
    // While locked, entering and leaving the edit keeps the style sheet as it is.
    void setStyleLocked(bool locked);
    void applyStyle();

signals:
    void signal_paste();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    // True when the selection holds something besides embedded pictures.
    bool canCopySelection() const;

    QString styleSheetText;
    bool pasteBySignal = false;
    bool styleLocked = false;
    QString normalStyleTemplate;
    QString hoverStyleTemplate;
};
