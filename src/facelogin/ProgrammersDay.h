#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;

// The campaign's picture, floating over the main window (its parent): dragged inside the
// parent, kept at its distance from the nearer edge when the parent is resized, and opening
// the campaign on a click.
class ProgrammersDay : public QWidget
{
    Q_OBJECT

public:
    // parent must not be null.
    ProgrammersDay(QString strTitle, QString strUrl, QString strPicture, QWidget* parent);
    ~ProgrammersDay() override;

    void updateOffset();
    void followParent(QWidget* parent);

signals:
    void signal_clickActivityWidget(QString strTitle, QString strUrl);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void setupUi();
    QWidget* parentOf() const { return parentWidget(); }

    QString strTitle;
    QString strUrl;
    QString strPicture;
    QPoint pressOffset;
    QPoint pressPosition;
    bool moved = false;
    QRect parentRect;
    QPoint offset;

    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* label = nullptr;
};
