#pragma once

#include "records/HttpResponseData.h"
#include "records/VoteData.h"

#include <QList>
#include <QMap>
#include <QModelIndex>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

class CBaseFormEx;
class CIconButtonEx;
class CMacMinMaxButton;
class QLabel;
class QPushButton;
class QStackedWidget;
class QStandardItem;
class QStandardItemModel;
class QTableView;
class QTimer;
class TableViewDelegate;

// The voters of one option: a grid of voter cells three wide that grows as the user
// scrolls, with a retry page and the export of every voter to a workbook.
class VoteOptionDetail : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kServerPageSize = 1000;

    explicit VoteOptionDetail(QWidget* parent = nullptr);
    ~VoteOptionDetail() override;

    void setOptionInfo(const QString& strVoteId, const VoteOptionData& option, bool bPictureRow);
    void showFirstPage(bool bSucced, const QList<VoteOptionSelectInfo>& datalist, int nStatusCode);
    // Writes off the GUI thread, the button showing the share written; the notice tells
    // the outcome.
    void writeWorkbook(const QString& strFilePath);
    // The stack of the writer's thread, 0 for the system's own; tests give one the system
    // refuses, so that the thread does not start.
    static void setWriterStackSize(uint bytes);
    // The export once a file is chosen: loads what is missing, then writes the workbook.
    void startExport(const QString& strFilePath);
    // A page request of the panel is on its way.
    bool isLoadingVoters() const { return m_bRequesting; }
    QString voterHeadPath(const QString& strUserId);
    void askForHead(const QString& strUserId, bool isSelf);

    void setVoteItemPic(const QString& strObjectId);
    void resizePic(QString strFilePath);

signals:
    void signal_close();

public slots:
    void slot_ScrollBarValueChang(int value);
    void slot_getVcard();
    void slot_showVcard(const QModelIndex& nIndex);
    void slot_close();
    // The option's picture is in place at final (empty: it could not be fetched).
    void slot_pictureFetched(const QString& final);
    void slot_retry();
    void slot_UpdateFrdHead(const QString& strJid, const QString& strFilePath);
    void slot_exportOptionDetail();
    void slot_getVoteUserFinished(bool bSucced, const QList<VoteOptionSelectInfo>& datalist, int nCode = 0,
                                  int nStatusCode = 200);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A closed panel asks for nothing more; an export still loading ends unwritten.
    void closeEvent(QCloseEvent* event) override;

private:
    void setupUi();
    void initStyle();
    void requestNextPage();
    // The panel or its window closed: the page on its way is dropped and nothing more asked.
    void stopLoading();
    void addCell(int nIndex, bool bFirstPage);
    void showNotice(const QString& strText);
    bool loadingComplete() const;
    // The loading stopped at the panel's page bound with voters still missing.
    bool cutAtPageBound() const;

    CBaseFormEx* backWidget = nullptr;
    QWidget* titleWidget = nullptr;
    CMacMinMaxButton* macMinMaxWidget = nullptr;
    QLabel* titlelabel = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QWidget* optionWidget = nullptr;
    QLabel* label = nullptr;
    QLabel* piclbl = nullptr;
    QLabel* optionlbl = nullptr;
    QWidget* detailWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* detailpage = nullptr;
    QLabel* numlbl = nullptr;
    QPushButton* btnExport = nullptr;
    QTableView* tableView = nullptr;
    QWidget* failpage = nullptr;
    QLabel* faillbl = nullptr;
    QLabel* label_2 = nullptr;
    QPushButton* retryBtn = nullptr;

    QString m_strVoteId;
    QString m_strOptionId;
    VoteOptionData m_optionItem;
    QStandardItemModel* m_pModel = nullptr;
    TableViewDelegate* m_pDelegate = nullptr;
    QList<VoteOptionSelectInfo> m_listVoteUser;
    int m_nPageNo = 1;
    int m_nPageSize = 15;
    bool m_bAllShown = false;
    QStringList m_listHeadQueue;
    QStringList m_listHeadRequested;
    QTimer* m_pVcardTimer = nullptr;
    QString m_strPicPath;
    QMap<QString, QStandardItem*> m_mapUserItem;
    QString m_strShownScrollStyle;
    QString m_strHiddenScrollStyle;
    bool m_bRequesting = false;
    QString m_strExportPath;
    // The server has no further voter for this option.
    bool m_bLoadEnded = false;
    // An export waits for the loading to end.
    bool m_bExportPending = false;
    // Workbooks being written; the button waits for them.
    int m_nWritesRunning = 0;
    static inline uint s_writerStackSize = 0;
    QSet<QString> m_loadedIds;
    // Server pages loaded since the last first page, the first one included.
    int m_nPagesLoaded = 0;
    bool m_bClosed = false;
};
