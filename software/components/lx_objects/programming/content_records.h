/*
 * Moves the fields of a parameter block into plain structs and back. A record lists the kinds it
 * fits and passes its members to a visitor; Reader and Writer are those visitors, and they advance
 * an index through the block while comparing type letters. The kind is checked before the transfer
 * and the number of fields after it, so a record has to agree with its block in kind, order, types
 * and length. The letters cannot tell neighbours of equal type apart, so their order rests on the
 * field list alone.
 */
#pragma once

// The parameter records of the content kinds by name, over the field storage
// of ContentParameters: get<Record>() copies the block's fields into the
// record, set<Record>() stores them back. Fields are declared in the block's
// field order; a record that does not match its kind's fields stops the
// program at the first use.

#include "lx_objects/programming/text_properties.h"
#include "lx_objects/programming/timeline_el.h"

#include "tarnix_core/util/debug.h"

#include <cstring>
#include <type_traits>

// A time pair in the engine's steps of 10 ms: with the flag set the value is
// a time in ms, else a number of repetitions within the content's length (0
// counts as one, as it names no time).
inline quint32 timePairSteps(bool timeFlag, quint32 value, quint32 lengthMs)
{
    // Both branches divide whole numbers: a time of 1500 ms is 150 steps, and four repetitions in
    // 10000 ms are 1000 / 4 = 250 steps each.
    const quint32 steps = timeFlag ? value / 10 : (lengthMs / 10) / (value == 0 ? 1 : value);
    // A time under 10 ms would come out as 0; the floor of one step lets callers divide by the
    // result.
    return steps == 0 ? 1 : steps;
}

// Hands the visitor all listed members in one call, as references, so that it can read or fill
// them. This list, not the declarations, sets the transfer order, and a member left out of it is
// not transferred. The generated function is not const, which is why set() works on a copy.
#define CONTENT_RECORD_FIELDS(...)                                                                           \
    template <typename Visitor> void visitFields(Visitor &&visit) { visit(__VA_ARGS__); }

// Kinds 1 to 14.

struct PlainGradientParameters
{
    static constexpr qint32 KINDS[] = {1};
    ColourGradient gradient;
    // Signed here, while the other records hold groupSize unsigned. The sign is part of the type
    // letter, so the types cannot be made uniform without failing the check.
    qint16 groupSize = 0;
    quint16 spreadSteps = 0;
    CONTENT_RECORD_FIELDS(gradient, groupSize, spreadSteps)
};

// A record is a copy, so the colours made by regenerate() reach the block only through a later
// set().
struct ColourSampleParameters
{
    static constexpr qint32 KINDS[] = {2};
    QVector<RGBData> colours;
    bool timeFlag = false;
    quint32 timeMs = 0;
    quint16 colourCount = 0;
    qint32 fadeMs = 0;
    quint16 seed = 0;
    // 16 bits wide here but 32 bits in the rainbow, sequence, chase and solid colour records,
    // which therefore use another letter.
    quint16 phaseSpread = 0;
    quint16 groupSize = 0;
    quint16 spreadSteps = 0;
    quint8 spreadDirection = 0;
    CONTENT_RECORD_FIELDS(colours, timeFlag, timeMs, colourCount, fadeMs, seed, phaseSpread, groupSize, spreadSteps,
                          spreadDirection)

    // The colours after the base colour, drawn anew from it and the seed.
    void regenerate() { regenerateColourSample(colours, colourCount, seed); }
};

struct RainbowParameters
{
    static constexpr qint32 KINDS[] = {3};
    RGBData colour;
    // The time precedes its flag in this kind, the reverse of the colour sample and sequence
    // records, so the pair must not be swapped to match them.
    quint32 loopTimeMs = 0;
    bool timeFlag = false;
    quint32 phaseSpread = 0;
    quint32 factor = 0;
    quint8 direction = 0;
    quint8 mode = 0;
    quint16 groupSize = 0;
    quint16 spreadSteps = 0;
    CONTENT_RECORD_FIELDS(colour, loopTimeMs, timeFlag, phaseSpread, factor, direction, mode, groupSize, spreadSteps)
};

// The two times stand without a flag, so they do not form a time pair in the sense of
// timePairSteps().
struct StrobeParameters
{
    static constexpr qint32 KINDS[] = {4};
    RGBData colour;
    qint32 cycleMs = 0;
    qint32 onTimeMs = 0;
    quint8 option = 0;
    CONTENT_RECORD_FIELDS(colour, cycleMs, onTimeMs, option)
};

