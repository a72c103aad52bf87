#pragma once

#include "common/PictureFile.h"
#include "records/HttpResponseData.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>

class CLineEditEx;
class QLabel;
class QPushButton;
class QSlider;
class QTemporaryFile;
class VoteImgAddBtn;

// One option of the vote composer: its text, and a picture uploaded at once to the object
// storage, with the upload's progress and failure texts.
class VoteImgUpLoad : public QWidget
{
    Q_OBJECT

public:
    // Pictures of this size or larger are refused.
    static constexpr qint64 kMaxPictureBytes = 6291456;

    // A chosen file as it was read: size is -1 when it could not be opened as a file.
    struct ChosenPicture
    {
        QByteArray bytes;
        qint64 size = -1;
        PictureFile::Refusal refusal = PictureFile::Unreadable;
    };

    explicit VoteImgUpLoad(QWidget* parent = nullptr);
    ~VoteImgUpLoad() override;

    QString getText() const;
    bool isEmptyText() const;
    bool isNoPicture() const { return m_strObjectId.isEmpty(); }
    bool isReady() const;
    void setIndex(int n);
    void setDeleteBtnVisible(bool bVisible);
    QString objectId() const { return m_strObjectId; }
    QString taskId() const { return m_strTaskId; }
    int progress() const;
    // Uploads the picture at path, as after it was chosen in the file dialog.
    void uploadFile(const QString& path);

signals:
    void signal_delete();
    void signal_textChange();
    void signal_imgBeginUpLoad();

public slots:
    void slot_uploadPic();
    void slot_httpProgress(QString id, qint64 done, qint64 total);
    void slot_uploadPictureDone(const HttpResponseData& data);
    void slot_textChanged(QString text);

protected:
    void changeEvent(QEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void setErrorTexts();
    void showProblem(QLabel* text);

    QWidget* widget_2 = nullptr;
    CLineEditEx* firstChoicelin = nullptr;
    VoteImgAddBtn* widget_7 = nullptr;
    QWidget* widget_5 = nullptr;
    QLabel* labName = nullptr;
    QLabel* labSize = nullptr;
    QWidget* widget_6 = nullptr;
    QSlider* horizontalSlider = nullptr;
    QLabel* label = nullptr;
    QLabel* labFail = nullptr;
    QPushButton* pushButton_2 = nullptr;

    QString m_strObjectId;
    qint64 m_nFileSize = 0;
    QString m_strTaskId;
    // The copy of the picture being uploaded, read by the transfer.
    std::unique_ptr<QTemporaryFile> m_picture;
};
