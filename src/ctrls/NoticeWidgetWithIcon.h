#pragma once

#include <QString>
#include <QWidget>

class BaseMainFormEx;
class QHBoxLayout;
class QLabel;
class QTimer;
class QVBoxLayout;

// A reusable toast: a red icon-font glyph beside a message on a light grey body. The owner
// creates it once as a hidden child, sizes it, and for each notice sets glyph, text and
// duration, places it and shows it. It hides itself when its time is up; a persistent
// notice stays until hideNotice.
class NoticeWidgetWithIcon : public QWidget
{
    Q_OBJECT

public:
    explicit NoticeWidgetWithIcon(QWidget* parent = nullptr);
    ~NoticeWidgetWithIcon() override;

    // Unscaled pixels.
    void setNoticeSize(int width, int height);
    void setFontSize(int glyphPixelSize, int textPixelSize);
    // A new call restarts the timer with the new duration.
    void setNoticeText(const QString& glyph, const QString& text, int seconds, bool persistent);
    void showNotice();
    void hideNotice();
    bool hasNotice() const;
    bool isSameNotice(const QString& text) const;
    // Creates and connects the hide timer unless the notice already has one.
    void initTimer();
    void applyStyle();

public slots:
    void slot_showTimeout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Whether the notice is the active window; tests put their own answer here.
    virtual bool isNoticeActive() const;

private:
    void setupForm();
    // A shown, non-persistent notice goes away once it has been active and lost it.
    void checkActivation();

    // form
    QVBoxLayout* verticalLayout = nullptr;
    BaseMainFormEx* backWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QLabel* IconLabel = nullptr;
    QLabel* noticeLabel = nullptr;

    QTimer* timer = nullptr;
    bool persistent = false;
    bool wasActive = false;
    int showCount = 0;
};
