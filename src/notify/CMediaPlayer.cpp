#include "notify/CMediaPlayer.h"

#include "common/CLogManger.h"
#include "platform/system/SystemProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

CMediaPlayer* s_mediaPlayer = nullptr;
QString s_playerFolder;
// The fork and exec of the player; its loading of the file is not awaited.
const int kPlayerStartMs = 5000;
// The questions: none leaves a pause. The length is the player's estimate (a property it
// may not have); properties are always answered, with an error when the player has no file
// open (failed, or at the end of it).
const char kAskLength[] = "pausing_keep_force get_time_length\n";
// What the player says at its own end of a file (its code 1: the end of the file reached).
const char kEndOfFile[] = "EOF code: 1";

QString playedTimes(float first, float second)
{
    return CMediaPlayer::formatPlayTime(first) + QLatin1Char('/') + CMediaPlayer::formatPlayTime(second);
}

// Whole percent of a position in a length, 0 to 100.
qint64 percentOf(float position, float length)
{
    if (!(length > 0) || !(position > 0))
        return 0;
    // A length is an estimate: 100 is the end of the file, the player's to say.
    return qBound<qint64>(0, qint64(double(position) * 100 / double(length)), 99);
}

} // namespace

CMediaPlayer* CMediaPlayer::getInstance()
{
    if (!s_mediaPlayer)
        s_mediaPlayer = new CMediaPlayer();
    return s_mediaPlayer;
}

void CMediaPlayer::stopOwnPlayer()
{
    if (!s_mediaPlayer)
        return;
    s_mediaPlayer->endRunningPlayback();
    s_mediaPlayer->discardProcess();
}

CMediaPlayer::CMediaPlayer()
    : QDialog(nullptr)
    , m_posTimer(this)
{
    m_posTimer.setObjectName(QStringLiteral("posTimer"));
    setWindowFlags(Qt::WindowTitleHint);
    m_posTimer.setInterval(100);
    connect(&m_posTimer, &QTimer::timeout, this, &CMediaPlayer::slot_UpdatePos);
}

CMediaPlayer::~CMediaPlayer()
{
    if (m_process)
        m_process->disconnect(this);
    delete m_process;
    if (s_mediaPlayer == this)
        s_mediaPlayer = nullptr;
}

void CMediaPlayer::setPlayerFolder(const QString& folder)
{
    s_playerFolder = folder;
}

QString CMediaPlayer::playerFolder()
{
    return s_playerFolder.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Player")
                                    : s_playerFolder;
}

QString CMediaPlayer::playerProgramName()
{
    return QStringLiteral("mplayer");
}

void CMediaPlayer::setPlayFile(const QString& id, const QString& filePath)
{
    m_strFilePath = filePath;
    if (!m_strId.isEmpty() && m_strId != id) {
        discardProcess();
        emit signal_stopOther(m_ConnectObject, m_strId);
    }
    m_strId = id;
}

