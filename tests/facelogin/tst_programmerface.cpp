/*
 * Drives the face check window through its slots and through signals emitted in the face thread's
 * name, then compares its page, prompt, toasts, message boxes, result signal and HTTP requests
 * with what is expected. The window and the manager are single instances shared by the rows:
 * initTestCase prepares the login, database, picture and scripted engine, init puts answers,
 * camera and script back before a row, and cleanup closes the window after it. The helpers build
 * on one another: startRun begins a check, toPasswordPage takes it to the password page, and
 * confirmPassword goes on to enrolment. Later rows replace the missing camera with saved frames
 * and steer the real scan through the script.
 */
#include "ScriptedFaceEngine.h"
#include "TestWait.h"
#include "../appcore/TestLog.h"
#include "../http/ServiceDouble.h"

#include "common/CModifyConfigFile.h"
#include "common/CUserConfigCache.h"
#include "ctrls/NoticeWidgetWithIcon.h"
#include "db/BasicInfoDatabase.h"
#include "db/DBInstall.h"
#include "db/DBLoginInfo.h"
#include "facelogin/CFaceDetectMgr.h"
#include "facelogin/FaceUpload.h"
#include "facelogin/KorvelFaceDetect.h"
#include "facelogin/ProgrammerFace.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTemporaryDir>

namespace {

// The service's answer on this path names the storage address and authorization, so one upload
// touches the service first and the storage double next.
const QString UPLOAD = QStringLiteral("/center/im/uploadFile.do");
const QString CALLBACK = QStringLiteral("/center/im/qmossCallback.do");

// CUrlConfig gives whole URLs while the service double is set up and asked by path, so scheme,
// host and query are dropped here.
QString pathOf(const QString& url)
{
    return QUrl(url).path();
}

// Creates missing parent folders first and replaces an existing file's content. A failed open or a
// short write gives false, because write returns the number of bytes taken, or -1 on error.
bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// The texts of a toast each time it is shown: a shown toast may hide itself again at once
// when it loses the activation, as it does on the offscreen platform.
class ToastWatcher : public QObject
{
public:
    // Grows by the non-empty label texts at each Show event; init empties it, so a row sees its
    // own toasts.
    QStringList shown;

    // Reads the labels when the Show event arrives, before the toast handles it, so the text is
    // caught even if the toast is gone a moment later. Labels without text are skipped.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            for (QLabel* label : watched->findChildren<QLabel*>())
                if (!label->text().isEmpty())
                    shown << label->text();
        // False passes the event on; true would swallow it and the toast would not get its Show
        // event.
        return false;
    }
};

} // namespace

// The face picture upload and the face check and enrolment window against the service and
// storage doubles, with a signed-in user, a real basicInfo.db and the real face manager
// (its camera missing, so each scan ends at once with a camera failure). The test speaks
// for the face thread by emitting the manager's signals itself.
class TestProgrammerFace : public QObject
{
    Q_OBJECT

    TestLog m_log;
    ServiceDouble m_double;
    // The upload address in the service's answer points here, so the file itself goes to a
    // different server than the service calls.
    LoopbackServer m_storage{LoopbackServer::Http};
    QTemporaryDir m_models;
    // Stays empty. It serves both as a model folder without models and as a camera source without
    // frames.
    QTemporaryDir m_noModels;
    // CommonFun is given the bare pointer, so this object must outlive its use there;
    // cleanupTestCase takes the pointer back before the member is destroyed.
    std::unique_ptr<CUserConfigCache> m_cache;
    CModifyConfigFile* m_writer = nullptr;
    QString m_photo;
    QString m_picture;
    // Message box texts in the order they came, collected by the hook set in initTestCase.
    QStringList m_boxes;
    // The status the storage double answers with. It is atomic because a row sets it while
    // serveStorage may be reading it from another thread.
    QAtomicInt m_storageStatus{201};
    ToastWatcher m_toasts;
    // Shared with the engine factory, so a change a row makes here reaches the engine the scan is
    // using.
    std::shared_ptr<FaceScript> m_script = std::make_shared<FaceScript>();
    QTemporaryDir m_frames;

    ProgrammerFace* face() { return ProgrammerFace::instance(); }
    CFaceDetectMgr* manager() { return CFaceDetectMgr::instance(); }
    // Finds a widget by its object name, and gives null if the name or the type does not match.
    // The object names in the window are therefore part of what this test depends on.
    template <typename T>
    T* child(const char* name)
    {
        return face()->findChild<T*>(QLatin1String(name));
    }
    int page() { return child<QStackedWidget>("stackedWidget_2")->currentIndex(); }
    QString prompt() { return child<QLabel>("lblfaceCollect")->text(); }
    NoticeWidgetWithIcon* notice() { return face()->findChild<NoticeWidgetWithIcon*>(); }

    // Starts a comparison run and waits until its scan ended on the missing camera. The first
    // camera of the program loads the capture module, seconds on a busy machine.
    bool startRun()
    {
        // The spy must exist before the run starts. wait counts signals that arrive after it is
        // called, so the camera report has to come later through the event loop, as it does from
        // the face thread. The run is still under way after the camera failure, which is what lets
        // the rows go on by emitting signals themselves.
        QSignalSpy camera(face(), &ProgrammerFace::signal_cameraOpen);
        face()->slot_faceDetectLogin();
        return camera.wait(TestWait::bound(3000)) && camera.count() == 1 && face()->isRunning();
    }

