#include "orbisk/property_models/array_creation_tool_property_model.h"

#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include <QAbstractState>
#include <QCoreApplication>
#include <QStateMachine>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

bool fuzzyEqual(double a, double b)
{
    if (a == 0 || b == 0)
        return std::abs(a - b) <= 1e-12;
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

QPointF rotated(const QPointF &point, double degrees)
{
    return QTransform().rotate(degrees).map(point);
}

// Single edges stand for the corner they start.
int normalisedCorner(int corner)
{
    switch (corner) {
    case 1:
    case 2:
        return 3;
    case 4:
    case 8:
        return 12;
    case 3:
    case 6:
    case 9:
    case 12:
        return corner;
    default:
        return 3;
    }
}

} // namespace

std::vector<FixtureArrayTool::Position> arrayPositions(int shape, const QSize &size, const QSizeF &pitch, double radius, double angle,
                                     double fixtureAngle, int startCorner, int direction)
{
    std::vector<FixtureArrayTool::Position> positions;
    if (shape == FixtureArray::CircleShape) {
        const int count = std::max(0, size.width());
        positions.reserve(size_t(count));
        const int step = direction == FixtureArray::Clockwise ? 1 : direction == FixtureArray::Anticlockwise ? -1 : 0;
        for (int i = 0; i < count; ++i) {
            const double e = double(step * i) * 360.0 / count + angle;
            const QPointF at = rotated(QPointF(0, -radius), e);
            positions.push_back({at.x(), at.y(), quint16(qint64(std::floor(fixtureAngle + e)))});
        }
        return positions;
    }
    const int columns = std::max(0, size.width());
    const int rows = std::max(0, size.height());
    positions.reserve(size_t(columns) * size_t(rows));
    const int corner = normalisedCorner(startCorner);
    const bool fromTop = corner == 3 || corner == 9;
    const bool fromLeft = corner == 3 || corner == 6;
    const bool byRows = direction == 0 || direction == 2;
    const bool snake = direction == 0 || direction == 1;
    const int lines = byRows ? rows : columns;
    const int cells = byRows ? columns : rows;
    const quint16 cellAngle = quint16(qint64(std::floor(fixtureAngle + angle)));
    for (int line = 0; line < lines; ++line) {
        const bool backwards = snake && (line % 2 == 1);
        for (int cell = 0; cell < cells; ++cell) {
            const int along = backwards ? cells - 1 - cell : cell;
            int c = byRows ? along : line;
            int r = byRows ? line : along;
            if (!fromLeft)
                c = columns - 1 - c;
            if (!fromTop)
                r = rows - 1 - r;
            const QPointF at = rotated(QPointF((c - (columns - 1) / 2.0) * pitch.width(),
                                               (r - (rows - 1) / 2.0) * pitch.height()),
                                       angle);
            positions.push_back({at.x(), at.y(), cellAngle});
        }
    }
    return positions;
}

ArrayCreationToolPropertyModel::ArrayCreationToolPropertyModel() : ArrayCreationToolPropertyModel(Hooks()) {}

ArrayCreationToolPropertyModel::ArrayCreationToolPropertyModel(Hooks hooks)
{
    FixtureArray::shapeMetaType();
    FixtureArray::directionMetaType();
    FixtureArray::edgeMetaType();
    FixtureArray::elementShapeMetaType();
    setHooks(std::move(hooks));
}

ArrayCreationToolPropertyModel::~ArrayCreationToolPropertyModel() = default;

void ArrayCreationToolPropertyModel::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
    auto status = m_hooks.errorHooks.remaining || m_hooks.errorHooks.spaceContains
                      ? std::make_unique<FixtureArray::ErrorStatus>(m_hooks.errorHooks)
                      : std::make_unique<FixtureArray::ErrorStatus>();
    status->setSpace(m_space);
    m_errorStatus = std::move(status);
    recompute();
}

void ArrayCreationToolPropertyModel::attachStates(QAbstractState *arrayPainter, QAbstractState *rectangular,
                                                  QAbstractState *circular)
{
    if (arrayPainter) {
        connect(arrayPainter, &QAbstractState::entered, this, [this] { m_initialising = true; });
        connect(arrayPainter, &QAbstractState::exited, this, [this] { reset(); });
    }
    if (rectangular)
        connect(rectangular, &QAbstractState::entered, this,
                [this] { emitChange(apply({{FixtureArrayTool::ShapeProperty, 0}, {FixtureArrayTool::DirectionProperty, 0}})); });
    if (circular)
        connect(circular, &QAbstractState::entered, this,
                [this] { emitChange(apply({{FixtureArrayTool::ShapeProperty, 1}, {FixtureArrayTool::DirectionProperty, 5}})); });
}

