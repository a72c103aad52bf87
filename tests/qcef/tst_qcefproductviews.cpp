/*
 * Drives the four product web views through their meta-object slots and checks what they emit,
 * answer, send to the page and write to disk. Calls from the page enter as a method name with a
 * value list, and a recorder of the view's own signals shows the result; scripts and events going
 * the other way are read back from a scripted browser. Text tables are expanded into QtTest rows
 * whose columns the test methods fetch by name. The picture tests also set process-wide user data
 * and a process-wide dialog function, which have to be withdrawn before the objects behind them
 * are destroyed.
 */
#include "CefScriptedDriver.h"

#include "include/cef_task.h"
#include "qcef/QCefProtocol.h"
#include "qcef/QCefChatView.h"
#include "qcef/QCommCefView.h"
#include "qcef/QFavorDynamicCefView.h"
#include "qcef/QMailCefView.h"
#include "common/CGlobalData.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"

#include <QApplication>
#include <QDirIterator>
#include <QRegularExpression>
#include <QMetaMethod>
#include <QtTest>

#include "MessageLog.h"
#include "TempHome.h"

#include <csignal>
#include <sys/resource.h>

#include <atomic>
#include <functional>
#include <memory>

namespace {

// Goes through UTF-16, the form QString itself stores, so no 8-bit encoding can alter text outside
// ASCII.
QString toQt(const CefString& s) { return QString::fromStdU16String(s.ToString16()); }

// The product views by class name, made without a browser.
QCefView* makeView(const QString& kind)
{
    if (kind == QLatin1String("QCommCefView"))
        return new QCommCefView;
    if (kind == QLatin1String("QCefChatView"))
        return new QCefChatView;
    if (kind == QLatin1String("QFavorDynamicCefView"))
        return new QFavorDynamicCefView;
    if (kind == QLatin1String("QMailCefView"))
        return new QMailCefView;
    // An unknown name gives null, and the tests check for that before they use the view. The new
    // view has no parent, so the caller owns it; the tests put it straight into a unique_ptr.
    return nullptr;
}

// Every emission of the view's own signals, as "name" and the converted values.
class SignalRecorder
{
public:
    // Attaches one spy to each recordable signal. Build the recorder before the action under test,
    // because a spy holds only what is emitted after it was attached.
    explicit SignalRecorder(QObject* object)
    {
        const QMetaObject* meta = object->metaObject();
        // Starting at methodOffset() leaves out inherited signals, such as those of QObject, so
        // only signals declared by the object's real class are recorded. The views count here
        // because each declares even the common ones, such as loadStart, itself.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal || !recordable(method))
                continue;
            // The leading "2" is the code the SIGNAL() macro puts before a signature, and
            // QSignalSpy expects it in its string form. The temporary byte array lives until the
            // end of the statement, which covers the spy's constructor.
            auto spy = std::make_unique<QSignalSpy>(object, QByteArray("2" + method.methodSignature()).constData());
            if (spy->isValid())
                spies_.push_back({method.methodSignature(), std::move(spy)});
        }
    }

    struct Emission
    {
        // The signature is in normalized form with its parameter types, for example
        // signal_scroll(bool), so overloads of one name can be told apart.
        QByteArray signature;
        QVariantList arguments;
    };
    QList<Emission> emissions() const
    {
        // The result is grouped by signal in meta-object order, not in order of time. That is
        // enough for tests that expect one emission or none, but it cannot show which of two
        // different signals came first.
        QList<Emission> out;
        for (const auto& entry : spies_)
            for (const QList<QVariant>& arguments : *entry.second)
                out << Emission{entry.first, arguments};
        return out;
    }
    // Counts the spies, so a signal that recordable() turned down is not included.
    int signalCount() const { return int(spies_.size()); }

private:
    // A modifiable reference (as signal_playvoiceList's) cannot be copied into a record.
    static bool recordable(const QMetaMethod& method)
    {
        // The meta-type system reports UnknownType for a parameter it cannot store. One such
        // parameter is enough to leave the whole signal out, and its emissions then go unseen by
        // checkCall.
        for (int i = 0; i < method.parameterCount(); ++i)
            if (method.parameterType(i) == QMetaType::UnknownType)
                return false;
        return true;
    }

    // The spies are held by pointer because a QSignalSpy is a QObject and can be neither copied
    // nor moved, while the vector relocates its elements as it grows.
    std::vector<std::pair<QByteArray, std::unique_ptr<QSignalSpy>>> spies_;
};

// Plays the part of the page. The slot is called by name because the views keep it protected, and
// directly, so that all signals it emits itself have been recorded when this returns. The numbers
// 1 and 2 are the same for every call; only the method and its values vary.
void invokeMethod(QCefView* view, const QString& method, const QVariantList& arguments)
{
    // The types given with Q_ARG form the signature that is looked up, so a slot with other
    // parameter types makes invokeMethod return false. QVERIFY then records the failure and leaves
    // this helper only.
    QVERIFY(QMetaObject::invokeMethod(view, "onInvokeMethodNotify", Qt::DirectConnection, Q_ARG(int, 1),
                                      Q_ARG(int, 2), Q_ARG(QString, method), Q_ARG(QVariantList, arguments)));
}

void addCallColumns()
{
    // The names must match the QFETCH calls in checkCall, and the order and exact types must match
    // what addRow and addGenericRows stream into a row.
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QByteArray>("signal"); // empty: nothing is emitted
    QTest::addColumn<QVariantList>("emitted");
}

// The page call gives exactly the one signal the row names, or none.
void checkCall(QCefView* view)
{
    QFETCH(QString, method);
    QFETCH(QVariantList, arguments);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, emitted);
    // Attached before the call and to this view alone, so the recorder holds the effects of this
    // one call and nothing else.
    SignalRecorder recorder(view);
    invokeMethod(view, method, arguments);
    const QList<SignalRecorder::Emission> got = recorder.emissions();
    if (signal.isEmpty()) {
        // The failure message names the signal that came unexpectedly. It may be evaluated even
        // when the check passes, so first() is guarded against an empty list.
        QVERIFY2(got.isEmpty(), got.isEmpty() ? "" : got.first().signature.constData());
        return;
    }
    // QCOMPARE returns on failure, so the size check also protects the two first() calls below.
    // The signature pins the overload and its parameter types before the values are compared.
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().signature, signal);
    QCOMPARE(got.first().arguments, emitted);
}

// Runs after everything already posted to the runtime's UI thread.
void settle()
{
    // Tasks posted to one CEF thread run in the order they were posted, so once this closure has
    // set the flag, the earlier ones are done. The flag is atomic because it may be set on a
    // thread other than the one that waits.
    std::atomic<bool> done{false};
    CefPostTask(TID_UI, CefCreateClosureTask([&done]() { done = true; }));
    QTRY_VERIFY(done.load());
    // Delivers the Qt events which those tasks may have queued for this thread.
    QCoreApplication::processEvents();
}

