#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class HeadPictureSource;
class QLabel;

// Notice that the same account logged in or went offline on the mobile client.
class AndroidMsg : public QWidget
{
    Q_OBJECT

public:
    static AndroidMsg* instance();

    void showAtScreenCorner();
    void setLoginInfo(int clientType, bool islogin);
    void setMyprofile();
    // At most 12 display units (an ideograph counts two), then "…".
    static QString getElidedText(const QString& strtext);

public slots:
    void slot_close();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    explicit AndroidMsg(QWidget* parent = nullptr);
    ~AndroidMsg() override;

    void setupForm();
    void retranslateForm();
    void retranslateTexts();
    // The avatar as it is now: the user's picture once decoded, the default head until then.
    void showHead();

    static AndroidMsg* s_instance;

    QTimer* m_closeTimer = nullptr;
    int m_pressX = 0;
    int m_pressY = 0;

    CBaseFormEx* m_frame = nullptr;
    CMacMinMaxButton* m_macMinMax = nullptr;
    CIconButtonEx* m_btnClose = nullptr;
    QLabel* m_titleLabel = nullptr;
    QLabel* m_titleInfoLabel = nullptr;
    QLabel* m_headLabel = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLabel* m_mobileLabel = nullptr;
    QLabel* m_loginInfoLabel = nullptr;
    QLabel* m_hintLabel = nullptr;
    QLabel* m_changePwdLabel = nullptr;
    HeadPictureSource* m_head = nullptr;
};
