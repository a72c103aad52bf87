#pragma once

#include <QString>
#include <QWidget>

class QLabel;

// The picture button of a composer option: a plus glyph, then the chosen picture with a
// re-upload caption once its upload has ended.
class VoteImgAddBtn : public QWidget
{
    Q_OBJECT

public:
    explicit VoteImgAddBtn(QWidget* parent = nullptr);

    void setImg(const QString& path);
    void showReUpload();

signals:
    void signal_imgAdd();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void setupUi();
    void retranslateUi();
    void setGlyphColour(const QString& colour);

    QWidget* widget = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label = nullptr;
    QString m_strGlyphStyle;
};
