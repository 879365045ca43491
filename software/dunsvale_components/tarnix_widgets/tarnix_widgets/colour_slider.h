/*
 * Declares a slider that shows one colour component as a gradient and reports the level the user
 * picks. Colour and component determine the stops, the level only places the markers, and each can
 * be set separately.
 */
#pragma once

#include <QColor>
#include <QGradient>
#include <QWidget>

// One colour component as a gradient band with a level marker.
class ColourSlider : public QWidget
{
    Q_OBJECT

public:
    // Cyan, Magenta and Yellow follow the order of Red, Green and Blue, each 6 higher.
    enum Component {
        Red = 0,
        Green = 1,
        Blue = 2,
        Hue = 3,
        Saturation = 4,
        Intensity = 5,
        Cyan = 6,
        Magenta = 7,
        Yellow = 8,
        Alpha = 9,
        Temperature = 10,
    };
    Q_ENUM(Component)

    ColourSlider(Component component, Qt::Orientation orientation, QWidget* parent = nullptr);

    // Returns -1 when no level is shown, so check for a negative value before using it.
    float level() const { return m_level; }
    void setLevel(float level);
    void clearLevel();
    QColor colour() const { return m_colour; }
    void setColour(const QColor& colour);
    Component component() const { return m_component; }
    void setComponent(Component component);
    void setGradient(const QGradientStops& stops);
    const QGradientStops& stops() const { return m_stops; }
    const QGradientStops& greyStops() const { return m_greyStops; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static int greyLevel(const QColor& colour);

signals:
    void pressed();
    void released();
    void levelChanged(float level);
    // Carries the component so one slot can serve several sliders. Being overloaded, the signal
    // needs qOverload or a cast in pointer-based connections.
    void levelChanged(ColourSlider::Component component, float level);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void rebuildStops();
    void rebuildGreyStops();
    void track(const QPoint& pos);
    void emitLevel();
    QSize hintFor(int length) const;

    Component m_component;
    float m_level = -1.0f;
    Qt::Orientation m_orientation;
    QColor m_colour;
    QGradientStops m_stops;
    // Derived from m_stops; never change one without rebuilding the other.
    QGradientStops m_greyStops;
};
