#pragma once

#include "records/HttpResponseData.h"
#include "records/SysUIData.h"
#include "records/VoteData.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class ProWidget;
class QHBoxLayout;
class QLabel;
class VoteOptionDetail;

// One row of a word vote's option grid, also a result row of a picture vote: check mark,
// title and count line over a percentage bar.
class VoteMsgItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VoteMsgItemWidget(QWidget* parent = nullptr);
    ~VoteMsgItemWidget() override;

    void setOptionInfo(bool bShowResult, bool bCanVote, const VoteOptionData& option, int nVoteNum,
                       bool bShowVoters, QString strVoteId, bool bAlreadyVoted, bool bPictureRow);
    // Stores the host kind: 0 the vote centre list, 1 the vote detail window.
    // Kind 0 or 1 also makes the row's voters window over that host window, once per kind.
    void setHostType(int nHostType);
    VoteOptionDetail* optionDetail() const;
    void setSelected(bool bSelected);
    bool isSelected() const { return m_bSelected; }

    void setVoteItemPic(const QString& strObjectId);
    void resizePic(QString strFilePath);

    QString m_strVoteTitle;

signals:
    void signal_OptionSelect(QString strOptionId);

public slots:
    void slot_skinChange(const SysUIData& skin);
    // The option's picture is in place at final (empty: it could not be fetched).
    void slot_pictureFetched(const QString& final);
    void slot_getVoteUserFinished(bool bSucced, const QList<VoteOptionSelectInfo>& list, int nCode = 0,
                                  int nStatusCode = 200);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void initStyle();
    void updateView();
    void updateSelectedLook(bool bOn);
    // The title elided to the width its label has.
    void fitTitle();
    void openVoters();
    void makeOptionDetail();

    QHBoxLayout* horizontalLayout_3 = nullptr;
    QLabel* piclbl = nullptr;
    ProWidget* widget = nullptr;
    QLabel* lblbtn = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;

    bool m_bCanVote = false;
    bool m_bShowResult = false;
    bool m_bSelected = false;
    int m_nSelectNum = 0;
    float m_fRatio = 0;
    QString m_strPercent;
    QString m_strOptionId;
    QString m_strVoteId;
    int m_nVoteNum = 0;
    bool m_bShowVoters = false;
    VoteOptionData m_optionItem;
    bool m_bAlreadyVoted = false;
    bool m_bPictureRow = false;
    QString m_strPicPath;
    int m_nHostType = 0;
    // Owned by the host window, which may go first.
    QPointer<VoteOptionDetail> m_pOptionDetail;
    int m_nOptionDetailHost = -1;
    QString m_strLabelStyle;
};
