#pragma once

#include <QList>
#include <QPixmap>
#include <QWidget>

#include <memory>
#include <utility>

class HSPicker;

// Paints on top of the wheel; changed() asks for a repaint.
class HSPickerOverlay : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    virtual void paint(QPainter* painter, HSPicker* picker) = 0;

signals:
    void changed();
};

// The hue/saturation wheel: angle is hue (0 straight up, clockwise), distance is saturation.
class HSPicker : public QWidget
{
    Q_OBJECT

public:
    explicit HSPicker(QWidget* parent = nullptr);

    virtual void setHueSaturation(int hue, int saturation);
    void clearSelection();
    void addOverlay(HSPickerOverlay* overlay);
    QPoint positionFor(float hue, float saturation) const;
    float hue() const { return m_hue; }
    float saturation() const { return m_saturation; }
    int radius() const { return m_radius; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The colour wheel and its grey twin for a side (even), one eighth computed and mirrored.
    static std::pair<QImage, QImage> buildWheelImages(int side);

signals:
    void colourSelectInProgress(int hue, int sat);
    void colourSelectFinished(int hue, int sat);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool select(const QPoint& pos, bool press);

    std::unique_ptr<std::pair<QPixmap, QPixmap>> m_wheels;
    int m_radius = 0;
    bool m_painting = false;
    bool m_warped = false;
    float m_hue = -1.0f;
    float m_saturation = 0.0f;
    QList<HSPickerOverlay*> m_overlays;
};
