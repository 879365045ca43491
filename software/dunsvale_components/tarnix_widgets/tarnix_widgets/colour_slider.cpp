/*
 * Paints a colour component as a gradient band with markers, and turns mouse and wheel input into
 * levels from 0 to 1. A new colour or component rebuilds the stops, and the grey copy for the
 * disabled state is derived from them straight after. Levels set by code change the markers
 * silently; only user input goes through emitLevel(). Temperature is the exception to the computed
 * gradients, as its stops come from setGradient().
 */
#include "tarnix_widgets/colour_slider.h"

#include "tarnix_widgets/dpi.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// No stops are built here; they first appear through setColour(), setComponent() or, for
// Temperature, setGradient().
ColourSlider::ColourSlider(Component component, Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent), m_component(component), m_orientation(orientation)
{
    if (orientation == Qt::Horizontal)
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    else
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    setFocusPolicy(Qt::WheelFocus);
}

int ColourSlider::greyLevel(const QColor& colour)
{
    // The weights add up to 32 and the shift divides by 32, so the result stays within 0 to 255:
    // white gives 255, pure green 4080 >> 5 = 127.
    return (colour.red() * 11 + colour.green() * 16 + colour.blue() * 5) >> 5;
}

// Emits nothing, so a listener may call it without setting off another change. The value is not
// clamped here; callers pass 0 to 1.
void ColourSlider::setLevel(float level)
{
    if (level == m_level)
        return;
    m_level = level;
    update();
}

void ColourSlider::clearLevel()
{
    if (m_level == -1.0f)
        return;
    // A negative level makes paintEvent() draw the band without markers.
    m_level = -1.0f;
    update();
}

void ColourSlider::setColour(const QColor& colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    rebuildStops();
    // repaint() draws before returning, where update() would wait for the event loop. A hidden
    // slider skips it and uses the new stops when next shown.
    if (isVisible())
        repaint();
}

// The level is kept. Red and Cyan run in opposite directions, so after such a switch 0.2 must
// become 0.8 to mark the same colour.
void ColourSlider::setComponent(Component component)
{
    if (component == m_component)
        return;
    m_component = component;
    rebuildStops();
    update();
}

void ColourSlider::setGradient(const QGradientStops& stops)
{
    // Other components compute their stops from the colour, so a supplied gradient would be lost
    // at the next rebuild.
    if (m_component != Temperature)
        return;
    m_stops = stops;
    rebuildGreyStops();
    update();
}

void ColourSlider::rebuildStops()
{
    // Returning before m_stops is assigned keeps the supplied gradient when the colour changes.
    if (m_component == Temperature)
        return;
    const int r = m_colour.red(), g = m_colour.green(), b = m_colour.blue();
    const int h = m_colour.hsvHue(), s = m_colour.hsvSaturation(), v = m_colour.value();
    QGradientStops stops;
    auto two = [&](const QColor& from, const QColor& to) { stops = {{0.0, from}, {1.0, to}}; };
    switch (m_component) {
    case Red: two(QColor(0, g, b), QColor(255, g, b)); break;
    case Green: two(QColor(r, 0, b), QColor(r, 255, b)); break;
    case Blue: two(QColor(r, g, 0), QColor(r, g, 255)); break;
    // Cyan, magenta and yellow run from 255 down to 0, since more of the ink means less of its
    // opposite: level 0.25 lies over a red of about 191.
    case Cyan: two(QColor(255, g, b), QColor(0, g, b)); break;
    case Magenta: two(QColor(r, 255, b), QColor(r, 0, b)); break;
    case Yellow: two(QColor(r, g, 255), QColor(r, g, 0)); break;
    case Hue:
        // Stops lie 60 degrees apart, so i = 2 puts hue 120 at one third of the band.
        for (int i = 0; i < 6; ++i)
            stops.append({i / 6.0, QColor::fromHsv(i * 60, s, v)});
        // Hue 0 closes the circle because fromHsv() accepts hues only up to 359.
        stops.append({1.0, QColor::fromHsv(0, s, v)});
        break;
    // hsvHue() is -1 for greys. Raising it to 0 lets the band run towards red; with -1 it would
    // stay grey throughout.
    case Saturation: two(QColor::fromHsv(std::max(h, 0), 0, v), QColor::fromHsv(std::max(h, 0), 255, v)); break;
    case Intensity: two(QColor::fromHsv(std::max(h, 0), s, 0), QColor::fromHsv(std::max(h, 0), s, 255)); break;
    case Alpha: two(QColor(r, g, b, 0), m_colour); break;
    case Temperature: break;
    }
    m_stops = stops;
    rebuildGreyStops();
}

