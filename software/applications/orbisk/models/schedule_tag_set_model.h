#pragma once

#include "lx_objects/util/lumek_scheduling_model.h"

#include "tarnix_core/util/bitvector.h"

class AstronomicalEventCalculator;
class ScheduleViewState;
class TagSet;
template <class T> struct ArrayChanges;

// The project's scheduled events in a date window, limited to the tag sets and
// spaces chosen for display. An empty filter shows nothing of its kind.
class ScheduleTagSetModel : public LumekSchedulingModel
{
    Q_OBJECT
public:
    explicit ScheduleTagSetModel(AstronomicalEventCalculator &calculator, QObject *parent = nullptr);

    // Filters from the stored view state, the window on today.
    void reload();
    void onViewStateChanged(const ScheduleViewState &state);
    // Which tag events show and how long open-ended ones hold depend on
    // their tag set.
    void onTagSetsChanged(const ArrayChanges<TagSet> &changes);
    void setTagSetFilter(const bitvector &filter);
    void setSpaceFilter(const bitvector &filter);
    bool setTagSetShown(quint32 tagSetId, bool shown);
    bool setSpaceShown(quint32 spaceId, bool shown);

    const bitvector &tagSetFilter() const { return m_tagSetFilter; }
    const bitvector &spaceFilter() const { return m_spaceFilter; }

protected:
    bool acceptEvent(const Scheduling::Event &event) override;
    // Another target with the same timing needs its objects drawn again.
    bool targetChanged(const Scheduling::Event &before, const Scheduling::Event &after) override;
    Archive::ObjectId tagSetOfTag(Archive::ObjectId tagId) override;
    void instanceCreated(Scheduling::EventInstance &instance, const Lumek::SchedulingEvent &event) override;

private:
    // True when the filter changed.
    static bool assign(bitvector &filter, const bitvector &value);
    bool setShown(bitvector &filter, quint32 id, bool shown);

    bitvector m_tagSetFilter;
    bitvector m_spaceFilter;
};