    // A run that the service sent to the password page.
    bool toPasswordPage()
    {
        if (!startRun())
            return false;
        // Success with code 17 leads to the password page. The signal is emitted on the window's
        // own thread, so its slot has run by the time emit returns and the page can be read at
        // once.
        emit manager()->sign_KorvelFaceDetect_compareingroupFinish(true, 17, QString(), QStringLiteral("r"), 0, 0.8f);
        return page() == ProgrammerFace::PasswordPage;
    }

    // Confirms the password against the given answer of the service; waits for the answer.
    void confirmPassword(const QString& password, int status, const QByteArray& body)
    {
        // The answer has to be in place before the slot sends its request.
        m_double.answerAt(pathOf(CUrlConfig::verifyPasswordUrl()), status, body);
        child<QLineEdit>("accountLineEdit")->setText(password);
        // Counted first, so that the wait below looks for one more request and not for a fixed
        // number.
        const int before = m_double.requestsTo(pathOf(CUrlConfig::verifyPasswordUrl())).size();
        // Called by name, so renaming the slot shows up when the test runs and not when it is
        // compiled.
        QMetaObject::invokeMethod(face(), "slot_checkPassword");
        // An empty password sends no request, and waiting for one would run into the timeout. The
        // macro returns from this helper on failure, which is why the helper is void; the failure
        // is still recorded for the row.
        if (!password.isEmpty())
            QTRY_VERIFY_WITH_TIMEOUT(m_double.requestsTo(pathOf(CUrlConfig::verifyPasswordUrl())).size() == before + 1,
                                     TestWait::scaled(10000));
        ServiceDouble::settle();
    }

    // Points the camera at the numbered frames saved by initTestCase. It is called before the run
    // starts, and init sets the variable back to the missing camera for the next row.
    void useCamera()
    {
        qputenv(CCameraDS::SOURCES_VARIABLE, (QStringLiteral("Front=") + m_frames.filePath(QStringLiteral("f_%03d.png"))).toUtf8());
    }

