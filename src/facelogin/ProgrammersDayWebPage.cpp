/*
 * Builds a frameless window around a web view and carries messages between the page and the shared
 * ProgrammerFace. A request from the page arrives as a signal of the view and starts the face
 * check; the camera state and the result come back as signals of ProgrammerFace and are passed on
 * as script calls. A stacked widget swaps the page for an error picture when loading fails.
 * Closing is guarded by closeInterception, which slot_close() clears before it calls close(). An
 * accepted close also closes the face window and deletes this one.
 */
#include "facelogin/ProgrammersDayWebPage.h"

#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "facelogin/KorvelFaceDetect.h"
#include "facelogin/ProgrammerFace.h"
#include "facelogin/ProgrammersDayCefView.h"
#include "records/StyledJson.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <json/json.h>

namespace {

// Index in stackedWidget: setupUi() adds the web page first and the error page second, and that
// order must stay.
const int kErrorPage = 1;

QWidget* buttonBox(QWidget* parent, const char* name)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    // Both groups get the same width, so the title between them stays centred; 72 is also exactly
    // three buttons of 24.
    box->setFixedWidth(72);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return box;
}

// The title keeps to the room between the two button groups; a shortened title shows
// whole as its tool tip.
void showProgrammersDayTitle(QLabel* label, const QString& title)
{
    // The font from a style sheet is applied on polishing; without this the metrics below could
    // measure the wrong font.
    label->ensurePolished();
    // 400 is the window's unscaled width and 72 that of one button group, which leaves 242 before
    // scaling. Change these together with setupUi().
    const int room = DpiScale::scaleValue(400 - 2 * 72 - 14);
    const QString shown = InertText::elided(title, label->fontMetrics(), room);
    InertText::plain(label);
    label->setText(shown);
    // A title that fits clears the tool tip, so none is left over from an earlier, longer title.
    label->setToolTip(shown == title ? QString() : InertText::toolTip(title));
}

// The widget between two expanding spacers of a new row.
void centred(QVBoxLayout* column, QWidget* widget)
{
    auto* row = new QHBoxLayout;
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(widget);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(row);
}

const int kCampaignTitleHeight = 30;

} // namespace

