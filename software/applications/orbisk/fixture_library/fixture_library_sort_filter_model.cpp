/*
 * Decides which rows of the library tree a picker shows and in what order. A setter stores one
 * criterion and, if it really changed, makes the proxy filter again; filterAcceptsRow() then
 * combines the text match with the role tests of rowTest(). Text may match on a row or on any
 * ancestor, but the role tests apply to rows below the top level, and a parent stays visible only
 * through an accepted descendant. Sorting compares the group first and the text second.
 */
#include "orbisk/fixture_library/fixture_library_sort_filter_model.h"

#include "orbisk/fixture_library/fixture_library_model.h"

#include "lx_objects/fixture_model.h"
#include "tarnix_core/util/natural_compare.h"

namespace {

// Bit 9, value 512, in the same masks that hold the class bits, so choosing class 9 is what admits
// Dali rows.
constexpr quint32 fixLibDaliClassBit = 1u << 9;

} // namespace

FixtureLibrarySortFilterModel::FixtureLibrarySortFilterModel(QAbstractItemModel *source, QObject *parent)
    : QSortFilterProxyModel(parent)
{
    registerFixtureLibraryMetaTypes();
    setSourceModel(source);
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_mode = AllModels;
    invalidate();
    setSortRole(FixtureLibraryRoles::Sort);
    setFilterRole(Qt::DisplayRole);
    sort(0, Qt::AscendingOrder);
}

void FixtureLibrarySortFilterModel::setFilterFlags(qint32 bits, bool on)
{
    // The given bits are switched together and the others kept: flags 0x12 with bits 0x02 turned
    // off leave 0x10.
    const qint32 flags = on ? (m_flags | bits) : (m_flags & ~bits);
    if (flags == m_flags)
        return;
    m_flags = flags;
    invalidateFilter();
}

void FixtureLibrarySortFilterModel::setClasses(const QList<int> &classes)
{
    quint32 included = 0;
    // Each class becomes one bit, so classes 1 and 3 give 0x0A. Numbers wrap at 32, making 33
    // share the bit of 1, and an empty list gives 0, which means no restriction.
    for (int n : classes)
        included |= 1u << (n & 31);
    if (included == m_included)
        return;
    m_included = included;
    invalidate();
}

void FixtureLibrarySortFilterModel::setChannelCount(quint32 count)
{
    if (count == m_channelCount)
        return;
    m_channelCount = count;
    invalidate();
}

void FixtureLibrarySortFilterModel::setMode(qint32 mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    invalidateFilter();
}

void FixtureLibrarySortFilterModel::setExcludedClasses(quint32 classes)
{
    if (classes == m_excluded)
        return;
    m_excluded = classes;
    invalidateFilter();
}

bool FixtureLibrarySortFilterModel::filterAcceptsRow(int row, const QModelIndex &parent) const
{
    // In this mode an empty search shows nothing at all, instead of the whole library.
    if ((m_flags & NeedsFilterText) && filterRegExp().isEmpty())
        return false;
    bool matchedAbove = false;
    // The proxy asks about each row separately, so the ancestors are searched here for a text
    // match. A search that hits a manufacturer's name thereby covers the models beneath it.
    for (QModelIndex up = parent; up.isValid() && !matchedAbove; up = up.parent())
        matchedAbove = QSortFilterProxyModel::filterAcceptsRow(up.row(), up.parent());
    return acceptsRecursively(row, parent, matchedAbove);
}

bool FixtureLibrarySortFilterModel::acceptsRecursively(int row, const QModelIndex &parent, bool matchedAbove) const
{
    const bool matches = matchedAbove || QSortFilterProxyModel::filterAcceptsRow(row, parent);
    // A top-level row cannot be accepted by itself; it needs a descendant that passes, so a
    // manufacturer with no remaining models disappears even when its name matches the search.
    if (parent.isValid() && matches && rowTest(row, parent))
        return true;
    const QModelIndex self = sourceModel()->index(row, 0, parent);
    const int children = sourceModel()->rowCount(self);
    for (int child = 0; child < children; ++child) {
        // The match is handed down, so children of a matching row skip the text test but still
        // face rowTest(). The first accepted descendant ends the search.
        if (acceptsRecursively(child, self, matches))
            return true;
    }
    return false;
}

