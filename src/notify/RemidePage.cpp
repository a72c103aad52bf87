/*
 * Shows birthday, hire and event reminders as pages of one frameless window, with arrows, markers
 * and links. showReminders() clears the previous showing, builds the pages it can and queues
 * downloads for event pictures not yet on disk; slot_downloadFinished() adds those pages as they
 * arrive. Pages keep their index in stackedWidget until the next reset, while m_pageOrder maps the
 * shown position to that index and m_linkMap is keyed by the index. Each page has one marker, so
 * m_dots and m_pageOrder grow together. What was shown is stored in the user's configuration, so
 * that it is not shown again.
 */
#include "notify/RemidePage.h"

#include "common/CLogManger.h"
#include "common/CUserConfig.h"
#include "common/CommonFun.h"
#include "common/DpiScale.h"
#include "common/InertText.h"
#include "constants/OutsideBounds.h"
#include "ctrls/PictureLabelBinder.h"
#include "http/CHttpFunNew.h"
#include "http/CHttpGetThirdPartyRealLink.h"
#include "http/ViewDownloads.h"
#include "platform/system/SystemProbe.h"
#include "records/HttpRequestData.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

RemidePage* s_remidePage = nullptr;

const QSize kPageSize(880, 610);
// Unscaled margin of the side, button and marker rows: a side arrow (52 wide) ends before
// the pages' text starts (60 in).
const int kSideMargin = 7;

// Expects relative to start with a slash, since it is appended directly to the executable's
// folder. The result does not depend on the working directory.
QString programFile(const char* relative)
{
    return QCoreApplication::applicationDirPath() + QLatin1String(relative);
}

QPushButton* makeImageButton(QWidget* parent, const char* name, int side, const char* image, const char* hover)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(side, side);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus, a clicked button does not take the keyboard away from the window, whose
    // keyReleaseEvent() handles Escape and the arrow keys.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("QPushButton{border-image:url(%1);}QPushButton:hover{border-image:url(%2);}")
                              .arg(QLatin1String(image), QLatin1String(hover)));
    return button;
}

} // namespace

RemindHirePage::RemindHirePage(QWidget* parent)
    : QWidget(parent)
    , m_background(programFile("/Resources/images/Reminder/hirePage.png"))
{
    setFixedSize(DpiScale::scaleSize(kPageSize));
}

// Stretches the picture over the whole page whatever its own size. The pixmap is null when the
// file could not be loaded, and the page then has no background.
void RemindHirePage::paintEvent(QPaintEvent*)
{
    if (m_background.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint(0, 0), size()), m_background);
}

RemidePage* RemidePage::getInstance()
{
    if (!s_remidePage)
        s_remidePage = new RemidePage();
    return s_remidePage;
}

// The three style templates take a colour triple as %1 and an alpha as %2, so "0,0,0" and 77 give
// rgba(0,0,0, 77). They are filled in when a page or marker is made.
RemidePage::RemidePage()
    : QWidget(nullptr)
    , m_labelStyle(QStringLiteral("QLabel{font-family:Microsoft Yahei;font-size:16px;color: rgba(%1, %2);text-align:center;}"))
    , m_dotStyle(QStringLiteral("QLabel{background-color:rgba(%1, %2)}"))
    , m_currentDotStyle(QStringLiteral("QLabel{border-width:1px;border-style:solid;border-color:rgba(%1, %2)}"))
{
    m_pictures = new ViewDownloads(OutsideBounds::kViewDownloadsAtOnce, this);
    setupForm();
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint);
    setWindowTitle(tr("linkpage"));
    setMouseTracking(true);

    connect(closeBtn, &QPushButton::clicked, this, &RemidePage::slot_closeButtonClick);
    connect(btnCloseMac, &QPushButton::clicked, this, &RemidePage::slot_closeButtonClick);
    connect(nextPageBtn, &QPushButton::clicked, this, &RemidePage::slot_closeContinueButtonClick);
    connect(prePageBtn, &QPushButton::clicked, this, &RemidePage::slot_prePageClick);
    connect(pushButton, &QPushButton::clicked, this, &RemidePage::slot_openHireLink);
    prePageBtn->hide();
    pushButton->hide();

    // Scaling comes last because setupForm() gives its sizes unscaled. Pages and markers are
    // created after this call, so their builders must scale their own sizes, margins and style
    // sheets.
    DpiScale::scaleWidget(this);
}

