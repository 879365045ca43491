/*
 * Keeps one checkable row per page type and holds the custom names beside the items, in an array
 * indexed by type. Reads and writes of the text roles are diverted to that array, while the check
 * state and the type stay in the standard items. Lookups go from a type to its row through
 * TypeRole, which the filter proxy reads too.
 */
#include "orbisk/helpers/touch_station/project_page_templates_model.h"

#include "lx_objects/display_names.h"
#include "lx_objects/touch_station.h"

ProjectPageTemplatesModel::ProjectPageTemplatesModel(QObject *parent) : QStandardItemModel(parent)
{
    TouchStationTypes::registerMetaTypes();
    for (const Touch::PageTemplateType type : {Touch::Welcome, Touch::Spaces, Touch::Tags, Touch::Schedule}) {
        auto *item = new QStandardItem(DisplayNames::builtinPageName(type));
        item->setData(QVariant::fromValue(type), TypeRole);
        // Leaves out the selectable and editable flags: a view can tick a row but not select it or
        // open an editor on it. Names are changed through setData.
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
        appendRow(item);
    }
}

namespace {
int templateTypeOfRow(const QModelIndex &index)
{
    const QVariant type = index.data(ProjectPageTemplatesModel::TypeRole);
    // A row without a type gives Invalid instead of whichever type a default value would name.
    return type.isValid() ? int(type.value<Touch::PageTemplateType>()) : int(Touch::Invalid);
}
} // namespace

QVariant ProjectPageTemplatesModel::data(const QModelIndex &index, int role) const
{
    // checkIndex also refuses an index that belongs to another model, such as one taken from a
    // proxy and not mapped back.
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return displayName(Touch::PageTemplateType(templateTypeOfRow(index)));
    if (role == DescriptionRole)
        return DisplayNames::builtinPageDescription(templateTypeOfRow(index));
    return QStandardItemModel::data(index, role);
}

bool ProjectPageTemplatesModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The item's own text is the default name: edits of either text role
    // give the custom name.
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QStandardItemModel::setData(index, value, role);
    if (!index.isValid() || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const int type = templateTypeOfRow(index);
    if (!isProjectType(type))
        return false;
    // The item keeps its default text, so an empty name shows it again.
    m_customNames[size_t(type - Touch::Tags)] = value.toString();
    // The base setData is bypassed for names, so the signal has to be sent here or views would
    // keep the old text.
    emit dataChanged(index, index, {Qt::DisplayRole});
    return true;
}

QString ProjectPageTemplatesModel::customName(Touch::PageTemplateType type) const
{
    // Slots count from Tags, so Tags is slot 0 and the type after it slot 1. The range check has
    // to come first, or another type would index outside the array.
    return isProjectType(type) ? m_customNames[size_t(type - Touch::Tags)] : QString();
}

QString ProjectPageTemplatesModel::displayName(Touch::PageTemplateType type) const
{
    const QString custom = customName(type);
    return custom.isEmpty() ? DisplayNames::builtinPageName(type) : custom;
}

std::map<Touch::PageTemplateType, QString> ProjectPageTemplatesModel::pageNames() const
{
    std::map<Touch::PageTemplateType, QString> names;
    for (int type = Touch::Tags; type < Touch::ProjectTemplatesEnd; ++type)
        names[Touch::PageTemplateType(type)] = m_customNames[size_t(type - Touch::Tags)];
    return names;
}

QModelIndex ProjectPageTemplatesModel::indexOfType(Touch::PageTemplateType type) const
{
    // One match is enough, since the constructor adds a single row per type.
    const QModelIndexList found =
        match(index(0, 0), TypeRole, QVariant::fromValue(type), 1, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

bool ProjectPageTemplatesModel::isPageChecked(Touch::PageTemplateType type) const
{
    const QModelIndex row = indexOfType(type);
    return row.isValid() && row.data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

void ProjectPageTemplatesModel::loadFromStation(const TouchStation &station)
{
    const std::map<quint8, QString> names = station.pageNames();
    // Ticks come from the first page set alone; with no page set the list is empty and the rows in
    // the loop end up unticked.
    const PageSet::PageList pages = station.pageSets.isEmpty() ? PageSet::PageList() : station.pageSets.first().projectPages;
    for (int type = Touch::Tags; type < Touch::ProjectTemplatesEnd; ++type) {
        const QModelIndex row = indexOfType(Touch::PageTemplateType(type));
        if (!row.isValid())
            continue;
        const auto name = names.find(quint8(type));
        // A type the station has no name for gets an invalid value, which is stored as an empty
        // string and so clears a name left from an earlier load.
        setData(row, name == names.end() ? QVariant() : QVariant(name->second), Qt::DisplayRole);
        bool offered = false;
        for (const PageSet::PageEntry &entry : pages)
            offered = offered || entry.type == type;
        setData(row, offered ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    }
}

PageTypeFilterModel::PageTypeFilterModel(std::set<Touch::PageTemplateType> excluded, QObject *parent)
    : QSortFilterProxyModel(parent), m_excluded(std::move(excluded))
{}

bool PageTypeFilterModel::filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const
{
    // The excluded set does not change after construction, so a row's answer depends on its type
    // alone.
    const QModelIndex row = sourceModel()->index(sourceRow, 0, sourceParent);
    const auto type = row.data(ProjectPageTemplatesModel::TypeRole).value<Touch::PageTemplateType>();
    return m_excluded.count(type) == 0;
}
