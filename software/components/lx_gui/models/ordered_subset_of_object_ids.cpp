/*
 * Keeps a candidate list and an ordered subset of it, and tells listeners whether both lists, the
 * membership or just the order changed.
 */
#include "lx_gui/models/ordered_subset_of_object_ids.h"

#include <algorithm>

void OrderedSubsetOfObjectIds::setLists(const Ids &candidates, const Ids &subset)
{
    m_candidates = candidates;
    m_subset = subset;
    emit reset();
}

void OrderedSubsetOfObjectIds::clear()
{
    m_candidates.clear();
    m_subset.clear();
    emit reset();
}

bool OrderedSubsetOfObjectIds::contains(Archive::ObjectId id) const
{
    return indexOf(id) >= 0;
}

int OrderedSubsetOfObjectIds::indexOf(Archive::ObjectId id) const
{
    const auto it = std::find(m_subset.begin(), m_subset.end(), id);
    return it == m_subset.end() ? -1 : int(it - m_subset.begin());
}

void OrderedSubsetOfObjectIds::setIncluded(Archive::ObjectId id, bool included)
{
    if (included) {
        // Only candidates can be added, and each once; a refused id emits nothing.
        if (std::find(m_candidates.begin(), m_candidates.end(), id) == m_candidates.end() || contains(id))
            return;
        m_subset.push_back(id);
        emit subsetChanged();
        return;
    }
    // std::remove keeps the remaining ids in their order.
    const auto end = std::remove(m_subset.begin(), m_subset.end(), id);
    if (end == m_subset.end())
        return;
    m_subset.erase(end, m_subset.end());
    emit subsetChanged();
}

void OrderedSubsetOfObjectIds::move(Archive::ObjectId id, unsigned destination)
{
    const int found = indexOf(id);
    if (found < 0)
        return;
    const size_t p = size_t(found);
    // With [A, B, C, D], moving A to 3 gives [B, C, A, D], and moving D to 1 gives [A, D, B, C].
    // Destinations p and p + 1 both mean the present place, so neither rotates.
    const size_t d = std::min<size_t>(destination, m_subset.size());
    if (d < p)
        std::rotate(m_subset.begin() + d, m_subset.begin() + p, m_subset.begin() + p + 1);
    else if (d > p + 1)
        std::rotate(m_subset.begin() + p, m_subset.begin() + p + 1, m_subset.begin() + d);
    emit subsetOrderChanged();
}
