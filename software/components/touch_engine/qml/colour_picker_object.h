/*
 * Holds the wheel's colour, marker position and size for QML, which reports a touched point
 * through calculateColour() and follows the change signals.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QVariant>

namespace Touch {

// A colour wheel's state: white at the centre, full saturation at the rim,
// hue clockwise from the top.
class ColourPickerObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QColor colour READ colour WRITE setColour NOTIFY colourChanged)
    Q_PROPERTY(QPointF colourPoint READ colourPoint WRITE setColourPoint NOTIFY colourPointChanged)
    Q_PROPERTY(QSizeF wheelSize READ wheelSize WRITE setWheelSize)
public:
    explicit ColourPickerObject(QObject *parent = nullptr);

    QColor colour() const { return m_colour; }
    void setColour(const QColor &colour);
    QPointF colourPoint() const { return m_point; }
    void setColourPoint(const QPointF &point);
    QSizeF wheelSize() const { return m_wheelSize; }
    // Set this before calculateColour(), which takes the centre and radius from it. A new size
    // does not recompute the colour or marker.
    void setWheelSize(const QSizeF &size) { m_wheelSize = size; }

public slots:
    // False only when the point must be in the wheel and lies outside; nothing changes then.
    // Otherwise an outside point is moved to the rim.
    bool calculateColour(const QVariant &point, const QVariant &pointMustBeInWheel);

signals:
    void colourChanged();
    void colourPointChanged();

private:
    QColor m_colour = Qt::white;
    QPointF m_point;
    QSizeF m_wheelSize;
};

} // namespace Touch
