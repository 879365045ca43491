/*
 * Helpers the built-in templates lean on: catalogue lookups by class name, translated tags, icon
 * wrapping and conversions into fields of limited range. They hold no state apart from one shared
 * empty list.
 */
#include "lx_gui/presets/templates_built_in.h"

#include "tarnix_core/util/colour.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>

namespace PresetTemplates::BuiltIns {

const std::vector<Property> &propertiesOf(const char *className)
{
    // The function returns a reference, so an unknown class name needs a list that outlives the
    // call.
    static const std::vector<Property> none;
    const BuiltInTemplate *entry = findBuiltInTemplate(className);
    return entry ? entry->parameters : none;
}

QUuid uuidOf(const char *className)
{
    const BuiltInTemplate *entry = findBuiltInTemplate(className);
    return entry ? entry->identifier : QUuid();
}

QStringList translatedTags(std::initializer_list<const char *> words)
{
    QStringList tags;
    for (const char *word : words)
        tags << QCoreApplication::translate("PresetTemplates", word);
    return tags;
}

QIcon iconOf(const QImage &image)
{
    // A null image becomes an empty icon without passing through a pixmap.
    if (image.isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(image));
}

quint32 loopValue(qint64 ms)
{
    return quint32(std::clamp<qint64>(ms, 0, qint64(std::numeric_limits<quint32>::max())));
}

RGBData hsvColour(float hue, float saturation, float value)
{
    float r = 0, g = 0, b = 0;
    Tarnix::hsvToRgbF(hue, saturation, value, r, g, b);
    // Channels are cut, not rounded: 0.5 gives 127.5 and is stored as 127.
    auto channel = [](float c) { return quint8(std::clamp(truncated<int>(double(c * 255.0f)), 0, 255)); };
    return RGBData{channel(r), channel(g), channel(b), 255, 128, 0x1F};
}

float uniformFloat(Randomiser &random)
{
    return float(double(random.engine()()) / 4294967296.0);
}

} // namespace PresetTemplates::BuiltIns
