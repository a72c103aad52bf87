/*
 * Runs one option row with a text and an optional picture. A chosen file is read once into memory,
 * checked, and written to a temporary copy, which is both shown and uploaded. Each upload gets a
 * task id, and the progress and finish slots drop signals that carry another one. The visibility
 * of widget_6, the progress bar's holder, doubles as the "upload running" state that isReady
 * reads, so each path that ends an upload must hide it or its parent widget_5.
 */
#include "vote/VoteImgUpLoad.h"

#include "common/CUserConfig.h"
#include "common/CUserConfigCache.h"
#include "common/CommonFun.h"
#include "common/PictureFile.h"
#include "ctrls/CLineEditEx.h"
#include "http/CHttpFunNew.h"
#include "records/HttpRequestData.h"
#include "vote/VoteImgAddBtn.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QVBoxLayout>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The chosen file, read whole through the one descriptor opened on it: a link, a FIFO or a
// device is never read, nor anything at the size limit or over it.
VoteImgUpLoad::ChosenPicture readChosen(const QString& path)
{
    VoteImgUpLoad::ChosenPicture chosen;
    // O_NOFOLLOW makes the open fail with ELOOP when the last part of the path is a link.
    // O_NONBLOCK keeps it from waiting on a FIFO without a writer, and O_NOCTTY keeps a terminal
    // from becoming the controlling one.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        chosen.refusal = errno == ELOOP ? PictureFile::NotAFile : PictureFile::Unreadable;
        return chosen;
    }
    QFile file;
    struct stat info;
    // fstat asks about the open descriptor, not the path, so the answer holds for what is read
    // below. The file object takes the descriptor over only in the last condition, which is why
    // the failure branch closes it by hand.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        chosen.refusal = PictureFile::NotAFile;
        return chosen;
    }
    // Stored before the range check, so the caller can tell an empty or oversized file from the
    // size alone, without bytes or a refusal.
    chosen.size = info.st_size;
    if (chosen.size <= 0 || chosen.size >= VoteImgUpLoad::kMaxPictureBytes)
        return chosen;
    // Asks for the limit, not for the known size, so growth shows up: a file of 1000 bytes that
    // grew to 1200 gives 1200 bytes, which differs from 1000 and is refused.
    chosen.bytes = file.read(VoteImgUpLoad::kMaxPictureBytes);
    // Grown or cut while it was read: not the file that was chosen.
    if (chosen.bytes.size() != chosen.size || !file.atEnd()) {
        chosen.refusal = PictureFile::Unreadable;
        return chosen;
    }
    // Judges the format from the bytes in memory, the same ones that are later copied and sent.
    chosen.refusal = PictureFile::readHeader(chosen.bytes).refusal;
    return chosen;
}

} // namespace

VoteImgUpLoad::VoteImgUpLoad(QWidget* parent)
    : QWidget(parent)
{
    setupUi();
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    // Hiding widget_5 hides the whole lower line. Its children are also hidden one by one, so that
    // showing the line later reveals only what was asked for.
    widget_5->hide();
    labName->hide();
    labSize->hide();
    pushButton_2->hide();
    labFail->hide();
    firstChoicelin->clear();
    firstChoicelin->setMaxLength(20);
    // Must come after setupUi, which leaves placeholder text in both error labels.
    setErrorTexts();
    connect(widget_7, &VoteImgAddBtn::signal_imgAdd, this, &VoteImgUpLoad::slot_uploadPic);
    connect(firstChoicelin, &CLineEditEx::signal_delete, this, &VoteImgUpLoad::signal_delete);
    connect(firstChoicelin, &CLineEditEx::textChanged, this, &VoteImgUpLoad::slot_textChanged);
}

// m_picture goes with the row, and a QTemporaryFile removes its file from disk when it is
// destroyed.
VoteImgUpLoad::~VoteImgUpLoad() = default;

