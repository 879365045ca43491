/*
 * Fills in the card style of one row from the roles of the page's model. The check, hover and
 * conflict roles set the colours first, in an order where a later frame colour replaces an earlier
 * one; the row kind then picks the layout and which state flags survive.
 */
#include "orbisk/models/scene_tagging_delegate.h"

#include "lumek_style/lumek_style.h"

#include <QModelIndex>

SceneTaggingDelegate::SceneTaggingDelegate(QObject *parent) : TaggingItemDelegate(parent) {}

int SceneTaggingDelegate::rowKind(const QModelIndex &index) const
{
    const QVariant kind = index.data(RowKindRole);
    // A missing or non-numeric kind gives -1, not the 0 that toInt() returns on failure.
    bool ok = false;
    const int value = kind.toInt(&ok);
    return ok ? value : -1;
}

void SceneTaggingDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const LumekStyle::Palette &styled = card.style ? card.style->palette() : LumekStyle::installedPalette();
    const QVariant check = index.data(CheckStateRole);
    card.checkState = check.isValid() ? Qt::CheckState(check.toInt()) : Qt::Unchecked;
    // The hover relation comes before the check state: a checked row related to the hovered one
    // gets the positive frame and skips the highlight fill and title colour.
    if (index.data(HoverRelationRole).toBool()) {
        card.frameColour = styled.colour(LumekStyle::Positive);
    } else if (card.checkState == Qt::Checked) {
        card.fillColour = card.palette.color(QPalette::Highlight);
        card.titleColour = card.palette.color(QPalette::HighlightedText);
    } else if (card.checkState == Qt::PartiallyChecked) {
        QColor fill = card.palette.color(QPalette::Highlight);
        // The frame takes the colour before its alpha is lowered, so only the fill becomes
        // translucent, at 100 of 255.
        card.frameColour = fill;
        fill.setAlpha(100);
        card.fillColour = fill;
    }
    // Tested last so that a conflict replaces a hover or partial-check frame; the fill stays as it
    // was set.
    if (index.data(ConflictRole).toBool())
        card.frameColour = styled.colour(LumekStyle::Negative);

    const int kind = rowKind(index);
    if (kind == SceneRow) {
        card.layout = CardStyle::Row;
        card.flags |= CardStyle::ShowSubtitle;
        card.subtitle = index.data(SceneTagsRole).toString();
        const QColor space = index.data(SpaceColourRole).value<QColor>();
        if (space.isValid()) {
            card.flags |= CardStyle::ShowAccent;
            card.accentColour = space;
        }
    } else {
        // Rows other than scenes do not show selection, and tag set headers do not show focus
        // either.
        card.state &= ~QStyle::State_Selected;
        if (kind == TagSetRow)
            card.state &= ~QStyle::State_HasFocus;
    }
    card.elideMode = Qt::ElideMiddle;
}
