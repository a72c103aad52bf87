#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QTimer;

// A one-line toast in a grey pill that fits its text. Always a window of its own (the
// parent is ignored), on top; it closes and deletes itself when its time is up. The caller
// creates one per notice, sets the text, centres it over its own window and shows it.
class NoticeWidget : public QWidget
{
    Q_OBJECT

public:
    explicit NoticeWidget(QWidget* parent = nullptr);
    ~NoticeWidget() override;

    void setNoticeText(const QString& text, int seconds);
    // Creates and connects the hide timer unless the notice already has one.
    void initTimer();
    void applyStyle();

public slots:
    void slot_showTimeout();

private:
    void setupForm();

    // form
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* noticeLabel = nullptr;

    QTimer* timer = nullptr;
};
