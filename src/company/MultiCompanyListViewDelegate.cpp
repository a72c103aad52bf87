/*
 * Paints a company row by hand: a round picture on the left, the name above the code beside it,
 * and a mark glyph to the right. Text and colours come from the roles set by MultiCompanyListView.
 * Painting also records the view, so that when the picture cache later reports a loaded picture
 * the viewport is repainted and the row can pick it up.
 */
#include "company/MultiCompanyListViewDelegate.h"

#include "company/MultiCompanyListView.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "common/PictureCache.h"
#include "constants/LayoutConstants.h"
#include "ctrls/HeadPicture.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPainter>
#include <QStandardItemModel>
#include <QTextOption>

namespace {

const QString kCompanyIcon = QStringLiteral("Resources/images/LoginWindow/icon_company.png");
const QString kFallbackIcon = QStringLiteral("Resources/images/FriendDetail/ic_portrait_server_90.png");
const QColor kCurrentColour(0x34, 0xBB, 0x9C);
const QColor kNameColour(0x33, 0x33, 0x33);
const QColor kDetailColour(0x99, 0x99, 0x99);

// The size is given unscaled; DpiScale converts it to the pixel size actually used.
QFont textFont(int pixelSize)
{
    QFont font(QStringLiteral("微软雅黑"));
    font.setPixelSize(DpiScale::scaleValue(pixelSize));
    return font;
}

} // namespace

MultiCompanyListViewDelegate::MultiCompanyListViewDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    HeadPicture::preload(kFallbackIcon);
    if (PictureCache* cache = PictureCache::instance()) {
        // The lambda doesn't check which picture arrived, so each report repaints the whole
        // viewport. Passing this as context drops the connection when the delegate is destroyed.
        connect(cache, &PictureCache::pictureReady, this, [this]() {
            if (m_view)
                m_view->viewport()->update();
        });
    }
}

QPixmap MultiCompanyListViewDelegate::companyPicture(qreal ratio) const
{
    // Read by content and never renamed, off the GUI thread: painting never touches the files.
    return HeadPicture::shown(QFileInfo(kCompanyIcon).absoluteFilePath(), QSize(COMPANY_AVATAR_SIZE, COMPANY_AVATAR_SIZE),
                              ratio, PictureFile::Circle, kFallbackIcon);
}

// The base paint is not called, so no standard selection or hover background appears. Rows whose
// model is not a QStandardItemModel are left blank, and that check returns before save(), keeping
// save and restore paired.
void MultiCompanyListViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    auto* model = qobject_cast<const QStandardItemModel*>(index.model());
    if (!model || !model->itemFromIndex(index))
        return;
    const QRect r = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);

    const QRect picture(r.x(), r.y() + COMPANY_AVATAR_TOP, COMPANY_AVATAR_SIZE, COMPANY_AVATAR_SIZE);
    // Recorded before the picture is requested, so a load that finishes later has a viewport to
    // update.
    if (auto* view = qobject_cast<QAbstractItemView*>(const_cast<QWidget*>(option.widget)))
        m_view = view;
    const QPixmap round = companyPicture(painter->device()->devicePixelRatioF());
    if (!round.isNull())
        painter->drawPixmap(picture, round);

    // QRect::right() is the last column inside the rectangle, hence the + 1: with x 10 and width
    // 40 it gives 49, and the next free column is 50. bottom() below works the same way.
    const QRect name(picture.right() + 1 + COMPANY_TEXT_GAP, r.y() + COMPANY_NAME_TOP, COMPANY_NAME_WIDTH,
                     COMPANY_NAME_HEIGHT);
    const QRect code(name.x(), name.bottom() + 1, COMPANY_DETAIL_WIDTH, COMPANY_DETAIL_HEIGHT);
    const QRect mark(name.right() + 1 + COMPANY_MARK_GAP, r.y() + COMPANY_MARK_TOP, COMPANY_MARK_SIZE,
                     COMPANY_MARK_SIZE);

    const bool current = index.data(MultiCompanyListView::RoleIsCurrentCompany).toBool();
    const QString companyCode = index.data(MultiCompanyListView::RoleCompanyCode).toString();
    const QString companyName = index.data(MultiCompanyListView::RoleCompanyName).toString();

    QFont font = textFont(14);
    painter->setFont(font);
    painter->setPen(current ? kCurrentColour : kNameColour);
    // An empty code means the personal account: a translated label replaces the name, and the
    // second line shows "user". Otherwise the text is shortened with the metrics of the font just
    // set, so it fits its rectangle.
    const QString nameText = companyCode.isEmpty()
                                 ? QCoreApplication::translate("MultiCompanyListViewDelegate", "personalAccount")
                                 : InertText::elided(companyName, QFontMetrics(font), name.width());
    painter->drawText(name, nameText, QTextOption());

    font = textFont(12);
    painter->setFont(font);
    painter->setPen(current ? kCurrentColour : kDetailColour);
    const QString codeText = companyCode.isEmpty()
                                 ? QStringLiteral("user")
                                 : InertText::elided(companyCode, QFontMetrics(font), code.width());
    painter->drawText(code, codeText, QTextOption());

    QFont icon = CommonFun::getIconFont();
    icon.setPixelSize(DpiScale::scaleValue(14));
    painter->setFont(icon);
    // The glyph keeps the pen of the code line, so it is kCurrentColour for the current company
    // and kDetailColour otherwise. Both code points are in the Unicode private use area and depend
    // on the icon font set above.
    painter->drawText(mark, QString(QChar(current ? 0xF6A0 : 0xF639)), QTextOption());
    painter->restore();
}
