#pragma once

#include "records/SysUIData.h"
#include "records/VoteData.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class CIconButtonEx;
class CMenuEx;
class QAction;
class QLabel;
class QPushButton;
class QVBoxLayout;
class VoteItemListWidget;

// The vote card: title row, then (folded at first) the summary row, the option grid and
// the bottom row with the vote button. Sends the choice, removes the vote, exports the
// results, forwards and shares the vote.
class VoteInfoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteInfoWidget(QWidget* parent = nullptr);
    ~VoteInfoWidget() override;

    void setVoteInfo(const VoteInfoData& voteInfo);
    void setFoldable(bool bFoldable);
    void setHostType(int nHostType);
    void showContent();
    void foldContent();
    void resetFoldIcon(bool bShow);
    void clearContentLayout();
    void setVoteStatus(int nStatus);
    void setVoteInfoDeleted(QString strVoteId, QString strTitle);
    // The card shows the deleted look and takes no other vote.
    bool isDeleted() const { return m_bDeleted; }
    void setSkinStyle();
    // Writes the results text file: the title, then one line per option.
    bool exportResults(const QString& strFilePath) const;
    // The product team's system account, from the settings file.
    static QString teamAccountId();

signals:
    void signal_showContent(QString strVoteId);
    void signal_deleteVote(QString strVoteId);
    void signal_deleteVoteFailed(QString strVoteId, int nStatusCode);
    void signal_voteFailed(QString strVoteId, int nStatusCode);

public slots:
    void slot_optionSelected(QStringList optionList);
    void slot_skinChange(SysUIData skin);
    void slot_launchUserBtnClicked();
    void slot_exportBtnClicked();
    void slot_shareBtnClicked();
    void slot_deleteBtnClicked();
    void slot_voteBtnClicked();
    void slot_removeVoteFinished(bool bSucced, QString strVoteId, int nStatusCode);
    void slot_sendVoteResultFinished(bool bSucced, QString strVoteId, VoteInfoData voteInfo, int nStatusCode);
    void slot_voteMenuClick(QAction* action);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void fitLauncherName();
    void fitTitle();
    void buildMenu();
    void setStatusIcon(const QString& path);
    bool isLauncher() const;
    void shareVote();
    void forwardVote();

    QVBoxLayout* voteInfoWidgetLayout = nullptr;
    QWidget* titleWidget = nullptr;
    QLabel* foldIconLabel = nullptr;
    QLabel* titleLabel = nullptr;
    QLabel* statusLabel = nullptr;
    QWidget* contentWidget = nullptr;
    QVBoxLayout* voteContentWidgetLayout = nullptr;
    // The rows below are destroyed by the deleted look.
    QPointer<QWidget> voteInfoSummaryWidget;
    QPointer<QPushButton> launchUserBtn;
    QPointer<QLabel> launchLabel;
    QPointer<QLabel> launchSpacerLabel;
    QPointer<QLabel> participaterDataLabel;
    QPointer<QLabel> peopleLabel;
    QPointer<QLabel> participateLabel;
    QPointer<QLabel> participateSpacerLabel;
    QPointer<QLabel> optionLabel;
    QPointer<QLabel> privacySpacerLabel;
    QPointer<QLabel> privacyLabel;
    QPointer<CIconButtonEx> exportBtn;
    QPointer<CIconButtonEx> shareBtn;
    QPointer<CIconButtonEx> deleteBtn;
    QPointer<QWidget> spacerWidget;
    QPointer<QLabel> spacerLabel;
    QPointer<VoteItemListWidget> optionListWidget;
    QPointer<QWidget> voteInfoBottomWidget;
    QPointer<QLabel> timeDescriptionLabel;
    QPointer<QLabel> startTimeLabel;
    QPointer<QLabel> rangeLabel;
    QPointer<QLabel> endTimeDataLabel;
    QPointer<QPushButton> voteBtn;
    QWidget* bottomMarginWidget = nullptr;

    bool m_bExpanded = false;
    bool m_bOptionsLoaded = false;
    bool m_bDeleted = false;
    VoteInfoData m_voteInfo;
    QStringList m_selectedOptions;
    bool m_bFoldable = true;
    CMenuEx* m_pMenu = nullptr;
    QAction* m_pForwardAction = nullptr;
    QList<QAction*> m_shareActions;

    QString m_strWidgetStyle;
    QString m_strLaunchStyle;
    QString m_strPeopleStyle;
    QString m_strPrivacyStyle;
    QString m_strTimeStyle;
    QString m_strSpacerStyle;
    QString m_strLaunchBtnStyle;
    QString m_strLauncherName;
    QString m_strLaunchBtnDisabledStyle;
    QString m_strVoteBtnStyle;
};
