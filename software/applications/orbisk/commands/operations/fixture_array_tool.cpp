#include "orbisk/commands/operations/fixture_array_tool.h"

#include <QCoreApplication>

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
        return ok && radius > 0;
    }
    case AngleProperty:
    case FixtureAngleProperty: {
        // Taken as the tool stores it, unsigned: -1 is 65535.
        const double angle = value.toDouble(&ok);
        return ok && std::isfinite(angle) && quint16(qint64(angle)) < 360;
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

ArrayCreationToolProperties::ArrayCreationToolProperties(QObject *parent) : QObject(parent) {}
ArrayCreationToolProperties::~ArrayCreationToolProperties() = default;
