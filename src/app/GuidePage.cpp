/*
 * Shows the first-run guide as a frameless window with one picture per page, a row of dashes
 * marking the position, and buttons to step and close. The constructor builds the form, reads the
 * page list once, adds the dashes, scales the whole and only then shows the page and centres the
 * window. The step slots change m_currentIndex and leave it to showCurrentPage() to keep it in
 * range and redraw, after which they set the buttons' visibility. The guide deletes itself on
 * closing, and the shared guarded pointer follows that.
 */
#include "app/GuidePage.h"

#include "mainwindow/CMainWindowNew.h"

#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "ctrls/CIconButtonEx.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Becomes null by itself when the guide is deleted, so the static functions can test it at any
// time.
QPointer<GuidePage> s_instance;

const QString kGuideDoubleSuffix = QStringLiteral("@2x.png");

QString skinColour()
{
    return CommonFun::getSysUIData().getAccentColor();
}

// The pages of one folder: its own pictures, by name; double-size copies are no pages.
QFileInfoList guidePagesIn(const QString& folder)
{
    QFileInfoList pages;
    for (const QFileInfo& file :
         QDir(folder).entryInfoList({QStringLiteral("*.png")}, QDir::Files | QDir::NoSymLinks, QDir::Name)) {
        if (!file.fileName().endsWith(kGuideDoubleSuffix))
            pages << file;
    }
    return pages;
}

} // namespace

bool needShowGuide()
{
    // Read as missing when it is no regular file (a FIFO would block the start).
    if (CommonFun::getConfigValue(CommonFun::getVersionIniPath(), QStringLiteral("/ShowGuide/showGuide"), QVariant())
            .toString()
        == QLatin1String("1"))
        return false;
    // Reached for any value other than "1". A missing entry reads as an empty string, so the guide
    // is due on a fresh installation that has pictures.
    return !GuidePage::pages().isEmpty();
}

void GuidePage::closeWhenMainWindowOpens()
{
    // The hook captures nothing and looks at the pointer when it runs, so it may be set before a
    // guide exists and may run after the guide is gone.
    CMainWindowNew::setOpenedHook([] {
        if (s_instance && s_instance->isVisible())
            s_instance->slot_closeButtonClick();
    });
}

GuidePage* GuidePage::instance()
{
    // Builds a new guide, starting at the first page, when the earlier one has been closed and
    // deleted.
    if (!s_instance)
        s_instance = new GuidePage;
    return s_instance;
}

QString GuidePage::pageFolder()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/images/GuideWidget");
}

QFileInfoList GuidePage::pages()
{
    // The pictures name what they show, in the language of the program's texts; the source
    // texts are Chinese, so a language without pictures takes the Chinese ones.
    const QString base = pageFolder();
    const QStringList folders{base + QLatin1Char('/') + CommonFun::getLanguage(), base + QStringLiteral("/zh_CN"),
                              base};
    // The first folder with a page supplies the whole list, so pictures of two languages are not
    // mixed. For "en" the order is the "en" folder, "zh_CN", then the base folder itself.
    for (const QString& folder : folders) {
        const QFileInfoList found = guidePagesIn(folder);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

QString GuidePage::pictureOf(const QFileInfo& page)
{
    if (DpiScale::scaleFactor() > 1.0) {
        const QFileInfo sharp(page.absolutePath() + QLatin1Char('/') + page.completeBaseName()
                              + kGuideDoubleSuffix);
        // Without a regular double-size file the normal picture is used, so a page may come
        // without one.
        if (sharp.isFile() && !sharp.isSymLink())
            return sharp.absoluteFilePath();
    }
    return page.absoluteFilePath();
}

GuidePage::GuidePage(QWidget* parent)
    : QWidget(parent)
{
    // Comes first because the lines below use the widgets and the layout it creates.
    buildForm();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("linkpage"));
    // close() thereby also schedules the deletion, which in turn clears s_instance.
    setAttribute(Qt::WA_DeleteOnClose);
    setMouseTracking(true);

    closeContineBtn->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(Resources/images/CommonCtrls/guide_right.png);}"
        "QPushButton:hover{border-image:url(Resources/images/CommonCtrls/guide_right_hover.png);}"));
    prepageBtn->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(Resources/images/CommonCtrls/guide_left.png);}"
        "QPushButton:hover{border-image:url(Resources/images/CommonCtrls/guide_left_hover.png);}"));
    btnClose->setStyleSheet(QStringLiteral(
        "QPushButton{border-image:url(Resources/images/CommonCtrls/guide_close.png);}"
        "QPushButton:hover{border-image:url(Resources/images/CommonCtrls/guide_close_hover.png);}"));
    btnClose->setToolTip(tr("close"));
    btnCloseMac->hide();
    m_indicators.clear();
    // The guide opens on the first page, which has nothing before it.
    prepageBtn->hide();

    // Read once here: later changes in the folder don't reach an open guide, and m_pageCount stays
    // equal to the list's size.
    m_pages = pages();
    m_pageCount = m_pages.size();

    const QString colour = skinColour();
    for (int i = 0; i < m_pageCount; ++i) {
        auto* indicator = new QLabel(this);
        // Named, so that the scaling below reaches its size.
        indicator->setObjectName(QStringLiteral("pageDash%1").arg(i + 1));
        indicator->setFixedSize(16, 4);
        labelLayout->addWidget(indicator);
        m_indicators.append(indicator);
        // A first look only; showCurrentPage() below replaces it with a filled or an outlined
        // dash.
        indicator->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour));
    }
    // With a single page there is nowhere to step to.
    if (m_pageCount <= 1) {
        closeContineBtn->hide();
        prepageBtn->hide();
    }
    // Has to follow the loop above, or the dashes would keep their unscaled 16 by 4 size.
    DpiScale::scaleWidget(this);
    showCurrentPage();
    // Centred at the size it is shown at, after scaling.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        // The available area leaves out task bars and may not start at 0. An area of 1920 by 1040
        // at (0, 0) puts an 880 by 610 window at (520, 215).
        const QRect available = screen->availableGeometry();
        move(available.x() + (available.width() - width()) / 2, available.y() + (available.height() - height()) / 2);
    }

    connect(btnClose, &QPushButton::clicked, this, &GuidePage::slot_closeButtonClick);
    connect(btnCloseMac, &CIconButtonEx::clicked, this, &GuidePage::slot_closeButtonClick);
    connect(closeContineBtn, &QPushButton::clicked, this, &GuidePage::slot_closeContinueButtonClick);
    connect(prepageBtn, &QPushButton::clicked, this, &GuidePage::slot_prePageClick);
}

