/*
 * Keeps an editable copy of one page set and writes it back to a group of stations. The first
 * station in the id set supplies the list m_pageSets, and the first entry of that list becomes
 * m_edited, which the page setters change. Edits reach m_pageSets only when applyEditedPageSet
 * copies them there, and commit writes m_pageSets, not m_edited. A caller therefore runs
 * updateProjectPages, then applyEditedPageSet, then commit. Setters emit a signal only for a real
 * change.
 */
#include "orbisk/helpers/touch_station/page_model_coordinator.h"

#include "orbisk/appengine/lumek_app_engine.h"
#include "orbisk/helpers/touch_station/project_page_templates_model.h"
#include "orbisk/helpers/touch_station/touch_station_space_model.h"
#include "orbisk/models/cloud_site_model.h"
#include "orbisk/models/object_list_models.h"

#include "lx_engine/appengine/object_lookups.h"
#include "lx_gui/models/tag_filter_models.h"
#include "lx_gui/models/tag_model.h"
#include "lx_gui/operations/station_operations.h"
#include "lx_objects/touch_station.h"
#include "lx_objects/vastel_project_resource_manager.h"

#include "tarnix_core/archive/archive_exception.h"
#include "tarnix_core/archive/edit_transaction.h"
#include "tarnix_core/archive/typed_access.h"
#include "tarnix_core/util/edit_hooks.h"

// The models are created before the two loading calls at the end, because loadFromFirstStation
// fills m_templates and updateSpaceFilterRoot sets the parent of m_childSpaces. A null engine
// leaves the space filter and the tag set filter without a source model.
PageModelCoordinator::PageModelCoordinator(const bitvector &stationIds, LumekAppEngine *engine, QObject *parent)
    : QObject(parent), m_stationIds(stationIds), m_engine(engine)
{
    TouchStationTypes::registerMetaTypes();
    m_spaceModel = new TouchStationSpaceModel(this, engine, stationIds, this);
    m_childSpaces = new ChildSpaceFilterModel(engine ? engine->spaceModel() : nullptr, this);
    m_tagSets = new EditableTagSetFilterModel(this);
    if (engine && engine->tagModel())
        m_tagSets->setSourceModel(engine->tagModel());
    m_templates = new ProjectPageTemplatesModel(this);
    loadFromFirstStation();
    updateSpaceFilterRoot();
}

PageModelCoordinator::~PageModelCoordinator() = default;

void PageModelCoordinator::setStations(const bitvector &stationIds)
{
    // The new ids go in first, since both calls below read m_stationIds. Loading replaces
    // m_edited, so edits not yet committed are lost here.
    m_stationIds = stationIds;
    m_spaceModel->setStations(stationIds);
    loadFromFirstStation();
    updateSpaceFilterRoot();
}

// The first station stands for the whole group: what the others hold is not read. With no station,
// or one that cannot be fetched, the page sets loaded earlier stay as they are.
void PageModelCoordinator::loadFromFirstStation()
{
    const auto first = m_stationIds.find_first();
    if (first == bitvector::npos)
        return;
    const auto station = Archive::getObject<TouchStation>(Archive::ObjectId(first), 0);
    if (!station)
        return;
    m_pageSets = station->pageSets;
    // A station without page sets is edited from a default PageSet, while m_pageSets stays empty
    // until applyEditedPageSet appends to it.
    m_edited = m_pageSets.isEmpty() ? PageSet() : m_pageSets.first();
    m_templates->loadFromStation(*station);
}

void PageModelCoordinator::updateSpaceFilterRoot()
{
    if (m_stationIds.none())
        return;
    const CommonValue<int> space = commonSpaceOfStations(m_stationIds, 0);
    // Stations in different spaces, or none left: no space is offered.
    m_childSpaces->setParentSpace(space.hasValue() ? Archive::ObjectId(space.value()) : Archive::INVALID_OBJECT);
}