QString ArrayCreationToolPropertyModel::text() const { return tr("Fixture Array"); }

QString ArrayCreationToolPropertyModel::propertyLabel(int propertyId) { return FixtureArrayTool::propertyDisplayName(propertyId); }

std::vector<int32_t> ArrayCreationToolPropertyModel::properties() const
{
    std::vector<int32_t> ids{FixtureArrayTool::SpaceProperty, FixtureArrayTool::ShapeProperty, FixtureArrayTool::FixtureTypeProperty};
    for (int id = FixtureArrayTool::FixtureWidthProperty; id < FixtureArrayTool::PropertyCount; ++id)
        ids.push_back(id);
    return ids;
}

AbstractPropertyModel::Flags ArrayCreationToolPropertyModel::flags(int32_t propertyId) const
{
    Flags flags = Enabled | Visible;
    const bool circle = m_shape == FixtureArray::CircleShape;
    switch (propertyId) {
    case FixtureArrayTool::HeightProperty:
    case FixtureArrayTool::SpacingProperty:
    case FixtureArrayTool::XSpacingProperty:
    case FixtureArrayTool::YSpacingProperty:
    case FixtureArrayTool::StartCornerProperty:
        if (circle)
            flags = {};
        break;
    case FixtureArrayTool::RadiusProperty:
        if (!circle)
            flags = {};
        break;
    default:
        break;
    }
    return flags;
}

QVariant ArrayCreationToolPropertyModel::value(int32_t propertyId) const
{
    switch (propertyId) {
    case FixtureArrayTool::SpaceProperty:
        return m_space;
    case FixtureArrayTool::PlanSizeProperty:
        return m_planSize;
    case FixtureArrayTool::ShapeProperty:
        return m_shape;
    case FixtureArrayTool::FixtureTypeProperty:
        return QVariant::fromValue(m_fixtureType);
    case FixtureArrayTool::FixtureWidthProperty:
        return m_fixtureSize.width();
    case FixtureArrayTool::FixtureHeightProperty:
        return m_fixtureSize.height();
    case FixtureArrayTool::FixtureSizeProperty:
        return m_fixtureSize;
    case FixtureArrayTool::FixtureShapeProperty:
        return m_fixtureShape;
    case FixtureArrayTool::XProperty:
        return FixtureArray::cornerFromCentre(this, m_localPosition).x();
    case FixtureArrayTool::YProperty:
        return FixtureArray::cornerFromCentre(this, m_localPosition).y();
    case FixtureArrayTool::LocalPositionProperty:
        return m_localPosition;
    case FixtureArrayTool::GlobalPositionProperty:
        return toPlan(m_localPosition);
    case FixtureArrayTool::SizeProperty:
        return m_size;
    case FixtureArrayTool::WidthProperty:
        return m_size.width();
    case FixtureArrayTool::HeightProperty:
        return m_size.height();
    case FixtureArrayTool::SpacingProperty:
        return m_spacing;
    case FixtureArrayTool::XSpacingProperty:
        return m_spacing.width();
    case FixtureArrayTool::YSpacingProperty:
        return m_spacing.height();
    case FixtureArrayTool::RadiusProperty:
        return m_radius;
    case FixtureArrayTool::AngleProperty:
        return m_angle;
    case FixtureArrayTool::FixtureAngleProperty:
        return m_fixtureAngle;
    case FixtureArrayTool::StartCornerProperty:
        return m_startCorner;
    case FixtureArrayTool::DirectionProperty:
        return m_direction;
    default:
        return QVariant();
    }
}

bool ArrayCreationToolPropertyModel::setValue(int32_t propertyId, const QVariant &value)
{
    return setValues(FixtureArrayTool::Values{{propertyId, value}}, true);
}