QString CMediaPlayer::linkForPlayer(const QString& filePath)
{
    if (!m_linkFolder || !m_linkFolder->isValid())
        m_linkFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/vembro-player-XXXXXX"));
    if (!m_linkFolder->isValid())
        return QString();
    // The suffix, when plain, helps the player find the format; the name is ours.
    const QString suffix = QFileInfo(filePath).suffix();
    static const QRegularExpression plainSuffix(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    const QString link = m_linkFolder->filePath(
        plainSuffix.match(suffix).hasMatch() ? QStringLiteral("media.") + suffix : QStringLiteral("media"));
    QFile::remove(link);
    if (!QFile::link(QFileInfo(filePath).absoluteFilePath(), link))
        return QString();
    return link;
}

bool CMediaPlayer::play(QObject* pObj, qint64 winId, int rotation)
{
    if (!pObj) {
        IMLOG_INFO << "pObj is NULL" << "\n";
        return false;
    }
    discardProcess();
    if (pObj != m_ConnectObject) {
        IMLOG_INFO << "m_ConnectObject != pObj" << "\n";
        if (m_bVideo) {
            m_posTimer.stop();
            emit signal_videoPlayFinished(m_ConnectObject, playedTimes(m_fLength, m_fLength));
        }
        m_ConnectObject = pObj;
    }

    // Only the program folder's player: a data folder the user can write to never is.
    const QString program = playerFolder() + QLatin1Char('/') + playerProgramName();
    QFile probe(program);
    if (!QFileInfo(program).isFile() || !probe.open(QIODevice::ReadOnly)) {
        IMLOG_INFO << "mplayer can't open" << "\n";
        emit signal_stopOther(m_ConnectObject, m_strId);
        return false;
    }
    probe.close();
    IMLOG_INFO << "mplayer location = " << program << "\n";
    m_strPlayerPath = program;

    m_nPercent = -1;
    m_fLength = 0;
    // A position of the previous playback would cut a continued one short.
    m_fPosition = 0;
    m_bOpened = false;
    m_bLengthAnswered = false;
    m_nLengthAsked = 0;
    m_asked.clear();
    m_nVideoWidth = 0;
    m_nVideoHeight = 0;
    m_bEndOfFile = false;
    m_bAwaitingAnswer = false;
    m_posTimer.stop();
    m_bVideo = winId != 0;

    const QString playName = linkForPlayer(m_strFilePath);
    if (playName.isEmpty()) {
        IMLOG_INFO << "mplayer failed: no private name for the file" << "\n";
        emit signal_stopOther(m_ConnectObject, m_strId);
        return false;
    }

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    const QStringList arguments = playerArguments(winId, rotation) << playName;
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CMediaPlayer::back_message_slots);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CMediaPlayer::slot_finishVideo);
    QProcess* process = m_process;
    connect(m_process, &QProcess::bytesWritten, this, [this, process] {
        if (process == m_process)
            questionDelivered();
    });
    connect(m_process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == m_process && m_bPlaying)
            failPlayback("the player cannot start");
    });
    m_bPlaying = true;
    m_bPaused = false;
    m_bSizePending = true;
    m_process->start(program, arguments, QIODevice::ReadWrite);
    m_positionClock.start();
    // Only the exec is awaited: a player that cannot start is a failed play() at once.
    m_process->waitForStarted(kPlayerStartMs);
    if (!m_bPlaying)
        return false;

    IMLOG_DEBUG << "start play" << "\n";
    m_posTimer.start();
    // The length, then the position: answered once the file plays, the position with an
    // error when the player could not open it.
    askPosition();
    return true;
}

QStringList CMediaPlayer::playerArguments(qint64 winId, int rotation) const
{
    // Of all it could print, only the answers and its own end of the file: nothing the media
    // carries (tags, titles) reaches the output, where it could pass for an answer.
    QStringList arguments{QStringLiteral("-slave"), QStringLiteral("-quiet"), QStringLiteral("-idle"),
                          QStringLiteral("-msglevel"), QStringLiteral("all=-1:global=6")};
    if (winId == 0) {
        // The first output that opens; the null output keeps a machine without sound going.
        arguments << QStringLiteral("-ao") << QStringLiteral("pulse,alsa,sdl,null");
    } else {
        arguments << QStringLiteral("-vo") << QStringLiteral("xv,gl,x11") << QStringLiteral("-nokeepaspect")
                  << QStringLiteral("-zoom") << QStringLiteral("-wid") << QString::number(winId);
        if (rotation == 2)
            arguments << QStringLiteral("-vf") << QStringLiteral("rotate=") + QString::number(rotation);
        else if (rotation == 3)
            arguments << QStringLiteral("-vf") << QStringLiteral("flip");
    }
    // The file (the driver's own plain name) follows: never an option.
    arguments << QStringLiteral("--");
    return arguments;
}

void CMediaPlayer::writeCommand(const char* command)
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->write(command);
}

