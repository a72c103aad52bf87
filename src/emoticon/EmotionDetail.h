#pragma once

#include "records/EmojiPacketData.h"

#include <QList>
#include <QString>
#include <QWidget>

class CImageTable;
class PushButtonEx;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpacerItem;
class QVBoxLayout;
class ViewDownloads;

// One emoji packet inside the packet manager: its background, name and description, one
// button (add, added or retry) or a progress bar with a cancel button while it downloads,
// and the grid of its emojis. It adds and cancels through the emoji platform and follows
// the platform's download signals for the packet it shows.
class EmotionDetail : public QWidget
{
    Q_OBJECT

public:
    explicit EmotionDetail(QWidget* parent = nullptr);
    ~EmotionDetail() override;

    void setPacketDetail(const EmojiPacketDetail& packet);
    void resetDetail();
    void showEmotions(const QList<EmojiDetail>& emojis);

    static QString defaultBackgroundPath();

public slots:
    void slot_updateBackGroudImage(QString id, QString strPictruePath);
    void slot_updateEmotion(QString id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void slot_addEmotion();
    void slot_cancelAddEmotion();
    void slot_downloadProgress(QString strPackageID, qint64 iComplete, qint64 iTotal);
    void slot_downloadFinish(QString strPackageID, bool bResult);
    void slot_thumbnailsFinish(QString strPackageID, bool bResult);
    void slot_addResult(int iCode, EmojiPacketDetail packet);

private:
    void setupUi();
    void showBackground(const QString& path);
    void showProgressLook();
    void showButton(bool enabled, const char* key);
    // Fetches the thumbnails and pictures of the emojis the page shows that are missing; the
    // grid fills once every thumbnail has its answer.
    void fetchShownEmojis();
    void thumbnailSettled();

    QVBoxLayout* verticalLayout_4 = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* scrollAreaWidgetContents = nullptr;
    QVBoxLayout* verticalLayout_5 = nullptr;
    QLabel* lblBackGroudImage = nullptr;
    QWidget* operateWidget = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* lblEmotionName = nullptr;
    QWidget* processWidget = nullptr;
    QVBoxLayout* verticalLayout_2 = nullptr;
    QWidget* layWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QVBoxLayout* verticalLayout = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* btnCancel = nullptr;
    PushButtonEx* btnOperate = nullptr;
    QWidget* detailWidget = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* lblEmotionDetail = nullptr;
    CImageTable* listEmotionView = nullptr;

    EmojiPacketDetail packetDetail;
    // The add this page asked for and the platform has not answered yet.
    QString pendingAddId;
    // The page's own downloads: a few at once, dropped when it shows another packet or goes.
    ViewDownloads* downloads = nullptr;
    int thumbnailsPending = 0;
};