struct ShimmerParameters
{
    // Colour A comes first here, whereas the chase and halo records begin with colour B. Both
    // colours have the same letter, so a swap would pass the checks and exchange them.
    static constexpr qint32 KINDS[] = {5};
    RGBData colourA;
    RGBData colourB;
    qint32 speedMs = 0;
    quint32 density = 0;
    CONTENT_RECORD_FIELDS(colourA, colourB, speedMs, density)
};

struct ColourSequenceParameters
{
    static constexpr qint32 KINDS[] = {6};
    // The list counts as one field whatever its length, so this record has nine fields.
    QVector<RGBData> colours;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    qint32 fadeMs = 0;
    quint32 phaseSpread = 0;
    quint16 groupSize = 0;
    quint16 spreadSteps = 0;
    quint8 spreadDirection = 0;
    quint8 playMode = 0;
    CONTENT_RECORD_FIELDS(colours, timeFlag, loopTimeMs, fadeMs, phaseSpread, groupSize, spreadSteps, spreadDirection,
                          playMode)
};

struct ChaseParameters
{
    static constexpr qint32 KINDS[] = {7};
    RGBData colourB;
    RGBData colourA;
    quint32 loopTimeMs = 0;
    quint16 groupSize = 0;
    quint16 spreadSteps = 0;
    // The flag comes three fields after the time it belongs to.
    bool timeFlag = false;
    quint32 phaseSpread = 0;
    quint16 style = 0;
    quint8 reverse = 0;
    quint8 option = 0;
    quint16 densityPercent = 0;
    quint16 phase = 0;
    CONTENT_RECORD_FIELDS(colourB, colourA, loopTimeMs, groupSize, spreadSteps, timeFlag, phaseSpread, style, reverse,
                          option, densityPercent, phase)
};

// Kinds 8 (white) and 11 (single colour).
struct SolidColourParameters
{
    // One layout serves two kinds, so get() accepts a block of either; the record does not tell
    // which one it came from.
    static constexpr qint32 KINDS[] = {8, 11};
    RGBData colour;
    bool timeFlag = false;
    quint32 timeMs = 0;
    quint16 shape = 0;
    quint16 level = 0;
    quint16 secondLevel = 0;
    quint32 phaseSpread = 0;
    quint8 spreadDirection = 0;
    quint16 groupSize = 0;
    quint16 spreadSteps = 0;
    CONTENT_RECORD_FIELDS(colour, timeFlag, timeMs, shape, level, secondLevel, phaseSpread, spreadDirection, groupSize,
                          spreadSteps)
};

struct FlickerParameters
{
    static constexpr qint32 KINDS[] = {9};
    ColourGradient gradient;
    qint32 cycleMs = 0;
    quint16 seed = 0;
    quint8 option = 0;
    quint16 valueB = 0;
    quint16 valueC = 0;
    quint16 valueD = 0;
    quint16 valueE = 0;
    // A stored byte, not an action like the method of the same name in ColourSampleParameters.
    quint8 regenerate = 0;
    CONTENT_RECORD_FIELDS(gradient, cycleMs, seed, option, valueB, valueC, valueD, valueE, regenerate)
};

// Has the two colours of ColourPairParameters plus one byte, yet neither can stand in for the
// other, as their kinds differ.
struct ColourPairOptionParameters
{
    static constexpr qint32 KINDS[] = {10};
    RGBData colourA;
    RGBData colourB;
    quint8 option = 0;
    CONTENT_RECORD_FIELDS(colourA, colourB, option)
};

// Has twelve fields like ChaseParameters but in another order, so their number alone would not
// tell the two apart; the third field is a flag here and a time there.
struct SingleChaseParameters
{
    static constexpr qint32 KINDS[] = {12};
    RGBData colourB;
    RGBData colourA;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    quint16 groupSize = 0;
    quint16 spreadSteps = 0;
    quint16 style = 0;
    quint8 reverse = 0;
    quint16 phase = 0;
    quint8 option = 0;
    quint16 densityPercent = 0;
    quint16 valueB = 0;
    CONTENT_RECORD_FIELDS(colourB, colourA, timeFlag, loopTimeMs, groupSize, spreadSteps, style, reverse, phase, option,
                          densityPercent, valueB)
};

