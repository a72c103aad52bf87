#include "browser/CefBrowserImpl.h"
#include "browser/CefLocalPages.h"
#include "browser/CefPageBridge.h"
#include "browser/CefPageDialogs.h"
#include "browser/CefPageFactory.h"
#include "browser/CefRenderProcess.h"
#include "browser/CefRuntime.h"
#include "shared/CefDisplayScale.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <QTimer>
#include <QWebEngineCertificateError>
#include <QWebEngineContextMenuData>
#include <QWebEngineDownloadItem>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace {

Q_LOGGING_CATEGORY(lcEnginePage, "vembro.cef.page")

// Windows virtual-key codes, which the key handlers of the browser layer expect.
int windowsKeyCode(int key)
{
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return key; // the same code points
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return: case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    default: return 0;
    }
}

CefKeyEvent toCefKeyEvent(const QKeyEvent* e)
{
    CefKeyEvent event;
    event.type = KEYEVENT_RAWKEYDOWN;
    event.windows_key_code = windowsKeyCode(e->key());
    event.native_key_code = static_cast<int>(e->nativeScanCode());
    const Qt::KeyboardModifiers m = e->modifiers();
    event.modifiers = (m & Qt::ShiftModifier ? EVENTFLAG_SHIFT_DOWN : 0) | (m & Qt::ControlModifier ? EVENTFLAG_CONTROL_DOWN : 0)
                      | (m & Qt::AltModifier ? EVENTFLAG_ALT_DOWN : 0) | (m & Qt::MetaModifier ? EVENTFLAG_COMMAND_DOWN : 0)
                      | (m & Qt::KeypadModifier ? EVENTFLAG_IS_KEY_PAD : 0);
    event.is_system_key = (m & Qt::AltModifier) ? 1 : 0;
    const QString text = e->text();
    event.character = text.isEmpty() ? 0 : text.at(0).unicode();
    event.unmodified_character = event.character;
    return event;
}

// The user's last press of a mouse button or a key in the view: a real input event, which no
// script of a page can make (a scripted click is not one). For a short while it lets the page
// hand one link to the desktop or open one window, whatever its scripts do.
class UserGesture
{
public:
    // A window is asked for only on a user's activation the engine itself saw and spends on it;
    // the press needs only to have lasted as long as that activation does. Counted from the
    // view's press it takes the engine's own way to the window too (the page's renderer, the new
    // page the engine makes): on a loaded machine that alone is past a second.
    static constexpr int kWindowMs = 5000;
    static int linkMs() { return CefRuntime::userPressSpanMs(); }
    static int windowMs() { return qMax(kWindowMs, CefRuntime::userPressSpanMs()); }

    void record()
    {
        at_.start();
        ++serial_;
        where_ = Where::Unknown;
        waiting_ = nullptr;
        asked_.clear();
    }
    int serial() const { return serial_; }
    // Where the engine's document says the press landed; an answer for an older press is
    // stale.
    void placed(int serial, bool inSubFrame)
    {
        if (serial != serial_)
            return;
        where_ = inSubFrame ? Where::SubFrame : Where::MainDocument;
        if (auto waiting = std::move(waiting_)) {
            waiting_ = nullptr;
            waiting(inSubFrame && take());
        }
    }
    // A press belongs to the document it landed in and its ancestors: one made in the main
    // document is no sub-frame's. Before the document has answered, the press counts for a
    // sub-frame where it refuses more (a local file), and a sub-frame's desktop link waits.
    bool reaches(bool mainFrame) const { return mainFrame || where_ != Where::MainDocument; }
    bool placing() const { return where_ == Where::Unknown && recent(); }
    // Decided with the press once its document has said where it landed; dropped by the next.
    void whenPlaced(std::function<void(bool pressed)> decide) { waiting_ = std::move(decide); }
    bool recent(int freshMs = linkMs()) const { return at_.isValid() && at_.elapsed() <= freshMs; }
    bool take(int freshMs = linkMs())
    {
        const bool fresh = recent(freshMs);
        at_.invalidate();
        return fresh;
    }

    // Where the page has the bridge's scripts, every frame's own script tells which links the
    // frame that got the press asks for: a sub-frame's link, or a download, spends the press
    // only when it is one of those. Another frame, whatever its origin, asks with its page's
    // scripts alone, and they never hear the user's press.
    void hearFrames() { framesTell_ = true; }
    bool framesTell() const { return framesTell_; }
    // One press lands in one frame: the first origin that tells of it holds it.
    void asked(const QUrl& origin, const QUrl& link)
    {
        if (!recent(windowMs()) || asked_.size() >= size_t(CefPageBridge::kMaxLinksPerPress))
            return;
        if (asked_.empty())
            pressedOrigin_ = origin;
        if (origin == pressedOrigin_)
            asked_.push_back(link.toString(QUrl::FullyEncoded));
    }
    bool askedByPressedFrame(const QUrl& link) const
    {
        return std::find(asked_.begin(), asked_.end(), link.toString(QUrl::FullyEncoded)) != asked_.end();
    }

    // A main-frame navigation spends the press; should its answer be a download, the press
    // goes on to that download, until the navigation puts a document in place.
    void carryToNavigation()
    {
        if (take(windowMs()))
            carried_.start();
    }
    // A link the pressed frame asked for, that the engine loads in that frame: should its
    // answer be a download, the press goes to it.
    void carryFromFrame()
    {
        if (recent(windowMs()))
            carried_.start();
    }
    void dropCarried() { carried_.invalidate(); }
    // A download needs a press: the user's own, for a link the pressed frame asked for where
    // frames tell, or the one carried by its navigation.
    bool takeForDownload(const QUrl& link)
    {
        const bool carried = carried_.isValid() && carried_.elapsed() <= windowMs();
        carried_.invalidate();
        if (carried) {
            take(windowMs());
            return true;
        }
        return (!framesTell_ || askedByPressedFrame(link)) && take(windowMs());
    }

private:
    enum class Where { Unknown, MainDocument, SubFrame };
    QElapsedTimer at_;
    QUrl pressedOrigin_;
    std::vector<QString> asked_;
    bool framesTell_ = false;
    QElapsedTimer carried_;
    int serial_ = 0;
    Where where_ = Where::Unknown;
    std::function<void(bool)> waiting_;
};

// An engine page freed inside one of its dialogs' calls would return into freed memory: while
// a dialog of the view is open, the page and its view go only once the call has returned.
bool heldWhileInDialog(QObject* object, QEvent* e, CefPageDialogs& dialogs)
{
    if (e->type() != QEvent::DeferredDelete || !dialogs.isOpen())
        return false;
    QPointer<QObject> guarded(object);
    dialogs.whenEnded([guarded]() {
        if (guarded)
            guarded->deleteLater();
    });
    return true;
}