GuidePage::~GuidePage() = default;

void GuidePage::buildForm()
{
    setObjectName(QStringLiteral("GuidePage"));
    // Equal minimum and maximum fix the size, in unscaled pixels; the constructor scales the form
    // afterwards.
    setMinimumSize(880, 610);
    setMaximumSize(880, 610);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_4"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    outer->addWidget(widget);
    auto* pageLayout = new QVBoxLayout(widget);
    pageLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    pageLayout->setSpacing(6);
    // Keeps the bottom margin that the style gives and clears the other three.
    pageLayout->setContentsMargins(0, 0, 0, pageLayout->contentsMargins().bottom());

    titlewidget = new QWidget(widget);
    titlewidget->setObjectName(QStringLiteral("titlewidget"));
    titlewidget->setFixedHeight(36);
    auto* titleLayout = new QHBoxLayout(titlewidget);
    titleLayout->setObjectName(QStringLiteral("horizontalLayout"));
    titleLayout->setSpacing(0);
    titleLayout->setContentsMargins(5, 5, 5, 0);
    btnCloseMac = new CIconButtonEx(titlewidget);
    btnCloseMac->setObjectName(QStringLiteral("btnCloseMac"));
    btnCloseMac->setFixedSize(24, 24);
    btnCloseMac->setFocusPolicy(Qt::NoFocus);
    titleLayout->addWidget(btnCloseMac);
    // The expanding spacer keeps btnCloseMac at the left edge and pushes btnClose to the right
    // one.
    titleLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    btnClose = new QPushButton(titlewidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(26, 26);
    btnClose->setFlat(true);
    titleLayout->addWidget(btnClose);
    pageLayout->addWidget(titlewidget);

    auto* body = new QHBoxLayout;
    body->setObjectName(QStringLiteral("horizontalLayout_2"));
    body->setSpacing(6);
    pageLayout->addLayout(body);

    auto* leftWidget = new QWidget(widget);
    leftWidget->setObjectName(QStringLiteral("leftWidget"));
    // As wide as the right column, so the middle one sits centred: 880 - 2 * 70 - 2 * 6 of spacing
    // leaves it 728 pixels.
    leftWidget->setFixedWidth(70);
    auto* leftLayout = new QVBoxLayout(leftWidget);
    leftLayout->setObjectName(QStringLiteral("verticalLayout_4"));
    leftLayout->setSpacing(6);
    leftLayout->setContentsMargins(11, 11, 11, 11);
    // Together with the spacer after the button this holds the button at about half height.
    leftLayout->addItem(new QSpacerItem(20, 241, QSizePolicy::Minimum, QSizePolicy::Expanding));
    prepageBtn = new QPushButton(leftWidget);
    prepageBtn->setObjectName(QStringLiteral("prepageBtn"));
    prepageBtn->setFixedSize(52, 52);
    leftLayout->addWidget(prepageBtn);
    leftLayout->addItem(new QSpacerItem(20, 240, QSizePolicy::Minimum, QSizePolicy::Expanding));
    body->addWidget(leftWidget);

    auto* middle = new QWidget(widget);
    middle->setObjectName(QStringLiteral("widget_2"));
    auto* middleLayout = new QVBoxLayout(middle);
    middleLayout->setObjectName(QStringLiteral("verticalLayout_5"));
    middleLayout->setSpacing(6);
    middleLayout->setContentsMargins(11, 11, 11, 11);
    // Takes up the free height, so that the row of dashes lies at the bottom of the picture.
    middleLayout->addItem(new QSpacerItem(20, 492, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* indicatorRow = new QWidget(middle);
    indicatorRow->setObjectName(QStringLiteral("widget_3"));
    auto* rowLayout = new QHBoxLayout(indicatorRow);
    rowLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    rowLayout->setSpacing(6);
    rowLayout->setContentsMargins(11, 11, 11, 11);
    rowLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Stays empty here; the constructor adds one dash per page. The spacers on both sides keep the
    // row centred for any number of dashes.
    labelLayout = new QHBoxLayout;
    labelLayout->setObjectName(QStringLiteral("labelLayout"));
    labelLayout->setSpacing(4);
    rowLayout->addLayout(labelLayout);
    rowLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    middleLayout->addWidget(indicatorRow);
    body->addWidget(middle);

    auto* rightWidget = new QWidget(widget);
    rightWidget->setObjectName(QStringLiteral("rightWidget"));
    rightWidget->setFixedWidth(70);
    auto* rightLayout = new QVBoxLayout(rightWidget);
    rightLayout->setObjectName(QStringLiteral("verticalLayout"));
    rightLayout->setSpacing(6);
    const QMargins margins = rightLayout->contentsMargins();
    // Only the bottom margin is set, to 9; the other three remain as the style gives them.
    rightLayout->setContentsMargins(margins.left(), margins.top(), margins.right(), 9);
    rightLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    closeContineBtn = new QPushButton(rightWidget);
    closeContineBtn->setObjectName(QStringLiteral("closeContineBtn"));
    closeContineBtn->setFixedSize(52, 52);
    closeContineBtn->setCursor(Qt::PointingHandCursor);
    rightLayout->addWidget(closeContineBtn);
    rightLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    body->addWidget(rightWidget);
}

void GuidePage::showCurrentPage()
{
    if (m_pages.isEmpty()) {
        close();
        deleteLater();
        return;
    }
    // Keeps the at() call below within the list and lets the step slots change the index
    // unchecked: with three pages an index of 3 becomes 2, and -1 becomes 0.
    m_currentIndex = qBound(0, m_currentIndex, m_pageCount - 1);
    // Quoted: the double-size names hold an "@", which an unquoted address may not.
    widget->setStyleSheet(QStringLiteral("QWidget#widget{border-image:url(\"%1\")}")
                              .arg(pictureOf(m_pages.at(m_currentIndex))));
    const QString colour = skinColour();
    // Set after the form was scaled: the outline's width is scaled here.
    for (int i = 0; i < m_indicators.size() && i < m_pageCount; ++i) {
        // Replaces the dash's whole sheet, so the fill of the page just left disappears. With
        // three pages and index 1, the second dash is filled and the other two are outlined.
        m_indicators.at(i)->setStyleSheet(DpiScale::scaleStyleSheet(
            i == m_currentIndex ? QStringLiteral("background-color: %1;").arg(colour)
                                : QStringLiteral("border:1px solid %1;").arg(colour)));
    }
}

void GuidePage::slot_closeButtonClick()
{
    // The window attribute already schedules the deletion on close. The extra deleteLater() is
    // harmless, as Qt discards events still pending for a deleted object.
    close();
    deleteLater();
}

void GuidePage::slot_closeContinueButtonClick()
{
    ++m_currentIndex;
    showCurrentPage();
    // Tested after showCurrentPage() has limited the index. With three pages, the step from 1 to 2
    // makes 2 < 2 false and hides the button on the last page.
    closeContineBtn->setVisible(m_currentIndex < m_pageCount - 1);
    // After a step forward there is a page to go back to.
    prepageBtn->show();
}

void GuidePage::slot_prePageClick()
{
    --m_currentIndex;
    showCurrentPage();
    // Stepping from index 1 to 0 hides the back button, while the forward button returns because a
    // later page now exists.
    prepageBtn->setVisible(m_currentIndex > 0);
    closeContineBtn->show();
}

void GuidePage::slot_SkinChange(const SysUIData&)
{
    // Only asks for a repaint; the dash colour is read anew at each showCurrentPage().
    update();
}

void GuidePage::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // The window has no title bar to drag, so the cursor's distance from the window corner is
        // kept for mouseMoveEvent().
        const QPoint offset = event->globalPos() - frameGeometry().topLeft();
        m_dragX = offset.x();
        m_dragY = offset.y();
    }
    QWidget::mousePressEvent(event);
}

void GuidePage::mouseMoveEvent(QMouseEvent* event)
{
    // An offset of (0, 0) stands for no drag. Pressed at (340, 215) with the window at (300, 200),
    // the offset is (40, 15); moving the cursor to (400, 260) puts the window at (360, 245).
    if ((event->buttons() & Qt::LeftButton) && (m_dragX != 0 || m_dragY != 0))
        move(event->globalPos() - QPoint(m_dragX, m_dragY));
    QWidget::mouseMoveEvent(event);
}

void GuidePage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Back to the "no drag" value, so that an old offset can't move the window later.
        m_dragX = 0;
        m_dragY = 0;
    }
    QWidget::mouseReleaseEvent(event);
}
