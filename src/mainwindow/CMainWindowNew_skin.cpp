/*
 * Chooses the window's skin at startup, applies it to the left column and follows later skin
 * changes. The startup pass combines the saved skin with the saved chat bubble, publishes the
 * result as the shared skin data and prepares the hints for features the user has not opened yet.
 * Later changes arrive through a signal and restyle the same widgets by the same helper, which is
 * told whether it runs at startup or after a change. Opening the skin chooser for the first time
 * records that fact and removes its hints.
 */
#include "mainwindow/CMainWindowNew.h"
#include "mainwindow/NavigationIndicator.h"

#include "appcore/MainSignalSender.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "common/CUserConfig.h"
#include "common/DpiScale.h"
#include "ctrls/BaseMainFormEx.h"
#include "ctrls/CtrlFonts.h"
#include "ctrls/TipLabel.h"
#include "mainwindow/ActivityWidget.h"
#include "mainwindow/CSkinChangeWidget.h"
#include "qcef/InnerBrowserWithNoBtn.h"

#include <QFontMetrics>
#include <QLabel>

#include <cmath>

namespace {

const int kFeatureSendBlessings = 14;

// Pack id that applyLeftColumnSkin treats apart from the others.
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

// Null until initSkin has created the tip, which happens just when the feature is enabled and the
// activity page was not opened before.
QWidget* CMainWindowNew::activityTip() const
{
    return m_activityTip;
}

// Finds the narrowest tip, in steps of 20 design units, that holds the text in at most three
// lines, then sets the size and the wrapped text on the tip and returns that text. Widths and
// heights are handled in design units and scaled just for measuring.
QString CMainWindowNew::fitTip(TipLabel* tip, const QString& text, const QSize& designSize)
{
    // As the tip paints: 12 px text, wrapped to its width less 6, centred in the body below
    // its 8 px arrow. Lines are broken between words here, so the tip's own wrap (character
    // by character) finds nothing left to break.
    const QFontMetrics metrics(CtrlFonts::textFont(QStringLiteral("Microsoft Yahei"), 12));
    const double factor = DpiScale::scaleFactor();
    // Measured as the tip's wrap measures: character by character.
    const auto measure = [&metrics](const QString& line) {
        int sum = 0;
        for (const QChar c : line)
            sum += metrics.horizontalAdvance(c);
        return sum;
    };
    int design = designSize.width();
    QStringList lines;
    // With a design width of 120 the passes try 120, 140, 160 and so on, with room for 114, 134
    // and 154 units of text. The lines are rebuilt from scratch on each pass.
    for (;;) {
        const int room = DpiScale::scaleValue(design - 6);
        lines.clear();
        QString line;
        int widest = 0;
        for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word of a line is accepted however long it is; widest then exceeds the
            // room and the check after the loop widens the tip.
            if (!line.isEmpty() && measure(longer) > room) {
                lines << line;
                widest = qMax(widest, measure(line));
                line = word;
            } else {
                line = longer;
            }
        }
        if (!line.isEmpty()) {
            lines << line;
            widest = qMax(widest, measure(line));
        }
        // A text without spaces (Chinese) wraps inside the tip; more than three lines, or a
        // word too long for the width, widens the tip instead.
        if ((widest <= room || text.count(QLatin1Char(' ')) == 0) && lines.size() <= 3)
            break;
        // Upper bound that ends the search for a text that cannot fit: a start of 120 stops at
        // 480, and the text is used as last broken.
        if (design >= 4 * designSize.width())
            break;
        design += 20;
    }
    const QString wrapped = lines.join(QLatin1Char('\n'));
    const int room = DpiScale::scaleValue(design - 6);
    // Counts the lines after the tip's own wrap, since a text without spaces is a single entry in
    // lines but may take several rows. At least one row is assumed, also for empty text.
    const int shownLines = qMax(1, CommonFun::wrapTextByWidth(room, wrapped, metrics, 0).count(QLatin1Char('\n')) + 1);
    const int block = shownLines * metrics.lineSpacing();
    // Centred in 8 + body: clear of the arrow above and the edge below.
    const int height = qMax(designSize.height(), int(std::ceil(block / factor)) + 16);
    tip->setTipSize(QSize(design, height));
    tip->setTipText(wrapped);
    return wrapped;
}