// The scripted browser of a view that was given one.
CefScriptedDriver driverOf(QCefView& view, QSignalSpy& lifeSpan)
{
    // The spy must be attached before the view loads its first address. If the signal has already
    // come there is no waiting, since wait() would look for a further emission; otherwise five
    // seconds are allowed. Failure gives a driver without a browser, which the callers detect with
    // isValid().
    if (lifeSpan.isEmpty() && !lifeSpan.wait(5000))
        return CefScriptedDriver(nullptr);
    for (CefBrowserImpl* browser : CefRuntime::browsers()) {
        CefScriptedPage* page = CefScriptedPage::forBrowser(browser->GetIdentifier());
        // The runtime may know several browsers, so the right one is found by its parent window.
        // Closed browsers are skipped, because one of them could still be listed.
        if (page && page->parentWindow() == view.getCefWinId() && !browser->isClosed())
            return CefScriptedDriver(browser);
    }
    return CefScriptedDriver(nullptr);
}

// A page event as the render side receives it: frame id, module, then "key=value" for
// each dictionary entry in order.
QStringList describeEvent(CefRefPtr<CefProcessMessage> message)
{
    // A null message or one of another kind gives an empty list, which then fails the caller's
    // comparison instead of being read with the wrong layout.
    if (!message || message->GetName() != QCefProtocol::kTriggerEventNotify)
        return {};
    CefRefPtr<CefListValue> list = message->GetArgumentList();
    QStringList out{QString::number(list->GetInt(QCefProtocol::kIdxFrameId)),
                    toQt(list->GetString(QCefProtocol::kIdxModuleName))};
    CefRefPtr<CefDictionaryValue> dictionary = list->GetDictionary(QCefProtocol::kIdxEventDictionary);
    // The keys are taken in the order GetKeys gives them, and the expected lists rely on it. The
    // script f(1) sent by the chat view, for instance, becomes 0, ChatView, name=ChatViewEvent,
    // jsContents=f(1).
    CefDictionaryValue::KeyList keys;
    dictionary->GetKeys(keys);
    for (const CefString& key : keys)
        out << toQt(key) + "=" + toQt(dictionary->GetString(key));
    return out;
}


// A row of page-call cases as text: values are separated by "|", each marked by its type:
// 'text, #int, %double, ?bool.
struct CallRow
{
    const char* name;
    const char* method;
    // An empty string means no values at all, while a lone ' means one value that is an empty
    // text. The same holds for the emitted values below.
    const char* arguments;
    // The full normalized signature with parameter types and without blanks, as the recorder
    // reports it. Empty means the call must emit nothing.
    const char* signal;
    const char* emitted;
};

// Turns the text form into typed values: 'p|#120|%80.0 becomes the string p, the int 120 and the
// double 80. The bar cannot occur inside a value, and every item needs its marker, because the
// first character is read without a length check.
QVariantList values(const char* text)
{
    QVariantList list;
    // Splitting an empty text would yield one empty item without a marker, so the case of no
    // values is settled first.
    if (!*text)
        return list;
    for (const QString& item : QString::fromUtf8(text).split('|')) {
        const QString value = item.mid(1);
        switch (item.at(0).toLatin1()) {
        case '#': list << value.toInt(); break;
        case '%': list << value.toDouble(); break;
        // Only the exact word true gives true; any other text after the question mark is false.
        case '?': list << (value == QLatin1String("true")); break;
        // The apostrophe falls in here along with any marker that is not listed, so the value
        // stays text.
        default: list << value; break;
        }
    }
    return list;
}

void addRow(const CallRow& row)
{
    // QtTest requires each streamed value to have exactly the type of its column, hence the
    // explicit conversions from the plain C strings.
    QTest::newRow(row.name) << QString::fromUtf8(row.method) << values(row.arguments) << QByteArray(row.signal)
                            << values(row.emitted);
}

// A call whose every parameter comes from its own position: "s3" text from [3], "i1" a
// number from [1] (sent as digits), "b0" a flag from [0]. Positions nobody reads carry text
// the signal must not show.
struct GenericCall
{
    const char* method;
    // The bare name, without a parameter list; addGenericRows derives the types from params and
    // appends them.
    const char* signal;
    // The order here is the order of the signal's parameters, while each digit is a position in
    // the page's list. The two differ in "s1 s2", where the signal's first parameter comes from
    // [1].
    const char* params;
};

