#include "browser/CefPageDialogs.h"

#include "browser/CefRuntime.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QLibrary>
#include <QLoggingCategory>
#include <QMessageBox>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define CEFPAGEDIALOGS_XCB 1
#endif

#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcPageDialogs, "vembro.cef.dialogs")

// What a page may put in one dialog: its text is cut before any layout.
constexpr int kMaxDialogChars = 2000;
constexpr int kMaxDialogLines = 30;

struct OpenDialog
{
    QPointer<QDialog> dialog;
    QPointer<QWidget> window;
};

QList<OpenDialog>& openDialogs()
{
    static QList<OpenDialog> list;
    return list;
}

QList<CefPageDialogs*>& gates()
{
    static QList<CefPageDialogs*> list;
    return list;
}

int& burstGapMs()
{
    static int gap = CefPageDialogs::kBurstGapMs;
    return gap;
}

QString pageText(const QString& text)
{
    QStringList lines = text.left(kMaxDialogChars).split(QLatin1Char('\n'));
    if (lines.size() > kMaxDialogLines)
        lines = lines.mid(0, kMaxDialogLines);
    return lines.join(QLatin1Char('\n'));
}

// A window blocked by a modal dialog hears no close request of the window manager: the
// request ends the window's page dialogs first, and then reaches the window.
class CloseRequestFilter : public QAbstractNativeEventFilter
{
public:
    static void install()
    {
#ifdef CEFPAGEDIALOGS_XCB
        static CloseRequestFilter* filter = nullptr;
        if (filter || QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        filter = new CloseRequestFilter;
        if (!filter->resolveDeleteAtom())
            return;
        qApp->installNativeEventFilter(filter);
#endif
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, long*) override
    {
#ifdef CEFPAGEDIALOGS_XCB
        if (openDialogs().isEmpty() || eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->data.data32[0] != deleteAtom_)
            return false;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->internalWinId() == client->window)
                CefPageDialogs::endDialogsOf(window);
#else
        Q_UNUSED(eventType)
        Q_UNUSED(message)
#endif
        return false;
    }

private:
#ifdef CEFPAGEDIALOGS_XCB
    // Atoms are the X server's: one asked over a connection of our own is the toolkit's too.
    // The library is loaded at run time, so the program does not depend on it.
    bool resolveDeleteAtom()
    {
        QLibrary xcb(QStringLiteral("xcb"), 1);
        auto connect = reinterpret_cast<decltype(&xcb_connect)>(xcb.resolve("xcb_connect"));
        auto disconnect = reinterpret_cast<decltype(&xcb_disconnect)>(xcb.resolve("xcb_disconnect"));
        auto intern = reinterpret_cast<decltype(&xcb_intern_atom)>(xcb.resolve("xcb_intern_atom"));
        auto reply = reinterpret_cast<decltype(&xcb_intern_atom_reply)>(xcb.resolve("xcb_intern_atom_reply"));
        if (!connect || !disconnect || !intern || !reply)
            return false;
        xcb_connection_t* connection = connect(nullptr, nullptr);
        static const char name[] = "WM_DELETE_WINDOW";
        if (xcb_intern_atom_reply_t* answer = reply(connection, intern(connection, 1, sizeof name - 1, name), nullptr)) {
            deleteAtom_ = answer->atom;
            std::free(answer);
        }
        disconnect(connection);
        return deleteAtom_ != 0;
    }

    uint32_t deleteAtom_ = 0;
#endif
};

// The dialog's window hides (closed by the program or the window manager): its dialogs end.
class WindowWatch : public QObject
{
public:
    explicit WindowWatch(QWidget* window) : window_(window) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Hide)
            CefPageDialogs::endDialogsOf(window_);
        return false;
    }

private:
    QPointer<QWidget> window_;
};

QFileDialog* fileDialog(const CefRuntimeDialog& request, QWidget* parent)
{
    auto* dialog = new QFileDialog(parent, request.title);
    const QString filter = request.filters.join(QLatin1Char(' '));
    if (!filter.isEmpty())
        dialog->setNameFilters(filter.split(QStringLiteral(";;")));
    const QFileInfo proposed(request.defaultValue);
    if (!request.defaultValue.isEmpty()) {
        dialog->setDirectory(proposed.isDir() ? proposed.absoluteFilePath() : proposed.absolutePath());
        if (!proposed.isDir())
            dialog->selectFile(proposed.fileName());
    }
    switch (request.kind) {
    case CefRuntimeDialog::OpenFiles: dialog->setFileMode(QFileDialog::ExistingFiles); break;
    case CefRuntimeDialog::OpenFolder:
        dialog->setFileMode(QFileDialog::Directory);
        dialog->setOption(QFileDialog::ShowDirsOnly);
        break;
    case CefRuntimeDialog::SaveFile: dialog->setAcceptMode(QFileDialog::AcceptSave); break;
    default: dialog->setFileMode(QFileDialog::ExistingFile); break;
    }
    return dialog;
}