// Asks the document in the view where a press landed: in a frame's element, or on the main
// document itself. Runs in a world of the program's, out of reach of the page's scripts.
void placePress(QWebEnginePage* page, const std::shared_ptr<UserGesture>& gesture, const QEvent* e)
{
    if (!page)
        return;
    QString probe = QStringLiteral("document.activeElement");
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
        const QPointF at = static_cast<const QMouseEvent*>(e)->localPos() / qMax(0.01, page->zoomFactor());
        probe = QStringLiteral("document.elementFromPoint(%1, %2)").arg(at.x()).arg(at.y());
    }
    const std::weak_ptr<UserGesture> weak = gesture;
    const int serial = gesture->serial();
    page->runJavaScript(QStringLiteral("(function () { var e = %1;"
                                       " return !!e && /^(IFRAME|FRAME|OBJECT|EMBED)$/.test(e.tagName); })()")
                            .arg(probe),
                        QWebEngineScript::ApplicationWorld, [weak, serial](const QVariant& inFrame) {
                            if (const std::shared_ptr<UserGesture> g = weak.lock())
                                g->placed(serial, inFrame.toBool());
                        });
}

// A count that grows without end is logged at 1, 10, 100... of it.
bool isLogMark(qint64 count)
{
    qint64 mark = 1;
    while (mark < count)
        mark *= 10;
    return mark == count;
}

bool isUserInput(const QEvent* e)
{
    return e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick
           || e->type() == QEvent::KeyPress || e->type() == QEvent::TouchBegin;
}

// Nested waits inside an engine callback: while one runs, the engine serves no page, so no
// renderer can answer the watchdog.
int& engineHeld()
{
    static int depth = 0;
    return depth;
}

// Waits, with the GUI thread still serving events, until `answered` is set.
void waitFor(const std::shared_ptr<bool>& answered)
{
    if (*answered)
        return;
    ++engineHeld();
    const auto release = qScopeGuard([]() { --engineHeld(); });
    QEventLoop loop;
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, &loop, &QEventLoop::quit);
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, &loop, [&]() {
        if (*answered)
            loop.quit();
    });
    timer.start(10);
    loop.exec();
}

// A page's question is up somewhere, waiting for the user: no other page's is asked meanwhile.
bool& questionUp()
{
    static bool up = false;
    return up;
}

static_assert(CefPageBridge::kMaxQuestionChars <= CefPageDialogs::kMaxTextChars,
              "a page's question travels no further than its dialog shows");

// Holds the one question's place and the page's turn until the answer, given or not.
class QuestionTurn
{
public:
    explicit QuestionTurn(const std::shared_ptr<CefPageDialogs>& dialogs) : dialogs_(dialogs)
    {
        questionUp() = true;
        dialogs->noticeShown(true);
    }
    ~QuestionTurn() { release(); }
    QuestionTurn(const QuestionTurn&) = delete;
    QuestionTurn& operator=(const QuestionTurn&) = delete;

    void release()
    {
        if (released_)
            return;
        released_ = true;
        questionUp() = false;
        if (const std::shared_ptr<CefPageDialogs> dialogs = dialogs_.lock())
            dialogs->noticeShown(false);
    }

private:
    std::weak_ptr<CefPageDialogs> dialogs_;
    bool released_ = false;
};

// What the engine does not load itself it would hand to the desktop: a page never gets that.
bool engineLoadsItself(const QUrl& url)
{
    static const QStringList builtIn = {QStringLiteral("http"),  QStringLiteral("https"), QStringLiteral("file"),
                                        QStringLiteral("qrc"),   QStringLiteral("about"), QStringLiteral("data"),
                                        QStringLiteral("blob"),  QStringLiteral("chrome"), QStringLiteral("devtools"),
                                        QStringLiteral("chrome-devtools")};
    const QString scheme = url.scheme().toLower();
    if (builtIn.contains(scheme))
        return true;
    const QByteArray name = scheme.toUtf8();
    return !name.isEmpty() && QWebEngineUrlScheme::schemeByName(name).name() == name;
}

// What an engine page lets its documents ask for (GUI thread). A page whose scripts are off
// holds local documents the program does not trust: nothing they ask for leaves the machine.
// In a page whose scripts run, a frame that opens a trusted local file gets it through the
// program's scheme, with the program's origin and not that of every file; an untrusted local
// document never becomes one of its frames.
class PageRequestGuard : public QWebEngineUrlRequestInterceptor
{
public:
    explicit PageRequestGuard(bool scriptsOff) : scriptsOff_(scriptsOff) {}

    // Addresses of the program's scheme the guard sent a frame to: the same navigation, which
    // the policy let go already.
    QSet<QUrl> moved;
    // The bridge token of this engine page's scripts; empty while it has none.
    QString bridgeToken;

    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        CefPageBridge::Page::stampRequest(info, bridgeToken);
        const QUrl url = info.requestUrl();
        if (scriptsOff_) {
            if (!CefLocalPages::staysLocal(url))
                info.block(true);
            return;
        }
        const auto type = info.resourceType();
        const bool document = type == QWebEngineUrlRequestInfo::ResourceTypeMainFrame
                              || type == QWebEngineUrlRequestInfo::ResourceTypeSubFrame
                              || type == QWebEngineUrlRequestInfo::ResourceTypeObject;
        if (!document || !url.isLocalFile())
            return;
        if (CefLocalPages::isUntrusted(url)) {
            info.block(true);
        } else if (type != QWebEngineUrlRequestInfo::ResourceTypeObject) {
            const QUrl engine = CefLocalPages::toEngine(url);
            moved.insert(engine);
            info.redirect(engine);
        }
    }

private:
    const bool scriptsOff_;
};

// A page made for a popup: it reports its first address and is dropped.
class PopupCatcher : public QWebEnginePage
{
public:
    PopupCatcher(QWebEngineProfile* profile, QObject* parent, std::function<void(const QUrl&)> report)
        : QWebEnginePage(profile, parent), report_(std::move(report))
    {
    }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        if (report_) {
            auto report = std::move(report_);
            report_ = nullptr;
            report(url);
            deleteLater();
        }
        return false;
    }

private:
    std::function<void(const QUrl&)> report_;
};

// Asks the page's document for a tiny answer, one question at a time, whether the page shows
// or loads. A process hangs when it ran for kRenderAnswerSeconds of its own processor time since
// the question and gave no answer: a script of some page in it never returns. It is ended by its
// id, and the crash path takes over. A process the machine did not let run is asked again, as
// long as it takes. A question whose document went (a load, a new engine page) may never be
// answered: it is asked again, the processor time counted from the first.
class RenderWatch : public QObject
{
public:
    static constexpr int kAskMs = 1000;
    // A question unanswered this long is asked again, of the document there now.
    static constexpr int kAskAgainMs = 2000;

    RenderWatch(std::function<QWebEnginePage*()> page, std::function<void(qint64 pid)> hung)
        : page_(std::move(page)), hung_(std::move(hung))
    {
        timer_.setInterval(kAskMs);
        connect(&timer_, &QTimer::timeout, this, [this]() { tick(); });
        timer_.start();
    }

