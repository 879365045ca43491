#pragma once

// Tag sets as row cards: the set's colour as accent, drawn disabled while the
// set is disabled.

#include "orbisk/models/abstract_lumek_item_delegate.h"

class TagSetDelegate : public AbstractLumekItemDelegate
{
    Q_OBJECT
public:
    using AbstractLumekItemDelegate::AbstractLumekItemDelegate;

    // The item-data role of the row's tag-set id; -1 leaves the cards alone.
    int tagSetRole() const { return m_tagSetRole; }
    void setTagSetRole(int role) { m_tagSetRole = role; }
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;

private:
    int m_tagSetRole = -1;
};
