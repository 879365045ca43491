/*
 * Keeps tags as list rows, records which tag of each set is active, and filters the rows down to
 * one set for display. A tag's activate() only sends a request out through tagActivateRequested();
 * the tag turns active when onTagActivated() is called and hands it to the shared ActiveTagLookup.
 * The lookup switches the flags of the old and new tag, then announces the set that changed. Until
 * a lookup is given, onTagActivated() does nothing.
 */
#include "touch_engine/models/tag_model.h"

namespace Touch {

Tag::Tag(TagSetId tagSet, const TagData &data, QObject *parent)
    : QObject(parent), m_id(data.tagId), m_name(data.name), m_tagSet(tagSet)
{}

void Tag::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged();
}

Tag *ActiveTagLookup::activeTag(TagSetId tagSet) const
{
    const auto found = m_active.find(tagSet);
    return found == m_active.end() ? nullptr : found->second;
}

bool ActiveTagLookup::setActiveTag(Tag *tag)
{
    if (!tag)
        return false;
    // emplace() leaves an existing entry alone, so a set that was not registered gets its entry
    // here. The reference points into the map, so assigning to it below updates the stored tag.
    Tag *&active = m_active.emplace(tag->tagSetId(), nullptr).first->second;
    if (active == tag)
        return false;
    // The old tag is switched off before the new one is switched on, so this change never shows
    // two active tags in a set. Going from tag 4 to tag 7, tag 4 emits activeChanged, the map
    // takes tag 7, tag 7 emits activeChanged, and the set's signal comes last.
    if (active)
        active->setActive(false);
    active = tag;
    tag->setActive(true);
    emit activeTagForTagSetChanged(tag->tagSetId());
    return true;
}

TagModel::~TagModel() = default;

void TagModel::addTag(TagSetId tagSet, const TagData &data)
{
    const int row = int(m_tags.size());
    beginInsertRows(QModelIndex(), row, row);
    // Parented so that QML, which reaches it through the model, never takes it.
    auto tag = std::make_unique<Tag>(tagSet, data, this);
    const TagId id = data.tagId;
    connect(tag.get(), &Tag::activateRequested, this, [this, id] { emit tagActivateRequested(id); });
    m_tags.push_back(std::move(tag));
    // Rows are only appended until clear(), so a stored row stays a valid index into m_tags. A
    // repeated id keeps its first row, which tag() relies on.
    m_rows.emplace(id, size_t(row));
    m_sets[id] = tagSet;
    endInsertRows();
}

void TagModel::clear()
{
    beginResetModel();
    m_tags.clear();
    m_rows.clear();
    m_sets.clear();
    endResetModel();
}

Tag *TagModel::tag(TagId id) const
{
    const auto found = m_rows.find(id);
    return found == m_rows.end() ? nullptr : m_tags[found->second].get();
}

bool TagModel::isTagActive(TagId id) const
{
    const Tag *found = tag(id);
    return found && found->isActive();
}

void TagModel::onTagActivated(TagId id)
{
    // addTag() fills m_sets and m_rows together, so an id found here also has a tag.
    if (!m_sets.count(id) || !m_lookup)
        return;
    m_lookup->setActiveTag(tag(id));
}

int TagModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_tags.size()); }

QVariant TagModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    Tag *tag = m_tags[size_t(index.row())].get();
    switch (role) {
    case Qt::DisplayRole: return tag->name();
    case TagRole: return QVariant::fromValue<QObject *>(tag);
    case TagSetRole: return tag->tagSetId();
    default: return {};
    }
}

QHash<int, QByteArray> TagModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(TagRole, "tag");
    names.insert(TagSetRole, "tagSet");
    return names;
}

int TagModel::tagSetIdOf(TagId id) const
{
    const auto found = m_sets.find(id);
    return found == m_sets.end() ? -1 : int(found->second);
}

QString TagModel::name(TagId id) const
{
    const Tag *found = tag(id);
    return found ? found->name() : QString();
}

TagFilterModel::TagFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // The count and tagSetId properties both notify through modelChanged, so signals that can mean
    // a different number of rows are passed on to it.
    connect(this, &QAbstractItemModel::modelReset, this, &TagFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsInserted, this, &TagFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &TagFilterModel::modelChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &TagFilterModel::modelChanged);
}

void TagFilterModel::setTagSetId(int tagSetId)
{
    if (tagSetId == m_tagSetId)
        return;
    m_tagSetId = tagSetId;
    invalidateFilter();
}

bool TagFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The -1 has to be caught first: cast to uint it becomes 4294967295 and would be compared like
    // a real set id.
    if (m_tagSetId == -1 || !sourceModel())
        return false;
    bool ok = false;
    const uint set = sourceModel()->index(sourceRow, 0, sourceParent).data(TagModel::TagSetRole).toUInt(&ok);
    return ok && set == uint(m_tagSetId);
}

} // namespace Touch
