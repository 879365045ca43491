/*
 * Sorts and filters the rows that views show for spaces, scenes, fixtures and named lists, as
 * proxies placed over source models. The filters read a row's object id through ObjectIdRole and
 * test it against a bit set; their setters change what is let through and then invalidate the
 * proxy, so the rows are judged again. Where spaces are involved, UsageTracker supplies the scenes
 * and children of a space and SpaceTransformCache its outline. The sorter by unsigned roles keeps
 * the keys it has read between comparisons, so whatever may change a row or its position has to
 * drop them.
 */
#include "orbisk/models/object_filter_models.h"

#include "orbisk/widgets/plan/space_transform_cache.h"

#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/scene.h"

#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/models/archive_object_model.h"
#include "tarnix_core/util/natural_compare.h"

#include <QCoreApplication>

namespace {

// A row whose id is missing or not a number reads as 0, the same as object 0; callers cannot tell
// the two apart.
uint idOfRow(const QAbstractItemModel *model, int row, const QModelIndex &parent)
{
    bool ok = false;
    const uint id = model->index(row, 0, parent).data(ArchiveObjectModel::ObjectIdRole).toUInt(&ok);
    return ok ? id : 0;
}

uint unsignedRole(const QModelIndex &index, int role)
{
    return index.data(role).toUInt();
}

} // namespace

SpaceChildSortModel::SpaceChildSortModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void SpaceChildSortModel::setRoles(int primary, int secondary, int tertiary)
{
    primaryRole = primary;
    secondaryRole = secondary;
    tertiaryRole = tertiary;
    // The kept keys were read with the old roles, so they go before invalidate() sorts again.
    forgetKeys();
    invalidate();
}

void SpaceChildSortModel::setSourceModel(QAbstractItemModel *source)
{
    // Cut one by one through their handles, so the connections the base class made to the same
    // source stay in its own care.
    for (const QMetaObject::Connection &connection : m_sourceConnections)
        disconnect(connection);
    m_sourceConnections.clear();
    // Keys are found by row and internal id alone, so those of the old source could pass for rows
    // of the new one.
    forgetKeys();
    // Connected before the proxy's own handlers, so that a change is
    // forgotten before the proxy sorts the rows it touched.
    if (source) {
        using M = QAbstractItemModel;
        auto forget = [this] { forgetKeys(); };
        // The "about to" signals count as well as the finished ones: a comparison made between the
        // two may store keys under rows that are still to shift.
        m_sourceConnections = {
            connect(source, &M::dataChanged, this, forget),
            connect(source, &M::rowsAboutToBeInserted, this, forget),
            connect(source, &M::rowsInserted, this, forget),
            connect(source, &M::rowsAboutToBeRemoved, this, forget),
            connect(source, &M::rowsRemoved, this, forget),
            connect(source, &M::rowsAboutToBeMoved, this, forget),
            connect(source, &M::rowsMoved, this, forget),
            connect(source, &M::columnsInserted, this, forget),
            connect(source, &M::columnsRemoved, this, forget),
            connect(source, &M::columnsMoved, this, forget),
            connect(source, &M::layoutAboutToBeChanged, this, forget),
            connect(source, &M::layoutChanged, this, forget),
            connect(source, &M::modelAboutToBeReset, this, forget),
            connect(source, &M::modelReset, this, forget),
            connect(source, &QObject::destroyed, this, forget),
        };
    }
    QSortFilterProxyModel::setSourceModel(source);
}

void SpaceChildSortModel::sort(int column, Qt::SortOrder order)
{
    forgetKeys();
    QSortFilterProxyModel::sort(column, order);
}

SpaceChildSortModel::SortKeys &SpaceChildSortModel::keysOf(const QModelIndex &index) const
{
    // The column is not part of the key. That holds because one sort compares indexes of a single
    // column.
    const auto [found, added] = m_keys.try_emplace(std::make_pair(index.row(), index.internalId()));
    if (added) {
        const int roles[] = {primaryRole, secondaryRole, tertiaryRole};
        // An unused role (-1) gives 0 for both rows and so decides nothing. With the default roles
        // 259, -1 and 260, rows with keys (2, 0, 5) and (2, 0, 7) are settled by the third.
        for (size_t i = 0; i < found->second.keys.size(); ++i)
            found->second.keys[i] = roles[i] == -1 ? 0 : unsignedRole(index, roles[i]);
    }
    return found->second;
}

