/*
 * Declares a window object that exists once, together with the plain struct of child pointers it
 * holds by value. Work arrives through the public slots and startChatPictureDownload, while the
 * const accessors only hand out the resulting state. Picture downloads are kept in two separate
 * sets, one for the opened item and one for the list rows; the private fetchChatPicture serves
 * both and is told by its first argument which set to use. The project types named here are only
 * forward-declared, so a source file that uses their members must include their headers itself.
 */
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class CIconButtonEx;
class CSearchLineEditEx;
class FavoriteChatMsgDialog;
class FavoriteData;
class FavoriteDynamicDialog;
class FavoriteListView;
class FavoriteUrlDialog;
class HttpResponseData;
class QHBoxLayout;
class QLabel;
class QStackedWidget;
class QVBoxLayout;
class SysUIData;
class ViewDownloads;

// The child widgets of the favorites window.
struct Ui_favoriteWidget
{
    // Every pointer starts as null and leads to no widget until it is assigned, so nothing here
    // may be dereferenced before setupUi has run. The struct has no destructor: dropping it frees
    // no widget.
    QHBoxLayout* horizontalLayout = nullptr;
    QWidget* backGroundWidget = nullptr;
    QWidget* leftWidget = nullptr;
    QWidget* left_top_widget = nullptr;
    CSearchLineEditEx* lineEdit = nullptr;
    QWidget* left_bottom_widget = nullptr;
    QWidget* widget = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* favoriteInitPage = nullptr;
    FavoriteListView* initListView = nullptr;
    QWidget* emptyPage = nullptr;
    QLabel* label_2 = nullptr;
    QWidget* favoriteSearchPage = nullptr;
    FavoriteListView* searchListView = nullptr;
    QWidget* noSearchPage = nullptr;
    QLabel* label_4 = nullptr;
    QWidget* failPage = nullptr;
    QLabel* label_3 = nullptr;
    QWidget* widget_2 = nullptr;
    QLabel* favoriteSeparator = nullptr;
    QWidget* rightWidget = nullptr;
    QWidget* right_top_widget = nullptr;
    QWidget* rightTopLeftBtnWidget = nullptr;
    CIconButtonEx* btnForward = nullptr;
    CIconButtonEx* btnDelete = nullptr;
    QWidget* rightTopRightBtnWidget = nullptr;
    CIconButtonEx* btnMin = nullptr;
    CIconButtonEx* btnMax = nullptr;
    CIconButtonEx* btnClose = nullptr;
    QWidget* right_boottom_widget = nullptr;
    QStackedWidget* stackedWidget_2 = nullptr;
    QWidget* page = nullptr;
    QLabel* label = nullptr;
    FavoriteUrlDialog* servicePage = nullptr;
    FavoriteDynamicDialog* dynamicPage = nullptr;
    FavoriteChatMsgDialog* PicMsgPage = nullptr;

    void setupUi(QWidget* favoriteWidget);
    void retranslateUi(QWidget* favoriteWidget);
};

// The favorites page of the main window: the list of favorites (or of a search) on the
// left, the opened favorite on the right. One per process.
class FavoriteWidget : public QWidget
{
    Q_OBJECT

public:
    // The constructor is private, so code outside the class gets the object here and cannot make a
    // second one.
    static FavoriteWidget* instance();
    ~FavoriteWidget() override;

    void refreshView();
    FavoriteDynamicDialog* getDynamicDialog() const;

    // The struct is const to callers but the widgets behind its pointers are not: a caller cannot
    // repoint a member, yet can still change the widget itself.
    const Ui_favoriteWidget& form() const { return ui; }
    int activeListType() const { return m_nListType; }
    QString currentFavoriteCode() const { return m_strCurFavoriteCode; }
    // Reads the window's own flag, not QWidget::isMaximized(), so code that changes the window
    // state has to keep m_bMaximized in step.
    bool isMaximizedShown() const { return m_bMaximized; }
    // Returns the map by value. Qt shares the data until one side writes, so the call is cheap,
    // but the caller holds a snapshot that later downloads do not change.
    QMap<QString, QStringList> chatPictureDownloads() const { return m_mapChatPicDownload; }
    // The opened item's picture downloads, and the list rows'.
    const ViewDownloads* openedPictureDownloads() const { return m_openedPictures; }
    const ViewDownloads* rowPictureDownloads() const { return m_rowPictures; }

    // Fetches a chat picture of a list row into the favorites picture folder; the page and the
    // list hear of it when it ends.
    void startChatPictureDownload(const QString& key, const QString& code, const QString& fileId,
                                  const QString& fileName);

public slots:
    // The argument is a non-const reference, which Qt cannot queue: a signal of this signature
    // must be delivered directly, on the emitting thread.
    void slot_openFavoriteDiag(FavoriteData& favoriteData);
    void slot_searchFavorite(const QString& text);
    void slot_min();
    void slot_max();
    void slot_close();
    void slot_switchStackPage(int page);
    void slot_syncDelInitPageItem(qint64 favoriteCode);
    void slot_notifyWindowsSize();
    void slot_deleteFavorite();
    void slot_forwardFavorite();
    void slot_downloadChatPicture(const QString& strFileId, const QString& strFileName);
    void slot_downloadChatPictureFinished(const HttpResponseData& responseData);
    // fileId and fileName are non-const references too, so the limit on queued delivery holds here
    // as well, and a direct caller needs named QString variables, not temporaries.
    void slot_downMessageDataPic(qint64 favoriteCode, QString& fileId, QString& fileName);
    void slot_skinChange(const SysUIData& skindata);

protected:
    void changeEvent(QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    FavoriteWidget();

    void initStyle();
    void initConnect();
    void updateMaxButton();
    void openChatMessage(const FavoriteData& favorite);
    // Through the opened item's downloads or the list rows'.
    void fetchChatPicture(ViewDownloads* downloads, const QString& key, const QString& code, const QString& fileId,
                          const QString& fileName);
    // Carries the four identifiers startChatPictureDownload takes, plus the outcome and the path,
    // so that a result can be matched to its request.
    void notifyChatPictureResult(bool ok, const QString& key, const QString& code, const QString& fileId,
                                 const QString& fileName, const QString& path);

    static FavoriteWidget* s_instance;

    Ui_favoriteWidget ui;
    bool m_bMaximized = false;
    QString m_strSearchText;
    int m_nListType = 1;
    QString m_strCurFavoriteCode;
    // One key holds a whole list. QMap::insert on a present key replaces that list, so adding an
    // entry means appending through operator[].
    QMap<QString, QStringList> m_mapChatPicDownload;
    ViewDownloads* m_openedPictures = nullptr;
    ViewDownloads* m_rowPictures = nullptr;
    QString m_strInitListStyle;
    QString m_strSearchListStyle;
    QString m_strLabel4Style;
    QString m_strLabel2Style;
    QString m_strLabelStyle;
    QString m_strSeparatorStyle;
};