    // Waits for the end of the face thread's login scans, count of them since the row began.
    bool scansEnded(int count)
    {
        // Lines are gathered over the polls because newLines hands out what came since its last
        // call. For the same reason a second call of this method starts counting from nothing.
        QStringList lines;
        return QTest::qWaitFor([&] {
            lines << m_log.newLines();
            return lines.filter(QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin()")).size()
                   >= count;
        }, 30000);
    }

    // Gives an empty array if the picture cannot be opened, so a missing picture fails the
    // comparison too. The rows that compare these bytes rely on the rows before them leaving the
    // file as initTestCase wrote it; Qt Test runs the slots in the order they are declared.
    QByteArray pictureBytes() const
    {
        QFile file(m_picture);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static QString comparePath() { return pathOf(CUrlConfig::compareingroupUrl()); }

    // A PUT answered below 300 gets a JSON body with the key that becomes the upload's id. With
    // 503 the body is plain text, so there is no key to read and the upload has no id.
    void serveStorage(const LoopbackRequest& request, LoopbackReply& reply)
    {
        reply.contentType = "application/octet-stream";
        reply.status = m_storageStatus.loadAcquire();
        reply.body = request.method == "PUT" && reply.status < 300 ? "{\"Key\":\"OBJ-9\"}" : "storage says no";
    }

private slots:
    // The order matters: the log runs before anything that is later looked for in it, the storage
    // is started before its address is put into an answer, and the window is first touched on the
    // last line, when login, database, picture, engine and models are in place.
    void initTestCase()
    {
        QVERIFY(m_log.start());
        DBInstall();
        QVERIFY(m_double.start({}, {QStringLiteral("passport"), QStringLiteral("face-recognition")}));
        m_storage.setFallback([this](const LoopbackRequest& request, LoopbackReply& reply) { serveStorage(request, reply); });
        QVERIFY(m_storage.start());
        m_double.answerAt(UPLOAD, 200,
                          "{\"code\":0,\"requestId\":\"REQ-1\",\"isQmoss\":true,\"url\":\""
                              + m_storage.url(QStringLiteral("/bucket/up")).toEncoded()
                              + "\",\"authorization\":\"AUTH\",\"date\":\"D1\"}");

        // The signed-in user's folders, its saved login with a photo, and the scan's picture.
        m_writer = new CModifyConfigFile;
        m_double.context().setModifyConfigFile(m_writer);
        m_cache = std::make_unique<CUserConfigCache>();
        CommonFun::setUserConfigCache(m_cache.get());
        m_cache->loadMsgFileSavePath();
        m_cache->loadUserConfig(QString::fromLatin1(ServiceDouble::USER_ID));
        // Read after loadUserConfig, since the folder belongs to the user. Its last part is passed
        // as the user's name and its full path as the place of the database.
        const QFileInfo userFolder(m_cache->m_strUserDataDir);
        QVERIFY(openBasicInfoDatabase(userFolder.fileName(), userFolder.absolutePath(), true));
        m_photo = m_double.home().filePath(QStringLiteral("photo.png"));
        QImage photo(8, 8, QImage::Format_RGB32);
        photo.fill(Qt::red);
        QVERIFY(photo.save(m_photo));
        DBLoginData login;
        login.trueAccount = QString::fromLatin1(ServiceDouble::USER_ID);
        login.photoUrl = m_photo;
        // The enrolment row looks for this value in the cookie header of its request.
        login.RemCookie = QStringLiteral("remember-1");
        QVERIFY(DBLoginInfo::saveLoginAccount(login));
        m_picture = KorvelFaceDetect::programmerPicturePath();
        QVERIFY(!m_picture.isEmpty());
        // These 20 bytes are what the upload rows expect as size, SHA-1 and file content, and what
        // the scan rows expect to find untouched. Changing the text means changing those rows.
        QVERIFY(writeBytes(m_picture, "jpeg bytes of a face"));

        // The face thread: a scripted engine, a camera that does not open (rows that need one
        // name the frames instead).
        std::shared_ptr<FaceScript> script = m_script;
        // The lambda holds its own shared pointer and not this object, so the script stays alive
        // as long as the factory does.
        KorvelFaceDetect::setEngineFactory([script] { return std::unique_ptr<IFaceEngine>(new ScriptedFaceEngine(script)); });
        KorvelFaceDetect::setMonitorSink([](const CustomMonitorRecord&) {});
        QImage frame(64, 48, QImage::Format_RGB888);
        frame.fill(QColor(90, 60, 30));
        // The number is padded to three digits, f_000.png to f_299.png, which is the pattern
        // useCamera names with %03d.
        for (int i = 0; i < 300; ++i)
            QVERIFY(frame.save(m_frames.filePath(QStringLiteral("f_%1.png").arg(i, 3, 10, QLatin1Char('0')))));

        // A run starts when the model files are there, so every name the window lists gets a small
        // file. The engine is scripted and needs no real model.
        for (const QString& file : ProgrammerFace::modelFiles())
            QVERIFY(writeBytes(m_models.filePath(file), "net"));
        ProgrammerFace::setMessageBoxHook([this](const QString& content) { m_boxes << content; });
        notice()->installEventFilter(&m_toasts);
    }

    // Takes things down in the reverse of their dependence: the hook goes first because it refers
    // to this object, then the window, then the face thread, and then the database, the
    // configuration and the servers they use.
    void cleanupTestCase()
    {
        ProgrammerFace::setMessageBoxHook({});
        delete ProgrammerFace::instance();
        // The face thread logs: it ends before the log does.
        QVERIFY(CFaceDetectMgr::shutdown());
        closeAllDatabases();
        CommonFun::setUserConfigCache(nullptr);
        CommonFun::releaseModifyConfigFile();
        m_storage.stop();
        m_double.stop();
        m_log.stop();
    }

    // The service's answers are given again after reset, so a row that changed one does not pass
    // it on to the next.
    void init()
    {
        m_double.reset();
        m_double.answerAt(UPLOAD, 200,
                          "{\"code\":0,\"requestId\":\"REQ-1\",\"isQmoss\":true,\"url\":\""
                              + m_storage.url(QStringLiteral("/bucket/up")).toEncoded()
                              + "\",\"authorization\":\"AUTH\",\"date\":\"D1\"}");
        m_double.answerAt(CALLBACK, 200, "{\"code\":0}");
        m_storageStatus = 201;
        m_storage.clearRequests();
        m_boxes.clear();
        ProgrammerFace::setModelFolder(m_models.path());
        notice()->hideNotice();
        m_toasts.shown.clear();
        // The folder has no such frames, so the camera fails to open and a scan ends quickly. Rows
        // that need pictures call useCamera afterwards.
        qputenv(CCameraDS::SOURCES_VARIABLE,
                (QStringLiteral("Gone=") + m_noModels.filePath(QStringLiteral("none_%03d.png"))).toUtf8());
        // Default script: the blink comes on the first call and nothing waits for a step. Rows
        // that need the face to hold back set blinkOnCall to 0.
        m_script->blinkOnCall = 1;
        m_script->addsBeforeBest = 2;
        m_script->stepping = false;
        // Throws away what earlier rows logged, so that scansEnded counts this row's scans.
        m_log.newLines();
    }

    // A run left open would make the next row's start do nothing, since the window takes one run
    // at a time.
    void cleanup()
    {
        face()->slot_close();
        QVERIFY(m_double.finish());
    }

    // A link planted at the picture's name is replaced by the picture; what it pointed at stays.
    void pictureWrittenOverAPlantedLink()
    {
        const QString folder = m_double.home().filePath(QStringLiteral("planted"));
        QVERIFY(QDir().mkpath(folder));
        const QString victim = folder + QStringLiteral("/victim.txt");
        QVERIFY(writeBytes(victim, "keep"));
        const QString path = folder + QStringLiteral("/programmer.jpg");
        // The link exists before the picture is written, so writing through it would change
        // victim.txt.
        QVERIFY(QFile::link(victim, path));
        QImage picture(16, 16, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(KorvelFaceDetect::writePicture(picture, path));
        QFile kept(victim);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("keep"));
        QVERIFY(!QFileInfo(path).isSymLink());
        QCOMPARE(QImage(path, "JPG").size(), QSize(16, 16));
        // Hidden files are listed as well, so a temporary file left behind by the writing would
        // show up here.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), (QStringList{"programmer.jpg", "victim.txt"}));
    }

    // The record describes the file by its absolute path, whatever path it was given.
    void uploadRecord()
    {
        const QString folder = QFileInfo(m_picture).absolutePath();
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(folder));
        const HttpRequestData request = FaceUpload::describe(QStringLiteral("programmer.jpg"), QStringLiteral("x9"));
        // Put back before the comparisons: a failing QCOMPARE returns at once and would leave the
        // whole program in the wrong folder for the later rows.
        QDir::setCurrent(before);
        QCOMPARE(request.requestType, 1);
        QVERIFY(!request.url.isEmpty());
        QCOMPARE(request.localPath, QFileInfo(m_picture).absoluteFilePath());
        QCOMPARE(request.resultKey, request.localPath);
        QCOMPARE(request.fileName, QStringLiteral("programmer.jpg"));
        // Both sides are brought to lower case, so the case of the hex digits does not matter.
        QCOMPARE(request.fileSha1.toLower(),
                 QString::fromLatin1(QCryptographicHash::hash("jpeg bytes of a face", QCryptographicHash::Sha1).toHex()));
        QCOMPARE(request.fileSize, QStringLiteral("20"));
        QCOMPARE(request.spareText1, QString());
        QCOMPARE(request.spareNumber, 0);
        QCOMPARE(request.sender, QStringLiteral("u100"));
        QCOMPARE(request.params[7], QStringLiteral("u100"));
        QCOMPARE(request.receiver, QStringLiteral("x9"));
    }

    void uploadAnswer_data()
    {
        QTest::addColumn<int>("storageStatus");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("id");
        QTest::newRow("stored") << 201 << true << "OBJ-9";
        QTest::newRow("storage refuses: no id") << 503 << false << "";
    }

    void uploadAnswer()
    {
        QFETCH(int, storageStatus);
        QFETCH(bool, success);
        QFETCH(QString, id);
        m_storageStatus = storageStatus;
        // Drops older lines, so the failure message looked for below comes from this upload.
        m_log.newLines();
        QObject owner;
        // The owner deletes the upload if a check returns early. The QPointer turns null when the
        // upload is gone, which shows further down that it deletes itself after reporting.
        QPointer<FaceUpload> upload = new FaceUpload(m_picture, QString(), &owner);
        QSignalSpy done(upload.data(), &FaceUpload::signal_uploadFinished);
        QVERIFY(done.wait(TestWait::scaled(20000)));
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.first().at(0).toBool(), success);
        QCOMPARE(done.first().at(1).toString(), id);
        QTRY_VERIFY(upload.isNull());
        QCOMPARE(m_storage.requests().first().files.value(QStringLiteral("file")), QByteArray("jpeg bytes of a face"));
        const LoopbackRequest announce = m_double.requestsTo(UPLOAD).value(0);
        QCOMPARE(announce.params.value(QStringLiteral("fileSize")), QStringLiteral("20"));
        if (!success) {
            QStringList lines;
            // The comma expression adds the newest lines at each poll before it searches them, so
            // a message logged late is still found.
            QTRY_VERIFY_WITH_TIMEOUT((lines << m_log.newLines(), !lines.filter(QStringLiteral("upload failed!")).isEmpty()),TestWait::bound(500));
        }
    }

