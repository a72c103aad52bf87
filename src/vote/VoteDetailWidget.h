/*
 * Declares a window that exists at most once through instance() and is reused for one vote after
 * another. The stacked pages and their widgets are children of the window and go with it, so the
 * raw pointers below own nothing. The id and title outlast a page change, which lets the deleted
 * page name the vote that the card was showing.
 */
#pragma once

#include "records/VoteData.h"
#include "vote/VoteWindowBase.h"

#include <QString>

class DeleteStatusWidget;
class QGridLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;
class VoteInfoWidget;

// One vote in a window of its own, unfolded; or its deleted page, or the overload page.
class VoteDetailWidget : public VoteWindowBase
{
    Q_OBJECT

public:
    // Creates the window on first use, and again after it was closed.
    static VoteDetailWidget* instance();
    // Null when no detail window exists.
    static VoteDetailWidget* existing();
    ~VoteDetailWidget() override;

    QString currentVoteId() const { return m_strCurrentVoteId; }
    void setVoteInfo(const VoteInfoData& voteInfo);
    void showDeletedVote(const QString& voteId, const QString& title);
    void showServiceUnavailable();
    int currentPage() const;
    // setVoteInfo may replace the card, so fetch it anew after that call.
    VoteInfoWidget* card() const { return voteInfoWidget; }

public slots:
    void slot_deleteVote(const QString& strVoteId);
    void slot_deleteVoteFailed(const QString& strVoteId, int nStatusCode);
    void slot_voteFailed(const QString& strVoteId, int nStatusCode);

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Private, so that windows come from instance() alone.
    explicit VoteDetailWidget(QWidget* parent = nullptr);
    void setupUi();
    void retranslateUi();
    void initConnect();
    void connectCard();
    void initStyle();

    QStackedWidget* stackedWidget = nullptr;
    QWidget* infoPage = nullptr;
    QScrollArea* scrollArea = nullptr;
    QWidget* voteInfoWrapWidget = nullptr;
    QGridLayout* voteInfoWrapLayout = nullptr;
    // The current card; the one it replaces is deleted later, from the event loop.
    VoteInfoWidget* voteInfoWidget = nullptr;
    QWidget* deletePage = nullptr;
    QWidget* deleteInfoWidget = nullptr;
    QLabel* foldIconLabel = nullptr;
    QLabel* voteTitleLabel = nullptr;
    QLabel* statusLabel = nullptr;
    DeleteStatusWidget* deleteStatusWidget = nullptr;
    QWidget* filePage = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;

    QString m_strCurrentVoteId;
    // Cut to the title limit when set by showDeletedVote, but kept as given by setVoteInfo.
    QString m_strVoteTitle;
    // Style sheet templates with places for a colour and an alpha, filled in by initStyle.
    QString m_strPageStyle;
    QString m_strPanelStyle;
};