// Styles the left column from the skin's colours and patterns. The selectors name the widgets by
// id, so child widgets do not inherit the background.
void CMainWindowNew::applyLeftColumnSkin(const SysUIData& skin, bool afterChange)
{
    transWidget->setStyleSheet(QStringLiteral("QWidget#transWidget{%1 background-color: qlineargradient(spread:pad, "
                                              "x1:0, y1:0, x2:0, y2:1, stop:0 %2, stop:1 %3);}")
                                   .arg(skin.getMainWidgetLeftBGPattern(), skin.getMainWidgetLeftColorBegin(),
                                        skin.getMainWidgetLeftColorEnd()));
    // The NewYear pack gets a fixed red when it is chosen while running; at startup the background
    // is left as it already is.
    if (skin.getPackId() != QLatin1String(kNewYear))
        bgWidget->setStyleSheet(QStringLiteral("QWidget#bgWidget{%1}").arg(skin.getMainWidgetLeftBG()));
    else if (afterChange)
        bgWidget->setStyleSheet(QStringLiteral("QWidget#bgWidget{background-color:#bd2130;}"));
    newYearWidget->hide();
}

// Needs the skin and bubble lists to be loaded already, as it looks the saved names up in them.
// The skin is a copy, so adding the bubble does not alter the list.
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
    // The saved pack is no longer in the list. The current shared skin takes its place and its id
    // is saved, so the configuration names the skin in use.
    if (skin.isEmpty()) {
        skin = CommonFun::getSysUIData();
        CUserConfig::setSkinName(skin.getPackId());
    }

    const QString bubble = CUserConfig::getChatBubble();
    for (const BubblePackData& pack : CommonFun::getBubbleList()) {
        if (pack.packId == bubble) {
            // The bubble pack overrides the skin's own bubbles, and the theme folder then carries
            // the bubble pack's id. Without a match the skin keeps its own values.
            skin.setRightBubbleImage(pack.rightBubbleImage);
            skin.setRightBubblePadding(pack.rightBubbleMargin);
            skin.setLeftBubbleImage(pack.leftBubbleImage);
            skin.setLeftBubblePadding(pack.leftBubbleMargin);
            skin.setThemeFolder(pack.packId);
            break;
        }
    }
    // Published after the bubble is merged in, so readers of the shared data see the complete
    // skin.
    CommonFun::setSysUIData(skin);

    applyLeftColumnSkin(skin, false);
    m_skinThemeName = presenceIconTheme(skin);
    widget_MacButton->hide();

    // The hints below depend on this feature; the skin itself is already applied.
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
            fitTip(tip, tr("clickchangeskin"), QSize(120, 35));
            tip->hide();
            m_skinTip = tip;
        }
    }
    if (!CUserConfig::getActivityWidgetOpen()) {
        if (!m_activityTip) {
            m_activityTip = new TipLabel(centralWidget);
            fitTip(m_activityTip, tr("clickopenactivity"), QSize(140, 60));
            m_activityTip->hide();
        }
    } else if (m_activityWidget) {
        // Bottom right corner with scaled margins. At scale 1 a 200 by 100 widget in a 1000 by 700
        // window lands at 780, 540.
        m_activityWidget->move(width() - m_activityWidget->width() - DpiScale::scaleValue(20),
                               height() - m_activityWidget->height() - DpiScale::scaleValue(60));
    }
}

void CMainWindowNew::slot_skinChange(const SysUIData& skin)
{
    IMLOG_INFO << " entry CMainWindowNew::slot_skinChange()" << "\n";
    // Set before the status icon is built, because the icon path takes the theme name as its
    // argument.
    m_skinThemeName = presenceIconTheme(skin);
    lblStatus->setPixmap(statusIconPixmap(m_statusIconPath.arg(m_skinThemeName, 0, QLatin1Char(' '))));
    applyLeftColumnSkin(skin, true);
    centralWidget->setSkin(skin);
    IMLOG_INFO << " exit CMainWindowNew::slot_skinChange()" << "\n";
    // The browser may not exist at this point, in which case there is nothing to restyle.
    if (m_innerBrowser)
        m_innerBrowser->setSkin(skin);
}

// Restores a minimized chooser where it was and centres it otherwise.
void CMainWindowNew::slot_skinChangeWidgetShow()
{
    CSkinChangeWidget* chooser = CSkinChangeWidget::instance();
    // Read before the window is activated, so the choice below rests on the state the user left it
    // in.
    const bool minimized = chooser->isMinimized();
    chooser->activateWindow();
    if (minimized) {
        chooser->showNormal();
    } else {
        CommonFun::moveToScreenCenter(chooser);
        chooser->show();
    }
    // The first opening is saved, so initSkin does not create the hints at the next start. Both
    // pointers are cleared because the objects are deleted here; deleting a null one does nothing.
    if (!m_skinWidgetOpened) {
        CUserConfig::setSkinWidgetOpen(true);
        m_skinWidgetOpened = true;
        delete m_skinDot;
        m_skinDot = nullptr;
        delete m_skinTip;
        m_skinTip = nullptr;
    }
}
