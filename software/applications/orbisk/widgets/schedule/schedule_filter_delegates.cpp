/*
 * Gives the rows of the filter lists their accent colour, on top of what CheckedItemDelegate sets
 * up. Spaces read it from a model role, tag sets ask the colour cache.
 */
#include "orbisk/widgets/schedule/schedule_filter_delegates.h"

#include "orbisk/widgets/schedule/schedule_colour_cache.h"

#include "lx_objects/tag_set.h"

#include <QColor>

namespace {

// The model behind the list has to fill these same two roles with the id and its array.
constexpr int FilterIdRole = Qt::UserRole;
constexpr int FilterArrayRole = Qt::UserRole + 1;

} // namespace

ScheduleSpaceDelegate::ScheduleSpaceDelegate(QObject *parent) : CheckedItemDelegate(parent)
{
    cardTemplate().layout = CardStyle::CompactRow;
    cardTemplate().flags |= CardStyle::ShowAccent;
}

void ScheduleSpaceDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    CheckedItemDelegate::initCardStyle(card, index);
    // INT_MAX means that no role has been set, and the accent stays as the base class left it.
    if (colourRole == INT_MAX)
        return;
    const QVariant value = index.data(colourRole);
    if (value.isNull() || !value.canConvert<QColor>())
        return;
    const QColor colour = value.value<QColor>();
    if (colour.isValid())
        card.accentColour = colour;
}

ScheduleTagSetDelegate::ScheduleTagSetDelegate(ScheduleColourCache *colours, QObject *parent)
    : CheckedItemDelegate(parent), m_colours(colours)
{
}

// Styling a row can use up a palette colour, as a tag set without its own gets one when first
// asked for.
void ScheduleTagSetDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    CheckedItemDelegate::initCardStyle(card, index);
    if (!m_colours || index.data(FilterArrayRole).toUInt() != TagSet::ARRAY_ID)
        return;
    const QColor &colour = m_colours->colourForTagSet(Archive::ObjectId(index.data(FilterIdRole).toUInt()));
    if (!colour.isValid())
        return;
    // Set per row, so rows without a valid colour keep the base class's flags.
    card.flags |= CardStyle::ShowAccent;
    card.accentColour = colour;
}