bool PageModelCoordinator::hasCommonSpace() const
{
    return !m_stationIds.none() && commonSpaceOfStations(m_stationIds, 0).hasValue();
}

std::set<Touch::PageTemplateType> PageModelCoordinator::spacePages(quint32 space) const
{
    std::set<Touch::PageTemplateType> types;
    // Uses find and not the subscript operator, which would insert an empty list and is not
    // available on a const map.
    const auto found = m_edited.spacePages.find(space);
    if (found != m_edited.spacePages.end())
        for (const PageSet::PageEntry &entry : found->second)
            types.insert(Touch::PageTemplateType(entry.type));
    return types;
}

// A page that is on without options also yields 0, so this map cannot tell on from off; spacePages
// answers that.
std::map<Touch::PageTemplateType, quint32> PageModelCoordinator::spacePageOptions(quint32 space) const
{
    std::map<Touch::PageTemplateType, quint32> options;
    for (int type = Touch::FirstStationTemplate; type < Touch::StationTemplatesEnd; ++type)
        options[Touch::PageTemplateType(type)] = 0;
    const auto found = m_edited.spacePages.find(space);
    if (found == m_edited.spacePages.end())
        return options;
    // The first entry of a kind is the one the station shows.
    std::set<quint8> seen;
    for (const PageSet::PageEntry &entry : found->second)
        if (entry.type < Touch::StationTemplatesEnd && seen.insert(entry.type).second)
            options[Touch::PageTemplateType(entry.type)] = entry.options;
    return options;
}

namespace {

int firstEntryOfType(const PageSet::PageList &pages, Touch::PageTemplateType type)
{
    for (int i = 0; i < pages.size(); ++i)
        if (pages.at(i).type == type)
            return i;
    return -1;
}

// The size is one more than the id, as id 5 needs six bits. Widening to 64 bits before the
// addition keeps the largest quint32 from wrapping to 0.
bitvector oneSpace(quint32 space)
{
    return bitvector(uint64_t(space) + 1, space);
}

} // namespace

bool PageModelCoordinator::setSpacePagesEnabled(const bitvector &spaces, Touch::PageTemplateType type, bool enable)
{
    bitvector changed(spaces.size());
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        // The subscript creates an empty list for a space that has none yet, so append below needs
        // no special case.
        PageSet::PageList &pages = m_edited.spacePages[quint32(id)];
        const int found = firstEntryOfType(pages, type);
        if (enable && found < 0)
            pages.append({quint8(type), 0});
        else if (!enable && found >= 0)
            pages.removeAt(found);
        // found still describes the state before the edit. With found -1 and enable true, false
        // differs from true and the space counts as changed; a page that was already on does not.
        if ((found >= 0) != enable)
            changed.set(id);
    }
    if (changed.none())
        return false;
    // Emitted once for the whole batch, after the lists are updated, so a listener that reads back
    // sees the final state of each space.
    emit spacePagesChanged(changed);
    return true;
}

bool PageModelCoordinator::setSpacePageEnabled(quint32 space, Touch::PageTemplateType type, bool enable)
{
    return setSpacePagesEnabled(oneSpace(space), type, enable);
}

bool PageModelCoordinator::setSpacePagesOption(const bitvector &spaces, Touch::PageTemplateType type, int option,
                                               bool on)
{
    bitvector changed(spaces.size());
    for (auto id = spaces.find_first(); id != bitvector::npos; id = spaces.find_next(id)) {
        PageSet::PageList &pages = m_edited.spacePages[quint32(id)];
        const int found = firstEntryOfType(pages, type);
        // An option exists only on a page that is on. Setting one never switches the page on, and
        // such a space is not reported as changed.
        if (found < 0)
            continue;
        quint32 &options = pages[found].options;
        const quint32 before = options;
        // Only the given bit is touched: options 3 with option 2 switched off gives 3 & ~2 = 1.
        options = on ? (options | quint32(option)) : (options & ~quint32(option));
        if (options != before)
            changed.set(id);
    }
    if (changed.none())
        return false;
    emit spacePagesChanged(changed);
    return true;
}

