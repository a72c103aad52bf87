#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/NavigationIndicator.h"

#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/CUserConfig.h"
#include "common/DpiScale.h"
#include "ctrls/BaseMainFormEx.h"
#include "ctrls/TipLabel.h"
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/CSkinChangeWidget.h"
#include "qcef/InnerBrowserWithNoBtn.h"

#include <QLabel>

namespace {

const int kFeatureSendBlessings = 14;

const char kNewYear[] = "NewYear";

// Themes of the theme file share the green presence icons.
QString presenceIconTheme(const SysUIData& skin)
{
    return skin.getIsSkinPack() ? QStringLiteral("ThemeGreen") : skin.getPackId();
}

} // namespace

void CMainWindowNew::connectSkinSignals()
{
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &CMainWindowNew::slot_skinChange);
}

QWidget* CMainWindowNew::activityTip() const
{
    return m_activityTip;
}

void CMainWindowNew::applyLeftColumnSkin(const SysUIData& skin, bool afterChange)
{
    transWidget->setStyleSheet(QStringLiteral("QWidget#transWidget{%1 background-color: qlineargradient(spread:pad, "
                                              "x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);}")
                                   .arg(skin.getMainWidgetLeftBGPattern(), skin.getMainWidgetLeftColorBegin(),
                                        skin.getMainWidgetLeftColorEnd()));
    if (skin.getPackId() != QLatin1String(kNewYear))
        bgWidget->setStyleSheet(QStringLiteral("QWidget#bgWidget{%1}").arg(skin.getMainWidgetLeftBG()));
    else if (afterChange)
        bgWidget->setStyleSheet(QStringLiteral("QWidget#bgWidget{background-color:#bd2130;}"));
    newYearWidget->hide();
}

void CMainWindowNew::initSkin()
{
    QString name = CUserConfig::getSkinName();
    if (name.isEmpty())
        name = QStringLiteral("ThemeGreen");
    SysUIData skin;
    for (const SysUIData& candidate : CommonFun::getSkinList()) {
        if (candidate.getPackId() == name) {
            skin = candidate;
            break;
        }
    }
    if (skin.isEmpty()) {
        skin = CommonFun::getSysUIData();
        CUserConfig::setSkinName(skin.getPackId());
    }

    const QString bubble = CUserConfig::getChatBubble();
    for (const BubblePackData& pack : CommonFun::getBubbleList()) {
        if (pack.packId == bubble) {
            skin.setRightBubbleImage(pack.rightBubbleImage);
            skin.setRightBubblePadding(pack.rightBubbleMargin);
            skin.setLeftBubbleImage(pack.leftBubbleImage);
            skin.setLeftBubblePadding(pack.leftBubbleMargin);
            skin.setThemeFolder(pack.packId);
            break;
        }
    }
    CommonFun::setSysUIData(skin);

    applyLeftColumnSkin(skin, false);
    m_skinThemeName = presenceIconTheme(skin);
    widget_MacButton->hide();

    if (!CommonFun::isFeatureEnabled(kFeatureSendBlessings))
        return;
    if (!CUserConfig::getSkinWidgetOpen()) {
        m_skinWidgetOpened = false;
        if (!m_skinDot) {
            QLabel* dot = NavigationIndicator::create(centralWidget, QSize(8, 8), 4, m_unreadBadgeStyle, QPoint());
            dot->hide();
            m_skinDot = dot;
        }
        if (!m_skinTip) {
            // The tip scales its design size itself.
            auto* tip = new TipLabel(centralWidget);
            tip->setTipSize(QSize(120, 35));
            tip->setTipText(tr("clickchangeskin"));
            tip->hide();
            m_skinTip = tip;
        }
    }
    if (!CUserConfig::getActivityWidgetOpen()) {
        if (!m_activityTip) {
            m_activityTip = new TipLabel(centralWidget);
            m_activityTip->setTipSize(QSize(140, 60));
            m_activityTip->setTipText(tr("clickopenactivity"));
            m_activityTip->hide();
        }
    } else if (m_activityWidget) {
        m_activityWidget->move(width() - m_activityWidget->width() - DpiScale::scaleValue(20),
                               height() - m_activityWidget->height() - DpiScale::scaleValue(60));
    }
}

void CMainWindowNew::slot_skinChange(const SysUIData& skin)
{
    IMLOG_INFO << " entry CMainWindowNew::slot_skinChange()" << "\n";
    m_skinThemeName = presenceIconTheme(skin);
    lblStatus->setPixmap(statusIconPixmap(m_statusIconPath.arg(m_skinThemeName, 0, QLatin1Char(' '))));
    applyLeftColumnSkin(skin, true);
    centralWidget->setSkin(skin);
    IMLOG_INFO << " exit CMainWindowNew::slot_skinChange()" << "\n";
    if (m_innerBrowser)
        m_innerBrowser->setSkin(skin);
}

void CMainWindowNew::slot_skinChangeWidgetShow()
{
    CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
    const bool minimized = chooser->isMinimized();
    chooser->activateWindow();
    if (minimized) {
        chooser->showNormal();
    } else {
        CommonFun::moveToScreenCenter(chooser);
        chooser->show();
    }
    if (!m_skinWidgetOpened) {
        CUserConfig::setSkinWidgetOpen(true);
        m_skinWidgetOpened = true;
        delete m_skinDot;
        m_skinDot = nullptr;
        delete m_skinTip;
        m_skinTip = nullptr;
    }
}
