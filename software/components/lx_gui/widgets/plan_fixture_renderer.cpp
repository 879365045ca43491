#include "lx_gui/widgets/plan_fixture_renderer.h"

#include "lx_gui/widgets/plan_fixture.h"

#include "lx_objects/fixture_instance.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

QColor sourceOver(const QColor &destination, const QColor &source)
{
    const double as = source.alphaF();
    const double ad = destination.alphaF();
    const double a = as + ad * (1 - as);
    auto channel = [&](double cs, double cd) { return cs * as + cd * ad * (1 - as); };
    return QColor::fromRgbF(channel(source.redF(), destination.redF()), channel(source.greenF(), destination.greenF()),
                            channel(source.blueF(), destination.blueF()), a);
}

QColor paleTint(const QColor &colour)
{
    if (!colour.isValid())
        return QColor(Qt::white);
    QColor pale = colour;
    pale.setAlphaF(0.25);
    return sourceOver(QColor(Qt::white), pale);
}

// --- Brush

PlanFixtureBrush::PlanFixtureBrush() { PlanFixtureBrush::setColour(QColor()); }

void PlanFixtureBrush::setFixtureData(const FixtureInstance &) {}

void PlanFixtureBrush::setShape(uint32_t) {}

void PlanFixtureBrush::paintFrame(QPainter *, const PlanFixturePaintOptions &) {}

void PlanFixtureBrush::setColour(const QColor &colour)
{
    // Every brush starts with the black pen: share one.
    static const QPen black(QBrush(Qt::black), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    if (colour.isValid())
        m_pen = QPen(QBrush(colour), 0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    else
        m_pen = black;
}

// --- Renderer

namespace {

struct Accent
{
    QColor colour{0, 170, 0};
    QPen pen{QBrush(QColor(0, 170, 0)), 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin};
    QBrush brush{QColor(0, 170, 0)};
};

Accent &accent()
{
    static Accent value;
    return value;
}

} // namespace

PlanFixtureRenderer::PlanFixtureRenderer(Gui::PlanFeedback *feedback, std::unique_ptr<PlanFixtureBrush> brush,
                                         PlanFixture *item)
    : m_feedback(feedback), m_brush(std::move(brush)), m_item(item)
{
    if (!m_brush)
        m_brush = std::make_unique<PlanFixtureBrush>();
}

PlanFixtureRenderer::~PlanFixtureRenderer() = default;

void PlanFixtureRenderer::setModel(const PlanFixtureGeometry &geometry, bool preview, const QSizeF &size,
                                   const std::vector<uint32_t> &elementIds)
{
    m_brush->setShape(geometry.round ? 1 : 0);
    m_kind = geometry.kind;
    m_preview = preview;
    std::vector<std::pair<int32_t, int32_t>> cells;
    cells.reserve(size_t(geometry.cells.size()));
    for (const auto &cell : geometry.cells)
        cells.emplace_back(cell.first, cell.second);
    setFixtureData(cells, elementIds);
    setSize(size);
}

QRectF PlanFixtureRenderer::boundingRect() const
{
    return m_highlighted ? m_bounds.adjusted(-1, -1, 1, 1) : m_bounds;
}

void PlanFixtureRenderer::paint(QPainter *painter, const QPalette &palette, bool selected, bool selectable)
{
    if (!painter)
        return;
    PlanFixturePaintOptions options;
    options.rect = m_bounds;
    options.position = m_bounds.topLeft();
    options.size = m_bounds.size();
    options.palette = palette;
    options.flags = PlanFixturePaintOptions::Always;
    if (selectable)
        options.flags |= PlanFixturePaintOptions::Selectable;
    if (selected)
        options.flags |= PlanFixturePaintOptions::Selected;
    if (m_highlighted)
        options.flags |= PlanFixturePaintOptions::Highlighted;
    if (m_mode == 1)
        options.flags |= PlanFixturePaintOptions::Mode1;
    else if (m_mode == 2)
        options.flags |= PlanFixturePaintOptions::Mode2;
    else if (m_mode == 3)
        options.flags |= PlanFixturePaintOptions::Mode3;
    options.rotation = m_item ? m_item->rotation() : 0;
    options.levelOfDetail = QStyleOptionGraphicsItem::levelOfDetailFromTransform(painter->worldTransform());
    paintShape(painter, options);
}

void PlanFixtureRenderer::setHighlighted(bool highlighted)
{
    if (highlighted == m_highlighted)
        return;
    if (m_item)
        m_item->announceGeometryChange();
    m_highlighted = highlighted;
    refreshFeedback(true);
    if (m_item)
        m_item->update();
}

void PlanFixtureRenderer::setFixture(const FixtureInstance &instance, uint32_t dbId)
{
    m_brush->setFixtureData(instance);
    const auto space = Archive::getObject<Space>(instance.location.spaceId, dbId);
    const uint32_t colour = space ? space->colour : 0;
    m_brush->setColour(colour ? QColor::fromRgba(colour) : QColor());
    setSize(QSizeF(instance.width, instance.height));
}

bool PlanFixtureRenderer::isElementSelected(uint32_t elementId) const
{
    return m_item && m_item->isElementSelected(elementId);
}

bool PlanFixtureRenderer::itemFlag() const { return m_item && m_item->showsElementSelection(); }

void PlanFixtureRenderer::setAccentColour(const QColor &colour)
{
    Accent &value = accent();
    value.colour = colour;
    value.pen = QPen(QBrush(colour), 10, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    value.brush = QBrush(colour);
}

QColor PlanFixtureRenderer::accentColour() { return accent().colour; }
QPen PlanFixtureRenderer::accentPen() { return accent().pen; }
QBrush PlanFixtureRenderer::accentBrush() { return accent().brush; }