RemidePage::~RemidePage()
{
    if (s_remidePage == this)
        s_remidePage = nullptr;
}

void RemidePage::setupForm()
{
    setObjectName(QStringLiteral("RemidePage"));
    setFixedSize(kPageSize);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setFixedSize(kPageSize);
    // Placeholder pages: reset() removes them before the first reminder page is added, so stack
    // indexes then start at 0.
    for (const char* name : {"page", "page_2"}) {
        auto* empty = new QWidget(stackedWidget);
        empty->setObjectName(QLatin1String(name));
        stackedWidget->addWidget(empty);
    }

    // The controls lie on a transparent layer above the pages.
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedSize(kPageSize);
    widget->setAttribute(Qt::WA_TranslucentBackground);
    auto* overlay = new QVBoxLayout(widget);
    overlay->setContentsMargins(0, 0, 0, 0);
    overlay->setSpacing(0);
    widget_4 = new QWidget(widget);
    widget_4->setObjectName(QStringLiteral("widget_4"));
    overlay->addWidget(widget_4);
    auto* column = new QVBoxLayout(widget_4);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    titlewidget_2 = new QWidget(widget_4);
    titlewidget_2->setObjectName(QStringLiteral("titlewidget_2"));
    // The height is exactly one 24 px button plus the 6 px margins above and below it.
    titlewidget_2->setFixedHeight(36);
    auto* title = new QHBoxLayout(titlewidget_2);
    title->setContentsMargins(6, 6, 6, 6);
    btnCloseMac = new QPushButton(titlewidget_2);
    btnCloseMac->setObjectName(QStringLiteral("btnCloseMac"));
    btnCloseMac->setFixedSize(24, 24);
    btnCloseMac->hide();
    title->addWidget(btnCloseMac);
    title->addStretch();
    closeBtn = makeImageButton(titlewidget_2, "closeBtn", 24, "Resources/images/CommonCtrls/guide_close.png",
                               "Resources/images/CommonCtrls/guide_close_hover.png");
    closeBtn->setFlat(true);
    closeBtn->setToolTip(tr("close"));
    title->addWidget(closeBtn);
    column->addWidget(titlewidget_2);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    leftWidget_2 = new QWidget(widget_4);
    leftWidget_2->setObjectName(QStringLiteral("leftWidget_2"));
    auto* left = new QVBoxLayout(leftWidget_2);
    // Margins are set, never the style's: those already follow the screen, and the scaling
    // below would count the screen twice.
    left->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    left->addStretch();
    prePageBtn = makeImageButton(leftWidget_2, "prePageBtn", 52, "Resources/images/CommonCtrls/guide_left.png",
                                 "Resources/images/CommonCtrls/guide_left_hover.png");
    left->addWidget(prePageBtn);
    left->addStretch();
    row->addWidget(leftWidget_2);

    widget_2 = new QWidget(widget_4);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedHeight(495);
    auto* middle = new QVBoxLayout(widget_2);
    middle->setContentsMargins(0, 0, 0, 0);
    // A spacer is not scaled with the widgets.
    middle->addItem(new QSpacerItem(20, DpiScale::scaleValue(432), QSizePolicy::Minimum, QSizePolicy::Fixed));
    widget_3 = new QWidget(widget_2);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setFixedHeight(60);
    auto* buttonRow = new QHBoxLayout(widget_3);
    buttonRow->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    buttonRow->addStretch();
    pushButton = new QPushButton(widget_3);
    pushButton->setObjectName(QStringLiteral("pushButton"));
    pushButton->setFixedSize(175, 48);
    buttonRow->addWidget(pushButton);
    buttonRow->addStretch();
    middle->addWidget(widget_3);
    row->addWidget(widget_2, 1);

    rightWidget_2 = new QWidget(widget_4);
    rightWidget_2->setObjectName(QStringLiteral("rightWidget_2"));
    auto* right = new QVBoxLayout(rightWidget_2);
    right->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    right->addStretch();
    nextPageBtn = makeImageButton(rightWidget_2, "nextPageBtn", 52, "Resources/images/CommonCtrls/guide_right.png",
                                  "Resources/images/CommonCtrls/guide_right_hover.png");
    right->addWidget(nextPageBtn);
    right->addStretch();
    row->addWidget(rightWidget_2);
    column->addLayout(row);

    widget_6 = new QWidget(widget_4);
    widget_6->setObjectName(QStringLiteral("widget_6"));
    labLayout = new QHBoxLayout(widget_6);
    labLayout->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    labLayout->setSpacing(4);
    labLayout->setAlignment(Qt::AlignCenter);
    column->addWidget(widget_6);
    column->addStretch();
    // Raised above the stack so that the buttons get their clicks. Mouse events that the layer's
    // plain widgets do not handle pass on to this window, which is how dragging and opening a
    // page's link work.
    widget->raise();
}

