/*
 * Gathers elements, masks, sequences and entries and writes them out as one Look. addElement
 * settles conflicts between rows on arrival, so build has only to walk the sorted maps;
 * addElementPlain stores without that contest and keeps what a row already has. The latest time
 * met on the way sets the look's fade time.
 */
#include "lx_engine/programming/look_builder.h"

#include <algorithm>

int LookBuilder::targetKey(const Lkel &element)
{
    // Frame references compete by row alone. The + 1 starts all other keys at 32768 (fixel 0,
    // channel 3 gives 32771), above the keys of rows below that.
    if (element.getType() == FRAME_REFERENCE_TYPE)
        return rowOf(element);
    return (int(element.fixelId()) + 1) * 32768 + int(element.channel());
}

void LookBuilder::addElement(const Lkel &element, int duration)
{
    const int key = targetKey(element);
    // Runs of elements for one target reuse the last map position, which stays valid when other
    // targets are inserted.
    if (m_lastTarget == m_targets.end() || m_lastTarget->first != key)
        m_lastTarget = m_targets.try_emplace(m_lastTarget, key);
    auto &rows = m_lastTarget->second;

    const int rowN = rowOf(element);
    const quint8 typeN = element.getType();
    // Rows come in ascending order. A stored higher row that lasts at least as long rejects the
    // new element; a lower one lasting no longer is erased. New row 3 with 1000 removes row 1 with
    // 500, but is dropped against row 5 with 1000. The types tested here are exempt and stay side
    // by side.
    for (auto it = rows.begin(); it != rows.end();) {
        const int rowE = it->first;
        const quint8 typeE = it->second.element.getType();
        const int durationE = it->second.duration;
        if (rowE == rowN || typeE == 1) {
            ++it;
            continue;
        }
        if (rowE > rowN) {
            if (durationE < duration || typeE == 2 || typeE == 8 || typeE == 9) {
                ++it;
                continue;
            }
            // Lower rows erased by now are no loss: they lasted no longer than the new element,
            // and this row lasts at least as long as it.
            return;
        }
        if (durationE > duration || typeN == 8 || typeN == 9 || typeE == 2) {
            ++it;
            continue;
        }
        it = rows.erase(it);
        --m_elementCount;
    }

    // Within its row, a frame reference replaces the masks gathered so far, and a channel 0
    // element takes its fixel out of them.
    if (typeN == FRAME_REFERENCE_TYPE || element.channel() == 0) {
        const auto masks = m_masks.find(unsigned(rowN));
        if (masks != m_masks.end()) {
            if (typeN == FRAME_REFERENCE_TYPE) {
                m_masks.erase(masks);
            } else {
                for (auto &timed : masks->second)
                    if (element.fixelId() < timed.second.size())
                        timed.second.reset(element.fixelId());
            }
        }
    }

    const auto inserted = rows.insert_or_assign(rowN, StoredElement{element, duration});
    if (inserted.second)
        ++m_elementCount;
}

void LookBuilder::addElementPlain(const Lkel &element)
{
    const int key = targetKey(element);
    if (m_lastTarget == m_targets.end() || m_lastTarget->first != key)
        m_lastTarget = m_targets.try_emplace(m_lastTarget, key);
    if (m_lastTarget->second.emplace(rowOf(element), StoredElement{element, 0}).second)
        ++m_elementCount;
}

void LookBuilder::addMask(unsigned row, int time, const bitvector &targets)
{
    bitvector &stored = m_masks[row][time];
    stored.resize(targets.size());
    stored |= targets;
}

int LookBuilder::addSequence(const LookSequence &sequence)
{
    m_sequences.push_back(sequence);
    return int(m_sequences.size()) - 1;
}

void LookBuilder::addEntry(quint64 key, const TimelineEl &content, qint32 duration, qint32 time)
{
    m_entries[key] = StoredEntry{content, duration, time};
}

Look &LookBuilder::build(Look &look, int minimumTime) const
{
    look.clear();
    look.elements().reserve(std::max(m_elementCount, 0));
    int latest = 0;
    for (const auto &target : m_targets) {
        for (const auto &row : target.second) {
            look.appendElement(row.second.element);
            latest = std::max(latest, row.second.element.getFirstTime());
        }
    }

    for (const auto &row : m_masks) {
        for (const auto &timed : row.second) {
            const bitvector &bits = timed.second;
            auto first = bits.find_first();
            if (first == bitvector::npos)
                continue;
            // Bits at most MASK_RUN_GAP apart share a run, widened to whole groups of 32. Bits 5,
            // 100 and 400 give one run from 0 to 128 and one from 384 to 416, with bits counted
            // from the run's start.
            while (first != bitvector::npos) {
                auto last = first;
                for (auto next = bits.find_next(last); next != bitvector::npos && next - last <= MASK_RUN_GAP;
                     next = bits.find_next(last))
                    last = next;
                const quint64 start = first & ~quint64(31);
                const quint64 end = (last | 31) + 1;
                bitvector run(end - start);
                for (auto b = first; b != bitvector::npos && b <= last; b = bits.find_next(b))
                    run.set(b - start);
                look.addElementRun(row.first, timed.first, qint32(start), run);
                first = bits.find_next(last);
            }
            latest = std::max(latest, timed.first);
        }
    }

    for (const LookSequence &sequence : m_sequences)
        look.appendSequence(sequence);

    for (const auto &entry : m_entries) {
        LookFragment fragment;
        fragment.first = entry.second.duration;
        fragment.second = entry.second.time;
        fragment.content = entry.second.content;
        // The key is the entry's only target, whatever targets the content brought along.
        fragment.content.targets = {FixOrGroupKey(entry.first)};
        look.appendEntry(fragment);
        latest = std::max(latest, entry.second.time);
    }

    look.setFadeTime(std::max(latest, minimumTime));
    return look;
}
