/*
 * Builds a tree of spaces from the one space the stations share and answers the page roles by
 * asking the coordinator at read time. Id and colour are stored in the items but pages are not, so
 * a page change needs no more than a dataChanged signal for the rows concerned. A map from space
 * id to item serves lookups and is refilled together with the tree. The delegate reads the roles
 * to draw each row as a card.
 */
#include "orbisk/helpers/touch_station/touch_station_space_model.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/appengine/space_meta_data.h"
#include "orbisk/helpers/touch_station/page_model_coordinator.h"

#include "lx_engine/appengine/object_lookups.h"
#include "lx_engine/appengine/usage_tracker.h"
#include "lx_objects/display_names.h"
#include "lx_objects/interface/touch_pages.h"
#include "lx_objects/space.h"

#include "tarnix_core/archive/typed_access.h"

#include <algorithm>
#include <tuple>
#include <vector>

TouchStationSpaceModel::TouchStationSpaceModel(PageModelCoordinator *coordinator, LumekAppEngine *engine,
                                               const bitvector &stationIds, QObject *parent)
    : QStandardItemModel(parent), m_engine(engine), m_coordinator(coordinator), m_stationIds(stationIds)
{
    TouchStationTypes::registerMetaTypes();
    rebuild();
    connect(coordinator, &PageModelCoordinator::spacePagesChanged, this, &TouchStationSpaceModel::onSpacePagesChanged);
}

void TouchStationSpaceModel::setStations(const bitvector &stationIds)
{
    m_stationIds = stationIds;
    rebuild();
}

void TouchStationSpaceModel::rebuild()
{
    // clear() deletes the items, so the map of raw pointers to them has to be emptied in the same
    // step.
    clear();
    m_items.clear();
    if (!m_stationIds.none()) {
        const CommonValue<int> root = commonSpaceOfStations(m_stationIds, 0);
        // No common space (stations apart, or none of them left): no tree.
        if (root.hasValue() && root.value() >= 0)
            addSpace(quint32(root.value()), invisibleRootItem());
    }
    updatePalette();
}

void TouchStationSpaceModel::addSpace(quint32 space, QStandardItem *parent)
{
    // A parent cycle of a damaged project would never end the walk.
    if (m_items.count(space))
        return;
    auto *item = new QStandardItem(DisplayNames::spaceName(qint32(space)));
    item->setData(uint(space), SpaceIdRole);
    item->setEditable(false);
    // Entered before the children are walked, as the check at the top relies on it to stop at a
    // space already in the tree.
    m_items[space] = item;
    parent->appendRow(item);
    const bitvector children = UsageTracker::childSpaces(space, 0, 0);
    std::vector<std::tuple<quint32, quint32>> ordered;
    for (auto id = children.find_first(); id != bitvector::npos; id = children.find_next(id)) {
        const auto child = Archive::getObject<Space>(Archive::ObjectId(id), 0);
        if (child)
            ordered.emplace_back(child->id.number(), quint32(id));
    }
    // Siblings go by number, then by object id: ids 7, 9 and 12 with numbers 2, 1 and 2 come out
    // as 9, 7, 12.
    std::sort(ordered.begin(), ordered.end());
    for (const auto &child : ordered)
        addSpace(std::get<1>(child), item);
}

// Colours are set apart from the tree, so they can be refreshed without a rebuild. With no engine
// or metadata the rows get an invalid colour, which the delegate skips.
void TouchStationSpaceModel::updatePalette()
{
    const SpaceMetaData *meta = m_engine ? m_engine->spaceMetaData() : nullptr;
    for (const auto &entry : m_items)
        entry.second->setData(meta ? meta->colour(entry.first) : QColor(), ColourRole);
}

QModelIndex TouchStationSpaceModel::indexOfSpace(quint32 space) const
{
    const auto found = m_items.find(space);
    return found == m_items.end() ? QModelIndex() : found->second->index();
}

QVariant TouchStationSpaceModel::data(const QModelIndex &index, int role) const
{
    if (role != PagesRole && role != PageNamesRole)
        return QStandardItemModel::data(index, role);
    if (!index.isValid() || !m_coordinator)
        return QVariant();
    // The id comes from the base class, where it is stored; the order of the set below decides the
    // order of the joined names.
    const quint32 space = QStandardItemModel::data(index, SpaceIdRole).toUInt();
    const std::set<Touch::PageTemplateType> pages = m_coordinator->spacePages(space);
    if (role == PagesRole)
        return QVariant::fromValue(pages);
    QStringList names;
    for (const Touch::PageTemplateType type : pages)
        names.append(Touch::pageTemplateTypeText(type));
    return names.join(QStringLiteral(", "));
}

// Ids without a row, such as spaces outside the stations' common space, give an invalid index and
// are passed over.
void TouchStationSpaceModel::onSpacePagesChanged(const bitvector &spaceIds)
{
    for (auto id = spaceIds.find_first(); id != bitvector::npos; id = spaceIds.find_next(id)) {
        const QModelIndex index = indexOfSpace(quint32(id));
        if (index.isValid())
            emit dataChanged(index, index, {PageNamesRole});
    }
}

SpaceItemDelegate::SpaceItemDelegate(QObject *parent) : AbstractLumekItemDelegate(parent)
{
    cardTemplate().flags |= CardStyle::ShowAccent;
}

void SpaceItemDelegate::initCardStyle(CardStyle &card, const QModelIndex &index) const
{
    const QColor colour = index.data(TouchStationSpaceModel::ColourRole).value<QColor>();
    if (colour.isValid())
        card.accentColour = colour;
    // The page set decides whether a subtitle shows, while its text comes through subtitleRole().
    // Both branches write the flag, so its earlier state does not matter.
    const auto pages = index.data(TouchStationSpaceModel::PagesRole).value<std::set<Touch::PageTemplateType>>();
    if (pages.empty()) {
        card.flags &= ~quint32(CardStyle::ShowSubtitle);
    } else {
        card.flags |= CardStyle::ShowSubtitle;
        card.subtitle = index.data(subtitleRole()).toString();
    }
}