struct ColourPairParameters
{
    static constexpr qint32 KINDS[] = {13};
    RGBData colourA;
    RGBData colourB;
    CONTENT_RECORD_FIELDS(colourA, colourB)
};

struct NamedValueParameters
{
    static constexpr qint32 KINDS[] = {14};
    // The whole set of values travels as one field, so the checks do not look inside it.
    ContentParameters::NamedValues values;
    CONTENT_RECORD_FIELDS(values)
};

// The inline kinds.

struct StaticSceneParameters
{
    static constexpr qint32 KINDS[] = {100};
    // A negative id survives storage: -1 is written as 4294967295 and cast back to -1 on reading.
    qint32 staticSceneId = -1;
    CONTENT_RECORD_FIELDS(staticSceneId)
};

// Kinds 300 (level) and 301 (scene recall: the level is the scene number).
struct DaliLevelParameters
{
    static constexpr qint32 KINDS[] = {300, 301};
    // The defaults matter only for a record built by hand, since get() overwrites both members.
    quint8 level = 255;
    quint8 fadeTime = 16;
    CONTENT_RECORD_FIELDS(level, fadeTime)
};

struct DaliColourParameters
{
    static constexpr qint32 KINDS[] = {302};
    RGBData colour;
    quint8 fadeTime = 16;
    CONTENT_RECORD_FIELDS(colour, fadeTime)
};

struct DaliLevelAndValueParameters
{
    static constexpr qint32 KINDS[] = {303};
    quint8 level = 255;
    // The default of 256 does not fit a byte, so this field needs its 16 bits.
    quint16 value = 256;
    quint8 fadeTime = 16;
    CONTENT_RECORD_FIELDS(level, value, fadeTime)
};

// The effect kinds 200 to 219.

struct MediaParameters
{
    static constexpr qint32 KINDS[] = {200};
    quint32 mediaClipId = 0;
    bool timeFlag = false;
    quint32 timeMs = 0;
    // The range ends are signed, unlike the time before them, so the record can hold negative
    // values here.
    qint32 rangeStart = 0;
    qint32 rangeEnd = 0;
    quint8 direction = 0;
    quint16 valueA = 0;
    // The reflection members are bytes rather than bool: a bool would expect the letter B where
    // the block has b, and get() would stop.
    quint8 reflectVertically = 0;
    quint8 reflectHorizontally = 0;
    quint32 valueB = 0;
    quint32 valueC = 0;
    quint32 valueD = 0;
    quint32 valueE = 0;
    quint16 valueF = 0;
    quint8 option = 0;
    CONTENT_RECORD_FIELDS(mediaClipId, timeFlag, timeMs, rangeStart, rangeEnd, direction, valueA, reflectVertically,
                          reflectHorizontally, valueB, valueC, valueD, valueE, valueF, option)
};

struct RainbowHaloParameters
{
    static constexpr qint32 KINDS[] = {201};
    RGBData colour;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    // Takes a single place in the field order although it is a structure of its own.
    ContourParameters contour;
    quint8 direction = 0;
    CONTENT_RECORD_FIELDS(colour, timeFlag, loopTimeMs, contour, direction)
};

struct GradientPresetParameters
{
    static constexpr qint32 KINDS[] = {202};
    ColourGradient gradient;
    ContourParameters contour;
    CONTENT_RECORD_FIELDS(gradient, contour)
};

struct EscapeVelocityParameters
{
    static constexpr qint32 KINDS[] = {203};
    RGBData colourA;
    RGBData colourB;
    // Held in 16 bits, so values above 65535 do not fit, unlike the 32-bit times of the
    // neighbouring records.
    quint16 cycleMs = 0;
    quint16 count = 0;
    quint16 seed = 0;
    quint8 option = 0;
    // Stored in the block as the float's bit pattern, not as a converted number.
    float fraction = 0;
    CONTENT_RECORD_FIELDS(colourA, colourB, cycleMs, count, seed, option, fraction)
};