    // The page moved to another process, or its process ended.
    void drop()
    {
        ++serial_;
        pid_ = 0;
        cpuAtQuestion_ = -1;
        cpuWhileHeld_ = -1;
    }

private:
    void tick()
    {
        QWebEnginePage* page = page_();
        const qint64 pid = page ? page->renderProcessPid() : 0;
        if (pid <= 0 || pid != pid_)
            drop();
        if (pid <= 0)
            return;
        const qint64 cpu = CefRuntime::renderProcessCpuMs(pid);
        if (cpu < 0)
            return; // not (or no longer) a render process of ours
        // While an engine callback waits (a file chooser is up), no page's answer can come: a
        // process counts as hung only when its main thread ran the whole bound without once
        // waiting for anything.
        if (engineHeld() > 0) {
            const qint64 waits = CefRuntime::renderProcessWaits(pid);
            pid_ = pid;
            cpuAtQuestion_ = -1;
            if (waits < 0 || waits != waitsWhileHeld_ || cpuWhileHeld_ < 0) {
                waitsWhileHeld_ = waits;
                cpuWhileHeld_ = cpu;
                return;
            }
            if (cpu - cpuWhileHeld_ >= CefRuntime::kRenderAnswerSeconds * 1000)
                end(pid, cpu - cpuWhileHeld_);
            return;
        }
        cpuWhileHeld_ = -1;
        if (cpuAtQuestion_ < 0) {
            pid_ = pid;
            cpuAtQuestion_ = cpu;
            ask(page);
            return;
        }
        if (cpu - cpuAtQuestion_ < CefRuntime::kRenderAnswerSeconds * 1000) {
            if (askedAt_.elapsed() >= kAskAgainMs)
                ask(page);
            return;
        }
        end(pid, cpu - cpuAtQuestion_);
    }

    void end(qint64 pid, qint64 ranMs)
    {
        const qint64 ranS = ranMs / 1000;
        drop();
        if (!CefRuntime::endRenderProcess(pid)) {
            qCWarning(lcEnginePage) << "render process" << pid << "gave no answer in" << ranS
                                    << "s of its own processor time, and could not be ended";
            return;
        }
        qCWarning(lcEnginePage) << "render process" << pid << "gave no answer in" << ranS
                                << "s of its own processor time; it is ended";
        hung_(pid);
    }

    void ask(QWebEnginePage* page)
    {
        askedAt_.start();
        const int serial = serial_;
        QPointer<RenderWatch> self(this);
        page->runJavaScript(QStringLiteral("0"), QWebEngineScript::ApplicationWorld, [self, serial](const QVariant&) {
            if (self && self->serial_ == serial)
                self->cpuAtQuestion_ = -1; // answered: the next tick asks afresh
        });
    }

    std::function<QWebEnginePage*()> page_;
    std::function<void(qint64)> hung_;
    QTimer timer_;
    QElapsedTimer askedAt_;
    qint64 pid_ = 0;
    qint64 cpuAtQuestion_ = -1;
    // While the engine is held: the main thread's time and waits since it last waited.
    qint64 cpuWhileHeld_ = -1;
    qint64 waitsWhileHeld_ = -1;
    int serial_ = 0;
};

class EnginePage;

class EngineView : public QWebEngineView
{
public:
    EngineView(CefBrowserImpl* browser, std::shared_ptr<UserGesture> gesture)
        : browser_(browser), gesture_(std::move(gesture))
    {
    }

    void watchKeys(QObject* object)
    {
        object->installEventFilter(this);
    }

protected:
    bool event(QEvent* e) override
    {
        if (isUserInput(e))
            recordPress(e);
        if (e->type() == QEvent::ChildAdded)
            if (QObject* child = static_cast<QChildEvent*>(e)->child(); child && child->isWidgetType())
                watchKeys(child);
        return QWebEngineView::event(e);
    }

    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (isUserInput(e))
            recordPress(e);
        if (e->type() == QEvent::KeyPress && browser_->keyDown(toCefKeyEvent(static_cast<QKeyEvent*>(e))))
            return true;
        return QWebEngineView::eventFilter(watched, e);
    }

    void contextMenuEvent(QContextMenuEvent* e) override
    {
        static const QList<QPair<QWebEnginePage::WebAction, int>> known = {
            {QWebEnginePage::Back, MENU_ID_BACK},       {QWebEnginePage::Forward, MENU_ID_FORWARD},
            {QWebEnginePage::Reload, MENU_ID_RELOAD},   {QWebEnginePage::Stop, MENU_ID_STOPLOAD},
            {QWebEnginePage::Undo, MENU_ID_UNDO},       {QWebEnginePage::Redo, MENU_ID_REDO},
            {QWebEnginePage::Cut, MENU_ID_CUT},         {QWebEnginePage::Copy, MENU_ID_COPY},
            {QWebEnginePage::Paste, MENU_ID_PASTE},     {QWebEnginePage::SelectAll, MENU_ID_SELECT_ALL},
            {QWebEnginePage::ViewSource, MENU_ID_VIEW_SOURCE},
        };
        QList<QPair<int, QString>> items;
        QMap<int, QWebEnginePage::WebAction> actions;
        for (const auto& k : known) {
            QAction* a = page()->action(k.first);
            if (a && a->isEnabled()) {
                items.append({k.second, a->text()});
                actions.insert(k.second, k.first);
            }
        }
        const QWebEngineContextMenuData& data = page()->contextMenuData();
        const QString link = CefLocalPages::fromEngine(data.linkUrl()).toString();
        const QList<int> left = browser_->contextMenu(e->pos(), link, data.selectedText(), data.isContentEditable(), items);
        if (left.isEmpty())
            return;
        QMenu menu;
        for (int id : left) {
            if (id < 0) {
                menu.addSeparator();
                continue;
            }
            QString label;
            for (const auto& item : items)
                if (item.first == id)
                    label = item.second;
            QAction* a = menu.addAction(label.isEmpty() ? QString::number(id) : label);
            a->setData(id);
        }
        QAction* chosen = menu.exec(e->globalPos());
        if (!chosen)
            return;
        const int id = chosen->data().toInt();
        if (!browser_->contextMenuCommand(id) && actions.contains(id))
            page()->triggerAction(actions.value(id));
    }

    void dragEnterEvent(QDragEnterEvent* e) override
    {
        const QMimeData* mime = e->mimeData();
        QStringList files;
        QString link;
        for (const QUrl& url : mime->urls()) {
            if (url.isLocalFile())
                files << url.toLocalFile();
            else if (link.isEmpty())
                link = url.toString();
        }
        int mask = 0;
        if (e->possibleActions() & Qt::CopyAction) mask |= DRAG_OPERATION_COPY;
        if (e->possibleActions() & Qt::LinkAction) mask |= DRAG_OPERATION_LINK;
        if (e->possibleActions() & Qt::MoveAction) mask |= DRAG_OPERATION_MOVE;
        if (browser_->dragEnter(link, mime->text(), files, mask)) {
            e->ignore();
            return;
        }
        QWebEngineView::dragEnterEvent(e);
    }

private:
    void recordPress(const QEvent* e)
    {
        gesture_->record();
        placePress(page(), gesture_, e);
    }

    CefBrowserImpl* browser_;
    std::shared_ptr<UserGesture> gesture_;
};

