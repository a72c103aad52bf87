/*
 * Builds and runs a small always-on-top notice with a title bar, a picture, three lines of text
 * and one confirming button. The constructor first creates the widgets through setupForm, then
 * sets texts and connections, scales everything, and last fits the text heights, the window height
 * and the picture to the scaled sizes. That order matters, because each later step measures what
 * the earlier ones left. From then on the window only reacts to its buttons.
 */
#include "notify/FaceUnregTips.h"

#include "common/DpiScale.h"
#include "common/PictureFile.h"
#include "ctrls/CBaseFormEx.h"
#include "notify/PopupForm.h"

#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* textLine(QWidget* parent, const char* name, int width, int height, int pixelSize, const char* colour)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setFixedSize(width, height);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // The first arg fills %1 and the second %2: 16 and #333333 give "font-size:16px;
    // color:#333333;".
    label->setStyleSheet(QStringLiteral("font-family:'微软雅黑'; font-size:%1px; color:%2;")
                             .arg(pixelSize)
                             .arg(QLatin1String(colour)));
    return label;
}

QWidget* block(QWidget* parent, const char* name)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

FaceUnregTips::FaceUnregTips(QWidget* parent)
    : FramedDialog(parent)
{
    // Has to come first: the pointers used below are null until setupForm has created the widgets.
    setupForm();
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    // No owner has to delete the notice, and a pointer kept to it dangles once it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt::Dialog makes this a window of its own even when a parent is given.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setWindowTitle(tr("openFaceLoginTips"));
    backWidget->setTitleHeight(35);
    btnClose->setToolTip(tr("close"));
    btnMin->setToolTip(tr("min"));
    label_5->setText(tr("openFaceLoginTips"));
    label->setText(tr("turnOnFaceLoginNextTimeLogin"));
    label_2->setText(tr("pleaseGoToMobileToCompleteFaceInfo"));
    label_4->setText(tr("iSetAccountAndSecurityFaceinfo"));
    btnOk->setText(tr("know"));
    // Both sets of title buttons lead to the same two actions, so the notice behaves alike
    // whichever set is visible.
    connect(macMinMaxWidget, &CMacMinMaxButton::closeClicked, this, &QWidget::close);
    connect(macMinMaxWidget, &CMacMinMaxButton::minClicked, this, &FaceUnregTips::slot_min);
    connect(btnClose, &CIconButtonEx::clicked, this, &QWidget::close);
    connect(btnMin, &CIconButtonEx::clicked, this, &FaceUnregTips::slot_min);
    connect(btnOk, &QPushButton::clicked, this, &QWidget::close);
    // Runs after the texts are set and before anything is measured; heights fitted earlier would
    // be those of the unscaled font and width.
    DpiScale::scaleWidget(this);
    // A translated line may need more than its design height at the scaled size: each takes
    // the height its wrapped text needs, and the window grows by as much.
    for (QLabel* line : {label, label_2, label_4}) {
        // Applies the style sheet's font now. Without it heightForWidth could measure with the
        // default font, as the window has not been shown yet.
        line->ensurePolished();
        line->setFixedHeight(qMax(line->height(), line->heightForWidth(line->width())));
    }
    // The size hint now includes the grown lines. A window that is already tall enough keeps its
    // height, so the notice never shrinks below its scaled design.
    setFixedHeight(qMax(height(), sizeHint().height()));
    // Decoded at the label's size in device pixels and told its ratio: a picture read from an
    // "@2x" name would otherwise keep a ratio of 2 and be drawn at half the label's size.
    const QString source = DpiScale::pictureFile(QStringLiteral("Resources/images/MainWindow/faceunregtip.png"));
    // Read after scaling, when the label has its final size. At ratio 1.5 a label of 180 x 140
    // asks for 270 x 210 device pixels; a source of 400 x 200 then becomes 270 x 135, which is
    // drawn as 180 x 90 and centred.
    const qreal ratio = label_6->devicePixelRatioF();
    const QSize device = (QSizeF(label_6->size()) * ratio).toSize();
    QPixmap picture = QPixmap::fromImage(PictureFile::decode(
        source, PictureFile::readHeader(source).size.scaled(device, Qt::KeepAspectRatio), PictureFile::Stretch));
    picture.setDevicePixelRatio(ratio);
    label_6->setAlignment(Qt::AlignCenter);
    label_6->setPixmap(picture);
}