    void missingModelFailsAtOnce()
    {
        ProgrammerFace::setModelFolder(m_noModels.path());
        QSignalSpy result(face(), &ProgrammerFace::signal_faceCompareResult);
        QSignalSpy camera(face(), &ProgrammerFace::signal_cameraOpen);
        face()->slot_faceDetectLogin();
        // Checked without waiting: the refusal has to come while the slot is still running.
        QCOMPARE(result.count(), 1);
        QCOMPARE(result.first(), (QList<QVariant>{false, QString()}));
        QVERIFY(!face()->isRunning());
        // No scan was asked for: a later scan's camera report is the only one that comes.
        QVERIFY(ProgrammerFace::checkActionModel(false) == false);
        // The camera spy was made before the first start and spans both, so the count of 1 at the
        // end belongs to the second start alone.
        ProgrammerFace::setModelFolder(m_models.path());
        QVERIFY(startRun());
        QCOMPARE(camera.count(), 1);
    }

    // A second start while a run is under way asks for no second scan; a close by a path other
    // than the close button (the window manager's) stops the scan all the same.
    void oneRunAtATimeAndCloseStops()
    {
        m_log.newLines();
        QSignalSpy starts(manager(), &CFaceDetectMgr::signal_beginFaceDetectLogin);
        QSignalSpy stops(manager(), &CFaceDetectMgr::signal_closeFaceDetectThread);
        face()->show();
        face()->slot_faceDetectLogin();
        face()->slot_faceDetectLogin();
        QCOMPARE(starts.count(), 1);
        QVERIFY(face()->isRunning());
        // Goes through the widget's own close and not through slot_close, so the stop has to hang
        // on the closing itself.
        face()->close();
        QCOMPARE(stops.count(), 1);
        QVERIFY(!face()->isRunning());
        // The scan's end (or its start dropped when the stop came first), and what it sent
        // meanwhile, before the next row.
        const QRegularExpression done(QStringLiteral("exit fun CFaceDetectThreadObject::slot_beginFaceDetectLogin\\(\\)|"
                                                     "slot_beginFaceDetectLogin\\(\\) dropped: its run was stopped"));
        QStringList lines;
        // Either ending is right, since the stop may overtake the queued start. If the start was
        // dropped, no entry line appears; if it ran, there is one. Hence the checks for exactly
        // one ending and at most one entry.
        QTRY_VERIFY_WITH_TIMEOUT(!(lines << m_log.newLines()).filter(done).isEmpty(), TestWait::bound(1000));
        QCOMPARE(lines.filter(done).size(), 1);
        QVERIFY(lines.filter(QStringLiteral("entry fun KorvelFaceDetect::beginFaceDetectLogin()")).size() <= 1);
        ServiceDouble::settle();
    }

