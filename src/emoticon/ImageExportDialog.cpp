/*
 * Shows a small frameless progress window whose bar is driven by a one-second timer rather than by
 * the work it stands for. The constructor builds the widgets through Ui_ImageExportDialog, puts
 * its own texts over the ones set there and starts the timer. slot_timeOut moves the bar on, and
 * slot_imageExportFinished ends the dialog from outside. Closing it either way deletes the object,
 * so it has to be created with new and not touched afterwards.
 */
#include "emoticon/ImageExportDialog.h"

#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const int kTickMs = 1000;

// Builds a 24 pixel wide column for one title bar button. The layout comes back through the
// reference so that the caller can add its button; the box belongs to parent and the layout to the
// box.
QWidget* fixedWidthBox(QWidget* parent, const char* name, QVBoxLayout*& layout, const char* layoutName)
{
    auto* box = new QWidget(parent);
    box->setObjectName(QLatin1String(name));
    box->setFixedWidth(24);
    layout = new QVBoxLayout(box);
    layout->setObjectName(QLatin1String(layoutName));
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    return box;
}

} // namespace

void Ui_ImageExportDialog::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ImageExportDialog"));
    dialog->resize(340, 135);
    dialog->setMinimumWidth(340);
    dialog->setMaximumWidth(340);

    verticalLayout_4 = new QVBoxLayout(dialog);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(0);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);

    backWidget = new CBaseFormEx(dialog);
    backWidget->setObjectName(QStringLiteral("backWidget"));
    verticalLayout_3 = new QVBoxLayout(backWidget);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(10);
    int bottom = 0;
    // Reads back the bottom margin alone, which keeps its default while the other three sides
    // become 3; the null pointers skip the sides that are not wanted.
    verticalLayout_3->getContentsMargins(nullptr, nullptr, nullptr, &bottom);
    verticalLayout_3->setContentsMargins(3, 3, 3, bottom);

    titleWidget = new QWidget(backWidget);
    titleWidget->setObjectName(QStringLiteral("titleWidget"));
    titleWidget->setFixedHeight(40);
    horizontalLayout = new QHBoxLayout(titleWidget);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(10, 0, 5, 5);

    widget11 = fixedWidthBox(titleWidget, "widget11", verticalLayout_5, "verticalLayout_5");
    macMinMaxWidget = new CMacMinMaxButton(widget11);
    macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    macMinMaxWidget->setFixedSize(24, 24);
    verticalLayout_5->addWidget(macMinMaxWidget);
    horizontalLayout->addWidget(widget11);

    horizontalSpacer = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer);
    label = new QLabel(titleWidget);
    label->setObjectName(QStringLiteral("label"));
    horizontalLayout->addWidget(label);
    horizontalSpacer_2 = new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
    horizontalLayout->addItem(horizontalSpacer_2);

    widgete = fixedWidthBox(titleWidget, "widgete", verticalLayout, "verticalLayout");
    btnClose = new CIconButtonEx(widgete);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(24, 24);
    verticalLayout->addWidget(btnClose);
    horizontalLayout->addWidget(widgete);
    verticalLayout_3->addWidget(titleWidget);

    progessWidget = new QWidget(backWidget);
    progessWidget->setObjectName(QStringLiteral("progessWidget"));
    verticalLayout_2 = new QVBoxLayout(progessWidget);
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(10);
    verticalLayout_2->setContentsMargins(10, 0, 10, 25);
    label_2 = new QLabel(progessWidget);
    label_2->setObjectName(QStringLiteral("label_2"));
    // The width left inside the dialog: 340 less 3 + 3 from verticalLayout_3 and 10 + 10 from
    // verticalLayout_2 gives 314, so it has to follow a change to those.
    label_2->setFixedWidth(314);
    label_2->setAlignment(Qt::AlignCenter);
    verticalLayout_2->addWidget(label_2);
    progressBar = new QProgressBar(progessWidget);
    progressBar->setObjectName(QStringLiteral("progressBar"));
    progressBar->setFixedHeight(5);
    progressBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    progressBar->setAlignment(Qt::AlignJustify | Qt::AlignVCenter);
    progressBar->setValue(10);
    verticalLayout_2->addWidget(progressBar);
    verticalLayout_3->addWidget(progessWidget);

    verticalLayout_4->addWidget(backWidget);
    retranslateUi(dialog);
}

