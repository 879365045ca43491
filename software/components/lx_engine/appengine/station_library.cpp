#include "lx_engine/appengine/station_library.h"

StationLibrary::StationLibrary() : StationLibrary(builtInStationModels()) {}

StationLibrary::StationLibrary(const QVector<StationModel> &models)
{
    for (const StationModel &model : models) {
        auto &byUuid = m_models.get<ByUuid>();
        if (byUuid.find(model.modelId) == byUuid.end())
            m_models.get<1>().push_back(model);
    }
    m_model = std::make_unique<StationLibraryModel>(*this);
}

StationLibrary::~StationLibrary() = default;

const StationModel *StationLibrary::find(const QUuid &uuid) const
{
    const auto &byUuid = m_models.get<ByUuid>();
    const auto found = byUuid.find(uuid);
    return found == byUuid.end() ? nullptr : &*found;
}

const StationModel *StationLibrary::at(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    return &m_models.get<1>()[size_t(index)];
}

StationLibraryModel::StationLibraryModel(const StationLibrary &library, QObject *parent)
    : QAbstractItemModel(parent), m_library(library)
{
}

QModelIndex StationLibraryModel::index(int row, int column, const QModelIndex &parent) const
{
    if (parent.isValid() || column != 0 || row < 0 || row >= m_library.count())
        return QModelIndex();
    return createIndex(row, column);
}

QModelIndex StationLibraryModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int StationLibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_library.count();
}

int StationLibraryModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 1;
}

QVariant StationLibraryModel::data(const QModelIndex &index, int role) const
{
    const StationModel *model = index.isValid() ? m_library.at(index.row()) : nullptr;
    if (!model || index.column() != 0)
        return QVariant();
    if (role == Qt::DisplayRole)
        return model->name;
    if (role == StationLibrary::UuidRole)
        return model->modelId;
    return QVariant();
}
