#pragma once

#include "tarnix_core/archive/object_base.h"

#include <QObject>

#include <vector>

// A user's ordered choice out of a list of candidate objects.
class OrderedSubsetOfObjectIds : public QObject
{
    Q_OBJECT
public:
    using Ids = std::vector<Archive::ObjectId>;

    OrderedSubsetOfObjectIds() = default;
    OrderedSubsetOfObjectIds(const OrderedSubsetOfObjectIds &other)
        : QObject(), m_candidates(other.m_candidates), m_subset(other.m_subset)
    {}
    OrderedSubsetOfObjectIds &operator=(const OrderedSubsetOfObjectIds &other)
    {
        m_candidates = other.m_candidates;
        m_subset = other.m_subset;
        return *this;
    }

    // Taken as given, unchecked.
    void setLists(const Ids &candidates, const Ids &subset);
    void clear();

    bool contains(Archive::ObjectId id) const;
    int indexOf(Archive::ObjectId id) const;
    void setIncluded(Archive::ObjectId id, bool included);
    // The id goes before the element now at destination; past the end means
    // the end.
    void move(Archive::ObjectId id, unsigned destination);

    const Ids &candidates() const { return m_candidates; }
    const Ids &subset() const { return m_subset; }

signals:
    void reset();
    void subsetChanged();
    void subsetOrderChanged();

private:
    Ids m_candidates;
    Ids m_subset;
};