void CMediaPlayer::askPosition()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    if (!m_bAwaitingAnswer) {
        m_bAwaitingAnswer = true;
        // The question waits in the write buffer until this thread's next turn.
        m_answerWait.invalidate();
    }
    // A question sent while the player still opens the file may be lost: asked again.
    if (!m_bLengthAnswered) {
        writeCommand(kAskLength);
        ++m_nLengthAsked;
    }
    askProperty("time_pos");
    askSize();
}

void CMediaPlayer::askSize()
{
    if (m_bVideo && m_bSizePending && m_bOpened && !m_asked.contains(QLatin1String("width"))) {
        askProperty("width");
        askProperty("height");
    }
}

void CMediaPlayer::questionDelivered()
{
    if (!m_bAwaitingAnswer || m_answerWait.isValid() || !m_process)
        return;
    m_answerWait.start();
    m_nAnswerWaitQueuedNs = SystemProbe::processRunQueueWaitNs(m_process->processId());
}

bool CMediaPlayer::answerOverdue(int bound) const
{
    if (!m_bAwaitingAnswer || !m_answerWait.isValid() || m_answerWait.elapsed() <= bound)
        return false;
    qint64 waited = m_answerWait.elapsed();
    const qint64 queued = m_process ? SystemProbe::processRunQueueWaitNs(m_process->processId()) : -1;
    // Where the kernel does not say, every moment counts.
    if (m_nAnswerWaitQueuedNs >= 0 && queued >= m_nAnswerWaitQueuedNs)
        waited -= (queued - m_nAnswerWaitQueuedNs) / 1000000;
    return waited > bound;
}

void CMediaPlayer::readPendingOutput()
{
    // Its readyRead runs back_message_slots, and its death the end of the playback.
    if (m_process && m_process->state() == QProcess::Running)
        m_process->waitForReadyRead(0);
}

void CMediaPlayer::askProperty(const char* name)
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    writeCommand(QByteArray("pausing_keep_force get_property ").append(name).append('\n').constData());
    m_asked << QLatin1String(name);
}

void CMediaPlayer::discardProcess()
{
    // The private folder goes with the player.
    m_linkFolder.reset();
    if (!m_process)
        return;
    QProcess* process = m_process;
    m_process = nullptr;
    process->disconnect(this);
    if (process->state() != QProcess::NotRunning) {
        process->kill();
        process->waitForFinished(5000);
    }
    // Later: this may run inside one of the process's own signals.
    process->deleteLater();
}

void CMediaPlayer::failPlayback(const char* reason)
{
    IMLOG_INFO << "mplayer failed: " << reason << "\n";
    endRunningPlayback();
    discardProcess();
    // Not played to its end: the owner hears that this item stopped, never "100%".
    emit signal_stopOther(m_ConnectObject, m_strId);
    if (m_bVideo)
        emit signal_videoPlayFinished(m_ConnectObject, playedTimes(m_fPosition, m_fLength));
}

void CMediaPlayer::finishReached()
{
    if (!m_bPlaying)
        return;
    endRunningPlayback();
    discardProcess();
    m_nPercent = 100;
    if (playLength() > 0)
        m_fPosition = playLength();
    emit signal_playing_time(m_ConnectObject, m_strId, QStringLiteral("100%"));
    if (m_bVideo)
        emit signal_videoPlayFinished(m_ConnectObject, playedTimes(m_fLength, m_fPosition));
}

float CMediaPlayer::playLength() const
{
    if (m_fLength > 0)
        return m_fLength;
    // The player's own length wins; a caller's stands in for a sound without one.
    return m_bVideo ? 0 : m_fPresetLength;
}

bool CMediaPlayer::positionAtEnd() const
{
    // Only the player knows its end of the file; but a file shorter than its header says
    // ends early, so the end counts only near the length answered. An estimated length the
    // playback passed is no bar.
    if (!m_bOpened || !m_bEndOfFile)
        return false;
    if (m_fLength <= 0)
        return true;
    // The player went on after its last answer until the end it told.
    const float reached = m_fPosition + (m_positionClock.isValid() ? float(m_positionClock.elapsed()) : 0.f);
    return reached + std::max(kEndSlackMs, m_fLength / 10) >= m_fLength;
}

