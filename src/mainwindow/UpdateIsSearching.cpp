/*
 * Shows a small application-modal window with a moving picture and a text whose dots grow while a
 * version query runs. The constructor builds the form, scales it and wires the timer and buttons;
 * showSearching starts the animation and endSearching stops it. The close button, the cancel
 * button and the owner's endSearching all end in slot_clostUi, so the timer and the movie are
 * stopped in one place. The window can be shown again after it was closed.
 */
#include "mainwindow/UpdateIsSearching.h"

#include "common/DpiScale.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/PushButtonEx.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QMovie>
#include <QTimer>
#include <QVBoxLayout>

UpdateIsSearching::UpdateIsSearching(QWidget* parent)
    : DraggableWindow<QDialog>(parent)
{
    setWindowFlags(Qt::FramelessWindowHint | Qt::Dialog);
    setWindowModality(Qt::ApplicationModal);
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowIcon(QIcon(QStringLiteral("Resources/Images/SysTrayIcon/MiniToTaskBar.png")));
    setWindowTitle(tr("versionupdate"));
    setupForm();
    // Runs after setupForm, which sets its sizes in unscaled pixels; children added later would
    // miss this scaling.
    DpiScale::scaleWidget(this);
    m_textTimer = new QTimer(this);
    m_textTimer->setInterval(500);
    connect(m_textTimer, &QTimer::timeout, this, &UpdateIsSearching::slot_changeLineWord);
    connect(btnClose, &CIconButtonEx::clicked, this, &UpdateIsSearching::slot_clostUi);
    connect(btnCancel, &PushButtonEx::clicked, this, &UpdateIsSearching::slot_clostUi);
}

UpdateIsSearching::~UpdateIsSearching() = default;

void UpdateIsSearching::setupForm()
{
    setObjectName(QStringLiteral("UpdateIsSearching"));
    setFixedSize(548, 308);
    QVBoxLayout* column = nullptr;
    backWidget = FrameParts::addBackWidget(this, &column);
    backWidget->setTitleHeight(252);

    auto* title = new QWidget(backWidget);
    title->setObjectName(QStringLiteral("titleWidget"));
    title->setFixedHeight(35);
    auto* titleRow = new QHBoxLayout(title);
    titleRow->setContentsMargins(5, 0, 5, 0);
    labelTitle = new QLabel(QStringLiteral("软件升级"), title);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    titleRow->addWidget(labelTitle);
    titleRow->addStretch(1);
    btnClose = FrameParts::titleButton(title, "btnClose", 0xE62C);
    btnClose->setToolTip(tr("close"));
    titleRow->addWidget(btnClose);
    column->addWidget(title);

    column->addStretch(1);
    labelMovie = new QLabel(backWidget);
    labelMovie->setObjectName(QStringLiteral("labelMovie"));
    labelMovie->setFixedSize(100, 100);
    column->addWidget(labelMovie, 0, Qt::AlignHCenter);
    labelText = new QLabel(QStringLiteral("正在查询中......"), backWidget);
    labelText->setObjectName(QStringLiteral("labelText"));
    labelText->setFixedHeight(31);
    labelText->setAlignment(Qt::AlignCenter);
    column->addWidget(labelText);
    column->addStretch(1);

    auto* bottom = new QWidget(backWidget);
    bottom->setObjectName(QStringLiteral("bottomWidget"));
    bottom->setFixedHeight(50);
    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 0, 10, 0);
    bottomRow->addStretch(1);
    btnCancel = new PushButtonEx(bottom);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedSize(75, 30);
    btnCancel->setText(QStringLiteral("取消"));
    bottomRow->addWidget(btnCancel);
    column->addWidget(bottom);
}

void UpdateIsSearching::showSearching()
{
    // The movie is made at the first showing and kept as a child of the window, so later searches
    // reuse it.
    if (!m_movie)
        m_movie = new QMovie(QStringLiteral("Resources/images/FileTransfer/Loading.gif"), QByteArray(), this);
    labelMovie->setMovie(m_movie);
    m_textTimer->start();
    m_movie->start();
    FrameParts::centreOnDesktop(this);
    showNormal();
}

void UpdateIsSearching::endSearching()
{
    slot_clostUi();
}

void UpdateIsSearching::slot_clostUi()
{
    // Both are stopped before closing, as they would otherwise go on ticking behind a hidden
    // window. The movie is still null when the window was never shown.
    m_textTimer->stop();
    if (m_movie)
        m_movie->stop();
    close();
}

void UpdateIsSearching::slot_changeLineWord()
{
    // The text is rebuilt from the translated word each time, so the dots never pile up and a
    // language change is picked up at the next tick.
    labelText->setText(tr("querying") + QString(m_dotStep, QLatin1Char('.')));
    // Runs from 1 to 6 dots and back to 1; at 500 ms a step, one round takes 3 seconds. The step
    // is not reset between showings.
    m_dotStep = m_dotStep >= 6 ? 1 : m_dotStep + 1;
}

void UpdateIsSearching::changeEvent(QEvent* event)
{
    // The base class handles the event first, then the texts set in setupForm are replaced by
    // their translations. While the timer runs, labelText keeps this text only until the next
    // tick.
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        labelTitle->setText(tr("update"));
        labelText->setText(tr("updateChecking"));
        btnCancel->setText(tr("cancel"));
        btnClose->setToolTip(tr("close"));
        setWindowTitle(tr("versionupdate"));
    }
}
