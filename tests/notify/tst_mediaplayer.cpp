#include "notify/CMediaPlayer.h"

#include "TempHome.h"
#include "TestFiles.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// In the player's place: records its arguments and every command, answers the length and
// position it is given through the environment, prints a picture size line twice when
// asked, and ends on "quit" (or after its first command with STANDIN_EXIT, at once with the
// code STANDIN_FAIL). With STANDIN_NOFILE it has no file open, as an idle player.
const char kStandIn[] = R"(#!/bin/sh
echo "args $*" >> "$STANDIN_LOG"
if [ -n "$STANDIN_FAIL" ]; then echo "Error parsing option on the command line"; exit "$STANDIN_FAIL"; fi
if [ -n "$STANDIN_SIZE" ]; then echo "$STANDIN_SIZE"; echo "$STANDIN_SIZE"; fi
while IFS= read -r cmd; do
  echo "$cmd" >> "$STANDIN_LOG"
  case "$cmd" in
    get_time_length) if [ -n "$STANDIN_LENGTH" ]; then echo "ANS_LENGTH=$STANDIN_LENGTH"; fi ;;
    get_time_pos) if [ -n "$STANDIN_POS" ]; then echo "ANS_TIME_POSITION=$STANDIN_POS"; fi ;;
    "get_property filename")
      if [ -n "$STANDIN_NOFILE" ]; then echo "ANS_ERROR=PROPERTY_UNAVAILABLE"; else echo "ANS_filename=c1x2.mp4"; fi ;;
    quit) exit 0 ;;
  esac
  if [ -n "$STANDIN_EXIT" ]; then exit 0; fi
done
)";

const char* const kStandInVariables[] = {"STANDIN_LENGTH", "STANDIN_POS", "STANDIN_SIZE", "STANDIN_EXIT",
                                         "STANDIN_FAIL", "STANDIN_NOFILE"};

