#include "orbisk/property_models/array_creation_tool_property_model.h"

#include "orbisk/models/object_filter_models.h"
#include "orbisk/widgets/plan/space_transform_cache.h"
#include "orbisk/widgets/plan/states/lumek_state_events.h"

#include "lx_objects/layout.h"

#include "tarnix_core/archive/archive_exception.h"

#include <QAbstractState>
#include <QCoreApplication>
#include <QStateMachine>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>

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

// A fixture's turn in whole degrees within one turn: a plain 16-bit cast
// of a negative sum (an anticlockwise circle) wraps at 65536, which is no
// whole number of turns, and the fixture would point elsewhere.
quint16 wholeTurn(double degrees)
{
    double within = std::fmod(std::floor(degrees), 360.0);
    if (within < 0)
        within += 360;
    return quint16(within);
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

// Layout 0, or nothing while no project is open.
Archive::ObjectPtr<Layout> firstLayout()
{
    try {
        return Archive::getObject<Layout>(0, 0);
    } catch (const Archive::archive_exception &) {
        return {};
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
            positions.push_back({at.x(), at.y(), wholeTurn(fixtureAngle + e)});
        }
        return positions;
    }
    const int columns = std::max(0, size.width());
    const int rows = std::max(0, size.height());
    positions.reserve(size_t(columns) * size_t(rows));
    const int corner = normalisedCorner(startCorner);
    const bool fromTop = corner == 3 || corner == 9;
    const bool fromLeft = corner == 3 || corner == 6;
    // Any other order lays the grid out as the horizontal snake.
    if (direction < 0 || direction > 3)
        direction = 0;
    const bool byRows = direction == 0 || direction == 2;
    const bool snake = direction == 0 || direction == 1;
    const int lines = byRows ? rows : columns;
    const int cells = byRows ? columns : rows;
    const quint16 cellAngle = wholeTurn(fixtureAngle + angle);
    // One rotation for the whole grid, with Qt's exact quarter turns.
    const QTransform rotation = QTransform().rotate(angle);
    const double cosine = rotation.m11();
    const double sine = rotation.m12();
    // One cell value reused: a fresh one per cell costs a stalled reload of
    // its freshly stored 16-bit angle on every copy into the list.
    FixtureArrayTool::Position at{0, 0, cellAngle};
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
            const double x = (c - (columns - 1) / 2.0) * pitch.width();
            const double y = (r - (rows - 1) / 2.0) * pitch.height();
            at.x = cosine * x - sine * y;
            at.y = sine * x + cosine * y;
            positions.push_back(at);
        }
    }
    return positions;
}

QSize fixtureElementGrid(const FixtureModelSpec &spec)
{
    if (spec.geometry.isEmpty())
        return QSize(1, 1);
    qint64 minX = spec.geometry.front().first, maxX = minX;
    qint64 minY = spec.geometry.front().second, maxY = minY;
    for (const auto &element : spec.geometry) {
        minX = std::min<qint64>(minX, element.first);
        maxX = std::max<qint64>(maxX, element.first);
        minY = std::min<qint64>(minY, element.second);
        maxY = std::max<qint64>(maxY, element.second);
    }
    return QSize(int(std::lround(double(maxX - minX) / 65536.0)) + 1, int(std::lround(double(maxY - minY) / 65536.0)) + 1);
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
    if (m_hooks.spaceList) {
        m_spaceFilter = std::make_unique<SpaceFilterModel>(m_hooks.transforms);
        m_spaceFilter->setSourceModel(m_hooks.spaceList);
    } else {
        m_spaceFilter.reset();
    }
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
        connect(arrayPainter, &QAbstractState::entered, this, [this] {
            m_initialising = true;
            // The room counted when the model was picked is gone or grown
            // by every edit since; the new array is weighed against today's.
            m_errorStatus->updateCapacity(m_fixtureType);
            m_errorStatus->checkCount(FixtureArray::fixtureCountOf(m_shape, m_size));
        });
        connect(arrayPainter, &QAbstractState::exited, this, [this] { reset(); });
    }
    if (rectangular)
        connect(rectangular, &QAbstractState::entered, this, [this] { enterShape(FixtureArray::RectangleShape); });
    if (circular)
        connect(circular, &QAbstractState::entered, this, [this] { enterShape(FixtureArray::CircleShape); });
}

