#include "lx_engine/appengine/controller_patch_tally.h"

#include "lx_engine/editor/patch_usage_calculator.h"

#include "lx_objects/fixture.h"
#include "lx_objects/fixture_model.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>

ControllerPatchTally::ControllerPatchTally(Archive::ObjectId controller, RecordFilter filter)
    : m_filter(std::move(filter)), m_usageFilter(new PatchUsageFilter)
{
    if (m_filter) {
        m_usageFilter->record = [this](const PatchUsageRecord &record) {
            if (m_addingPlanned)
                return true;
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
    m_calculator.reset(new PatchUsageCalculator(controller, m_usageFilter.get(), 0, false));
}

ControllerPatchTally::~ControllerPatchTally() = default;

void ControllerPatchTally::addModel(const FixtureModel &model, int count)
{
    m_calculator->addModel(model, count);
}

void ControllerPatchTally::addRecords(const PatchRecordContainer &records)
{
    std::vector<PatchUsageRecord> planned;
    planned.reserve(records.size());
    Archive::ObjectId cachedFixture = Archive::INVALID_OBJECT;
    quint16 fullChannels = 0;
    for (const PatchRecordContainer::Entry &entry : records) {
        PatchUsageRecord record;
        record.fixtureId = entry.fixtureId;
        record.elementId = entry.elementId;
        record.marker = entry.patchPoint == qint32(PatchUsageCalculator::WholeElement) ? -1 : entry.patchPoint;
        record.universeId = entry.universeId;
        record.start = entry.address;
        record.channels = entry.channelCount;
        if (entry.fixtureId != cachedFixture) {
            cachedFixture = entry.fixtureId;
            const auto fixture = Archive::getLatestObject<Fixture>(entry.fixtureId, 0);
            const auto model = fixture ? Archive::getLatestObject<FixtureModel>(fixture->fixtureModelId(), 0)
                                       : Archive::ObjectPtr<FixtureModel>();
            fullChannels = model ? quint16(std::min(0xFFFF, model->channelCount(-1, true))) : quint16(0);
        }
        record.fullChannels = fullChannels;
        planned.push_back(record);
    }
    m_addingPlanned = true;
    m_calculator->addPatchRecords(planned);
    m_addingPlanned = false;
}

qint32 ControllerPatchTally::total() const
{
    if (!m_contentAdded) {
        m_contentAdded = true;
        m_calculator->addControllerContent();
    }
    return m_calculator->total;
}
