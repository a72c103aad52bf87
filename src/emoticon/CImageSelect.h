/*
 * Runs an emoticon picker whose tabs mix sets shipped with the program, user groups, a cloud
 * group, a promotion set and downloaded packets. A chat opens it with showPicker(), which takes
 * the chat's jid and a mode, and a choice comes back through slot_selectEmoticon() and leaves by a
 * signal carrying a jid, an index and a file. Much of the other work finishes later: cloud lists,
 * packet downloads and group edits report their results to slots. State is kept in plain members
 * shared by these slots, so one that changes groups, buttons or the cloud page has to leave the
 * matching lists, maps and flags agreeing.
 */
#pragma once

#include "emoticon/EmoticonMetaTypes.h"
#include "emoticon/ICloudEmoticonView.h"
#include "http/HttpPicFun.h"
#include "records/EmojiPacketData.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>

// Forward declarations are enough here because these types appear only as pointers or references.
// The emoticon and packet records are different: they are held by value in containers, so their
// headers are included.
class CIconButtonEx;
class CImageTable;
class CMenuEx;
class CPushBttonWithMenu;
class CPushButtonIconEx;
class DeleteEmoGroupWidget;
class QAbstractButton;
class QAction;
class QHBoxLayout;
class QLabel;
class QMovie;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class SysUIData;

// The emoticon picker: one frameless tool window that a chat opens and that hands the
// chosen emoticon back over the event bus. Built-in sets, the user's groups in a sliding
// window, the cloud group, the promotion set and the added emoji packets.
class CImageSelect : public QWidget, public ICloudEmoticonView
{
    Q_OBJECT

public:
    // Callers share one object, so jid, mode and the current group belong to whichever chat opened
    // the picker last.
    static CImageSelect* instance();
    explicit CImageSelect(QWidget* parent = nullptr);
    ~CImageSelect() override;

    // Both parameters have the names of members. In a definition that keeps them, a bare jid or
    // mode means the argument, and the stored value needs this->.
    void showPicker(const QString& jid, int mode);
    void hidePicker();
    void setExtraButtonsVisible(bool visible);
    void downloadEmoticonPicture(bool enabled, const QString& pictureId);
    void refreshGroups();
    // The parameter hides the member noServerList in the same way as in showPicker().
    void showCloudEmoticons(bool noServerList);
    void initEmojiPacketButtons(const QList<EmojiPacketDetail>& packets);
    // Fills the open packet page.
    void showPacketEmojis(const QString& packetId, const QList<EmojiDetail>& emojis);
    void showEmoGroupButtons(int first, const QStringList& groups);
    void updateEmotionMenuArrows();
    void showAddedEmotionPackage(const QString& packetId);
    void addGroup(const QString& afterGroup);
    void renameGroup(const QString& groupName);
    void deleteGroup(const QString& groupName);
    void moveGroupFront(const QString& groupName);
    void moveGroupBack(const QString& groupName);
    void addCloudEmotion();
    void enableEmoticonActions();
    void showCloudEmotionPage();
    void showPromotionPage();
    void showPromotionButton();

    // These two overrides let cloud code ask about the page through ICloudEmoticonView without
    // knowing the widget. They only read flags, so the answer is as current as the last code that
    // set them.
    bool isCloudShown() const override { return cloudShown; }
    bool isCloudLoading() const override { return cloudLoading; }