// Resembles SingleHaloParameters, which has a mode before the style and puts the option before the
// density. A change to one layout does not carry over to the other.
struct HaloParameters
{
    static constexpr qint32 KINDS[] = {204};
    RGBData colourB;
    RGBData colourA;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    quint16 phase = 0;
    ContourParameters contour;
    quint16 style = 0;
    quint16 densityPercent = 0;
    quint8 rotation = 0;
    quint8 option = 0;
    CONTENT_RECORD_FIELDS(colourB, colourA, timeFlag, loopTimeMs, phase, contour, style, densityPercent, rotation,
                          option)
};

struct IntegerSetParameters
{
    static constexpr qint32 KINDS[] = {205};
    quint16 valueA = 0;
    quint16 valueB = 0;
    // The four 32-bit values from here on share one letter, so a mix-up among them passes the
    // checks.
    quint32 valueC = 0;
    quint32 valueD = 0;
    quint32 valueE = 0;
    quint32 valueF = 0;
    quint16 valueG = 0;
    CONTENT_RECORD_FIELDS(valueA, valueB, valueC, valueD, valueE, valueF, valueG)
};

struct CustomPresetContentParameters
{
    static constexpr qint32 KINDS[] = {206};
    quint32 customPresetId = 0;
    bool timeFlag = false;
    quint32 timeMs = 0;
    // The map is copied as a whole, so a change to it in the record leaves the block alone until
    // set().
    CustomPresetMap overrides;
    CONTENT_RECORD_FIELDS(customPresetId, timeFlag, timeMs, overrides)
};

struct GradientNoiseParameters
{
    static constexpr qint32 KINDS[] = {207};
    ColourGradient gradient;
    bool timeFlag = false;
    quint32 timeMs = 0;
    quint16 phase = 0;
    // Three floats in a row look alike to the checks, so their order has to be kept by hand.
    float scaleA = 0;
    float scaleB = 0;
    float loopDepth = 0;
    quint16 octaves = 0;
    quint8 noiseFunction = 0;
    quint16 seed = 0;
    CONTENT_RECORD_FIELDS(gradient, timeFlag, timeMs, phase, scaleA, scaleB, loopDepth, octaves, noiseFunction, seed)
};

// Seven members cover 16 fields: five simple ones, one for the text and ten for the properties.
struct DynamicTextContentParameters
{
    static constexpr qint32 KINDS[] = {208};
    RGBData colourA;
    RGBData colourB;
    bool timeFlag = false;
    quint32 timeMs = 0;
    quint16 valueA = 0;
    DynamicText text;
    TextProperties properties;
    CONTENT_RECORD_FIELDS(colourA, colourB, timeFlag, timeMs, valueA, text, properties)
};

struct AcidSymmetryParameters
{
    static constexpr qint32 KINDS[] = {209};
    QVector<RGBData> colours;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    quint16 phase = 0;
    qint32 fadeMs = 0;
    quint8 playMode = 0;
    ContourParameters contour;
    quint8 direction = 0;
    CONTENT_RECORD_FIELDS(colours, timeFlag, loopTimeMs, phase, fadeMs, playMode, contour, direction)
};

struct ParticleSystemParameters
{
    static constexpr qint32 KINDS[] = {210};
    // A single field to the visitor; the index advances by one however much the particle system
    // holds.
    ParticleSystem particles;
    CONTENT_RECORD_FIELDS(particles)
};

// Kinds 211 (outbreak) and 212 (its alternate form).
struct OutbreakParameters
{
    static constexpr qint32 KINDS[] = {211, 212};
    RGBData colourA;
    RGBData colourB;
    RGBData colourC;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    quint16 densityPermille = 0;
    float valueA = 0;
    float valueB = 0;
    quint32 valueC = 0;
    quint8 option = 0;
    quint16 valueD = 0;
    CONTENT_RECORD_FIELDS(colourA, colourB, colourC, timeFlag, loopTimeMs, densityPermille, valueA, valueB, valueC,
                          option, valueD)
};

// Equals OutbreakParameters with one colour in place of three, hence nine fields against eleven. A
// field added to both kinds has to be added to both records.
struct SingleOutbreakParameters
{
    static constexpr qint32 KINDS[] = {213};
    RGBData colour;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    quint16 densityPermille = 0;
    float valueA = 0;
    float valueB = 0;
    quint32 valueC = 0;
    quint8 option = 0;
    quint16 valueD = 0;
    CONTENT_RECORD_FIELDS(colour, timeFlag, loopTimeMs, densityPermille, valueA, valueB, valueC, option, valueD)
};

