/*
 * Paints from back to front: fixtures, the path through them, the outline, the handle and finally
 * the glyph, each covering what came before. Positions, sizes and the error status are read from
 * the model on every paint, so nothing about them can go stale. The space's colour alone is
 * cached, and it is looked up again when the model reports a change of space. The pens for
 * fixtures, path and outline are cosmetic, which keeps their width the same at every zoom.
 */
#include "orbisk/widgets/plan/array_creation_tool_painter.h"

#include "orbisk/property_models/array_creation_tool_property_model.h"
#include "orbisk/shell/resize_cursor_glyph.h"
#include "orbisk/widgets/plan/array_rotation_handle.h"

#include "lumek_style/lumek_style.h"

#include "tarnix_widgets/dpi.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QTransform>

#include <cmath>

namespace {

// Draws n - 1 lines for n points, and nothing for fewer than two. As each line is a stroke of its
// own, a dotted pattern starts afresh at every point.
void strokeSegments(QPainter *painter, const QPolygonF &points)
{
    for (int i = 1; i < points.size(); ++i)
        painter->drawLine(points[i - 1], points[i]);
}

} // namespace

ArrayCreationToolPainter::ArrayCreationToolPainter(const ResizeCursorGlyph *glyph, const QPainterPath *outline,
                                                   const ArrayRotationHandle *handle,
                                                   ArrayCreationToolPropertyModel *model,
                                                   std::function<quint32(qint32 spaceId)> spaceColourOf)
    : m_model(model), m_glyph(glyph), m_outline(outline), m_handle(handle), m_spaceColourOf(std::move(spaceColourOf))
{
    // Without a model nothing is connected and the colour stays 0. updateSpaceColour() uses the
    // model untested, so it must not be reached in that case.
    if (!m_model)
        return;
    // A space can change alone or within a batch, and each has its own signal, so both are
    // watched.
    connect(m_model, &AbstractPropertyModel::valueChanged, this, [this](int id, const QVariant &) {
        if (id == FixtureArrayTool::SpaceProperty)
            updateSpaceColour();
    });
    connect(m_model, &ArrayCreationToolProperties::multipleValuesChanged, this, [this](const FixtureArrayTool::Values &values) {
        if (values.count(FixtureArrayTool::SpaceProperty))
            updateSpaceColour();
    });
    // The signals tell of later changes only, so the present space is looked up once here.
    updateSpaceColour();
}

ArrayCreationToolPainter::~ArrayCreationToolPainter() = default;

void ArrayCreationToolPainter::updateSpaceColour()
{
    const qint32 space = m_model->value(FixtureArrayTool::SpaceProperty).toInt();
    // Space 0 is a real space, and a negative number means none. A result of 0 stands for no
    // colour throughout the painter.
    m_spaceColour = space >= 0 && m_spaceColourOf ? m_spaceColourOf(space) : 0;
}

void ArrayCreationToolPainter::paint(QPainter *painter, const QPalette &palette) const
{
    // paintFixtures() casts the style again and uses it untested, so this check is what keeps a
    // null style out. Under another style the outline, handle and glyph are still drawn.
    if (m_model && qobject_cast<LumekStyle *>(QApplication::style()))
        paintFixtures(painter, palette);
    paintOutline(painter, palette);
    if (m_handle)
        m_handle->paint(painter, palette);
    if (m_glyph)
        m_glyph->paint(painter);
}

