#pragma once

#include "common/PictureFile.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QLabel;

// Puts a picture from outside on a label: decoded elsewhere at the label's size and set once
// ready, the fallback picture when the file is refused. The label never reads the file.
class PictureLabelBinder : public QObject
{
    Q_OBJECT

public:
    // The label's binder, made on first use as a child of the label.
    static PictureLabelBinder* of(QLabel* label);

    // An empty path shows the fallback; an empty fallback shows nothing for a refused file.
    void show(const QString& path, const QString& fallback, PictureFile::Fit fit);
    const QString& path() const { return m_path; }
    // Pixels every binder made by scaling on the GUI thread so far.
    static qint64 scaledPixels() { return s_scaledPixels; }

private:
    explicit PictureLabelBinder(QLabel* label);
    void refresh();

    static qint64 s_scaledPixels; // GUI thread only

    QPointer<QLabel> m_label;
    QString m_path;
    QString m_fallback;
    PictureFile::Fit m_fit = PictureFile::Inside;
};
