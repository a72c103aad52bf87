/*
 * Shows the themes in two sections and applies the one the user clicks. initData keeps the theme
 * list in m_listSkinData, and the release handler looks the clicked id up in it. A found theme
 * replaces the whole current skin and also sets the user's chat bubble, unlike a pick in the
 * bubble grid, which leaves the theme alone.
 */
#include "mainwindow/SkinSelectTableView.h"

#include "appcore/MainEventProcess.h"
#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CommonFun.h"

#include <QMouseEvent>

namespace {

SkinGridView::Cell themeCell(const SysUIData& theme)
{
    return {theme.getPackName(), theme.getPreviewBG(), theme.getPackId()};
}

} // namespace

SkinSelectTableView::SkinSelectTableView(QWidget* parent)
    : SkinGridView(parent)
{
}

void SkinSelectTableView::initData()
{
    m_listSkinData = CommonFun::getSkinList();
    QList<Cell> colours;
    QList<Cell> personal;
    for (const SysUIData& theme : m_listSkinData)
        (theme.getIsSkinPack() ? personal : colours) << themeCell(theme);
    // Each section rounds up on its own, and the 2 stands for the header rows: 4 colour and 1
    // personality theme give 2 + 1 + 2 = 5 rows, with the second header in row 3.
    const int rows = (colours.size() + 2) / 3 + (personal.size() + 2) / 3 + 2;
    resetGrid(rows);
    const int next = addSection(0, tr("themecolor"), colours);
    addSection(next, tr("themepersonality"), personal);
}

void SkinSelectTableView::mouseReleaseEvent(QMouseEvent* event)
{
    QString id;
    if (pickedId(event, &id) && !id.isEmpty()) {
        SysUIData skin = CommonFun::getSysUIData();
        IMLOG_INFO << "SkinSelectTableView::mouseReleaseEvent----------strPackId=" << id << "\n";
        IMLOG_INFO << "SkinSelectTableView::mouseReleaseEvent----------m_listSkinData.size="
                   << m_listSkinData.size() << "\n";
        for (const SysUIData& theme : m_listSkinData) {
            if (theme.getPackId() == id) {
                skin = theme;
                CommonFun::setSysUIData(skin);
                CUserConfig::setSkinName(id);
                CUserConfig::setChatBubble(id);
                break;
            }
        }
        IMLOG_INFO << "SkinSelectTableView::mouseReleaseEvent----------skindata.packid=" << skin.getPackId() << "\n";
        MainEventProcess::broadcastSkinChange(skin);
        // A theme brings its own bubble, so the same id is reported for both.
        reportChoice(id, id);
    }
    SkinGridView::mouseReleaseEvent(event);
}
