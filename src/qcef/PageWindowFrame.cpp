/*
 * Assembles a fixed-size window around one web view and hands back pointers to its parts, leaving
 * the window itself to connect the buttons and handle events. The widgets are parented under the
 * window and are destroyed with it, so the pointers must not outlive it. A separate helper tells
 * whether an input method is still composing text.
 */
#include "qcef/PageWindowFrame.h"

#include "common/CommonFun.h"
#include "ctrls/CBaseFormEx.h"
#include "ctrls/CIconButtonEx.h"
#include "ctrls/CMacMinMaxButton.h"
#include "qcef/QCommCefView.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

// The window must not have a layout yet, because Qt refuses a second one. The context should be
// the one under which the caller's "close" and "min" texts are translated.
PageWindowFrame PageWindowFrame::build(QWidget* window, const char* translationContext)
{
    PageWindowFrame f;
    window->resize(400, 600);
    window->setFixedSize(400, 600);
    auto* outer = new QHBoxLayout(window);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    f.bgWidget = new CBaseFormEx(window);
    f.bgWidget->setObjectName(QStringLiteral("bgWidget"));
    outer->addWidget(f.bgWidget);
    auto* body = new QVBoxLayout(f.bgWidget);
    body->setObjectName(QStringLiteral("verticalLayout"));
    body->setSpacing(0);
    body->setContentsMargins(3, 3, 3, 3);

    f.webEngineView = new QCommCefView(f.bgWidget);
    f.webEngineView->setObjectName(QStringLiteral("webEngineView"));
    body->addWidget(f.webEngineView);

    f.titleWidget = new QWidget(f.bgWidget);
    f.titleWidget->setObjectName(QStringLiteral("titleWidget"));
    f.titleWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    f.titleWidget->setMinimumSize(0, 30);
    f.titleWidget->setMaximumSize(16777215, 30);
    f.titleWidget->setMouseTracking(true);
    auto* title = new QHBoxLayout(f.titleWidget);
    title->setObjectName(QStringLiteral("horizontalLayout"));
    title->setSpacing(1);
    // Only the left margin keeps the style's default; the other three are fixed.
    title->setContentsMargins(title->contentsMargins().left(), 4, 5, 4);
    f.macMinMaxWidget = new CMacMinMaxButton(f.titleWidget);
    f.macMinMaxWidget->setObjectName(QStringLiteral("macMinMaxWidget"));
    f.macMinMaxWidget->setMinimumSize(48, 0);
    f.macMinMaxWidget->setMaximumSize(48, 16777215);
    title->addWidget(f.macMinMaxWidget);
    title->addItem(new QSpacerItem(302, 19, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Goes through the addresses of the two fields, so each new button is stored in the result;
    // the order also puts minimise left of close.
    for (CIconButtonEx** button : {&f.btnMin, &f.btnClose}) {
        *button = new CIconButtonEx(f.titleWidget);
        (*button)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        (*button)->setFixedSize(24, 24);
        (*button)->setMouseTracking(true);
        (*button)->setFocusPolicy(Qt::NoFocus);
        (*button)->setIconSize(QSize(18, 18));
        (*button)->setFlat(true);
        title->addWidget(*button);
    }
    f.btnMin->setObjectName(QStringLiteral("btnMin"));
    f.btnClose->setObjectName(QStringLiteral("btnClose"));
    // Added after the web view, so the title strip lies below the page.
    body->addWidget(f.titleWidget);

    // The body is not laid out yet: its title height is the height it was made with.
    f.bgWidget->setTitleHeight(f.bgWidget->height());
    f.bgWidget->setSkin(CommonFun::getSysUIData());
    f.btnClose->setIconText(QString(QChar(0xE62C)), 12, 3);
    f.btnClose->setToolTip(QCoreApplication::translate(translationContext, "close"));
    f.btnMin->setIconText(QString(QChar(0xE62A)), 12, 2);
    f.btnMin->setToolTip(QCoreApplication::translate(translationContext, "min"));
    f.macMinMaxWidget->hide();
    return f;
}

// True while text is only being composed: a preedit of "ni" with nothing committed counts. An
// event that commits text does not, even if it carries a new preedit, and neither does one with
// both strings empty.
bool PageWindowFrame::holdsComposition(const QEvent* event)
{
    if (event->type() != QEvent::InputMethod)
        return false;
    // The cast relies on the type check above.
    const auto* im = static_cast<const QInputMethodEvent*>(event);
    return !im->preeditString().isEmpty() && im->commitString().isEmpty();
}
