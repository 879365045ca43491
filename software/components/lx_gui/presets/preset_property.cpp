#include "lx_gui/presets/preset_property.h"

#include "tarnix_core/util/chrono_meta_type.h"

#include <algorithm>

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

qint64 toMilliseconds(const QVariant &value, qint64 fallback)
{
    const int type = Tarnix::millisecondsMetaType();
    if (value.userType() == type)
        return qint64(value.value<std::chrono::milliseconds>().count());
    bool ok = false;
    const qint64 ms = value.toLongLong(&ok);
    if (ok)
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
    bool ok = false;
    const qint64 v = value.toLongLong(&ok);
    return ok ? v : 0;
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
