#include "notify/CMediaPlayer.h"

#include "BusyProcessor.h"
#include "TempHome.h"
#include "TestFiles.h"
#include "TestWait.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <QWidget>

#include <signal.h>
#include <sys/types.h>

#include <algorithm>

namespace {

// In the player's place: records its arguments and every command. It answers the length it
// is given through the environment, and each position question with STANDIN_POS, or with a
// position that starts at 0 and grows by STANDIN_STEP_MS per question; once the position
// reaches STANDIN_END_MS it says its end of the file and has no file open any more (with
// STANDIN_EXIT_AT_END it exits there). Width and height are those of STANDIN_SIZE ("WxH"), after
// a line a name parser would take for a size. STANDIN_EXIT: exits after its first command;
// STANDIN_EXIT_AT_MS: exits once the position reaches it, without an end of the file;
// STANDIN_FAIL: exits at once with that code; STANDIN_NOFILE: has no file open, as an idle
// player; STANDIN_SILENT: answers nothing.
const char kStandIn[] = R"sh(#!/bin/sh
echo "args $*" >> "$STANDIN_LOG"
if [ -n "$STANDIN_FAIL" ]; then echo "Error parsing option on the command line"; exit "$STANDIN_FAIL"; fi
echo "VO: [xv] 1x1 => 1x1 Planar YV12 "
pos=0
nofile=$STANDIN_NOFILE
while IFS= read -r cmd; do
  echo "$cmd" >> "$STANDIN_LOG"
  if [ -n "$STANDIN_SILENT" ]; then continue; fi
  case "$cmd" in
    *get_time_length) if [ -n "$STANDIN_LENGTH" ] && [ -z "$nofile" ]; then echo "ANS_LENGTH=$STANDIN_LENGTH"; fi ;;
    *"get_property width"|*"get_property height")
      if [ -n "$STANDIN_SIZE" ] && [ -z "$nofile" ]; then
        case "$cmd" in *width) echo "ANS_width=${STANDIN_SIZE%x*}" ;; *) echo "ANS_height=${STANDIN_SIZE#*x}" ;; esac
      else echo "ANS_ERROR=PROPERTY_UNAVAILABLE"; fi ;;
    *"get_property time_pos")
      if [ -n "$STANDIN_END_MS" ] && [ -z "$nofile" ] && [ "$pos" -ge "$STANDIN_END_MS" ]; then
        echo "EOF code: 1  "
        nofile=1
        if [ -n "$STANDIN_EXIT_AT_END" ]; then exit 0; fi
      fi
      if [ -n "$nofile" ]; then echo "ANS_ERROR=PROPERTY_UNAVAILABLE"
      elif [ -n "$STANDIN_POS" ]; then echo "ANS_time_pos=$STANDIN_POS"
      else
        echo "ANS_time_pos=$((pos / 1000)).$(printf %03d $((pos % 1000)))"
        if [ -n "$STANDIN_EXIT_AT_MS" ] && [ "$pos" -ge "$STANDIN_EXIT_AT_MS" ]; then exit 0; fi
        pos=$((pos + ${STANDIN_STEP_MS:-0}))
      fi ;;
    quit) exit 0 ;;
  esac
  if [ -n "$STANDIN_EXIT" ]; then exit 0; fi
done
)sh";

const char* const kStandInVariables[] = {"STANDIN_LENGTH", "STANDIN_POS", "STANDIN_SIZE", "STANDIN_EXIT",
                                         "STANDIN_FAIL", "STANDIN_NOFILE", "STANDIN_SILENT", "STANDIN_STEP_MS",
                                         "STANDIN_EXIT_AT_MS", "STANDIN_END_MS", "STANDIN_EXIT_AT_END"};

const char kAskLength[] = "pausing_keep_force get_time_length";
const char kAskPosition[] = "pausing_keep_force get_property time_pos";

// A YUV4MPEG2 video of gray frames at 25 frames a second.
QByteArray grayY4m(int width, int height, int frames)
{
    QByteArray video = "YUV4MPEG2 W" + QByteArray::number(width) + " H" + QByteArray::number(height)
                       + " F25:1 Ip A1:1 C420jpeg\n";
    const QByteArray frame = "FRAME\n" + QByteArray(width * height * 3 / 2, char(128));
    for (int i = 0; i < frames; ++i)
        video += frame;
    return video;
}

