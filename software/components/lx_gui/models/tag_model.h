/*
 * Declares a two-level item model and the lookup interface it shares with other models. The
 * hierarchy is held as a map from a tag set's id to the ordered ids of its tags, next to one entry
 * store for the sets and one for the tags. Change signals for the two arrays arrive through
 * separate methods, and lookups by id go through the interface, so a caller need not know the
 * concrete model.
 */
#pragma once

#include "lx_gui/models/archive_object_models.h"

#include <QAbstractItemModel>

#include <map>
#include <vector>

// Finds the row of a tag set or a tag by its object id, through any proxies.
class TagSetAndTagMapperInterface
{
public:
    virtual ~TagSetAndTagMapperInterface() = default;
    virtual QModelIndex indexForTag(Archive::ObjectId tagId) const = 0;
    virtual QModelIndex indexForTagSet(Archive::ObjectId tagSetId) const = 0;
};
// The interface is no QObject; this declaration lets qobject_cast find it on a model that lists it
// in Q_INTERFACES.
Q_DECLARE_INTERFACE(TagSetAndTagMapperInterface, "TagSetAndTagMapperInterface")

// Tag sets as top-level rows, their tags as children in tag-list order.
class TagModel : public QAbstractItemModel, public TagSetAndTagMapperInterface
{
    Q_OBJECT
    Q_INTERFACES(TagSetAndTagMapperInterface)
public:
    static constexpr int ObjectIdRole = 256;
    static constexpr int ArrayIdRole = 257;
    using ChildList = std::vector<Archive::ObjectId>;

    TagModel();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    QModelIndex indexForTag(Archive::ObjectId tagId) const override;
    QModelIndex indexForTagSet(Archive::ObjectId tagSetId) const override;

    void reload();
    void clear();
    void onTagSetsChanged(const Archive::ArrayChangeSignal &changes);
    void onTagsChanged(const Archive::ArrayChangeSignal &changes);

    Archive::ObjectId tagSetOf(Archive::ObjectId tagId) const;
    const ChildList *tagsOf(Archive::ObjectId tagSetId) const;
    // The depth alone decides: an index with a valid parent answers 47, a top-level one 46. An
    // invalid index has no parent either and also answers 46, so check validity first.
    static uint arrayIdOf(const QModelIndex &index) { return index.parent().isValid() ? 47u : 46u; }

private:
    struct ChildRange
    {
        QModelIndex parent;
        // No real row is negative, so -1 cannot be mistaken for one.
        int first = -1;
        int last = -1;
    };
    ChildRange childRange(int firstTagRow, int lastTagRow) const;
    Archive::ObjectId listingSetOf(Archive::ObjectId tagId) const;
    const ArchiveObjectModels::Entry *entryOf(const QModelIndex &index) const;

    std::map<Archive::ObjectId, ChildList> m_children;
    ArchiveObjectModels::Data m_tagSets{0};
    ArchiveObjectModels::Data m_tags{1};
};
