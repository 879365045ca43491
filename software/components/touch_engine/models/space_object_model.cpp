#include "touch_engine/models/space_object_model.h"

#include <QMetaType>

#include <algorithm>

namespace Touch {

void SpaceObjectModel::registerTypes()
{
    static const bool done = [] {
        qRegisterMetaType<std::vector<int>>("std::vector<int>");
        QMetaType::registerConverter<std::vector<int>, QVariantList>([](const std::vector<int> &ids) {
            QVariantList list;
            list.reserve(int(ids.size()));
            for (int id : ids)
                list << id;
            return list;
        });
        return true;
    }();
    (void)done;
}

SpaceObjectModel::SpaceObjectModel(QObject *parent) : QAbstractListModel(parent) { registerTypes(); }

SpaceObjectModel::~SpaceObjectModel()
{
    const std::vector<Space *> spaces(m_spaces.begin(), m_spaces.end());
    m_spaces.clear();
    for (Space *space : spaces)
        delete space;
}

bool SpaceObjectModel::addSpace(SpaceId id, const SpaceData &data, const std::vector<PageTemplateEntry> &pages,
                                const std::set<SpaceId> &childIds)
{
    // Checked first: a refused space must not take the children of the one
    // that holds its id or number.
    auto &byId = m_spaces.get<ById>();
    auto &byNumber = m_spaces.get<ByNumber>();
    if (byId.count(id) || byNumber.count(quint32(data.userNumber)))
        return false;
    std::vector<Space *> children;
    for (SpaceId child : childIds) {
        const auto found = byId.find(child);
        // A child that another space already took stays that one's.
        if (found != byId.end() && !(*found)->parentSpace())
            children.push_back(*found);
    }
    std::stable_sort(children.begin(), children.end(),
                     [](const Space *a, const Space *b) { return a->userNumber() < b->userNumber(); });
    const int row = int(byNumber.rank(byNumber.lower_bound(quint32(data.userNumber))));
    beginInsertRows(QModelIndex(), row, row);
    auto *space = new Space(id, data, pages, std::move(children), this);
    space->setCommsInterface(m_comms);
    m_spaces.insert(space);
    endInsertRows();
    return true;
}

void SpaceObjectModel::clear()
{
    beginResetModel();
    const std::vector<Space *> spaces(m_spaces.begin(), m_spaces.end());
    m_spaces.clear();
    for (Space *space : spaces)
        delete space;
    endResetModel();
}

void SpaceObjectModel::setCommsInterface(std::shared_ptr<AbstractCommsInterface> comms)
{
    if (m_comms)
        disconnect(m_comms.get(), nullptr, this, nullptr);
    m_comms = std::move(comms);
    if (!m_comms)
        return;
    AbstractCommsInterface *link = m_comms.get();
    connect(link, &AbstractCommsInterface::spaceIntensityMasterChanged, this,
            &SpaceObjectModel::spaceIntensityMasterChanged);
    connect(link, &AbstractCommsInterface::spaceIntensityOverrideChanged, this,
            &SpaceObjectModel::spaceIntensityOverrideChanged);
    connect(link, &AbstractCommsInterface::spaceColourOverrideChanged, this,
            &SpaceObjectModel::spaceColourOverrideChanged);
    connect(link, &AbstractCommsInterface::spaceColourTemperatureOverrideChanged, this,
            &SpaceObjectModel::spaceColourTemperatureOverrideChanged);
}

Space *SpaceObjectModel::space(SpaceId id) const
{
    const auto &byId = m_spaces.get<ById>();
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : *found;
}

Space *SpaceObjectModel::spaceAt(int row) const
{
    if (row < 0 || size_t(row) >= m_spaces.size())
        return nullptr;
    return *m_spaces.get<ByNumber>().nth(size_t(row));
}

int SpaceObjectModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_spaces.size()); }

QVariant SpaceObjectModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Space *space = spaceAt(index.row());
    if (!space)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case NameRole: return space->name();
    case SpaceIdRole: return int(space->id());
    case UserNumberRole: return int(space->userNumber());
    case ChildSpacesRole: return QVariant::fromValue(space->childIds());
    case DescendantSpacesRole: return QVariant::fromValue(space->descendantIds());
    case SceneIdsRole: return QVariant::fromValue(space->sceneIds());
    case ColourRole: return space->colour();
    case SceneRecallAvailableRole: return space->hasPageTemplate(SceneRecall);
    case IntensityMasterAvailableRole: return space->hasPageTemplate(IntensityMaster);
    case IntensityOverrideAvailableRole: return space->hasPageTemplate(IntensityOverride);
    case ColourTemperatureOverrideAvailableRole: return space->hasPageTemplate(ColourTemperatureOverride);
    case ColourOverrideAvailableRole: return space->hasPageTemplate(ColourOverride);
    default: return {};
    }
}

QString SpaceObjectModel::name(SpaceId id) const
{
    const Space *found = space(id);
    return found ? found->name() : QString();
}

QColor SpaceObjectModel::colour(SpaceId id) const
{
    const Space *found = space(id);
    return found ? found->colour() : QColor();
}

int SpaceObjectModel::highestId() const
{
    if (m_spaces.empty())
        return -1;
    SpaceId highest = 0;
    for (const Space *space : m_spaces)
        highest = std::max(highest, space->id());
    return int(highest);
}

void SpaceObjectModel::spaceIntensityMasterChanged(SpaceId id, double value)
{
    if (Space *found = space(id))
        found->intensityMaster().setRemote(value);
}

void SpaceObjectModel::spaceIntensityOverrideChanged(SpaceId id, double value)
{
    if (Space *found = space(id))
        found->intensityOverride().setRemote(value);
}

void SpaceObjectModel::spaceColourOverrideChanged(SpaceId id, const QColor &colour)
{
    if (Space *found = space(id))
        found->colourOverride().setRemote(colour);
}

void SpaceObjectModel::spaceColourTemperatureOverrideChanged(SpaceId id, double value)
{
    if (Space *found = space(id))
        found->colourTemperatureOverride().setRemote(value);
}

} // namespace Touch
