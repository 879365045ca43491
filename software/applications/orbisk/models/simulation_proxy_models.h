#pragma once

#include "tarnix_core/models/archive_object_sort_filter_model.h"
#include "tarnix_core/util/bitvector.h"

#include <QIdentityProxyModel>

// The tag tree with each tag's state in the running playback on role 512.
class TagSetSimulationProxyModel : public QIdentityProxyModel
{
    Q_OBJECT
public:
    static constexpr int TagStateRole = 512;
    static constexpr int TagIdRole = 256;

    explicit TagSetSimulationProxyModel(QObject *parent = nullptr);

    void setActiveTags(const bitvector &active);
    // Both without a signal: the reload follows a reset of the tag model,
    // the clear precedes one.
    void reloadActiveTags();
    void clearActiveTags();
    const bitvector &activeTags() const { return m_activeTags; }

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    bitvector m_activeTags;
};

// The universes of one output kind: 0 shows none, -1 all.
class UniverseFilterModel : public ArchiveObjectSortFilterModel
{
    Q_OBJECT
public:
    explicit UniverseFilterModel(QObject *parent = nullptr);
    void setProtocolKind(qint16 kind);
    qint16 protocolKind() const { return m_protocolKind; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    qint16 m_protocolKind = -1;
};