struct BenthorelParameters
{
    static constexpr qint32 KINDS[] = {214};
    ColourGradient gradient;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    qint32 fadeMs = 0;
    // Count, width and height are bytes, so none of them can exceed 255.
    quint8 count = 0;
    quint8 valueA = 0;
    quint8 width = 0;
    quint8 height = 0;
    quint8 valueB = 0;
    quint16 seed = 0;
    CONTENT_RECORD_FIELDS(gradient, timeFlag, loopTimeMs, fadeMs, count, valueA, width, height, valueB, seed)
};

struct GradientTimedParameters
{
    static constexpr qint32 KINDS[] = {215};
    ColourGradient gradient;
    bool timeFlag = false;
    quint32 timeMs = 0;
    quint16 valueA = 0;
    quint8 option = 0;
    quint16 valueB = 0;
    quint16 valueC = 0;
    CONTENT_RECORD_FIELDS(gradient, timeFlag, timeMs, valueA, option, valueB, valueC)
};

struct GradientColourTimedParameters
{
    static constexpr qint32 KINDS[] = {216};
    ColourGradient gradient;
    RGBData colour;
    bool timeFlag = false;
    quint32 timeMs = 0;
    // The four signed values keep their sign through the unsigned storage: -2 is written as 65534
    // and read back as -2.
    qint16 valueA = 0;
    qint16 valueB = 0;
    qint16 valueC = 0;
    qint16 valueD = 0;
    quint16 valueE = 0;
    CONTENT_RECORD_FIELDS(gradient, colour, timeFlag, timeMs, valueA, valueB, valueC, valueD, valueE)
};

// The time pair leads here and the colour is the third field, so the block addresses that colour
// by index 2, not as its first colour.
struct RaindropsParameters
{
    static constexpr qint32 KINDS[] = {217};
    bool timeFlag = false;
    quint32 timeMs = 0;
    RGBData colour;
    ColourGradient gradient;
    quint16 valueA = 0;
    quint16 valueB = 0;
    quint16 valueC = 0;
    float factor = 0;
    quint16 valueD = 0;
    quint16 valueE = 0;
    qint32 count = 0;
    quint16 seed = 0;
    quint16 valueG = 0;
    CONTENT_RECORD_FIELDS(timeFlag, timeMs, colour, gradient, valueA, valueB, valueC, factor, valueD, valueE, count,
                          seed, valueG)
};

struct SingleHaloParameters
{
    static constexpr qint32 KINDS[] = {218};
    RGBData colourB;
    RGBData colourA;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    quint16 phase = 0;
    ContourParameters contour;
    quint8 mode = 0;
    quint16 style = 0;
    quint8 option = 0;
    quint16 densityPercent = 0;
    quint16 valueC = 0;
    CONTENT_RECORD_FIELDS(colourB, colourA, timeFlag, loopTimeMs, phase, contour, mode, style, option, densityPercent,
                          valueC)
};

struct AuroraParameters
{
    static constexpr qint32 KINDS[] = {219};
    QVector<RGBData> colours;
    bool timeFlag = false;
    quint32 loopTimeMs = 0;
    quint16 countX = 0;
    quint16 countY = 0;
    quint8 gradientColours = 0;
    // A stored number of its own; the record does not tie it, countX or countY to the length of
    // the colour list.
    quint16 pointCount = 0;
    quint32 jitter = 0;
    quint32 weightVariation = 0;
    quint8 oscillate = 0;
    quint16 oscillations = 0;
    quint16 seed = 0;
    CONTENT_RECORD_FIELDS(colours, timeFlag, loopTimeMs, countX, countY, gradientColours, pointCount, jitter,
                          weightVariation, oscillate, oscillations, seed)
};

#undef CONTENT_RECORD_FIELDS

