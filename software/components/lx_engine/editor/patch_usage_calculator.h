#pragma once

// Counts the channels that one controller's patch uses, every fixture
// element once however many universes its patch spans, plus what some
// controller kinds use by their own content. The caller compares the total
// with its maximum. GUI thread only.

#include "lx_objects/controller.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/object_ptr.h"
#include "tarnix_core/util/bitvector.h"

#include <functional>
#include <vector>

class FixtureModel;

// One patch record as the patch table gives it. A universe's record names a
// fixture through an element and patches the whole fixture when its group is
// unset (marker -1), one patch group of it otherwise.
struct PatchUsageRecord
{
    Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
    Archive::ObjectId elementId = Archive::INVALID_OBJECT;
    qint32 marker = -1;
    Archive::ObjectId universeId = Archive::INVALID_OBJECT;
    quint16 start = 0;
    // On this universe, and of the whole element wherever it is patched.
    quint16 channels = 0;
    quint16 fullChannels = 0;
};

struct PatchUsageFilter
{
    std::function<bool(Archive::ObjectId universe)> universe;
    std::function<bool(const PatchUsageRecord &record)> record;
};

class PatchUsageCalculator
{
public:
    static constexpr quint32 WholeElement = 256; // PatchPointData::UNSET_GROUP
    static constexpr quint32 ElementBits = 2000;
    static constexpr quint32 FixtureBits = 2000;
    // Channels of a content element that no patch record counted.
    static constexpr qint32 ContentChannels = 3;

    // The filter is not owned and may be null. Without the content, the
    // caller adds it after any planned records, so that the elements those
    // patch are not counted again.
    explicit PatchUsageCalculator(Archive::ObjectId controller, const PatchUsageFilter *filter = nullptr,
                                  uint32_t dbId = 0, bool withContent = true);

    // The universe's records in table order (latest view).
    static std::vector<PatchUsageRecord> patchesOfUniverse(Archive::ObjectId universe, uint32_t dbId = 0);

    void addUniverse(Archive::ObjectId universe);
    void addPatchRecords(const std::vector<PatchUsageRecord> &records);
    // A planned fixture's footprint, count times; nothing is marked.
    void addModel(const FixtureModel &model, int count);
    void addControllerContent();

    qint32 total = 0;

private:
    void addRecord(const PatchUsageRecord &record);

    Archive::ObjectPtr<Controller> m_controller;
    const PatchUsageFilter *m_filter;
    uint32_t m_dbId;
    // Counted elements, fixtures whose whole patch is counted, and for
    // controllers of kinds 4 and 5 the container's entries. Each set holds
    // its own kind of id only, so one kind never hides another.
    bitvector m_elements{ElementBits};
    bitvector m_wholeFixtures{FixtureBits};
    bitvector m_entries;
};