void ArrayCreationToolPropertyModel::enterShape(int shape)
{
    m_shape = shape;
    std::vector<int> signalled;
    const int direction = shape == FixtureArray::CircleShape ? FixtureArray::Clockwise : FixtureArray::HorizontalSnake;
    if (applyOne(FixtureArrayTool::DirectionProperty, direction, signalled))
        recompute();
    emitSignals(signalled);
}

QString ArrayCreationToolPropertyModel::text() const { return tr("Fixture Array"); }

QString ArrayCreationToolPropertyModel::propertyName(int propertyId) { return FixtureArrayTool::propertyDisplayName(propertyId); }

std::vector<int32_t> ArrayCreationToolPropertyModel::properties() const
{
    std::vector<int32_t> ids;
    for (int id = FixtureArrayTool::ShapeProperty; id < FixtureArrayTool::PropertyCount; ++id)
        ids.push_back(id);
    return ids;
}

AbstractPropertyModel::Flags ArrayCreationToolPropertyModel::flags(int32_t propertyId) const
{
    switch (propertyId) {
    case FixtureArrayTool::HeightProperty:
    case FixtureArrayTool::XSpacingProperty:
    case FixtureArrayTool::YSpacingProperty:
    case FixtureArrayTool::StartCornerProperty:
        return m_shape == FixtureArray::RectangleShape ? Flags(Enabled | Visible) : Flags();
    case FixtureArrayTool::RadiusProperty:
        return m_shape == FixtureArray::CircleShape ? Flags(Enabled | Visible) : Flags();
    default:
        return Enabled | Visible;
    }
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
    case FixtureArrayTool::FixtureDimensionsProperty:
        return m_fixtureSize;
    case FixtureArrayTool::FixtureSizeProperty:
        return footprint();
    case FixtureArrayTool::FixtureWidthProperty:
        return m_fixtureSize.width();
    case FixtureArrayTool::FixtureHeightProperty:
        return m_fixtureSize.height();
    case FixtureArrayTool::FixtureShapeProperty:
        return m_fixtureShape;
    case FixtureArrayTool::XProperty:
        return m_localPosition.x();
    case FixtureArrayTool::YProperty:
        return m_localPosition.y();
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
        return int(m_angle);
    case FixtureArrayTool::FixtureAngleProperty:
        return int(m_fixtureAngle);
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
    if (propertyId == FixtureArrayTool::GlobalPositionProperty)
        return route(FixtureArrayTool::LocalPositionProperty, QVariant(toSpace(value.toPointF())));
    return route(propertyId, value);
}

bool ArrayCreationToolPropertyModel::offsetValue(int32_t propertyId, const QVariant &offset)
{
    switch (propertyId) {
    case FixtureArrayTool::XProperty:
    case FixtureArrayTool::YProperty:
    case FixtureArrayTool::XSpacingProperty:
    case FixtureArrayTool::YSpacingProperty:
        return route(propertyId, value(propertyId).toDouble() + offset.toDouble());
    case FixtureArrayTool::LocalPositionProperty:
    case FixtureArrayTool::GlobalPositionProperty:
        // Space and plan coordinates differ by a translation only.
        return route(FixtureArrayTool::LocalPositionProperty, m_localPosition + offset.toPointF());
    default:
        return false;
    }
}

bool ArrayCreationToolPropertyModel::undoRoute() const
{
    return !m_initialising && m_hooks.undoActive && m_hooks.undoActive() && m_hooks.pushChange;
}

bool ArrayCreationToolPropertyModel::route(int propertyId, const QVariant &value)
{
    if (undoRoute())
        return m_hooks.pushChange(FixtureArrayTool::Values{{propertyId, value}});
    if (!FixtureArray::isValidArrayPropertyValue(this, propertyId, value))
        return false;
    std::vector<int> signalled;
    if (!applyOne(propertyId, value, signalled))
        return false;
    afterChange(propertyId);
    emitSignals(signalled);
    return true;
}