// Calls whose values pass straight into one signal. The names are matched as text, so their
// spelling must stay as it is, odd or not. The signal is not always the slot's name with another
// prefix: slot_recallP2P leads to signal_ReCallP2P and slot_agreeOpenServ to
// signal_agreeOrCancelOpenServ.
const GenericCall kChatCalls[] = {
        {"slot_scroll", "signal_scroll", "b0"},
        {"slot_scrollOnTop", "signal_scrollOnTop", ""},
        {"slot_htmlContextMenu", "signal_htmlContextMenu", "s0 s1 s2 s3 s4 s5 i6"},
        {"slot_onCopyComplete", "signal_onCopyComplete", ""},
        {"slot_serviceMessageMenu", "signal_serviceMessageMenu", "s0 s1 s2 s3"},
        {"slot_selectImage", "signal_selectImage", "s0"},
        {"slot_stopVoice", "signal_stopVoice", ""},
        {"slot_playVoice", "signal_playVoice", "s0 s1 s2 s3"},
        {"slot_biuvoice_progress", "signal_biuvoice_progress", "s1 s2"},
        {"slot_voice_progress", "signal_voice_progress", "s1 s2"},
        {"slot_stopOther", "signal_stopOther", "s1"},
        {"slot_showVcard", "signal_showVcard", "s0"},
        {"slot_downloadPic", "signal_downloadPic", "s0 s1 s2 s3 s4 s5"},
        {"slot_startDrag", "signal_startDrag", "s0 s1"},
        {"slot_dragPic", "signal_dragPic", "s0 i1 i2"},
        {"slot_onPicDbClick", "signal_onPicDbClick", "s0"},
        {"slot_ReSendToCloud", "signal_ReSendToCloud", "s0"},
        {"slot_ReSendCloudFile", "signal_ReSendCloudFile", "s0 s1 s2"},
        {"slot_errorFileOpretion", "signal_errorFileOpretion", "s0 s1"},
        {"slot_DownLoadCloudFile", "signal_DownLoadCloudFile", "s0 s1 s2 s3"},
        {"slot_retrySendMsg", "signal_retrySendMsg", "s0"},
        {"slot_chatHeadClicked", "signal_chatHeadClicked", "s0 s1"},
        {"slot_chatHeadDblClicked", "signal_chatHeadDblClicked", "s0 s1"},
        {"slot_invitFriend", "signal_invitFriend", "s0 s1"},
        {"slot_onFileSaveToCloud", "signal_onFileSaveToCloud", "s0 s1 s2"},
        {"slot_FileMessageRecevie", "signal_FileMessageRecevie", "s0 s1 s2 s3 s4 s5 s6 s7 s8 s9"},
        {"slot_FileMessageSaveAs", "signal_FileMessageSaveAs", "s0 s1 s2 s3 s4 s5 s6 s7 s8 s9"},
        {"slot_FileMessageSaveToCloud", "signal_FileMessageSaveToCloud", "s0 s1 s2 s3 s4 s5 s6 s7"},
        {"slot_FileMessageSaveToEmail", "signal_FileMessageSaveToEmail", "s0 s1 s2 s3 s4 s5 s6 s7 s8"},
        {"slot_FileMessageSaveMore", "signal_FileMessageSaveMore", "s0 s1 s2 s3 s4 s5 s6 s7 s8"},
        {"slot_OpenFile", "signal_OpenFile", "s0 s1"},
        {"slot_OpenDir", "signal_OpenDir", "s0 s1"},
        {"slot_RecoverFile", "signal_RecoverFile", "s0 s1"},
        {"slot_TransmitFile", "signal_TransmitFile", "s0 s1 s2 s3 s4 s5 s6 s7 s8"},
        {"slot_ReDownLoadVideo", "signal_ReDownLoadVideo", "s0"},
        {"slot_ClickShowBurnMsg", "signal_ClickShowBurnMsg", "s0 s1 s2 s3"},
        {"slot_openLinkUrl", "signal_openLinkUrl", "s0"},
        {"slot_showAtReaders", "signal_showAtReaders", "s0"},
        {"slot_openServiceLinkUrl", "signal_openServiceLinkUrl", "s0 s1 s2"},
        {"slot_openServiceVcard", "signal_openServiceVcard", "s0"},
        {"slot_showVoteDetail", "signal_showVoteDetail", "s0 s1"},
        {"slot_showVoteMenu", "signal_showVoteMenu", "s0 s1 s2"},
        {"slot_openTopic", "signal_openTopic", "s0"},
        {"slot_replyTopic", "signal_replyTopic", "s0 s1"},
        {"slot_showMergeMessageInfo", "signal_showMergeMessageInfo", "s0 s1"},
        {"slot_passJoinMucValidate", "signal_passJoinMucValidate", "s0 s1 s2 i3 i4 s5"},
        {"slot_recallMessageUIDealFail", "signal_recallMessageUIDealFail", "s0 s1"},
        {"slot_addFriendRequestInfo", "signal_addFriendRequestInfo", "s0 s1 s2 s3 s4 s5 s6 i7"},
        {"slot_passAddFriendRequest", "signal_passAddFriendRequest", "s0 s1 s2"},
        {"slot_agreeOpenServ", "signal_agreeOrCancelOpenServ", "s0 s1 s2 s3"},
        {"slot_srvComfirmApply", "signal_srvComfirmApply", "s0 s1 s2 s3"},
        {"slot_inviteAddFriend", "signal_inviteAddFriend", "s0"},
        {"slot_posMention", "signal_posMention", "i0"},
        {"slot_appendOfflineMsg", "signal_appendOfflineMsg", "b0"},
        {"slot_vedioClick", "signal_vedioClick", "s0"},
        {"slot_recallP2P", "signal_ReCallP2P", "s0"},
        {"slot_onSelectMsg", "signal_onSelectMsg", "s0 b1"},
        {"slot_onSelectMoreMsg", "signal_onSelectMoreMsg", ""},
        {"slot_onMailOpera", "signal_onMailOpera", "s0 s1 s2"},
        {"slot_newMsgLabelClicked", "signal_newMsgLabelClicked", ""},
        {"slot_closeAnnounceWidget", "signal_closeAnnounceWidget", ""},
        {"slot_showAnnounceWidget", "signal_showAnnounceWidget", ""},
        {"slot_clearWebEnd", "signal_clearWebEnd", ""},
        {"slot_showFriendDynamic", "signal_showFriendDynamic", "s0 s1"},
        {"slot_onFileOperation", "signal_onFileOperation", "s0 s1 s2 s3 s4 s5"},
        {"slot_onFileCanceled", "signal_onFileCanceled", "s0"},
        {"slot_openOnlineDocMsg", "signal_openOnlineDocMsg", "s0"},
        {"slot_mutualTrust", "signal_mutualTrust", "s0 s1 s2"},
        {"slot_enterLiveShow", "signal_enterLiveShow", "s0 i1 i2 i3 i4"},
        {"slot_showDuuDetail", "signal_showDuuDetail", "s0"},
};

// Kept apart from the chat table because the same page call can differ between views:
// slot_showVoteDetail passes on three texts here and two in the chat view.
const GenericCall kFavorCalls[] = {
        {"slot_showFriendDynamic", "signal_showFriendDynamic", "s0 s1"},
        {"slot_showVcard", "signal_showVcard", "s0"},
        {"slot_showChatDialog", "signal_showChatDialog", "s0"},
        {"slot_showNoticePage", "signal_showNoticePage", ""},
        {"slot_viewImage", "signal_viewImage", "s0"},
        {"slot_showImageMenu", "signal_showImageMenu", "s0"},
        {"slot_showTextMenu", "signal_showTextMenu", "s0 s1"},
        {"slot_showShareTopic", "signal_showShareTopic", "s0"},
        {"slot_showShareService", "signal_showShareService", "s0"},
        {"slot_showVedio", "signal_showVedio", "s0 s1 s2"},
        {"slot_downloadVedioPhoto", "signal_downloadVedioPhoto", "s0 s1"},
        {"slot_showVoteDetail", "signal_showVoteDetail", "s0 s1 s2"},
        {"slot_showShareLink", "signal_showShareLink", "s0"},
};

// Builds a row from the short form. For "s1 s2" the page sends unused, t1, t2 and the signal must
// carry t1, t2. For "s0 b1" it sends t0 and true, and the expected signature ends in
// (QString,bool). The position is part of each text, so swapped parameters show up.
void addGenericRows(const GenericCall& call)
{
    // Skipping empty parts makes an empty params text a call without arguments instead of one
    // nameless parameter.
    const QStringList params = QString::fromLatin1(call.params).split(' ', Qt::SkipEmptyParts);
    QVariantList arguments;
    QVariantList expected;
    QStringList types;
    for (const QString& param : params) {
        const int position = param.mid(1).toInt();
        // Fills the list up to the wanted position, so gaps hold the filler text. If a view read
        // from a wrong position, the filler would turn up in the emitted values.
        while (arguments.size() <= position)
            arguments << QStringLiteral("unused");
        if (param.startsWith('s')) {
            arguments[position] = QStringLiteral("t%1").arg(position);
            expected << QStringLiteral("t%1").arg(position);
            types << "QString";
        } else if (param.startsWith('i')) {
            // Sent as digits but expected as an int, so the row also covers the conversion: i6 is
            // sent as the text 16 and must arrive as the number 16. Adding 10 keeps the value away
            // from 0, which is what a failed conversion gives.
            arguments[position] = QString::number(10 + position);
            expected << 10 + position;
            types << "int";
        } else {
            // A flag is sent as true, because false could not be told from the default of a value
            // that was never read.
            arguments[position] = true;
            expected << true;
            types << "bool";
        }
    }
    // Must equal the normalized form of the meta-object: types joined by commas, no blanks, and
    // bare brackets when there are no parameters, as in signal_stopVoice().
    const QByteArray signature = QByteArray(call.signal) + '(' + types.join(',').toLatin1() + ')';
    QTest::newRow(call.method) << QString::fromLatin1(call.method) << arguments << signature << expected;
}


// A signed-in user whose data folder is <home>/u1, with a few files around it.
struct PictureHome
{
    // The global data receives the address of the member context, which in turn holds the address
    // of the member user. The object must therefore stay where it was built and outlive every view
    // that looks up the user.
    PictureHome()
    {
        user.m_strUserDirName = QStringLiteral("u1");
        user.m_strUserDataDir = home.filePath("u1");
        context.setUserConfigCache(&user);
        CommonFun::setGlobalData(&context);
        // The folders stand for different places: u1/pics lies inside the user's data folder,
        // other lies outside it, page holds a local page and out receives saved files.
        for (const char* folder : {"u1/pics", "other", "page", "out"})
            QDir().mkpath(home.filePath(folder));
    }
    ~PictureHome()
    {
        // The body of a destructor runs before the members are destroyed, so the global pointer is
        // withdrawn while context and user still exist. The dialog function goes too, because the
        // tests install lambdas that refer to their own local variables.
        CommonFun::setGlobalData(nullptr);
        CefRuntime::setDialogFunction(nullptr);
    }

