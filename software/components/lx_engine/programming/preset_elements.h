#pragma once

#include "lx_objects/programming/timeline_el.h"

#include <QVector>
#include <QtGlobal>

class Lkel;
class LookBuilder;
struct FixtureModelElement;

// What every effect preset shares when it writes compact effect elements:
// the element header, which channels a fixture element takes, colour
// sequences, the hold fraction and the effect-shape codes.
namespace PresetElements {

constexpr quint8 LEVEL_TYPE = 0;
constexpr quint8 SEQUENCE_REF_TYPE = 5;
constexpr quint8 ONE_COLOUR_TYPE = 8;
constexpr int BOUNCE_ORDER = 2;

void writeHeader(Lkel &element, quint32 contentMode, quint16 targetId, int row, int fadeTime, int delay);

bool mixesColour(const FixtureModelElement &model);
bool takesTemperature(const FixtureModelElement &model);
// The default range of function 1 (cyan) is inverted.
bool colourInverted(const FixtureModelElement &model);

// Steps of a colour list in the given order: n, or 2n - 2 there and back.
int sequenceStepCount(int colourCount, int order);
int sequenceStepColour(int step, int colourCount);

struct SequenceResult
{
    int index = -1;
    int stepTime = 0;
    int stepCount = 0;
};
// Appends the colour sequence of the list to the builder; period in
// hundredths. An empty list stores nothing and answers index -1.
SequenceResult addColourSequence(const QVector<RGBData> &colours, int order, int period, LookBuilder &builder);

// 12-bit hold fraction of each step: the part not spent fading.
qint32 holdFraction(int stepTime, int fadeMs);

// The element code of a two-colour preset's effect shape 1..6, with the
// alternate bit of shape 6; -1 for any other shape, reported on the debug
// output, so that a damaged block builds nothing instead of stopping.
int effectShapeCode(quint32 shape, bool *alternate = nullptr);

// Adds one type-5 element per channel the fixture element takes.
void addSequenceElements(Lkel &element, int sequenceIndex, const FixtureModelElement &model, int duration,
                         LookBuilder &builder);

} // namespace PresetElements