void ArrayCreationToolPainter::paintFixtures(QPainter *painter, const QPalette &palette) const
{
    const auto *style = qobject_cast<LumekStyle *>(QApplication::style());
    QColor normal = palette.color(QPalette::AlternateBase);
    normal.setAlpha(128);
    const QColor outside = style->palette().colour(LumekStyle::Negative);
    const QColor overflow = palette.color(QPalette::Text);
    const QColor spaceColour = m_spaceColour ? QColor::fromRgba(m_spaceColour) : QColor();
    QPen outlinePen(m_spaceColour ? spaceColour : palette.color(QPalette::WindowText), 0, Qt::SolidLine,
                    Qt::SquareCap, Qt::BevelJoin);
    outlinePen.setCosmetic(true);

    // The same offsets are added to two origins: the global one says where a fixture is drawn, the
    // local one is used to ask whether it lies inside the space.
    const QPointF origin = m_model->value(FixtureArrayTool::GlobalPositionProperty).toPointF();
    const QPointF local = m_model->value(FixtureArrayTool::LocalPositionProperty).toPointF();
    const int shape = m_model->value(FixtureArrayTool::FixtureShapeProperty).toInt();
    const QSizeF size = m_model->value(FixtureArrayTool::FixtureSizeProperty).toSizeF();
    const FixtureArray::ErrorStatus *status = m_model->errorStatus();
    // With no status the capacity is 0, so every fixture is painted as overflow.
    const quint64 capacity = status ? status->capacity() : 0;
    // Centred on (0, 0) so that a fixture turns about its own middle: 60 by 30 gives a cell from
    // (-30, -15) to (30, 15).
    const QRectF cell(-size.width() / 2, -size.height() / 2, size.width(), size.height());
    const std::vector<FixtureArrayTool::Position> &positions = m_model->positions();

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(outlinePen);
    bool overflowing = false;
    for (size_t i = 0; i < positions.size(); ++i) {
        const FixtureArrayTool::Position &p = positions[i];
        const QPointF at = origin + QPointF(p.x, p.y);
        bool outsideHere = false;
        // With a capacity of 10, indexes 0 to 9 fit and index 10 is the first to overflow. The
        // flag then stays set, which also skips the space test for the rest, so overflow wins over
        // outside.
        if (!overflowing && i >= capacity)
            overflowing = true;
        if (!overflowing && status && !status->isInsideSpace(local + QPointF(p.x, p.y)))
            outsideHere = true;
        painter->setBrush(overflowing ? overflow : outsideHere ? outside : normal);
        if (shape == 0)
            painter->drawPolygon(QTransform().translate(at.x(), at.y()).rotate(p.angle).map(QPolygonF(cell)));
        else
            painter->drawEllipse(cell.translated(at));
    }

    // front() on an empty vector is undefined, so marker and path both depend on this test.
    if (!positions.empty()) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(overflow);
        const QPointF first = origin + QPointF(positions.front().x, positions.front().y);
        // The marker on the first fixture is a fifth of its size in whole units: 62 by 33 gives 12
        // by 7. A side under 2.5 rounds to 0. It turns with the array's angle, not with the
        // fixture's own.
        const double mw = std::round(size.width() / 5), mh = std::round(size.height() / 5);
        const double angle = m_model->value(FixtureArrayTool::AngleProperty).toDouble();
        painter->drawPolygon(QTransform()
                                 .translate(first.x(), first.y())
                                 .rotate(angle)
                                 .map(QPolygonF(QRectF(-mw / 2, -mh / 2, mw, mh))));
        // Stroked one segment at a time: a wide dotted line over thousands of
        // points is far slower to fill as one outline.
        QPolygonF path;
        path.reserve(int(positions.size()));
        path << first;
        for (size_t i = 1; i < positions.size(); ++i)
            path << origin + QPointF(positions[i].x, positions[i].y);
        painter->setBrush(Qt::NoBrush);
        // The solid line goes down first so that the space's colour shows through the gaps of the
        // dotted one.
        if (m_spaceColour) {
            QPen solid(spaceColour, 2, Qt::SolidLine);
            solid.setCosmetic(true);
            painter->setPen(solid);
            strokeSegments(painter, path);
        }
        QPen dotted(overflow, 2, Qt::DotLine);
        dotted.setCosmetic(true);
        painter->setPen(dotted);
        strokeSegments(painter, path);
    }
    painter->restore();
}

void ArrayCreationToolPainter::paintOutline(QPainter *painter, const QPalette &palette) const
{
    if (!m_outline)
        return;
    painter->save();
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, true);
    // Drawn solid beneath the dashes, so the gaps show this colour and the outline stands out on
    // any background.
    QPen base(palette.color(QPalette::Base), dpiScaled(2), Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    base.setCosmetic(true);
    painter->setPen(base);
    painter->drawPath(*m_outline);
    QPen dashed(palette.color(QPalette::Button), dpiScaled(2), Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    dashed.setCosmetic(true);
    painter->setPen(dashed);
    painter->drawPath(*m_outline);
    painter->restore();
}