void CMediaPlayer::playerLeftFile(const char* reason)
{
    if (positionAtEnd())
        finishReached();
    else
        failPlayback(reason);
}

void CMediaPlayer::endRunningPlayback()
{
    writeCommand("stop\n");
    writeCommand("quit\n");
    m_posTimer.stop();
    m_bAwaitingAnswer = false;
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
    m_linkFolder.reset();
    m_bPlaying = false;
    m_bPaused = false;
}

bool CMediaPlayer::pause(QObject* pObj)
{
    if (!pObj || pObj != m_ConnectObject || !m_bPlaying)
        return false;
    writeCommand("pause\n");
    m_bPaused = !m_bPaused;
    // The position is still asked while paused (the questions keep the pause), so a player
    // that stops answering is noticed in a pause too; the end is the player's to say.
    return true;
}

void CMediaPlayer::stop(QObject* pObj)
{
    if (!pObj || pObj != m_ConnectObject || !m_bPlaying)
        return;
    endRunningPlayback();
}

void CMediaPlayer::getTimePos(QObject* pObj)
{
    // The tick asks already; a caller's question is one more of the same.
    if (pObj && pObj == m_ConnectObject && m_bPlaying)
        askPosition();
}

void CMediaPlayer::resizeVideo(int, int)
{
    // Leaving and entering the pause again redraws the paused frame in the new size.
    if (m_bPaused) {
        writeCommand("pause\n");
        writeCommand("pause\n");
    }
}

void CMediaPlayer::clearPauseFlag()
{
    m_bPaused = false;
}

bool CMediaPlayer::isPlaying() const
{
    return m_bPlaying;
}

void CMediaPlayer::setPresetLength(const QString& seconds)
{
    bool ok = false;
    const double value = seconds.toDouble(&ok);
    m_fPresetLength = ok && std::isfinite(value) && value > 0 ? float(value * 1000) : 0;
}

void CMediaPlayer::notifyStopOther()
{
    if (!m_strId.isEmpty() && m_ConnectObject)
        emit signal_stopOther(m_ConnectObject, m_strId);
}

void CMediaPlayer::slot_PlayFinish()
{
    // A caller ends the playback: only a position at the length is "100%".
    if (!m_bPlaying)
        return;
    if (playLength() > 0 && m_fPosition >= playLength()) {
        finishReached();
        return;
    }
    endRunningPlayback();
    if (m_bVideo)
        emit signal_videoPlayFinished(m_ConnectObject, playedTimes(m_fPosition, m_fLength));
    else
        emit signal_stopOther(m_ConnectObject, m_strId);
}

float CMediaPlayer::secondsAfterEquals(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    bool ok = false;
    const double seconds = equals < 0 ? 0 : line.mid(equals + 1).trimmed().toDouble(&ok);
    return ok && std::isfinite(seconds) && seconds < 1e9 ? float(seconds * 1000) : 0;
}

void CMediaPlayer::readSize(const QString& property, const QString& value)
{
    bool ok = false;
    const int pixels = value.trimmed().toInt(&ok);
    if (!ok || pixels <= 0 || pixels > 65535)
        return;
    (property == QLatin1String("width") ? m_nVideoWidth : m_nVideoHeight) = pixels;
    if (m_bSizePending && m_nVideoWidth > 0 && m_nVideoHeight > 0) {
        m_bSizePending = false;
        emit signal_changSize(QString::number(m_nVideoWidth), QString::number(m_nVideoHeight));
    }
}

void CMediaPlayer::readPosition(float milliseconds)
{
    const bool opening = !m_bOpened;
    m_bOpened = true;
    // The size is asked as soon as the file is open: a short clip on a busy machine can reach
    // its end before the next tick, and a player that has left the file has no size to tell.
    if (opening)
        askSize();
    m_fPosition = std::max(0.f, milliseconds);
    m_positionClock.start();
    const float length = playLength();
    if (m_bVideo && length > 0)
        emit signal_currentPlayTime(m_ConnectObject, playedTimes(m_fPosition, length));
    if (length > 0) {
        m_nPercent = percentOf(m_fPosition, length);
        emit signal_playing_time(m_ConnectObject, m_strId, QString::number(m_nPercent) + QLatin1Char('%'));
    }
}

