#pragma once

#include <QString>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QPushButton;

// The lower-right reminder that an appointed live broadcast or meeting is due. Starting it
// asks the multimedia plugin (loaded on demand); the reminder closes itself after a minute
// and is deleted when it closes.
class LiveAppointTip : public QWidget
{
    Q_OBJECT

public:
    static LiveAppointTip* getInstance();

    // kind 2 live broadcast, 0 voice and 1 video meeting; subKind 0 ordinary, 2 important.
    void setData(const QString& id, const QString& time, int kind, int subKind, int bigMeeting);

private slots:
    void slot_close();
    void slot_accept();
    void popupBox();

protected:
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit LiveAppointTip(QWidget* parent = nullptr);
    ~LiveAppointTip() override;

    void setupForm();
    void updateTexts();
    void stopCloseTimer();
    // The feature switch that is off among those the appointment needs, or 0.
    int missingFeature() const;
    void refuse(const QString& text);
    void closeTip();

    static LiveAppointTip* s_instance;
    friend class TestLiveAppointTip;

    int m_nTimerId = 0;
    QString m_strAppointId;
    // The whole sentence; the label shows what its lines hold.
    QString m_strTip;
    int m_nKind = 0;
    int m_nSubKind = 0;
    int m_nBigMeeting = 0;
    int m_closeAfterMs = 60000;

    CBaseFormEx* m_backWidget = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    QLabel* m_lblTitle = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_lblTip = nullptr;
    QPushButton* m_btnBegin = nullptr;
    QPushButton* m_btnCancel = nullptr;
};
