#pragma once

// What the fixture array commands need of the array creation tool: its
// settings, the positions it computed, the check of a property value and
// the property model's value access.

#include "lx_objects/fixture_model_key.h"

#include <QObject>
#include <QSize>
#include <QString>
#include <QVariant>

#include <map>
#include <vector>

namespace FixtureArrayTool {

enum Property : int
{
    SpaceProperty = 0,
    ShapeProperty = 2,
    WidthProperty = 14,
    HeightProperty = 15,
    RadiusProperty = 19,
    AngleProperty = 20,
    FixtureAngleProperty = 21,
    DirectionProperty = 23,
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

// The tool's property model as its commands see it.
class ArrayCreationToolProperties : public QObject
{
public:
    explicit ArrayCreationToolProperties(QObject *parent = nullptr);
    ~ArrayCreationToolProperties() override;

    virtual QVariant value(int property) const = 0;
    // All at once, with the model's signals blocked.
    virtual void setValues(const FixtureArrayTool::Values &values) = 0;
    // While set, property edits bypass the tool's undo stack.
    virtual void setBypassUndo(bool bypass) = 0;
};