QMessageBox* messageBox(const CefRuntimeDialog& request, QWidget* parent)
{
    const bool confirm = request.kind == CefRuntimeDialog::Confirm;
    auto* box = new QMessageBox(confirm ? QMessageBox::Question : QMessageBox::Information, request.title,
                                pageText(request.text), confirm ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                                parent);
    // A page's text is shown as it is, never read as markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

QInputDialog* inputDialog(const CefRuntimeDialog& request, QWidget* parent)
{
    auto* dialog = new QInputDialog(parent);
    dialog->setWindowTitle(request.title);
    dialog->setLabelText(pageText(request.text));
    dialog->setTextValue(request.defaultValue.left(kMaxDialogChars));
    for (QLabel* label : dialog->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    return dialog;
}

} // namespace

CefPageDialogs::CefPageDialogs()
{
    gates().append(this);
}

CefPageDialogs::~CefPageDialogs()
{
    gates().removeAll(this);
}

bool CefPageDialogs::begin(const char* what, QWidget* window)
{
    if (window)
        window_ = window;
    if (open_ || stopped_)
        return false;
    if (!lastEnd_.isValid() || lastEnd_.elapsed() > burstGapMs())
        burst_ = 0;
    if (++burst_ >= kBurst) {
        stopped_ = true;
        qCWarning(lcPageDialogs) << "a page raised" << burst_ << "dialogs in a row, the last" << what
                                 << "; it raises no more";
    }
    open_ = true;
    return true;
}

void CefPageDialogs::setBurstGapForTesting(int ms)
{
    burstGapMs() = ms;
}

void CefPageDialogs::end()
{
    open_ = false;
    lastEnd_.start();
    std::vector<std::function<void()>> then;
    then.swap(afterEnd_);
    for (const auto& step : then)
        step();
}

void CefPageDialogs::reset()
{
    stopped_ = false;
    burst_ = 0;
}

void CefPageDialogs::stop()
{
    stopped_ = true;
}

CefRuntimeDialogAnswer CefPageDialogs::show(const CefRuntimeDialog& request)
{
    CefRuntimeDialogAnswer answer;
    QWidget* window = request.window ? request.window->window() : nullptr;
    if (!window || !window->isVisible())
        return answer;
    CloseRequestFilter::install();
    QPointer<QDialog> dialog;
    switch (request.kind) {
    case CefRuntimeDialog::Alert:
    case CefRuntimeDialog::Confirm: dialog = messageBox(request, window); break;
    case CefRuntimeDialog::Prompt: dialog = inputDialog(request, window); break;
    default: dialog = fileDialog(request, window); break;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    // Modal to the page's own window: every other window of the program goes on.
    dialog->setWindowModality(Qt::WindowModal);
    openDialogs().append({dialog, window});
    WindowWatch watch(window);
    const int result = dialog->exec();
    for (int i = openDialogs().size() - 1; i >= 0; --i)
        if (openDialogs().at(i).dialog == dialog || !openDialogs().at(i).dialog)
            openDialogs().removeAt(i);
    if (!dialog) // went with its window
        return answer;
    if (request.kind == CefRuntimeDialog::Confirm) {
        answer.accepted = static_cast<QMessageBox*>(dialog.data())->clickedButton()
                          == static_cast<QMessageBox*>(dialog.data())->button(QMessageBox::Yes);
    } else if (request.kind == CefRuntimeDialog::Alert) {
        answer.accepted = true;
    } else if (request.kind == CefRuntimeDialog::Prompt) {
        answer.accepted = result == QDialog::Accepted;
        if (answer.accepted)
            answer.text = static_cast<QInputDialog*>(dialog.data())->textValue();
    } else if (result == QDialog::Accepted) {
        answer.paths = static_cast<QFileDialog*>(dialog.data())->selectedFiles();
        answer.accepted = !answer.paths.isEmpty();
    }
    delete dialog.data();
    return answer;
}

void CefPageDialogs::endDialogsOf(QWidget* window)
{
    if (!window)
        return;
    for (CefPageDialogs* gate : gates())
        if (gate->window_ == window)
            gate->stop();
    const QList<OpenDialog> open = openDialogs();
    for (const OpenDialog& entry : open)
        if (entry.window == window && entry.dialog)
            entry.dialog->reject();
}
