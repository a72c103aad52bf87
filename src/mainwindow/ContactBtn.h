#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class SysUIData;

// One navigation button of the main window's left bar: a skin picture or an icon-font
// glyph, selected or not, that reports a left press with its id.
class ContactBtn : public QWidget
{
    Q_OBJECT

public:
    explicit ContactBtn(QWidget* parent = nullptr);
    ~ContactBtn() override;

    void setBtnType(int type) { m_btnType = type; }
    int btnType() const { return m_btnType; }
    void updateIcon();

    // The glyph a button shows for its id, selected or not; 0 when it shows no glyph.
    static ushort glyphFor(int btnType, bool selected);

    QLabel* iconLabel = nullptr;
    // Written directly by the main window.
    bool m_selected = false;

signals:
    void sign_btnClicked(int);

public slots:
    void slot_skinChange(const SysUIData& skin);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showGlyph(ushort glyph, const QString& colour, int pixelSize);

    QHBoxLayout* horizontalLayout = nullptr;
    int m_btnType = 0;
    QString m_iconStyle = QStringLiteral("QLabel#iconLabel{background:transparent;color:%1;font-size:%2px;}");
};
