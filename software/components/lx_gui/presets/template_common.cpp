/*
 * Gathers what the templates share: table and translation lookups, conversions that tame odd
 * doubles, colour and preview makers, flicker styles and the colour memory. A flicker style is not
 * stored as a number but recognised by the block's cycle time. ColourMemory holds colours beyond
 * the end of the block's list, so that a list made shorter gets them back when it grows; this
 * works only if changes to the list go through it.
 */
#include "lx_gui/presets/template_common.h"

#include "lx_gui/presets/preset_random.h"

#include "lx_engine/programming/preset_previews.h"
#include "lx_engine/programming/presets/compact_presets.h"
#include "lx_engine/programming/presets/gradient_mesh_preset.h"
#include "lx_engine/programming/presets/gradient_noise_preset.h"

#include "lx_objects/programming/colour_gradient.h"
#include "lx_objects/programming/content_records.h"
#include "tarnix_core/util/colour.h"
#include "tarnix_core/util/debug.h"

#include <QCoreApplication>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace PresetTemplates {

// The name must be one that findBuiltInTemplate() knows, since the result is dereferenced.
const BuiltInTemplate &builtInEntry(const char *className)
{
    const BuiltInTemplate *entry = findBuiltInTemplate(className);
    TARNIX_ASSERT(entry != nullptr);
    return *entry;
}

QString translatedName(const char *className, const char *text)
{
    return QCoreApplication::translate(className, text);
}

QStringList translatedTags(std::initializer_list<const char *> tags)
{
    QStringList list;
    for (const char *tag : tags)
        list << QCoreApplication::translate("PresetTemplates", tag);
    return list;
}

// NaN gives lo, because clamp() would pass it through: its comparisons are all false. Infinities
// land on the nearer bound.
double clampFinite(double value, double lo, double hi)
{
    if (std::isnan(value))
        return lo;
    return std::clamp(value, lo, hi);
}

// Testing the quotient covers a zero denominator too: 5/0 and 0/0 both give 0.
double ratio(double num, double den)
{
    const double q = num / den;
    return std::isfinite(q) ? q : 0.0;
}

// Cuts toward zero, so -2.7 becomes -2. NaN counts as 0 and is then moved into the range: with lo
// = 5 it gives 5.
qint64 truncated(double value, qint64 lo, qint64 hi)
{
    if (std::isnan(value))
        return std::clamp<qint64>(0, lo, hi);
    // Clamp in doubles first: converting an out-of-range double is undefined.
    const double t = std::trunc(std::clamp(value, double(lo), double(hi)));
    return std::clamp(qint64(t), lo, hi);
}

QVector<RGBData> schemeColours(quint32 count, double saturationSpread)
{
    // The mask clears the top bit, so the seed fits a qint32 without turning negative.
    ColourVariationParams scheme(count, qint32(Randomiser::freshSeed() & 0x7FFFFFFF));
    scheme.saturationVariation = saturationSpread;
    const std::vector<RGBData> colours = randomColourVariations(scheme);
    return QVector<RGBData>(colours.begin(), colours.end());
}

QVector<RGBData> colourListOf(std::initializer_list<RGBData> colours)
{
    QVector<RGBData> list;
    list.reserve(int(colours.size()));
    for (const RGBData &c : colours)
        list.append(c);
    return list;
}

RGBData hsvColour(float hue, float saturation, float value)
{
    float r = 0, g = 0, b = 0;
    Tarnix::hsvToRgbF(hue, saturation, value, r, g, b);
    // Channels are cut, not rounded: 0.5 gives 127.5 and is stored as 127.
    auto channel = [](float c) { return quint8(truncated(double(c * 255.0f), 0, 255)); };
    return RGBData{channel(r), channel(g), channel(b), 255, 128, 0x1F};
}

QIcon iconOf(const QImage &image)
{
    return QIcon(QPixmap::fromImage(image));
}

QIcon gradientNoisePreview(const ContentParameters &block, QSize size)
{
    // The renderer is given the record's address, so this local copy has to live until the image
    // is done.
    const auto record = block.get<GradientNoiseParameters>();
    const GradientNoisePreset::Renderer renderer(&record, size);
    return iconOf(rendererPreview(size.width(), size.height(), renderer));
}

QIcon patternSequencePreview(const ContentParameters &block, QSize size)
{
    return iconOf(CompactPreviews::acidSymmetry(block.get<AcidSymmetryParameters>(), size));
}

QIcon gradientMeshPreview(const ContentParameters &block, QSize size)
{
    return iconOf(GradientMeshPreset::preview(block.get<AuroraParameters>(), size));
}

int flickerStyleOf(const FlickerStyles &styles, const FlickerParameters &block)
{
    // Only the cycle time is compared, so a block whose other values were edited still counts as
    // that style; the first match wins.
    for (size_t i = 0; i < styles.size(); ++i)
        if (styles[i].flickerMs == block.cycleMs)
            return int(i);
    return -1;
}

bool setFlickerStyle(const FlickerStyles &styles, FlickerParameters &block, const QVariant &value)
{
    bool ok = false;
    const int style = value.toInt(&ok);
    // A bad value is refused before anything is written, leaving the block as it was.
    if (!ok || style < 0 || style >= int(styles.size()))
        return false;
    const FlickerStyle &s = styles[size_t(style)];
    block.cycleMs = s.flickerMs;
    block.valueB = s.values[0];
    block.valueC = s.values[1];
    block.valueD = s.values[2];
    block.valueE = s.values[3];
    return true;
}

int randomFlickerStyle(const FlickerStyles &styles, const FlickerParameters &block, Randomiser &random)
{
    // From style 2 a draw of 1 gives (2 + 1 + 1) % 3 = 1. A block that matches no style may get
    // any of the three.
    const int current = flickerStyleOf(styles, block);
    // Counting on from the current style by 1 or 2 modulo 3 gives one of the other two.
    return current < 0 ? int(random.uniform(3)) : (current + 1 + int(random.uniform(2))) % 3;
}

// The memory grows but does not shrink here: A B C D loaded with X Y becomes X Y C D.
void ColourMemory::load(const QVector<RGBData> &block)
{
    if (m_colours.size() < block.size())
        m_colours.resize(block.size());
    std::copy(block.begin(), block.end(), m_colours.begin());
}

// An index past the block but inside the memory is still remembered, and shows once resize()
// reaches it.
void ColourMemory::setColour(QVector<RGBData> &block, int index, const RGBData &colour)
{
    if (index < 0)
        return;
    if (index < m_colours.size())
        m_colours[index] = colour;
    if (index < block.size())
        block[index] = colour;
}

void ColourMemory::resize(QVector<RGBData> &block, int n)
{
    n = std::max(n, 0);
    // Filled up first, because the loop below reads the memory up to n - 1. Cutting four colours
    // to two and going back to four restores the last two from here; positions not seen before are
    // black.
    while (m_colours.size() < n)
        m_colours.append(fullBlack());
    const int old = block.size();
    block.resize(n);
    for (int i = old; i < n; ++i)
        block[i] = m_colours[i];
}

// Unlike load(), this also forgets colours remembered beyond the new list.
void ColourMemory::replace(QVector<RGBData> &block, const QVector<RGBData> &colours)
{
    m_colours = colours;
    block = colours;
}

} // namespace PresetTemplates