    // Replaces the content of a file that is already there. The folder has to exist, otherwise
    // opening fails and the result is false, as it is after a short write.
    bool write(const QString& relative, const QByteArray& bytes)
    {
        QFile file(home.filePath(relative));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    // Every file below the home with its content, to see that nothing changed.
    QMap<QString, QByteArray> disk() const
    {
        QMap<QString, QByteArray> files;
        // Hidden and system entries are included so that leftover temporary files and dangling
        // links are noticed as well. Links to folders are not followed, but a link to a file is
        // listed, and its target's content is read.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            // A file that cannot be opened is kept with the content ? so that it still counts in a
            // comparison.
            files.insert(it.filePath(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("?"));
        }
        return files;
    }

    TempHome home;
    CGlobalData context;
    CUserConfigCache user;
};

// Gives a PNG signature followed by filler, not a picture that could be decoded. The filler is the
// running length as digits: after the 8 signature bytes come 8, 9, 10, 12, 14 and so on. Because
// it changes along the file, a cut or shuffled copy cannot pass for the original.
QByteArray pngBytes(int size)
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    while (bytes.size() < size)
        bytes += QByteArray::number(bytes.size());
    // The last number may run past the wanted size, so the surplus is cut off.
    return bytes.left(size);
}

void saveFromPage(QFavorDynamicCefView& view, const QString& text)
{
    invokeMethod(&view, QStringLiteral("slot_saveImage"), {text});
}

using ViewAction = std::function<void(QCefView*)>;

// Cases the generic rows cannot express. For slot_showImage the number of values picks the
// overload: one value gives the single-text signal, any other tested number the two-text one. In
// slot_uploadPic the types video and voice, in lower case, lose every downagain prefix, so a text
// holding it twice ends as x-y; with Video the text goes out unchanged as a picture upload. Short
// lists are filled with empty texts or 0. The silent rows emit nothing, and SLOT_SCROLL shows that
// case matters.
const CallRow kChatSpecialCalls[] = {
    {"show image: one", "slot_showImage", "'p", "signal_showImage(QString)", "'p"},
    {"show image: two", "slot_showImage", "'p|'m", "signal_showImage(QString,QString)", "'p|'m"},
    {"show image: three", "slot_showImage", "'p|'m|'x", "signal_showImage(QString,QString)", "'p|'m"},
    {"show image: none", "slot_showImage", "", "signal_showImage(QString,QString)", "'|'"},
    {"card: empty", "slot_showVcard", "'", "", ""},
    {"card: missing", "slot_showVcard", "", "", ""},
    {"card: number", "slot_showVcard", "#42", "signal_showVcard(QString)", "'42"},
    {"picture double click: empty", "slot_onPicDbClick", "'", "", ""},
    {"upload: video", "slot_uploadPic", "'downagain://urlLink//a/b.mp4|'video", "signal_downVideoResource(QString)", "'a/b.mp4"},
    {"upload: voice without prefix", "slot_uploadPic", "'a/b.amr|'voice", "signal_downVideoResource(QString)", "'a/b.amr"},
    {"upload: prefix twice", "slot_uploadPic", "'downagain://urlLink//x-downagain://urlLink//y|'voice", "signal_downVideoResource(QString)", "'x-y"},
    {"upload: other case", "slot_uploadPic", "'downagain://urlLink//a.mp4|'Video", "signal_uploadPic(QString)", "'downagain://urlLink//a.mp4"},
    {"upload: picture", "slot_uploadPic", "'a.png|'image", "signal_uploadPic(QString)", "'a.png"},
    {"upload: no type", "slot_uploadPic", "'a.png", "signal_uploadPic(QString)", "'a.png"},
    {"drag: digits", "slot_dragPic", "'p|'120|'80", "signal_dragPic(QString,int,int)", "'p|#120|#80"},
    {"drag: numbers", "slot_dragPic", "'p|#120|%80.0", "signal_dragPic(QString,int,int)", "'p|#120|#80"},
    {"drag: no number", "slot_dragPic", "'p|'wide|'", "signal_dragPic(QString,int,int)", "'p|#0|#0"},
    {"scroll: true", "slot_scroll", "?true", "signal_scroll(bool)", "?true"},
    {"scroll: zero", "slot_scroll", "#0", "signal_scroll(bool)", "?false"},
    {"scroll: text", "slot_scroll", "'true", "signal_scroll(bool)", "?true"},
    {"select: number flag", "slot_onSelectMsg", "'m1|#1", "signal_onSelectMsg(QString,bool)", "'m1|?true"},
    {"null arrives as 0", "slot_openLinkUrl", "#0", "signal_openLinkUrl(QString)", "'0"},
    {"flag as text", "slot_openLinkUrl", "?false", "signal_openLinkUrl(QString)", "'false"},
    {"voice progress skips [0]", "slot_voice_progress", "'x|'v.amr|'40", "signal_voice_progress(QString,QString)", "'v.amr|'40"},
    {"save to cloud: path from [2]", "slot_onFileSaveToCloud", "'doc|'f1|'/p/a.doc", "signal_onFileSaveToCloud(QString,QString,QString)", "'doc|'f1|'/p/a.doc"},
    {"save to cloud: no [2]", "slot_onFileSaveToCloud", "'doc|'f1", "signal_onFileSaveToCloud(QString,QString,QString)", "'doc|'f1|'"},
    {"short: context menu", "slot_htmlContextMenu", "'s", "signal_htmlContextMenu(QString,QString,QString,QString,QString,QString,int)", "'s|'|'|'|'|'|#0"},
    {"short: live show", "slot_enterLiveShow", "", "signal_enterLiveShow(QString,int,int,int,int)", "'|#0|#0|#0|#0"},
    {"short: stop other", "slot_stopOther", "'only [0]", "signal_stopOther(QString)", "'"},
    {"longer list", "slot_retrySendMsg", "'m|'more|#3", "signal_retrySendMsg(QString)", "'m"},
    {"silent slot_webViewLoadFinished", "slot_webViewLoadFinished", "'a|'b", "", ""},
    {"silent slot_playBiuVoice", "slot_playBiuVoice", "'a|'b", "", ""},
    {"silent slot_notifyDingVoiceDown", "slot_notifyDingVoiceDown", "'a|'b", "", ""},
    {"silent slot_showErrorMsg", "slot_showErrorMsg", "'a|'b", "", ""},
    {"silent slot_showMenu", "slot_showMenu", "'a|'b", "", ""},
    {"silent slot_mailShare", "slot_mailShare", "'a|'b", "", ""},
    {"silent SLOT_SCROLL", "SLOT_SCROLL", "'a|'b", "", ""},
    {"silent (empty name)", "", "'a|'b", "", ""},
};

