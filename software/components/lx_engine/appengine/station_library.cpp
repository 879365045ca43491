#include "lx_engine/appengine/station_library.h"

#include <QCoreApplication>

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
    : QAbstractListModel(parent), m_library(library)
{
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
    const StationModel *model = index.isValid() && index.row() >= 0 ? m_library.at(index.row()) : nullptr;
    if (!model)
        return QVariant();
    if (role == Qt::DisplayRole && index.column() == 0)
        return model->name;
    if (role == StationLibrary::UuidRole)
        return model->modelId;
    return QVariant();
}

QVariant StationLibraryModel::headerData(int section, Qt::Orientation, int role) const
{
    if (section != 0 || role != Qt::DisplayRole)
        return QVariant();
    return QCoreApplication::translate("QAbstractListModel", "Name");
}
