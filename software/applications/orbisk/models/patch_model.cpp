#include "orbisk/models/patch_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/lumek_selection_manager.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_engine/programming/patch_cache.h"
#include "lx_engine/programming/patch_record_container.h"

#include "lx_objects/display_names.h"
#include "lx_objects/fixture.h"
#include "lx_objects/fixture_instance.h"
#include "lx_objects/fixture_model.h"
#include "lx_objects/space.h"
#include "lx_objects/universe.h"

#include "tarnix_core/archive/database.h"
#include "tarnix_core/selection/selection_manager.h"
#include "tarnix_core/util/recursive_lock.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace {

PatchModelServices patchModelServicesOf(LumekAppEngine *engine)
{
    PatchModelServices services;
    services.selection = [engine]() -> SelectionManager * { return engine ? engine->selectionManager() : nullptr; };
    services.cache = LumekAppEngine::patchCache();
    return services;
}

// A record's colour is its fixture's space's; none outside a space.
QColor colourOfSpace(Archive::ObjectId space)
{
    if (space == Archive::INVALID_OBJECT)
        return QColor();
    const Archive::ObjectPtr<Space> record = Archive::getObject<Space>(space, 0);
    return record.isValid() ? QColor::fromRgba(record->colour) : QColor();
}

} // namespace

PatchModel::PatchRecord::PatchRecord(qint32 recordIndex, const Fixture &fixture, qint32 point)
    : index(recordIndex), fixtureId(fixture.objectId()), fixtureModelId(qint32(fixture.fixtureModelId())),
      patchPoint(point)
{
    const Archive::ObjectPtr<FixtureModel> model = Archive::getObject<FixtureModel>(fixture.fixtureModelId(), 0);
    if (model.isValid())
        takeModel(*model);
    refreshColour();
}

PatchModel::PatchRecord::PatchRecord(qint32 recordIndex, const Fixture &fixture, const FixtureModel &model,
                                     qint32 point)
    : index(recordIndex), fixtureId(fixture.objectId()), fixtureModelId(qint32(fixture.fixtureModelId())),
      patchPoint(point)
{
    takeModel(model);
    refreshColour();
}

void PatchModel::PatchRecord::takeModel(const FixtureModel &model)
{
    channelCount = quint32(std::max(0, model.channelCount(patchPoint, true)));
    defaultValues.assign(channelCount, 0);
    if (channelCount > 0)
        model.fillHighlights(patchPoint, 0, defaultValues.data(), int(channelCount));
    hasSeveralPatchPoints = model.patchGroups().size() > 1;
}

PatchModel::PatchRecord::PatchRecord(quint32 count) : channelCount(count), defaultValues(count, 0) {}

void PatchModel::PatchRecord::refreshColour()
{
    colour = fixtureId == Archive::INVALID_OBJECT ? QColor() : colourOfSpace(UsageTracker::spaceOfFixture(fixtureId));
}

QString PatchModel::PatchRecord::displayText() const
{
    if (fixtureId == Archive::INVALID_OBJECT)
        return QString();
    QString text = DisplayNames::fixtureName(qint32(fixtureId));
    if (hasSeveralPatchPoints)
        text += QStringLiteral(" (") + DisplayNames::patchPointName(fixtureModelId, patchPoint, true) +
                QStringLiteral(")");
    return text;
}

PatchModel::PatchModel(LumekAppEngine *engine) : PatchModel(patchModelServicesOf(engine)) {}

PatchModel::PatchModel(const PatchModelServices &services) : m_services(services)
{
    connect(&cache(), &PatchCache::patchChanged, this, &PatchModel::onPatchChanged);
}

PatchModel::~PatchModel() = default;

PatchCache &PatchModel::cache() const
{
    return m_services.cache ? *m_services.cache : PatchCache::instance();
}

Archive::ObjectId PatchModel::universeId() const
{
    return m_universe.isValid() ? m_universe->objectId() : Archive::INVALID_OBJECT;
}

