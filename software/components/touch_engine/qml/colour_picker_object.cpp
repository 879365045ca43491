/*
 * Turns a point on a colour wheel into a hue and saturation at full brightness, and keeps the
 * colour and marker position that result. The two setters are independent: setting a colour does
 * not move the marker, nor the reverse. Only calculateColour() changes them together.
 */
#include "touch_engine/qml/colour_picker_object.h"

#include <QPoint>

#include <cmath>

namespace Touch {

ColourPickerObject::ColourPickerObject(QObject *parent) : QObject(parent) {}

void ColourPickerObject::setColour(const QColor &colour)
{
    if (colour == m_colour)
        return;
    m_colour = colour;
    emit colourChanged();
}

void ColourPickerObject::setColourPoint(const QPointF &point)
{
    if (point == m_point)
        return;
    m_point = point;
    emit colourPointChanged();
}

bool ColourPickerObject::calculateColour(const QVariant &point, const QVariant &pointMustBeInWheel)
{
    // toPoint() gives whole pixels, and (0, 0) for a value that cannot be converted to a point.
    const QPoint at = point.toPoint();
    double x = at.x();
    double y = at.y();
    const bool mustBeInWheel = pointMustBeInWheel.toBool();
    const double w = m_wheelSize.width();
    const double h = m_wheelSize.height();
    const double r = std::min(w, h) * 0.5;
    double dx = x - w * 0.5;
    double dy = y - h * 0.5;
    float d2 = float(dx * dx + dy * dy);
    const float r2 = float(r) * float(r);
    if (r2 < d2) {
        if (mustBeInWheel)
            return false;
        // Pulls the point back to the rim along its own direction. On a 200 x 100 wheel r is 50
        // and the centre (100, 50); point (200, 50) has k = 50 / 100 and moves to (150, 50). d2
        // exceeds r2 here, so the division is never by zero.
        const float k = float(r) / std::sqrt(d2);
        x = dx * k + w * 0.5;
        y = dy * k + h * 0.5;
        dx = x - w * 0.5;
        dy = y - h * 0.5;
        d2 = float(dx * dx + dy * dy);
    }
    const float twoPi = 6.2831855f;
    // Swapping the arguments puts zero at the top and runs clockwise: the right edge gives a
    // quarter turn, hue 0.25, and the left edge minus a quarter, raised to 0.75.
    float angle = float(std::atan2(dx, -dy));
    while (angle < 0)
        angle += twoPi;
    const float hue = angle / twoPi;
    // A wheel of no size has its whole area at the centre: white, not NaN.
    const float saturation =
        r2 > 0 ? float(std::min(std::sqrt(double(d2) / double(r2)), 1.0)) : 0.0f;
    const QColor colour = QColor::fromHsvF(std::min(hue, 1.0f), saturation, 1.0, 1.0);
    // QColor also compares the colour model, so an HSV white differs from the initial RGB white
    // and is still announced.
    if (colour != m_colour) {
        m_colour = colour;
        emit colourChanged();
    }
    const QPointF moved(x, y);
    if (moved != m_point) {
        m_point = moved;
        emit colourPointChanged();
    }
    return true;
}

} // namespace Touch