// A mono 16-bit WAV at rate: loud noise for noiseMs, then silence to totalMs. Encoded with
// a variable bit rate, its first frames are the largest, so a length estimated from them
// falls far short.
QByteArray monoWav(quint32 rate, int totalMs, int noiseMs = 0)
{
    const quint32 samples = rate * quint32(totalMs) / 1000u;
    const quint32 noisy = rate * quint32(noiseMs) / 1000u;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << rate << rate * 2 << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    quint32 state = 12345;
    for (quint32 i = 0; i < samples; ++i) {
        state = state * 1103515245u + 12345u;
        out << (i < noisy ? qint16(int((state >> 16) % 60000) - 30000) : qint16(0));
    }
    return wav;
}

// A mono 8 kHz 16-bit WAV of silence.
QByteArray silentWav(int milliseconds)
{
    return monoWav(8000, milliseconds);
}

// The player beside the program (a link to Debian's mplayer that the build makes).
const char kRealPlayerFolder[] = VEMBRO_BIN_DIR "/Player";

} // namespace

class TestMediaPlayer : public QObject
{
    Q_OBJECT

    TempHome m_home;
    QTemporaryDir m_standInFolder;
    QString m_log;
    QObject m_owner;
    QObject m_other;
    CMediaPlayer* m_player = nullptr;