bool ArrayCreationToolPropertyModel::offsetValue(int32_t propertyId, const QVariant &offset)
{
    switch (propertyId) {
    case FixtureArrayTool::LocalPositionProperty:
    case FixtureArrayTool::GlobalPositionProperty:
        return setValue(propertyId, value(propertyId).toPointF() + offset.toPointF());
    case FixtureArrayTool::AngleProperty:
    case FixtureArrayTool::FixtureAngleProperty:
    case FixtureArrayTool::RadiusProperty:
        return setValue(propertyId, value(propertyId).toDouble() + offset.toDouble());
    default:
        return false;
    }
}

bool ArrayCreationToolPropertyModel::setValues(const FixtureArrayTool::Values &values, bool)
{
    if (values.empty() || !FixtureArray::isValidArrayPropertyChange(this, values))
        return false;
    if (!m_initialising && m_hooks.undoActive && m_hooks.undoActive() && m_hooks.pushChange)
        return m_hooks.pushChange(values);
    const std::vector<int> changed = apply(values);
    emitChange(changed);
    return !changed.empty();
}

void ArrayCreationToolPropertyModel::setValues(const FixtureArrayTool::Values &values) { emitChange(apply(values)); }

void ArrayCreationToolPropertyModel::emitChange(const std::vector<int> &changed)
{
    if (changed.empty())
        return;
    if (changed.size() == 1) {
        emitValueChanged(changed.front());
        return;
    }
    FixtureArrayTool::Values change;
    for (int id : changed)
        change[id] = value(id);
    emit multipleValuesChanged(change);
}

std::vector<int> ArrayCreationToolPropertyModel::apply(const FixtureArrayTool::Values &values)
{
    std::vector<int> changed;
    for (const auto &[id, value] : values) {
        if (applyOne(id, value))
            changed.push_back(id);
    }
    if (!changed.empty())
        recompute();
    return changed;
}

bool ArrayCreationToolPropertyModel::applyOne(int propertyId, const QVariant &value)
{
    auto store = [](auto &field, auto newValue) {
        if (field == newValue)
            return false;
        field = newValue;
        return true;
    };
    switch (propertyId) {
    case FixtureArrayTool::SpaceProperty:
        if (!store(m_space, qint32(value.toInt())))
            return false;
        m_errorStatus->setSpace(m_space);
        return true;
    case FixtureArrayTool::PlanSizeProperty:
        return store(m_planSize, value.toSize());
    case FixtureArrayTool::ShapeProperty: {
        if (!store(m_shape, value.toInt()))
            return false;
        if (m_hooks.stateMachine) {
            if (m_shape == FixtureArray::CircleShape)
                m_hooks.stateMachine->postEvent(new ActivateCircleFixtureArrayPainterEvent);
            else
                m_hooks.stateMachine->postEvent(new ActivateRectangleFixtureArrayPainterEvent);
        }
        return true;
    }
    case FixtureArrayTool::FixtureTypeProperty:
        if (!store(m_fixtureType, value.value<FixtureModelKey>()))
            return false;
        m_errorStatus->updateCapacity(m_fixtureType);
        return true;
    case FixtureArrayTool::FixtureWidthProperty:
        return store(m_fixtureSize, QSize(value.toInt(), m_fixtureSize.height()));
    case FixtureArrayTool::FixtureHeightProperty:
        return store(m_fixtureSize, QSize(m_fixtureSize.width(), value.toInt()));
    case FixtureArrayTool::FixtureSizeProperty:
        return store(m_fixtureSize, value.toSize());
    case FixtureArrayTool::FixtureShapeProperty:
        return store(m_fixtureShape, value.toInt());
    case FixtureArrayTool::XProperty:
    case FixtureArrayTool::YProperty: {
        QPointF corner = FixtureArray::cornerFromCentre(this, m_localPosition);
        (propertyId == FixtureArrayTool::XProperty ? corner.rx() : corner.ry()) = value.toDouble();
        return updatePoint(m_localPosition, FixtureArray::centreFromCorner(this, corner), FixtureArrayTool::LocalPositionProperty);
    }
    case FixtureArrayTool::LocalPositionProperty:
        return updatePoint(m_localPosition, value.toPointF(), FixtureArrayTool::LocalPositionProperty);
    case FixtureArrayTool::GlobalPositionProperty:
        return updatePoint(m_localPosition, toSpace(value.toPointF()), FixtureArrayTool::LocalPositionProperty);
    case FixtureArrayTool::SizeProperty:
        return updateSize(m_size, value.toSize(), FixtureArrayTool::SizeProperty);
    case FixtureArrayTool::WidthProperty:
        return updateSize(m_size, QSize(value.toInt(), m_size.height()), FixtureArrayTool::SizeProperty);
    case FixtureArrayTool::HeightProperty:
        return updateSize(m_size, QSize(m_size.width(), value.toInt()), FixtureArrayTool::SizeProperty);
    case FixtureArrayTool::SpacingProperty:
        return store(m_spacing, value.toSizeF());
    case FixtureArrayTool::XSpacingProperty:
        return store(m_spacing, QSizeF(value.toDouble(), m_spacing.height()));
    case FixtureArrayTool::YSpacingProperty:
        return store(m_spacing, QSizeF(m_spacing.width(), value.toDouble()));
    case FixtureArrayTool::RadiusProperty:
        return store(m_radius, value.toDouble());
    case FixtureArrayTool::AngleProperty:
        return store(m_angle, quint16(qint64(value.toDouble())));
    case FixtureArrayTool::FixtureAngleProperty:
        return store(m_fixtureAngle, quint16(qint64(value.toDouble())));
    case FixtureArrayTool::StartCornerProperty:
        return store(m_startCorner, value.toInt());
    case FixtureArrayTool::DirectionProperty:
        return store(m_direction, value.toInt());
    default:
        return false;
    }
}

