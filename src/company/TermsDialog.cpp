/*
 * Builds a fixed-size window in two steps: the constructor lays out title bar, text view and an
 * empty button row, and finishSetup() later fills in the texts and scales the result. A derived
 * window adds its buttons between the two, so that they are scaled with the rest. An event filter
 * on the text view swaps style sheets as the pointer enters and leaves, which shows and hides the
 * scroll-bar handle.
 */
#include "company/TermsDialog.h"

#include "common/DpiScale.h"
#include "constants/StyleConstants.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"

#include <QEvent>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

const char* const kViewRule = "QTextEdit{border: 0px;}";
const char* const kBarRule = "QTextEdit QScrollBar:vertical{width: 6px;}";
// Takes %1 while the hover rule below takes %2, so one arg() call with two colours fills the
// joined sheet: the first goes to the handle at rest, the second to the handle under the pointer.
const char* const kHandleRule = "QTextEdit QScrollBar:handle:vertical{width: 6px;margin: 0px 0 0px 0; "
                                "background-color: %1;border-radius:3px; min-height: 100px}";
const char* const kHandleHoverRule = "QTextEdit QScrollBar:handle:vertical:hover{width: 6px;margin: 0px 0 0px 0; "
                                     "background-color: %2;border-radius:3px; min-height: 100px}";

// A file that cannot be opened gives an empty text, so the window still opens, with a blank view.
QString readText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

} // namespace

TermsDialog::TermsDialog(const QString& objectName, const QSize& size, QWidget* parent)
    : FramedDialog(parent)
{
    setObjectName(objectName);
    setFixedSize(size);
    // The title takes 38 of the height and the bottom row 55; the text view has the one stretch
    // factor and gets what is left.
    QVBoxLayout* column = buildFrame(QMargins(10, 0, 10, 5));

    auto* titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(38);
    auto* titleRow = new QHBoxLayout(titleWidget);
    titleRow->setContentsMargins(0, 0, 0, 0);
    macMinMaxWidget = new CMacMinMaxButton(titleWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedSize(24, 24);
    lblTitle = new QLabel(titleWidget);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setMinimumSize(90, 38);
    btnClose = new CIconButtonEx(titleWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    titleRow->addWidget(macMinMaxWidget);
    titleRow->addWidget(lblTitle);
    titleRow->addStretch(1);
    titleRow->addWidget(btnClose);
    column->addWidget(titleWidget);

    agreementTextEdit = new QTextEdit(backWidget);
    agreementTextEdit->setObjectName(QStringLiteral("agreementTextEdit"));
    agreementTextEdit->setReadOnly(true);
    // The bar keeps its place even when the text is short. Hiding is done by the handle's colour,
    // so the text does not reflow as the pointer comes and goes.
    agreementTextEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    column->addWidget(agreementTextEdit, 1);

    auto* bottom = new QWidget(backWidget);
    bottom->setObjectName(QStringLiteral("bottomWidget"));
    bottom->setFixedHeight(55);
    buttonRow = new QHBoxLayout(bottom);
    buttonRow->setContentsMargins(0, 0, 10, 0);
    column->addWidget(bottom);

    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // The window must therefore be created with new, and a pointer to it must not be used after it
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    // Replaces the flags the base classes set. On a visible window the call would also hide it, so
    // it belongs here, before the first show.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowStaysOnTopHint);
    setWindowModality(Qt::ApplicationModal);
    backWidget->setTitleHeight(38);
    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    // Hidden but kept in the row; connectDismissal() wires it too, so it works in a window that
    // shows it.
    macMinMaxWidget->hide();
    agreementTextEdit->installEventFilter(this);
    agreementTextEdit->setStyleSheet(QStringLiteral("QTextEdit#agreementTextEdit{border: 0px;}"));
    lblTitle->setStyleSheet(
        QStringLiteral("QLabel#lblTitle{font-size: 14px;font-family:'微软雅黑';color:%1;}").arg(QStringLiteral("#333333")));
}

TermsDialog::~TermsDialog() = default;

// The slot is the text made by SLOT() and is looked up on this object at run time. A misspelt name
// still compiles: Qt prints a warning and the two buttons do nothing.
void TermsDialog::connectDismissal(const char* slot)
{
    connect(btnClose, SIGNAL(clicked()), this, slot);
    connect(macMinMaxWidget, SIGNAL(closeClicked()), this, slot);
}

// Call this after the buttons are in place. Sizes written inside the HTML belong to no widget, so
// that text is scaled separately before it is set.
void TermsDialog::finishSetup(const QString& windowTitle, const QString& title, const QString& htmlPath)
{
    setWindowTitle(windowTitle);
    lblTitle->setText(title);
    DpiScale::scaleWidget(this);
    agreementTextEdit->setHtml(DpiScale::scaleStyleSheet(readText(htmlPath)));
}

bool TermsDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == agreementTextEdit) {
        // Built from the unscaled constants again, so scaling is not applied to a sheet that was
        // scaled before.
        const QString rules = QString::fromLatin1(kViewRule) + QLatin1Char('\t') + QString::fromLatin1(kBarRule)
                              + QLatin1Char('\t') + QString::fromLatin1(kHandleRule);
        if (event->type() == QEvent::Enter) {
            const QString hover = rules + QLatin1Char('\t') + QString::fromLatin1(kHandleHoverRule);
            agreementTextEdit->setStyleSheet(DpiScale::scaleStyleSheet(
                hover.arg(QStringLiteral("#999999"), QStringLiteral("#7c7c7c"))));
            agreementTextEdit->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
        } else if (event->type() == QEvent::Leave) {
            // The handle hides without the pointer; a colour left unfilled would make Qt drop
            // the whole sheet, the view's border rule with it.
            agreementTextEdit->setStyleSheet(DpiScale::scaleStyleSheet(rules.arg(QStringLiteral("transparent"))));
            agreementTextEdit->verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
        }
    }
    // The Enter and Leave branches also end here, so the text view still receives those events
    // itself.
    return QWidget::eventFilter(watched, event);
}
