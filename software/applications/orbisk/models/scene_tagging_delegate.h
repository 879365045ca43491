#pragma once

#include "orbisk/models/suggestion_delegates.h"

// Scenes and tags of the scene tagging page: the row kind and the check,
// hover and colour roles come from the page's proxy model.
class SceneTaggingDelegate : public TaggingItemDelegate
{
    Q_OBJECT
public:
    static constexpr int SceneRow = 48;
    enum Role {
        RowKindRole = 512,
        ConflictRole = 513,
        HoverRelationRole = 514,
        CheckStateRole = 515,
        SceneTagsRole = 516,
        SpaceColourRole = 517,
    };

    explicit SceneTaggingDelegate(QObject *parent = nullptr);

    int rowKind(const QModelIndex &index) const override;
    void initCardStyle(CardStyle &card, const QModelIndex &index) const override;
};
