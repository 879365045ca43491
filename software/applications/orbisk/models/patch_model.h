#pragma once

// The DMX patch of the one universe that is the only selected universe: one
// record per patch point on its channels, in start-channel order, for the
// patch view, its painters and the live-output highlights.

#include "orbisk/appengine/array_changes.h"

#include "tarnix_core/archive/object_base.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/bitvector.h"

#include <QColor>
#include <QObject>
#include <QString>

#include <functional>
#include <set>
#include <vector>

class Fixture;
class FixtureInstance;
class FixtureModel;
class IdChangeSet;
class LumekAppEngine;
class PatchCache;
class PatchRecordContainer;
class SelectionManager;
class Space;
class Universe;

// What the model reads of the engine; tests give their own parts.
struct PatchModelServices
{
    // Asked on use: the engine makes its selection manager after the model.
    std::function<SelectionManager *()> selection;
    // The process-wide cache when null.
    PatchCache *cache = nullptr;
};

class PatchModel : public QObject
{
    Q_OBJECT

public:
    struct PatchRecord
    {
        // A patch of the fixture on the patch point; startChannel is the caller's.
        PatchRecord(qint32 index, const Fixture &fixture, qint32 patchPoint);
        // The same with the fixture's model already read.
        PatchRecord(qint32 index, const Fixture &fixture, const FixtureModel &model, qint32 patchPoint);
        // A fixture that is not patched yet: the preview of a new patch.
        explicit PatchRecord(quint32 channelCount);

        void refreshColour();
        QString displayText() const;

        qint32 index = -1;
        Archive::ObjectId fixtureId = Archive::INVALID_OBJECT;
        qint32 fixtureModelId = -1;
        qint32 startChannel = 0;
        quint32 channelCount = 0;
        std::vector<quint8> defaultValues;
        qint32 patchPoint = 256;
        bool hasSeveralPatchPoints = false;
        QColor colour;

    private:
        void takeModel(const FixtureModel &model);
    };
    using Records = std::vector<PatchRecord>;
    using const_iterator = Records::const_iterator;

    explicit PatchModel(LumekAppEngine *engine);
    explicit PatchModel(const PatchModelServices &services = PatchModelServices());
    ~PatchModel() override;

    void onSelectionChanged(const IdChangeSet &deselected, const IdChangeSet &selected);
    void onFixturesChanged(const ArrayChanges<Fixture> &changes);
    void onFixtureInstancesChanged(const ArrayChanges<FixtureInstance> &changes);
    void onSpacesChanged(const ArrayChanges<Space> &changes);
    void clear();

    Archive::ObjectId universeId() const;
    quint16 universeKind() const;
    quint16 channelCount() const;
    const Records &records() const { return m_records; }
    // The end of records() when there is none.
    const_iterator recordAtChannel(qint32 channel) const;
    const_iterator recordWithIndex(qint32 index) const;
    PatchRecordContainer patchesForChannels(const bitvector &channels) const;
    PatchRecordContainer patchesForRecords(const bitvector &records) const;
    // -1 when no record's bit is set.
    qint32 firstChannelOfRecords(const bitvector &records) const;

signals:
    void universeAboutToChange();
    void universeChanged(Archive::ObjectId universeId);
    void patchChanged();

private:
    void onPatchChanged(const std::set<Archive::ObjectId> &changedUniverseIds,
                        const std::set<Archive::ObjectId> &changedControllerIds);
    void rebuild();
    void dropUniverse();
    PatchCache &cache() const;
    void addPatch(PatchRecordContainer &table, const PatchRecord &record) const;

    PatchModelServices m_services;
    Archive::ObjectPtr<Universe> m_universe;
    Records m_records;
};