// Returns the window to having no pages, markers or links. It must run before new pages are added,
// because old entries in m_pageOrder and m_linkMap would point at the wrong stack indexes.
void RemidePage::reset()
{
    // Pictures of an earlier showing: what waits is forgotten, what runs is ended unheard.
    m_pictures->clear();
    m_dots.clear();
    m_pageOrder.clear();
    m_pendingLinks.clear();
    m_pendingIds.clear();
    m_linkMap.clear();
    m_eventIds.clear();
    m_hireLink.clear();
    m_curIndex = 0;
    // removeWidget() takes a page out of the stack without deleting it, hence the explicit delete.
    // The remaining pages move down, so index 0 is the next one until none is left.
    while (stackedWidget->count() > 0) {
        QWidget* page = stackedWidget->widget(0);
        stackedWidget->removeWidget(page);
        delete page;
    }
    // takeAt() hands over the layout item, and deleting an item does not delete its widget. Both
    // are therefore deleted here, the marker first.
    while (QLayoutItem* item = labLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// Builds the pages in the order of the list, while m_pageOrder decides the order the user sees. A
// reminder whose id is already stored gets no page and uses up no room. Without any page the
// window closes, but queued downloads go on and the first that succeeds opens it.
void RemidePage::showReminders(const QList<ReminderData>& reminders)
{
    IMLOG_DEBUG << "entry fun RemidePage::showReminders" << "\n";
    reset();
    const QString storedBirthday = CUserConfig::getBirthdayReminder();
    const QString storedHire = CUserConfig::getHireReminder();
    const QStringList knownList = CUserConfig::getEventRemindList();
    const QSet<QString> knownEvents(knownList.begin(), knownList.end());
    bool birthdayBuilt = false;
    // Pages built and pictures asked for: the rest of the service's list stays unshown, so a
    // later showing takes it in its turn.
    int taken = 0;
    for (const ReminderData& reminder : reminders) {
        const bool room = taken < OutsideBounds::kReminderPages;
        if (reminder.type == QLatin1String("birthday")) {
            // Only the last shown birthday id is stored, so a different id counts as new.
            if (reminder.id == storedBirthday || !room)
                continue;
            ++taken;
            addBirthdayPage(reminder);
            birthdayBuilt = true;
            CUserConfig::setBirthdayReminder(reminder.id);
            addMarker();
        } else if (reminder.type == QLatin1String("hire")) {
            if (reminder.id == storedHire || !room)
                continue;
            ++taken;
            QWidget* page = addHirePage(reminder);
            // The birthday page comes first, then the hire page, then events. For the list event,
            // hire, birthday the stack indexes are 0, 1, 2: the order grows from [0] to [1, 0] and
            // then, as addBirthdayPage() inserts at the front, to [2, 1, 0]. If the birthday came
            // earlier in the list, the hire page goes in at 1, behind it.
            m_pageOrder.insert(birthdayBuilt ? 1 : 0, stackedWidget->indexOf(page));
            CUserConfig::setHireReminder(reminder.id);
            addMarker();
        } else if (reminder.type == QLatin1String("event")) {
            if (knownEvents.contains(reminder.id)) {
                // A known event gets no page, but its id must be collected again: presentWindow()
                // overwrites the stored list with m_eventIds, and an id left out would count as
                // new next time. Ids that the service no longer sends drop out of the list this
                // way.
                m_eventIds.append(reminder.id);
                continue;
            }
            if (!room)
                continue;
            const QString folder = CommonFun::getPicRecPath(QString());
            // An object id without a dot is taken as a bare name: "a1" becomes "a1.png", while
            // "a1.jpg" stays as it is.
            const QString name = reminder.objectId.contains(QLatin1Char('.')) ? reminder.objectId
                                                                              : reminder.objectId + QLatin1String(".png");
            const QString path = CommonFun::safeChildPath(folder, name);
            if (path.isEmpty()) {
                IMLOG_WARN << "RemidePage::showReminders refused object id " << reminder.objectId << "\n";
                continue;
            }
            // A queued download counts at once, before its result is known, so that pages arriving
            // later cannot exceed the limit. A failed one does not give its place back.
            ++taken;
            // A picture already on disk becomes a page straight away. Otherwise the page, its
            // marker and its stored id wait for slot_downloadFinished().
            if (QFileInfo::exists(path)) {
                const int index = addEventPage(path);
                if (!reminder.url.isEmpty())
                    m_linkMap.insert(index, reminder.url);
                m_eventIds.append(reminder.id);
                addMarker();
            } else {
                CommonFun::makePath(folder);
                startDownload(reminder, path);
            }
        }
    }

    nextPageBtn->setVisible(m_dots.size() > 1);
    prePageBtn->hide();
    // Also guards showAt(), which needs at least one entry in m_pageOrder.
    if (m_dots.isEmpty()) {
        close();
        return;
    }
    showAt(m_curIndex);
    presentWindow();
}

// Builds the greeting page and puts it at the front of m_pageOrder itself, unlike addHirePage(),
// which leaves that to its caller.
QWidget* RemidePage::addBirthdayPage(const ReminderData& reminder)
{
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("birthWidget"));
    page->setStyleSheet(QStringLiteral("QWidget#birthWidget{border-image:url(%1)}")
                            .arg(programFile("/Resources/images/Reminder/birthPage.jpg")));
    auto* layout = new QHBoxLayout(page);
    // Unscaled, the margins leave 880 - 400 = 480 by 610 - 360 = 250 for the text.
    layout->setContentsMargins(DpiScale::scaleMargins(200, 180, 200, 180));
    auto* label = new QLabel(page);
    label->setWordWrap(true);
    label->setStyleSheet(DpiScale::scaleStyleSheet(m_labelStyle.arg(QStringLiteral("35,35,35")).arg(255)));
    const QString paragraph = QStringLiteral("<p style='line-height:%1px'>%2</p>");
    const int small = DpiScale::scaleValue(12);
    // The name is cut before it is escaped, so that the cut cannot fall inside an entity such as
    // &amp;amp;. The number is filled in before the text: the other way round, a "%1" in a name
    // would be taken for a placeholder.
    QString text = paragraph.arg(DpiScale::scaleValue(18))
                       .arg(QStringLiteral("<b>%1</b>").arg((tr("dearLittleKorvel") + InertText::cut(reminder.userName, OutsideBounds::kServiceNameChars) + QLatin1Char(':')).toHtmlEscaped()));
    text += paragraph.arg(small).arg(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;%1").arg(tr("remindeBirthFirstLine")));
    text += paragraph.arg(small).arg(tr("remindeBirthSecondLine"));
    text += paragraph.arg(small).arg(tr("remindeBirthLastLine"));
    label->setText(text);
    layout->addWidget(label);
    m_pageOrder.insert(0, stackedWidget->addWidget(page));
    return page;
}

// Builds the hire page from the reminder's text, whose first line becomes a bold heading. The page
// is added to the stack but not to m_pageOrder, because only the caller knows whether a birthday
// page stands before it.
QWidget* RemidePage::addHirePage(const ReminderData& reminder)
{
    auto* page = new RemindHirePage;
    page->setObjectName(QStringLiteral("hireWidget"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(DpiScale::scaleMargins(60, 210, 60, 230));
    auto* label = new QLabel(page);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setStyleSheet(DpiScale::scaleStyleSheet(m_labelStyle.arg(QStringLiteral("35,35,35")).arg(255)));
    // Cut before the rich text is made: the page shows a few lines.
    QStringList parts = InertText::cut(reminder.content, OutsideBounds::kAnswerTextChars).split(QLatin1Char('\n'));
    // split() returns at least one part even for empty content, so there is always one to take.
    // The other lines are joined without a separator: "A\nB\nC" gives the heading "A" and the text
    // "BC".
    const QString heading = parts.takeFirst();
    label->setText(QStringLiteral("<p style='line-height:%1px'>").arg(DpiScale::scaleValue(18))
                   + QStringLiteral("<b>%1</b>").arg(heading.toHtmlEscaped()) + QStringLiteral("</p>")
                   + QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;") + parts.join(QString()).toHtmlEscaped());
    layout->addWidget(label);
    // The button belongs to the window, not to the page, so it is only prepared here. showAt()
    // shows it while the hire page is current and m_hireLink is set.
    if (!reminder.url.isEmpty()) {
        m_hireLink = reminder.url;
        pushButton->setText(tr("clickToEnter"));
        pushButton->setCursor(Qt::PointingHandCursor);
        // A radius of 24 is half the button's height of 48, which makes its ends round.
        pushButton->setStyleSheet(DpiScale::scaleStyleSheet(QStringLiteral(
            "QPushButton{background-color:#efa186; color:#ffffff;border-radius:24px;font-family:microsoft yahei;font-size:14px;}")));
    }
    stackedWidget->addWidget(page);
    return page;
}

// Adds a picture page behind all others and returns its stack index, the key under which the
// caller stores the page's link.
int RemidePage::addEventPage(const QString& picturePath)
{
    // The picture comes from the service: no style sheet names it; it is decoded off the GUI
    // thread at the page's size.
    auto* page = new QLabel;
    // A new label has only a default size until it is laid out, and the picture is decoded at the
    // page's size, so the size is set first.
    page->resize(stackedWidget->size());
    const int index = stackedWidget->addWidget(page);
    PictureLabelBinder::of(page)->show(picturePath, QString(), PictureFile::Stretch);
    m_pageOrder.append(index);
    return index;
}

// Adds the marker of a page just built. The first one in the row gets the current style, matching
// m_curIndex 0; refresh() restyles them all when the user turns a page.
void RemidePage::addMarker()
{
    auto* dot = new QLabel(widget_6);
    dot->setFixedSize(DpiScale::scaleSize(QSize(15, 4)));
    labLayout->addWidget(dot);
    m_dots.append(dot);
    const QString& style = labLayout->count() == 1 ? m_currentDotStyle : m_dotStyle;
    dot->setStyleSheet(style.arg(QStringLiteral("0,0,0")).arg(77));
}

void RemidePage::startDownload(const ReminderData& reminder, const QString& path)
{
    HttpRequestData request;
    request.objectId = reminder.objectId;
    request.resultKey = reminder.objectId;
    request.fileName = QFileInfo(path).fileName();
    request.setRequestType(5);
    request.localPath = path;
    // Link and id are kept under the target path, because the answer is matched by its filePath.
    // They are recorded before the download is queued, so that its answer finds them.
    m_pendingLinks.insert(path, reminder.url);
    m_pendingIds.insert(path, reminder.id);
    // The request is captured by value since the download may start after this function has
    // returned. The signal is connected before startRequest() so that an early answer is not
    // missed.
    m_pictures->add(path, [this, request]() -> QObject* {
        auto* download = new CHttpFunNew;
        connect(download, &CHttpFunNew::signal_httpRequestFinished, this, &RemidePage::slot_downloadFinished);
        download->startRequest(request);
        return download;
    });
}

// Turns a finished download into a page while the window may already be in use, so the current
// page stays where it is. After a failure the id is not collected, and the event is tried again at
// a later showing.
void RemidePage::slot_downloadFinished(const HttpResponseData& response)
{
    IMLOG_DEBUG << "entry fun RemidePage::slot_downloadFinished" << "\n";
    // Answers of an earlier showing, or for a picture nobody asked for, change nothing.
    if (!m_pendingIds.contains(response.filePath))
        return;
    const QString id = m_pendingIds.take(response.filePath);
    const QString link = m_pendingLinks.take(response.filePath);
    if (response.errorMsg.isEmpty()) {
        const int index = addEventPage(response.filePath);
        if (!link.isEmpty())
            m_linkMap.insert(index, link);
        addMarker();
        // The first page of a showing that had none yet: nothing is current, so it is shown at
        // once. Later pictures only add a page and a marker.
        if (m_dots.size() == 1) {
            m_curIndex = 0;
            showAt(0);
        }
        m_eventIds.append(id);
    }
    // With two pages and the first one current, 0 < 1 shows the next arrow; on the last page it
    // stays hidden.
    nextPageBtn->setVisible(m_dots.size() > 1 && m_curIndex < m_dots.size() - 1);
    prePageBtn->setVisible(m_curIndex > 0);
    if (m_dots.isEmpty()) {
        close();
        return;
    }
    presentWindow();
}

void RemidePage::presentWindow()
{
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    // The ids are stored only when the window is actually presented. It runs again for each later
    // picture, so the stored list grows with the pages.
    CUserConfig::setEventRemindList(m_eventIds);
}

QWidget* RemidePage::currentPage() const
{
    if (m_curIndex < 0 || m_curIndex >= m_pageOrder.size())
        return nullptr;
    return stackedWidget->widget(m_pageOrder.at(m_curIndex));
}

// Empty for pages without a link and for the hire page, whose link is kept in m_hireLink and
// opened by its button only.
QString RemidePage::linkOfCurrentPage() const
{
    if (m_curIndex < 0 || m_curIndex >= m_pageOrder.size())
        return QString();
    return m_linkMap.value(m_pageOrder.at(m_curIndex));
}

// Needs a valid position, and m_curIndex must already equal it: currentPage() and the cursor are
// worked out from m_curIndex, not from the argument.
void RemidePage::showAt(int position)
{
    pushButton->hide();
    stackedWidget->setCurrentIndex(m_pageOrder.at(position));
    QWidget* page = currentPage();
    if (page && page->objectName() == QLatin1String("hireWidget") && !m_hireLink.isEmpty())
        pushButton->show();
    updateCursor();
}

void RemidePage::updateCursor()
{
    setCursor(linkOfCurrentPage().isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

// Brings the window in line with m_curIndex after it was changed, first clamping it to the
// existing pages. The arrows are left to the callers.
void RemidePage::refresh()
{
    if (m_pageOrder.isEmpty()) {
        close();
        return;
    }
    m_curIndex = qBound(0, m_curIndex, m_pageOrder.size() - 1);
    showAt(m_curIndex);
    for (int i = 0; i < m_dots.size(); ++i)
        m_dots.at(i)->setStyleSheet((i == m_curIndex ? m_currentDotStyle : m_dotStyle).arg(QStringLiteral("0,0,0")).arg(77));
}

void RemidePage::slot_closeButtonClick()
{
    // The pages still waiting for their pictures are not shown after the user closed them.
    m_pictures->clear();
    close();
}

// Goes on to the next page. The arrow is set after refresh() because that may have clamped
// m_curIndex: with three pages, moving from 0 to 1 keeps it visible and moving from 1 to 2 hides
// it.
void RemidePage::slot_closeContinueButtonClick()
{
    ++m_curIndex;
    refresh();
    nextPageBtn->setVisible(m_curIndex < m_dots.size() - 1);
    prePageBtn->show();
}

void RemidePage::slot_prePageClick()
{
    --m_curIndex;
    refresh();
    prePageBtn->setVisible(m_curIndex > 0);
    nextPageBtn->show();
}

QString RemidePage::browserLink(const QString& link)
{
    if (link.startsWith(QLatin1String("http")) || link.startsWith(QLatin1String("HTTP")))
        return link;
    // A text with a scheme of its own keeps it, so that the browser hand-off can judge it.
    static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+-]*:(?!\\d)"));
    if (scheme.match(link).hasMatch())
        return link;
    return QStringLiteral("http://") + link;
}

void RemidePage::openInBrowser(const QString& link)
{
    // Clicks on pages without a link end here.
    if (link.isEmpty())
        return;
    if (!SystemProbe::openLink(QUrl(browserLink(link))))
        IMLOG_WARN << "RemidePage refused to open a link" << "\n";
}

void RemidePage::slot_openLink()
{
    openInBrowser(linkOfCurrentPage());
}

// Looks up the real target of the hire link before opening it, waiting five seconds at most.
// Either the answer or the timeout opens the browser, and each cancels the other.
void RemidePage::slot_openHireLink()
{
    if (m_hireLink.isEmpty())
        return;
    if (!m_linkTimer) {
        m_linkTimer = new QTimer(this);
        m_linkTimer->setSingleShot(true);
        connect(m_linkTimer, &QTimer::timeout, this, &RemidePage::slot_timeoutLoad);
    }
    // A second click drops the earlier lookup's answer, so that only the newest one can open a
    // page; start() below also restarts a running timer.
    if (m_linkLookup)
        disconnect(m_linkLookup, nullptr, this, nullptr);
    auto* lookup = new CHttpGetThirdPartyRealLink;
    m_linkLookup = lookup;
    connect(lookup, qOverload<bool, QString>(&CHttpGetThirdPartyRealLink::signal_GetThirdPartyRealLinkFinish), this,
            &RemidePage::slot_GetThirdPartyRealLinkFinish);
    m_linkTimer->start(5000);
    lookup->getThirdPartyRealLink(m_hireLink, false);
}

void RemidePage::slot_GetThirdPartyRealLinkFinish(bool, QString link)
{
    if (m_linkTimer)
        m_linkTimer->stop();
    m_linkLookup = nullptr;
    // An empty answer means there is no resolved link, so the reminder's own link is opened. The
    // flag passed with the answer is not used.
    openInBrowser(link.isEmpty() ? m_hireLink : link);
}

void RemidePage::slot_timeoutLoad()
{
    if (m_linkTimer)
        m_linkTimer->stop();
    // The late answer would open a second browser page.
    if (m_linkLookup)
        disconnect(m_linkLookup, nullptr, this, nullptr);
    m_linkLookup = nullptr;
    openInBrowser(m_hireLink);
}

// Keys go through click(), so they take the same path as the mouse. The visibility checks are
// needed because click() also works on a hidden button and would step past the first or last page.
void RemidePage::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        closeBtn->click();
    else if (event->key() == Qt::Key_Left && prePageBtn->isVisible())
        prePageBtn->click();
    else if (event->key() == Qt::Key_Right && nextPageBtn->isVisible())
        nextPageBtn->click();
    else
        QWidget::keyReleaseEvent(event);
}

void RemidePage::mousePressEvent(QMouseEvent* event)
{
    // Keeps the distance from the window's corner to the pointer. With the window at (500, 300)
    // and a press at (620, 340) it is (120, 40); moving the pointer to (700, 400) then puts the
    // window at (580, 360).
    if (event->button() == Qt::LeftButton)
        m_dragOffset = event->globalPos() - frameGeometry().topLeft();
    QWidget::mousePressEvent(event);
}

void RemidePage::mouseMoveEvent(QMouseEvent* event)
{
    // A null offset means that no drag was started by a press in this window.
    if ((event->buttons() & Qt::LeftButton) && !m_dragOffset.isNull()) {
        QPoint target = event->globalPos() - m_dragOffset;
        if (QScreen* screen = this->screen()) {
            const QRect area = screen->availableGeometry();
            const int keep = DpiScale::scaleValue(10);
            // Keeps a strip of the window on the screen so that it can be dragged back. At scale
            // 1, with a free area from 0 to 1919 and a width of 880, x stays between -870 and
            // 1909.
            target.setX(qBound(area.left() + keep - width(), target.x(), area.right() - keep));
            target.setY(qBound(area.top() + keep - height(), target.y(), area.bottom() - keep));
        }
        move(target);
    }
    QWidget::mouseMoveEvent(event);
}

void RemidePage::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragOffset = QPoint();
    // Releases on the side and close buttons never reach the window.
    slot_openLink();
    QWidget::mouseReleaseEvent(event);
}
