#pragma once

// Pieces shared by the built-in templates: their catalogue entry, safe
// arithmetic for values derived from stored blocks, colour lists and a
// memory that keeps colours beyond the current count.

#include "lx_gui/presets/preset_property.h"
#include "lx_gui/presets/preset_template.h"

#include "tarnix_core/util/rgb_data.h"

#include <QIcon>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <initializer_list>

struct FlickerParameters;

namespace PresetTemplates {

// Identity of a built-in template class: its UUID and descriptor list come
// from the model's catalogue under the class name; displayName and tags are
// defined beside the class.
#define PRESET_TEMPLATE_BUILT_IN(Class)                                                                      \
public:                                                                                                      \
    static constexpr const char *ClassName = #Class;                                                         \
    static QString displayName();                                                                            \
    static QStringList tags();                                                                               \
    QUuid uuid() const override                                                                              \
    {                                                                                                        \
        return ::PresetTemplates::builtInEntry(ClassName).identifier;                                        \
    }                                                                                                        \
    const std::vector<Property> &properties() const override                                                 \
    {                                                                                                        \
        return ::PresetTemplates::builtInEntry(ClassName).parameters;                                        \
    }

// The model's catalogue entry of a built-in class (UUID and descriptor list);
// the class must be in the catalogue.
const BuiltInTemplate &builtInEntry(const char *className);
QString translatedName(const char *className, const char *text);
// Each tag translated under "PresetTemplates", in the given order.
QStringList translatedTags(std::initializer_list<const char *> tags);

// A block from a project file may hold zero times and counts: every derived
// value stays finite, and nothing non-finite is ever turned into an integer.
// NaN gives lo.
double clampFinite(double value, double lo, double hi);
// num / den, or 0 when the quotient is not finite.
double ratio(double num, double den);
// Truncated toward zero into lo..hi; NaN gives 0 clamped into the range.
qint64 truncated(double value, qint64 lo, qint64 hi);
inline quint32 truncatedU32(double value)
{
    return quint32(truncated(value, 0, 0xFFFFFFFFLL));
}
inline qint32 truncatedI32(double value)
{
    return qint32(truncated(value, -0x80000000LL, 0x7FFFFFFFLL));
}

// Black with every flag set: what a colour memory's new entries hold.
inline RGBData fullBlack()
{
    return RGBData{0, 0, 0, 255, 128, 0x1F};
}

// count colours of a scheme over any hue, from a fresh non-deterministic seed;
// saturationSpread widens the saturations around the base.
QVector<RGBData> schemeColours(quint32 count, double saturationSpread = 0.0);

// Built by appending: the compiler's inlined copy of a braced list into a
// QVector warns falsely of an overflow.
QVector<RGBData> colourListOf(std::initializer_list<RGBData> colours);

// A hue (any real, taken modulo 1), saturation and value as a full colour.
RGBData hsvColour(float hue, float saturation, float value);

QIcon iconOf(const QImage &image);
// The previews that several templates of one engine type share: 207 (noise
// through a gradient), 209 (a colour sequence over a pattern), 219 (a mesh).
QIcon gradientNoisePreview(const ContentParameters &block, QSize size);
QIcon patternSequencePreview(const ContentParameters &block, QSize size);
QIcon gradientMeshPreview(const ContentParameters &block, QSize size);

// The styles of a type-9 template: each writes the flicker time and the four
// style values together; the flicker time alone tells the style back.
struct FlickerStyle
{
    qint32 flickerMs;
    std::array<quint16, 4> values;
};
using FlickerStyles = std::array<FlickerStyle, 3>;

class Randomiser;
// The style the block holds, or -1.
int flickerStyleOf(const FlickerStyles &styles, const FlickerParameters &block);
// Writes style 0, 1 or 2; false (the block unchanged) for any other value.
bool setFlickerStyle(const FlickerStyles &styles, FlickerParameters &block, const QVariant &value);
// Another style than the block's, each of the two others as likely; any of
// the three when the block holds none.
int randomFlickerStyle(const FlickerStyles &styles, const FlickerParameters &block, Randomiser &random);

// Colours a user set stay here while the block's list is shorter, so that
// lowering the count and raising it again brings them back.
class ColourMemory
{
public:
    const QVector<RGBData> &colours() const { return m_colours; }
    int size() const { return m_colours.size(); }
    void clear() { m_colours.clear(); }

    // Grows to at least the block's length; the first entries take its colours.
    void load(const QVector<RGBData> &block);
    // The memory's entry when the index is inside it, the block's when inside the block.
    void setColour(QVector<RGBData> &block, int index, const RGBData &colour);
    // Grows to n (black); the block becomes n long, what it gains copied from here.
    void resize(QVector<RGBData> &block, int n);
    // Both become the given colours.
    void replace(QVector<RGBData> &block, const QVector<RGBData> &colours);

private:
    QVector<RGBData> m_colours;
};

} // namespace PresetTemplates
