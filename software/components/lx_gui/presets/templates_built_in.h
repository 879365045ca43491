#pragma once

#include "lx_gui/presets/preset_random.h"
#include "lx_gui/presets/preset_template.h"

#include <QIcon>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <vector>

namespace PresetTemplates {

// What every built-in template class declares besides its per-block work:
// the class name is the translation context of its display name.
#define PRESET_TEMPLATE_BUILT_IN(Class, Base)                                                                      \
public:                                                                                                           \
    static const char *const ClassName;                                                                           \
    static QString displayName();                                                                                 \
    static QStringList tags();                                                                                    \
    explicit Class(Library &library) : Base(library) {}                                                           \
    QUuid uuid() const override;                                                                                  \
    const std::vector<Property> &properties() const override;

// The identity members of a built-in template, for its source file.
#define PRESET_TEMPLATE_IDENTITY(Class, Name, ...)                                                                 \
    const char *const Class::ClassName = #Class;                                                                  \
    QString Class::displayName() { return QCoreApplication::translate(#Class, Name); }                            \
    QStringList Class::tags() { return BuiltIns::translatedTags({__VA_ARGS__}); }                                           \
    QUuid Class::uuid() const { return BuiltIns::uuidOf(ClassName); }                                                       \
    const std::vector<Property> &Class::properties() const { return BuiltIns::propertiesOf(ClassName); }

namespace BuiltIns {

// The descriptor list and identity of a built-in template by class name.
const std::vector<Property> &propertiesOf(const char *className);
QUuid uuidOf(const char *className);
// Tag words translated under "PresetTemplates".
QStringList translatedTags(std::initializer_list<const char *> words);
QIcon iconOf(const QImage &image);

// A double as an integer field: truncated toward zero, NaN as 0 and kept
// inside the field's range, since converting an out-of-range double is undefined.
template <typename T> T truncated(double value)
{
    if (std::isnan(value))
        return T(0);
    const double t = std::trunc(value);
    if (t <= double(std::numeric_limits<T>::lowest()))
        return std::numeric_limits<T>::lowest();
    if (t >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(t);
}

// A millisecond count as a 32-bit loop value, kept inside the field's range.
quint32 loopValue(qint64 ms);

// The colour of a hue (any real, taken modulo 1), saturation and value.
RGBData hsvColour(float hue, float saturation, float value);
// A single-precision real in [0, 1) from one output of the engine.
float uniformFloat(Randomiser &random);

} // namespace BuiltIns

} // namespace PresetTemplates
