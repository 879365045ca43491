#pragma once

// The catalogue of built-in touch-station models, with a list model over it
// for the station library list. GUI thread only.

#include "lx_objects/station_records.h"

#include <QAbstractItemModel>

#include <boost/multi_index/member.hpp>
#include <boost/multi_index/ordered_index.hpp>
#include <boost/multi_index/random_access_index.hpp>
#include <boost/multi_index_container.hpp>

#include <memory>

class StationLibraryModel;

class StationLibrary
{
public:
    static constexpr int UuidRole = Qt::UserRole + 1;

    // From the built-in models; a repeated UUID is left out.
    StationLibrary();
    explicit StationLibrary(const QVector<StationModel> &models);
    ~StationLibrary();

    const StationModel *find(const QUuid &uuid) const;
    const StationModel *at(int index) const;
    int count() const { return int(m_models.size()); }
    StationLibraryModel *model() const { return m_model.get(); }

private:
    struct ByUuid
    {
    };
    using Models = boost::multi_index_container<
        StationModel,
        boost::multi_index::indexed_by<
            boost::multi_index::ordered_unique<boost::multi_index::tag<ByUuid>,
                                               boost::multi_index::member<StationModel, QUuid, &StationModel::modelId>>,
            boost::multi_index::random_access<>>>;

    Models m_models;
    std::unique_ptr<StationLibraryModel> m_model;
};

// One row per model in insertion order; column 0 shows the name, role
// StationLibrary::UuidRole gives the UUID.
class StationLibraryModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit StationLibraryModel(const StationLibrary &library, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const StationLibrary &m_library;
};
