#pragma once

#include "lx_objects/programming/lkel.h"
#include "lx_objects/programming/look.h"
#include "lx_objects/programming/timeline_el.h"

#include "tarnix_core/util/bitvector.h"

#include <map>
#include <vector>

// Collects the contributions of the elements of one cue, lets a higher row
// win over a lower one on each target and channel, and writes the cue's look
// in a fixed order whatever order the contributions came in.
class LookBuilder
{
public:
    static constexpr quint8 FRAME_REFERENCE_TYPE = 11;
    static constexpr quint64 MASK_RUN_GAP = 128;

    struct StoredElement
    {
        Lkel element;
        int duration = 0;
    };
    struct StoredEntry
    {
        TimelineEl content;
        qint32 duration = 0;
        qint32 time = 0;
    };

    LookBuilder() = default;
    LookBuilder(const LookBuilder &) = delete;
    LookBuilder &operator=(const LookBuilder &) = delete;

    static int targetKey(const Lkel &element);
    static int rowOf(const Lkel &element) { return int(element.sourceIndex()); }

    void addElement(const Lkel &element, int duration);
    void addElementPlain(const Lkel &element);
    void addMask(unsigned row, int time, const bitvector &targets);
    int addSequence(const LookSequence &sequence);
    void addEntry(quint64 key, const TimelineEl &content, qint32 duration, qint32 time);
    Look &build(Look &look, int minimumTime) const;

    const std::map<int, std::map<int, StoredElement>> &targets() const { return m_targets; }
    const std::map<unsigned, std::map<int, bitvector>> &masks() const { return m_masks; }

private:
    using TargetMap = std::map<int, std::map<int, StoredElement>>;

    int m_elementCount = 0;
    TargetMap m_targets;
    TargetMap::iterator m_lastTarget = m_targets.end();
    std::map<unsigned, std::map<int, bitvector>> m_masks;
    std::vector<LookSequence> m_sequences;
    std::map<quint64, StoredEntry> m_entries;
};
