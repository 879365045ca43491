/*
 * Keeps the sampler's geometry as a rectangle centred on its own origin plus a transform into the
 * scene, and derives the grid lines and cell rectangles from it. Setters refresh that derived
 * state and emit invalidated, while paint only reads it. A press picks a drag mode from the edge
 * or area hit. Moves then hand new positions or sizes to the editor and don't change the stored
 * geometry here, so the grid follows only once setGeometry is called again.
 */
#include "orbisk/widgets/plan/fixture_sampler_renderer.h"

#include "orbisk/widgets/plan/fixture_sampler_editor.h"
#include "orbisk/widgets/plan/lumek_plan_scene.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QStyleOptionGraphicsItem>

FixtureSamplerRenderer::FixtureSamplerRenderer(FixtureSamplerEditor *editor) : m_editor(editor)
{
    updatePens();
    setColour(qRgba(128, 128, 128, 255));
}

FixtureSamplerRenderer::~FixtureSamplerRenderer() = default;

void FixtureSamplerRenderer::setColour(QRgb colour)
{
    // A fully transparent black colour stands for none and gives mid grey, so the cells stay
    // visible.
    const QColor cell = colour == QColor(Qt::transparent).rgba() ? QColor(128, 128, 128, 255)
                                                                 : QColor::fromRgba(colour);
    m_cellBrush = QBrush(cell);
    // Weighted brightness from 0 to 255 picks a contrasting outline: grey 128 gives 128 and a
    // black pen, pure red gives 76 and a white one.
    const int luma = (299 * cell.red() + 587 * cell.green() + 114 * cell.blue()) / 1000;
    m_cellPen = QPen(luma < 125 ? Qt::white : Qt::black, 0, Qt::SolidLine);
}

void FixtureSamplerRenderer::setGeometry(const FixtureSamplerGeometry &geometry, quint16 rows, quint16 columns)
{
    // Taken before the fields change, so that the final signal covers both the old place and the
    // new one.
    const QRectF old = mappedGrid();
    m_position = geometry.centre;
    m_size = geometry.size;
    m_angle = geometry.rotation;
    m_rows = rows;
    m_columns = columns;
    updateSamplerTransform();
    m_gridRect = QRectF(-m_size.width() / 2, -m_size.height() / 2, m_size.width(), m_size.height());
    rebuild();
    emit invalidated(old.united(mappedGrid()));
}

void FixtureSamplerRenderer::setSpaceTransform(const QTransform &transform)
{
    m_spaceTransform = transform;
    updateSamplerTransform();
    emit invalidated(QRectF());
}

void FixtureSamplerRenderer::setCells(const Cells &cells)
{
    m_cells = cells;
    rebuild();
    emit invalidated(mappedGrid());
}

void FixtureSamplerRenderer::updateSamplerTransform()
{
    // Qt puts each new step in front, so a point is rotated about the sampler's centre first, then
    // shifted, then mapped by the space. At position (10, 0) and 90 degrees, grid point (1, 0)
    // lands at (10, 1) in the space.
    QTransform local;
    local.translate(m_position.x(), m_position.y());
    local.rotate(m_angle);
    m_samplerTransform = local * m_spaceTransform;
}

