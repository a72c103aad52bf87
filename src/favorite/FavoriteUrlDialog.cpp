/*
 * Shows a web link in a frameless tool window that switches between a failure text, a loading text
 * and the browser. loadUrl shows the loading text, starts a timer and sends the browser off;
 * whichever comes first, slot_loadFinished or slot_timeoutLoad, chooses the next page. m_bLoading
 * carries the state between them: it is set by loadUrl and cleared by a failure or timeout, after
 * which a late success no longer brings up the browser. Links clicked in the page come back
 * through slot_openLink.
 */
#include "favorite/FavoriteUrlDialog.h"

#include "common/CLogManger.h"
#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "qcef/QCommCefView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// A label centred between expanding spacers on a page of its own.
QLabel* centredLabel(QWidget* page, const char* outerName, const char* columnName, const char* rowName,
                     const char* labelName, QHBoxLayout** outer, QVBoxLayout** column, QHBoxLayout** row)
{
    *outer = new QHBoxLayout(page);
    (*outer)->setObjectName(QString::fromLatin1(outerName));
    (*outer)->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    *column = new QVBoxLayout();
    (*column)->setObjectName(QString::fromLatin1(columnName));
    (*column)->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    *row = new QHBoxLayout();
    (*row)->setObjectName(QString::fromLatin1(rowName));
    // The column and row layouts are made without a parent; the addLayout calls below hand them on
    // to the outer layout, which belongs to the page.
    auto* label = new QLabel(page);
    label->setObjectName(QString::fromLatin1(labelName));
    (*row)->addWidget(label);
    (*column)->addLayout(*row);
    (*column)->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    (*outer)->addLayout(*column);
    (*outer)->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return label;
}

// QUrl gives the scheme without its colon. A relative address has an empty scheme and is refused.
bool isWebScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
           || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

} // namespace

void Ui_favoiteUrlDialog::setupUi(QWidget* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("favoiteUrlDialog"));
    dialog->resize(769, 513);
    horizontalLayout_4 = new QHBoxLayout(dialog);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 0, 0);
    stackedWidget = new QStackedWidget(dialog);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));

    // The order of the addWidget calls fixes the page numbers: 0 is the failure text, 1 the
    // loading text, 2 the browser. The page constants used by FavoriteUrlDialog have to agree with
    // it.
    page = new QWidget();
    page->setObjectName(QStringLiteral("page"));
    label = centredLabel(page, "horizontalLayout_2", "verticalLayout", "horizontalLayout", "label",
                         &horizontalLayout_2, &verticalLayout, &horizontalLayout);
    stackedWidget->addWidget(page);

    page_3 = new QWidget();
    page_3->setObjectName(QStringLiteral("page_3"));
    label_2 = centredLabel(page_3, "horizontalLayout_6", "verticalLayout_2", "horizontalLayout_5", "label_2",
                           &horizontalLayout_6, &verticalLayout_2, &horizontalLayout_5);
    stackedWidget->addWidget(page_3);

    page_2 = new QWidget();
    page_2->setObjectName(QStringLiteral("page_2"));
    horizontalLayout_3 = new QHBoxLayout(page_2);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setContentsMargins(0, 0, 0, 0);
    webEngineView = new QCommCefView(page_2);
    webEngineView->setObjectName(QStringLiteral("webEngineView"));
    horizontalLayout_3->addWidget(webEngineView);
    stackedWidget->addWidget(page_2);

    horizontalLayout_4->addWidget(stackedWidget);
    // Needs both labels, so it comes after the pages are built.
    retranslateUi(dialog);
    stackedWidget->setCurrentIndex(2);
}

void Ui_favoiteUrlDialog::retranslateUi(QWidget* dialog)
{
    Q_UNUSED(dialog);
    // translate() returns the text given here when no translation is installed for it.
    label->setText(QCoreApplication::translate("favoiteUrlDialog",
                                               "服务消息加载失败，服务消息不存在或网络原因请检查网络设置"));
    label_2->setText(QCoreApplication::translate("favoiteUrlDialog", "服务消息加载中,请稍等..."));
}

