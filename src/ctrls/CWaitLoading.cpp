/*
 * Shows a frameless wait window with a title, a message, an animated picture and a cancel button.
 * setupForm() builds the rows in unscaled sizes for the most part, and the constructor then wires
 * the buttons, starts the movie and scales the form. The close buttons, Cancel and Escape meet in
 * slot_close(), which hides the window and emits signal_cancel; the owner has to end the job. A
 * hidden window can be shown again, and showEvent() restarts the movie. As there is no system
 * title bar, the mouse handlers move the window.
 */
#include "ctrls/CWaitLoading.h"

#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "ctrls/FormSizing.h"
#include "ctrls/PushButtonEx.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

QString programFile(const char* relative)
{
    // Built from the program's folder, so the files are found whatever the working directory is.
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(relative);
}

QFont formFont()
{
    QFont font;
    // Qt takes the first family that is installed, so the second one serves systems without the
    // first.
    font.setFamilies({QStringLiteral("微软雅黑"), QStringLiteral("Noto Sans CJK SC")});
    return font;
}

QSpacerItem* rowSpacer(int width, int height)
{
    // Expanding in width: one on each side centres what lies between them, and a single one pushes
    // its neighbour to the far end. The layout it is added to owns it.
    return new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

} // namespace

CWaitLoading::CWaitLoading(QWidget* parent)
    : QWidget(parent)
{
    // Comes first because the rest of the constructor uses the widgets it creates.
    setupForm();

    setWindowTitle(tr("waitWindow"));
    setWindowIcon(QIcon(programFile("Resources/images/systrayicon/MiniToTaskBar.png")));
    // Qt::Dialog keeps this a window of its own even when it has a parent.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_MouseTracking);

    btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    btnClose->setToolTip(tr("close"));
    macMinMaxWidget->hide();

    connect(btnClose, &CIconButtonEx::clicked, this, &CWaitLoading::slot_close);
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &CWaitLoading::slot_close);
    connect(btnCancel, &PushButtonEx::clicked, this, &CWaitLoading::slot_close);

    // Created without a parent and not owned by the label, so the destructor has to delete it.
    loadingMovie = new QMovie(programFile("Resources/images/commonctrls/kvim_repair_loading.gif"));
    lblLoading->setMovie(loadingMovie);
    loadingMovie->start();

    mainWidget->setTitleHeight(80);
    DpiScale::scaleWidget(this);
    // The pass scales limits, not the current size.
    resize(DpiScale::scaleSize(QSize(285, 130)));
}

CWaitLoading::~CWaitLoading()
{
    loadingMovie->stop();
    delete loadingMovie;
}

