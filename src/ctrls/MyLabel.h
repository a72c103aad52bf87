#pragma once

#include <QLabel>

class CMenuEx;
class QAction;

// A label whose selection can be copied through its own menu or Ctrl+C (simplified, or
// without any blank), and which keeps its selection while that menu is open. Links open
// only when openExternalLinks is set, and only for http, https and mailto.
class MyLabel : public QLabel
{
    Q_OBJECT

public:
    explicit MyLabel(QWidget* parent = nullptr);

    void setRemoveSpaces(bool remove);
    int userValue() const;
    void setUserValue(int value);
    // Tool tips are rich text: "<" is escaped.
    void setToolTipText(const QString& text);
    // A line feed after every n characters; a text of n characters or fewer is unchanged.
    static QString insertLineBreaks(const QString& text, int n);

    // Hides QLabel's: links go through the scheme check instead of straight to the desktop.
    void setOpenExternalLinks(bool open);
    bool openExternalLinks() const;

public slots:
    void slot_myCopy();
    void slot_setSelectAll();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString selectionForClipboard() const;
    void openLink(const QString& link);

    CMenuEx* contextMenu = nullptr;
    QAction* copyAction = nullptr;
    QAction* selectAllAction = nullptr;
    int m_userValue = 0;
    bool removeSpaces = false;
    bool m_openLinks = false;
};
