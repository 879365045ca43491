#include "lx_engine/appengine/controller_patch_tally.h"

#include "lx_engine/editor/patch_usage_calculator.h"

ControllerPatchTally::ControllerPatchTally(Archive::ObjectId controller, RecordFilter filter)
    : m_filter(std::move(filter)), m_usageFilter(new PatchUsageFilter),
      m_addedElements(PatchUsageCalculator::ElementBits)
{
    if (m_filter) {
        m_usageFilter->record = [this](const PatchUsageRecord &record) {
            PatchRecordContainer::Entry entry;
            entry.fixtureId = record.fixtureId;
            entry.elementId = record.elementId;
            entry.universeId = record.universeId;
            entry.patchPoint = record.marker == -1 ? qint32(PatchUsageCalculator::WholeElement) : record.marker;
            entry.address = record.start;
            entry.channelCount = record.channels;
            return m_filter(entry);
        };
    }
    m_calculator.reset(new PatchUsageCalculator(controller, m_usageFilter.get()));
}

ControllerPatchTally::~ControllerPatchTally() = default;

void ControllerPatchTally::addModel(const FixtureModel &model, int count)
{
    m_calculator->addModel(model, count);
}

void ControllerPatchTally::addRecords(const PatchRecordContainer &records)
{
    for (const PatchRecordContainer::Entry &record : records) {
        if (record.elementId != PatchRecordContainer::NoId && m_addedElements.testBit(record.elementId))
            continue;
        m_addedElements.setBit(record.elementId, false);
        m_calculator->total += record.channelCount;
    }
}

qint32 ControllerPatchTally::total() const
{
    return m_calculator->total;
}