ProgrammersDayWebPage::ProgrammersDayWebPage(bool hideTitleBar, QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    // An accepted close deletes the window, so pointers to it must be dropped or guarded. A close
    // refused in closeEvent() deletes nothing.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);

    stackedWidget->setCurrentIndex(0);
    // The frame draws its title line under the title bar; without a bar it has no title.
    bgWidget->setTitleHeight(hideTitleBar ? 0 : kCampaignTitleHeight);
    bgWidget->setSkin(CommonFun::getSysUIData());

    if (hideTitleBar) {
        titleWidget->hide();
        // Removes the one-pixel margin from setupUi(), so the page reaches the frame's edges.
        bgWidget->layout()->setContentsMargins(0, 0, 0, 0);
    } else {
        connect(btnClose, SIGNAL(clicked()), this, SLOT(slot_close()));
        connect(btnMax, SIGNAL(clicked()), this, SLOT(slot_max()));
        connect(btnMin, SIGNAL(clicked()), this, SLOT(slot_min()));
        btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
        btnMax->setIconText(QString(QChar(0xE62B)), 12, 2);
        btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
        btnClose->setToolTip(tr("close"));
        btnMax->setToolTip(tr("max"));
        btnMin->setToolTip(tr("min"));
        // Its 72-wide box stays in the layout and balances the buttons on the right.
        macMinMaxWidget->hide();
    }

    connect(webEngineView, &ProgrammersDayCefView::loadFinished, this, &ProgrammersDayWebPage::slot_loadFinished);
    connect(webEngineView, &ProgrammersDayCefView::signal_startFaceCompare, this,
            &ProgrammersDayWebPage::startFaceCompare);
    connect(webEngineView, &ProgrammersDayCefView::signal_callbackToMoblieMethod, this,
            &ProgrammersDayWebPage::callbackToMoblieMethod);
    // The instance is shared and outlives this window; Qt drops these connections when the window
    // is destroyed.
    ProgrammerFace* face = ProgrammerFace::instance();
    connect(face, &ProgrammerFace::signal_faceCompareResult, this,
            QOverload<bool, const QString&>::of(&ProgrammersDayWebPage::slot_callJsMethod));
    // The overloads carry different news: the one with a single bool reports the camera, the one
    // with an object id reports the result of the comparison.
    connect(face, &ProgrammerFace::signal_cameraOpen, this, QOverload<bool>::of(&ProgrammersDayWebPage::slot_callJsMethod));
    connect(this, &ProgrammersDayWebPage::signal_close, face, &ProgrammerFace::slot_close);

    // Scaling comes before the title is measured and the picture is fitted, since both depend on
    // the labels' final fonts and sizes.
    DpiScale::scaleWidget(this);
    showProgrammersDayTitle(lblTitle, lblTitle->text());
    // Drawn at the label's scaled size.
    const QString picture = QStringLiteral("Resources/images/FriendDetail/failed.png");
    // The relative path is looked up from the working directory first, then beside the program. If
    // both fail, the label stays without a picture.
    QPixmap failed(picture);
    if (failed.isNull())
        failed.load(QCoreApplication::applicationDirPath() + QLatin1Char('/') + picture);
    if (!failed.isNull())
        lbErrorPic->setPixmap(failed.scaled(lbErrorPic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

ProgrammersDayWebPage::~ProgrammersDayWebPage() = default;

void ProgrammersDayWebPage::setupUi()
{
    setObjectName(QStringLiteral("ProgrammersDayWebPage"));
    setFixedSize(400, 600);
    auto* horizontalLayout_2 = new QHBoxLayout(this);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    bgWidget = new CBaseFormEx(this);
    bgWidget->setObjectName(QStringLiteral("bgWidget"));
    horizontalLayout_2->addWidget(bgWidget);
    auto* verticalLayout = new QVBoxLayout(bgWidget);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(1, 1, 1, 1);

    titleWidget = new QWidget(bgWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(kCampaignTitleHeight);
    titleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* horizontalLayout = new QHBoxLayout(titleWidget);
    horizontalLayout->setSpacing(1);
    // The 24-pixel buttons fill the 30-pixel bar.
    horizontalLayout->setContentsMargins(5, 3, 5, 3);
    QWidget* widget_2 = buttonBox(titleWidget, "widget_2");
    macMinMaxWidget = new CMacMinMaxButton(widget_2);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedSize(72, 24);
    widget_2->layout()->addWidget(macMinMaxWidget);
    horizontalLayout->addWidget(widget_2);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    lblTitle = new QLabel(titleWidget);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    horizontalLayout->addWidget(lblTitle);
    horizontalLayout->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QWidget* widget = buttonBox(titleWidget, "widget");
    // The loop goes through the addresses of the members, so it fills them in; the list order is
    // the order on screen, from left to right.
    for (CIconButtonEx** button : {&btnMin, &btnMax, &btnClose}) {
        *button = new CIconButtonEx(widget);
        (*button)->setFixedSize(24, 24);
        widget->layout()->addWidget(*button);
    }
    btnMin->setObjectName(QStringLiteral("btnMin"));
    btnMax->setObjectName(QStringLiteral("btnMax"));
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnMax->setCursor(Qt::PointingHandCursor);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->setIconSize(QSize(18, 18));
    horizontalLayout->addWidget(widget);
    verticalLayout->addWidget(titleWidget);

    stackedWidget = new QStackedWidget(bgWidget);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Created without a parent: stackedWidget takes ownership when the page is added.
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    webEngineView = new ProgrammersDayCefView(page);
    webEngineView->setObjectName(QStringLiteral("webEngineView"));
    pageLayout->addWidget(webEngineView);
    stackedWidget->addWidget(page);

    auto* page_2 = new QWidget;
    page_2->setObjectName(QStringLiteral("page_2"));
    auto* errorLayout = new QVBoxLayout(page_2);
    // This spacer and the one after the label both expand, which keeps the picture and its text
    // near the middle of the page.
    errorLayout->addItem(new QSpacerItem(20, 207, QSizePolicy::Minimum, QSizePolicy::Expanding));
    lbErrorPic = new QLabel(page_2);
    lbErrorPic->setObjectName(QStringLiteral("lbErrorPic"));
    lbErrorPic->setFixedSize(180, 140);
    lbErrorPic->setAlignment(Qt::AlignCenter);
    centred(errorLayout, lbErrorPic);
    label = new QLabel(page_2);
    label->setObjectName(QStringLiteral("label"));
    centred(errorLayout, label);
    errorLayout->addItem(new QSpacerItem(20, 206, QSizePolicy::Minimum, QSizePolicy::Expanding));
    stackedWidget->addWidget(page_2);
    verticalLayout->addWidget(stackedWidget);

    lblTitle->setText(QCoreApplication::translate("ProgrammersDayWebPage", "寻找程序猿界的颜值担当"));
    label->setText(QCoreApplication::translate("ProgrammersDayWebPage", " 加载网页面失败"));
}

void ProgrammersDayWebPage::loadUrl(const QString& url)
{
    webEngineView->loadUrl(true, url);
}

void ProgrammersDayWebPage::setTitle(const QString& title)
{
    setWindowTitle(title);
    showProgrammersDayTitle(lblTitle, title);
}

// The answer is encoded twice: first as JSON text, then as a string literal, so the page's
// function receives a string and not an object. For a successful run with id "42" the text holds
// success true and objectId "42.jpg"; for a failed run it holds false and an empty objectId.
QString ProgrammersDayWebPage::faceCompareResultScript(bool bResult, const QString& strObjectId)
{
    Json::Value root(Json::objectValue);
    root["success"] = bResult;
    // A failed run names no picture, not a bare ".jpg".
    root["objectId"] = (bResult ? strObjectId + QStringLiteral(".jpg") : QString()).toStdString();
    // Only line breaks of the layout are removed here; JSON writes a line break inside a value as
    // an escape.
    const QString text = StyledJson::write(root).remove(QLatin1Char('\n'));
    return QStringLiteral("startFaceCompareResult(%1)").arg(CommonFun::toJsonString(text));
}

bool ProgrammersDayWebPage::hasCamera()
{
    return !KorvelFaceDetect::listCameras().empty();
}

// The flag must be cleared first, or closeEvent() would refuse this close too.
void ProgrammersDayWebPage::slot_close()
{
    closeInterception = false;
    close();
}

// Keeps its own maximised flag and sets the geometry itself instead of using Qt's maximized state,
// so isMaximized() does not tell which state the button is in.
void ProgrammersDayWebPage::slot_max()
{
    if (maximised) {
        maximised = false;
        setGeometry(normalGeometry);
        btnMax->setIconText(QString(QChar(0xE62B)), 12, 2);
        btnMax->setToolTip(tr("max"));
        return;
    }
    maximised = true;
    // Taken before the geometry changes, as the next click returns to it.
    normalGeometry = frameGeometry();
    QScreen* screen = QGuiApplication::screenAt(frameGeometry().center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen) {
        // The rectangle asked for reaches past the work area on all four sides: with grow at 2, an
        // area of 1920 x 1040 becomes 1924 x 1044.
        const int grow = DpiScale::scaleValue(2);
        setGeometry(screen->availableGeometry().adjusted(-grow, -grow, grow, grow));
    }
    btnMax->setIconText(QString(QChar(0xE635)), 12, 2);
    btnMax->setToolTip(tr("restore"));
}

void ProgrammersDayWebPage::slot_min()
{
    showMinimized();
}

void ProgrammersDayWebPage::slot_loadFinished(bool ok)
{
    stackedWidget->setCurrentIndex(ok ? 0 : kErrorPage);
}

// Returns without waiting for the check. Its outcome arrives later through the two
// slot_callJsMethod() overloads connected in the constructor.
void ProgrammersDayWebPage::startFaceCompare()
{
    ProgrammerFace* face = ProgrammerFace::instance();
    // A check under way (a double click, a script that asks twice) is only raised: a second
    // start would scan again after the first, whatever became of its window.
    if (face->isRunning()) {
        face->showNormal();
        face->raise();
        face->activateWindow();
        return;
    }
    // No scan and no face window without a camera: the page is told so at once.
    if (!hasCamera()) {
        slot_callJsMethod(false);
        return;
    }
    // Shown before the run starts: a run that fails at once closes the window again.
    face->showNormal();
    face->slot_faceDetectLogin();
}

void ProgrammersDayWebPage::callbackToMoblieMethod()
{
    IMLOG_DEBUG << "Entry Func callbackToMoblieMethod！" << "\n";
    slot_close();
}

// Without a camera the check cannot go on, so signal_close also shuts the face window. With one,
// the window stays open for the scan.
void ProgrammersDayWebPage::slot_callJsMethod(bool bResult)
{
    if (bResult) {
        webEngineView->runJsProc(QStringLiteral("isHaveCamera('1')"));
        return;
    }
    webEngineView->runJsProc(QStringLiteral("isHaveCamera('0')"));
    emit signal_close();
}

// The check is over whether it succeeded or not, so the face window is closed in both cases.
void ProgrammersDayWebPage::slot_callJsMethod(bool bResult, const QString& strObjectId)
{
    webEngineView->runJsProc(faceCompareResultScript(bResult, strObjectId));
    emit signal_close();
}

// While closeInterception is set, the event is ignored, the window lives on and signal_closeWidget
// lets a listener react. Otherwise signal_close shuts the face window and signal_closeWebPage lets
// the manager forget this window before Qt deletes it.
void ProgrammersDayWebPage::closeEvent(QCloseEvent* event)
{
    if (closeInterception) {
        event->ignore();
        emit signal_closeWidget();
        return;
    }
    emit signal_close();
    emit signal_closeWebPage();
    QWidget::closeEvent(event);
}

void ProgrammersDayWebPage::mousePressEvent(QMouseEvent* event)
{
    // The press, move and release handlers all have to feed m_drag, which holds the state of the
    // window drag between events.
    m_drag.press(this, event);
    QWidget::mousePressEvent(event);
}

void ProgrammersDayWebPage::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QWidget::mouseMoveEvent(event);
}

void ProgrammersDayWebPage::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QWidget::mouseReleaseEvent(event);
}