void CMediaPlayer::readAnswer(const QString& line)
{
    // Only answers to questions asked: the length's by its name, a property's in the order
    // the properties were asked.
    if (line.startsWith(QLatin1String("ANS_LENGTH="))) {
        if (m_nLengthAsked <= 0)
            return;
        --m_nLengthAsked;
        m_bAwaitingAnswer = false;
        m_bLengthAnswered = true;
        m_fLength = secondsAfterEquals(line);
        return;
    }
    if (m_asked.isEmpty())
        return;
    const QString property = m_asked.takeFirst();
    // Every question is answered once the file plays; the wait starts again at the next one.
    m_bAwaitingAnswer = false;
    if (line.startsWith(QLatin1String("ANS_ERROR="))) {
        if (property == QLatin1String("time_pos")) {
            // Only a player without an open file fails to tell the position: it could not
            // open it, or it has left it.
            playerLeftFile(m_bOpened ? "the player left the file before its end" : "the player cannot open the file");
        } else {
            // No picture to size.
            m_bSizePending = false;
        }
        return;
    }
    const QString prefix = QStringLiteral("ANS_") + property + QLatin1Char('=');
    if (!line.startsWith(prefix))
        return;
    if (property == QLatin1String("time_pos"))
        readPosition(secondsAfterEquals(line));
    else
        readSize(property, line.mid(prefix.size()));
}

void CMediaPlayer::back_message_slots()
{
    QPointer<QProcess> process = qobject_cast<QProcess*>(sender());
    if (!process)
        process = m_process;
    while (process && process == m_process && m_bPlaying && process->canReadLine()) {
        const QString line = QString::fromUtf8(process->readLine());
        if (line.startsWith(QLatin1String(kEndOfFile)))
            m_bEndOfFile = true;
        // Answers only from lines that begin with one; nothing else the player prints.
        else if (line.startsWith(QLatin1String("ANS_")))
            readAnswer(line);
    }
}

void CMediaPlayer::slot_UpdatePos()
{
    if (!m_process || !m_bPlaying) {
        m_posTimer.stop();
        return;
    }
    const int bound = m_bOpened ? kAnswerMs : kFirstAnswerMs;
    if (answerOverdue(bound)) {
        // An answer that came while this thread waited for its own turn is no silence.
        readPendingOutput();
        if (!m_bPlaying || !m_process)
            return;
        if (answerOverdue(bound)) {
            failPlayback("the player does not answer");
            return;
        }
    }
    askPosition();
}

void CMediaPlayer::slot_finishVideo(int iExitCode)
{
    // Only the own running player ending by itself ends the playback; a stop or a
    // replaced player has been dealt with already.
    auto* process = qobject_cast<QProcess*>(sender());
    if ((process && process != m_process) || !m_bPlaying)
        return;
    // Its last answers first.
    back_message_slots();
    if (!m_bPlaying || (process && process != m_process))
        return;
    IMLOG_INFO << "mplayer ended by itself, code " << iExitCode << "\n";
    const bool crashed = process && process->exitStatus() == QProcess::CrashExit;
    if (iExitCode != 0 || crashed) {
        failPlayback("the player ended with an error");
        return;
    }
    playerLeftFile("the player ended before the end of the file");
}

QString CMediaPlayer::twoDigits(qint64 value)
{
    if (value <= 0)
        return QStringLiteral("00");
    if (value < 10)
        return QLatin1Char('0') + QString::number(value);
    return QString::number(value);
}

QString CMediaPlayer::formatPlayTime(float milliseconds)
{
    if (!std::isfinite(milliseconds))
        milliseconds = 0;
    const qint64 minutes = qint64(milliseconds / 60000);
    const qint64 seconds = (qint64(milliseconds) % 60000) / 1000;
    return twoDigits(minutes) + QLatin1Char(':') + twoDigits(seconds);
}