// One engine page of a browser. Whether its scripts run is fixed when it is made: a page whose
// scripts are off holds only local documents the program does not trust, and such a document
// leaves its page only with the page, so no later switch can wake a script of it (not one it
// still has to parse, nor a handler of its unload). A main-frame navigation to a document of the
// other kind moves the browser to a new engine page.
class EnginePage : public QWebEnginePage
{
public:
    EnginePage(QWebEngineProfile* profile, CefBrowserImpl* browser, bool scriptsOff,
               std::shared_ptr<UserGesture> gesture, std::shared_ptr<CefPageDialogs> dialogs)
        : QWebEnginePage(profile), scriptsOff(scriptsOff), guard(scriptsOff), browser_(browser),
          gesture_(std::move(gesture)), dialogs_(std::move(dialogs))
    {
        QWebEngineSettings* s = settings();
        s->setAttribute(QWebEngineSettings::JavascriptEnabled, !scriptsOff);
        // Scripts open windows only on the user's action, as the engine knows it; the runtime
        // asks for a real input event on top.
        s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
        // The only local documents of a page whose scripts run are the program's own (of its
        // scheme): they reach remote addresses and the render side's scheme.
        s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, !scriptsOff);
        s->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, scriptsOff);
        setUrlRequestInterceptor(&guard);
        // The program has no way to ask the user for a page's permissions: each request is
        // refused at once, so none waits and a page that asks without end keeps nothing.
        connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
            if (isLogMark(++refusedPermissions_))
                qCWarning(lcEnginePage) << "refused" << refusedPermissions_ << "permission requests of the page";
        });
        livePages().append(this);
    }
    ~EnginePage() override { livePages().removeAll(this); }

    // Every engine page of every browser, to tell whether a render process serves another.
    static QList<EnginePage*>& livePages()
    {
        static QList<EnginePage*> list;
        return list;
    }

    const bool scriptsOff;
    PageRequestGuard guard;
    qint64 refusedPermissions_ = 0;

    // Whether the main frame may show this document here: the page's scripts are on or off as
    // the document needs, and its profile is the one for pages of the document's kind (a blank
    // or inline document stays where it is).
    bool holds(const QUrl& document) const
    {
        const QString scheme = document.scheme().toLower();
        if (scheme == QLatin1String("about") || scheme == QLatin1String("data"))
            return true;
        return CefLocalPages::isUntrusted(document) == scriptsOff
               && CefRuntime::isOutsidePage(document) == CefRuntime::isOutsideProfile(profile());
    }

    bool event(QEvent* e) override { return heldWhileInDialog(this, e, *dialogs_) || QWebEnginePage::event(e); }

    // The window a dialog of the page may show on now: none while the window is hidden or the
    // page loads.
    QWidget* dialogWindow() const
    {
        QWidget* host = browser_->hostWindow();
        return host && host->isVisible() && !loading ? host : nullptr;
    }
    // The site the page's dialogs count against.
    QUrl dialogSite() const { return CefPageDialogs::siteOf(CefLocalPages::fromEngine(url())); }

    // Set when the browser has moved on to another engine page: this one decides nothing more.
    bool retired = false;
    // The watchdog ended the page's render process.
    bool endedHung = false;
    bool loading = false;
    bool aborted = false;
    // The next main-frame navigation is the runtime's own, placed in this page already.
    bool skipPolicy = false;
    std::function<void()> mainFrameNavigating;
    // The main frame is to show the document at this (file) address in a page of the other kind.
    std::function<void(const QUrl&)> relocate;

    // Which main-frame navigations the page is told of. The engine starts a load before it
    // asks about a navigation the page started itself, and ends a navigation it was not let
    // make (or did not make: a desktop scheme it hands out only on a click) as a failed load
    // of the page that stays. A start is told only once the navigation is let go; a load
    // whose navigation was never let go ends without a word: nothing loaded, nothing failed.
    std::function<void()> navigationLetGo;
    // The main frame's last navigation let go, and the document it would replace: one that
    // ends with that document still there (an answer without content, a download) left the
    // page in place and did not fail.
    QUrl navigationTarget;
    QUrl navigationFrom;
    int refusedNavigations = 0;
    bool letGoAhead = false;
    bool startHeld = false;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (retired)
            return false;
        const bool redirect = type == NavigationTypeRedirect;
        // Only a real input event is a gesture, and one hands at most one link to the desktop.
        const bool toDesktop = !engineLoadsItself(url);
        const bool clicked = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted
                             || type == NavigationTypeOther;
        // The program knows its local pages by their file addresses.
        const QUrl target = CefLocalPages::fromEngine(url);
        const bool moved = redirect && guard.moved.remove(url);
        if (!isMainFrame && (scriptsOff ? !CefLocalPages::staysLocal(url) : CefLocalPages::isUntrusted(target)))
            return false;
        if (!isMainFrame && clicked && gesture_->framesTell()) {
            // A press belongs to the frame it landed in: only a link that frame asked for
            // spends it.
            const bool own = gesture_->askedByPressedFrame(url);
            if (toDesktop) {
                browser_->allowNavigation(target, own && gesture_->take(), redirect, false);
                return false;
            }
            if (own)
                gesture_->carryFromFrame();
            return moved || (browser_->allowNavigation(target, own && gesture_->recent(), redirect, false)
                             && engineLoadsItself(url));
        }
        if (!isMainFrame && toDesktop && clicked && gesture_->placing()) {
            // The engine loads no desktop link itself: the policy may hear of it a moment later.
            CefRefPtr<CefBrowserImpl> browser(browser_);
            gesture_->whenPlaced([browser, target, redirect](bool pressed) {
                browser->allowNavigation(target, pressed, redirect, false);
            });
            return false;
        }
        const bool gesture = clicked && gesture_->reaches(isMainFrame) && (toDesktop ? gesture_->take() : gesture_->recent());
        if (!isMainFrame)
            return moved || (browser_->allowNavigation(target, gesture, redirect, false) && engineLoadsItself(url));
        const bool placed = skipPolicy;
        skipPolicy = false;
        // An untrusted local document opens nothing itself but another of its kind.
        const bool byProgram = type == NavigationTypeTyped || type == NavigationTypeReload
                               || type == NavigationTypeBackForward;
        if ((scriptsOff && !byProgram && !placed && !CefLocalPages::isUntrusted(target)
             && url.scheme() != QLatin1String("about"))
            || (!placed && !moved && !browser_->allowNavigation(target, gesture, redirect)) || !engineLoadsItself(url)) {
            ++refusedNavigations;
            return false;
        }
        if (!placed && !holds(target)) {
            retired = true;
            if (relocate)
                relocate(target);
            return false;
        }
        // A press belongs to the document it was made on: the frames of the next one did not
        // get it, however soon they load.
        gesture_->carryToNavigation();
        if (loading)
            aborted = true; // the running load is replaced
        if (!redirect) {
            navigationTarget = url;
            navigationFrom = this->url();
            letGo();
        }
        if (mainFrameNavigating)
            mainFrameNavigating();
        return true;
    }

    QWebEnginePage* createWindow(WebWindowType type) override
    {
        // An untrusted local document opens no window: the address would carry what it read.
        // Nor does a page without the user's press, and one press opens one window.
        if (scriptsOff || retired || !gesture_->take(UserGesture::windowMs()))
            return nullptr;
        CefBrowserImpl* browser = browser_;
        const bool background = type == WebBrowserBackgroundTab;
        const cef_window_open_disposition_t disposition = background ? WOD_NEW_BACKGROUND_TAB
            : type == WebBrowserTab ? WOD_NEW_FOREGROUND_TAB
            : type == WebDialog     ? WOD_NEW_POPUP
                                    : WOD_NEW_WINDOW;
        CefRefPtr<CefBrowserImpl> keep(browser);
        return new PopupCatcher(profile(), this, [keep, background, disposition](const QUrl& url) {
            const QUrl target = CefLocalPages::fromEngine(url);
            if (background)
                keep->openUrlFromTab(target, disposition, true);
            else
                keep->popupRequested(target, QString(), disposition, true);
        });
    }

    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles, const QStringList& acceptedMimeTypes) override
    {
        // A chooser is the user's: one press of theirs in the view opens one. The engine wants
        // the files before the call returns, so the chooser holds the engine while it is up:
        // only ever at the user's own press, and the watchdog waits meanwhile.
        if (!gesture_->take(UserGesture::windowMs()))
            return {};
        QWidget* host = dialogWindow();
        if (!host)
            return {};
        CefPageDialogs::Turn turn(*dialogs_, "a file chooser", host, dialogSite());
        if (!turn)
            return {};
        // The engine stands still until the call returns, the dialog's own loop included.
        ++engineHeld();
        const auto release = qScopeGuard([]() { --engineHeld(); });
        auto answered = std::make_shared<bool>(false);
        auto result = std::make_shared<QStringList>();
        browser_->fileDialog(mode == FileSelectOpenMultiple ? FILE_DIALOG_OPEN_MULTIPLE : FILE_DIALOG_OPEN, QString(),
                             oldFiles.value(0), acceptedMimeTypes, [answered, result](bool ok, const QStringList& paths) {
                                 *result = ok ? paths : QStringList();
                                 *answered = true;
                             });
        waitFor(answered);
        return *result;
    }

