#pragma once

#include <QWidget>

class QLabel;
class QMovie;

// A modal, translucent overlay with a loading animation, laid over a dialog while it
// waits for the service.
class LoadingMaskWidget : public QWidget
{
    Q_OBJECT

public:
    explicit LoadingMaskWidget(QWidget* parent = nullptr);
    ~LoadingMaskWidget() override;

    void startMovie();
    void stopMovie();

private:
    void setupForm();

    QWidget* shadowWidget = nullptr;
    QLabel* lblLoadingGif = nullptr;
    QLabel* label = nullptr;
    QMovie* m_pMovie = nullptr;
};
