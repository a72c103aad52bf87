#pragma once

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QSize>
#include <QString>
#include <QTimer>

#include <memory>

// The animation of a cell under the pointer. Its GIF is opened, checked and decoded on a
// worker thread, every frame scaled there to the size the cell shows; this thread only
// shows the frames in turn. A file that is not a sound GIF plays nothing.
class CellAnimation : public QObject
{
    Q_OBJECT

public:
    // Animations whose canvas is larger show their still.
    static constexpr qint64 kMaxCanvasPixels = 2048LL * 2048;
    // What one start may decode: frames past it are not played (the ones before loop).
    static constexpr qint64 kMaxDecodedPixels = 64LL * 1000 * 1000;
    // What the frames of one animation may hold, at the size shown.
    static constexpr qint64 kMaxFrameBytes = 16LL * 1024 * 1024;

    explicit CellAnimation(QObject* parent = nullptr);
    ~CellAnimation() override;

    // box is the cell's picture area in logical pixels; twin tells a double-size file drawn
    // at half its size.
    void start(const QString& path, const QSize& box, qreal ratio, bool twin);
    void stop();
    QString fileName() const;
    // Frames have arrived.
    bool isValid() const;
    QPixmap currentPixmap() const;
    // The size of the frames in device pixels; empty until they arrive.
    QSize scaledSize() const;
    int frameCount() const;

signals:
    void frameChanged(int frameNumber);

private:
    struct Link;
    void arrived(const QList<QImage>& images, const QList<int>& delays);
    void showFrame();

    QString m_fileName;
    std::shared_ptr<Link> m_link;
    QList<QPixmap> m_frames;
    QList<int> m_delays;
    int m_current = -1;
    QTimer m_timer;
};
