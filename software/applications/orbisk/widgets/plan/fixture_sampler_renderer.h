#pragma once

// Draws a space's fixture sampler over the plan while it is edited (the
// grid, the listed cells, the dimmed surroundings) and turns the plan's
// mouse input into move and resize steps of the editor.

#include "orbisk/shell/resize_cursor_glyph.h"

#include "lx_objects/fixture_sampler.h"
#include "lx_objects/pixel_matrix.h"

#include <QBrush>
#include <QColor>
#include <QCursor>
#include <QLineF>
#include <QObject>
#include <QPen>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <set>
#include <utility>
#include <vector>

class FixtureSamplerEditor;
class QGraphicsSceneMouseEvent;
class QPainter;

class FixtureSamplerRenderer : public QObject
{
    Q_OBJECT
public:
    enum DragMode { NotDragging = 0, Moving = 1, Resizing = 2 };
    // Edge flags of the handle under the mouse; Inside for the grid itself.
    enum Hit { Top = 1, Left = 2, Bottom = 4, Right = 8, Inside = 15 };
    static constexpr double HitTolerance = 3;

    // (column, row), ordered by row, then column.
    using Cells = std::set<std::pair<qint32, qint32>, CellOrder>;

    explicit FixtureSamplerRenderer(FixtureSamplerEditor *editor);
    ~FixtureSamplerRenderer() override;

    void setColour(QRgb colour);
    void setGeometry(const FixtureSamplerGeometry &geometry, quint16 rows, quint16 columns);
    void setSpaceTransform(const QTransform &transform);
    void setCells(const Cells &cells);
    void updatePens();

    void mousePress(QGraphicsSceneMouseEvent *event);
    void mouseMove(QGraphicsSceneMouseEvent *event);
    void mouseRelease(QGraphicsSceneMouseEvent *event);
    void resetDrag() { m_dragMode = NotDragging; }
    void paint(QPainter *painter, const QRectF &exposed);

    // The hit code at a scene point for a view scale (m11).
    int hitAt(const QPointF &scenePos, double viewScale) const;

    int dragMode() const { return m_dragMode; }
    int hitEdges() const { return m_hit; }
    const QCursor &cursor() const { return m_cursor; }
    const ResizeCursorGlyph &glyph() const { return m_glyph; }
    const QTransform &samplerTransform() const { return m_samplerTransform; }
    const QRectF &gridRect() const { return m_gridRect; }
    const std::vector<QLineF> &gridLines() const { return m_gridLines; }
    const std::vector<QRectF> &cellRects() const { return m_cellRects; }
    const QPen &cellPen() const { return m_cellPen; }
    const QBrush &cellBrush() const { return m_cellBrush; }
    const QBrush &shadeBrush() const { return m_shadeBrush; }
    const QPen &outlinePen() const { return m_outlinePen; }
    const QPen &gridPen() const { return m_gridPen; }

signals:
    void invalidated(const QRectF &rect);

private:
    void rebuild();
    void updateSamplerTransform();
    void updateCursor(const QPointF &scenePos);
    QRectF mappedGrid() const { return m_samplerTransform.mapRect(m_gridRect); }
    QRectF glyphRect() const;

    FixtureSamplerEditor *m_editor;
    int m_dragMode = NotDragging;
    QPointF m_position;
    QSizeF m_size;
    double m_angle = 0;
    quint16 m_rows = 1;
    quint16 m_columns = 1;
    Cells m_cells;
    std::vector<QRectF> m_cellRects;
    std::vector<QLineF> m_gridLines;
    QTransform m_spaceTransform;
    QTransform m_samplerTransform;
    QRectF m_gridRect;
    QPointF m_grabOffset;
    int m_hit = 0;
    QCursor m_cursor;
    ResizeCursorGlyph m_glyph;
    QPen m_gridPen;
    QPen m_outlinePen;
    QPen m_cellPen;
    QBrush m_shadeBrush;
    QBrush m_cellBrush;
};