// Must follow each change of m_stops. Positions and alpha are kept, so a disabled band has the
// same transparency.
void ColourSlider::rebuildGreyStops()
{
    m_greyStops.clear();
    for (const QGradientStop& stop : m_stops) {
        const int grey = greyLevel(stop.second);
        m_greyStops.append({stop.first, QColor(grey, grey, grey, stop.second.alpha())});
    }
}

QSize ColourSlider::hintFor(int length) const
{
    const int along = int(dpiScaled(length));
    const int across = fontMetrics().height();
    return m_orientation == Qt::Horizontal ? QSize(along, across) : QSize(across, along);
}

QSize ColourSlider::sizeHint() const
{
    return hintFor(200);
}

QSize ColourSlider::minimumSizeHint() const
{
    return hintFor(50);
}

void ColourSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool horizontal = m_orientation == Qt::Horizontal;
    // The vertical gradient starts at the bottom, matching the markers, which put level 0 there.
    QLinearGradient gradient = horizontal ? QLinearGradient(0, 0, 1, 0) : QLinearGradient(0, 1, 0, 0);
    // Coordinates from 0 to 1 span the filled rectangle, so resizing needs no new stops.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setStops(isEnabled() ? m_stops : m_greyStops);
    const int d = int(dpiScaled(1));
    const QRect band = horizontal ? rect().adjusted(0, d, 0, -d) : rect().adjusted(d, 0, -d, 0);
    painter.fillRect(band, gradient);
    if (m_level < 0.0f)
        return;
    const int l = int(dpiScaled(3));
    const int w = width(), h = height();
    QPolygon black, white;
    if (horizontal) {
        // Uses w - 1 so that level 1 lands on the last pixel: a width of 201 at 0.5 gives 100.
        const int p = int((w - 1) * m_level);
        black << QPoint(p - l, d) << QPoint(p + l, d) << QPoint(p, d + l);
        white << QPoint(p - l, h - d) << QPoint(p + l, h - d) << QPoint(p, h - d - l);
    } else {
        // Flips the axis: with a height of 101, level 0 gives 100 at the bottom and level 1 gives
        // 0.
        const int p = h - int((h - 1) * m_level) - 1;
        black << QPoint(d, p - l) << QPoint(d, p + l) << QPoint(d + l, p);
        white << QPoint(w - d, p - l) << QPoint(w - d, p + l) << QPoint(w - d - l, p);
    }
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    painter.drawPolygon(black);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::white);
    painter.drawPolygon(white);
}

void ColourSlider::emitLevel()
{
    emit levelChanged(m_level);
    emit levelChanged(m_component, m_level);
}

void ColourSlider::track(const QPoint& pos)
{
    float level;
    // The width check avoids dividing by zero on a slider one pixel wide.
    if (m_orientation == Qt::Horizontal)
        level = width() > 1 ? float(pos.x()) / float(width() - 1) : 0.0f;
    else
        level = 1.0f - (height() > 1 ? float(pos.y()) / float(height() - 1) : 0.0f);
    // A drag can leave the widget and give positions outside it, hence the clamp.
    m_level = std::clamp(level, 0.0f, 1.0f);
    update();
    emitLevel();
}

void ColourSlider::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Sent before track(), so listeners hear of the press before its first level.
    emit pressed();
    track(event->pos());
}

void ColourSlider::mouseMoveEvent(QMouseEvent* event)
{
    // Compares the whole button set, so tracking pauses while a second button is held.
    if (event->buttons() == Qt::LeftButton)
        track(event->pos());
}

void ColourSlider::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit released();
}

void ColourSlider::wheelEvent(QWheelEvent* event)
{
    const float steps = float(event->angleDelta().y()) / 120.0f;
    // One wheel notch is 120 units, which moves hue by 1/360 and others by 1/255. From the cleared
    // level -1, a notch either way clamps to 0, shows the markers and emits.
    const float level = std::clamp(m_level + steps / (m_component == Hue ? 360.0f : 255.0f), 0.0f, 1.0f);
    if (level != m_level) {
        m_level = level;
        update();
        emitLevel();
    }
    // Accepted even at the end of the range, so the event does not go on to scroll a parent.
    event->accept();
}