public:
    // A question of one of the page's documents, asked through the bridge while the document
    // waits in its render process. Only a page with a process of its own waits for the user: in
    // the program's shared process the wait would hold every page of the program. That one, and
    // one that asks while another page's question is up, is left to the engine's own dialog
    // call, and so to the notice.
    void question(const CefPageBridge::Question& asked, QObject* request, std::function<void(const CefPageBridge::Reply&)> reply)
    {
        CefPageBridge::Reply native;
        native.native = true;
        QWidget* host = dialogWindow();
        if (retired || !host || sharesProgramProcess() || questionUp()) {
            reply(native);
            return;
        }
        // One at a time, and a few per site: past them the page is answered no.
        if (!dialogs_->begin(asked.prompt ? "a prompt" : "a confirm", host, dialogSite())) {
            reply(CefPageBridge::Reply());
            return;
        }
        // The turn is not held on the stack: the page may go while the user answers.
        dialogs_->end();
        auto turn = std::make_shared<QuestionTurn>(dialogs_);
        browser_->jsDialog(asked.prompt ? JSDIALOGTYPE_PROMPT : JSDIALOGTYPE_CONFIRM, CefLocalPages::fromEngine(asked.origin),
                           asked.text, asked.value, [turn, reply](bool ok, const QString& input) {
                               turn->release();
                               CefPageBridge::Reply answer;
                               answer.accepted = ok;
                               answer.text = input;
                               reply(answer);
                           },
                           request);
    }

protected:
    // The engine serves no page until a dialog's call returns: every one of them returns at
    // once. An alert is answered and stays on the page's window as a notice.
    void javaScriptAlert(const QUrl& origin, const QString& msg) override
    {
        notice("an alert", origin, msg);
    }

    // A question that reaches the engine's own call (not asked through the bridge) would hold
    // every page until answered: the page is answered no (a prompt, nothing) and the user sees
    // what it asked.
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override
    {
        // The engine asks its leave-page question this way: the program or the user asked the
        // page to go, and it goes.
        if (msg == QCoreApplication::translate("QWebEnginePage", kLeavePageQuestion))
            return true;
        notice("a confirm", origin, msg, declinedWhy());
        return false;
    }

    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString&, QString*) override
    {
        notice("a prompt", origin, msg, declinedWhy());
        return false;
    }

    bool certificateError(const QWebEngineCertificateError& error) override
    {
        return error.error() == QWebEngineCertificateError::CertificateAuthorityInvalid
               && CefRuntime::isTrustedForTesting(error.certificateChain());
    }

private:
    static constexpr char kLeavePageQuestion[] =
        "Are you sure you want to leave this page? Changes that you made may not be saved.";

    bool sharesProgramProcess() const { return profile() == CefRuntime::profile(); }

    // Why a question the page asked was answered no.
    QString declinedWhy() const
    {
        return questionUp() && !sharesProgramProcess() ? QCoreApplication::translate("QObject", "pageQuestionWhileAnother")
                                                       : QCoreApplication::translate("QObject", "pageQuestionDeclined");
    }

    // What the page said, on its window, without holding anything; one at a time. A question's
    // notice tells why it was answered no.
    void notice(const char* what, const QUrl& origin, const QString& text, const QString& declined = QString())
    {
        QWidget* host = dialogWindow();
        if (!host)
            return;
        CefPageDialogs::Turn turn(*dialogs_, what, host, dialogSite());
        if (!turn)
            return;
        dialogs_->noticeShown(true);
        const std::weak_ptr<CefPageDialogs> weak = dialogs_;
        // The page's words leave room for the program's own; no more of them is copied than the
        // dialog shows.
        const QString shown = !declined.isEmpty() ? text.left(CefPageDialogs::kMaxTextChars / 2)
                                                 .split(QLatin1Char('\n'))
                                                 .mid(0, CefPageDialogs::kMaxTextLines - 2)
                                                 .join(QLatin1Char('\n'))
                                             + QStringLiteral("\n\n")
                                             + declined
                                       : text.left(CefPageDialogs::kMaxTextChars);
        browser_->jsDialog(JSDIALOGTYPE_ALERT, CefLocalPages::fromEngine(origin), shown, QString(), [weak](bool, const QString&) {
            if (const std::shared_ptr<CefPageDialogs> dialogs = weak.lock())
                dialogs->noticeShown(false);
        });
    }

    // The navigation goes ahead: a start already made is told now, one still to come when it
    // comes.
    void letGo()
    {
        refusedNavigations = 0;
        if (!startHeld) {
            letGoAhead = true;
            return;
        }
        startHeld = false;
        if (navigationLetGo)
            navigationLetGo();
    }

    CefBrowserImpl* browser_;
    std::shared_ptr<UserGesture> gesture_;
    std::shared_ptr<CefPageDialogs> dialogs_;
};

class WebEnginePage : public CefPage
{
public:
    explicit WebEnginePage(CefBrowserImpl* browser) : CefPage(browser)
    {
        view_ = new EngineView(browser, gesture_);
        usePage(new EnginePage(CefRuntime::programProfile(browser->GetIdentifier()), browser, false, gesture_, dialogs_));
        if (CefRenderProcess::isRunning()) {
            bridge_ = std::make_unique<CefPageBridge::Page>(page_, browser->GetIdentifier(), browser->mainFrameId());
            page_->guard.bridgeToken = bridge_->token();
            gesture_->hearFrames();
            const std::weak_ptr<UserGesture> gesture = gesture_;
            bridge_->onLinkAsked([gesture](const QUrl& origin, const QUrl& link) {
                if (const std::shared_ptr<UserGesture> g = gesture.lock())
                    g->asked(origin, link);
            });
            bridge_->onQuestion([this](const CefPageBridge::Question& asked, QObject* request,
                                       std::function<void(const CefPageBridge::Reply&)> reply) {
                page_->question(asked, request, std::move(reply));
            });
        }
        // A page whose scripts are off runs nothing that could hang.
        watch_ = new RenderWatch([this]() -> QWebEnginePage* { return page_->scriptsOff ? nullptr : page_; },
                                 [](qint64 pid) {
                                     // Which of several pages in one process hangs cannot be
                                     // told: none of them is loaded again by itself.
                                     for (EnginePage* page : EnginePage::livePages())
                                         if (page->renderProcessPid() == pid)
                                             page->endedHung = true;
                                 });
        watch_->setParent(this);
        connect(CefDisplayScale::instance(), &CefDisplayScale::pageZoomChanged, this, [this]() { applyZoom(); });
        hearDownloads(page_->profile());
    }