bool ArrayCreationToolPropertyModel::setValues(const FixtureArrayTool::Values &values, bool)
{
    if (values.empty())
        return false;
    if (undoRoute())
        return m_hooks.pushChange(values);
    if (!FixtureArray::isValidArrayPropertyChange(this, values))
        return false;
    return applyValues(values);
}

void ArrayCreationToolPropertyModel::setValues(const FixtureArrayTool::Values &values) { applyValues(values); }

bool ArrayCreationToolPropertyModel::applyValue(int propertyId, const QVariant &value)
{
    std::vector<int> signalled;
    if (!applyOne(propertyId, value, signalled))
        return false;
    afterChange(propertyId);
    emitSignals(signalled);
    return true;
}

bool ArrayCreationToolPropertyModel::applyValues(const FixtureArrayTool::Values &values)
{
    FixtureArrayTool::Values changed;
    bool recomputeNeeded = false;
    for (const auto &[id, value] : values) {
        std::vector<int> ignored;
        if (applyOne(id, value, ignored)) {
            changed[id] = value;
            recomputeNeeded = recomputeNeeded || id != FixtureArrayTool::ShapeProperty;
        }
    }
    if (changed.empty())
        return false;
    if (recomputeNeeded)
        recompute();
    emit multipleValuesChanged(changed);
    return true;
}

void ArrayCreationToolPropertyModel::afterChange(int propertyId)
{
    if (propertyId != FixtureArrayTool::ShapeProperty)
        recompute();
}

void ArrayCreationToolPropertyModel::emitSignals(const std::vector<int> &ids)
{
    for (int id : ids)
        emitValueChanged(id);
}

namespace {

template <class T> T enumValue(const QVariant &value, int metaType)
{
    if (value.userType() == metaType)
        return T(value.value<int>());
    bool ok = false;
    const int converted = value.toInt(&ok);
    return ok ? T(converted) : T(0);
}

// A side the panel gives as a number; one no int can hold is refused.
bool wholeLength(const QVariant &value, int *length)
{
    const double v = value.toDouble();
    using Limits = std::numeric_limits<int>;
    if (!std::isfinite(v) || v < double(Limits::min()) || v > double(Limits::max()))
        return false;
    *length = int(v);
    return true;
}

} // namespace

