#pragma once

#include <QSlider>

#include <climits>

// A slider that may carry a default value: the handle snaps to it while dragged, a
// double-click on the handle returns to it, and a thin mark shows where it lies.
class TarnixSlider : public QSlider
{
    Q_OBJECT

public:
    static constexpr int NO_DEFAULT = INT_MIN;

    explicit TarnixSlider(QWidget* parent = nullptr);

    int defaultValue() const { return m_defaultValue; }
    void setDefaultValue(int value);
    bool hasDefaultValue() const { return m_defaultValue != NO_DEFAULT; }
    // The handle stays hidden until the value first changes.
    void setHandleHidden(bool hidden);
    bool isHandleHidden() const { return m_handleHidden; }

    // The value at pixel position pos along the slider, snapped to the default when near it.
    int valueFromPosition(int pos, bool snap);
    int defaultPosition();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void sliderChange(SliderChange change) override;

private:
    int pick(const QPoint& point) const { return orientation() == Qt::Horizontal ? point.x() : point.y(); }
    QRect handleRect() const;
    void updateStatusTip();

    int m_defaultValue = NO_DEFAULT;
    bool m_handleHidden = false;
    int m_pressedControl = 0;
    int m_clickOffset = 0;
    int m_defaultPosition = -1;
};
