#pragma once

#include "lx_objects/presets/preset_templates.h"
#include "lx_objects/programming/timeline_el.h"

#include <QMetaType>
#include <QString>
#include <QVariant>

#include <chrono>
#include <utility>
#include <variant>
#include <vector>

Q_DECLARE_METATYPE(std::vector<RGBData>)

namespace PresetTemplates {

using PropertyId = quint16;

enum : PropertyId {
    Angle = 0, Colour, ColourCount, Temperature, Count, Density, Direction, FadeFraction, Height,
    Intensity, LoopTime, Orientation, ReflectHorizontally, ReflectVertically, RepeatCount,
    RotationDirection, Scale, Speed, StepTime, Strength, Style, Width,
    PropertyIdCount
};

struct PropertyKey
{
    PropertyId id = 0;
    quint16 index = 0; // the colour's position for Colour, 0 otherwise

    bool operator==(const PropertyKey &o) const { return id == o.id && index == o.index; }
};

// The descriptors and their labels are the model's.
using Property = PropertyDescriptor;

// Value forms: what a template reads out of a QVariant before clamping.
// Colours: red, green and blue clamped to 255, alpha 255, temperature 128, all flags.
RGBData makeColour(int red, int green, int blue);
// A value that is not a colour is converted; a failed conversion gives the default colour.
RGBData toColour(const QVariant &value);
QVariant fromColour(const RGBData &colour);
// Milliseconds from the chrono metatype or anything convertible to a number;
// fallback when neither works.
qint64 toMilliseconds(const QVariant &value, qint64 fallback = 0);
QVariant fromMilliseconds(std::chrono::milliseconds ms);
double toDouble(const QVariant &value);
// Doubles are rounded, saturating beyond the range; anything that does not
// convert, NaN and infinities included, gives 0.
qint64 toInteger(const QVariant &value);
// 360 - angle as the 16-bit stored angle that runs the other way.
quint16 reversedAngle(qint64 angle);
// Qt::Orientation when set; an int (1 horizontal, 2 vertical) is accepted too.
int toOrientation(const QVariant &value);

void registerMetaTypes();

} // namespace PresetTemplates
