/*
 * Hands slow or platform-bound chores of the main window to helpers: a free-space check, a
 * resource clean-up, a taskbar alert and the fitting of the remembered window geometry. Both disk
 * slots end in one check, whose warning comes back through the event loop and is only counted and
 * logged.
 */
#include "mainwindow/CMainWindowNew.h"

#include "appcore/CCheckDiskFreeSpace.h"
#include "appcore/ClearRes.h"
#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/DpiScale.h"
#include "mainwindow/MainWindowGeometry.h"

#include <QApplication>

void CMainWindowNew::slot_checkDiskFreeSpace()
{
    checkDiskFreeSpace();
}

void CMainWindowNew::slot_checkDiskTimeOut()
{
    checkDiskFreeSpace();
}

void CMainWindowNew::checkDiskFreeSpace()
{
    // The checker deletes itself after its one run.
    auto* checker = new CCheckDiskFreeSpace(nullptr);
    if (m_diskSpaceProvider)
        checker->setFreeSpaceProvider(m_diskSpaceProvider);
    // Connected before start() so that no warning is missed; queued, so the slot runs later from
    // this window's event loop.
    connect(checker, &CCheckDiskFreeSpace::signal_noFreeSpace, this, &CMainWindowNew::slot_noFreeSpace,
            Qt::QueuedConnection);
    checker->start();
}

void CMainWindowNew::slot_noFreeSpace()
{
    // Nothing is shown for it; counted so that the warning can be seen arriving.
    ++m_noFreeSpaceWarnings;
    IMLOG_INFO << "CMainWindowNew::slot_noFreeSpace" << "\n";
}

void CMainWindowNew::flashWindow()
{
    if (isActiveWindow())
        return;
    if (m_attentionHook)
        m_attentionHook();
    else
        QApplication::alert(this);
}

void CMainWindowNew::clearResources()
{
    auto* clear = new ClearRes(nullptr);
    // The exclusions must be in place before the run starts.
    clear->setExcludeList(MainEventProcess::sendAppTaskList());
    clear->start(QThread::InheritPriority);
}

void CMainWindowNew::fitNormalGeometry()
{
    m_normalGeometry = MainWindowGeometry::restoredGeometry(m_normalGeometry, availableArea(screenNumber()),
                                                            DpiScale::scaleSize(QSize(890, 620)));
}
