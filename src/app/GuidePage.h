#pragma once

#include "records/SysUIData.h"

#include <QFileInfoList>
#include <QList>
#include <QWidget>

class CIconButtonEx;
class QHBoxLayout;
class QLabel;
class QPushButton;

// True when the first-run guide is due: not shown yet and there are pages to show.
bool needShowGuide();

// The first-run guide: pages through the pictures of Resources/images/GuideWidget in the
// program's language.
class GuidePage : public QWidget
{
    Q_OBJECT

public:
    static GuidePage* instance();
    // Closes the guide when the main window opens (it would stay behind it otherwise).
    static void closeWhenMainWindowOpens();
    ~GuidePage() override;

    void showCurrentPage();

    // The folder of the pages: a folder per language ("en", "zh_CN"), or pages of its own.
    static QString pageFolder();
    // The pages for the current language, one picture each, in name order.
    static QFileInfoList pages();
    // What shows for a page: its double-size copy ("<name>@2x.png") on a scaled screen.
    static QString pictureOf(const QFileInfo& page);

public slots:
    void slot_closeButtonClick();
    void slot_closeContinueButtonClick();
    void slot_prePageClick();
    void slot_SkinChange(const SysUIData& skin);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    explicit GuidePage(QWidget* parent = nullptr);
    void buildForm();

    // The form's widgets.
    QWidget* widget = nullptr;
    QWidget* titlewidget = nullptr;
    CIconButtonEx* btnCloseMac = nullptr;
    QPushButton* btnClose = nullptr;
    QPushButton* prepageBtn = nullptr;
    QPushButton* closeContineBtn = nullptr;
    QHBoxLayout* labelLayout = nullptr;

    int m_dragX = 0;
    int m_dragY = 0;
    int m_currentIndex = 0;
    int m_pageCount = 0;
    QFileInfoList m_pages;
    QList<QLabel*> m_indicators;
};