// Here an empty card id is still passed on, whereas the chat view drops it. Saving a picture that
// does not exist gives no signal, and slot_showImage, which the chat view answers, is ignored.
const CallRow kFavorSpecialCalls[] = {
    {"card: number", "slot_showVcard", "#42", "signal_showVcard(QString)", "'42"},
    {"card: empty is still sent", "slot_showVcard", "'", "signal_showVcard(QString)", "'"},
    {"flag as text", "slot_showShareTopic", "?true", "signal_showShareTopic(QString)", "'true"},
    {"null arrives as 0", "slot_viewImage", "#0", "signal_viewImage(QString)", "'0"},
    {"short: video", "slot_showVedio", "'v", "signal_showVedio(QString,QString,QString)", "'v|'|'"},
    {"short: vote", "slot_showVoteDetail", "", "signal_showVoteDetail(QString,QString,QString)", "'|'|'"},
    {"save a missing picture", "slot_saveImage", "'/nonexistent/vembro/a.png", "", ""},
    {"silent slot_inputOnPaste", "slot_inputOnPaste", "'a|'b", "", ""},
    {"silent slot_hideMaskWidget", "slot_hideMaskWidget", "'a|'b", "", ""},
    {"silent slot_showTreatMenu", "slot_showTreatMenu", "'a|'b", "", ""},
    {"silent slot_getFocus", "slot_getFocus", "'a|'b", "", ""},
    {"silent slot_refreashPage", "slot_refreashPage", "'a|'b", "", ""},
    {"silent slot_showPersonInfo", "slot_showPersonInfo", "'a|'b", "", ""},
    {"silent slot_hidePersonInfo", "slot_hidePersonInfo", "'a|'b", "", ""},
    {"silent slot_showVotePage", "slot_showVotePage", "'a|'b", "", ""},
    {"silent slot_showVoteMenu", "slot_showVoteMenu", "'a|'b", "", ""},
    {"silent slot_praise", "slot_praise", "'a|'b", "", ""},
    {"silent slot_showImage", "slot_showImage", "'a|'b", "", ""},
    {"silent (empty name)", "", "'a|'b", "", ""},
};

// In this view the number of values decides. Calls that carry a number or an image need exactly
// one value and are dropped otherwise, while slot_roamingRecordSelect and slot_getLoginUID emit
// their empty signal however many values come. Text that is not a number arrives as 0.
const CallRow kMailCalls[] = {
    {"share: number", "slot_mailShare", "#5", "signal_mailShare(int)", "#5"},
    {"share: digits", "slot_mailShare", "'7", "signal_mailShare(int)", "#7"},
    {"share: no number", "slot_mailShare", "'x", "signal_mailShare(int)", "#0"},
    {"share: null", "slot_mailShare", "#0", "signal_mailShare(int)", "#0"},
    {"share: two", "slot_mailShare", "#5|#6", "", ""},
    {"share: none", "slot_mailShare", "", "", ""},
    {"share: capital S", "Slot_mailShare", "#5", "", ""},
    {"online doc", "slot_onLineDocShare", "'3", "signal_onLineDocShare(int)", "#3"},
    {"online doc: none", "slot_onLineDocShare", "", "", ""},
    {"schedule", "slot_scheduleSelect", "#9", "signal_scheduleSelect(int)", "#9"},
    {"schedule: two", "slot_scheduleSelect", "#9|#9", "", ""},
    {"image", "slot_retImage", "'data:image/png;base64,AA", "signal_retImage(QString)", "'data:image/png;base64,AA"},
    {"image: number", "slot_retImage", "#12", "signal_retImage(QString)", "'12"},
    {"image: two", "slot_retImage", "'a|'b", "", ""},
    {"roaming: none", "slot_roamingRecordSelect", "", "signal_roamingRecordSelect()", ""},
    {"roaming: some", "slot_roamingRecordSelect", "#1|'x", "signal_roamingRecordSelect()", ""},
    {"login id: none", "slot_getLoginUID", "", "signal_getLoginUID()", ""},
    {"login id: three", "slot_getLoginUID", "#1|#2|#3", "signal_getLoginUID()", ""},
    {"other page's call", "slot_showImage", "'p", "", ""},
    {"empty name", "", "", "", ""},
};

} // namespace

// Lets the std::function type be used as a test column. The macro specializes a Qt template, so it
// has to stand outside the unnamed namespace and before the first use of the column.
Q_DECLARE_METATYPE(ViewAction)

// The product views: notifications passed on, queries, scripts and events sent to the page,
// and each view's page calls turned into signals.
class TestQCefProductViews : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    // A test and its _data partner are linked by name alone, so they must be renamed together.
    // QtTest runs the test once for each row the partner adds.
    void notificationsPassOn_data();
    void notificationsPassOn();
    void queriesAreAnsweredAtOnce_data();
    void queriesAreAnsweredAtOnce();
    void eventsReachThePage_data();
    void eventsReachThePage();
    void genericViewIgnoresPageCalls();
    void signalsOfEachView_data();
    void signalsOfEachView();
    void chatCalls_data();
    void chatCalls();
    void favorCalls_data();
    void favorCalls();
    void mailCalls_data();
    void mailCalls();
    void saveImage_data();
    void saveImage();
    void saveImageRefused_data();
    void saveImageRefused();
};

void TestQCefProductViews::initTestCase()
{
    QCefQuery::registerType();
    // Chosen before the first view is built, since driverOf looks for pages of the scripted kind.
    CefRuntime::selectBackend(CefRuntime::Backend::Scripted);
}

void TestQCefProductViews::cleanupTestCase()
{
    // The dialog function is cleared before the driver is stopped, so no callback of a finished
    // test is left in place during shutdown.
    CefRuntime::setDialogFunction(nullptr);
    CefScriptedDriver::stop();
}

void TestQCefProductViews::notificationsPassOn_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QVariantList>("values");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QVariantList>("emitted");

    // The four views share no common implementation of these signals in their meta-objects, so the
    // rows are repeated for each of them.
    for (const char* view : {"QCommCefView", "QCefChatView", "QFavorDynamicCefView", "QMailCefView"}) {
        // Adds a row and streams the first column, the view's name, so the lines below supply only
        // the remaining four.
        const auto row = [view](const char* name) -> QTestData& { return QTest::addRow("%s: %s", view, name) << QString(view); };
        row("start") << QByteArray("onLoadStart") << QVariantList() << QByteArray("loadStart()") << QVariantList();
        row("end 200") << QByteArray("onLoadEnd") << QVariantList{200} << QByteArray("loadFinished(bool)")
                       << QVariantList{true};
        // Status 0 has to count as loaded just as 200 does, while 404 and -1 report failure
        // through the same signal.
        row("end 0") << QByteArray("onLoadEnd") << QVariantList{0} << QByteArray("loadFinished(bool)")
                     << QVariantList{true};
        row("end 404") << QByteArray("onLoadEnd") << QVariantList{404} << QByteArray("loadFinished(bool)")
                       << QVariantList{false};
        row("end -1") << QByteArray("onLoadEnd") << QVariantList{-1} << QByteArray("loadFinished(bool)")
                      << QVariantList{false};
        row("error") << QByteArray("onLoadError") << QVariantList{-105, "NAME_NOT_RESOLVED", "http://x.test/"}
                     << QByteArray("loadError(int,QString,QString)")
                     << QVariantList{-105, "NAME_NOT_RESOLVED", "http://x.test/"};
        row("life span") << QByteArray("onNotifyBrowserLifeSpan") << QVariantList{true}
                         << QByteArray("notifyBrowserLifeSpan(bool)") << QVariantList{true};
        row("popup") << QByteArray("onNotifyBrowserPopup") << QVariantList{"https://x.test/new"}
                     << QByteArray("signal_notifyBrowserPopup(QString)") << QVariantList{"https://x.test/new"};
        // Only these two views declare signal_showHtmlImg, so the other two get no such row.
        if (QByteArray(view) == "QCefChatView" || QByteArray(view) == "QFavorDynamicCefView")
            row("page picture") << QByteArray("showHtmlImg") << QVariantList{"a.png", "<p>x</p>"}
                                << QByteArray("signal_showHtmlImg(QString,QString)")
                                << QVariantList{"a.png", "<p>x</p>"};
        // The empty signature tells the test to look for the address in the debug log instead of
        // in a signal.
        row("url request is only logged") << QByteArray("onQCefUrlRequest") << QVariantList{"qcef://res/a"}
                                          << QByteArray() << QVariantList();
    }
}

