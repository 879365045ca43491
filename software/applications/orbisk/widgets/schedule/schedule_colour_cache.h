#pragma once

// The colour a calendar draws an event in: its tag's tag set, or its scene's
// space. Tag sets without a colour of their own get the palette's colours in
// the order they are first asked for, and keep them while the calendar is
// open.

#include "tarnix_core/archive/object_base.h"

#include <QColor>

#include <map>

class SpaceMetaData;

class ScheduleColourCache
{
public:
    static constexpr int PaletteSize = 10;
    static const quint32 palette[PaletteSize];

    explicit ScheduleColourCache(SpaceMetaData *spaceMetaData, uint32_t dbId = 0);

    const QColor &colourForEvent(Archive::ObjectId eventId);
    const QColor &colourForTagSet(Archive::ObjectId tagSetId);
    void clear() { tagSetColours.clear(); }

    int nextIndex() const { return nextPaletteIndex; }

private:
    int nextPaletteIndex = 0;
    QColor defaultColour;
    SpaceMetaData *spaceMetaData;
    std::map<Archive::ObjectId, QColor> tagSetColours;
    // The scene branch hands out a colour by reference too.
    QColor spaceColour;
    uint32_t dbId;
};
