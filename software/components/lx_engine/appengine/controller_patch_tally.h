#pragma once

// The patched channels of one controller with some of its records left out
// and planned ones added, for the patch capacity check. GUI thread only.

#include "lx_engine/programming/patch_record_container.h"

#include "tarnix_core/archive/object_base.h"

#include <functional>
#include <memory>

class FixtureModel;
class PatchUsageCalculator;
struct PatchUsageFilter;

class ControllerPatchTally
{
public:
    // True for a record of the current patch that counts.
    using RecordFilter = std::function<bool(const PatchRecordContainer::Entry &record)>;

    ControllerPatchTally(Archive::ObjectId controller, RecordFilter filter);
    ~ControllerPatchTally();

    // Count times the model's channels per patch point.
    void addModel(const FixtureModel &model, int count);
    // Planned records, by the rule of the current patch: a whole patch
    // counts its fixture once, however many universes it spans.
    void addRecords(const PatchRecordContainer &records);
    // Ask once the planned patch is in: the content is counted then.
    qint32 total() const;

private:
    RecordFilter m_filter;
    std::unique_ptr<PatchUsageFilter> m_usageFilter;
    std::unique_ptr<PatchUsageCalculator> m_calculator;
    // The filter picks from the current patch only; planned records all count.
    bool m_addingPlanned = false;
    // Pixels of the controller's own content come last, once the planned
    // patch has marked its elements.
    mutable bool m_contentAdded = false;
};
