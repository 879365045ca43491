/*
 * Styles a row's card from the tag set whose id the model holds under the configured role. The
 * card stays as it came in when no role is set, the id does not convert or no tag set is found.
 */
#include "orbisk/models/tag_set_delegate.h"

#include "lx_objects/tag_set.h"

#include "tarnix_core/archive/typed_access.h"

#include <QModelIndex>
#include <QPalette>

void TagSetDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    if (m_tagSetRole == -1)
        return;
    bool ok = false;
    const uint id = index.data(m_tagSetRole).toUInt(&ok);
    if (!ok)
        return;
    const auto tagSet = Archive::getObject<TagSet>(id, 0);
    if (!tagSet.isValid())
        return;
    card.state.setFlag(QStyle::State_Enabled, tagSet->enabled);
    card.state &= ~QStyle::State_Editing;
    card.flags |= CardStyle::ShowAccent;
    const QColor colour = QColor::fromRgba(tagSet->colour);
    // An alpha of 0 means no colour of its own, so the palette's alternate base becomes the
    // accent.
    card.accentColour = colour.alpha() == 0 ? QPalette().color(QPalette::AlternateBase) : colour;
}
