/*
 * Adapts two source models for display: one proxy adds an active state to the tag tree, the other
 * filters and sorts universes. The state lives in a bit set indexed by tag id, so a new set of
 * active tags needs only a dataChanged on the tag rows. Changing the universe kind reruns the row
 * filter instead.
 */
#include "orbisk/models/simulation_proxy_models.h"

#include "lx_engine/playback/playback_api.h"
#include "lx_gui/models/universe_model.h"

TagSetSimulationProxyModel::TagSetSimulationProxyModel(QObject *parent) : QIdentityProxyModel(parent) {}

void TagSetSimulationProxyModel::setActiveTags(const bitvector &active)
{
    m_activeTags = active;
    for (int row = 0; row < rowCount(); ++row) {
        const QModelIndex set = index(row, 0);
        const int tags = rowCount(set);
        // One range per tag set, for the state role alone. Top-level rows are left out because
        // their state is always false, and the count check avoids a range that ends at row -1.
        if (tags > 0)
            emit dataChanged(index(0, 0, set), index(tags - 1, 0, set), {TagStateRole});
    }
}

void TagSetSimulationProxyModel::reloadActiveTags() { m_activeTags = PlaybackAPI::activeTags(); }

void TagSetSimulationProxyModel::clearActiveTags() { m_activeTags.reset(); }

QVariant TagSetSimulationProxyModel::data(const QModelIndex &index, int role) const
{
    // An index of another model, such as the source, gets no answer.
    if (!index.isValid() || index.model() != this)
        return QVariant();
    if (role != TagStateRole)
        return QIdentityProxyModel::data(index, role);
    if (!index.parent().isValid())
        return false;
    bool ok = false;
    const uint tag = index.data(TagIdRole).toUInt(&ok);
    const uint32_t bit = ok ? tag : 0u;
    // The size is tested first: with 8 bits, id 8 is inactive and never reaches test().
    return bit < m_activeTags.size() && m_activeTags.test(bit);
}

UniverseFilterModel::UniverseFilterModel(QObject *parent) : ArchiveObjectSortFilterModel(parent) {}

void UniverseFilterModel::setProtocolKind(qint16 kind)
{
    if (kind == m_protocolKind)
        return;
    m_protocolKind = kind;
    invalidateFilter();
}

bool UniverseFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    if (m_protocolKind == 0)
        return false;
    // Must come before the cast below: quint16(-1) is 65535 and would match only that value.
    if (m_protocolKind == -1)
        return true;
    const QVariant kind = sourceModel()->index(sourceRow, 0, sourceParent).data(UniverseModel::KindRole);
    quint16 value = 0;
    if (kind.userType() == qMetaTypeId<OutputDriverType>())
        value = quint16(kind.value<OutputDriverType>());
    else {
        bool ok = false;
        const uint number = kind.toUInt(&ok);
        // A kind that cannot be read becomes 0, which matches nothing here because a filter of 0
        // has already returned.
        value = ok ? quint16(number) : 0;
    }
    return value == quint16(m_protocolKind);
}

bool UniverseFilterModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // These two roles are compared as their own types, an unsigned number and a
    // UniverseSortElement; the base class orders by any other role.
    switch (sortRole()) {
    case UniverseModel::AddressKeyRole:
        return left.data(UniverseModel::AddressKeyRole).toUInt() < right.data(UniverseModel::AddressKeyRole).toUInt();
    case UniverseModel::SortRole: {
        const auto a = left.data(UniverseModel::SortRole).value<UniverseSortElement>();
        const auto b = right.data(UniverseModel::SortRole).value<UniverseSortElement>();
        return a < b;
    }
    default:
        return ArchiveObjectSortFilterModel::lessThan(left, right);
    }
}