    QStringList logged() const
    {
        return QString::fromUtf8(TestFiles::readFile(m_log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The newest player process; older ones may still wait for their deletion.
    QProcess* playerProcess() const
    {
        const QList<QProcess*> processes = m_player->findChildren<QProcess*>();
        return processes.isEmpty() ? nullptr : processes.last();
    }
    static QStringList texts(const QSignalSpy& spy, int argument)
    {
        QStringList found;
        for (const QList<QVariant>& call : spy)
            found << call.at(argument).toString();
        return found;
    }
    // The percentages reported, in order; -1 for a text that is not one.
    static QList<int> percents(const QSignalSpy& spy)
    {
        QList<int> found;
        for (const QString& text : texts(spy, 2)) {
            bool ok = false;
            const int value = text.endsWith(QLatin1Char('%')) ? text.chopped(1).toInt(&ok) : -1;
            found << (ok ? value : -1);
        }
        return found;
    }
    // Every percentage a whole number from 0 to 100, never falling; "100%" at most once and last.
    static void checkProgress(const QSignalSpy& spy)
    {
        const QList<int> shown = percents(spy);
        for (int i = 0; i < shown.size(); ++i) {
            QVERIFY2(shown.at(i) >= 0 && shown.at(i) <= 100, qPrintable(texts(spy, 2).join(QLatin1Char(' '))));
            if (i > 0)
                QVERIFY2(shown.at(i) >= shown.at(i - 1), qPrintable(texts(spy, 2).join(QLatin1Char(' '))));
        }
        QVERIFY(shown.count(100) <= 1);
        if (shown.contains(100))
            QCOMPARE(shown.last(), 100);
    }
    static int highestPercent(const QSignalSpy& spy)
    {
        int highest = -1;
        for (int value : percents(spy))
            highest = std::max(highest, value);
        return highest;
    }
    // Plays for m_owner and waits until the stand-in has taken the commands of the start.
    void startPlaying(qint64 winId, int rotation = 0)
    {
        m_player->setPlayFile(QStringLiteral("item"), QStringLiteral("/media/clip one.mp4"));
        QVERIFY(m_player->play(&m_owner, winId, rotation));
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains(QLatin1String(kAskPosition)), TestWait::bound(1000));
    }
    // The real player, for m_owner, on a file of the test's home.
    bool playReal(const QString& name, const QByteArray& content, qint64 winId = 0)
    {
        CMediaPlayer::setPlayerFolder(QLatin1String(kRealPlayerFolder));
        if (!TestFiles::writeFile(m_home.filePath(name), content))
            return false;
        m_player->setPlayFile(QStringLiteral("real"), m_home.filePath(name));
        return m_player->play(&m_owner, winId, 0);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid() && m_standInFolder.isValid());
        const QString standIn = m_standInFolder.filePath(CMediaPlayer::playerProgramName());
        QVERIFY(TestFiles::writeFile(standIn, kStandIn));
        QVERIFY(QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        m_log = m_standInFolder.filePath(QStringLiteral("standin.log"));
        qputenv("STANDIN_LOG", m_log.toLocal8Bit());
        m_player = CMediaPlayer::getInstance();
        QCOMPARE(CMediaPlayer::getInstance(), m_player);
    }

    void init()
    {
        CMediaPlayer::setPlayerFolder(m_standInFolder.path());
        QFile::remove(m_log);
        for (const char* name : kStandInVariables)
            qunsetenv(name);
    }

    void cleanup()
    {
        m_player->stop(&m_owner);
        m_player->stop(&m_other);
        m_player->clearPauseFlag();
        m_player->setPresetLength(QStringLiteral("0"));
        // The next test starts as the connected object, so no hand-over signal meets it.
        CMediaPlayer::setPlayerFolder(QStringLiteral("/nonexistent-player-folder"));
        m_player->play(&m_owner, 0, 0);
    }

    void formatPlayTime_data()
    {
        QTest::addColumn<float>("milliseconds");
        QTest::addColumn<QString>("expected");
        QTest::newRow("75.5 s") << 75500.0f << QStringLiteral("01:15");
        QTest::newRow("62 min 3 s") << float(62 * 60000 + 3000) << QStringLiteral("62:03");
        QTest::newRow("zero") << 0.0f << QStringLiteral("00:00");
        QTest::newRow("under a second") << 999.9f << QStringLiteral("00:00");
        QTest::newRow("ten seconds") << 10000.0f << QStringLiteral("00:10");
        QTest::newRow("negative") << -5000.0f << QStringLiteral("00:00");
    }

    void formatPlayTime()
    {
        QFETCH(float, milliseconds);
        QFETCH(QString, expected);
        QCOMPARE(CMediaPlayer::formatPlayTime(milliseconds), expected);
    }

    void argumentsAndFirstCommands_data()
    {
        QTest::addColumn<qint64>("winId");
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QString>("options");
        const QString sound = QStringLiteral("-ao pulse,alsa,sdl,null");
        const QString video = QStringLiteral("-vo xv,gl,x11 -nokeepaspect -zoom -wid 4194311");
        QTest::newRow("sound ignores rotation") << qint64(0) << 2 << sound;
        QTest::newRow("video, no rotation") << qint64(4194311) << 0 << video;
        QTest::newRow("video, code 1") << qint64(4194311) << 1 << video;
        QTest::newRow("video, rotate") << qint64(4194311) << 2 << video + QStringLiteral(" -vf rotate=2");
        QTest::newRow("video, flip") << qint64(4194311) << 3 << video + QStringLiteral(" -vf flip");
    }

    // The player gets the driver's plain name for the file, a link to it in a private folder;
    // it is asked the length, then the position on every tick, never leaving a pause.
    void argumentsAndFirstCommands()
    {
        QFETCH(qint64, winId);
        QFETCH(int, rotation);
        QFETCH(QString, options);
        startPlaying(winId, rotation);
        const QString args = logged().value(0);
        const QString prefix = QStringLiteral("args -slave -quiet -idle -msglevel all=-1:global=6 ") + options
                               + QStringLiteral(" -- ");
        QVERIFY2(args.startsWith(prefix), qPrintable(args));
        const QString name = args.mid(prefix.size());
        QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("media.mp4"));
        QCOMPARE(QFileInfo(name).symLinkTarget(), QStringLiteral("/media/clip one.mp4"));
        QCOMPARE(QFile::permissions(QFileInfo(name).path()) & (QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                 QFile::Permissions());
        QCOMPARE(logged().mid(1, 2), (QStringList{QLatin1String(kAskLength), QLatin1String(kAskPosition)}));
        QTRY_VERIFY_WITH_TIMEOUT(logged().count(QLatin1String(kAskPosition)) >= 3, TestWait::bound(1000));
        QVERIFY(m_player->isPlaying());
    }

    // Length and position answers, and the picture size of the playback reported once, from
    // the answers to its questions only.
    void videoAnswers()
    {
        qputenv("STANDIN_LENGTH", "600");
        qputenv("STANDIN_POS", "75.5");
        qputenv("STANDIN_SIZE", "640x360");
        QSignalSpy size(m_player, &CMediaPlayer::signal_changSize);
        QSignalSpy times(m_player, &CMediaPlayer::signal_currentPlayTime);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        startPlaying(4194311);
        QTRY_COMPARE_WITH_TIMEOUT(size.size(), 1, TestWait::bound(1000));
        QCOMPARE(size.at(0), (QList<QVariant>{QStringLiteral("640"), QStringLiteral("360")}));
        QTRY_VERIFY_WITH_TIMEOUT(texts(times, 1).contains(QStringLiteral("01:15/10:00")), TestWait::bound(1000));
        QCOMPARE(times.at(0).at(0).value<QObject*>(), &m_owner);
        QTRY_VERIFY_WITH_TIMEOUT(texts(percent, 2).contains(QStringLiteral("12%")), TestWait::bound(1000));
        checkProgress(percent);
        QCOMPARE(highestPercent(percent), 12);
        // Another object's calls are not the playback's.
        QVERIFY(!m_player->pause(&m_other));
        QVERIFY(m_player->pause(&m_owner));
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains(QStringLiteral("pause")), TestWait::bound(1000));
        QCOMPARE(logged().count(QStringLiteral("pause")), 1);
        QCOMPARE(size.size(), 1);
    }

    // Pause, resize while paused, continue, stop: the commands, no question that leaves the
    // pause, and no end signal.
    void pauseContinueStop()
    {
        qputenv("STANDIN_LENGTH", "600");
        qputenv("STANDIN_POS", "1");
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        startPlaying(4194311);
        m_player->resizeVideo(10, 10); // not paused: writes nothing
        QVERIFY(m_player->pause(&m_owner));
        m_player->resizeVideo(10, 10);
        // Paused, the position is still asked (and answered): the playback goes on.
        const int asked = logged().count(QLatin1String(kAskPosition));
        QTRY_VERIFY_WITH_TIMEOUT(logged().count(QLatin1String(kAskPosition)) >= asked + 3, TestWait::bound(1000));
        QVERIFY(m_player->pause(&m_owner));
        QTRY_COMPARE_WITH_TIMEOUT(logged().count(QStringLiteral("pause")), 4, TestWait::bound(1000));
        for (const QString& command : logged().mid(1))
            QVERIFY2(command == QLatin1String("pause") || command.startsWith(QLatin1String("pausing_keep_force ")),
                     qPrintable(command));
        QPointer<QProcess> process = playerProcess();
        m_player->stop(&m_owner);
        QVERIFY(!m_player->isPlaying());
        QTRY_VERIFY_WITH_TIMEOUT(!process || process->state() == QProcess::NotRunning, TestWait::bound(1000));
        QCoreApplication::processEvents();
        QVERIFY(finished.isEmpty());
        QVERIFY(!m_player->pause(&m_owner));
    }

    // Progress follows the positions answered, "100%" once when the player reached its end
    // of the file (a video's end signal too), and then the playback is over.
    void progressFromAnswers_data()
    {
        QTest::addColumn<qint64>("winId");
        QTest::newRow("sound") << qint64(0);
        QTest::newRow("video") << qint64(4194311);
    }

    void progressFromAnswers()
    {
        QFETCH(qint64, winId);
        qputenv("STANDIN_LENGTH", "1.0");
        qputenv("STANDIN_END_MS", "1000");
        qputenv("STANDIN_STEP_MS", "100");
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        startPlaying(winId);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(2000));
        checkProgress(percent);
        QCOMPARE(texts(percent, 2).last(), QStringLiteral("100%"));
        QCOMPARE(texts(percent, 1).last(), QStringLiteral("item"));
        QVERIFY(percents(percent).contains(50));
        QVERIFY(stopOther.isEmpty());
        if (winId == 0)
            QVERIFY(finished.isEmpty());
        else
            QCOMPARE(texts(finished, 1), QStringList{QStringLiteral("00:01/00:01")});
        const int shown = percent.size();
        QTest::qWait(300);
        QCOMPARE(percent.size(), shown);
    }

