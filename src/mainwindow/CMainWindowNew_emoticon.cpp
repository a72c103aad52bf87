/*
 * Shows the emoticon picker and the add-emoticon window, and passes cloud emoticon work on to
 * CEmoticonManager. Both windows are obtained on first need and then reused, so the other methods
 * test m_emoticonPicker for null before asking about its state. Messages to the user go through
 * one modal tip box.
 */
#include "mainwindow/CMainWindowNew.h"

#include "ctrls/ErrorMessage.h"
#include "emoticon/AddEmoSelectWidget.h"
#include "emoticon/CEmoticonManager.h"
#include "emoticon/CImageSelect.h"
#include "common/CommonFun.h"
#include "records/EmoticonData.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

bool CMainWindowNew::isEmoticonPickerVisible() const
{
    return m_emoticonPicker && m_emoticonPicker->isVisible();
}

void CMainWindowNew::showEmoticonPicker(const QString& target, int x, int y, int mode, bool extraButtons,
                                        bool clampToScreen)
{
    if (!m_emoticonPicker) {
        m_emoticonPicker = CImageSelect::instance();
        m_emoticonPicker->downloadEmoticonPicture(m_cloudPromotionEnabled, m_cloudPromotionText);
    }
    m_emoticonPicker->showPicker(target, mode);
    if (clampToScreen) {
        // The screen is the one under the mouse pointer, not the one holding x and y. Only the
        // right edge is limited: with right 1919 and a picker 400 wide, x 1700 becomes 1519.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (screen) {
            const int right = screen->availableGeometry().right();
            if (x > right - m_emoticonPicker->width())
                x = right - m_emoticonPicker->width();
        }
    }
    // The picker sits above y when it fits: height 420 and y 500 give 80, while y 300 would give
    // -120, so its top goes to 300 instead.
    int top = y - m_emoticonPicker->height();
    if (top < 0)
        top = y;
    m_emoticonPicker->move(x, top);
    m_emoticonPicker->refreshGroups();
    m_emoticonPicker->setExtraButtonsVisible(extraButtons);
}

void CMainWindowNew::showAddEmoticonWidget(const QStringList& files)
{
    if (!m_addEmoticonWidget) {
        m_addEmoticonWidget = new AddEmoSelectWidget(nullptr);
        connect(m_addEmoticonWidget, &AddEmoSelectWidget::signal_picNotexist, this, &CMainWindowNew::slot_picNotexist);
    }
    if (!m_emoticonPicker)
        m_emoticonPicker = CImageSelect::instance();
    m_addEmoticonWidget->setEmoticonFiles(files);
    CommonFun::moveToScreenCenter(m_addEmoticonWidget);
    m_addEmoticonWidget->show();
}

void CMainWindowNew::addCloudImages(const QStringList& files)
{
    if (m_emoticonPicker && m_emoticonPicker->isCloudLoading()) {
        showTipBox(tr("loadingCloudImg"));
        return;
    }
    CEmoticonManager::instance()->addCloudEmoticons(files);
}

void CMainWindowNew::slot_picNotexist()
{
    showTipBox(tr("noexistpicture"));
}

void CMainWindowNew::showTipBox(const QString& message)
{
    // The box lives on this stack frame; as the timer's context it also cancels a callback still
    // pending when it is destroyed.
    ErrorMessage box(QString(), QStringLiteral("确定"), nullptr);
    // The box runs modally inside setErrorMsg; the runner sees it once shown.
    if (m_messageRunner)
        QTimer::singleShot(0, &box, [this, &box] { runMessage(&box); });
    box.setErrorMsg(tr("tip"), message);
}

void CMainWindowNew::relayEmoticonTask(int number, const QList<CloudEmotionData>& list, const QString& text)
{
    // Tasks are dropped unless the picker exists and its cloud page is shown or loading.
    if (m_emoticonPicker && (m_emoticonPicker->isCloudShown() || m_emoticonPicker->isCloudLoading()))
        CEmoticonManager::instance()->queueEmoticonTask(number, list, text);
}