quint16 PatchModel::universeKind() const
{
    return m_universe.isValid() ? m_universe->key().kind : 0;
}

quint16 PatchModel::channelCount() const
{
    return m_universe.isValid() ? quint16(m_universe->key().channelCount()) : 0;
}

void PatchModel::onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected)
{
    if (!deselected.containsArray(Universe::ARRAY_ID) && !selected.containsArray(Universe::ARRAY_ID))
        return;
    SelectionManager *selection = m_services.selection ? m_services.selection() : nullptr;
    if (!selection)
        return;
    const bitvector &universes = selection->selection(Universe::ARRAY_ID);
    if (universes.count() != 1) {
        dropUniverse();
        return;
    }
    const Archive::ObjectId id = Archive::ObjectId(universes.find_first());
    if (m_universe.isValid() && id == m_universe->objectId())
        return;
    emit universeAboutToChange();
    m_universe = Archive::getObject<Universe>(id, 0);
    rebuild();
    emit universeChanged(id);
}

void PatchModel::clear()
{
    dropUniverse();
}

void PatchModel::dropUniverse()
{
    if (!m_universe.isValid())
        return;
    emit universeAboutToChange();
    m_universe = Archive::ObjectPtr<Universe>();
    if (!m_records.empty()) {
        m_records.clear();
        emit patchChanged();
    }
    emit universeChanged(Archive::INVALID_OBJECT);
}

void PatchModel::rebuild()
{
    m_records.clear();
    const Archive::ObjectId universe = universeId();
    if (universe != Archive::INVALID_OBJECT) {
        const PatchRecordContainer &table = cache().records();
        auto entry = table.lowerBound(universe, 0);
        const auto end = table.addressEnd();
        qint32 next = 0;
        // A universe holds few models for many fixtures: each is read, and
        // each of its patch points measured, once per rebuild.
        std::map<quint32, Archive::ObjectPtr<FixtureModel>> models;
        std::map<std::pair<quint32, qint32>, PatchRecord> shapes;
        // The walk only reads: one shared hold of the read lock makes each
        // read below a re-entry rather than a fresh lock.
        std::optional<Tarnix::SharedRecursiveLock::SharedGuard> read;
        Archive::ConstObjectPtr<UsageTracker::SpaceUsage> spaces;
        std::map<Archive::ObjectId, QColor> spaceColours;
        if (entry != end && entry->universeId == universe) {
            read.emplace(Archive::Database::find(0).readLock());
            spaces = UsageTracker::committedUsageRecord<UsageTracker::SpaceUsage>();
        }
        while (entry != end && entry->universeId == universe) {
            // The cache holds existing fixtures only, but an entry whose
            // fixture or model no longer reads is skipped, not trusted.
            const Archive::ObjectPtr<Fixture> fixture = entry->fixtureId == PatchRecordContainer::NoId
                                                            ? Archive::ObjectPtr<Fixture>()
                                                            : Archive::getObject<Fixture>(entry->fixtureId, 0);
            const quint32 modelId = fixture.isValid() ? quint32(fixture->fixtureModelId()) : 0;
            auto model = models.end();
            if (fixture.isValid()) {
                model = models.find(modelId);
                if (model == models.end())
                    model = models.emplace(modelId, Archive::getObject<FixtureModel>(modelId, 0)).first;
            }
            if (model == models.end() || !model->second.isValid()) {
                ++entry;
                continue;
            }
            auto shape = shapes.find({modelId, entry->patchPoint});
            if (shape == shapes.end())
                shape = shapes.emplace(std::make_pair(modelId, entry->patchPoint),
                                       PatchRecord(0, *fixture, *model->second, entry->patchPoint))
                            .first;
            PatchRecord record = shape->second;
            record.index = next++;
            record.fixtureId = fixture->objectId();
            const Archive::ObjectId space =
                spaces ? UsageTracker::spaceOfFixture(*spaces, record.fixtureId) : Archive::INVALID_OBJECT;
            auto colour = spaceColours.find(space);
            if (colour == spaceColours.end())
                colour = spaceColours.emplace(space, colourOfSpace(space)).first;
            record.colour = colour->second;
            record.startChannel = entry->address;
            const qint64 recordEnd = qint64(record.startChannel) + record.channelCount;
            m_records.push_back(std::move(record));
            // The further element entries of the same patch, and any patch
            // that starts inside its channels.
            ++entry;
            while (entry != end && entry->universeId == universe && qint64(entry->address) < recordEnd)
                ++entry;
        }
    }
    emit patchChanged();
}