void FixtureSamplerRenderer::rebuild()
{
    m_gridLines.clear();
    m_cellRects.clear();
    // Zero rows or columns must not divide. No cell passes the range check below in that case.
    const double cellWidth = m_columns ? m_gridRect.width() / m_columns : 0;
    const double cellHeight = m_rows ? m_gridRect.height() / m_rows : 0;
    const double left = m_gridRect.left(), top = m_gridRect.top();
    // Inner lines only, as the outline draws the border: a width of 40 with 4 columns gives lines
    // at -10, 0 and 10.
    for (int i = 1; i < int(m_rows); ++i)
        m_gridLines.emplace_back(left, top + i * cellHeight, m_gridRect.right(), top + i * cellHeight);
    for (int j = 1; j < int(m_columns); ++j)
        m_gridLines.emplace_back(left + j * cellWidth, top, left + j * cellWidth, m_gridRect.bottom());
    for (const auto &cell : m_cells) {
        const int column = cell.first, row = cell.second;
        // Cells outside the grid are skipped here but stay in m_cells, so they show up again if
        // the grid gains rows or columns.
        if (column < 0 || row < 0 || column >= int(m_columns) || row >= int(m_rows))
            continue;
        // An eighth of the cell is left free on every side: a cell 8 wide starts 1 in and is drawn
        // 6 wide.
        m_cellRects.emplace_back(left + column * cellWidth + cellWidth / 8, top + row * cellHeight + cellHeight / 8,
                                 cellWidth - cellWidth / 4, cellHeight - cellHeight / 4);
    }
}

void FixtureSamplerRenderer::updatePens()
{
    // A default QPalette holds the application's colours at this moment, so this must run again
    // after a palette change.
    const QPalette palette;
    m_outlinePen = QPen(palette.color(QPalette::Text), 2, Qt::DotLine);
    // Width 0 is cosmetic by itself, but width 2 would grow with the zoom without this.
    m_outlinePen.setCosmetic(true);
    m_gridPen = QPen(palette.color(QPalette::Text), 0, Qt::DashLine);
    QColor shade = palette.color(QPalette::Window);
    shade.setAlphaF(0.75);
    m_shadeBrush = QBrush(shade);
}

int FixtureSamplerRenderer::hitAt(const QPointF &scenePos, double viewScale) const
{
    const QPointF p = m_samplerTransform.inverted().map(scenePos);
    // Dividing by the view scale keeps the handles about equally wide on screen: at scale 2 the
    // tolerance is 1.5 units.
    const double t = HitTolerance / (viewScale != 0 ? viewScale : 1.0);
    const double x = p.x(), y = p.y();
    const double left = m_gridRect.left(), right = m_gridRect.right();
    const double top = m_gridRect.top(), bottom = m_gridRect.bottom();
    const bool inX = left - t <= x && x <= right + t;
    const bool inY = top - t <= y && y <= bottom + t;
    int hit = 0;
    // Right is tested before Left and Bottom before Top, so on a very small grid where the bands
    // overlap those two win. Opposite flags never combine, which keeps an edge hit distinct from
    // Inside; a corner is a sum such as Bottom | Right = 12.
    if (right - t <= x && x <= right + t && inY)
        hit = Right;
    else if (left - t <= x && x <= left + t && inY)
        hit = Left;
    if (bottom - t <= y && y <= bottom + t && inX)
        hit |= Bottom;
    else if (top - t <= y && y <= top + t && inX)
        hit |= Top;
    if (hit == 0 && m_gridRect.contains(p))
        hit = Inside;
    return hit;
}

QRectF FixtureSamplerRenderer::glyphRect() const
{
    return m_glyph.visible ? m_glyph.boundingRect() : QRectF();
}

void FixtureSamplerRenderer::updateCursor(const QPointF &scenePos)
{
    const QRectF before = glyphRect();
    if (m_hit == 0) {
        m_cursor = QCursor(Qt::ArrowCursor);
        m_glyph.visible = false;
    } else if (m_hit == Inside) {
        m_cursor = QCursor(Qt::SizeAllCursor);
        m_glyph.visible = false;
    } else {
        // The glyph replaces the system cursor here because it can be turned to match the rotated
        // grid.
        m_cursor = QCursor(Qt::BlankCursor);
        double turn = 0;
        switch (m_hit) {
        case Top:
        case Bottom: turn = 90; break;
        case Top | Left:
        case Bottom | Right: turn = 45; break;
        case Bottom | Left:
        case Top | Right: turn = 135; break;
        default: turn = 0; break;
        }
        m_glyph.visible = true;
        m_glyph.position = scenePos;
        m_glyph.angle = m_angle + turn;
    }
    // Covers the glyph's previous place too, otherwise a trail would stay behind the mouse.
    const QRectF changed = before.united(glyphRect());
    if (!changed.isEmpty())
        emit invalidated(changed);
}

