/*
 * Builds a 525 by 415 see-through window whose only drawn part is a small dark panel with an
 * animated picture and a caption. The constructor lays out the form and loads the animation;
 * startMovie and stopMovie only run or halt it, so the owner shows and hides the window itself.
 * While shown, it blocks input to the program's other windows.
 */
#include "notify/LoadingMaskWidget.h"

#include "common/CLogManger.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QSpacerItem>
#include <QVBoxLayout>

LoadingMaskWidget::LoadingMaskWidget(QWidget* parent)
    : QWidget(parent)
{
    setupForm();
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    // Qt::Window makes this a top-level window even with a parent, so it is not clipped to the
    // parent's area.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    label->setText(tr("loading"));
    // The movie gets no parent and setMovie does not take ownership, so the destructor deletes it.
    // The relative path depends on the working directory.
    m_pMovie = new QMovie(QStringLiteral("Resources/Html/messageTemplate/index/images/loading.gif"));
    lblLoadingGif->setMovie(m_pMovie);
    // Until startMovie the label shows the first frame, still.
    m_pMovie->jumpToFrame(0);
}

LoadingMaskWidget::~LoadingMaskWidget()
{
    m_pMovie->stop();
    delete m_pMovie;
}

void LoadingMaskWidget::setupForm()
{
    setObjectName(QStringLiteral("LoadingMaskWidget"));
    setFixedSize(525, 415);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setWindowTitle(QStringLiteral("LoadingMaskWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_2"));
    outer->setSpacing(0);
    // These margins leave exactly the panel's size: 525 - 220 - 225 = 80 wide and 415 - 165 - 165
    // = 85 high. Change them together with the panel.
    outer->setContentsMargins(220, 165, 225, 165);

    shadowWidget = new QWidget(this);
    shadowWidget->setObjectName(QStringLiteral("shadowWidget"));
    shadowWidget->setFixedSize(80, 85);
    shadowWidget->setStyleSheet(
        QStringLiteral("QWidget#shadowWidget{background-color: rgba(0, 0, 0, 125); border-radius: 5px;};"));
    outer->addWidget(shadowWidget);
    auto* column = new QVBoxLayout(shadowWidget);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(5);
    column->setContentsMargins(0, 6, 0, 0);

    auto* gifHolder = new QWidget(shadowWidget);
    gifHolder->setObjectName(QStringLiteral("widget_3"));
    gifHolder->setFixedSize(80, 40);
    auto* gifRow = new QHBoxLayout(gifHolder);
    gifRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    gifRow->setSpacing(0);
    gifRow->setContentsMargins(20, 0, 20, 0);
    lblLoadingGif = new QLabel(gifHolder);
    lblLoadingGif->setObjectName(QStringLiteral("lblLoadingGif"));
    lblLoadingGif->setFixedSize(40, 40);
    gifRow->addWidget(lblLoadingGif);
    column->addWidget(gifHolder);

    auto* captionHolder = new QWidget(shadowWidget);
    captionHolder->setObjectName(QStringLiteral("widget"));
    captionHolder->setFixedSize(80, 20);
    auto* captionRow = new QHBoxLayout(captionHolder);
    captionRow->setObjectName(QStringLiteral("horizontalLayout"));
    captionRow->setSpacing(6);
    captionRow->setContentsMargins(10, 0, 0, 0);
    // This spacer and the one after the caption share the free width, which keeps the caption
    // about centred whatever its length in a translation.
    captionRow->addItem(new QSpacerItem(1, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    label = new QLabel(captionHolder);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(20);
    label->setStyleSheet(QStringLiteral("color: #ffffff;"));
    label->setText(tr("加载中..."));
    captionRow->addWidget(label);
    captionRow->addItem(new QSpacerItem(2, 17, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addWidget(captionHolder);
}

void LoadingMaskWidget::startMovie()
{
    IMLOG_DEBUG << "entry fun LoadingMaskWidget::startMovie()" << "\n";
    m_pMovie->start();
    IMLOG_DEBUG << "exit fun LoadingMaskWidget::startMovie()" << "\n";
}

// Leaves the window and the current frame on screen; a later startMovie plays from the first
// frame.
void LoadingMaskWidget::stopMovie()
{
    IMLOG_DEBUG << "entry fun LoadingMaskWidget::stopMovie()" << "\n";
    m_pMovie->stop();
    IMLOG_DEBUG << "exit fun LoadingMaskWidget::stopMovie()" << "\n";
}