void CWaitLoading::setupForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("CWaitLoading"));
    resize(285, 130);
    setMinimumSize(0, 130);
    setMaximumSize(16777215, 130);

    verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(0);
    verticalLayout_3->setContentsMargins(0, 0, 0, 0);

    mainWidget = new CBaseFormEx(this);
    mainWidget->setObjectName(QStringLiteral("mainWidget"));
    verticalLayout_2 = new QVBoxLayout(mainWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(0);
    verticalLayout_2->setContentsMargins(0, 0, 0, 10);

    verticalLayout = new QVBoxLayout();
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(5);

    // Title row.
    horizontalLayout_3 = new QHBoxLayout();
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    // Both sides alike, and the hidden buttons keep their room: the title sits in the middle.
    horizontalLayout_3->setContentsMargins(DpiScale::scaleMargins(5, 5, 5, 0));
    macMinMaxWidget = new CMacMinMaxButton(mainWidget);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setMinimumSize(24, 24);
    macMinMaxWidget->setMaximumSize(24, 24);
    QSizePolicy keepRoom = macMinMaxWidget->sizePolicy();
    // A layout normally gives the room of a hidden widget away. Without this the 24 pixels on the
    // left would vanish while btnClose keeps its 24 on the right, and the title would move 12
    // pixels to the left.
    keepRoom.setRetainSizeWhenHidden(true);
    macMinMaxWidget->setSizePolicy(keepRoom);
    horizontalLayout_3->addWidget(macMinMaxWidget);
    horizontalSpacer_3 = rowSpacer(40, 20);
    horizontalLayout_3->addItem(horizontalSpacer_3);
    lblTitle = new QLabel(mainWidget);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    QFont titleFont = formFont();
    titleFont.setPointSize(10);
    titleFont.setBold(false);
    titleFont.setWeight(QFont::Normal);
    lblTitle->setFont(titleFont);
    horizontalLayout_3->addWidget(lblTitle);
    horizontalSpacer_4 = rowSpacer(40, 10);
    horizontalLayout_3->addItem(horizontalSpacer_4);
    btnClose = new CIconButtonEx(mainWidget);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setMinimumSize(24, 24);
    btnClose->setMaximumSize(24, 24);
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setFlat(false);
    horizontalLayout_3->addWidget(btnClose);
    verticalLayout->addLayout(horizontalLayout_3);

    // Message row.
    horizontalLayout = new QHBoxLayout();
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalSpacer = rowSpacer(40, 20);
    horizontalLayout->addItem(horizontalSpacer);
    lblText = new QLabel(mainWidget);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setMinimumSize(0, 20);
    lblText->setMaximumSize(16777215, 20);
    lblText->setFont(formFont());
    horizontalLayout->addWidget(lblText);
    horizontalSpacer_2 = rowSpacer(40, 20);
    horizontalLayout->addItem(horizontalSpacer_2);
    verticalLayout->addLayout(horizontalLayout);

    // Picture row.
    horizontalLayout_2 = new QHBoxLayout();
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    horizontalSpacer_5 = rowSpacer(40, 20);
    horizontalLayout_2->addItem(horizontalSpacer_5);
    lblLoading = new QLabel(mainWidget);
    lblLoading->setObjectName(QStringLiteral("lblLoading"));
    horizontalLayout_2->addWidget(lblLoading);
    horizontalSpacer_6 = rowSpacer(40, 20);
    horizontalLayout_2->addItem(horizontalSpacer_6);
    verticalLayout->addLayout(horizontalLayout_2);

    verticalLayout_2->addLayout(verticalLayout);
    // Takes up spare height, so the rows above stay together and the button row stays at the
    // bottom.
    verticalSpacer = new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding);
    verticalLayout_2->addItem(verticalSpacer);

    // Button row.
    horizontalLayout_4 = new QHBoxLayout();
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(0);
    horizontalLayout_4->setContentsMargins(0, 0, 10, 0);
    // The only spacer in this row: it pushes Cancel to the right, up to the margin of 10.
    horizontalSpacer_7 = rowSpacer(40, 20);
    horizontalLayout_4->addItem(horizontalSpacer_7);
    btnCancel = new PushButtonEx(mainWidget);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setMinimumSize(68, 25);
    btnCancel->setMaximumSize(68, 25);
    btnCancel->setFlat(true);
    horizontalLayout_4->addWidget(btnCancel);
    verticalLayout_2->addLayout(horizontalLayout_4);

    verticalLayout_3->addWidget(mainWidget);

    retranslateForm();
}

// Sets the default texts. Running it again would overwrite what setTitle() and setText() have set,
// and the tooltip the constructor gives btnClose.
void CWaitLoading::retranslateForm()
{
    lblTitle->setText(QCoreApplication::translate("CWaitLoading", "提示"));
    btnClose->setToolTip(QCoreApplication::translate("CWaitLoading", "关闭"));
    lblText->setText(QCoreApplication::translate("CWaitLoading", "正在修复，请耐心等待..."));
    btnCancel->setText(QCoreApplication::translate("CWaitLoading", "取消"));
}

void CWaitLoading::setText(const QString& text)
{
    lblText->setText(text);
    fitText();
}