FavoriteUrlDialog::FavoriteUrlDialog(QWidget* parent)
    : QWidget(parent)
    , m_strLabelStyle(QStringLiteral("QLabel{font: 14px '微软雅黑';color: rgba(%1, %2)}"))
{
    ui.setupUi(this);
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Closing the window deletes it together with its browser, so a pointer kept elsewhere does
    // not outlast close().
    setAttribute(Qt::WA_DeleteOnClose);
    // The two arg calls fill %1 and then %2, giving rgba(35,35,35, 255) before the sheet is
    // scaled.
    const QString labelStyle =
        DpiScale::scaleStyleSheet(m_strLabelStyle.arg(QStringLiteral("35,35,35")).arg(255));
    for (QLabel* label : {ui.label, ui.label_2}) {
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(labelStyle);
    }
    m_bLoading = false;
    // The widget filters its own events, so eventFilter sees its Enter and Leave.
    installEventFilter(this);
    connect(ui.webEngineView, &QCommCefView::loadFinished, this, &FavoriteUrlDialog::slot_loadFinished);
    connect(ui.webEngineView, &QCefView::linkClicked, this, &FavoriteUrlDialog::slot_openLink);
    m_pLoadTimer = new QTimer(this);
    m_pLoadTimer->setSingleShot(true);
    connect(m_pLoadTimer, &QTimer::timeout, this, &FavoriteUrlDialog::slot_timeoutLoad);
}

// Can be called again for another link while the window is open; the text page and the timer then
// start afresh.
void FavoriteUrlDialog::loadUrl(QString url)
{
    m_strUrl = url;
    ui.stackedWidget->setCurrentIndex(LoadingPage);
    IMLOG_DEBUG << "entry fun FavoriteUrlDialog::loadUrl m_url:" << url << "\n";
    if (!url.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        && !url.startsWith(QLatin1String("https://"), Qt::CaseInsensitive)) {
        url.prepend(QStringLiteral("http://"));
        m_strUrl = url;
    }
    // Set before the browser is told to load, so a result that arrives during that call already
    // counts.
    m_bLoading = true;
    m_pLoadTimer->stop();
    // Restarted for this link, so time used up by an earlier load does not count against it.
    m_pLoadTimer->start(m_nLoadTimeoutMs);
    // The browser is made by the first link shown: the favorites window opens without one.
    if (m_browserMade) {
        ui.webEngineView->navigateToUrl(url);
    } else {
        m_browserMade = true;
        ui.webEngineView->loadUrl(true, url);
    }
}

// Loads the clicked link in the same view. It neither starts the timer nor shows the loading text,
// so the old page stays in sight until the new load reports. A click comes from a page already
// shown, so the browser has been made by then.
void FavoriteUrlDialog::slot_openLink(const QUrl& url)
{
    IMLOG_DEBUG << "entry fun FavoriteUrlDialog::slot_openLink(const QUrl &url)" << "\n";
    // Only web pages load here; other schemes could reach local files or programs.
    if (isWebScheme(url.scheme()))
        ui.webEngineView->loadUrl(true, url.toString());
    else
        IMLOG_INFO << "FavoriteUrlDialog::slot_openLink refused scheme " << url.scheme() << "\n";
    IMLOG_DEBUG << "exit fun FavoriteUrlDialog::slot_openLink(const QUrl &url)" << "\n";
}

void FavoriteUrlDialog::slot_loadFinished(bool res)
{
    IMLOG_DEBUG << "entry fun FavoriteUrlDialog::slot_loadFinished(bool res) " << (res ? "true" : "false") << "\n";
    m_pLoadTimer->stop();
    // The flag stays set after a success, so that pages opened later through slot_openLink also
    // end in the browser page. After a timeout it is false, and a late success falls through to
    // the failure text.
    if (m_bLoading && res) {
        ui.stackedWidget->setCurrentIndex(BrowserPage);
        return;
    }
    if (m_bLoading)
        m_bLoading = false;
    ui.stackedWidget->setCurrentIndex(FailedPage);
}

// Clearing the flag makes the timeout final for this load, until loadUrl is called again.
void FavoriteUrlDialog::slot_timeoutLoad()
{
    m_pLoadTimer->stop();
    ui.stackedWidget->setCurrentIndex(FailedPage);
    m_bLoading = false;
}

void FavoriteUrlDialog::slot_loadProgress(int progress)
{
    // The last percent sign has no number and stays as text: with the text "Loading" and a
    // progress of 40 the label reads "Loading40%". Double quotes are stripped from the result.
    ui.label_2->setText(QStringLiteral("%1%2%").arg(tr("favoriteUrlLoading")).arg(progress).remove(QLatin1Char('"')));
}

void FavoriteUrlDialog::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        // retranslateUi puts its own texts into both labels, so the two lines after it must follow
        // to replace them. A percentage shown in the loading label is lost until the next progress
        // report.
        ui.retranslateUi(this);
        ui.label->setText(tr("favoriteUrlLoadFail"));
        ui.label_2->setText(tr("favoriteUrlLoading"));
    }
}

// Swaps the scroll bar style as the mouse enters and leaves the window. The event is not consumed
// here; the base class decides, so normal handling goes on.
bool FavoriteUrlDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter)
            setStyleSheet(QSS_SCROLLBAR_HOVER);
        else if (event->type() == QEvent::Leave)
            setStyleSheet(QSS_SCROLLBAR_IDLE);
    }
    return QWidget::eventFilter(watched, event);
}