bool FixtureLibrarySortFilterModel::rowTest(int row, const QModelIndex &parent) const
{
    using namespace FixtureLibraryRoles;
    // A filter column of -1 means all columns in Qt; the roles are then read from column 0.
    const QModelIndex index = sourceModel()->index(row, filterKeyColumn() < 0 ? 0 : filterKeyColumn(), parent);
    auto role = [&](int r) { return sourceModel()->data(index, r); };

    if ((m_flags & PlainLedOnly) && !role(PlainLed).toBool())
        return false;
    if ((m_flags & SingleGroupOnly) && !role(SingleGroup).toBool())
        return false;
    if (m_flags & OneChannelGroupOnly) {
        const QVariant groups = role(ChannelGroups);
        // A row that reports no group count is let through; only a known count other than 1 is
        // rejected.
        if (groups.isValid() && groups.toUInt() != 1)
            return false;
    }
    if (m_included || m_excluded) {
        const QVariant cls = role(Class);
        if (cls.isValid()) {
            const quint32 bit = 1u << (quint32(cls.value<FixModelClass>().value) & 31);
            // An exclusion beats an inclusion. With included 0x0A, class 3 has bit 0x08 and
            // passes, but excluding 0x08 as well rejects it. A row without a class skips this
            // test.
            if ((m_included && !(m_included & bit)) || (m_excluded & bit))
                return false;
        }
        // Checked in addition to the class: a Dali row of class 3 with only 0x08 included fails
        // here, because bit 512 is missing.
        if (role(Dali).toBool() &&
            ((m_included && !(m_included & fixLibDaliClassBit)) || (m_excluded & fixLibDaliClassBit)))
            return false;
    }
    if (m_channelCount) {
        const QVariant count = role(ChannelCount);
        // Unlike the group test, a missing channel count is a rejection. A wanted count of 0 turns
        // the test off.
        if (!count.isValid() || count.toUInt() != m_channelCount)
            return false;
    }
    if (!(m_flags & ShowLegacy) && role(Legacy).toBool())
        return false;
    switch (m_mode) {
    case ProjectModels: {
        const QVariant key = role(Key);
        // Without a usage callback no model counts as used, so project mode shows nothing.
        return key.isValid() && m_projectUsage && m_projectUsage(key.value<FixtureModelKey>());
    }
    case FavouriteModels:
        return role(Favourite).toBool();
    default:
        return true;
    }
}

bool FixtureLibrarySortFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    auto sortItem = [this](const QModelIndex &index) {
        const QVariant v = sourceModel()->data(index, FixtureLibraryRoles::Sort);
        // A source row without a sort item gets the default one, whose group INT_MAX places it
        // last.
        return v.canConvert<SortItem>() ? v.value<SortItem>() : SortItem();
    };
    const SortItem a = sortItem(left);
    const SortItem b = sortItem(right);
    if (a.group != b.group)
        return a.group < b.group;
    // Natural comparison ranks digit runs by value, so "Spot 9" comes before "Spot 10".
    return Tarnix::naturalCompare(a.text, b.text) < 0;
}

QVariant FixtureLibrarySortFilterModel::data(const QModelIndex &index, int role) const
{
    QVariant base = QSortFilterProxyModel::data(index, role);
    // The legacy suffix is added only to the displayed text in column 0 of rows below the top
    // level. Sorting and searching read the source model, so they work on the name without it. In
    // plain-LED mode the suffix is left out.
    if (!(m_flags & PlainLedOnly) && role == Qt::DisplayRole && index.column() == 0 && index.parent().isValid() &&
        QSortFilterProxyModel::data(index, FixtureLibraryRoles::Legacy).toBool())
        return base.toString() + QLatin1String(FixtureModelSpec::LEGACY_SUFFIX);
    return base;
}
