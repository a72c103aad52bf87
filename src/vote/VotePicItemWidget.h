#pragma once

#include "records/HttpResponseData.h"
#include "records/SysUIData.h"
#include "records/VoteData.h"

#include <QString>
#include <QWidget>

class CMenuEx;
class QAction;
class QLabel;

// One tile of a picture vote's option grid: the picture with a check mark in its corner,
// the title and, with results, a count line over a progress strip.
class VotePicItemWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VotePicItemWidget(QWidget* parent = nullptr);
    ~VotePicItemWidget() override;

    void setOptionInfo(VoteOptionData option, bool bShowResult, bool bCanVote, int nVoteNum);
    void setSelected(bool bSelected);
    bool isSelected() const { return m_bSelected; }

    void setVoteItemPic(const QString& strObjectId);
    void resizePic(QString strFilePath);

signals:
    void signal_OptionSelect(QString strOptionId);

public slots:
    void slot_skinChange(const SysUIData& skin);
    void slot_menuClick(QAction* action);
    // The option's picture is in place at final (empty: it could not be fetched).
    void slot_pictureFetched(const QString& final);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    enum class Look { Plain, Hovered, Chosen, Pressed };

    void setupUi();
    void updateCheckIcon(bool bOn);
    // The look under the mouse or the focus, or without either.
    void showHover(bool bOn);
    // frame: the chosen look's frame colour.
    void applyLook(Look look, const QString& frame = QString());
    void showPicture();
    void saveCopy();

    QWidget* backWidget = nullptr;
    QWidget* widget = nullptr;
    QWidget* btnWidget = nullptr;
    QLabel* lblbtn = nullptr;
    QLabel* pictureLabel = nullptr;
    QLabel* lblInfo = nullptr;
    QLabel* lblprogress = nullptr;

    bool m_bSelected = false;
    bool m_bCanVote = false;
    bool m_bHovered = false;
    QString m_strOptionId;
    QString m_strPicPath;
    float m_fRatio = 0;
    float m_fRatioEnd = 0.001f;
    CMenuEx* m_pMenu = nullptr;
    QAction* m_pActLookup = nullptr;
    QAction* m_pActSaveAs = nullptr;
    QString m_strBgStyle;
    QString m_strBorderStyle;
    QString m_strProgressStyle;
};