void PatchModel::onPatchChanged(const std::set<Archive::ObjectId> &changedUniverseIds,
                                const std::set<Archive::ObjectId> &)
{
    if (changedUniverseIds.count(universeId()) != 0)
        rebuild();
}

void PatchModel::onFixturesChanged(const ArrayChanges<Fixture> &changes)
{
    for (const auto &change : changes.modified) {
        const Fixture &newer = *change.first;
        const Fixture &older = *change.second;
        if (newer.name() != older.name() ||
            newer.userObjectId().number() != older.userObjectId().number()) {
            emit patchChanged();
            return;
        }
    }
}

void PatchModel::onFixtureInstancesChanged(const ArrayChanges<FixtureInstance> &)
{
    for (PatchRecord &record : m_records)
        record.refreshColour();
    emit patchChanged();
}

void PatchModel::onSpacesChanged(const ArrayChanges<Space> &changes)
{
    for (const auto &change : changes.modified) {
        if (change.first->colour != change.second->colour) {
            for (PatchRecord &record : m_records)
                record.refreshColour();
            emit patchChanged();
            return;
        }
    }
}

PatchModel::const_iterator PatchModel::recordAtChannel(qint32 channel) const
{
    return std::find_if(m_records.begin(), m_records.end(), [channel](const PatchRecord &record) {
        return record.startChannel <= channel && qint64(channel) <= qint64(record.startChannel) + record.channelCount - 1;
    });
}

PatchModel::const_iterator PatchModel::recordWithIndex(qint32 index) const
{
    // Indexes are positions while the list is current.
    if (index >= 0 && size_t(index) < m_records.size() && m_records[size_t(index)].index == index)
        return m_records.begin() + index;
    return std::find_if(m_records.begin(), m_records.end(),
                        [index](const PatchRecord &record) { return record.index == index; });
}

void PatchModel::addPatch(PatchRecordContainer &table, const PatchRecord &record) const
{
    table.patchFixture(record.fixtureId, record.patchPoint, universeId(), quint32(record.startChannel));
}

PatchRecordContainer PatchModel::patchesForChannels(const bitvector &channels) const
{
    PatchRecordContainer table;
    for (const PatchRecord &record : m_records) {
        const size_t first = size_t(record.startChannel);
        const size_t last = std::min(channels.size(), first + record.channelCount);
        for (size_t channel = first; channel < last; ++channel) {
            if (channels.test(channel)) {
                addPatch(table, record);
                break;
            }
        }
    }
    return table;
}

PatchRecordContainer PatchModel::patchesForRecords(const bitvector &selected) const
{
    PatchRecordContainer table;
    for (const PatchRecord &record : m_records)
        if (record.index >= 0 && size_t(record.index) < selected.size() && selected.test(size_t(record.index)))
            addPatch(table, record);
    return table;
}

qint32 PatchModel::firstChannelOfRecords(const bitvector &selected) const
{
    quint32 first = 0xFFFFFFFFu;
    for (const PatchRecord &record : m_records)
        if (record.index >= 0 && size_t(record.index) < selected.size() && selected.test(size_t(record.index)))
            first = std::min(first, quint32(record.startChannel));
    return qint32(first);
}
