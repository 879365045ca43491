/*
 * Lists the tag sets in the order they were added and answers lookups of name, colour and active
 * tag by set id. The sets themselves do not know their active tag: data() asks the shared
 * ActiveTagLookup each time, and the lookup's change signal is turned into a dataChanged for the
 * matching row.
 */
#include "touch_engine/models/tag_set_model.h"

#include <algorithm>

namespace Touch {

// The one-argument fromRgb() ignores the alpha bits, so the colour is opaque whatever the data
// holds there.
TagSet::TagSet(const TagSetData &data, QObject *parent)
    : QObject(parent), m_id(data.tagSetId), m_name(data.name), m_colour(QColor::fromRgb(data.colour))
{}

TagSetModel::TagSetModel(QObject *parent) : QAbstractListModel(parent) {}

TagSetModel::~TagSetModel() = default;

void TagSetModel::addTagSet(const TagSetData &data)
{
    const int row = int(m_sets.size());
    beginInsertRows(QModelIndex(), row, row);
    // The vector owns the set; the parent keeps QML from taking ownership of it. The vector is
    // destroyed before the QObject base deletes its children, so the set is deleted once.
    m_sets.push_back(std::make_unique<TagSet>(data, this));
    m_rows.emplace(data.tagSetId, size_t(row));
    endInsertRows();
    emit rowCountChanged(int(m_sets.size()));
}

void TagSetModel::clear()
{
    beginResetModel();
    m_sets.clear();
    m_rows.clear();
    endResetModel();
    emit rowCountChanged(0);
}

void TagSetModel::setActiveTagLookup(std::shared_ptr<ActiveTagLookup> lookup)
{
    // Without this the previous lookup would go on refreshing rows, and giving the same lookup
    // twice would refresh them twice.
    if (m_lookup)
        disconnect(m_lookup.get(), nullptr, this, nullptr);
    m_lookup = std::move(lookup);
    if (!m_lookup)
        return;
    connect(m_lookup.get(), &ActiveTagLookup::activeTagForTagSetChanged, this, [this](TagSetId id) {
        const auto found = m_rows.find(id);
        // The lookup may report a set that is not listed here; it has no row to refresh.
        if (found == m_rows.end())
            return;
        const QModelIndex row = index(int(found->second));
        // An empty role list tells views that any role may have changed.
        emit dataChanged(row, row, {});
    });
}

TagSet *TagSetModel::tagSet(TagSetId id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : m_sets[found->second].get();
}

QVariant TagSetModel::getTagSetObject(unsigned int id) const
{
    TagSet *found = tagSet(id);
    return found ? QVariant::fromValue<QObject *>(found) : QVariant();
}

int TagSetModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_sets.size()); }

QVariant TagSetModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    TagSet *set = m_sets[size_t(index.row())].get();
    switch (role) {
    case Qt::DisplayRole: return set->name();
    case TagSetIdRole: return uint(set->id());
    case TagSetRole: return QVariant::fromValue<QObject *>(set);
    case ActiveTagRole: {
        // No lookup and no active tag look the same to a view: an invalid QVariant, which QML
        // reads as undefined.
        Tag *active = m_lookup ? m_lookup->activeTag(set->id()) : nullptr;
        return active ? QVariant::fromValue<QObject *>(active) : QVariant();
    }
    case ColourRole: return set->colour();
    default: return {};
    }
}

QHash<int, QByteArray> TagSetModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TagSetIdRole, "tagSetId");
    names.insert(TagSetRole, "tagSet");
    names.insert(ActiveTagRole, "activeTag");
    names.insert(ColourRole, "colour");
    return names;
}

QString TagSetModel::name(TagSetId id) const
{
    const TagSet *found = tagSet(id);
    return found ? found->name() : QString();
}

QColor TagSetModel::colour(TagSetId id) const
{
    const TagSet *found = tagSet(id);
    return found ? found->colour() : QColor();
}

int TagSetModel::highestId() const
{
    // An empty model gives -1, which keeps it apart from a model whose highest id is 0. Rows are
    // in order of adding, so all are compared: ids 3, 9, 4 give 9.
    if (m_sets.empty())
        return -1;
    TagSetId highest = 0;
    for (const auto &set : m_sets)
        highest = std::max(highest, set->id());
    return int(highest);
}

} // namespace Touch