void TestQCefProductViews::notificationsPassOn()
{
    QFETCH(QString, view);
    QFETCH(QByteArray, slot);
    QFETCH(QVariantList, values);
    QFETCH(QByteArray, signal);
    QFETCH(QVariantList, emitted);
    std::unique_ptr<QCefView> object(makeView(view));
    QVERIFY(object);
    SignalRecorder recorder(object.get());
    // Has to exist before the slot runs, since the row for the url request is judged by the debug
    // lines collected here.
    MessageLog log;
    // Q_ARG keeps only the address of its value, so the three arrays below hold the values until
    // the call is made. Three places are enough for the longest row, onLoadError; places left
    // unset are empty arguments, which end the parameter list.
    QGenericArgument args[3];
    int ints[3];
    bool flags[3];
    QString strings[3];
    for (int i = 0; i < values.size(); ++i) {
        // The slot is found by its exact parameter types, so each variant has to be unpacked into
        // its own type. Passing the number 200 as a string, for example, would find no onLoadEnd.
        switch (values.at(i).type()) {
        case QVariant::Int:
            ints[i] = values.at(i).toInt();
            args[i] = Q_ARG(int, ints[i]);
            break;
        case QVariant::Bool:
            flags[i] = values.at(i).toBool();
            args[i] = Q_ARG(bool, flags[i]);
            break;
        default:
            strings[i] = values.at(i).toString();
            args[i] = Q_ARG(QString, strings[i]);
            break;
        }
    }
    // Called by name and directly, so everything the slot emits itself is recorded before the next
    // line.
    QVERIFY(QMetaObject::invokeMethod(object.get(), slot.constData(), Qt::DirectConnection, args[0], args[1], args[2]));
    const QList<SignalRecorder::Emission> got = recorder.emissions();
    if (signal.isEmpty()) {
        QCOMPARE(got.size(), 0);
        QVERIFY(log.lines(QtDebugMsg).join('\n').contains(values.value(0).toString()));
        return;
    }
    QCOMPARE(got.size(), 1);
    QCOMPARE(got.first().signature, signal);
    QCOMPARE(got.first().arguments, emitted);
}

void TestQCefProductViews::queriesAreAnsweredAtOnce_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("response");
    for (const char* view : {"QCommCefView", "QCefChatView", "QFavorDynamicCefView", "QMailCefView"}) {
        QTest::addRow("%s: letters", view) << QString(view) << "abc" << "ABC";
        QTest::addRow("%s: empty", view) << QString(view) << "" << "";
        // Only letters change in the answer; the blank, the digit and the hyphen come back as they
        // were sent.
        QTest::addRow("%s: mixed", view) << QString(view) << "aB 1-x" << "AB 1-X";
    }
}

void TestQCefProductViews::queriesAreAnsweredAtOnce()
{
    QFETCH(QString, view);
    QFETCH(QString, request);
    QFETCH(QString, response);
    std::unique_ptr<QCefView> object(makeView(view));
    QVERIFY(object);
    const QCefQuery query(request, 7);
    QVERIFY(QMetaObject::invokeMethod(object.get(), "onQCefQueryRequest", Qt::DirectConnection,
                                      Q_ARG(QCefQuery, query)));
    // The answer is read from the very object that was passed in, right after a direct call, so
    // the view must have replied before its slot returned. An empty request is also answered with
    // success and not with an error.
    QCOMPARE(query.result(), true);
    QCOMPARE(query.response(), response);
    QCOMPARE(query.error(), 0);
}

void TestQCefProductViews::eventsReachThePage_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<ViewAction>("action");
    QTest::addColumn<QStringList>("event");

    const auto commonJs = [](const QString& script) {
        // The cast is unchecked, so the view named in a row must be the class its action casts to.
        return ViewAction([script](QCefView* v) { static_cast<QCommCefView*>(v)->runJsProc(script); });
    };
    QTest::newRow("generic script") << "QCommCefView" << commonJs("document.title='x'")
                                    << QStringList{"0", "CommonJs", "name=CommonJsEvent", "jsContents=document.title='x'"};
    // An empty script is not dropped: the event still goes out, with nothing after jsContents.
    QTest::newRow("generic empty script") << "QCommCefView" << commonJs("")
                                          << QStringList{"0", "CommonJs", "name=CommonJsEvent", "jsContents="};
    QTest::newRow("chat script") << "QCefChatView"
                                 << ViewAction([](QCefView* v) { static_cast<QCefChatView*>(v)->runJsProc("f(1)"); })
                                 << QStringList{"0", "ChatView", "name=ChatViewEvent", "jsContents=f(1)"};
    QTest::newRow("chat empty script") << "QCefChatView"
                                       << ViewAction([](QCefView* v) { static_cast<QCefChatView*>(v)->runJsProc(""); })
                                       << QStringList{"0", "ChatView", "name=ChatViewEvent", "jsContents="};
    QTest::newRow("favourites empty script")
        << "QFavorDynamicCefView" << ViewAction([](QCefView* v) { static_cast<QFavorDynamicCefView*>(v)->runJsProc(""); })
        << QStringList{"0", "FavorDynamic", "name=FavorCefEvent", "jsContents="};
    QTest::newRow("mail script") << "QMailCefView"
                                 << ViewAction([](QCefView* v) { static_cast<QMailCefView*>(v)->runJsProc("g()"); })
                                 << QStringList{"0", "Mail", "name=MailEvent", "jsContents=g()"};
    QTest::newRow("mail share ids") << "QMailCefView" << ViewAction([](QCefView* v) {
        static_cast<QMailCefView*>(v)->setMailShareJid("u1@x,u2@x", "room7");
    }) << QStringList{"0", "Mail", "name=setMailShareJidEvent", "mailNotifyUserIds=u1@x,u2@x", "groupId=room7"};
    QTest::newRow("mail share ids, empty") << "QMailCefView" << ViewAction([](QCefView* v) {
        static_cast<QMailCefView*>(v)->setMailShareJid("", "");
    }) << QStringList{"0", "Mail", "name=setMailShareJidEvent", "mailNotifyUserIds=", "groupId="};
    // This event goes out under the module colorChange and not Mail. Its colour varies, so the
    // last entry is a pattern: a # and six lower-case hexadecimal digits.
    QTest::newRow("mail colour") << "QMailCefView"
                                 << ViewAction([](QCefView* v) { static_cast<QMailCefView*>(v)->changeColor(); })
                                 << QStringList{"0", "colorChange", "name=colorChangedEvent", "~^color=#[0-9a-f]{6}$"};
}

