#include "browser/CefPageDialogs.h"

#include "browser/CefRuntime.h"

#include <QAbstractNativeEventFilter>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLayout>
#include <QLibrary>
#include <QListView>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QScopeGuard>
#include <QScreen>
#include <QSplitter>
#include <QStyleOptionComboBox>
#include <QTemporaryFile>
#include <QToolButton>
#include <QTreeView>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define CEFPAGEDIALOGS_XCB 1
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

Q_LOGGING_CATEGORY(lcPageDialogs, "vembro.cef.dialogs")

constexpr int kMaxDialogChars = CefPageDialogs::kMaxTextChars;
constexpr int kMaxDialogLines = CefPageDialogs::kMaxTextLines;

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
    explicit WindowWatch(QWidget* window, QObject* parent = nullptr) : QObject(parent), window_(window)
    {
        window->installEventFilter(this);
    }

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

// Qt's own file dialog is laid out for 96 DPI: on a screen of more, its folder line gets
// narrower than its text and its icons stay at their small size. The icons are asked at the
// screen's scale (an icon then draws from its larger pixmaps), and the folder line is made as wide as its path, up to what the screen gives: Qt's middle elide
// then only cuts a path that truly does not fit.
void fitToScreen(QFileDialog* dialog)
{
    dialog->ensurePolished();
    const double scale = qMax(1.0, dialog->logicalDpiY() / 96.0);
    const QSize icon(qRound(16 * scale), qRound(16 * scale));
    for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>())
        if (view->iconSize().width() < icon.width())
            view->setIconSize(icon);
    for (QToolButton* button : dialog->findChildren<QToolButton*>())
        if (button->iconSize().width() < icon.width())
            button->setIconSize(icon);
    auto* folder = dialog->findChild<QComboBox*>(QStringLiteral("lookInCombo"));
    if (!folder)
        return;
    folder->setIconSize(icon);
    // The line's own size follows the width set below, not its longest entry.
    folder->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    const QString path = QDir::toNativeSeparators(dialog->directory().absolutePath());
    QStyleOptionComboBox option;
    option.initFrom(folder);
    option.iconSize = icon;
    // What the combo's painting leaves for the text: the edit field less the icon and 4 px.
    const QSize text(folder->fontMetrics().horizontalAdvance(path) + icon.width() + 4 + qRound(4 * scale),
                     qMax(folder->fontMetrics().height(), icon.height()));
    const int wanted = folder->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, folder).width();
    const QScreen* screen = dialog->parentWidget() ? dialog->parentWidget()->screen() : QGuiApplication::primaryScreen();
    const int others = dialog->sizeHint().width() - folder->sizeHint().width();
    const int room = screen ? screen->availableGeometry().width() * 9 / 10 - others : wanted;
    folder->setMinimumWidth(qMax(folder->minimumSizeHint().width(), qMin(wanted, room)));
    const int most = screen ? screen->availableGeometry().width() : dialog->sizeHint().width();
    // The places at the side and the columns' titles get the room their texts take at this
    // scale, and the dialog grows to show them side by side.
    auto* side = dialog->findChild<QListView*>(QStringLiteral("sidebar"));
    auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* splitter = dialog->findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!side || !tree || !splitter || splitter->count() != 2) {
        dialog->resize(qMin(most, qMax(dialog->width(), dialog->sizeHint().width())), dialog->height());
        return;
    }
    int widest = 0;
    for (int row = 0; row < side->model()->rowCount(); ++row)
        widest = qMax(widest, side->fontMetrics().horizontalAdvance(side->model()->index(row, 0).data().toString()));
    const int sideWanted = qMax(splitter->sizes().at(0), widest + icon.width() + qRound(16 * scale) + 2 * side->frameWidth());
    QHeaderView* header = tree->header();
    for (int section = 0; section < header->count(); ++section) {
        const QString title = header->model()->headerData(section, Qt::Horizontal).toString();
        // Room for the section's margins and its sort mark beside the title.
        const int wanted = header->fontMetrics().horizontalAdvance(title) + qRound(24 * scale);
        if (header->sectionSize(section) < wanted)
            header->resizeSection(section, wanted);
    }
    const int treeWanted = header->length() + 2 * tree->frameWidth() + tree->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, tree);
    dialog->layout()->activate();
    const int outside = dialog->width() - splitter->width();
    const int whole = outside + sideWanted + splitter->handleWidth() + treeWanted;
    dialog->resize(qMin(most, std::max({dialog->width(), whole, dialog->sizeHint().width()})), dialog->height());
    splitter->setSizes({sideWanted, qMax(1, dialog->width() - outside - sideWanted - splitter->handleWidth())});
}

// Whether a file can be made in the folder a path names; asked of the file system, which
// refuses root too where the folder is read-only or is no folder.
bool canWriteBeside(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return false;
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".XXXXXX.probe")));
    return probe.open();
}

// A save place that cannot be written is refused where it is chosen: the user is told, and the
// dialog stays for another.
class SaveDialog : public QFileDialog
{
public:
    using QFileDialog::QFileDialog;

    void accept() override
    {
        const QString chosen = selectedFiles().value(0);
        if (!chosen.isEmpty() && !QFileInfo(chosen).isDir() && !canWriteBeside(chosen)) {
            const QString folder = QDir::toNativeSeparators(QFileInfo(chosen).absolutePath());
            QMessageBox::warning(this, windowTitle(),
                                 QCoreApplication::translate("QObject", "downloadPlaceNotWritable").arg(folder));
            return;
        }
        QFileDialog::accept();
    }
};