// Sets the default texts. retranslate() writes the same three again afterwards, so a text changed
// here alone does not show.
void Ui_ImageExportDialog::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(QCoreApplication::translate("ImageExportDialog", "ImageExportDialog"));
    label->setText(QCoreApplication::translate("ImageExportDialog", "导出表情包"));
    label_2->setText(QCoreApplication::translate("ImageExportDialog", "正在导出表情包"));
}

ImageExportDialog::ImageExportDialog(QWidget* parent)
    : QDialog(parent)
{
    ui.setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);

    m_pTimer = new QTimer(this);
    // Starting before the connect below loses no tick, because timeouts are delivered by the event
    // loop and not during the constructor.
    m_pTimer->start(kTickMs);
    m_nProgress = 0;

    setWindowTitle(tr("exportExpressPacket"));
    ui.backWidget->setNoBgImage(true);
    ui.backWidget->setTitleHeight(130);
    ui.btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    ui.btnClose->setToolTip(tr("close"));
    // Hides the button but not widget11 around it, whose fixed width still balances the close
    // button's box, so the title does not shift.
    ui.macMinMaxWidget->hide();
    ui.progressBar->setValue(0);
    ui.progressBar->setTextVisible(false);
    ui.progressBar->setMaximum(100);
    retranslate();
    DpiScale::scaleWidget(this);

    connect(m_pTimer, &QTimer::timeout, this, &ImageExportDialog::slot_timeOut);
    connect(ui.btnClose, &CIconButtonEx::clicked, this, &QWidget::close);
    connect(ui.macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &QWidget::close);
}

// slot_imageExportFinished may have cleared m_pTimer, hence the null test. The timer is a child of
// the dialog and is freed with it.
ImageExportDialog::~ImageExportDialog()
{
    if (m_pTimer && m_pTimer->isActive())
        m_pTimer->stop();
}

void ImageExportDialog::retranslate()
{
    setWindowTitle(tr("exportExpressPacket"));
    ui.label->setText(tr("exportExpressPacket"));
    ui.label_2->setText(tr("deriveMsgRecordTip"));
}

void ImageExportDialog::slot_SkinChange(SysUIData skin)
{
    ui.backWidget->setSkin(skin);
    update();
}

// Stops the timer and starts it again while there is progress left. The first tick shows 0, the
// second 10 and the tenth 90, which leaves m_nProgress at 100; the eleventh shows 99 and leaves
// the timer stopped, so the bar does not claim to be complete.
void ImageExportDialog::slot_timeOut()
{
    if (!m_pTimer)
        return;
    m_pTimer->stop();
    if (m_nProgress < 100) {
        ui.progressBar->setValue(m_nProgress);
        m_nProgress += 10;
        m_pTimer->start(kTickMs);
    } else {
        ui.progressBar->setValue(99);
    }
}

// Stops the ticks first and clears the pointer, so a late slot_timeOut returns at its null test.
// done() then hides the dialog and, through WA_DeleteOnClose, has it deleted.
void ImageExportDialog::slot_imageExportFinished()
{
    if (m_pTimer && m_pTimer->isActive()) {
        m_pTimer->stop();
        m_pTimer = nullptr;
    }
    done(0);
}

void ImageExportDialog::mousePressEvent(QMouseEvent* event)
{
    m_drag.press(this, event, QRect(0, 0, width(), ui.backWidget->height()));
    QDialog::mousePressEvent(event);
}

void ImageExportDialog::mouseReleaseEvent(QMouseEvent* event)
{
    m_drag.release(event);
    QDialog::mouseReleaseEvent(event);
}

void ImageExportDialog::mouseMoveEvent(QMouseEvent* event)
{
    m_drag.move(this, event);
    QDialog::mouseMoveEvent(event);
}

// The order matters: retranslateUi writes the default texts and retranslate() puts the dialog's
// own over them, as in the constructor.
void ImageExportDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui.retranslateUi(this);
        retranslate();
    }
    QDialog::changeEvent(event);
}
