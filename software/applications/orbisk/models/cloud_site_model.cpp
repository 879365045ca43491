/*
 * Keeps a sorted list of sites with a single current id, and filters a space model down to one
 * branch. In the site list the check state is not stored per row but derived by comparing each id
 * with m_currentSite, so checking one site unchecks the previous one. User edits through setData
 * and calls to setCurrentSite both end in notify, which repaints the rows and then tells
 * listeners.
 */
#include "orbisk/models/cloud_site_model.h"

#include "lx_objects/space_hierarchy.h"

#include "tarnix_core/util/natural_compare.h"

#include <algorithm>

CloudSiteModel::CloudSiteModel(QObject *parent) : QAbstractListModel(parent) {}

// A list: its sites hold no rows of their own.
int CloudSiteModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_sites.size()); }

QVariant CloudSiteModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return QVariant();
    const Site &site = m_sites[size_t(index.row())];
    switch (role) {
    case Qt::DisplayRole:
        return site.second;
    case SiteIdRole:
        return site.first;
    case Qt::CheckStateRole:
        return int(site.first == m_currentSite ? Qt::Checked : Qt::Unchecked);
    default:
        return QVariant();
    }
}

Qt::ItemFlags CloudSiteModel::flags(const QModelIndex &index) const
{
    // The root is no site: it is neither checkable nor anything else.
    if (!index.isValid())
        return Qt::NoItemFlags;
    return QAbstractListModel::flags(index) | Qt::ItemIsUserCheckable;
}

bool CloudSiteModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() >= rowCount() || role != Qt::CheckStateRole)
        return false;
    const QString &id = m_sites[size_t(index.row())].first;
    const bool current = id == m_currentSite;
    bool ok = false;
    const int state = value.toInt(&ok);
    // Unchecking counts only on the current site and leaves no site chosen; on another row nothing
    // changes and the result is false.
    if (!ok || state != Qt::Checked) {
        if (!current)
            return false;
        m_currentSite.clear();
        notify();
        return true;
    }
    if (current)
        return false;
    m_currentSite = id;
    notify();
    return true;
}

void CloudSiteModel::setSites(const std::vector<Site> &sites)
{
    beginResetModel();
    m_sites = sites;
    // The sort is stable, so sites whose names compare equal keep the order in which they were
    // passed in.
    std::stable_sort(m_sites.begin(), m_sites.end(), [](const Site &a, const Site &b) {
        return Tarnix::naturalCompareNoCase(a.second, b.second) < 0;
    });
    endResetModel();
}

void CloudSiteModel::setCurrentSite(const QString &siteId)
{
    if (siteId == m_currentSite)
        return;
    m_currentSite = siteId;
    notify();
}

void CloudSiteModel::notify()
{
    // The check can move between two rows, so the whole range is reported. An empty list has no
    // valid range, but the signal below is still sent.
    if (!m_sites.empty())
        emit dataChanged(index(0), index(rowCount() - 1), {Qt::CheckStateRole});
    emit currentSiteChanged(m_currentSite);
}

ChildSpaceFilterModel::ChildSpaceFilterModel(QAbstractItemModel *spaces, QObject *parent)
    : QSortFilterProxyModel(parent), m_sorter(new SpaceChildSortModel(this))
{
    m_sorter->setRoles(259, -1, 260);
    m_sorter->setDynamicSortFilter(true);
    m_sorter->setSourceModel(spaces);
    m_sorter->sort(0, Qt::AscendingOrder);
    // The sorter sits below this filter, which does no sorting of its own and so keeps the
    // sorter's order.
    setSourceModel(m_sorter);
}

void ChildSpaceFilterModel::setParentSpace(Archive::ObjectId spaceId)
{
    if (spaceId == m_parentSpace)
        return;
    m_parentSpace = spaceId;
    invalidateFilter();
}

bool ChildSpaceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // Until a parent space is set, no row passes.
    if (m_parentSpace == Archive::INVALID_OBJECT)
        return false;
    bool ok = false;
    const uint id = sourceModel()->index(sourceRow, 0, sourceParent).data(257).toUInt(&ok);
    return isSpaceAncestor(m_parentSpace, ok ? id : 0u, 0);
}