    // What tests and the main window read of the state.
    QString currentGroupKey() const { return currentGroup; }
    QStringList groupOrder() const { return allGroups; }
    // Both window bounds start at 0, so start and end are equal until the groups are laid out.
    int windowFirst() const { return windowStart; }
    int windowAfterLast() const { return windowEnd; }
    int pickerMode() const { return mode; }
    // Null until a button has first been made current, so callers must check it.
    QAbstractButton* currentButton() const { return currentSetButton; }
    // The containers returned here and below are copies, but the buttons in them are not. A copy
    // taken before a bar is rebuilt may hold pointers to deleted buttons.
    QList<QAbstractButton*> setBar() const { return setBarButtons; }
    QMap<QString, QAbstractButton*> groupBarButtons() const { return groupButtons; }
    QMap<QString, QAbstractButton*> packetBarButtons() const { return packetButtons; }
    bool isBusy() const { return busy; }
    QList<QAction*> groupMenuActions() const;
    // The file a set-bar button shows from outside; empty for a picture shipped with the program.
    static QString outsidePictureOf(QAbstractButton* button);
    // The filter of the file dialog that adds pictures: only the formats the allow-list reads.
    static QString pictureFileFilter();

signals:
    void signal_selectEmoticon(QString jid, QString sel_index, QString sel_file);
    void signal_selectEmoticon_U(QString jid, QString sel_index, QString sel_file);

public slots:
    void slot_selectEmoticon(QString strGroup, QString strShortCut, QString strImageName);
    void AddEmotion();
    void slot_delemo(QString strJid);
    void slot_delAllEmotion(QString strJid);
    // Lists travel by value. Implicit sharing makes the copy cheap, and a queued connection needs
    // its own copy because the sender's list may be gone when the slot runs.
    void slot_AddEmot(QString strJid, QString strGroup, QList<GIFEMOTICON> emoList, int nGrpEmoSize);
    void menu_clicked(QAction* act);
    void im_export_menu();
    void setIndex();
    void slot_defaultEmotion();
    void slot_classicEmotion();
    void slot_dragonBallEmotion();
    void slot_TarnEmotion();
    void slot_MwtrEmotion();
    void slot_TnArriveEmotion();
    void slot_TvEmojiEmotion();
    void slot_tableViewValueChang(int nValue);
    void slot_AddEmoTips(QString stJid, QString strTitle, QString strTips);
    void slot_groupBtnClicked();
    void slot_triggerGroupAction(QString strGroupName, QString strAction);
    void slot_pageUpBtnClicked();
    void slot_pageDownBtnClicked();
    void slot_addEmoticonFinished(QString strJid, QString strGrp);
    void slot_deleteAllEmotion();
    void slot_deleteSigleEmo();
    void slot_delEmoGroup(int iDelType, QString strDelGroupName, QString strSaveGroupName);
    void slot_delEmoGroupFinish(QString jid);
    void slot_skinChange(const SysUIData& skindata);
    void slot_GetSelfEmojiPacket(int iCode, QList<EmojiPacketDetail> emotionList);
    // The counts are 64-bit while QProgressBar works in int, so a value above 2147483647 has to be
    // scaled before it reaches the bar. Scaling must also allow for a total of 0: 512 of 2048
    // gives 25 percent, but 0 of 0 has no quotient.
    void slot_downloadPackageProgress(QString strPackageID, qint64 iDownload, qint64 iTotal);
    void slot_downloadPackageFinish(QString strPackageID, bool bIsSuccess);
    void slot_RetryDownloadEmotionPackage();
    void slot_AutoHide();
    void slot_loadedDefineEmo();
    void slot_selfDefineEmo();
    void slot_moveToFirst(QString strGrp, QString strImage);
    void slot_getCloudEmotionListFinished(bool bSucced, int nCode, QList<CloudEmotionData> dataList,
                                          QString strVersion);
    void slot_addCloudEmotionFinished(QList<GIFEMOTICON> list);
    void slot_upadteImagePath(QString id, QString path, int nType);
    void slot_deleteCloudEmotionFinished(QStringList strReqIds);
    void slot_moveCloudEmotionFinished(QList<GIFEMOTICON> emoList);
    void slot_downPicDone(Error_Code nCode, const QString& errorStr, const QString& requestId);
    void slot_PromEmoLoadedFinish();
    void slot_isCloudTableMenuEnable(bool isEnable);
    void slot_loadedLocalCloudEmotion();
    void slot_emotionScrollChange(int iValue);
    void slot_emotionMenuPrevious();
    void slot_emotionMenuNext();

protected:
    // Returning true stops the event before the watched object sees it; other events must go on to
    // the base class.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupForm();
    void applySkin();
    // A connect() whose sender is null only logs a warning, so form widgets have to exist before
    // they are wired here.
    void initConnect();
    void initGroupButtons();
    void initGroupButtonMenu(CPushBttonWithMenu* button);
    void setDefaultEmoticonData();
    // The flag comes in by reference, so each set passes its own member and the fill is remembered
    // per set. Passing another set's flag would leave one of the two tables empty.
    void showSet(int page, const char* key, CImageTable* table, bool& loaded);
    void fillSetOnce(const QString& key, CImageTable* table, bool& loaded);
    void showEmoticonByGroup(const QString& group);
    void disableEmoticonActions();
    // One pointer marks the current button although the buttons sit in separate containers for
    // sets, groups and packets.
    void setCurrentSetButton(QAbstractButton* button);
    void showDefaultTab();
    // The code is one 16-bit unit, so only glyphs up to U+FFFF can be passed: 0xE001 fits, while
    // 0x1F600 would be cut to 0xF600.
    void setGlyph(QPushButton* button, ushort code);
    void rebuildAllGroups();
    void relayoutGroups();
    // Being const, it only works out where a window would begin; moving the window is left to the
    // caller.
    int startIndexFor(int target) const;
    QStringList pickFiles();
    void rememberFolder(const QStringList& files, const QString& startFolder);
    QString askGroupName(const QString& title, const QString& preset, const QStringList& taken);
    void showNotice(const QString& text);
    // Hands a chosen picture whose header was read to the chat, and closes the picker.
    void sendChosenPicture(const QString& chat, const QString& strShortCut, const QString& strImageName, int chatMode);
    // A picture shipped with the program, as the button's style sheet.
    void styleImageButton(QAbstractButton* button, const QString& path);
    // A picture from outside (the promotion picture, packet pictures): never named by a style
    // sheet; a label over the button shows it once the picture cache has decoded it off the GUI
    // thread, and the default promotion picture when it is refused, as when it is missing.
    void showOutsidePicture(QAbstractButton* button, const QString& path);
    QString promotionFolder() const;
    QString userEmoticonDir() const;
    // A QLabel does not take ownership of the movie set on it, so the returned pointer is the
    // handle for stopping or freeing it.
    QMovie* startMovie(QLabel* label);
    static QString builtIn(const char* key);

