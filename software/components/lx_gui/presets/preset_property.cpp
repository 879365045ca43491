#include "lx_gui/presets/preset_property.h"

#include "tarnix_core/util/chrono_meta_type.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace PresetTemplates {

RGBData makeColour(int red, int green, int blue)
{
    auto channel = [](int v) { return quint8(std::clamp(v, 0, 255)); };
    return RGBData{channel(red), channel(green), channel(blue), 255, 128, 0x1F};
}

RGBData toColour(const QVariant &value)
{
    registerMetaTypes();
    const int type = qMetaTypeId<RGBData>();
    if (value.userType() == type)
        return value.value<RGBData>();
    QVariant copy = value;
    if (copy.isValid() && copy.convert(type))
        return copy.value<RGBData>();
    return RGBData();
}

QVariant fromColour(const RGBData &colour)
{
    registerMetaTypes();
    return QVariant::fromValue(colour);
}

namespace {

// Qt rounds a double to an integer without a range check, so a value beyond
// the range or not finite would come back as the lowest integer. Doubles are
// rounded here instead: non-finite ones fail, large ones saturate. The lowest
// integer is never answered, so callers may negate what they get.
bool checkedInteger(const QVariant &value, qint64 &out)
{
    constexpr qint64 highest = std::numeric_limits<qint64>::max();
    const int type = value.userType();
    if (type == QMetaType::Double || type == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return false;
        constexpr double bound = 9223372036854775808.0; // 2^63
        if (d >= bound)
            out = highest;
        else if (d <= -bound)
            out = -highest;
        else
            out = std::max<qint64>(std::llround(d), -highest);
        return true;
    }
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    if (!ok)
        return false;
    out = std::max(v, -highest);
    return true;
}

} // namespace

qint64 toMilliseconds(const QVariant &value, qint64 fallback)
{
    const int type = Tarnix::millisecondsMetaType();
    if (value.userType() == type)
        return qint64(value.value<std::chrono::milliseconds>().count());
    qint64 ms = 0;
    if (checkedInteger(value, ms))
        return ms;
    QVariant copy = value;
    if (copy.isValid() && copy.convert(type))
        return qint64(copy.value<std::chrono::milliseconds>().count());
    return fallback;
}

QVariant fromMilliseconds(std::chrono::milliseconds ms)
{
    Tarnix::millisecondsMetaType();
    return QVariant::fromValue(ms);
}

double toDouble(const QVariant &value)
{
    bool ok = false;
    const double v = value.toDouble(&ok);
    return ok ? v : 0.0;
}

qint64 toInteger(const QVariant &value)
{
    qint64 v = 0;
    return checkedInteger(value, v) ? v : 0;
}

quint16 reversedAngle(qint64 angle)
{
    // In unsigned arithmetic the difference wraps as the stored 16 bits do,
    // without a signed overflow for any angle.
    return quint16(360u - quint64(angle));
}

int toOrientation(const QVariant &value)
{
    if (value.userType() == qMetaTypeId<Qt::Orientation>())
        return int(value.value<Qt::Orientation>());
    return int(toInteger(value));
}

void registerMetaTypes()
{
    static const bool done = [] {
        qRegisterMetaType<RGBData>("RGBData");
        qRegisterMetaType<std::vector<RGBData>>("std::vector<RGBData>");
        Tarnix::millisecondsMetaType();
        return true;
    }();
    (void)done;
}

} // namespace PresetTemplates
