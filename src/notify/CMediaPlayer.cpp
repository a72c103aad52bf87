#include "notify/CMediaPlayer.h"

#include "common/CLogManger.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>

#include <cmath>
#include <limits>

namespace {

CMediaPlayer* s_mediaPlayer = nullptr;
QString s_playerFolder;
// The fork and exec of the player; its loading of the file is not awaited.
const int kPlayerStartMs = 5000;

QString playedTimes(float first, float second)
{
    return CMediaPlayer::formatPlayTime(first) + QLatin1Char('/') + CMediaPlayer::formatPlayTime(second);
}

// Milliseconds for a timer; out-of-range answers of the player are clamped.
int timerMilliseconds(float milliseconds)
{
    if (!(milliseconds > 0))
        return 0;
    if (milliseconds >= float(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(milliseconds);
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
    , m_finishTimer(this)
{
    m_posTimer.setObjectName(QStringLiteral("posTimer"));
    m_finishTimer.setObjectName(QStringLiteral("finishTimer"));
    setWindowFlags(Qt::WindowTitleHint);
    m_posTimer.setInterval(100);
    connect(&m_posTimer, &QTimer::timeout, this, &CMediaPlayer::slot_UpdatePos);
    m_finishTimer.setSingleShot(true);
    connect(&m_finishTimer, &QTimer::timeout, this, &CMediaPlayer::slot_PlayFinish);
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
            m_finishTimer.stop();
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

    m_process = new QProcess(this);
    m_process->setProcessChannelMode(QProcess::MergedChannels);

    m_fElapsed = 0;
    m_nPercent = 0;
    m_fLength = 0;
    // A position of the previous playback would cut a continued one short.
    m_fPosition = 0;
    m_posTimer.stop();
    m_finishTimer.stop();

    m_bVideo = winId != 0;
    const QStringList arguments = playerArguments(winId, rotation);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &CMediaPlayer::back_message_slots);
    connect(m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &CMediaPlayer::slot_finishVideo);
    QProcess* process = m_process;
    connect(m_process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart && process == m_process && m_bPlaying)
            failPlayback("the player cannot start");
    });
    m_bPlaying = true;
    m_bPaused = false;
    m_bSizePending = true;
    m_bOpenPending = true;
    m_process->start(program, arguments, QIODevice::ReadWrite);
    // Only the exec is awaited: a player that cannot start is a failed play() at once.
    m_process->waitForStarted(kPlayerStartMs);
    if (!m_bPlaying)
        return false;

    IMLOG_DEBUG << "start play" << "\n";
    m_posTimer.start();
    writeCommand("get_time_length\n");
    // Without a file the idle player answers this with an error: it could not open it.
    writeCommand("get_property filename\n");
    if (m_bVideo)
        writeCommand("get_time_pos\n");
    return true;
}

QStringList CMediaPlayer::playerArguments(qint64 winId, int rotation) const
{
    QStringList arguments{QStringLiteral("-slave"), QStringLiteral("-quiet"), QStringLiteral("-idle")};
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
    // A file name beginning with "-" is never an option.
    arguments << QStringLiteral("--") << m_strFilePath;
    return arguments;
}

void CMediaPlayer::writeCommand(const char* command)
{
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->write(command);
}

void CMediaPlayer::discardProcess()
{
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
    // Nothing was played: the owner hears that this item stopped, never "100%".
    emit signal_stopOther(m_ConnectObject, m_strId);
    if (m_bVideo)
        emit signal_videoPlayFinished(m_ConnectObject, playedTimes(m_fPosition, m_fLength));
}

void CMediaPlayer::endRunningPlayback()
{
    writeCommand("stop\n");
    writeCommand("quit\n");
    m_posTimer.stop();
    m_finishTimer.stop();
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
    m_bPlaying = false;
    m_bPaused = false;
}

bool CMediaPlayer::pause(QObject* pObj)
{
    if (!pObj || pObj != m_ConnectObject || !m_bPlaying)
        return false;
    writeCommand("pause\n");
    m_bPaused = !m_bPaused;
    if (m_bPaused) {
        m_finishTimer.stop();
    } else if (m_fLength > 0) {
        const float remaining = m_fLength - m_fPosition;
        if (remaining <= 0)
            emit signal_videoPlayFinished(m_ConnectObject, playedTimes(m_fLength, m_fLength));
        else
            m_finishTimer.start(timerMilliseconds(remaining));
    }
    // With no known length nothing can say the playback is over: it plays on.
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
    if (pObj && pObj == m_ConnectObject && m_bPlaying)
        writeCommand("get_time_pos\n");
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
    m_fPresetLength = ok && std::isfinite(value) ? float(value * 1000) : 0;
}

void CMediaPlayer::notifyStopOther()
{
    if (!m_strId.isEmpty() && m_ConnectObject)
        emit signal_stopOther(m_ConnectObject, m_strId);
}

void CMediaPlayer::slot_PlayFinish()
{
    if (m_bVideo) {
        m_fPosition = m_fLength;
        emit signal_videoPlayFinished(m_ConnectObject, playedTimes(m_fLength, m_fPosition));
    } else {
        emit signal_playing_time(m_ConnectObject, m_strId, QStringLiteral("100%"));
    }
    if (m_bPlaying)
        endRunningPlayback();
}

float CMediaPlayer::secondsAfterEquals(const QString& line)
{
    const int equals = line.indexOf(QLatin1Char('='));
    bool ok = false;
    const double seconds = equals < 0 ? 0 : line.mid(equals + 1).trimmed().toDouble(&ok);
    return ok && std::isfinite(seconds) ? float(seconds * 1000) : 0;
}

void CMediaPlayer::readSizeLine(const QString& line)
{
    // Answers quote the file name, which may hold "1x2".
    if (!m_bSizePending || line.startsWith(QLatin1String("ANS_")))
        return;
    // The first "x" between digits: the names of the X11 outputs ("xv", "x11") come first.
    int x = line.indexOf(QLatin1Char('x'));
    while (x >= 0 && !(x >= 1 && x < line.length() - 2 && line.at(x - 1).isDigit() && line.at(x + 1).isDigit()))
        x = line.indexOf(QLatin1Char('x'), x + 1);
    if (x < 0)
        return;
    m_bSizePending = false;
    const int spaceAfter = line.indexOf(QLatin1Char(' '), x + 1);
    QString height = spaceAfter < 0 ? line.mid(x + 1) : line.mid(x + 1, spaceAfter - x - 1);
    while (height.endsWith(QLatin1Char('\n')) || height.endsWith(QLatin1Char('\r')))
        height.chop(1);
    const int spaceBefore = line.lastIndexOf(QLatin1Char(' '), x - 1);
    emit signal_changSize(line.mid(spaceBefore + 1, x - spaceBefore - 1), height);
}

void CMediaPlayer::back_message_slots()
{
    QPointer<QProcess> process = qobject_cast<QProcess*>(sender());
    while (process && process == m_process && process->canReadLine()) {
        const QString line = QString::fromUtf8(process->readLine());
        readSizeLine(line);
        if (m_bOpenPending && line.startsWith(QLatin1String("ANS_ERROR="))) {
            failPlayback("the player cannot open the file");
            return;
        }
        if (line.startsWith(QLatin1String("ANS_filename=")))
            m_bOpenPending = false;
        if (line.contains(QLatin1String("ANS_LENGTH"))) {
            m_bOpenPending = false;
            m_fLength = secondsAfterEquals(line);
            if (!m_bVideo && m_fPresetLength != 0)
                m_fLength = m_fPresetLength;
            if (m_fLength > 0 && !m_bPaused)
                m_finishTimer.start(timerMilliseconds(m_fLength));
        }
        if (line.contains(QLatin1String("ANS_TIME_POSITION"))) {
            m_fPosition = secondsAfterEquals(line);
            if (m_fLength == 0)
                return;
            if (m_bVideo)
                emit signal_currentPlayTime(m_ConnectObject, playedTimes(m_fPosition, m_fLength));
        }
    }
}

void CMediaPlayer::slot_UpdatePos()
{
    if (!m_process) {
        m_posTimer.stop();
        return;
    }
    const float length = m_fLength == 0 ? m_fPresetLength : m_fLength;
    m_fElapsed += 100;
    // Before any length is known there is nothing to divide by: "0%".
    m_nPercent = length > 0 ? qint64(m_fElapsed * 100 / length) : 0;
    if (!m_bVideo && m_nPercent >= 100) {
        m_posTimer.stop();
        m_nPercent = 100;
        emit signal_playing_time(m_ConnectObject, m_strId, QStringLiteral("100%"));
        return;
    }
    emit signal_playing_time(m_ConnectObject, m_strId, QString::number(m_nPercent) + QLatin1Char('%'));
}

void CMediaPlayer::slot_finishVideo(int iExitCode)
{
    // Only the own running player ending by itself ends the playback; a stop or a
    // replaced player has been dealt with already.
    auto* process = qobject_cast<QProcess*>(sender());
    if ((process && process != m_process) || !m_bPlaying)
        return;
    IMLOG_INFO << "mplayer ended by itself, code " << iExitCode << "\n";
    // An error, a crash, or an end before the file was seen open: nothing was played.
    if (iExitCode != 0 || m_bOpenPending || (process && process->exitStatus() == QProcess::CrashExit)) {
        failPlayback("the player ended without playing");
        return;
    }
    slot_PlayFinish();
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