bool ArrayCreationToolPropertyModel::updatePoint(QPointF &held, const QPointF &value, int)
{
    if (fuzzyEqual(held.x(), value.x()) && fuzzyEqual(held.y(), value.y()))
        return false;
    held = value;
    return true;
}

bool ArrayCreationToolPropertyModel::updateSize(QSize &held, const QSize &value, int)
{
    if (held == value)
        return false;
    held = value;
    return true;
}

void ArrayCreationToolPropertyModel::recompute()
{
    const QSizeF pitch = QSizeF(m_fixtureSize) + m_spacing;
    m_positions = arrayPositions(m_shape, m_size, pitch, m_radius, m_angle, m_fixtureAngle, m_startCorner, m_direction);
    m_errorStatus->checkCount(FixtureArray::fixtureCountOf(m_shape, m_size));
    m_errorStatus->checkPositions(m_positions, m_localPosition);
}

void ArrayCreationToolPropertyModel::setFixtureType(FixtureModelKey key)
{
    FixtureArrayTool::Values change{{FixtureArrayTool::FixtureTypeProperty, QVariant::fromValue(key)}};
    if (m_hooks.defaultSize) {
        const QSize size = m_hooks.defaultSize(key);
        if (!size.isEmpty())
            change[FixtureArrayTool::FixtureSizeProperty] = size;
    }
    if (m_hooks.defaultShape)
        change[FixtureArrayTool::FixtureShapeProperty] = m_hooks.defaultShape(key);
    emitChange(apply(change));
}

void ArrayCreationToolPropertyModel::refresh()
{
    m_errorStatus->updateCapacity(m_fixtureType);
    recompute();
}

void ArrayCreationToolPropertyModel::reset()
{
    emitChange(apply({{FixtureArrayTool::LocalPositionProperty, QPointF()},
                      {FixtureArrayTool::SizeProperty, QSize(1, 1)},
                      {FixtureArrayTool::RadiusProperty, 0.0},
                      {FixtureArrayTool::SpaceProperty, -1}}));
    m_errorStatus->clearCountError();
}

FixtureArrayTool::Settings ArrayCreationToolPropertyModel::arrayParameters() const
{
    FixtureArrayTool::Settings settings;
    settings.kind = m_shape;
    settings.modelKey = m_fixtureType;
    settings.symbolSize = m_fixtureSize;
    settings.spaceId = m_space;
    settings.originX = m_localPosition.x();
    settings.originY = m_localPosition.y();
    settings.gridSize = m_size;
    return settings;
}

QPointF ArrayCreationToolPropertyModel::toPlan(const QPointF &local) const
{
    if (!m_hooks.transforms || m_space < 0)
        return local;
    return m_hooks.transforms->transform(m_space).map(local);
}

QPointF ArrayCreationToolPropertyModel::toSpace(const QPointF &global) const
{
    if (!m_hooks.transforms || m_space < 0)
        return global;
    return m_hooks.transforms->mapToSpace(global, m_space);
}