    // Downloads of the profiles the browser's pages live in.
    void hearDownloads(QWebEngineProfile* profile)
    {
        if (!profile || downloadProfiles_.contains(profile))
            return;
        downloadProfiles_ << profile;
        connect(profile, &QWebEngineProfile::downloadRequested, this, [this](QWebEngineDownloadItem* item) { download(item); });
    }

    ~WebEnginePage() override
    {
        // The view goes first; the page before its profile.
        page_->mainFrameNavigating = nullptr;
        page_->relocate = nullptr;
        page_->navigationLetGo = nullptr;
        bridge_.reset();
        // A page from the network leaves no process behind that runs its script: one that
        // serves no other page goes with it, whether or not its script ever returns.
        const qint64 pid = page_->renderProcessPid();
        const bool outside = CefRuntime::isOutsideProfile(page_->profile());
        delete view_;
        delete page_;
        delete foreignParent_;
        const QList<EnginePage*>& live = EnginePage::livePages();
        if (outside && std::none_of(live.begin(), live.end(), [pid](EnginePage* p) { return p->renderProcessPid() == pid; }))
            CefRuntime::endRenderProcess(pid);
        CefRuntime::releaseBrowserProfiles(browser_->GetIdentifier());
    }

    // The browser shows this engine page from now on, and hears of its news.
    void usePage(EnginePage* page)
    {
        page_ = page;
        page_->setParent(this);
        view_->setPage(page_);
        page_->mainFrameNavigating = [this]() {
            if (bridge_)
                bridge_->mainFrameNavigating();
        };
        page_->relocate = [this](const QUrl& document) {
            moveToPageFor(document);
            page_->skipPolicy = true;
            page_->load(CefLocalPages::toEngine(document));
        };
        applyZoom();
        const cef_color_t bg = CefRuntime::settings().background_color;
        if (bg)
            page_->setBackgroundColor(QColor::fromRgba(bg));
        QWebEnginePage* p = page_;
        page_->navigationLetGo = [this]() { startLoad(); };
        if (watch_)
            watch_->drop();
        connect(p, &QWebEnginePage::loadStarted, this, [this]() {
            if (!page_->letGoAhead) {
                page_->startHeld = true;
                return;
            }
            page_->letGoAhead = false;
            startLoad();
        });
        connect(p, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            page_->letGoAhead = false;
            if (!ok && (page_->startHeld || page_->refusedNavigations > 0)) {
                // A refused navigation ends: the page that stays neither loaded nor failed. A
                // load already told of (a redirect refused on its way) ends as stopped.
                page_->startHeld = false;
                page_->refusedNavigations = qMax(0, page_->refusedNavigations - 1);
                syncHistory();
                if (page_->loading) {
                    page_->loading = false;
                    page_->aborted = false;
                    browser_->loadFinished(false, true);
                }
                return;
            }
            if (page_->startHeld) {
                page_->startHeld = false;
                startLoad();
            }
            const bool leftInPlace = !ok && !page_->navigationTarget.isEmpty()
                                     && page_->navigationTarget != page_->navigationFrom
                                     && page_->url() == page_->navigationFrom;
            page_->navigationTarget = QUrl();
            page_->loading = false;
            const bool aborted = page_->aborted || leftInPlace;
            page_->aborted = false;
            syncHistory();
            browser_->loadFinished(ok, !ok && aborted);
        });
        connect(p, &QWebEnginePage::loadProgress, this, [this](int progress) { browser_->loadProgress(progress); });
        connect(p, &QWebEnginePage::urlChanged, this, [this](const QUrl& url) {
            gesture_->dropCarried();
            syncHistory();
            browser_->urlChanged(CefLocalPages::fromEngine(url));
        });
        connect(p, &QWebEnginePage::titleChanged, this, [this](const QString& title) { browser_->titleChanged(title); });
        connect(p, &QWebEnginePage::contentsSizeChanged, this,
                [this](const QSizeF& size) { browser_->contentsSizeChanged(size.toSize()); });
        connect(p, &QWebEnginePage::windowCloseRequested, this, [this]() { browser_->closeAccepted(); });
        connect(p, &QWebEnginePage::renderProcessTerminated, this,
                [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                    watch_->drop();
                    const bool hung = std::exchange(page_->endedHung, false);
                    browser_->renderProcessTerminated(
                        status == QWebEnginePage::CrashedTerminationStatus  ? TS_PROCESS_CRASHED
                        : status == QWebEnginePage::KilledTerminationStatus ? TS_PROCESS_WAS_KILLED
                                                                            : TS_ABNORMAL_TERMINATION,
                        false, hung);
                });
    }

    // The main frame's next document needs an engine page of another kind (scripts on or off,
    // the program's own profile or the one for pages from the network): the browser moves to a
    // new one, and the old page goes with every document it held.
    void moveToPageFor(const QUrl& document)
    {
        EnginePage* old = page_;
        old->retired = true;
        old->mainFrameNavigating = nullptr;
        old->relocate = nullptr;
        old->navigationLetGo = nullptr;
        disconnect(old, nullptr, this, nullptr);
        const bool wasLoading = old->loading;
        QWebEngineProfile* profile = CefRuntime::profileFor(document, browser_->GetIdentifier());
        hearDownloads(profile);
        usePage(new EnginePage(profile, browser_, CefLocalPages::isUntrusted(document), gesture_, dialogs_));
        if (bridge_) {
            bridge_->replacePage(page_->scriptsOff ? nullptr : page_);
            if (!page_->scriptsOff)
                page_->guard.bridgeToken = bridge_->token();
        }
        old->deleteLater();
        if (wasLoading)
            browser_->loadFinished(false, true); // the running load is replaced
    }

    // Makes the current engine page one that may hold the document (by its file address).
    void placeFor(const QUrl& document)
    {
        if (!page_->holds(document))
            moveToPageFor(document);
    }

    bool event(QEvent* e) override { return heldWhileInDialog(this, e, *dialogs_) || CefPage::event(e); }

    CefWindowHandle nativeWindow() override { return view_ ? view_->winId() : 0; }
    QWidget* widget() override { return view_; }

    void startLoad()
    {
        page_->loading = true;
        browser_->loadStarted();
    }

    void attach(CefWindowHandle parent, const QRect& bounds) override
    {
        view_->setAttribute(Qt::WA_NativeWindow);
        view_->winId();
        if (parent) {
            foreignParent_ = QWindow::fromWinId(parent);
            view_->windowHandle()->setParent(foreignParent_);
        }
        view_->setGeometry(bounds.isEmpty() ? QRect(0, 0, 800, 600) : bounds);
        view_->show();
    }

    void detach() override
    {
        if (!view_ || !view_->windowHandle())
            return;
        view_->hide();
        view_->windowHandle()->setParent(nullptr);
    }

    void setGeometry(const QRect& rect) override { view_->setGeometry(rect); }
    void load(const QUrl& url) override
    {
        // The engine would hand such an address to the desktop without asking: the policy
        // hears of it here, and the page stays.
        if (url.isEmpty())
            return;
        if (!engineLoadsItself(url)) {
            browser_->allowNavigation(url, false, false);
            return;
        }
        const QUrl document = CefLocalPages::fromEngine(url);
        placeFor(document);
        if (page_->loading)
            page_->aborted = true;
        dialogs_->reset();
        page_->load(CefLocalPages::toEngine(document));
    }
    void loadHtml(const QString& html, const QUrl& baseUrl) override
    {
        // The document is the base address's, with its origin: a trusted local base gives the
        // program's own origin (and the page its window objects).
        const QUrl base = CefLocalPages::fromEngine(baseUrl);
        placeFor(base);
        if (page_->loading)
            page_->aborted = true;
        page_->skipPolicy = true;
        dialogs_->reset();
        page_->setHtml(html, CefLocalPages::toEngine(base));
    }
    void goBack() override { page_->triggerAction(QWebEnginePage::Back); }
    void goForward() override { page_->triggerAction(QWebEnginePage::Forward); }
    void reload(bool ignoreCache) override
    {
        page_->triggerAction(ignoreCache ? QWebEnginePage::ReloadAndBypassCache : QWebEnginePage::Reload);
    }
    void stop() override
    {
        if (page_->loading)
            page_->aborted = true;
        page_->triggerAction(QWebEnginePage::Stop);
    }
    void edit(Edit action) override
    {
        static const QMap<Edit, QWebEnginePage::WebAction> map = {
            {Edit::Undo, QWebEnginePage::Undo}, {Edit::Redo, QWebEnginePage::Redo}, {Edit::Cut, QWebEnginePage::Cut},
            {Edit::Copy, QWebEnginePage::Copy}, {Edit::Paste, QWebEnginePage::Paste},
            {Edit::SelectAll, QWebEnginePage::SelectAll}};
        if (action == Edit::Delete)
            page_->runJavaScript(QStringLiteral("document.execCommand('delete')"));
        else
            page_->triggerAction(map.value(action));
    }
    void source(bool textOnly, std::function<void(const QString&)> done) override
    {
        if (textOnly)
            page_->toPlainText([done](const QString& text) { done(text); });
        else
            page_->toHtml([done](const QString& text) { done(text); });
    }
    void runJavaScript(const QString& code, const QUrl&, int) override { page_->runJavaScript(code); }
    void sendProcessMessage(CefRefPtr<CefProcessMessage> message) override
    {
        CefRenderProcess::sendMessage(browser_->GetIdentifier(), browser_->mainFrameId(), message);
    }
    void runFrameScript(int64 frameId, const QString& code, const QUrl& scriptUrl, int startLine) override
    {
        if (bridge_)
            bridge_->runScript(frameId, code);
        else
            CefPage::runFrameScript(frameId, code, scriptUrl, startLine);
    }
    void callPageFunction(int64 frameId, int functionId, CefRefPtr<CefListValue> arguments) override
    {
        if (bridge_)
            bridge_->callFunction(frameId, functionId, arguments);
    }
    void releasePageFunction(int64 frameId, int functionId) override
    {
        if (bridge_)
            bridge_->releaseFunction(frameId, functionId);
    }
    bool takeRouterMessage(int64 frameId, CefRefPtr<CefProcessMessage> message) override
    {
        return bridge_ && bridge_->takeRouterMessage(frameId, message);
    }
    void requestClose() override { page_->triggerAction(QWebEnginePage::RequestClose); }
    void setZoomLevel(double level) override
    {
        zoomLevel_ = level;
        applyZoom();
    }
    void setFocus(bool focus) override
    {
        if (focus)
            view_->setFocus();
        else
            view_->clearFocus();
    }