bool PageModelCoordinator::setSpacePageOption(quint32 space, Touch::PageTemplateType type, int option, bool on)
{
    return setSpacePagesOption(oneSpace(space), type, option, on);
}

bool PageModelCoordinator::setWelcomePageSettings(const WelcomePageSettings &settings)
{
    if (settings == m_edited.welcome)
        return false;
    m_edited.welcome = settings;
    emit welcomePageOptionsChanged(settings);
    return true;
}

// Rebuilds the list from the boxes checked in m_templates, in the order of the type values.
// Checking a box does not change m_edited by itself, so this has to run before applyEditedPageSet.
void PageModelCoordinator::updateProjectPages()
{
    m_edited.projectPages.clear();
    for (int type = Touch::Tags; type < Touch::ProjectTemplatesEnd; ++type)
        if (m_templates->isPageChecked(Touch::PageTemplateType(type)))
            m_edited.projectPages.append({quint8(type), 0});
}

// Only the first page set is replaced; later ones are kept. The returned reference points into
// m_pageSets and lasts only while that list is not changed.
PageSet &PageModelCoordinator::applyEditedPageSet()
{
    if (m_pageSets.isEmpty())
        m_pageSets.append(m_edited);
    else
        m_pageSets.first() = m_edited;
    return m_pageSets.first();
}

// Goes back to the state last applied, which is not necessarily the one loaded from the station.
void PageModelCoordinator::revertEditedPageSet()
{
    m_edited = m_pageSets.isEmpty() ? PageSet() : m_pageSets.first();
}

bool PageModelCoordinator::commit()
{
    const QString text = tr("Error updating touch station pages");
    try {
        // Opened before the first editObject, so names, images and page sets belong to one edit.
        // An exception leaves the block before commit is reached.
        Archive::EditTransaction transaction(0);
        const std::map<quint8, QString> images =
            m_pageSets.isEmpty() ? std::map<quint8, QString>() : m_pageSets.first().imageZonePaths();
        // Taken writable only when a zone shows an image.
        Archive::ObjectPtr<VastelProjectResourceManager> resources;
        if (!images.empty())
            resources = Archive::editObject<VastelProjectResourceManager>(VastelProjectResourceManager::OBJECT_ID, 0);
        std::map<quint8, QString> names;
        for (const auto &name : m_templates->pageNames())
            names[quint8(name.first)] = name.second;
        for (auto id = m_stationIds.find_first(); id != bitvector::npos; id = m_stationIds.find_next(id)) {
            auto station = Archive::editObject<TouchStation>(Archive::ObjectId(id), 0);
            // A station that cannot be opened is passed over, and the rest are still written.
            if (!station)
                continue;
            station->setPageNames(names);
            for (const auto &image : images) {
                // Images without a resource manager to hold them abort the entire edit, so the
                // names already set do not get committed alone.
                if (!resources)
                    throw Archive::archive_exception(32, VastelProjectResourceManager::OBJECT_ID,
                                                     VastelProjectResourceManager::ARRAY_ID, 0);
                VastelOperations::setStationImage(image.first, *station, *resources, image.second);
            }
        }
        VastelOperations::setStationPageSets(m_stationIds, m_pageSets);
        transaction.commit();
        return true;
    } catch (const Archive::archive_exception &error) {
        // The handler is tested before the call, so with none installed the failure shows only in
        // the return value.
        if (const auto &report = EditHooks::archiveError())
            report(text, error);
    } catch (const std::exception &) {
        if (const auto &report = EditHooks::otherError())
            report(text);
    }
    return false;
}

void PageModelCoordinator::updatePalette()
{
    m_spaceModel->updatePalette();
}
