#include "orbisk/commands/operations/fixture_array_tool.h"

#include "lx_gui/operations/capacity_warning.h"
#include "lx_gui/plan/space_outline.h"

#include <QCoreApplication>
#include <QMetaType>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace FixtureArrayTool {

quint64 Settings::fixtureCount() const
{
    if (kind == Rectangular)
        return quint64(std::max(0, gridSize.width())) * quint64(std::max(0, gridSize.height()));
    if (kind == Circular)
        return quint64(std::max(0, gridSize.width()));
    return 1;
}

QString propertyDisplayName(int property)
{
    static const char *const names[] = {
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Space"),
        nullptr,
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Shape"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Type"),
        nullptr,
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Width"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Height"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Size"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Shape"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "X"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Y"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Local Position"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Global Position"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Size"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Width"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Height"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Spacing"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "X Spacing"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Y Spacing"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Radius"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Angle"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Fixture Angle"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Start Corner"),
        QT_TRANSLATE_NOOP("ArrayCreationToolPropertyModel", "Direction"),
    };
    if (property < 0 || size_t(property) >= sizeof names / sizeof names[0] || !names[property])
        return QString();
    return QCoreApplication::translate("ArrayCreationToolPropertyModel", names[property]);
}

bool isValidArrayPropertyValue(int property, const QVariant &value, int shape)
{
    bool ok = false;
    switch (property) {
    case WidthProperty:
    case HeightProperty: {
        const int number = value.toInt(&ok);
        return ok && number >= 0;
    }
    case RadiusProperty: {
        const double radius = value.toDouble(&ok);
        return ok && std::isfinite(radius) && radius > 0;
    }
    case AngleProperty:
    case FixtureAngleProperty: {
        // Taken as the tool stores it, unsigned: -1 is 65535.
        const double angle = value.toDouble(&ok);
        return ok && std::isfinite(angle) && quint16(qint64(angle)) < 360;
    }
    case XProperty:
    case YProperty:
    case XSpacingProperty:
    case YSpacingProperty: {
        // A position that is no number would be written into the project.
        const double number = value.toDouble(&ok);
        return ok && std::isfinite(number);
    }
    case LocalPositionProperty:
    case GlobalPositionProperty: {
        const QPointF point = value.toPointF();
        return std::isfinite(point.x()) && std::isfinite(point.y());
    }
    case SpacingProperty: {
        const QSizeF spacing = value.toSizeF();
        return std::isfinite(spacing.width()) && std::isfinite(spacing.height());
    }
    case StartCornerProperty: {
        // The four corners and the single edges that stand for them; the
        // layout knows no other start.
        const int corner = value.toInt(&ok);
        return ok && (corner == 1 || corner == 2 || corner == 3 || corner == 4 || corner == 6 || corner == 8 ||
                      corner == 9 || corner == 12);
    }
    case DirectionProperty: {
        const int direction = value.toInt(&ok);
        if (!ok)
            return false;
        if (shape == Rectangular)
            return direction < 4;
        if (shape == Circular)
            return direction == 5 || direction == 6;
        return false;
    }
    default:
        return true;
    }
}

} // namespace FixtureArrayTool

ArrayCreationToolProperties::ArrayCreationToolProperties(QObject *parent) : AbstractPropertyModel(parent) {}
ArrayCreationToolProperties::~ArrayCreationToolProperties() = default;