namespace ContentRecords {

// The storage letter of a record member's C++ type (see the block's field table).
template <typename T> constexpr char typeLetter()
{
    // The tests run at compile time and compare exact types, so qint16 and quint16 get different
    // letters. A type that is not listed falls through to T, and a member such as a double then
    // fails to compile where Reader binds it to TextProperties.
    if constexpr (std::is_same_v<T, bool>)
        return 'B';
    else if constexpr (std::is_same_v<T, quint8>)
        return 'b';
    else if constexpr (std::is_same_v<T, qint16>)
        return 'h';
    else if constexpr (std::is_same_v<T, quint16>)
        return 'H';
    else if constexpr (std::is_same_v<T, qint32>)
        return 'i';
    else if constexpr (std::is_same_v<T, quint32>)
        return 'I';
    else if constexpr (std::is_same_v<T, float>)
        return 'f';
    else if constexpr (std::is_same_v<T, RGBData>)
        return 'c';
    else if constexpr (std::is_same_v<T, QVector<RGBData>>)
        return 'L';
    else if constexpr (std::is_same_v<T, ColourGradient>)
        return 'g';
    else if constexpr (std::is_same_v<T, ContourParameters>)
        return 'k';
    else if constexpr (std::is_same_v<T, ContentParameters::NamedValues>)
        return 'N';
    else if constexpr (std::is_same_v<T, CustomPresetMap>)
        return 'M';
    else if constexpr (std::is_same_v<T, DynamicText>)
        return 'D';
    else if constexpr (std::is_same_v<T, ParticleSystem>)
        return 'P';
    else
        return 'T'; // the text properties: ten fields of their own
}

// Copies the fields of a block into a record, member by member.
class Reader
{
public:
    // Keeps a reference, so the block has to outlive the reader; get() uses both within one call.
    explicit Reader(const ContentParameters &block) : m_block(block) {}
    // The comma fold calls take() from left to right, so the index advances in the order of the
    // field list.
    template <typename... T> void operator()(T &...members) { (take(members), ...); }
    int taken() const { return m_index; }

private:
    template <typename T> void take(T &member)
    {
        constexpr char letter = typeLetter<T>();
        if constexpr (letter == 'T') {
            // Spreads the ten fields over the members in the order in which Writer stores them.
            // The signed members read from bytes come back as 0 to 255, since a byte is widened
            // without a sign; setting7 has a signed 32-bit field.
            TextProperties &p = member;
            p.font = next<quint32>('I');
            p.setting1 = qint32(next<quint8>('b'));
            p.setting2 = next<quint8>('b');
            p.setting3 = qint32(next<quint8>('b'));
            p.setting4 = qint32(next<quint8>('b'));
            p.setting5 = next<quint8>('b');
            p.setting6 = next<quint8>('b');
            p.setting7 = qint32(next<quint32>('i'));
            p.setting8 = qint32(next<quint8>('b'));
            p.setting9 = next<quint16>('H');
        } else if constexpr (letter == 'B') {
            // A nonzero field of whatever value counts as true.
            member = next<quint32>('B') != 0;
        } else if constexpr (letter == 'f') {
            const quint32 bits = next<quint32>('f');
            // Copies the bits, because a cast would convert the number: 0.5 is held as 1056964608
            // and would come back as about a thousand million.
            std::memcpy(&member, &bits, sizeof member);
        } else if constexpr (letter == 'c') {
            check('c');
            // colour() takes the field index itself, not a running number among the colours.
            member = m_block.colour(m_index++);
        } else if constexpr (letter == 'L') {
            check('L');
            // colourList() takes no index, so the field is passed over by hand. For the same
            // reason a second list in one record would be filled from the same data; the branches
            // below work alike.
            ++m_index;
            member = m_block.colourList();
        } else if constexpr (letter == 'g') {
            check('g');
            ++m_index;
            member = m_block.gradient();
        } else if constexpr (letter == 'k') {
            check('k');
            ++m_index;
            member = m_block.contour();
        } else if constexpr (letter == 'N') {
            check('N');
            ++m_index;
            member = m_block.namedValues();
        } else if constexpr (letter == 'M') {
            check('M');
            ++m_index;
            member = m_block.presetMap();
        } else if constexpr (letter == 'D') {
            check('D');
            ++m_index;
            member = m_block.dynamicText();
        } else if constexpr (letter == 'P') {
            check('P');
            ++m_index;
            member = m_block.particleSystem();
        } else {
            // Goes through the unsigned type of the same width, so a qint16 field holding 65535
            // becomes -1.
            member = T(next<std::make_unsigned_t<T>>(letter));
        }
    }
    template <typename U> U next(char letter)
    {
        // Checking before the access stops a record that is too long before it reads past the last
        // field.
        check(letter);
        return U(m_block.field(m_index++));
    }
    void check(char letter) const
    {
        // The index test comes first, so fieldType() is not asked about a field beyond the end.
        TARNIX_ASSERT(m_index < m_block.fieldCount() && m_block.fieldType(m_index) == letter);
    }

