/*
 * Draws one navigation button and reports presses on it. The id and the selected flag are the
 * whole state: updateIcon turns them, together with the current skin, into either a scaled picture
 * or a coloured font glyph on a single label. It runs when the button is shown and when the skin
 * changes. Code that alters the id or m_selected on a visible button has to call updateIcon
 * itself, since neither triggers a redraw.
 */
#include "mainwindow/ContactBtn.h"

#include "appcore/MainSignalSender.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "records/SysUIData.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// Unselected glyphs by id; the selected twin is the same code point with E turned into F,
// except for the settings and meeting buttons.
constexpr ushort kGlyphs[] = {0xE73E, 0xE740, 0xE741, 0xE743, 0xE685, 0xE742, 0xE6FD,
                              0xE615, 0xE733, 0xE677, 0xE618, 0xE6FC, 0xE703};

// Covers just the ids that updateIcon draws as pictures; another id yields an empty name.
QString skinPicture(const SysUIData& skin, int btnType, bool selected)
{
    switch (btnType) {
    case 0:
        return selected ? skin.chatIconPress : skin.chatIcon;
    case 1:
        return selected ? skin.mainListIconPress : skin.mainListIcon;
    case 2:
        return selected ? skin.applicationIconPress : skin.applicationIcon;
    case 3:
        return selected ? skin.socialityIconPress : skin.socialityIcon;
    case 5:
        return selected ? skin.workBenchIconPress : skin.workBenchIcon;
    default:
        return QString();
    }
}

} // namespace

ContactBtn::ContactBtn(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ContactBtn"));
    resize(94, 32);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setMouseTracking(true);
    setStyleSheet(QString());
    horizontalLayout = new QHBoxLayout(this);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("iconLabel"));
    iconLabel->setCursor(Qt::PointingHandCursor);
    iconLabel->setMouseTracking(true);
    iconLabel->setFocusPolicy(Qt::NoFocus);
    iconLabel->setAlignment(Qt::AlignCenter);
    horizontalLayout->addWidget(iconLabel);

    // The label fills the button, so presses are picked up there, by eventFilter.
    iconLabel->installEventFilter(this);
    connect(MainSignalSender::getInstance(), &MainSignalSender::signal_skinChange, this,
            &ContactBtn::slot_skinChange);
}

ContactBtn::~ContactBtn() = default;

ushort ContactBtn::glyphFor(int btnType, bool selected)
{
    // The table has 13 entries, so ids 0 to 12 are valid; -1 or 13 gives 0.
    if (btnType < 0 || btnType >= int(sizeof(kGlyphs) / sizeof(kGlyphs[0])))
        return 0;
    if (!selected)
        return kGlyphs[btnType];
    // Adding the offset would give 0xF6FD for id 6 and 0xF703 for id 12, so these two are answered
    // before the general rule.
    if (btnType == 6)
        return 0xF605;
    if (btnType == 12)
        return 0xF672;
    // For id 0 this makes 0xE73E into 0xF73E.
    return ushort(kGlyphs[btnType] + 0x1000);
}

void ContactBtn::showGlyph(ushort glyph, const QString& colour, int pixelSize)
{
    iconLabel->setPixmap(QPixmap());
    iconLabel->setText(QString(QChar(glyph)));
    // The first arg fills %1 with the colour, the second %2 with the size, giving for example
    // color:#CDEBE6;font-size:16px before scaling.
    iconLabel->setStyleSheet(DpiScale::scaleStyleSheet(m_iconStyle.arg(colour).arg(pixelSize)));
}

void ContactBtn::updateIcon()
{
    const QFont iconFont = CommonFun::getIconFont();
    setFont(iconFont);
    iconLabel->setFont(iconFont);
    const SysUIData skin = CommonFun::getSysUIData();
    switch (m_btnType) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 5:
        // Under this pack the picture ids become glyphs as well, larger and with their own
        // unselected colour.
        if (skin.packId == QLatin1String("NewYear")) {
            showGlyph(glyphFor(m_btnType, m_selected), m_selected ? QStringLiteral("#ffffff") : QStringLiteral("#f4a01a"), 30);
        } else {
            const int side = DpiScale::scaleValue(32);
            const QPixmap picture(skinPicture(skin, m_btnType, m_selected));
            // Text and style left from a glyph are cleared before the picture is set. A QLabel
            // holds one kind of content, so calling setText afterwards would wipe the picture.
            iconLabel->setText(QString());
            iconLabel->setStyleSheet(QString());
            // A picture that fails to load leaves the label empty instead of showing the previous
            // icon.
            iconLabel->setPixmap(picture.isNull() ? QPixmap()
                                                  : picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        }
        break;
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
        showGlyph(glyphFor(m_btnType, m_selected), m_selected ? QStringLiteral("#ffffff") : QStringLiteral("#CDEBE6"), 16);
        break;
    // An unknown id leaves the label's content untouched.
    default:
        break;
    }
}

bool ContactBtn::eventFilter(QObject* watched, QEvent* event)
{
    // The type test comes first because the cast is valid only for mouse events. The signal goes
    // out on the press, not the release, and the event then continues to the label.
    if (watched == iconLabel && event->type() == QEvent::MouseButtonPress
        && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        emit sign_btnClicked(m_btnType);
    return QWidget::eventFilter(watched, event);
}

void ContactBtn::showEvent(QShowEvent* event)
{
    updateIcon();
    QWidget::showEvent(event);
}

void ContactBtn::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
}

void ContactBtn::slot_skinChange(const SysUIData&)
{
    // The skin passed in is ignored; updateIcon fetches the current one itself.
    updateIcon();
}
