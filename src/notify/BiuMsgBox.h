#pragma once

#include "records/ContactData.h"
#include "records/UrgentMsgData.h"

#include <QMap>
#include <QString>
#include <QTimer>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class PushButtonEx;
class QLabel;

// The lower-right pop-up of an urgent message, an urgent reply or a duu message.
class BiuMsgBox : public QWidget
{
    Q_OBJECT

public:
    explicit BiuMsgBox(QWidget* parent = nullptr);
    ~BiuMsgBox() override;

    void showDingMsg(const DingMsgData& data);
    void showUrgentReply(const UrgentReplyData& data);
    void showDuuMsg(const DuuMsgData& data);
    // How many messages wait behind the one shown; none hides the count.
    void setWaitingCount(int count);
    int waitingCount() const { return m_waiting; }

    // Replaces each mention markup by "@" and the person's name; past the bound of lookups,
    // by "@" and the text the markup carries. lookups, when given, receives the names asked.
    static QString convertMention(const QString& text, int* lookups = nullptr);

    // The work the last text shown took: characters of the peer's text taken, names looked
    // up for its mentions, picture, file and voice marks made.
    struct Work
    {
        int chars = 0;
        int lookups = 0;
        int marks = 0;
    };
    const Work& lastWork() const { return m_work; }

signals:
    void signal_close(QString& key);
    // The box was closed (by its user or its time), not merely hidden.
    void signal_dismissed();

public slots:
    void slot_close();
    void slot_lookup();
    void slot_showTimeout();
    void slot_updatevcard(QMap<QString, FriendData> mapData);
    void slot_tagAsRead();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setupForm();
    void retranslateForm();
    void popupBox();
    QString resolveName(const QString& jid, const QString& preferred, bool alwaysAsk);
    void setTitle(const QString& name, const QString& words);
    QString content(const QString& text, int type, int pictures, int files, bool mentions);
    void setContent(const QString& shown, const QString& toolTip);
    void emitClose();

    QTimer m_showTimer;
    int m_kind = 0;
    DingMsgData m_ding;
    UrgentReplyData m_reply;
    DuuMsgData m_duu;
    bool m_isDing = true;
    Work m_work;

    CBaseFormEx* m_backWidget = nullptr;
    QLabel* m_senderLabel = nullptr;
    QLabel* m_warnLabel = nullptr;
    QLabel* m_waitingLabel = nullptr;
    int m_waiting = 0;
    CMacMinMaxButton* m_macMinMax = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_textLabel = nullptr;
    PushButtonEx* m_tagAsReadBtn = nullptr;
    PushButtonEx* m_lookupBtn = nullptr;
};
