/*
 * Draws a plan symbol as one cell or as many, with fills taken from live feedback. drawItem()
 * gathers the item's state into option bits and passes them to the renderer's draw(), which has
 * the brush paint each cell; the composite renderer adds an outline. setModel() stores the
 * geometry and calls setSize(), which works out the rectangle and the hit path that later calls
 * rely on. refreshCell() takes new values only when an element's change count has moved or the
 * caller forces it.
 */
#include "lx_gui/widgets/plan_fixture_renderer.h"

#include "lx_objects/fixture_instance.h"

#include <QGraphicsItem>
#include <QPainter>
#include <QPolygonF>
#include <QStyleOptionGraphicsItem>

#include <cmath>

void cellStateFromFeedback(PlanFixtureCellState &state, const Gui::FeedbackElement &feedback)
{
    // The level is held to 0 to 100, so the scale below stays between 0 and 1 and no channel can
    // exceed 255.
    state.level = qBound(0, int(feedback.intensity()), 100);
    // Without a colour the element counts as white, so its intensity shows as a shade of grey.
    const QColor colour = feedback.colour().value_or(QColor(Qt::white));
    if (state.level == 0) {
        state.fill = QColor(Qt::black);
    } else {
        const double scale = state.level / 100.0;
        // At level 50 a colour of (200, 100, 0) becomes (100, 50, 0).
        state.fill = QColor(int(std::lround(colour.red() * scale)), int(std::lround(colour.green() * scale)),
                            int(std::lround(colour.blue() * scale)));
    }
    state.flags = feedback.colourTemperature().first ? 1u : 0u;
}

void LumekPlanFixture::takeInstance(const FixtureInstance &instance)
{
    m_shape = instance.shape;
}

void LumekPlanFixture::addCellToPath(const QRectF &cell, QPainterPath &path) const
{
    // Must choose as drawCell() does, or the hit area would differ from what is painted.
    if (m_shape != 0)
        path.addEllipse(cell);
    else
        path.addRect(cell);
}

void LumekPlanFixture::setSpaceColour(const QColor &colour)
{
    if (!colour.isValid()) {
        m_spaceColour = QColor(Qt::white);
        return;
    }
    // A quarter of the colour and three quarters white: 0 becomes 191, 100 becomes 216 and 255
    // stays 255. The tint is therefore always pale, and alpha is not carried over.
    const auto mix = [](int c) { return int(std::lround(c * 0.25 + 255 * 0.75)); };
    m_spaceColour = QColor(mix(colour.red()), mix(colour.green()), mix(colour.blue()));
}

