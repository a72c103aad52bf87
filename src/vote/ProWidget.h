#pragma once

#include <QString>
#include <QWidget>

// The percentage bar of a word option row: a fill over a track, optionally outlined in the
// skin's accent colour.
class ProWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ProWidget(QWidget* parent = nullptr);

    // States 1 and 4 take the green pair, every other state the grey pair.
    void setProgress(int nState, float fRatio);
    // Takes effect at the next repaint.
    void setRatio(float fRatio);
    void setShowBorder(bool bShow);

    float ratio() const { return m_fRatio; }
    QString trackColor() const { return m_strTrackColor; }
    QString fillColor() const { return m_strFillColor; }
    bool showsBorder() const { return m_bShowBorder; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float m_fRatio = 0;
    QString m_strTrackColor;
    QString m_strFillColor;
    bool m_bShowBorder = false;
};
