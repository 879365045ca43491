#pragma once

#include "orbisk/models/object_filter_models.h"

#include "tarnix_core/archive/object_base.h"

#include <QAbstractListModel>

#include <utility>
#include <vector>

// The sites of the cloud account, at most one of them checked.
class CloudSiteModel : public QAbstractListModel
{
    Q_OBJECT
public:
    static constexpr int SiteIdRole = 257;
    using Site = std::pair<QString, QString>; // id, name

    explicit CloudSiteModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    // Sorted by name; the current site stays even when no row carries it.
    void setSites(const std::vector<Site> &sites);
    void setCurrentSite(const QString &siteId);
    const QString &currentSite() const { return m_currentSite; }

signals:
    void currentSiteChanged(const QString &siteId);

private:
    void notify();

    std::vector<Site> m_sites;
    QString m_currentSite;
};

// One space and every space below it, in the browser's space order.
class ChildSpaceFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit ChildSpaceFilterModel(QAbstractItemModel *spaces, QObject *parent = nullptr);
    void setParentSpace(Archive::ObjectId spaceId);
    Archive::ObjectId parentSpace() const { return m_parentSpace; }

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;

private:
    Archive::ObjectId m_parentSpace = Archive::INVALID_OBJECT;
    SpaceChildSortModel *m_sorter;
};
