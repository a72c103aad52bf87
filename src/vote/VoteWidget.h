/*
 * Declares a vote window on top of VoteWindowBase that shows one paged list at a time. The list
 * type, the page, the loading and end flags and the number loaded live in plain members, which the
 * inline getters expose without changing them. Results come in through slots, and the list slot
 * gets the type, page number and page size along with the data, so an answer can be matched with
 * the state held here.
 */
#pragma once

#include "constants/OutsideBounds.h"
#include "records/SysUIData.h"
#include "records/VoteData.h"
#include "vote/VoteWindowBase.h"

#include <QList>
#include <QString>

// Forward declarations are enough for the pointer members below; a source file that calls into
// these classes needs their own headers.
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class VoteListWidget;

// The vote centre: the votes the user took part in and those the user launched, loaded
// page by page as vote cards, and the button that launches a new vote.
class VoteWidget : public VoteWindowBase
{
    Q_OBJECT

public:
    // Taken from the shared bound, so the page size has one definition to change.
    static constexpr int kPageSize = OutsideBounds::kVotesPerPage;

    static VoteWidget* instance();
    // Null when no vote centre exists.
    static VoteWidget* existing();
    ~VoteWidget() override;

    void showMyParticipatedVotes();
    void showMyLaunchedVotes();
    void openVote(const QString& voteId);

    int listType() const { return m_nVoteListType; }
    int currentPage() const { return m_nCurPage; }
    bool isAllLoaded() const { return m_bAllLoaded; }
    bool isLoading() const { return m_bLoading; }
    int loadedCount() const { return m_nLoadedCount; }
    // Hands out the member pointer itself, which is null until the list widget has been made.
    VoteListWidget* voteList() const { return voteListWidget; }

public slots:
    void slot_skinChange(const SysUIData& skin);
    void slot_launchVote();
    void slot_myParticipatedVoteClicked();
    void slot_myLaunchedVoteClicked();
    void slot_scrollBarValueChanged(int nValue);
    void slot_retryBtnClicked();
    void slot_getVoteListFinished(bool bSuccess, int nType, int nPageNumber, int nPageSize, int nTotalCount,
                                  const QList<VoteInfoData>& voteList, int nStatusCode);
    void slot_removeVoteSuccess();
    void slot_removeVoteFailed(int nStatusCode);
    void slot_removedAllVote();
    void slot_voteFailed(int nStatusCode);
    void slot_launchVoteFinished(bool bSuccess, const QString& strVoteId, const VoteCreateData& voteData);
    void slot_getVoteInfoFinished(bool bSuccess, QString strVoteId, const VoteInfoData& voteInfoData,
                                  int nStatusCode);

protected:
    // Qt reports a language change, among other state changes, through this handler.
    void changeEvent(QEvent* event) override;

private:
    // Private, so code outside the class cannot construct a second window and has to go through
    // the static functions.
    explicit VoteWidget(QWidget* parent = nullptr);
    void setupUi();
    void retranslateUi();
    void initConnect();
    void initStyle();
    QString voteButtonSheet() const;
    void loadList(int nType);
    void getVoteList(int nPageNo, int nPageSize, int nType);
    void showLoading();
    void showNoVote();
    void showResultPicture(const QString& relativePath);
    void stopLoadingMovie();

    QWidget* leftWidget = nullptr;
    QPushButton* voteButton = nullptr;
    QPushButton* myParticipatedVote = nullptr;
    QPushButton* myLaunchedVote = nullptr;
    QWidget* rightWidget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* voteListPage = nullptr;
    QScrollArea* scrollArea = nullptr;
    VoteListWidget* voteListWidget = nullptr;
    QWidget* voteResultPage = nullptr;
    QLabel* resultIconLabel = nullptr;
    QLabel* resultTextLabel = nullptr;
    QPushButton* retryBtn = nullptr;

    // These start as type 0, page 0 and nothing loaded, and have to be kept in step with each
    // other when the list changes.
    int m_nVoteListType = 0;
    int m_nCurPage = 0;
    bool m_bAllLoaded = false;
    bool m_bLoading = false;
    QString m_strOpenVoteId;
    int m_nLoadedCount = 0;

    QString m_strTitleStyle;
    QString m_strBackgroundStyle;
    QString m_strLeftStyle;
    QString m_strVoteButtonStyle;
    QString m_strVoteButtonHoverStyle;
    QString m_strVoteButtonPressedStyle;
    QString m_strVoteButtonDisabledStyle;
    QString m_strPageButtonStyle;
    QString m_strPageStyle;
    QString m_strRetryStyle;
};
