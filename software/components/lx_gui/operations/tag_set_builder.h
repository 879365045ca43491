#pragma once

// The preset tag sets: a new tag set of a kind starts with the tags, times,
// days and opening hours of its everyday rule, and the schedule that rule
// implies. Runs inside the caller's edit transaction.

#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/object_ptr.h"

#include <QCoreApplication>

#include <cstdint>
#include <vector>

class FlavourDefinition;

class TagSetBuilder
{
    Q_DECLARE_TR_FUNCTIONS(TagSetBuilder)

public:
    // The edition is borrowed; only the rotary dial preset reads it.
    TagSetBuilder(const FlavourDefinition *edition, uint32_t dbId);

    // Null, with nothing created, for a kind without a preset.
    Archive::ObjectPtr<TagSet> build(quint8 kind) const;

private:
    const FlavourDefinition *m_edition;
    uint32_t m_dbId;
};

// The ten opaque ARGB colours that new tag sets are given.
const std::vector<quint32> &tagSetColours();
// The palette colour that the fewest tag sets of the current database use.
quint32 pickTagSetColour();
// The preset in database 0, numbered, coloured and registered; -1 with
// nothing created for a kind without a preset.
Archive::ObjectId createTagSet(quint8 kind, const FlavourDefinition *edition);