void TestQCefProductViews::eventsReachThePage()
{
    QFETCH(QString, view);
    QFETCH(ViewAction, action);
    QFETCH(QStringList, event);
    std::unique_ptr<QCefView> object(makeView(view));
    QVERIFY(object);
    action(object.get()); // no browser yet: nothing happens

    // Attached before loadUrl so that an early signal is not lost. The string form finds the
    // signal in the object's real class although only a base pointer is at hand.
    QSignalSpy lifeSpan(object.get(), SIGNAL(notifyBrowserLifeSpan(bool)));
    object->loadUrl(false, QStringLiteral("http://page.test/"));
    CefScriptedDriver driver = driverOf(*object, lifeSpan);
    QVERIFY(driver.isValid());
    settle();
    // Counted after the page has settled, so messages sent while the browser was being set up are
    // not taken for the event under test.
    const int before = driver.page()->outgoingMessages().size();
    action(object.get());
    settle();
    // Waits for exactly one more message, which makes last() the event that the action sent.
    QTRY_COMPARE(driver.page()->outgoingMessages().size(), before + 1);
    QStringList got = describeEvent(driver.page()->outgoingMessages().last());
    // "~" marks a pattern, for values that are random.
    for (int i = 0; i < qMin(got.size(), event.size()); ++i)
        if (event.at(i).startsWith('~') && QRegularExpression(event.at(i).mid(1)).match(got.at(i)).hasMatch())
            got[i] = event.at(i);
    // A matching pattern was copied into the result above, so it now compares equal; one that did
    // not match leaves the real value to be shown in the failure. Lists of different length fail
    // here too.
    QCOMPARE(got, event);
}

void TestQCefProductViews::genericViewIgnoresPageCalls()
{
    QCommCefView view;
    SignalRecorder recorder(&view);
    // Shows that the spies are really attached; without this, the final check for no emissions
    // would also pass with an empty recorder. One of the six is signal_mailShare, which
    // slot_mailShare must not trigger in this view.
    QCOMPARE(recorder.signalCount(), 6);
    invokeMethod(&view, QStringLiteral("slot_mailShare"), {5});
    invokeMethod(&view, QStringLiteral("slot_showImage"), {"p", "m"});
    invokeMethod(&view, QString(), {});
    QCOMPARE(recorder.emissions().size(), 0);
}

void TestQCefProductViews::signalsOfEachView_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("names"); // in meta-object order, from the first

    QTest::newRow("generic") << "QCommCefView" << 6
                             << QStringList{"loadStart", "loadFinished", "loadError", "notifyBrowserLifeSpan",
                                            "signal_mailShare", "signal_notifyBrowserPopup"};
    // With no names given, only the number of signals is checked for the chat view.
    QTest::newRow("chat") << "QCefChatView" << 87 << QStringList();
    QTest::newRow("favourites")
        << "QFavorDynamicCefView" << 35
        << QStringList{"loadStart", "loadFinished", "loadError", "notifyBrowserLifeSpan", "signal_mailShare",
                       "signal_notifyBrowserPopup", "signal_showFriendDynamic", "signal_showVcard",
                       "signal_showChatDialog", "signal_praise", "signal_sendComment", "signal_deleteComment",
                       "signal_deleteDynamic", "signal_selectEmotion", "signal_getCommentContent", "signal_publish",
                       "signal_showNoticePage", "signal_selectTopic", "signal_selectFriend", "signal_selectImage",
                       "signal_scrollToBottom", "signal_showImageMenu", "signal_showTextMenu",
                       "signal_showInputMenu", "signal_showInputContent", "signal_viewImage",
                       "signal_inputTextChanged", "signal_showDynamicDetail", "signal_showShareTopic",
                       "signal_showShareLink", "signal_showVoteDetail", "signal_downloadVedioPhoto",
                       "signal_showVedio", "signal_showShareService", "signal_showHtmlImg"};
    QTest::newRow("mail") << "QMailCefView" << 11
                          << QStringList{"loadStart", "loadFinished", "loadError", "notifyBrowserLifeSpan",
                                         "signal_mailShare", "signal_onLineDocShare", "signal_scheduleSelect",
                                         "signal_retImage", "signal_roamingRecordSelect", "signal_getLoginUID",
                                         "signal_notifyBrowserPopup"};
}

// The plugins connect by these names and rely on the order.
void TestQCefProductViews::signalsOfEachView()
{
    QFETCH(QString, view);
    QFETCH(int, count);
    QFETCH(QStringList, names);
    std::unique_ptr<QCefView> object(makeView(view));
    QVERIFY(object);
    const QMetaObject* meta = object->metaObject();
    QCOMPARE(QString::fromLatin1(meta->className()), view);
    // Each view must derive directly from QCefView; a class in between would move signals out of
    // the range that is examined below.
    QCOMPARE(meta->superClass(), &QCefView::staticMetaObject);
    QStringList own;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() == QMetaMethod::Signal)
            own << QString::fromLatin1(method.name());
        else
            QCOMPARE(method.access(), QMetaMethod::Protected); // only the base's slots, overridden
    }
    // Overloads count separately, so the chat view's signal_showImage with one text and with two
    // adds two to the total.
    QCOMPARE(own.size(), count);
    // Compares only as many names as the row lists, which makes an empty list match any view.
    QCOMPARE(own.mid(0, names.size()), names);
}

void TestQCefProductViews::chatCalls_data()
{
    // The columns must be declared before the first row is added, by either of the two helpers.
    addCallColumns();
    for (const GenericCall& call : kChatCalls)
        addGenericRows(call);
    for (const CallRow& row : kChatSpecialCalls)
        addRow(row);
}

void TestQCefProductViews::chatCalls()
{
    // The view is new for every row, so nothing carries over from one call to the next. It is
    // given no address, as page calls are handled without a browser.
    QCefChatView view;
    checkCall(&view);
}

void TestQCefProductViews::favorCalls_data()
{
    addCallColumns();
    for (const GenericCall& call : kFavorCalls)
        addGenericRows(call);
    for (const CallRow& row : kFavorSpecialCalls)
        addRow(row);
}

void TestQCefProductViews::favorCalls()
{
    QFavorDynamicCefView view;
    checkCall(&view);
}

void TestQCefProductViews::mailCalls_data()
{
    addCallColumns();
    for (const CallRow& row : kMailCalls)
        addRow(row);
}

void TestQCefProductViews::mailCalls()
{
    QMailCefView view;
    checkCall(&view);
}

void TestQCefProductViews::saveImage_data()
{
    QTest::addColumn<QString>("file");      // below the home
    QTest::addColumn<bool>("asFileUrl");    // sent as a percent-encoded file URL
    QTest::addColumn<bool>("targetExists");
    QTest::addColumn<QString>("suffix");    // what the proposed name ends with
    QTest::addColumn<QStringList>("filters");

    // The file's own type leads the list and the other types follow, so b.JPG moves the JPEG entry
    // to the front and a GIF adds a fourth entry. The capitals of .JPG do not affect the type but
    // are kept in the proposed name.
    const QStringList png{"PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)"};
    QTest::newRow("file URL, blank and Chinese") << "u1/pics/图片 一.png" << true << false << ".png" << png;
    QTest::newRow("onto an existing target") << "u1/pics/a.png" << false << true << ".png" << png;
    QTest::newRow("jpeg") << "u1/pics/b.JPG" << false << false << ".JPG"
                          << QStringList{"JPEG (*.jpg *.jpeg);;PNG (*.png);;BMP (*.bmp)"};
    // A name without a dot yields no filters. The marker @path stands for the picture's full path,
    // which is known only once the test has made its temporary home.
    QTest::newRow("no dot") << "u1/pics/picture" << false << false << "@path" << QStringList();
    QTest::newRow("beside the page") << "page/c.gif" << true << false << ".gif"
                                     << QStringList{"GIF (*.gif);;PNG (*.png);;JPEG (*.jpg *.jpeg);;BMP (*.bmp)"};
}

