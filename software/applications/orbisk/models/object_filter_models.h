#pragma once

#include "orbisk/models/dummy_row_proxy_model.h"

#include "tarnix_core/util/bitvector.h"

#include <QHash>
#include <QPair>
#include <QPointF>
#include <QSortFilterProxyModel>
#include <QVariant>

#include <array>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class SpaceTransformCache;

// Orders rows by up to three unsigned roles, then by the base comparison.
// Unsigned, so that "no order" (all ones) sorts after every real order.
class SpaceChildSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit SpaceChildSortModel(QObject *parent = nullptr);
    void setRoles(int primary, int secondary, int tertiary);
    void setSourceModel(QAbstractItemModel *source) override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int primaryRole = 259;
    int secondaryRole = -1;
    int tertiaryRole = 260;

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    // A sort compares each row many times; its keys, and the sort role's
    // value once a tie needs it, are read once and kept until the source
    // changes in any way or another role sorts.
    struct SortKeys
    {
        std::array<uint, 3> keys;
        QVariant tie;
        bool tieRead = false;
    };
    struct RowHash
    {
        size_t operator()(const std::pair<int, quintptr> &row) const
        {
            return std::hash<quintptr>()(row.second) ^ (size_t(row.first) * 0x9E3779B97F4A7C15ull);
        }
    };
    // Entries stay where they are while others are added, so a comparison
    // holds both of its rows at once.
    SortKeys &keysOf(const QModelIndex &index) const;
    const QVariant &tieOf(SortKeys &keys, const QModelIndex &index) const;
    // An empty table is left alone: clearing one still wipes all its buckets,
    // and a removal of many runs forgets on every run.
    void forgetKeys() const
    {
        if (!m_keys.empty())
            m_keys.clear();
    }
    mutable std::unordered_map<std::pair<int, quintptr>, SortKeys, RowHash> m_keys;
    mutable int m_keysSortRole = -1;
    QList<QMetaObject::Connection> m_sourceConnections;
};

// Orders rows by their display text in natural order ("Clip 2" before
// "Clip 10"); caseSensitivity 1 compares case, any other value ignores it.
class NaturalOrderSortModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit NaturalOrderSortModel(QObject *parent = nullptr);
    void setCaseSensitivity(qint32 caseSensitivity);
    qint32 caseSensitivity() const { return m_caseSensitivity; }

protected:
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    qint32 m_caseSensitivity = 1;
};

// The fixtures of a set of ids; a set without bits filters nothing.
class FixtureFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit FixtureFilterModel(QObject *parent = nullptr);
    void setFixtureFilter(const bitvector &ids);
    const bitvector &fixtureFilter() const { return m_filter; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bitvector m_filter;
};

// The scenes of chosen spaces, with or without the "Off" scene.
class SceneFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    static constexpr uint32_t SceneBits = 150;
    explicit SceneFilterModel(QObject *parent = nullptr);
    // -1 clears the filter.
    void setFilterObject(qint32 spaceId);
    void setFilterSpaces(const bitvector &spaces);
    void setShowOffScene(bool show);
    QModelIndex indexOf(quint32 sceneId) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    bitvector m_sceneFilter{SceneBits};
    bool m_showOff = true;
};

// The spaces that can hold given objects or plan points; none until told.
class SpaceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    static constexpr uint32_t SpaceBits = 30;
    explicit SpaceFilterModel(SpaceTransformCache *cache, QObject *parent = nullptr);
    // kind 4 fixture instances, 50 stations.
    void setObjects(int kind, const bitvector &objects);
    void setFixtureInstances(const bitvector &ids) { setObjects(4, ids); }
    void setStations(const bitvector &ids) { setObjects(50, ids); }
    // As setObjects, from the objects' plan positions when the caller has
    // read the objects already.
    void setObjectPositions(const std::vector<QPointF> &planPositions);
    void setPoints(const std::vector<QPointF> &planPoints, qint32 spaceId);
    const bitvector &allowedSpaces() const { return m_allowed; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    void replaceAllowed(const bitvector &spaces);

    SpaceTransformCache *m_cache;
    bitvector m_allowed{SpaceBits};
};

// A space list with an "All" row after the spaces.
class SpaceOrAllModel : public DummyRowProxyModel
{
    Q_OBJECT
public:
    explicit SpaceOrAllModel(QAbstractItemModel *source, QObject *parent = nullptr);

protected:
    bool hasDummyRow() const override { return true; }
    Qt::ItemFlags dummyRowFlags(int column) const override;
    QVariant dummyRowData(int column, int role) const override;
};