bool ArrayCreationToolPropertyModel::applyOne(int propertyId, const QVariant &value, std::vector<int> &signalled)
{
    using namespace FixtureArrayTool;
    auto store = [](auto &field, auto newValue) {
        if (field == newValue)
            return false;
        field = newValue;
        return true;
    };
    auto said = [&signalled](std::initializer_list<int> ids) {
        signalled.insert(signalled.end(), ids);
        return true;
    };
    switch (propertyId) {
    case SpaceProperty: {
        const qint32 space = value.canConvert<int>() ? qint32(value.toInt()) : 0;
        if (space == m_space)
            return false;
        // The array keeps its place on the plan.
        const QPointF global = toPlan(m_localPosition);
        m_space = space;
        m_localPosition = toSpace(global);
        m_errorStatus->setSpace(m_space);
        return said({SpaceProperty, LocalPositionProperty});
    }
    case ShapeProperty: {
        // The shape changes when the painter enters the shape's own state.
        const int shape = enumValue<int>(value, FixtureArray::shapeMetaType());
        if (shape == m_shape)
            return false;
        if (shape != FixtureArray::RectangleShape && shape != FixtureArray::CircleShape)
            return false;
        if (m_hooks.stateMachine) {
            if (shape == FixtureArray::CircleShape)
                m_hooks.stateMachine->postEvent(new ActivateCircleFixtureArrayPainterEvent);
            else
                m_hooks.stateMachine->postEvent(new ActivateRectangleFixtureArrayPainterEvent);
        }
        return true;
    }
    case FixtureTypeProperty: {
        const FixtureModelKey key = value.canConvert<FixtureModelKey>() ? value.value<FixtureModelKey>() : FixtureModelKey();
        if (!store(m_fixtureType, key))
            return false;
        said({FixtureTypeProperty});
        if (m_hooks.elementGrid) {
            const QSize grid = m_hooks.elementGrid(key);
            m_elementGrid = grid.isValid() && !grid.isEmpty() ? grid : QSize(1, 1);
        }
        if (m_hooks.defaultSize) {
            const QSize size = m_hooks.defaultSize(key);
            if (!size.isEmpty() && store(m_fixtureSize, size))
                said({FixtureDimensionsProperty});
        }
        said({FixtureWidthProperty, FixtureHeightProperty, FixtureSizeProperty});
        if (m_hooks.defaultShape && store(m_fixtureShape, m_hooks.defaultShape(key)))
            said({FixtureShapeProperty});
        m_errorStatus->updateCapacity(m_fixtureType);
        return true;
    }
    case FixtureDimensionsProperty:
    case FixtureSizeProperty:
        // The tool sets the footprint of one fixture through either.
        return store(m_fixtureSize, value.toSize())
               && said({FixtureDimensionsProperty, FixtureWidthProperty, FixtureHeightProperty, FixtureSizeProperty});
    case FixtureWidthProperty: {
        int width = 0;
        return wholeLength(value, &width) && store(m_fixtureSize, QSize(width, m_fixtureSize.height()))
               && said({FixtureWidthProperty, FixtureDimensionsProperty, FixtureSizeProperty});
    }
    case FixtureHeightProperty: {
        int height = 0;
        return wholeLength(value, &height) && store(m_fixtureSize, QSize(m_fixtureSize.width(), height))
               && said({FixtureHeightProperty, FixtureDimensionsProperty, FixtureSizeProperty});
    }
    case XProperty:
        return updatePoint(m_localPosition, QPointF(value.toDouble(), m_localPosition.y()), 0)
               && said({LocalPositionProperty});
    case YProperty:
        return updatePoint(m_localPosition, QPointF(m_localPosition.x(), value.toDouble()), 0)
               && said({LocalPositionProperty});
    case LocalPositionProperty:
        return updatePoint(m_localPosition, value.toPointF(), 0) && said({LocalPositionProperty});
    case GlobalPositionProperty:
        return updatePoint(m_localPosition, toSpace(value.toPointF()), 0) && said({LocalPositionProperty});
    case SizeProperty:
        if (!updateSize(m_size, value.toSize(), 0))
            return false;
        said({SizeProperty});
        m_errorStatus->checkCount(FixtureArray::fixtureCountOf(m_shape, m_size));
        return said({WidthProperty, HeightProperty});
    case WidthProperty:
        if (!updateSize(m_size, QSize(value.toInt(), m_size.height()), 0))
            return false;
        said({SizeProperty});
        m_errorStatus->checkCount(FixtureArray::fixtureCountOf(m_shape, m_size));
        return said({WidthProperty});
    case HeightProperty:
        if (!updateSize(m_size, QSize(m_size.width(), value.toInt()), 0))
            return false;
        said({SizeProperty});
        m_errorStatus->checkCount(FixtureArray::fixtureCountOf(m_shape, m_size));
        return said({HeightProperty});
    case SpacingProperty: {
        const QSizeF spacing = value.toSizeF();
        if (fuzzyEqual(spacing.width(), m_spacing.width()) && fuzzyEqual(spacing.height(), m_spacing.height()))
            return false;
        m_spacing = spacing;
        return said({SpacingProperty});
    }
    case XSpacingProperty:
        return store(m_spacing, QSizeF(value.toDouble(), m_spacing.height())) && said({XSpacingProperty});
    case YSpacingProperty:
        return store(m_spacing, QSizeF(m_spacing.width(), value.toDouble())) && said({YSpacingProperty});
    case RadiusProperty:
        return store(m_radius, value.toDouble()) && said({RadiusProperty});
    case AngleProperty:
        return store(m_angle, quint16(qint64(value.toDouble()))) && said({AngleProperty});
    case FixtureAngleProperty:
        return store(m_fixtureAngle, quint16(qint64(value.toDouble()))) && said({FixtureAngleProperty});
    case StartCornerProperty:
        return store(m_startCorner, enumValue<int>(value, FixtureArray::edgeMetaType())) && said({StartCornerProperty});
    case DirectionProperty:
        return store(m_direction, enumValue<int>(value, FixtureArray::directionMetaType())) && said({DirectionProperty});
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
    m_positions = arrayPositions(m_shape, m_size, QSizeF(footprint()) + m_spacing, m_radius, m_angle, m_fixtureAngle,
                                 m_startCorner, m_direction);
    m_errorStatus->checkCount(FixtureArray::fixtureCountOf(m_shape, m_size));
    m_errorStatus->checkPositions(m_positions, m_localPosition);
    updateSpaceCandidates();
}

QSize ArrayCreationToolPropertyModel::footprint() const
{
    return QSize(m_fixtureSize.width() * m_elementGrid.width(), m_fixtureSize.height() * m_elementGrid.height());
}

void ArrayCreationToolPropertyModel::updateSpaceCandidates()
{
    if (!m_spaceFilter)
        return;
    const QPointF global = toPlan(m_localPosition);
    std::vector<QPointF> points;
    points.reserve(m_positions.size() + 1);
    for (const FixtureArrayTool::Position &position : m_positions)
        points.push_back(global + QPointF(position.x, position.y));
    points.push_back(global);
    try {
        m_spaceFilter->setPoints(points, m_space);
    } catch (const Archive::archive_exception &) {
        // No project open: no space can take the array.
    }
}

void ArrayCreationToolPropertyModel::setFixtureType(FixtureModelKey key)
{
    setValue(FixtureArrayTool::FixtureTypeProperty, QVariant::fromValue(key));
}

void ArrayCreationToolPropertyModel::refresh()
{
    m_errorStatus->updateCapacity(m_fixtureType);
    refreshCanvasSize();
    recompute();
}

void ArrayCreationToolPropertyModel::refreshCanvasSize()
{
    const auto layout = firstLayout();
    const QSize size = layout ? layout->canvas.size : QSize();
    if (size == m_planSize)
        return;
    m_planSize = size;
    recompute();
    emitValueChanged(FixtureArrayTool::PlanSizeProperty);
}

void ArrayCreationToolPropertyModel::reset()
{
    const auto layout = firstLayout();
    const qint32 root = layout && layout->spaceId != 0xFFFFFFFFu ? qint32(layout->spaceId) : -1;
    // Leaving the painter: no check, no history, a radius of 0 included.
    applyValue(FixtureArrayTool::LocalPositionProperty, QVariant());
    applyValue(FixtureArrayTool::SizeProperty, QSize(1, 1));
    applyValue(FixtureArrayTool::RadiusProperty, 0.0);
    applyValue(FixtureArrayTool::SpaceProperty, root);
    m_errorStatus->clear();
}

void ArrayCreationToolPropertyModel::resetToDefaults()
{
    m_shape = FixtureArray::RectangleShape;
    m_fixtureType = FixtureModelKey();
    m_fixtureSize = QSize(20, 20);
    m_fixtureShape = 0;
    m_elementGrid = QSize(1, 1);
    m_space = -1;
    m_localPosition = QPointF();
    m_size = QSize(1, 1);
    m_spacing = QSizeF(0, 0);
    m_radius = 0;
    m_angle = 0;
    m_fixtureAngle = 0;
    m_startCorner = 3;
    m_direction = 0;
    for (int32_t id : properties())
        emitValueChanged(id);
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

void ArrayPropertyChangeSet::set(int propertyId, const QVariant &value)
{
    if (!m_model || m_values.count(propertyId))
        return;
    if (value != m_model->value(propertyId))
        m_values[propertyId] = value;
}

bool ArrayPropertyChangeSet::commit()
{
    if (m_committed || !m_model || m_values.empty())
        return false;
    m_committed = true;
    // Through the tool's history once it is drawing; directly only when the
    // whole batch is valid.
    return m_model->setValues(m_values, true);
}