void LumekPlanFixture::drawCell(QPainter &painter, const PlanFixtureDrawOption &option,
                                const PlanFixtureCellState &state) const
{
    // No pen, so the fill ends at the cell's edge and adds no line width.
    painter.setPen(Qt::NoPen);
    painter.setBrush(state.fill);
    if (m_shape != 0)
        painter.drawEllipse(option.rect);
    else
        painter.drawRect(option.rect);
    if (option.bits & PlanFixtureDrawOption::ElementSelected) {
        painter.setBrush(Qt::NoBrush);
        // Width 0 makes a cosmetic pen, one pixel wide at any zoom. The selection frame is a
        // rectangle even for round cells, drawn half a unit inside the edge.
        painter.setPen(QPen(option.palette.color(QPalette::Highlight), 0));
        painter.drawRect(option.rect.adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

void LumekPlanFixture::drawOutline(QPainter &painter, const PlanFixtureDrawOption &option) const
{
    const bool selected = option.bits & PlanFixtureDrawOption::Selected;
    painter.setBrush(Qt::NoBrush);
    // darker(300) cuts the brightness to a third, so a white space colour of 255 gives an outline
    // of 85.
    painter.setPen(QPen(selected ? option.palette.color(QPalette::Highlight) : m_spaceColour.darker(300), 0));
    painter.drawRect(option.rect);
}

PlanFixtureRenderer::PlanFixtureRenderer(QObject *feedbackSource, QGraphicsItem *item)
    : m_source(qobject_cast<PlanFixtureFeedbackSource *>(feedbackSource)), m_item(item)
{
}

PlanFixtureRenderer::~PlanFixtureRenderer() = default;

void PlanFixtureRenderer::drawItem(QPainter &painter, const QPalette &palette, bool selected, bool selectable)
{
    PlanFixtureDrawOption option;
    option.bits = PlanFixtureDrawOption::Plan;
    if (selectable)
        option.bits |= PlanFixtureDrawOption::Selectable;
    if (selected)
        option.bits |= PlanFixtureDrawOption::Selected;
    if (m_feedbackShown)
        option.bits |= PlanFixtureDrawOption::FeedbackShown;
    static const quint32 highlight[] = {0, PlanFixtureDrawOption::HighlightOne, PlanFixtureDrawOption::HighlightTwo,
                                        PlanFixtureDrawOption::HighlightThree};
    // The mode is the index into the table, so the range is checked first. Mode 0 and values
    // outside the range add no bit.
    if (m_highlightMode >= 0 && m_highlightMode <= 3)
        option.bits |= highlight[m_highlightMode];
    option.rect = m_rect;
    option.palette = palette;
    option.rotation = m_item ? m_item->rotation() : 0;
    draw(painter, option);
}

void PlanFixtureRenderer::setFeedbackShown(bool shown)
{
    if (shown == m_feedbackShown)
        return;
    m_feedbackShown = shown;
    // The flag is set first, because updateFeedback() does nothing while feedback is hidden.
    // Forced, since the counts may agree although the values were never shown. Switching off reads
    // nothing and only repaints.
    updateFeedback(true);
    if (m_item)
        m_item->update();
}

void PlanFixtureRenderer::applyInstance(const FixtureInstance &instance, quint32 spaceColour)
{
    // The shape must reach the brush before setSize(), which builds the path from it.
    m_brush.takeInstance(instance);
    m_brush.setSpaceColour(spaceColour == 0 ? QColor() : QColor::fromRgba(spaceColour));
    setSize(QSize(instance.width, instance.height));
}

bool PlanFixtureRenderer::refreshCell(quint32 elementId, quint32 &serial, PlanFixtureCellState &state, bool force)
{
    Gui::FeedbackElement *feedback = m_source ? m_source->elementFeedback(elementId) : nullptr;
    if (!feedback)
        return false;
    // The serial belongs to the caller's cell, so each cell keeps track of its own element.
    const quint32 current = feedback->changeCount();
    if (current == serial && !force)
        return false;
    serial = current;
    feedback->refresh();
    cellStateFromFeedback(state, *feedback);
    return true;
}

namespace {

qreal planLevelOfDetail(const QPainter &painter)
{
    // The painter's current scale, about 2 when the plan is shown at twice its size.
    return QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter.worldTransform());
}

} // namespace

void SimplePlanFixture::setModel(const PlanFixtureGeometry &geometry, bool preview, QSize size,
                                 const QVector<quint32> &elementIds)
{
    m_brush.setModel(geometry);
    m_kind = geometry.kind;
    m_preview = preview;
    // Needs m_preview, which decides between corner and centre placement, so it comes after it.
    setSize(size);
    m_elementId = elementIds.isEmpty() ? -1 : qint32(elementIds.front());
}

void SimplePlanFixture::setSize(QSize size)
{
    // Dividing by 2.0 keeps half units of the whole-number size: 30 by 11 starts at (-15, -5.5).
    m_rect = m_preview ? QRectF(QPointF(-0.5, -0.5), QSizeF(size))
                       : QRectF(-size.width() / 2.0, -size.height() / 2.0, size.width(), size.height());
    m_path = QPainterPath();
    m_brush.addCellToPath(m_rect, m_path);
}

bitvector SimplePlanFixture::elementsIn(const QRectF &, const QTransform &, int) const
{
    bitvector set(Gui::PlanFeedback::Capacity);
    // The sign is tested before the cast, as -1 would turn into a very large index.
    if (m_elementId >= 0 && quint32(m_elementId) < set.size())
        set.setBit(quint32(m_elementId), false);
    return set;
}

bool SimplePlanFixture::updateFeedback(bool force)
{
    if (!m_feedbackShown || m_elementId < 0)
        return false;
    return refreshCell(quint32(m_elementId), m_serial, m_state, force);
}

void SimplePlanFixture::draw(QPainter &painter, const PlanFixtureDrawOption &option)
{
    // A copy, so the caller's option keeps its own values.
    PlanFixtureDrawOption cell = option;
    cell.rect = m_rect;
    cell.levelOfDetail = planLevelOfDetail(painter);
    m_brush.drawCell(painter, cell, m_state);
}

void CompositePlanFixture::setModel(const PlanFixtureGeometry &geometry, bool preview, QSize size,
                                    const QVector<quint32> &elementIds)
{
    m_brush.setModel(geometry);
    m_kind = geometry.kind;
    m_preview = preview;
    m_cells = geometry.cells;
    m_elementIds = elementIds;
    // Serials and states follow the number of elements, not of cells. Loops that use both lists
    // therefore stop at the shorter one.
    m_serials.assign(size_t(m_elementIds.size()), 0);
    m_states.assign(size_t(m_elementIds.size()), PlanFixtureCellState());
    // Comes last, since it reads the cells and the preview flag.
    setSize(size);
}

QRectF CompositePlanFixture::cellRect(int cell) const
{
    const auto &at = m_cells[cell];
    // Offsets count in 65536ths of a cell: at a width of 20, 32768 lies 10 to the right.
    return QRectF(m_cellSize.width() * double(at.first) / 65536.0, m_cellSize.height() * double(at.second) / 65536.0,
                  m_cellSize.width(), m_cellSize.height());
}

void CompositePlanFixture::setSize(QSize size)
{
    // Stored first because cellRect() reads it. It is the size of one cell, and the whole symbol
    // grows with the number and position of the cells.
    m_cellSize = size;
    m_path = QPainterPath();
    QRectF bounds;
    for (int i = 0; i < m_cells.size(); ++i) {
        const QRectF cell = cellRect(i);
        m_brush.addCellToPath(cell, m_path);
        bounds = bounds.united(cell);
    }
    if (m_preview) {
        // A preview is moved by half a unit only and is not centred.
        m_rect = bounds.translated(-0.5, -0.5);
        m_path.translate(-0.5, -0.5);
        return;
    }
    m_rect = m_path.boundingRect();
    // Half the extent in each direction: a symbol from 0 to 60 ends at -30 to 30.
    const QPointF shift(-m_rect.width() / 2, -m_rect.height() / 2);
    m_rect.translate(shift);
    m_path.translate(shift);
}

qint32 CompositePlanFixture::elementAt(const QPointF &point, const QTransform &transform) const
{
    const QPointF local = transform.inverted().map(point);
    // A cell without an element id cannot be hit.
    for (int i = 0; i < m_cells.size() && i < m_elementIds.size(); ++i) {
        const QRectF offset = cellRect(i);
        // Truncation goes towards zero, so a left edge of -20.5 becomes -20 and one of 20.5
        // becomes 20.
        const QRectF cell(std::trunc(m_rect.left() + offset.left()), std::trunc(m_rect.top() + offset.top()),
                          m_cellSize.width(), m_cellSize.height());
        if (cell.contains(local))
            return qint32(m_elementIds[i]);
    }
    return -1;
}

bitvector CompositePlanFixture::elementsIn(const QRectF &rect, const QTransform &transform, int mode) const
{
    bitvector set(Gui::PlanFeedback::Capacity);
    if (mode != 0 && mode != 1)
        return set;
    for (int i = 0; i < m_cells.size() && i < m_elementIds.size(); ++i) {
        const QRectF offset = cellRect(i);
        const QRectF cell(m_rect.left() + offset.left(), m_rect.top() + offset.top(), m_cellSize.width(),
                          m_cellSize.height());
        const QPolygonF mapped = transform.map(QPolygonF(cell));
        bool hit = false;
        if (mode == 0) {
            // Stays true only if all four mapped corners lie inside, so a cell that is partly
            // covered is left out.
            hit = true;
            for (const QPointF &corner : {cell.topLeft(), cell.topRight(), cell.bottomLeft(), cell.bottomRight()})
                hit = hit && rect.contains(transform.map(corner));
        } else {
            hit = !mapped.intersected(QPolygonF(rect)).isEmpty() || rect.contains(mapped.boundingRect());
        }
        // Ids beyond the set's capacity are passed over, because the set has no bit for them.
        if (hit && m_elementIds[i] < set.size())
            set.setBit(m_elementIds[i], false);
    }
    return set;
}

bool CompositePlanFixture::updateFeedback(bool force)
{
    if (!m_feedbackShown)
        return false;
    bool changed = false;
    // Refreshes first and combines afterwards; the other way round, the first change would stop
    // the remaining cells from being read.
    for (int i = 0; i < m_elementIds.size(); ++i)
        changed = refreshCell(m_elementIds[i], m_serials[size_t(i)], m_states[size_t(i)], force) || changed;
    return changed;
}

void CompositePlanFixture::draw(QPainter &painter, const PlanFixtureDrawOption &option)
{
    PlanFixtureDrawOption cell = option;
    cell.levelOfDetail = planLevelOfDetail(painter);
    cell.bits |= PlanFixtureDrawOption::Cell | PlanFixtureDrawOption::FirstCell;
    bool showSelection = false;
    // Null when there is no item or it cannot answer selection queries. showSelection then stays
    // false, which protects the use of item in the loop.
    auto *item = dynamic_cast<PlanFixtureSelectionQuery *>(m_item);
    if ((option.bits & PlanFixtureDrawOption::Selectable) && !m_elementIds.isEmpty() && item)
        showSelection = item->showsElementSelection();
    static const PlanFixtureCellState dark;
    for (int i = 0; i < m_cells.size() && i < m_elementIds.size(); ++i) {
        if (showSelection && item->isElementSelected(m_elementIds[i]))
            cell.bits |= PlanFixtureDrawOption::ElementSelected;
        const QRectF offset = cellRect(i);
        cell.rect = QRectF(m_rect.topLeft() + offset.topLeft(), offset.size());
        // Hidden feedback draws the default state, while the stored states remain for the next
        // time it is shown.
        m_brush.drawCell(painter, cell, m_feedbackShown ? m_states[size_t(i)] : dark);
        cell.bits &= ~quint32(PlanFixtureDrawOption::ElementSelected | PlanFixtureDrawOption::FirstCell);
    }
    cell.rect = m_rect;
    // The outline gets back the caller's bits, without the cell marks, and is drawn after the
    // cells so that they do not cover it.
    cell.bits = option.bits;
    m_brush.drawOutline(painter, cell);
}
