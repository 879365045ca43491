#pragma once

#include <QtGlobal>

#include <functional>
#include <map>
#include <vector>

class LookBuilder;
class TargetExpansion;
class TimelineFragment;
struct FixtureModelElement;

// The slotSet of an element's targets as the frame builders count them: the
// plain list (one id per slot) or the slot map. Slot numbers that no order
// number can give (an unset order number lands near 2^32) are moved after the
// highest real slot, in map order, so that the slot count stays sane.
class BuildSlots
{
public:
    explicit BuildSlots(const TargetExpansion &expansion);

    bool isList() const { return m_list; }
    quint32 count() const { return m_count; }
    const std::vector<quint32> &list() const { return *m_ids; }
    const std::map<quint32, std::vector<quint32>> &map() const { return m_map; }
    quint32 firstId() const;

private:
    bool m_list = true;
    quint32 m_count = 0;
    const std::vector<quint32> *m_ids = nullptr;
    std::map<quint32, std::vector<quint32>> m_map;
};

// Receives (position, position count, fixture element id, model element,
// fade time, delay) for every target that resolves; times in hundredths.
using BuildEmit = std::function<void(int position, int positionCount, quint16 targetId,
                                     const FixtureModelElement &model, int fadeTime, int delay)>;

// Runs the spread and positions of the group presets over the slotSet.
void buildGroupTargets(const TimelineFragment &element, const BuildSlots &slotSet, quint32 groupSize,
                       quint32 groupCount, quint32 dbId, const BuildEmit &sink);
// The same with one position per slot (the per-fixture-element drivers).
void buildSlotTargets(const TimelineFragment &element, const BuildSlots &slotSet, quint32 dbId, const BuildEmit &sink);

// Content kinds 1, 2, 3, 6, 7, 8, 11 and 12; false for any other kind.
bool buildGroupPreset(const TimelineFragment &element, const TargetExpansion &expansion, quint32 groupSize,
                      quint32 groupCount, LookBuilder &builder, quint32 dbId = 0);
// Content kinds 201, 202, 204, 209, 214 and 218 over one pixel matrix; false
// for any other kind.
bool buildPixelPreset(const TimelineFragment &element, int row, quint32 pixelMatrixId, LookBuilder &builder,
                      quint32 dbId = 0);
