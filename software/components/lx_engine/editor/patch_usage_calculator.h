#pragma once

// Counts the output slots that a controller's patches use.
//
// A patch record names a fixture element (its first word) and a patch group
// of the element's fixture model (its second word). The unset group patches
// the whole fixture, which counts all the model's channels once however many
// such records there are; any other group counts that group's channels.

#include "tarnix_core/archive/object_base.h"

#include <functional>

class Universe;

class PatchUsageCalculator
{
public:
    static constexpr quint32 WholeFixture = 256; // PatchPointData::UNSET_GROUP
    static constexpr quint32 FixtureBits = 2000;
    // Slots of a pixel-matrix fixture that no patch record counted.
    static constexpr qint32 MatrixFixtureSlots = 3;

    using Filter = std::function<bool(const Universe &)>;

    explicit PatchUsageCalculator(Archive::ObjectId controller, const Filter &filter = {}, uint32_t dbId = 0);

    qint32 total = 0;
};