    // A player that never answers fails the playback within the bound, preset length or not:
    // never "100%", never "0%" for ever.
    void silentPlayerFails_data()
    {
        QTest::addColumn<QString>("preset");
        QTest::newRow("2 s preset length") << QStringLiteral("2");
        QTest::newRow("no preset length") << QStringLiteral("0");
    }

    void silentPlayerFails()
    {
        QFETCH(QString, preset);
        qputenv("STANDIN_SILENT", "1");
        m_player->setPresetLength(preset);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QElapsedTimer clock;
        clock.start();
        startPlaying(0);
        QTRY_COMPARE_WITH_TIMEOUT(stopOther.size(), 1, TestWait::bound(CMediaPlayer::kFirstAnswerMs));
        QVERIFY(clock.elapsed() >= CMediaPlayer::kFirstAnswerMs);
        QCOMPARE(stopOther.at(0).at(1).toString(), QStringLiteral("item"));
        QVERIFY(!m_player->isPlaying());
        QVERIFY(percent.isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(playerProcess() == nullptr || playerProcess()->state() == QProcess::NotRunning, TestWait::bound(1000));
    }

    // A player that ends by itself: the end only when it said it reached its end of the
    // file, wherever its length estimate put it; otherwise a failure.
    void playerExit_data()
    {
        QTest::addColumn<QByteArray>("variable");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("reachedEnd");
        QTest::newRow("answers the length, exits 0") << QByteArray("STANDIN_EXIT") << QByteArray("1") << false;
        QTest::newRow("exits 0 at 1 s of 4 s") << QByteArray("STANDIN_EXIT_AT_MS") << QByteArray("1000") << false;
        QTest::newRow("exits 0 at 3.9 s of 4 s, before its end") << QByteArray("STANDIN_EXIT_AT_MS") << QByteArray("3900")
                                                                 << false;
        QTest::newRow("ends its file at 3.9 s of 4 s and exits") << QByteArray("STANDIN_END_MS") << QByteArray("3900")
                                                                 << true;
        QTest::newRow("ends its file at 6 s of 4 s and exits") << QByteArray("STANDIN_END_MS") << QByteArray("6000")
                                                               << true;
    }

    void playerExit()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QByteArray, value);
        QFETCH(bool, reachedEnd);
        qputenv("STANDIN_LENGTH", "4");
        qputenv("STANDIN_STEP_MS", "100");
        qputenv("STANDIN_EXIT_AT_END", "1");
        qputenv(variable.constData(), value);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        m_player->setPlayFile(QStringLiteral("item"), QStringLiteral("/media/a.mp4"));
        QVERIFY(m_player->play(&m_owner, 4194311, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(2000));
        checkProgress(percent);
        QCOMPARE(texts(percent, 2).contains(QStringLiteral("100%")), reachedEnd);
        QCOMPARE(stopOther.size(), reachedEnd ? 0 : 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<QObject*>(), &m_owner);
        if (reachedEnd)
            QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("00:04/00:04"));
    }

    // Positions without a length report no percentage; a pause and its end keep it going.
    void unknownLength()
    {
        qputenv("STANDIN_STEP_MS", "100");
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        startPlaying(4194311);
        QTRY_VERIFY_WITH_TIMEOUT(logged().count(QLatin1String(kAskPosition)) >= 5, TestWait::bound(1000));
        QVERIFY(m_player->pause(&m_owner));
        QVERIFY(m_player->pause(&m_owner));
        QVERIFY(m_player->isPlaying());
        QVERIFY(finished.isEmpty());
        QVERIFY(percent.isEmpty());
    }

    // The player's own length wins over a caller's preset; the preset stands in only for a
    // sound whose length the player does not know.
    void presetLength()
    {
        qputenv("STANDIN_STEP_MS", "100");
        qputenv("STANDIN_END_MS", "500");
        m_player->setPresetLength(QStringLiteral("0.5"));
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        startPlaying(0);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(2000));
        checkProgress(percent);
        QCOMPARE(texts(percent, 2).last(), QStringLiteral("100%"));
        QVERIFY(percents(percent).contains(40));

        qputenv("STANDIN_LENGTH", "4");
        qunsetenv("STANDIN_END_MS");
        percent.clear();
        startPlaying(0);
        QTRY_VERIFY_WITH_TIMEOUT(percents(percent).contains(20), TestWait::bound(2000));
        QVERIFY(m_player->isPlaying());
        checkProgress(percent);
        QVERIFY(!percents(percent).contains(100));
    }

    // Replacing playbacks: same object restarts quietly, another object ends the old video,
    // another item tells the old owner to stop.
    void replacement()
    {
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        qputenv("STANDIN_POS", "1");
        startPlaying(4194311);
        QPointer<QProcess> first = playerProcess();
        QVERIFY(m_player->play(&m_owner, 4194311, 0));
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), TestWait::bound(1000));
        QVERIFY(finished.isEmpty());

        QVERIFY(m_player->play(&m_other, 0, 0));
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).value<QObject*>(), &m_owner);
        QCOMPARE(finished.at(0).at(1).toString(), QStringLiteral("00:00/00:00"));

        m_player->setPlayFile(QStringLiteral("next"), QStringLiteral("/media/b.wav"));
        QCOMPARE(stopOther.size(), 1);
        QCOMPARE(stopOther.at(0).at(0).value<QObject*>(), &m_other);
        QCOMPARE(stopOther.at(0).at(1).toString(), QStringLiteral("item"));
        QVERIFY(playerProcess() == nullptr || playerProcess()->state() == QProcess::NotRunning);
        m_player->setPlayFile(QStringLiteral("next"), QStringLiteral("/media/b.wav"));
        QCOMPARE(stopOther.size(), 1);
    }

    // A caller's end of a playback that has not reached its end is no "100%".
    void callerEndsPlayback()
    {
        qputenv("STANDIN_LENGTH", "4");
        qputenv("STANDIN_STEP_MS", "100");
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        startPlaying(0);
        stopOther.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!percent.isEmpty(), TestWait::bound(1000));
        m_player->slot_PlayFinish();
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(stopOther.size(), 1);
        QVERIFY(!texts(percent, 2).contains(QStringLiteral("100%")));
    }

    void missingPlayer()
    {
        QTemporaryDir empty;
        CMediaPlayer::setPlayerFolder(empty.path());
        m_player->setPlayFile(QStringLiteral("item"), QStringLiteral("/media/a.wav"));
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QVERIFY(!m_player->play(&m_other, 0, 0));
        QCOMPARE(stopOther.size(), 1);
        QCOMPARE(stopOther.at(0).at(0).value<QObject*>(), &m_other);
        QVERIFY(!m_player->play(nullptr, 0, 0));
        QCOMPARE(stopOther.size(), 1);
    }

    // Debian's player, linked beside the program by the build, plays a short sound to the
    // end; a name beginning with "-" is the file, never an option.
    void realPlayerPlaysSound_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain name") << QStringLiteral("tone.wav");
        QTest::newRow("name beginning with -") << QStringLiteral("-tone.wav");
    }

    void realPlayerPlaysSound()
    {
        QFETCH(QString, name);
        CMediaPlayer::setPlayerFolder(QLatin1String(kRealPlayerFolder));
        QVERIFY(TestFiles::writeFile(m_home.filePath(name), silentWav(1500)));
        // The caller's name, here relative to the working folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_home.path()));
        m_player->setPlayFile(QStringLiteral("tone"), name);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        const bool started = m_player->play(&m_owner, 0, 0);
        QDir::setCurrent(before);
        QVERIFY(started);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(3000));
        QVERIFY(stopOther.isEmpty());
        checkProgress(percent);
        QCOMPARE(texts(percent, 2).last(), QStringLiteral("100%"));
        QCOMPARE(texts(percent, 1).last(), QStringLiteral("tone"));
        QVERIFY(percents(percent).size() >= 3);
    }

    // The real player, started through a wrapper, plays a sound to its end: "100%" once. Run
    // without "-idle" it exits by itself at the end of the file. Kept waiting for a processor
    // by a busy machine (its first answer takes many times the bound of its own time), it is
    // slow, not hung.
    void realPlayerPlaysThrough_data()
    {
        QTest::addColumn<bool>("withoutIdle");
        QTest::addColumn<int>("busyPrograms");
        QTest::newRow("without -idle, exits at the end") << true << 0;
        QTest::newRow("kept waiting for a processor") << false << 19;
    }

    void realPlayerPlaysThrough()
    {
        QFETCH(bool, withoutIdle);
        QFETCH(int, busyPrograms);
        BusyProcessor processor(busyPrograms);
        QVERIFY(processor.busy());
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString wrapper = folder.filePath(CMediaPlayer::playerProgramName());
        QByteArray script = "#!/bin/sh\n";
        if (withoutIdle)
            script += "for a; do shift; [ \"$a\" = -idle ] || set -- \"$@\" \"$a\"; done\n";
        script += "exec ";
        if (busyPrograms > 0)
            script += "taskset " + processor.pinned({}).join(QLatin1Char(' ')).toUtf8() + ' ';
        script += "'" + QByteArray(kRealPlayerFolder) + "/mplayer' \"$@\"\n";
        QVERIFY(TestFiles::writeFile(wrapper, script));
        QVERIFY(QFile::setPermissions(wrapper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QVERIFY(TestFiles::writeFile(m_home.filePath(QStringLiteral("through.wav")), silentWav(1500)));
        CMediaPlayer::setPlayerFolder(folder.path());
        m_player->setPlayFile(QStringLiteral("through"), m_home.filePath(QStringLiteral("through.wav")));
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QVERIFY(m_player->play(&m_owner, 0, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(busyPrograms > 0 ? 20000 : 3000));
        QVERIFY2(stopOther.isEmpty(), qPrintable(texts(percent, 2).join(QLatin1Char(' '))));
        checkProgress(percent);
        QCOMPARE(texts(percent, 2).last(), QStringLiteral("100%"));
    }

    // The real player stopped (SIGSTOP) at a fifth of a 12 s sound answers nothing more: the
    // playback fails within the bound, never "100%". (The sounds of these rows are long, so that
    // a test kept from running for a while on a busy machine finds them still playing.)
    void realPlayerStopped()
    {
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QVERIFY(playReal(QStringLiteral("stopped.wav"), silentWav(12000)));
        // Only this playback's end counts, not the hand-over from the last item.
        stopOther.clear();
        QTRY_VERIFY_WITH_TIMEOUT(highestPercent(percent) >= 20, TestWait::bound(3000));
        QProcess* process = playerProcess();
        QVERIFY(process);
        const qint64 pid = process->processId();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid_t(pid), SIGSTOP), 0);
        QTRY_COMPARE_WITH_TIMEOUT(stopOther.size(), 1, TestWait::bound(CMediaPlayer::kAnswerMs));
        QVERIFY(!m_player->isPlaying());
        checkProgress(percent);
        QVERIFY(!texts(percent, 2).contains(QStringLiteral("100%")));
        QVERIFY(highestPercent(percent) < 60);
        // Paused, the player still answers: a pause is no failure.
        percent.clear();
        stopOther.clear();
        QVERIFY(playReal(QStringLiteral("paused.wav"), silentWav(12000)));
        stopOther.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!percent.isEmpty(), TestWait::bound(3000));
        QVERIFY(m_player->pause(&m_owner));
        QTest::qWait(CMediaPlayer::kAnswerMs + 1000);
        QVERIFY(m_player->isPlaying());
        QVERIFY(stopOther.isEmpty());
        QVERIFY(highestPercent(percent) < 60);
        m_player->stop(&m_owner);
    }

    // A WAV whose header promises 12 s but whose data ends after 1 s: the player reaches the
    // end of the file far short of the length it answered, so the playback stopped, never "100%".
    void realPlayerFileShorterThanItsHeader()
    {
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QVERIFY(playReal(QStringLiteral("short.wav"), silentWav(12000).left(44 + 8000 * 2)));
        stopOther.clear();
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(6000));
        QCOMPARE(stopOther.size(), 1);
        checkProgress(percent);
        QVERIFY2(!texts(percent, 2).contains(QStringLiteral("100%")), qPrintable(texts(percent, 2).join(QLatin1Char(' '))));
        QVERIFY(highestPercent(percent) < 50);
    }

    // Names the player would echo as answers, or as a picture size, are never read: the
    // player never sees them.
    void hostileNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("length in the name") << QStringLiteral("a\nANS_LENGTH=0.3\nb.wav");
        QTest::newRow("error in the name") << QStringLiteral("c\nANS_ERROR=PROPERTY_UNAVAILABLE\nd.wav");
    }

    void hostileNames()
    {
        QFETCH(QString, name);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QVERIFY(playReal(name, silentWav(8000)));
        stopOther.clear();
        // A quarter of 8 s: the length is the file's, and the playback goes on.
        QTRY_VERIFY_WITH_TIMEOUT(highestPercent(percent) >= 25, TestWait::bound(3000));
        QVERIFY(m_player->isPlaying());
        QVERIFY(stopOther.isEmpty());
        checkProgress(percent);
        QVERIFY(!texts(percent, 2).contains(QStringLiteral("100%")));
        m_player->stop(&m_owner);
    }

    // MP3 files of 4 s made with a variable bit rate and no length header: the player
    // estimates 0.7 s. One's title tag holds lines that look like the player's answers and
    // its picture size. Each plays to its real end, and only then is "100%"; the player's
    // private folder goes with it.
    void realPlayerPlaysEstimatedMp3_data()
    {
        QTest::addColumn<QString>("title");
        QTest::newRow("plain title") << QStringLiteral("Song");
        QTest::newRow("title forging answers")
            << QStringLiteral("Song\nANS_ERROR=PROPERTY_UNAVAILABLE\nANS_LENGTH=0.3\nVO: [x] 1x1 \nEOF code: 1\n");
    }

    void realPlayerPlaysEstimatedMp3()
    {
        QFETCH(QString, title);
        const QString wav = m_home.filePath(QStringLiteral("vbr.wav"));
        const QString mp3 = m_home.filePath(QStringLiteral("vbr.mp3"));
        QVERIFY(TestFiles::writeFile(wav, monoWav(44100, 4000, 500)));
        QFile::remove(mp3);
        QProcess lame;
        lame.start(QStringLiteral("lame"), {QStringLiteral("--quiet"), QStringLiteral("-V"), QStringLiteral("0"),
                                            QStringLiteral("-t"), QStringLiteral("--tt"), title, wav, mp3});
        QVERIFY2(lame.waitForFinished(TestWait::bound(6000)) && lame.exitCode() == 0, "lame (Debian's package) makes the MP3 files");
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        CMediaPlayer::setPlayerFolder(QLatin1String(kRealPlayerFolder));
        m_player->setPlayFile(QStringLiteral("vbr"), mp3);
        QVERIFY(m_player->play(&m_owner, 0, 0));
        stopOther.clear();
        QVERIFY(playerProcess());
        const QString folder = QFileInfo(playerProcess()->arguments().constLast()).path();
        QVERIFY(QFileInfo(folder).isDir());
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(6000));
        QVERIFY2(stopOther.isEmpty(), qPrintable(texts(percent, 2).join(QLatin1Char(' '))));
        checkProgress(percent);
        QCOMPARE(texts(percent, 2).last(), QStringLiteral("100%"));
        // Past the estimate the playback went on, position after position, to its end.
        QVERIFY2(percents(percent).count(99) >= 3, qPrintable(texts(percent, 2).join(QLatin1Char(' '))));
        QVERIFY(!QFileInfo::exists(folder));
    }

    // A 64x48 video named "clip 1x1 final.y4m" reports 64x48, and plays to its end.
    void videoSizeFromOutput()
    {
        QWidget window;
        window.resize(160, 120);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy size(m_player, &CMediaPlayer::signal_changSize);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        QVERIFY(playReal(QStringLiteral("clip 1x1 final.y4m"), grayY4m(64, 48, 50), qint64(window.winId())));
        // The player draws with software GL: slower to start than a sound.
        QTRY_COMPARE_WITH_TIMEOUT(size.size(), 1, TestWait::bound(6000));
        QCOMPARE(size.at(0), (QList<QVariant>{QStringLiteral("64"), QStringLiteral("48")}));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), TestWait::bound(6000));
        checkProgress(percent);
        QCOMPARE(texts(percent, 2).last(), QStringLiteral("100%"));
        QCOMPARE(texts(finished, 1), QStringList{QStringLiteral("00:02/00:02")});
    }

    // A playback that never plays is reported as stopped: never "100%", never "0%" forever.
    void playbackFailures_data()
    {
        QTest::addColumn<QString>("player");  // "real", "stand-in", "not executable", "dangling link"
        QTest::addColumn<QString>("file");    // "damaged", "missing", or a stand-in variable to set
        QTest::addColumn<qint64>("winId");
        QTest::addColumn<bool>("started");    // what play() answers
        QTest::newRow("real player, damaged file") << "real" << "damaged" << qint64(0) << true;
        QTest::newRow("real player, missing file") << "real" << "missing" << qint64(0) << true;
        QTest::newRow("player cannot start") << "not executable" << "damaged" << qint64(0) << false;
        QTest::newRow("missing player") << "dangling link" << "damaged" << qint64(0) << false;
        QTest::newRow("player exits at once with an error") << "stand-in" << "STANDIN_FAIL" << qint64(0) << true;
        QTest::newRow("idle player without a file") << "stand-in" << "STANDIN_NOFILE" << qint64(0) << true;
        QTest::newRow("video the player cannot open") << "stand-in" << "STANDIN_NOFILE" << qint64(4194311) << true;
    }

    void playbackFailures()
    {
        QFETCH(QString, player);
        QFETCH(QString, file);
        QFETCH(qint64, winId);
        QFETCH(bool, started);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString program = folder.filePath(CMediaPlayer::playerProgramName());
        if (player == QLatin1String("real")) {
            CMediaPlayer::setPlayerFolder(QLatin1String(kRealPlayerFolder));
        } else if (player == QLatin1String("not executable")) {
            QVERIFY(TestFiles::writeFile(program, kStandIn));
            CMediaPlayer::setPlayerFolder(folder.path());
        } else if (player == QLatin1String("dangling link")) {
            QVERIFY(QFile::link(folder.filePath(QStringLiteral("gone")), program));
            CMediaPlayer::setPlayerFolder(folder.path());
        } else {
            qputenv(file.toLatin1().constData(), "2");
        }
        QString media = m_home.filePath(QStringLiteral("clip.wav"));
        if (file == QLatin1String("damaged")) {
            QByteArray noise(6000, '\0');
            for (int i = 0; i < noise.size(); ++i)
                noise[i] = char((i * 7919 + 13) % 251);
            QVERIFY(TestFiles::writeFile(media, noise));
        } else if (file == QLatin1String("missing")) {
            media = m_home.filePath(QStringLiteral("nowhere.wav"));
        }
        // Handing over from the last test's item is no failure of this one.
        m_player->setPlayFile(QStringLiteral("clip"), media);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        QCOMPARE(m_player->play(&m_owner, winId, 0), started);
        QTRY_COMPARE_WITH_TIMEOUT(stopOther.size(), 1, TestWait::bound(3000));
        QCOMPARE(stopOther.at(0).at(0).value<QObject*>(), &m_owner);
        QCOMPARE(stopOther.at(0).at(1).toString(), QStringLiteral("clip"));
        QVERIFY(!m_player->isPlaying());
        QCOMPARE(finished.size(), winId != 0 ? 1 : 0);
        // Nothing more follows: the tick is off and no end is reported.
        const int ticks = percent.size();
        QTest::qWait(300);
        QCOMPARE(percent.size(), ticks);
        QVERIFY(!texts(percent, 2).contains(QStringLiteral("100%")));
        QVERIFY(playerProcess() == nullptr || playerProcess()->state() == QProcess::NotRunning);
        QCOMPARE(stopOther.size(), 1);
    }
};

QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