void FixtureSamplerRenderer::mousePress(QGraphicsSceneMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_hit = hitAt(event->scenePos(), ::viewScale(event));
    if (m_hit == Inside) {
        m_dragMode = Moving;
        // The rotation is left out on purpose: the offset is then measured along the space's axes
        // and can be subtracted directly in mouseMove. Grabbing a sampler at (10, 10) by point
        // (12, 11) gives (2, 1), and moving the mouse to (15, 15) places it at (13, 14).
        QTransform placed;
        placed.translate(m_position.x(), m_position.y());
        const QPointF grabbed = (placed * m_spaceTransform).inverted().map(event->buttonDownScenePos(Qt::LeftButton));
        m_grabOffset = grabbed;
    } else if (m_hit != 0) {
        m_dragMode = Resizing;
    }
    event->accept();
}

void FixtureSamplerRenderer::mouseMove(QGraphicsSceneMouseEvent *event)
{
    switch (m_dragMode) {
    case Moving: {
        const QPointF inSpace = m_spaceTransform.inverted().map(event->scenePos());
        if (m_editor)
            m_editor->moveTo(inSpace - m_grabOffset);
        break;
    }
    case Resizing: {
        // Measured against the current rectangle at every step. With edges at -5 and 5, dragging
        // the right one to 9 gives width 14 and a local centre of 2, so the left edge stays where
        // it was. m_hit isn't recomputed during the drag, which keeps the grabbed edge.
        const QPointF p = m_samplerTransform.inverted().map(event->scenePos());
        double left = m_gridRect.left(), right = m_gridRect.right();
        double top = m_gridRect.top(), bottom = m_gridRect.bottom();
        if (m_hit & Bottom)
            bottom = p.y();
        if (m_hit & Right)
            right = p.x();
        if (m_hit & Top)
            top = p.y();
        if (m_hit & Left)
            left = p.x();
        // Dragged across the opposite edge the size turns negative, as stored.
        const QRectF resized(QPointF(left, top), QPointF(right, bottom));
        const QPointF centre = m_spaceTransform.inverted().map(m_samplerTransform.map(resized.center()));
        if (m_editor)
            m_editor->setRect(centre, resized.size());
        updateCursor(event->scenePos());
        break;
    }
    default:
        m_hit = hitAt(event->scenePos(), ::viewScale(event));
        updateCursor(event->scenePos());
        break;
    }
}

void FixtureSamplerRenderer::mouseRelease(QGraphicsSceneMouseEvent *event)
{
    m_dragMode = NotDragging;
    m_hit = hitAt(event->scenePos(), ::viewScale(event));
    updateCursor(event->scenePos());
}

void FixtureSamplerRenderer::paint(QPainter *painter, const QRectF &exposed)
{
    painter->save();
    painter->setClipRect(exposed);
    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath outside;
    outside.addRect(exposed);
    QPainterPath grid;
    // Normalized because a stored size can be negative. Cutting the grid out of the exposed area
    // leaves only the surroundings to dim.
    grid.addPolygon(m_samplerTransform.map(QPolygonF(m_gridRect.normalized())));
    grid.closeSubpath();
    painter->fillPath(outside.subtracted(grid), m_shadeBrush);
    painter->setTransform(m_samplerTransform, true);
    painter->setPen(m_cellPen);
    painter->setBrush(m_cellBrush);
    for (const QRectF &cell : m_cellRects)
        painter->drawRect(cell);
    painter->setPen(m_gridPen);
    for (const QLineF &line : m_gridLines)
        painter->drawLine(line);
    painter->setPen(m_outlinePen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_gridRect);
    painter->restore();
    // The glyph's position is in scene coordinates, so it is drawn after restore() has dropped the
    // sampler transform and the clip.
    m_glyph.zoom = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    m_glyph.paint(painter);
}