void TestQCefProductViews::saveImage()
{
    QFETCH(QString, file);
    QFETCH(bool, asFileUrl);
    QFETCH(bool, targetExists);
    QFETCH(QString, suffix);
    QFETCH(QStringList, filters);
    PictureHome home;
    const QByteArray picture = pngBytes(200000);
    QVERIFY(home.write(file, picture));
    const QString target = home.home.filePath("out/saved");
    if (targetExists)
        QVERIFY(home.write("out/saved", "old"));
    QList<CefRuntimeDialog> asked;
    // The dialog is answered by code: it notes the request and accepts with a fixed target. The
    // lambda refers to local variables, and PictureHome removes it when the test ends.
    CefRuntime::setDialogFunction([&](const CefRuntimeDialog& dialog) {
        asked << dialog;
        CefRuntimeDialogAnswer answer;
        answer.accepted = true;
        answer.paths << target;
        return answer;
    });

    QFavorDynamicCefView view;
    // A picture outside the user's folder is accepted when it lies beside the loaded page, so this
    // row needs a browser that has really arrived there. The test does not write the html file;
    // its address alone is what matters.
    if (file.startsWith("page/")) {
        QSignalSpy lifeSpan(&view, &QFavorDynamicCefView::notifyBrowserLifeSpan);
        const QUrl page = QUrl::fromLocalFile(home.home.filePath("page/favoriteDynamicIndex.html"));
        view.loadUrl(false, page.toString());
        CefScriptedDriver driver = driverOf(view, lifeSpan);
        QVERIFY(driver.isValid());
        driver.load(page);
        // The view must report the new address before the save is requested, because the page's
        // folder is derived from it.
        QTRY_COMPARE(view.url(), page.toString());
    }
    const QString path = home.home.filePath(file);
    SignalRecorder recorder(&view);
    // Depending on the row the page sends a plain path or a file URL. In the encoded form the
    // blank and the Chinese characters are percent-encoded, and the view has to turn them back to
    // find the file.
    saveFromPage(view, asFileUrl ? QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) : path);

    QCOMPARE(recorder.emissions().size(), 0);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, CefRuntimeDialog::SaveFile);
    QCOMPARE(asked.first().title, QStringLiteral("saveas"));
    QCOMPARE(asked.first().filters, filters);
    const QString proposed = asked.first().defaultValue;
    if (suffix == "@path")
        suffix = path;
    // The digits differ from run to run, so only their number is checked. The suffix is escaped
    // because its dot, or the characters of a whole path, would otherwise act as pattern syntax.
    QVERIFY2(QRegularExpression("^pellowPhoto\\d{17}" + QRegularExpression::escape(suffix) + "$").match(proposed).hasMatch(),
             qPrintable(proposed));
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), picture);
    // Nothing but the target may be left in the folder; hidden files are listed so that a
    // temporary file would be found.
    QCOMPARE(QDir(home.home.filePath("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"saved"});
}

void TestQCefProductViews::saveImageRefused_data()
{
    QTest::addColumn<QString>("text"); // what the page sends; @ stands for the home
    QTest::addColumn<bool>("asked");   // whether the dialog is shown
    QTest::addColumn<QString>("how");  // what the dialog answers

    QTest::newRow("outside the allowed folders") << "@/other/a.png" << false << "";
    // The text starts inside the allowed folder, but the .. parts lead to other/a.png, so a plain
    // comparison of prefixes would accept it. The next row gets to the same file through a link.
    QTest::newRow("climbing out") << "@/u1/pics/../../other/a.png" << false << "";
    QTest::newRow("link leading out") << "@/u1/pics/link.png" << false << "";
    QTest::newRow("a folder") << "@/u1/pics" << false << "";
    QTest::newRow("missing") << "@/u1/pics/none.png" << false << "";
    QTest::newRow("nobody signed in") << "@/u1/pics/a.png" << false << "signed out";
    QTest::newRow("cancelled") << "@/u1/pics/a.png" << true << "cancel";
    // The target already holds other content, so this row shows that a failed copy leaves the
    // earlier file as it was.
    QTest::newRow("copy fails onto an existing target") << "@/u1/pics/a.png" << true << "fail";
}

void TestQCefProductViews::saveImageRefused()
{
    QFETCH(QString, text);
    QFETCH(bool, asked);
    QFETCH(QString, how);
    PictureHome home;
    // Must be larger than the 4096 bytes allowed below, otherwise the copy would succeed in the
    // row that expects it to fail.
    QVERIFY(home.write("u1/pics/a.png", pngBytes(64 * 1024)));
    QVERIFY(home.write("other/a.png", pngBytes(100)));
    QVERIFY(QFile::link(home.home.filePath("other/a.png"), home.home.filePath("u1/pics/link.png")));
    QVERIFY(home.write("out/saved.png", "old"));
    if (how == "signed out")
        home.context.setUserConfigCache(nullptr);
    // Taken after all files are in place, so any later difference comes from the save itself.
    const QMap<QString, QByteArray> before = home.disk();

    int dialogs = 0;
    rlimit limit{};
    // The original limit is kept so that it can be put back after the save.
    QVERIFY(getrlimit(RLIMIT_FSIZE, &limit) == 0);
    CefRuntime::setDialogFunction([&](const CefRuntimeDialog&) {
        ++dialogs;
        CefRuntimeDialogAnswer answer;
        answer.accepted = how != "cancel";
        // A cancelled dialog answers with one empty path and accepted set to false.
        answer.paths << (answer.accepted ? home.home.filePath("out/saved.png") : QString());
        if (how == "fail") {
            // Writes past 4 KiB fail from here on, for the copy only.
            std::signal(SIGXFSZ, SIG_IGN);
            // Only the soft limit is lowered; with the hard one untouched, the process may raise
            // it again. Ignoring the signal above is needed because its default action ends the
            // process, whereas now the write just returns an error.
            rlimit small = limit;
            small.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &small);
        }
        return answer;
    });
    QFavorDynamicCefView view;
    saveFromPage(view, text.replace("@", home.home.path()));
    // Put back at once for every row, before a later write by the test program could run into the
    // small limit. In the other rows this sets the value that is already in force.
    setrlimit(RLIMIT_FSIZE, &limit);

    QCOMPARE(dialogs, asked ? 1 : 0);
    // Compares paths and contents together, so a changed target, a partial copy and a stray new
    // file would each be noticed.
    QCOMPARE(home.disk(), before);
}

int main(int argc, char** argv)
{
    // Created before the tests run and destroyed after them, because the views and the waiting
    // macros need a live application object.
    QApplication app(argc, argv);
    TestQCefProductViews test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_qcefproductviews.moc"