void CWaitLoading::fitText()
{
    // A text wider than the screen wraps; the window grows in height by the extra lines.
    lblText->ensurePolished();
    // The same measures as in setupForm(), scaled here again because the limits set below replace
    // the ones the constructor's pass has scaled.
    const int lineHeight = DpiScale::scaleValue(20);
    const int windowHeight = DpiScale::scaleValue(130);
    const int side = DpiScale::scaleValue(40);
    // With scale 1 and a screen 1920 wide, cap is 1920 and textCap 1920 - 2 * 40 = 1840: a text of
    // 1800 pixels stays on one line, one of 3000 wraps. The qMax keeps cap from falling below the
    // window's normal width.
    const int cap = qMax(DpiScale::scaleValue(285), FormSizing::availableScreenSize(this).width());
    const int textCap = cap - 2 * side;
    const bool wraps = QFontMetrics(lblText->font()).horizontalAdvance(lblText->text()) > textCap;
    // Has to be set before heightForWidth() is asked, which otherwise would not measure the
    // wrapped text.
    lblText->setWordWrap(wraps);
    if (!wraps) {
        // Lifts the limits an earlier long text has left; without this a short text would keep the
        // wide label and the tall window.
        lblText->setMinimumWidth(0);
        lblText->setMaximumWidth(QWIDGETSIZE_MAX);
        FormSizing::setFixedHeightOnly(lblText, lineHeight);
        FormSizing::setFixedHeightOnly(this, windowHeight);
        setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    // At least one line high. A wrapped text of 40 pixels at scale 1 makes the window 130 + 40 -
    // 20 = 150 high, since the 130 already hold one line of 20.
    const int textHeight = qMax(lineHeight, lblText->heightForWidth(textCap));
    FormSizing::setFixed(lblText, textCap, textHeight);
    FormSizing::setFixedHeightOnly(this, windowHeight + textHeight - lineHeight);
    setMaximumWidth(cap);
    resize(cap, windowHeight + textHeight - lineHeight);
}

void CWaitLoading::setTitle(const QString& title)
{
    // Changes the title drawn inside the window; setDialogTitle() sets the one the window system
    // knows.
    lblTitle->setText(title);
}

void CWaitLoading::setDialogTitle(const QString& title)
{
    setWindowTitle(title);
}

void CWaitLoading::enableCloseButton(bool enable)
{
    // Affects only this button: Cancel, Escape and a close from the window system still dismiss
    // the window.
    btnClose->setEnabled(enable);
}

void CWaitLoading::slot_close()
{
    // The signal goes last: by then the movie stands still and the window is hidden, and no member
    // is used after the owner's handlers have run.
    loadingMovie->stop();
    hide();
    emit signal_cancel();
}

void CWaitLoading::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        slot_close();
    // Accepts every key that arrives, so none travels on to a parent widget.
    event->accept();
}

void CWaitLoading::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Remembers where inside the window it was grabbed. With the window at (100, 50) and a press
    // at (130, 60) the offset is (30, 10). A press on a child widget arrives here only if the
    // child ignored it.
    if (QRect(0, 0, width(), mainWidget->height()).contains(event->pos()))
        dragOffset = event->globalPos() - frameGeometry().topLeft();
}

void CWaitLoading::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // A null offset means no drag. Mouse tracking also delivers moves without a pressed button,
    // and these end here.
    if (dragOffset.isNull())
        return;
    // Continuing the example, a pointer at (200, 90) less (30, 10) puts the window at (170, 80),
    // so the grabbed point stays under the pointer.
    const QPoint target = event->globalPos() - dragOffset;
    if (!target.isNull())
        move(target);
}

void CWaitLoading::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        dragOffset = QPoint();
    QWidget::mouseReleaseEvent(event);
}

void CWaitLoading::showEvent(QShowEvent* event)
{
    // A dismissal stopped the animation; the next job shows a moving picture again.
    if (loadingMovie->state() == QMovie::NotRunning)
        loadingMovie->start();
    QWidget::showEvent(event);
}

void CWaitLoading::closeEvent(QCloseEvent* event)
{
    // A close from the window system is a dismissal like the others: without the
    // signal the owner would wait for a job nobody can cancel any more. The owner's
    // own close() is no request to cancel.
    if (event->spontaneous() && isVisible()) {
        // Unlike slot_close() there is no hide(): Qt hides the window after an accepted close
        // event, so the owner's handlers run while it is still visible.
        loadingMovie->stop();
        event->accept();
        emit signal_cancel();
        return;
    }
    QWidget::closeEvent(event);
}