FaceUnregTips::~FaceUnregTips() = default;

void FaceUnregTips::setupForm()
{
    setObjectName(QStringLiteral("FaceUnregTips"));
    setFixedSize(340, 404);
    // The frame must exist before the rows, since backWidget is their parent.
    QVBoxLayout* column = buildFrame(QMargins(4, 4, 4, 4));

    QHBoxLayout* titleRow = addTitleRow(column, backWidget, "titleWidget", 36);
    QWidget* title = titleRow->parentWidget();
    macMinMaxWidget = addHiddenMacButtons(addTitleColumn(titleRow, title, "widget2", 48));
    label_5 = new QLabel(title);
    label_5->setObjectName(QStringLiteral("label_5"));
    label_5->setAlignment(Qt::AlignCenter);
    label_5->setStyleSheet(
        QStringLiteral("font-family:'微软雅黑'; font-size:14px; font-weight:bold; color:%1;").arg(QStringLiteral("#333333")));
    // The stretch gives the title the width that the button columns on either side leave.
    titleRow->addWidget(label_5, 1);
    QHBoxLayout* buttons = addTitleColumn(titleRow, title, "widget1", 48);
    btnMin = addTitleGlyph(buttons, "btnMin", 0xE62A, 2, QString());
    btnClose = addTitleGlyph(buttons, "btnClose", 0xE62C, 3, QString());

    QWidget* tips = block(backWidget, "tipsWidget");
    // Only a minimum: this block has the column's stretch, so it takes the spare height, including
    // what the constructor adds for longer texts.
    tips->setMinimumHeight(172);
    auto* tipsColumn = new QVBoxLayout(tips);
    tipsColumn->setContentsMargins(0, 10, 0, 0);
    QWidget* picture = block(tips, "pciWidget");
    auto* pictureRow = new QHBoxLayout(picture);
    label_6 = new QLabel(picture);
    label_6->setObjectName(QStringLiteral("label_6"));
    label_6->setFixedSize(180, 140);
    pictureRow->addWidget(label_6, 0, Qt::AlignCenter);
    tipsColumn->addWidget(picture);
    QWidget* lines = block(tips, "labWidget");
    // A minimum too, so the three lines can push the block taller.
    lines->setMinimumHeight(99);
    auto* linesColumn = new QVBoxLayout(lines);
    label = textLine(lines, "label", 258, 21, 16, "#333333");
    label_2 = textLine(lines, "label_2", 258, 32, 12, "#999999");
    label_4 = textLine(lines, "label_4", 272, 16, 12, "#999999");
    for (QLabel* line : {label, label_2, label_4})
        linesColumn->addWidget(line, 0, Qt::AlignHCenter);
    tipsColumn->addWidget(lines);
    column->addWidget(tips, 1);

    QWidget* bottom = block(backWidget, "btnWidget");
    bottom->setMinimumHeight(81);
    // The 81 to 83 range keeps the button row from taking the height meant for the text.
    bottom->setMaximumHeight(83);
    auto* bottomRow = new QHBoxLayout(bottom);
    btnOk = new QPushButton(bottom);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedSize(260, 36);
    // %1 occurs twice, so the border has the colour of the background. The selector names btnOk
    // and leaves other buttons alone.
    btnOk->setStyleSheet(QStringLiteral("QPushButton#btnOk{font-family:'微软雅黑'; font-size:14px; background-color:%1; "
                                        "color:%2; border:2px solid %1; border-radius:4px; }")
                             .arg(QStringLiteral("#34BB9C"), QStringLiteral("#ffffff")));
    bottomRow->addWidget(btnOk, 0, Qt::AlignCenter);
    column->addWidget(bottom);
}

void FaceUnregTips::slot_min()
{
    showMinimized();
}