QFileDialog* fileDialog(const CefRuntimeDialog& request, QWidget* parent)
{
    auto* dialog = request.kind == CefRuntimeDialog::SaveFile ? new SaveDialog(parent, request.title)
                                                              : new QFileDialog(parent, request.title);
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
    fitToScreen(dialog);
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

// A dialog that asks the user, modal to the page's own window only: every other window of the
// program goes on.
QDialog* questionDialog(const CefRuntimeDialog& request, QWidget* window)
{
    QDialog* dialog = nullptr;
    switch (request.kind) {
    case CefRuntimeDialog::Confirm: dialog = messageBox(request, window); break;
    case CefRuntimeDialog::Prompt: dialog = inputDialog(request, window); break;
    default: dialog = fileDialog(request, window); break;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

CefRuntimeDialogAnswer answerOf(const CefRuntimeDialog& request, QDialog* dialog, int result)
{
    CefRuntimeDialogAnswer answer;
    if (request.kind == CefRuntimeDialog::Confirm) {
        auto* box = static_cast<QMessageBox*>(dialog);
        answer.accepted = box->clickedButton() == box->button(QMessageBox::Yes);
    } else if (request.kind == CefRuntimeDialog::Prompt) {
        answer.accepted = result == QDialog::Accepted;
        if (answer.accepted)
            answer.text = static_cast<QInputDialog*>(dialog)->textValue();
    } else if (result == QDialog::Accepted) {
        answer.paths = static_cast<QFileDialog*>(dialog)->selectedFiles();
        answer.accepted = !answer.paths.isEmpty();
    }
    return answer;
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

bool CefPageDialogs::begin(const char* what, QWidget* window, const QUrl& site)
{
    if (window)
        window_ = window;
    if (site != site_) {
        site_ = site;
        count_ = 0;
        stopped_ = false;
    }
    if (open_ || noticeUp_ || stopped_)
        return false;
    if (++count_ >= kBurst) {
        stopped_ = true;
        qCWarning(lcPageDialogs) << "a page of" << site.toString() << "raised" << count_ << "dialogs, the last" << what
                                 << "; it raises no more";
    }
    open_ = true;
    return true;
}

void CefPageDialogs::end()
{
    open_ = false;
    std::vector<std::function<void()>> then;
    then.swap(afterEnd_);
    for (const auto& step : then)
        step();
}

void CefPageDialogs::reset()
{
    stopped_ = false;
    count_ = 0;
}

void CefPageDialogs::stop()
{
    stopped_ = true;
}

QUrl CefPageDialogs::siteOf(const QUrl& page)
{
    return page.adjusted(QUrl::RemoveUserInfo | QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
}

CefRuntimeDialogAnswer CefPageDialogs::show(const CefRuntimeDialog& request)
{
    // The caller hears once that the dialog went, whichever way it goes.
    auto closed = std::make_shared<std::function<void()>>(request.closed);
    const auto close = [closed]() {
        if (auto then = std::move(*closed)) {
            *closed = nullptr;
            then();
        }
    };
    CefRuntimeDialogAnswer answer;
    QWidget* window = request.window ? request.window->window() : nullptr;
    if (!window || !window->isVisible()) {
        close();
        return answer;
    }
    CloseRequestFilter::install();
    for (int i = openDialogs().size() - 1; i >= 0; --i)
        if (!openDialogs().at(i).dialog)
            openDialogs().removeAt(i);
    if (request.kind == CefRuntimeDialog::Alert) {
        // Answered now; what it said stays on the page's window until the user closes it, and
        // neither that window nor any other waits for it.
        QMessageBox* box = messageBox(request, window);
        box->setAttribute(Qt::WA_DeleteOnClose, true);
        box->setWindowModality(Qt::NonModal);
        openDialogs().append({box, window});
        new WindowWatch(window, box);
        QObject::connect(box, &QObject::destroyed, [close]() { close(); });
        box->show();
        answer.accepted = true;
        return answer;
    }
    const auto closeAtEnd = qScopeGuard(close);
    QPointer<QDialog> dialog = questionDialog(request, window);
    openDialogs().append({dialog, window});
    WindowWatch watch(window);
    const int result = dialog->exec();
    for (int i = openDialogs().size() - 1; i >= 0; --i)
        if (openDialogs().at(i).dialog == dialog || !openDialogs().at(i).dialog)
            openDialogs().removeAt(i);
    if (!dialog) // went with its window
        return answer;
    answer = answerOf(request, dialog, result);
    delete dialog.data();
    return answer;
}

void CefPageDialogs::ask(const CefRuntimeDialog& request, std::function<void(const CefRuntimeDialogAnswer&)> then)
{
    // The caller hears once, whichever way the dialog goes (answered, or gone with its window).
    auto answered = std::make_shared<std::function<void(const CefRuntimeDialogAnswer&)>>(std::move(then));
    const auto give = [answered](const CefRuntimeDialogAnswer& answer) {
        if (auto then = std::move(*answered)) {
            *answered = nullptr;
            then(answer);
        }
    };
    QWidget* window = request.window ? request.window->window() : nullptr;
    if (!window || !window->isVisible() || request.kind == CefRuntimeDialog::Alert) {
        give(CefRuntimeDialogAnswer());
        return;
    }
    CloseRequestFilter::install();
    QDialog* dialog = questionDialog(request, window);
    openDialogs().append({dialog, window});
    new WindowWatch(window, dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [request, dialog, give](int result) {
        give(answerOf(request, dialog, result));
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [give]() { give(CefRuntimeDialogAnswer()); });
    if (request.owner)
        QObject::connect(request.owner, &QObject::destroyed, dialog, &QDialog::reject);
    dialog->open();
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
