#pragma once

#include <QMap>
#include <QPushButton>

class CMenuEx;
class QAction;

// A push button with a menu that pops up under the pointer on a right press. Items are
// known by their caption; a chosen item is reported with the button's own caption.
class CPushBttonWithMenu : public QPushButton
{
    Q_OBJECT

public:
    explicit CPushBttonWithMenu(QWidget* parent = nullptr);
    ~CPushBttonWithMenu() override;

    // An equal caption replaces the entry of the earlier action; that action stays in
    // the menu.
    void addMenuItem(const QString& caption);
    // A caption that was never added changes nothing.
    void setItemEnabled(const QString& caption, bool enabled);
    void setMenuFlag(bool flag);
    bool menuFlag() const;

signals:
    void signal_triggerAction(QString strBtnText, QString strActText);

protected slots:
    void slot_triggerAction(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool m_menuFlag = false;
    CMenuEx* menu = nullptr;
    QMap<QString, QAction*> items;
};
