#pragma once

#include <QPixmap>
#include <QPointF>
#include <QRectF>

class QPainter;

// The rotatable resize cursor that the plan's creation tools draw at the
// pointer, at a constant screen size whatever the zoom.
class ResizeCursorGlyph
{
public:
    ResizeCursorGlyph();

    QRectF boundingRect() const;
    void paint(QPainter* painter) const;

    bool visible = false;
    QPointF position;
    double angle = 0;
    double zoom = 1.0;
    int size = 24;

private:
    QPixmap m_pixmap;
};
