/*
 * Fetches the current campaign event and shows it as an icon widget near the window's bottom right
 * corner. An icon already on disk is shown at once; otherwise the event waits in
 * m_pendingFestivalApps under its app code until the download is reported. One widget at most is
 * kept, in m_festivalWidget. The last slot passes the cloud promotion setting on to the emoticon
 * picker.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/MainEventProcess.h"
#include "common/DpiScale.h"
#include "emoticon/CImageSelect.h"
#include "facelogin/ProgrammersDay.h"
#include "http/CHttpApplicationOperationNew.h"

#include <QFileInfo>

void CMainWindowNew::slot_getEventInfo()
{
    auto* request = new CHttpApplicationOperationNew(nullptr);
    connect(request, &CHttpApplicationOperationNew::signal_getEventinfoFinish, this,
            &CMainWindowNew::slot_getEventInfoFinish);
    // The request reports once and is not kept.
    connect(request, &CHttpApplicationOperationNew::signal_getEventinfoFinish, request, &QObject::deleteLater);
    request->getEventInfo();
}

void CMainWindowNew::slot_getEventInfoFinish(bool ok, CApplicationDataNew app)
{
    // Without a link or an icon there is nothing to show, so a widget left from an earlier answer
    // is removed too.
    if (!ok || app.getPcUrl().isEmpty() || app.getIconPath().isEmpty()) {
        delete m_festivalWidget;
        m_festivalWidget = nullptr;
        return;
    }
    if (QFileInfo::exists(app.getIconPath())) {
        slot_showFestivalIcon(app.getName(), app.getPcUrl(), app.getIconPath());
        return;
    }
    // Stored before the download is asked for, so that a result reported at once still finds its
    // event.
    m_pendingFestivalApps.insert(app.getAppCode(), app);
    MainEventProcess::getHeadImagePath(app.getAppCode(), app.getIconPath(), 3, QString());
}

void CMainWindowNew::slot_notifyDownloadAppIconResult(QString appCode, QString iconPath)
{
    // Results for icons that no event waits for are ignored. take() removes the entry, so a second
    // report for the same code ends here as well.
    if (!m_pendingFestivalApps.contains(appCode))
        return;
    const CApplicationDataNew app = m_pendingFestivalApps.take(appCode);
    // If the file is not there, the event is dropped, since its entry is already gone.
    if (QFileInfo::exists(iconPath))
        slot_showFestivalIcon(app.getName(), app.getPcUrl(), iconPath);
}

void CMainWindowNew::slot_showFestivalIcon(QString strTitle, QString strFestivalUrl, QString strIcon)
{
    // A widget already showing stays; a new event does not replace it.
    if (strFestivalUrl.isEmpty() || strIcon.isEmpty() || m_festivalWidget)
        return;
    auto* festival = new ProgrammersDay(strTitle, strFestivalUrl, strIcon, this);
    m_festivalWidget = festival;
    festival->show();
    const int margin = DpiScale::scaleValue(50);
    // Screen coordinates: at 100% scale a window at x 100, 1000 wide, puts an 80 wide widget at
    // 100 + 1000 - 80 - 50 = 970.
    festival->move(x() + width() - festival->width() - margin, y() + height() - festival->height() - margin);
    festival->updateOffset();
    connect(festival, &ProgrammersDay::signal_clickActivityWidget, this, &CMainWindowNew::slot_openProgramers);
}

void CMainWindowNew::followFestivalWidget()
{
    // The cast gives null when no widget is shown, and nothing happens.
    if (auto* festival = qobject_cast<ProgrammersDay*>(m_festivalWidget))
        festival->followParent(this);
}

void CMainWindowNew::slot_getCloudPromotionEnableFinished(bool ok, int code, bool enabled, const QString& text,
                                                          const QString& other)
{
    Q_UNUSED(other);
    if (ok && code == 0) {
        m_cloudPromotionEnabled = enabled;
        m_cloudPromotionText = text;
    }
    // Told after a failed answer too, and then with the values kept from before.
    if (m_emoticonPicker)
        m_emoticonPicker->downloadEmoticonPicture(m_cloudPromotionEnabled, m_cloudPromotionText);
}
