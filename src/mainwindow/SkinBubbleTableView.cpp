/*
 * Fills a three-column grid with the chat-bubble packs and applies the one the user clicks.
 * initData loads the pack list into m_listBubble and builds the cells from it, so it has to run
 * before a click can find its pack. On a mouse release the pack's images and margins are laid over
 * a copy of the current skin, which is stored, broadcast and then reported to the log.
 */
#include "mainwindow/SkinBubbleTableView.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"

#include <QMouseEvent>

SkinBubbleTableView::SkinBubbleTableView(QWidget* parent)
    : SkinGridView(parent)
{
}

void SkinBubbleTableView::initData()
{
    m_listBubble = CommonFun::getBubbleList();
    QList<Cell> packs;
    for (const BubblePackData& pack : m_listBubble)
        packs << Cell{pack.packName, pack.previewImage, pack.packId};
    // One header row plus the pack rows rounded up: 7 packs give (7 + 2) / 3 + 1 = 4 rows.
    resetGrid((packs.size() + 2) / 3 + 1);
    addSection(0, tr("bubbleSet"), packs);
}

bool SkinBubbleTableView::picksAllowed() const
{
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    return cache && cache->m_bAirBubbleMode;
}

void SkinBubbleTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QString id;
    if (picksAllowed() && pickedId(event, &id)) {
        SysUIData skin = CommonFun::getSysUIData();
        IMLOG_INFO << "SkinBubbleTableView::mouseReleaseEvent----------strPackId=" << id << "\n";
        if (!id.isEmpty()) {
            IMLOG_INFO << "SkinBubbleTableView::mouseReleaseEvent----------m_listBubble.size=" << m_listBubble.size()
                       << "\n";
            // Only the bubble parts and the theme folder of the copy change, so the rest of the
            // current theme stays. Should two packs share an id, the later one wins, since the
            // loop runs on.
            for (const BubblePackData& pack : m_listBubble) {
                if (pack.packId != id)
                    continue;
                // The paddings follow from the borders the image setters derive.
                skin.setRightBubbleImage(pack.rightBubbleImage);
                skin.setRightBubblePadding(pack.rightBubbleMargin);
                skin.setLeftBubbleImage(pack.leftBubbleImage);
                skin.setLeftBubblePadding(pack.leftBubbleMargin);
                skin.setThemeFolder(id);
                CommonFun::setSysUIData(skin);
                CUserConfig::setChatBubble(id);
            }
            IMLOG_INFO << "SkinBubbleTableView::mouseReleaseEvent----------skindata.packid=" << skin.getThemeFolder()
                       << "\n";
            MainEventProcess::broadcastSkinChange(skin);
            // The theme is read back after the store, so the log gets the theme in force next to
            // the newly picked bubble.
            reportChoice(CommonFun::getSysUIData().getPackId(), id);
        }
    }
    SkinGridView::mouseReleaseEvent(event);
}
