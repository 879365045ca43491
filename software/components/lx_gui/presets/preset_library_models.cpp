/*
 * Presents the library's templates to Qt views as a list, with a checkable tag list and a sorting
 * filter beside it. LibraryModel stores no rows: it reads the library's entries and turns the
 * library's signals into row insertions and removals. TagModel owns its tags and check states and
 * emits checkedTagsChanged(), on which LibrarySortFilterModel copies the checked tags and filters
 * again. The proxy reads tags through TagsRole, so its source model has to answer that role with a
 * string list.
 */
#include "lx_gui/presets/preset_library_models.h"

#include "tarnix_core/util/natural_compare.h"

#include <algorithm>

namespace PresetTemplates {

LibraryModel::LibraryModel(Library *library, QObject *parent) : QAbstractListModel(parent), m_library(library)
{
    // The signal names no row, so the whole list is reported as changed; an empty list has no
    // valid index to report.
    connect(library, &Library::presetNameChanged, this, [this] {
        if (rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    });
    // These handlers must run inside the library's emit: a queued connection would call
    // beginInsertRows() only after the vector had changed.
    connect(library, &Library::aboutToAddPresetTemplate, this,
            [this](index_t i) { beginInsertRows(QModelIndex(), i, i); });
    connect(library, &Library::addedPresetTemplate, this, [this] { endInsertRows(); });
    connect(library, &Library::aboutToRemovePresetTemplate, this,
            [this](index_t i) { beginRemoveRows(QModelIndex(), i, i); });
    connect(library, &Library::removedPresetTemplate, this, [this] { endRemoveRows(); });
}

int LibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_library->entries().size());
}

QVariant LibraryModel::data(const QModelIndex &index, int role) const
{
    // Invalid, foreign and out-of-range indexes end here, which keeps the vector access below in
    // range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Library::Entry &entry = m_library->entries()[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return entry.factory->name();
    case Qt::DecorationRole:
        // For a square entry this only attaches the lazy engine; any other entry is rendered right
        // here on the first request.
        return m_library->icon(size_t(index.row()));
    case IndexRole:
        return int(entry.index);
    case TagsRole:
        return entry.factory->tags();
    default:
        return {};
    }
}

// Matches as Library::createTemplate() does, on the low 16 bits, so -1 leads to the first entry
// without an index.
QModelIndex LibraryModel::indexForTemplateIndex(int index) const
{
    const quint16 wanted = quint16(index & 0xFFFF);
    const auto &entries = m_library->entries();
    for (size_t row = 0; row < entries.size(); ++row)
        if (entries[row].index == wanted)
            return this->index(int(row), 0);
    return {};
}

TagModel::TagModel(QObject *parent) : QAbstractListModel(parent) {}

int TagModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_tags.size());
}

Qt::ItemFlags TagModel::flags(const QModelIndex &index) const
{
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

QVariant TagModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const Tag &tag = m_tags[size_t(index.row())];
    if (role == Qt::DisplayRole)
        return tag.tag;
    if (role == Qt::CheckStateRole)
        return int(tag.state);
    return {};
}

bool TagModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QAbstractListModel::setData(index, value, role);
    bool ok = false;
    int number = value.toInt(&ok);
    // A value that does not convert to a number counts as 0, which is Qt::Unchecked.
    if (!ok)
        number = 0;
    const auto state = Qt::CheckState(number);
    Tag &tag = m_tags[size_t(index.row())];
    // Setting the same state again sends no signal, so the proxy does not filter again for
    // nothing.
    if (tag.state == state)
        return false;
    tag.state = state;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    emit checkedTagsChanged();
    return true;
}

void TagModel::setTags(const QStringList &tags)
{
    beginResetModel();
    // Asked before the old tags go: the new ones all start unchecked, so the checked set changes
    // only if something was checked. The signal waits until after endResetModel(), when listeners
    // can read the new list.
    const bool hadChecked = hasCheckedTag();
    m_tags.clear();
    for (const QString &tag : tags)
        m_tags.push_back({tag, Qt::Unchecked});
    endResetModel();
    if (hadChecked)
        emit checkedTagsChanged();
}

void TagModel::clearChecks()
{
    if (m_tags.empty())
        return;
    for (Tag &tag : m_tags)
        tag.state = Qt::Unchecked;
    emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
    emit checkedTagsChanged();
}

QStringList TagModel::checkedTags() const
{
    QStringList checked;
    for (const Tag &tag : m_tags)
        if (tag.state == Qt::Checked)
            checked << tag.tag;
    return checked;
}

bool TagModel::hasCheckedTag() const
{
    return std::any_of(m_tags.begin(), m_tags.end(), [](const Tag &tag) { return tag.state == Qt::Checked; });
}

LibrarySortFilterModel::LibrarySortFilterModel(QObject *parent) : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // A proxy keeps the source order until a sort column is chosen; with the dynamic sorting
    // above, later insertions and name changes are then placed by lessThan().
    sort(0, Qt::AscendingOrder);
}

void LibrarySortFilterModel::setTagModel(TagModel *tags)
{
    if (tags == m_tags)
        return;
    // Without this the former tag model would go on triggering onCheckedTagsChanged() here.
    if (m_tags)
        disconnect(m_tags, nullptr, this, nullptr);
    m_filtering = false;
    m_checked.clear();
    m_tags = tags;
    if (m_tags) {
        // Tags checked before the model was attached send no signal any more, so they are taken
        // over now.
        m_checked = m_tags->checkedTags();
        m_filtering = !m_checked.isEmpty();
        connect(m_tags, &TagModel::checkedTagsChanged, this, &LibrarySortFilterModel::onCheckedTagsChanged);
    }
    invalidateFilter();
}

void LibrarySortFilterModel::onCheckedTagsChanged()
{
    m_checked = m_tags->checkedTags();
    m_filtering = !m_checked.isEmpty();
    invalidateFilter();
}

bool LibrarySortFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (!m_filtering)
        return true;
    const QStringList tags =
        sourceModel()->index(sourceRow, 0, sourceParent).data(LibraryModel::TagsRole).toStringList();
    // A template must carry every checked tag: with a and b checked, one tagged a, c is hidden and
    // one tagged a, b, c stays.
    for (const QString &checked : m_checked)
        if (!tags.contains(checked, Qt::CaseSensitive))
            return false;
    return true;
}

bool LibrarySortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    return Tarnix::naturalCompareNoCase(left.data(Qt::DisplayRole).toString(),
                                        right.data(Qt::DisplayRole).toString()) < 0;
}

} // namespace PresetTemplates
