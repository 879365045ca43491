#pragma once

// What the fixture array commands need of the array creation tool: its
// settings, the positions it computed, the check of a property value and
// the property model's value access.

#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model_key.h"

#include "tarnix_widgets/property/abstract_property_model.h"

#include <QObject>
#include <QPointF>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

Q_DECLARE_METATYPE(FixtureInstance::ElementShape)

namespace FixtureArrayTool {

enum Property : int
{
    SpaceProperty = 0,
    PlanSizeProperty = 1,
    ShapeProperty = 2,
    FixtureTypeProperty = 3,
    FixtureDimensionsProperty = 4,
    FixtureWidthProperty = 5,
    FixtureHeightProperty = 6,
    FixtureSizeProperty = 7,
    FixtureShapeProperty = 8,
    XProperty = 9,
    YProperty = 10,
    LocalPositionProperty = 11,
    GlobalPositionProperty = 12,
    SizeProperty = 13,
    WidthProperty = 14,
    HeightProperty = 15,
    SpacingProperty = 16,
    XSpacingProperty = 17,
    YSpacingProperty = 18,
    RadiusProperty = 19,
    AngleProperty = 20,
    FixtureAngleProperty = 21,
    StartCornerProperty = 22,
    DirectionProperty = 23,
    PropertyCount = 24,
};

enum Kind : int
{
    Rectangular = 0,
    Circular = 1,
};

struct Settings
{
    int kind = Rectangular;
    FixtureModelKey modelKey;
    QSize symbolSize;
    qint32 spaceId = -1;
    double originX = 0;
    double originY = 0;
    QSize gridSize;

    // Rows x columns, the count of a circle, else one.
    quint64 fixtureCount() const;
};

struct Position
{
    double x = 0;
    double y = 0;
    quint16 angle = 0;
};

using Values = std::map<int, QVariant>;

// The property's name as the tool shows it; empty for an id without one.
QString propertyDisplayName(int property);
// Whether the tool takes the value for the property while its shape is the
// one given.
bool isValidArrayPropertyValue(int property, const QVariant &value, int shape);

} // namespace FixtureArrayTool

// The array property model as its commands and checks see it; the
// application's model implements it.
class ArrayCreationToolProperties : public AbstractPropertyModel
{
    Q_OBJECT
public:
    explicit ArrayCreationToolProperties(QObject *parent = nullptr);
    ~ArrayCreationToolProperties() override;

    QVariant value(int32_t property) const override = 0;
    // All at once, with the model's signals blocked.
    virtual void setValues(const FixtureArrayTool::Values &values) = 0;
    // While set, property edits bypass the tool's undo stack.
    virtual void setBypassUndo(bool bypass) = 0;

signals:
    // One signal for a change of several properties together.
    void multipleValuesChanged(const FixtureArrayTool::Values &values);
};

namespace FixtureArray {

enum Shape : int
{
    RectangleShape = 0,
    CircleShape = 1,
};

enum Direction : int
{
    HorizontalSnake = 0,
    VerticalSnake = 1,
    HorizontalParallel = 2,
    VerticalParallel = 3,
    Clockwise = 5,
    Anticlockwise = 6,
};

// Meta-type ids, registered on first use under "FixtureArray::Shape",
// "FixtureArray::Direction", "Tarnix::Edge" and "ElementShape".
int shapeMetaType();
int directionMetaType();
int edgeMetaType();
int elementShapeMetaType();

QString shapeName(int shape);
QString directionName(int direction);
QString startCornerName(int corner);
// Theme icon names; empty for a value without one.
QString shapeIconName(int shape);
QString directionIconName(int direction);
QString startCornerIconName(int corner);

unsigned fixtureCountOf(int shape, const QSize &size);

// Whether the model would take the value; a Direction is judged against the
// model's current Shape.
bool isValidArrayPropertyValue(const ArrayCreationToolProperties *model, int property, const QVariant &value);
bool isValidArrayPropertyChange(const ArrayCreationToolProperties *model, const FixtureArrayTool::Values &change);

// Half the rotated extent of a rectangular array: from its centre to its
// first corner. The change's values win over the model's.
QPointF halfExtent(const ArrayCreationToolProperties *model,
                   const std::optional<FixtureArrayTool::Values> &change = std::nullopt);
QPointF cornerFromCentre(const ArrayCreationToolProperties *model, const QPointF &centre);
QPointF centreFromCorner(const ArrayCreationToolProperties *model, const QPointF &corner);
QPointF centreFromCorner(const ArrayCreationToolProperties *model, const QPointF &corner,
                         const FixtureArrayTool::Values &change);

// Whether the array can be committed: room for its fixtures and every
// fixture inside its space.
class ErrorStatus : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        // Room left in a project array (2, 3, 4).
        std::function<quint64(quint32 arrayId)> remaining;
        // Elements of one fixture of the model; 0 when unknown.
        std::function<unsigned(FixtureModelKey key)> elementCount;
        // Whether a point in the space's own coordinates lies inside it.
        std::function<bool(qint32 space, const QPointF &point)> spaceContains;
    };
    ErrorStatus();
    explicit ErrorStatus(Hooks hooks);
    ~ErrorStatus() override;

    void updateCapacity(FixtureModelKey key);
    void checkCount(quint64 count);
    void checkPositions(const std::vector<FixtureArrayTool::Position> &positions, const QPointF &offset);
    void setSpace(qint32 space) { m_space = space; }
    void clearCountError() { m_countExceeded = false; }
    // Both flags down, without a signal: the painter is leaving.
    void clear()
    {
        m_countExceeded = false;
        m_outsideSpace = false;
    }
    bool isInsideSpace(const QPointF &point) const;

    bool countExceeded() const { return m_countExceeded; }
    bool outsideSpace() const { return m_outsideSpace; }
    bool hasError() const { return m_countExceeded || m_outsideSpace; }
    quint64 capacity() const { return m_capacity; }
    qint32 space() const { return m_space; }

signals:
    void errorDisplayChanged();

private:
    bool m_countExceeded = false;
    bool m_outsideSpace = false;
    quint64 m_capacity = 0;
    qint32 m_space = -1;
    Hooks m_hooks;
};

} // namespace FixtureArray
