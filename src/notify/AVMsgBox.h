#pragma once

#include "records/ContactData.h"

#include <QMap>
#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QPushButton;

// The lower-right pop-up for an incoming call or conference invitation; at most one exists.
class AVMsgBox : public QWidget
{
    Q_OBJECT

public:
    static AVMsgBox* getInstance();
    static bool isShow();

    void showConfInvite(const QString& inviteId, const QString& inviterJid, const QString& topic,
                        const QString& unused, int confType);
    void showCallInvite(const QString& inviteId, const QString& inviterJid, int callType,
                        const QString& unused1, const QString& unused2);
    void cancelInvite(const QString& inviterJid);

    // Answers sent to the multimedia plugin.
    enum Answer { Refused = 0, Accepted = 1, Closed = 2 };

public slots:
    void slot_close();
    void slot_lookup();
    void slot_accept();
    void slot_refuse();
    void popupBox();
    void slot_updateStranger(QMap<QString, FriendData> mapData);

protected:
    void timerEvent(QTimerEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit AVMsgBox(QWidget* parent = nullptr);
    ~AVMsgBox() override;

    void setupForm();
    void retranslateForm();
    void startInvite(const QString& title, const QString& text);
    void stopTimer();
    void answerReplaced();
    void sendAnswer(int answer);
    // A name or topic from outside as the box shows it: elided to lines of the text's width,
    // in an isolate so that it never reorders the program's own words.
    QString outside(const QString& text, int lines) const;
    QString confText(const QString& name) const;
    QString callText(const QString& name) const;

    static AVMsgBox* s_instance;
    friend class TestAVMsgBox;

    int m_timerId = 0;
    QString m_inviterJid;
    bool m_isConf = false;
    int m_confType = 0;
    QString m_inviteId;
    QString m_confTopic;
    int m_callType = 0;

    CBaseFormEx* m_backWidget = nullptr;
    QLabel* m_senderLabel = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_textLabel = nullptr;
    QPushButton* m_acceptBtn = nullptr;
    QPushButton* m_refuseBtn = nullptr;
};