    // form
    QWidget* widget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QStackedWidget* selfDefineStackWidget = nullptr;
    QStackedWidget* cloudstackedWidget = nullptr;
    QStackedWidget* promotionStackedWidget = nullptr;
    QStackedWidget* customAddedEmotionStackedWidget = nullptr;
    QStackedWidget* stackedWidget_8 = nullptr;
    CImageTable* defaultTable = nullptr;
    CImageTable* defineTable = nullptr;
    CImageTable* classicTable = nullptr;
    CImageTable* tarnTable = nullptr;
    CImageTable* tnArriveTable = nullptr;
    CImageTable* tavikEmojiTable = nullptr;
    CImageTable* cloudImageTable = nullptr;
    CImageTable* promotionImageTable = nullptr;
    CImageTable* addedEmotionPackageTable = nullptr;
    CIconButtonEx* pageUpBtn = nullptr;
    CIconButtonEx* pageDownBtn = nullptr;
    CIconButtonEx* Set_Emo = nullptr;
    CIconButtonEx* btnPrevious = nullptr;
    CIconButtonEx* btnNext = nullptr;
    QWidget* groupWrapWidget = nullptr;
    QWidget* groupWidget = nullptr;
    QHBoxLayout* groupWidgetLayout = nullptr;
    CPushButtonIconEx* addButton = nullptr;
    QLabel* loadBtn = nullptr;
    QLabel* Loadlabel = nullptr;
    QLabel* loadTipLab = nullptr;
    QLabel* promotionLoadlabel = nullptr;
    QLabel* promotionLoadTipLab = nullptr;
    QLabel* packCover = nullptr;
    QLabel* infoLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QPushButton* retryButton = nullptr;
    QWidget* bottomWidget = nullptr;
    QScrollArea* scrollArea = nullptr;
    QHBoxLayout* emotionMenuLayout = nullptr;
    QHBoxLayout* emotionPackageMenuLayout = nullptr;
    CPushBttonWithMenu* btnDefault = nullptr;
    CPushBttonWithMenu* btnTvEmoji = nullptr;
    CPushBttonWithMenu* btnClassic = nullptr;
    CPushBttonWithMenu* btnMwtr = nullptr;
    CPushBttonWithMenu* btnPromotion = nullptr;
    CPushBttonWithMenu* btnTnArrive = nullptr;
    CPushBttonWithMenu* btnDefine = nullptr;
    CPushBttonWithMenu* btnCloud = nullptr;
    CPushBttonWithMenu* btnTarn = nullptr;