const QVariant &SpaceChildSortModel::tieOf(SortKeys &keys, const QModelIndex &index) const
{
    // A flag of its own, because an invalid QVariant is a possible answer and must not cause
    // another read.
    if (!keys.tieRead) {
        keys.tie = index.data(sortRole());
        keys.tieRead = true;
    }
    return keys.tie;
}

bool SpaceChildSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    // Ties hold values of the sort role, and a change of that role is noticed here, at the next
    // comparison.
    if (m_keysSortRole != sortRole()) {
        forgetKeys();
        m_keysSortRole = sortRole();
    }
    SortKeys &a = keysOf(left);
    SortKeys &b = keysOf(right);
    for (size_t i = 0; i < a.keys.size(); ++i) {
        if (a.keys[i] != b.keys[i])
            return a.keys[i] < b.keys[i];
    }
    // Texts, the usual tie-breaker, compared as the base comparison does;
    // any other kind of value goes to it.
    const QVariant &aTie = tieOf(a, left);
    const QVariant &bTie = tieOf(b, right);
    // The right value need only be valid, as toString() converts it: "Hall" against the number 12
    // is compared with "12".
    if (aTie.userType() == QMetaType::QString && bTie.isValid()) {
        const QString first = aTie.toString();
        const QString second = bTie.toString();
        return (isSortLocaleAware() ? first.localeAwareCompare(second)
                                    : first.compare(second, sortCaseSensitivity())) < 0;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

NaturalOrderSortModel::NaturalOrderSortModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void NaturalOrderSortModel::setCaseSensitivity(qint32 caseSensitivity)
{
    if (caseSensitivity == m_caseSensitivity)
        return;
    m_caseSensitivity = caseSensitivity;
    // A new comparison reorders the rows, not only their filtering.
    invalidate();
}

bool NaturalOrderSortModel::lessThan(const QModelIndex &left, const QModelIndex &right) const
{
    const QString a = left.data(Qt::DisplayRole).toString();
    const QString b = right.data(Qt::DisplayRole).toString();
    // Equal texts give false in both directions, as a strict ordering requires.
    return (m_caseSensitivity == 1 ? Tarnix::naturalCompare(a, b) : Tarnix::naturalCompareNoCase(a, b)) < 0;
}

FixtureFilterModel::FixtureFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void FixtureFilterModel::setFixtureFilter(const bitvector &ids)
{
    m_filter = ids;
    invalidateFilter();
}

bool FixtureFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The size is tested, not the bits: a sized set with no bit on still filters.
    if (m_filter.size() == 0)
        return true;
    return m_filter.testBit(idOfRow(sourceModel(), sourceRow, sourceParent));
}

SceneFilterModel::SceneFilterModel(QObject *parent) : QSortFilterProxyModel(parent) {}

void SceneFilterModel::setFilterObject(qint32 spaceId)
{
    if (spaceId == -1) {
        if (m_sceneFilter.none())
            return;
        m_sceneFilter.reset();
        invalidateFilter();
        return;
    }
    setFilterSpaces(bitvector(SpaceFilterModel::SpaceBits, uint32_t(spaceId)));
}

void SceneFilterModel::setFilterSpaces(const bitvector &spaces)
{
    // The set is built afresh as the union over the spaces, so scenes of an earlier choice do not
    // linger.
    m_sceneFilter.reset();
    for (auto space = spaces.find_first(); space != bitvector::npos; space = spaces.find_next(space)) {
        const bitvector &scenes = UsageTracker::scenesInSpace(Archive::ObjectId(space));
        // Ids come in rising order, so the first one past the set ends the loop: of 148, 149 and
        // 150 the first two are set.
        for (auto scene = scenes.find_first(); scene != bitvector::npos && scene < SceneBits;
             scene = scenes.find_next(scene))
            m_sceneFilter.set(scene);
    }
    invalidateFilter();
}