void VoteImgUpLoad::setupUi()
{
    setObjectName(QStringLiteral("VoteImgUpLoad"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedHeight(50);
    auto* topLayout = new QHBoxLayout(widget_2);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(10);
    firstChoicelin = new CLineEditEx(widget_2);
    firstChoicelin->setObjectName(QStringLiteral("firstChoicelin"));
    // 405 wide; narrower when the row is, so the picture button stays whole.
    firstChoicelin->setMaximumWidth(405);
    firstChoicelin->setFixedHeight(30);
    // The field takes the free width first, up to its maximum; the stretch after the button takes
    // the rest.
    topLayout->addWidget(firstChoicelin, 1);
    widget_7 = new VoteImgAddBtn(widget_2);
    widget_7->setObjectName(QStringLiteral("widget_7"));
    widget_7->setFixedSize(50, 50);
    topLayout->addWidget(widget_7);
    topLayout->addStretch();
    outer->addWidget(widget_2);

    widget_5 = new QWidget(this);
    widget_5->setObjectName(QStringLiteral("widget_5"));
    widget_5->setFixedHeight(30);
    auto* progressLayout = new QHBoxLayout(widget_5);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    progressLayout->setSpacing(6);
    labName = new QLabel(widget_5);
    labName->setObjectName(QStringLiteral("labName"));
    labName->setFixedSize(60, 30);
    progressLayout->addWidget(labName);
    labSize = new QLabel(widget_5);
    labSize->setObjectName(QStringLiteral("labSize"));
    labSize->setFixedSize(60, 30);
    progressLayout->addWidget(labSize);
    widget_6 = new QWidget(widget_5);
    widget_6->setObjectName(QStringLiteral("widget_6"));
    widget_6->setMinimumWidth(400);
    auto* barLayout = new QHBoxLayout(widget_6);
    barLayout->setContentsMargins(0, 0, 0, 0);
    horizontalSlider = new QSlider(Qt::Horizontal, widget_6);
    horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    horizontalSlider->setFixedSize(400, 4);
    // The slider counts percent. It is disabled because it only displays progress and must not be
    // dragged.
    horizontalSlider->setRange(0, 100);
    horizontalSlider->setEnabled(false);
    // The green bar is the handle itself: 413 wide, more than the 400 groove, and pulled left by
    // its full width, so its right end marks the value.
    horizontalSlider->setStyleSheet(QStringLiteral(
        "QSlider::add-page:Horizontal{background-color:transparent;border-radius:2px;}\n"
        "QSlider::sub-page:Horizontal{background-color:transparent;border-radius:2px;}\n"
        "QSlider::handle:Horizontal\n{background-color:#00ba20;width:413px;margin-left:-413px;border-radius:2px;}\n"
        "QSlider::groove:Horizontal{background-color:transparent;border-radius:2px;}\nQSlider{border-radius:2px;}"));
    barLayout->addWidget(horizontalSlider);
    progressLayout->addWidget(widget_6);
    const QString errorStyle = QStringLiteral("QLabel{color:#fa5746;font: 12px 'Microsoft Yahei';}");
    label = new QLabel(widget_5);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(errorStyle);
    progressLayout->addWidget(label);
    labFail = new QLabel(widget_5);
    labFail->setObjectName(QStringLiteral("labFail"));
    labFail->setStyleSheet(errorStyle);
    progressLayout->addWidget(labFail);
    pushButton_2 = new QPushButton(widget_5);
    pushButton_2->setObjectName(QStringLiteral("pushButton_2"));
    pushButton_2->setFixedSize(80, 30);
    pushButton_2->setCursor(Qt::PointingHandCursor);
    pushButton_2->setStyleSheet(QStringLiteral("QPushButton{border:none;font: 12px 'Microsoft Yahei';color:#8fbc8f;}"));
    progressLayout->addWidget(pushButton_2);
    progressLayout->addStretch();
    outer->addWidget(widget_5);
    retranslateUi();
}

// Writes placeholders into label and labFail too, so each caller follows it with setErrorTexts
// before they are shown.
void VoteImgUpLoad::retranslateUi()
{
    setWindowTitle(QStringLiteral("VoteImgUpLoad"));
    for (QLabel* text : {labName, labSize, label, labFail})
        text->setText(QStringLiteral("TextLabel"));
    pushButton_2->setText(tr("取消"));
}

// Also run at the start of each upload, because a refusal may have left its own text in labFail.
void VoteImgUpLoad::setErrorTexts()
{
    label->setText(tr("imgcannotoversix"));
    labFail->setText(tr("pic") + tr("uploadFail"));
}

QString VoteImgUpLoad::getText() const
{
    return firstChoicelin->text();
}

bool VoteImgUpLoad::isEmptyText() const
{
    return firstChoicelin->text().isEmpty();
}

// isVisibleTo asks whether the bar would show if the row did, so the answer is right even in a
// hidden window. A row with text is ready with no picture, after a finished upload (widget_5
// hidden) and after a failed one (widget_6 hidden), but not while one runs.
bool VoteImgUpLoad::isReady() const
{
    return !isEmptyText() && !widget_6->isVisibleTo(this);
}

int VoteImgUpLoad::progress() const
{
    return horizontalSlider->value();
}

void VoteImgUpLoad::setIndex(int n)
{
    firstChoicelin->setPlaceholderText(tr("forceVoteChoice") + QString::number(n));
}

void VoteImgUpLoad::setDeleteBtnVisible(bool bVisible)
{
    firstChoicelin->addDeleteBtn();
    firstChoicelin->showButtons(bVisible);
}

void VoteImgUpLoad::slot_uploadPic()
{
    // The user's documents folder until a picture was chosen once.
    const CUserConfigCache* cache = CommonFun::getUserConfigCache();
    const QString startFolder = CommonFun::getConfigValue(
        cache ? cache->m_strConfigIniPath : QString(), QStringLiteral("/defaulOpenPath/addPictruePath"),
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).toString();
    const QString path = QFileDialog::getOpenFileName(nullptr, tr("selectpic"), startFolder, tr("picfiles"));
    // A cancelled dialog returns an empty path; the row then keeps its present picture and state.
    if (path.isEmpty())
        return;
    // Saved before the picture is checked, so the next dialog opens in this folder even if the
    // file is refused.
    CUserConfig::setAddPicturePath(QFileInfo(path).absolutePath());
    uploadFile(path);
}

// Shows one of the two error labels in the lower line. Hiding the bar keeps a refused picture from
// blocking isReady. The caller hides the other error label.
void VoteImgUpLoad::showProblem(QLabel* text)
{
    text->show();
    widget_6->hide();
    widget_5->show();
}

void VoteImgUpLoad::uploadFile(const QString& chosen)
{
    const QString path = QDir::fromNativeSeparators(chosen);
    const QFileInfo file(path);
    setErrorTexts();
    const ChosenPicture picture = readChosen(path);
    // The size is tested before the refusal because readChosen returns on an empty or oversized
    // file without setting one.
    if (picture.size >= kMaxPictureBytes) {
        labFail->hide();
        showProblem(label);
        return;
    }
    // An empty picture is no picture: refused like a failed upload, the glyph stays.
    label->hide();
    if (picture.size == 0) {
        showProblem(labFail);
        return;
    }
    if (picture.refusal != PictureFile::Accepted) {
        labFail->setText(PictureFile::refusalText(picture.refusal));
        showProblem(labFail);
        return;
    }
    // What was checked is what is sent: the bytes read go to a file of our own, and the
    // transfer reads that, never the chosen path again.
    auto copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/vote-picture-XXXXXX.")
                                                 + file.suffix());
    // The count and the flush are both checked: on a full disk a short write would otherwise send
    // a cut picture.
    if (!copy->open() || copy->write(picture.bytes) != picture.bytes.size() || !copy->flush()) {
        showProblem(labFail);
        return;
    }
    // Closing leaves the file on disk for the preview and the transfer; it lasts as long as the
    // QTemporaryFile object.
    copy->close();
    // Replacing the previous object also removes the copy made for the row's earlier picture.
    m_picture = std::move(copy);
    labFail->hide();
    widget_6->show();
    widget_5->show();
    horizontalSlider->setValue(0);
    m_nFileSize = picture.bytes.size();
    // The time down to the millisecond, 17 digits, gives the same file a new id when it is picked
    // again, so signals of the earlier upload do not match.
    m_strTaskId = CommonFun::getMd5(path) + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    widget_7->setImg(m_picture->fileName());

    HttpRequestData request;
    request.localPath = m_picture->fileName();
    request.fileName = file.fileName();
    // Taken from the bytes in memory, so it fits the copy that is sent. The result is 40
    // upper-case hex digits.
    request.fileSha1 =
        QString::fromLatin1(QCryptographicHash::hash(picture.bytes, QCryptographicHash::Sha1).toHex().toUpper());
    request.fileSize = QString::number(m_nFileSize);
    // The progress and finish slots compare the id they receive with this key.
    request.resultKey = m_strTaskId;
    request.params[7] = CommonFun::getUserId();
    request.setRequestType(1);
    auto* upload = new CHttpFunNew;
    // Both connections are made before startRequest, so no early signal is missed. Qt drops them
    // when the row is destroyed, so an upload that outlives the row calls nothing on it.
    connect(upload, &CHttpFunNew::signal_httpProgress, this, &VoteImgUpLoad::slot_httpProgress, Qt::QueuedConnection);
    connect(upload, &CHttpFunNew::signal_httpRequestFinished, this, &VoteImgUpLoad::slot_uploadPictureDone);
    upload->startRequest(request);
    // Sent once the bar is showing, so a listener that asks isReady gets false.
    emit signal_imgBeginUpLoad();
}

// The total in the last argument is ignored; the percentage is taken from the size of the bytes
// read. A size of zero or less is turned away before the division.
void VoteImgUpLoad::slot_httpProgress(QString id, qint64 done, qint64)
{
    if (id != m_strTaskId || m_nFileSize <= 0)
        return;
    // With a size of 200000, 150000 done gives 75, and 210000 gives 105, which is capped at 100.
    const qint64 percent = qMin<qint64>(done * 100 / m_nFileSize, 100);
    // Progress never moves the bar backwards; only uploadFile sets it back to 0 for a new upload.
    if (percent >= horizontalSlider->value())
        horizontalSlider->setValue(static_cast<int>(percent));
}

void VoteImgUpLoad::slot_uploadPictureDone(const HttpResponseData& data)
{
    // A late answer of an earlier upload of this row changes nothing.
    if (!data.id.isEmpty() && data.id != m_strTaskId)
        return;
    // The file id alone decides success. Hiding widget_5 then removes the whole lower line, bar
    // included.
    if (!data.fileId.isEmpty()) {
        m_strObjectId = data.fileId;
        widget_5->hide();
    } else {
        // widget_5 stays visible to hold the message, while hiding the bar ends the "upload
        // running" state.
        widget_6->hide();
        labFail->show();
    }
    // Offered after success and failure alike, so the user can choose another picture in both
    // cases.
    widget_7->showReUpload();
    // The text has not changed, but isReady may have, so listeners are told through the same
    // signal.
    emit signal_textChange();
}

void VoteImgUpLoad::slot_textChanged(QString)
{
    emit signal_textChange();
}

void VoteImgUpLoad::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // Replaces the placeholders that retranslateUi has just written into the error labels.
        setErrorTexts();
    }
}
