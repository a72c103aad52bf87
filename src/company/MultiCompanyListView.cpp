/*
 * Shows one row per company and turns a mouse release on a row into a signal carrying that
 * company's full entry. setCompanyList fills the model the delegate paints from, plus two maps
 * keyed by company code. A release reads the code from the row under the cursor and looks the
 * entry up in those maps, so model and maps have to be rebuilt together.
 */
#include "company/MultiCompanyListView.h"

#include "company/MultiCompanyListViewDelegate.h"
#include "common/CLogManger.h"
#include "common/CommonFun.h"
#include "constants/LayoutConstants.h"
#include "constants/StyleConstants.h"
#include "notify/PopupText.h"

#include <QEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

constexpr int kSortRole = Qt::UserRole + 6;

} // namespace

MultiCompanyListView::MultiCompanyListView(QWidget* parent)
    : QListView(parent), m_pItemModel(new QStandardItemModel), m_pDelegate(new MultiCompanyListViewDelegate)
{
    m_pItemModel->setSortRole(kSortRole);
    setModel(m_pItemModel.get());
    setItemDelegate(m_pDelegate.get());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAttribute(Qt::WA_MouseTracking);
    setFocusPolicy(Qt::NoFocus);
    setResizeMode(QListView::Adjust);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionRectVisible(false);
    installEventFilter(this);
}

MultiCompanyListView::~MultiCompanyListView()
{
    // The view lets go of model and delegate before they are released.
    removeEventFilter(this);
    setItemDelegate(nullptr);
    setModel(nullptr);
}

void MultiCompanyListView::setCompanyList(QList<MULTIPLEVCARD> list)
{
    IMLOG_DEBUG << "entry fun MultiCompanyListView::setCompanyList " << list.size() << "\n";
    // Clearing the model deletes its items, so the pointers in m_mapCodeItems would dangle if that
    // map were not emptied here too.
    m_pItemModel->clear();
    m_mapCodeItems.clear();
    m_mapCodeCards.clear();
    const QString currentCode = CommonFun::getCompanyCode();
    for (const MULTIPLEVCARD& card : list) {
        auto* item = new QStandardItem;
        item->setSizeHint(QSize(COMPANY_ROW_WIDTH, COMPANY_ROW_HEIGHT));
        item->setData(card.companyCode, RoleCompanyCode);
        item->setData(card.companyName, RoleCompanyName);
        // The delegate reads this back with toBool(). An entry with an empty code counts as
        // current when getCompanyCode() is empty as well.
        item->setData(card.companyCode == currentCode ? 1u : 0u, RoleIsCurrentCompany);
        // Shown as written: a name that looks like markup is escaped, a plain one stays plain.
        const QString tipName = InertText::cut(card.companyName, InertText::kToolTipChars);
        item->setToolTip(InertText::toolTip(CommonFun::wrapTextByCharCount(tipName, 50)));
        m_pItemModel->appendRow(item);
        // If two entries share a code, both get a row but the maps keep the later one, so a click
        // on either row emits that later entry.
        m_mapCodeItems[card.companyCode] = item;
        m_mapCodeCards[card.companyCode] = card;
    }
    update();
    const int height = qMin(list.size() * COMPANY_ROW_HEIGHT, maximumHeight());
    setFixedHeight(height);
    IMLOG_DEBUG << "exit fun MultiCompanyListView::setCompanyList" << "\n";
}

void MultiCompanyListView::mouseReleaseEvent(QMouseEvent* event)
{
    // A right-button release ends here: neither the base class nor the signal sees it.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QListView::mouseReleaseEvent(event);
    // The release position decides the row, not the press position; below the last row the index
    // is invalid and nothing is emitted.
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || !qobject_cast<QStandardItemModel*>(model()))
        return;
    const QString code = index.data(RoleCompanyCode).toString();
    if (m_mapCodeCards.contains(code) && m_mapCodeItems.value(code))
        emit signal_ItemClicked(m_mapCodeCards.value(code));
}

// The view filters its own events, restyling the scroll bar as the pointer enters or leaves. The
// event still goes to the base filter, whose result decides whether delivery continues.
bool MultiCompanyListView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::Enter)
            verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_HOVER);
        else if (event->type() == QEvent::Leave)
            verticalScrollBar()->setStyleSheet(QSS_SCROLLBAR_IDLE);
    }
    return QListView::eventFilter(watched, event);
}