void SceneFilterModel::setShowOffScene(bool show)
{
    if (show == m_showOff)
        return;
    m_showOff = show;
    invalidateFilter();
}

QModelIndex SceneFilterModel::indexOf(quint32 sceneId) const
{
    // Searches the proxy itself, so the index belongs to this model and needs no mapping.
    return ArchiveObjectModel::findIndex(this, sceneId);
}

bool SceneFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    const uint id = idOfRow(sourceModel(), sourceRow, sourceParent);
    // With no bit set the space test is skipped. A scene that passes it can still be dropped below
    // for being the Off scene.
    if (m_sceneFilter.any() && !m_sceneFilter.testBit(id))
        return false;
    if (m_showOff)
        return true;
    const auto scene = Archive::getObject<Scene>(id, 0);
    // A row whose id has no scene object stays visible.
    return !(scene && scene->type == Scene::Off);
}

SpaceFilterModel::SpaceFilterModel(SpaceTransformCache *cache, QObject *parent)
    : QSortFilterProxyModel(parent), m_cache(cache)
{
}

void SpaceFilterModel::replaceAllowed(const bitvector &spaces)
{
    // An equal set stops here, which spares the views a new sort and filter when a repeated call
    // changes nothing.
    if (spaces.size() == m_allowed.size() && spaces == m_allowed)
        return;
    m_allowed = spaces;
    invalidate();
}

void SpaceFilterModel::setObjects(int kind, const bitvector &objects)
{
    if (!m_cache)
        return;
    // Other kinds give no positions, so every space from the project space down.
    replaceAllowed(enclosingSpacesOfObjects(*m_cache, kind, objects));
}

void SpaceFilterModel::setObjectPositions(const std::vector<QPointF> &planPositions)
{
    if (m_cache)
        replaceAllowed(enclosingSpacesOfPoints(*m_cache, planPositions));
}

void SpaceFilterModel::setPoints(const std::vector<QPointF> &planPoints, qint32 spaceId)
{
    bitvector spaces(SpaceBits);
    if (m_cache && !planPoints.empty()) {
        // A space qualifies when it holds any of the points; its children
        // are looked at only then.
        std::vector<Archive::ObjectId> pending{0};
        // Depth first from space 0. If 0 holds a point and has children 3 and 5, then 5 is taken
        // first; if 5 holds none, its own children are not queued.
        while (!pending.empty()) {
            const Archive::ObjectId space = pending.back();
            pending.pop_back();
            // A space already accepted is not expanded again, so even a loop in the child links
            // comes to an end.
            if (space >= SpaceBits || spaces.testBit(space))
                continue;
            const QPolygonF outline = m_cache->planPolygon(qint32(space));
            bool holds = false;
            for (const QPointF &point : planPoints)
                holds = holds || outline.containsPoint(point, Qt::OddEvenFill);
            if (!holds)
                continue;
            spaces.setBit(space, false);
            const bitvector children = UsageTracker::childSpaces(space, 0);
            for (auto child = children.find_first(); child != bitvector::npos; child = children.find_next(child))
                pending.push_back(Archive::ObjectId(child));
        }
    }
    // The named space is allowed whatever the outlines say, even without a cache or points. Its
    // parents are not added with it, and a negative id adds nothing.
    if (spaceId >= 0 && uint32_t(spaceId) < SpaceBits)
        spaces.setBit(uint32_t(spaceId), false);
    replaceAllowed(spaces);
}

bool SpaceFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    return m_allowed.testBit(idOfRow(sourceModel(), sourceRow, sourceParent));
}

SpaceOrAllModel::SpaceOrAllModel(QAbstractItemModel *source, QObject *parent) : DummyRowProxyModel(source, parent) {}

Qt::ItemFlags SpaceOrAllModel::dummyRowFlags(int) const
{
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

QVariant SpaceOrAllModel::dummyRowData(int, int role) const
{
    if (role == Qt::DisplayRole)
        return QCoreApplication::translate("QAbstractProxyModel", "All");
    // All ones lies outside the space ids 0 to 29, so a reader of the id can tell "All" from a
    // space.
    if (role == ArchiveObjectModel::ObjectIdRole)
        return QVariant::fromValue<uint>(0xFFFFFFFFu);
    return QVariant();
}
