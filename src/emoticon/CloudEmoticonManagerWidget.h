/*
 * Declares a frameless window that switches between pages for browsing, managing and viewing emoji
 * packets. User actions and the platform's answers both arrive as private slots, so a request and
 * its result are handled in separate calls. What must survive between the two is kept in members:
 * the adds not yet answered, the packet whose detail was last asked for, and whether either packet
 * list came back empty.
 */
#pragma once

#include "ctrls/FramelessDrag.h"
#include "records/EmojiPacketData.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

// Only pointers to these types are held here, so a forward declaration is enough; code that calls
// into them needs their headers.
class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class CPushButtonIconEx;
class CloudEmoticonManagerListView;
class EmotionDetail;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

// The packet manager: all emoji packets of the server, the user's added packets, an
// empty-list page and one packet's detail. It adds, removes and details packets through
// the emoji platform and follows the platform's signals; it deletes itself on close.
class CloudEmoticonManagerWidget : public QWidget
{
    Q_OBJECT

public:
    // Pages of showPage.
    enum Page { PAGE_ALL = 0, PAGE_ADDED = 1, PAGE_DETAIL = 2, PAGE_EMPTY = 3 };

    // As the window deletes itself on close, create it with new, and keep a pointer to it only in
    // a QPointer or in something cleared when the widget is destroyed.
    explicit CloudEmoticonManagerWidget(QWidget* parent = nullptr);
    ~CloudEmoticonManagerWidget() override;

    // The page is a plain int, so the compiler does not hold callers to the values of Page.
    void showPage(int page, const QString& title = QString());

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private slots:
    void slot_mini();
    void slot_close();
    void slot_back();
    void slot_openRemovePage();
    // The id is taken by value, so it stays valid even if the row that sent it is rebuilt while
    // the slot runs.
    void slot_addEmoticonPacket(QString strPacketId);
    void slot_removeEmotionPacket(QString strPacketId);
    void slot_detailEmotionPacket(QString strPacketId, QString strPackName);

    void slot_allPackets(int iCode, QList<EmojiPacketDetail> packets);
    void slot_addedPackets(int iCode, QList<EmojiPacketDetail> packets);
    void slot_packetDetail(int iCode, EmojiPacketDetail packet);
    // EmojiPacketDownloader counts pictures, not bytes, in its signal of this shape, and sends 0
    // of 0 for a packet without emojis, so a percentage must not divide by iTotal unchecked.
    void slot_downloadProgress(QString strPackageID, qint64 iComplete, qint64 iTotal);
    void slot_downloadFinish(QString strPackageID, bool bResult);
    void slot_coverFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void slot_backgroundFinish(QString strPackageID, bool bResult, QString strPicturePath);
    void slot_deleteResult(int iCode, QString id);
    void slot_addResult(int iCode, EmojiPacketDetail packet);

private:
    void setupUi();
    void retranslateUi();
    void applyTexts();
    void makeConnections();
    void setTitle(const QString& title);
    void showEmptyPage();
    bool isManagerPageShown() const;
    bool isAddPageCurrent() const;

    // form
    QVBoxLayout* verticalLayout = nullptr;
    CBaseFormEx* backWidget = nullptr;
    QVBoxLayout* backLayout = nullptr;
    QWidget* titleWidget = nullptr;
    QHBoxLayout* titleLayout = nullptr;
    QWidget* widgetMacBtutton = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QWidget* widget = nullptr;
    CPushButtonIconEx* btnBack = nullptr;
    QLabel* lbltitle = nullptr;
    QWidget* widget_4 = nullptr;
    QWidget* verticalWidget = nullptr;
    QWidget* managerWidget = nullptr;
    QPushButton* btnManager = nullptr;
    QWidget* widget_2 = nullptr;
    QLabel* lblManager = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* managerPage = nullptr;
    QStackedWidget* stackedWidget_2 = nullptr;
    QWidget* addPage = nullptr;
    CloudEmoticonManagerListView* addListView = nullptr;
    QWidget* removePage = nullptr;
    CloudEmoticonManagerListView* removeListView = nullptr;
    QWidget* noEmojiePacketPage = nullptr;
    QWidget* widget_3 = nullptr;
    QLabel* noEmojiPacketImg = nullptr;
    QLabel* noEmojiPacketTip = nullptr;
    QWidget* showDetailPage = nullptr;
    EmotionDetail* detailWidget = nullptr;

    // Held as a member because a drag spans several mouse events: the moves after a press need
    // what the press recorded.
    FramelessDrag dragOffset;
    // Both flags start false, so a list that has not been answered yet does not count as empty.
    bool allPacketsEmpty = false;
    bool addedPacketsEmpty = false;
    // Adds asked for from the list and not answered yet, oldest first.
    QStringList pendingAdds;
    // The packet whose detail was asked for last.
    QString detailId;
};