private:
    // The page's own zoom level on top of the display scale.
    void applyZoom()
    {
        page_->setZoomFactor(qBound(0.25, CefDisplayScale::pageZoom() * std::pow(1.2, zoomLevel_), 5.0));
    }

    void syncHistory()
    {
        browser_->historyChanged(page_->history()->canGoBack(), page_->history()->canGoForward());
    }

    void download(QWebEngineDownloadItem* item)
    {
        if (item->page() != page_)
            return;
        // A download of the page's needs the user's press in this view, as a window does: one
        // press, one download.
        if (!gesture_->takeForDownload(item->url())) {
            refuseDownload(item);
            return;
        }
        CefBrowserImpl::DownloadInfo info = describe(item);
        CefBrowserImpl::DownloadAnswer answer = browser_->beforeDownload(info);
        if (!answer.accepted) {
            item->cancel();
            return;
        }
        const QString path =
            answer.path.isEmpty() ? QDir(item->downloadDirectory()).filePath(item->downloadFileName()) : answer.path;
        const QFileInfo proposed(path);
        item->setDownloadDirectory(proposed.absolutePath());
        auto place = std::make_shared<DownloadPlace>();
        if (!answer.showDialog) {
            item->setDownloadFileName(proposed.fileName());
            place->target = path;
            place->chosen = true;
            follow(item, place);
            item->accept();
            return;
        }
        // The engine wants the download's place before this call returns, and serves no page
        // until it does: the download starts under a name of the program's in its folder for
        // them, and the user is asked for the place once the call returned.
        QWidget* host = browser_->hostWindow();
        if (!host || !host->isVisible() || !dialogs_->begin("a download's save place", host, page_->dialogSite())) {
            refuseDownload(item);
            return;
        }
        // The turn is not held on the stack: the page may go while the user chooses.
        dialogs_->end();
        dialogs_->noticeShown(true);
        const QString parts = CefRuntime::downloadPartFolder();
        if (!parts.isEmpty())
            item->setDownloadDirectory(parts);
        item->setDownloadFileName(CefRuntime::downloadPartName(proposed.fileName(), item->id()));
        place->part = QDir(item->downloadDirectory()).filePath(item->downloadFileName());
        place->ownPlace = path;
        place->window = host;
        follow(item, place);
        item->accept();
        const QPointer<QWebEngineDownloadItem> guarded(item);
        const std::weak_ptr<CefPageDialogs> dialogs = dialogs_;
        const QPointer<QWidget> window(host);
        QTimer::singleShot(0, this, [guarded, dialogs, window, place, path]() {
            CefRuntimeDialog dialog;
            dialog.kind = CefRuntimeDialog::SaveFile;
            dialog.defaultValue = path;
            dialog.fromPage = true;
            dialog.window = window;
            CefRuntime::askDialog(dialog, [guarded, dialogs, place](const CefRuntimeDialogAnswer& chosen) {
                if (const std::shared_ptr<CefPageDialogs> gate = dialogs.lock())
                    gate->noticeShown(false);
                if (!chosen.accepted || chosen.paths.isEmpty()) {
                    if (guarded)
                        guarded->cancel();
                    QFile::remove(std::exchange(place->part, QString()));
                    return;
                }
                place->target = chosen.paths.first();
                place->chosen = true;
                if (guarded)
                    settle(guarded, *place);
            });
        });
    }

    // Where a download ends up: its place, once known, and the file it is written to meanwhile.
    struct DownloadPlace
    {
        QString part;
        QString target;
        bool chosen = false;
        // The place proposed for it, where it keeps its own name when the chosen place cannot
        // take it; and the window the user is told on while it is there.
        QString ownPlace;
        QPointer<QWidget> window;
    };

    // A placed download goes on when its window closes (its profile is kept until it ends), and
    // the user is told how it ended: on its window, or on its own once that is gone.
    static void tell(const DownloadPlace& place, const QString& text)
    {
        QWidget* window = place.window && place.window->isVisible() ? place.window->window() : nullptr;
        auto* box = new QMessageBox(QMessageBox::Information, QCoreApplication::translate("QObject", "downloadTitle"),
                                    text, QMessageBox::Ok, window);
        box->setTextFormat(Qt::PlainText);
        box->setAttribute(Qt::WA_DeleteOnClose, true);
        box->setWindowModality(Qt::NonModal);
        box->show();
    }

    // The first free name of the file's own in the folder: "name.ext", then "name (2).ext"...
    static QString freeName(const QDir& folder, const QString& name)
    {
        const QFileInfo own(name);
        const QString suffix = own.completeSuffix().isEmpty() ? QString() : QLatin1Char('.') + own.completeSuffix();
        for (int n = 1; n <= kMaxKeptNames; ++n) {
            const QString candidate =
                n == 1 ? name : QStringLiteral("%1 (%2)%3").arg(own.baseName()).arg(n).arg(suffix);
            if (!QFileInfo::exists(folder.filePath(candidate)))
                return folder.filePath(candidate);
        }
        return QString();
    }

    static bool moveFile(const QString& from, const QString& to)
    {
        // The save dialog asked the user before a file is replaced.
        if (QFileInfo::exists(to) && !QFile::remove(to))
            return false;
        if (QFile::rename(from, to))
            return true;
        if (QFile::copy(from, to) && QFile::remove(from))
            return true;
        QFile::remove(to);
        return false;
    }

    // A download written under the program's name goes to its place once both are there: the
    // whole file, and the user's answer. One that the place cannot take keeps its own name beside
    // the place proposed for it. A download that does not finish leaves nothing. The user hears
    // of each end but the one they asked for.
    static void settle(QWebEngineDownloadItem* item, DownloadPlace& place)
    {
        if (place.part.isEmpty())
            return;
        const auto state = item->state();
        const auto stopped = [&place]() {
            const QString name = QFileInfo(place.chosen ? place.target : place.ownPlace).fileName();
            return QCoreApplication::translate("QObject", "downloadStopped").arg(name);
        };
        if (state == QWebEngineDownloadItem::DownloadCancelled || state == QWebEngineDownloadItem::DownloadInterrupted) {
            QFile::remove(std::exchange(place.part, QString()));
            if (state == QWebEngineDownloadItem::DownloadInterrupted)
                tell(place, stopped());
            return;
        }
        if (state != QWebEngineDownloadItem::DownloadCompleted || !place.chosen)
            return;
        const QString part = std::exchange(place.part, QString());
        if (QFileInfo(part).size() != item->receivedBytes()) {
            qCWarning(lcEnginePage) << "a download's file is not the length received; it is not moved to its place";
            QFile::remove(part);
            tell(place, stopped());
            return;
        }
        if (moveFile(part, place.target)) {
            tell(place, QCoreApplication::translate("QObject", "downloadSaved").arg(QDir::toNativeSeparators(place.target)));
            return;
        }
        qCWarning(lcEnginePage) << "a download could not be moved to its place; it keeps its own name";
        // Beside the place proposed for it, or else where it was written.
        const QFileInfo own(place.ownPlace);
        QString left = freeName(own.dir(), own.fileName());
        if (left.isEmpty() || !moveFile(part, left)) {
            left = freeName(QFileInfo(part).dir(), own.fileName());
            if (left.isEmpty() || !QFile::rename(part, left))
                left = part;
        }
        tell(place, QCoreApplication::translate("QObject", "downloadNotMoved")
                        .arg(QDir::toNativeSeparators(place.target), QDir::toNativeSeparators(left)));
    }

    // The client hears of a download's progress while the view is there; the file goes to its
    // place when it is done, whether or not the view still is.
    void follow(QWebEngineDownloadItem* item, const std::shared_ptr<DownloadPlace>& place)
    {
        QPointer<QWebEngineDownloadItem> guarded(item);
        connect(item, &QWebEngineDownloadItem::stateChanged, item, [guarded, place]() {
            if (guarded)
                settle(guarded, *place);
        });
        const QPointer<WebEnginePage> self(this);
        auto update = [self, guarded, place]() {
            if (!guarded || !self)
                return;
            CefBrowserImpl::DownloadInfo info = describe(guarded);
            if (place->chosen)
                info.fullPath = place->target;
            self->browser_->downloadUpdated(info, [guarded](CefBrowserImpl::DownloadControl control) {
                if (!guarded)
                    return;
                if (control == CefBrowserImpl::DownloadControl::Cancel)
                    guarded->cancel();
                else if (control == CefBrowserImpl::DownloadControl::Pause)
                    guarded->pause();
                else
                    guarded->resume();
            });
        };
        connect(item, &QWebEngineDownloadItem::downloadProgress, this, update);
        connect(item, &QWebEngineDownloadItem::stateChanged, this, update);
    }

    // A page that starts downloads without end gets a log line at 1, 10, 100... of them.
    void refuseDownload(QWebEngineDownloadItem* item)
    {
        item->cancel();
        if (isLogMark(++refusedDownloads_))
            qCWarning(lcEnginePage) << "cancelled" << refusedDownloads_
                                    << "downloads the page started without the user's press, or with a dialog up";
    }

    static CefBrowserImpl::DownloadInfo describe(QWebEngineDownloadItem* item)
    {
        CefBrowserImpl::DownloadInfo info;
        info.id = item->id();
        info.url = CefLocalPages::fromEngine(item->url()).toString();
        info.suggestedName = item->suggestedFileName();
        info.mimeType = item->mimeType();
        info.fullPath = QDir(item->downloadDirectory()).filePath(item->downloadFileName());
        info.received = item->receivedBytes();
        info.total = item->totalBytes();
        info.inProgress = item->state() == QWebEngineDownloadItem::DownloadInProgress;
        info.complete = item->state() == QWebEngineDownloadItem::DownloadCompleted;
        info.canceled = item->state() == QWebEngineDownloadItem::DownloadCancelled;
        return info;
    }

    // Names tried for a download kept under its own name.
    static constexpr int kMaxKeptNames = 100;

    // Shared by the view, which records it, and every engine page it shows.
    std::shared_ptr<UserGesture> gesture_ = std::make_shared<UserGesture>();
    std::shared_ptr<CefPageDialogs> dialogs_ = std::make_shared<CefPageDialogs>();
    EnginePage* page_ = nullptr;
    EngineView* view_ = nullptr;
    double zoomLevel_ = 0.0;
    qint64 refusedDownloads_ = 0;
    std::unique_ptr<CefPageBridge::Page> bridge_;
    QWindow* foreignParent_ = nullptr;
    QList<QWebEngineProfile*> downloadProfiles_;
    RenderWatch* watch_ = nullptr;
};

} // namespace

CefPage* createWebEnginePage(CefBrowserImpl* browser)
{
    return new WebEnginePage(browser);
}
