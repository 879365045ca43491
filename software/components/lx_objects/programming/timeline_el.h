#pragma once

#include "lx_objects/fixture.h"
#include "lx_objects/programming/content_values.h"

#include "tarnix_core/util/image.h"
#include "tarnix_core/util/rgb_data.h"

#include <QMetaType>
#include <QPointF>
#include <QString>
#include <QVector>

#include <set>
#include <utility>
#include <vector>

class InStream;
class OutStream;

// The particle content's settings with its sprite; copies share the sprite's
// pixels.
struct ParticleSystem
{
    static constexpr quint32 TYPE_CODE = 273;

    quint32 countA = 2000, countB = 2000, countC = 20;
    quint16 flagsA = 0;
    float rateA = 100.0f;
    Image sprite;
    RGBData colourA{0, 0, 0, 0, 128, 0x1F};
    QPointF pointA{100.0, 360.0}, pointB{0.15, 0.75};
    float floatsA[4] = {0, 0, 0, 0};
    QPointF pointC;
    float floatsB[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    RGBData colourB, colourC;
    bool enabled = false;
    quint16 flagsB = 4;
    float floatsC[3] = {0.2f, 0.75f, 0};

    // The sprites compare by size, format and the bytes of their first plane.
    bool operator==(const ParticleSystem &o) const;
    bool operator!=(const ParticleSystem &o) const { return !(*this == o); }
    void read(InStream &in);
    void write(OutStream &out) const;
};

// Colour sample regeneration: the entries after the first walk the hue circle
// and the temperature scale from the first entry, drawn from the seed.
void regenerateColourSample(QVector<RGBData> &colours, quint16 colourCount, quint16 seed);

// Content kind and its parameters: inline values or a parameter block
// described by a field table of the kind.
class ContentParameters
{
public:
    static constexpr quint32 LEGACY_COLOURS_KEY = 0x10000;

    ContentParameters() = default;
    ContentParameters(const ContentParameters &o) { *this = o; }
    ContentParameters &operator=(const ContentParameters &o);
    ~ContentParameters() { setKind(-1); }

    qint32 kind() const { return m_kind; }
    void setKind(qint32 kind);
    quint16 templateIndex() const { return m_templateIndex; }
    void setTemplateIndex(quint16 index) { m_templateIndex = index; }

    // Whether this build keeps parameters for the kind; a kind outside the
    // table keeps none and is still carried.
    static bool isSupportedKind(qint32 kind);
    // Fields of the block in declared order: numbers as their raw bits,
    // colours through colour().
    int fieldCount() const { return int(m_values.size()); }
    quint32 field(int i) const { return quint32(m_values[size_t(i)]); }
    void setField(int i, quint32 value);
    // The storage letter of field i (see the field table of timeline_el.cpp).
    char fieldType(int i) const;
    RGBData colour(int i) const { return RGBData::unpacked(m_values[size_t(i)]); }
    void setColour(int i, const RGBData &colour) { m_values[size_t(i)] = colour.packed(); }
    // The block's colour list, gradient and contour, for the kinds that hold one.
    const QVector<RGBData> &colourList() const { return m_colours; }
    void setColourList(const QVector<RGBData> &colours) { m_colours = colours; }
    const ColourGradient &gradient() const { return m_gradient; }
    void setGradient(const ColourGradient &gradient) { m_gradient = gradient; }
    const ContourParameters &contour() const { return m_contour; }
    void setContour(const ContourParameters &contour) { m_contour = contour; }
    // Kind 206: the custom preset's overrides.
    const CustomPresetMap &presetMap() const { return m_presetMap; }
    void setPresetMap(const CustomPresetMap &map) { m_presetMap = map; }
    // Kind 208: the element's text.
    const DynamicText &dynamicText() const { return m_text; }
    void setDynamicText(const DynamicText &text) { m_text = text; }
    // Kind 210: the particle system.
    const ParticleSystem &particleSystem() const { return m_particles; }
    void setParticleSystem(const ParticleSystem &particles) { m_particles = particles; }
    // Kind 14: named integer values.
    using NamedValues = std::vector<std::pair<QString, quint32>>;
    const NamedValues &namedValues() const { return m_named; }
    void setNamedValues(const NamedValues &values) { m_named = values; }

    // The parameters as the named record of the kind, and back
    // (lx_objects/programming/content_records.h); the kind must be the record's.
    template <typename Record> Record get() const;
    template <typename Record> void set(const Record &record);

    // Blocks of a kind outside the table hold no record and never compare equal.
    bool operator==(const ContentParameters &o) const;
    bool operator!=(const ContentParameters &o) const { return !(*this == o); }
    void mergeFrom(const ContentParameters &partial);
    bool renderedFieldsDiffer(const ContentParameters &other) const;

    void read(InStream &in);
    void write(OutStream &out) const;

private:
    void readBlock(InStream &in);
    void mergeMediaRange(const ContentParameters &partial);
    void mergeColourList(const ContentParameters &partial);
    void applyReadFixUps(InStream &in);

    quint16 m_templateIndex = 0xFFFF;
    std::vector<quint64> m_values;
    QVector<RGBData> m_colours;
    ColourGradient m_gradient;
    ContourParameters m_contour;
    NamedValues m_named;
    CustomPresetMap m_presetMap;
    DynamicText m_text;
    ParticleSystem m_particles;
    qint32 m_kind = -1;
};

// What one piece of programming drives and plays.
class TimelineEl
{
public:
    static constexpr quint32 TYPE_CODE = 193;

    std::set<FixOrGroupKey> targets;
    qint32 valueA = 0;
    qint32 skewType = 0;
    qint32 skewDirection = 0;
    qint32 skewGroupCount = 1;
    qint32 skewGroupSize = 1;
    qint32 valueB = -1;
    ContentParameters parameters;

    bool operator==(const TimelineEl &o) const;
    bool operator!=(const TimelineEl &o) const { return !(*this == o); }
    void mergeFrom(const TimelineEl &partial);
    bool renderedParametersDiffer(const TimelineEl &other) const;
    bool needsFrameArray() const;
    qint32 singleTargetId(quint32 dbId = 0) const;
    void setKind(qint32 kind) { parameters.setKind(kind); }

    void read(InStream &in);
    void write(OutStream &out) const;

    static QString skewTypeName(int value);
    static QString skewType2DName(int value);
    static QString skewDirectionName(int value);
};

int contentKindCategory(qint32 kind);
bool isTwoDimensionalKind(qint32 kind);