// A mono 8 kHz 16-bit WAV of silence.
QByteArray silentWav(int milliseconds)
{
    const quint32 samples = 8000u * quint32(milliseconds) / 1000u;
    QByteArray wav;
    QDataStream out(&wav, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    out << quint32(36 + samples * 2);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << quint16(1) << quint32(8000) << quint32(16000) << quint16(2) << quint16(16);
    out.writeRawData("data", 4);
    out << quint32(samples * 2);
    wav.append(QByteArray(int(samples * 2), '\0'));
    return wav;
}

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
    QTimer* finishTimer() const { return m_player->findChild<QTimer*>(QStringLiteral("finishTimer")); }
    static QStringList texts(const QSignalSpy& spy, int argument)
    {
        QStringList found;
        for (const QList<QVariant>& call : spy)
            found << call.at(argument).toString();
        return found;
    }
    // Plays for m_owner and waits until the stand-in has taken the commands of the start.
    void startPlaying(qint64 winId, int rotation = 0)
    {
        m_player->setPlayFile(QStringLiteral("item"), QStringLiteral("/media/clip one.mp4"));
        QVERIFY(m_player->play(&m_owner, winId, rotation));
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains(QStringLiteral("get_time_length")), 10000);
        if (winId != 0)
            QTRY_VERIFY_WITH_TIMEOUT(logged().contains(QStringLiteral("get_time_pos")), 10000);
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
        QTest::addColumn<QStringList>("commands");
        const QString sound = QStringLiteral("-ao pulse,alsa,sdl,null");
        const QString video = QStringLiteral("-vo xv,gl,x11 -nokeepaspect -zoom -wid 4194311");
        const QStringList soundCommands{QStringLiteral("get_time_length"), QStringLiteral("get_property filename")};
        const QStringList videoCommands = soundCommands + QStringList{QStringLiteral("get_time_pos")};
        QTest::newRow("sound ignores rotation") << qint64(0) << 2 << sound << soundCommands;
        QTest::newRow("video, no rotation") << qint64(4194311) << 0 << video << videoCommands;
        QTest::newRow("video, code 1") << qint64(4194311) << 1 << video << videoCommands;
        QTest::newRow("video, rotate") << qint64(4194311) << 2 << video + QStringLiteral(" -vf rotate=2") << videoCommands;
        QTest::newRow("video, flip") << qint64(4194311) << 3 << video + QStringLiteral(" -vf flip") << videoCommands;
    }

    void argumentsAndFirstCommands()
    {
        QFETCH(qint64, winId);
        QFETCH(int, rotation);
        QFETCH(QString, options);
        QFETCH(QStringList, commands);
        startPlaying(winId, rotation);
        QCOMPARE(logged().value(0),
                 QStringLiteral("args -slave -quiet -idle ") + options + QStringLiteral(" -- /media/clip one.mp4"));
        QCOMPARE(logged().mid(1), commands);
        QVERIFY(m_player->isPlaying());
    }

    // Length and position answers, and the picture size of the playback reported once.
    void videoAnswers()
    {
        qputenv("STANDIN_LENGTH", "600");
        qputenv("STANDIN_POS", "75.5");
        qputenv("STANDIN_SIZE", "VO: [xv] 640x360 => 640x360 Planar YV12");
        QSignalSpy size(m_player, &CMediaPlayer::signal_changSize);
        QSignalSpy times(m_player, &CMediaPlayer::signal_currentPlayTime);
        startPlaying(4194311);
        QTRY_COMPARE_WITH_TIMEOUT(size.size(), 1, 10000);
        QCOMPARE(size.at(0), (QList<QVariant>{QStringLiteral("640"), QStringLiteral("360")}));
        // The first position answer may come before the length: it reports nothing.
        m_player->getTimePos(&m_owner);
        QTRY_VERIFY_WITH_TIMEOUT(texts(times, 1).contains(QStringLiteral("01:15/10:00")), 10000);
        QCOMPARE(times.at(0).at(0).value<QObject*>(), &m_owner);
        // Another object's calls are not the playback's; a pause answered last shows that
        // every earlier command was read.
        m_player->getTimePos(&m_other);
        QVERIFY(!m_player->pause(&m_other));
        m_player->getTimePos(&m_owner);
        QVERIFY(m_player->pause(&m_owner));
        QTRY_VERIFY_WITH_TIMEOUT(logged().contains(QStringLiteral("pause")), 10000);
        QCOMPARE(logged().count(QStringLiteral("get_time_pos")), 3);
        QCOMPARE(logged().count(QStringLiteral("pause")), 1);
        QCOMPARE(size.size(), 1);
    }

    // Pause, resize while paused, continue, stop: the commands, and no end signal.
    void pauseContinueStop()
    {
        qputenv("STANDIN_LENGTH", "600");
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        startPlaying(4194311);
        QTimer* finishTimer = this->finishTimer();
        QVERIFY(finishTimer);
        QTRY_VERIFY_WITH_TIMEOUT(finishTimer->isActive(), 10000);
        m_player->resizeVideo(10, 10); // not paused: writes nothing
        QVERIFY(m_player->pause(&m_owner));
        QVERIFY(!finishTimer->isActive());
        m_player->resizeVideo(10, 10);
        QVERIFY(m_player->pause(&m_owner));
        QVERIFY(finishTimer->isActive());
        QTRY_COMPARE_WITH_TIMEOUT(logged().mid(4),
                                  (QStringList{QStringLiteral("pause"), QStringLiteral("pause"), QStringLiteral("pause"),
                                               QStringLiteral("pause")}),
                                  10000);
        QPointer<QProcess> process = playerProcess();
        m_player->stop(&m_owner);
        QVERIFY(!m_player->isPlaying());
        QVERIFY(!finishTimer->isActive());
        QTRY_VERIFY_WITH_TIMEOUT(!process || process->state() == QProcess::NotRunning, 10000);
        QCoreApplication::processEvents();
        QVERIFY(finished.isEmpty());
        QVERIFY(!m_player->pause(&m_owner));
    }

    // A length that runs out ends the playback: sound with "100%", video with length/length.
    void finishTimerEnds_data()
    {
        QTest::addColumn<qint64>("winId");
        QTest::newRow("sound") << qint64(0);
        QTest::newRow("video") << qint64(4194311);
    }

    void finishTimerEnds()
    {
        QFETCH(qint64, winId);
        qputenv("STANDIN_LENGTH", "0.3");
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        startPlaying(winId);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), 10000);
        if (winId == 0) {
            QVERIFY(texts(percent, 2).contains(QStringLiteral("100%")));
            QCOMPARE(texts(percent, 1).last(), QStringLiteral("item"));
            QVERIFY(finished.isEmpty());
        } else {
            QCOMPARE(texts(finished, 1), QStringList{QStringLiteral("00:00/00:00")});
        }
    }

    // A player that exits by itself ends the playback once, with the end signal.
    void playerExitEndsOnce()
    {
        qputenv("STANDIN_LENGTH", "600");
        qputenv("STANDIN_EXIT", "1");
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        m_player->setPlayFile(QStringLiteral("item"), QStringLiteral("/media/a.mp4"));
        QVERIFY(m_player->play(&m_owner, 4194311, 0));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), 10000);
        QCOMPARE(texts(finished, 1), QStringList{QStringLiteral("10:00/10:00")});
        QCOMPARE(finished.at(0).at(0).value<QObject*>(), &m_owner);
        QVERIFY(!finishTimer()->isActive());
    }

    // Without a length the tick says "0%"; continuing a pause keeps the playback going.
    void unknownLength()
    {
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        startPlaying(4194311);
        QTRY_VERIFY_WITH_TIMEOUT(percent.size() >= 2, 10000);
        const QStringList shown = texts(percent, 2);
        QCOMPARE(shown.count(QStringLiteral("0%")), shown.size());
        QVERIFY(m_player->pause(&m_owner));
        QVERIFY(m_player->pause(&m_owner));
        QVERIFY(m_player->isPlaying());
        QVERIFY(finished.isEmpty());
    }

    // A preset length drives the sound's progress before the length answer and replaces it.
    void presetLengthDrivesSound()
    {
        qputenv("STANDIN_LENGTH", "600");
        m_player->setPresetLength(QStringLiteral("0.5"));
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        startPlaying(0);
        QTRY_VERIFY_WITH_TIMEOUT(texts(percent, 2).contains(QStringLiteral("100%")), 10000);
        QCOMPARE(texts(percent, 2).first(), QStringLiteral("20%"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), 10000);
    }

    // Replacing playbacks: same object restarts quietly, another object ends the old video,
    // another item tells the old owner to stop.
    void replacement()
    {
        QSignalSpy finished(m_player, &CMediaPlayer::signal_videoPlayFinished);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        startPlaying(4194311);
        QPointer<QProcess> first = playerProcess();
        QVERIFY(m_player->play(&m_owner, 4194311, 0));
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 10000);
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
        CMediaPlayer::setPlayerFolder(QStringLiteral(VEMBRO_BIN_DIR "/Player"));
        QVERIFY(TestFiles::writeFile(m_home.filePath(name), silentWav(800)));
        // The player gets the name as the caller gave it, here relative to its folder.
        const QString before = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_home.path()));
        m_player->setPlayFile(QStringLiteral("tone"), name);
        QSignalSpy percent(m_player, &CMediaPlayer::signal_playing_time);
        QSignalSpy stopOther(m_player, &CMediaPlayer::signal_stopOther);
        const bool started = m_player->play(&m_owner, 0, 0);
        QDir::setCurrent(before);
        QVERIFY(started);
        QTRY_VERIFY_WITH_TIMEOUT(texts(percent, 2).contains(QStringLiteral("100%")), 30000);
        QCOMPARE(texts(percent, 1).last(), QStringLiteral("tone"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isPlaying(), 30000);
        QVERIFY(stopOther.isEmpty());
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
            CMediaPlayer::setPlayerFolder(QStringLiteral(VEMBRO_BIN_DIR "/Player"));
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
        QTRY_COMPARE_WITH_TIMEOUT(stopOther.size(), 1, 30000);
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