    void comparisonResult_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("code");
        QTest::addColumn<float>("confidence");
        QTest::addColumn<QString>("outcome"); // "fail", "upload" or "password"
        // The failed call wins over the code: 17 would lead to the password page if the call had
        // succeeded.
        QTest::newRow("failed call with 17") << false << 17 << 0.9f << "fail";
        // The threshold itself passes: the row emits 0.8 with a limit of 0.8, the same float on
        // both sides.
        QTest::newRow("0 at the threshold") << true << 0 << 0.8f << "upload";
        QTest::newRow("0 above the threshold") << true << 0 << 0.95f << "upload";
        QTest::newRow("0 below the threshold") << true << 0 << 0.79f << "fail";
        // Any order comparison with NaN is false. A check written as "fail if below the threshold"
        // would let it pass, so the window must ask whether the value reaches the threshold.
        QTest::newRow("0 without a number") << true << 0 << std::numeric_limits<float>::quiet_NaN() << "fail";
        QTest::newRow("no photo registered") << true << 17 << 0.0f << "password";
        QTest::newRow("not registered") << true << 28 << 0.0f << "password";
        QTest::newRow("no such user") << true << 37 << 0.0f << "password";
        QTest::newRow("other code") << true << 5 << 0.9f << "fail";
    }

    void comparisonResult()
    {
        QFETCH(bool, success);
        QFETCH(int, code);
        QFETCH(float, confidence);
        QFETCH(QString, outcome);
        QVERIFY(startRun());
        QCOMPARE(page(), int(ProgrammerFace::CapturePage));
        QSignalSpy result(face(), &ProgrammerFace::signal_faceCompareResult);
        emit manager()->sign_KorvelFaceDetect_compareingroupFinish(success, code, QString(), QStringLiteral("r"),
                                                                   confidence, 0.8f);
        if (outcome == QLatin1String("upload")) {
            // The result is held back until the upload has finished, because it carries the id
            // from the storage. The failures below are reported inside the emit and need no wait.
            QVERIFY(result.wait(TestWait::scaled(20000)));
            QCOMPARE(result.first(), (QList<QVariant>{true, QStringLiteral("OBJ-9")}));
            QCOMPARE(m_storage.requestCount(), 1);
        } else if (outcome == QLatin1String("fail")) {
            QCOMPARE(result.count(), 1);
            QCOMPARE(result.first(), (QList<QVariant>{false, QString()}));
        } else {
            QCOMPARE(result.count(), 0);
            QCOMPARE(page(), int(ProgrammerFace::PasswordPage));
            // isHidden tells the widget's own state, while isVisible would also be false whenever
            // the window itself is not shown.
            QVERIFY(child<QWidget>("faceLoginBtnWidget")->isHidden());
            QVERIFY(child<QWidget>("agreementWidget")->isHidden());
            QVERIFY(!child<QWidget>("accountWidget")->isHidden());
            QCOMPARE(child<QLineEdit>("accountLineEdit")->text(), QString());
            QCOMPARE(child<QLabel>("lblfaceLoginFirst")->text(), QStringLiteral("firstUseFaceLogin"));
            QCOMPARE(face()->headPicture(), m_photo);
            QVERIFY(face()->isRunning());
        }
        QVERIFY(m_boxes.isEmpty());
    }

    void capturePrompt_data()
    {
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("clarity");
        QTest::addColumn<int>("statues");
        QTest::addColumn<QString>("key");
        // Angle and clarity are both low here and the angle decides. In the next row an angle of 6
        // is enough, so the clarity of 2 is what gets reported.
        QTest::newRow("angle 5 first") << 5 << 0 << 1 << "pleaseMoveFaceToRect";
        QTest::newRow("clarity 2") << 6 << 2 << 1 << "correctCamAdjustLight";
        QTest::newRow("before the blink") << 10 << 10 << 0 << "pleaseBlink";
        QTest::newRow("after the blink") << 10 << 10 << 1 << "recognition";
        // Statuses 0 and 3 ask for the blink; 1 and an unlisted value such as 9 show the
        // recognition text.
        QTest::newRow("status 3") << 10 << 10 << 3 << "pleaseBlink";
        QTest::newRow("other status") << 10 << 10 << 9 << "recognition";
    }

    void capturePrompt()
    {
        QFETCH(int, angle);
        QFETCH(int, clarity);
        QFETCH(int, statues);
        QFETCH(QString, key);
        QVERIFY(startRun());
        emit manager()->signal_sendCatchImage(angle, clarity, 10, QPixmap(), statues);
        QCOMPARE(prompt(), key);
    }

    void passwordCheck_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast"); // empty: the enrolment scan starts
        QTest::newRow("right") << "secret" << 200 << QByteArray("{\"code\":\"0\"}") << "";
        // The service would accept, but it must not be asked: the empty field is refused in the
        // window.
        QTest::newRow("empty field") << "" << 200 << QByteArray("{\"code\":\"0\"}") << "passcannotempty";
        QTest::newRow("wrong") << "secret" << 200 << QByteArray("{\"code\":\"10001\"}") << "passwdError";
        QTest::newRow("locked") << "secret" << 200 << QByteArray("{\"code\":\"10002\"}") << "accountLock";
        QTest::newRow("other code") << "secret" << 200 << QByteArray("{\"code\":\"7\"}") << "serverexception";
        QTest::newRow("no code: server error") << "secret" << 500 << QByteArray() << "serverexception";
    }

    void passwordCheck()
    {
        QFETCH(QString, password);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QVERIFY(toPasswordPage());
        // Made after the password page is reached, so the camera report of the first run is not
        // counted. The one expected below is from the enrolment scan.
        QSignalSpy camera(face(), &ProgrammerFace::signal_cameraOpen);
        confirmPassword(password, status, body);
        const QList<LoopbackRequest> sent = m_double.requestsTo(pathOf(CUrlConfig::verifyPasswordUrl()));
        QCOMPARE(sent.size(), password.isEmpty() ? 0 : 1);
        if (!sent.isEmpty()) {
            QCOMPARE(sent.first().params.value(QStringLiteral("user")), QStringLiteral("u100"));
            const QString encrypted = sent.first().params.value(QStringLiteral("password"));
            // Checks that something was sent and that it is not the typed text, without fixing the
            // encrypted form.
            QVERIFY(!encrypted.isEmpty() && encrypted != password);
        }
        if (toast.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(camera.count(), 1, TestWait::bound(3000));
            QCOMPARE(page(), int(ProgrammerFace::CapturePage));
            QVERIFY(m_toasts.shown.isEmpty());
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_toasts.shown.contains(toast), TestWait::scaled(10000));
            QCOMPARE(page(), int(ProgrammerFace::PasswordPage));
            QCOMPARE(camera.count(), 0);
        }
        // Holds for each outcome, so a refused password can be typed again within the same run.
        QVERIFY(child<QWidget>("btnFaceLogin2")->isEnabled());
        QVERIFY(face()->isRunning());
    }

    void enrolment_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("outcome"); // "upload", a toast key, or "box:" and its key
        QTest::newRow("enrolled") << 200 << QByteArray("{\"code\":0,\"msg\":\"ok\"}") << "upload";
        // The codes differ from those of the password check: there 10001 is the wrong password and
        // 10002 the locked account, here 10002 is the wrong password and 10001 an ordinary
        // failure.
        QTest::newRow("wrong password") << 200 << QByteArray("{\"code\":10002,\"msg\":\"x\"}") << "passwdEntryError";
        QTest::newRow("10001 is a failure") << 200 << QByteArray("{\"code\":10001,\"msg\":\"x\"}")
                                            << "box:faceRegisterFailed";
        QTest::newRow("other code") << 200 << QByteArray("{\"code\":3,\"msg\":\"x\"}") << "box:faceRegisterFailed";
        QTest::newRow("server error") << 502 << QByteArray() << "box:faceRegisterFailed";
    }

    void enrolment()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, outcome);
        QVERIFY(toPasswordPage());
        QSignalSpy camera(face(), &ProgrammerFace::signal_cameraOpen);
        confirmPassword(QStringLiteral("secret"), 200, "{\"code\":\"0\"}");
        // The enrolment scan must have ended on the missing camera before the row reports a
        // finished scan of its own, or the late camera report would mix with it.
        QTRY_COMPARE_WITH_TIMEOUT(camera.count(), 1, TestWait::bound(3000));

        const QString enrol = pathOf(CUrlConfig::updateRecognitionUrl());
        m_double.answerAt(enrol, status, body);
        QSignalSpy result(face(), &ProgrammerFace::signal_faceCompareResult);
        QPixmap picture(16, 12);
        picture.fill(Qt::blue);
        emit manager()->signal_faceUpdateFinished(true, picture);
        // The password is cleared from the field as soon as the scan has finished, before the
        // service has answered.
        QCOMPARE(child<QLineEdit>("accountLineEdit")->text(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(enrol).size(), 1, TestWait::scaled(10000));
        const LoopbackRequest sent = m_double.requestsTo(enrol).first();
        QCOMPARE(sent.params.value(QStringLiteral("userId")), QStringLiteral("u100"));
        QCOMPARE(sent.params.value(QStringLiteral("type")), QStringLiteral("0"));
        QVERIFY(sent.header("cookie").contains("remember-1"));
        const QByteArray jpeg = QByteArray::fromBase64(sent.params.value(QStringLiteral("regFileData")).toLatin1());
        // JPEG does not keep pixels exactly, so the size is compared. The unequal sides would also
        // reveal width and height swapped.
        QCOMPARE(QImage::fromData(jpeg, "JPG").size(), QSize(16, 12));

        if (outcome == QLatin1String("upload")) {
            QVERIFY(result.wait(TestWait::scaled(20000)));
            QCOMPARE(result.first(), (QList<QVariant>{true, QStringLiteral("OBJ-9")}));
        } else if (outcome.startsWith(QLatin1String("box:"))) {
            // mid(4) cuts off "box:", leaving for example "faceRegisterFailed". A box ends the run
            // without a comparison result.
            QTRY_COMPARE_WITH_TIMEOUT(m_boxes, QStringList{outcome.mid(4)}, TestWait::scaled(10000));
            QVERIFY(!face()->isRunning());
            QCOMPARE(result.count(), 0);
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(m_toasts.shown.contains(outcome), TestWait::scaled(10000));
            QVERIFY(m_boxes.isEmpty());
            // A wrong password is told by a toast alone and the window stays on the capture page.
            QCOMPARE(page(), int(ProgrammerFace::CapturePage));
            QCOMPARE(result.count(), 0);
        }
    }

    void failedUploadShowsBox()
    {
        m_storageStatus = 503;
        QVERIFY(startRun());
        QSignalSpy result(face(), &ProgrammerFace::signal_faceCompareResult);
        emit manager()->sign_KorvelFaceDetect_compareingroupFinish(true, 0, QString(), QStringLiteral("r"), 0.9f, 0.8f);
        // The face passed but the storage refused the picture, so the window reports the upload in
        // a box and sends no comparison result, not even a negative one.
        QTRY_COMPARE_WITH_TIMEOUT(m_boxes, QStringList{QStringLiteral("uploadFail")}, TestWait::scaled(20000));
        QCOMPARE(result.count(), 0);
        QVERIFY(!face()->isRunning());
    }

    // Answers still queued from the face thread reach a closed window and change nothing.
    void signalsAfterCloseDoNothing_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::newRow("pass") << "pass";
        QTest::newRow("no face registered") << "17";
        QTest::newRow("camera failed") << "camera";
        QTest::newRow("engines failed") << "models";
        QTest::newRow("preview") << "preview";
        QTest::newRow("blink") << "eye";
        QTest::newRow("enrolment scan ended") << "enrolled";
    }

    void signalsAfterCloseDoNothing()
    {
        QFETCH(QString, signal);
        QVERIFY(startRun());
        face()->slot_close();
        QVERIFY(!face()->isRunning());
        // Taken after the close, because closing may itself change the page or the prompt.
        const int shownPage = page();
        const QString shownPrompt = prompt();
        QSignalSpy result(face(), &ProgrammerFace::signal_faceCompareResult);
        QSignalSpy camera(face(), &ProgrammerFace::signal_cameraOpen);
        CFaceDetectMgr* m = manager();
        if (signal == QLatin1String("pass"))
            emit m->sign_KorvelFaceDetect_compareingroupFinish(true, 0, QString(), QStringLiteral("r"), 0.9f, 0.8f);
        else if (signal == QLatin1String("17"))
            emit m->sign_KorvelFaceDetect_compareingroupFinish(true, 17, QString(), QStringLiteral("r"), 0, 0.8f);
        else if (signal == QLatin1String("camera"))
            emit m->signal_initCameraResult(false);
        else if (signal == QLatin1String("models"))
            emit m->signal_initModels(0, false);
        else if (signal == QLatin1String("preview"))
            emit m->signal_sendCatchImage(1, 1, 1, QPixmap(), 0);
        else if (signal == QLatin1String("eye"))
            emit m->singal_checkEyeStation(true);
        else
            emit m->signal_faceUpdateFinished(true, QPixmap(4, 4));
        ServiceDouble::settle();
        // These checks look for things that must not happen, so they come after settle; made right
        // after the emit they could pass too early.
        QCOMPARE(result.count(), 0);
        QCOMPARE(camera.count(), 0);
        QCOMPARE(page(), shownPage);
        QCOMPARE(prompt(), shownPrompt);
        QCOMPARE(m_double.service().requestCount(), 0);
    }

    void releaseAboveWorkAreaSnaps()
    {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // Puts the window 200 pixels above the work area. Press and release then come at the same
        // point with no move between them, so the release alone has to bring it back: with the
        // area's top at 0, y goes from -200 to -5 and x stays 40.
        face()->move(40, area.top() - 200);
        const QPoint inTitle(60, 10);
        QMouseEvent press(QEvent::MouseButtonPress, inTitle, face()->mapToGlobal(inTitle), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(face(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, inTitle, face()->mapToGlobal(inTitle), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(face(), &release);
        QCOMPARE(face()->pos(), QPoint(40, area.top() - 5));
    }

    void passwordField()
    {
        QLineEdit* field = child<QLineEdit>("accountLineEdit");
        QWidget* eye = child<QWidget>("btnShowCheckPasswd");
        QCOMPARE(field->maxLength(), 20);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->setText(QStringLiteral("a"));
        // The eye button follows the text: it shows once there is something to reveal and hides
        // when the field is cleared. The two toggles leave the field masked again, which matters
        // because the window is shared with the following rows.
        QVERIFY(!eye->isHidden());
        QMetaObject::invokeMethod(face(), "slot_showCheckPasswordContent");
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QMetaObject::invokeMethod(face(), "slot_showCheckPasswordContent");
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        field->clear();
        QVERIFY(eye->isHidden());
    }
    // Closed while it recognises: the scan stands in the engine right after the blink while
    // the window closes, and its best face is ready in the next cycle. It captures nothing,
    // writes no picture and sends nothing.
    void closedWhileRecognisingSendsNothing()
    {
        useCamera();
        m_script->addsBeforeBest = 1;
        // Set before the start, or the scan could be past this call already. The close then falls
        // between reached and letGo, which fixes the order without relying on timing.
        m_script->holdAt(QStringLiteral("MultiFrameFaceAdd"));
        face()->show();
        face()->slot_faceDetectLogin();
        QVERIFY(m_script->reached());
        face()->slot_close();
        m_script->letGo();
        QVERIFY(scansEnded(1));
        ServiceDouble::settle();
        QCOMPARE(m_double.requestsTo(comparePath()).size(), 0);
        QCOMPARE(pictureBytes(), QByteArray("jpeg bytes of a face"));
    }

    // The camera serves a shown window only: a minimise ends the scan, which then captures
    // nothing however the face moves; the window says so when it returns.
    void minimisedCheckStops()
    {
        useCamera();
        // Without a blink and with stepping on, the scan goes on previewing and cannot finish
        // before the window is minimised.
        m_script->blinkOnCall = 0;
        m_script->stepping = true;
        QSignalSpy previews(manager(), &CFaceDetectMgr::signal_sendCatchImage);
        face()->showNormal();
        face()->slot_faceDetectLogin();
        // A first preview proves that the camera is open and the scan is under way; minimising
        // earlier would test a run that had not really begun.
        QVERIFY(previews.wait(TestWait::scaled(30000)));
        face()->showMinimized();
        QVERIFY(!face()->isRunning());
        // The face blinks and holds still from now on.
        m_script->addsBeforeBest = 1;
        m_script->blinkOnCall = 1;
        m_script->stepping = false;
        // The script is changed first and the waiting cycle let go last, so the scan continues
        // with a face that would be captured if it had not been stopped.
        m_script->step();
        QVERIFY(scansEnded(1));
        ServiceDouble::settle();
        QCOMPARE(m_double.requestsTo(comparePath()).size(), 0);
        QCOMPARE(pictureBytes(), QByteArray("jpeg bytes of a face"));
        face()->showNormal();
        QCOMPARE(prompt(), QStringLiteral("faceCheckStoppedMinimised"));
    }

    // Closed and opened again while the first check's comparison is under way: its answer,
    // which would pass, is not the new check's. The new check ends on its own answer, and
    // nothing is uploaded.
    void reopenedWhileComparing()
    {
        useCamera();
        m_script->addsBeforeBest = 1;
        // The first answer is held until releaseHeld and would pass with its confidence of 0.9.
        // The second, 17, leads to the password page, so the outcome shows which answer the new
        // check took.
        m_double.answersAt(comparePath(),
                           {ServiceDouble::Answer{0, R"({"status":0,"msg":"ok","requestId":"r1","data":{"confidence":0.9}})"},
                            ServiceDouble::Answer{200, R"({"status":17,"msg":"none","requestId":"r2"})"}});
        QSignalSpy result(face(), &ProgrammerFace::signal_faceCompareResult);
        face()->show();
        face()->slot_faceDetectLogin();
        QTRY_COMPARE_WITH_TIMEOUT(m_double.requestsTo(comparePath()).size(), 1, TestWait::scaled(30000));
        // The first scan must be over before the script is changed, because both scans read the
        // same script.
        QVERIFY(scansEnded(1));
        face()->slot_close();

        // The new scan runs cycle by cycle while the first answer goes out, then sees a blink.
        m_script->blinkOnCall = 0;
        m_script->stepping = true;
        QSignalSpy previews(manager(), &CFaceDetectMgr::signal_sendCatchImage);
        face()->show();
        face()->slot_faceDetectLogin();
        QVERIFY(previews.wait(TestWait::scaled(30000)));
        // Released while the second check is running and has not yet asked its own question, so
        // this answer is the one that could be mistaken for its own.
        m_double.service().releaseHeld();
        for (int cycle = 0; cycle < 20; ++cycle) {
            // Read before the step, so a preview that comes quickly is still seen as new. Waiting
            // for it also runs the event loop, which gives the old answer 20 cycles in which to
            // arrive.
            const int seen = previews.count();
            m_script->step();
            QTRY_VERIFY_WITH_TIMEOUT(previews.count() > seen, TestWait::scaled(30000));
        }
        m_script->blinkOnCall = 1;
        m_script->stepping = false;
        m_script->step();
        QTRY_COMPARE_WITH_TIMEOUT(page(), int(ProgrammerFace::PasswordPage), TestWait::scaled(30000));
        // One request for each check. Together with the missing upload and result below, it shows
        // that the first answer was dropped and not merely late.
        QCOMPARE(m_double.requestsTo(comparePath()).size(), 2);
        ServiceDouble::settle();
        QCOMPARE(m_double.requestsTo(UPLOAD).size(), 0);
        QCOMPARE(result.count(), 0);
        QVERIFY(m_boxes.isEmpty());
    }
};

// Provides a main with a QApplication, which the widgets need. The moc file is included after it
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestProgrammerFace)
#include "tst_programmerface.moc"