namespace FixtureArray {

namespace {

int registerEnum(const char *name)
{
    // Stored as a plain 4-byte integer under the name.
    return qRegisterMetaType<int>(name);
}

const char *pick(int value, std::initializer_list<std::pair<int, const char *>> table)
{
    for (const auto &[key, text] : table) {
        if (key == value)
            return text;
    }
    return nullptr;
}

QString translated(const char *text)
{
    return text ? QObject::tr(text) : QString();
}

} // namespace

int shapeMetaType()
{
    static const int id = registerEnum("FixtureArray::Shape");
    return id;
}

int directionMetaType()
{
    static const int id = registerEnum("FixtureArray::Direction");
    return id;
}

int edgeMetaType()
{
    static const int id = registerEnum("Tarnix::Edge");
    return id;
}

int elementShapeMetaType()
{
    static const int id = qRegisterMetaType<FixtureInstance::ElementShape>("ElementShape");
    return id;
}

QString shapeName(int shape)
{
    return translated(pick(shape, {{0, QT_TR_NOOP("Rectangle")}, {1, QT_TR_NOOP("Circle")}}));
}

QString directionName(int direction)
{
    return translated(pick(direction, {{0, QT_TR_NOOP("Horizontal snake")},
                                       {1, QT_TR_NOOP("Vertical snake")},
                                       {2, QT_TR_NOOP("Horizontal parallel")},
                                       {3, QT_TR_NOOP("Vertical parallel")},
                                       {5, QT_TR_NOOP("Clockwise")},
                                       {6, QT_TR_NOOP("Anticlockwise")}}));
}

QString startCornerName(int corner)
{
    return translated(pick(corner, {{3, QT_TR_NOOP("Top left corner")},
                                    {6, QT_TR_NOOP("Bottom left corner")},
                                    {9, QT_TR_NOOP("Top right corner")},
                                    {12, QT_TR_NOOP("Bottom right corner")}}));
}

QString shapeIconName(int shape)
{
    return QString::fromLatin1(pick(shape, {{0, "fixture_array_tool/rect"}, {1, "fixture_array_tool/circle"}}));
}

QString directionIconName(int direction)
{
    return QString::fromLatin1(pick(direction, {{0, "scan_order_right_left"},
                                                {1, "scan_order_down_up"},
                                                {2, "scan_order_right"},
                                                {3, "scan_order_down"},
                                                {5, "fixture_array_tool/clockwise_array"},
                                                {6, "fixture_array_tool/anti_clockwise_array"}}));
}

QString startCornerIconName(int corner)
{
    return QString::fromLatin1(pick(corner, {{3, "start_corner_top_left"},
                                             {6, "start_corner_bottom_left"},
                                             {9, "start_corner_top_right"},
                                             {12, "start_corner_bottom_right"}}));
}

unsigned fixtureCountOf(int shape, const QSize &size)
{
    if (shape == RectangleShape)
        return unsigned(std::max(0, size.width())) * unsigned(std::max(0, size.height()));
    if (shape == CircleShape)
        return unsigned(std::max(0, size.width()));
    return 1;
}

bool isValidArrayPropertyValue(const ArrayCreationToolProperties *model, int property, const QVariant &value)
{
    const int shape = model ? model->value(FixtureArrayTool::ShapeProperty).toInt() : -1;
    return FixtureArrayTool::isValidArrayPropertyValue(property, value, shape);
}

bool isValidArrayPropertyChange(const ArrayCreationToolProperties *model, const FixtureArrayTool::Values &change)
{
    for (const auto &[property, value] : change) {
        if (!isValidArrayPropertyValue(model, property, value))
            return false;
    }
    return true;
}

QPointF halfExtent(const ArrayCreationToolProperties *model, const std::optional<FixtureArrayTool::Values> &change)
{
    if (!model)
        return QPointF();
    using namespace FixtureArrayTool;
    auto read = [&](int id) -> QVariant {
        if (change) {
            const auto found = change->find(id);
            if (found != change->end())
                return found->second;
        }
        return model->value(id);
    };
    auto held = [&](int id) { return change && change->count(id); };
    const double angle = read(AngleProperty).toDouble();
    const int columns = read(WidthProperty).toInt();
    const int rows = read(HeightProperty).toInt();
    QSizeF fixture = read(FixtureSizeProperty).toSizeF();
    if (held(FixtureWidthProperty))
        fixture.setWidth(read(FixtureWidthProperty).toDouble());
    if (held(FixtureHeightProperty))
        fixture.setHeight(read(FixtureHeightProperty).toDouble());
    QSizeF spacing = read(SpacingProperty).toSizeF();
    if (held(XSpacingProperty))
        spacing.setWidth(read(XSpacingProperty).toDouble());
    if (held(YSpacingProperty))
        spacing.setHeight(read(YSpacingProperty).toDouble());
    const QSizeF pitch = fixture + spacing;
    const QPointF half((fixture.width() + pitch.width() * (columns - 1)) / 2,
                       (fixture.height() + pitch.height() * (rows - 1)) / 2);
    return QTransform().rotate(angle).map(half);
}

QPointF cornerFromCentre(const ArrayCreationToolProperties *model, const QPointF &centre)
{
    return centre - halfExtent(model);
}

QPointF centreFromCorner(const ArrayCreationToolProperties *model, const QPointF &corner)
{
    return corner + halfExtent(model);
}

QPointF centreFromCorner(const ArrayCreationToolProperties *model, const QPointF &corner,
                         const FixtureArrayTool::Values &change)
{
    return corner + halfExtent(model, change);
}

ErrorStatus::ErrorStatus()
    : ErrorStatus(Hooks{[](quint32 arrayId) { return remainingCapacity(arrayId); }, {},
                        [](qint32 space, const QPointF &point) {
                            return space >= 0 && isPointInSpaceId(point, quint32(space));
                        }})
{
}

ErrorStatus::ErrorStatus(Hooks hooks) : m_hooks(std::move(hooks)) {}
ErrorStatus::~ErrorStatus() = default;

void ErrorStatus::updateCapacity(FixtureModelKey key)
{
    auto remaining = [this](quint32 arrayId) -> quint64 { return m_hooks.remaining ? m_hooks.remaining(arrayId) : 0; };
    quint64 capacity = std::min(remaining(2), remaining(4));
    // A model that the project does not hold yet, or one without elements,
    // limits nothing through the element array.
    const unsigned elements = m_hooks.elementCount ? m_hooks.elementCount(key) : 0;
    if (elements > 0)
        capacity = std::min(capacity, remaining(3) / elements);
    m_capacity = capacity;
}

void ErrorStatus::checkCount(quint64 count)
{
    const bool exceeded = m_capacity < count;
    if (exceeded == m_countExceeded)
        return;
    m_countExceeded = exceeded;
    emit errorDisplayChanged();
}

void ErrorStatus::checkPositions(const std::vector<FixtureArrayTool::Position> &positions, const QPointF &offset)
{
    bool inside = true;
    for (const FixtureArrayTool::Position &position : positions) {
        if (!isInsideSpace(QPointF(position.x, position.y) + offset)) {
            inside = false;
            break;
        }
    }
    if (!inside == m_outsideSpace)
        return;
    m_outsideSpace = !inside;
    emit errorDisplayChanged();
}

bool ErrorStatus::isInsideSpace(const QPointF &point) const
{
    return m_hooks.spaceContains && m_hooks.spaceContains(m_space, point);
}

} // namespace FixtureArray