    const ContentParameters &m_block;
    int m_index = 0;
};

// Stores a record's members into the fields of a block.
class Writer
{
public:
    explicit Writer(ContentParameters &block) : m_block(block) {}
    template <typename... T> void operator()(const T &...members) { (put(members), ...); }
    int stored() const { return m_index; }

private:
    // Has to take the same branches and steps as Reader::take(); a change to one needs its
    // counterpart in the other, or a record would not come back from the block as it was stored.
    template <typename T> void put(const T &member)
    {
        constexpr char letter = typeLetter<T>();
        if constexpr (letter == 'T') {
            const TextProperties &p = member;
            next('I', p.font);
            next('b', quint32(p.setting1));
            next('b', p.setting2);
            next('b', quint32(p.setting3));
            next('b', quint32(p.setting4));
            next('b', p.setting5);
            next('b', p.setting6);
            next('i', quint32(p.setting7));
            next('b', quint32(p.setting8));
            next('H', p.setting9);
        } else if constexpr (letter == 'B') {
            // Reduces the flag to 1 or 0, which Reader turns back into a bool by comparing with
            // zero.
            next('B', member ? 1 : 0);
        } else if constexpr (letter == 'f') {
            quint32 bits;
            // Takes the bit pattern, so the float returns from Reader unchanged, fraction
            // included.
            std::memcpy(&bits, &member, sizeof bits);
            next('f', bits);
        } else if constexpr (letter == 'c') {
            check('c');
            m_block.setColour(m_index++, member);
        } else if constexpr (letter == 'L') {
            check('L');
            ++m_index;
            m_block.setColourList(member);
        } else if constexpr (letter == 'g') {
            check('g');
            ++m_index;
            m_block.setGradient(member);
        } else if constexpr (letter == 'k') {
            check('k');
            ++m_index;
            m_block.setContour(member);
        } else if constexpr (letter == 'N') {
            check('N');
            ++m_index;
            m_block.setNamedValues(member);
        } else if constexpr (letter == 'M') {
            check('M');
            ++m_index;
            m_block.setPresetMap(member);
        } else if constexpr (letter == 'D') {
            check('D');
            ++m_index;
            m_block.setDynamicText(member);
        } else if constexpr (letter == 'P') {
            check('P');
            ++m_index;
            m_block.setParticleSystem(member);
        } else {
            // Widens without extending the sign: a qint16 of -2 is stored as 65534, not as
            // 4294967294.
            next(letter, quint32(std::make_unsigned_t<T>(member)));
        }
    }
    void next(char letter, quint32 value)
    {
        check(letter);
        m_block.setField(m_index++, value);
    }
    void check(char letter) const
    {
        TARNIX_ASSERT(m_index < m_block.fieldCount() && m_block.fieldType(m_index) == letter);
    }

    ContentParameters &m_block;
    int m_index = 0;
};

// Compares with the record's own list, so both 8 and 11 match SolidColourParameters while 12 does
// not.
template <typename Record> bool holdsKind(qint32 kind)
{
    for (qint32 k : Record::KINDS)
        if (k == kind)
            return true;
    return false;
}

} // namespace ContentRecords

template <typename Record> Record ContentParameters::get() const
{
    TARNIX_ASSERT(ContentRecords::holdsKind<Record>(kind()));
    Record record;
    ContentRecords::Reader reader(*this);
    // The visitor is taken by reference, so the index it has reached can still be read afterwards.
    record.visitFields(reader);
    // A record that is too long fails inside check(); this catches one that is too short, whose
    // members may all have matched.
    TARNIX_ASSERT(reader.taken() == fieldCount());
    return record;
}

// Overwrites the fields in place and leaves the kind alone, so the block must already be of a kind
// that the record lists.
template <typename Record> void ContentParameters::set(const Record &record)
{
    TARNIX_ASSERT(ContentRecords::holdsKind<Record>(kind()));
    // visitFields() is not const, so the const argument cannot be visited directly.
    Record copy = record;
    ContentRecords::Writer writer(*this);
    copy.visitFields(writer);
    // Without this test a short record would leave the last fields of the block at their old
    // values unnoticed.
    TARNIX_ASSERT(writer.stored() == fieldCount());
}