    QString jid;
    // The latest choice whose header is being read: only it is sent.
    quint64 m_choice = 0;
    bool defaultLoaded = false;
    CMenuEx* groupMenu = nullptr;
    // menu_clicked() receives a bare QAction, and these pointers are what it can be compared with.
    QAction* addGroupAction = nullptr;
    QAction* importAction = nullptr;
    QAction* exportAction = nullptr;
    QAction* addEmoticonAction = nullptr;
    // Holds the order of the groups, which groupOrder() reports. The maps of buttons and widths
    // cannot supply it.
    QStringList allGroups;
    QStringList fixedGroups;
    QStringList userGroups;
    // A separate pair from windowStart and windowEnd; windowFirst() and windowAfterLast() report
    // the latter.
    int firstGroupIndex = 0;
    int lastGroupIndex = 0;
    QString currentGroup;
    bool allLoaded = false;
    // A QMap iterates by sorted key, not by position in the bar: groups ordered "b", "a" come out
    // as "a", "b". Walk allGroups for the order and use the map for lookup.
    QMap<QString, QAbstractButton*> groupButtons;
    // Keyed like groupButtons, so a renamed or removed group has to change in both maps.
    QMap<QString, int> groupButtonWidths;
    int groupRowWidth = 0;
    // A raw pointer that is not cleared when its button is destroyed, so removing the current
    // button means resetting this as well.
    QAbstractButton* currentSetButton = nullptr;
    bool classicLoaded = false;
    bool dragonBallLoaded = false;
    bool tarnLoaded = false;
    bool tnArriveLoaded = false;
    bool tvEmojiLoaded = false;
    bool customRequested = false;
    DeleteEmoGroupWidget* deleteGroupDialog = nullptr;
    int mode = 0;
    QString defaultCaption;
    // Held by value, so it is destroyed with the picker and cannot fire afterwards.
    QTimer autoHideTimer;
    bool customLoaded = false;
    QString shownCustomGroup;
    int windowEnd = 0;
    int windowStart = 0;
    bool busy = false;
    bool cloudShown = false;
    bool localCloudLoaded = false;
    // Kept apart from noServerList because "no answer yet" and "no list to expect" are different
    // states; the defaults start with both true of the cloud page.
    bool serverListAnswered = false;
    bool noServerList = true;
    QMovie* cloudMovie = nullptr;
    QMovie* promotionMovie = nullptr;
    QList<CloudEmotionData> cloudList;
    bool cloudLoading = false;
    QString cloudVersion;
    QString promotionId;
    bool promotionEnabled = false;
    bool promotionFirstShow = true;
    QList<QAbstractButton*> setBarButtons;
    CPushBttonWithMenu* addPacketButton = nullptr;
    QMap<QString, QAbstractButton*> packetButtons;
    // The bar's packets as last reported: summaries, no emojis.
    QHash<QString, EmojiPacketDetail> packetSummaries;
    // The latest page opening whose emojis are being read: only it fills the page.
    quint64 m_pageOpening = 0;
    QWidget* packetManager = nullptr;
};
